/*
 * Shows a month calendar beside the list of its entries, and keeps the entry file, the per-year
 * cache files, the day alarms and the phone alarm sync in step with each change. StartUp has to
 * run after construction, since it loads the store and shows the first month. From then on,
 * navigation, edits and finished background builds come together in ShowMonthAt, which refills
 * view_, and the grid, the list and the labels are drawn from that. Long work runs on workers with
 * copies of the data; cacheGeneration_ tells a returning answer whether its caches still fit, and
 * shutDown_ stops late answers. At the end ShutDown saves what is unsaved, and FinishAlarmSync
 * waits for alarms not yet sent.
 */
#include "schedule/ui/schedule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "gui/async.h"
#include "gui/dialogs.h"
#include "gui/grid.h"
#include "gui/painting.h"
#include "gui/program_now.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/services.h"
#include "schedule/ics_export.h"
#include "schedule/lunar.h"
#include "schedule/ui/plan.h"
#include "schedule/year_cache.h"

namespace tolvan {

namespace {

// The calendar is 7 * 34 = 238 pixels wide and 6 * 28 = 168 high. Painting, hit testing, CellRect,
// the weekday labels and the day-info bar work from these two values, while the list beside them
// starts at a fixed x of 258.
constexpr int kCellW = 34;
constexpr int kCellH = 28;
// The colour that stands for transparent in the category pictures. It is written opaque, so a
// pixel must have its alpha bits set before the comparison.
constexpr QRgb kMagenta = 0xffff00ff;

// Fills the selected cell and today's cell alike; the ink of the day number tells the two apart.
const QColor kSelected(255, 209, 134);

QString Caption() {
    return Q(u8"일정관리");
}

// Codes without a case of their own share the last picture, so the result is never null and a
// category added later needs a case here.
const char* IconName(int code) {
    switch (code) {
        case 0:
            return "IMAGE_WORK";
        case 1:
            return "IMAGE_MEETING";
        case 2:
            return "IMAGE_MEMORIAL";
        case 3:
            return "IMAGE_MONEY";
        case 98:
            return "IMAGE_BUY_STOCK";
        case 99:
            return "IMAGE_DIARY";
        default:
            return "IMAGE_KOREA";
    }
}

// The resource pictures are read once; painting a month asks for them many times.
const QImage& IconImage(const char* name) {
    // Map nodes do not move, so a returned reference stays good when later pictures are added. The
    // cache has no lock and loads pixmaps, which ties it to the UI thread. ARGB32 lets the drawing
    // code read the rows as QRgb.
    static std::map<std::string, QImage> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache
                 .emplace(name,
                          ResourcePixmap(name).toImage().convertToFormat(QImage::Format_ARGB32))
                 .first;
    return it->second;
}

// DayOfWeekIso counts from Monday = 1 to Sunday = 7, hence the minus one: 7 picks the last name.
// The header labels in the constructor start with Sunday instead, so the two tables are not
// interchangeable.
QString Weekday(double date) {
    static const char8_t* names[7] = {u8"월", u8"화", u8"수", u8"목", u8"금", u8"토", u8"일"};
    return Q(names[DayOfWeekIso(date) - 1]);
}

QString DateText(const char* pattern, double date) {
    return QString::fromStdString(FormatDateTime(pattern, date));
}

double Now() {
    return ProgramNow();
}

// Below this many holidays and entries a year builds well within a frame on the UI
// thread; above it, off the UI thread.
constexpr std::size_t kInlineBuildItems = 20000;

}  // namespace

// The cell background for a day with a single mark. Codes 98 and 99 have pictures of their own but
// share the default colour.
QColor CategoryColour(int code) {
    switch (code) {
        case 0:
            return {255, 255, 193};
        case 1:
            return {254, 249, 157};
        case 2:
            return {239, 157, 255};
        case 3:
            return {99, 215, 239};
        default:
            return {255, 242, 240};
    }
}

// Blends the picture over an opaque background, so the caller can draw the result as a plain
// rectangle. The background must be the colour already behind it, or the rectangle shows. Fading
// then washes the picture out towards white and leaves the background alone.
QImage DrawCategoryIcon(const QColor& background, int code, bool faded) {
    const QImage& icon = IconImage(IconName(code));
    // A twice-size picture makes a twice-size mark: 16 rows on screen either way.
    const int ratio = std::max(1, qRound(icon.devicePixelRatio()));
    // The height is fixed at 16 screen rows: a taller picture is cut and a shorter one leaves
    // background below. The width follows a wider picture, so a mark can be more than 16 pixels
    // wide but not less.
    QImage out(std::max(icon.width(), 16 * ratio), 16 * ratio, QImage::Format_RGB32);
    out.setDevicePixelRatio(ratio);
    out.fill(background);
    const QRgb bg = background.rgb();
    for (int y = 0; y < std::min(icon.height(), 16 * ratio); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < icon.width(); ++x) {
            QRgb c = s[x];
            // The colour key holds for codes below 99; from 99 up a magenta pixel is drawn like
            // any other.
            if (code < 99 && (c | 0xff000000) == kMagenta) continue;
            const int a = qAlpha(c);
            if (a == 0) continue;
            // Anti-aliased edges of the picture blend into the background.
            c = qRgb((qRed(c) * a + qRed(bg) * (255 - a)) / 255,
                     (qGreen(c) * a + qGreen(bg) * (255 - a)) / 255,
                     (qBlue(c) * a + qBlue(bg) * (255 - a)) / 255);
            o[x] = c;
        }
    }
    if (faded) {
        for (int y = 0; y < out.height(); ++y) {
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                // Background pixels must keep their exact colour, because DrawMarkIcons recognises
                // uncovered pixels by it. The others keep 105/256 of themselves and gain 150/256
                // of white: a channel of 0 becomes 149 and one of 255 becomes 254.
                if ((o[x] | 0xff000000) == (bg | 0xff000000)) continue;
                o[x] = qRgb((105 * qRed(o[x]) + 150 * 255) / 256,
                            (105 * qGreen(o[x]) + 150 * 255) / 256,
                            (105 * qBlue(o[x]) + 150 * 255) / 256);
            }
        }
    }
    return out;
}

// Lays the pictures of a day's marks over each other, starting from the first, whose size the
// result has. No marks give a null image. Each further mark is mixed half and half with the result
// so far, so the last one weighs about half and the order of the marks matters.
QImage DrawMarkIcons(const ScheduleStore& store, const QColor& background, std::string_view marks,
                     bool faded) {
    const std::vector<std::string> pieces = SplitMarks(marks);
    if (pieces.empty()) return {};
    QImage out = DrawCategoryIcon(background, MarkCategory(store, pieces[0]), faded);
    const QRgb bg = background.rgb() | 0xff000000;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const QImage icon = DrawCategoryIcon(background, MarkCategory(store, pieces[i]), faded);
        const int w = std::min(out.width(), icon.width());
        const int h = std::min(out.height(), icon.height());
        for (int y = 0; y < h; ++y) {
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            const auto* s = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // Where the first picture left background, later ones add nothing: they tint the
                // first one's shape. Elsewhere 200 mixed with 100 gives (127 * 200 + 128 * 100) /
                // 256 = 149.
                if ((o[x] | 0xff000000) == bg) continue;
                o[x] = qRgb((127 * qRed(o[x]) + 128 * qRed(s[x])) / 256,
                            (127 * qGreen(o[x]) + 128 * qGreen(s[x])) / 256,
                            (127 * qBlue(o[x]) + 128 * qBlue(s[x])) / 256);
            }
        }
    }
    return out;
}

