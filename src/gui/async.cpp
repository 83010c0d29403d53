#include "gui/async.h"

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

namespace tolvan {

namespace {

std::atomic<int> inFlight{0};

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
    ++inFlight;
    Pool(lane)->start([work = std::move(work)]() mutable {
        work();
        --inFlight;
    });
}

void PostToUi(std::function<void()> step) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [step = std::move(step)]() mutable { step(); },
        Qt::QueuedConnection);
}

}  // namespace detail

int RequestsInFlight() {
    return inFlight.load();
}

bool WaitForRequests(int ms) {
    QDeadlineTimer deadline(ms);
    bool done = Pool(Lane::Service)->waitForDone(static_cast<int>(deadline.remainingTime()));
    return Pool(Lane::Pages)->waitForDone(static_cast<int>(deadline.remainingTime())) && done;
}

}  // namespace tolvan
