/*
 * Lets the user set a time span on a 24-hour dial and hands it back as half-hour steps. TimeDial
 * turns the caller's steps into a DialSpan, runs the window modally and writes the steps back only
 * when it is accepted. The window owns the one span; the face keeps a pointer to the window and
 * changes that span in place from mouse events. After a change the face calls SpanChanged, which
 * refreshes the status texts and repaints the sector. The methods that change the span finish with
 * Keep, so its limits hold before it is read.
 */
#include "schedule/ui/timeselect.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/datetime.h"
#include "gui/grid.h"
#include "gui/painting.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = 300;
constexpr QPointF kCentre(150, 150);

// Reverses DialSpan::AngleOf. Screen y grows downwards, so the cosine is subtracted: angle 90 with
// radius 145 gives (295, 150). Angles past 360 need no folding.
QPointF PointAt(double angle, double radius) {
    const double r = angle * kPi / 180;
    return {kCentre.x() + radius * std::sin(r), kCentre.y() - radius * std::cos(r)};
}

double Norm(double a) {
    // fmod keeps the sign of its argument, so -10 stays -10 and needs the added turn to become
    // 350.
    a = std::fmod(a, 360);
    return a < 0 ? a + 360 : a;
}

}  // namespace

QString HalfHourText(int step) {
    return QString::fromStdString(
        FormatDateTime("ampm hh:nn", EncodeTime(step / 2, step % 2 * 30, 0)));
}

// ---- the span ----

DialSpan DialSpan::FromSteps(int startStep, int endStep, bool nextDay) {
    if (startStep == endStep) {
        endStep = startStep + 2;
        // One hour from step 46 or 47 would run past the last step, so both fall back to 45 and
        // 47, which is 22:30 to 23:30.
        if (endStep >= 48) {
            startStep = 45;
            endStep = 47;
        }
    }
    DialSpan d;
    d.s_ = startStep * kStep;
    // Steps 46 and 2 without `nextDay` give 345 and 15; the wrap below then makes the end 375.
    d.e_ = endStep * kStep + (nextDay ? 360 : 0);
    // Two times on one date with the end first: the end can only be on the next day.
    if (d.e_ < d.s_) d.e_ += 360;
    d.Keep();
    return d;
}

double DialSpan::AngleOf(QPointF centre, QPointF p) {
    const double a = std::atan2(p.x() - centre.x(), centre.y() - p.y()) * 180 / kPi;
    return Norm(a);
}

double DialSpan::Snap(double angle) {
    // Rounding follows normalising, so the result can be 360 itself, as for 358. DragStart and
    // Click turn that into a start of 0, while DragEnd keeps it as the midnight that ends the day.
    return std::round(Norm(angle) / kStep) * kStep;
}

int DialSpan::StepOf(double angle) {
    return static_cast<int>(std::lround(Norm(angle) / kStep)) % 48;
}

DialSpan::Handle DialSpan::Grab(double a) const {
    auto near = [a](double h) {
        const double d = std::fabs(Norm(a) - Norm(h));
        // Takes the shorter way round, so 359.5 and 0.5 count as 1 degree apart.
        return std::min(d, 360 - d) < 2;
    };
    // The start wins where both handles share an angle, as in a span of zero or 24 hours.
    if (near(s_)) return StartHandle;
    if (near(e_)) return EndHandle;
    return None;
}

bool DialSpan::Inside(double a) const {
    a = Norm(a);
    // The second test covers the part after midnight: in a span of 345 to 375, angle 10 counts as
    // 370.
    return (s_ < a && a < e_) || (s_ < a + 360 && a + 360 < e_);
}

void DialSpan::DragStart(double a) {
    double s = Snap(a);
    if (s > e_ || s >= 360) s = 0;
    s_ = s;
    Keep();
}

void DialSpan::DragEnd(double a) {
    double e = Snap(a);
    // With the start at 345, a drag to 8 snaps to 7.5 and is stored as 367.5. A dragged end
    // therefore lies at most one turn after the start.
    if (e < s_) e += 360;
    e_ = e;
    Keep();
}

void DialSpan::Click(double a, bool onSpan) {
    if (onSpan) {
        const double length = e_ - s_;
        double middle = Snap(a);
        // A click on the part of the span that lies on the next day.
        if (Norm(a) + 360 < e_ && !(s_ < Norm(a) && Norm(a) < e_)) middle += 360;
        // The length is kept: for 345 to 375, a click at 10 gives a middle of 367.5 and a new span
        // of 352.5 to 382.5. An odd number of steps has its half between two steps, hence the
        // rounding.
        s_ = std::round((middle - length / 2) / kStep) * kStep;
        e_ = s_ + length;
    } else {
        s_ = Snap(a);
        if (s_ >= 360) s_ = 0;
        e_ = s_ + 15;
    }
    Keep();
}

