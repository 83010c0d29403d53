// The watch-list polling of the main window: poll passes paced by TCountThread, the
// refresh timer TmrNotify with the MenuStop switch, the simple view and its life, and the
// fall-back to the simple view after a pass.
#pragma once

#include <functional>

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

class PollingController : public QObject {
    Q_OBJECT
public:
    PollingController(QWidget* window, ProgramState& state, Alerts& alerts, TrayController& tray,
                      QCheckBox* chkLock, ServerClock& clock, const MarketCalendar& calendar);
    ~PollingController() override;

    // What BtnSimple does, and whether the lock is on (for the fall-back to the view).
    void SetSimpleMode(std::function<void()> btnSimple) { btnSimple_ = std::move(btnSimple); }
    void SetLockedQuery(std::function<bool()> locked) { locked_ = std::move(locked); }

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

    // The notice that no service id is set, then the account dialog.
    void AskForAccount();

    // At exit: the worker is held for good, the timers stop, the view is destroyed.
    // False when the view's settings could not be written.
    bool StopAtExit();

    bool PassRunning() const { return worker_ != nullptr; }
    QTimer* TmrNotify() { return &tmrNotify_; }
    // The 200 s fall-back after a pass (tests shorten it).
    static void SetFallbackDelayMs(int ms);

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
    QTimer tmrNotify_;
    QPointer<TCountThread> worker_;
    QPointer<TFrmView> view_;
    bool failureShown_ = false;  // a read failure's box, at most once per pass
};

}  // namespace tolvan
