/*
 * Shows alert popups and modal notices in one window class, keeps the popups in a ring of slots,
 * and animates the tray icon while work is running. ShowAlert() creates a popup, lets a layout
 * call size it and start its timer, places it and slides it in. Button, keys and timer all end in
 * Finish(), which emits childClosed with slot and tag; the popup then stays in its slot until
 * DestroySlot(), Clear() or a later alert removes it. Sound and desktop notifications go through
 * process-wide objects, so one popup can silence the sound of another.
 */
#include "gui/hi.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QWindow>

#include "base/settings.h"
#include "base/text.h"
#include "gui/desktop_notify.h"
#include "gui/dialogs.h"
#include "gui/painting.h"
#include "gui/placement.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/sound.h"
#include "quotes/poll_rules.h"

namespace tolvan {

namespace {

// Both forms leave the panel the same height: 168 - 37 - 49 = 82 plain and 198 - 67 - 49 = 82 with
// the chooser.
constexpr int kWidth = 300;
constexpr int kHeight = 168;
constexpr int kChooserHeight = 198;
constexpr int kPanelTop = 37;
constexpr int kChooserPanelTop = 67;
constexpr int kPanelBelow = 49;  // from the panel's bottom to the window's bottom
constexpr int kLabelTop = 36;    // of LblMent inside the panel
constexpr int kLineStep = 20;
constexpr int kButtonWidth = 75;
constexpr int kChooserWidth = 130;

// Milliseconds, shared by all popups; a change applies to timers started afterwards.
int autoCloseDelay = 60000;

TitleStyle HiStyle() {
    TitleStyle style;
    style.caption = QStringLiteral("Tolvan - 알림");
    style.iconName = "IMAGE_BELL";
    style.titleColor = 136 * 65536 + 216 * 256 + 78;  // RGB(78, 216, 136)
    style.bodyColor = 15921906;
    style.shadowColor = 2960685;
    return style;
}

// Bytes of the line in the program's code page: the measure of "longest".
size_t ByteLength(const QString& line) {
    return FromUtf8(line.toStdString()).size();
}

}  // namespace

// A label whose text is drawn twice, a light shadow first and the text over it.
class ShadowLabel : public QLabel {
public:
    explicit ShadowLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setFont(ProgramFont(12, true));
    }
    // The shadow changes the size hint, so the layout has to hear of it as well as the painting.
    void SetShadow(bool on) {
        shadow_ = on;
        updateGeometry();
        update();
    }
    // One pixel more each way holds the shadow, which is drawn shifted by (1, 1).
    QSize sizeHint() const override {
        QSize s = fontMetrics().size(0, text());
        return shadow_ ? s + QSize(1, 1) : s;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        QRect r = rect();
        if (shadow_) {
            p.setPen(QColor(205, 205, 205));
            p.drawText(r.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, text());
        }
        p.setPen(QColor(48, 48, 48));
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text());
    }

private:
    bool shadow_ = true;
};

// No Qt parent: a window-modal dialog blocks its parent's transient children, and a
// popup must stay usable (and closable) whatever dialog is open.
TFrmHi::TFrmHi(QWidget* owner) : BorderlessWindow(nullptr, HiStyle()), owner_(owner) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(kWidth, kHeight);
    if (CloseButton()) CloseButton()->setToolTip(QStringLiteral("닫기"));

    pnlMain_ = new QWidget(this);
    pnlMain_->setObjectName(QStringLiteral("PnlMain"));
    imgNotify_ = new QLabel(pnlMain_);
    imgNotify_->setObjectName(QStringLiteral("ImgNotify"));
    imgNotify_->setFixedSize(40, 24);
    imgNotify_->setAlignment(Qt::AlignCenter);
    cheer_ = new AnimatedPicture(this);
    // An alert matters more than its picture: if that cannot be loaded, the popup is built all the
    // same.
    try {
        LoadResourceItem(kGif, "IMAGE_CHEER", *cheer_);
    } catch (const ResourceError&) {
    }
    imgNotify_->setPixmap(cheer_->CurrentPixmap());
    connect(cheer_, &AnimatedPicture::frameChanged, imgNotify_,
            [this] { imgNotify_->setPixmap(cheer_->CurrentPixmap()); });

    auto* label = new ShadowLabel(pnlMain_);
    lblMent_ = label;
    lblMent_->setObjectName(QStringLiteral("LblMent"));

    btnOk_ = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnOk_->setObjectName(QStringLiteral("BtnOk"));
    btnOk_->setToolTip(QStringLiteral("닫기"));
    btnOk_->setIcon(QIcon(ResourcePixmap("IMAGE_OK")));
    btnOk_->setFixedSize(kButtonWidth, 25);
    connect(btnOk_, &QPushButton::clicked, this, [this] { Confirm(); });

    cbSite_ = new QComboBox(this);
    cbSite_->setObjectName(QStringLiteral("CbSite"));
    cbSite_->setFixedWidth(kChooserWidth);
    cbSite_->hide();

    tmrOff_.setSingleShot(true);
    // Running out of time counts as dismissing, not confirming, so the signal carries tag 0.
    connect(&tmrOff_, &QTimer::timeout, this, [this] { CloseAlert(); });
    Arrange();
}

