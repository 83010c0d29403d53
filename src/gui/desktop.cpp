#include "gui/desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "gui/web.h"

namespace tolvan {

namespace {

DesktopRecorder*& CurrentRecorder() {
    static DesktopRecorder* recorder = nullptr;
    return recorder;
}

}  // namespace

namespace desktop {

void OpenAddress(const QString& address, bool plain) {
    if (DesktopRecorder* r = DesktopRecorder::Current()) {
        r->Add({DesktopRecorder::Request::Address, address, {}, plain});
        return;
    }
    OpenInBrowser(address, plain);
}

void OpenFile(const QString& path) {
    if (DesktopRecorder* r = DesktopRecorder::Current()) {
        r->Add({DesktopRecorder::Request::File, path, {}, false});
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder) {
    if (DesktopRecorder* r = DesktopRecorder::Current()) {
        r->Add({DesktopRecorder::Request::Program, program, arguments, false});
        return r->startSucceeds;
    }
    return QProcess::startDetached(program, arguments, workingFolder);
}

}  // namespace desktop

DesktopRecorder::DesktopRecorder() : previous_(CurrentRecorder()) {
    CurrentRecorder() = this;
}

DesktopRecorder::~DesktopRecorder() {
    CurrentRecorder() = previous_;
}

DesktopRecorder* DesktopRecorder::Current() {
    return CurrentRecorder();
}

QStringList DesktopRecorder::Targets(Request::Kind kind) const {
    QStringList out;
    for (const Request& r : requests_)
        if (r.kind == kind) out << r.target;
    return out;
}

}  // namespace tolvan
