// lunar: the solar date of a lunar date; solar-to-lunar: the other way.
#include <ostream>

#include "base/format.h"
#include "base/text.h"
#include "cli/commands.h"
#include "schedule/lunar.h"

namespace tolvan::cli {

namespace {

// Converts dates between the lunar and solar calendars, one command for each direction. Both parse
// three numbers, apply the same rough range check, and leave the real decision to the converter,
// whose ok flag tells whether the date exists. Results go out as zero-padded year-month-day.
constexpr const char* kUsage = "lunar Y M D [--leap]";

int RunLunar(Context& ctx) {
    // Taken before the count, so that "2023 2 1 --leap" leaves exactly three arguments.
    const bool leap = TakeFlag(ctx.args, "leap");
    if (ctx.args.size() != 3) return UsageError(ctx, kUsage);
    auto year = ParseInt32(ctx.args[0]);
    auto month = ParseInt32(ctx.args[1]);
    auto day = ParseInt32(ctx.args[2]);
    // The null tests come first and short-circuit, so no empty optional is dereferenced. Days up
    // to 31 pass for every month here; a day that the month lacks is caught by the converter, as
    // is a year it does not cover.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return UsageError(ctx, kUsage);
    const LunarConversion r = LunarToSolar(*year, *month, *day, leap);
    if (!r.ok) {
        ctx.err << ToUtf8(r.error) << "\n";
        return 1;
    }
    ctx.out << "Solar=" << Printf("%04d-%02d-%02d", r.year, r.month, r.day) << "\n";
    return 0;
}

constexpr const char* kSolarUsage = "solar-to-lunar Y M D";

int RunSolarToLunar(Context& ctx) {
    if (ctx.args.size() != 3) return UsageError(ctx, kSolarUsage);
    auto year = ParseInt32(ctx.args[0]);
    auto month = ParseInt32(ctx.args[1]);
    auto day = ParseInt32(ctx.args[2]);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return UsageError(ctx, kSolarUsage);
    const LunarDate r = SolarToLunar(*year, *month, *day);
    if (!r.ok) {
        // The converter may refuse a date without giving a text. The message is then made here
        // from the typed numbers, so 2023 2 30 is shown as 2023-02-30.
        ctx.err << (r.error.empty() ? ToUtf8(K(u8"없는 날짜입니다: ")) +
                                          Printf("%04d-%02d-%02d", *year, *month, *day)
                                    : ToUtf8(r.error))
                << "\n";
        return 1;
    }
    // A leap month has the same number as the month it follows, so without the suffix two
    // different days would print alike.
    ctx.out << "Lunar=" << Printf("%04d-%02d-%02d", r.year, r.month, r.day)
            << (r.leap ? " leap" : "") << "\n";
    return 0;
}

const Registrar solarToLunarCommand{
    {"solar-to-lunar", kSolarUsage,
     "the lunar date of a solar date (1881-01-30 to 2050-12-31; \"leap\" for a leap month)",
     RunSolarToLunar, FolderSetup::ReadOnly}};

const Registrar lunarCommand{{"lunar", kUsage,
                              "the solar date of a lunar date (lunar years 1881-2050)", RunLunar,
                              FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