// ---- the calendar cells (SgDate) ----

class DayGrid : public QWidget {
public:
    explicit DayGrid(TFrmSchedule* owner) : QWidget(owner), owner_(owner) {
        setObjectName("SgDate");
        setFixedSize(kCellW * 7, kCellH * 6);
        // Without tracking Qt reports moves only while a button is held, and the hover frame and
        // the day-info bar would not follow the mouse.
        setMouseTracking(true);
    }
    // Cells count row by row from the top left, 0 to 41. The point (70, 30) lies in row 30 / 28 =
    // 1 and column 70 / 34 = 2, which is cell 9. The rectangle test comes first because integer
    // division would place slightly negative points in row or column 0.
    int CellAt(QPoint p) const {
        if (!rect().contains(p)) return -1;
        return p.y() / kCellH * 7 + p.x() / kCellW;
    }
    // Written by TFrmSchedule::CellHover and read when painting; -1 means the mouse is over no
    // cell.
    int hover = -1;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && CellAt(e->pos()) >= 0)
            owner_->CellClick(CellAt(e->pos()));
    }
    // Qt delivers the first click of a pair as an ordinary press, so CellClick has already run by
    // the time this is called.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && CellAt(e->pos()) >= 0)
            owner_->CellDoubleClick(CellAt(e->pos()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int cell = CellAt(e->pos());
        // Passing on changes of cell alone spares a full repaint and a new day-info text for each
        // pixel the mouse moves.
        if (cell != hover) owner_->CellHover(cell);
    }
    void leaveEvent(QEvent*) override { owner_->CellHover(-1); }

private:
    TFrmSchedule* owner_;
};

// Paints in layers: cell background, mark picture, day number, hover frame, and the grid lines
// last. The window's view is read afresh at each paint and nothing is kept here, so changing view_
// and calling update() is enough to redraw.
void DayGrid::paintEvent(QPaintEvent*) {
    const MonthView& view = owner_->View();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int today = owner_->TodayCell();
    QFont normal = ProgramFont(12);
    QFont bold = ProgramFont(12, true);
    for (int i = 0; i < 42; ++i) {
        const QRect r(i % 7 * kCellW, i / 7 * kCellH, kCellW, kCellH);
        const std::string& marks = view.cellMarks[i];
        const bool selected = i == owner_->SelectedCell();
        // Only the shown month's own cell is today's.
        const bool isToday = i == today && view.InShownMonth(i);
        // A '|' separates several marks in one cell. Such a cell stays white, since no one
        // category could give its colour; selection and today override both cases.
        QColor back = Qt::white;
        if (!marks.empty() && marks.find('|') == std::string::npos)
            back = CategoryColour(MarkCategory(owner_->Store(), marks));
        if (selected || isToday) back = kSelected;
        p.fillRect(r.adjusted(0, 0, -1, -1), back);
        if (!marks.empty()) {
            // Drawn with the cell's final colour as its background, so it has to come after the
            // choice of that colour.
            const QImage icon = DrawMarkIcons(owner_->Store(), back, marks, true);
            p.drawImage(r.left() + 7, r.top() + 2, icon);
        }
        const bool inMonth = view.InShownMonth(i);
        // The first matching case wins. Days outside the month are grey even on a Sunday, and
        // today takes its own ink only while it is selected; otherwise it keeps its weekday's
        // colour. Column 0 is Sunday and column 6 Saturday.
        QColor ink;
        if (!inMonth)
            ink = selected ? QColor(Qt::white) : QColor(196, 196, 196);
        else if (isToday && selected)
            ink = QColor(247, 148, 29);
        else if (i % 7 == 0)
            ink = QColor(206, 81, 49);
        else if (i % 7 == 6)
            ink = QColor(49, 138, 182);
        else
            ink = QColor(101, 101, 101);
        p.setPen(ink);
        p.setFont(isToday || !marks.empty() ? bold : normal);
        const DateParts d = DecodeDateTime(view.CellDate(i));
        p.drawText(r.adjusted(0, 0, -4, -2), Qt::AlignRight | Qt::AlignBottom,
                   QString::number(d.day));
        if (i == hover) {
            p.setPen(QColor(247, 148, 29));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    p.setPen(QColor(225, 225, 225));
    // The lines run along the last pixel column and row of a cell, which the background fill above
    // left free: the first vertical one is at 34 - 1 = 33.
    for (int c = 1; c < 7; ++c) p.drawLine(c * kCellW - 1, 0, c * kCellW - 1, height());
    for (int row = 1; row < 6; ++row) p.drawLine(0, row * kCellH - 1, width(), row * kCellH - 1);
}

// ---- the day-info bar ----

class DayInfoBar : public QWidget {
public:
    // Keeps a reference to the store, which must outlive the bar; SetDay looks the marks up in it.
    DayInfoBar(QWidget* parent, const ScheduleStore& store) : QWidget(parent), store_(store) {
        setObjectName("PnlDayInfo");
        // As wide as the calendar: the lunar date keeps the right end.
        setFixedSize(7 * kCellW, 20);
    }
    // A day's marks and its lunar date; no date (0) shows nothing of it.
    void SetDay(const std::string& marks, double date) {
        pieces_ = DayInfoPieces(store_, marks);
        lunar_ = date > 0 ? FromCp949(LunarDayText(date)) : QString();
        update();
    }
    // The names exactly as painted, already cut to the room beside the lunar date. A day without
    // marks gives an empty text even when it has a lunar date.
    QString Text() const {
        if (pieces_.empty()) return {};
        return Cut(FromCp949(JoinDayInfoNames(pieces_)), NamesWidth());
    }
    QString LunarText() const { return lunar_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), BgrColor(15921906));
        int x = 0;
        for (const auto& piece : pieces_) {
            const QImage& icon = IconImage(IconName(piece.category));
            p.drawImage(QRect(x, 2, 16, 16), icon);
            // 16 pixels of picture and a gap of 2. NamesWidth counts the same 18 per mark, so the
            // two must change together.
            x += 18;
        }
        p.setFont(font());
        p.setPen(QColor(60, 60, 60));
        p.drawText(QRect(x + 2, 0, width() - x - 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   Text());
        if (!lunar_.isEmpty()) {
            p.setPen(QColor(120, 120, 120));
            p.drawText(rect().adjusted(0, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, lunar_);
        }
    }

private:
    // The names' room after the icons (167 pixels less the icons), kept clear of the
    // lunar date.
    int NamesWidth() const {
        // Two marks take 36 pixels and leave 167 - 36 = 131. With a lunar date 80 pixels wide the
        // limit is 238 - 36 - 2 - 83 - 6 = 111, and the smaller value holds. Many marks can make
        // the room negative; Cut then returns an empty text.
        const int icons = int(pieces_.size()) * 18;
        int room = 167 - icons;
        if (!lunar_.isEmpty()) room = std::min(room, width() - icons - 2 - LunarWidth() - 6);
        return room;
    }
    // The 3 is the margin paintEvent leaves at the right end.
    int LunarWidth() const { return QFontMetrics(font()).horizontalAdvance(lunar_) + 3; }
    // Whole characters only, without a mark of the cut.
    QString Cut(QString text, int width) const {
        QFontMetrics m(font());
        while (!text.isEmpty() && m.horizontalAdvance(text) > width) text.chop(1);
        return text;
    }
    const ScheduleStore& store_;
    std::vector<DayInfoPiece> pieces_;
    QString lunar_;
};

// ---- the window ----

namespace {

// The parent owns the button. Auto-default is off because in a dialog Enter would otherwise press
// a button the user did not choose.
QPushButton* NavButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                       int x, int y, int w = 22) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setGeometry(x, y, w, 22);
    return b;
}

// The order is that of the header labels and the width table in the constructor; kDayColumns comes
// last so that it equals the number of columns.
enum DayColumn { kColCheck, kColAlarm, kColDate, kColTitle, kColPlace, kDayColumns };

}  // namespace

