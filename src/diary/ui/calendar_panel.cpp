/*
 * Draws a month calendar with clickable day cells, a small year or month chooser laid over it and
 * a text box that sums up the clicked day. Arrow buttons, cell clicks and chooser picks all end in
 * ShowDate, which announces the date, rebuilds month_ and the background picture when the month
 * differs or the caller forces it, and then selects the date's cell. The day grid keeps no
 * calendar state: it paints from the panel's month_, selected_ and hover_ and hands mouse events
 * back. In ShowDate, colours_ must be set before the picture is painted, and month_ must be built
 * before SelectDate looks up a cell.
 */
#include "diary/ui/calendar_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include "base/datetime.h"
#include "base/format.h"
#include "gui/painting.h"
#include "gui/program_now.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "schedule/lunar.h"
#include "schedule/ui/schedule.h"

namespace tolvan {

namespace {

// The grid spans 14 + 7 * 70 = 504 of the 519 pixels across and ends at 53 + 6 * 48 = 341, just
// above the summary frame at 345. The fill sizes in DiaryDayGrid::paintEvent are written for 70 by
// 48 cells, so a new cell size has to be carried there too.
constexpr int kWidth = 519;
constexpr int kHeight = 424;
constexpr int kCellW = 70;
constexpr int kCellH = 48;
constexpr int kGridX = 14;
constexpr int kGridY = 53;
constexpr int kPickerW = 50;
constexpr int kPickerH = 26;

// Passed to DrawCategoryIcon in the same argument as a schedule entry's category, so these numbers
// share one range with the categories.
constexpr int kTradeIcon = 98;
constexpr int kDiaryIcon = 99;

// These are click areas only. PaintCalendarPicture draws the year and month texts with rectangles
// of its own, so moving one means moving the other. A QRect made from two points includes both
// corners: 40 to 80 is 41 pixels wide.
const QRect kYearLabel(QPoint(40, 18), QPoint(80, 33));
const QRect kMonthLabel(QPoint(155, 18), QPoint(180, 33));

const QColor kNavy(0, 0, 128);

// The five buttons' pictures: one or two triangles pointing left or right, or a dot.
QPixmap ButtonPicture(int direction, int triangles) {
    QPixmap pic(16, 15);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(112, 112, 112));
    if (direction == 0) {
        p.drawEllipse(QRectF(4.5, 4, 7, 7));
        return pic;
    }
    const double w = 5, h = 8, top = 3.5;
    // Two triangles run from 3 to 13 and a single one from 5.5 to 10.5, so both pictures are
    // centred on 8 in the 16 pixel width.
    double x = triangles == 2 ? 3 : 5.5;
    for (int i = 0; i < triangles; ++i, x += w) {
        QPainterPath path;
        if (direction < 0) {
            path.moveTo(x + w, top);
            path.lineTo(x, top + h / 2);
            path.lineTo(x + w, top + h);
        } else {
            path.moveTo(x, top);
            path.lineTo(x + w, top + h / 2);
            path.lineTo(x, top + h);
        }
        path.closeSubpath();
        p.drawPath(path);
    }
    return pic;
}

QToolButton* PictureButton(QWidget* parent, const char* name, const QString& hint, int x,
                           int direction, int triangles) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // A click leaves the keyboard focus where it was. With focus, the button would also be clicked
    // by Enter, since TFrmDiary::HandleKey clicks whichever button is focused.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(QIcon(ButtonPicture(direction, triangles)));
    b->setIconSize(QSize(16, 15));
    b->setGeometry(x, 19, 16, 15);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// ---- SgDate: the 42 day cells ----

class DiaryDayGrid : public QWidget {
public:
    explicit DiaryDayGrid(DiaryCalendarPanel* owner) : QWidget(owner), owner_(owner) {
        setObjectName("SgDate");
        setGeometry(kGridX, kGridY, 7 * kCellW, 6 * kCellH);
        setMouseTracking(true);
    }
    // Gives the cell index, row by row, or -1 outside. The point (150, 100) is row 100 / 48 = 2
    // and column 150 / 70 = 2, so cell 2 * 7 + 2 = 16. The bounds check comes first because
    // integer division rounds towards zero: x = -10 would otherwise count as column 0, and such
    // points do arrive while a pressed button is dragged outside.
    int CellAt(QPoint p) const {
        if (!rect().contains(p)) return -1;
        return p.y() / kCellH * 7 + p.x() / kCellW;
    }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && CellAt(e->pos()) >= 0)
            owner_->CellClick(CellAt(e->pos()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int cell = CellAt(e->pos());
        if (cell != owner_->HoverCell()) owner_->CellHover(cell);
    }
    void leaveEvent(QEvent*) override { owner_->CellHover(-1); }

private:
    DiaryCalendarPanel* owner_;
};

// Paints from the panel's cached month, so nothing here reads the trade book. Cells outside the
// event's region are skipped, which keeps the one-cell updates of SelectDate and CellHover cheap.
void DiaryDayGrid::paintEvent(QPaintEvent* e) {
    const CalendarMonth& m = owner_->month_;
    const ScheduleStore& schedule = owner_->schedule_;
    QPainter p(this);
    p.fillRect(rect(), BgrColor(kCellFrameColour));
    const QFont normal = ProgramFont(12);
    const QFont bold = ProgramFont(12, true);
    for (int i = 0; i < kCalendarCells; ++i) {
        const QRect r = owner_->CellRect(i);
        if (!e->rect().intersects(r)) continue;
        const int column = i % 7;
        const bool inMonth = m.layout.InShownMonth(i);
        const bool selected = i == owner_->selected_ || i == owner_->hover_;
        const bool today = i == m.layout.todayCell;
        const std::string& marks = m.schedule.cellMarks[i];
        const SlotLook look = LookOfSlot(schedule, marks);
        const QColor back = BgrColor(CellBackground(look, selected, today));
        // The frame colour filled above shows through as the grid lines. A cell leaves its first
        // pixel row and column uncovered, and its neighbour's line closes the other side. The last
        // column and the last row (cells 35 to 41) have no such neighbour, so they are filled one
        // pixel less to leave a closing line.
        p.fillRect(r.left() + 1, r.top() + 1, column == 6 ? 68 : 69, i >= 35 ? 46 : 47, back);

        const int day = m.layout.DayNumber(i);
        const DayNumberLook number = DayNumberLookOf(column, inMonth, selected, today);
        p.setFont(number.bold ? bold : normal);
        p.setPen(BgrColor(number.colour));
        p.drawText(QRect(r.left() + (day >= 10 ? 2 : 6), r.top() + 2, 20, 18),
                   Qt::AlignLeft | Qt::AlignTop, QString::number(day));

        // The icon operation is told that the selected and today's cell are highlighted.
        const bool highlighted = selected || today;
        // Icons line up from the left in steps of 18: trade, then schedule, then diary. A missing
        // icon takes no room, so a day with only a trade and a diary entry has them at 18 and 36.
        int x = r.left() + 18;
        auto put = [&](const QImage& icon) {
            if (icon.isNull()) return;
            p.drawImage(x, r.top() + 2, icon);
            x += 18;
        };
        if (!m.trades[i].empty()) put(DrawCategoryIcon(back, kTradeIcon, highlighted));
        switch (look.kind) {
            case SlotKind::Several:
                put(DrawMarkIcons(schedule, back, marks, highlighted));
                break;
            case SlotKind::Holiday:
            case SlotKind::Entry:
                put(DrawCategoryIcon(back, look.category, highlighted));
                break;
            case SlotKind::Empty:
            case SlotKind::MissingEntry:
                break;
        }
        if (m.diary[i]) put(DrawCategoryIcon(back, kDiaryIcon, highlighted));
    }
}

// ---- HgDate: the year and month picker ----

class DiaryDatePicker : public QWidget {
public:
    explicit DiaryDatePicker(DiaryCalendarPanel* owner) : QWidget(owner), owner_(owner) {
        setObjectName("HgDate");
        setFixedSize(4 * kPickerW, 3 * kPickerH);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        // An explicitly hidden child stays hidden when its parent is shown; otherwise the picker
        // would appear together with the panel.
        hide();
    }
    // Reused for years and months, so the former hover is dropped along with the old texts. The
    // top edge at 34 lies right under the labels, which end at 33, so a label stays reachable for
    // the click that closes the picker. It is raised because the buttons are created after it and
    // would otherwise lie above it.
    void Open(QStringList texts, int selected, int x) {
        texts_ = std::move(texts);
        selected_ = selected;
        hover_ = -1;
        move(x, 34);
        show();
        raise();
        update();
    }
    const QStringList& Texts() const { return texts_; }
    int Selected() const { return selected_; }
    // Four cells to a row: the point (120, 30) is row 1 and column 2, so cell 6.
    int CellAt(QPoint p) const {
        if (!rect().contains(p)) return -1;
        return p.y() / kPickerH * 4 + p.x() / kPickerW;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont normal = ProgramFont(12);
        const QFont bold = ProgramFont(12, true);
        for (int i = 0; i < texts_.size(); ++i) {
            const QRect r(i % 4 * kPickerW, i / 4 * kPickerH, kPickerW, kPickerH);
            const bool over = i == hover_, chosen = i == selected_;
            QColor back = Qt::white, ink = Qt::black;
            if (over && chosen) {
                back = QColor(146, 161, 236);
                ink = kNavy;
            } else if (chosen) {
                back = QColor(245, 253, 254);
                ink = kNavy;
            } else if (over) {
                back = QColor(255, 232, 255);
                ink = QColor(255, 0, 128);
            }
            p.fillRect(r, back);
            p.setFont(over || chosen ? bold : normal);
            p.setPen(ink);
            p.drawText(r, Qt::AlignCenter, texts_[i]);
        }
        p.setPen(QColor(215, 215, 215));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int cell = CellAt(e->pos());
        if (cell == hover_) return;
        hover_ = cell;
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = -1;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        const int cell = CellAt(e->pos());
        // The picker has room for 12 cells, but only those with a text may be picked.
        if (e->button() == Qt::LeftButton && cell >= 0 && cell < texts_.size())
            owner_->PickerClick(cell);
    }

private:
    DiaryCalendarPanel* owner_;
    QStringList texts_;
    int selected_ = -1;
    int hover_ = -1;
};

// ---- the panel ----

DiaryCalendarPanel::DiaryCalendarPanel(QWidget* parent, const TradeStore& store,
                                       const ScheduleStore& schedule)
    : QWidget(parent),
      store_(store),
      schedule_(schedule),
      calendarColours_(ReadCalendarColours(ResourceLines("CALENDAR_COLOR"))) {
    setObjectName("PnlCalendar");
    setFixedSize(kWidth, kHeight);
    setFont(ProgramFont(12));
    setMouseTracking(true);

    // The grid, the summary box and the picker must exist before the ShowDate call at the end,
    // which uses all three. The panel is their Qt parent and deletes them.
    SgDate = new DiaryDayGrid(this);
    MmDaily = new QPlainTextEdit(this);
    MmDaily->setObjectName("MmDaily");
    MmDaily->setReadOnly(true);
    MmDaily->setFrameShape(QFrame::NoFrame);
    MmDaily->setGeometry(15, 346, 489, 60);
    HgDate = new DiaryDatePicker(this);

    auto* prevYear = PictureButton(this, "BtnPrevYear", Q(u8"이전해"), 20, -1, 2);
    auto* nextYear = PictureButton(this, "BtnNextYear", Q(u8"다음해"), 86, 1, 2);
    auto* today = PictureButton(this, "BtnToday", Q(u8"오늘"), 108, 0, 0);
    auto* prevMonth = PictureButton(this, "BtnPrevMonth", Q(u8"이전달"), 130, -1, 1);
    auto* nextMonth = PictureButton(this, "BtnNextMonth", Q(u8"다음달"), 188, 1, 1);
    connect(prevYear, &QToolButton::clicked, this, [this] { Move(-1, 0); });
    connect(nextYear, &QToolButton::clicked, this, [this] { Move(1, 0); });
    connect(prevMonth, &QToolButton::clicked, this, [this] { Move(0, -1); });
    connect(nextMonth, &QToolButton::clicked, this, [this] { Move(0, 1); });
    connect(today, &QToolButton::clicked, this, [this] { ShowDate(ProgramNow(), false); });

    ShowDate(ProgramNow(), true);
}

QColor DiaryCalendarPanel::TitleColour() const {
    return BgrColor(colours_.title);
}

QColor DiaryCalendarPanel::ShadowColour() const {
    return BgrColor(colours_.shadow);
}

// The reverse of DiaryDayGrid::CellAt: cell 16 is column 2 of row 2, so its top left corner is
// (140, 96).
QRect DiaryCalendarPanel::CellRect(int cell) const {
    return QRect(cell % 7 * kCellW, cell / 7 * kCellH, kCellW, kCellH);
}

QString DiaryCalendarPanel::SummaryText() const {
    return MmDaily->toPlainText();
}

// Asks for the explicit hidden state, not isVisible(), which would also be false for an open
// picker whenever the diary window itself is hidden.
bool DiaryCalendarPanel::PickerShown() const {
    return !HgDate->isHidden();
}

QStringList DiaryCalendarPanel::PickerTexts() const {
    return HgDate->isHidden() ? QStringList() : HgDate->Texts();
}

int DiaryCalendarPanel::PickerSelected() const {
    return HgDate->isHidden() ? -1 : HgDate->Selected();
}

// Every call closes the picker, empties the summary and emits dateShown, even for the date already
// shown. The signal goes out before shownDate_ changes, so a directly connected slot that calls
// ShownDate() still gets the previous date.
void DiaryCalendarPanel::ShowDate(double date, bool force) {
    HidePicker();
    MmDaily->clear();
    date = DateOf(date);
    emit dateShown(date);
    const DateParts d = DecodeDateTime(date);
    const DateParts shown = DecodeDateTime(shownDate_);
    // built_ covers the first call, when month_ holds nothing yet, whatever the initial shownDate_
    // of 0 decodes to. Within one month the cached marks and the picture are kept and only the
    // selection moves.
    if (!force && built_ && d.year == shown.year && d.month == shown.month) {
        SelectDate(date);
        return;
    }
    colours_ = ColoursOfMonth(calendarColours_.months[d.month - 1]);
    PaintCalendarPicture(d.year, d.month);
    // Sent once colours_ holds the new month, because the diary window's slot reads Colours() for
    // its title band.
    emit titleColourChanged();
    month_ = BuildCalendarMonth(store_.tradeBook, schedule_, date, DateOf(ProgramNow()));
    built_ = true;
    SelectDate(date);
    // SelectDate repaints two cells at most, and none when the new date falls on the same cell
    // index as the old one. A new month changes the whole grid.
    SgDate->update();
}

// Needs month_ to be the month of the date, since only the day number is looked up. Moving from
// cell 10 to cell 12 repaints just those two.
void DiaryCalendarPanel::SelectDate(double date) {
    const int cell = month_.layout.CellOfDay(DecodeDateTime(date).day);
    if (cell != selected_) {
        if (selected_ >= 0) SgDate->update(CellRect(selected_));
        SgDate->update(CellRect(cell));
    }
    selected_ = cell;
    shownDate_ = date;
    QPalette pal = MmDaily->palette();
    pal.setColor(QPalette::Base, BgrColor(colours_.memo));
    MmDaily->setPalette(pal);
}

void DiaryCalendarPanel::Move(int years, int months) {
    ShowDate(ShiftMonths(shownDate_, years, months), false);
}

// Unlike a forced ShowDate, this keeps the summary text and emits no dateShown, so the diary field
// whose save led here is not loaded again.
void DiaryCalendarPanel::RefreshDiaryMarks() {
    ReadDiaryMarks(month_);
    SgDate->update();
}

void DiaryCalendarPanel::CellClick(int cell) {
    if (cell < 0 || cell >= kCalendarCells) return;
    // Must be read before ShowDate: a click on a neighbouring month's day rebuilds month_, and the
    // same index then stands for another date. Such a click only turns the calendar to that month
    // and leaves the summary empty.
    const bool inMonth = month_.layout.InShownMonth(cell);
    ShowDate(month_.layout.CellDate(cell), false);
    if (!inMonth) return;
    QStringList lines;
    // The day's lunar date heads its summary.
    const std::string lunar = LunarDayText(month_.layout.CellDate(cell));
    if (!lunar.empty()) lines << FromCp949(lunar);
    for (const auto& l : ScheduleSummaryLines(schedule_, month_.schedule, cell))
        lines << FromCp949(l);
    const auto& positions = month_.trades[cell];
    for (const auto& l : TradeSummaryLines(store_.tradeBook, positions)) lines << FromCp949(l);
    MmDaily->setPlainText(lines.join('\n'));
    MmDaily->verticalScrollBar()->setValue(0);
    // The book may have lost rows since the month was read: only a row listed counts.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        // Walks from the last position back and emits once at most. With positions 4 and 9 and a
        // book of 8 rows, 9 is passed over and 4 is sent; a day without trades sends nothing.
        if (*it < store_.tradeBook.size()) {
            emit bookRowListed(*it);
            break;
        }
    }
}

