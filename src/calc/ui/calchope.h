#pragma once

#include <cstdint>

#include "gui/borderless.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvan {

// The hope-price dialog; on OK `target` takes the typed price and the result is true.
bool AskHopePrice(QWidget* owner, bool isKospi, int32_t prevClose, int32_t& target, double rate);

// "희망가 계산": a rate against the previous close turned into a price on the tick steps,
// and a typed price back into a rate. Borderless, on top, in the middle of the screen.
class TFrmCalcHope : public BorderlessWindow {
    Q_OBJECT
public:
    TFrmCalcHope(QWidget* owner, bool isKospi, int32_t prevClose, int32_t target, double rate);

    // The price in EdHope; only an integer text enables BtnOk.
    int32_t HopePrice() const;
    QString StatusText() const;

protected:
    // Enter: from EdRate to the next field, elsewhere OK when it is enabled.
    void OnEnter() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EdRateChange();
    void EdHopeChange();
    void UpdateOk();
    void SetStatus(const QString& text);

    QGroupBox* GbEnvirionment = nullptr;
    QLineEdit* EdRate = nullptr;
    QLineEdit* EdYesterday = nullptr;
    QLineEdit* EdHope = nullptr;
    QPushButton* BtnOk = nullptr;
    bool isKospi_;
    int32_t prevClose_;
    QLineEdit* driver_ = nullptr;  // the edit entered last drives the other
    QLabel* lblStatus_ = nullptr;
};

}  // namespace tolvan