// Builds and connects the widgets but reads no data; that is left to StartUp. The store and the
// day alarm list are kept by reference and must outlive the window. alerts may be null, in which
// case announcements show no popup.
TFrmSchedule::TFrmSchedule(QWidget* owner, ScheduleStore& store, DayAlarmList& dayAlarms,
                           Alerts* alerts)
    : BorderlessWindow(owner,
                       [] {
                           TitleStyle s;
                           s.caption = Caption();
                           s.iconName = "IMAGE_SCHEDULE";
                           return s;
                       }()),
      store_(store),
      dayAlarms_(dayAlarms),
      alerts_(alerts) {
    setObjectName("TFrmSchedule");
    setWindowTitle(Caption());
    setFont(ProgramFont(12));
    setModal(false);
    // It stays open beside the main window: only while it has the focus are Enter and
    // Escape its own.
    SetKeysOnlyWhileFocused(true);
    setFixedSize(650, 372);

    BtnNow = new QPushButton(ResourceIcon("IMAGE_BELL"), Q(u8"오늘"), this);
    BtnNow->setObjectName("BtnNow");
    BtnNow->setAutoDefault(false);
    BtnNow->setGeometry(8, 38, 70, 24);
    BtnAdd = new QPushButton(ResourceIcon("IMAGE_ADD"), Q(u8"추가"), this);
    BtnEdit = new QPushButton(ResourceIcon("IMAGE_EDIT"), Q(u8"수정"), this);
    BtnDel = new QPushButton(ResourceIcon("IMAGE_DELETE"), Q(u8"삭제"), this);
    // Places three buttons 72 wide, 4 apart, from the right: they start at 414, 490 and 566.
    int x = 650 - 8 - 3 * 76;
    for (auto [b, name] : {std::pair{BtnAdd, "BtnAdd"}, {BtnEdit, "BtnEdit"}, {BtnDel, "BtnDel"}}) {
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setGeometry(x, 38, 72, 24);
        x += 76;
    }

    // The window's further commands, also on its context menu.
    MenuCommands = new QMenu(this);
    MenuCommands->setObjectName("MenuCommands");
    ActExportIcs = MenuCommands->addAction(Q(u8"iCalendar로 내보내기"));
    ActExportIcs->setObjectName("ActExportIcs");
    BtnMenu = new QToolButton(this);
    BtnMenu->setObjectName("BtnMenu");
    BtnMenu->setText(Q(u8"메뉴"));
    BtnMenu->setMenu(MenuCommands);
    BtnMenu->setPopupMode(QToolButton::InstantPopup);
    BtnMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BtnMenu->setGeometry(82, 38, 64, 24);

    PnlDayInfo = new DayInfoBar(this, store_);
    PnlDayInfo->setFont(ProgramFont(11));
    PnlDayInfo->move(8, 68);

    // The calendar column hangs from this value: weekday names at 118, the grid at 138, and the
    // date label at 138 + 168 + 6 = 312. Moving it moves them together.
    const int top = 92;
    auto* prevYear = NavButton(this, "BtnPrevYear", "<<", Q(u8"이전해"), 8, top);
    auto* prevMonth = NavButton(this, "BtnPrevMonth", "<", Q(u8"이전달"), 30, top);
    LblYear = NavButton(this, "LblYear", QString(), QString(), 56, top, 62);
    LblMonth = NavButton(this, "LblMonth", QString(), QString(), 118, top, 40);
    for (QPushButton* l : {LblYear, LblMonth}) l->setFont(ProgramFont(14, true));
    auto* nextMonth = NavButton(this, "BtnNextMonth", ">", Q(u8"다음달"), 160, top);
    auto* nextYear = NavButton(this, "BtnNextYear", ">>", Q(u8"다음해"), 182, top);
    auto* today = NavButton(this, "BtnToday", Q(u8"오늘"), QString(), 206, top, 40);

    static const char8_t* days[7] = {u8"일", u8"월", u8"화", u8"수", u8"목", u8"금", u8"토"};
    for (int c = 0; c < 7; ++c) {
        auto* l = new QLabel(Q(days[c]), this);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(8 + c * kCellW, top + 26, kCellW, 18);
        if (c == 0) l->setStyleSheet("color: rgb(206,81,49);");
        if (c == 6) l->setStyleSheet("color: rgb(49,138,182);");
    }
    SgDate = new DayGrid(this);
    SgDate->move(8, top + 46);
    LblDate = new QLabel(this);
    LblDate->setObjectName("LblDate");
    LblDate->setGeometry(8, top + 46 + 6 * kCellH + 6, 7 * kCellW, 20);
    LblDate->setAlignment(Qt::AlignCenter);

    PnlChooser = new QFrame(this);
    PnlChooser->setObjectName("PnlChooser");
    PnlChooser->setFrameShape(QFrame::Box);
    PnlChooser->setAutoFillBackground(true);
    // The chooser covers the grid exactly, so the grid must have its size and place before this
    // line.
    PnlChooser->setGeometry(SgDate->geometry());
    auto* grid = new QGridLayout(PnlChooser);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(PnlChooser);
        b->setObjectName(QStringLiteral("BtnChoose%1").arg(i));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(b, i / 3, i % 3);
        // The button passes its index, not its text. ChooseCell turns it into a year or a month by
        // the mode that is open, so the same twelve buttons serve both choosers.
        connect(b, &QPushButton::clicked, this, [this, i] { ChooseCell(i); });
        chooserCells_.push_back(b);
    }
    PnlChooser->hide();

    HygDays = new QTableWidget(0, kDayColumns, this);
    HygDays->setObjectName("HygDays");
    HygDays->setHorizontalHeaderLabels(
        {QString(), Q(u8"알람"), Q(u8"날짜"), Q(u8"할일/약속/기념일"), Q(u8"장소")});
    HygDays->verticalHeader()->hide();
    HygDays->setSelectionBehavior(QAbstractItemView::SelectRows);
    HygDays->setSelectionMode(QAbstractItemView::SingleSelection);
    HygDays->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HygDays->setItemDelegateForColumn(kColCheck, new MarkColumnDelegate(HygDays));
    HygDays->verticalHeader()->setDefaultSectionSize(22);
    HygDays->setIconSize(QSize(16, 16));
    HygDays->setGeometry(258, 68, 384, 176);
    const int widths[kDayColumns] = {28, 40, 84, 150, 60};
    for (int c = 0; c < kDayColumns; ++c) HygDays->setColumnWidth(c, widths[c]);
    HygDays->horizontalHeader()->setStretchLastSection(true);
    HygDays->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A child of the header, so it sits above the first column, whose label is empty for that
    // reason. At x 7 and 18 wide it fits into the column's 28 pixels.
    CheckAll = new QCheckBox(HygDays->horizontalHeader());
    CheckAll->setObjectName("CheckAll");
    CheckAll->setGeometry(7, 3, 18, 18);

    MmWeekly = new QPlainTextEdit(this);
    MmWeekly->setObjectName("MmWeekly");
    MmWeekly->setReadOnly(true);
    MmWeekly->setGeometry(258, 250, 384, 114);

    // The shown date is read at the click and not when connecting, so repeated clicks step on from
    // the month then on screen.
    connect(prevYear, &QPushButton::clicked, this, [this] { ShowMonth(-1, 0, view_.shownDate); });
    connect(nextYear, &QPushButton::clicked, this, [this] { ShowMonth(1, 0, view_.shownDate); });
    connect(prevMonth, &QPushButton::clicked, this, [this] { ShowMonth(0, -1, view_.shownDate); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { ShowMonth(0, 1, view_.shownDate); });
    connect(today, &QPushButton::clicked, this, [this] { ShowMonth(0, 0, Now()); });
    connect(LblYear, &QPushButton::clicked, this, &TFrmSchedule::OpenYearChooser);
    connect(LblMonth, &QPushButton::clicked, this, &TFrmSchedule::OpenMonthChooser);
    connect(BtnNow, &QPushButton::clicked, this, &TFrmSchedule::BtnNowClick);
    connect(ActExportIcs, &QAction::triggered, this, &TFrmSchedule::ExportCalendarClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmSchedule::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TFrmSchedule::BtnEditClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmSchedule::BtnDelClick);
    // Connected to clicked, which setChecked does not emit. The code can therefore reset the box
    // without marking or unmarking the rows.
    connect(CheckAll, &QCheckBox::clicked, this, &TFrmSchedule::CheckAllClick);
    connect(HygDays, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == kColCheck)
            ToggleRow(row);
        else
            HygDaysClick(row);
    });
    connect(HygDays, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { HygDaysDoubleClick(row); });
}

