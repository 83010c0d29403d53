/*
 * Shows quote lines in a small window that stays on top, one line for each key. A line passed to
 * ShowQuoteLine is split into key, value and direction, replaces or joins lines_, and Render then
 * rebuilds the whole text. The index in lines_ is therefore also the block number in the document,
 * and a mouse click is traced back through it to a row of the caller's list. Choices leave as
 * signals: a link with its row number, the phone switch, and closedBy when the detail view is
 * asked for. Size, place and opacity are read in the constructor and written back by
 * WriteSettings, at the latest from the destructor.
 */
#include "quotes/ui/simpleview.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include "base/settings.h"
#include "base/text.h"
#include "gui/keyhook.h"
#include "gui/painting.h"
#include "gui/placement.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

// Colours as BGR numbers: title RGB(78, 216, 136), shadow RGB(45, 45, 45), body 242.
constexpr int kTitle = 136 << 16 | 216 << 8 | 78;
constexpr int kShadow = 45 << 16 | 45 << 8 | 45;
constexpr int kBody = 242 << 16 | 242 << 8 | 242;
const QColor kSliderFrame(75, 109, 50);
const QColor kTextFocus(223, 254, 143);
constexpr int kBottomBar = 26;

// Takes red in the high byte, the reverse of the BGR constants above: 0xFF0000 gives red here but
// would be blue as one of those. LineStyle packs colours back in the same order.
QColor ColourOf(uint32_t rgb) {
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// The negative margin lets the handle reach 6 pixels above and below the 8-pixel groove, 20 in
// all; without it the handle would be held to the groove's height.
QString SliderStyle() {
    auto path = [](const char* name) { return ResourcePath(kPng, name); };
    return QStringLiteral(
               "QSlider::groove:horizontal { border-image: url(%1); height: 8px; }"
               "QSlider::handle:horizontal { image: url(%2); width: 12px; margin: -6px 0; }"
               "QSlider::handle:horizontal:hover { image: url(%3); }"
               "QSlider::handle:horizontal:pressed { image: url(%4); }")
        .arg(path("IMAGE_SLIDERBACK"), path("IMAGE_SLIDER"), path("IMAGE_SLIDEROVER"),
             path("IMAGE_SLIDERGRAB"));
}

}  // namespace

