/*
 * Reads quotes for the rows of the trade view, one row at a time, and passes the results to the
 * simple view, the tray, the alerts and the diary. StartPollPass creates a TCountThread that calls
 * PollItem per row and EndPollPass at the end; a non-null worker_ marks a running pass and keeps a
 * second from starting. PollItem holds the worker while its request is out, and the worker goes on
 * when the answer has been handled and Release is called. Between passes tmrNotify_ waits for the
 * next one, and fallback_ counts down to the btnSimple_ callback.
 */
#include "app/polling.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/clock_tick.h"
#include "app/tray.h"
#include "base/settings.h"
#include "diary/ui/row_links.h"
#include "gui/async.h"
#include "gui/desktop_notify.h"
#include "gui/dialogs.h"
#include "gui/qtext.h"
#include "gui/services.h"
#include "messaging/messaging.h"
#include "messaging/ui/login.h"
#include "messaging/ui/send.h"
#include "quotes/poll_rules.h"
#include "quotes/quote_reader.h"
#include "quotes/ui/countthread.h"
#include "quotes/ui/simpleview.h"
#include "state/program_state.h"

namespace tolvan {

namespace {
int fallbackDelayMs = 200000;
}  // namespace

void PollingController::SetFallbackDelayMs(int ms) {
    fallbackDelayMs = ms;
}

PollingController::PollingController(QWidget* window, ProgramState& state, Alerts& alerts,
                                     TrayController& tray, QCheckBox* chkLock, ServerClock& clock,
                                     const MarketCalendar& calendar)
    : QObject(window),
      window_(window),
      state_(state),
      alerts_(alerts),
      tray_(tray),
      chkLock_(chkLock),
      clock_(clock),
      calendar_(calendar) {
    tmrNotify_.setInterval(PollIntervalMs(1));
    connect(&tmrNotify_, &QTimer::timeout, this, &PollingController::TmrNotifyTick);
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, &PollingController::FallBack);
    qApp->installEventFilter(this);
    connect(tray_.menuStart, &QAction::triggered, this, &PollingController::StartPollPass);
    connect(tray_.menuStop, &QAction::triggered, this, &PollingController::MenuStopClick);
    connect(tray_.menuView, &QAction::triggered, this, &PollingController::ShowSimpleView);
}

// May follow an explicit StopAtExit; that call left worker_ and view_ null, so the second one has
// nothing left to save or delete.
PollingController::~PollingController() {
    StopAtExit();
}

bool PollingController::MarketOpenNow() const {
    return calendar_.MarketOpen(clock_.Now());
}

void PollingController::SetRefreshPeriod(int minutes) {
    tmrNotify_.setInterval(PollIntervalMs(minutes));
}

void PollingController::SetAutoRefresh(bool on) {
    // Kept before the market check changes on: a request outside market hours leaves the timer
    // stopped, but CheckMarketOpen sees refreshWanted_ and starts it at the open.
    refreshWanted_ = on;
    if (on && !MarketOpenNow()) {
        tray_.menuStop->setEnabled(false);
        on = false;
    }
    if (on)
        tmrNotify_.start();
    else
        tmrNotify_.stop();
    tray_.menuStop->setText(FromCp949(MenuStopCaption(on)));
}

void PollingController::MenuStopClick() {
    // IsMenuStopStart reads the wanted state from the menu text, so that text must stay one
    // written by SetAutoRefresh. Outside market hours the timer stays stopped, and then no pass
    // begins here.
    SetAutoRefresh(IsMenuStopStart(ToCp949(tray_.menuStop->text())));
    if (tmrNotify_.isActive()) StartPollPass();
}

void PollingController::CheckMarketOpen() {
    if (state_.exiting || !refreshWanted_ || worker_ || tmrNotify_.isActive()) return;
    if (!MarketOpenNow()) return;
    SetAutoRefresh(true);
    tray_.menuStop->setEnabled(true);
    // The open's quotes now, not one period later.
    StartPollPass();
}

// Acts only when the market is closed by the new calendar. SetAutoRefresh(true) then stops the
// timer yet keeps refreshWanted_ set, so CheckMarketOpen can start it again at the next open.
void PollingController::TradingDaysChanged() {
    if (state_.exiting || MarketOpenNow()) return;
    // A day now known to be a holiday: the refresh waits for the next open.
    if (tmrNotify_.isActive()) SetAutoRefresh(true);
    if (!worker_) tray_.menuStop->setEnabled(false);
}

