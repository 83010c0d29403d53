#include "quotes/ui/countthread.h"

#include <chrono>

#include "base/tsan.h"

namespace tolvan {

namespace {
std::atomic<int> stepPauseMs{100};
}  // namespace

void TCountThread::PostCall(std::function<void()> call) {
    calls_.Post(this, std::move(call));
}

bool TCountThread::event(QEvent* e) {
    return calls_.Handle(e) || QThread::event(e);
}

void TCountThread::SetStepPauseMs(int ms) {
    stepPauseMs = ms;
}

int TCountThread::StepPauseMs() {
    return stepPauseMs;
}

TCountThread::TCountThread(QObject* receiver, int steps, std::function<void(int)> onStep,
                           std::function<void()> onDone)
    : receiver_(receiver), steps_(steps), onStep_(std::move(onStep)), onDone_(std::move(onDone)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // Emitted on the worker as it ends, after Qt's last look at this object there.
    connect(
        this, &QThread::finished, this, [this] { TOLVAN_TSAN_RELEASE(this); },
        Qt::DirectConnection);
    // A receiver gone with a step held or queued releases nothing: the worker ends then.
    if (receiver)
        connect(
            receiver, &QObject::destroyed, this, [this] { Stop(); }, Qt::DirectConnection);
}

TCountThread::~TCountThread() {
    Cancel();
}

void TCountThread::Begin() {
    start(QThread::LowPriority);
}

void TCountThread::Hold() {
    held_ = true;
}

void TCountThread::Release(int extraPauseMs) {
    std::lock_guard lock(mutex_);
    released_ = true;
    extraPause_ = extraPauseMs;
    wake_.notify_all();
}

void TCountThread::Stop() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    wake_.notify_all();
}

bool TCountThread::Stopped() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void TCountThread::Cancel() {
    Stop();
    if (QThread::currentThread() != this) {
        wait();
        // Qt's wait is invisible to the thread sanitizer; the worker released at its end.
        TOLVAN_TSAN_ACQUIRE(this);
    }
}

bool TCountThread::Pause(int ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled_; });
    return !cancelled_;
}

void TCountThread::RunStep(int index) {
    if (!receiver_) {
        Stop();
        return;
    }
    held_ = false;
    if (onStep_) onStep_(index);
    index_ = index + 1;
    if (!held_) Release();
}

void TCountThread::run() {
    // Whatever way run() ends, the thread sanitizer learns that it came before the wait
    // in Cancel and the delete after `finished`.
    struct Ended {
        TCountThread* self;
        ~Ended() { TOLVAN_TSAN_RELEASE(self); }
    } ended{this};
    for (int i = 0; i < steps_; ++i) {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            released_ = false;
            extraPause_ = 0;
        }
        // Posted to this object, which lives on the receiver's thread and is deleted only
        // after run() ends; the step looks at the receiver over there.
        PostCall([this, i] { RunStep(i); });
        int extra = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return released_ || cancelled_; });
            if (cancelled_) return;
            extra = extraPause_;
        }
        const bool last = i + 1 == steps_;
        if (!Pause(extra + (last ? 0 : int(stepPauseMs)))) return;
    }
    // The done handler runs on the UI thread after the last step; the object itself is
    // deleted later (finished -> deleteLater), so the handler may still use it.
    PostCall([this] {
        if (!Stopped() && receiver_ && onDone_) onDone_();
    });
}

}  // namespace tolvan
