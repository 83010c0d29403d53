// Program entry: one running copy, the settings, the main window, the message loop.
#include <unistd.h>

#include <cstdio>
#include <exception>

#include <QApplication>

#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "base/autostart.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "gui/async.h"
#include "gui/dialogs.h"
#include "gui/painting.h"
#include "gui/qtext.h"
#include "gui/sound.h"
#include "gui/translations.h"
#include "gui/web.h"

using namespace tolvan;

int main(int argc, char** argv) {
    // Before any thread exists: a stop signal from here on runs the exit sequence.
    CatchStopSignals();
    // Qt aborts when it cannot open its platform: say why, before it tries.
    std::string problem = DisplayProblem(argc, argv);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    std::optional<std::string> home = ParseHomeOption(argc, argv);
    std::jthread fonts = PrepareFonts();

    PrepareWebEngine();
    QApplication app(argc, argv);
    // Windows come and go; only the exit command ends the program.
    app.setQuitOnLastWindowClosed(false);
    app.setApplicationName(QStringLiteral("Tolvan"));
    // Ties the windows to the installed desktop entry (Wayland's app id; X11 matches the
    // entry's StartupWMClass with the class "Tolvan" that the name above gives).
    app.setDesktopFileName(QString::fromLatin1(kDesktopAppId));
    // Menus and message boxes in the program's font as well.
    QApplication::setFont(ProgramFont(12));
    // Standard buttons in Korean; without the file they stay in English.
    InstallQtTranslation(QStringLiteral("qtbase"));

    const std::string exeFolder = CurrentExecutableFolder();
    const std::string folder = ResolveProgramFolder(home, exeFolder);
    // The folder first, so the instance name comes from the folder as it really is.
    std::string folderProblem = ProgramFolderProblem(folder);
    if (!folderProblem.empty()) {
        std::fprintf(stderr, "Tolvan: %s\n", folderProblem.c_str());
        return 2;
    }

    // One copy per user and program folder; a second start calls the first and ends.
    SingleInstance instance(InstanceName(folder));
    switch (instance.Acquire()) {
        case SingleInstance::Result::First:
            break;
        case SingleInstance::Result::Second:
            SingleInstance::SendRestore(InstanceName(folder));
            return 0;
        case SingleInstance::Result::NoLock:
            // Two copies on the same files would overwrite each other's data.
            std::fprintf(stderr,
                         "Tolvan: cannot take the instance lock for %s; not starting a copy "
                         "that might run beside another\n",
                         folder.c_str());
            return 1;
    }

    SetProgramFolder(folder, exeFolder);
    SweepStaleTemporaryFiles();  // only here: this copy holds the instance lock
    SetInstall(LoadInstallConfig(ProgramFolder()));
    LoadSettings();

    fonts.join();
    std::unique_ptr<TFrmMain> window;
    // Stop signals that come while the window is being made wait until it exists.
    StopSignalWaiter stopSignals;
    try {
        window = std::make_unique<TFrmMain>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tolvan: the main window could not be created: %s\n", e.what());
        window.reset();
    } catch (...) {
        window.reset();
    }
    if (!window) {
        bool stopped = false;
        stopSignals.Start([&stopped](int) {
            stopped = true;
            QCoreApplication::quit();
        });
        ReportMissingMediaPlayer(nullptr);
        // The download page opens in the program's own web window: it stays until the
        // user closes it, then the program ends. Nothing is written.
        if (!stopped && !BrowserWindow::OpenWindows().isEmpty()) {
            app.setQuitOnLastWindowClosed(true);
            app.exec();
        }
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::messageReceived, window.get(),
                     &TFrmMain::HandleMessage);
    // Everything is saved once the exit has run: the end is not put to the open windows
    // (quit() would let any of them veto it, and a web window left open did).
    QObject::connect(
        window.get(), &TFrmMain::exited, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);

    stopSignals.Start([&window](int) {
        if (window) window->ExitOnSignal();
    });

    window->show();
    int code = app.exec();
    window.reset();
    // Everything is saved by now. A request still waiting on a stalled service must not
    // hold up the end, nor run on into the static destructors.
    if (!WaitForRequests(500)) {
        std::fflush(nullptr);
        _exit(code);
    }
    // The lock goes with the instance object.
    return code;
}
