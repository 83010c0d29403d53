/*
 * Shows one small progress window shared by all callers. ShowProgress creates it on the first call
 * of a run and updates it afterwards; CloseProgress ends the run. A click without dragging closes
 * the window and sets dismissed, which keeps ShowProgress silent for the rest of the run. Each run
 * must therefore end with CloseProgress, or the next one would stay hidden as well.
 */
#include "diary/ui/progress.h"

#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>

#include "gui/painting.h"
#include "gui/placement.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

// The window deletes itself on closing; the QPointer then turns null instead of dangling.
QPointer<TFrmProgress>& Current() {
    static QPointer<TFrmProgress> dialog;
    return dialog;
}

// Closed by the user's click: the rest of the run goes on without it.
bool dismissed = false;

}  // namespace

TFrmProgress::TFrmProgress(QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FrmProgress");
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the keyboard focus where the user is working.
    setAttribute(Qt::WA_ShowWithoutActivating);
    background_ = ResourcePixmap("IMAGE_PROGRESS");
    setFixedSize(background_.isNull() ? QSize(227, 87) : LogicalSize(background_));

    LblText = new QLabel(this);
    LblText->setObjectName("LblText");
    LblText->setTextFormat(Qt::PlainText);
    LblText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    LblText->setFont(ProgramFont(12, true));
    LblText->setGeometry(8, 22, width() - 16, 20);
    // The label and the bar let the mouse through, so the window can be dragged or clicked away
    // anywhere on it.
    LblText->setAttribute(Qt::WA_TransparentForMouseEvents);

    PbProgress = new QProgressBar(this);
    PbProgress->setObjectName("PbProgress");
    PbProgress->setRange(0, 100);
    PbProgress->setValue(0);
    PbProgress->setTextVisible(false);
    PbProgress->setGeometry(14, 50, width() - 28, 14);
    PbProgress->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (owner) move(owner->window()->frameGeometry().center() - rect().center());
    KeepInsideAvailableArea(this);
}

void TFrmProgress::SetProgress(const QString& text, int n, int total) {
    // Without a total there is no share to work out; the text changes and the bar stays.
    if (total <= 0) {
        LblText->setText(text);
        return;
    }
    LblText->setText(QStringLiteral("%1(%2/%3)").arg(text).arg(n).arg(total));
    // 100.0 forces floating point: 2 of 3 gives 66.67 and is rounded to 67.
    PbProgress->setValue(static_cast<int>(std::lround(n * 100.0 / total)));
}

QString TFrmProgress::Text() const {
    return LblText->text();
}

int TFrmProgress::Position() const {
    return PbProgress->value();
}

void TFrmProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull())
        p.fillRect(rect(), palette().window());
    else
        p.drawPixmap(0, 0, background_);
}

void TFrmProgress::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragged_ = false;
    pressAt_ = e->globalPosition().toPoint();
    // Where the window was grabbed; moving keeps that point under the pointer.
    offset_ = pressAt_ - frameGeometry().topLeft();
}

void TFrmProgress::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return;
    const QPoint at = e->globalPosition().toPoint();
    // Small shakes still count as a click. Once a drag has begun, dragged_ stays set and the
    // release does not close the window.
    if (!dragged_ && (at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    dragged_ = true;
    move(at - offset_);
}

void TFrmProgress::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (dragged_) return;
    dismissed = true;
    close();
}

void ShowProgress(QWidget* owner, const QString& text, int n, int total) {
    if (dismissed) return;
    QPointer<TFrmProgress>& dialog = Current();
    if (!dialog) {
        dialog = new TFrmProgress(owner);
        // Filled before show(), so the window never appears empty.
        dialog->SetProgress(text, n, total);
        dialog->show();
        return;
    }
    dialog->SetProgress(text, n, total);
}

void CloseProgress() {
    QPointer<TFrmProgress>& dialog = Current();
    if (dialog) dialog->close();
    // Deletion after close() is deferred, so the pointer is cleared here; a run starting at once
    // then gets a new window.
    dialog = nullptr;
    dismissed = false;
}

TFrmProgress* ProgressDialog() {
    return Current();
}

}  // namespace tolvan
