// Grid conventions: mark column, sort hint, row counts, appended rows, shortened texts,
// status bar panels sized to their text.
#pragma once

#include <QStatusBar>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cstdint>
#include <vector>

class QLabel;

namespace tolvan {

// Mark of column 0 is kept in the cell's Qt::UserRole as bool.
bool RowMarked(const QTableWidget* grid, int row);
void SetRowMarked(QTableWidget* grid, int row, bool marked);

// Draws "IMAGE_CHECKCLICK" / "IMAGE_CHECK" at x = 9 in column-0 cells.
class MarkColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

void ClearGridRow(QTableWidget* grid, int row);
// Rows := max(minimum, dataRows + 1), counting the heading row when the grid shows one
// (the Qt header); the Qt row count is that less the heading row.
void SetGridRows(QTableWidget* grid, int minimum, int dataRows);
// Hint "여기를 클릭하면 정렬이 됩니다." within the top 48 pixels over a sortable column.
void ShowSortHint(QWidget* grid, int x, int y, int column, uint32_t sortableColumns);
void AppendGridRow(QTableWidget* grid, int column, bool edit);
void FitLastColumn(QTableWidget* grid, int rowThreshold, int column, int width);
// Trimmed; cut from the end (whole characters) until it fits with "..".
QString FitText(const QFontMetrics& metrics, int maxWidth, const QString& text);

// A status bar of fixed panels (Delphi TStatusBar panels).
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusPanels(int count, QWidget* parent = nullptr);
    QLabel* Panel(int index) const;
    QString PanelText(int index) const;

private:
    std::vector<QLabel*> panels_;
};
// The panel shows the text; its width becomes that of text + "0000000".
void SetStatusPanel(StatusPanels* bar, int index, const QString& text);

}  // namespace tolvan
