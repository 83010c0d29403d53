// TFrmPlan: the modal editor of one schedule entry, with its date calculator and the
// time dial.
#pragma once

#include <optional>
#include <string>

#include "gui/borderless.h"
#include "schedule/schedule_store.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace tolvan {

// What the schedule window needs after a confirmed editor.
struct EditorOutcome {
    std::string entryId;                   // the entry added or edited
    std::optional<double> lunarSolarDate;  // a lunar entry's solar day of this year
};

// The editor at screen position `at`. Without an entry it makes a new one on `date`
// (the current time added when the date has none); with one it edits it in place. True
// when confirmed: a new entry has then been appended to the store.
bool OpenEntryEditor(QWidget* owner, QPoint at, double date, ScheduleStore& store,
                     ScheduleEntry* entry, EditorOutcome* outcome = nullptr);

// The recurrence code of the editor's choices, and back.
int RecurrenceCode(int loop, int week, int monthDay, int monthOrd);
struct RecurrenceChoice {
    int loop = 0;
    int week = -1, monthDay = -1, monthOrd = -1;  // -1: left as preset
};
RecurrenceChoice RecurrenceControls(int code);

class TFrmPlan : public BorderlessWindow {
    Q_OBJECT
public:
    TFrmPlan(QWidget* owner, double date, ScheduleStore& store, ScheduleEntry* entry);

    const EditorOutcome& Outcome() const { return outcome_; }

    // Handlers.
    void DateStartChange();
    void DateFinalChange();
    void CbStartTimeChange();
    void TimeChanged();
    void ChkTimeClick();
    void BtnTimeClick();
    void CbDayTypeChange();
    void CbSortChange();
    void CbLoopChange();
    void BtnCalClick();
    void BtnDayClick();
    void BtnOkClick();

protected:
    void OnEnter() override {}
    void OnEscape() override;
    void showEvent(QShowEvent* e) override;

private:
    void PresetRecurrence(const QDate& date);
    void UpdateBtnTime();
    double StartDateTime() const;
    double FinalDateTime() const;

    ScheduleStore& store_;
    ScheduleEntry* entry_;
    EditorOutcome outcome_;
    bool loading_ = true;
    bool slid_ = false;

    QLabel* LblTitle = nullptr;
    QLabel* LblStart = nullptr;
    QLabel* LblFinal = nullptr;
    QDateEdit* DateStart = nullptr;
    QDateEdit* DateFinal = nullptr;
    QComboBox* CbStartTime = nullptr;
    QComboBox* CbFinalTime = nullptr;
    QCheckBox* ChkTime = nullptr;
    QPushButton* BtnTime = nullptr;
    QComboBox* CbDayType = nullptr;
    QLineEdit* EdLeapMon = nullptr;
    QLineEdit* EdLeapDay = nullptr;
    QComboBox* CbSort = nullptr;
    QComboBox* CbLoop = nullptr;
    QComboBox* CbWeek = nullptr;
    QComboBox* CbMonthDay = nullptr;
    QComboBox* CbMonthOrd = nullptr;
    QLineEdit* EdTitle = nullptr;
    QLineEdit* EdPlace = nullptr;
    QPlainTextEdit* MmPlan = nullptr;
    QCheckBox* ChkAlarm = nullptr;
    QPushButton* BtnCal = nullptr;
    QFrame* PnlCal = nullptr;
    QDateEdit* DateBase = nullptr;
    QLineEdit* EdOff = nullptr;
    QPushButton* BtnDay = nullptr;
    QPushButton* BtnOk = nullptr;
};

}  // namespace tolvan
