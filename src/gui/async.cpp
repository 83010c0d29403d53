#include "gui/async.h"

#include <memory>

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>

#include "base/tsan.h"
#include "gui/call_queue.h"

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

// Runs the steps on the UI thread, one per event, in the order they were posted.
class Relay : public QObject {
public:
    void Post(std::function<void()> step) { steps_.Post(this, std::move(step)); }
    bool event(QEvent* e) override { return steps_.Handle(e) || QObject::event(e); }

private:
    CallQueue steps_;
};

// Never destroyed, like the pools; it lives on the UI thread.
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
    // Made here, before any worker can post to it, so the thread sanitizer sees the relay
    // built before the UI thread reads it (a worker's own construction would reach the UI
    // thread only through Qt's event queue).
    UiRelay();
    auto* job = new Job(std::move(work));
    TOLVAN_TSAN_RELEASE(job);
    Pool(lane)->start(job);
}

void PostToUi(std::function<void()> step) {
    UiRelay()->Post(std::move(step));
}

}  // namespace detail

}  // namespace tolvan
