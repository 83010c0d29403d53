// Balloons and alert texts on the desktop's notification service (over the session
// bus), with the tray icon's balloon as the fallback. Nothing here waits: the service's
// answers come back as events, and one that does not come within a second counts as
// none.
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

class QDBusServiceWatcher;

namespace tolvan {

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static DesktopNotifier& Instance();

    // A balloon of the tray icon: on the service (replacing the balloon before it, as the
    // tray does) for `ms`, or on `tray` when the service is missing, fails or is slow.
    void Balloon(QSystemTrayIcon* tray, const QString& title, const QString& text,
                 QSystemTrayIcon::MessageIcon icon, int ms);
    // Takes the balloon down, on the service and on `tray`.
    void HideBalloon(QSystemTrayIcon* tray);
    // An alert popup's text, beside the popup: `ms` 0 keeps it until the user closes it.
    // The popup is its own fallback, so nothing goes to the tray.
    void Alert(const QString& text, int ms);

    // How long an answer of the service is waited for (1000 ms).
    static void SetAnswerTimeoutMs(int ms);
    // The icon sent: "tolvan" from the icon theme, else a picture file of the program's
    // icon, else none.
    QString IconName();

signals:
    // A balloon went to the tray instead.
    void shownOnTray(const QString& title, const QString& text, int ms);
    // The service took a balloon or an alert under `id`.
    void delivered(uint id);

private:
    DesktopNotifier();
    enum class Owner { Unknown, Present, Absent };

    bool Usable();
    void Send(const QString& summary, const QString& body, uint replaces, int ms,
              std::function<void(bool ok, uint id)> done);
    void Close(uint id);
    void ShowOnTray(QSystemTrayIcon* tray, const QString& title, const QString& text,
                    QSystemTrayIcon::MessageIcon icon, int ms);

    bool started_ = false;
    Owner owner_ = Owner::Unknown;
    QDBusServiceWatcher* watcher_ = nullptr;
    int markup_ = -1;  // body-markup among the service's capabilities; -1 not known yet
    bool iconKnown_ = false;
    QString icon_;
    uint balloonId_ = 0;         // the service's id of the balloon shown
    uint64_t balloonAsked_ = 0;  // counts balloons and hides asked for
};

}  // namespace tolvan
