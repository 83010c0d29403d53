// Program entry: one running copy, the settings, the main window, the message loop.
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "app/main_window.h"
#include "gui/qtext.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "gui/painting.h"
#include "gui/web.h"

using namespace tolvan;

int main(int argc, char** argv) {
    // Qt aborts when it cannot open its platform: say why, before it tries.
    std::string problem = DisplayProblem(argc, argv);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    std::optional<std::string> home = ParseHomeOption(argc, argv);

    PrepareWebEngine();
    QApplication app(argc, argv);
    // Windows come and go; only the exit command ends the program.
    app.setQuitOnLastWindowClosed(false);
    app.setApplicationName(QStringLiteral("Tolvan"));
    // Menus and message boxes in the program's font as well.
    QApplication::setFont(ProgramFont(12));

    const std::string exeFolder = CurrentExecutableFolder();
    const std::string folder = ResolveProgramFolder(home, exeFolder);

    // One copy per user and program folder; a second start calls the first and ends.
    SingleInstance instance(InstanceName(folder));
    if (instance.Acquire() == SingleInstance::Result::Second) {
        SingleInstance::SendRestore(InstanceName(folder));
        return 0;
    }

    SetProgramFolder(folder, exeFolder);
    SetInstall(LoadInstallConfig(ProgramFolder()));
    LoadSettings();

    std::unique_ptr<TFrmMain> window;
    try {
        window = std::make_unique<TFrmMain>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tolvan: the main window could not be created: %s\n", e.what());
        window.reset();
    } catch (...) {
        window.reset();
    }
    if (!window) {
        QMessageBox::warning(nullptr, QStringLiteral("Tolvan"),
                             Q(u8"윈도우즈 미디어 플레이어가 설치되어 있어야합니다."));
        // The download page opens in the program's own web window: it stays until the
        // user closes it, then the program ends. Nothing is written.
        if (!Install().mediaPlayerPage.empty()) {
            OpenInBrowser(QString::fromStdString(Install().mediaPlayerPage), false);
            app.setQuitOnLastWindowClosed(true);
            app.exec();
        }
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::messageReceived, window.get(),
                     &TFrmMain::HandleMessage);

    window->show();
    int code = app.exec();
    window.reset();
    // The lock goes with the instance object.
    return code;
}
