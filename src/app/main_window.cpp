#include "app/main_window.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolButton>

#include "app/calc_panel.h"
#include "app/clock_tick.h"
#include "app/companion.h"
#include "app/diary_controller.h"
#include "app/disclosure_controller.h"
#include "app/lock_cover.h"
#include "app/playlist_controller.h"
#include "app/polling.h"
#include "app/schedule_controller.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/toolbar.h"
#include "app/tray.h"
#include "base/clock.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "calc/history_store.h"
#include "calc/ui/history.h"
#include "diary/trade_store.h"
#include "diary/ui/progress.h"
#include "directory/code_directory.h"
#include "gui/async.h"
#include "gui/borderless.h"
#include "gui/desktop.h"
#include "gui/desktop_notify.h"
#include "gui/dialogs.h"
#include "gui/hi.h"
#include "gui/keyhook.h"
#include "gui/painting.h"
#include "gui/placement.h"
#include "gui/program_now.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/sound.h"
#include "gui/web.h"
#include "messaging/ui/login.h"
#include "quotes/ui/simpleview.h"

namespace tolvan {

namespace {

constexpr int kTitleColor = 11534424;
constexpr int kBodyColor = 15921906;

}  // namespace

TFrmMain::TFrmMain(ShutdownService* shutdown)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(QStringLiteral("Tolvan"));
    if (shutdown) {
        shutdown_ = shutdown;
    } else {
        ownShutdown_ = std::make_unique<LogindShutdown>();
        shutdown_ = ownShutdown_.get();
    }
    setFont(ProgramFont(12));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, BgrColor(kBodyColor));
    setPalette(pal);
    resize(kWidth, kHeight);

    // The program's icon for the window and the tray.
    QIcon programIcon;
    LoadResourceItem(kIco, "IMAGE_MERVOK", programIcon);
    setWindowIcon(programIcon);

    // Hints take the label font's size; the title band carries the caption.
    SetHintFontSize(12);
    PaintTitleBar(band_, QStringLiteral("Tolvan"), kWidth, kHeight, kTitleColor, kBodyColor);
    InstallHintWindowStyle();

    feeSlot_ = new BrowserSlot(this);
    brokerSlot_ = new BrowserSlot(this);
    toolbar_ = new MainToolbar(this);
    // The broker chooser is filled from URL_STOCK.
    LoadResourceItem(kTxt, "URL_STOCK", state_.brokerList);
    calc_ = new CalcPanel(this, state_, *this);
    QList<QWidget*> lockHidden = toolbar_->LockHidden() + calc_->LockHidden();
    tray_ = new TrayController(this, programIcon);
    lock_ = new LockCover(this, toolbar_->chkLock, lockHidden,
                          {tray_->menuOpen, tray_->menuHistory, tray_->menuDiary, tray_->menuView},
                          [this](bool run) { RunClock(run); });

    // The panel's last values.
    calc_->ReadSettings();
    // From here on the broker list holds the fee pages.
    LoadResourceItem(kTxt, "URL_FEE", state_.brokerList);
    calc_->SetFeeList();

    state_.calcHistory = LoadCalcHistory();
    // An unreadable book is said at the second start-up step, once the window is up.
    LoadTradeStore(state_.tradeStore);

    alerts_ = new AlertCenter(this, calc_, &state_.targetHit, this);
    alerts_->Clear();
    state_.lastPriceAlert.clear();
    calendar_ = std::make_unique<MarketCalendar>();
    serverClock_ = new ServerClock(this);
    SetProgramNow([clock = serverClock_] { return clock->Now(); });
    clock_ = new ClockTicker(this, state_, *alerts_, *serverClock_, *calendar_);
    polling_ = new PollingController(this, state_, *alerts_, *tray_, toolbar_->chkLock,
                                     *serverClock_, *calendar_);
    polling_->SetSimpleMode([this] { BtnSimpleClick(); });
    polling_->SetLockedQuery([this] { return lock_->Locked(); });
    schedule_ =
        new ScheduleController(this, state_, *alerts_, toolbar_->chkSchedule, tray_->menuSchedule);
    clock_->SetDayChanged([this](double) { schedule_->DayChanged(); });
    clock_->SetFindEntry([this](const std::string& id) { return schedule_->FindEntry(id); });
    diary_ = new DiaryController(this, state_, *polling_, *schedule_, *tray_->Busy());
    polling_->SetDiary(diary_);
    // The busy state's switch-off closes the diary manager's progress dialog.
    tray_->Busy()->SetProgressCloser([] { CloseProgress(); });

    // The playlist, into CbSongs; the player's page is made on the first lock.
    playlist_ = new PlaylistController(this, lock_->PnlCover(), lock_->CbSongs(), lock_->ChkNext(),
                                       toolbar_->btnSong, [this] { return lock_->Locked(); });
    playlist_->SetSaveServices({tray_->Busy(), alerts_, [this](const QString& text, int ms) {
                                    DesktopNotifier::Instance().Balloon(
                                        tray_->Icon(), QStringLiteral("Tolvan"), text,
                                        QSystemTrayIcon::Information, ms);
                                }});
    disclosures_ = new DisclosureController(this, state_, *alerts_);
    diary_->SetDisclosurePoll([this] { disclosures_->TmrAnnounceTimer(); });

    // Player chooser index and continuous play, phone switch.
    playlist_->Start();
    toolbar_->chkPush->setChecked(Account().pushOn);

    state_.simpleViewMode = false;
    state_.firstAlertPending = true;
    state_.targetHit = false;
    state_.exiting = false;

    ReadServerDate();

    tmrApp_.setInterval(1000);
    connect(&tmrApp_, &QTimer::timeout, this, &TFrmMain::ClockTick);

    WireActions();
    lock_->ApplyLockState(false);
    // A window that is never painted still gets its date and tray icon, by the time its
    // second start-up step would come.
    QTimer::singleShot(1000, this, &TFrmMain::AfterFirstPaint);

    // Escape anywhere hides the main window, unless a dialog or menu has it.
    PushKeyHandler(this, [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Escape || state_.exiting) return false;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        HideToTray();
        return true;
    });
}

