// TFrmUnlock: the password dialog that leaves the lock mode.
#pragma once

#include "gui/borderless.h"

class QLineEdit;
class QPushButton;

namespace tolvan {

class TFrmUnlock : public BorderlessWindow {
    Q_OBJECT
public:
    explicit TFrmUnlock(QWidget* owner);
    QString Password() const;
    QLineEdit* EdPasswd() const { return edPasswd_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* edPasswd_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

}  // namespace tolvan
