/*
 * Draws a frameless dialog's title into a pixmap and supplies the buttons, dragging and key
 * handling that a window frame would otherwise give. SetTitleStyle is the central step: it stores
 * the style, creates or deletes buttons to match, places them and rebuilds band_, which paintEvent
 * copies to the window. A resize repeats the placing and the rebuilding. Showing installs the
 * Enter/Escape handler and hiding removes it, both guarded by takesKeys_, so that flag must keep
 * its value while the window is shown.
 */
#include "gui/borderless.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include "gui/keyhook.h"
#include "gui/painting.h"
#include "gui/resize_manager.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

// Sets the double-click zone only; the title painters are not passed this height.
constexpr int kBandHeight = 30;
constexpr int kButtonTop = 8;

}  // namespace

ImageButton::ImageButton(const std::string& normal, const std::string& over, QWidget* parent)
    : QToolButton(parent) {
    // A click on a title button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "QToolButton { border: none; padding: 0px; margin: 0px; background: transparent; }"));
    SetPictures(normal, over);
}

// The normal picture fixes the button's size and stands in for a missing pointer-over one. Without
// a normal picture the button is 13 x 13 with a dot as its text.
void ImageButton::SetPictures(const std::string& normal, const std::string& over) {
    normal_ = ResourcePixmap(normal);
    over_ = ResourcePixmap(over);
    if (over_.isNull()) over_ = normal_;
    QSize size = normal_.isNull() ? QSize(13, 13) : LogicalSize(normal_);
    if (normal_.isNull()) setText(QStringLiteral("·"));
    setIconSize(size);
    setFixedSize(size);
    // The pictures can change while the pointer rests on the button, as after a click on maximise;
    // no enter event follows then, so the pointer is checked here.
    setIcon(QIcon(underMouse() ? over_ : normal_));
}

void ImageButton::enterEvent(QEnterEvent* e) {
    setIcon(QIcon(over_));
    QToolButton::enterEvent(e);
}

void ImageButton::leaveEvent(QEvent* e) {
    setIcon(QIcon(normal_));
    QToolButton::leaveEvent(e);
}

BorderlessWindow::BorderlessWindow(QWidget* parent, const TitleStyle& style) : QDialog(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFont(ProgramFont(12));
    SetTitleStyle(style);
}

void BorderlessWindow::SetCaption(const QString& caption) {
    style_.caption = caption;
    setWindowTitle(caption);
    RepaintTitle();
}

void BorderlessWindow::SetTitleStyle(const TitleStyle& style) {
    style_ = style;
    setWindowTitle(style.caption);
    // Brings one button in line with the style. An unwanted one is deleted and its pointer nulled,
    // because PlaceTitleButtons and changeEvent test that pointer.
    auto ensure = [this](ImageButton*& button, bool wanted, const char* normal, const char* over,
                         const QString& hint, auto action) {
        if (!wanted) {
            delete button;
            button = nullptr;
            return;
        }
        // Keeping an existing button avoids a second click connection and leaves a maximise
        // button's current pictures alone.
        if (button) return;
        button = new ImageButton(normal, over, this);
        button->setToolTip(hint);
        connect(button, &QToolButton::clicked, this, action);
        // A child made after its parent became visible stays hidden until it is shown explicitly.
        button->show();
    };
    ensure(close_, style.closeButton, "IMAGE_CLOSE", "IMAGE_CLOSE_ON", QStringLiteral("닫기"),
           [this] { OnCloseButton(); });
    ensure(maximize_, style.maximizeButton, "IMAGE_MAXMIZE", "IMAGE_MAXMIZE_ON",
           QStringLiteral("최대화"), [this] { ToggleMaximized(); });
    ensure(minimize_, style.minimizeButton, "IMAGE_MINIMIZE", "IMAGE_MINIMIZE_ON",
           QStringLiteral("최소화"), [this] { showMinimized(); });
    PlaceTitleButtons();
    RepaintTitle();
}

void BorderlessWindow::SetResizable(bool on, QSize minimum, QSize maximum) {
    if (!on) {
        delete resizer_;
        resizer_ = nullptr;
        return;
    }
    // Repeated calls share one manager and only change its limits.
    if (!resizer_) resizer_ = new TResizeManager(this);
    resizer_->SetLimits(minimum, maximum);
}

