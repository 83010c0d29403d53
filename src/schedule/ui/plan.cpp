/*
 * Shows the dialog that adds or edits one schedule entry and writes the result into the store in
 * memory, not to the file. The constructor fills the controls from defaults and then from the
 * entry or the given date, and connects the signals last. The slots keep the start and end dates
 * in order and show the controls that fit the solar or lunar calendar and the chosen recurrence.
 * BtnOkClick turns the controls back into an entry and leaves its id and the solar day of a lunar
 * date in the outcome, which OpenEntryEditor passes on. RecurrenceCode and RecurrenceControls
 * translate between the recurrence lists and the stored number.
 */
#include "schedule/ui/plan.h"

#include <cmath>
#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"
#include "gui/dialogs.h"
#include "gui/focus_colour.h"
#include "gui/half_hour.h"
#include "gui/painting.h"
#include "gui/program_now.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "schedule/lunar.h"
#include "schedule/ui/schedule.h"
#include "schedule/ui/timeselect.h"

namespace tolvan {

namespace {

// Serials count days, so a row of the time lists is worth 1/48: row 19 is 19/48 of a day, 09:30.
constexpr double kHalfHour = 1.0 / 48;
constexpr int kWidth = 350;
constexpr int kHeight = 392;

double Serial(const QDate& d) {
    return EncodeDate(d.year(), d.month(), d.day());
}

QDate DateOfSerial(double serial) {
    const DateParts p = DecodeDateTime(serial);
    return QDate(p.year, p.month, p.day);
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items) {
    auto* cb = new QComboBox(parent);
    cb->setObjectName(name);
    cb->addItems(items);
    return cb;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w = 44) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 22);
    return l;
}

// A number typed into a lunar field, or the fallback when it is none.
int NumberOr(const QString& text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

}  // namespace

// Packs the list rows into one number. Weekly on Wednesday (week 2) gives 13; the 15th of each
// month (monthDay 14) gives 215, and row 31, the last day, gives 200. The second Friday (monthOrd
// 1, week 4) gives 311 + 10 + 4 = 325, the last Friday 305. Yearly is 1 and once is 0.
int RecurrenceCode(int loop, int week, int monthDay, int monthOrd) {
    switch (loop) {
        case 1:
            return 11 + week;
        case 2:
            return monthDay >= 31 ? 200 : 201 + monthDay;
        case 3:
            return monthOrd >= 4 ? 301 + week : 311 + 10 * monthOrd + week;
        case 4:
            return 1;
        default:
            return 0;
    }
}

// The inverse of RecurrenceCode, tested from the highest range down because each test relies on
// the ones before it. The number may come from the file and is not checked here: 318 gives week 7,
// which no list has, so the constructor tests the rows before using them.
RecurrenceChoice RecurrenceControls(int code) {
    RecurrenceChoice c;
    if (code > 310) {
        c.loop = 3;
        // For 325 this is 25 / 10 - 1 = 1, the second week, and the last digit gives 5 - 1 = 4,
        // Friday.
        c.monthOrd = (code - 300) / 10 - 1;
        c.week = code % 10 - 1;
    } else if (code > 300) {
        c.loop = 3;
        c.monthOrd = 4;
        c.week = code % 10 - 1;
    } else if (code > 200) {
        c.loop = 2;
        c.monthDay = code - 201;
    } else if (code == 200) {
        c.loop = 2;
        c.monthDay = 31;
    } else if (code > 10) {
        c.loop = 1;
        c.week = code % 10 - 1;
    } else {
        c.loop = code == 1 ? 4 : 0;
    }
    return c;
}

