#include "app/main_window.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QWindow>

#include "app/companion.h"
#include "gui/qtext.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/unlock.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "calc/history_store.h"
#include "calc/ui/history.h"
#include "directory/code_directory.h"
#include "gui/borderless.h"
#include "gui/focus_colour.h"
#include "gui/grid.h"
#include "gui/keyhook.h"
#include "gui/painting.h"
#include "gui/resources.h"
#include "gui/sound.h"
#include "gui/web.h"

namespace tolvan {

namespace {

constexpr int kTitleColor = 11534424;
constexpr int kBodyColor = 15921906;
constexpr int kRowTop = 34;  // the toolbar row under the title band
constexpr int kRowHeight = 50;

}  // namespace

MainWindowHooks DefaultMainHooks() {
    MainWindowHooks h;
    h.warning = [](QWidget* owner, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvan"), text, QMessageBox::Ok,
                        owner);
        box.exec();
    };
    h.notice = [](QWidget* owner, const QString& text) { ShowNotice(owner, text); };
    h.password = [](QWidget* owner) -> std::optional<QString> {
        TFrmUnlock dialog(owner);
        if (dialog.exec() == QDialog::Accepted) return dialog.Password();
        return std::nullopt;
    };
    h.openInBrowser = [](const QString& address, bool plain) { OpenInBrowser(address, plain); };
    h.startProgram = [](const QString& program, const QStringList& arguments,
                        const QString& folder) {
        return QProcess::startDetached(program, arguments, folder);
    };
    h.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    h.quit = [] { QCoreApplication::quit(); };
    return h;
}

namespace {

// A picture of the resource library; a missing item fails the window's creation.
QPixmap Picture(const std::string& name) {
    QPixmap picture;
    LoadResourceItem(kPng, name, picture);
    return picture;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, const QPixmap& glyph,
                        Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setToolButtonStyle(glyph.isNull() ? Qt::ToolButtonTextOnly : style);
    if (!glyph.isNull()) b->setIcon(QIcon(glyph));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setFocusPolicy(Qt::TabFocus);
    return c;
}

}  // namespace

MainWindowHooks& MainHooks() {
    static MainWindowHooks hooks = DefaultMainHooks();
    return hooks;
}

void ResetMainHooks() {
    MainHooks() = DefaultMainHooks();
}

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
    LoadResourceItem(kIco, "IMAGE_MERVOK", programIcon_);
    setWindowIcon(programIcon_);

    // Hints take the label font's size; the title band carries the caption.
    SetHintFontSize(12);
    PaintTitleBar(band_, QStringLiteral("Tolvan"), kWidth, kHeight, kTitleColor, kBodyColor);
    InstallHintWindowStyle();

    // Pictures and the controls that carry them.
    LoadPictures();
    feeSlot_ = new BrowserSlot(this);
    brokerSlot_ = new BrowserSlot(this);
    CreateToolbar();
    CreatePanel();
    CreateLockControls();
    CreateTray();

    // The broker chooser from URL_STOCK.
    LoadResourceItem(kTxt, "URL_STOCK", brokerList_);
    for (const std::string& line : brokerList_) {
        std::size_t eq = line.find('=');
        cbSite_->addItem(FromCp949(eq == std::string::npos ? std::string() : line.substr(eq + 1)));
    }

    // The panel's last values.
    ReadPanelSettings();

    // From here on the broker list holds the fee pages.
    LoadResourceItem(kTxt, "URL_FEE", brokerList_);
    feeOpener_ = new FeePageOpener(cbSite_, btnSite_, feeSlot_, this);
    feeOpener_->SetFeeList(brokerList_);

    calcHistory_ = LoadCalcHistory();
    // WatchList, TradeBook and TradeView (LoadTradeStore) come with the stock diary.

    // Alert slots and the tray's busy state.
    alerts_ = new AlertCenter(this, this);
    alerts_->Clear();
    busy_ = new BusyIndicator(tray_, programIcon_, busyIcons_, this);

    // The playlist is read here, into CbSongs, once the playlist window exists; the two
    // disclosure pollers are made here with the disclosure monitor.

    // Player chooser index (the chooser stays empty until the playlist exists),
    // continuous play, phone switch. The player's page is made on the first lock.
    if (Settings().songIndex >= 0 && Settings().songIndex < cbSongs_->count())
        cbSongs_->setCurrentIndex(Settings().songIndex);
    chkNext_->setChecked(Settings().autoPlay);
    chkPush_->setChecked(Account().pushOn);

    simpleViewMode_ = false;
    firstAlertPending_ = true;
    targetHit_ = false;
    exiting_ = false;

    // The day in progress, by the server's clock.
    storedDate_ = std::floor(ServerNow());

    tmrApp_.setInterval(1000);
    connect(&tmrApp_, &QTimer::timeout, this, &TFrmMain::ClockTick);

    WireActions();
    ApplyLockState(false);

    // Escape anywhere hides the main window, unless a dialog or menu has it.
    PushKeyHandler(this, [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Escape || exiting_) return false;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        HideToTray();
        return true;
    });
}

