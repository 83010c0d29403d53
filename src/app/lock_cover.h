// The lock mode of the main window: a full-screen video cover that hides the stock tools
// until the messaging password is typed.
#pragma once

#include <functional>

#include <QList>
#include <QObject>

class QAction;
class QCheckBox;
class QComboBox;
class QWidget;

namespace tolvan {

class LockCover : public QObject {
    Q_OBJECT
public:
    // hidden: the controls the cover hides while locked; disabled: the menu entries
    // enabled only while unlocked. runClock runs with false while the unlock dialog is
    // open and with true afterwards.
    LockCover(QWidget* window, QCheckBox* chkLock, QList<QWidget*> hidden, QList<QAction*> disabled,
              std::function<void(bool run)> runClock);
    // An entry whose window has not come yet stays disabled whatever the lock.
    void KeepDisabled(QAction* action);

    bool Locked() const;
    // The unlock dialog; true when the typed password is the account's.
    bool RequestUnlock();
    void ChkLockClick(bool checked);
    void ApplyLockState(bool locked);
    void Place(int width, int height);

    QCheckBox* ChkNext() const { return chkNext_; }
    QComboBox* CbSongs() const { return cbSongs_; }
    QWidget* PnlCover() const { return pnlCover_; }

signals:
    // The window's size changed for the lock; the frame lays out its controls again.
    void layoutChanged();
    // The lock was switched on or off: the player starts or stops.
    void lockApplied(bool locked);

private:
    QWidget* window_;
    QCheckBox* chkLock_;
    QList<QWidget*> hidden_;
    QList<QAction*> disabled_;
    QList<QAction*> keptDisabled_;
    std::function<void(bool)> runClock_;
    QCheckBox* chkNext_ = nullptr;
    QComboBox* cbSongs_ = nullptr;
    QWidget* pnlCover_ = nullptr;
};

}  // namespace tolvan
