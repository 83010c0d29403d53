// schedule: a year cache, the day announcements and the phone alarms, as the schedule
// window's start-up prepares them, and a year as an iCalendar file.
#include <ctime>
#include <ostream>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/http.h"
#include "base/settings.h"
#include "base/text.h"
#include "cli/commands.h"
#include "schedule/ics_export.h"
#include "schedule/month_view.h"
#include "schedule/phone_alarms.h"
#include "schedule/schedule_store.h"
#include "schedule/year_cache.h"

namespace tolvan::cli {

namespace {

// One text serves both the usage errors and the registration at the end, so a new sub-command must
// be added here and in RunSchedule.
constexpr const char* kUsage =
    "schedule year Y | schedule announce [--now \"yyyy-mm-dd hh:nn\"] | schedule sync | "
    "schedule ics [--year Y] [--out FILE]";

// Holidays, a fresh set of caches, the entries and the cache of `year`.
bool StartUp(Context& ctx, ScheduleStore& store, int year) {
    LoadHolidays(store);
    // Clearing comes before the build, so the year is written anew from the entries just read. It
    // also comes before the entries are read, so a failed read ends with the old caches already
    // cleared.
    ClearYearCaches();
    if (!LoadScheduleEntries(store)) {
        ctx.err << "tolvan-cli: cannot read " << ScheduleFilePath() << "\n";
        return false;
    }
    // No result is taken from the build here. RunYear learns of a failure by reading the file
    // back.
    BuildYearCache(store, year);
    return true;
}

// Accepts one fixed shape, and writes `moment` only on success. "2024-02-30 10:00" has the right
// shape but is refused by the date test.
bool ParseMoment(const std::string& text, double& moment) {
    // The length is tested first, so the fixed indexes here and the substr calls below stay inside
    // the text.
    if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':')
        return false;
    auto part = [&](std::size_t at, std::size_t n) { return ParseInt32(text.substr(at, n)); };
    auto y = part(0, 4), mo = part(5, 2), d = part(8, 2), h = part(11, 2), mi = part(14, 2);
    if (!y || !mo || !d || !h || !mi || !IsValidDate(*y, *mo, *d) || !IsValidTime(*h, *mi, 0))
        return false;
    moment = EncodeDateTime({*y, *mo, *d, *h, *mi, 0, 0});
    return true;
}

int RunYear(Context& ctx) {
    // RunSchedule has already removed the word "year", so the number must be the only argument
    // left.
    if (ctx.args.size() != 1) return UsageError(ctx, kUsage);
    auto year = ParseInt32(ctx.args[0]);
    if (!year || *year < 2 || *year > 9999) return UsageError(ctx, kUsage);
    ScheduleStore store;
    if (!StartUp(ctx, store, *year)) return 1;
    std::vector<std::string> lines;
    // Reading the file back is the test that it was written, which is why the error speaks of
    // writing.
    if (!ReadLines(YearCachePath(*year), lines)) {
        ctx.err << "tolvan-cli: cannot write " << YearCachePath(*year) << "\n";
        return 1;
    }
    for (const auto& line : lines) ctx.out << ToUtf8(line) << "\n";
    return 0;
}

int RunAnnounce(Context& ctx) {
    std::string nowText;
    bool ok = true;
    // TakeOption removes what it recognises, so anything still in args afterwards is a mistake. A
    // lone "--now" counts as given but sets ok to false.
    const bool given = TakeOption(ctx.args, "now", nowText, ok);
    double now = 0;
    if (!ok || !ctx.args.empty() || (given && !ParseMoment(nowText, now)))
        return UsageError(ctx, kUsage);
    // The server's time is asked for only without --now, so a given moment makes the run
    // repeatable.
    if (!given) now = ServerNow();
    ScheduleStore store;
    if (!StartUp(ctx, store, DecodeDateTime(now).year)) return 1;
    const Announcement a = AnnounceComingDays(store, now);
    for (const auto& line : a.lines) ctx.out << "Line=" << ToUtf8(line) << "\n";
    for (const auto& item : a.alarms) ctx.out << "Alarm=" << item << "\n";
    return 0;
}

int RunSync(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, kUsage);
    LoadSettings();
    // Without a service id the command ends here, before the year caches are cleared or anything
    // is queued.
    if (Account().serviceId.empty()) {
        ctx.err << ToUtf8(K(u8"메시지 발송할 아이디를 설정해주세요.")) << "\n";
        return 1;
    }
    // One reading of the clock serves both the cache year and the queueing, so a run across New
    // Year cannot mix two years.
    const double now = ServerNow();
    ScheduleStore store;
    if (!StartUp(ctx, store, DecodeDateTime(now).year)) return 1;
    bool delivered = false;
    const auto queued = SyncServerAlarms(store, Account(), now, &delivered);
    // The queued days are listed even when delivery failed. Only the exit code and the text on err
    // tell the two cases apart.
    for (const auto& a : queued) ctx.out << "Queued=" << a.time << "\n";
    ctx.out << "Days=" << queued.size() << "\n";
    if (!delivered) {
        ctx.err << ToUtf8(K(u8"휴대폰 알람 문자를 메시지 서비스에 예약하지 못했습니다.")) << "\n";
        return 1;
    }
    return 0;
}

