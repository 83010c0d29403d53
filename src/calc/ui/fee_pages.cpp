#include "calc/ui/fee_pages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPointer>

#include "base/install.h"
#include "base/text.h"
#include "gui/web.h"

namespace tolvan {

namespace {

const char* const kMenuId = "M1454054239846";

// Runs the menu opener and reports whether it ran (a missing function throws).
const char* kOpenMenuScript =
    "(function () { try { window.openMenu('M1454054239846'); return true; }"
    " catch (e) { return false; } })()";

// The element a user would click is the innermost one showing "수수료 안내": an
// element whose inner HTML holds the text while none of its children's does. The
// outer ones (<html>, <body>, wrappers) hold it too, and scripts or styles may quote it
// without showing it, so those are skipped.
const char* kClickFeeGuideScript = R"JS((function () {
  var text = '수수료 안내';
  var skip = { SCRIPT: 1, STYLE: 1, HEAD: 1, TITLE: 1, NOSCRIPT: 1, TEMPLATE: 1 };
  var all = document.getElementsByTagName('*');
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    if (skip[e.tagName] || e.innerHTML.indexOf(text) < 0) continue;
    var inner = false;
    for (var k = 0; k < e.children.length; k++) {
      if (!skip[e.children[k].tagName] && e.children[k].innerHTML.indexOf(text) >= 0) {
        inner = true;
        break;
      }
    }
    if (inner) continue;
    e.click();
    return true;
  }
  return false;
})())JS";

// The body only: the head's own scripts may name the menu before the menu is there.
void ReadBody(BrowserWindow* w, std::function<void(const QString&)> done) {
    if (!w->LoadFinished()) {
        QTimer::singleShot(0, [done] { done(QString()); });
        return;
    }
    w->RunScript(QStringLiteral("document.body ? document.body.outerHTML : ''"),
                 [done](const QVariant& v) { done(v.toString()); });
}

}  // namespace

FeePageOpener::FeePageOpener(QComboBox* cbSite, QAbstractButton* btnSite, BrowserSlot* slot,
                             QObject* parent)
    : QObject(parent), cbSite_(cbSite), btnSite_(btnSite), slot_(slot) {
    timer_.setSingleShot(true);
    // Closed by the user while the page was still being set up: nothing left to drive.
    if (slot_)
        connect(slot_, &BrowserSlot::windowQuit, this, [this] {
            if (!firm_) return;
            timer_.stop();
            firm_ = 0;
            EnableControls(true);
        });
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (firm_) Try();
    });
}

void FeePageOpener::EnableControls(bool on) {
    if (cbSite_) cbSite_->setEnabled(on);
    if (btnSite_) btnSite_->setEnabled(on);
}

void FeePageOpener::Open(int index) {
    if (index < 0 || index >= static_cast<int>(feeList_.size()) || !slot_) return;
    std::string value = feeList_[static_cast<std::size_t>(index)];
    std::string host = Trim(SplitFirst("=", value));
    timer_.stop();
    EnableControls(false);

    const std::vector<std::string>& firms = Install().feeFirmHosts;
    firm_ = 0;
    if (!host.empty() && firms.size() > 0 && host == firms[0]) firm_ = 1;
    if (!host.empty() && firms.size() > 1 && host == firms[1]) firm_ = 2;

    // The recognised firms keep their fee guide behind a menu of the home page.
    const std::string& address = firm_ ? host : value;
    OpenInTrackedBrowser(*slot_, QString::fromStdString(ToUtf8(address)), true, true);

    if (firm_)
        timer_.start(retryMs_);
    else
        EnableControls(true);
}

void FeePageOpener::Try() {
    BrowserWindow* w = slot_->Window();
    if (!w) {
        firm_ = 0;
        EnableControls(true);
        return;
    }
    const int firm = firm_;
    QPointer<FeePageOpener> self(this);
    QPointer<BrowserWindow> window(w);
    ReadBody(w, [self, window, firm](const QString& body) {
        if (!self) return;
        StepRan ran = [self, firm](bool done) {
            if (!self) return;
            if (!done) {
                self->timer_.start(self->retryMs_);
                return;
            }
            self->firm_ = 0;
            self->EnableControls(true);
            emit self->automationDone(firm);
        };
        if (!window)
            ran(false);
        else if (firm == 1)
            self->OpenFeeMenu(window, body, ran);
        else
            self->ClickFeeGuide(window, body, ran);
    });
}

void FeePageOpener::OpenFeeMenu(BrowserWindow* w, const QString& body, const StepRan& ran) {
    if (!body.contains(QLatin1String(kMenuId))) return ran(false);
    w->RunScript(kOpenMenuScript, [ran](const QVariant& done) { ran(done.toBool()); });
}

void FeePageOpener::ClickFeeGuide(BrowserWindow* w, const QString& body, const StepRan& ran) {
    if (body.isEmpty()) return ran(false);
    // A window that the click opens takes the place of the tracked one.
    QPointer<BrowserSlot> slot(slot_);
    w->SetNewWindowHandler([slot](BrowserWindow* opened) {
        if (!slot || !opened) return;
        QPointer<BrowserWindow> old(slot->Window());
        slot->Set(opened);
        opened->show();
        // The old page is still inside its own signal: close it afterwards.
        if (old && old != opened)
            QMetaObject::invokeMethod(
                old,
                [old] {
                    if (old) old->Quit();
                },
                Qt::QueuedConnection);
    });
    // Clicked or not, the page is the user's from here on.
    w->RunScript(QString::fromUtf8(kClickFeeGuideScript), [ran](const QVariant&) { ran(true); });
}

}  // namespace tolvan
