#pragma once

#include <array>
#include <functional>

#include <QString>

#include "calc/calc_record.h"
#include "calc/history_columns.h"
#include "gui/borderless.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QModelIndex;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;

namespace tolvan {

class BrokerChooser;
class HistoryModel;
class HistoryGrid;
class HistoryHeader;
class TFrmHistory;

// The history window over a copy of `history`, modal to `owner`'s window only (web
// windows stay usable); returns when it closes, true when it saved a change. One at a
// time: while one is open, a call raises it and returns false.
bool ShowHistoryWindow(QWidget* owner, CalcHistory& history, BrokerChooser* brokers);
// For the exit command: the open history window asks its close question. False when the
// user cancels or the save fails, and the program keeps running; true when none is open.
bool CloseHistoryWindowForExit();
// The window ShowHistoryWindow has open, or null.
TFrmHistory* OpenHistoryWindow();

// "계산기록": the calculation history as a 23-column grid, edited on a copy until saved.
class TFrmHistory : public BorderlessWindow {
    Q_OBJECT
public:
    TFrmHistory(QWidget* owner, CalcHistory& history, BrokerChooser* brokers);

    const CalcHistory& HistoryRows() const { return rows_; }
    bool Saved() const { return saved_; }
    bool RowMarked(int row) const;
    void SetRowMarked(int row, bool marked);
    QString StatusText() const;
    // The cell text as the grid shows it (empty for a value not above 0).
    static QString CellText(const TCalcRecord& r, int col);

    // Handlers of the form.
    void FormCreate();
    void BtnAddClick();
    void BtnDelClick();
    void CheckAllClick();
    // False when the cell may not become the current one (the action cells).
    bool HygDataSelectCell(int col, int row);
    void HygDataClick();
    void HygDataCellEdited(int col, int row, const QString& text);
    // A title cell (row < 0) sorts; the check cell of a record row toggles its mark.
    void HygDataFixedCellClick(int col, int row);
    void HygDataMouseMove(const QPoint& viewportPos);
    void HygDataDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index, const std::function<void()>& paintText);
    void ActionTabExecute();
    void CbSiteChange();
    void BtnOkClick();
    void BtnCloseClick();
    void BtnSaveClick();
    // The close question of the exit command: Cancel keeps the window open.
    bool CloseForExit();

protected:
    void OnCloseButton() override { BtnCloseClick(); }
    void keyPressEvent(QKeyEvent* e) override;
    // The window manager's close is the close button.
    void closeEvent(QCloseEvent* e) override;

private:
    friend class HistoryModel;
    bool RowCheck(int col, int row, QString* message) const;
    bool HasRecord(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
    void Redisplay();
    void FitColumns();
    void RedisplayRow(int row);
    void ClearMarks();
    bool Changed() const;
    bool Save();
    TCalcRecord NewRecord() const;
    void SetStatus(const QString& text);

    CalcHistory& history_;
    BrokerChooser* brokers_;
    CalcHistory rows_;
    HistoryModel* model_ = nullptr;
    HistoryGrid* HygData = nullptr;
    HistoryHeader* Header = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnFee = nullptr;
    QComboBox* CbSite = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnOk = nullptr;
    QCheckBox* CheckAll = nullptr;
    QLabel* lblStatus_ = nullptr;
    std::array<int, HistoryCol::Count> sortDirection_{};
    bool saved_ = false;
};

}  // namespace tolvan
