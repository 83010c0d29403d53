// The direct-input dialog: a stock code and name that need not be in the directory.
#pragma once

#include <string>

#include "gui/borderless.h"

class QLineEdit;
class QPushButton;

namespace tolvan {

class TFrmInput : public BorderlessWindow {
    Q_OBJECT
public:
    explicit TFrmInput(QWidget* owner);

    // The typed texts in CP949, cut to 6 and 40 bytes.
    std::string Code() const;
    std::string Name() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* edCode_ = nullptr;
    QLineEdit* edName_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

}  // namespace tolvan
