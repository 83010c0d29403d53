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
    // The menu is a child of `window`, so it goes with it.
    TrayController(QWidget* window, const QIcon& programIcon);

    // Whether the desktop has a tray; tests decide it with SetAvailableForTests.
    static bool Available();
    static void SetAvailableForTests(std::optional<bool> available);

    void Show();
    void Hide();
    bool IsVisible() const;

    QSystemTrayIcon* Icon() const { return tray_; }
    QMenu* Menu() const { return menu_; }
    BusyIndicator* Busy() const { return busy_; }

    // BusyState
    void SetBusy(bool busy, const QString& text, bool stopSound) override;

    QAction* menuOpen = nullptr;
    QAction* menuHistory = nullptr;
    QAction* menuDiary = nullptr;
    QAction* menuView = nullptr;
    QAction* menuSchedule = nullptr;
    QAction* menuStart = nullptr;
    QAction* menuStop = nullptr;
    QAction* menuUrl = nullptr;
    QAction* menuExit = nullptr;

signals:
    // A click on the icon (not the menu).
    void clicked();

private:
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    BusyIndicator* busy_ = nullptr;
};

}  // namespace tolvan
