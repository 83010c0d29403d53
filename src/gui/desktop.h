// The one way windows reach the desktop: open an address in the program's web window,
// open a file with its program, start a program. Tests install a recorder instead.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tolvan {

namespace desktop {

// OpenInBrowser: the program's own web window (plain: no tool and address bar).
void OpenAddress(const QString& address, bool plain);
// The desktop's handler for a file (a written workbook).
void OpenFile(const QString& path);
// Detached, no shell; false when it could not be started.
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder);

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
    bool startSucceeds = true;  // what StartProgram answers

    static DesktopRecorder* Current();
    void Add(Request request) { requests_.push_back(std::move(request)); }

private:
    std::vector<Request> requests_;
    DesktopRecorder* previous_ = nullptr;
};

}  // namespace tolvan
