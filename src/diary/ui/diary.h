// TFrmDiary "주식일기": the diary calendar and the diary field on the left, the trade book
// on the right. Made once on first use, then only hidden and shown, so unsaved changes of
// the book stay while it is hidden.
#pragma once

#include "gui/borderless.h"

class QPushButton;

namespace tolvan {

class BusyState;
class DiaryCalendarPanel;
class DiaryField;
class TradeBankPanel;
struct ScheduleStore;
struct TradeStore;

class TFrmDiary : public BorderlessWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 1248;
    static constexpr int kHeight = 683;

    // The calendar opens on today. The stores are the program's for the whole run.
    TFrmDiary(TradeStore& store, const ScheduleStore& schedule, BusyState& busy);
    ~TFrmDiary() override;

    static QString Caption();

    // Visible, in front, active.
    void ShowDiary();
    // "확인(&O)": the edit committed, the book saved, the window hidden, then confirmed().
    // A save that failed keeps the window open (the box said why).
    bool Confirm();
    // Close button and Escape: the save question when the book changed, else hidden.
    void CloseDiary();

    // Program exit, asked by the user: the save question when the book changed. False
    // when the exit is cancelled (Cancel, or a save that failed).
    bool AskToSaveForExit();
    // Exit: the diary days that failed are tried again, and the book is saved unless the
    // user answered the question (session end, stop signal). False when something could
    // not be written.
    bool SaveForExit();
    // Exit: the browsers of the row links closed.
    void CloseBrowsers();

    TradeBankPanel* Bank() const { return bank_; }
    DiaryCalendarPanel* Calendar() const { return calendar_; }
    DiaryField* Field() const { return field_; }

signals:
    // After a confirm hid the window: the next poll pass, and the disclosure poll when
    // rows were added.
    void confirmed(bool rowAdded);

protected:
    void OnCloseButton() override { CloseDiary(); }
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool HandleKey(QKeyEvent* key);
    void OpenManager(const QString& text);
    void RepaintTitleColour();
    void Arrange();

    BusyState& busy_;
    DiaryCalendarPanel* calendar_ = nullptr;
    DiaryField* field_ = nullptr;
    TradeBankPanel* bank_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    bool bookDecided_ = false;  // the exit's question was answered
};

}  // namespace tolvan
