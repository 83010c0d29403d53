/*
 * Drives the schedule editor and its time dial through their controls and checks the entry that
 * reaches the store. The dial's arithmetic is tested without a window on DialSpan, in angles and
 * half-hour steps. The editor tests set widgets found by object name and call the click or change
 * handlers directly. Each of them first makes a ScheduleHome that fixes the present moment, from
 * which a new entry takes its creation time. Answers to modal windows have to be set up before the
 * call that opens them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "gui/dialogs.h"
#include "gui/half_hour.h"
#include "modal.h"
#include "schedule/ui/plan.h"
#include "schedule/ui/timeselect.h"
#include "schedule_fixture.h"

using namespace tolvan;
using namespace tolvan::test;

class TestPlan : public QObject {
    Q_OBJECT
private slots:
    void dialAngles();
    void dialSpanRules_data();
    void dialSpanRules();
    void recurrenceCodesRoundTrip();
    void startTimeMovesTheEnd();
    void appointmentChecksTheTimeAndOpensTheDial();
    void dialAcrossMidnightMovesTheEndDate();
    void dateCalculatorCountsTheBaseDay();
    void confirmFillsTheEntry();
    void lunarDayThatIsNoDateKeepsTheEditorOpen();
    void lunarEntryWithTimeKeepsTheTypedDate();
    void halfHourOfATime_data();
    void halfHourOfATime();
};

// Angles run clockwise from the top, and y grows downwards on the screen, so (150, 10) is 0
// degrees. The full circle is 24 hours, which makes a half-hour step 7.5 degrees.
void TestPlan::dialAngles() {
    const QPointF c(150, 150);
    QCOMPARE(DialSpan::AngleOf(c, {150, 10}), 0.0);
    QCOMPARE(DialSpan::AngleOf(c, {290, 150}), 90.0);
    QCOMPARE(DialSpan::AngleOf(c, {150, 290}), 180.0);
    QCOMPARE(DialSpan::AngleOf(c, {10, 150}), 270.0);
    // 3.7 / 7.5 is 0.49 and rounds to step 0, while 3.8 / 7.5 is 0.51 and rounds to 1. 359 degrees
    // rounds to step 48, which wraps to 0.
    QCOMPARE(DialSpan::StepOf(3.7), 0);  // rounds to the nearer half hour
    QCOMPARE(DialSpan::StepOf(3.8), 1);
    QCOMPARE(DialSpan::StepOf(359), 0);  // 24:00 is 00:00
    QCOMPARE(HalfHourText(0), U(u8"오전 12:00"));
    QCOMPARE(HalfHourText(27), U(u8"오후 01:30"));
}

void TestPlan::dialSpanRules_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("nextDay");
    QTest::addColumn<QString>("action");  // "", "click A", "span A", "start A", "end A"
    QTest::addColumn<int>("wantStart");
    QTest::addColumn<int>("wantEnd");
    QTest::addColumn<bool>("wantNextDay");
    QTest::newRow("equal steps take one hour") << 20 << 20 << false << "" << 20 << 22 << false;
    // There is no room for an hour after step 47, so the end stays there and the start moves back
    // two steps.
    QTest::newRow("equal at the day's end") << 47 << 47 << false << "" << 45 << 47 << false;
    // The flag goes in as false: an end below the start is enough to put it on the next day.
    QTest::newRow("22:00 to 02:00") << 44 << 4 << false << "" << 44 << 4 << true;
    // 270 / 7.5 is step 36, which becomes the start, with the end one hour later.
    QTest::newRow("click left of centre") << 20 << 22 << false << "click 270" << 36 << 38 << false;
    QTest::newRow("click 360 is midnight") << 20 << 22 << false << "click 359" << 0 << 2 << false;
    // 90 degrees is step 12. The span is 4 steps long, so it reaches from 10 to 14.
    QTest::newRow("span moves its middle") << 20 << 24 << false << "span 90" << 10 << 14 << false;
    // 3 degrees rounds to step 0 as the middle, which would put the start at -2. It is held at 0
    // and the length of 4 is kept.
    QTest::newRow("span kept after 00:00") << 20 << 24 << false << "span 3" << 0 << 4 << false;
    // From 44 to 20 on the next day is 24 steps. 100 degrees is step 13, or 61 counted from the
    // first day, so the start would be 49. It is held at 47, and 47 + 24 = 71 is step 23 of the
    // next day.
    QTest::newRow("span's start kept on its day")
        << 44 << 20 << true << "span 100" << 47 << 23 << true;
    // 200 degrees is step 27, past the end at 24; the start then goes to 0 and the end stays.
    QTest::newRow("start past the end") << 20 << 24 << false << "start 200" << 0 << 24 << false;
    QTest::newRow("start snaps") << 20 << 24 << false << "start 153" << 20 << 24 << false;
    // 30 degrees is step 4. Below the start at 20, it is taken as 02:00 on the next day.
    QTest::newRow("end below the start") << 20 << 24 << false << "end 30" << 20 << 4 << true;
}

void TestPlan::dialSpanRules() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, nextDay);
    QFETCH(QString, action);
    DialSpan span = DialSpan::FromSteps(start, end, nextDay);
    const QStringList a = action.split(' ');
    // An empty action splits into a single empty part, so those rows test what FromSteps alone
    // makes of the steps.
    if (a.size() == 2) {
        const double angle = a[1].toDouble();
        if (a[0] == "click") span.Click(angle, false);
        if (a[0] == "span") span.Click(angle, true);
        if (a[0] == "start") span.DragStart(angle);
        if (a[0] == "end") span.DragEnd(angle);
    }
    const DialSpan::Result r = span.Steps();
    QTEST(r.startStep, "wantStart");
    QTEST(r.endStep, "wantEnd");
    QTEST(r.nextDay, "wantNextDay");
}

// The hundreds or tens digit of a code tells the kind of repetition. Weekly is 10 plus the weekday
// from 1, so index 2 gives 13. Monthly by date is 200 plus the day, so index 30 gives 231, and the
// entry after it gives 200. Monthly by weekday is 300 plus ten times the week plus the weekday:
// week index 1 and weekday index 1 give 322, and the fifth week entry counts as 0, giving 305.
// Yearly is plain 1.
void TestPlan::recurrenceCodesRoundTrip() {
    struct Case {
        int loop, week, monthDay, monthOrd, code;
    } cases[] = {
        {0, 0, 0, 0, 0},   {1, 2, 0, 0, 13},  {2, 0, 30, 0, 231}, {2, 0, 31, 0, 200},
        {3, 1, 0, 1, 322}, {3, 4, 0, 4, 305}, {4, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        QCOMPARE(RecurrenceCode(c.loop, c.week, c.monthDay, c.monthOrd), c.code);
        const RecurrenceChoice back = RecurrenceControls(c.code);
        QCOMPARE(back.loop, c.loop);
        // A negative index marks a chooser that this kind of repetition does not use, so there is
        // nothing to compare.
        if (back.week >= 0) QCOMPARE(back.week, c.week);
        if (back.monthDay >= 0) QCOMPARE(back.monthDay, c.monthDay);
        if (back.monthOrd >= 0) QCOMPARE(back.monthOrd, c.monthOrd);
    }
}

void TestPlan::startTimeMovesTheEnd() {
    ScheduleHome home(At(2013, 5, 1, 8), {}, "http://127.0.0.1:9");
    ScheduleStore store;
    TFrmPlan p(nullptr, EncodeDate(2013, 5, 1), store, nullptr);
    auto* start = p.findChild<QComboBox*>("CbStartTime");
    auto* end = p.findChild<QComboBox*>("CbFinalTime");
    QCOMPARE(p.findChild<QLabel*>("LblTitle")->text(), U(u8"일정 관리 추가"));
    // The new entry's times come from now.
    QCOMPARE(start->currentIndex(), 16);
    // Three cases of the end following the start: from the last step, 47, it goes to the start's
    // own step, 18; with the start on 47 it goes to 47, as no later step exists; from 20, with the
    // start on 10, it goes to the step after, 11.
    end->setCurrentIndex(47);
    start->setCurrentIndex(18);
    p.CbStartTimeChange();
    QCOMPARE(end->currentIndex(), 18);
    end->setCurrentIndex(20);
    start->setCurrentIndex(47);
    p.CbStartTimeChange();
    QCOMPARE(end->currentIndex(), 47);
    end->setCurrentIndex(20);
    start->setCurrentIndex(10);
    p.CbStartTimeChange();
    QCOMPARE(end->currentIndex(), 11);
    // The recurrence choosers are preset from the date: a Wednesday, the 1st, week 1.
    QCOMPARE(p.findChild<QComboBox*>("CbWeek")->currentIndex(), 2);
    QCOMPARE(p.findChild<QComboBox*>("CbMonthDay")->currentIndex(), 0);
    QCOMPARE(p.findChild<QComboBox*>("CbMonthOrd")->currentIndex(), 0);
}

void TestPlan::appointmentChecksTheTimeAndOpensTheDial() {
    ScheduleHome home(At(2013, 5, 1, 8), {}, "http://127.0.0.1:9");
    ScheduleStore store;
    TFrmPlan p(nullptr, EncodeDate(2013, 5, 1), store, nullptr);
    auto* chk = p.findChild<QCheckBox*>("ChkTime");
    auto* btnTime = p.findChild<QPushButton*>("BtnTime");
    QVERIFY(!btnTime->isEnabled());
    QString caption;
    // The handler below opens the dial modally and does not return until it closes, so the answer
    // has to be waiting already. The caption is copied inside because the dial is closed
    // afterwards.
    auto watch = AnswerModal<TFrmTime>([&](TFrmTime* d) {
        caption = d->windowTitle();
        d->reject();
    });
    p.findChild<QComboBox*>("CbSort")->setCurrentIndex(kCategoryAppointment);
    p.CbSortChange();
    // The dial was cancelled, yet the time stays switched on: choosing an appointment ticks the
    // box by itself.
    QVERIFY(chk->isChecked());
    QVERIFY(watch->Seen());
    QCOMPARE(caption, U(u8"일정관리 시간 설정"));
    QVERIFY(btnTime->isEnabled());
    // A span of a day or more leaves the dial off.
    p.findChild<QDateEdit*>("DateFinal")->setDate(QDate(2013, 5, 2));
    // The dial shows one span of less than a day, so it is offered only while the two dates allow
    // that. Changing the date is enough; no handler is called here.
    QVERIFY(!btnTime->isEnabled());
}

void TestPlan::dialAcrossMidnightMovesTheEndDate() {
    ScheduleHome home(At(2013, 5, 1, 8), {}, "http://127.0.0.1:9");
    ScheduleStore store;
    TFrmPlan p(nullptr, EncodeDate(2013, 5, 1), store, nullptr);
    p.findChild<QCheckBox*>("ChkTime")->setChecked(true);
    // Steps 44 and 4 are 22:00 and 02:00, with both date pickers still on 1 May.
    p.findChild<QComboBox*>("CbStartTime")->setCurrentIndex(44);
    p.findChild<QComboBox*>("CbFinalTime")->setCurrentIndex(4);
    QString status;
    auto watch = AnswerModal<TFrmTime>([&](TFrmTime* d) {
        status = d->StatusText(0) + " " + d->StatusText(1);
        d->findChild<QPushButton*>("BtnOk")->click();
    });
    p.BtnTimeClick();
    QVERIFY(watch->Seen());
    QCOMPARE(status, U(u8"[시작] 오후 10:00 [종료] 오전 02:00"));
    QCOMPARE(p.findChild<QComboBox*>("CbFinalTime")->currentIndex(), 4);
    // Accepting the dial turns its next-day result into a new end date; the time lists alone could
    // not tell that the end lies past midnight.
    QCOMPARE(p.findChild<QDateEdit*>("DateFinal")->date(), QDate(2013, 5, 2));
}

void TestPlan::dateCalculatorCountsTheBaseDay() {
    ScheduleHome home(At(2013, 3, 1, 8), {}, "http://127.0.0.1:9");
    ScheduleStore store;
    TFrmPlan p(nullptr, EncodeDate(2013, 3, 1), store, nullptr);
    p.BtnCalClick();
    // The editor itself is never shown, so isVisible would be false for each child; isVisibleTo
    // asks whether the panel would show along with its window.
    QVERIFY(p.findChild<QFrame*>("PnlCal")->isVisibleTo(&p));
    QCOMPARE(p.findChild<QDateEdit*>("DateBase")->date(), QDate(2013, 3, 1));
    QCOMPARE(p.findChild<QLineEdit*>("EdOff")->text(), QStringLiteral("100"));
    // The base day counts as day 1, so day 100 is 99 days after 1 March: 8 June.
    p.BtnDayClick();
    QVERIFY(!p.findChild<QFrame*>("PnlCal")->isVisibleTo(&p));
    QCOMPARE(p.findChild<QDateEdit*>("DateStart")->date(), QDate(2013, 6, 8));
    QCOMPARE(p.findChild<QDateEdit*>("DateFinal")->date(), QDate(2013, 6, 8));
}

void TestPlan::confirmFillsTheEntry() {
    ScheduleHome home(At(2013, 5, 1, 8), {}, "http://127.0.0.1:9");
    ScheduleStore store;
    store.entries.push_back({});
    // An entry already in the store, so that the new id has to follow it as sc00008.
    store.entries[0].id = "sc00007";
    TFrmPlan p(nullptr, EncodeDate(2013, 5, 6), store, nullptr);
    p.findChild<QCheckBox*>("ChkTime")->setChecked(true);
    p.findChild<QDateEdit*>("DateFinal")->setDate(QDate(2013, 5, 8));
    p.findChild<QComboBox*>("CbStartTime")->setCurrentIndex(28);
    p.findChild<QComboBox*>("CbFinalTime")->setCurrentIndex(30);
    p.findChild<QComboBox*>("CbSort")->setCurrentIndex(kCategoryPayment);
    // Kind 3 with the second week and the second weekday, Tuesday, which is code 322 on the stored
    // entry.
    p.findChild<QComboBox*>("CbLoop")->setCurrentIndex(3);
    p.findChild<QComboBox*>("CbMonthOrd")->setCurrentIndex(1);
    p.findChild<QComboBox*>("CbWeek")->setCurrentIndex(1);
    p.findChild<QLineEdit*>("EdPlace")->setText(U(u8" 은행 "));
    // The line break and the bar would both break the entry's line in the file, so each must reach
    // the store as a blank.
    p.findChild<QPlainTextEdit*>("MmPlan")->setPlainText(U(u8"첫 줄\n둘째|줄"));
    p.findChild<QCheckBox*>("ChkAlarm")->setChecked(true);
    p.BtnOkClick();
    QCOMPARE(p.result(), int(QDialog::Accepted));
    QCOMPARE(store.entries.size(), size_t(2));
    const ScheduleEntry& e = store.entries[1];
    QCOMPARE(e.id, std::string("sc00008"));
    QCOMPARE(e.created, At(2013, 5, 1, 8));
    QVERIFY(e.timed && !e.lunar && e.phoneAlarm);
    QCOMPARE(e.start, At(2013, 5, 6, 14));
    QCOMPARE(e.end, At(2013, 5, 8, 15));
    // The days between the two dates, 6 to 8 May, not the number of days touched, which would be
    // 3.
    QCOMPARE(e.days, 2);
    QCOMPARE(e.category, int(kCategoryPayment));
    QCOMPARE(e.recurrence, 322);
    QCOMPARE(e.place, K(u8"은행"));
    QCOMPARE(e.memo, K(u8"첫 줄 둘째 줄"));
    QCOMPARE(p.Outcome().entryId, std::string("sc00008"));

    // Editing shows the entry and changes it in place.
    ScheduleEntry* stored = &store.entries[1];
    // With an entry given, the date argument of 0 plays no part. The pointer leads into the
    // store's vector, so the editor has to change that element and may not add one, which could
    // move the entries.
    TFrmPlan edit(nullptr, 0, store, stored);
    QCOMPARE(edit.findChild<QLabel*>("LblTitle")->text(), U(u8"일정 관리 수정"));
    QCOMPARE(edit.findChild<QComboBox*>("CbLoop")->currentIndex(), 3);
    QCOMPARE(edit.findChild<QComboBox*>("CbMonthOrd")->currentIndex(), 1);
    QCOMPARE(edit.findChild<QComboBox*>("CbStartTime")->currentIndex(), 28);
    edit.findChild<QLineEdit*>("EdTitle")->setText(U(u8"카드"));
    edit.BtnOkClick();
    QCOMPARE(store.entries.size(), size_t(2));
    QCOMPARE(stored->title, K(u8"카드"));
    QCOMPARE(stored->id, std::string("sc00008"));
    QCOMPARE(stored->created, At(2013, 5, 1, 8));
}

void TestPlan::lunarDayThatIsNoDateKeepsTheEditorOpen() {
    ScheduleHome home(At(2013, 5, 1, 8), {}, "http://127.0.0.1:9");
    ScheduleStore store;
    BoxScript boxes;
    TFrmPlan p(nullptr, EncodeDate(2013, 5, 1), store, nullptr);
    // Index 1 is the lunar calendar, where the day is typed into two fields that lie over the gaps
    // in the label.
    p.findChild<QComboBox*>("CbDayType")->setCurrentIndex(1);
    p.CbDayTypeChange();
    auto* label = p.findChild<QLabel*>("LblFinal");
    QCOMPARE(label->text(), U(u8"음력:        월        일"));
    // The two fields sit in the gaps: "월" and "일" stay readable.
    const QFontMetrics m(label->font());
    // Gives the x position where a word of the label begins, from the width of the text before it,
    // so the check holds for whatever font is in use.
    auto wordAt = [&](const QString& word) {
        return label->x() + m.horizontalAdvance(label->text().left(label->text().indexOf(word)));
    };
    const QRect mon = p.findChild<QLineEdit*>("EdLeapMon")->geometry();
    const QRect day = p.findChild<QLineEdit*>("EdLeapDay")->geometry();
    QVERIFY(mon.right() < wordAt(U(u8"월")));
    QVERIFY(day.left() >= wordAt(U(u8"월")) + m.horizontalAdvance(U(u8"월")));
    QVERIFY(day.right() < wordAt(U(u8"일")));
    // The second lunar month of that year has no 30th. The entry must be refused with a warning
    // and the editor left open for another try.
    p.findChild<QLineEdit*>("EdLeapMon")->setText("02");
    p.findChild<QLineEdit*>("EdLeapDay")->setText("30");
    p.BtnOkClick();
    QCOMPARE(boxes.Shown().size(), qsizetype(1));
    QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
    QVERIFY(store.entries.empty());
    QCOMPARE(p.result(), 0);
    // A lunar 12/20 falls in the next solar year: the long form.
    p.findChild<QLineEdit*>("EdLeapMon")->setText("12");
    p.findChild<QLineEdit*>("EdLeapDay")->setText("20");
    p.BtnOkClick();
    QCOMPARE(store.entries.size(), size_t(1));
    // The solar day is in 2014, so the message has to name its year. A lunar day that stays within
    // the same solar year gets the short form without one.
    QVERIFY(boxes.Shown().last().text.startsWith(U(u8"2013년의 음력 12월 20일은 '2014년 1월 ")));
}

void TestPlan::lunarEntryWithTimeKeepsTheTypedDate() {
    ScheduleHome home(At(2013, 5, 1, 8), {}, "http://127.0.0.1:9");
    ScheduleStore store;
    BoxScript boxes;
    TFrmPlan p(nullptr, EncodeDate(2013, 5, 6), store, nullptr);
    // The time first, then lunar: the box stays ticked and can still be cleared.
    auto* chk = p.findChild<QCheckBox*>("ChkTime");
    chk->setChecked(true);
    p.findChild<QComboBox*>("CbStartTime")->setCurrentIndex(28);
    p.findChild<QComboBox*>("CbFinalTime")->setCurrentIndex(30);
    p.findChild<QComboBox*>("CbDayType")->setCurrentIndex(1);
    p.CbDayTypeChange();
    QVERIFY(chk->isChecked() && chk->isEnabled());
    // The solar date pickers give way to the typed fields, but the time lists stay in use for a
    // lunar entry.
    QVERIFY(!p.findChild<QDateEdit*>("DateStart")->isVisibleTo(&p));
    QVERIFY(p.findChild<QComboBox*>("CbStartTime")->isVisibleTo(&p));
    p.findChild<QLineEdit*>("EdLeapMon")->setText("08");
    p.findChild<QLineEdit*>("EdLeapDay")->setText("15");
    p.BtnOkClick();
    QCOMPARE(p.result(), int(QDialog::Accepted));
    const ScheduleEntry& e = store.entries.at(0);
    QVERIFY(e.lunar && e.timed);
    // The typed lunar date with the lists' times, not the hidden picker's 6 May.
    QCOMPARE(e.start, At(2013, 8, 15, 14));
    // The store keeps the lunar month and day as typed, marked by the lunar flag; the solar day,
    // 19 September, appears only in the message. The end takes the same date, as there is one
    // typed day.
    QCOMPARE(e.end, At(2013, 8, 15, 15));
    QCOMPARE(boxes.Texts(), QStringList({U(u8"2013년의 음력 8월 15일은 '9월 19일'입니다.")}));
    // The box has no caption of its own (not the program's name).
    QVERIFY(boxes.Shown()[0].caption.trimmed().isEmpty());

    // Cleared under lunar, the times go away and the entry is a plain lunar one.
    TFrmPlan q(nullptr, EncodeDate(2013, 5, 6), store, &store.entries[0]);
    auto* chk2 = q.findChild<QCheckBox*>("ChkTime");
    QVERIFY(chk2->isChecked() && chk2->isEnabled());
    chk2->setChecked(false);
    q.ChkTimeClick();
    QVERIFY(!q.findChild<QComboBox*>("CbStartTime")->isVisibleTo(&q));
    q.BtnOkClick();
    QVERIFY(!store.entries[0].timed);
    // Saving without a time cuts the 14:00 off the start and keeps the typed date.
    QCOMPARE(store.entries[0].start, EncodeDate(2013, 8, 15));
}

void TestPlan::halfHourOfATime_data() {
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("index");
    QTest::newRow("midnight") << 0 << 0 << 0;
    // Minutes are cut down to the half hour begun, unlike the dial, which rounds to the nearer
    // one. That is also why 23:59 stays on 47 and cannot run past the list.
    QTest::newRow("14:29") << 14 << 29 << 28;
    QTest::newRow("14:30 is the second half") << 14 << 30 << 29;
    QTest::newRow("23:59") << 23 << 59 << 47;
}

void TestPlan::halfHourOfATime() {
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, index);
    QDateEdit picker;
    QComboBox chooser;
    // The list has to hold its 48 texts first, as an index can only be selected among existing
    // items.
    for (int k = 0; k < 48; ++k) chooser.addItem(HalfHourText(k));
    SetDateAndHalfHour(&picker, &chooser, At(2013, 5, 6, hour, minute));
    QCOMPARE(picker.date(), QDate(2013, 5, 6));
    QCOMPARE(chooser.currentIndex(), index);
}

// The class with Q_OBJECT is defined in this source file, so its generated code has to be included
// here, after the class.
QTEST_MAIN(TestPlan)
#include "plan_test.moc"
