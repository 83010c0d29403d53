/*
 * Refuses unwanted keys, then rewrites the whole text through FormatPhoneNumber at each change, so
 * typed, pasted and program-set numbers end up grouped alike.
 */
#include "messaging/ui/PhoneEdit.h"

#include <QKeyEvent>

#include "gui/qtext.h"
#include "messaging/messaging.h"

namespace tolvan {

TPhoneEdit::TPhoneEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &TPhoneEdit::Reformat);
}

void TPhoneEdit::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    if (text.size() == 1 && !IsPhoneKeyAccepted(text.at(0).unicode())) {
        e->ignore();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TPhoneEdit::Reformat() {
    if (formatting_) return;
    // setText emits textChanged again; the flag ends that nested call.
    formatting_ = true;
    const QString formatted = FromCp949(FormatPhoneNumber(ToCp949(text())));
    if (formatted != text()) setText(formatted);
    setCursorPosition(int(text().size()));
    formatting_ = false;
}

}  // namespace tolvan