bool PollingController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            if (fallback_.isActive()) userWorked_ = true;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void PollingController::FallBack() {
    if (state_.exiting) return;
    // The user is working in one of the windows: nothing hides under their hands; look
    // again a full period later.
    if (userWorked_) {
        // With the default 200 s, input at second 10 and input at second 190 both lead to one more
        // full 200 s.
        userWorked_ = false;
        fallback_.start(fallbackDelayMs);
        return;
    }
    // Not restarted here: the end of the next pass starts the countdown again.
    if (locked_ && locked_()) return;
    if (diary_ && diary_->Shown()) return;
    if (btnSimple_) btnSimple_();
}

void PollingController::TmrNotifyTick() {
    if (state_.exiting) return;
    // The user is editing the book: this tick is skipped, the timer keeps running.
    if (diary_ && diary_->TradeBookBusy()) return;
    // The timer rests while a pass runs and is started again from EndPollPass, so a period counts
    // from the end of a pass, not from its start.
    tmrNotify_.stop();
    if (chkLock_) chkLock_->setEnabled(false);
    StartPollPass();
}

TFrmView* PollingController::EnsureSimpleView() {
    if (view_) return view_;
    QList<QAction*> menu{
        tray_.menuOpen, nullptr,         tray_.menuHistory, tray_.menuDiary, tray_.menuSchedule,
        nullptr,        tray_.menuStart, tray_.menuStop,    nullptr,         tray_.menuUrl,
        nullptr,        tray_.menuExit};
    menu.insert(menu.indexOf(tray_.menuStop) + 1, tray_.menuCrossAlert);
    view_ = new TFrmView(&state_.tradeStore.tradeView, menu);
    // The view can be made long after the lock or the diary was set, so it is given their present
    // state here.
    view_->SetLocked(locked_ && locked_());
    view_->SetDetailAvailable(diary_ != nullptr);
    // The view's own four browser slots, gone with the view (their windows stay open).
    auto* links = new RowLinks(view_);
    connect(view_, &TFrmView::rowLinkRequested, links, [this, links](int link, int row) {
        const TradeView& rows = state_.tradeStore.tradeView;
        if (row >= 0 && row < int(rows.size())) links->Open(RowLink(link), *rows[row]);
    });
    connect(view_, &TFrmView::closedBy, this, [this](bool detail) { emit viewClosed(detail); });
    connect(view_, &TFrmView::phoneSwitchChanged, this, &PollingController::phoneSwitchChanged);
    return view_;
}

void PollingController::ShowSimpleView() {
    if (view_) {
        view_->show();
        view_->raise();
        return;
    }
    StartPollPass();
}

void PollingController::PlaceSimpleView(bool locked) {
    if (view_) view_->PlaceSimpleView(locked);
}

void PollingController::LowerSimpleView() {
    if (view_ && view_->isVisible()) view_->lower();
}

void PollingController::SimpleViewClosed(bool detail) {
    if (detail && diary_)
        diary_->ShowDiary();
    else if (state_.simpleViewMode)
        SetAutoRefresh(true);
    // view_ is cleared at once, so a pass within the next 100 ms makes a new view while closed
    // still leads to the old one. Deleting later also avoids destroying the view while its own
    // close signal may still be on the call stack.
    QPointer<TFrmView> closed = view_;
    view_ = nullptr;
    QTimer::singleShot(100, this, [this, closed] {
        if (!closed) return;
        const bool saved = closed->WriteSettings();
        delete closed.data();
        if (!saved) WarnBox(window_, Q(u8"설정을 저장하지 못했습니다."));
    });
}

void PollingController::AskForAccount() {
    // Each pass ends with this ask; a pass ending while the notice or the dialog waits
    // for the user must not stack another pair on it.
    if (askingAccount_) return;
    askingAccount_ = true;
    // self turns null if the controller is destroyed while a box is open; no member may be touched
    // after that.
    QPointer<PollingController> self(this);
    NoticeBox(window_, FromCp949(NoServiceIdNotice()));
    if (self) OpenAccountDialog(window_);
    if (self) askingAccount_ = false;
}

void PollingController::StartPollPass() {
    if (state_.exiting || worker_) return;
    const TradeView& view = state_.tradeStore.tradeView;
    if (view.empty()) return;
    tray_.menuStart->setEnabled(false);
    tray_.menuStop->setEnabled(false);
    if (diary_) diary_->PassStarted();
    EnsureSimpleView()->show();
    tray_.SetBusy(true, FromCp949(PassStartBalloon()), false);
    // The row count is fixed here for the whole pass, so PollItem has to check each index against
    // the list as it is then.
    worker_ = new TCountThread(
        this, int(view.size()), [this](int i) { PollItem(i); }, [this] { EndPollPass(); });
    worker_->Begin();
}

