/*
 * Shows the trade book as a table and turns mouse and key input into calls on the panel. The model
 * caches shown texts in texts_ and ticks in marks_, while HasRow and Row read store_.tradeView
 * directly, so FillAll has to run after the view's rows change. A main view and a frozen view of
 * the leading columns share one model and one selection, and their vertical scroll bars drive each
 * other. An edit goes from the delegate's editor through setData to the panel's CellEdited; Enter
 * in an editor then returns through closeEditor to EnterPressed.
 */
#include "diary/ui/trade_grid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "diary/ui/trade_panel.h"
#include "gui/grid.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

QColor Rgb(uint32_t rgb) {
    return QColor(QRgb(rgb));
}

QString Caption(int col) {
    return QString::fromUtf8(TradeColumnAt(col).caption);
}
QString Heading(int col) {
    return QString::fromUtf8(TradeColumnAt(col).heading);
}

// Bit c stands for column c, so sort keys on columns 0 and 2 alone would give 5. A 32-bit mask has
// room for 32 columns at most.
uint32_t SortableMask() {
    uint32_t mask = 0;
    for (int c = 0; c < TradeCol::Count; ++c)
        if (TradeColumnAt(c).sortKey != TradeSortKey::None) mask |= 1u << c;
    return mask;
}

// The keypad modifier is not tested, so Enter on the numeric keypad passes too.
bool NoModifiers(const QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

bool IsEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && NoModifiers(e);
}

}  // namespace

// Decided by the cell kind, not by column number. The mark column is not included; the mouse
// handlers treat it separately.
bool IsTradeActionColumn(int col) {
    switch (TradeColumnAt(col).kind) {
        case TradeCellKind::Button:
        case TradeCellKind::Link:
        case TradeCellKind::Choice:
            return true;
        default:
            return false;
    }
}

// ---- model

TradeModel::TradeModel(TradeBankPanel* panel, TradeStore& store)
    : QAbstractTableModel(panel), panel_(panel), store_(store), texts_(1), marks_(1, 0) {}

int TradeModel::rowCount(const QModelIndex& parent) const {
    // One empty line stands for an empty book.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(texts_.size()));
}

int TradeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TradeCol::Count;
}

QVariant TradeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The store can change before the texts are filled again, so the row is checked
            // against both. The line of an empty book fails HasRow and shows blank.
            if (HasRow(row) && std::size_t(row) < texts_.size())
                return texts_[std::size_t(row)][std::size_t(col)];
            return QString();
        case Qt::TextAlignmentRole:
            return static_cast<int>((col == TradeCol::Name ? Qt::AlignLeft : Qt::AlignRight) |
                                    Qt::AlignVCenter);
        case Qt::UserRole:
            return Marked(row);
        default:
            return {};
    }
}

QVariant TradeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return Caption(section);
    return {};
}

Qt::ItemFlags TradeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The line standing for an empty book can be selected but not edited.
    if (HasRow(index.row()) && TradeColumnAt(index.column()).editable) f |= Qt::ItemIsEditable;
    return f;
}

// The text goes to the panel and not into texts_, so the cell shows a new value only once FillRow
// or FillAll has run.
bool TradeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    panel_->CellEdited(index.row(), index.column(), value.toString());
    return true;
}

void TradeModel::FillRow(int viewIndex) {
    TradeRow* row = Row(viewIndex);
    if (!row || std::size_t(viewIndex) >= texts_.size()) return;
    const auto texts = FillTradeRowTexts(*row);
    auto& shown = texts_[std::size_t(viewIndex)];
    for (std::size_t c = 0; c < texts.size(); ++c) shown[c] = QString::fromStdString(texts[c]);
    // Refilling a row also removes its tick.
    marks_[std::size_t(viewIndex)] = 0;
    emit dataChanged(index(viewIndex, 0), index(viewIndex, TradeCol::Count - 1));
}