// Covers the case that nobody called ShutDown before; a second call does nothing.
TFrmSchedule::~TFrmSchedule() {
    ShutDown();
}

void TFrmSchedule::StartUp() {
    // The holiday list comes from the service host; local data show meanwhile and the
    // caches are rebuilt when it is in. A large list is parsed, and the caches of the
    // month of now built, on the worker.
    ClearYearCaches();
    // A failed read is reported without blocking, and the start goes on with what the store holds.
    if (!LoadScheduleEntries(store_))
        WarnBoxModeless(readFailureBox_, this, Q(u8"일정 파일을 읽지 못했습니다."), Caption());
    // Built right here, so the cache of the current year is in place before the first month is
    // shown.
    BuildYearCache(store_, DecodeDateTime(Now()).year);
    ShowMonthAt(Now());
    holidaysPending_ = true;
    const std::string url = Install().serviceHost + "/program/holiday.dat";
    struct Arrival {
        std::vector<HolidayRecord> holidays;
        std::vector<std::pair<int, YearCacheFiles>> caches;
    };
    // The worker gets copies of the address, the entries and the time and touches no member of the
    // window. The second function receives the answer and is the one that changes store_ and the
    // caches.
    RunRequest(
        this,
        [url, entries = store_.entries, now = Now()] {
            std::vector<std::string> lines;
            FetchLines(url, lines);
            Arrival a;
            ScheduleStore store;
            store.entries = entries;
            store.holidays = ParseHolidayLines(lines);
            // The years are those of the month of now, not of the month shown when the answer
            // arrives; ShowMonthAt finds any others missing and has them built.
            for (int year : MonthViewYears(now))
                a.caches.emplace_back(year, ComputeYearCacheFiles(store, year));
            a.holidays = std::move(store.holidays);
            return a;
        },
        [this, generation = cacheGeneration_](Arrival a) {
            holidaysPending_ = false;
            if (shutDown_) return;
            SetHolidays(std::move(a.holidays));
            ClearYearCaches();
            // The captured generation plus this one step must give the current value for the
            // caches to be used. Captured 0 and now 1 means nothing else happened; an entry
            // changed meanwhile makes it 2, and the computed files are dropped.
            ++cacheGeneration_;
            // Entries changed meanwhile: those caches would miss them.
            const bool fresh = generation + 1 == cacheGeneration_;
            const int year = DecodeDateTime(Now()).year;
            for (const auto& [y, files] : a.caches)
                if (fresh) WriteYearCacheFiles(y, files);
            // Catches both dropped caches and a failed write, so the current year has been built
            // before the month is shown again.
            if (!FileExists(YearCachePath(year))) BuildYearCache(store_, year);
            ShowMonthAt(view_.shownDate);
            emit holidaysLoaded();
            // A sync the last run could not finish goes out now, with the holidays in.
            if (FileExists(UnsentAlarmsMarker())) {
                // Set before the sync so that a failure this time is told to the user; ordinary
                // failures pass silently and are left to the marker at exit.
                syncFromMarker_ = true;
                SyncAlarms({TakeSnapshot(), Account(), Now()});
            }
        });
}

// Can be called more than once; the first call does the work. The flag goes up first so that
// answers arriving later leave the window alone. Saving must come before the entries are cleared,
// or an empty list would be written. Sync jobs hold their own copies, so FinishAlarmSync can still
// send after this.
void TFrmSchedule::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Adds and edits are saved when confirmed; one whose save failed is tried again here.
    // Without one the file stays as it was, lines this program could not read included.
    if (entriesChanged_ && !SaveScheduleEntries(store_))
        WarnBox(nullptr, Q(u8"일정을 저장하지 못했습니다."), Caption());
    store_.entries.clear();
    ClearYearCaches();
}

// The existence of this file is the message, not its content. FinishAlarmSync writes it before
// waiting, a delivered sync removes it, and StartUp sends again when it finds it.
std::string TFrmSchedule::UnsentAlarmsMarker() {
    return ScheduleFolder() + "alarms.unsent";
}

// Turns the snapshot back into a store for code that expects one, on the worker that uses it. A
// null holiday pointer means an empty list.
ScheduleStore TFrmSchedule::Snapshot::Make() const {
    ScheduleStore store;
    store.entries = entries;
    if (holidays) store.holidays = *holidays;
    return store;
}

// Must be called on the UI thread, where the store changes. The entries are copied, while the
// holidays, which can be many, are shared as a constant list and cost one pointer.
TFrmSchedule::Snapshot TFrmSchedule::TakeSnapshot() const {
    Snapshot s;
    s.entries = store_.entries;
    s.holidays = sharedHolidays_;
    // Covers holidays that entered the store without SetHolidays; they are copied for this one
    // snapshot.
    if (!s.holidays && !store_.holidays.empty())
        s.holidays = std::make_shared<const std::vector<HolidayRecord>>(store_.holidays);
    return s;
}

// Replaces the store's list and the shared copy together, so that snapshots do not carry old
// holidays. Workers still holding the former list keep it alive until they are done.
void TFrmSchedule::SetHolidays(std::vector<HolidayRecord> holidays) {
    store_.holidays = std::move(holidays);
    sharedHolidays_ = store_.holidays.empty()
                          ? nullptr
                          : std::make_shared<const std::vector<HolidayRecord>>(store_.holidays);
}

