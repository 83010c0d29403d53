// The four pages of a trade row: the exchange's disclosure search and company page
// (search forms the program fills in), the news page and the discussion board.
#pragma once

#include <array>

#include <QObject>
#include <QString>

#include "diary/trade_store.h"
#include "gui/web.h"

namespace tolvan {

enum class RowLink { Disclosure, News, Board, Company };

// The address a link opens for a code (CP949 bytes as the row holds it); empty when the
// row's site is none of the three.
QString RowLinkAddress(RowLink link, const std::string& code, int site);

// Four browser slots (one per link); an existing window in a slot is reused and raised.
class RowLinks : public QObject {
    Q_OBJECT
public:
    explicit RowLinks(QObject* parent);
    void Open(RowLink link, const TradeRow& row);
    void CloseWindows();  // exit: the four windows closed
    BrowserSlot& Slot(RowLink link) { return *slots_[static_cast<std::size_t>(link)]; }

    // The waits of the filled pages (1 s after the document, 0.5 s to show); tests
    // shorten them.
    int fillDelayMs = 1000;
    int showDelayMs = 500;

private:
    void Fill(BrowserWindow* window, RowLink link, const QString& code);
    std::array<BrowserSlot*, 4> slots_{};
    // A page opened but not filled yet takes the code of the latest ask.
    std::array<QString, 4> pendingCode_;
    std::array<bool, 4> awaitingFill_{};
};

}  // namespace tolvan
