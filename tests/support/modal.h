// Answering a modal window that a blocking call opens, within a time limit.
//
//     auto watch = test::AnswerModal<TFrmCompany>([](TFrmCompany* w) { w->reject(); });
//     ChooseStock(...);            // returns once the watch answered
//     QVERIFY(watch->Seen());      // fails at once when the window never came
//
// A window that does not come within the limit (or a different modal window that would
// block the call for good) is closed, so the test fails instead of hanging; so is the
// window when the answer fails a check half-way.
#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace tolvan::test {

// Closes every modal window that is open, innermost first.
inline void CloseModalWindows() {
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal->isVisible()) modal->hide();
    }
}

class ModalWatch {
public:
    ~ModalWatch() { delete timer_.data(); }

    bool Seen() const { return seen_; }
    bool TimedOut() const { return timedOut_; }
    // For a window opened later (not by a blocking call): waits until it was answered.
    bool WaitSeen(int ms = 5000) {
        return QTest::qWaitFor([this] { return seen_ || timedOut_; }, ms) && seen_;
    }

    // Kept by AnswerModal.
    void Answered() { seen_ = true; }
    void GaveUp() { timedOut_ = true; }
    void Watch(QTimer* timer) { timer_ = timer; }

private:
    bool seen_ = false;
    bool timedOut_ = false;
    QPointer<QTimer> timer_;
};

// Answers the next modal window of type W (and `objectName`, when given) with `act`.
template <class W>
std::shared_ptr<ModalWatch> AnswerModal(std::function<void(W*)> act, const QString& objectName = {},
                                        int timeoutMs = 5000) {
    auto watch = std::make_shared<ModalWatch>();
    auto* timer = new QTimer(qApp);
    watch->Watch(timer);
    timer->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    std::weak_ptr<ModalWatch> weak = watch;
    QObject::connect(
        timer, &QTimer::timeout, timer, [weak, act, objectName, timeoutMs, clock, timer] {
            auto watch = weak.lock();
            if (!watch) return timer->stop();
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            if (w && w->isVisible() && (objectName.isEmpty() || w->objectName() == objectName)) {
                timer->stop();
                watch->Answered();
                QPointer<W> alive(w);
                act(w);
                // A failed check inside `act` returns early: do not leave the window waiting.
                if (QTest::currentTestFailed() && alive && alive->isVisible()) CloseModalWindows();
                return;
            }
            if (clock->elapsed() > timeoutMs) {
                timer->stop();
                watch->GaveUp();
                CloseModalWindows();
            }
        });
    timer->start();
    return watch;
}

}  // namespace tolvan::test
