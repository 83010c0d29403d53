// PnlCalendar: the stock diary window's month calendar with its trade, schedule and
// diary marks, the five month buttons, the year and month picker and the day summary.
#pragma once

#include <cstddef>

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include "diary/diary_calendar.h"
#include "diary/trade_store.h"
#include "schedule/schedule_store.h"

class QPlainTextEdit;
class QToolButton;

namespace tolvan {

class DiaryDayGrid;
class DiaryDatePicker;

class DiaryCalendarPanel : public QWidget {
    Q_OBJECT
public:
    // Both stores are the program's, read only here, and outlive the panel. Today's month
    // is shown at once (before any signal can be connected).
    DiaryCalendarPanel(QWidget* parent, const TradeStore& store, const ScheduleStore& schedule);

    // The one entry point: the month of `date` (painted again and its caches read when
    // forced or another month), with the date's cell selected.
    void ShowDate(double date, bool force);
    double ShownDate() const { return shownDate_; }
    QColor TitleColour() const;   // the month colour 25 % towards black
    QColor ShadowColour() const;  // the title colour 50 % towards black
    const MonthColours& Colours() const { return colours_; }
    // The diary marks read again and drawn (after a save).
    void RefreshDiaryMarks();

    const CalendarMonth& Month() const { return month_; }
    int SelectedCell() const { return selected_; }
    int HoverCell() const { return hover_; }
    QString SummaryText() const;
    QRect CellRect(int cell) const;  // in SgDate's coordinates
    const QPixmap& CalendarPicture() const { return picture_; }
    bool PickerShown() const;
    QStringList PickerTexts() const;  // the picker's cells as shown, empty when hidden
    int PickerSelected() const;

    // Handlers.
    void CellClick(int cell);
    void CellHover(int cell);
    void OpenYearPicker();
    void OpenMonthPicker();
    void PickerClick(int index);
    void HidePicker();

signals:
    void dateShown(double date);                   // the diary field loads that day
    void titleColourChanged();                     // another month painted
    void bookRowListed(std::size_t bookPosition);  // a day click's last listed trade row

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    friend class DiaryDayGrid;
    void PaintCalendarPicture(int year, int month);
    void SelectDate(double date);
    void Move(int years, int months);

    const TradeStore& store_;
    const ScheduleStore& schedule_;
    CalendarColours calendarColours_;
    MonthColours colours_;
    CalendarMonth month_;
    double shownDate_ = 0;
    bool built_ = false;
    int selected_ = -1;
    int hover_ = -1;
    bool pickerYears_ = false;  // the picker lists years, else months
    QPixmap picture_;           // ImgCal

    DiaryDayGrid* SgDate = nullptr;
    QPlainTextEdit* MmDaily = nullptr;
    DiaryDatePicker* HgDate = nullptr;
};

}  // namespace tolvan