// The view borrows `view` and reads it again at each use, so the list must outlive the window or
// be null. A null entry in menuActions stands for a separator.
TFrmView::TFrmView(const TradeView* view, QList<QAction*> menuActions)
    : BorderlessWindow(nullptr, TitleStyle{.caption = Q(u8"종목 현재가"),
                                           .iconName = "IMAGE_STOCK",
                                           .titleColor = kTitle,
                                           .bodyColor = kBody,
                                           .shadowColor = kShadow,
                                           .maximizeButton = true}),
      view_(view),
      menuActions_(std::move(menuActions)) {
    setObjectName("TFrmView");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::Tool);
    // Closing only hides the window, so the lines and the place survive until it is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);
    // The view takes Enter and Escape from its creation to its destruction, shown or not.
    SetTakesKeys(false);
    SetResizable(true, QSize(kMinWidth, 80));

    mmText_ = new QTextEdit(this);
    mmText_->setObjectName("MmText");
    mmText_->setReadOnly(true);
    mmText_->setLineWrapMode(QTextEdit::NoWrap);
    // With both scroll bars always shown, the viewport's width does not depend on the text, which
    // keeps the width test in ShowQuoteLine steady.
    mmText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmText_->setFont(ProgramFont(12));
    // Two filters are needed: mouse events of a text edit arrive at its viewport, focus events at
    // the edit itself.
    mmText_->viewport()->installEventFilter(this);
    mmText_->installEventFilter(this);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("Slider");
    // The lower end keeps the window visible: 100 / 255 is an opacity of about 0.39.
    slider_->setRange(100, 255);
    slider_->setStyleSheet(SliderStyle());
    connect(slider_, &QSlider::valueChanged, this, [this](int v) { setWindowOpacity(v / 255.0); });

    btnMenu_ = new QToolButton(this);
    btnMenu_->setObjectName("BtnMenu");
    btnMenu_->setToolTip(Q(u8"메뉴"));
    btnMenu_->setArrowType(Qt::DownArrow);
    btnMenu_->setAutoRaise(true);
    btnMenu_->resize(18, 18);
    connect(btnMenu_, &QToolButton::clicked, this, &TFrmView::OpenMenu);

    btnHide_ = new ImageButton("IMAGE_MINIMIZE", "IMAGE_MINIMIZE_ON", this);
    btnHide_->setObjectName("BtnHide");
    btnHide_->setToolTip(Q(u8"안보이기"));
    connect(btnHide_, &QToolButton::clicked, this, &QWidget::hide);
    if (MaximizeButton()) MaximizeButton()->setToolTip(Q(u8"최대화"));

    btnDetail_ = new QPushButton(Q(u8"상세보기(&V)"), this);
    btnDetail_->setObjectName("BtnDetail");
    // A push button in a dialog reacts to Enter by default; with that off, Enter goes by the
    // conditions of the key handler below.
    btnDetail_->setAutoDefault(false);
    btnDetail_->setEnabled(false);
    connect(btnDetail_, &QPushButton::clicked, this, [this] { CloseView(true); });

    chkMobile_ = new QCheckBox(Q(u8"휴대폰 알람"), this);
    chkMobile_->setObjectName("ChkMobile");
    chkMobile_->setChecked(Account().pushOn);
    // `clicked` comes from the user alone, so the setChecked above neither writes the setting nor
    // emits the signal.
    connect(chkMobile_, &QCheckBox::clicked, this, [this](bool on) {
        Account().pushOn = on;
        emit phoneSwitchChanged(on);
    });
    chkSound_ = new QCheckBox(Q(u8"소리"), this);
    chkSound_->setObjectName("ChkSound");
    chkSound_->setChecked(Settings().soundOn);
    connect(chkSound_, &QCheckBox::clicked, this, [](bool on) { Settings().soundOn = on; });

    linkMenu_ = new QMenu(this);
    linkMenu_->setObjectName("LinkMenu");
    // Disclosure search, news, board, company: the owner opens them in the view's slots.
    const QString linkCaptions[] = {Q(u8"공시(&A)"), Q(u8"뉴스(&N)"), Q(u8"토론(&D)"),
                                    Q(u8"회사(&F)")};
    for (int link = 0; link < 4; ++link)
        connect(linkMenu_->addAction(linkCaptions[link]), &QAction::triggered, this, [this, link] {
            // The choice comes later than the click that set clickedRow_, and the list may have
            // shrunk since, so the row is checked against its present size.
            if (view_ && clickedRow_ >= 0 && clickedRow_ < int(view_->size()))
                emit rowLinkRequested(link, clickedRow_);
        });

    // Settings: size, place (-1 = the default corner) and opacity.
    const int w = std::max(kMinWidth, ReadIntSetting(setting::kSimpleW));
    const int h = std::max(80, ReadIntSetting(setting::kSimpleH));
    resize(w, h);
    // The place is stored as "left|top": "1200|640" gives 1200 and 640, while "1200" without a bar
    // gives left 1200 and top -1. A part that does not parse also becomes -1.
    const std::string pos = ReadSetting(setting::kSimplePos);
    const auto bar = pos.find('|');
    const int left = ParseInt32(pos.substr(0, bar)).value_or(-1);
    const int top = bar == std::string::npos ? -1 : ParseInt32(pos.substr(bar + 1)).value_or(-1);
    // The default corner is above the desktop's panels; a stored size or place that the
    // screen cannot hold (a screen changed, a line once too wide) is brought inside it.
    const QRect area = AvailableArea(this);
    // right() is the last pixel inside the area, hence the + 1: with pixels 0 to 1919 and a width
    // of 300 the window starts at 1620 and ends at 1919.
    setGeometry(KeptInside(QRect(left == -1 ? area.right() + 1 - w : left,
                                 top == -1 ? area.bottom() + 1 - h : top, w, h),
                           area));
    SetOpacity(ReadIntSetting(setting::kSimpleGrade));

    PushKeyHandler(this, [this](QKeyEvent* e) {
        // An open dialog or menu keeps its own Enter and Escape; otherwise Escape would hide this
        // window instead of closing the menu.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        if (e->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && btnDetail_->isEnabled()) {
            CloseView(true);
            return true;
        }
        return false;
    });
    // Arrange uses every child widget, so it can run only once they all exist.
    Arrange();
}