void TFrmHi::SetAutoCloseDelay(int ms) {
    autoCloseDelay = ms > 0 ? ms : 60000;
}

void TFrmHi::LayoutText(const QString& text, bool closesByItself, bool chooser,
                        const QStringList& brokers, int brokerIndex) {
    // The chooser takes 30 pixels above the panel, and the window grows by the same 30.
    if (chooser) {
        resize(width(), kChooserHeight);
        panelTop_ = kChooserPanelTop;
        cbSite_->clear();
        cbSite_->addItems(brokers);
        // MoveIndex remembers the firm last chosen here; -1 follows the main window.
        int index = ReadIntSetting(setting::kMoveIndex);
        cbSite_->setCurrentIndex(index == -1 ? brokerIndex : index);
        cbSite_->show();
        RepaintTitle();
    }
    lblMent_->setText(text);
    SizeToLabel(250, 50);
    if (closesByItself) tmrOff_.start(autoCloseDelay);
    Arrange();
}

// Lays the text out as one label per line. lblMent_ serves twice: first it holds the longest line
// to find the window's width, then the first line for display. The other lines get labels of their
// own in lineLabels_.
void TFrmHi::LayoutLines(const QStringList& lines, bool closesByItself) {
    panelTop_ = kPanelTop;
    cbSite_->hide();
    // Labels of an earlier layout go first, or they would stay on the panel beneath the new ones.
    qDeleteAll(lineLabels_);
    lineLabels_.clear();

    // The longest line by bytes (the first of equal ones) sets the width.
    QString longest = lines.isEmpty() ? QString() : lines.first();
    size_t longestBytes = ByteLength(longest);
    for (const QString& line : lines) {
        size_t n = ByteLength(line);
        if (n > longestBytes) {
            longest = line;
            longestBytes = n;
        }
    }
    lblMent_->setText(longest);
    SizeToLabel(250, 50);
    if (closesByItself) tmrOff_.start(autoCloseDelay);
    lblMent_->setText(lines.isEmpty() ? QString() : lines.first());
    lblMent_->adjustSize();

    // Each further line adds a step: three lines make a window of 168 high 168 + 2 * 20 = 208.
    if (lines.size() > 1) resize(width(), height() + kLineStep * (lines.size() - 1));
    for (int i = 1; i < lines.size(); ++i) {
        QLabel* line;
        // A line with a bracket is set bold with a shadow, and Arrange() centres it; others are
        // plain and start at the left.
        if (lines[i].contains(QLatin1Char('['))) {
            line = new ShadowLabel(pnlMain_);
        } else {
            line = new QLabel(pnlMain_);
            line->setTextFormat(Qt::PlainText);
            line->setFont(ProgramFont(12));
        }
        line->setText(lines[i]);
        line->adjustSize();
        // A child created after its parent is visible stays hidden until shown.
        line->show();
        lineLabels_.append(line);
    }
    Arrange();
}

