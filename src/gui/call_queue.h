// Calls handed from a worker to the thread of a QObject, in the order they were posted.
// The calls wait under a mutex, which the thread sanitizer sees; the event that wakes the
// receiver is made by Qt itself (a copy of a model), so nothing the worker wrote is read
// before the lock is taken, not even by the application's event filters. Qt's own queued
// calls go through mutexes the tool cannot see.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

class QEvent;
class QObject;

namespace tolvan {

class CallQueue {
public:
    // Queues `call` and posts one wake-up event to `receiver`. Any thread.
    void Post(QObject* receiver, std::function<void()> call);
    // From the receiver's event(): false when `e` is not a wake-up; else runs the first
    // queued call (if any) and returns true.
    bool Handle(QEvent* e);

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace tolvan
