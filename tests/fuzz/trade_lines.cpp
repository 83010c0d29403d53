// Stock and trade lines (stock.dat, trade.dat, as unprotected): a line read and written
// again reads the same.
#include <string>

#include "base/text.h"
#include "diary/trade_store.h"
#include "fuzz_check.h"

using namespace tolvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& line : SplitLines(fuzz::Bytes(data, size))) {
        const std::string stock = StockLine(ParseStockLine(line));
        FUZZ_CHECK(fuzz::ReadsBackAs(StockLine(ParseStockLine(stock)), stock));
        const std::string trade = TradeLine(ParseTradeLine(line));
        FUZZ_CHECK(SplitLines(trade).size() == 1);
        FUZZ_CHECK(fuzz::ReadsBackAs(TradeLine(ParseTradeLine(trade)), trade));
    }
    return 0;
}
