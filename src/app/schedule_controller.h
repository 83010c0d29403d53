// The schedule's part of the main window: the schedule window, made at the second
// start-up step, shown and hidden by ChkSchedule, MenuSchedule and the tray, and the
// store it works on for the whole run.
#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QPointer>

#include "schedule/schedule_store.h"
#include "schedule/ui/schedule.h"

class QAction;
class QCheckBox;

namespace tolvan {

class Alerts;
struct ProgramState;

class ScheduleController : public QObject {
    Q_OBJECT
public:
    ScheduleController(QObject* parent, ProgramState& state, Alerts& alerts, QCheckBox* chkSchedule,
                       QAction* menuSchedule);
    ~ScheduleController() override;

    // Second start-up step: the window at (10, 5) with the month of now, and the coming
    // days announced in a popup once the holiday list is in.
    void Start();
    // A new day: the announcements again, with the popup.
    void DayChanged();
    // The main window goes to the tray / comes back from it.
    void HideWithMain();
    void ShowWithMain();
    // Exit: the store saved and the caches cleared.
    void Exit();
    // Exit, after the settings are written: a phone alarm sync still wanted is sent once
    // more, waiting at most httpTimeout; one that cannot finish is left to the next start.
    void FinishAlarmSync();

    // What the clock tick and the market calendar read.
    const ScheduleStore& Store() const { return store_; }
    const ScheduleEntry* FindEntry(const std::string& id) const;
    TFrmSchedule* Window() const { return window_; }

signals:
    // The window's close button hid it (ScheduleHidden).
    void hidden();
    // The holiday list has arrived, or its download failed (then no holidays): what
    // depends on trading days is worked out again.
    void holidaysArrived();

private:
    void ChkScheduleChange(bool ticked);
    void MenuScheduleClick();

    ProgramState& state_;
    Alerts& alerts_;
    QCheckBox* chkSchedule_;
    ScheduleStore store_;
    QPointer<TFrmSchedule> window_;
};

}  // namespace tolvan