// The child widgets are still alive in this body, so the slider's value can be read here.
TFrmView::~TFrmView() {
    if (!settingsWritten_) WriteSettings();
}

// The flag is set before the writes, so even after a failure the destructor does not try again.
bool TFrmView::WriteSettings() {
    settingsWritten_ = true;
    bool ok = WriteIntSetting(setting::kSimpleW, width());
    // The write stands before `&& ok` so that it runs even when an earlier one failed.
    ok = WriteIntSetting(setting::kSimpleH, height()) && ok;
    ok = WriteIntSetting(setting::kSimpleGrade, slider_->value()) && ok;
    ok = WriteSetting(setting::kSimplePos, std::to_string(x()) + "|" + std::to_string(y())) && ok;
    return ok;
}

int TFrmView::Opacity() const {
    return slider_->value();
}

void TFrmView::SetOpacity(int grade) {
    slider_->setValue(std::clamp(grade, 100, 255));
    // Setting the slider to the value it already has emits nothing, as with a stored 100 right
    // after setRange, so the opacity is also set directly.
    setWindowOpacity(slider_->value() / 255.0);
}

void TFrmView::Arrange() {
    const int w = width(), h = height();
    slider_->setGeometry(137, 6, 139, 19);
    // Between the caption and the slider: the title buttons take the right end.
    btnMenu_->move(114, 8);
    btnHide_->move(w - 47, 9);
    // At a height of 200 the text gets 200 - 32 - 26 - 2 = 140 pixels; at the minimum height of 80
    // exactly 20 remain.
    mmText_->setGeometry(4, 32, w - 8, std::max(20, h - 32 - kBottomBar - 2));
    const int bottom = h - kBottomBar;
    // The boxes are placed from the right edge leftwards, each by its own width, so both must have
    // their final size first.
    chkSound_->adjustSize();
    chkMobile_->adjustSize();
    chkSound_->move(w - 6 - chkSound_->width(), bottom + 4);
    chkMobile_->move(chkSound_->x() - 4 - chkMobile_->width(), bottom + 4);
    // Centred, unless the two boxes need the room.
    const int detailW = std::max(90, btnDetail_->sizeHint().width());
    // With a width of 300, a 90-pixel button and the phone box at 170, the centre would be 105,
    // but min picks 170 - 6 - 90 = 74. The left edge never goes below 4.
    btnDetail_->setGeometry(std::max(4, std::min((w - detailW) / 2, chkMobile_->x() - 6 - detailW)),
                            bottom + 2, detailW, 22);
}

void TFrmView::resizeEvent(QResizeEvent* e) {
    BorderlessWindow::resizeEvent(e);
    Arrange();
}

void TFrmView::paintEvent(QPaintEvent* e) {
    BorderlessWindow::paintEvent(e);
    QPainter p(this);
    p.setPen(kSliderFrame);
    // The outline covers 145 by 25 pixels, since drawRect adds the pen's pixel, and leaves 3
    // pixels around the slider placed in Arrange; move the two together.
    p.drawRect(134, 3, 145 - 1, 25 - 1);
}

