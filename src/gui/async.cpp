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
QThreadPool* Pool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // A stalled service holds a worker for the whole time limit; others go on.
        p->setMaxThreadCount(32);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return pool;
}

}  // namespace

namespace detail {

void StartOnWorker(std::function<void()> work) {
    ++inFlight;
    Pool()->start([work = std::move(work)]() mutable {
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
    return Pool()->waitForDone(ms);
}

}  // namespace tolvan
