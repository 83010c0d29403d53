// TFrmSchedule "일정관리": the month calendar with its day marks, the month's entries,
// their details, adding, editing and deleting, and the day announcements. Created once,
// then only hidden and shown.
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointer>

#include "gui/borderless.h"
#include "schedule/month_view.h"
#include "schedule/phone_alarms.h"
#include "schedule/schedule_store.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QCheckBox;
class QToolButton;

namespace tolvan {

class Alerts;

// One category icon 16 pixels high on the background; faded icons are lightened.
QImage DrawCategoryIcon(const QColor& background, int code, bool faded);
// The icons of a day's marks overlaid (holiday ids draw the day-off icon).
QImage DrawMarkIcons(const ScheduleStore& store, const QColor& background, std::string_view marks,
                     bool faded);
// The background of a day cell: white for none or several marks, else the category's.
QColor CategoryColour(int code);

class DayGrid;
class DayInfoBar;

class TFrmSchedule : public BorderlessWindow {
    Q_OBJECT
public:
    // store: owned by the caller for the whole run; dayAlarms: the main window's list,
    // rebuilt by every announcement run; alerts may be null.
    TFrmSchedule(QWidget* owner, ScheduleStore& store, DayAlarmList& dayAlarms, Alerts* alerts);
    ~TFrmSchedule() override;

    // The store's start-up and the month of now. The holiday list is fetched meanwhile;
    // holidaysLoaded() follows once it is in (or failed), the caches then rebuilt.
    void StartUp();
    // The store saved, the caches cleared (program exit); nothing is saved twice.
    void ShutDown();
    // Program exit: a phone alarm sync still wanted (running, waiting or failed) is sent
    // once more, waiting at most `waitMs`. When it cannot finish, the marker file stays
    // and the next start syncs. True when nothing is left unsent.
    bool FinishAlarmSync(int waitMs);
    // The file that says a sync could not finish (in the schedule folder).
    static std::string UnsentAlarmsMarker();

    void ShowMonth(int years, int months, double date);
    bool AnnounceComingDays(bool showPopup);
    void AfterEntryChange(const std::string& entryId, std::optional<double> lunarSolarDate);
    // Hides the window and tells the main window (hidden()).
    void Close();

    const MonthView& View() const { return view_; }
    const ScheduleStore& Store() const { return store_; }
    int SelectedCell() const { return selectedCell_; }
    int TodayCell() const;
    QRect CellRect(int cell) const;  // in SgDate's coordinates
    bool HolidaysPending() const { return holidaysPending_; }
    bool SyncRunning() const { return bool(syncRun_); }
    // The month is shown without its marks while its year caches are built off the UI
    // thread.
    bool MarksPending() const { return marksPending_; }
    // The chooser's cells as shown ("2013년"...), empty when it is closed.
    QStringList ChooserTexts() const;
    // The day-info bar's text and icon count for the cell last under the mouse.
    QString DayInfoText() const;
    // The bar's lunar date of that cell ("음력 8월 15일"), empty outside the table's range.
    QString DayInfoLunarText() const;

