/*
 * Runs the tray icon in two stages: the constructor builds the whole menu, and Start makes the
 * icon and its busy animation. Icon, Busy and Show call Start themselves, so they work in any
 * order, while Hide and IsVisible never create the icon. The two check items mirror state kept
 * elsewhere, a setting and the autostart file, and are brought up to date each time the menu
 * opens. The remaining actions are only created here, for others to connect.
 */
#include "app/tray.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>

#include "app/widgets.h"
#include "base/autostart.h"
#include "base/settings.h"
#include "gui/dialogs.h"
#include "gui/hi.h"
#include "gui/qtext.h"

namespace tolvan {

namespace {

// Three states: empty asks the desktop, true or false replaces its answer. Returning a reference
// lets the setter assign through it.
std::optional<bool>& AvailabilityOverride() {
    static std::optional<bool> available;
    return available;
}

}  // namespace

bool TrayController::Available() {
    if (AvailabilityOverride()) return *AvailabilityOverride();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayController::SetAvailableForTests(std::optional<bool> available) {
    AvailabilityOverride() = available;
}

TrayController::TrayController(QWidget* window, const QIcon& programIcon)
    : QObject(window), programIcon_(programIcon) {
    menu_ = new QMenu(window);
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    auto add = [this](const char* name, const QString& caption) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    menuOpen = add("MenuOpen", Q(u8"Tolvan 열기(&O)"));
    menu_->setDefaultAction(menuOpen);
    menu_->addSeparator();
    menuHistory = add("MenuHistory", Q(u8"계산기록(&C)"));
    menuDiary = add("MenuDiary", Q(u8"주식일기(&D)"));
    menuView = add("MenuView", Q(u8"간편보기(&V)"));
    menuSchedule = add("MenuSchedule", Q(u8"일정관리(&A)"));
    menu_->addSeparator();
    menuStart = add("MenuStart", Q(u8"실시간 종목조회(&S)"));
    menuStop = add("MenuStop", Q(u8"실시간 조회중지(&P)"));
    menuCrossAlert = add("MenuCrossAlert", Q(u8"목표가 통과 시에도 알림"));
    menuCrossAlert->setCheckable(true);
    // Set before the connection below, so taking over the stored value does not write it again.
    menuCrossAlert->setChecked(Settings().crossAlert);
    // Stored at once: the option is read by the next pass, not at exit.
    connect(menuCrossAlert, &QAction::toggled, this, [window](bool on) {
        // The value in memory changes first and stays changed when the write fails; the user is
        // then warned.
        Settings().crossAlert = on;
        if (!WriteBoolSetting(setting::kCrossAlert, on))
            WarnBox(window, Q(u8"설정을 저장하지 못했습니다."));
    });
    // If the setting was changed elsewhere, this setChecked emits toggled and the handler above
    // stores the same value once more. When nothing differs, no signal comes.
    connect(menu_, &QMenu::aboutToShow, this,
            [this] { menuCrossAlert->setChecked(Settings().crossAlert); });
    menu_->addSeparator();
    menuUrl = add("MenuUrl", Q(u8"프로그램 홈페이지(&H)"));
    menu_->addSeparator();
    menuAutostart = add("MenuAutostart", Q(u8"로그인할 때 시작"));
    menuAutostart->setCheckable(true);
    RefreshAutostart();
    connect(menu_, &QMenu::aboutToShow, this, &TrayController::RefreshAutostart);
    // Uses triggered, not toggled: setChecked in RefreshAutostart never emits triggered, so a
    // refresh cannot write or remove the file.
    connect(menuAutostart, &QAction::triggered, this, &TrayController::MenuAutostartClick);
    menu_->addSeparator();
    menuExit = add("MenuExit", Q(u8"종료(&X)"));
}

void TrayController::Start() {
    // Later calls keep the first icon, which makes Start harmless to repeat.
    if (tray_) return;
    tray_ = new QSystemTrayIcon(programIcon_, this);
    tray_->setToolTip(Q(u8"스마트 주식 관리"));
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Other activation reasons, such as the context menu or a double click, are not passed on.
        if (r == QSystemTrayIcon::Trigger) emit clicked();
    });

    QList<QIcon> frames;
    for (int i = 0; i < 8; ++i) {
        QPixmap frame = Picture("IMAGE_BUSY" + std::to_string(i));
        // The pictures mark their background with pure magenta; the mask makes those pixels
        // transparent.
        frame.setMask(frame.createMaskFromColor(QColor(255, 0, 255)));
        frames << QIcon(frame);
    }
    busy_ = new BusyIndicator(tray_, programIcon_, frames, this);
    // Without a tray the icon and the indicator still exist, so Icon and Busy have something to
    // return; the icon is just not shown.
    if (Available()) tray_->show();
}

QSystemTrayIcon* TrayController::Icon() {
    Start();
    return tray_;
}

BusyIndicator* TrayController::Busy() {
    Start();
    return busy_;
}

// Unlike Start, this shows the icon without asking Available.
void TrayController::Show() {
    Start();
    if (!tray_->isVisible()) tray_->show();
}

void TrayController::Hide() {
    if (tray_) tray_->hide();
}

bool TrayController::IsVisible() const {
    return tray_ && tray_->isVisible();
}

void TrayController::RefreshAutostart() {
    menuAutostart->setChecked(AutostartEnabled());
}

void TrayController::MenuAutostartClick(bool checked) {
    if (!SetAutostart(checked, RunningProgramPath())) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(AutostartFilePath()));
        WarnBox(qobject_cast<QWidget*>(parent()),
                checked
                    ? Q(u8"로그인할 때 시작하도록 설정하지 못했습니다.\n%1 파일을 쓸 수 없습니다.")
                          .arg(path)
                    : Q(u8"로그인할 때 시작을 끄지 못했습니다.\n%1 파일을 지울 수 없습니다.")
                          .arg(path));
    }
    // The click has already flipped the tick, so it is set again from the actual autostart state,
    // after success and failure alike.
    RefreshAutostart();
}

void TrayController::SetBusy(bool busy, const QString& text, bool stopSound) {
    // Goes through Busy() rather than busy_, which is null until Start has run.
    Busy()->SetBusy(busy, text, stopSound);
}

}  // namespace tolvan
