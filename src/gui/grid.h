// Grid conventions: mark column, sort hint, row counts, appended rows, shortened texts,
// status bar panels sized to their text.
#pragma once

#include <QStatusBar>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QHeaderView;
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
// One section of a header with group headings over its captions: the heading of a run of
// sections that share it is drawn once, centred over the run, on `fillOf(heading)`; the
// caption goes under it. A section without a heading has its caption in the lower half,
// or over the whole height when `captionSpansUngrouped`.
void PaintGroupedHeaderSection(const QHeaderView& header, QPainter* p, const QRect& rect,
                               int logical, const std::function<QString(int)>& headingOf,
                               const std::function<QColor(const QString&)>& fillOf,
                               const QString& caption, bool captionSpansUngrouped);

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