void TradeModel::FillAll() {
    const std::size_t rows = std::max<std::size_t>(1, store_.tradeView.size());
    // An unchanged line count needs only dataChanged, which keeps the current cell and selection;
    // a reset would drop them. Going from 0 rows to 1 counts as unchanged, since an empty book
    // already has one line. Otherwise beginResetModel must come before the vectors are touched.
    const bool sameShape = rows == texts_.size();
    if (!sameShape) beginResetModel();
    texts_.assign(rows, {});
    marks_.assign(rows, 0);
    for (std::size_t i = 0; i < store_.tradeView.size(); ++i) {
        const auto texts = FillTradeRowTexts(*store_.tradeView[i]);
        for (std::size_t c = 0; c < texts.size(); ++c)
            texts_[i][c] = QString::fromStdString(texts[c]);
    }
    if (!sameShape)
        endResetModel();
    else
        emit dataChanged(index(0, 0), index(int(rows) - 1, TradeCol::Count - 1));
}

bool TradeModel::Marked(int row) const {
    return row >= 0 && std::size_t(row) < marks_.size() && marks_[std::size_t(row)];
}

void TradeModel::SetMarked(int row, bool marked) {
    if (row < 0 || std::size_t(row) >= marks_.size()) return;
    marks_[std::size_t(row)] = marked;
    emit dataChanged(index(row, 0), index(row, 0));
}

void TradeModel::SetAllMarked(bool marked) {
    // marks_ has one entry even for an empty book; the HasRow test keeps that entry unticked.
    for (std::size_t i = 0; i < marks_.size(); ++i) marks_[i] = marked && HasRow(int(i));
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// HasRow is asked again here because marks_ can be longer than the view until the next FillAll.
int TradeModel::MarkedCount() const {
    int n = 0;
    for (std::size_t i = 0; i < marks_.size(); ++i) n += marks_[i] && HasRow(int(i));
    return n;
}

// ---- view

TradeGrid::TradeGrid(TradeBankPanel* panel, QWidget* parent, bool frozen)
    : QTableView(parent), panel_(panel), isFrozen_(frozen) {
    setObjectName(frozen ? "HygTradeFixed" : "HygTrade");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kTradeRowHeight);
    // The header is replaced before its height is set, as the height belongs to the header object.
    setHorizontalHeader(new TradeHeader(this));
    horizontalHeader()->setFixedHeight(kTradeHeaderHeight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The frozen view takes no focus, so keys go to the main grid, and it shows no scroll bars
    // because it follows the main grid's.
    if (frozen) {
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
    }
}

// Call this once the main grid has its model and column widths: the widths are copied here a
// single time. The selection model is set after the model, because setModel gives the view a fresh
// selection model of its own.
void TradeGrid::AttachFrozen(TradeGrid* frozen) {
    frozen_ = frozen;
    frozen->setModel(model());
    frozen->setSelectionModel(selectionModel());
    for (int c = 0; c < TradeCol::Count; ++c) {
        frozen->setColumnWidth(c, columnWidth(c));
        frozen->setColumnHidden(c, c >= kTradeFixedColumns);
    }
    // Stacking works only between siblings, so the frozen view has to be a child of this grid.
    viewport()->stackUnder(frozen);
    // The two connections do not loop: setValue with the value already held emits nothing.
    connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The columns past the fixed ones are hidden again after each model reset, so the overlay
    // keeps to its own columns.
    connect(model(), &QAbstractItemModel::modelReset, frozen, [frozen] {
        for (int c = 0; c < TradeCol::Count; ++c)
            frozen->setColumnHidden(c, c >= kTradeFixedColumns);
    });
    PlaceFrozen();
    frozen->show();
}

void TradeGrid::PlaceFrozen() {
    if (!frozen_) return;
    int width = 0;
    for (int c = 0; c < kTradeFixedColumns; ++c) width += columnWidth(c);
    // The overlay covers the title and the viewport but not the horizontal scroll bar. Fixed
    // columns 30 and 100 pixels wide make it 130 wide.
    frozen_->setGeometry(frameWidth(), frameWidth(), width,
                         viewport()->height() + horizontalHeader()->height());
}

void TradeGrid::resizeEvent(QResizeEvent* e) {
    // The base class lays out the viewport first; PlaceFrozen reads its height.
    QTableView::resizeEvent(e);
    PlaceFrozen();
}

void TradeGrid::focusInEvent(QFocusEvent* e) {
    // Qt makes a first cell current when the grid gets the focus: no choice of the user.
    panel_->SetCursorQuietly(true);
    QTableView::focusInEvent(e);
    panel_->SetCursorQuietly(false);
}

void TradeGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A cell behind the fixed columns is scrolled out from under them.
    if (!isFrozen_ && index.isValid() && index.column() >= kTradeFixedColumns) {
        int fixed = 0;
        for (int c = 0; c < kTradeFixedColumns; ++c) fixed += columnWidth(c);
        QRect r = visualRect(index);
        // With 120 pixels of fixed columns and a cell at 90, the bar moves by 90 - 120 = -30 and
        // the cell lands at 120. This relies on the per-pixel scroll mode.
        if (r.left() < fixed)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - fixed);
    }
    // The shared current cell can lie in a column the frozen view hides. It skips such a cell, and
    // its rows follow through the linked scroll bars.
    if (!isFrozen_ || index.column() < kTradeFixedColumns) QTableView::scrollTo(index, hint);
}