TFrmPlan::TFrmPlan(QWidget* owner, double date, ScheduleStore& store, ScheduleEntry* entry)
    : BorderlessWindow(owner,
                       [] {
                           TitleStyle s;
                           s.caption = Q(u8"일정관리");
                           s.iconName = "IMAGE_SCHEDULE";
                           return s;
                       }()),
      store_(store),
      entry_(entry) {
    setObjectName("TFrmPlan");
    setWindowTitle(Q(u8"일정관리"));
    setFont(ProgramFont(12));
    setFixedSize(kWidth, kHeight);

    LblTitle = new QLabel(entry ? Q(u8"일정 관리 수정") : Q(u8"일정 관리 추가"), this);
    LblTitle->setObjectName("LblTitle");
    LblTitle->setFont(ProgramFont(13, true));
    LblTitle->setGeometry(16, 36, 200, 22);

    QStringList times;
    for (int k = 0; k < 48; ++k) times << HalfHourText(k);
    LblStart = MakeLabel(this, Q(u8"시작:"), 16, 64);
    LblStart->setObjectName("LblStart");
    DateStart = new QDateEdit(this);
    DateStart->setObjectName("DateStart");
    DateStart->setDisplayFormat("yyyy.MM.dd");
    DateStart->setCalendarPopup(true);
    DateStart->setGeometry(60, 64, 110, 24);
    CbStartTime = MakeList(this, "CbStartTime", times);
    CbStartTime->setGeometry(175, 64, 100, 24);
    ChkTime = new QCheckBox(Q(u8"시간"), this);
    ChkTime->setObjectName("ChkTime");
    ChkTime->setGeometry(282, 64, 60, 24);

    // Wide enough for the longer lunar text that CbDayTypeChange puts here. The date picker is
    // created after it and so lies over the unused part.
    LblFinal = MakeLabel(this, Q(u8"종료:"), 16, 92, 200);
    LblFinal->setObjectName("LblFinal");
    DateFinal = new QDateEdit(this);
    DateFinal->setObjectName("DateFinal");
    DateFinal->setDisplayFormat("yyyy.MM.dd");
    DateFinal->setCalendarPopup(true);
    DateFinal->setGeometry(60, 92, 110, 24);
    CbFinalTime = MakeList(this, "CbFinalTime", times);
    CbFinalTime->setGeometry(175, 92, 100, 24);
    BtnTime = new QPushButton(ResourceIcon("IMAGE_CLOCK"), QString(), this);
    BtnTime->setObjectName("BtnTime");
    BtnTime->setToolTip(Q(u8"시간 설정 그래프"));
    BtnTime->setGeometry(282, 92, 28, 24);
    BtnTime->setAutoDefault(false);
    BtnTime->setEnabled(false);
    // The lunar month and day sit in the gaps of "음력:        월        일", measured in
    // the label's font so that neither covers the words.
    EdLeapMon = new QLineEdit(this);
    EdLeapMon->setObjectName("EdLeapMon");
    EdLeapDay = new QLineEdit(this);
    EdLeapDay->setObjectName("EdLeapDay");
    {
        const QFontMetrics m(LblFinal->font());
        // Eight blanks, the same number as in each gap of the lunar text in CbDayTypeChange;
        // changing one without the other moves the fields over the words.
        const int gap = m.horizontalAdvance(QString(8, QChar(' ')));
        const int monAt = LblFinal->x() + m.horizontalAdvance(Q(u8"음력:"));
        const int dayAt = monAt + gap + m.horizontalAdvance(Q(u8"월"));
        EdLeapMon->setGeometry(monAt + 1, 92, gap - 2, 22);
        EdLeapDay->setGeometry(dayAt + 1, 92, gap - 2, 22);
    }
    for (QLineEdit* e : {EdLeapMon, EdLeapDay}) {
        e->setMaxLength(2);
        // Two digits fit the gap only without the frame's margins.
        e->setFrame(false);
        e->setAlignment(Qt::AlignCenter);
        e->hide();
    }

    MakeLabel(this, Q(u8"구분:"), 16, 120);
    CbDayType = MakeList(this, "CbDayType", {Q(u8"양력"), Q(u8"음력")});
    CbDayType->setGeometry(60, 120, 70, 24);
    CbSort = new QComboBox(this);
    CbSort->setObjectName("CbSort");
    const QColor white(Qt::white);
    const char8_t* sorts[5] = {u8"할일", u8"약속", u8"기념일", u8"결제일", u8"공휴일"};
    // The rows follow the values of ScheduleCategory, because the row number itself is stored as
    // the category.
    for (int i = 0; i < 5; ++i)
        CbSort->addItem(QIcon(QPixmap::fromImage(DrawCategoryIcon(white, i, false))), Q(sorts[i]));
    CbSort->setGeometry(135, 120, 100, 24);
    BtnCal = new QPushButton(Q(u8"날짜계산"), this);
    BtnCal->setObjectName("BtnCal");
    BtnCal->setAutoDefault(false);
    BtnCal->setGeometry(242, 120, 90, 24);

    MakeLabel(this, Q(u8"반복:"), 16, 148);
    CbLoop = MakeList(this, "CbLoop",
                      {Q(u8"한번만"), Q(u8"매주"), Q(u8"매달/일"), Q(u8"매달/주"), Q(u8"매년")});
    CbLoop->setGeometry(60, 148, 90, 24);
    CbWeek = MakeList(this, "CbWeek",
                      {Q(u8"월요일"), Q(u8"화요일"), Q(u8"수요일"), Q(u8"목요일"), Q(u8"금요일"),
                       Q(u8"토요일"), Q(u8"일요일")});
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QString::fromStdString(Printf("%.2d", d)) + Q(u8"일");
    // This lands on row 31, the row RecurrenceCode turns into 200.
    days << Q(u8"마지막날");
    CbMonthDay = MakeList(this, "CbMonthDay", days);
    CbMonthDay->setGeometry(155, 148, 90, 24);
    CbMonthOrd =
        MakeList(this, "CbMonthOrd",
                 {Q(u8"첫번째"), Q(u8"두번째"), Q(u8"세번째"), Q(u8"네번째"), Q(u8"마지막")});
    // Same place as CbMonthDay: CbLoopChange shows at most one of the two.
    CbMonthOrd->setGeometry(155, 148, 85, 24);

    MakeLabel(this, Q(u8"제목:"), 16, 180);
    EdTitle = new QLineEdit(this);
    EdTitle->setObjectName("EdTitle");
    EdTitle->setGeometry(60, 180, 272, 24);
    MakeLabel(this, Q(u8"장소:"), 16, 208);
    EdPlace = new QLineEdit(this);
    EdPlace->setObjectName("EdPlace");
    EdPlace->setGeometry(60, 208, 272, 24);
    MakeLabel(this, Q(u8"메모:"), 16, 236);
    MmPlan = new QPlainTextEdit(this);
    MmPlan->setObjectName("MmPlan");
    MmPlan->setGeometry(60, 236, 272, 80);
    for (QWidget* w :
         std::initializer_list<QWidget*>{EdTitle, EdPlace, MmPlan, EdLeapMon, EdLeapDay})
        AddFocusColour(w);

    auto* imgAlarm = new QLabel(this);
    imgAlarm->setObjectName("ImgAlarm");
    imgAlarm->setPixmap(ResourcePixmap("IMAGE_ALARM"));
    imgAlarm->setGeometry(60, 324, 16, 22);
    ChkAlarm = new QCheckBox(Q(u8"나에게 알람문자전송"), this);
    ChkAlarm->setObjectName("ChkAlarm");
    ChkAlarm->setGeometry(80, 324, 200, 22);

    BtnOk = new QPushButton(ResourceIcon("IMAGE_OK"), Q(u8"확인(&O)"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setAutoDefault(false);
    BtnOk->setGeometry(kWidth - 106, kHeight - 36, 90, 28);

    // The date calculator lies over the recurrence row while open.
    PnlCal = new QFrame(this);
    PnlCal->setObjectName("PnlCal");
    PnlCal->setFrameShape(QFrame::Box);
    PnlCal->setAutoFillBackground(true);
    PnlCal->setGeometry(16, 146, 318, 30);
    DateBase = new QDateEdit(PnlCal);
    DateBase->setObjectName("DateBase");
    DateBase->setDisplayFormat("yyyy.MM.dd");
    DateBase->setGeometry(3, 3, 100, 24);
    MakeLabel(PnlCal, Q(u8"부터"), 106, 3, 30);
    EdOff = new QLineEdit(QStringLiteral("100"), PnlCal);
    EdOff->setObjectName("EdOff");
    EdOff->setValidator(new QIntValidator(1, 100000, EdOff));
    EdOff->setGeometry(138, 3, 60, 24);
    MakeLabel(PnlCal, Q(u8"일째 날"), 202, 3, 50);
    BtnDay = new QPushButton(Q(u8"계산"), PnlCal);
    BtnDay->setObjectName("BtnDay");
    BtnDay->setAutoDefault(false);
    BtnDay->setGeometry(256, 3, 58, 24);
    PnlCal->hide();

    // Defaults of a new editor: now, and the recurrence preset from today.
    const double now = ProgramNow();
    const DateParts today = DecodeDateTime(now);
    SetDateAndHalfHour(DateStart, CbStartTime, now);
    SetDateAndHalfHour(DateFinal, CbFinalTime, now);
    // These stay in place when a solar entry is edited, so that switching it to lunar starts from
    // today's month and day.
    EdLeapMon->setText(QString::fromStdString(Printf("%.02d", today.month)));
    EdLeapDay->setText(QString::fromStdString(Printf("%.02d", today.day)));
    PresetRecurrence(DateOfSerial(now));

    if (!entry) {
        // A date without a time of day takes the current one: 45000.0 opened at 45010.4 starts at
        // 45000.4. A date that already has a time is used as it is.
        const double start = TimeOf(date) == 0 ? DateOf(date) + TimeOf(now) : date;
        SetDateAndHalfHour(DateStart, CbStartTime, start);
        SetDateAndHalfHour(DateFinal, CbFinalTime, start);
        PresetRecurrence(DateOfSerial(start));
    } else {
        SetDateAndHalfHour(DateStart, CbStartTime, entry->start);
        SetDateAndHalfHour(DateFinal, CbFinalTime, entry->end);
        ChkTime->setChecked(entry->timed);
        if (entry->lunar) {
            CbDayType->setCurrentIndex(1);
            const DateParts s = DecodeDateTime(entry->start);
            EdLeapMon->setText(QString::fromStdString(Printf("%.02d", s.month)));
            EdLeapDay->setText(QString::fromStdString(Printf("%.02d", s.day)));
        }
        // A category outside the list leaves the first row selected.
        if (entry->category >= 0 && entry->category < CbSort->count())
            CbSort->setCurrentIndex(entry->category);
        const RecurrenceChoice c = RecurrenceControls(entry->recurrence);
        CbLoop->setCurrentIndex(c.loop);
        // A row out of range, or one the code does not use, must not reach the list:
        // setCurrentIndex would clear the selection. The row chosen by PresetRecurrence stays
        // instead.
        if (c.week >= 0 && c.week < 7) CbWeek->setCurrentIndex(c.week);
        if (c.monthDay >= 0 && c.monthDay < 32) CbMonthDay->setCurrentIndex(c.monthDay);
        if (c.monthOrd >= 0 && c.monthOrd < 5) CbMonthOrd->setCurrentIndex(c.monthOrd);
        EdTitle->setText(FromCp949(entry->title));
        EdPlace->setText(FromCp949(entry->place));
        MmPlan->setPlainText(FromCp949(entry->memo));
        ChkAlarm->setChecked(entry->phoneAlarm);
    }
    // No signal is connected yet, so the state that depends on the values above is brought up to
    // date by direct calls.
    CbStartTime->setEnabled(ChkTime->isChecked());
    CbFinalTime->setEnabled(ChkTime->isChecked());
    CbDayTypeChange();
    CbLoopChange();
    if (ChkTime->isChecked()) UpdateBtnTime();

    // Connected after the values are set: otherwise filling in the start date would run
    // DateStartChange, which overwrites the end date and the recurrence rows. The lists use
    // activated, which fires on the user's choice and not on setCurrentIndex, so the slots can set
    // rows without calling each other.
    connect(DateStart, &QDateEdit::dateChanged, this, &TFrmPlan::DateStartChange);
    connect(DateFinal, &QDateEdit::dateChanged, this, &TFrmPlan::DateFinalChange);
    connect(CbStartTime, &QComboBox::activated, this, &TFrmPlan::CbStartTimeChange);
    connect(CbFinalTime, &QComboBox::activated, this, &TFrmPlan::TimeChanged);
    connect(ChkTime, &QCheckBox::clicked, this, &TFrmPlan::ChkTimeClick);
    connect(BtnTime, &QPushButton::clicked, this, &TFrmPlan::BtnTimeClick);
    connect(CbDayType, &QComboBox::activated, this, &TFrmPlan::CbDayTypeChange);
    connect(CbSort, &QComboBox::activated, this, &TFrmPlan::CbSortChange);
    connect(CbLoop, &QComboBox::activated, this, &TFrmPlan::CbLoopChange);
    connect(BtnCal, &QPushButton::clicked, this, &TFrmPlan::BtnCalClick);
    connect(BtnDay, &QPushButton::clicked, this, &TFrmPlan::BtnDayClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmPlan::BtnOkClick);
    loading_ = false;
}

void TFrmPlan::showEvent(QShowEvent* e) {
    BorderlessWindow::showEvent(e);
    // A window can be shown again after being hidden; the slide runs the first time only.
    if (slid_) return;
    slid_ = true;
    // Slides open downwards.
    auto* slide = new QPropertyAnimation(this, "geometry", this);
    slide->setDuration(300);
    const QRect full = geometry();
    slide->setStartValue(QRect(full.topLeft(), QSize(full.width(), 1)));
    slide->setEndValue(full);
    // The fixed size from the constructor would hold the window at full height during the slide.
    // Once the slide has finished, the size is fixed again.
    setMinimumHeight(1);
    connect(slide, &QPropertyAnimation::finished, this, [this] { setFixedSize(kWidth, kHeight); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Qt counts weekdays from Monday as 1, and the list has Monday in row 0. The 17th selects row 16
// of the days and 16 / 7 = 2, the third week; the 29th to the 31st give 4, the row for the last
// week.
void TFrmPlan::PresetRecurrence(const QDate& date) {
    CbWeek->setCurrentIndex(date.dayOfWeek() - 1);
    CbMonthDay->setCurrentIndex(date.day() - 1);
    CbMonthOrd->setCurrentIndex((date.day() - 1) / 7);
}

// Reads the time list even when the time box is not ticked, so the callers decide whether the time
// counts.
double TFrmPlan::StartDateTime() const {
    return Serial(DateStart->date()) + CbStartTime->currentIndex() * kHalfHour;
}

double TFrmPlan::FinalDateTime() const {
    return Serial(DateFinal->date()) + CbFinalTime->currentIndex() * kHalfHour;
}

void TFrmPlan::UpdateBtnTime() {
    // Compared in whole half hours, so that rounding never decides a full day.
    const long span = std::lround((FinalDateTime() - StartDateTime()) * 48);
    BtnTime->setEnabled(span < 48);
}

// The end date follows the start, so a span of several days has to be chosen again. While loading_
// is set, DateFinalChange returns at once, which leaves the single TimeChanged at the end to
// update the dial button.
void TFrmPlan::DateStartChange() {
    if (loading_) return;
    loading_ = true;
    DateFinal->setDate(DateStart->date());
    loading_ = false;
    PresetRecurrence(DateStart->date());
    TimeChanged();
}

void TFrmPlan::DateFinalChange() {
    if (loading_) return;
    // An end before the start is pulled up to the start date. The guard keeps this correction from
    // calling the slot again.
    if (DateFinal->date() < DateStart->date()) {
        loading_ = true;
        DateFinal->setDate(DateStart->date());
        loading_ = false;
    }
    TimeChanged();
}

void TFrmPlan::CbStartTimeChange() {
    // The bound for the step to the following half hour: unless the end is on this row already,
    // start row 19 gives end row 20, while start row 47 gives 47 because there is no row 48.
    const int last = CbFinalTime->count() - 1;
    if (CbFinalTime->currentIndex() == last)
        CbFinalTime->setCurrentIndex(CbStartTime->currentIndex());
    else
        CbFinalTime->setCurrentIndex(std::min(CbStartTime->currentIndex() + 1, last));
    TimeChanged();
}

void TFrmPlan::TimeChanged() {
    if (ChkTime->isChecked()) UpdateBtnTime();
}

void TFrmPlan::ChkTimeClick() {
    const bool on = ChkTime->isChecked();
    CbStartTime->setEnabled(on);
    CbFinalTime->setEnabled(on);
    if (CbDayType->currentIndex() == 1) {
        // A lunar entry's times are chosen in the lists alone: the dial moves dates.
        CbDayTypeChange();
        return;
    }
    if (!on) return;
    UpdateBtnTime();
    // Ticking the box opens the dial right away, unless the span is a full day or more.
    if (BtnTime->isEnabled()) BtnTimeClick();
}

void TFrmPlan::BtnTimeClick() {
    int start = CbStartTime->currentIndex();
    int end = CbFinalTime->currentIndex();
    bool nextDay = DateFinal->date() > DateStart->date();
    // The dial works on local copies, so cancelling leaves the lists and dates as they were.
    if (!TimeDial(this, Q(u8"일정관리"), start, end, nextDay)) return;
    CbStartTime->setCurrentIndex(start);
    CbFinalTime->setCurrentIndex(end);
    if (nextDay) {
        // Without the guard DateFinalChange would run here as well, although TimeChanged below
        // does the update.
        loading_ = true;
        DateFinal->setDate(DateStart->date().addDays(1));
        loading_ = false;
    }
    TimeChanged();
}

// Switches visibility only. The hidden date pickers keep their dates, and BtnOkClick still takes
// the length of a lunar entry from them. The constructor and ChkTimeClick call this too, because
// the time lists of a lunar entry depend on the time box.
void TFrmPlan::CbDayTypeChange() {
    const bool lunar = CbDayType->currentIndex() == 1;
    // The time box stays usable: a lunar entry may keep a time of day (on the day its
    // lunar date falls on), and a ticked box the user cannot clear would be a trap.
    BtnCal->setEnabled(!lunar);
    for (QWidget* w : std::initializer_list<QWidget*>{DateStart, DateFinal, BtnTime})
        w->setVisible(!lunar);
    const bool times = !lunar || ChkTime->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CbStartTime, CbFinalTime, LblStart})
        w->setVisible(times);
    EdLeapMon->setVisible(lunar);
    EdLeapDay->setVisible(lunar);
    LblFinal->setText(lunar ? Q(u8"음력:        월        일") : Q(u8"종료:"));
    // The button that toggles the calculator is disabled now, so an open panel is closed here.
    if (lunar) PnlCal->hide();
}

void TFrmPlan::CbSortChange() {
    if (CbSort->currentIndex() == kCategoryAppointment && !ChkTime->isChecked() &&
        ChkTime->isEnabled()) {
        // setChecked does not emit clicked, so the slot is called by hand; it may open the dial.
        ChkTime->setChecked(true);
        ChkTimeClick();
    }
}

void TFrmPlan::CbLoopChange() {
    const int loop = CbLoop->currentIndex();
    CbMonthDay->setVisible(loop == 2);
    CbMonthOrd->setVisible(loop == 3);
    CbWeek->setVisible(loop == 1 || loop == 3);
    // With a weekday of the month the ordinal list takes 155 to 240, so the weekday list moves
    // right to 245; on its own it takes that first place.
    CbWeek->setGeometry(loop == 3 ? 245 : 155, 148, 85, 24);
}

void TFrmPlan::BtnCalClick() {
    if (PnlCal->isVisible()) {
        PnlCal->hide();
        return;
    }
    // The base starts from the current start date at each opening, while the number of days keeps
    // its last value.
    DateBase->setDate(DateStart->date());
    PnlCal->show();
    PnlCal->raise();
    EdOff->setFocus();
}

void TFrmPlan::BtnDayClick() {
    PnlCal->hide();
    // The validator lets the field be empty while typing, so an empty text counts as 100 and the
    // range is enforced again below. From 1 March, 100 means 99 days later, 8 June.
    const int offset = NumberOr(EdOff->text(), 100);
    // The base day is day 1.
    DateStart->setDate(DateBase->date().addDays(std::clamp(offset, 1, 100000) - 1));
    // DateStartChange does this when the start date changes. With an offset of 1 the date may stay
    // the same and no signal comes, so the end is set here too.
    DateFinal->setDate(DateStart->date());
}

// The first Escape closes an open calculator, the next one the dialog.
void TFrmPlan::OnEscape() {
    if (PnlCal->isVisible())
        PnlCal->hide();
    else
        reject();
}

void TFrmPlan::BtnOkClick() {
    const double now = ProgramNow();
    const DateParts today = DecodeDateTime(now);
    // Works on a copy: an edited entry keeps its id and creation time, and leaving through the
    // warning below changes nothing in the store.
    ScheduleEntry e = entry_ ? *entry_ : ScheduleEntry{};
    if (!entry_) e.created = now;
    e.lunar = CbDayType->currentIndex() == 1;
    e.timed = ChkTime->isChecked();
    if (e.lunar) {
        // The typed lunar month and day, also for a timed entry (the hidden pickers keep
        // some solar date).
        const int day = NumberOr(EdLeapDay->text(), today.day);
        const int month = NumberOr(EdLeapMon->text(), today.month);
        // The store keeps the lunar month and day in a solar date of this year.
        if (!IsValidDate(today.year, month, day)) {
            WarnBox(this,
                    Q(u8"음력 %1월 %2일은 올해의 날짜로 저장할 수 없습니다.").arg(month).arg(day),
                    Q(u8"일정관리"));
            return;
        }
        e.start = EncodeDate(today.year, month, day);
        e.end = e.start;
        if (e.timed) {
            // The times of the lists on that day; an end on a later day keeps its distance.
            e.end = e.start + (FinalDateTime() - Serial(DateStart->date()));
            // Added after the end is worked out, which counts from midnight of the day; otherwise
            // the start time would be in the end twice. With 09:30 to 10:00 of the next day, the
            // end is the day + 1 + 20/48 and the start the day + 19/48.
            e.start += CbStartTime->currentIndex() * kHalfHour;
        }
    } else if (e.timed) {
        e.start = StartDateTime();
        e.end = FinalDateTime();
    } else {
        e.start = Serial(DateStart->date());
        e.end = Serial(DateFinal->date());
    }
    // Counts dates, not elapsed time: 23:00 to 01:00 of the next day is 1.
    e.days = std::abs(static_cast<int>(DateStart->date().daysTo(DateFinal->date())));
    e.category = CbSort->currentIndex();
    e.recurrence = RecurrenceCode(CbLoop->currentIndex(), CbWeek->currentIndex(),
                                  CbMonthDay->currentIndex(), CbMonthOrd->currentIndex());
    e.title = Trim(ToCp949(EdTitle->text()));
    e.place = Trim(ToCp949(EdPlace->text()));
    e.memo = Trim(ToCp949(MmPlan->toPlainText()));
    // The trim before this keeps leading blanks from using up the byte limit. Cleaning turns line
    // breaks into blanks and may cut right after one, so the texts are trimmed once more below.
    CleanEntryTexts(e);
    e.title = Trim(e.title);
    e.place = Trim(e.place);
    e.memo = Trim(e.memo);
    e.phoneAlarm = ChkAlarm->isChecked();
    if (entry_) {
        *entry_ = e;
        outcome_.entryId = entry_->id;
    } else {
        // The id is copied at once, so the reference to the stored entry is not kept beyond this
        // line.
        outcome_.entryId = AddScheduleEntry(store_, e).id;
    }
    outcome_.lunarSolarDate.reset();
    if (e.lunar) {
        const DateParts s = DecodeDateTime(e.start);
        // Without a matching solar day there is no message and the outcome holds no date.
        if (auto solar = LunarDateInYear(today.year, e.start)) {
            outcome_.lunarSolarDate = solar;
            // A day late in the lunar year can fall in January or February of the following solar
            // year; the text then names that year too.
            const DateParts d = DecodeDateTime(*solar);
            const std::string text =
                d.year == s.year
                    ? Printf(K(u8"%d년의 음력 %d월 %d일은 '%d월 %d일'입니다.").c_str(), s.year,
                             s.month, s.day, d.month, d.day)
                    : Printf(K(u8"%d년의 음력 %d월 %d일은 '%d년 %d월 %d일'입니다.").c_str(), s.year,
                             s.month, s.day, d.year, d.month, d.day);
            // No caption: an empty title would get the program's name from the desktop.
            InfoBox(this, FromCp949(text), QStringLiteral(" "));
        }
    }
    accept();
}

// Blocks until the dialog closes. A given entry is written through its pointer, so it must belong
// to the store and must not move meanwhile; null adds a new one. The outcome may be null and is
// left alone on cancel.
bool OpenEntryEditor(QWidget* owner, QPoint at, double date, ScheduleStore& store,
                     ScheduleEntry* entry, EditorOutcome* outcome) {
    TFrmPlan editor(owner, date, store, entry);
    editor.move(at);
    if (editor.exec() != QDialog::Accepted) return false;
    if (outcome) *outcome = editor.Outcome();
    return true;
}

}  // namespace tolvan
