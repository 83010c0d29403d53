// TCountThread: the pacing worker of a poll pass (and of a diary search). It asks the UI
// thread to run one step at a time and waits, on its own thread, until the step releases
// it and the pause after it has passed; the UI thread never sleeps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QPointer>
#include <QThread>

#include "gui/call_queue.h"

namespace tolvan {

class TCountThread : public QThread {
    Q_OBJECT
public:
    // steps >= 1. Made on the thread of `receiver` (the UI thread), where the handlers
    // run; the worker ends by itself when the receiver is destroyed.
    TCountThread(QObject* receiver, int steps, std::function<void(int)> onStep,
                 std::function<void()> onDone);
    ~TCountThread() override;

    // Starts at lower than normal priority; the object deletes itself when it ends.
    void Begin();

    // Inside a step: the step goes on after the handler returns (a request, a timer) and
    // ends with Release. Without Hold the step ends when the handler returns.
    void Hold();
    // Ends the current step; the worker waits `extraPauseMs` more before the usual pause.
    void Release(int extraPauseMs = 0);

    // At exit: no further step and no onDone; returns once the thread has ended.
    void Cancel();

    int StepIndex() const { return index_; }
    // The pause between steps (tests shorten it).
    static void SetStepPauseMs(int ms);
    static int StepPauseMs();

protected:
    void run() override;
    bool event(QEvent* e) override;

private:
    // Runs `call` on the receiver's thread; dropped if this object is gone first.
    void PostCall(std::function<void()> call);
    void RunStep(int index);
    // No further step and no onDone; does not wait for the thread.
    void Stop();
    bool Stopped();
    // Sleeps up to ms unless cancelled; false when cancelled.
    bool Pause(int ms);

    QPointer<QObject> receiver_;
    int steps_;
    std::function<void(int)> onStep_;
    std::function<void()> onDone_;
    std::atomic<int> index_{0};
    bool held_ = false;  // UI thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    int extraPause_ = 0;
    bool cancelled_ = false;
    CallQueue calls_;  // posted by PostCall, run by event()
};

}  // namespace tolvan
