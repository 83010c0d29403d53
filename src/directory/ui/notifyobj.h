// TNotifyObj: reads one disclosure list in a hidden web page, page after page through the
// site's own search(N) script, collecting a line per filing.
#pragma once

#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "gui/web.h"

namespace tolvan {

class TNotifyObj : public QObject {
    Q_OBJECT
public:
    // How the last poll ended.
    enum class Outcome { Idle, Running, Alarm, NoRows, NoTable, LoadFailed };

    explicit TNotifyObj(QObject* parent = nullptr);
    ~TNotifyObj() override;

    QString Dart() const { return dart_; }
    // "time|company|report" per filing read in the current poll (CP949).
    const std::vector<std::string>& NewLines() const { return newLines_; }
    int PageCounter() const { return counter_; }
    Outcome LastOutcome() const { return outcome_; }
    // The hidden page in use, null between polls.
    BrowserWindow* Browser() const { return browser_; }

    // A new poll of `address` from page 1; one still running is abandoned.
    void StartPoll(const QString& address);

    // Shorter waits for tests: the read after a page load (5000 ms), and how long a page
    // whose table has not appeared is read again (5 minutes).
    void SetReadDelay(int ms);
    void SetGiveUpAfter(int ms) { giveUpMs_ = ms; }

signals:
    // OnAlarm: the last page was read.
    void alarm(TNotifyObj* poller);
    // Any end of a poll: the alarm, a table without rows, no table in time, a failed load.
    void pollEnded(TNotifyObj* poller);

private:
    void OpenPage();
    void PageLoaded();
    void ReadPage();
    void PageRead(const QString& body, bool hasTable, const QVariantList& rows);
    void CloseBrowser();
    void End(Outcome outcome);

    QString dart_;
    std::vector<std::string> newLines_;
    int counter_ = 1;
    QPointer<BrowserWindow> browser_;
    QTimer readTimer_;
    QElapsedTimer sinceLoad_;
    int giveUpMs_ = 5 * 60 * 1000;
    // Answers of an abandoned page or poll are dropped.
    unsigned generation_ = 0;
    Outcome outcome_ = Outcome::Idle;
    QMetaObject::Connection loadedConnection_, quitConnection_;
};

}  // namespace tolvan
