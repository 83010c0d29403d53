// The main window's toolbar row: the window buttons, the tool buttons, the three boxes.
#pragma once

#include <QList>
#include <QObject>

class QCheckBox;
class QToolButton;
class QWidget;

namespace tolvan {

class AnimatedPicture;
class ImageButton;

class MainToolbar : public QObject {
    Q_OBJECT
public:
    explicit MainToolbar(QWidget* window);

    // The window's size changed; hopeLabelX: where the calculator's hope label starts.
    void Place(int width, bool locked, int hopeLabelX);
    // The tools the lock hides.
    QList<QWidget*> LockHidden() const;
    // The animated glyph only runs while the window is shown.
    void SetAnimated(bool on);

    ImageButton* btnMini = nullptr;
    ImageButton* btnClose = nullptr;
    QToolButton* btnHistory = nullptr;
    QToolButton* btnDiary = nullptr;
    QToolButton* btnSimple = nullptr;
    QToolButton* btnBank = nullptr;
    QToolButton* btnAddress = nullptr;
    QToolButton* btnSong = nullptr;
    QToolButton* btnOk = nullptr;
    QToolButton* btnKrx = nullptr;
    QCheckBox* chkSchedule = nullptr;
    QCheckBox* chkPush = nullptr;
    QCheckBox* chkLock = nullptr;

private:
    AnimatedPicture* historyGlyph_ = nullptr;
};

}  // namespace tolvan
