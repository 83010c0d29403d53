// TPhoneEdit: a line edit whose text is always the formatted phone number.
#pragma once

#include <QLineEdit>

namespace tolvan {

class TPhoneEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPhoneEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Reformat();
    bool formatting_ = false;
};

}  // namespace tolvan
