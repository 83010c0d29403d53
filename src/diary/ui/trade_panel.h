// The stock diary's trade book panel: the buttons, the grid of the trade view and the
// status bar with the totals.
#pragma once

#include <cstddef>

#include <QString>
#include <QWidget>

#include "diary/trade_edit.h"
#include "diary/trade_store.h"
#include "diary/ui/row_links.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tolvan {

class StatusPanels;
class TradeGrid;
class TradeModel;

class TradeBankPanel : public QWidget {
    Q_OBJECT
public:
    TradeBankPanel(QWidget* parent, TradeStore& store);

    void FillRow(int viewIndex);  // and redraws its line
    void FillGrid();
    void PassStarted();  // disabled while a poll pass runs
    // End of a pass: the grid refilled, the count with the time, enabled again, the busy
    // flag cleared; returns whether ChkQuery is ticked.
    bool PassEnded(double now);
    bool TradeBookBusy() const { return busy_; }
    bool UnsavedChanges() const { return unsaved_; }
    bool RowAdded() const { return rowAdded_; }
    // The cell being edited committed, then the store saved with EdCount's text. On
    // failure a box says so and the result is false.
    bool CommitAndSave();
    void SetRefreshPeriodText(const QString& minutes);
    // The cursor to the view line of that book position.
    void FollowBookRow(std::size_t bookPosition);
    QWidget* Grid() const;
    RowLinks& Links() { return *links_; }
    // The window was hidden: an open editor's text goes into its row (kept, unsaved) and
    // the periodic refresh is no longer held back by a cell the user left selected.
    void WindowHidden();

    // Handlers of the grid.
    void AddRow();
    void DeleteRows();
    void CellEdited(int row, int col, const QString& text);
    void ActionCellClicked(int row, int col);
    void HeaderClicked(int col);
    void EnterPressed();
    void CurrentCellChanged(int row, int col);
    void DragStarted();
    void DroppedOn(int fromRow, int toRow);
    void MarkClicked(int row);
    void EmptyGridClicked();
    // While set, a new current cell is no selection of the user's (tradeBookBusy stays).
    void SetCursorQuietly(bool quiet) { followingBook_ = quiet; }
    void ExportWorkbook();
    TradeStore& Store() { return store_; }

signals:
    void pollPassRequested();
    void autoRefreshOff();
    void refreshPeriodChanged(int minutes);
    void tradeDatesChanged();

private:
    void HopePriceDialog(int row, int col);
    void ReadNewRowQuote(TradeRow* row);
    void RebuildYears(const std::vector<int>& years);
    void SetCursor(int row, int col);

    TradeStore& store_;
    TradeModel* model_ = nullptr;
    TradeGrid* grid_ = nullptr;
    StatusPanels* status_ = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QComboBox* CbSort = nullptr;
    QLineEdit* EdCount = nullptr;
    QCheckBox* ChkQuery = nullptr;
    QPushButton* BtnRead = nullptr;
    QPushButton* BtnExcel = nullptr;
    QCheckBox* CheckAll = nullptr;
    RowLinks* links_ = nullptr;
    TradeHeaderSort headerSort_;
    bool busy_ = false;
    bool unsaved_ = false;
    bool rowAdded_ = false;
    bool followingBook_ = false;  // the calendar moves the cursor: no user selection
    bool askingHope_ = false;
    bool adding_ = false;
};

}  // namespace tolvan
