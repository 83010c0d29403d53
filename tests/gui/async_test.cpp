// Requests in lanes and LatestRequest: what runs, what is delivered, and what is dropped
// when a newer ask, a cancel or a closed window comes in between.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "gui/async.h"

using namespace tolvan;

namespace {

// Holds a worker until the test lets it go.
class Gate {
public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// What the workers ran, in order; written on workers, read on the test's thread.
class Ran {
public:
    void Add(int id) {
        std::lock_guard lock(mutex_);
        ids_.push_back(id);
    }
    std::vector<int> Ids() {
        std::lock_guard lock(mutex_);
        return ids_;
    }

private:
    std::mutex mutex_;
    std::vector<int> ids_;
};

struct Window : QObject {
    LatestRequest<int> price{this};
};

}  // namespace

class AsyncTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(WaitForRequests(10000)); }

    void aNewerAskReplacesTheWaitingOne() {
        Window w;
        auto gate = std::make_shared<Gate>();
        auto ran = std::make_shared<Ran>();
        std::vector<int> delivered;
        auto deliver = [&delivered](int r) { delivered.push_back(r); };
        w.price.Ask(
            [gate, ran] {
                ran->Add(1);
                gate->Wait();
                return 1;
            },
            deliver);
        for (int i = 2; i <= 1000; ++i) w.price.Ask([ran, i] { return ran->Add(i), i; }, deliver);
        // A thousand asks, one request on a worker.
        QVERIFY(w.price.Running());
        QVERIFY(w.price.Waiting());
        QCOMPARE(RequestsInFlight(), 1);
        gate->Open();
        QTRY_VERIFY(!w.price.Running() && !w.price.Waiting());
        QCOMPARE(ran->Ids(), (std::vector<int>{1, 1000}));
        QCOMPARE(delivered, std::vector<int>{1000});  // the first answer came too late
        // Alone, an ask is answered.
        w.price.Ask([] { return 7; }, deliver);
        QTRY_COMPARE(delivered, (std::vector<int>{1000, 7}));
    }

    void cancelDropsTheWaitingAskAndTheRunningAnswer() {
        Window w;
        auto gate = std::make_shared<Gate>();
        auto ran = std::make_shared<Ran>();
        std::vector<int> delivered;
        auto deliver = [&delivered](int r) { delivered.push_back(r); };
        w.price.Ask([gate] { return gate->Wait(), 1; }, deliver);
        w.price.Ask([ran] { return ran->Add(2), 2; }, deliver);
        w.price.Cancel();
        QVERIFY(!w.price.Waiting());
        gate->Open();
        QTRY_VERIFY(!w.price.Running());
        QCoreApplication::processEvents();
        QVERIFY(delivered.empty());
        QVERIFY(ran->Ids().empty());
        w.price.Ask([] { return 3; }, deliver);
        QTRY_COMPARE(delivered, std::vector<int>{3});
    }

    void aClosedWindowGetsNothing() {
        auto* w = new Window;
        auto gate = std::make_shared<Gate>();
        auto ran = std::make_shared<Ran>();
        bool delivered = false;
        w->price.Ask([gate] { return gate->Wait(), 1; }, [&delivered](int) { delivered = true; });
        w->price.Ask([ran] { return ran->Add(2), 2; }, [&delivered](int) { delivered = true; });
        delete w;
        gate->Open();
        QVERIFY(WaitForRequests(10000));
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QVERIFY(ran->Ids().empty());  // the waiting ask went with its window
    }

    void anAnswerThatClosesTheWindow() {
        auto* w = new Window;
        bool delivered = false;
        w->price.Ask([] { return 1; },
                     [&delivered, w](int) {
                         delivered = true;
                         delete w;  // nothing of the request is touched after this
                     });
        QTRY_VERIFY(delivered);
        QCoreApplication::processEvents();
    }

    void theServiceLaneNeverWaitsBehindPages() {
        QObject owner;
        auto gate = std::make_shared<Gate>();
        int pagesAnswered = 0;
        // More stalled page requests than the page lane has workers.
        for (int i = 0; i < 40; ++i)
            RunRequest(
                &owner, [gate] { return gate->Wait(), 0; }, [&](int) { ++pagesAnswered; });
        bool clock = false;
        RunRequest(
            &owner, [] { return 1; }, [&clock](int) { clock = true; }, Lane::Service);
        QTRY_VERIFY(clock);
        QCOMPARE(pagesAnswered, 0);
        QCOMPARE(RequestsInFlight(), 40);
        QVERIFY(!WaitForRequests(0));
        gate->Open();
        QVERIFY(WaitForRequests(10000));
        QCOMPARE(RequestsInFlight(), 0);
        QTRY_COMPARE(pagesAnswered, 40);
    }
};

QTEST_GUILESS_MAIN(AsyncTest)
#include "async_test.moc"
