// A borderless choice among a few texts, one radio button each.
#pragma once

#include <QList>
#include <QStringList>

#include "gui/borderless.h"

class QPushButton;
class QRadioButton;

namespace tolvan {

class TFrmSelect : public BorderlessWindow {
    Q_OBJECT
public:
    TFrmSelect(QWidget* owner, const QString& caption, const QStringList& options);

    // The index of the selected option; -1 when none is.
    int Selected() const;
    // The answer once closed: the selected index for OK, -1 otherwise.
    int Result() const { return result() == QDialog::Accepted ? Selected() : -1; }

    QPushButton* BtnOk = nullptr;

private:
    QList<QRadioButton*> radios_;
};

}  // namespace tolvan
