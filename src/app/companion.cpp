/*
 * Turns names of installed programs into a command ready to start. FindDesktopEntry searches the
 * application folders for the entry file; ReadDesktopCommand takes Exec and Path from it and has
 * SplitDesktopExec cut Exec into program and arguments. The file's own escapes are undone before
 * Exec's quoting is read, and that order matters. No state is kept between calls, and failure
 * shows as an empty path or an empty program.
 */
#include "app/companion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace tolvan {

namespace {

// The entry format's escapes of string values (before Exec's own quoting rules).
QString UnescapeValue(const QString& value) {
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // The escaped character is consumed here, so a doubled backslash followed by s gives a
        // backslash and an s, not a space. An unknown escape keeps its backslash, because
        // SplitDesktopExec may still need it inside quotes.
        QChar c = value[++i];
        if (c == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (c == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (c == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + QString(c);
    }
    return out;
}

}  // namespace

QStringList ApplicationFolders() {
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home + QStringLiteral("/applications");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << d + QStringLiteral("/applications");
    return folders;
}

QString FindDesktopEntry(const std::vector<std::string>& names) {
    const QStringList folders = ApplicationFolders();
    // The names are the outer loop: the first name found in any folder wins over a later name in
    // an earlier folder.
    for (const std::string& n : names) {
        QString name = QString::fromStdString(n);
        // A slash would let the name reach outside the application folders.
        if (name.isEmpty() || name.contains(QLatin1Char('/'))) continue;
        if (!name.endsWith(QStringLiteral(".desktop"))) name += QStringLiteral(".desktop");
        for (const QString& folder : folders) {
            QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo(path).isFile()) return path;
        }
    }
    return {};
}

QStringList SplitDesktopExec(const QString& exec) {
    QStringList args;
    QString current;
    // inArg is kept apart from current so that an empty pair of quotes still counts: a "" b gives
    // three arguments, the middle one empty.
    bool inArg = false, quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                // A closing quote does not end the argument: a"b c"d becomes the single argument
                // ab cd.
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = inArg = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg) args << current;
            current.clear();
            inArg = false;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            // inArg stays as it was for a dropped code, so app %U gives just app, with no empty
            // argument after it.
            QChar code = exec[++i];
            if (code == QLatin1Char('%')) {
                current += code;
                inArg = true;
            }
            // Field codes stand for files or URLs we never pass: dropped.
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) args << current;
    return args;
}

DesktopCommand ReadDesktopCommand(const QString& entryPath) {
    DesktopCommand command;
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return command;
    QTextStream in(&file);
    bool inEntry = false;
    QString exec, path;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header decides anew, so an Exec in another group of the file is passed over.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        int eq = line.indexOf(QLatin1Char('='));
        // Splits at the first equals sign: Exec=app --x=1 keeps --x=1 in the value.
        if (eq <= 0) continue;
        QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        value = UnescapeValue(value);
        if (key == QStringLiteral("Exec")) exec = value;
        if (key == QStringLiteral("Path")) path = value;
    }
    QStringList args = SplitDesktopExec(exec);
    if (args.isEmpty()) return command;
    command.program = args.takeFirst();
    command.arguments = args;
    command.workingFolder = path;
    return command;
}

}  // namespace tolvan
