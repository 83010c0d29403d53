// The disclosure monitor's part of the main window: the two pollers, TmrAnnounce, and the
// alerts for filings of watched companies.
#pragma once

#include <QObject>
#include <QTimer>

#include "directory/disclosures.h"

namespace tolvan {

class Alerts;
class TNotifyObj;
struct ProgramState;

class DisclosureController : public QObject {
    Q_OBJECT
public:
    DisclosureController(QObject* parent, ProgramState& state, Alerts& alerts);
    ~DisclosureController() override;

    // The main window's first showing: the monitor starts when a stock is watched.
    void MainShownFirst();
    // One poll of both lists now (the timer's tick, and the diary's confirm after adding
    // rows); the timer runs on from here.
    void TmrAnnounceTimer();
    // Exit: the timer stopped, the pollers and their pages released.
    void Exit();

    QTimer* TmrAnnounce() { return &tmrAnnounce_; }
    TNotifyObj* Poller(int index) const { return pollers_[index]; }

private:
    void DisclosureAlarm(TNotifyObj* poller);
    void AnnounceDisclosure(const DisclosureAnnouncement& a);

    ProgramState& state_;
    Alerts& alerts_;
    QTimer tmrAnnounce_;
    TNotifyObj* pollers_[2] = {nullptr, nullptr};
};

}  // namespace tolvan
