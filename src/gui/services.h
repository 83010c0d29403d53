// The services of the main window that other windows use, one small interface each. The
// main window's controllers implement them; windows take the ones they need.
#pragma once

#include <QString>
#include <QStringList>

namespace tolvan {

class BrowserSlot;

// Alert popups (the 30 slots) with their sound.
class Alerts {
public:
    virtual ~Alerts() = default;
    virtual void ShowAlert(const QString& text, bool closesByItself, bool chooser,
                           const QStringList& lines, const QString& sound, int tag) = 0;
};

// The tray's busy animation and balloons.
class BusyState {
public:
    virtual ~BusyState() = default;
    virtual void SetBusy(bool busy, const QString& text, bool stopSound) = 0;
};

// The main window's broker chooser (CbSite).
class BrokerChooser {
public:
    virtual ~BrokerChooser() = default;
    virtual QStringList BrokerNames() const = 0;
    virtual int BrokerIndex() const = 0;
    // Selects the firm and opens its fee page (the calculator's fee-page action).
    virtual void OpenFeePage(int index) = 0;
    // Opens the firm's own site (a URL_STOCK host) in the broker slot.
    virtual void OpenBrokerSite(int index) = 0;
};

// The main window's tracked browser windows.
class BrowserSlots {
public:
    virtual ~BrowserSlots() = default;
    virtual BrowserSlot& FeeSlot() = 0;
    virtual BrowserSlot& BrokerSlot() = 0;
};

}  // namespace tolvan