TFrmMain::~TFrmMain() {
    SetProgramNow({});
    // The schedule and diary windows go with their controllers.
    RemoveKeyHandler(this);
}

void TFrmMain::ReadServerDate() {
    // The day in progress by the server's clock, from its first answer: the clock tick
    // reads the same clock, so the date never flips between two sources. The local clock
    // stands in until then, so a stalled service never holds up the window.
    state_.storedDate = std::floor(AppClock().Now());
    connect(serverClock_, &ServerClock::settled, this,
            [this] { state_.storedDate = std::floor(serverClock_->Now()); });
}

void TFrmMain::AfterFirstPaint() {
    if (afterFirstPaintRan_) return;
    afterFirstPaintRan_ = true;
    // The first request loads the web client, and the tray icon asks the desktop's bus
    // for a tray host: neither holds up the window's first paint.
    serverClock_->Refresh();
    tray_->Start();
}

void TFrmMain::WireActions() {
    MainToolbar& t = *toolbar_;
    connect(t.btnMini, &QAbstractButton::clicked, this, [this] { showMinimized(); });
    connect(t.btnClose, &QAbstractButton::clicked, this, [this] {
        HideToTray();
        if (TFrmView* view = polling_->SimpleView()) view->show();
    });
    connect(t.btnOk, &QAbstractButton::clicked, this, &TFrmMain::ExitProgram);
    connect(tray_->menuExit, &QAction::triggered, this, &TFrmMain::ExitProgram);
    connect(t.btnHistory, &QAbstractButton::clicked, this, &TFrmMain::BtnHistoryClick);
    connect(t.btnSimple, &QAbstractButton::clicked, this, &TFrmMain::BtnSimpleClick);
    connect(t.btnDiary, &QAbstractButton::clicked, this, &TFrmMain::BtnDiaryClick);
    connect(tray_->menuDiary, &QAction::triggered, this, &TFrmMain::BtnDiaryClick);
    connect(tray_->menuHistory, &QAction::triggered, this, &TFrmMain::BtnHistoryClick);
    connect(tray_->menuOpen, &QAction::triggered, this, &TFrmMain::MenuOpenClick);
    connect(tray_->menuUrl, &QAction::triggered, this, &TFrmMain::MenuUrlClick);
    connect(tray_, &TrayController::clicked, this, &TFrmMain::TrayClicked);
    connect(t.btnBank, &QAbstractButton::clicked, this, [this] { StartCompanion(Install().bank); });
    connect(t.btnAddress, &QAbstractButton::clicked, this,
            [this] { StartCompanion(Install().address); });
    connect(t.chkPush, &QAbstractButton::clicked, this, &TFrmMain::ChkPushClick);
    connect(t.btnKrx, &QAbstractButton::clicked, this, &TFrmMain::BtnKrxClick);
    connect(lock_, &LockCover::layoutChanged, this, &TFrmMain::LockLayoutChanged);

    connect(schedule_, &ScheduleController::hidden, this,
            [this] { HandleMessage(kScheduleHidden, 0, 0); });
    // Trading days count the holidays once the schedule has them.
    connect(schedule_, &ScheduleController::holidaysArrived, this, [this] {
        calendar_->SetSchedule(&schedule_->Store());
        clock_->HolidaysArrived();
        diary_->HolidaysArrived();
    });
    connect(clock_, &ClockTicker::tradingDaysChanged, polling_,
            &PollingController::TradingDaysChanged);
    // A refresh asked for outside market hours starts at the open.
    connect(&tmrApp_, &QTimer::timeout, polling_, &PollingController::CheckMarketOpen);
    connect(polling_, &PollingController::viewClosed, this,
            [this](bool detail) { HandleMessage(kChildClosed, -1, detail ? 1 : 0); });
    connect(polling_, &PollingController::phoneSwitchChanged, t.chkPush, &QCheckBox::setChecked);
    connect(alerts_, &AlertCenter::childClosed, this,
            [this](int slot, int tag) { HandleMessage(kChildClosed, slot, tag); });
    // Only the end of the session leads to the exit and the forced shutdown: the session
    // manager then ends the message loop. Its "save session" checkpoints ask to commit
    // data too, and must never end the program.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!state_.exiting) OnSessionEnding();
    });
    connect(lock_, &LockCover::lockApplied, playlist_, &PlaylistController::LockApplied);
}

