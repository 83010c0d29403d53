// The one way a window waits for a request: the request runs on a worker thread, and
// the window's next step runs on the UI thread with the answer, unless the window is gone
// by then. Nothing waits on the UI thread, and there is no nested event loop.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

namespace tolvan {

namespace detail {
// Runs `work` on a worker; `deliver` is then queued to the UI thread.
void StartOnWorker(std::function<void()> work);
// Queues `step` to the UI thread's event loop.
void PostToUi(std::function<void()> step);
}  // namespace detail

// RunRequest(this, [code] { return ReadCurrentPrice(code); }, [this](int price) { ... });
// `work` must not touch widgets; it gets copies of what it needs.
template <class Work, class Done>
void RunRequest(QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    QPointer<QObject> guard(context);
    detail::StartOnWorker([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        detail::PostToUi([guard, result, done = std::move(done)]() mutable {
            if (guard) done(std::move(*result));
        });
    });
}

// Requests still running (tests and the exit wait on them).
int RequestsInFlight();
// At exit: waits up to `ms` for running requests, so none outlives the program's state.
bool WaitForRequests(int ms);

}  // namespace tolvan
