// The playlist window's list of saves (several side by side, one per video code).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "playlist/ui/selectform.h"

class QWidget;

namespace tolvan {

class Alerts;
class BusyState;
class TSaveObj;

class VideoSaves : public QObject {
    Q_OBJECT
public:
    VideoSaves(QWidget* window, BusyState& busy);
    ~VideoSaves() override;

    void SetAlerts(Alerts* alerts) { alerts_ = alerts; }
    // Tests: the waits of each new save (0 keeps the save's own).
    void SetWaits(int stepMs, int keyMs, int giveUpMs);

    // The save cell of an entry with a video code.
    void SaveVideoFile(const QString& videoCode, const QString& artist, const QString& title);
    // The window closes: every save stopped, its hidden page closed.
    void StopAll();
    int Running() const;
    TSaveObj* Save(const QString& videoCode) const;
    TFrmSelect* FormatChoice() const { return choice_; }

    static QString DisplayName(const QString& artist, const QString& title);

signals:
    void status(const QString& text);  // the window's status bar (OnStatus)
    // A tray balloon with the title "Tolvan" for `ms`.
    void balloon(const QString& text, int ms);

private:
    struct Slot {
        QPointer<TSaveObj> save;
        QString name;  // the display name
    };

    void OnStatus(TSaveObj* save, const QString& text, bool balloon);
    void OnMessage(TSaveObj* save, const QString& text);
    void OnAlarm(TSaveObj* save);
    void OnDone(TSaveObj* save);
    void FreeLater(TSaveObj* save);
    void Free(TSaveObj* save);

    QWidget* window_;
    BusyState& busy_;
    Alerts* alerts_ = nullptr;
    QList<Slot> saves_;
    QPointer<TFrmSelect> choice_;
    int stepMs_ = 0, keyMs_ = 0, giveUpMs_ = 0;
};

}  // namespace tolvan
