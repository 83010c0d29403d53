#include "app/schedule_controller.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>

#include "base/install.h"
#include "gui/placement.h"
#include "schedule/ui/schedule.h"
#include "state/program_state.h"

namespace tolvan {

ScheduleController::ScheduleController(QObject* parent, ProgramState& state, Alerts& alerts,
                                       QCheckBox* chkSchedule, QAction* menuSchedule)
    : QObject(parent), state_(state), alerts_(alerts), chkSchedule_(chkSchedule) {
    connect(chkSchedule_, &QCheckBox::toggled, this, &ScheduleController::ChkScheduleChange);
    connect(menuSchedule, &QAction::triggered, this, &ScheduleController::MenuScheduleClick);
}

ScheduleController::~ScheduleController() {
    delete window_.data();
}

void ScheduleController::Start() {
    if (window_) return;
    // A window of its own (no parent): it is shown and hidden apart from the main window.
    window_ = new TFrmSchedule(nullptr, store_, state_.dayAlarmList, &alerts_);
    connect(window_, &TFrmSchedule::hidden, this, &ScheduleController::hidden);
    connect(window_, &TFrmSchedule::holidaysLoaded, this, [this] {
        if (state_.exiting || !window_) return;
        emit holidaysArrived();
        // The day alarm list again, with the holidays; the announcement's popup once.
        window_->AnnounceComingDays(true);
    });
    // Inside the available area: a top panel must not hide its title band.
    PlaceInAvailableArea(window_, QPoint(10, 5));
    window_->StartUp();
    // Today's alarms do not wait for the holiday download.
    window_->AnnounceComingDays(false);
    if (!chkSchedule_->isChecked())
        chkSchedule_->setChecked(true);
    else
        window_->show();
}

void ScheduleController::DayChanged() {
    if (window_ && !state_.exiting) window_->AnnounceComingDays(true);
}

void ScheduleController::HideWithMain() {
    if (window_ && chkSchedule_->isChecked()) window_->hide();
}

void ScheduleController::ShowWithMain() {
    if (window_ && chkSchedule_->isChecked()) window_->show();
}

void ScheduleController::Exit() {
    if (!window_) return;
    window_->hide();
    window_->ShutDown();
}

void ScheduleController::FinishAlarmSync() {
    if (!window_) return;
    // Its own wait, as one request's limit (0 is curl's "none": bounded all the same).
    const long seconds = Install().httpTimeout > 0 ? std::min(Install().httpTimeout, 600L) : 600;
    window_->FinishAlarmSync(static_cast<int>(seconds * 1000));
}

const ScheduleEntry* ScheduleController::FindEntry(const std::string& id) const {
    return FindScheduleEntry(store_, id);
}

void ScheduleController::ChkScheduleChange(bool ticked) {
    if (!window_ || state_.exiting) return;
    if (ticked) {
        window_->show();
        window_->raise();
    } else {
        window_->hide();
    }
}

void ScheduleController::MenuScheduleClick() {
    if (!chkSchedule_->isChecked()) chkSchedule_->setChecked(true);
    if (window_) {
        window_->show();
        window_->raise();
    }
}

}  // namespace tolvan
