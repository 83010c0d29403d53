// The calculator panel of the main window: yield from a hope price, hope price from a
// yield, the explanation in the status bar.
#include <QLineEdit>

#include "app/main_window.h"
#include "gui/qtext.h"
#include "base/format.h"
#include "calc/history_store.h"
#include "gui/grid.h"

namespace tolvan {

namespace {

// A plain decimal number, 0 when it is not one (so "12,000" reads as 0).
double ReadDecimal(const QLineEdit* edit) {
    return ReadCalcDecimal(ToCp949(edit->text()));
}

int32_t ReadInteger(const QLineEdit* edit) {
    return ReadCalcInteger(ToCp949(edit->text()));
}

void SelectAndFocus(QLineEdit* edit) {
    edit->selectAll();
    edit->setFocus();
}

}  // namespace

bool TFrmMain::Entered(QLineEdit* edit, const QString& message) {
    if (ReadDecimal(edit) != 0) return true;
    Warn(message);
    SelectAndFocus(edit);
    return false;
}

void TFrmMain::ReadPanel(TCalcRecord& r) {
    auto text = [](const QLineEdit* edit) { return ToCp949(edit->text()); };
    ReadCalcInputs({text(edPayed_), text(edCount_), text(edBuyFee_), text(edBase_), text(edFee_),
                    text(edBaseFee_), text(edTax_)},
                   r);
}

void TFrmMain::BtnCalcPriceClick() {
    if (!Entered(edPayed_, Q(u8"매수단가를 입력해주세요."))) return;
    if (!Entered(edHope_, Q(u8"희망가를 입력해주세요."))) return;
    TCalcRecord r;
    r.HopePrice = ReadInteger(edHope_);
    ReadPanel(r);
    // A calculation without a value (division by zero) is explained, not stored.
    std::string problem = YieldProblem(r);
    if (!problem.empty()) {
        Warn(FromCp949(problem));
        return;
    }
    ComputeYield(r);
    AppendCalcHistory(calcHistory_, r);
    edRate_->setText(QString::fromStdString(FormatNumber(r.YieldRate, "#,##0.##")));
    ShowCalcExplanation(r);
}

void TFrmMain::BtnCalcRateClick() {
    if (!Entered(edPayed_, Q(u8"매수단가를 입력해주세요."))) return;
    if (!Entered(edRate_, Q(u8"수익률을 입력해주세요."))) return;
    TCalcRecord r;
    r.YieldRate = ReadDecimal(edRate_);  // negative yields are allowed
    ReadPanel(r);
    std::string problem = HopePriceProblem(r);
    if (!problem.empty()) {
        Warn(FromCp949(problem));
        return;
    }
    ComputeHopePrice(r);
    AppendCalcHistory(calcHistory_, r);
    edHope_->setText(QString::fromStdString(FormatNumber(r.HopePrice, "#,##0")));
    ShowCalcExplanation(r);
}

void TFrmMain::ShowCalcExplanation(const TCalcRecord& record) {
    CalcExplanation text = ExplainCalc(record);
    SetStatusPanel(status_, 0, FromCp949(text.panel1));
    SetStatusPanel(status_, 1, FromCp949(text.panel2));
    SetStatusPanel(status_, 2, FromCp949(text.panel3));
    edReal_->setText(FromCp949(text.real));
}

}  // namespace tolvan
