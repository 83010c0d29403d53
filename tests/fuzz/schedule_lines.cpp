// Schedule lines (schedule.dat) and holiday lines (the service's holiday.dat): a line
// that reads is written back to a line that reads the same, and the year's marks are
// worked out over whatever was read.
#include <string>

#include "base/text.h"
#include "fuzz_check.h"
#include "schedule/schedule_store.h"
#include "schedule/year_cache.h"

using namespace tolvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScheduleStore store;
    auto lines = SplitLines(fuzz::Bytes(data, size));
    for (const std::string& line : lines) {
        ScheduleEntry e;
        if (!ParseScheduleLine(line, e)) continue;
        const std::string written = ScheduleLine(e);
        FUZZ_CHECK(SplitLines(written).size() == 1);
        ScheduleEntry again;
        FUZZ_CHECK(ParseScheduleLine(written, again));
        FUZZ_CHECK(fuzz::ReadsBackAs(ScheduleLine(again), written));
        if (store.entries.size() < 64) store.entries.push_back(std::move(e));
    }
    store.holidays = ParseHolidayLines(lines);
    for (const HolidayRecord& h : store.holidays)
        FUZZ_CHECK(h.id.size() <= 7 && h.name.size() <= 20);
    if (store.holidays.size() > 64) store.holidays.resize(64);
    (void)ComputeYearCache(store, 2026);
    return 0;
}