BusyIndicator* TFrmMain::Busy() const {
    return tray_->Busy();
}

QSystemTrayIcon* TFrmMain::Tray() const {
    return tray_->Icon();
}

QMenu* TFrmMain::TrayMenu() const {
    return tray_->Menu();
}

// ---- window messages ----

void TFrmMain::HandleMessage(int message, int first, int second) {
    if (state_.exiting) return;
    switch (message) {
        case kRestoreRequest:
            RestoreRequest();
            break;
        case kChildClosed:
            ChildClosed(first, second);
            break;
        case kScheduleHidden:
            ScheduleHidden();
            break;
        default:
            break;
    }
}

void TFrmMain::RestoreRequest() {
    Trace("RestoreRequest");
    ShowMainWindow();
    emit restoreRequested();
}

void TFrmMain::ChildClosed(int first, int second) {
    if (first < 0) {
        polling_->SimpleViewClosed(second == 1);
        return;
    }
    if (second == 1 || second == 2) {
        const char* page = second == 1 ? "/dsac001/mainY.do" : "/dsac001/mainK.do";
        desktop::OpenAddress(QString::fromStdString(Install().disclosureHost + page), true);
    }
    SoundPlayer::Instance().Stop();
    QTimer::singleShot(100, this, [this, first] {
        alerts_->DestroySlot(first);
        if (state_.firstAlertPending) {
            state_.firstAlertPending = false;
            if (!state_.tradeStore.watchList.empty())
                QTimer::singleShot(1000, this, [this] {
                    if (!state_.exiting && !diary_->Shown() && !lock_->Locked()) BtnSimpleClick();
                });
        }
    });
}

void TFrmMain::ScheduleHidden() {
    toolbar_->chkSchedule->setChecked(false);
}

// ---- showing, hiding, exit ----

void TFrmMain::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, band_);
    if (!tracedShown_) {
        tracedShown_ = true;
        Trace("shown");
        QTimer::singleShot(0, this, &TFrmMain::AfterFirstPaint);
    }
}

