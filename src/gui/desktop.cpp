/*
 * Opens addresses, files and programs for the windows and shows a warning box when that fails.
 * Each entry point first looks for a current DesktopRecorder; with one in place the request is
 * only recorded, its preset flag becomes the answer, and a refusal still shows a box. Recorders
 * stack through previous_, so they must be destroyed in the reverse order of their creation.
 */
#include "gui/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "gui/dialogs.h"
#include "gui/web.h"

namespace tolvan {

namespace {

DesktopRecorder*& CurrentRecorder() {
    static DesktopRecorder* recorder = nullptr;
    return recorder;
}

}  // namespace

namespace desktop {

namespace {

void SayFailed(QWidget* owner, const QString& text) {
    WarnBox(owner, text);
}

// The desktop's default program for the file's type, where the desktop can tell (xdg-mime);
// true when it cannot be asked, so the open itself decides.
bool HasProgramFor(const QString& path) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    // Blocks the caller for up to two seconds. A query that is still running is killed and waited
    // for before its QProcess is destroyed, and counts as a yes.
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return true;
    }
    // Only a clean exit with blank output means that no program is set; exit code 3, for example,
    // still returns true.
    return query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 ||
           !query.readAllStandardOutput().trimmed().isEmpty();
}

// xdg-open, the desktop's opener that Qt itself would start, when there is one.
bool StartOpener(const QString& path) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) return QProcess::startDetached(xdgOpen, {path});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace

bool OpenAddress(const QString& address, bool plain, QWidget* owner) {
    bool ok = true;
    if (DesktopRecorder* r = DesktopRecorder::Current()) {
        r->Add({DesktopRecorder::Request::Address, address, {}, plain});
        ok = r->addressSucceeds;
    } else if (address.trimmed().isEmpty() || !QUrl::fromUserInput(address).isValid()) {
        // fromUserInput accepts a host typed without a scheme, so this refuses blank text and what
        // cannot be parsed as an address.
        ok = false;
    } else {
        // Without the web engine the window opens and says so itself.
        return OpenInBrowser(address, plain)->CanShowPages();
    }
    // Reached only for a recorded or refused address; a real open has already returned.
    if (!ok) SayFailed(owner, QStringLiteral("'%1' 주소를 열지 못했습니다.").arg(address));
    return ok;
}

bool OpenFile(const QString& path, QWidget* owner) {
    const QString shown = QDir::toNativeSeparators(path);
    if (DesktopRecorder* r = DesktopRecorder::Current()) {
        r->Add({DesktopRecorder::Request::File, path, {}, false});
        if (!r->fileSucceeds)
            SayFailed(owner, QStringLiteral("'%1' 파일을 열지 못했습니다.").arg(shown));
        return r->fileSucceeds;
    }
    // Tested first so that a missing file gets its own message. A folder fails here too.
    if (!QFileInfo(path).isFile()) {
        SayFailed(owner, QStringLiteral("'%1' 파일이 없어 열지 못했습니다.").arg(shown));
        return false;
    }
    // A detached xdg-open reports only that it started, not that it found a program, hence the
    // question beforehand.
    if (!HasProgramFor(path) || !StartOpener(path)) {
        SayFailed(owner, QStringLiteral("'%1' 파일을 열 프로그램이 없습니다. 이 종류의 파일을 "
                                        "여는 프로그램을 설치해주세요.")
                             .arg(shown));
        return false;
    }
    return true;
}

bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder, QWidget* owner) {
    bool ok;
    if (DesktopRecorder* r = DesktopRecorder::Current()) {
        r->Add({DesktopRecorder::Request::Program, program, arguments, false});
        ok = r->startSucceeds;
    } else {
        // Success means the program was launched; its later exit is not seen. Arguments travel as
        // a list, so spaces in them need no quoting.
        ok = QProcess::startDetached(program, arguments, workingFolder);
    }
    if (!ok)
        SayFailed(owner, QStringLiteral("'%1' 프로그램을 시작하지 못했습니다.")
                             .arg(QDir::toNativeSeparators(program)));
    return ok;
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

// Keeps the order of the requests, duplicates included.
QStringList DesktopRecorder::Targets(Request::Kind kind) const {
    QStringList out;
    for (const Request& r : requests_)
        if (r.kind == kind) out << r.target;
    return out;
}

}  // namespace tolvan
