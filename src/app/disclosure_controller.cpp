/*
 * Polls two disclosure lists every ten minutes and raises an alert for filings that match watched
 * stocks. TmrAnnounceTimer starts both pollers; each reports back through its alarm signal to
 * DisclosureAlarm, which matches the new lines and sends one alert per match. Once Exit has run, a
 * further poll call does nothing.
 */
#include "app/disclosure_controller.h"

#include "base/install.h"
#include "directory/ui/notifyobj.h"
#include "gui/qtext.h"
#include "gui/services.h"
#include "state/program_state.h"

namespace tolvan {

DisclosureController::DisclosureController(QObject* parent, ProgramState& state, Alerts& alerts)
    : QObject(parent), state_(state), alerts_(alerts) {
    tmrAnnounce_.setInterval(600000);
    connect(&tmrAnnounce_, &QTimer::timeout, this, &DisclosureController::TmrAnnounceTimer);
    for (TNotifyObj*& poller : pollers_) {
        poller = new TNotifyObj(this);
        connect(poller, &TNotifyObj::alarm, this, &DisclosureController::DisclosureAlarm);
    }
}

DisclosureController::~DisclosureController() = default;

void DisclosureController::MainShownFirst() {
    // With nothing watched the timer stays off; a later direct call of TmrAnnounceTimer starts it.
    if (state_.tradeStore.watchList.empty()) return;
    tmrAnnounce_.start();
    TmrAnnounceTimer();
}

void DisclosureController::TmrAnnounceTimer() {
    // Testing the first poller is enough, since Exit clears both together.
    if (state_.exiting || !pollers_[0]) return;
    // Stopping here and starting again below counts the full interval from this poll: a call at
    // minute 4 moves the next one from minute 10 to 14.
    tmrAnnounce_.stop();
    const std::string host = Install().disclosureHost;
    pollers_[0]->StartPoll(QString::fromStdString(host + DisclosureListPath(1)));
    pollers_[1]->StartPoll(QString::fromStdString(host + DisclosureListPath(2)));
    tmrAnnounce_.start();
}

void DisclosureController::Exit() {
    tmrAnnounce_.stop();
    // The loop variable is a reference, so the null lands in the array and TmrAnnounceTimer can
    // see it.
    for (TNotifyObj*& poller : pollers_) {
        delete poller;
        poller = nullptr;
    }
}

void DisclosureController::DisclosureAlarm(TNotifyObj* poller) {
    if (state_.exiting) return;
    std::vector<std::string> names;
    // Names are collected anew for each alarm, so changes to the watch list count at once.
    for (const auto& stock : state_.tradeStore.watchList) names.push_back(stock->name);
    const auto found = MatchDisclosures(poller->NewLines(), names, poller->Dart().toStdString(),
                                        state_.alertedCompanies);
    for (const DisclosureAnnouncement& a : found) AnnounceDisclosure(a);
}

void DisclosureController::AnnounceDisclosure(const DisclosureAnnouncement& a) {
    QStringList lines;
    for (const std::string& line : AnnouncementLines(a.row)) lines << FromCp949(line);
    // The tag tells the main window which list page to open when the popup is confirmed.
    alerts_.ShowAlert(QString(), true, false, lines, QStringLiteral("notify.wav"), a.kind);
}

}  // namespace tolvan