// A cell of -1 means that the mouse is over no day. Only the cell left and the cell entered are
// repainted.
void DiaryCalendarPanel::CellHover(int cell) {
    if (cell == hover_) return;
    if (hover_ >= 0) SgDate->update(CellRect(hover_));
    hover_ = cell;
    if (hover_ >= 0) SgDate->update(CellRect(hover_));
}

void DiaryCalendarPanel::OpenYearPicker() {
    const int shown = DecodeDateTime(shownDate_).year;
    const auto years = PickerYears(shown, DecodeDateTime(ProgramNow()).year);
    QStringList texts;
    // Stays -1 when the shown year is not among the twelve, and the picker then marks no cell.
    int selected = -1;
    for (int i = 0; i < 12; ++i) {
        texts << QString::number(years[i]) + Q(u8"년");
        if (years[i] == shown) selected = i;
    }
    // Both openers set this, because PickerClick sees only a number and needs it to tell a year
    // from a month.
    pickerYears_ = true;
    HgDate->Open(texts, selected, 3);
}

void DiaryCalendarPanel::OpenMonthPicker() {
    QStringList texts;
    for (int m = 1; m <= 12; ++m) texts << QString::number(m) + Q(u8"월");
    pickerYears_ = false;
    HgDate->Open(texts, DecodeDateTime(shownDate_).month - 1, 65);
}