int BorderlessWindow::exec() {
    if (windowModality() != Qt::NonModal || !parentWidget()) return QDialog::exec();
    // Must come before the base exec, which makes a dialog that is still modeless block the whole
    // application.
    setWindowModality(Qt::WindowModal);
    // Code run by the nested event loop may delete this window, so members are touched afterwards
    // only if it still exists.
    QPointer<BorderlessWindow> alive(this);
    int result = QDialog::exec();
    // Shown again without exec, it is modeless as before.
    if (alive) setWindowModality(Qt::NonModal);
    return result;
}

void BorderlessWindow::ToggleMaximized() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// PaintTitleBar is used only when there is neither a shadow colour nor an icon name. A shadow
// colour without an icon takes the other form with IMAGE_MERVOK.
void BorderlessWindow::RepaintTitle() {
    if (style_.shadowColor < 0 && style_.iconName.empty())
        PaintTitleBar(band_, style_.caption, width(), height(), style_.titleColor,
                      style_.bodyColor);
    else
        PaintTitleBand(style_.iconName.empty() ? "IMAGE_MERVOK" : style_.iconName, band_,
                       style_.caption, style_.shadowColor, style_.titleColor, style_.bodyColor,
                       height(), width());
    update();
}

// With all three buttons in a window 400 wide, close is at 379, maximise at 366 and minimise at
// 353. Without maximise, minimise takes 366.
void BorderlessWindow::PlaceTitleButtons() {
    int w = width();
    if (close_) close_->move(w - 21, kButtonTop);
    if (maximize_) maximize_->move(w - 34, kButtonTop);
    if (minimize_) minimize_->move(maximize_ && close_ ? w - 47 : w - 34, kButtonTop);
}

void BorderlessWindow::paintEvent(QPaintEvent*) {
    // The pixmap has to match the whole window, not just the title, so a differing size rebuilds
    // it before drawing.
    if (LogicalSize(band_) != size()) RepaintTitle();
    QPainter p(this);
    p.drawPixmap(0, 0, band_);
}

void BorderlessWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    PlaceTitleButtons();
    RepaintTitle();
}

void BorderlessWindow::mousePressEvent(QMouseEvent* e) {
    if (!dragger_.Press(this, e)) QDialog::mousePressEvent(e);
}

void BorderlessWindow::mouseMoveEvent(QMouseEvent* e) {
    if (!dragger_.Move(this, e)) QDialog::mouseMoveEvent(e);
}

void BorderlessWindow::mouseReleaseEvent(QMouseEvent* e) {
    dragger_.Release();
    QDialog::mouseReleaseEvent(e);
}

void BorderlessWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click at y 29 toggles the size; at y 30 it goes to the base class.
    if (doubleClickMaximizes_ && e->position().y() < kBandHeight) {
        ToggleMaximized();
        return;
    }
    QDialog::mouseDoubleClickEvent(e);
}

void BorderlessWindow::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The pictures follow the state change rather than the click, so they are also right when the
    // desktop maximises or restores the window.
    if (e->type() == QEvent::WindowStateChange && maximize_) {
        if (isMaximized())
            maximize_->SetPictures("IMAGE_NORMAL", "IMAGE_NORMAL_ON");
        else
            maximize_->SetPictures("IMAGE_MAXMIZE", "IMAGE_MAXMIZE_ON");
    }
}

void BorderlessWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!takesKeys_) return;
    // A window that keeps its keys to itself leaves the others to the handler below.
    PushKeyHandler(
        this, [this](QKeyEvent* key) { return HandleEnterEscape(key); }, keysOnlyWhileFocused_);
}

// Return is the main key and Enter the keypad's. No member is used after OnEnter or OnEscape,
// which may close the window.
bool BorderlessWindow::HandleEnterEscape(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnEnter();
            return true;
        case Qt::Key_Escape:
            OnEscape();
            return true;
        default:
            return false;
    }
}

void BorderlessWindow::hideEvent(QHideEvent* e) {
    // Only the handler that showing installed: a window that keeps keys of its own for
    // its whole life (the simple view, hidden or not) keeps them.
    if (takesKeys_) RemoveKeyHandler(this);
    QDialog::hideEvent(e);
}

}  // namespace tolvan