void TFrmMain::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PaintTitleBar(band_, QStringLiteral("Tolvan"), width(), height(), kTitleColor, kBodyColor);
    PlaceControls();
    update();
}

void TFrmMain::PlaceControls() {
    const int w = width(), h = height();
    calc_->Place(w, h);
    toolbar_->Place(w, lock_->Locked(), calc_->HopeLabelX());
    lock_->Place(w, h);
}

void TFrmMain::LockLayoutChanged() {
    // The trade book and the diary are what the cover keeps out of sight.
    if (lock_->Locked()) diary_->HideWithMain();
    if (!lock_->Locked()) {
        resize(kWidth, kHeight);
        CentreOnScreen();
        calc_->Raise();
    }
    polling_->PlaceSimpleView(lock_->Locked());
    PlaceControls();
}

void TFrmMain::CentreOnScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect area = s->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void TFrmMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    toolbar_->SetAnimated(true);
    if (firstShown_) return;
    firstShown_ = true;
    QTimer::singleShot(1000, this, &TFrmMain::SecondStartupStep);
    disclosures_->MainShownFirst();
}

void TFrmMain::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // An animated glyph nobody sees only costs wake-ups while in the tray.
    toolbar_->SetAnimated(false);
}

void TFrmMain::closeEvent(QCloseEvent* e) {
    if (state_.exiting) {
        e->accept();
        return;
    }
    e->ignore();
    HideToTray();
}

void TFrmMain::mousePressEvent(QMouseEvent* e) {
    if (!dragger_.Press(this, e)) QWidget::mousePressEvent(e);
}

void TFrmMain::mouseMoveEvent(QMouseEvent* e) {
    if (!dragger_.Move(this, e)) QWidget::mouseMoveEvent(e);
}

void TFrmMain::mouseReleaseEvent(QMouseEvent* e) {
    dragger_.Release();
    QWidget::mouseReleaseEvent(e);
}

void TFrmMain::SecondStartupStep() {
    if (state_.exiting) return;
    ++secondStepRuns_;
    Trace("second-step");
    emit secondStepStarted();
    schedule_->Start();
    clock_->SetMarketReminders();
    clockStarted_ = true;
    tmrApp_.start();
    polling_->SetRefreshPeriod(Settings().refreshPeriod);
    if (!state_.tradeStore.tradeView.empty()) {
        polling_->StartPollPass();
        return;
    }
    if (Account().pushOn && Account().serviceId.empty()) polling_->AskForAccount();
    if (state_.tradeStore.unreadable) {
        // Not "register your stocks": they are there, only unreadable.
        WarnBox(this, Q(u8"종목 파일(stock.dat, trade.dat)을 읽지 못했습니다."));
        return;
    }
    NoticeBox(this, Q(u8"실시간 조회할 종목을 등록해주세요."));
    BtnDiaryClick();
}

void TFrmMain::ClockTick() {
    if (state_.exiting) return;
    clock_->ClockTick();
}

void TFrmMain::RunClock(bool run) {
    if (!run)
        tmrApp_.stop();
    else if (clockStarted_ && !state_.exiting)
        tmrApp_.start();
}

void TFrmMain::HideToTray() {
    if (state_.exiting) return;
    diary_->HideWithMain();
    schedule_->HideWithMain();
    if (TrayController::Available()) {
        tray_->Show();
        hide();
    } else {
        // Without a tray there is nothing to come back from: keep a taskbar entry.
        showMinimized();
    }
}

void TFrmMain::BtnSimpleClick() {
    state_.simpleViewMode = true;
    HideToTray();
    polling_->ShowSimpleView();
}

void TFrmMain::BtnDiaryClick() {
    state_.simpleViewMode = false;
    diary_->Show();
}

void TFrmMain::ShowMainWindow() {
    ShowInFront(this);
}

void TFrmMain::MenuOpenClick() {
    ShowMainWindow();
    schedule_->ShowWithMain();
    diary_->ShowWithMain();
    polling_->ShowSimpleView();
}

