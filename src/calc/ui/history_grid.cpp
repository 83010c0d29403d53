/*
 * Shows the history form's records in a Qt table and turns mouse, key and editor events into calls
 * of the form's handlers. The model reads the records through a reference and never changes them:
 * an edit goes from the editor through setData to the form, and the view learns of changed records
 * by Reset, RowChanged or RowAppended. The model's own state is one mark per shown row; it starts
 * with a single entry, so a model built over several records needs a Reset before they can all be
 * marked. An action cell of a record does not become current; choosing it queues a call to the
 * form.
 */
#include "calc/ui/history_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "calc/ui/history.h"
#include "gui/grid.h"
#include "gui/painting.h"

namespace tolvan {

bool IsEditableColumn(int col) {
    return HistoryColumn(col).editable;
}
bool IsActionColumn(int col) {
    return HistoryColumn(col).kind == CellKind::Action;
}
QString ColumnCaption(int col) {
    return QString::fromUtf8(HistoryColumn(col).caption);
}
QString ColumnHeading(int col) {
    return QString::fromUtf8(HistoryColumn(col).heading);
}

// ---- model

HistoryModel::HistoryModel(TFrmHistory* form, const CalcHistory& rows)
    : QAbstractTableModel(form), form_(form), rows_(rows), marks_(1, 0) {}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    // One empty row stands for an empty history, so that it can be typed into.
    return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(rows_.size()));
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : HistoryCol::Count;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    int row = index.row(), col = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The row that stands for an empty history has no record behind it, so it reads as
            // empty text instead of indexing past the end of rows_.
            if (row < static_cast<int>(rows_.size()))
                return TFrmHistory::CellText(rows_[static_cast<std::size_t>(row)], col);
            return QString();
        case Qt::TextAlignmentRole:
            return static_cast<int>(
                (HistoryColumn(col).field.text ? Qt::AlignLeft : Qt::AlignRight) |
                Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return ColumnCaption(section);
    return {};
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // With no records, row 0 passes through the second test and can be typed into; with records,
    // only rows that have one are editable.
    bool holds = index.row() < static_cast<int>(rows_.size()) || rows_.empty();
    if (holds && IsEditableColumn(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

// Hands the text to the form and stores nothing itself. It emits no dataChanged either, and true
// means only that the text was passed on, since the handler returns no verdict.
bool HistoryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    form_->HygDataCellEdited(index.column(), index.row(), value.toString());
    return true;
}

void HistoryModel::Reset() {
    beginResetModel();
    // Sized between begin and end, so the view never asks for marks of the old length. An empty
    // history still gets one entry, matching rowCount.
    marks_.assign(static_cast<std::size_t>(std::max<int>(1, static_cast<int>(rows_.size()))), 0);
    endResetModel();
}

void HistoryModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, HistoryCol::Count - 1));
}

// The record must already be in rows_. Going from 0 to 1 records the row count stays 1, so the row
// is only repainted; announcing an insert would give the view a second row. Going from 1 to 2, row
// 1 is inserted and marks_ grows by one unmarked entry.
void HistoryModel::RowAppended() {
    int last = static_cast<int>(rows_.size()) - 1;
    if (last == 0) {  // the empty row now shows the record
        marks_.assign(1, 0);
        RowChanged(0);
        return;
    }
    beginInsertRows({}, last, last);
    marks_.resize(rows_.size(), 0);
    endInsertRows();
}

bool HistoryModel::Marked(int row) const {
    // A row outside marks_ counts as unmarked, so callers need no range check.
    return row >= 0 && row < static_cast<int>(marks_.size()) &&
           marks_[static_cast<std::size_t>(row)];
}

void HistoryModel::SetMarked(int row, bool marked) {
    if (row < 0 || row >= static_cast<int>(marks_.size())) return;
    marks_[static_cast<std::size_t>(row)] = marked;
    QModelIndex i = index(row, 0);
    emit dataChanged(i, i);
}

void HistoryModel::ClearMarks() {
    std::fill(marks_.begin(), marks_.end(), 0);
    // One signal covers column 0 from the first row to the last, rather than one per row.
    if (!marks_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// ---- view

HistoryGrid::HistoryGrid(TFrmHistory* form, QWidget* parent) : QTableView(parent), form_(form) {
    setObjectName("HygData");
    setMouseTracking(true);
    // The mouse events of a scroll area arrive at its viewport, so tracking is needed there for
    // moves without a pressed button.
    viewport()->setMouseTracking(true);
    // Without this Qt would spend Tab on moving the focus to another widget, and keyPressEvent
    // would not see it.
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Fixed row heights keep a long history cheap: nothing is measured per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
}

// Runs the form's handler from the event loop, once the mouse or key event that chose the cell is
// finished. The grid is the context object, so a call still waiting when the grid is destroyed is
// dropped.
void HistoryGrid::QueueSelect(int col, int row) {
    QMetaObject::invokeMethod(
        this, [this, col, row] { form_->HygDataSelectCell(col, row); }, Qt::QueuedConnection);
}

void HistoryGrid::mousePressEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i.isValid()) {
        // The mark toggles at once, and leaving out the base class keeps the current cell where it
        // is and starts no edit.
        if (i.column() == HistoryCol::Mark) {
            form_->HygDataFixedCellClick(HistoryCol::Mark, i.row());
            e->accept();
            return;
        }
        if (IsActionColumn(i.column()) && i.row() < static_cast<int>(form_->HistoryRows().size())) {
            // The action cells never become current; choosing one runs its action.
            QueueSelect(i.column(), i.row());
            e->accept();
            return;
        }
    }
    QTableView::mousePressEvent(e);
}

void HistoryGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i.isValid()) {
        // Qt sends the second press of a double click here and not to mousePressEvent. Toggling
        // again makes two quick clicks equal two slow ones: the mark ends as it began.
        if (i.column() == HistoryCol::Mark) {
            form_->HygDataFixedCellClick(HistoryCol::Mark, i.row());  // the second click of the two
            e->accept();
            return;
        }
        // The first press has already queued the action, so the second is swallowed and does not
        // run it twice.
        if (IsActionColumn(i.column())) {
            e->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(e);
}

void HistoryGrid::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    // Any left release over an empty history counts, even one off the cells. The lambda copies the
    // form pointer and has the form as context, so it does not depend on the grid still existing.
    if (e->button() == Qt::LeftButton && form_->HistoryRows().empty())
        QMetaObject::invokeMethod(
            form_, [f = form_] { f->HygDataClick(); }, Qt::QueuedConnection);
}

void HistoryGrid::mouseMoveEvent(QMouseEvent* e) {
    QTableView::mouseMoveEvent(e);
    form_->HygDataMouseMove(e->position().toPoint());
}

void HistoryGrid::keyPressEvent(QKeyEvent* e) {
    // Shift, Ctrl or Alt leaves the key to Qt. The keypad modifier is not tested, so Enter on the
    // keypad counts as plain Enter.
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        form_->ActionTabExecute();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

// Keyboard moves obey the same rule as clicks. Moving right from column 2 to action column 3 of a
// record queues that action and returns the old index, so the cursor stays in column 2.
QModelIndex HistoryGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (next.isValid() && next != currentIndex() && IsActionColumn(next.column()) &&
        next.row() < static_cast<int>(form_->HistoryRows().size())) {
        QueueSelect(next.column(), next.row());
        return currentIndex();
    }
    return next;
}

void HistoryGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab and Enter (see HistoryDelegate) leave the editor along the grid's own path, not
    // to the next cell. A commit on a move to another row comes here too and stays there.
    if (hint == QAbstractItemDelegate::EditNextItem) {
        // The editor is closed first and without a hint, so Qt makes no move of its own before the
        // form makes its one.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        form_->ActionTabExecute();
        return;
    }
    // Shift+Tab in an editor asks for the previous cell; dropping the hint closes the editor and
    // leaves the current cell as it is.
    if (hint == QAbstractItemDelegate::EditPreviousItem) hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

// ---- title

HistoryHeader::HistoryHeader(TFrmHistory* form, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), form_(form) {
    // A header view made by hand is not clickable by default, and sectionClicked would then not be
    // emitted.
    setSectionsClickable(true);
    setHighlightSections(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setSectionResizeMode(QHeaderView::Interactive);
    // Row -1 tells the form that a title cell was clicked, which sorts, and not a record's check
    // cell.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int col) { form_->HygDataFixedCellClick(col, -1); });
}

QSize HistoryHeader::sizeHint() const {
    return {QHeaderView::sizeHint().width(), 48};
}

void HistoryHeader::paintSection(QPainter* p, const QRect& rect, int logical) const {
    // Paired by position with kGroups below: the fourth heading takes the fourth colour, FFF2CC. A
    // change to one list needs the same change in the other.
    static const QColor kGroupColours[] = {QColor(0xD9, 0xE1, 0xF2), QColor(0xFC, 0xE4, 0xD6),
                                           QColor(0xE2, 0xEF, 0xDA), QColor(0xFF, 0xF2, 0xCC),
                                           QColor(0xE6, 0xE6, 0xE6)};
    static const char* kGroups[] = {"종목", "기대값", "계산값", "매수", "매도"};
    PaintGroupedHeaderSection(
        *this, p, rect, logical, ColumnHeading,
        [](const QString& heading) {
            for (int g = 0; g < 5; ++g)
                if (heading == QString::fromUtf8(kGroups[g])) return kGroupColours[g];
            // A heading outside the list falls back to the first colour.
            return kGroupColours[0];
        },
        ColumnCaption(logical), false);
}

void HistoryHeader::mouseMoveEvent(QMouseEvent* e) {
    QHeaderView::mouseMoveEvent(e);
    QPoint pos = e->position().toPoint();
    // Worked out once, at the first mouse move, so the column table has to stay fixed while the
    // program runs.
    static const uint32_t sortable = SortableColumns(HistoryColumns());
    ShowSortHint(this, pos.x(), pos.y(), logicalIndexAt(pos.x()), sortable);
}

// ---- cells

HistoryDelegate::HistoryDelegate(TFrmHistory* form, QObject* parent)
    : QStyledItemDelegate(parent), form_(form) {}

void HistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The form draws the cell and receives Qt's own painting as a callback. It captures by
    // reference, so it may only be called before HygDataDrawCell returns.
    form_->HygDataDrawCell(painter, option, index,
                           [&] { QStyledItemDelegate::paint(painter, option, index); });
}

bool HistoryDelegate::eventFilter(QObject* object, QEvent* event) {
    // Qt commits an editor's Enter later, from the event loop, while the key goes on to
    // the grid and moves first: the late commit then names an editor already closed and
    // moves a second time. Enter ends the edit here and now, as Tab does.
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // Commit comes before close: the text must reach setData while the editor still
            // exists. The hint then leads to HistoryGrid::closeEditor, which makes the single
            // move.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace tolvan