TFrmMain::~TFrmMain() {
    // The schedule and diary windows are destroyed here once they exist.
    RemoveKeyHandler(this);
}

void TFrmMain::LoadPictures() {
    for (int i = 0; i < 8; ++i) {
        QPixmap frame = Picture("IMAGE_BUSY" + std::to_string(i));
        frame.setMask(frame.createMaskFromColor(QColor(255, 0, 255)));
        busyIcons_ << QIcon(frame);
    }
    historyGlyph_ = new QMovie(this);
    LoadResourceItem(kGif, "IMAGE_HISTORY", *historyGlyph_);
}

void TFrmMain::CreateToolbar() {
    btnMini_ = new ImageButton("IMAGE_MINIMIZE", "IMAGE_MINIMIZE_ON", this);
    btnMini_->setObjectName(QStringLiteral("BtnMini"));
    btnMini_->setToolTip(Q(u8"최소화"));
    btnClose_ = new ImageButton("IMAGE_CLOSE", "IMAGE_CLOSE_ON", this);
    btnClose_->setObjectName(QStringLiteral("BtnClose"));
    btnClose_->setToolTip(Q(u8"닫기"));
    // Fail the creation like any other missing picture.
    for (const char* name :
         {"IMAGE_MINIMIZE", "IMAGE_MINIMIZE_ON", "IMAGE_CLOSE", "IMAGE_CLOSE_ON"})
        Picture(name);

    btnHistory_ = MakeButton(this, "BtnHistory", Q(u8"계산기록"), Q(u8"계산한 기록들을 표로 생성"),
                             historyGlyph_->currentPixmap());
    connect(historyGlyph_, &QMovie::frameChanged, btnHistory_,
            [this] { btnHistory_->setIcon(QIcon(historyGlyph_->currentPixmap())); });
    btnDiary_ =
        MakeButton(this, "BtnDiary", Q(u8"주식일기"),
                   Q(u8"주식 매입날짜, 현재가, 일기장 기타 그외 상세정보"), Picture("IMAGE_DIARY"));
    btnSimple_ = MakeButton(this, "BtnSimple", Q(u8"간편보기"), Q(u8"종목 현재가 화면만 나오게"),
                            Picture("IMAGE_SHORT"));
    btnBank_ = MakeButton(this, "BtnBank", Q(u8"은행/카드"), {}, Picture("IMAGE_BANK"));
    btnAddress_ = MakeButton(this, "BtnAddress", Q(u8"주소록"), {}, Picture("IMAGE_ADDRESS"));
    btnSong_ = MakeButton(this, "BtnSong", Q(u8"유튜브관리"), Q(u8"재생할 비디오 관리"),
                          Picture("IMAGE_DEMO"));
    btnOk_ = MakeButton(this, "BtnOk", Q(u8"종료(&X)"), {}, Picture("IMAGE_OK"));

    chkSchedule_ = MakeCheck(this, "ChkSchedule", Q(u8"일정관리"));
    chkSchedule_->setChecked(true);
    chkPush_ = MakeCheck(this, "ChkPUSH", Q(u8"휴대폰"));
    chkLock_ = MakeCheck(this, "ChkLock", Q(u8"잠금"));

    // The row's left group keeps its place; the rest follows the window's width.
    int x = 8;
    for (QToolButton* b : {btnHistory_, btnDiary_, btnSimple_, btnBank_, btnAddress_}) {
        QSize size = b->sizeHint().expandedTo(QSize(66, 46));
        b->setGeometry(x, kRowTop + 2, size.width(), size.height());
        x += size.width() + 2;
    }
    x += 12;
    int checkWidth = 0;
    for (QCheckBox* c : {chkSchedule_, chkPush_, chkLock_})
        checkWidth = std::max(checkWidth, c->sizeHint().width());
    int y = kRowTop;
    for (QCheckBox* c : {chkSchedule_, chkPush_, chkLock_}) {
        c->setGeometry(x, y, checkWidth, 16);
        y += 17;
    }
    QSize song = btnSong_->sizeHint().expandedTo(QSize(66, 46));
    btnSong_->resize(std::min(song.width(), 86), song.height());
    btnOk_->resize(74, 46);

    // Builds code.dat from code1.dat and code2.dat; a maintenance button, never shown.
    btnKrx_ = MakeButton(this, "BtnKrx", Q(u8"주식코드읽기"), {}, {});
    btnKrx_->hide();
}

