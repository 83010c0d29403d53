// The calculator panel of the main window: the buy side, fees and tax, the yield and hope
// price with their buttons, the broker chooser with its fee pages, the status bar.
#pragma once

#include <QObject>
#include <QString>

#include "base/settings.h"
#include "calc/calc_record.h"
#include "gui/services.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace tolvan {

class FeePageOpener;
class StatusPanels;
struct ProgramState;

class CalcPanel : public QObject, public BrokerChooser {
    Q_OBJECT
public:
    // Creates the panel's widgets on `window`; the broker chooser is filled from the
    // state's broker list (URL_STOCK) and its fee pages come from URL_FEE.
    CalcPanel(QWidget* window, ProgramState& state, BrowserSlots& browsers);

    // The panel's last values from the settings.
    void ReadSettings();
    // From here on the broker list holds the fee pages.
    void SetFeeList();
    // The values the exit procedure writes.
    void FillExitValues(ExitValues& values) const;
    void ReleaseFeeList();

    void BtnCalcPriceClick();
    void BtnCalcRateClick();
    void ShowCalcExplanation(const TCalcRecord& record);
    // Opens the fee page of the firm chosen in CbSite.
    void CbSiteChange();

    // The window's width changed.
    void Place(int width, int height);
    // The controls the lock hides.
    QList<QWidget*> LockHidden() const;
    void Raise();
    // Where the hope price's label starts, in window coordinates.
    int HopeLabelX() const;

    // BrokerChooser
    QStringList BrokerNames() const override;
    int BrokerIndex() const override;
    void OpenFeePage(int index) override;
    void OpenBrokerSite(int index) override;

private:
    void Create();
    // False, with the message and the edit focused, when the edit reads as 0.
    bool Entered(QLineEdit* edit, const QString& message);
    // The buy side, fees and tax; false with the message and the field focused when a
    // value is out of range. hope: the hope price's edit when it is an input.
    bool ReadPanel(TCalcRecord& record, const QLineEdit* hope);
    QLineEdit* FieldEdit(CalcField field) const;
    void Store(const TCalcRecord& record);

    QWidget* window_;
    ProgramState& state_;
    BrowserSlots& slots_;
    FeePageOpener* feeOpener_ = nullptr;

    QFrame* pnlHead_ = nullptr;
    QFrame* pnlBody_ = nullptr;
    QLineEdit* edPayed_ = nullptr;
    QLineEdit* edCount_ = nullptr;
    QLineEdit* edBuyFee_ = nullptr;
    QLineEdit* edBase_ = nullptr;
    QLineEdit* edFee_ = nullptr;
    QLineEdit* edBaseFee_ = nullptr;
    QLineEdit* edTax_ = nullptr;
    QLabel* lblHope_ = nullptr;
    QLineEdit* edHope_ = nullptr;
    QLineEdit* edRate_ = nullptr;
    QLineEdit* edReal_ = nullptr;
    QToolButton* btnCalcPrice_ = nullptr;
    QToolButton* btnCalcRate_ = nullptr;
    QComboBox* cbSite_ = nullptr;
    QToolButton* btnSite_ = nullptr;
    StatusPanels* status_ = nullptr;
};

}  // namespace tolvan
