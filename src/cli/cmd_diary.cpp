// diary: save a day from standard input, export every day, search as the manager does.
#include <iostream>
#include <iterator>
#include <ostream>

#include "base/datetime.h"
#include "base/text.h"
#include "cli/commands.h"
#include "diary/diary_store.h"

namespace tolvan::cli {

namespace {

// Saves, exports and searches diary days, with the first argument choosing which. RunDiary removes
// that word and hands the rest of ctx.args to the handler, so each handler sees only its own
// arguments. Typed text is converted to code page 949 before it reaches the diary store, and dates
// travel as serial numbers that DayText turns back into text. Search works on an index of the days
// and rebuilds it when it is missing, so it can write files just as save does.
constexpr const char* kUsage = "diary save yyyy-mm-dd | diary export | diary search [WORDS...]";

// Accepts exactly the form 2024-03-05. The length, dashes and digits are checked first, so stoi
// cannot throw or meet a sign or a space. A well-formed but impossible day such as 2024-02-30 is
// then refused by IsValidDate. On failure date is left unchanged.
bool ParseDay(const std::string& text, double& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)),
              d = std::stoi(text.substr(8, 2));
    if (!IsValidDate(y, m, d)) return false;
    date = EncodeDate(y, m, d);
    return true;
}

std::string DayText(double date) {
    return FormatDateTime("yyyy-mm-dd", date);
}

// Called before the result is tested for success, so the user learns where the old file went even
// when the write itself failed.
void TellKept(Context& ctx, const DiaryWrite& w) {
    for (const auto& path : w.kept)
        ctx.err << "tolvan-cli: the unreadable file as it was is kept in " << path << "\n";
}

// Lines split at LF, a CR before it dropped; a final LF adds no empty line.
std::vector<std::string> InputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string::npos ? text.size() : lf;
        std::size_t cut = end;
        // The CR is dropped only in front of an LF. "a\r\nb" gives "a" and "b", while a CR at the
        // very end of unterminated input stays part of the text. The test against start keeps an
        // empty line from reaching back into the previous one.
        if (lf != std::string::npos && cut > start && text[cut - 1] == '\r') --cut;
        lines.push_back(text.substr(start, cut - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return lines;
}

int RunSave(Context& ctx) {
    double date = 0;
    if (ctx.args.size() != 1 || !ParseDay(ctx.args[0], date)) return UsageError(ctx, kUsage);
    // Reads everything up to end of input, unformatted, so spaces and line ends arrive intact for
    // InputLines.
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (std::cin.bad()) {
        ctx.err << "tolvan-cli: cannot read standard input\n";
        return 1;
    }
    std::string text;
    if (!ArgumentToCp949(ctx, input, text)) return 1;
    const DiarySave s = SaveDiaryText(InputLines(text), date);
    TellKept(ctx, s);
    if (!s.ok) {
        ctx.err << "tolvan-cli: " << s.error << "\n";
        return 1;
    }
    ctx.out << "Summary=" << OutField(s.summary) << "\n";
    return 0;
}

// One bad day does not stop the export. Its readable lines are still printed under their Day
// heading, the problem goes to the error stream, and the exit code becomes 1 at the end.
int RunExport(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, kUsage);
    int rc = 0;
    for (double date : ListDiaryDays()) {
        std::vector<std::string> lines;
        const DiaryRead read = LoadDiaryText(date, lines);
        ctx.out << "Day=" << DayText(date) << "\n";
        for (const auto& line : lines) ctx.out << OutField(line) << "\n";
        if (read != DiaryRead::Ok) {
            ctx.err << "tolvan-cli: cannot read "
                    << (read == DiaryRead::Damaged ? "every line of " : "") << DiaryDayPath(date)
                    << "\n";
            rc = 1;
        }
    }
    return rc;
}

int RunSearch(Context& ctx) {
    std::string words;
    for (const auto& arg : ctx.args) {
        std::string word;
        if (!ArgumentToCp949(ctx, arg, word)) return 1;
        // Joined with single spaces, so separate arguments and one quoted argument search alike:
        // "a b" and a b both give the text "a b".
        words += (words.empty() ? "" : " ") + word;
    }
    std::vector<DiaryDay> days;
    switch (LoadDiaryIndex(days)) {
        case DiaryIndexState::Loaded:
            break;
        // A damaged index still yields the days that could be read, so the search goes on after a
        // warning. The exit code stays 0.
        case DiaryIndexState::Damaged:
            ctx.err << "tolvan-cli: some lines of " << DiaryIndexPath() << " cannot be read\n";
            break;
        case DiaryIndexState::Unreadable:
            ctx.err << "tolvan-cli: cannot read " << DiaryIndexPath() << "\n";
            return 1;
        // A missing index is rebuilt and the search then uses the days the rebuild fills in. An
        // unreadable one is not rebuilt; it ends the command above.
        case DiaryIndexState::Missing: {
            const DiaryWrite w = RebuildDiaryIndex(days);
            TellKept(ctx, w);
            if (!w.ok) {
                ctx.err << "tolvan-cli: " << w.error << "\n";
                return 1;
            }
            break;
        }
    }
    for (const auto& day : SearchDiary(days, SplitDiarySearchWords(words)))
        ctx.out << "Day=" << DayText(day.date) << "\nSummary=" << OutField(day.summary) << "\n";
    return 0;
}

int RunDiary(Context& ctx) {
    if (ctx.args.empty()) return UsageError(ctx, kUsage);
    const std::string sub = ctx.args.front();
    ctx.args.erase(ctx.args.begin());
    if (sub == "save") return RunSave(ctx);
    if (sub == "export") return RunExport(ctx);
    if (sub == "search") return RunSearch(ctx);
    return UsageError(ctx, kUsage);
}

// Registered without the ReadOnly folder setup because save writes the diary and search may write
// a rebuilt index.
const Registrar diaryCommand{
    {"diary", kUsage, "save a diary day from standard input, export every day, or search the days",
     RunDiary}};

}  // namespace

}  // namespace tolvan::cli
