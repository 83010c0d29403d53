/*
 * Resizes a window from its border by filtering the window's own mouse events. A left press on the
 * frame first asks the window manager to do the resize; if that is refused, a ManualResize is kept
 * and later mouse moves set the geometry directly. The manual path ends with the button release,
 * while the system path is also checked by timer against the time of the last resize event. The
 * before handler runs ahead of either path and the after handler at its end.
 */
#include "gui/resize_manager.h"

#include <cstdlib>

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tolvan {

namespace {

// Pixels along either axis: a drag of (4, 4) is still ignored, one of (5, 0) starts the resize.
constexpr int kStartDistance = 5;

// `p` is in window coordinates. With width 200 and frame 6, x from 0 to 5 is the left edge and 194
// to 199 the right; a corner yields two flags.
Qt::Edges EdgesAt(const QWidget* window, QPoint p, int frame) {
    Qt::Edges edges;
    if (p.x() < frame) edges |= Qt::LeftEdge;
    if (p.x() >= window->width() - frame) edges |= Qt::RightEdge;
    if (p.y() < frame) edges |= Qt::TopEdge;
    if (p.y() >= window->height() - frame) edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape CursorFor(Qt::Edges edges) {
    bool l = edges & Qt::LeftEdge, r = edges & Qt::RightEdge;
    bool t = edges & Qt::TopEdge, b = edges & Qt::BottomEdge;
    // Corners go first, since a corner would also satisfy the single-edge tests below.
    if ((l && t) || (r && b)) return Qt::SizeFDiagCursor;
    if ((r && t) || (l && b)) return Qt::SizeBDiagCursor;
    if (l || r) return Qt::SizeHorCursor;
    if (t || b) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace

// State of a resize the window manager does not do for us (no system resize, e.g.
// under a bare X server): the manager then follows the mouse itself.
struct ManualResize {
    Qt::Edges edges;
    QPoint startGlobal;
    QRect startGeometry;
    bool moved = false;  // a press on the frame that barely moves changes nothing
};

TResizeManager::TResizeManager(QWidget* window, int frameWidth)
    : QObject(window), window_(window), frame_(frameWidth) {
    // Without tracking, moves arrive only while a button is held, and the hover cursor would not
    // change.
    window_->setMouseTracking(true);
    window_->installEventFilter(this);
}

void TResizeManager::SetLimits(QSize minimum, QSize maximum) {
    if (minimum.isValid()) window_->setMinimumSize(minimum);
    if (maximum.isValid() && !maximum.isEmpty()) window_->setMaximumSize(maximum);
}

void TResizeManager::SetHandlers(std::function<void()> before, std::function<void()> after) {
    before_ = std::move(before);
    after_ = std::move(after);
}

bool TResizeManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (manual_) {
                QPoint d = e->globalPosition().toPoint() - manual_->startGlobal;
                if (!manual_->moved && std::abs(d.x()) < kStartDistance &&
                    std::abs(d.y()) < kStartDistance)
                    return true;
                manual_->moved = true;
                // Each move starts again from the geometry at the press, so the offsets do not add
                // up.
                QRect g = manual_->startGeometry;
                if (manual_->edges & Qt::LeftEdge) g.setLeft(g.left() + d.x());
                if (manual_->edges & Qt::RightEdge) g.setRight(g.right() + d.x());
                if (manual_->edges & Qt::TopEdge) g.setTop(g.top() + d.y());
                if (manual_->edges & Qt::BottomEdge) g.setBottom(g.bottom() + d.y());
                QSize s =
                    g.size().expandedTo(window_->minimumSize()).boundedTo(window_->maximumSize());
                // When a size limit applies, the opposite edge must stay still: with right at 299
                // and the width limited to 100, left becomes 200.
                if (manual_->edges & Qt::LeftEdge) g.setLeft(g.right() - s.width() + 1);
                if (manual_->edges & Qt::TopEdge) g.setTop(g.bottom() - s.height() + 1);
                g.setSize(s);
                window_->setGeometry(g);
                return true;
            }
            if (e->buttons() == Qt::NoButton) {
                Qt::Edges edges = EdgesAt(window_, e->position().toPoint(), frame_);
                if (edges)
                    window_->setCursor(CursorFor(edges));
                else
                    window_->unsetCursor();
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            Qt::Edges edges = EdgesAt(window_, e->position().toPoint(), frame_);
            if (!edges || window_->isMaximized()) return false;
            if (before_) before_();
            QWindow* handle = window_->windowHandle();
            if (handle && handle->startSystemResize(edges)) {
                systemResize_ = true;
                // The window manager owns the mouse now; the end shows as the last resize.
                QTimer::singleShot(400, this, [this] { FinishSystemResize(); });
            } else {
                manual_ = std::make_unique<ManualResize>(
                    ManualResize{edges, e->globalPosition().toPoint(), window_->geometry()});
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (manual_) {
                manual_.reset();
                // Runs even when the press never passed the start distance.
                if (after_) after_();
                return true;
            }
            if (systemResize_) FinishSystemResize();
            return false;
        case QEvent::Resize:
            if (systemResize_) lastResize_.start();
            return false;
        default:
            return false;
    }
}

// Waits for 300 ms without a resize event. If the last one came at 250 ms, the check at 400 sees
// 150 and asks again at 700, which sees 450 and finishes.
void TResizeManager::FinishSystemResize() {
    if (!systemResize_) return;
    if (lastResize_.isValid() && lastResize_.elapsed() < 300) {
        QTimer::singleShot(300, this, [this] { FinishSystemResize(); });
        return;
    }
    systemResize_ = false;
    lastResize_.invalidate();
    if (after_) after_();
}

// Defined here, where ManualResize is complete, as the unique_ptr needs that to delete it.
TResizeManager::~TResizeManager() = default;

}  // namespace tolvan
