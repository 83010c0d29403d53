/*
 * Asks for a stock code and name by hand, starting from a sample pair. The search window runs it
 * modally and, after an accept, reads both texts through Code and Name, which convert and cut them
 * at that moment.
 */
#include "directory/ui/input.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/text.h"
#include "gui/focus_colour.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

TFrmInput::TFrmInput(QWidget* owner)
    : BorderlessWindow(owner, TitleStyle{.caption = Q(u8"종목코드 직접 입력")}) {
    setObjectName("FrmInput");
    setFixedSize(280, 150);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 42, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    // Codes and names typed here are Latin as a rule; no Hangul composition by default.
    edCode_ = new QLineEdit(QStringLiteral("005930"), this);
    edCode_->setObjectName("EdCode");
    edCode_->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferUppercase);
    edName_ = new QLineEdit(Q(u8"삼성전자"), this);
    edName_->setObjectName("EdName");
    edName_->setInputMethodHints(Qt::ImhLatinOnly);
    AddFocusColour(edCode_);
    AddFocusColour(edName_);

    grid->addWidget(new QLabel(Q(u8"종목 코드:"), this), 0, 0);
    grid->addWidget(edCode_, 0, 1);
    grid->addWidget(new QLabel(Q(u8"종목 이름:"), this), 1, 0);
    grid->addWidget(edName_, 1, 1);

    btnOk_ = new QPushButton(ResourcePixmap("IMAGE_OK"), Q(u8"확인"), this);
    btnOk_->setObjectName("BtnOk");
    btnOk_->setAutoDefault(false);
    // Whatever was typed is accepted, blanks included; ChooseStock treats an empty name as no
    // choice.
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(btnOk_, 2, 1, Qt::AlignRight);
    // The empty fourth row takes the spare height, so the others stay together at the top.
    grid->setRowStretch(3, 1);

    edCode_->setFocus();
    // With the sample code selected, the first key typed replaces it.
    edCode_->selectAll();
}

std::string TFrmInput::Code() const {
    return CutBytes(ToCp949(edCode_->text()), 6);
}

std::string TFrmInput::Name() const {
    // The limit counts bytes, not characters: Hangul takes two each in CP949, so 40 bytes hold 20
    // syllables.
    return CutBytes(ToCp949(edName_->text()), 40);
}

// Reached only when the program-wide key handling did not take the key.
void TFrmInput::keyPressEvent(QKeyEvent* e) {
    if (!HandleEnterEscape(e)) BorderlessWindow::keyPressEvent(e);
}

}  // namespace tolvan