// Turns the popup into a plain notice: no shadow, no chooser, no closing by itself, and slot -1,
// as it belongs to no alert slot. The cast holds because the constructor makes lblMent_ a
// ShadowLabel.
void TFrmHi::SetNoticeForm(const QString& text) {
    static_cast<ShadowLabel*>(lblMent_)->SetShadow(false);
    panelTop_ = kPanelTop;
    cbSite_->hide();
    tmrOff_.stop();
    slot_ = -1;
    lblMent_->setText(text);
    SizeToLabel(275, 68);
    Arrange();
}

QStringList TFrmHi::LineTexts() const {
    QStringList texts{lblMent_->text()};
    for (const QLabel* line : lineLabels_) texts << line->text();
    return texts;
}

bool TFrmHi::AutoCloses() const {
    return tmrOff_.isActive();
}

bool TFrmHi::ChooserShown() const {
    // Asks whether the chooser was hidden explicitly, so the answer is right even before the
    // window is on screen.
    return !cbSite_->isHidden();
}

int TFrmHi::ChooserIndex() const {
    return cbSite_->currentIndex();
}

// Move the window to its final place before this call: showEvent() takes the position it finds as
// the end of the slide.
void TFrmHi::SlideIn() {
    slidePending_ = true;
    show();
}

int TFrmHi::SlideInModal() {
    slidePending_ = true;
    // A window of its own: the window manager may leave the focus on the owner, which the
    // notice blocks, and then Enter and Escape would reach nobody.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
    return exec();
}

bool TFrmHi::event(QEvent* e) {
    // Qt sends this event when a modal window starts to block this one.
    if (e->type() == QEvent::WindowBlocked) Unblock();
    return BorderlessWindow::event(e);
}

// Another window's modality never holds a popup or a notice: an application-modal window
// takes it as its own transient child (the only windows it leaves usable), and a notice
// that a window-modal one blocks through its owner lets go of the owner meanwhile. When
// that window goes, the popup's own transient parent comes back.
void TFrmHi::Unblock() {
    QWidget* blocker = QApplication::activeModalWidget();
    QWindow* own = windowHandle();
    if (!blocker || blocker == this || !own || !blocker->windowHandle()) return;
    QWindow* blocking = blocker->windowHandle();
    // A newer blocker replaces the older one, so that the older one's closing does not restore the
    // parent too early.
    disconnect(blockerGone_);
    blockerGone_ = connect(blocking, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) RestoreTransientParent();
    });
    own->setTransientParent(blocker->windowModality() == Qt::WindowModal ? nullptr : blocking);
}

// Call it before the window is shown, as a change of modality has no effect on a visible one. With
// no owner window to block, the notice blocks the whole application.
void TFrmHi::MakeModalToOwner() {
    QWindow* ownerWindow = owner_ ? owner_->window()->windowHandle() : nullptr;
    setWindowModality(ownerWindow ? Qt::WindowModal : Qt::ApplicationModal);
    if (!ownerWindow) return;
    // Asking for the id creates the native window; until then windowHandle() is null.
    winId();
    ownTransientParent_ = ownerWindow;
    windowHandle()->setTransientParent(ownerWindow);
}

void TFrmHi::RestoreTransientParent() {
    disconnect(blockerGone_);
    if (QWindow* own = windowHandle()) own->setTransientParent(ownTransientParent_);
}

