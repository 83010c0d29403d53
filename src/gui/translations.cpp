#include "gui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSet>
#include <QTranslator>

namespace tolvan {

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslation(const QString& module, const QString& folder) {
    static QSet<QString> installed;
    if (!QCoreApplication::instance()) return false;
    if (installed.contains(module)) return true;
    // Korean whatever the machine's locale: every text of the program is.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The file is mapped, not read: this costs the start next to nothing.
    if (!translator->load(module + QStringLiteral("_ko"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed.insert(module);
    return true;
}

}  // namespace tolvan
