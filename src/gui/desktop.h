// The one way windows reach the desktop: open an address in the program's web window,
// open a file with its program, start a program. Tests install a recorder instead.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace tolvan {

namespace desktop {

// Each returns false when the open or start failed, and has then told the user why in a
// box (owned by `owner`, else by the active window).

// OpenInBrowser: the program's own web window (plain: no tool and address bar). Without
// the web engine the window itself says so.
bool OpenAddress(const QString& address, bool plain, QWidget* owner = nullptr);
// The desktop's handler for a file (a written workbook).
bool OpenFile(const QString& path, QWidget* owner = nullptr);
// Detached, no shell.
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder, QWidget* owner = nullptr);

}  // namespace desktop

// Test seam: while one exists, nothing is opened or started; each request is recorded.
class DesktopRecorder {
public:
    struct Request {
        enum Kind { Address, File, Program } kind;
        QString target;  // address, path or program
        QStringList arguments;
        bool plain = false;
    };
    DesktopRecorder();
    ~DesktopRecorder();
    DesktopRecorder(const DesktopRecorder&) = delete;
    DesktopRecorder& operator=(const DesktopRecorder&) = delete;

    const std::vector<Request>& Requests() const { return requests_; }
    QStringList Targets(Request::Kind kind) const;
    // What the recorded requests answer; a failed one is told to the user as for real.
    bool startSucceeds = true;
    bool addressSucceeds = true;
    bool fileSucceeds = true;

    static DesktopRecorder* Current();
    void Add(Request request) { requests_.push_back(std::move(request)); }

private:
    std::vector<Request> requests_;
    DesktopRecorder* previous_ = nullptr;
};

}  // namespace tolvan