void TFrmMain::CreatePanel() {
    auto label = [](QWidget* parent, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->adjustSize();
        return l;
    };
    auto edit = [](QWidget* parent, const char* name, int width, const QString& text = {}) {
        auto* e = new QLineEdit(text, parent);
        e->setObjectName(QLatin1String(name));
        e->setFixedSize(width, 24);
        return e;
    };
    // A row of controls with small gaps inside a group and wider ones between groups.
    auto row = [](QWidget* panel, std::initializer_list<std::pair<QWidget*, int>> items) {
        int x = 8;
        for (auto [w, gapBefore] : items) {
            x += gapBefore;
            QSize size = w->size().isValid() && !w->size().isEmpty() ? w->size() : w->sizeHint();
            w->setGeometry(x, (panel->height() - size.height()) / 2, size.width(), size.height());
            x += size.width();
        }
    };

    // The two panels are drawn as light framed areas under the toolbar.
    const QString panelStyle = QStringLiteral(
        "#PnlHead, #PnlBody { background: #f8f8f8; border: 1px solid #d4d4dc; "
        "border-radius: 3px; }");
    pnlHead_ = new QFrame(this);
    pnlHead_->setObjectName(QStringLiteral("PnlHead"));
    pnlHead_->setStyleSheet(panelStyle);
    pnlHead_->setGeometry(6, 92, kWidth - 12, 50);
    edPayed_ = edit(pnlHead_, "EdPayed", 86);
    edCount_ = edit(pnlHead_, "EdCount", 62);
    edBuyFee_ = edit(pnlHead_, "EdBuyFee", 54, QStringLiteral("0.015"));
    edBase_ = edit(pnlHead_, "EdBase", 46, QStringLiteral("0"));
    edFee_ = edit(pnlHead_, "EdFee", 54, QStringLiteral("0.015"));
    edBaseFee_ = edit(pnlHead_, "EdBaseFee", 46, QStringLiteral("0"));
    edTax_ = edit(pnlHead_, "EdTax", 46, QStringLiteral("0.3"));
    edBase_->setToolTip(Q(u8"매수 수수료에 더하는 정액 수수료(원)"));
    edBaseFee_->setToolTip(Q(u8"매도 수수료에 더하는 정액 수수료(원)"));
    row(pnlHead_, {{label(pnlHead_, Q(u8"매수단가:")), 0},
                   {edPayed_, 4},
                   {label(pnlHead_, Q(u8"갯수:")), 16},
                   {edCount_, 4},
                   {label(pnlHead_, Q(u8"매수 수수료(%):")), 16},
                   {edBuyFee_, 4},
                   {label(pnlHead_, QStringLiteral("+")), 4},
                   {edBase_, 4},
                   {label(pnlHead_, Q(u8"원")), 3},
                   {label(pnlHead_, Q(u8"매도 수수료(%):")), 16},
                   {edFee_, 4},
                   {label(pnlHead_, QStringLiteral("+")), 4},
                   {edBaseFee_, 4},
                   {label(pnlHead_, Q(u8"원")), 3},
                   {label(pnlHead_, Q(u8"세금(%):")), 16},
                   {edTax_, 4}});

    pnlBody_ = new QFrame(this);
    pnlBody_->setObjectName(QStringLiteral("PnlBody"));
    pnlBody_->setStyleSheet(panelStyle);
    pnlBody_->setGeometry(6, 148, kWidth - 12, 50);
    const QPixmap calculator = Picture("IMAGE_CALCULATOR");
    edRate_ = edit(pnlBody_, "EdRate", 70);
    btnCalcRate_ = MakeButton(pnlBody_, "BtnCalcRate", {}, Q(u8"수익률 계산"), calculator,
                              Qt::ToolButtonIconOnly);
    btnCalcRate_->setFixedSize(26, 24);
    edReal_ = edit(pnlBody_, "EdReal", 120);
    edReal_->setReadOnly(true);
    cbSite_ = new QComboBox(pnlBody_);
    cbSite_->setObjectName(QStringLiteral("CbSite"));
    cbSite_->setFixedSize(128, 24);
    btnSite_ =
        MakeButton(pnlBody_, "BtnSite", Q(u8"증권회사 수수료"), Q(u8"증권회사 수수료 사이트로"),
                   Picture("IMAGE_OFFICE"), Qt::ToolButtonTextBesideIcon);
    btnSite_->setAutoRaise(false);
    btnSite_->setFixedSize(btnSite_->sizeHint().width() + 6, 24);
    row(pnlBody_, {{label(pnlBody_, Q(u8"수익률(%):")), 0},
                   {edRate_, 4},
                   {btnCalcRate_, 2},
                   {label(pnlBody_, Q(u8"실수익금:")), 16},
                   {edReal_, 4},
                   {cbSite_, 24},
                   {btnSite_, 4}});

    // The hope price sits at the right end of the body row; its place follows the width.
    lblHope_ = label(pnlBody_, Q(u8"희 망 가 :"));
    lblHope_->setObjectName(QStringLiteral("LblHope"));
    edHope_ = edit(pnlBody_, "EdHope", 76);
    btnCalcPrice_ =
        MakeButton(pnlBody_, "BtnCalcPrice", {}, Q(u8"계산"), calculator, Qt::ToolButtonIconOnly);
    btnCalcPrice_->setFixedSize(26, 24);

    for (QLineEdit* e : {edPayed_, edCount_, edBuyFee_, edBase_, edFee_, edBaseFee_, edTax_,
                         edHope_, edRate_, edReal_})
        AddFocusColour(e);
    setTabOrder(edPayed_, edCount_);
    setTabOrder(edCount_, edBuyFee_);
    setTabOrder(edBuyFee_, edBase_);
    setTabOrder(edBase_, edFee_);
    setTabOrder(edFee_, edBaseFee_);
    setTabOrder(edBaseFee_, edTax_);
    setTabOrder(edTax_, edHope_);
    setTabOrder(edHope_, edRate_);

    status_ = new StatusPanels(3, this);
    status_->setObjectName(QStringLiteral("StatusBar"));
    status_->setSizeGripEnabled(false);
}

