#include "directory/ui/notifyobj.h"

#include <QVariantMap>

#include "base/datetime.h"
#include "directory/disclosures.h"
#include "gui/program_now.h"
#include "gui/qtext.h"
#include "gui/web.h"

namespace tolvan {

namespace {

// The body's HTML and the first table's rows as cell texts, in one answer.
const char kReadScript[] = R"JS((function() {
  var body = document.body ? document.body.innerHTML : '';
  var t = document.getElementsByTagName('TABLE')[0];
  var rows = [];
  if (t) {
    for (var i = 0; i < t.rows.length; ++i) {
      var cells = [];
      for (var j = 0; j < t.rows[i].cells.length; ++j) cells.push(t.rows[i].cells[j].innerText);
      rows.push(cells);
    }
  }
  return {body: body, table: !!t, rows: rows};
})())JS";

}  // namespace

TNotifyObj::TNotifyObj(QObject* parent) : QObject(parent) {
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(5000);
    connect(&readTimer_, &QTimer::timeout, this, &TNotifyObj::ReadPage);
}

TNotifyObj::~TNotifyObj() {
    readTimer_.stop();
    CloseBrowser();
}

void TNotifyObj::SetReadDelay(int ms) {
    readTimer_.setInterval(ms);
}

void TNotifyObj::StartPoll(const QString& address) {
    counter_ = 1;
    newLines_.clear();
    dart_ = address;
    outcome_ = Outcome::Running;
    OpenPage();
}

void TNotifyObj::OpenPage() {
    ++generation_;
    readTimer_.stop();
    CloseBrowser();
    // Always a page of its own: the only other windows at this address are the user's,
    // opened from an alert, and the poll would hide and close them.
    auto* page = new BrowserWindow(true);
    page->SetHiddenPage();
    browser_ = page;
    loadedConnection_ =
        connect(page, &BrowserWindow::documentComplete, this, &TNotifyObj::PageLoaded);
    quitConnection_ = connect(page, &BrowserWindow::quitting, this, [this] {
        disconnect(loadedConnection_);
        disconnect(quitConnection_);
        browser_ = nullptr;
    });
    page->Navigate(dart_);
}

void TNotifyObj::PageLoaded() {
    if (!browser_) return;
    if (!browser_->LoadSucceeded()) {
        End(Outcome::LoadFailed);
        return;
    }
    sinceLoad_.start();
    const unsigned generation = generation_;
    browser_->RunScript(QStringLiteral("document.body ? document.body.innerHTML : ''"),
                        [this, generation](const QVariant& body) {
                            if (generation != generation_ || !browser_) return;
                            if (!body.toString().isEmpty()) readTimer_.start();
                        });
}

void TNotifyObj::ReadPage() {
    readTimer_.stop();
    if (!browser_) return;
    const unsigned generation = generation_;
    browser_->RunScript(QString::fromLatin1(kReadScript), [this, generation](const QVariant& v) {
        if (generation != generation_ || !browser_) return;
        const QVariantMap answer = v.toMap();
        PageRead(answer.value(QStringLiteral("body")).toString(),
                 answer.value(QStringLiteral("table")).toBool(),
                 answer.value(QStringLiteral("rows")).toList());
    });
}

void TNotifyObj::PageRead(const QString& body, bool hasTable, const QVariantList& rows) {
    // The site builds its table by script: an empty body or no table yet is read again,
    // but not forever, so a broken site does not keep a hidden page for the whole run.
    if (body.isEmpty() || !hasTable) {
        if (sinceLoad_.elapsed() < giveUpMs_) {
            readTimer_.start();
        } else {
            End(Outcome::NoTable);
        }
        return;
    }
    if (rows.size() <= 1) {
        End(Outcome::NoRows);
        return;
    }
    const std::string today = FormatDateTime("yyyy.mm.dd", ProgramNow());
    for (qsizetype i = 1; i < rows.size(); ++i) {
        std::vector<std::string> cells;
        for (const QVariant& cell : rows[i].toList()) cells.push_back(ToCp949(cell.toString()));
        newLines_.push_back(NewLine(RowOfCells(cells, today)));
    }
    ++counter_;
    const QString next = QStringLiteral("search(%1)").arg(counter_);
    if (!body.contains(next)) {
        CloseBrowser();
        outcome_ = Outcome::Alarm;
        emit alarm(this);
        emit pollEnded(this);
        return;
    }
    // The site loads the page; its completion comes back through PageLoaded.
    browser_->RunScript(next + QLatin1Char(';'));
}

void TNotifyObj::CloseBrowser() {
    if (loadedConnection_) disconnect(loadedConnection_);
    if (quitConnection_) disconnect(quitConnection_);
    QPointer<BrowserWindow> page = browser_;
    browser_ = nullptr;
    if (page) page->Quit();
}

void TNotifyObj::End(Outcome outcome) {
    ++generation_;
    readTimer_.stop();
    CloseBrowser();
    outcome_ = outcome;
    emit pollEnded(this);
}

}  // namespace tolvan
