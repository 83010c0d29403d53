/*
 * Builds a fixed-size dialog with one radio button per option, laid out once in the constructor.
 * The buttons stay in the order of the options, so Selected() returns an index into the caller's
 * own list, and the first one starts checked so that OK gives an answer straight away.
 */
#include "playlist/ui/selectform.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>

#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {
constexpr int kTop = 40;  // below the title band
constexpr int kLine = 20;
constexpr int kMinimumWidth = 240;
}  // namespace

TFrmSelect::TFrmSelect(QWidget* owner, const QString& caption, const QStringList& options)
    : BorderlessWindow(owner, TitleStyle{.caption = caption}) {
    setObjectName(QStringLiteral("FrmSelect"));
    int width = kMinimumWidth;
    for (int i = 0; i < options.size(); ++i) {
        auto* radio = new QRadioButton(options[i], this);
        radio->setObjectName(QStringLiteral("Radio%1").arg(i));
        radio->adjustSize();
        radio->move(20, kTop + i * kLine);
        // The 40 is the 20 pixels left of the button plus the same on the right.
        width = std::max(width, radio->width() + 40);
        radios_.append(radio);
    }
    if (!radios_.isEmpty()) radios_.front()->setChecked(true);

    BtnOk = new QPushButton(Q(u8"확인(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setIcon(QIcon(ResourcePixmap("IMAGE_OK")));
    BtnOk->setAutoDefault(false);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    // Three options give 3 * 20 + 120 = 180: 40 above the rows, 60 for them and 80 for the OK
    // button.
    const int height = static_cast<int>(options.size()) * kLine + 120;
    setFixedSize(width, height);
    BtnOk->adjustSize();
    BtnOk->move((width - BtnOk->width()) / 2, height - BtnOk->height() - 16);
}

int TFrmSelect::Selected() const {
    for (int i = 0; i < radios_.size(); ++i)
        if (radios_[i]->isChecked()) return i;
    return -1;
}

}  // namespace tolvan
