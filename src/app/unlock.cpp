/*
 * Shows a small fixed-size dialog that asks for a password and leaves the checking to its caller.
 * The constructor builds the controls, the button or the frame closes the dialog, and Password
 * then hands out the text. Position and focus are set on every show rather than once.
 */
#include "app/unlock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "base/text.h"
#include "gui/focus_colour.h"
#include "gui/painting.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

// A free function, because the base class needs the finished style before this object's own
// members exist.
TitleStyle UnlockStyle() {
    TitleStyle style;
    style.caption = Q(u8"잠금 해제");
    style.iconName = "IMAGE_KEY";
    style.shadowColor = 2960685;
    style.titleColor = 12615680;
    style.bodyColor = 15921906;
    style.closeButton = true;
    return style;
}

}  // namespace

TFrmUnlock::TFrmUnlock(QWidget* owner) : BorderlessWindow(owner, UnlockStyle()) {
    setObjectName(QStringLiteral("TFrmUnlock"));
    setWindowTitle(Q(u8"잠금 해제"));
    setFixedSize(326, 167);
    setFont(ProgramFont(12));
    if (CloseButton()) CloseButton()->setToolTip(Q(u8"닫기"));

    auto* label = new QLabel(Q(u8"메시지 비밀번호:"), this);
    label->setObjectName(QStringLiteral("LblPasswd"));
    label->setGeometry(28, 62, 104, 22);

    edPasswd_ = new QLineEdit(this);
    edPasswd_->setObjectName(QStringLiteral("EdPasswd"));
    edPasswd_->setGeometry(136, 61, 162, 24);
    edPasswd_->setEchoMode(QLineEdit::Password);
    // Shown as '*', typed in Latin mode.
    edPasswd_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // With the input method off, no Hangul is composed in the field; the hints below only advise
    // on-screen keyboards.
    edPasswd_->setAttribute(Qt::WA_InputMethodEnabled, false);
    edPasswd_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    AddFocusColour(edPasswd_);

    btnOk_ = new QPushButton(Q(u8"확인"), this);
    btnOk_->setObjectName(QStringLiteral("BtnOk"));
    btnOk_->setIcon(QIcon(ResourcePixmap("IMAGE_OK")));
    btnOk_->setGeometry((326 - 80) / 2, 112, 80, 28);
    // Accepts without looking at the text, so an empty password also ends as accepted.
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives the typed characters, not the stars shown, and still works after closing while the object
// lives.
QString TFrmUnlock::Password() const {
    return edPasswd_->text();
}

void TFrmUnlock::showEvent(QShowEvent* e) {
    BorderlessWindow::showEvent(e);
    // Centred on the main window, or on the screen when it is hidden.
    QWidget* owner = parentWidget();
    QRect area =
        owner && owner->isVisible() ? owner->frameGeometry() : screen()->availableGeometry();
    // An owner at left 100 and 800 wide gives 100 + (800 - 326) / 2 = 337.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    edPasswd_->setFocus();
}

}  // namespace tolvan
