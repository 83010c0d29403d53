#include "gui/async.h"

#include <memory>

#include <QCoreApplication>
#include <QThreadPool>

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
    Pool(lane)->start([work = std::move(work)]() mutable {
        work();
        RequestEnded();
    });
}

void PostToUi(std::function<void()> step) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [step = std::move(step)]() mutable { step(); },
        Qt::QueuedConnection);
}

}  // namespace detail

}  // namespace tolvan
