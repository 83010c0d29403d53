// The stock diary's part of the main window: the diary window, made on first use (or by
// a poll pass, hidden) and then only hidden and shown, what a poll pass does to its trade
// book, and its part of the exit.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "app/polling.h"
#include "diary/ui/diary.h"

namespace tolvan {

class BusyState;
class ScheduleController;
struct ProgramState;

class DiaryController : public QObject, public DiaryHooks {
    Q_OBJECT
public:
    DiaryController(QObject* parent, ProgramState& state, PollingController& polling,
                    ScheduleController& schedule, BusyState& busy);
    ~DiaryController() override;

    TFrmDiary* EnsureWindow();
    TFrmDiary* Window() const { return window_; }
    // BtnDiary, MenuDiary (after simpleViewMode is cleared).
    void Show() { ShowDiary(); }
    // The main window goes to the tray / comes back from it (the window comes back when
    // it went with the main window).
    void HideWithMain();
    void ShowWithMain();
    // The holidays arrived: the calendar's month is drawn again with them.
    void HolidaysArrived();
    // The user's exit: the save question of a changed book. False: the exit is cancelled.
    bool AskToSaveForExit();
    // Exit: its dialogs ended, what is left unsaved saved, the link browsers closed (the
    // window is destroyed with the controller). False when something could not be written.
    bool Exit();

    // The disclosure poll that a confirm runs when rows were added.
    void SetDisclosurePoll(std::function<void()> poll) { disclosurePoll_ = std::move(poll); }

    // DiaryHooks
    void PassStarted() override;
    void RowRead(int viewIndex) override;
    bool PassEnded(double now) override;
    bool TradeBookBusy() const override;
    bool Shown() const override;
    void ShowDiary() override;

private:
    void Confirmed(bool rowAdded);

    ProgramState& state_;
    PollingController& polling_;
    ScheduleController& schedule_;
    BusyState& busy_;
    QPointer<TFrmDiary> window_;
    bool hiddenWithMain_ = false;
    std::function<void()> disclosurePoll_;
};

}  // namespace tolvan
