#pragma once

#include <array>
#include <functional>

#include <QString>

#include "calc/calc_record.h"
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

// The modal history window over a copy of `history`; true when it saved.
bool ShowHistoryWindow(QWidget* owner, CalcHistory& history, BrokerChooser* host);

// Opens a written workbook; the desktop's handler unless a test replaces it.
void SetHistoryFileOpener(std::function<void(const QString& path)> opener);

// "계산기록": the calculation history as a 23-column grid, edited on a copy until saved.
class TFrmHistory : public BorderlessWindow {
    Q_OBJECT
public:
    enum Col {
        ColMark = 0,
        ColName = 1,
        ColCode = 2,
        ColSearch = 3,
        ColHope = 4,
        ColCalcYield = 5,
        ColYield = 6,
        ColCalcHope = 7,
        ColProfit = 8,
        ColNetBuy = 9,
        ColBuyPrice = 16,
        ColQuantity = 17,
        ColTax = 22,
        ColCount = 23
    };

    TFrmHistory(QWidget* owner, CalcHistory& history, BrokerChooser* host);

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

    HistoryGrid* HygData = nullptr;
    HistoryHeader* Header = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnFee = nullptr;
    QComboBox* CbSite = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnOk = nullptr;
    QCheckBox* CheckAll = nullptr;

protected:
    void OnCloseButton() override { BtnCloseClick(); }
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class HistoryModel;
    bool RowCheck(int col, int row, QString* message) const;
    bool HasRecord(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
    void Redisplay();
    void FitColumns();
    void RedisplayRow(int row);
    void ClearMarks();
    void Warn(const QString& text, const QString& caption);
    int AskYesNoCancel(const QString& text);
    bool Changed() const;
    TCalcRecord NewRecord() const;
    void SetStatus(const QString& text);

    CalcHistory& history_;
    BrokerChooser* host_;
    CalcHistory rows_;
    HistoryModel* model_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    std::array<int, ColCount> sortDirection_{};
    bool saved_ = false;
};

}  // namespace tolvan