void DialSpan::Keep() {
    // Measured before the start is corrected, so a span pushed over the edge shifts whole: -7.5 to
    // 22.5 becomes 0 to 30.
    const double length = std::clamp(e_ - s_, 0.0, kMaxEnd);
    if (s_ < 0) s_ = 0;
    if (s_ > 360 - kStep) s_ = 360 - kStep;
    e_ = s_ + length;
    if (e_ > kMaxEnd) {
        // The start is at most 352.5 here, so only spans longer than a day arrive: 300 to 720
        // becomes 292.5 to 712.5.
        e_ = kMaxEnd;
        s_ = std::max(0.0, std::min(e_ - length, 360 - kStep));
    }
}

DialSpan::Result DialSpan::Steps() const {
    Result r;
    r.startStep = static_cast<int>(std::lround(s_ / kStep));
    double e = e_;
    // An end of exactly 360 is step 0 of the next day. Keep's limit leaves at most 352.5 after the
    // subtraction, so the step never exceeds 47.
    if (e >= 360) {
        e -= 360;
        r.nextDay = true;
    }
    r.endStep = static_cast<int>(std::lround(e / kStep));
    return r;
}

// ---- the face ----

class DialFace : public QWidget {
public:
    DialFace(TFrmTime* owner) : QWidget(owner), owner_(owner) {
        setObjectName("ImgClock");
        setFixedSize(kSize, kSize);
        // Without tracking, moves with no button held would not arrive and the cursor could not
        // follow the handles.
        setMouseTracking(true);
        PaintBase();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DialSpan& span = owner_->Span();
        QImage sector(base_.size(), QImage::Format_RGB32);
        // Both images need the same size and ratio, because the blending loop reads them with one
        // x and y.
        sector.setDevicePixelRatio(base_.devicePixelRatio());
        sector.fill(Qt::white);
        {
            QPainter p(&sector);
            // Unsmoothed, a pixel is either white or the fill colour, so white can mean "outside
            // the sector" below.
            p.setRenderHint(QPainter::Antialiasing, false);
            QPainterPath path(kCentre);
            for (double a = span.Start(); a < span.End(); a += 0.5) path.lineTo(PointAt(a, 145));
            path.lineTo(PointAt(span.End(), 145));
            path.closeSubpath();
            p.fillPath(path, QColor(255, 214, 151));
        }
        QImage out = base_;
        for (int y = 0; y < out.height(); ++y) {
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            const auto* s = reinterpret_cast<const QRgb*>(sector.constScanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                if ((s[x] & 0xffffff) == 0xffffff) continue;
                // A white face pixel becomes (254, 229, 193) under the sector, while darker lines
                // and digits still show through.
                o[x] = qRgb((105 * qRed(o[x]) + 150 * qRed(s[x])) / 256,
                            (105 * qGreen(o[x]) + 150 * qGreen(s[x])) / 256,
                            (105 * qBlue(o[x]) + 150 * qBlue(s[x])) / 256);
            }
        }
        QPainter p(this);
        p.drawImage(0, 0, out);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const double a = AngleAt(e->position());
        grabbed_ = owner_->Span().Grab(a);
        // Remembered from the press, as the release decides by it whether to move the span or
        // start a new one.
        pressActive_ = owner_->Span().Active(a);
        moved_ = false;
        pressPos_ = e->position();
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const double a = AngleAt(e->position());
        DialSpan& span = owner_->Span();
        if (!(e->buttons() & Qt::LeftButton)) {
            setCursor(CursorFor(a));
            return;
        }
        // Movement under 3 pixels still counts as a click. Once passed, the drag goes on even if
        // the pointer returns to where it began.
        if ((e->position() - pressPos_).manhattanLength() < 3 && !moved_) return;
        moved_ = true;
        if (grabbed_ == DialSpan::StartHandle) span.DragStart(a);
        if (grabbed_ == DialSpan::EndHandle) span.DragEnd(a);
        if (grabbed_ != DialSpan::None) owner_->SpanChanged();
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (!moved_) {
            owner_->Span().Click(AngleAt(e->position()), pressActive_);
            owner_->SpanChanged();
            PutPointerAtMiddle();
        }
        grabbed_ = DialSpan::None;
        moved_ = false;
    }

public:
    void PutPointerAtMiddle() {
        const QPointF p = PointAt(owner_->Span().Middle(), 80);
        QCursor::setPos(mapToGlobal(p.toPoint()));
    }

private:
    static double AngleAt(QPointF p) { return DialSpan::AngleOf(kCentre, p); }

