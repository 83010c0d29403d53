// Diary day files and the diary index: what reads is stored again as the same text.
#include <string>
#include <vector>

#include "base/cipher.h"
#include "diary/diary_store.h"
#include "fuzz_check.h"

using namespace tolvan;

// Gives the same bytes to the day file reader and the index reader, then rebuilds a file from what
// each one kept and reads that back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::Bytes(data, size);

    std::vector<std::string> lines;
    (void)ParseDiaryText(bytes, lines);
    std::string file;
    for (const auto& line : lines) file += Protect(line) + "\r\n";
    std::vector<std::string> again;
    // Holds for no lines too: an empty file must read as Ok.
    FUZZ_CHECK(ParseDiaryText(file, again) == DiaryRead::Ok);
    FUZZ_CHECK(again == lines);

    std::vector<DiaryDay> days;
    (void)ParseDiaryIndex(bytes, days);
    std::string index;
    for (const auto& day : days) {
        FUZZ_CHECK(day.summary.size() <= kDiarySummaryBytes);
        index += DiaryIndexKey(day.date) + "=" + Protect(day.summary) + "\r\n";
    }
    std::vector<DiaryDay> reread;
    // The first read may fail, but the rebuilt index must load, even when it has no days.
    FUZZ_CHECK(ParseDiaryIndex(index, reread) == DiaryIndexState::Loaded);
    FUZZ_CHECK(reread.size() == days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        // Dates are compared by their index key, the form in which they were written.
        FUZZ_CHECK(DiaryIndexKey(reread[i].date) == DiaryIndexKey(days[i].date));
        FUZZ_CHECK(reread[i].summary == days[i].summary);
    }
    return 0;
}
