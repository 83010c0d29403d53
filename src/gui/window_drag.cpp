/*
 * Press starts a drag and Move carries it on until Release; after a successful system move
 * dragging_ stays unset, so Move ignores the mouse.
 */
#include "gui/window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tolvan {

bool WindowDragger::Press(QWidget* window, const QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || window->isMaximized()) return false;
    QWindow* handle = window->windowHandle();
    if (handle && handle->startSystemMove()) return true;
    dragging_ = true;
    // Pressing at (130, 90) with the frame at (100, 80) stores (30, 10), which Move subtracts
    // again.
    offset_ = e->globalPosition().toPoint() - window->frameGeometry().topLeft();
    return true;
}

bool WindowDragger::Move(QWidget* window, const QMouseEvent* e) {
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return false;
    window->move(e->globalPosition().toPoint() - offset_);
    return true;
}

}  // namespace tolvan
