/*
 * Runs the modal search for a listed stock and hands its name and code back to the caller. The
 * directory is loaded into allEntries_; FillTab copies one tab's share into tabEntries_, whose
 * order is the order of the grid rows, and typing copies matches into suggestEntries_, whose order
 * is that of the suggestion list. A row picked by the user or by Preselect sends a price request
 * whose answer lands in the label under the grid. While quiet_ is set, selection and tab signals
 * are ignored, so changes made by the code do not count as choices. ChooseStock reads Result only
 * after the window closed with an accept.
 */
#include "directory/ui/company.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include "base/files.h"
#include "base/format.h"
#include "base/install.h"
#include "base/text.h"
#include "directory/ui/input.h"
#include "gui/async.h"
#include "gui/desktop.h"
#include "gui/focus_colour.h"
#include "gui/grid.h"
#include "gui/keyhook.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

// The column numbers also index sortDirection_ and give the bits of the sort hint's mask, so they
// must stay 0 and 1.
constexpr int kMarketColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kIsKospiRole = Qt::UserRole + 1;

// A caption's position is its tab number, which FillTab compares with TabOfName. Reordering the
// captions without TabOfName would put names under the wrong tab.
const char8_t* const kTabCaptions[TFrmCompany::kTabCount] = {u8"가", u8"나", u8"다", u8"라", u8"마",
                                                             u8"바", u8"사", u8"아", u8"자", u8"차",
                                                             u8"카", u8"타", u8"파", u8"하", u8"A"};

// Names that differ only in letter case count as equal, and the stable sort then leaves them in
// directory order.
bool NameLess(const TCodeEntry& a, const TCodeEntry& b) {
    return CompareTextNoCase(a.Name, b.Name) < 0;
}

// Draws the market picture centred in its cell.
class MarketDelegate : public QStyledItemDelegate {
public:
    explicit MarketDelegate(QObject* parent) : QStyledItemDelegate(parent) {
        kospi_ = ResourcePixmap("IMAGE_KOSPI");
        kosdaq_ = ResourcePixmap("IMAGE_KOSDAQ");
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base paints the background and selection first, so the picture lies on top of them.
        QStyledItemDelegate::paint(p, option, index);
        // A cell without an item, as in the blank row of an empty tab, yields an invalid variant.
        // Without this check it would read as false and get the KOSDAQ picture.
        QVariant kospi = index.data(kIsKospiRole);
        if (!kospi.isValid()) return;
        const QPixmap& picture = kospi.toBool() ? kospi_ : kosdaq_;
        if (picture.isNull()) return;
        QSize size = picture.deviceIndependentSize().toSize();
        QRect target(QPoint(0, 0), size);
        target.moveCenter(option.rect.center());
        p->drawPixmap(target, picture);
    }

private:
    QPixmap kospi_, kosdaq_;
};

}  // namespace

// ---- CompanyEdit -------------------------------------------------------------

// Enter and Escape go on to the window, which routes them by the focus.
void CompanyEdit::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // These keys are not reported through keyHandled; OnEnter passes Return to
            // EdCompanyKey itself.
            e->ignore();
            return;
        default:
            QLineEdit::keyPressEvent(e);
            emit keyHandled(e->key());
    }
}

// Hangul is composed through the input method; a composition step counts as a key.
void CompanyEdit::inputMethodEvent(QInputMethodEvent* e) {
    preedit_ = e->preeditString();
    QLineEdit::inputMethodEvent(e);
    // Key_unknown matches no case in EdCompanyKey, so each composition step reaches its default
    // branch and rebuilds the suggestions while a syllable is still unfinished.
    emit keyHandled(Qt::Key_unknown);
}

// The composed syllable is not yet part of text(), so it is inserted at the cursor: "가다" with the
// cursor at 1 and "나" in composition gives "가나다".
QString CompanyEdit::TypedText() const {
    if (preedit_.isEmpty()) return text();
    QString shown = text();
    shown.insert(cursorPosition(), preedit_);
    return shown;
}

// ---- PriceLabel ---------------------------------------------------------------

void PriceLabel::ShowPrice(const QString& text) {
    // The name comes from the directory the service host sends: never taken as markup.
    setTextFormat(Qt::PlainText);
    // Only the first price loads the picture and sets the indent, which moves the text clear of
    // the picture drawn at x = 2.
    if (!stockShown_) {
        stockShown_ = true;
        stock_ = ResourcePixmap("IMAGE_STOCK");
        setIndent(22);
    }
    setText(text);
}

void PriceLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (!stockShown_) return;
    if (stock_.isNull()) return;
    QPainter p(this);
    QSize size = stock_.deviceIndependentSize().toSize();
    p.drawPixmap(QRect(QPoint(2, (height() - size.height()) / 2), size), stock_);
}

// ---- TFrmCompany ----------------------------------------------------------------

TFrmCompany::TFrmCompany(QWidget* owner)
    : BorderlessWindow(owner, TitleStyle{.caption = Q(u8"종목 이름 찾기")}) {
    setObjectName("FrmCompany");
    // The exchange page opened from here is a window of its own with its own keys.
    SetKeysOnlyWhileFocused(true);
    setFixedSize(420, 520);

    // With a width of 420, left is 12, right 408 and inner 396. The name box then ends at 374, six
    // pixels before the find button at 380.
    const int left = 12, right = width() - 12, inner = right - left;

    // Name box with its find button.
    edCompany_ = new CompanyEdit(this);
    edCompany_->setObjectName("EdCompany");
    AddFocusColour(edCompany_);
    edCompany_->setGeometry(left, 42, inner - 34, 26);
    connect(edCompany_, &CompanyEdit::keyHandled, this, &TFrmCompany::EdCompanyKey);

    btnFind_ = new QToolButton(this);
    btnFind_->setObjectName("BtnFind");
    btnFind_->setIcon(ResourcePixmap("IMAGE_SEARCH"));
    btnFind_->setToolTip(Q(u8"회사 이름 찾기"));
    btnFind_->setGeometry(right - 28, 42, 28, 26);
    connect(btnFind_, &QToolButton::clicked, this, &TFrmCompany::BtnFindClick);

    // Consonant tabs.
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("MDTabSet");
    tabs_->setExpanding(true);
    tabs_->setUsesScrollButtons(false);
    tabs_->setDrawBase(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    // The tabs go in before currentChanged is connected: the first addTab makes tab 0 current, and
    // FillTab would then run while grid_ is still null.
    for (const char8_t* caption : kTabCaptions) tabs_->addTab(Q(caption));
    tabs_->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-width: 12px; padding: 4px 2px; margin-right: 1px;"
                       " background: #e2e2e2; border: 1px solid #b4b4b4; border-bottom: none; }"
                       "QTabBar::tab:selected { background: white; font-weight: bold; }"
                       "QTabBar::tab:hover:!selected { background: #ececec; }"));
    tabs_->setGeometry(left, 76, inner, 28);
    // Preselect switches the tab under quiet_ and fills it itself, so only a switch made by the
    // user fills it here.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (!quiet_ && tab >= 0) FillTab(tab, true);
    });

    // The grid: market picture and company name, whole-row selection, sort by title.
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName("HygCompany");
    grid_->setHorizontalHeaderLabels({Q(u8"구분"), Q(u8"회사이름")});
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows must stay in step with tabEntries_, which is looked up by row number. SortByColumn
    // therefore sorts the entries and refills the grid; sorting by the widget would move items
    // alone.
    grid_->setSortingEnabled(false);
    grid_->setWordWrap(false);
    grid_->setItemDelegateForColumn(kMarketColumn, new MarketDelegate(grid_));
    QHeaderView* header = grid_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(kMarketColumn, QHeaderView::Fixed);
    header->setStretchLastSection(true);
    grid_->setColumnWidth(kMarketColumn, 60);
    grid_->setGeometry(left, 104, inner, 330);
    connect(header, &QHeaderView::sectionClicked, this, &TFrmCompany::SortByColumn);
    // This catches moves by keyboard and mouse, while cellPressed below catches a press on the row
    // that is already current, such as one selected quietly. When both fire for one click,
    // pricedRow_ stops the second request.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { ChooseRow(row); });
    connect(grid_, &QTableWidget::cellPressed, this, [this](int row, int) { ChooseRow(row); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { BtnOkClick(); });
    // Without tracking, move events come only while a button is held, and the sort hint needs them
    // on plain hovering. They are delivered to the viewports, hence the filters there.
    grid_->setMouseTracking(true);
    header->setMouseTracking(true);
    grid_->viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);

    lblCurrent_ = new PriceLabel(this);
    lblCurrent_->setObjectName("LblCurrent");
    lblCurrent_->setGeometry(left, 440, inner, 24);

    // Bottom row: exchange page at the left, direct input and OK at the right.
    btnKrx_ = new QToolButton(this);
    btnKrx_->setObjectName("BtnKrx");
    btnKrx_->setIcon(ResourcePixmap("IMAGE_KOREA"));
    btnKrx_->setToolTip(Q(u8"증권거래소 홈페이지"));
    btnKrx_->setGeometry(left, 474, 32, 30);
    connect(btnKrx_, &QToolButton::clicked, this, &TFrmCompany::BtnKrxClick);

    btnOk_ = new QPushButton(ResourcePixmap("IMAGE_OK"), Q(u8"선택(&O)"), this);
    btnOk_->setObjectName("BtnOk");
    // An auto-default button in a dialog would take Enter for itself; here OnEnter decides by the
    // focus.
    btnOk_->setAutoDefault(false);
    btnOk_->setGeometry(right - 96, 474, 96, 30);
    connect(btnOk_, &QPushButton::clicked, this, &TFrmCompany::BtnOkClick);

    btnInput_ = new QPushButton(Q(u8"직접 입력"), this);
    btnInput_->setObjectName("BtnInput");
    btnInput_->setAutoDefault(false);
    btnInput_->setToolTip(Q(u8"종목코드, 이름 직접 입력"));
    btnInput_->setGeometry(right - 96 - 8 - 96, 474, 96, 30);
    connect(btnInput_, &QPushButton::clicked, this, &TFrmCompany::BtnInputClick);

    // Suggestions float over the tabs and the grid, under the name box.
    lbSuggest_ = new QListWidget(this);
    lbSuggest_->setObjectName("LbSuggest");
    lbSuggest_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbSuggest_->hide();
    lbSuggest_->installEventFilter(this);
    connect(lbSuggest_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The text gets BtnFindClick past its blank check. The stock itself is taken from the
        // list's current line, not from this text.
        edCompany_->setText(item->text());
        BtnFindClick();
    });
    PlaceSuggestions();

    setTabOrder(edCompany_, btnFind_);
    setTabOrder(btnFind_, grid_);
    setTabOrder(grid_, btnInput_);
    setTabOrder(btnInput_, btnOk_);

    // No entries are in yet, so this gives the grid its blank row and a current cell until the
    // directory arrives.
    FillTab(0, false);
    // A code.dat of the program folder is read at once; a fetch from the service host
    // runs off the UI thread and fills the tabs when it is in.
    if (FileExists(CodeFilePath())) {
        DirectoryArrived(LoadCodeDirectory());
    } else {
        directory_.Ask(
            [] { return LoadCodeDirectory(); },
            [this](std::vector<TCodeEntry> entries) { DirectoryArrived(std::move(entries)); });
    }
    edCompany_->setFocus();
}

