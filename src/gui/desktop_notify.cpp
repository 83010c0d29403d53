/*
 * Shows messages through the desktop's notification service over D-Bus, with the tray icon's own
 * balloon as the fallback. Usable picks the path from owner_, which the service watcher and failed
 * calls keep up to date; Send then makes an asynchronous call and passes the answer to its
 * callback. Balloon keeps a single message on screen by replacing balloonId_, and balloonAsked_
 * lets a late answer see that it was overtaken. Alert makes a separate message each time and has
 * no tray fallback.
 */
#include "gui/desktop_notify.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QPixmap>
#include <QVariantMap>

#include "base/autostart.h"
#include "base/files.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Shared by all calls here; it also bounds how long a silent service delays the tray fallback.
int& AnswerTimeoutMs() {
    static int ms = 1000;
    return ms;
}

QDBusConnection Bus() {
    return QDBusConnection::sessionBus();
}

// Other errors, such as a timeout, do not count as a missing service, so the next message tries it
// again.
bool NoOwner(const QDBusError& e) {
    return e.type() == QDBusError::ServiceUnknown ||
           e.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

DesktopNotifier& DesktopNotifier::Instance() {
    // Never deleted, so no static destructor takes down its D-Bus objects after the application
    // has ended.
    static DesktopNotifier* notifier = new DesktopNotifier;
    return *notifier;
}

DesktopNotifier::DesktopNotifier() = default;

void DesktopNotifier::SetAnswerTimeoutMs(int ms) {
    AnswerTimeoutMs() = ms;
}

bool DesktopNotifier::Usable() {
    if (!started_) {
        // Set before the connection test: if the bus is missing on the first call, watcher_ stays
        // null and later calls return false as well.
        started_ = true;
        QDBusConnection bus = Bus();
        if (!bus.isConnected()) return false;
        // Learnt once the service is missing: the tray at once until the name appears.
        watcher_ =
            new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) {
                    owner_ = newOwner.isEmpty() ? Owner::Absent : Owner::Present;
                    // A new service knows nothing of the old one's ids.
                    markup_ = -1;
                    balloonId_ = 0;
                });
    }
    // Only a known absence rules the service out. Before anything is known the message is sent,
    // and its failure can be what marks the service absent.
    if (!watcher_ || !Bus().isConnected() || owner_ == Owner::Absent) return false;
    // -1 means not asked yet, 1 escapes the body and 0 sends it as it is. An error in the answer
    // leaves 1 in place.
    if (markup_ < 0) {
        // Asked once per owner; until the answer, texts are escaped as for markup.
        markup_ = 1;
        QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                          QStringLiteral("GetCapabilities"));
        auto* w = new QDBusPendingCallWatcher(Bus().asyncCall(ask, AnswerTimeoutMs()), this);
        connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<QStringList> reply = *w;
            if (!reply.isError())
                markup_ = reply.value().contains(QStringLiteral("body-markup")) ? 1 : 0;
            w->deleteLater();
        });
    }
    return true;
}

QString DesktopNotifier::IconName() {
    if (iconKnown_) return icon_;
    // Set before the attempts, so a failure is remembered too and the empty name is returned from
    // then on.
    iconKnown_ = true;
    // The installed package puts the icon into the theme.
    const QString themed = QString::fromLatin1(kDesktopAppId);
    if (QIcon::hasThemeIcon(themed)) return icon_ = themed;
    // Otherwise a picture of the program's icon, in the user's own runtime folder.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return icon_;
    QIcon program = ResourceIcon("IMAGE_MERVOK");
    QPixmap picture = program.pixmap(64, 64);
    if (picture.isNull()) return icon_;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) return icon_;
    const std::string path = runtime.toStdString() + "/tolvan-icon.png";
    // The path is kept only after a successful write, so the service is not pointed at a picture
    // that was never written.
    if (WriteFileAtomic(path, std::string_view(png.constData(), size_t(png.size()))))
        icon_ = QString::fromStdString(path);
    return icon_;
}