void TFrmView::changeEvent(QEvent* e) {
    BorderlessWindow::changeEvent(e);
    // Following the window's state rather than the button also covers a change made by double
    // click or by the desktop.
    if (e->type() == QEvent::WindowStateChange && MaximizeButton())
        MaximizeButton()->setToolTip(isMaximized() ? Q(u8"원래 화면크기로") : Q(u8"최대화"));
}

void TFrmView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->position().y() < 22) {
        ToggleMaximized();
        return;
    }
    BorderlessWindow::mouseDoubleClickEvent(e);
}

bool TFrmView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mmText_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        QPalette p = mmText_->palette();
        p.setColor(QPalette::Base,
                   event->type() == QEvent::FocusIn ? kTextFocus : QColor(Qt::white));
        mmText_->setPalette(p);
    }
    if (watched == mmText_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        const int line = mmText_->cursorForPosition(m->position().toPoint()).blockNumber();
        // An empty document still has block 0, so the line number is checked against lines_ too.
        if (line >= 0 && line < int(lines_.size()) &&
            !mmText_->document()->findBlockByNumber(line).text().trimmed().isEmpty())
            OpenLinkMenu(m->globalPosition().toPoint(), line);
    }
    // The filter only looks on: the event goes on to the base class, so selecting and scrolling
    // still work.
    return BorderlessWindow::eventFilter(watched, event);
}

void TFrmView::ShowQuoteLine(const std::string& line) {
    QuoteLineParts parts = ParseQuoteLine(line);
    std::vector<std::string> keys;
    keys.reserve(lines_.size());
    for (const auto& l : lines_) keys.push_back(l.Text());
    // A known key is replaced where it stands and a new one goes to the end, so existing lines
    // keep their numbers.
    const int at = FindQuoteLine(keys, parts.key);
    if (at < 0)
        lines_.push_back(parts);
    else
        lines_[at] = parts;
    Render();
    // A line wider than the text field widens the window, kept at the screen's right edge.
    QFontMetrics fm(mmText_->font());
    const int textWidth = fm.horizontalAdvance(FromCp949(parts.Text()));
    if (textWidth > mmText_->viewport()->width()) {
        // Never wider than the screen, whatever the line holds.
        const QRect area = AvailableArea(this);
        // A text 400 pixels wide asks for 433; on an area ending at pixel 1919 the window then
        // starts at 1487.
        const int w = textWidth + 33;
        setGeometry(KeptInside(QRect(area.right() + 1 - w, y(), w, height()), area));
    }
}

void TFrmView::Render() {
    const int scroll = mmText_->verticalScrollBar()->value();
    mmText_->clear();
    QTextCursor c(mmText_->document());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // A cleared document already holds one empty block, which the first line uses. A block
        // inserted for it too would put every line number off by one.
        if (i > 0) c.insertBlock();
        QTextCharFormat key;
        key.setForeground(Qt::black);
        key.setFontWeight(QFont::Normal);
        c.insertText(FromCp949(lines_[i].key) + ' ', key);
        const QuoteValueStyle style = StyleOfDirection(lines_[i].direction);
        QTextCharFormat value;
        value.setForeground(ColourOf(style.rgb));
        value.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
        // The value goes in last, which LineStyle relies on. If both formats are equal Qt may join
        // the two pieces, and the last fragment still has the right style.
        c.insertText(FromCp949(lines_[i].value), value);
    }
    mmText_->verticalScrollBar()->setValue(scroll);
    mmText_->moveCursor(QTextCursor::End);
    mmText_->viewport()->update();
}

void TFrmView::ClearText() {
    // Both must go: lines left here would return with the next Render.
    lines_.clear();
    mmText_->clear();
}

QStringList TFrmView::LineTexts() const {
    QStringList out;
    // Without lines the document still has its one empty block, which must not be returned as a
    // line.
    for (QTextBlock b = mmText_->document()->begin(); b.isValid(); b = b.next())
        if (!lines_.empty()) out << b.text();
    return out;
}