// An entry counts as 40 holidays. With 300 holidays, 490 entries give 19900 and build inline,
// while 500 give 20300 and go to a worker. inlineBuilds_ overrides the count once a background
// build could not write its files.
bool TFrmSchedule::BuildsOffThread() const {
    // An entry walks its recurrence over the year: it weighs as much as many holidays.
    return !inlineBuilds_ &&
           store_.holidays.size() + 40 * store_.entries.size() > kInlineBuildItems;
}

void TFrmSchedule::StartYearBuild(std::vector<int> years) {
    // The answer of the running build shows the month again, which starts the next.
    if (buildRunning_) return;
    buildRunning_ = true;
    // The generation is captured together with the snapshot, so the answer can tell whether the
    // data changed while it was being computed.
    RunRequest(
        this,
        [snapshot = TakeSnapshot(), years] {
            const ScheduleStore store = snapshot.Make();
            std::vector<std::pair<int, YearCacheFiles>> out;
            for (int y : years) out.emplace_back(y, ComputeYearCacheFiles(store, y));
            return out;
        },
        [this, generation = cacheGeneration_](std::vector<std::pair<int, YearCacheFiles>> built) {
            buildRunning_ = false;
            if (shutDown_) return;
            // Files from an older generation would bring back marks of changed or deleted entries,
            // so they are dropped. ShowMonthAt below then finds the years missing and starts a new
            // build.
            if (generation == cacheGeneration_) {
                // A failed write has to switch to inline builds: the file would still be missing,
                // ShowMonthAt would start the same build again, and this would repeat without end.
                for (const auto& [y, files] : built)
                    if (!FileExists(YearCachePath(y)) && !WriteYearCacheFiles(y, files))
                        inlineBuilds_ = true;
            }
            ShowMonthAt(view_.shownDate);
            // The month shown may need other years than those just built. Its own build is then
            // running, and the waiting announcement stays for that answer.
            if (marksPending_) return;
            emit marksShown();
            // Taken out before the call, because Announce moves to the current month and may have
            // to put it back when that month's marks are missing too.
            const PendingAnnounce how = std::exchange(pendingAnnounce_, PendingAnnounce::None);
            if (how != PendingAnnounce::None) Announce(how);
        });
}

// Counted from the day noted at the last ShowMonthAt. The result may be a grey cell of a
// neighbouring month, so the grid checks InShownMonth as well.
int TFrmSchedule::TodayCell() const {
    return view_.CellOf(today_);
}

// In the grid's own coordinates, the inverse of CellAt: cell 9 starts at (68, 28).
QRect TFrmSchedule::CellRect(int cell) const {
    return QRect(cell % 7 * kCellW, cell / 7 * kCellH, kCellW, kCellH);
}

// Shifts the given date by years or months and shows the result. Callers pass at most one shift
// that is not zero, which is why the sum can tell that there is none. The same date without a
// shift returns early and keeps the row marks, which a refill would clear.
void TFrmSchedule::ShowMonth(int years, int months, double date) {
    CloseChooser();
    if (date == view_.shownDate && years + months == 0) return;
    ShowMonthAt(ShiftMonths(date, years, months));
}

// Rebuilds everything that depends on the shown month. view_ comes first, since the selected cell,
// the labels and the list are taken from it. Today is noted again here, so a window left open past
// midnight catches up at the next show.
void TFrmSchedule::ShowMonthAt(double date) {
    today_ = DateOf(Now());
    std::vector<int> missing;
    // The 42 cells of a January or December grid can reach into the neighbouring year, so one
    // month may need two caches.
    for (int year : MonthViewYears(date))
        if (!FileExists(YearCachePath(year))) missing.push_back(year);
    marksPending_ = !missing.empty() && BuildsOffThread();
    if (marksPending_) {
        // The month shows at once; its marks follow when the build is done.
        view_ = EmptyMonthView(date);
        StartYearBuild(std::move(missing));
    } else {
        view_ = BuildMonthView(store_, date);
    }
    // Cells are counted from the start of the new grid, so an index from the former month would
    // point to another day.
    selectedCell_ = view_.CellOf(date);
    const DateParts d = DecodeDateTime(date);
    LblYear->setText(QString::fromStdString(Printf("%.4d", d.year)) + Q(u8"년"));
    LblMonth->setText(QString::number(d.month) + Q(u8"월"));
    UpdateDateLabel();
    FillDays();
    SgDate->update();
}

void TFrmSchedule::UpdateDateLabel() {
    const double date = view_.shownDate;
    LblDate->setText(QString::fromStdString(FormatDateTime("yyyy년 m월 d일", date)) + " " +
                     Weekday(date) + Q(u8"요일"));
}

// Row r shows view_.dayItems[r]. RowId, CheckedRows and the calendar clicks rely on this match, so
// rows must not be sorted or left out here.
void TFrmSchedule::FillDays() {
    HygDays->clearContents();
    const int rows = static_cast<int>(view_.dayItems.size());
    // An empty month keeps one blank row. RowId gives an empty id for it, and the edit and delete
    // buttons are disabled below.
    HygDays->setRowCount(std::max(rows, 1));
    CheckAll->setChecked(false);
    for (int r = 0; r < rows; ++r) {
        const DayItem& item = view_.dayItems[r];
        // Null when the view names an entry the store does not hold. The row stays, with empty
        // texts, so the later rows keep their index.
        const ScheduleEntry* e = FindScheduleEntry(store_, item.id);
        auto* check = new QTableWidgetItem;
        check->setData(Qt::UserRole, false);
        HygDays->setItem(r, kColCheck, check);
        auto* alarm = new QTableWidgetItem;
        if (e && e->phoneAlarm) alarm->setIcon(QIcon(ResourcePixmap("IMAGE_ALARM")));
        HygDays->setItem(r, kColAlarm, alarm);
        HygDays->setItem(r, kColDate,
                         new QTableWidgetItem(DateText("yyyy.mm.dd", view_.CellDate(item.cell))));
        auto* title = new QTableWidgetItem(e ? FromCp949(e->title) : QString());
        if (e)
            title->setIcon(
                QIcon(QPixmap::fromImage(DrawCategoryIcon(Qt::white, e->category, false))));
        HygDays->setItem(r, kColTitle, title);
        HygDays->setItem(r, kColPlace, new QTableWidgetItem(e ? FromCp949(e->place) : QString()));
    }
    if (rows == 0) {
        auto* check = new QTableWidgetItem;
        check->setData(Qt::UserRole, false);
        HygDays->setItem(0, kColCheck, check);
    }
    bool checked = false;
    // Sets checked as well, which decides whether the chosen row is also marked. A negative row
    // means there is nothing to select, and the details are cleared.
    const int row = FirstRowToSelect(view_, today_, checked);
    if (row >= 0) {
        SelectRow(row, checked);
    } else {
        HygDays->setCurrentCell(-1, -1);
        MmWeekly->clear();
    }
    BtnEdit->setEnabled(rows > 0);
    BtnDel->setEnabled(rows > 0);
}