void TFrmMain::CreateLockControls() {
    chkNext_ = MakeCheck(this, "ChkNext", Q(u8"연속재생"));
    chkNext_->setGeometry(10, kRowTop + 2, chkNext_->sizeHint().width(), 18);
    cbSongs_ = new QComboBox(this);
    cbSongs_->setObjectName(QStringLiteral("CbSongs"));
    cbSongs_->setGeometry(10, kRowTop + 22, 300, 24);
    // Black until the player is made; the player comes with the playlist.
    pnlCover_ = new QWidget(this);
    pnlCover_->setObjectName(QStringLiteral("PnlCover"));
    pnlCover_->setAutoFillBackground(true);
    QPalette p = pnlCover_->palette();
    p.setColor(QPalette::Window, Qt::black);
    pnlCover_->setPalette(p);
}

void TFrmMain::CreateTray() {
    tray_ = new QSystemTrayIcon(programIcon_, this);
    tray_->setToolTip(Q(u8"스마트 주식 관리"));
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("TrayMenu"));
    auto add = [this](const char* name, const QString& caption) {
        QAction* a = trayMenu_->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    menuOpen_ = add("MenuOpen", Q(u8"Tolvan 열기(&O)"));
    trayMenu_->setDefaultAction(menuOpen_);
    trayMenu_->addSeparator();
    menuHistory_ = add("MenuHistory", Q(u8"계산기록(&C)"));
    menuDiary_ = add("MenuDiary", Q(u8"주식일기(&D)"));
    menuView_ = add("MenuView", Q(u8"간편보기(&V)"));
    menuSchedule_ = add("MenuSchedule", Q(u8"일정관리(&A)"));
    trayMenu_->addSeparator();
    menuStart_ = add("MenuStart", Q(u8"실시간 종목조회(&S)"));
    menuStop_ = add("MenuStop", Q(u8"실시간 조회중지(&P)"));
    trayMenu_->addSeparator();
    menuUrl_ = add("MenuUrl", Q(u8"프로그램 홈페이지(&H)"));
    trayMenu_->addSeparator();
    menuExit_ = add("MenuExit", Q(u8"종료(&X)"));
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) { TrayActivated(r); });
    if (MainHooks().trayAvailable()) tray_->show();
}

