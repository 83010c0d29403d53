// Companion programs of the same maker (BtnBank, BtnAddress): installed .desktop entries
// named in install.ini, started without a shell.
#pragma once

#include <QString>
#include <QStringList>

#include "base/install.h"

namespace tolvan {

// The folders desktop entries live in: $XDG_DATA_HOME/applications, then each of
// $XDG_DATA_DIRS/applications (defaults ~/.local/share and /usr/local/share:/usr/share).
QStringList ApplicationFolders();

// Full path of the first entry (names with or without ".desktop") found, else empty.
QString FindDesktopEntry(const std::vector<std::string>& names);

struct DesktopCommand {
    QString program;  // empty: nothing to start
    QStringList arguments;
    QString workingFolder;
};

// Exec= of the [Desktop Entry] group split into arguments by the entry format's quoting
// rules; field codes (%f, %U, ...) dropped, "%%" kept as "%".
QStringList SplitDesktopExec(const QString& exec);
DesktopCommand ReadDesktopCommand(const QString& entryPath);

}  // namespace tolvan
