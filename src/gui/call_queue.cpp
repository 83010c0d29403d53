/*
 * Pairs each queued call with one wake-up event, queued first, so the receiver's event loop runs
 * the calls one per event.
 */
#include "gui/call_queue.h"

#include <QCoreApplication>
#include <QEvent>

namespace tolvan {

namespace {
QEvent::Type WakeType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
}  // namespace

void CallQueue::Post(QObject* receiver, std::function<void()> call) {
    static const QEvent model(WakeType());
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    QCoreApplication::postEvent(receiver, model.clone());
}

bool CallQueue::Handle(QEvent* e) {
    if (e->type() != WakeType()) return false;
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return true;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    // Runs after the lock is released, so the call may itself post to this queue without deadlock.
    call();
    return true;
}

}  // namespace tolvan
