// Moving a borderless window by its background: the window manager's system move when
// it offers one, else the window follows the mouse.
#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace tolvan {

class WindowDragger {
public:
    // Each returns true when it took the event.
    bool Press(QWidget* window, const QMouseEvent* e);
    bool Move(QWidget* window, const QMouseEvent* e);
    void Release() { dragging_ = false; }

private:
    bool dragging_ = false;
    QPoint offset_;
};

}  // namespace tolvan
