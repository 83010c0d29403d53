/*
 * A modal dialog that converts between a percentage rate and a hope price, both relative to a
 * fixed previous close. The rate or hope edit that last gained the focus is kept in driver_, and
 * only its changes recalculate the other edit; without that, each setText would trigger a
 * calculation back and overwrite what the user is typing. AskHopePrice runs the dialog and changes
 * the caller's target only when it is accepted.
 */
#include "calc/ui/calchope.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/format.h"
#include "base/text.h"
#include "calc/tick.h"
#include "gui/focus_colour.h"
#include "gui/painting.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

TFrmCalcHope::TFrmCalcHope(QWidget* owner, bool isKospi, int32_t prevClose, int32_t target,
                           double rate)
    : BorderlessWindow(owner, TitleStyle{.caption = Q(u8"희망가 계산")}),
      isKospi_(isKospi),
      prevClose_(prevClose) {
    setObjectName("FrmCalcHope");
    setWindowFlag(Qt::WindowStaysOnTopHint);

    GbEnvirionment = new QGroupBox(this);
    GbEnvirionment->setObjectName("GbEnvirionment");
    auto* grid = new QGridLayout(GbEnvirionment);
    // `edit` refers to the member pointer itself, so each call sets EdRate, EdYesterday or EdHope.
    // The event filter installed here is what feeds driver_ and routes Enter.
    auto addRow = [&](int row, const QString& caption, QLineEdit*& edit, const char* name) {
        auto* label = new QLabel(caption, GbEnvirionment);
        edit = new QLineEdit(GbEnvirionment);
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(120);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        edit->installEventFilter(this);
        AddFocusColour(edit);
    };
    addRow(0, Q(u8"등락률(%):"), EdRate, "EdRate");
    addRow(1, Q(u8"전일종가:"), EdYesterday, "EdYesterday");
    addRow(2, Q(u8"희망가:"), EdHope, "EdHope");
    // Read-only, but it takes the focus colour like the others (a style sheet would hide it).
    EdYesterday->setReadOnly(true);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("LblStatus");
    lblStatus_->setStyleSheet("color: #b00000;");

    BtnOk = new QPushButton(Q(u8"확인"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setIcon(QIcon(ResourcePixmap("IMAGE_OK")));
    // Enter is routed by the edits themselves (see eventFilter), not by a default button.
    BtnOk->setAutoDefault(false);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (BtnOk->isEnabled()) accept();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus_, 1);
    bottom->addWidget(BtnOk);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 38, 10, 10);  // under the title band
    main->addWidget(GbEnvirionment);
    main->addLayout(bottom);

    // The texts are set before the handlers are connected, so the given rate and target both stand
    // as passed, even if they do not match. For the same reason UpdateOk is called once by hand
    // below.
    EdRate->setText(QString::fromStdString(FloatToGeneral(rate)));
    EdYesterday->setText(QString::number(prevClose));
    EdHope->setText(QString::number(target));
    connect(EdRate, &QLineEdit::textChanged, this, [this] {
        if (driver_ == EdRate) EdRateChange();
    });
    connect(EdHope, &QLineEdit::textChanged, this, [this] {
        if (driver_ == EdHope) EdHopeChange();
    });
    // Connected without a driver_ test, because the button must also follow a hope price that was
    // calculated from the rate.
    connect(EdHope, &QLineEdit::textChanged, this, &TFrmCalcHope::UpdateOk);
    UpdateOk();

    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
    // The owner's window only, so web windows stay usable while it is open.
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    QScreen* screen = QApplication::primaryScreen();
    if (owner && owner->screen()) screen = owner->screen();
    // Centres by the dialog's own rect, so the size has to be fixed before this.
    if (screen) move(screen->availableGeometry().center() - rect().center());
    EdRate->setFocus();
}

int32_t TFrmCalcHope::HopePrice() const {
    return ParseInt32(EdHope->text().toStdString()).value_or(0);
}

QString TFrmCalcHope::StatusText() const {
    return lblStatus_->text();
}

void TFrmCalcHope::SetStatus(const QString& text) {
    lblStatus_->setText(text);
}

void TFrmCalcHope::UpdateOk() {
    BtnOk->setEnabled(ParseInt32(EdHope->text().toStdString()).has_value());
}

// An empty or unreadable rate leaves the hope price as it is. With a previous close of 10000 and a
// rate of 1.23 the raw price is 10123; its step is 50, so the hope price becomes 10100.
void TFrmCalcHope::EdRateChange() {
    std::string text = Trim(EdRate->text().toStdString());
    if (text.empty()) return;
    std::optional<double> r = ParseDecimal(text);
    if (!r) return SetStatus(Q(u8"등락률은 숫자로 입력하세요."));
    // Without a previous close a rate has nothing to apply to.
    if (prevClose_ == 0) return SetStatus(Q(u8"전일종가가 없어 계산할 수 없습니다."));
    double c = prevClose_;
    SetStatus({});
    EdHope->setText(QString::fromStdString(RoundToTick(c * *r / 100 + c, isKospi_)));
}

void TFrmCalcHope::EdHopeChange() {
    std::string text = Trim(EdHope->text().toStdString());
    if (text.empty()) return;
    std::optional<int32_t> h = ParseInt32(text);
    if (!h) return SetStatus(Q(u8"희망가는 숫자로 입력하세요."));
    // Also keeps the division below from dividing by zero.
    if (prevClose_ == 0) return SetStatus(Q(u8"전일종가가 없어 계산할 수 없습니다."));
    double c = prevClose_;
    SetStatus({});
    // The typed price is used as it is, not rounded to a tick. 10100 against a close of 10000
    // gives a rate of 1; `c` is a double, so neither the difference nor the quotient is integer
    // arithmetic.
    EdRate->setText(QString::fromStdString(FormatFixed2((*h - c) / c * 100)));
}

// From the rate, Enter only moves the focus on; from the other edits it confirms, provided the
// hope price is a valid number.
void TFrmCalcHope::OnEnter() {
    if (QApplication::focusWidget() == EdRate)
        focusNextChild();
    else if (BtnOk->isEnabled())
        BtnOk->click();
}

bool TFrmCalcHope::eventFilter(QObject* watched, QEvent* event) {
    // EdYesterday is left out, so passing through it keeps the previous driver. The event is not
    // consumed here and still reaches the edit.
    if (event->type() == QEvent::FocusIn && (watched == EdRate || watched == EdHope))
        driver_ = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        // Reached when the program-wide key handling did not take the key.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OnEnter();
            // Consumes the key, so that neither the edit nor the dialog acts on the same Enter
            // again.
            return true;
        }
    }
    return BorderlessWindow::eventFilter(watched, event);
}

bool AskHopePrice(QWidget* owner, bool isKospi, int32_t prevClose, int32_t& target, double rate) {
    TFrmCalcHope dialog(owner, isKospi, prevClose, target, rate);
    if (dialog.exec() != QDialog::Accepted) return false;
    target = dialog.HopePrice();
    return true;
}

}  // namespace tolvan