// Empty for -1, which is the current row when nothing is selected, and for the blank row of an
// empty month. Callers take an empty id as nothing to act on.
std::string TFrmSchedule::RowId(int row) const {
    if (row < 0 || row >= static_cast<int>(view_.dayItems.size())) return {};
    return view_.dayItems[row].id;
}

// Setting the current cell does not emit cellClicked, so the details are shown explicitly. The row
// must exist, as its date item is used for scrolling.
void TFrmSchedule::SelectRow(int row, bool check) {
    HygDays->setCurrentCell(row, kColDate);
    if (check) SetRowMarked(HygDays, row, true);
    HygDays->scrollToItem(HygDays->item(row, kColDate));
    ShowDetails(row);
}

void TFrmSchedule::ShowDetails(int row) {
    const ScheduleEntry* e = FindScheduleEntry(store_, RowId(row));
    if (!e) {
        MmWeekly->clear();
        return;
    }
    QStringList lines;
    for (const auto& line : EntryDetailsLines(*e)) lines << FromCp949(line);
    MmWeekly->setPlainText(lines.join('\n'));
    // Back to the top, so that long details start with their first line whatever was scrolled
    // before.
    MmWeekly->verticalScrollBar()->setValue(0);
}

void TFrmSchedule::ClearChecks() {
    for (int r = 0; r < HygDays->rowCount(); ++r) SetRowMarked(HygDays, r, false);
    CheckAll->setChecked(false);
    HygDays->viewport()->update();
}

// Row numbers in rising order, so front() is the topmost marked row. The blank row of an empty
// month is not counted even if it carries a mark.
std::vector<int> TFrmSchedule::CheckedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < static_cast<int>(view_.dayItems.size()); ++r)
        if (RowMarked(HygDays, r)) rows.push_back(r);
    return rows;
}

// ---- the calendar ----

void TFrmSchedule::CellClick(int cell) {
    if (chooserMode_ != ChooserMode::None) return CloseChooser();
    if (cell < 0 || cell >= 42) return;
    const double date = view_.CellDate(cell);
    // A grey cell belongs to a neighbouring month. Showing that month also selects the clicked
    // day, so nothing more is to be done here.
    if (!view_.InShownMonth(cell)) {
        ShowMonth(0, 0, date);
        return;
    }
    selectedCell_ = cell;
    // Cell dates have no time, so the former time of day is added back: a shown date at 14:30
    // stays at 14:30 on the new day.
    view_.shownDate = date + TimeOf(view_.shownDate);
    UpdateDateLabel();
    const std::vector<std::string> marks = SplitMarks(view_.cellMarks[cell]);
    // The list follows when the day's first mark is an entry. It goes to the topmost row of that
    // day and replaces earlier marks, so Edit and Delete then act on this row.
    if (!marks.empty() && IsEntryMark(marks[0])) {
        for (int r = 0; r < static_cast<int>(view_.dayItems.size()); ++r) {
            if (view_.dayItems[r].cell != cell) continue;
            ClearChecks();
            SelectRow(r, true);
            break;
        }
    }
    SgDate->update();
}

// Edits the day's first entry, or adds one when the day has none. The former marks go first
// because BtnEditClick prefers marked rows to the current one.
void TFrmSchedule::CellDoubleClick(int cell) {
    if (cell < 0 || cell >= 42) return;
    for (int r = 0; r < static_cast<int>(view_.dayItems.size()); ++r) {
        if (view_.dayItems[r].cell != cell) continue;
        ClearChecks();
        SetRowMarked(HygDays, r, true);
        HygDays->setCurrentCell(r, kColDate);
        BtnEditClick();
        return;
    }
    BtnAddClick();
}

// Also called with -1 when the mouse leaves the grid; the date 0 then empties the lunar text as
// well.
void TFrmSchedule::CellHover(int cell) {
    SgDate->hover = cell;
    if (cell >= 0 && cell < 42)
        PnlDayInfo->SetDay(view_.cellMarks[cell], view_.CellDate(cell));
    else
        PnlDayInfo->SetDay(std::string(), 0);
    SgDate->update();
}

QString TFrmSchedule::DayInfoText() const {
    return PnlDayInfo->Text();
}

QString TFrmSchedule::DayInfoLunarText() const {
    return PnlDayInfo->LunarText();
}

// ---- the chooser ----

void TFrmSchedule::OpenYearChooser() {
    const int shown = DecodeDateTime(view_.shownDate).year;
    // Kept in a member because ChooseCell gets just the index of the button and needs the first
    // year to work out the chosen one.
    chooserFirst_ = YearChooserFirst(shown, DecodeDateTime(Now()).year);
    for (int i = 0; i < 12; ++i) {
        chooserCells_[i]->setText(QString::number(chooserFirst_ + i) + Q(u8"년"));
        chooserCells_[i]->setChecked(chooserFirst_ + i == shown);
    }
    chooserMode_ = ChooserMode::Years;
    PnlChooser->show();
    PnlChooser->raise();
    // The filter sits on the application to see presses outside the chooser too. CloseChooser
    // takes it off again, so the chooser must be closed through that method and not by hiding the
    // panel.
    qApp->installEventFilter(this);
}

void TFrmSchedule::OpenMonthChooser() {
    const int shown = DecodeDateTime(view_.shownDate).month;
    for (int i = 0; i < 12; ++i) {
        chooserCells_[i]->setText(QString::number(i + 1) + Q(u8"월"));
        chooserCells_[i]->setChecked(i + 1 == shown);
    }
    chooserMode_ = ChooserMode::Months;
    PnlChooser->show();
    PnlChooser->raise();
    qApp->installEventFilter(this);
}

// The mode is copied first, since CloseChooser resets it. The choice becomes a shift from the
// shown date: with 2024 shown and 2020 as first year, index 7 gives 2027 - 2024 = 3 years; with
// May shown, index 0 gives 1 - 5 = -4 months.
void TFrmSchedule::ChooseCell(int index) {
    const ChooserMode mode = chooserMode_;
    CloseChooser();
    const DateParts shown = DecodeDateTime(view_.shownDate);
    if (mode == ChooserMode::Years)
        ShowMonth(chooserFirst_ + index - shown.year, 0, view_.shownDate);
    else if (mode == ChooserMode::Months)
        ShowMonth(0, index + 1 - shown.month, view_.shownDate);
}

void TFrmSchedule::CloseChooser() {
    if (chooserMode_ == ChooserMode::None) return;
    chooserMode_ = ChooserMode::None;
    PnlChooser->hide();
    qApp->removeEventFilter(this);
}

QStringList TFrmSchedule::ChooserTexts() const {
    QStringList out;
    if (chooserMode_ == ChooserMode::None) return out;
    for (auto* b : chooserCells_) out << b->text();
    return out;
}

bool TFrmSchedule::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && chooserMode_ != ChooserMode::None) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The native window object sees the press before the widget does and fails the cast, and
        // top-level widgets are passed over too. The press counts once it reaches a child widget
        // outside the panel. It is then swallowed, so the click that closes the chooser does not
        // also press what lies under it.
        if (w && w->isWindowType() == false && w != PnlChooser && !PnlChooser->isAncestorOf(w)) {
            CloseChooser();
            return true;
        }
    }
    return BorderlessWindow::eventFilter(watched, e);
}

// ---- the list ----

void TFrmSchedule::HygDaysClick(int row) {
    ShowDetails(row);
}

