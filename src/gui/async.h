// The one way a window waits for a request: the request runs on a worker thread, and
// the window's next step runs on the UI thread with the answer, unless the window is gone
// by then. Nothing waits on the UI thread, and there is no nested event loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

// RequestsInFlight and WaitForRequests count every lane's workers.
#include "base/http.h"

namespace tolvan {

// Requests run in lanes of their own workers, so a stalled page or quote host never
// holds up the small requests the program's timing depends on.
enum class Lane {
    Pages,    // quote and page reads, directory downloads: slow hosts are expected here
    Service,  // the server clock, phone messages, alarm posts
};

namespace detail {
// Runs `work` on a worker of `lane`.
void StartOnWorker(Lane lane, std::function<void()> work);
// Queues `step` to the UI thread's event loop.
void PostToUi(std::function<void()> step);
}  // namespace detail

// RunRequest(this, [code] { return ReadCurrentPrice(code); }, [this](int price) { ... });
// `work` must not touch widgets; it gets copies of what it needs.
template <class Work, class Done>
void RunRequest(QObject* context, Work work, Done done, Lane lane = Lane::Pages) {
    using Result = std::invoke_result_t<Work&>;
    QPointer<QObject> guard(context);
    detail::StartOnWorker(lane, [guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        detail::PostToUi([guard, result, done = std::move(done)]() mutable {
            if (guard) done(std::move(*result));
        });
    });
}

// At most one request of a kind in flight for a window: while one runs, a newer ask
// replaces the one waiting behind it, and only the latest ask's answer is delivered.
// Lives on the UI thread as a member of the window that owns it.
template <class Result>
class LatestRequest {
public:
    using Work = std::function<Result()>;
    using Done = std::function<void(Result)>;

    LatestRequest(QObject* context, Lane lane = Lane::Pages) : context_(context), lane_(lane) {}

    void Ask(Work work, Done done) {
        ++ticket_;
        waiting_ = Pending{std::move(work), std::move(done), ticket_};
        if (!running_) StartWaiting();
    }
    // Drops the waiting ask and the answer of the running one.
    void Cancel() {
        ++ticket_;
        waiting_.reset();
    }
    bool Running() const { return running_; }
    bool Waiting() const { return waiting_.has_value(); }

private:
    struct Pending {
        Work work;
        Done done;
        unsigned ticket;
    };

    void StartWaiting() {
        if (!waiting_) return;
        Pending p = std::move(*waiting_);
        waiting_.reset();
        running_ = true;
        // The window may be gone when the answer comes; the guard of RunRequest then drops
        // it, and `this` (a member of that window) is never touched.
        RunRequest(
            context_, std::move(p.work),
            [this, guard = QPointer<QObject>(context_), done = std::move(p.done),
             ticket = p.ticket](Result result) mutable {
                running_ = false;
                if (ticket == ticket_) done(std::move(result));
                // `done` may have destroyed the window, and this with it.
                if (guard) StartWaiting();
            },
            lane_);
    }

    QObject* context_;
    Lane lane_;
    bool running_ = false;
    unsigned ticket_ = 0;
    std::optional<Pending> waiting_;
};

}  // namespace tolvan
