// TFrmLogin "Tolvan 로그인": the messaging account (id, password, mobile number).
#pragma once

#include "gui/borderless.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tolvan {

class TPhoneEdit;

// Shows the dialog with the id and password of the account; the mobile number is typed
// again. On confirm the account takes the three texts and the settings file stores them
// protected. True when confirmed.
bool OpenAccountDialog(QWidget* owner);

class TFrmLogin : public BorderlessWindow {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* owner);

protected:
    void OnEnter() override;
    void accept() override;

private:
    void UpdateOk();

    QGroupBox* GbMesora = nullptr;
    QLineEdit* EdId = nullptr;
    QLineEdit* EdPasswd = nullptr;
    TPhoneEdit* EdMobile = nullptr;
    QPushButton* BtnJoin = nullptr;
    QPushButton* BtnFind = nullptr;
    QPushButton* BtnOk = nullptr;
};

}  // namespace tolvan