// Reads the style back from the document, so it tells what is displayed; a line that does not
// exist gives the default style.
QuoteValueStyle TFrmView::LineStyle(int i) const {
    QTextBlock b = mmText_->document()->findBlockByNumber(i);
    QuoteValueStyle style;
    if (!b.isValid()) return style;
    // The value is the block's last fragment.
    QTextCharFormat last;
    for (auto it = b.begin(); !it.atEnd(); ++it) last = it.fragment().charFormat();
    const QColor c = last.foreground().color();
    style.rgb = uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
    style.bold = last.fontWeight() >= QFont::Bold;
    return style;
}

// Rebuilds each row's key as name(code), such as "ABC(000010)", and compares it with the line's.
// Gives -1 without a list, for a line out of range, or when no row matches any more.
int TFrmView::RowOfLine(int line) const {
    if (!view_ || line < 0 || line >= int(lines_.size())) return -1;
    // Rows of one code share a line: the line stands for the first row with its key.
    for (std::size_t r = 0; r < view_->size(); ++r) {
        const TradeRow* row = (*view_)[r];
        if (row->stock && row->stock->name + "(" + row->stock->code + ")" == lines_[line].key)
            return int(r);
    }
    return -1;
}

void TFrmView::OpenLinkMenu(const QPoint& globalPos, int line) {
    // popup returns at once, so the row is kept in a member for the menu's actions; -1 makes them
    // do nothing.
    clickedRow_ = RowOfLine(line);
    if (clickedRow_ < 0) return;
    linkMenu_->popup(globalPos);
}

// The menu is built anew at each opening, so texts, checks and enabled states are those of the
// source actions at that moment.
void TFrmView::OpenMenu() {
    QMenu menu(this);
    for (QAction* source : menuActions_) {
        if (!source) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(source->text());
        a->setEnabled(source->isEnabled());
        a->setObjectName(source->objectName());
        a->setCheckable(source->isCheckable());
        a->setChecked(source->isChecked());
        const bool opens = source->objectName() == QLatin1String("MenuOpen");
        // The source is held weakly: if it is destroyed while the menu is open, the choice does
        // nothing.
        connect(a, &QAction::triggered, this, [this, source = QPointer<QAction>(source), opens] {
            if (opens) hide();
            if (source) source->trigger();
        });
    }
    menu.exec(QCursor::pos());
}

// Availability and lock are kept apart and combined in both setters, so unlocking does not enable
// a button that has no detail to show. The Enter key follows, as its handler asks the button.
void TFrmView::SetDetailAvailable(bool available) {
    detailAvailable_ = available;
    btnDetail_->setEnabled(detailAvailable_ && !locked_);
}

void TFrmView::SetLocked(bool locked) {
    locked_ = locked;
    btnDetail_->setEnabled(detailAvailable_ && !locked_);
}

// Locked or not, the bottom-right corner of the available area: the lock's cover spans
// that area (the desktop's panels stay usable), and the view stays above the cover.
void TFrmView::PlaceSimpleView(bool locked) {
    SetLocked(locked);
    const QRect area = AvailableArea(this);
    setGeometry(KeptInside(
        QRect(area.right() + 1 - width(), area.bottom() + 1 - height(), width(), height()), area));
    if (isVisible()) raise();
}

void TFrmView::showEvent(QShowEvent* e) {
    BorderlessWindow::showEvent(e);
    // The available area may have changed while the window was hidden. A maximized or full-screen
    // window is left to the desktop.
    if (!isMaximized() && !isFullScreen()) KeepInsideAvailableArea(this);
}

void TFrmView::CloseView(bool detail) {
    if (closing_) return;
    // Set before the hide and the signal, so a second Enter or click while the receiver is at work
    // cannot emit closedBy again.
    closing_ = true;
    hide();
    emit closedBy(detail);
}

}  // namespace tolvan