    QCursor CursorFor(double a) const {
        const DialSpan& span = owner_->Span();
        if (span.Grab(a) != DialSpan::None) {
            // Resize along the ray: vertical near 0/180, horizontal near 90/270.
            const int sector = static_cast<int>(std::lround(a / 45)) % 4;
            static const Qt::CursorShape shapes[4] = {Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                      Qt::SizeHorCursor, Qt::SizeFDiagCursor};
            return shapes[sector];
        }
        if (span.Inside(a)) return Qt::PointingHandCursor;
        return Qt::ArrowCursor;
    }

    void PaintBase() {
        // At the screens' ratio, so the face and its picture stay sharp where windows are
        // scaled; the blending below works per pixel either way.
        const qreal ratio = PictureRatio();
        base_ = QImage(QSize(kSize, kSize) * ratio, QImage::Format_RGB32);
        // Set before the painter is opened, so the drawing below can use the 300-unit coordinates
        // at any ratio.
        base_.setDevicePixelRatio(ratio);
        base_.fill(BgrColor(15921906));
        QPainter p(&base_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 120, 120), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(kCentre, 147, 147);
        QPixmap clock = ResourcePixmap("IMAGE_24CLOCK");
        if (!clock.isNull()) p.drawPixmap(QRectF(142, 100, 16, 16), clock, clock.rect());
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int h = 0; h < 24; ++h) {
            p.setPen(QPen(QColor(150, 150, 150), 1));
            p.drawLine(kCentre, PointAt(h * 15, 120));
            p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
            p.drawLine(kCentre, PointAt(h * 15 + 7.5, 100));
        }
        // Covers the inner ends of the spokes, which all start at the centre.
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(kCentre, 40, 40);
        p.setPen(QColor(80, 80, 80));
        p.setFont(ProgramFont(11, true));
        for (int h = 0; h < 24; ++h) {
            const QPointF c = PointAt(h * 15, 133);
            p.drawText(QRectF(c.x() - 12, c.y() - 8, 24, 16), Qt::AlignCenter, QString::number(h));
        }
    }

    TFrmTime* owner_;
    QImage base_;
    DialSpan::Handle grabbed_ = DialSpan::None;
    bool pressActive_ = false;
    bool moved_ = false;
    QPointF pressPos_;
};

// ---- the window ----

TFrmTime::TFrmTime(QWidget* owner, const QString& callerWord, const DialSpan& span)
    : BorderlessWindow(owner,
                       [&] {
                           TitleStyle s;
                           s.caption = callerWord + Q(u8" 시간 설정");
                           s.iconName = "IMAGE_CLOCK";
                           return s;
                       }()),
      span_(span) {
    setObjectName("TFrmTime");
    setWindowTitle(Style().caption);
    setFont(ProgramFont(12));
    face_ = new DialFace(this);
    status_ = new StatusPanels(2, this);
    status_->setObjectName("StatusBar");
    btnOk_ = new QPushButton(ResourceIcon("IMAGE_OK"), Q(u8"확인"), this);
    btnOk_->setObjectName("BtnOk");
    btnOk_->setAutoDefault(false);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 36, 8, 4);
    main->addWidget(face_, 0, Qt::AlignHCenter);
    main->addWidget(btnOk_, 0, Qt::AlignRight);
    main->addWidget(status_);
    setFixedSize(kSize + 16, kSize + 110);
    // Comes last because it uses both the status panels and the face.
    SpanChanged();
}

QWidget* TFrmTime::Face() const {
    return face_;
}

QString TFrmTime::StatusText(int panel) const {
    return status_->PanelText(panel);
}

void TFrmTime::SpanChanged() {
    // StepOf drops whole turns, so an end of 375 reads as 01:00 with no sign of the day.
    SetStatusPanel(status_, 0, Q(u8"[시작] ") + HalfHourText(DialSpan::StepOf(span_.Start())));
    SetStatusPanel(status_, 1, Q(u8"[종료] ") + HalfHourText(DialSpan::StepOf(span_.End())));
    face_->update();
}

void TFrmTime::showEvent(QShowEvent* e) {
    BorderlessWindow::showEvent(e);
    // The window may be closed within the delay, hence the visibility check; passing `this` as
    // context cancels the call if the window is destroyed.
    QTimer::singleShot(100, this, [this] {
        if (isVisible()) face_->PutPointerAtMiddle();
    });
}

bool TimeDial(QWidget* owner, const QString& callerWord, int& startStep, int& endStep,
              bool& nextDay) {
    TFrmTime dial(owner, callerWord, DialSpan::FromSteps(startStep, endStep, nextDay));
    if (owner) dial.move(owner->mapToGlobal(QPoint(0, 0)) + QPoint(40, 20));
    if (dial.exec() != QDialog::Accepted) return false;
    const DialSpan::Result r = dial.Span().Steps();
    startStep = r.startStep;
    endStep = r.endStep;
    nextDay = r.nextDay;
    return true;
}

}  // namespace tolvan