// The click before the double click may have toggled the row's mark, and other rows may be marked;
// clearing them makes BtnEditClick take this row.
void TFrmSchedule::HygDaysDoubleClick(int row) {
    ClearChecks();
    HygDays->setCurrentCell(row, kColDate);
    BtnEditClick();
}

void TFrmSchedule::ToggleRow(int row) {
    if (row < 0 || row >= static_cast<int>(view_.dayItems.size())) return;
    const bool on = !RowMarked(HygDays, row);
    SetRowMarked(HygDays, row, on);
    // One unmarked row is enough to make the header box wrong. The reverse is not done: marking
    // the last free row leaves the box off.
    if (!on) CheckAll->setChecked(false);
    HygDays->viewport()->update();
    ShowDetails(row);
}

void TFrmSchedule::CheckAllClick() {
    for (int r = 0; r < static_cast<int>(view_.dayItems.size()); ++r)
        SetRowMarked(HygDays, r, CheckAll->isChecked());
    HygDays->viewport()->update();
}

// The editor opens 210 pixels to the left of the button and 25 below its top edge, one pixel under
// a button 24 high.
QPoint TFrmSchedule::EditorPosition(QPushButton* from) const {
    return from->mapToGlobal(QPoint(0, 0)) + QPoint(-210, 25);
}

namespace {

// A store that could not be read is never saved over: nothing is added or changed.
bool RefuseUnreadable(QWidget* owner, const ScheduleStore& store) {
    // True means refused, with the user already told; the caller just returns.
    if (!store.unreadable) return false;
    WarnBox(owner,
            Q(u8"일정 파일(schedule.dat)을 읽지 못해서 일정을 추가하거나 수정할 수 없습니다. "
              u8"파일은 그대로 두었습니다. 파일을 읽을 수 있게 한 뒤 프로그램을 다시 "
              u8"시작하세요."),
            Caption());
    return true;
}

}  // namespace

void TFrmSchedule::BtnAddClick() {
    if (RefuseUnreadable(this, store_)) return;
    // The selected cell's date carries no time of day. Without a selected cell the new entry falls
    // on today.
    const double day = selectedCell_ >= 0 ? view_.CellDate(selectedCell_) : DateOf(Now());
    EditorOutcome outcome;
    // The null entry asks for a new one. A cancelled editor ends here, with nothing saved or
    // refreshed.
    if (!OpenEntryEditor(this, EditorPosition(BtnAdd), day, store_, nullptr, &outcome)) return;
    AfterEntryChange(outcome.entryId, outcome.lunarSolarDate);
}

void TFrmSchedule::BtnEditClick() {
    const std::vector<int> checked = CheckedRows();
    // Marked rows come before the current row, and of several marked ones the topmost is edited.
    const int row = checked.empty() ? HygDays->currentRow() : checked.front();
    const std::string id = RowId(row);
    if (!id.empty()) EditEntry(id, BtnEdit);
}

// False when the id is unknown, the store was unreadable or the editor was cancelled. The pointer
// leads into the store, so the editor changes the entry in place, and the result is saved in
// AfterEntryChange.
bool TFrmSchedule::EditEntry(const std::string& id, QPushButton* from) {
    ScheduleEntry* entry = FindScheduleEntry(store_, id);
    if (!entry || RefuseUnreadable(this, store_)) return false;
    EditorOutcome outcome;
    if (!OpenEntryEditor(this, EditorPosition(from), view_.shownDate, store_, entry, &outcome))
        return false;
    AfterEntryChange(outcome.entryId, outcome.lunarSolarDate);
    return true;
}

void TFrmSchedule::BtnDelClick() {
    std::vector<int> rows = CheckedRows();
    if (rows.empty()) {
        const int row = HygDays->currentRow();
        if (RowId(row).empty()) return;
        // Marks the row while the question is open, so the user sees what the answer is about.
        SetRowMarked(HygDays, row, true);
        rows.push_back(row);
    }
    std::vector<std::string> ids;
    // Ids are collected before anything is removed, because the refresh rebuilds the list and row
    // numbers lose their meaning. An entry listed on several days gives the same id several times,
    // hence DistinctIds at the removal.
    for (int r : rows) ids.push_back(RowId(r));
    const BoxAnswer answer = AskBox(this, FromCp949(DeletionQuestion(store_, ids)), Caption());
    if (answer == BoxAnswer::Yes) {
        if (RemoveEntries(store_, DistinctIds(ids)))
            RefreshAfterChange();
        else
            WarnBox(this, Q(u8"일정을 삭제하지 못했습니다."), Caption());
    }
    // Runs for either answer, so a mark set here for the question does not stay behind.
    ClearChecks();
}

void TFrmSchedule::BtnNowClick() {
    Announce(PendingAnnounce::PopupOrBox);
}

void TFrmSchedule::contextMenuEvent(QContextMenuEvent* e) {
    MenuCommands->popup(e->globalPos());
}

void TFrmSchedule::ExportCalendarClick() {
    // Exports the year on screen, which need not be the current one. Year and path are fixed now,
    // so browsing on during the export changes neither the file nor the message.
    const int year = DecodeDateTime(view_.shownDate).year;
    const std::string path = YearCalendarPath(GetDocumentsFolder(), year);
    // Off until the answer is in, so two exports cannot write the same file at once.
    ActExportIcs->setEnabled(false);
    RunRequest(
        this,
        [snapshot = TakeSnapshot(), year, path] {
            const ScheduleStore store = snapshot.Make();
            return EnsureDirectory(std::filesystem::path(path).parent_path().string()) &&
                   WriteYearCalendar(path, store, year, std::time(nullptr));
        },
        [this, path](bool written) {
            ActExportIcs->setEnabled(true);
            const QString file = QString::fromStdString(path);
            if (written)
                InfoBox(this, Q(u8"'%1' 파일로 저장했습니다.").arg(file), Caption());
            else
                WarnBox(this, Q(u8"'%1' 파일을 저장하지 못했습니다.").arg(file), Caption());
            emit calendarExported(written);
        });
}

// ---- after a change ----

void TFrmSchedule::RefreshAfterChange() {
    const double now = Now();
    // The sync works out the year's marks from its own copy of the store, so the cache
    // of the current year is not built here only to be cleared at once.
    if (!Account().serviceId.empty()) SyncAlarms({TakeSnapshot(), Account(), now});
    ClearYearCaches();
    // Marks builds still running as outdated; without this step their answers would write the old
    // entries back into the caches just cleared. The announcement that follows shows the current
    // month and so has the missing years built anew.
    ++cacheGeneration_;
    AnnounceComingDays(false);
}

// Starts one sync and returns a handle to its outcome. The promise is fulfilled on the worker,
// before the answer reaches the UI thread, so FinishAlarmSync can block the UI thread on it
// without a deadlock. With report false, AlarmSyncEnded is not called and the caller deals with
// the outcome.
std::shared_ptr<TFrmSchedule::SyncRun> TFrmSchedule::LaunchSync(const SyncJob& job, bool report) {
    auto run = std::make_shared<SyncRun>();
    run->result = run->done.get_future().share();
    RunRequest(
        this,
        [job, run] {
            // Starts as false, so a sync that reports nothing counts as undelivered.
            bool delivered = false;
            SyncServerAlarms(job.snapshot.Make(), job.account, job.now, &delivered);
            run->done.set_value(delivered);
            return delivered;
        },
        [this, report](bool delivered) {
            if (report) AlarmSyncEnded(delivered);
        },
        Lane::Service);
    return run;
}