// Reads the number back from the cell's own text, so it doesn't depend on how the years are
// ordered: "2024년" loses its last character and gives 2024. The other part comes from the shown
// date, so picking a year keeps the month.
void DiaryCalendarPanel::PickerClick(int index) {
    const QStringList& texts = HgDate->Texts();
    if (HgDate->isHidden() || index < 0 || index >= texts.size()) return;
    QString text = texts[index];
    text.chop(1);  // "년" or "월"
    const int number = text.toInt();
    const DateParts d = DecodeDateTime(shownDate_);
    ShowDate(pickerYears_ ? WithYearAndMonth(shownDate_, number, d.month)
                          : WithYearAndMonth(shownDate_, d.year, number),
             false);
}

void DiaryCalendarPanel::HidePicker() {
    HgDate->hide();
}

// Draws everything that stays the same within a month into picture_, so that paintEvent only has
// to copy it.
void DiaryCalendarPanel::PaintCalendarPicture(int year, int month) {
    // At the screens' ratio, so its text stays sharp where windows are scaled.
    const qreal ratio = PictureRatio();
    // The pixmap is made in device pixels, 1038 by 848 at a ratio of 2. Setting the ratio before
    // the painter opens lets all the drawing below use the panel's own 519 by 424 coordinates. A
    // new pixmap has undefined content, so the first fill has to cover it completely.
    picture_ = QPixmap(QSize(kWidth, kHeight) * ratio);
    picture_.setDevicePixelRatio(ratio);
    const QColor m = BgrColor(colours_.month);
    QPainter p(&picture_);
    p.fillRect(0, 0, kWidth, kHeight, m);
    p.fillRect(2, 2, kWidth - 4, kHeight - 4, Qt::white);
    // One pixel larger than MmDaily on each side, which leaves a thin frame in the month colour
    // around the box.
    p.fillRect(14, 345, kWidth - 28, 62, m);  // behind the summary box

    p.setFont(ProgramFont(HintFontSize(), true));
    p.fillRect(38, 18, 50, 15, Qt::white);
    p.setPen(QColor(242, 101, 34));
    p.drawText(QRect(38, 16, 47, 20), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromStdString(Printf("%.4d", year)) + Q(u8"년"));
    p.setPen(QColor(112, 112, 112));
    p.drawText(QRect(149, 16, 39, 20), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(month) + Q(u8"월"));

    static const char8_t* names[7] = {u8"일", u8"월", u8"화", u8"수", u8"목", u8"금", u8"토"};
    p.setFont(ProgramFont(12));
    for (int c = 0; c < 7; ++c) {
        const QRect r(kGridX + c * kCellW, 34, kCellW, 19);
        // Columns run from Sunday to Saturday. Tuesday and Thursday take the second header colour,
        // while Monday, Wednesday and Friday keep the month colour.
        int colour = colours_.month;
        if (c == 0)
            colour = calendarColours_.sun;
        else if (c == 6)
            colour = calendarColours_.sat;
        else if (c == 2 || c == 4)
            colour = colours_.evenHeader;
        p.fillRect(r, BgrColor(colour));
        p.setPen(kNavy);
        // The navy copy, one pixel down and to the right, has to come first so that it lies under
        // the white text as its shadow.
        p.drawText(r.translated(1, 1), Qt::AlignCenter, Q(names[c]));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, Q(names[c]));
    }
    update();
}

void DiaryCalendarPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void DiaryCalendarPanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Tested before the labels, so a click on a label while the picker is open closes it and
    // doesn't open it again. Clicks on the picker or on a day cell go to those child widgets and
    // don't arrive here.
    if (PickerShown()) {
        HidePicker();
    } else if (kYearLabel.contains(e->pos())) {
        OpenYearPicker();
    } else if (kMonthLabel.contains(e->pos())) {
        OpenMonthPicker();
    } else {
        // The rest of the picture moves the window, as its background does.
        e->ignore();
    }
}

// Moves without a pressed button arrive only because the constructor turned mouse tracking on. The
// event is ignored afterwards so that the window behind the panel gets it too.
void DiaryCalendarPanel::mouseMoveEvent(QMouseEvent* e) {
    if (kYearLabel.contains(e->pos()) || kMonthLabel.contains(e->pos()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    e->ignore();
}

}  // namespace tolvan