// Takes over the loaded list, refills the tab the user is on by now, then carries out a Preselect
// that came too early. The loaded flag must be set before that call, or Preselect would only store
// the name again.
void TFrmCompany::DirectoryArrived(std::vector<TCodeEntry> entries) {
    allEntries_ = std::move(entries);
    directoryLoaded_ = true;
    FillTab(std::max(0, tabs_->currentIndex()), false);
    if (pendingPreselect_) {
        std::string name = std::move(*pendingPreselect_);
        // Moving the string out leaves the optional engaged, so it needs its own reset.
        pendingPreselect_.reset();
        Preselect(name);
    }
}

void TFrmCompany::PlaceSuggestions() {
    QRect box = edCompany_->geometry();
    // QRect::bottom() is the last row inside the box, so the box at 42 with height 26 has bottom
    // 67 and the list starts at 68.
    lbSuggest_->setGeometry(box.left(), box.bottom() + 1, box.width(), 200);
    lbSuggest_->raise();
}

void TFrmCompany::resizeEvent(QResizeEvent* e) {
    BorderlessWindow::resizeEvent(e);
    // The list is made late in the constructor, so a resize before that finds a null pointer.
    if (lbSuggest_) PlaceSuggestions();
}

// Rebuilds tabEntries_ from the whole directory in name order and shows it. With byUser the grid
// starts at its first row; otherwise the current row number is kept where possible.
void TFrmCompany::FillTab(int tab, bool byUser) {
    tabEntries_.clear();
    for (const TCodeEntry& entry : allEntries_) {
        if (TabOfName(entry.Name) == tab) tabEntries_.push_back(entry);
    }
    std::stable_sort(tabEntries_.begin(), tabEntries_.end(), NameLess);
    // Both headings start ascending again. The first click on the name heading thus repeats the
    // order just made, and the second reverses it.
    sortDirection_[kMarketColumn] = sortDirection_[kNameColumn] = 1;
    RefillGrid();
    // A grid always has a current row, as the chooser's OK expects.
    if (byUser || grid_->currentRow() < 0) {
        // The selection is quiet, so opening a tab asks for no price until a row is picked.
        SelectRowQuietly(0);
        grid_->scrollToTop();
    }
}

