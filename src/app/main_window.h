// TFrmMain: the main window, a frame over the program state and the controllers of its
// parts (toolbar, calculator panel, lock cover, tray). It keeps the window messages, the
// timers and the start-up and exit sequences, each step one call into a controller.
#pragma once

#include <memory>

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "gui/services.h"
#include "gui/window_drag.h"
#include "state/program_state.h"

class QMenu;
class QSystemTrayIcon;

namespace tolvan {

class AlertCenter;
class BrowserSlot;
class BusyIndicator;
class CalcPanel;
class ClockTicker;
class LockCover;
class PlaylistController;
class MainToolbar;
class MarketCalendar;
class DiaryController;
class DisclosureController;
class PollingController;
class ScheduleController;
class ServerClock;
class ShutdownService;
class TrayController;
struct CompanionProgram;

// Window message numbers, as other windows and a second start send them.
enum WindowMessage { kScheduleHidden = 5122, kRestoreRequest = 5169, kChildClosed = 5170 };

class TFrmMain : public QWidget, public BrowserSlots {
    Q_OBJECT
public:
    static constexpr int kWidth = 920;
    static constexpr int kHeight = 238;

    // shutdown: the forced shutdown at session end (not owned; nullptr = logind).
    explicit TFrmMain(ShutdownService* shutdown = nullptr);
    ~TFrmMain() override;

    // Every window message goes through here; ignored once exiting.
    void HandleMessage(int message, int first, int second);

    void HideToTray();
    void ShowMainWindow();
    void ExitProgram();
    void ForceShutdown();
    // The session ends: the exit procedure, then the forced shutdown.
    void OnSessionEnding();
    // A stop signal (SIGTERM, SIGHUP): the exit procedure as at the session's end, without
    // the forced shutdown.
    void ExitOnSignal();

    void ShowAlert(const QString& text, bool closesByItself, bool chooser, const QStringList& lines,
                   const QString& sound, int tag);
    void SetBusy(bool busy, const QString& text, bool stopSound);

    ProgramState& State() { return state_; }
    AlertCenter* Alerts() const { return alerts_; }
    BusyIndicator* Busy() const;
    QSystemTrayIcon* Tray() const;
    QMenu* TrayMenu() const;
    QTimer* TmrApp() { return &tmrApp_; }
    int SecondStepRuns() const { return secondStepRuns_; }
    PollingController* Polling() const { return polling_; }
    ScheduleController* Schedule() const { return schedule_; }
    DiaryController* Diary() const { return diary_; }
    DisclosureController* Disclosures() const { return disclosures_; }
    ClockTicker* Clock() const { return clock_; }
    PlaylistController* Player() const { return playlist_; }
    MarketCalendar& Calendar() { return *calendar_; }
    ServerClock* ServerTime() const { return serverClock_; }

    // BrowserSlots
    BrowserSlot& FeeSlot() override { return *feeSlot_; }
    BrowserSlot& BrokerSlot() override { return *brokerSlot_; }

signals:
    void restoreRequested();
    void secondStepStarted();
    // The exit procedure has run; the program's entry ends the message loop.
    void exited();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void WireActions();
    // The exit steps themselves, once nothing open stands in their way.
    void ExitProcedure();
    // The exit, whatever the open history window's question is answered.
    void ExitAsAtSessionEnd();
    void ReadServerDate();
    void AfterFirstPaint();

    // Messages.
    void RestoreRequest();
    void ChildClosed(int first, int second);
    void ScheduleHidden();

    void SecondStartupStep();
    void ClockTick();
    void RunClock(bool run);
    void PlaceControls();
    void CentreOnScreen();
    void LockLayoutChanged();
    void TrayClicked();
    void BtnHistoryClick();
    void BtnSimpleClick();
    void BtnDiaryClick();
    void ChkPushClick(bool checked);
    void MenuOpenClick();
    void MenuUrlClick();
    void BtnKrxClick();
    void StartCompanion(const CompanionProgram& program);

    ProgramState state_;
    ShutdownService* shutdown_ = nullptr;
    std::unique_ptr<ShutdownService> ownShutdown_;

    bool firstShown_ = false;
    bool tracedShown_ = false;
    bool afterFirstPaintRan_ = false;
    bool clockStarted_ = false;
    int secondStepRuns_ = 0;
    WindowDragger dragger_;
    QTimer tmrApp_;
    QPixmap band_;

    BrowserSlot* feeSlot_ = nullptr;
    BrowserSlot* brokerSlot_ = nullptr;
    AlertCenter* alerts_ = nullptr;
    MainToolbar* toolbar_ = nullptr;
    CalcPanel* calc_ = nullptr;
    LockCover* lock_ = nullptr;
    PlaylistController* playlist_ = nullptr;
    TrayController* tray_ = nullptr;
    std::unique_ptr<MarketCalendar> calendar_;
    ServerClock* serverClock_ = nullptr;
    ClockTicker* clock_ = nullptr;
    PollingController* polling_ = nullptr;
    ScheduleController* schedule_ = nullptr;
    DiaryController* diary_ = nullptr;
    DisclosureController* disclosures_ = nullptr;
};

}  // namespace tolvan
