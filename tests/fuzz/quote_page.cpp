// The quote page: any bytes give a reading or none, the same through every reader.
#include <string>

#include "directory/code_directory.h"
#include "fuzz_check.h"
#include "quotes/quote_reader.h"

using namespace tolvan;

// Parses one page through ParseQuoteFields, ParseQuotePage and ApplyQuotePage, which must agree on
// whether it can be read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view page = fuzz::Bytes(data, size);
    auto fields = ParseQuoteFields(page);
    WatchStock stock;
    // A marker value: a failed read must leave it in place.
    stock.price = 7;
    const bool read = ParseQuotePage(page, stock);
    FUZZ_CHECK(read == fields.has_value());
    if (!read) FUZZ_CHECK(stock.price == 7);
    // A page can be read without giving a price, so both levels are tested.
    if (fields && fields->price) FUZZ_CHECK(stock.price == *fields->price);
    QuotePage fetched{true, std::string(page)};
    WatchStock other;
    FUZZ_CHECK((ApplyQuotePage(fetched, other) == QuoteStatus::Ok) == read);
    (void)ParseCurrentPrice(std::string(page));
    return 0;
}