void TFrmMain::ReadPanelSettings() {
    auto take = [](const char* key, QLineEdit* edit) {
        std::string value = ReadSetting("Environment", key, SettingKind::Text);
        if (!value.empty()) edit->setText(FromCp949(value));
    };
    take("BuyPrice", edPayed_);
    take("Count", edCount_);
    take("BuyFeeRate", edBuyFee_);
    take("BuyFeeBase", edBase_);
    take("SellFeeBase", edFee_);  // the sell fee rate, despite the key's name
    take("TaxRate", edTax_);
    int agent = ParseInt32(ReadSetting("Environment", "AgentIndex", SettingKind::Integer, "12"))
                    .value_or(12);
    // Selecting at start opens no page: pages open only on the user's choice.
    cbSite_->setCurrentIndex(agent >= 0 && agent < cbSite_->count() ? agent : -1);
}

void TFrmMain::WireActions() {
    connect(btnMini_, &QAbstractButton::clicked, this, [this] { showMinimized(); });
    connect(btnClose_, &QAbstractButton::clicked, this, [this] {
        HideToTray();
        // The simple view is shown here once it exists.
    });
    connect(btnOk_, &QAbstractButton::clicked, this, &TFrmMain::ExitProgram);
    connect(menuExit_, &QAction::triggered, this, &TFrmMain::ExitProgram);
    connect(btnHistory_, &QAbstractButton::clicked, this, &TFrmMain::BtnHistoryClick);
    connect(btnSimple_, &QAbstractButton::clicked, this, &TFrmMain::BtnSimpleClick);
    connect(menuHistory_, &QAction::triggered, this, &TFrmMain::BtnHistoryClick);
    connect(menuOpen_, &QAction::triggered, this, &TFrmMain::MenuOpenClick);
    connect(menuUrl_, &QAction::triggered, this, &TFrmMain::MenuUrlClick);
    connect(btnBank_, &QAbstractButton::clicked, this, [this] { StartCompanion(Install().bank); });
    connect(btnAddress_, &QAbstractButton::clicked, this,
            [this] { StartCompanion(Install().address); });
    connect(chkPush_, &QAbstractButton::clicked, this, &TFrmMain::ChkPushClick);
    connect(chkLock_, &QAbstractButton::clicked, this, &TFrmMain::ChkLockClick);
    connect(btnKrx_, &QAbstractButton::clicked, this, &TFrmMain::BtnKrxClick);

    connect(btnCalcPrice_, &QAbstractButton::clicked, this, &TFrmMain::BtnCalcPriceClick);
    connect(btnCalcRate_, &QAbstractButton::clicked, this, &TFrmMain::BtnCalcRateClick);
    connect(edHope_, &QLineEdit::returnPressed, this, &TFrmMain::BtnCalcPriceClick);
    connect(edRate_, &QLineEdit::returnPressed, this, &TFrmMain::BtnCalcRateClick);
    // Only the user's choice opens a page, not the selection made at start.
    connect(cbSite_, &QComboBox::activated, this, &TFrmMain::CbSiteChange);
    connect(btnSite_, &QAbstractButton::clicked, this, &TFrmMain::CbSiteChange);

    connect(alerts_, &AlertCenter::childClosed, this,
            [this](int slot, int tag) { HandleMessage(kChildClosed, slot, tag); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (exiting_) return;
        OnSessionEnding();
        // Not granted: the forced shutdown ends the session instead.
        manager.cancel();
    });

    // Their windows do not exist yet: shown, but nothing pretends to work. The lock's
    // continuous-play box and playlist chooser wait for the player as well.
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnDiary_, btnSong_, chkSchedule_, chkNext_, cbSongs_})
        w->setEnabled(false);
    for (QAction* a : {menuDiary_, menuView_, menuSchedule_, menuStart_, menuStop_})
        a->setEnabled(false);
}

// ---- window messages ----