// Rebuilds the rows from tabEntries_ under quiet_, since clearing and reselecting cells would
// otherwise look like choices. What survives is the row number, not the stock: after a sort the
// current row may hold another company.
void TFrmCompany::RefillGrid() {
    bool wasQuiet = quiet_;
    quiet_ = true;
    int current = grid_->currentRow();
    int rows = static_cast<int>(tabEntries_.size());
    grid_->clearContents();
    SetGridRows(grid_, 2, rows);  // the heading and at least one row
    for (int row = 0; row < rows; ++row) {
        const TCodeEntry& entry = tabEntries_[static_cast<std::size_t>(row)];
        auto* market = new QTableWidgetItem;
        market->setData(kIsKospiRole, entry.IsKospi);
        grid_->setItem(row, kMarketColumn, market);
        grid_->setItem(row, kNameColumn, new QTableWidgetItem(FromCp949(entry.Name)));
    }
    // A shorter list pulls the selection back to its last row: row 40 of a grid that now has 12
    // rows becomes row 11.
    if (current >= grid_->rowCount()) current = grid_->rowCount() - 1;
    if (current >= 0) SelectRowQuietly(current);
    // The row numbers may now stand for other stocks, so the next pick must ask for a price even
    // on the same number.
    pricedRow_ = -1;
    quiet_ = wasQuiet;
}

// Restores the earlier quiet_ instead of clearing it, because RefillGrid calls this inside its own
// quiet section.
void TFrmCompany::SelectRowQuietly(int row) {
    bool wasQuiet = quiet_;
    quiet_ = true;
    grid_->setCurrentCell(row, kNameColumn);
    grid_->selectRow(row);
    quiet_ = wasQuiet;
}

// Sorts in the column's stored direction, then flips it for the next click. The sort is stable, so
// sorting by market after sorting by name keeps the names in order within each market.
void TFrmCompany::SortByColumn(int column) {
    if (column != kMarketColumn && column != kNameColumn) return;
    int direction = sortDirection_[column];
    if (column == kMarketColumn) {
        // Ascending puts KOSDAQ (false) first.
        std::stable_sort(tabEntries_.begin(), tabEntries_.end(),
                         [direction](const TCodeEntry& a, const TCodeEntry& b) {
                             // Both directions must be false for equal entries, as
                             // std::stable_sort requires. Negating the ascending test for the
                             // descending case would break that.
                             return direction > 0 ? (!a.IsKospi && b.IsKospi)
                                                  : (a.IsKospi && !b.IsKospi);
                         });
    } else {
        std::stable_sort(tabEntries_.begin(), tabEntries_.end(),
                         [direction](const TCodeEntry& a, const TCodeEntry& b) {
                             int c = CompareTextNoCase(a.Name, b.Name);
                             return direction > 0 ? c < 0 : c > 0;
                         });
    }
    sortDirection_[column] = -direction;
    RefillGrid();
}

// Asks for the price of a row the user picked, once per row until the grid is refilled or another
// row is picked.
void TFrmCompany::ChooseRow(int row) {
    if (quiet_ || row < 0 || row == pricedRow_) return;
    // The empty row of an empty tab names no stock.
    if (row >= static_cast<int>(tabEntries_.size())) return;
    pricedRow_ = row;
    const TCodeEntry& entry = tabEntries_[static_cast<std::size_t>(row)];
    ShowPriceOf(entry, entry.Name);
}

void TFrmCompany::ShowPriceOf(const TCodeEntry& entry, const std::string& shownName) {
    // The code and the name are captured by value, since tabEntries_ may be rebuilt before the
    // answer comes and the reference would then dangle.
    price_.Ask([code = entry.Code] { return ReadCurrentPrice(code); },
               [this, shownName](int price) {
                   // A negative price leaves the label with what it showed before.
                   if (price < 0) return;
                   std::string text =
                       shownName + K(u8" 현재가: ") + FormatNumber(price, K(u8"#,##0원"));
                   lblCurrent_->ShowPrice(FromCp949(text));
               });
}

