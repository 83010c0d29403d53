/*
 * Owns the diary window and ties it to polling, the main window's tray moves and the exit.
 * EnsureWindow creates the window and its connections once; a poll pass then runs through
 * PassStarted, RowRead and PassEnded, which hand the work to the window's trade book. Most other
 * calls accept that no window exists yet and have a neutral answer for it. At exit the save
 * question comes first, then Exit, and the destructor deletes the window last.
 */
#include "app/diary_controller.h"

#include <QDialog>

#include "app/schedule_controller.h"
#include "base/settings.h"
#include "diary/ui/calendar_panel.h"
#include "diary/ui/trade_panel.h"
#include "quotes/ui/simpleview.h"
#include "state/program_state.h"

namespace tolvan {

DiaryController::DiaryController(QObject* parent, ProgramState& state, PollingController& polling,
                                 ScheduleController& schedule, BusyState& busy)
    : QObject(parent), state_(state), polling_(polling), schedule_(schedule), busy_(busy) {}

DiaryController::~DiaryController() {
    // The window gets no parent here, so the controller deletes it; the guarded pointer is null if
    // it was never made or is already gone.
    delete window_.data();
}

TFrmDiary* DiaryController::EnsureWindow() {
    if (window_) return window_;
    window_ = new TFrmDiary(state_.tradeStore, schedule_.Store(), busy_);
    TradeBankPanel* bank = window_->Bank();
    // Filled before the connections below, so setting the text cannot run the handler that writes
    // the setting.
    bank->SetRefreshPeriodText(QString::number(Settings().refreshPeriod));
    connect(bank, &TradeBankPanel::pollPassRequested, &polling_, &PollingController::StartPollPass);
    connect(bank, &TradeBankPanel::autoRefreshOff, this,
            [this] { polling_.SetAutoRefresh(false); });
    // The new period goes both to the settings and to the running poll timing; with one of them
    // left out the two would disagree.
    connect(bank, &TradeBankPanel::refreshPeriodChanged, this, [this](int minutes) {
        Settings().refreshPeriod = minutes;
        polling_.SetRefreshPeriod(minutes);
    });
    connect(window_, &TFrmDiary::confirmed, this, &DiaryController::Confirmed);
    return window_;
}

void DiaryController::ShowDiary() {
    if (state_.exiting) return;
    EnsureWindow()->ShowDiary();
}

void DiaryController::HideWithMain() {
    // Visibility is read before the hide, which would make it false.
    hiddenWithMain_ = window_ && window_->isVisible();
    if (window_) window_->hide();
}

void DiaryController::ShowWithMain() {
    if (window_ && hiddenWithMain_ && !state_.exiting) window_->show();
    // Cleared even when nothing was shown, so one trip to the tray brings the window back at most
    // once.
    hiddenWithMain_ = false;
}

void DiaryController::Confirmed(bool rowAdded) {
    // The view's lines come again with the pass.
    if (TFrmView* view = polling_.SimpleView()) view->ClearText();
    polling_.StartPollPass();
    // A new company may have filed already today.
    if (rowAdded && disclosurePoll_) disclosurePoll_();
}

void DiaryController::HolidaysArrived() {
    if (window_ && !state_.exiting)
        window_->Calendar()->ShowDate(window_->Calendar()->ShownDate(), true);
}

bool DiaryController::AskToSaveForExit() {
    // Without a window there is no question to ask, and the exit may go on.
    return !window_ || window_->AskToSaveForExit();
}

bool DiaryController::Exit() {
    if (!window_) return true;
    window_->hide();
    // Its dialogs (the manager, the company search, a question) may be running their
    // own loops below this call: they are ended, and the window itself lives on until
    // the controller goes, after every loop has returned.
    for (QDialog* dialog : window_->findChildren<QDialog*>())
        if (dialog->isVisible()) dialog->reject();
    window_->CloseBrowsers();
    return window_->SaveForExit();
}

void DiaryController::PassStarted() {
    // Creates the window, still hidden, if needed, so the rows of this pass have a trade book to
    // go to.
    EnsureWindow()->Bank()->PassStarted();
}

void DiaryController::RowRead(int viewIndex) {
    if (window_) window_->Bank()->FillRow(viewIndex);
}

bool DiaryController::PassEnded(double now) {
    if (!window_) return true;
    return window_->Bank()->PassEnded(now);
}

bool DiaryController::TradeBookBusy() const {
    return window_ && window_->Bank()->TradeBookBusy();
}

bool DiaryController::Shown() const {
    return window_ && window_->isVisible();
}

}  // namespace tolvan