// A `replaces` of 0 asks for a new message, another value for the one with that id to be replaced.
// Only the body is escaped: with markup_ at 1, R&D is sent as R&amp;D.
void DesktopNotifier::Send(const QString& summary, const QString& body, uint replaces, int ms,
                           std::function<void(bool ok, uint id)> done) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Texts from pages and files (company names) are shown as typed, never as markup.
    const QString shown = markup_ == 0 ? body : body.toHtmlEscaped();
    QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopAppId)}};
    // Qt derives the D-Bus signature from these C++ types, so their order and the explicit qint32
    // must stay as Notify expects. The empty list means no action buttons.
    call << QStringLiteral("Tolvan") << replaces << IconName() << summary << shown << QStringList()
         << hints << qint32(ms);
    auto* w = new QDBusPendingCallWatcher(Bus().asyncCall(call, AnswerTimeoutMs()), this);
    connect(w, &QDBusPendingCallWatcher::finished, this,
            [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                if (reply.isError()) {
                    if (NoOwner(reply.error())) owner_ = Owner::Absent;
                    done(false, 0);
                    return;
                }
                const uint id = reply.value();
                // Listeners run before the callback, so during this signal balloonId_ still holds
                // the earlier id.
                emit delivered(id);
                done(true, id);
            });
}

void DesktopNotifier::Close(uint id) {
    // 0 stands for no message.
    if (id == 0 || !Bus().isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    // Closing must not start a service; a freshly started one would have no such message.
    call.setAutoStartService(false);
    auto* w = new QDBusPendingCallWatcher(Bus().asyncCall(call, AnswerTimeoutMs()), this);
    connect(w, &QDBusPendingCallWatcher::finished, w, &QObject::deleteLater);
}

void DesktopNotifier::ShowOnTray(QSystemTrayIcon* tray, const QString& title, const QString& text,
                                 QSystemTrayIcon::MessageIcon icon, int ms) {
    // Emitted even when the tray is null or hidden, so it reports the attempt and not a visible
    // balloon.
    emit shownOnTray(title, text, ms);
    if (tray && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        tray->showMessage(title, text, icon, ms);
}

void DesktopNotifier::Balloon(QSystemTrayIcon* tray, const QString& title, const QString& text,
                              QSystemTrayIcon::MessageIcon icon, int ms) {
    // Counted on the tray path too, so that a pending answer sees itself overtaken. If two
    // balloons are asked with balloonId_ at 0 and get ids 7 and 8, the first answer closes 7 and
    // the second stores 8. If both replace 7, the first answer finds its id equal to balloonId_
    // and leaves the message up.
    const uint64_t asked = ++balloonAsked_;
    if (!Usable()) {
        ShowOnTray(tray, title, text, icon, ms);
        return;
    }
    // The tray is held by a QPointer because it may be deleted before the answer arrives.
    Send(title, text, balloonId_, ms,
         [this, asked, tray = QPointer<QSystemTrayIcon>(tray), title, text, icon, ms](bool ok,
                                                                                      uint id) {
             if (asked != balloonAsked_) {
                 // A later balloon or a hide came meanwhile: this one is not shown, unless
                 // the later one replaced it under the same id.
                 if (ok && id != balloonId_) Close(id);
                 return;
             }
             if (ok)
                 balloonId_ = id;
             else
                 ShowOnTray(tray, title, text, icon, ms);
         });
}

void DesktopNotifier::HideBalloon(QSystemTrayIcon* tray) {
    // Raised first so that a balloon still on its way is closed when its answer comes. With
    // balloonId_ at 0 that holds even if it reused the old id.
    ++balloonAsked_;
    Close(balloonId_);
    balloonId_ = 0;
    // An empty message takes the tray's balloon down.
    if (tray && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        tray->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
}

void DesktopNotifier::Alert(const QString& text, int ms) {
    if (text.isEmpty() || !Usable()) return;
    // Does not touch balloonAsked_ or balloonId_, so HideBalloon leaves alerts up. A failed send
    // is dropped silently.
    Send(Q(u8"Tolvan - 알림"), text, 0, ms, [](bool, uint) {});
}

}  // namespace tolvan
