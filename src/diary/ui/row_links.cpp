/*
 * Opens one of a trade row's web pages, each link in a browser slot of its own. News and board
 * addresses carry the code and load in one step. The disclosure and company pages load first, and
 * a timer started by documentComplete then has Fill write the code into the search field by
 * script. Open stores the latest code before it looks at the window, so an ask made during loading
 * is served by the fill still to come. pendingCode_ and awaitingFill_ use the link's enum value as
 * index, like the slots.
 */
#include "diary/ui/row_links.h"

#include <QTimer>
#include <QUrl>

#include "base/install.h"
#include "gui/qtext.h"

namespace tolvan {

namespace {

// Percent-encoding leaves plain ASCII, so the Latin-1 conversion loses nothing.
QString EncodedCode(const std::string& code) {
    return QString::fromLatin1(QUrl::toPercentEncoding(FromCp949(code)));
}

// The search form of a filled page: the field that takes the code, the search it runs.
struct FormPage {
    const char* path;
    const char* field;
    const char* script;
};
// Every link but Company gets the disclosure form, so callers test IsFormLink first.
const FormPage& FormOf(RowLink link) {
    static const FormPage kDisclosure{
        "/disclosureSimpleSearch.do?method=disclosureSimpleSearchMain", "AKCKwdTop",
        "fnTopAKCKwdSearch('');"};
    static const FormPage kCompany{"/corpdetail/totalinfo.do?method=loadInitPage", "AKCKwd",
                                   "fnSearchCorpBasicInfo('');"};
    return link == RowLink::Company ? kCompany : kDisclosure;
}

bool IsFormLink(RowLink link) {
    return link == RowLink::Disclosure || link == RowLink::Company;
}

void BringUp(BrowserWindow* w) {
    if (!w) return;
    w->show();
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace

QString RowLinkAddress(RowLink link, const std::string& code, int site) {
    if (IsFormLink(link))
        return QString::fromStdString(Install().exchangeHost) + QLatin1String(FormOf(link).path);
    static const char* kNews[] = {"/Service/stock/ShellList.asp?LinkID=263&stockcode=%1",
                                  "/item/news.nhn?code=%1", "/item/news.daum?code=%1"};
    static const char* kBoard[] = {"/cgi-bin/paxBulletin/bulList.cgi?code=%1&boardid=%1",
                                   "/item/board.nhn?code=%1", "/item/bbs.daum?code=%1"};
    const std::vector<std::string>& hosts = Install().boardHosts;
    // The path tables end at site 2 and the host list may be shorter; either miss gives the empty
    // address at which Open stops.
    if (site < 0 || site > 2 || static_cast<std::size_t>(site) >= hosts.size()) return {};
    const char* path = (link == RowLink::News ? kNews : kBoard)[site];
    // One arg() replaces both %1 marks of the first board path.
    return QString::fromStdString(hosts[static_cast<std::size_t>(site)]) +
           QString::fromLatin1(path).arg(EncodedCode(code));
}

RowLinks::RowLinks(QObject* parent) : QObject(parent) {
    for (auto& slot : slots_) slot = new BrowserSlot(this);
}

void RowLinks::Open(RowLink link, const TradeRow& row) {
    const std::string& code = row.stock ? row.stock->code : row.code;
    BrowserSlot& slot = Slot(link);
    if (!IsFormLink(link)) {
        int site = link == RowLink::News ? row.newsSite : row.talkSite;
        QString address = RowLinkAddress(link, code, site);
        if (address.isEmpty()) return;
        OpenInTrackedBrowser(slot, address, true, false);
        BringUp(slot.Window());
        return;
    }
    const std::size_t k = static_cast<std::size_t>(link);
    pendingCode_[k] = FromCp949(code);
    if (BrowserWindow* w = slot.Window()) {
        // Still loading its first document: the coming fill takes this code.
        if (!awaitingFill_[k]) Fill(w, link, pendingCode_[k]);
        return;
    }
    auto* w = new BrowserWindow(false);
    slot.Set(w);
    if (!w->CanShowPages()) {
        // No page will load: the window says why at once.
        BringUp(w);
        return;
    }
    // Flag and connection are in place before Navigate, so no completion is missed. With A opened
    // and B asked during the load, the timer reads pendingCode_ when it fires and fills in B.
    awaitingFill_[k] = true;
    QPointer<BrowserWindow> guard(w);
    connect(
        w, &BrowserWindow::documentComplete, this,
        [this, guard, link, k] {
            QTimer::singleShot(fillDelayMs, this, [this, guard, link, k] {
                awaitingFill_[k] = false;
                // The window may be gone, or the slot may hold another one, by the time the delay
                // ends.
                if (guard && Slot(link).Window() == guard) Fill(guard, link, pendingCode_[k]);
            });
        },
        Qt::SingleShotConnection);
    w->Navigate(RowLinkAddress(link, code, 0));
}

// The field must hold the code before the search script runs. The window comes up showDelayMs
// later; if it was closed meanwhile, the guard is null and BringUp returns.
void RowLinks::Fill(BrowserWindow* window, RowLink link, const QString& code) {
    const FormPage& form = FormOf(link);
    // The code is outside input: it goes into the page as a string, never as code.
    window->RunScript(QStringLiteral("document.getElementById(%1).value = %2;")
                          .arg(JsStringLiteral(QLatin1String(form.field)), JsStringLiteral(code)));
    window->RunScript(QLatin1String(form.script));
    QPointer<BrowserWindow> guard(window);
    QTimer::singleShot(showDelayMs, this, [guard] { BringUp(guard); });
}

void RowLinks::CloseWindows() {
    for (BrowserSlot* slot : slots_) slot->CloseWindow();
    awaitingFill_.fill(false);
}

}  // namespace tolvan
