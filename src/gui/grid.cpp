/*
 * Helpers for table grids, their headers and the status bar beneath them. A row's mark lives in
 * the user data of its column-0 cell: SetRowMarked() writes it, RowMarked() and the delegate read
 * it, and ClearGridRow() resets it. Cells are created when first needed, so code reading a grid
 * has to expect null items. AppendGridRow() builds on the row clearing, while the sizing, text and
 * painting functions keep no state of their own.
 */
#include "gui/grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include "gui/resources.h"

namespace tolvan {

namespace {

// The grid owns the new item and deletes it along with the cell.
QTableWidgetItem* EnsureItem(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

}  // namespace

// A null grid, a row out of range or a cell never created all count as not marked.
bool RowMarked(const QTableWidget* grid, int row) {
    const QTableWidgetItem* item = grid ? grid->item(row, 0) : nullptr;
    return item && item->data(Qt::UserRole).toBool();
}

void SetRowMarked(QTableWidget* grid, int row, bool marked) {
    if (!grid || row < 0 || row >= grid->rowCount() || grid->columnCount() == 0) return;
    EnsureItem(grid, row, 0)->setData(Qt::UserRole, marked);
}

void MarkColumnDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The ordinary cell goes first, so that its background does not cover the picture.
    QStyledItemDelegate::paint(p, option, index);
    if (index.column() != 0) return;
    // Kept once loaded; retried while the library is not there yet.
    static QPixmap marked, clear;
    if (marked.isNull()) marked = ResourcePixmap("IMAGE_CHECKCLICK");
    if (clear.isNull()) clear = ResourcePixmap("IMAGE_CHECK");
    const QPixmap& picture = index.data(Qt::UserRole).toBool() ? marked : clear;
    if (picture.isNull()) return;
    // Centred for a picture about 10 pixels high: a cell with top 100 and height 24 puts it at 100
    // + 12 - 5 = 107.
    p->drawPixmap(option.rect.left() + 9, option.rect.top() + option.rect.height() / 2 - 5,
                  picture);
}

// The column-0 cell is created if missing, to hold the mark; other cells are emptied where they
// exist and stay null where they don't. Items are kept, so their flags and alignment survive.
void ClearGridRow(QTableWidget* grid, int row) {
    if (!grid || row < 0 || row >= grid->rowCount()) return;
    SetRowMarked(grid, row, false);
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* item = grid->item(row, c)) {
            item->setData(Qt::DisplayRole, QVariant());
            if (c == 0) item->setData(Qt::UserRole, false);
        }
    }
}

// With a heading, minimum 10 and 3 data rows give max(10, 4) - 1 = 9 Qt rows; without one, max(10,
// 3) = 10. Shrinking deletes the cells of the rows cut off, marks included.
void SetGridRows(QTableWidget* grid, int minimum, int dataRows) {
    if (!grid) return;
    // The heading row counts as a row, though Qt keeps it out of the row count.
    int fixed = grid->horizontalHeader()->isHidden() ? 0 : 1;
    int rows = std::max(minimum, dataRows + fixed) - fixed;
    if (rows < 0) rows = 0;
    if (grid->rowCount() != rows) grid->setRowCount(rows);
}

void ShowSortHint(QWidget* grid, int x, int y, int column, uint32_t sortableColumns) {
    if (!grid) return;
    // Bit n of the mask stands for column n: 10 (binary 1010) makes columns 1 and 3 sortable. The
    // limit of 32 keeps the shift within the mask's width, beyond which it is undefined.
    bool over = y >= 0 && y < 48 && x >= 0 && column >= 0 && column < 32 &&
                ((sortableColumns >> column) & 1u);
    QString hint = over ? QStringLiteral("여기를 클릭하면 정렬이 됩니다.") : QString();
    if (grid->toolTip() != hint) grid->setToolTip(hint);
}

// A column outside the grid still appends the row, but no cell is opened for editing.
void AppendGridRow(QTableWidget* grid, int column, bool edit) {
    if (!grid) return;
    int row = grid->rowCount();
    grid->insertRow(row);
    grid->setCurrentCell(row, std::max(0, column));
    ClearGridRow(grid, row);
    grid->scrollToBottom();
    if (column >= 0 && column < grid->columnCount()) {
        grid->setCurrentCell(row, column);
        if (edit) {
            // editItem() needs an existing item, and a new row has none beyond column 0.
            grid->editItem(EnsureItem(grid, row, column));
            grid->setFocus();
        }
    }
}

