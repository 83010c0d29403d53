// Qt's own texts in Korean: the standard buttons of message boxes (확인, 예, 아니요, 취소)
// and the other words Qt draws itself.
#pragma once

#include <QString>

namespace tolvan {

// The folder of Qt's translation files.
QString QtTranslationsFolder();
// Installs Qt's Korean texts for `module` ("qtbase", "qtwebengine") from `folder`, once
// per module. False when the file cannot be loaded: Qt's English texts stay then, and
// nothing else changes.
bool InstallQtTranslation(const QString& module, const QString& folder = QtTranslationsFolder());

}  // namespace tolvan