// The editor may be open in either view, so the frozen one is looked at when this one has none.
// The text is committed before the editor closes, and the base closeEditor is named outright so
// that the override is bypassed; with NoHint the cursor stays where it is.
void TradeGrid::CommitEditing() {
    TradeGrid* owner = this;
    if (!editor_ && frozen_ && frozen_->editor_) owner = frozen_;
    if (QWidget* editor = owner->editor_) {
        owner->commitData(editor);
        owner->QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TradeGrid::mousePressEvent(QMouseEvent* e) {
    dragging_ = false;
    pressRow_ = -1;
    const QModelIndex i = indexAt(e->position().toPoint());
    auto* m = static_cast<TradeModel*>(model());
    if (e->button() == Qt::LeftButton && i.isValid() && m->HasRow(i.row())) {
        // The pressed row is kept for every column, so a drag can also begin on a mark or an
        // action cell.
        pressRow_ = i.row();
        pressPos_ = e->position().toPoint();
        if (i.column() == TradeCol::Mark) {
            panel_->MarkClicked(i.row());
            e->accept();
            return;
        }
        if (IsTradeActionColumn(i.column())) {
            // Never the current cell: the click runs the cell's action.
            const int row = i.row(), col = i.column();
            // The action waits until the press has been handled. Row and column are copied, and
            // with the panel as context the call is dropped if the panel is destroyed first.
            QTimer::singleShot(0, panel_,
                               [p = panel_, row, col] { p->ActionCellClicked(row, col); });
            e->accept();
            return;
        }
    }
    QTableView::mousePressEvent(e);
}

void TradeGrid::mouseMoveEvent(QMouseEvent* e) {
    if (pressRow_ >= 0 && (e->buttons() & Qt::LeftButton)) {
        // A drag needs 4 pixels of horizontal plus vertical travel: 2 right and 2 down start it, 3
        // right alone do not. DragStarted is called once per drag.
        if (!dragging_ && (e->position().toPoint() - pressPos_).manhattanLength() >= 4) {
            dragging_ = true;
            panel_->DragStarted();
            setCursor(Qt::DragMoveCursor);
        }
        if (dragging_) {
            e->accept();
            return;
        }
    }
    QTableView::mouseMoveEvent(e);
}

void TradeGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (dragging_) {
        dragging_ = false;
        unsetCursor();
        const int from = pressRow_;
        // The drag state is cleared before the panel is called. Below the last line rowAt gives
        // -1, which DroppedOn receives as the target.
        pressRow_ = -1;
        // Both views show the same lines at the same heights.
        const int to = rowAt(e->position().toPoint().y());
        panel_->DroppedOn(from, to);
        e->accept();
        return;
    }
    pressRow_ = -1;
    QTableView::mouseReleaseEvent(e);
    auto* m = static_cast<TradeModel*>(model());
    // HasRow(0) is false only for an empty book, so this is a click on its single blank line.
    if (e->button() == Qt::LeftButton && !m->HasRow(0) &&
        indexAt(e->position().toPoint()).isValid())
        QTimer::singleShot(0, panel_, [p = panel_] { p->EmptyGridClicked(); });
}

// Qt delivers the second press of a double click here instead of to mousePressEvent. pressRow_ has
// been -1 since the first release, so this press cannot begin a drag.
void TradeGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i.isValid() &&
        (i.column() == TradeCol::Mark || IsTradeActionColumn(i.column()))) {
        // The second click of the two: a mark toggles again, an action does not run twice.
        if (i.column() == TradeCol::Mark && static_cast<TradeModel*>(model())->HasRow(i.row()))
            panel_->MarkClicked(i.row());
        e->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

// This handles Enter on the grid itself. Enter inside an editor is caught by the delegate's
// eventFilter and reaches EnterPressed through closeEditor.
void TradeGrid::keyPressEvent(QKeyEvent* e) {
    if (IsEnter(e)) {
        panel_->EnterPressed();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

QModelIndex TradeGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    auto* m = static_cast<TradeModel*>(model());
    if (!next.isValid() || !m->HasRow(next.row()) || !IsTradeActionColumn(next.column()))
        return next;
    // The action cells are stepped over.
    const int step = next.column() < currentIndex().column() ? -1 : 1;
    for (int c = next.column(); c >= 0 && c < TradeCol::Count; c += step)
        if (!IsTradeActionColumn(c)) return m->index(next.row(), c);
    return currentIndex();
}

// EditNextItem comes from Enter in eventFilter and from Tab in Qt's own delegate code. The base
// gets NoHint, so it does not open the next cell itself and the panel picks the target. editor_ is
// cleared first, since EnterPressed may lead to a new editor being recorded.
void TradeGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == editor_) editor_ = nullptr;
    if (hint == QAbstractItemDelegate::EditNextItem) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        panel_->EnterPressed();
        return;
    }
    // Shift+Tab only ends the edit; it does not move back a cell.
    if (hint == QAbstractItemDelegate::EditPreviousItem) hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