    // Handlers.
    void CellClick(int cell);
    void CellDoubleClick(int cell);
    void CellHover(int cell);
    void HygDaysClick(int row);
    void HygDaysDoubleClick(int row);
    void ToggleRow(int row);
    void CheckAllClick();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDelClick();
    void BtnNowClick();
    void OpenYearChooser();
    void OpenMonthChooser();
    void ChooseCell(int index);
    void CloseChooser();
    // "iCalendar로 내보내기": the shown year to the documents folder's "Tolvan" folder,
    // written off the UI thread, then a box says where (or that it failed).
    void ExportCalendarClick();

signals:
    // The close button hid the window (ScheduleHidden).
    void hidden();
    void holidaysLoaded();
    // A phone alarm sync has posted everything (the last one wanted).
    void alarmsSynced();
    // The month's marks are shown after a build off the UI thread.
    void marksShown();
    // An export ended (its box was shown).
    void calendarExported(bool written);

protected:
    void OnEnter() override {}
    void OnEscape() override;
    void OnCloseButton() override { Close(); }
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

public:
    void reject() override { Close(); }

private:
    // Said without holding up the start: the polling and the alarms go on behind it.
    QPointer<QMessageBox> readFailureBox_;
    void ShowMonthAt(double date);
    void FillDays();
    void ShowDetails(int row);
    void SelectRow(int row, bool check);
    void ClearChecks();
    std::vector<int> CheckedRows() const;
    std::string RowId(int row) const;
    void UpdateDateLabel();
    void RefreshAfterChange();
    // What a worker needs to build caches or sync: the entries copied, the holidays
    // shared (a large list is not copied on the UI thread).
    struct Snapshot {
        std::vector<ScheduleEntry> entries;
        std::shared_ptr<const std::vector<HolidayRecord>> holidays;
        ScheduleStore Make() const;
    };
    Snapshot TakeSnapshot() const;
    void SetHolidays(std::vector<HolidayRecord> holidays);
    bool BuildsOffThread() const;
    void StartYearBuild(std::vector<int> years);
    struct SyncJob {
        Snapshot snapshot;
        MessagingAccount account;
        double now = 0;
    };
    struct SyncRun {
        std::promise<bool> done;
        std::shared_future<bool> result;
    };
    void SyncAlarms(SyncJob job);
    std::shared_ptr<SyncRun> LaunchSync(const SyncJob& job, bool report);
    void AlarmSyncEnded(bool delivered);
    enum class PendingAnnounce { None, Silent, Popup, PopupOrBox };
    bool Announce(PendingAnnounce how);
    bool EditEntry(const std::string& id, QPushButton* from);
    QPoint EditorPosition(QPushButton* from) const;

    ScheduleStore& store_;
    DayAlarmList& dayAlarms_;
    Alerts* alerts_;
    MonthView view_;
    int selectedCell_ = -1;
    double today_ = 0;
    bool holidaysPending_ = false;
    bool shutDown_ = false;
    bool entriesChanged_ = false;  // an add or edit not yet saved
    std::shared_ptr<const std::vector<HolidayRecord>> sharedHolidays_;
    // Year caches built off the UI thread: a build answers only the caches it was
    // started for (the generation goes up whenever they are cleared).
    bool marksPending_ = false;
    bool buildRunning_ = false;
    bool inlineBuilds_ = false;  // the folder takes no cache file: build where read
    unsigned cacheGeneration_ = 0;
    PendingAnnounce pendingAnnounce_ = PendingAnnounce::None;
    // What the last announcement put into the day alarm list; an item the clock tick has
    // taken out since was raised, and a later announcement does not put it back.
    DayAlarmList lastIssued_;
    std::set<std::string> raisedAlarms_;
    // The phone alarm sync: one on the wire, the latest wanted one waiting behind it.
    std::shared_ptr<SyncRun> syncRun_;
    std::optional<SyncJob> syncWaiting_;
    std::optional<SyncJob> lastSync_;  // the last set wanted
    bool syncUnsent_ = false;          // the last set wanted has not reached the service
    bool syncFromMarker_ = false;      // the start's sync of a set the last run left unsent
    enum class ChooserMode { None, Years, Months } chooserMode_ = ChooserMode::None;
    int chooserFirst_ = 0;

    DayInfoBar* PnlDayInfo = nullptr;
    DayGrid* SgDate = nullptr;
    QPushButton* LblYear = nullptr;
    QPushButton* LblMonth = nullptr;
    QLabel* LblDate = nullptr;
    QFrame* PnlChooser = nullptr;
    std::vector<QPushButton*> chooserCells_;
    QTableWidget* HygDays = nullptr;
    QCheckBox* CheckAll = nullptr;
    QPlainTextEdit* MmWeekly = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnEdit = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnNow = nullptr;
    QToolButton* BtnMenu = nullptr;
    QMenu* MenuCommands = nullptr;
    QAction* ActExportIcs = nullptr;
};

}  // namespace tolvan
