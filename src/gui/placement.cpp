/*
 * Works out where a window may sit on its screen and puts it there. Both placing functions send
 * the window's rectangle through the same clamp against the available area, then apply the result
 * to the widget.
 */
#include "gui/placement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tolvan {

namespace {

QScreen* ScreenOf(const QWidget* w) {
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

}  // namespace

QRect AvailableArea(const QWidget* w) {
    QScreen* s = ScreenOf(w);
    // The fixed rectangle is used when there is no screen at all.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect KeptInside(QRect rect, const QRect& area) {
    if (area.isEmpty()) return rect;
    // Shrinking comes first, because std::clamp needs an upper bound no lower than its lower one.
    // QRect::right() is left + width - 1, hence the + 1 below: in an area spanning 0 to 1023, a
    // 300-wide rect at 900 moves to 1024 - 300 = 724.
    rect.setWidth(std::min(rect.width(), area.width()));
    rect.setHeight(std::min(rect.height(), area.height()));
    const int left = std::clamp(rect.left(), area.left(), area.right() + 1 - rect.width());
    const int top = std::clamp(rect.top(), area.top(), area.bottom() + 1 - rect.height());
    rect.moveTo(left, top);
    return rect;
}

void PlaceInAvailableArea(QWidget* w, QPoint offset) {
    const QRect area = AvailableArea(w);
    const QRect kept = KeptInside(QRect(area.topLeft() + offset, w->size()), area);
    if (kept.size() != w->size()) w->resize(kept.size());
    w->move(kept.topLeft());
}

void KeepInsideAvailableArea(QWidget* w) {
    const QRect frame(w->pos(), w->size());
    const QRect kept = KeptInside(frame, AvailableArea(w));
    if (kept.size() != w->size()) w->resize(kept.size());
    if (kept.topLeft() != w->pos()) w->move(kept.topLeft());
}

void ShowInFront(QWidget* w) {
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace tolvan