// ---- title

TradeHeader::TradeHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);  // the sort hint follows the pointer
    // Widths cannot be dragged by the user, which matters because AttachFrozen copies them only
    // once.
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize TradeHeader::sizeHint() const {
    return {QHeaderView::sizeHint().width(), kTradeHeaderHeight};
}

void TradeHeader::paintSection(QPainter* p, const QRect& rect, int logical) const {
    // The first fill serves each heading not named below. The array is static so that the lambda
    // can use it without a capture.
    static const QColor kFills[] = {QColor(0xFF, 0xE4, 0xC4), QColor(0xD4, 0xE8, 0xFF),
                                    QColor(0xE2, 0xEF, 0xDA)};
    PaintGroupedHeaderSection(
        *this, p, rect, logical, Heading,
        [](const QString& heading) {
            return kFills[heading == QString::fromUtf8("관련정보") ? 1
                          : heading == QString::fromUtf8("분석")   ? 2
                                                                   : 0];
        },
        Caption(logical), true);
}

void TradeHeader::mouseMoveEvent(QMouseEvent* e) {
    QHeaderView::mouseMoveEvent(e);
    const QPoint pos = e->position().toPoint();
    // The mask is built on the first pointer move and kept. Past the last section logicalIndexAt
    // gives -1.
    static const uint32_t sortable = SortableMask();
    ShowSortHint(this, pos.x(), pos.y(), logicalIndexAt(pos.x()), sortable);
}

// ---- cells

TradeDelegate::TradeDelegate(TradeBankPanel* panel, TradeModel* model, QObject* parent)
    : QStyledItemDelegate(parent), panel_(panel), model_(model) {}

// Each picture is loaded on first use and kept, which is why the map is mutable in a const method.
// References into a std::map stay valid when further pictures are added.
const QPixmap& TradeDelegate::Picture(const char* name) const {
    auto it = pictures_.find(name);
    if (it == pictures_.end()) it = pictures_.emplace(name, ResourcePixmap(name)).first;
    return it->second;
}

void TradeDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const int row = index.row(), col = index.column();
    const TradeRow* r = model_->Row(row);
    const bool selected = option.state & QStyle::State_Selected;
    // A blank row stands in where the book has none, so the look and image functions have a row to
    // read.
    static const TradeRow kEmpty;
    const TradeRow& shown = r ? *r : kEmpty;
    const TradeCellLook look = TradeCellLookOf(shown, col, selected);
    const QRect rect = option.rect;
    p->save();
    p->fillRect(rect, Rgb(look.background));
    p->setPen(QColor(0xD8, 0xD8, 0xD8));
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    // The line of an empty book still gets its mark picture, but no button or link pictures.
    if (r || col == TradeCol::Mark) {
        const char* image = TradeCellImage(shown, col, model_->Marked(row));
        if (*image) {
            const QPixmap& pic = Picture(image);
            switch (TradeColumnAt(col).kind) {
                case TradeCellKind::Mark:
                    // Centred for a picture 11 pixels high: in a cell of 21 the offset is (21 -
                    // 11) / 2 = 5.
                    p->drawPixmap(rect.left() + 9, rect.top() + (rect.height() - 11) / 2, pic);
                    break;
                case TradeCellKind::Button:
                    p->drawPixmap(rect.left() + 6, rect.top() + 4, pic);
                    break;
                default:
                    // Other pictures are scaled to 16 by 16 and centred; a cell 40 wide puts them
                    // 12 pixels in.
                    p->drawPixmap(QRect(rect.left() + (rect.width() - 16) / 2,
                                        rect.top() + (rect.height() - 16) / 2, 16, 16),
                                  pic);
                    break;
            }
        }
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const TradeCellKind kind = TradeColumnAt(col).kind;
    // Choice cells show their picture only, though their text is still in the model.
    if (!text.isEmpty() && kind != TradeCellKind::Choice) {
        QFont font = option.font;
        font.setBold(look.bold);
        p->setFont(font);
        // kTradeDefaultText is a marker, not a colour to draw: it selects the palette's text
        // colour.
        p->setPen(look.text == kTradeDefaultText ? option.palette.color(QPalette::Text)
                                                 : Rgb(look.text));
        const QRect area = rect.adjusted(2, 0, -2, 0);
        // Measured with the font after bold is set, because bold text is wider, and against the
        // cell less 2 pixels on each side.
        const QString fitted = FitText(QFontMetrics(font), area.width(), text);
        const Qt::Alignment align =
            (col == TradeCol::Name ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        p->drawText(area, align, fitted);
    }
    p->restore();
}

QWidget* TradeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    QWidget* editor = nullptr;
    if (TradeColumnAt(index.column()).kind == TradeCellKind::Choice) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // The order of the names matters: setEditorData uses the row's site number as the index
        // into this list.
        for (const std::string& name : TradeSiteNames()) box->addItem(FromCp949(name));
        // A choice from the list is an edit of its own.
        connect(box, &QComboBox::activated, this, [this, box] {
            emit const_cast<TradeDelegate*>(this)->commitData(box);
            emit const_cast<TradeDelegate*>(this)->closeEditor(box);
        });
        editor = box;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(index.column() == TradeCol::Name ? Qt::AlignLeft : Qt::AlignRight);
        editor = edit;
    }
    // The nearest grid above the editor is the view that opened it. For the frozen view that is
    // the overlay, not the main grid around it, which is why CommitEditing looks in both.
    for (QObject* o = parent; o; o = o->parent())
        if (auto* grid = qobject_cast<TradeGrid*>(o)) {
            grid->SetOpenEditor(editor);
            break;
        }
    return editor;
}

void TradeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const TradeRow* r = model_->Row(index.row());
        int site = r ? (index.column() == TradeCol::News ? r->newsSite : r->talkSite) : 0;
        // A site number outside the list leaves the box on the entry it already shows.
        if (site >= 0 && site < box->count()) box->setCurrentIndex(site);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(index.data().toString());
}

// A choice is passed on as its shown text, not its index, so the panel gets a string from both
// editors.
void TradeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

bool TradeDelegate::eventFilter(QObject* object, QEvent* event) {
    // Enter ends the edit here and now and moves along the grid's path; a later commit
    // from the event loop would name an editor already closed.
    auto* editor = qobject_cast<QWidget*>(object);
    // The commit must come before the close, while the editor still belongs to its cell. Returning
    // true keeps the base class from handling the same key again; Enter with Shift, Ctrl or Alt is
    // left to it.
    if (editor && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace tolvan
