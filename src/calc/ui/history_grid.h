// The history window's grid: a model over the window's records, the view with the
// grid's own cell rules, and the two-level title.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include "calc/calc_record.h"
#include "calc/history_columns.h"

namespace tolvan {

class TFrmHistory;

// Read from the history column table.
bool IsEditableColumn(int col);
bool IsActionColumn(int col);  // 3, 5, 7
QString ColumnCaption(int col);
QString ColumnHeading(int col);  // the group over the caption; empty for the check column

class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    HistoryModel(TFrmHistory* form, const CalcHistory& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Whole grid anew: marks cleared.
    void Reset();
    void RowChanged(int row);
    void RowAppended();  // the last record is new
    bool Marked(int row) const;
    void SetMarked(int row, bool marked);
    void ClearMarks();

private:
    TFrmHistory* form_;
    const CalcHistory& rows_;
    std::vector<char> marks_;
};

class HistoryGrid : public QTableView {
    Q_OBJECT
public:
    HistoryGrid(TFrmHistory* form, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void QueueSelect(int col, int row);
    TFrmHistory* form_;
};

// Group headings over the captions; the top 48 pixels are the title.
class HistoryHeader : public QHeaderView {
    Q_OBJECT
public:
    HistoryHeader(TFrmHistory* form, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    TFrmHistory* form_;
};

class HistoryDelegate : public QStyledItemDelegate {
public:
    HistoryDelegate(TFrmHistory* form, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TFrmHistory* form_;
};

}  // namespace tolvan
