// TFrmMain: the main window. It owns the process-wide lists and flags, the toolbar, the
// tray icon and menu, the calculator panel and the lock mode, and it lives until exit.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "base/install.h"
#include "calc/calc_record.h"
#include "calc/ui/fee_pages.h"
#include "gui/hi.h"
#include "gui/window_drag.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMovie;
class QSystemTrayIcon;
class QToolButton;

namespace tolvan {

class BrowserSlot;
class ImageButton;
class ShutdownService;
class StatusPanels;

// Window message numbers, as other windows and a second start send them.
enum WindowMessage { kScheduleHidden = 5122, kRestoreRequest = 5169, kChildClosed = 5170 };

// What the main window asks of the desktop; tests replace single entries.
struct MainWindowHooks {
    // Modal message box with the main window's caption and a warning icon.
    std::function<void(QWidget* owner, const QString& text)> warning;
    // The program's notice window.
    std::function<void(QWidget* owner, const QString& text)> notice;
    // The unlock dialog: the typed password, or nothing when it was cancelled.
    std::function<std::optional<QString>(QWidget* owner)> password;
    std::function<void(const QString& address, bool plain)> openInBrowser;
    // Starts a program detached, no shell; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments,
                       const QString& workingFolder)>
        startProgram;
    std::function<bool()> trayAvailable;
    std::function<void()> quit;  // ends the message loop
};
MainWindowHooks& MainHooks();
MainWindowHooks DefaultMainHooks();
void ResetMainHooks();

class TFrmMain : public QWidget, public AlertHost, public FeePageHost {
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
    // The session asks to end: the exit procedure, then the forced shutdown.
    void OnSessionEnding();

    // Alerts and the tray's busy state, for the other windows.
    void ShowAlert(const QString& text, bool closesByItself, bool chooser, const QStringList& lines,
                   const QString& sound, int tag);
    void SetBusy(bool busy, const QString& text, bool stopSound);
    AlertCenter* Alerts() const { return alerts_; }
    BusyIndicator* Busy() const { return busy_; }
    QSystemTrayIcon* Tray() const { return tray_; }
    QMenu* TrayMenu() const { return trayMenu_; }

    // Lock mode.
    bool RequestUnlock();
    bool Locked() const;
    void ChkLockClick(bool checked);

    // Calculator panel.
    void BtnCalcPriceClick();
    void BtnCalcRateClick();
    void ShowCalcExplanation(const TCalcRecord& record);
    CalcHistory& History() { return calcHistory_; }
    StatusPanels* StatusBar() const { return status_; }

    // Companion programs (BtnBank, BtnAddress).
    void StartCompanion(const CompanionProgram& program);

    bool Exiting() const { return exiting_; }
    bool FirstAlertPending() const { return firstAlertPending_; }
    bool SimpleViewMode() const { return simpleViewMode_; }
    int SecondStepRuns() const { return secondStepRuns_; }
    QTimer* TmrApp() { return &tmrApp_; }
    BrowserSlot* FeeSlot() const { return feeSlot_; }
    BrowserSlot* BrokerSlot() const { return brokerSlot_; }
    const std::vector<std::string>& BrokerList() const { return brokerList_; }
    double StoredDate() const { return storedDate_; }

    // AlertHost
    QWidget* AlertOwner() override { return this; }
    QStringList BrokerNames() override;
    int BrokerIndex() override;
    bool TargetHit() override { return targetHit_; }
    void OpenBrokerSite(int index) override;
    // FeePageHost
    void OpenFeePage(int index) override;
    // Opens the fee page of the firm chosen in CbSite.
    void CbSiteChange();
    // Simple-view mode; the main window goes to the tray.
    void BtnSimpleClick();

signals:
    void restoreRequested();
    void secondStepStarted();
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
    // Creation steps.
    void CreateTray();
    void CreateToolbar();
    void CreatePanel();
    void CreateLockControls();
    void LoadPictures();
    void ReadPanelSettings();
    void WireActions();

    // Messages.
    void RestoreRequest();
    void ChildClosed(int first, int second);
    void ScheduleHidden();