void PollingController::PollItem(int index) {
    if (!worker_) return;
    // From here each way out must release the worker, or the pass would stop at this row.
    worker_->Hold();
    const TradeView& view = state_.tradeStore.tradeView;
    if (index < 0 || index >= int(view.size()) || !view[index]->stock) {
        worker_->Release();
        return;
    }
    const WatchStock& stock = *view[index]->stock;
    tray_.SetBusy(true, FromCp949(RowRequestBalloon(stock)), false);
    // The page is fetched and parsed on the worker; only the values come back here.
    RunRequest(
        this, [code = stock.code] { return ReadQuotePage(code); },
        [this, index, code = stock.code,
         generation = state_.tradeStore.generation](QuoteReading reading) {
            const TradeStore& store = state_.tradeStore;
            // The book changed while the page came: the row at `index` may be another
            // one now (even at the same address), so the answer is dropped.
            if (state_.exiting || store.generation != generation ||
                index >= int(store.tradeView.size()) || !store.tradeView[index]->stock ||
                store.tradeView[index]->stock->code != code) {
                if (worker_) worker_->Release();
                return;
            }
            TradeRow* row = store.tradeView[index];
            // On a failure lastRead_ stays as it was, so the next good read is compared with the
            // last good price.
            const QuoteStatus status = ApplyQuoteReading(reading, *row->stock);
            if (status != QuoteStatus::Ok) {
                // The pass goes on behind the box; one box at a time, the latest failure
                // in it, so an outage does not stack a box per row.
                WarnBoxModeless(failureBox_, window_, FromCp949(QuoteStatusMessage(status)));
                if (worker_) worker_->Release();
                return;
            }
            PollItemState s{state_.lastPriceAlert, Account().pushOn, Account().serviceId,
                            MarketOpenNow()};
            auto& last = lastRead_[row->id];
            // Taken before last is overwritten below. With 9800 stored and 10100 read now,
            // DecidePollItem gets both and can see that 10000 was passed; a first read or a
            // changed code gives 0.
            s.previousPrice = last.first == row->stock->code ? last.second : 0;
            s.crossAlert = Settings().crossAlert;
            last = {row->stock->code, row->stock->price};
            const PollItemDecision d = DecidePollItem(*row, s);
            if (d.targetHit) state_.targetHit = true;
            state_.lastPriceAlert = d.lastPriceAlert;
            if (d.showAlert)
                alerts_.ShowAlert(FromCp949(d.alertText), true, true, {},
                                  QString::fromLatin1(kTargetAlertSound), 0);
            if (view_) view_->ShowQuoteLine(d.quoteLine);
            if (diary_) diary_->RowRead(index);
            if (d.sendPhone) {
                // The pass waits for the service's answer, as it waits for the alert.
                SendPhoneMessageAsync(
                    this, Account(), false, d.alertText,
                    [this, index, pause = d.pause](bool) { FinishItem(index, pause); });
                // FinishItem runs from the callback; falling through would release the worker
                // before the answer.
                return;
            }
            FinishItem(index, d.pause);
        });
}

void PollingController::FinishItem(int, bool pause) {
    // Inside market hours the worker waits a second more before the next row.
    if (worker_) worker_->Release(pause ? 1000 : 0);
}

void PollingController::EndPollPass() {
    // Cleared first, since code called below may ask PassRunning or start a new pass from
    // passEnded.
    worker_ = nullptr;
    tray_.SetBusy(false, {}, false);
    const double now = clock_.Now();
    // The diary's answer decides whether the refresh goes on; without a diary it does, and
    // simple-view mode turns it on in either case.
    SetAutoRefresh(diary_ ? diary_->PassEnded(now) : true);
    if (state_.simpleViewMode) SetAutoRefresh(true);
    tray_.Icon()->setToolTip(FromCp949(PassEndTrayHint(now)));
    if (chkLock_) chkLock_->setEnabled(true);
    tray_.menuStart->setEnabled(true);
    tray_.menuStop->setEnabled(MarketOpenNow());
    state_.targetHit = false;
    state_.firstAlertPending = false;
    // One fall-back, counted from the end of the latest pass.
    userWorked_ = false;
    fallback_.start(fallbackDelayMs);
    DesktopNotifier::Instance().Balloon(tray_.Icon(), QStringLiteral("Tolvan"),
                                        FromCp949(PassEndBalloon(now)),
                                        QSystemTrayIcon::Information, 10000);
    emit passEnded();
    // Last, because the ask can wait for the user and the rest of the pass must be finished by
    // then.
    if (Account().pushOn && Account().serviceId.empty()) AskForAccount();
}

bool PollingController::StopAtExit() {
    tmrNotify_.stop();
    fallback_.stop();
    // Cancel comes before the view is deleted; answers that arrive later find worker_ null and
    // release nothing.
    if (worker_) {
        worker_->Cancel();
        worker_ = nullptr;
    }
    bool saved = true;
    if (view_) {
        saved = view_->WriteSettings();
        delete view_.data();
    }
    return saved;
}

}  // namespace tolvan
