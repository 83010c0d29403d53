// The finance portal's quote page: the request and the parse of its summary list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diary/trade_store.h"

namespace tolvan {

enum class QuoteStatus {
    Ok,             // a page was received and recognised
    RequestFailed,  // no connection, an error status, a broken transfer
    NotRecognised,  // no "<dl", no "현재가", or a blank body
};

// The message the window shows for a failure (CP949); empty for Ok.
std::string QuoteStatusMessage(QuoteStatus status);

// quoteHost + "/item/main.nhn?code=" + the code URL-encoded.
std::string QuotePageUrl(std::string_view code);

// The values a page gave; an item missing from the page leaves its field empty.
struct QuoteFields {
    std::optional<int32_t> price, prevClose, upperLimit, lowerLimit, volume;
    std::optional<double> changeRate;
};
// The parse of the page bytes (code page 949, compared as they are), linear in the page
// and touching no record, so a worker may run it. Empty when the page is not recognised.
std::optional<QuoteFields> ParseQuoteFields(std::string_view page);
// Writes the values the page gave into the stock; the others keep theirs.
void ApplyQuoteFields(const QuoteFields& fields, WatchStock& stock);

// Both: false, with `stock` unchanged, when the page is not recognised.
bool ParseQuotePage(std::string_view page, WatchStock& stock);

struct QuotePage {
    bool received = false;
    std::string body;
};
// Blocking GET with pageUserAgent; touches no shared record, so a worker may run it.
QuotePage FetchQuotePage(std::string_view code);
// The parse of a fetched page into the stock (on the thread that owns the lists).
QuoteStatus ApplyQuotePage(const QuotePage& page, WatchStock& stock);

// The fetch and the parse together, for a worker; the lists' thread applies the result.
struct QuoteReading {
    QuoteStatus status = QuoteStatus::RequestFailed;
    QuoteFields fields;
};
QuoteReading ReadQuotePage(std::string_view code);
QuoteStatus ApplyQuoteReading(const QuoteReading& reading, WatchStock& stock);

// Both steps for the row's stock (the row's `stock` must be set).
QuoteStatus ReadQuote(TradeRow& row);

}  // namespace tolvan
