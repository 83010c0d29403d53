// TFrmTime: a 24-hour dial on which a time span is dragged or clicked, in 30-minute steps.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include "gui/borderless.h"

class QPushButton;

namespace tolvan {

class StatusPanels;

// The span on the dial as two angles, degrees clockwise from the top, 15 per hour. The
// end may lie past 360 (the next day); both stay inside 00:00 of the start day and
// 23:30 of the next, so the steps always fit the editor's 48 half hours.
class DialSpan {
public:
    static constexpr double kStep = 7.5;
    static constexpr double kMaxEnd = 720 - kStep;

    // The editor's steps: equal steps become one hour, an end before the start lies on
    // the next day.
    static DialSpan FromSteps(int startStep, int endStep, bool nextDay);

    double Start() const { return s_; }
    double End() const { return e_; }

    // Angle of a point about the centre: 0 up, 90 right, 180 down, 270 left.
    static double AngleOf(QPointF centre, QPointF point);
    // Normalised into [0, 360) and snapped to the nearest step.
    static double Snap(double angle);
    static int StepOf(double angle);  // 0 ... 47

    enum Handle { None, StartHandle, EndHandle };
    Handle Grab(double angle) const;
    bool Inside(double angle) const;
    // Over a handle or inside the span: a click there moves the whole span.
    bool Active(double angle) const { return Grab(angle) != None || Inside(angle); }

    void DragStart(double angle);
    void DragEnd(double angle);
    // A click without a drag: moves the span's middle to the clicked step when `onSpan`,
    // else makes the span the clicked hour.
    void Click(double angle, bool onSpan);
    double Middle() const { return (s_ + e_) / 2; }

    struct Result {
        int startStep = 0, endStep = 0;
        bool nextDay = false;
    };
    Result Steps() const;

private:
    void Keep();
    double s_ = 0, e_ = 15;
};

class DialFace;

class TFrmTime : public BorderlessWindow {
    Q_OBJECT
public:
    TFrmTime(QWidget* owner, const QString& callerWord, const DialSpan& span);

    DialSpan& Span() { return span_; }
    QString StatusText(int panel) const;
    // The dial's widget (its centre is at (150, 150)).
    QWidget* Face() const;
    void SpanChanged();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DialSpan span_;
    DialFace* face_ = nullptr;
    StatusPanels* status_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

// The dial: confirmed, with the steps updated; cancelled leaves them as they were.
bool TimeDial(QWidget* owner, const QString& callerWord, int& startStep, int& endStep,
              bool& nextDay);

// "ampm hh:nn" of a half-hour step (0 = 오전 12:00).
QString HalfHourText(int step);

}  // namespace tolvan
