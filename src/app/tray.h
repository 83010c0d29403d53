// The tray icon of the main window with its menu, hint and busy animation.
#pragma once

#include <optional>

#include <QIcon>
#include <QList>
#include <QObject>

#include "gui/services.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace tolvan {

class BusyIndicator;

class TrayController : public QObject, public BusyState {
    Q_OBJECT
public:
    // The menu is a child of `window`, so it goes with it. The icon itself is made by
    // Start or on first use: making it asks the desktop's bus for a tray host, which
    // the window's first paint need not wait for.
    TrayController(QWidget* window, const QIcon& programIcon);

    // Makes the icon, shown when the desktop has a tray.
    void Start();

    // Whether the desktop has a tray; tests decide it with SetAvailableForTests.
    static bool Available();
    static void SetAvailableForTests(std::optional<bool> available);

    void Show();
    void Hide();
    bool IsVisible() const;

    QSystemTrayIcon* Icon();
    QMenu* Menu() const { return menu_; }
    BusyIndicator* Busy();

    // BusyState
    void SetBusy(bool busy, const QString& text, bool stopSound) override;

    QAction* menuOpen = nullptr;
    QAction* menuHistory = nullptr;
    QAction* menuDiary = nullptr;
    QAction* menuView = nullptr;
    QAction* menuSchedule = nullptr;
    QAction* menuStart = nullptr;
    QAction* menuStop = nullptr;
    QAction* menuCrossAlert = nullptr;  // check item, the CrossAlert setting
    QAction* menuUrl = nullptr;
    QAction* menuAutostart = nullptr;
    QAction* menuExit = nullptr;

signals:
    // A click on the icon (not the menu).
    void clicked();

private:
    // The check follows the autostart file, read again each time the menu opens.
    void RefreshAutostart();
    void MenuAutostartClick(bool checked);

    QIcon programIcon_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    BusyIndicator* busy_ = nullptr;
};

}  // namespace tolvan
