#include "gui/async.h"

#include <memory>

#include <QCoreApplication>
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

void StartOnWorker(Lane lane, std::function<void()> work) {
    RequestStarted();
    // The pool's queue is a Qt mutex: the thread sanitizer is told of the hand-off.
    auto box = std::make_shared<std::function<void()>>(std::move(work));
    TOLVAN_TSAN_RELEASE(box.get());
    Pool(lane)->start([box]() {
        TOLVAN_TSAN_ACQUIRE(box.get());
        (*box)();
        RequestEnded();
    });
}

void PostToUi(std::function<void()> step) {
    // Likewise the event queue on the way back to the UI thread.
    auto box = std::make_shared<std::function<void()>>(std::move(step));
    TOLVAN_TSAN_RELEASE(box.get());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [box]() {
            TOLVAN_TSAN_ACQUIRE(box.get());
            (*box)();
        },
        Qt::QueuedConnection);
}

}  // namespace detail

}  // namespace tolvan
