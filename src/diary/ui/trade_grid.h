// The trade book grid: a model over the view's rows with their shown texts, the view
// with the grid's mouse and key rules, the two-level title and the cell drawing.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "diary/trade_columns.h"
#include "diary/trade_store.h"

namespace tolvan {

class TradeBankPanel;

// Columns that are never selected: a click runs their action (4, 6, 17-20).
bool IsTradeActionColumn(int col);

class TradeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TradeModel(TradeBankPanel* panel, TradeStore& store);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The texts of a view row worked out again; its line redrawn.
    void FillRow(int viewIndex);
    // Every row anew; marks cleared.
    void FillAll();
    bool HasRow(int row) const {
        return row >= 0 && row < static_cast<int>(store_.tradeView.size());
    }
    TradeRow* Row(int row) const {
        return HasRow(row) ? store_.tradeView[std::size_t(row)] : nullptr;
    }
    bool Marked(int row) const;
    void SetMarked(int row, bool marked);
    void SetAllMarked(bool marked);
    int MarkedCount() const;

private:
    TradeBankPanel* panel_;
    TradeStore& store_;
    std::vector<std::array<QString, TradeCol::Count>> texts_;
    std::vector<char> marks_;
};

class TradeGrid : public QTableView {
    Q_OBJECT
public:
    // `frozen`: the view of the two fixed columns laid over the main one.
    TradeGrid(TradeBankPanel* panel, QWidget* parent, bool frozen = false);

    // The editor's text goes to the row now, as leaving the editor would.
    void CommitEditing();
    void SetOpenEditor(QWidget* editor) { editor_ = editor; }
    TradeGrid* Frozen() const { return frozen_; }
    void AttachFrozen(TradeGrid* frozen);
    void PlaceFrozen();
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    TradeBankPanel* panel_;
    bool isFrozen_;
    TradeGrid* frozen_ = nullptr;
    QPointer<QWidget> editor_;
    int pressRow_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};

// Group headings over the captions; the sort hint over the sortable columns.
class TradeHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TradeHeader(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

class TradeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TradeDelegate(TradeBankPanel* panel, TradeModel* model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    const QPixmap& Picture(const char* name) const;
    TradeBankPanel* panel_;
    TradeModel* model_;
    mutable std::map<std::string, QPixmap> pictures_;
};

}  // namespace tolvan