    void SecondStartupStep();
    void ClockTick();
    void Warn(const QString& text);
    void Notice(const QString& text);
    void PlaceControls();
    void CentreOnScreen();
    void TrayActivated(int reason);
    void BtnHistoryClick();
    void ChkPushClick(bool checked);
    void MenuOpenClick();
    void MenuUrlClick();
    void BtnKrxClick();
    void ApplyLockState(bool locked);
    // False, with the message and the edit focused, when the edit reads as 0.
    bool Entered(QLineEdit* edit, const QString& message);
    // The buy side, fees and tax from the edits.
    void ReadPanel(TCalcRecord& record);

    ShutdownService* shutdown_ = nullptr;
    std::unique_ptr<ShutdownService> ownShutdown_;

    // Process-wide lists.
    CalcHistory calcHistory_;
    std::vector<std::string> brokerList_;

    // Process-wide flags.
    bool simpleViewMode_ = false;
    bool firstAlertPending_ = true;
    bool targetHit_ = false;
    bool exiting_ = false;
    bool firstShown_ = false;
    WindowDragger dragger_;
    bool tracedShown_ = false;
    int secondStepRuns_ = 0;
    double storedDate_ = 0;

    QTimer tmrApp_;
    bool clockStarted_ = false;

    QPixmap band_;
    QIcon programIcon_;
    QList<QIcon> busyIcons_;
    QMovie* historyGlyph_ = nullptr;

    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* menuOpen_ = nullptr;
    QAction* menuHistory_ = nullptr;
    QAction* menuDiary_ = nullptr;
    QAction* menuView_ = nullptr;
    QAction* menuSchedule_ = nullptr;
    QAction* menuStart_ = nullptr;
    QAction* menuStop_ = nullptr;
    QAction* menuUrl_ = nullptr;
    QAction* menuExit_ = nullptr;

    AlertCenter* alerts_ = nullptr;
    BusyIndicator* busy_ = nullptr;
    BrowserSlot* feeSlot_ = nullptr;
    BrowserSlot* brokerSlot_ = nullptr;
    FeePageOpener* feeOpener_ = nullptr;

    // Toolbar.
    ImageButton* btnMini_ = nullptr;
    ImageButton* btnClose_ = nullptr;
    QToolButton* btnHistory_ = nullptr;
    QToolButton* btnDiary_ = nullptr;
    QToolButton* btnSimple_ = nullptr;
    QToolButton* btnBank_ = nullptr;
    QToolButton* btnAddress_ = nullptr;
    QToolButton* btnSong_ = nullptr;
    QToolButton* btnOk_ = nullptr;
    QToolButton* btnKrx_ = nullptr;
    QCheckBox* chkSchedule_ = nullptr;
    QCheckBox* chkPush_ = nullptr;
    QCheckBox* chkLock_ = nullptr;

    // Lock mode.
    QCheckBox* chkNext_ = nullptr;
    QComboBox* cbSongs_ = nullptr;
    QWidget* pnlCover_ = nullptr;

    // Calculator panel.
    QWidget* pnlHead_ = nullptr;
    QWidget* pnlBody_ = nullptr;
    QLineEdit* edPayed_ = nullptr;
    QLineEdit* edCount_ = nullptr;
    QLineEdit* edBuyFee_ = nullptr;
    QLineEdit* edBase_ = nullptr;
    QLineEdit* edFee_ = nullptr;
    QLineEdit* edBaseFee_ = nullptr;
    QLineEdit* edTax_ = nullptr;
    QLabel* lblHope_ = nullptr;
    QLineEdit* edHope_ = nullptr;
    QLineEdit* edRate_ = nullptr;
    QLineEdit* edReal_ = nullptr;
    QToolButton* btnCalcPrice_ = nullptr;
    QToolButton* btnCalcRate_ = nullptr;
    QComboBox* cbSite_ = nullptr;
    QToolButton* btnSite_ = nullptr;
    StatusPanels* status_ = nullptr;
};

}  // namespace tolvan
