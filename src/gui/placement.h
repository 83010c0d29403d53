// Window places on the desktop. Positions given in screen pixels are taken inside the
// screen's available area, so a window never opens beneath a panel, and a window is kept
// inside that area (shrunk when it is larger).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tolvan {

// The available area (without the desktop's panels) of the screen `w` is on, or of the
// primary screen.
QRect AvailableArea(const QWidget* w = nullptr);
// `rect` moved (and shrunk when needed) to lie inside `area`.
QRect KeptInside(QRect rect, const QRect& area);
// Moves `w` to `offset` from the available area's top-left corner, kept inside it.
void PlaceInAvailableArea(QWidget* w, QPoint offset);
// Keeps `w`'s geometry inside its screen's available area.
void KeepInsideAvailableArea(QWidget* w);
// Shown (restored when minimised), raised and activated.
void ShowInFront(QWidget* w);

}  // namespace tolvan