void TFrmMain::HandleMessage(int message, int first, int second) {
    if (exiting_) return;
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
        // The simple view (not made yet): second 1 shows the diary window, otherwise
        // in simple-view mode the periodic refresh goes back on (SetAutoRefresh); 100 ms
        // later the view is destroyed and forgotten.
        return;
    }
    if (second == 1 || second == 2) {
        const char* page = second == 1 ? "/dsac001/mainY.do" : "/dsac001/mainK.do";
        MainHooks().openInBrowser(QString::fromStdString(Install().disclosureHost + page), true);
    }
    SoundPlayer::Instance().Stop();
    QTimer::singleShot(100, this, [this, first] {
        alerts_->DestroySlot(first);
        if (firstAlertPending_) {
            firstAlertPending_ = false;
            // With the watch list (stock diary): when it is not empty, 1000 ms later
            // do what BtnSimple does unless the diary window is visible or the lock is on.
        }
    });
}

void TFrmMain::ScheduleHidden() {
    chkSchedule_->setChecked(false);
}

// ---- showing, hiding, exit ----

void TFrmMain::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, band_);
    if (!tracedShown_) {
        tracedShown_ = true;
        Trace("shown");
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
    btnMini_->move(w - 34, 9);
    btnClose_->move(w - 21, 9);
    pnlHead_->resize(w - 12, pnlHead_->height());
    pnlBody_->resize(w - 12, pnlBody_->height());
    // The hope price's places are given in the window's coordinates.
    const int hopeX = w - 113 - pnlBody_->x();
    const int bodyTop = (pnlBody_->height() - 24) / 2;
    edHope_->move(hopeX, bodyTop);
    btnCalcPrice_->move(hopeX + edHope_->width() + 2, bodyTop);
    lblHope_->move(hopeX - lblHope_->width() - 4, bodyTop + (24 - lblHope_->height()) / 2);
    const int lblHopeX = lblHope_->x() + pnlBody_->x();
    btnSong_->move(Locked() ? w - 94 : lblHopeX - 89, kRowTop + 2);
    btnOk_->move((w - 74) / 2, kRowTop + 2);
    status_->setGeometry(2, h - 24, w - 4, 22);
    pnlCover_->setGeometry(2, kRowTop + kRowHeight, w - 4, h - kRowTop - kRowHeight - 2);
}

void TFrmMain::CentreOnScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect area = s->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void TFrmMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    historyGlyph_->setPaused(false);
    if (firstShown_) return;
    firstShown_ = true;
    QTimer::singleShot(1000, this, &TFrmMain::SecondStartupStep);
    // The disclosure timer and its first poll start here once the watch list and the
    // disclosure monitor exist (when the watch list is not empty).
}

void TFrmMain::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // An animated glyph nobody sees only costs wake-ups while in the tray.
    historyGlyph_->setPaused(true);
}