// Before the directory is in, the name is only stored, a later one replacing it, and the answer is
// false; DirectoryArrived then repeats the call. A name that is not listed also gives false, but
// the tab has already been switched to its consonant.
bool TFrmCompany::Preselect(const std::string& name) {
    if (!directoryLoaded_) {
        pendingPreselect_ = name;
        return false;
    }
    int tab = TabOfName(name);
    if (tabs_->currentIndex() != tab) {
        // Keeps the currentChanged handler from filling the tab as a user's switch, which would
        // fill it twice and jump to the first row.
        quiet_ = true;
        tabs_->setCurrentIndex(tab);
        quiet_ = false;
        FillTab(tab, false);
    }
    // The name must match byte for byte, unlike the suggestions, which ignore ASCII letter case;
    // the first match wins.
    auto found = std::find_if(tabEntries_.begin(), tabEntries_.end(),
                              [&name](const TCodeEntry& e) { return e.Name == name; });
    if (found == tabEntries_.end()) return false;
    int row = static_cast<int>(found - tabEntries_.begin());
    SelectRowQuietly(row);
    grid_->scrollToItem(grid_->item(row, kNameColumn));
    // The same row again while its price is on the way asks once.
    if (row == pricedRow_ && PriceRequestRunning()) return true;
    // Marks the row as priced so that a later press on it does not ask again. Preselect itself
    // does ask again once the earlier request has ended.
    pricedRow_ = row;
    ShowPriceOf(*found, name);
    return true;
}

// chosenEntry_ is set by OK and cleared by the direct input, so its presence tells which of the
// two closed the window. If OK found no stock, typedStock_ is still empty and so is the name.
void TFrmCompany::Result(std::string& name, std::string& code) const {
    const TCodeEntry& chosen = chosenEntry_ ? *chosenEntry_ : typedStock_;
    name = chosen.Name;
    code = chosen.Code;
}

// ---- name box and suggestions ---------------------------------------------------

void TFrmCompany::EdCompanyKey(int key) {
    // TypedText counts a syllable in composition, so the first one typed already brings up
    // suggestions.
    if (edCompany_->TypedText().isEmpty()) return;
    switch (key) {
        case Qt::Key_Down:
            if (lbSuggest_->count() > 0 && SuggestionsShown()) {
                // Making the first line current also selects it, which BtnFindClick requires. The
                // focus moves along so that arrows, Enter and Escape go to the list.
                lbSuggest_->setCurrentRow(0);
                lbSuggest_->setFocus();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            BtnFindClick();
            return;
        case Qt::Key_Escape:
            if (SuggestionsShown()) {
                edCompany_->clear();
                HideSuggestions();
            }
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
            return;
        default:
            RebuildSuggestions(edCompany_->TypedText());
    }
}

// Searches the whole directory, not just the open tab, for names holding the typed text anywhere:
// "bc" finds "ABC". An entry and its list line are added together, so a line number indexes
// suggestEntries_.
void TFrmCompany::RebuildSuggestions(const QString& typed) {
    std::string wanted = LowerAscii(ToCp949(typed));
    suggestEntries_.clear();
    lbSuggest_->clear();
    for (const TCodeEntry& entry : allEntries_) {
        if (Contains(LowerAscii(entry.Name), wanted)) {
            suggestEntries_.push_back(entry);
            lbSuggest_->addItem(FromCp949(entry.Name));
        }
    }
    if (suggestEntries_.empty()) {
        lbSuggest_->hide();
    } else {
        lbSuggest_->show();
        lbSuggest_->raise();
    }
}

void TFrmCompany::HideSuggestions() {
    lbSuggest_->hide();
}

bool TFrmCompany::SuggestionsShown() const {
    // isHidden() reports the list's own state, whereas isVisible() would also be false while the
    // window itself is not on screen.
    return !lbSuggest_->isHidden();
}

// Takes the picked suggestion over into the grid, then empties the box for the next search. Hiding
// the list keeps its items and current line, so they can still be read below.
void TFrmCompany::BtnFindClick() {
    HideSuggestions();
    if (edCompany_->TypedText().trimmed().isEmpty()) return;
    QListWidgetItem* item = lbSuggest_->currentItem();
    int line = lbSuggest_->currentRow();
    // Only a line that is both current and selected counts. Typed text without a picked line
    // selects nothing, and the box is just emptied.
    if (item && item->isSelected() && line >= 0 &&
        line < static_cast<int>(suggestEntries_.size())) {
        Preselect(suggestEntries_[static_cast<std::size_t>(line)].Name);
    }
    edCompany_->clear();
    edCompany_->setFocus();
}

// ---- buttons ---------------------------------------------------------------------

void TFrmCompany::BtnOkClick() {
    int row = grid_->currentRow();
    // On an empty tab the current row is the blank one, beyond tabEntries_. No entry is chosen
    // then, and ChooseStock reports false for the empty name.
    if (!tabEntries_.empty() && row >= 0 && row < static_cast<int>(tabEntries_.size())) {
        chosenEntry_ = tabEntries_[static_cast<std::size_t>(row)];
    }
    accept();
}

void TFrmCompany::BtnInputClick() {
    // Cleared first, so that Result returns the typed stock. Cancelling the dialog leaves the
    // search open.
    chosenEntry_.reset();
    TFrmInput dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted) return;
    typedStock_.Code = dialog.Code();
    typedStock_.Name = dialog.Name();
    // The dialog does not ask for the market, and Result passes on only name and code.
    typedStock_.IsKospi = false;
    accept();
}

