#include "gui/async.h"

#include <deque>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QRunnable>
#include <QThreadPool>

#include "base/tsan.h"

namespace tolvan {

namespace {

// Never destroyed: a request stalled at exit must not hold up the end of the program
// in a static destructor.
QThreadPool* Pool(Lane lane) {
    static QThreadPool* pages = [] {
        auto* p = new QThreadPool;
        // A stalled host holds a worker for the whole time limit; others go on.
        p->setMaxThreadCount(32);
        p->setExpiryTimeout(10000);
        return p;
    }();
    static QThreadPool* service = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return lane == Lane::Service ? service : pages;
}

}  // namespace

namespace detail {

namespace {

// The pool's queue is a Qt mutex the thread sanitizer cannot see: the hand-off is told
// to it after the last write of ours and before the first read on the worker.
class Job : public QRunnable {
public:
    explicit Job(std::function<void()> work) : work_(std::move(work)) {}
    void run() override {
        TOLVAN_TSAN_ACQUIRE(this);
        work_();
        RequestEnded();
    }

private:
    std::function<void()> work_;
};

QEvent::Type StepType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Runs the steps on the UI thread, one per event, in the order they were posted. The
// steps wait under a mutex the thread sanitizer sees; the event only wakes the UI thread
// and is made by Qt itself (a copy of a model), so nothing of ours is read before the
// lock is taken, not even by the application's event filters.
class Relay : public QObject {
public:
    void Post(std::function<void()> step) {
        static const QEvent model(StepType());
        {
            std::lock_guard lock(mutex_);
            steps_.push_back(std::move(step));
        }
        QCoreApplication::postEvent(this, model.clone());
    }

    bool event(QEvent* e) override {
        if (e->type() != StepType()) return QObject::event(e);
        std::function<void()> step;
        {
            std::lock_guard lock(mutex_);
            if (steps_.empty()) return true;
            step = std::move(steps_.front());
            steps_.pop_front();
        }
        step();
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> steps_;
};

// Never destroyed, like the pools; made by whichever thread asks first, it lives on
// the UI thread.
Relay* UiRelay() {
    static Relay* relay = [] {
        auto* r = new Relay;
        r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return relay;
}

}  // namespace

void StartOnWorker(Lane lane, std::function<void()> work) {
    RequestStarted();
    auto* job = new Job(std::move(work));
    TOLVAN_TSAN_RELEASE(job);
    Pool(lane)->start(job);
}

void PostToUi(std::function<void()> step) {
    UiRelay()->Post(std::move(step));
}

}  // namespace detail

}  // namespace tolvan
