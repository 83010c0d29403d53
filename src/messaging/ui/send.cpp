#include "messaging/ui/send.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include "base/settings.h"
#include "base/text.h"
#include "gui/async.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/qtext.h"
#include "messaging/messaging.h"

namespace tolvan {

namespace {

// One box for every failed send: a new failure while it is open only takes its text.
QPointer<QMessageBox>& FailureBox() {
    static QPointer<QMessageBox> box;
    return box;
}

}  // namespace

void SendPhoneMessageAsync(QObject* context, const MessagingAccount& account, bool showNotice,
                           const std::string& message, std::function<void(bool)> done) {
    QPointer<QObject> guard(context);
    RunRequest(
        context,
        [id = account.serviceId, pw = account.password, cell = account.cellPhone, message] {
            return SendPhoneMessage(id, pw, cell, message);
        },
        [guard, showNotice, done = std::move(done)](PhoneMessageResult r) {
            const QString text = FromCp949(r.message).trimmed();
            if (!r.Sent()) {
                // Not modal: a poll pass waiting on the box would miss every later alert.
                WarnBoxModeless(FailureBox(), nullptr, text);
                if (r.openAccountPage)
                    desktop::OpenAddress(QString::fromStdString(AccountPageUrl()), false);
            } else if (showNotice) {
                NoticeBox(nullptr, text);
            }
            // A notice waits in a loop of its own: the caller may be gone by now.
            if (guard && done) done(r.Sent());
        },
        Lane::Service);
}

}  // namespace tolvan