void TFrmMain::MenuUrlClick() {
    desktop::OpenAddress(QString::fromStdString(Install().homePage), false);
}

void TFrmMain::TrayClicked() {
    if (tray_->Busy()->IsBusy()) SetBusy(false, {}, true);
    TFrmView* view = polling_->EnsureSimpleView();
    view->show();
    view->raise();
    // The main window kept on top without activation and off the taskbar: with the
    // taskbar handling of the simple-view mode.
}

void TFrmMain::ExitProgram() {
    if (state_.exiting) return;
    // An open history window asks its close question first; cancelling keeps the program.
    if (!CloseHistoryWindowForExit()) return;
    // A changed trade book is saved or dropped as the user says; Cancel keeps the program.
    if (!diary_->AskToSaveForExit()) return;
    ExitProcedure();
}

void TFrmMain::ExitProcedure() {
    if (state_.exiting) return;
    state_.exiting = true;
    const bool viewSaved = polling_->StopAtExit();
    tmrApp_.stop();
    if (!diary_->Exit()) WarnBox(this, Q(u8"주식일기를 저장하지 못했습니다."));
    feeSlot_->CloseWindow();
    brokerSlot_->CloseWindow();
    disclosures_->Exit();
    DeleteCodeFile();
    // The player page is unloaded.
    playlist_->Exit();
    state_.calcHistory.clear();
    schedule_->Exit();
    ExitValues values;
    calc_->FillExitValues(values);
    values.songIndex = Settings().songIndex;
    if (!WriteSettingsAtExit(values) || !viewSaved)
        WarnBox(this, Q(u8"설정을 저장하지 못했습니다."));
    // May wait on the service: only once everything is saved.
    schedule_->FinishAlarmSync();
    state_.brokerList.clear();
    calc_->ReleaseFeeList();
    tray_->Hide();
    Trace("exit");
    emit exited();
}

void TFrmMain::ForceShutdown() {
    if (!shutdown_->PowerOff()) qWarning("Tolvan: the system refused to power off");
}

void TFrmMain::ExitAsAtSessionEnd() {
    // The session ends whatever the open history window's question was answered.
    if (!state_.exiting && !CloseHistoryWindowForExit()) {
        if (TFrmHistory* history = OpenHistoryWindow()) history->done(QDialog::Rejected);
    }
    ExitProcedure();
}

void TFrmMain::OnSessionEnding() {
    ExitAsAtSessionEnd();
    ForceShutdown();
}

void TFrmMain::ExitOnSignal() {
    if (state_.exiting) return;
    Trace("stop-signal");
    // Whoever sent it ends the session or the program, not the machine.
    ExitAsAtSessionEnd();
}

// ---- alerts ----

void TFrmMain::ShowAlert(const QString& text, bool closesByItself, bool chooser,
                         const QStringList& lines, const QString& sound, int tag) {
    alerts_->ShowAlert(text, closesByItself, chooser, lines, sound, tag);
}

void TFrmMain::SetBusy(bool busy, const QString& text, bool stopSound) {
    tray_->SetBusy(busy, text, stopSound);
}

// ---- toolbar ----

void TFrmMain::BtnHistoryClick() {
    polling_->LowerSimpleView();
    ShowHistoryWindow(this, state_.calcHistory, calc_);
}

void TFrmMain::ChkPushClick(bool checked) {
    Account().pushOn = checked;
    if (checked && Account().serviceId.empty()) {
        polling_->AskForAccount();
    }
}

void TFrmMain::BtnKrxClick() {
    BuildCodeFile(ProgramFolder());
}

void TFrmMain::StartCompanion(const CompanionProgram& program) {
    QString entry = FindDesktopEntry(program.desktopEntries);
    if (!entry.isEmpty()) {
        // An entry without a command starts nothing, like an empty install location.
        DesktopCommand command = ReadDesktopCommand(entry);
        if (!command.program.isEmpty())
            desktop::StartProgram(command.program, command.arguments, command.workingFolder);
        return;
    }
    NoticeBox(this, FromCp949(program.notice));
    if (!program.downloadPage.empty())
        desktop::OpenAddress(QString::fromStdString(program.downloadPage), false);
}

}  // namespace tolvan
