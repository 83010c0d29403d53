// The lock mode of the main window: a full-screen video cover that hides the stock tools
// until the messaging password is typed.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include "app/main_window.h"
#include "gui/qtext.h"
#include "base/settings.h"

namespace tolvan {

bool TFrmMain::Locked() const {
    return chkLock_ && chkLock_->isChecked();
}

bool TFrmMain::RequestUnlock() {
    // Alarms and reminders wait while the dialog is open.
    tmrApp_.stop();
    std::optional<QString> typed = MainHooks().password(this);
    bool unlocked = false;
    if (typed) {
        // An account without a password is unlocked by an empty field.
        unlocked = ToCp949(*typed) == Account().password;
        if (!unlocked) Warn(Q(u8"비밀번호가 틀렸습니다."));
    }
    if (clockStarted_ && !exiting_) tmrApp_.start();
    return unlocked;
}

void TFrmMain::ChkLockClick(bool checked) {
    if (!checked && !RequestUnlock()) {
        chkLock_->setChecked(true);
        return;
    }
    tmrApp_.stop();
    ApplyLockState(checked);
    if (clockStarted_ && !exiting_) tmrApp_.start();
}

void TFrmMain::ApplyLockState(bool locked) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnHistory_, btnDiary_, btnSimple_, btnBank_, btnAddress_,
                                         chkSchedule_, chkPush_, btnCalcPrice_, lblHope_, edHope_})
        w->setVisible(!locked);
    menuOpen_->setEnabled(!locked);
    menuHistory_->setEnabled(!locked);
    // MenuDiary, MenuView and the simple view's detail button follow the lock once
    // their windows exist; until then they stay disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{chkNext_, cbSongs_, pnlCover_})
        w->setVisible(locked);

    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (locked) {
        if (s) setGeometry(s->geometry());
        pnlCover_->raise();
        // The chosen playlist entry starts playing here (CbSongsChange, with the playlist).
    } else {
        // The player page is unloaded here (StopVideo, with the playlist).
        resize(kWidth, kHeight);
        CentreOnScreen();
        pnlHead_->raise();
        pnlBody_->raise();
    }
    // The simple view is told the new state (PlaceSimpleView) once it exists.
    PlaceControls();
}

}  // namespace tolvan