void TFrmMain::closeEvent(QCloseEvent* e) {
    if (exiting_) {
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
    if (exiting_) return;
    ++secondStepRuns_;
    Trace("second-step");
    emit secondStepStarted();
    // Here the schedule window shows today's announcements and SetMarketReminders runs,
    // once the schedule and the clock tick's work exist.
    clockStarted_ = true;
    tmrApp_.start();
    // With polling: TmrNotify's period := RefreshPeriod x 60000 ms, and a non-empty
    // trade view starts a poll pass at once. With an empty trade view: the account
    // notice and dialog when the phone switch is on without a service id, then
    // "실시간 조회할 종목을 등록해주세요." and the diary window. Both notices send the user to
    // windows that do not exist yet (account dialog, diary), so they come with those windows.
}

void TFrmMain::ClockTick() {
    if (exiting_) return;
    // Day change, due schedule alarms and the market reminders come with the clock
    // tick's work (ClockTick).
}

void TFrmMain::HideToTray() {
    if (exiting_) return;
    // The diary window, and the schedule window when ChkSchedule is ticked, hide with
    // the main window once they exist.
    if (MainHooks().trayAvailable()) {
        if (!tray_->isVisible()) tray_->show();
        hide();
    } else {
        // Without a tray there is nothing to come back from: keep a taskbar entry.
        showMinimized();
    }
}

void TFrmMain::BtnSimpleClick() {
    simpleViewMode_ = true;
    HideToTray();
    // ShowSimpleView: the simple view comes with the watch-list polling.
}

void TFrmMain::ShowMainWindow() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TFrmMain::MenuOpenClick() {
    ShowMainWindow();
    // Then the schedule window when ChkSchedule is ticked, and ShowSimpleView, once
    // those windows exist.
}

void TFrmMain::MenuUrlClick() {
    MainHooks().openInBrowser(QString::fromStdString(Install().homePage), false);
}

void TFrmMain::TrayActivated(int reason) {
    if (reason != QSystemTrayIcon::Trigger) return;
    if (busy_->IsBusy()) SetBusy(false, {}, true);
    // Then the simple view is made if needed, shown in front, the main window kept on
    // top without activation and off the taskbar, once the simple view exists.
}

void TFrmMain::ExitProgram() {
    if (exiting_) return;
    exiting_ = true;
    // The poll pass's worker is held here once polling exists.
    tmrApp_.stop();
    feeSlot_->CloseWindow();
    brokerSlot_->CloseWindow();
    // The disclosure pollers are released here once they exist.
    DeleteCodeFile();
    // The player page is unloaded here once the player exists.
    calcHistory_.clear();
    // The playlist chooser stays empty until the playlist exists: keep the index
    // read at start rather than losing it.
    Settings().autoPlay = chkNext_->isChecked();
    if (cbSongs_->count() > 0) Settings().songIndex = cbSongs_->currentIndex();
    ExitValues values;
    values.buyPrice = ToCp949(edPayed_->text());
    values.count = ToCp949(edCount_->text());
    values.buyFeeRate = ToCp949(edBuyFee_->text());
    values.buyFeeBase = ToCp949(edBase_->text());
    values.sellFeeRate = ToCp949(edFee_->text());
    values.taxRate = ToCp949(edTax_->text());
    values.agentIndex = cbSite_->currentIndex();
    values.songIndex = Settings().songIndex;
    WriteSettingsAtExit(values);
    brokerList_.clear();
    feeOpener_->SetFeeList({});
    tray_->hide();
    Trace("exit");
    emit exited();
    MainHooks().quit();
}

void TFrmMain::ForceShutdown() {
    if (!shutdown_->PowerOff()) qWarning("Tolvan: the system refused to power off");
}

void TFrmMain::OnSessionEnding() {
    ExitProgram();
    ForceShutdown();
}

// ---- alerts ----

void TFrmMain::ShowAlert(const QString& text, bool closesByItself, bool chooser,
                         const QStringList& lines, const QString& sound, int tag) {
    alerts_->ShowAlert(text, closesByItself, chooser, lines, sound, tag);
}

void TFrmMain::SetBusy(bool busy, const QString& text, bool stopSound) {
    busy_->SetBusy(busy, text, stopSound);
}

QStringList TFrmMain::BrokerNames() {
    QStringList names;
    for (int i = 0; i < cbSite_->count(); ++i) names << cbSite_->itemText(i);
    return names;
}

int TFrmMain::BrokerIndex() {
    return cbSite_->currentIndex();
}

void TFrmMain::OpenBrokerSite(int index) {
    std::vector<std::string> lines = ResourceLines("URL_STOCK");
    if (index < 0 || index >= int(lines.size())) return;
    std::string host = lines[index].substr(0, lines[index].find('='));
    if (host.empty()) return;
    OpenInTrackedBrowser(*brokerSlot_, FromCp949(host), true, false);
}

void TFrmMain::OpenFeePage(int index) {
    if (index < 0 || index >= cbSite_->count()) return;
    cbSite_->setCurrentIndex(index);
    CbSiteChange();
}

void TFrmMain::CbSiteChange() {
    if (cbSite_->currentIndex() >= 0) feeOpener_->Open(cbSite_->currentIndex());
}

// ---- toolbar ----

void TFrmMain::Warn(const QString& text) {
    MainHooks().warning(this, text);
}

void TFrmMain::Notice(const QString& text) {
    MainHooks().notice(this, text);
}

void TFrmMain::BtnHistoryClick() {
    // The simple view is pushed behind other windows here once it exists.
    ShowHistoryWindow(this, calcHistory_, this);
}

void TFrmMain::ChkPushClick(bool checked) {
    Account().pushOn = checked;
    if (checked && Account().serviceId.empty()) {
        Notice(Q(u8"메시지 발송할 아이디를 설정해주세요."));
        // The account dialog follows here once it exists.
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
            MainHooks().startProgram(command.program, command.arguments, command.workingFolder);
        return;
    }
    Notice(FromCp949(program.notice));
    if (!program.downloadPage.empty())
        MainHooks().openInBrowser(QString::fromStdString(program.downloadPage), false);
}

}  // namespace tolvan
