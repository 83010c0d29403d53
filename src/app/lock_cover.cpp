#include "app/lock_cover.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>

#include "app/unlock.h"
#include "app/widgets.h"
#include "base/settings.h"
#include "gui/dialogs.h"
#include "gui/placement.h"
#include "gui/qtext.h"

namespace tolvan {

LockCover::LockCover(QWidget* window, QCheckBox* chkLock, QList<QWidget*> hidden,
                     QList<QAction*> disabled, std::function<void(bool)> runClock)
    : QObject(window),
      window_(window),
      chkLock_(chkLock),
      hidden_(std::move(hidden)),
      disabled_(std::move(disabled)),
      runClock_(std::move(runClock)) {
    chkNext_ = MakeCheck(window, "ChkNext", Q(u8"연속재생"));
    chkNext_->setGeometry(10, kRowTop + 2, chkNext_->sizeHint().width(), 18);
    cbSongs_ = new QComboBox(window);
    cbSongs_->setObjectName(QStringLiteral("CbSongs"));
    cbSongs_->setGeometry(10, kRowTop + 22, 300, 24);
    // Black until the player is made on the first lock.
    pnlCover_ = new QWidget(window);
    pnlCover_->setObjectName(QStringLiteral("PnlCover"));
    pnlCover_->setAutoFillBackground(true);
    QPalette p = pnlCover_->palette();
    p.setColor(QPalette::Window, Qt::black);
    pnlCover_->setPalette(p);
    // The chooser waits for the playlist.
    cbSongs_->setEnabled(false);
    connect(chkLock_, &QAbstractButton::clicked, this, &LockCover::ChkLockClick);
}

bool LockCover::Locked() const {
    return chkLock_->isChecked();
}

bool LockCover::RequestUnlock() {
    // Alarms and reminders wait while the dialog is open.
    runClock_(false);
    TFrmUnlock dialog(window_);
    bool unlocked = false;
    if (dialog.exec() == QDialog::Accepted) {
        // An account without a password is unlocked by an empty field.
        unlocked = ToCp949(dialog.Password()) == Account().password;
        if (!unlocked) WarnBox(window_, Q(u8"비밀번호가 틀렸습니다."));
    }
    runClock_(true);
    return unlocked;
}

void LockCover::ChkLockClick(bool checked) {
    if (!checked && !RequestUnlock()) {
        chkLock_->setChecked(true);
        return;
    }
    runClock_(false);
    ApplyLockState(checked);
    runClock_(true);
}

void LockCover::ApplyLockState(bool locked) {
    for (QWidget* w : hidden_) w->setVisible(!locked);
    for (QAction* a : disabled_) a->setEnabled(!locked && !keptDisabled_.contains(a));
    for (QWidget* w : std::initializer_list<QWidget*>{chkNext_, cbSongs_, pnlCover_})
        w->setVisible(locked);

    if (locked) {
        // The available area, not the whole screen: a borderless window the size of the
        // screen is taken for a full-screen one, stacked over the desktop's panels (the
        // tray among them) and over the always-on-top simple view.
        window_->setGeometry(AvailableArea(window_));
        pnlCover_->raise();
    }
    // Locking plays the chosen entry; unlocking unloads the player page, and the frame
    // puts the window back at its size.
    emit lockApplied(locked);
    emit layoutChanged();
}

void LockCover::KeepDisabled(QAction* action) {
    keptDisabled_ << action;
    action->setEnabled(false);
}

void LockCover::Place(int width, int height) {
    pnlCover_->setGeometry(2, kRowTop + kRowHeight, width - 4, height - kRowTop - kRowHeight - 2);
}

}  // namespace tolvan