// With a threshold of 10 and a width of 200, an 11th row narrows the column to 180 if the bar is
// shown; up to 10 rows it keeps 200.
void FitLastColumn(QTableWidget* grid, int rowThreshold, int column, int width) {
    if (!grid) return;
    QScrollBar* bar = grid->verticalScrollBar();
    bool barShown = false;
    switch (grid->verticalScrollBarPolicy()) {
        case Qt::ScrollBarAlwaysOn:
            barShown = true;
            break;
        case Qt::ScrollBarAlwaysOff:
            barShown = false;
            break;
        default:
            // A grid not laid out or shown yet has no visible bar, but a range above 0 already
            // tells that one will be needed.
            barShown = bar->isVisibleTo(grid) || bar->maximum() > 0;
            break;
    }
    // The scroll bar takes 17 pixels and the frame beside it 3 more.
    if (grid->rowCount() > rowThreshold && barShown) width -= 20;
    grid->setColumnWidth(column, width);
}

// The dots are counted in the width while cutting. If no character fits beside them, ".." alone
// comes back, even where that is wider than maxWidth.
QString FitText(const QFontMetrics& metrics, int maxWidth, const QString& text) {
    // Blanks and control characters only, as the program trims everywhere; a full-width
    // space is text.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20) ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20) --end;
    QString t = text.mid(begin, end - begin);
    if (metrics.horizontalAdvance(t) <= maxWidth) return t;
    const QString dots = QStringLiteral("..");
    while (!t.isEmpty() && metrics.horizontalAdvance(t + dots) > maxWidth) {
        int cut = 1;
        // A character outside the basic plane takes two code units; cutting one would leave half a
        // pair.
        if (t.size() >= 2 && t.back().isLowSurrogate() && t[t.size() - 2].isHighSurrogate())
            cut = 2;
        t.chop(cut);
    }
    return t + dots;
}

StatusPanels::StatusPanels(int count, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        panels_.push_back(label);
        // The last panel gets the stretch factor: three panels have 0, 0 and 1.
        addWidget(label, i + 1 == count ? 1 : 0);
    }
}

QLabel* StatusPanels::Panel(int index) const {
    if (index < 0 || index >= static_cast<int>(panels_.size())) return nullptr;
    return panels_[index];
}

QString StatusPanels::PanelText(int index) const {
    QLabel* label = Panel(index);
    return label ? label->text() : QString();
}

void SetStatusPanel(StatusPanels* bar, int index, const QString& text) {
    QLabel* label = bar ? bar->Panel(index) : nullptr;
    if (!label) return;
    label->setText(text);
    // The seven zeros leave room beside the text, measured in the bar's font.
    label->setFixedWidth(QFontMetrics(bar->font()).horizontalAdvance(text + "0000000"));
}

// Called once for each section. The neighbours of a group are looked up by logical index, so its
// columns have to stand side by side in that order on screen.
void PaintGroupedHeaderSection(const QHeaderView& header, QPainter* p, const QRect& rect,
                               int logical, const std::function<QString(int)>& headingOf,
                               const std::function<QColor(const QString&)>& fillOf,
                               const QString& caption, bool captionSpansUngrouped) {
    const QColor line(0xA0, 0xA0, 0xA0);
    const QColor text(0x20, 0x20, 0x20);
    p->save();
    p->setClipRect(rect);
    p->fillRect(rect, QColor(0xF4, 0xF4, 0xF4));
    const QString heading = headingOf(logical);
    const int half = rect.height() / 2;
    // The lower part takes the odd pixel: of 41 pixels the heading gets 20 and the caption 21.
    QRect captionRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    if (!heading.isEmpty()) {
        // Drawn over the whole group and clipped to this section, so the sections together
        // show it once, centred over its columns.
        int first = logical, last = logical;
        while (first > 0 && headingOf(first - 1) == heading) --first;
        while (last + 1 < header.count() && headingOf(last + 1) == heading) ++last;
        const int left = header.sectionViewportPosition(first);
        const int right = header.sectionViewportPosition(last) + header.sectionSize(last);
        p->fillRect(QRect(rect.left(), rect.top(), rect.width(), half), fillOf(heading));
        QFont bold = header.font();
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(text);
        p->drawText(QRect(left, rect.top(), right - left, half), Qt::AlignCenter, heading);
        p->setPen(line);
        p->drawLine(rect.left(), rect.top() + half, rect.right(), rect.top() + half);
        // Inside a group the divider starts below the heading, so that it does not cut through the
        // shared text; the group's last section draws it over the full height.
        p->drawLine(rect.right(), logical == last ? rect.top() : rect.top() + half, rect.right(),
                    rect.bottom());
    } else {
        if (captionSpansUngrouped) captionRect = rect;
        p->setPen(line);
        p->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }
    p->setPen(line);
    p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    p->setFont(header.font());
    p->setPen(text);
    p->drawText(captionRect.adjusted(2, 0, -2, 0), Qt::AlignCenter, caption);
    p->restore();
}

}  // namespace tolvan