int RunIcs(Context& ctx) {
    bool ok = true;
    std::string yearText, out;
    const bool yearGiven = TakeOption(ctx.args, "year", yearText, ok);
    const bool toFile = TakeOption(ctx.args, "out", out, ok);
    // Both "--out=" and an empty value after "--out" are refused, so a path is never empty further
    // down.
    if (!ok || !ctx.args.empty() || (toFile && out.empty())) return UsageError(ctx, kUsage);
    int year = DecodeDateTime(AppClock().Now()).year;
    if (yearGiven) {
        // The digits-only test comes first, so "+2024" or "-5" is refused whatever ParseInt32
        // would make of it.
        auto y = IsWholeNumberText(yearText) ? ParseInt32(yearText) : std::nullopt;
        if (!y || *y < 2 || *y > 9999) {
            ctx.err << "tolvan-cli: not a year from 2 to 9999: " << yearText << "\n";
            return 1;
        }
        year = *y;
    }
    // The marks as the year cache has them, worked out without touching the cache files.
    ScheduleStore store;
    LoadHolidays(store);
    if (!LoadScheduleEntries(store)) {
        ctx.err << "tolvan-cli: cannot read " << ScheduleFilePath() << "\n";
        return 1;
    }
    const std::time_t stamp = std::time(nullptr);
    // Without --out the calendar text is the whole output, so it can be piped into a file as it
    // is. The File and Events lines appear only when a file was written.
    if (!toFile) {
        ctx.out << YearCalendar(store, year, stamp).text;
        return 0;
    }
    int events = 0;
    if (!WriteYearCalendar(out, store, year, stamp, &events)) {
        ctx.err << "tolvan-cli: cannot write " << out << "\n";
        return 1;
    }
    ctx.out << "File=" << out << "\nEvents=" << events << "\n";
    return 0;
}

int RunSchedule(Context& ctx) {
    if (ctx.args.empty()) return UsageError(ctx, kUsage);
    // The name is copied before the erase, which would otherwise change the string it refers to.
    // Each handler then sees only its own arguments.
    const std::string sub = ctx.args.front();
    ctx.args.erase(ctx.args.begin());
    if (sub == "year") return RunYear(ctx);
    if (sub == "announce") return RunAnnounce(ctx);
    if (sub == "sync") return RunSync(ctx);
    if (sub == "ics") return RunIcs(ctx);
    return UsageError(ctx, kUsage);
}

const Registrar scheduleCommand{
    {"schedule", kUsage,
     "a year cache, the coming days' announcements, queue the phone alarms, or a year as "
     "iCalendar",
     RunSchedule}};

}  // namespace

}  // namespace tolvan::cli
