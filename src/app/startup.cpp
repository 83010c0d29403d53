/*
 * Gathers what program entry needs before a window exists: it scans the arguments, judges from
 * them and the environment whether a display can be reached, and derives the instance name.
 * DisplayProblem relies on the two private helpers, while Trace does nothing unless TraceOn says
 * so. The other functions do not depend on one another.
 */
#include "app/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fontconfig/fontconfig.h>

#include <QCryptographicHash>
#include <QDir>

namespace tolvan {

std::optional<std::string> ParseHomeOption(int argc, char** argv) {
    std::optional<std::string> home;
    for (int i = 1; i < argc; ++i) {
        // The value is consumed by ++i, whatever it looks like: "--home --home=x" gives
        // "--home=x". A last "--home" with nothing after it is ignored.
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            home = argv[++i];
        } else if (std::strncmp(argv[i], "--home=", 7) == 0) {
            home = argv[i] + 7;
        }
    }
    return home;
}

namespace {

std::string PlatformName(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        // The first match wins and beats QT_QPA_PLATFORM.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return argv[i + 1];
    }
    const char* env = std::getenv("QT_QPA_PLATFORM");
    return env ? env : "";
}

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

std::string DisplayProblem(int argc, char** argv) {
    std::string platform = PlatformName(argc, argv);
    // Platforms that draw without a desktop display.
    for (const char* own : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"}) {
        // A prefix test, so a name with options, such as "vnc:size=800x600", passes too.
        if (platform.rfind(own, 0) == 0) return {};
    }
    if (platform.rfind("wayland", 0) == 0 && Set("WAYLAND_DISPLAY")) return {};
    if (platform.rfind("xcb", 0) == 0 && Set("DISPLAY")) return {};
    if (platform.empty() && (Set("DISPLAY") || Set("WAYLAND_DISPLAY"))) return {};
    return "Tolvan needs a desktop display and none was found (DISPLAY and WAYLAND_DISPLAY "
           "are not set); on a machine without one, run it under a virtual display: "
           "xvfb-run -a scripts/run";
}

QString InstanceName(const std::string& programFolder) {
    // Resolves symbolic links, so two routes to one folder give one name. It is empty for a folder
    // that does not exist, hence the fallback.
    QString folder = QDir(QString::fromStdString(programFolder)).canonicalPath();
    if (folder.isEmpty()) folder = QDir::cleanPath(QString::fromStdString(programFolder));
    QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return QStringLiteral("mervok.exe-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

std::jthread PrepareFonts() {
    // A jthread joins when destroyed, so a caller that drops the result waits here for FcInit.
    return std::jthread([] { FcInit(); });
}

bool TraceOn() {
    static const bool on = [] {
        const char* v = std::getenv("TOLVAN_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

void Trace(const char* event) {
    if (!TraceOn()) return;
    std::fputs(event, stdout);
    std::fputc('\n', stdout);
    // Flushed per event, because a piped stdout is otherwise held back in a buffer.
    std::fflush(stdout);
}

}  // namespace tolvan
