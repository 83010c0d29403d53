/*
 * Builds the messaging account dialog, fills the id and password from the shared Account(), and on
 * confirm writes the three field texts back to it and to the settings. Every textChanged runs
 * UpdateOk, which enables BtnOk through AccountOkEnabled; that enabled state is the gate both
 * OnEnter and accept test. OpenAccountDialog runs the window modally and reports whether it was
 * accepted.
 */
#include "messaging/ui/login.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/settings.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/focus_colour.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "messaging/messaging.h"
#include "messaging/ui/PhoneEdit.h"

namespace tolvan {

TFrmLogin::TFrmLogin(QWidget* owner)
    : BorderlessWindow(owner, TitleStyle{.caption = Q(u8"Tolvan 로그인")}) {
    setObjectName("TFrmLogin");
    setWindowFlag(Qt::WindowStaysOnTopHint);

    GbMesora = new QGroupBox(this);
    GbMesora->setObjectName("GbMesora");
    auto* grid = new QGridLayout(GbMesora);
    auto addRow = [&](int row, const char* labelName, const QString& caption, QLineEdit* edit,
                      const char* name) {
        auto* label = new QLabel(caption, GbMesora);
        label->setObjectName(labelName);
        edit->setObjectName(name);
        edit->setMinimumWidth(150);
        // Ids, passwords and numbers are typed in Latin letters.
        edit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        AddFocusColour(edit);
        connect(edit, &QLineEdit::textChanged, this, &TFrmLogin::UpdateOk);
    };
    EdId = new QLineEdit(GbMesora);
    EdId->setMaxLength(80);
    EdPasswd = new QLineEdit(GbMesora);
    EdPasswd->setEchoMode(QLineEdit::Password);
    // "*" for each character, whatever the style's own mask.
    EdPasswd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    EdMobile = new TPhoneEdit(GbMesora);
    addRow(0, "LblId", Q(u8"Mesora 아이디:"), EdId, "EdId");
    addRow(1, "LblPasswd", Q(u8"메시지 비밀번호:"), EdPasswd, "EdPasswd");
    addRow(2, "LblMobile", Q(u8"휴대폰 번호:"), EdMobile, "EdMobile");
    // addRow sets the hints outright and would drop a hidden-text hint given earlier, so this one
    // is or-ed in after the rows are made.
    EdPasswd->setInputMethodHints(EdPasswd->inputMethodHints() | Qt::ImhHiddenText);

    BtnJoin = new QPushButton(Q(u8"가입(&J)"), this);
    BtnJoin->setObjectName("BtnJoin");
    BtnFind = new QPushButton(Q(u8"찾기(&S)"), this);
    BtnFind->setObjectName("BtnFind");
    BtnOk = new QPushButton(Q(u8"확인(&O)"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setIcon(QIcon(ResourcePixmap("IMAGE_OK")));
    // In a dialog, Enter clicks an auto-default button, which would compete with the
    // field-to-field steps of OnEnter.
    for (QPushButton* b : {BtnJoin, BtnFind, BtnOk}) b->setAutoDefault(false);
    BtnOk->setEnabled(false);
    connect(BtnJoin, &QPushButton::clicked, this, [this] {
        NoticeBox(this, FromCp949(JoinNotice()));
        desktop::OpenAddress(QString::fromStdString(JoinPageUrl()), false);
    });
    connect(BtnFind, &QPushButton::clicked, this,
            [] { desktop::OpenAddress(QString::fromStdString(AccountPageUrl()), false); });
    connect(BtnOk, &QPushButton::clicked, this, &TFrmLogin::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnJoin);
    buttons->addWidget(BtnFind);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 38, 10, 10);
    box->addWidget(GbMesora);
    box->addLayout(buttons);

    // Filled last: setText fires textChanged, and UpdateOk dereferences BtnOk, which must exist by
    // then.
    EdId->setText(FromCp949(Account().serviceId));
    EdPasswd->setText(FromCp949(Account().password));
    adjustSize();
    resize(std::max(width(), 300), height());
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // The free area need not start at 0, so its left and top are added: a 300 wide window in a
        // 1920 wide area starts 810 from its left edge.
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
}

void TFrmLogin::UpdateOk() {
    BtnOk->setEnabled(AccountOkEnabled(ToCp949(EdId->text()), ToCp949(EdPasswd->text()),
                                       ToCp949(EdMobile->text())));
}

// Enter walks from id to password to mobile number; from there, or from any other widget, it
// confirms if BtnOk is enabled and otherwise does nothing.
void TFrmLogin::OnEnter() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == EdId) {
        EdPasswd->setFocus();
    } else if (focus == EdPasswd) {
        EdMobile->setFocus();
    } else if (BtnOk->isEnabled()) {
        accept();
    }
}

void TFrmLogin::accept() {
    // accept can be called without the button, so incomplete fields are stopped here too.
    if (!BtnOk->isEnabled()) return;
    // A reference to the shared account: the new texts are in force at once, even if storing them
    // fails below.
    MessagingAccount& a = Account();
    a.serviceId = ToCp949(EdId->text());
    a.password = ToCp949(EdPasswd->text());
    a.cellPhone = ToCp949(EdMobile->text());
    bool written = WriteSetting(setting::kPushId, a.serviceId);
    // `written` stands last so that this write still runs after an earlier one failed.
    written = WriteSetting(setting::kPushPasswd, a.password) && written;
    written = WriteSetting(setting::kCellPhone, a.cellPhone) && written;
    if (!written) WarnBox(this, Q(u8"설정을 저장하지 못했습니다."), windowTitle());
    // A failed write only warns; the dialog still closes as accepted.
    BorderlessWindow::accept();
}

bool OpenAccountDialog(QWidget* owner) {
    // Under a test's box script the dialog is recorded as a question, not shown.
    if (BoxScript* script = BoxScript::Current())
        return script->Take({BoxKind::Question, Q(u8"Tolvan 로그인"), Q(u8"Tolvan 로그인")}) ==
               BoxAnswer::Yes;
    TFrmLogin dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace tolvan
