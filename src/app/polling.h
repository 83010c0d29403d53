// The watch-list polling of the main window: poll passes paced by TCountThread, the
// refresh timer TmrNotify with the MenuStop switch, the simple view and its life, and the
// fall-back to the simple view after a pass.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "quotes/ui/countthread.h"
#include "quotes/ui/simpleview.h"

class QCheckBox;
class QWidget;

namespace tolvan {

class Alerts;
class MarketCalendar;
class ServerClock;
class TrayController;
struct ProgramState;

// What a poll pass does with the stock diary's trade book (the diary controller).
class DiaryHooks {
public:
    virtual ~DiaryHooks() = default;
    // The window made, hidden, when it does not exist yet; its panel disabled.
    virtual void PassStarted() = 0;
    // The row's cells and grid line after its quote was read.
    virtual void RowRead(int viewIndex) = 0;
    // The grid and its status filled, the panel enabled; whether ChkQuery is ticked.
    virtual bool PassEnded(double now) = 0;
    // An edit, sort, drag or delete under way: the refresh tick is skipped.
    virtual bool TradeBookBusy() const = 0;
    virtual bool Shown() const = 0;
    // "상세보기(&V)" of the simple view.
    virtual void ShowDiary() = 0;
};

class PollingController : public QObject {
    Q_OBJECT
public:
    PollingController(QWidget* window, ProgramState& state, Alerts& alerts, TrayController& tray,
                      QCheckBox* chkLock, ServerClock& clock, const MarketCalendar& calendar);
    ~PollingController() override;

    // What BtnSimple does, and whether the lock is on (for the fall-back to the view).
    void SetSimpleMode(std::function<void()> btnSimple) { btnSimple_ = std::move(btnSimple); }
    void SetLockedQuery(std::function<bool()> locked) { locked_ = std::move(locked); }
    // The stock diary (its window's visibility keeps the windows from the fall-back too).
    void SetDiary(DiaryHooks* diary) { diary_ = diary; }

    void StartPollPass();
    void SetAutoRefresh(bool on);
    void MenuStopClick();
    // RefreshPeriod in minutes; below 1 reads as 1.
    void SetRefreshPeriod(int minutes);

    void ShowSimpleView();
    // Makes the view when it does not exist (without a pass) and returns it.
    TFrmView* EnsureSimpleView();
    TFrmView* SimpleView() const { return view_; }
    void PlaceSimpleView(bool locked);
    void LowerSimpleView();
    // ChildClosed from the view: detail opens the diary; otherwise in simple-view mode
    // the refresh goes back on. The view is destroyed 100 ms later.
    void SimpleViewClosed(bool detail);

    // The notice that no service id is set, then the account dialog; while either is
    // open a second ask raises nothing.
    void AskForAccount();

    // Each second (TmrApp): a refresh asked for outside market hours starts at the open.
    void CheckMarketOpen();
    // The trading days changed (the holidays came): the refresh and MenuStop follow them.
    void TradingDaysChanged();

    // At exit: the worker is held for good, the timers stop, the view is destroyed.
    // False when the view's settings could not be written.
    bool StopAtExit();

    bool PassRunning() const { return worker_ != nullptr; }
    QTimer* TmrNotify() { return &tmrNotify_; }
    // The 200 s fall-back after a pass (tests shorten it); one timer, restarted by each pass.
    static void SetFallbackDelayMs(int ms);
    QTimer* FallbackTimer() { return &fallback_; }
    // The box of a failed quote read while it is open.
    QMessageBox* FailureBox() const { return failureBox_; }

protected:
    // Key and mouse input in any of the program's windows counts as the user working.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void passEnded();
    void phoneSwitchChanged(bool on);
    // The view was closed by the user (detail: by "상세보기(&V)").
    void viewClosed(bool detail);

private:
    void TmrNotifyTick();
    void PollItem(int index);
    void FinishItem(int index, bool pause);
    void EndPollPass();
    void FallBack();
    bool MarketOpenNow() const;

    QWidget* window_;
    ProgramState& state_;
    Alerts& alerts_;
    TrayController& tray_;
    QCheckBox* chkLock_;
    ServerClock& clock_;
    const MarketCalendar& calendar_;
    std::function<void()> btnSimple_;
    std::function<bool()> locked_;
    DiaryHooks* diary_ = nullptr;
    QTimer tmrNotify_;
    QTimer fallback_;
    bool userWorked_ = false;     // input since the fall-back was started
    bool refreshWanted_ = false;  // the last SetAutoRefresh asked for it
    bool askingAccount_ = false;
    QPointer<TCountThread> worker_;
    QPointer<TFrmView> view_;
    QPointer<QMessageBox> failureBox_;
    // Each row's code and price at its last read this run (by row id), for targets
    // passed over between reads; a row whose code changed has none.
    std::map<std::string, std::pair<std::string, int32_t>> lastRead_;
};

}  // namespace tolvan
