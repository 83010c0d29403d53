/*
 * Builds the window's fee and tax calculator and runs it in two directions: from a hope price to
 * the yield, or from a yield to the hope price. Either way the edits' texts are converted to
 * CP949, checked, read into a record, computed, added to the history in the program state and
 * explained in the status bar. The broker chooser shares the second row and opens fee pages by
 * index, so its items must stay in the order of the broker list. The edits start with default
 * fees, which saved settings then replace, and the owner calls Place to fit everything to the
 * window's size.
 */
#include "app/calc_panel.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/widgets.h"
#include "base/format.h"
#include "base/settings.h"
#include "calc/history_store.h"
#include "calc/ui/fee_pages.h"
#include "gui/dialogs.h"
#include "gui/focus_colour.h"
#include "gui/grid.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/web.h"
#include "state/program_state.h"

namespace tolvan {

namespace {

// Leaves 6 pixels on each side of a window 920 wide; Place keeps the same margin with width - 12.
constexpr int kPanelWidth = 920 - 12;

// A plain decimal number, 0 when it is not one (so "12,000" reads as 0).
double ReadDecimal(const QLineEdit* edit) {
    return ReadCalcDecimal(ToCp949(edit->text()));
}

int32_t ReadInteger(const QLineEdit* edit) {
    return ReadCalcInteger(ToCp949(edit->text()));
}

void SelectAndFocus(QLineEdit* edit) {
    // With the text selected, the user's next key replaces the refused value.
    edit->selectAll();
    edit->setFocus();
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    // Row lays controls out by their current size, and a new child widget starts with a default
    // size that has nothing to do with its text.
    l->adjustSize();
    return l;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int width, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedSize(width, 24);
    return e;
}

// A row of controls with small gaps inside a group and wider ones between groups.
void Row(QWidget* panel, std::initializer_list<std::pair<QWidget*, int>> items) {
    // x is the right edge of what has been placed so far. With a first label 60 wide, the label
    // sits at 8, an edit 86 wide with gap 4 at 72, and the next label with gap 16 at 174. In a
    // panel 50 high, a 24-high edit gets y = 13.
    int x = 8;
    for (auto [w, gapBefore] : items) {
        x += gapBefore;
        QSize size = w->size().isValid() && !w->size().isEmpty() ? w->size() : w->sizeHint();
        w->setGeometry(x, (panel->height() - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
}

}  // namespace

CalcPanel::CalcPanel(QWidget* window, ProgramState& state, BrowserSlots& browsers)
    : QObject(window), window_(window), state_(state), slots_(browsers) {
    // Comes first: the code below fills the chooser and hands it, with its button, to the fee page
    // opener.
    Create();
    // The broker chooser from URL_STOCK.
    for (const std::string& line : state_.brokerList) {
        std::size_t eq = line.find('=');
        // The name is what follows the first '='. A line without one still adds a blank item, so
        // that item i keeps matching line i of the broker list; skipping it would make later
        // choices open the wrong broker's page.
        cbSite_->addItem(FromCp949(eq == std::string::npos ? std::string() : line.substr(eq + 1)));
    }
    feeOpener_ = new FeePageOpener(cbSite_, btnSite_, &slots_.FeeSlot(), this);

    connect(btnCalcPrice_, &QAbstractButton::clicked, this, &CalcPanel::BtnCalcPriceClick);
    connect(btnCalcRate_, &QAbstractButton::clicked, this, &CalcPanel::BtnCalcRateClick);
    // Enter in a field starts the calculation that takes this field as input: the hope price gives
    // the yield, the rate gives the hope price.
    connect(edHope_, &QLineEdit::returnPressed, this, &CalcPanel::BtnCalcPriceClick);
    connect(edRate_, &QLineEdit::returnPressed, this, &CalcPanel::BtnCalcRateClick);
    // Only the user's choice opens a page, not the selection made at start.
    connect(cbSite_, &QComboBox::activated, this, &CalcPanel::CbSiteChange);
    // The button reopens the page of the broker already selected.
    connect(btnSite_, &QAbstractButton::clicked, this, &CalcPanel::CbSiteChange);
}

void CalcPanel::Create() {
    // The two panels are drawn as light framed areas under the toolbar.
    const QString panelStyle = QStringLiteral(
        "#PnlHead, #PnlBody { background: #f8f8f8; border: 1px solid #d4d4dc; "
        "border-radius: 3px; }");
    pnlHead_ = new QFrame(window_);
    pnlHead_->setObjectName(QStringLiteral("PnlHead"));
    pnlHead_->setStyleSheet(panelStyle);
    pnlHead_->setGeometry(6, 92, kPanelWidth, 50);
    edPayed_ = MakeEdit(pnlHead_, "EdPayed", 86);
    edCount_ = MakeEdit(pnlHead_, "EdCount", 62);
    auto initial = [](std::string_view text) {
        // A string_view need not end in a null character, so its length is passed along.
        return QString::fromLatin1(text.data(), text.size());
    };
    edBuyFee_ = MakeEdit(pnlHead_, "EdBuyFee", 54, initial(kDefaultBuyFeePct));
    edBase_ = MakeEdit(pnlHead_, "EdBase", 46, initial(kDefaultFixedFee));
    edFee_ = MakeEdit(pnlHead_, "EdFee", 54, initial(kDefaultSellFeePct));
    edBaseFee_ = MakeEdit(pnlHead_, "EdBaseFee", 46, initial(kDefaultFixedFee));
    edTax_ = MakeEdit(pnlHead_, "EdTax", 46, initial(kDefaultTaxPct));
    edBase_->setToolTip(Q(u8"매수 수수료에 더하는 정액 수수료(원)"));
    edBaseFee_->setToolTip(Q(u8"매도 수수료에 더하는 정액 수수료(원)"));
    Row(pnlHead_, {{MakeLabel(pnlHead_, Q(u8"매수단가:")), 0},
                   {edPayed_, 4},
                   {MakeLabel(pnlHead_, Q(u8"갯수:")), 16},
                   {edCount_, 4},
                   {MakeLabel(pnlHead_, Q(u8"매수 수수료(%):")), 16},
                   {edBuyFee_, 4},
                   {MakeLabel(pnlHead_, QStringLiteral("+")), 4},
                   {edBase_, 4},
                   {MakeLabel(pnlHead_, Q(u8"원")), 3},
                   {MakeLabel(pnlHead_, Q(u8"매도 수수료(%):")), 16},
                   {edFee_, 4},
                   {MakeLabel(pnlHead_, QStringLiteral("+")), 4},
                   {edBaseFee_, 4},
                   {MakeLabel(pnlHead_, Q(u8"원")), 3},
                   {MakeLabel(pnlHead_, Q(u8"세금(%):")), 16},
                   {edTax_, 4}});

    pnlBody_ = new QFrame(window_);
    pnlBody_->setObjectName(QStringLiteral("PnlBody"));
    pnlBody_->setStyleSheet(panelStyle);
    pnlBody_->setGeometry(6, 148, kPanelWidth, 50);
    const QPixmap calculator = Picture("IMAGE_CALCULATOR");
    edRate_ = MakeEdit(pnlBody_, "EdRate", 70);
    btnCalcRate_ = MakeButton(pnlBody_, "BtnCalcRate", {}, Q(u8"수익률 계산"), calculator,
                              Qt::ToolButtonIconOnly);
    btnCalcRate_->setFixedSize(26, 24);
    edReal_ = MakeEdit(pnlBody_, "EdReal", 120);
    // Output only: ShowCalcExplanation writes it, and the tab chain below leaves it out.
    edReal_->setReadOnly(true);
    cbSite_ = new QComboBox(pnlBody_);
    cbSite_->setObjectName(QStringLiteral("CbSite"));
    cbSite_->setFixedSize(128, 24);
    btnSite_ =
        MakeButton(pnlBody_, "BtnSite", Q(u8"증권회사 수수료"), Q(u8"증권회사 수수료 사이트로"),
                   Picture("IMAGE_OFFICE"), Qt::ToolButtonTextBesideIcon);
    btnSite_->setAutoRaise(false);
    // The width is taken from the size hint, so this has to follow the setting of text and icon.
    btnSite_->setFixedSize(btnSite_->sizeHint().width() + 6, 24);
    Row(pnlBody_, {{MakeLabel(pnlBody_, Q(u8"수익률(%):")), 0},
                   {edRate_, 4},
                   {btnCalcRate_, 2},
                   {MakeLabel(pnlBody_, Q(u8"실수익금:")), 16},
                   {edReal_, 4},
                   {cbSite_, 24},
                   {btnSite_, 4}});

    // The hope price sits at the right end of the body row; its place follows the width.
    lblHope_ = MakeLabel(pnlBody_, Q(u8"희 망 가 :"));
    lblHope_->setObjectName(QStringLiteral("LblHope"));
    edHope_ = MakeEdit(pnlBody_, "EdHope", 76);
    btnCalcPrice_ =
        MakeButton(pnlBody_, "BtnCalcPrice", {}, Q(u8"계산"), calculator, Qt::ToolButtonIconOnly);
    btnCalcPrice_->setFixedSize(26, 24);

    for (QLineEdit* e : {edPayed_, edCount_, edBuyFee_, edBase_, edFee_, edBaseFee_, edTax_,
                         edHope_, edRate_, edReal_})
        AddFocusColour(e);
    // Each call puts the second edit right after the first, so the calls must run in chain order.
    // The chain is needed because the hope price is created after the rate but should be reached
    // before it.
    QWidget::setTabOrder(edPayed_, edCount_);
    QWidget::setTabOrder(edCount_, edBuyFee_);
    QWidget::setTabOrder(edBuyFee_, edBase_);
    QWidget::setTabOrder(edBase_, edFee_);
    QWidget::setTabOrder(edFee_, edBaseFee_);
    QWidget::setTabOrder(edBaseFee_, edTax_);
    QWidget::setTabOrder(edTax_, edHope_);
    QWidget::setTabOrder(edHope_, edRate_);

    // The three panels take the three texts of ShowCalcExplanation. The bar belongs to the window,
    // not to a frame, so Place positions it in window coordinates.
    status_ = new StatusPanels(3, window_);
    status_->setObjectName(QStringLiteral("StatusBar"));
    status_->setSizeGripEnabled(false);
}

// Runs after Create and overwrites its defaults. An empty setting leaves the default standing. The
// fixed sell fee is not among the settings read here, so it keeps its default.
void CalcPanel::ReadSettings() {
    auto take = [](const SettingKey& key, QLineEdit* edit) {
        std::string value = ReadSetting(key);
        if (!value.empty()) edit->setText(FromCp949(value));
    };
    take(setting::kBuyPrice, edPayed_);
    take(setting::kCount, edCount_);
    take(setting::kBuyFeeRate, edBuyFee_);
    take(setting::kBuyFeeBase, edBase_);
    take(setting::kSellFeeBase, edFee_);  // the sell fee rate, despite the key's name
    take(setting::kTaxRate, edTax_);
    // The saved index may not fit the present broker list: with 10 brokers, 12 or -3 selects
    // nothing.
    int agent = ReadIntSetting(setting::kAgentIndex);
    // Selecting at start opens no page: pages open only on the user's choice.
    cbSite_->setCurrentIndex(agent >= 0 && agent < cbSite_->count() ? agent : -1);
}

void CalcPanel::SetFeeList() {
    // The opener gets the same list that filled the chooser, so an index means the same broker in
    // both.
    feeOpener_->SetFeeList(state_.brokerList);
}

void CalcPanel::ReleaseFeeList() {
    feeOpener_->SetFeeList({});
}

// The counterpart of ReadSettings. Texts are passed on as typed, without a check, so a
// half-entered value is kept too. The index is -1 when no broker is selected, which ReadSettings
// turns back into no selection.
void CalcPanel::FillExitValues(ExitValues& values) const {
    values.buyPrice = ToCp949(edPayed_->text());
    values.count = ToCp949(edCount_->text());
    values.buyFeeRate = ToCp949(edBuyFee_->text());
    values.buyFeeBase = ToCp949(edBase_->text());
    values.sellFeeRate = ToCp949(edFee_->text());
    values.taxRate = ToCp949(edTax_->text());
    values.agentIndex = cbSite_->currentIndex();
}

// For a window 920 wide with the body panel at x = 6, the hope price edit goes to 920 - 113 - 6 =
// 801, its button to 801 + 76 + 2 = 879, and the button ends at 905 inside a panel 908 wide.
void CalcPanel::Place(int width, int height) {
    status_->setGeometry(2, height - 24, width - 4, 22);
    pnlHead_->resize(width - 12, pnlHead_->height());
    pnlBody_->resize(width - 12, pnlBody_->height());
    // The hope price's places are given in the window's coordinates.
    const int hopeX = width - 113 - pnlBody_->x();
    const int bodyTop = (pnlBody_->height() - 24) / 2;
    edHope_->move(hopeX, bodyTop);
    btnCalcPrice_->move(hopeX + edHope_->width() + 2, bodyTop);
    // The label's width depends on the font, so it is placed leftwards from the edit and centred
    // on the edit's 24 pixels.
    lblHope_->move(hopeX - lblHope_->width() - 4, bodyTop + (24 - lblHope_->height()) / 2);
}

int CalcPanel::HopeLabelX() const {
    // Place positions the label inside the body panel; adding the panel's x gives the window
    // coordinate. It is meaningful once Place has run.
    return lblHope_->x() + pnlBody_->x();
}

QList<QWidget*> CalcPanel::LockHidden() const {
    // Hands out the hope price group for the caller to hide or show; the widgets still belong to
    // the body panel.
    return {btnCalcPrice_, lblHope_, edHope_};
}

void CalcPanel::Raise() {
    pnlHead_->raise();
    pnlBody_->raise();
}

// Blank, unreadable and zero all count as not entered, since each of them reads as 0. Negative
// numbers pass.
bool CalcPanel::Entered(QLineEdit* edit, const QString& message) {
    if (ReadDecimal(edit) != 0) return true;
    WarnBox(window_, message);
    SelectAndFocus(edit);
    return false;
}

// Fills the record from the seven edits of the head panel, and only once they pass the check; on
// failure the record is untouched and the user has been told. A null hope means the hope price is
// the result being sought, so an empty text goes to the check in its place.
bool CalcPanel::ReadPanel(TCalcRecord& r, const QLineEdit* hope) {
    auto text = [](const QLineEdit* edit) { return ToCp949(edit->text()); };
    CalcInputTexts texts{text(edPayed_), text(edCount_),   text(edBuyFee_), text(edBase_),
                         text(edFee_),   text(edBaseFee_), text(edTax_)};
    CalcInputCheck check = CheckCalcInputs(texts, hope ? text(hope) : std::string());
    if (!check.message.empty()) {
        WarnBox(window_, FromCp949(check.message));
        // The warning is shown first, so that the focus lands in the refused field after the box
        // has closed.
        if (QLineEdit* edit = FieldEdit(check.field)) SelectAndFocus(edit);
        return false;
    }
    ReadCalcInputs(texts, r);
    return true;
}

// Null means there is no edit to focus; ReadPanel then only shows the message.
QLineEdit* CalcPanel::FieldEdit(CalcField field) const {
    switch (field) {
        case CalcField::BuyPrice:
            return edPayed_;
        case CalcField::Quantity:
            return edCount_;
        case CalcField::BuyFeePct:
            return edBuyFee_;
        case CalcField::BuyFeeWon:
            return edBase_;
        case CalcField::SellFeePct:
            return edFee_;
        case CalcField::SellFeeWon:
            return edBaseFee_;
        case CalcField::TaxPct:
            return edTax_;
        case CalcField::HopePrice:
            return edHope_;
        default:  // the record's other fields have no edit in the panel
            break;
    }
    return nullptr;
}

// A failed write is reported but does not stop the caller, so the user still sees the result.
void CalcPanel::Store(const TCalcRecord& r) {
    if (AppendToCalcHistory(state_.calcHistory, r) == HistoryAppend::NotWritten)
        WarnBox(window_, Q(u8"계산기록을 저장하지 못했습니다."));
}

void CalcPanel::BtnCalcPriceClick() {
    if (!Entered(edPayed_, Q(u8"매수단가를 입력해주세요."))) return;
    if (!Entered(edHope_, Q(u8"희망가를 입력해주세요."))) return;
    TCalcRecord r;
    if (!ReadPanel(r, edHope_)) return;
    // The hope price is not among the texts ReadPanel passes on to be read, so it is set here,
    // before the problem check that has to see it.
    r.HopePrice = ReadInteger(edHope_);
    // A calculation without a value (division by zero) is explained, not stored.
    std::string problem = YieldProblem(r);
    if (!problem.empty()) {
        WarnBox(window_, FromCp949(problem));
        return;
    }
    // The record is computed before it is stored, so the history entry includes the yield.
    ComputeYield(r);
    Store(r);
    edRate_->setText(QString::fromStdString(FormatNumber(r.YieldRate, "#,##0.##")));
    ShowCalcExplanation(r);
}

void CalcPanel::BtnCalcRateClick() {
    if (!Entered(edPayed_, Q(u8"매수단가를 입력해주세요."))) return;
    // A yield of exactly 0 is refused here as not entered, while -5 goes through.
    if (!Entered(edRate_, Q(u8"수익률을 입력해주세요."))) return;
    TCalcRecord r;
    // The hope price edit is overwritten below, so whatever it holds now, even unreadable text,
    // must not block the calculation.
    if (!ReadPanel(r, nullptr)) return;
    r.YieldRate = ReadDecimal(edRate_);  // negative yields are allowed
    // Needs the yield set just above, and must precede ComputeHopePrice so that a calculation
    // without a result is neither stored nor shown.
    std::string problem = HopePriceProblem(r);
    if (!problem.empty()) {
        WarnBox(window_, FromCp949(problem));
        return;
    }
    ComputeHopePrice(r);
    Store(r);
    edHope_->setText(QString::fromStdString(FormatNumber(r.HopePrice, "#,##0")));
    ShowCalcExplanation(r);
}

void CalcPanel::ShowCalcExplanation(const TCalcRecord& record) {
    // The texts come in CP949 and are converted for Qt. They are built from the finished record,
    // so both click handlers call this last.
    CalcExplanation text = ExplainCalc(record);
    SetStatusPanel(status_, 0, FromCp949(text.panel1));
    SetStatusPanel(status_, 1, FromCp949(text.panel2));
    SetStatusPanel(status_, 2, FromCp949(text.panel3));
    edReal_->setText(FromCp949(text.real));
}

void CalcPanel::CbSiteChange() {
    // The index is -1 while no broker is selected, and the button can be clicked in that state;
    // nothing opens then.
    if (cbSite_->currentIndex() >= 0) feeOpener_->Open(cbSite_->currentIndex());
}

// Names come in item order, so a position in this list can be passed to OpenFeePage.
QStringList CalcPanel::BrokerNames() const {
    QStringList names;
    for (int i = 0; i < cbSite_->count(); ++i) names << cbSite_->itemText(i);
    return names;
}

int CalcPanel::BrokerIndex() const {
    return cbSite_->currentIndex();
}

void CalcPanel::OpenFeePage(int index) {
    if (index < 0 || index >= cbSite_->count()) return;
    // Selecting from code does not emit activated, so the page has to be opened by the explicit
    // call that follows.
    cbSite_->setCurrentIndex(index);
    CbSiteChange();
}

void CalcPanel::OpenBrokerSite(int index) {
    // The index counts lines of the resource, read afresh on each call, not items of the chooser.
    std::vector<std::string> lines = ResourceLines("URL_STOCK");
    if (index < 0 || index >= int(lines.size())) return;
    // Takes the part before the first '='. Without one, find returns npos and the whole line is
    // used.
    std::string host = lines[index].substr(0, lines[index].find('='));
    if (host.empty()) return;
    // Uses the broker slot, apart from the fee slot given to the fee page opener.
    OpenInTrackedBrowser(slots_.BrokerSlot(), FromCp949(host), true, false);
}

}  // namespace tolvan