void TFrmHi::showEvent(QShowEvent* e) {
    // Spontaneous shows come from the window system, such as after minimising, and must not start
    // the slide. The flag is cleared so that it runs once per request.
    if (slidePending_ && !e->spontaneous()) {
        slidePending_ = false;
        slideTarget_ = pos();
        auto* slide = new QPropertyAnimation(this, "pos", this);
        slide->setDuration(200);
        slide->setStartValue(slideTarget_ - QPoint(0, height()));
        slide->setEndValue(slideTarget_);
        // Moved up before the first paint, or the popup would flash at its target. With a height
        // of 168 and a target y of 300 it starts at 132.
        move(slideTarget_ - QPoint(0, height()));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    BorderlessWindow::showEvent(e);
}

// QDialog calls accept() and reject() for Enter, Escape and closing the window; sending them on
// makes these ways stop the sound and report like the button.
void TFrmHi::accept() {
    Confirm();
}

void TFrmHi::reject() {
    CloseAlert();
}

void TFrmHi::Confirm() {
    if (finished_) return;
    if (ChooserShown()) {
        int index = cbSite_->currentIndex();
        // A failed save is told to the user but does not hold up the rest: the firm's site still
        // opens and the popup closes.
        if (!WriteIntSetting(setting::kMoveIndex, index))
            WarnBox(owner_, Q(u8"설정을 저장하지 못했습니다."));
        if (brokerOpener_ && index >= 0) brokerOpener_(index);
    }
    // Finish() derives the dialog's result from this, so it has to be set first.
    confirmed_ = true;
    Finish(tag_);
}

void TFrmHi::CloseAlert() {
    if (finished_) return;
    Finish(0);
}

// The common end of a popup. The finished mark comes first, so that a late click or timer returns
// at once. The signal comes last, when Finished() already holds and a receiver may call
// DestroySlot().
void TFrmHi::Finish(int tag) {
    finished_ = true;
    SoundPlayer::Instance().Stop();
    tmrOff_.stop();
    QDialog::done(confirmed_ ? QDialog::Accepted : QDialog::Rejected);
    emit childClosed(slot_, tag);
}

// The height stays as it is. With limit 250 and extra 50, a label 320 wide makes the window 370;
// one of 250 or less leaves the width alone.
void TFrmHi::SizeToLabel(int widthLimit, int extra) {
    lblMent_->adjustSize();
    if (lblMent_->width() > widthLimit) resize(lblMent_->width() + extra, height());
}

void TFrmHi::Centre(QWidget* w, int panelWidth) {
    w->move((panelWidth - w->width()) / 2, w->y());
}

// Places the children from the window's present size and texts, so it has to follow every change
// of either. It never resizes the window itself.
void TFrmHi::Arrange() {
    int w = width(), h = height();
    int panelWidth = w - 20;
    pnlMain_->setGeometry(10, panelTop_, panelWidth, std::max(0, h - panelTop_ - kPanelBelow));
    imgNotify_->move((panelWidth - 40) / 2, 6);
    lblMent_->adjustSize();
    lblMent_->move(0, kLabelTop);
    Centre(lblMent_, panelWidth);
    for (int i = 0; i < lineLabels_.size(); ++i) {
        QLabel* line = lineLabels_[i];
        // The first line stands at 36, so the further ones come at 56, 76 and so on.
        line->move(15, lblMent_->y() + kLineStep * (i + 1));
        if (dynamic_cast<ShadowLabel*>(line)) Centre(line, panelWidth);
    }
    // The button is 25 high, which leaves 16 pixels below it.
    btnOk_->move((w - kButtonWidth) / 2, h - 41);
    cbSite_->move(w - 10 - kChooserWidth, kPanelTop);
    PlaceTitleButtons();
    RepaintTitle();
}

// The pointers are kept, not owned. targetHit is read anew at each alert, so it must point to a
// value that outlives this object.
AlertCenter::AlertCenter(QWidget* owner, BrokerChooser* brokers, const bool* targetHit,
                         QObject* parent)
    : QObject(parent), owner_(owner), brokers_(brokers), targetHit_(targetHit) {}

AlertCenter::~AlertCenter() {
    // The popups have no Qt parent to take them along.
    for (QPointer<TFrmHi>& w : windows_) {
        if (!w) continue;
        // Disconnected first, so that nothing is reported while this object is being destroyed.
        w->disconnect(this);
        delete w.data();
    }
}

TFrmHi* AlertCenter::SlotWindow(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return windows_[slot];
}

QString AlertCenter::SlotText(int slot) const {
    if (slot < 0 || slot >= kSlots) return {};
    return texts_[slot];
}

void AlertCenter::DestroySlot(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    TFrmHi* w = windows_[slot];
    // The slot may already hold a newer popup that took it over; that one stays.
    if (w && !w->Finished()) return;
    windows_[slot] = nullptr;
    texts_[slot].clear();
    // The popup may still be inside Finish(), emitting the signal that led here, so it is deleted
    // later from the event loop.
    if (w) w->deleteLater();
}

// Takes down every popup without reporting it. The alert count goes on, so the next popup takes
// the next slot and a random place rather than the middle.
void AlertCenter::Clear() {
    for (int i = 0; i < kSlots; ++i) {
        if (TFrmHi* w = windows_[i]) {
            w->disconnect(this);
            w->hide();
            w->deleteLater();
        }
        windows_[i] = nullptr;
        texts_[i].clear();
    }
}

// A repeated text only brings its open popup to the front: no sound, no new notification, and the
// count stays. Lines, when given, take precedence over the text and the chooser.
void AlertCenter::ShowAlert(const QString& text, bool closesByItself, bool chooser,
                            const QStringList& lines, const QString& sound, int tag) {
    // 1. The same alert is not shown twice at once.
    if (!text.isEmpty()) {
        for (int i = 0; i < kSlots; ++i) {
            TFrmHi* w = windows_[i];
            if (w && !w->Finished() && texts_[i] == text) {
                w->raise();
                w->activateWindow();
                return;
            }
        }
    }

    // 2. The oldest popup gives its place; it reports nothing, since the slot is reused.
    int s = alertCount_ % kSlots;
    // The count walks through the slots in turn and wraps round, so the slot it reaches holds the
    // oldest popup, if one is left there.
    if (TFrmHi* old = windows_[s]) {
        old->disconnect(this);
        old->hide();
        delete old;
    }
    windows_[s] = nullptr;
    texts_[s].clear();

    // 3, 4. The sound.
    QString soundName = Settings().soundOn ? sound : QString();
    SoundPlayer& player = SoundPlayer::Instance();
    // Cleared even when this alert brings no sound, so that nothing of the last one plays on.
    player.Stop();
    player.Clear();
    bool loaded = false;
    QString hope = SoundPath(QStringLiteral("hope.mp3"));
    // Once the target is hit, this sound replaces the alert's own, and the sound setting is not
    // asked.
    if (targetHit_ && *targetHit_ && SoundFileUsable(hope))
        loaded = player.Load(hope);
    else if (!soundName.isEmpty())
        loaded = player.Load(SoundPath(soundName));
    if (loaded) player.Play();

    // 5, 6. The popup and its layout.
    auto* w = new TFrmHi(owner_);
    w->SetTag(tag);
    QString body = text;
    if (!lines.isEmpty()) {
        // UTF-8 through the shared rule: it looks only at ASCII line ends and brackets.
        std::vector<std::string> given;
        given.reserve(lines.size());
        for (const QString& line : lines) given.push_back(line.toStdString());
        QStringList split;
        for (const std::string& line : PrepareAlertLines(given))
            split << QString::fromStdString(line);
        // Empty lines take a row in the popup but are left out of the notification.
        QStringList shown = split;
        shown.removeAll(QString());
        body = shown.join(QLatin1Char('\n'));
        w->LayoutLines(split, closesByItself);
    } else if (chooser && brokers_) {
        w->LayoutText(text, closesByItself, true, brokers_->BrokerNames(), brokers_->BrokerIndex());
    } else {
        w->LayoutText(text, closesByItself, false);
    }

    // 7. Owner and slot.
    w->SetSlot(s);
    if (brokers_) w->SetBrokerOpener([b = brokers_](int index) { b->OpenBrokerSite(index); });
    connect(w, &TFrmHi::childClosed, this, &AlertCenter::childClosed);
    windows_[s] = w;
    // Alerts made of lines store no text, so the check for duplicates never matches them.
    texts_[s] = lines.isEmpty() ? text : QString();

    // 8. The first popup of the run in the middle, the others anywhere on the screen, all
    // clear of the desktop's panels.
    QRect screen = AvailableArea(owner_);
    if (alertCount_ == 0) {
        w->move(screen.x() + (screen.width() - w->width()) / 2,
                screen.y() + (screen.height() - w->height()) / 2);
    } else {
        auto pick = [this](int n) {
            // A popup as large as the screen area or larger leaves no range to draw from and goes
            // to the left or top edge. Otherwise a width of 1920 and a popup of 300 give 0 to
            // 1619.
            if (n <= 0) return 0;
            return random_ ? random_(n) : static_cast<int>(QRandomGenerator::global()->bounded(n));
        };
        int left = pick(screen.width() - w->width());
        int top = pick(screen.height() - w->height());
        w->move(screen.x() + left, screen.y() + top);
    }

    // 9.
    w->SlideIn();
    // The same text on the desktop's notifications, for as long as the popup stays.
    DesktopNotifier::Instance().Alert(body, closesByItself ? 60000 : 0);
    // Raised after placing, since a count of 0 marks the first popup.
    alertCount_ += 1;
    RaiseBoxesAbovePopups();
}

BusyIndicator::BusyIndicator(QSystemTrayIcon* tray, QIcon normal, QList<QIcon> busy,
                             QObject* parent)
    : QObject(parent), tray_(tray), normal_(std::move(normal)), busy_(std::move(busy)) {
    timer_.setInterval(400);
    connect(&timer_, &QTimer::timeout, this, [this] { NextPicture(); });
    balloonTimer_.setSingleShot(true);
    connect(&balloonTimer_, &QTimer::timeout, this, [this] {
        // Work may have ended while the balloon was waiting; it is then dropped.
        if (IsBusy()) ShowBusyBalloon(pendingBalloon_);
    });
}

// Spaces the balloons of a busy run. One that comes too early waits for the rest of the interval,
// and a newer text replaces it without restarting the wait, so the latest text is what appears.
void BusyIndicator::ShowBusyBalloon(const QString& text) {
    if (lastBalloon_.isValid() && lastBalloon_.elapsed() < kBalloonSpacingMs) {
        pendingBalloon_ = text;
        if (!balloonTimer_.isActive())
            balloonTimer_.start(int(kBalloonSpacingMs - lastBalloon_.elapsed()));
        return;
    }
    lastBalloon_.start();
    DesktopNotifier::Instance().Balloon(tray_, QStringLiteral("Tolvan"), text,
                                        QSystemTrayIcon::Information, 10000);
}

void BusyIndicator::NextPicture() {
    // Also keeps the modulo below from dividing by zero. Three pictures run 0, 1, 2, 0.
    if (busy_.isEmpty()) return;
    frame_ = (frame_ + 1) % busy_.size();
    if (tray_) tray_->setIcon(busy_[frame_]);
}

void BusyIndicator::SetBusy(bool busy, const QString& text, bool stopSound) {
    if (busy) {
        // Repeated busy calls leave the animation running instead of jumping back to its first
        // picture.
        if (!timer_.isActive()) {
            frame_ = 0;
            if (tray_ && !busy_.isEmpty()) tray_->setIcon(busy_[0]);
            timer_.start();
        }
        if (!text.isEmpty()) {
            balloonShown_ = true;
            ShowBusyBalloon(text);
        }
        return;
    }
    // A waiting balloon must not appear after the end, and forgetting the last one lets the next
    // run show its first balloon at once.
    balloonTimer_.stop();
    lastBalloon_.invalidate();
    if (progressCloser_) progressCloser_();
    if (stopSound) {
        SoundPlayer::Instance().Stop();
        SoundPlayer::Instance().Clear();
    }
    timer_.stop();
    if (tray_) tray_->setIcon(normal_);
    // The closing text is shown only if the run had a balloon of its own; with no text that
    // balloon is taken down.
    if (balloonShown_) {
        balloonShown_ = false;
        if (!text.isEmpty()) {
            DesktopNotifier::Instance().Balloon(tray_, QStringLiteral("Tolvan"), text,
                                                QSystemTrayIcon::Information, 10000);
        } else {
            HideBalloon();
        }
    }
}

void BusyIndicator::HideBalloon() {
    balloonShown_ = false;
    DesktopNotifier::Instance().HideBalloon(tray_);
}

void ShowNotice(QWidget* owner, const QString& text) {
    TFrmHi notice(owner);
    notice.SetNoticeForm(text);
    notice.MakeModalToOwner();
    KeepAbovePopups(&notice);
    QRect area = owner ? owner->window()->geometry() : AvailableArea(owner);
    // Centred over the owner's window, then pushed back inside the screen area if that window
    // reaches beyond it. The form has to be laid out by now, as its size enters here.
    notice.move(KeptInside(QRect(area.x() + (area.width() - notice.width()) / 2,
                                 area.y() + (area.height() - notice.height()) / 2, notice.width(),
                                 notice.height()),
                           AvailableArea(owner))
                    .topLeft());
    // Returns once the notice is closed, so the window can live on the stack.
    notice.SlideInModal();
}

}  // namespace tolvan
