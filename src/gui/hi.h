// Alert popups and notices (TFrmHi), the 30 alert slots, the tray's busy animation.
#pragma once

#include <array>
#include <functional>

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "gui/borderless.h"
#include "gui/services.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QWindow;

namespace tolvan {

class AnimatedPicture;

class TFrmHi : public BorderlessWindow {
    Q_OBJECT
public:
    explicit TFrmHi(QWidget* owner);

    void LayoutText(const QString& text, bool closesByItself, bool chooser,
                    const QStringList& brokers = {}, int brokerIndex = -1);
    void LayoutLines(const QStringList& lines, bool closesByItself);
    void SetNoticeForm(const QString& text);  // no shadow, no chooser, no auto-close

    void SetSlot(int slot) { slot_ = slot; }
    int Slot() const { return slot_; }
    void SetTag(int tag) { tag_ = tag; }
    int Tag() const { return tag_; }
    bool AutoCloses() const;
    bool ChooserShown() const;
    int ChooserIndex() const;
    QLabel* MessageLabel() const { return lblMent_; }
    // The texts shown: LblMent, then the lines below it.
    QStringList LineTexts() const;
    // Shows with the 200 ms slide from top to bottom.
    void SlideIn();
    // The same, modal (notices); returns when closed.
    int SlideInModal();
    // Confirmed, closed or auto-closed: the popup is no longer open.
    bool Finished() const { return finished_; }
    // Where the slide ends (the position asked for before showing).
    QPoint SlideTarget() const { return slideTarget_; }
    // The auto-close interval of popups created from now on (tests shorten it).
    static void SetAutoCloseDelay(int ms);

    // Enter / the OK button, and Escape / the window closing.
    void accept() override;
    void reject() override;

    void SetBrokerOpener(std::function<void(int)> opener) { brokerOpener_ = std::move(opener); }
    QWidget* Owner() const { return owner_; }
    // For a notice: modal to the owner's window, or to every window without one.
    void MakeModalToOwner();

signals:
    void childClosed(int slot, int tag);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void OnEnter() override { Confirm(); }
    void OnEscape() override { CloseAlert(); }
    void OnCloseButton() override { CloseAlert(); }

private:
    void Confirm();
    void CloseAlert();
    void Finish(int tag);
    void SizeToLabel(int widthLimit, int extra);
    void Centre(QWidget* w, int panelWidth);
    void Arrange();  // places the children for the current size
    void Unblock();
    void RestoreTransientParent();

    QWidget* pnlMain_ = nullptr;
    QLabel* imgNotify_ = nullptr;
    AnimatedPicture* cheer_ = nullptr;
    QLabel* lblMent_ = nullptr;
    QList<QLabel*> lineLabels_;
    QPushButton* btnOk_ = nullptr;
    QComboBox* cbSite_ = nullptr;
    QTimer tmrOff_;
    int slot_ = -1;
    int tag_ = 0;
    int panelTop_ = 37;
    bool finished_ = false;
    bool confirmed_ = false;
    bool slidePending_ = false;
    QPoint slideTarget_;
    std::function<void(int)> brokerOpener_;
    QPointer<QWidget> owner_;
    QPointer<QWindow> ownTransientParent_;  // the notice's owner window, else none
    QMetaObject::Connection blockerGone_;
};

// The alert popups of the run: ShowAlert and the 30 slots.
class AlertCenter : public QObject, public Alerts {
    Q_OBJECT
public:
    static constexpr int kSlots = 30;
    // owner: the popups' owner; brokers: the chooser shown in popups and opened on their
    // confirm; targetHit: the flag that picks the hope-price sound. Either may be null.
    AlertCenter(QWidget* owner, BrokerChooser* brokers, const bool* targetHit,
                QObject* parent = nullptr);
    ~AlertCenter() override;

    void ShowAlert(const QString& text, bool closesByItself, bool chooser, const QStringList& lines,
                   const QString& sound, int tag) override;
    TFrmHi* SlotWindow(int slot) const;
    QString SlotText(int slot) const;
    int AlertCount() const { return alertCount_; }
    // Destroys the popup of the slot if it still exists and empties the slot.
    void DestroySlot(int slot);
    void Clear();  // empties every slot (at creation)
    // Random source for popup positions: returns a value in [0, n).
    void SetRandom(std::function<int(int)> random) { random_ = std::move(random); }

signals:
    void childClosed(int slot, int tag);

private:
    QPointer<QWidget> owner_;
    BrokerChooser* brokers_;
    const bool* targetHit_;
    std::array<QPointer<TFrmHi>, kSlots> windows_{};
    std::array<QString, kSlots> texts_{};
    int alertCount_ = 0;
    std::function<int(int)> random_;
};

// SetBusy: the tray icon's busy animation and balloons.
class BusyIndicator : public QObject, public BusyState {
    Q_OBJECT
public:
    BusyIndicator(QSystemTrayIcon* tray, QIcon normal, QList<QIcon> busy,
                  QObject* parent = nullptr);
    void SetBusy(bool busy, const QString& text, bool stopSound) override;
    bool IsBusy() const { return timer_.isActive(); }
    bool BalloonShown() const { return balloonShown_; }
    void HideBalloon();
    // Closes the progress dialog of a diary search when one is open.
    void SetProgressCloser(std::function<void()> closer) { progressCloser_ = std::move(closer); }

    // Busy balloons come at most this often; a text given sooner waits and only the
    // latest is shown (a diary scan gives one per day, ten a second).
    static constexpr int kBalloonSpacingMs = 1000;

private:
    void NextPicture();
    void ShowBusyBalloon(const QString& text);
    QSystemTrayIcon* tray_;
    QIcon normal_;
    QList<QIcon> busy_;
    QTimer timer_;
    int frame_ = 0;
    bool balloonShown_ = false;
    QElapsedTimer lastBalloon_;
    QTimer balloonTimer_;
    QString pendingBalloon_;
    std::function<void()> progressCloser_;
};

// A modal notice in the popup's look; returns when closed.
void ShowNotice(QWidget* owner, const QString& text);

}  // namespace tolvan