void TFrmCompany::BtnKrxClick() {
    desktop::OpenAddress(QString::fromStdString(Install().exchangeHost) +
                             QStringLiteral("/corpgeneral/corpList.do?method=loadInitPage"),
                         true);
}

// ---- keys ------------------------------------------------------------------------

// Enter belongs to the control that has the focus: the name box and the suggestion list
// run the find button, everywhere else it confirms.
void TFrmCompany::OnEnter() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == edCompany_) {
        // With an empty box this does nothing, so Enter there does not confirm the grid's row.
        EdCompanyKey(Qt::Key_Return);
    } else if (focus == lbSuggest_) {
        BtnFindClick();
    } else if (focus == btnInput_) {
        BtnInputClick();
    } else if (focus == btnFind_) {
        BtnFindClick();
    } else if (focus == btnKrx_) {
        BtnKrxClick();
    } else {
        BtnOkClick();
    }
}

// The first Escape only closes open suggestions and empties the box; the next one closes the
// window without a choice.
void TFrmCompany::OnEscape() {
    if (SuggestionsShown()) {
        edCompany_->clear();
        HideSuggestions();
        edCompany_->setFocus();
        return;
    }
    reject();
}

// Reached only when the program-wide key handling did not take the key.
void TFrmCompany::keyPressEvent(QKeyEvent* e) {
    if (!HandleEnterEscape(e)) BorderlessWindow::keyPressEvent(e);
}

bool TFrmCompany::eventFilter(QObject* watched, QEvent* e) {
    // The filter sees these keys before the list does, and returning true keeps the list from
    // handling them as well.
    if (watched == lbSuggest_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            BtnFindClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            OnEscape();
            return true;
        }
    }
    if (e->type() == QEvent::MouseMove &&
        (watched == grid_->viewport() || watched == grid_->horizontalHeader()->viewport())) {
        auto* widget = static_cast<QWidget*>(watched);
        auto* move = static_cast<QMouseEvent*>(e);
        // The position is mapped to the grid so that the body and the title row share one
        // coordinate system. columnAt expects viewport coordinates, so the viewport's offset is
        // taken off again: x = 75 in the viewport lies past the 60 pixels of the first column and
        // gives column 1.
        QPoint at = widget->mapTo(grid_, move->position().toPoint());
        int column = grid_->columnAt(at.x() - grid_->viewport()->x());
        ShowSortHint(grid_, at.x(), at.y(), column, (1u << kMarketColumn) | (1u << kNameColumn));
        // The title row is a child widget with its own hint.
        grid_->horizontalHeader()->setToolTip(grid_->toolTip());
    }
    return BorderlessWindow::eventFilter(watched, e);
}

// ---- ChooseStock -------------------------------------------------------------------

bool ChooseStock(const std::string& name, QWidget* owner, std::string& chosenName,
                 std::string& chosenCode) {
    // Cleared before anything else, so each return of false leaves both empty.
    chosenName.clear();
    chosenCode.clear();
    // exec() runs an event loop of its own, so a second call can arrive while the first is still
    // waiting in it.
    static QPointer<TFrmCompany> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return false;
    }
    TFrmCompany window(owner);
    // Modal to its owner only, so the exchange page it opens stays usable.
    window.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (!name.empty()) window.Preselect(name);
    open = &window;
    int answer = window.exec();
    open = nullptr;
    if (answer != QDialog::Accepted) return false;
    window.Result(chosenName, chosenCode);
    // An accept can still carry no name, from OK on an empty tab or a blank name in the direct
    // input. A code typed without a name is dropped too.
    if (chosenName.empty()) {
        chosenCode.clear();
        return false;
    }
    return true;
}

}  // namespace tolvan
