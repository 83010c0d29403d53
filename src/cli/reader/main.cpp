// tolvan-disclosure-reader: one poll of disclosure lists in hidden web pages, for
// `tolvan-cli disclosures`, which stays without Qt. Arguments: the date serial of "now"
// and the list addresses. Output, per list in the order given: "R<i>|<line>" for each
// line read (CP949), then "E<i>|<reason>" when the list's page could not be loaded.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "directory/ui/notifyobj.h"
#include "gui/program_now.h"
#include "gui/web.h"

using namespace tolvan;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tolvan-disclosure-reader NOW ADDRESS...\n");
        return 2;
    }
    // No display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngine();
    const double now = std::strtod(argv[1], nullptr);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    SetProgramNow([now] { return now; });

    std::vector<TNotifyObj*> pollers;
    int running = 0;
    for (int i = 2; i < argc; ++i) {
        auto* poller = new TNotifyObj(&app);
        pollers.push_back(poller);
        ++running;
        QObject::connect(poller, &TNotifyObj::pollEnded, &app, [&running] {
            if (--running == 0) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
        poller->StartPoll(QString::fromLocal8Bit(argv[i]));
    }
    app.exec();

    for (std::size_t i = 0; i < pollers.size(); ++i) {
        for (const std::string& line : pollers[i]->NewLines())
            std::printf("R%zu|%s\n", i, line.c_str());
        if (pollers[i]->LastOutcome() == TNotifyObj::Outcome::LoadFailed)
            std::printf("E%zu|load\n", i);
    }
    std::fflush(stdout);
    for (TNotifyObj* p : pollers) delete p;
    return 0;
}