void TFrmSchedule::SyncAlarms(SyncJob job) {
    // Copied before the job may be moved away below; FinishAlarmSync repeats this job if the last
    // attempt failed.
    lastSync_ = job;
    syncUnsent_ = true;
    // One sync at a time: a later change waits for the running one, then sends its own
    // (the latest replaces one still waiting), so a withdrawal never lands between
    // another sync's posts.
    if (syncRun_) {
        syncWaiting_ = std::move(job);
        return;
    }
    syncRun_ = LaunchSync(job, true);
}

// Runs when a reported sync is over. The finished run is dropped first, since a set syncRun_ makes
// SyncAlarms queue instead of start.
void TFrmSchedule::AlarmSyncEnded(bool delivered) {
    syncRun_.reset();
    if (shutDown_) return;
    // A newer set is waiting, so the outcome of the older one no longer matters: syncUnsent_ stays
    // true and the marker stays as it is until the newer one ends.
    if (syncWaiting_) {
        SyncJob next = std::move(*syncWaiting_);
        syncWaiting_.reset();
        syncRun_ = LaunchSync(next, true);
        return;
    }
    syncUnsent_ = !delivered;
    if (delivered) {
        RemoveFile(UnsentAlarmsMarker());
    } else if (std::exchange(syncFromMarker_, false)) {
        // The last run could not send them either: now the user hears of it.
        WarnBox(this,
                Q(u8"휴대폰 알람 문자를 메시지 서비스에 예약하지 못했습니다. 다음에 일정을 "
                  u8"바꾸거나 프로그램을 시작할 때 다시 예약합니다."),
                Caption());
    }
    // Once a delivery has worked, later failures are ordinary ones again and are not reported in a
    // box.
    if (delivered) syncFromMarker_ = false;
    emit alarmsSynced();
}

// Blocks the caller for at most waitMs milliseconds for the result of the last set, and returns
// whether nothing is left to send. Three cases lead there: a set still waiting is launched, a
// running one is waited for, and a failed one is sent again.
bool TFrmSchedule::FinishAlarmSync(int waitMs) {
    if (!syncUnsent_ || !lastSync_) return true;
    // Remembered first: the wait below may be cut short by the end of the session.
    const bool remembered = WriteFileAtomic(UnsentAlarmsMarker(), "1\r\n");
    std::shared_ptr<SyncRun> last;
    if (syncWaiting_) {
        // The latest set, once, behind the running one on the wire.
        last = LaunchSync(*syncWaiting_, false);
        syncWaiting_.reset();
    } else if (syncRun_) {
        last = syncRun_;  // already the latest set
    } else {
        // The last one failed: again, for the days from now.
        lastSync_->now = Now();
        last = LaunchSync(*lastSync_, false);
    }
    // Running out of time counts as not delivered. The marker then stays, and the next start sends
    // the alarms again, even if this run still gets through.
    const bool delivered =
        last->result.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready &&
        last->result.get();
    if (!delivered) {
        // The windows are gone by now; the one place left to say it.
        if (!remembered)
            std::fprintf(stderr,
                         "Tolvan: the phone alarms were not sent and could not be remembered "
                         "for the next start (%s)\n",
                         UnsentAlarmsMarker().c_str());
        return false;
    }
    syncUnsent_ = false;
    RemoveFile(UnsentAlarmsMarker());
    return true;
}

// Saves, refreshes and then moves to the entry's day, in that order: the refresh ends on the
// current month and would undo an earlier move.
void TFrmSchedule::AfterEntryChange(const std::string& entryId,
                                    std::optional<double> lunarSolarDate) {
    // Kept at once: a crash or a kill must not lose it. A failed save is tried again at
    // exit.
    entriesChanged_ = !SaveScheduleEntries(store_);
    if (entriesChanged_)
        WarnBox(this, Q(u8"일정을 저장하지 못했습니다. 프로그램을 마칠 때 다시 저장합니다."),
                Caption());
    RefreshAfterChange();
    // Looked up again by id, so no pointer has to survive the save and the refresh. An id no
    // longer in the store leaves the current month on screen.
    const ScheduleEntry* e = FindScheduleEntry(store_, entryId);
    if (!e) return;
    if (auto target = DateToShowAfterChange(*e, lunarSolarDate, Now())) {
        ShowMonth(0, 0, *target);
        // Selects the day and its first row. It is called even when ShowMonth returned early
        // because that date was already shown.
        CellClick(view_.CellOf(*target));
    }
}

bool TFrmSchedule::AnnounceComingDays(bool showPopup) {
    return Announce(showPopup ? PendingAnnounce::Popup : PendingAnnounce::Silent);
}

// Shows the current month and hands its alarms to dayAlarms_. False means there was nothing to
// announce; true also covers an announcement put off until the marks are built. The strength of
// the request follows the order of the enum values, as std::max and the comparison with Popup rely
// on it.
bool TFrmSchedule::Announce(PendingAnnounce how) {
    CloseChooser();
    const double now = Now();
    ShowMonthAt(now);
    if (marksPending_) {
        // Announced when the marks are in; a later ask with the popup wins.
        pendingAnnounce_ = std::max(pendingAnnounce_, how);
        return true;
    }
    const Announcement a = AnnounceFromView(store_, view_, now);
    // An item the clock tick has taken out was raised: it is not put back.
    for (const auto& item : lastIssued_)
        if (std::find(dayAlarms_.begin(), dayAlarms_.end(), item) == dayAlarms_.end())
            raisedAlarms_.insert(item);
    // If A and B were handed out last time and just B is left in dayAlarms_, A has been raised.
    // When the view now gives A, B and C, the new list is B and C, so a refresh does not ring A
    // twice.
    DayAlarmList fresh;
    for (const auto& item : a.alarms)
        if (!raisedAlarms_.count(item)) fresh.push_back(item);
    // Copied before the move, as the next call compares dayAlarms_ with it to see what was taken
    // out meanwhile.
    lastIssued_ = fresh;
    dayAlarms_ = std::move(fresh);
    if (a.lines.empty()) {
        if (how == PendingAnnounce::PopupOrBox)
            InfoBox(this, Q(u8"오늘 등록된 일정이 없습니다."), Caption());
        return false;
    }
    if (how >= PendingAnnounce::Popup && alerts_) {
        QStringList lines;
        for (const auto& line : a.lines) lines << FromCp949(line);
        // The day announcements close by themselves.
        alerts_->ShowAlert(QString(), true, false, lines, QStringLiteral("notify.wav"), 0);
    }
    return true;
}

// ---- closing ----

void TFrmSchedule::Close() {
    // Closing the chooser first also removes its application-wide filter, which would otherwise
    // swallow a click elsewhere in the program. The window is hidden and not destroyed, so running
    // builds and syncs still find it.
    CloseChooser();
    hide();
    emit hidden();
}

// The first Escape closes an open chooser, the next one the window.
void TFrmSchedule::OnEscape() {
    if (chooserMode_ != ChooserMode::None)
        CloseChooser();
    else
        Close();
}

void TFrmSchedule::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps Qt from closing the window itself; Close hides it and emits hidden,
    // the same way as Escape.
    e->ignore();
    Close();
}

}  // namespace tolvan
