// The calculation history (mervok.dat): a line read and written again reads the same.
#include <string>

#include "base/text.h"
#include "calc/history_store.h"
#include "fuzz_check.h"

using namespace tolvan;

// Reads and writes each line that is not blank twice over, so the second pass works on text the
// program wrote itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& line : SplitLines(fuzz::Bytes(data, size))) {
        if (Trim(line).empty()) continue;
        TCalcRecord first = ParseCalcHistoryLine(line);
        const std::string written = CalcHistoryLine(first);
        FUZZ_CHECK(SplitLines(written).size() == 1);
        TCalcRecord again = ParseCalcHistoryLine(written);
        FUZZ_CHECK(fuzz::ReadsBackAs(CalcHistoryLine(again), written));
        // The key is compared as well, since equal lines alone would not show that the first
        // record kept it.
        FUZZ_CHECK(CalcKeyText(again) == CalcKeyText(first));
    }
    return 0;
}
