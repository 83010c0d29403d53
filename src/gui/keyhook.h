// Program-wide key handling: the top handler sees every key press of every window.
// A window that installs its own handler puts the previous one back when it closes.
#pragma once

#include <functional>

#include <QObject>

class QKeyEvent;
class QWidget;

namespace tolvan {

using KeyHandler = std::function<bool(QKeyEvent*)>;  // true = key consumed

// Installs `handler` on top; it is removed when `owner` is destroyed or by RemoveKeyHandler.
// With ownWindowOnly (`owner` a widget), the handler sees only keys typed into the owner's
// window; the others go on to the handlers below it, as if it were not there.
void PushKeyHandler(QObject* owner, KeyHandler handler, bool ownWindowOnly = false);
void RemoveKeyHandler(QObject* owner);

// Keys typed into `window` stay its own: no handler sees them. For web windows, whose
// pages and address bars need Enter and Escape themselves.
void KeepOwnKeys(QWidget* window);

}  // namespace tolvan
