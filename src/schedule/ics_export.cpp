#include "schedule/ics_export.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "schedule/year_cache.h"

namespace tolvan {

namespace {

constexpr const char* kZone = "Asia/Seoul";

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Korea has kept +09:00 without daylight time since 1988; one STANDARD rule says so.
icalcomponent* SeoulZone() {
    icalcomponent* zone = icalcomponent_new_vtimezone();
    icalcomponent_add_property(zone, icalproperty_new_tzid(kZone));
    icalcomponent* standard = icalcomponent_new_xstandard();
    icaltimetype since = icaltime_null_time();
    since.year = 1970;
    since.month = 1;
    since.day = 1;
    icalcomponent_add_property(standard, icalproperty_new_dtstart(since));
    icalcomponent_add_property(standard, icalproperty_new_tzoffsetfrom(9 * 3600));
    icalcomponent_add_property(standard, icalproperty_new_tzoffsetto(9 * 3600));
    icalcomponent_add_property(standard, icalproperty_new_tzname("KST"));
    icalcomponent_add_component(zone, standard);
    return zone;
}

icaltimetype DayOf(double serial) {
    const DateParts d = DecodeDateTime(serial);
    icaltimetype t = icaltime_null_date();
    t.year = d.year;
    t.month = d.month;
    t.day = d.day;
    return t;
}

// A local time of the zone: written with its TZID, not converted.
icalproperty* SeoulTime(icalproperty* (*make)(icaltimetype), double day, int seconds) {
    const DateParts d = DecodeDateTime(day);
    icaltimetype v = icaltime_null_time();
    v.year = d.year;
    v.month = d.month;
    v.day = d.day;
    v.hour = seconds / 3600;
    v.minute = seconds / 60 % 60;
    v.second = seconds % 60;
    icalproperty* p = make(v);
    icalproperty_add_parameter(p, icalparameter_new_tzid(kZone));
    return p;
}

// The time of day of a serial in whole seconds, so that equal times compare equal.
int SecondsOfDay(double serial) {
    return std::min(86399, int(std::lround(TimeOf(serial) * 86400)));
}

// UTF-8 with every line end as LF, which the library writes as "\\n"; it would drop
// a lone CR and join the lines.
std::string TextOf(const std::string& cp949) {
    std::string utf8 = ToUtf8(cp949), out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '\r') {
            out += utf8[i];
        } else {
            out += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        }
    }
    return out;
}

// What every event of one entry shares, converted once.
struct EntryTexts {
    const ScheduleEntry* entry = nullptr;
    bool converted = false;
    std::string title, place, memo;  // UTF-8
};

icalcomponent* EventOf(const EntryTexts& t, double day, const icaltimetype& stamp) {
    const ScheduleEntry& e = *t.entry;
    icalcomponent* ev = icalcomponent_new_vevent();
    const DateParts d = DecodeDateTime(day);
    char date[16];
    std::snprintf(date, sizeof date, "-%04d%02d%02d", d.year, d.month, d.day);
    const std::string uid = e.id + date + "@tolvan";
    icalcomponent_add_property(ev, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
    if (e.timed) {
        const int from = SecondsOfDay(e.start), to = SecondsOfDay(e.end);
        icalcomponent_add_property(ev, SeoulTime(icalproperty_new_dtstart, day, from));
        // An end before the start runs past midnight; an end at the start is no length,
        // which an event without an end already means.
        if (to > from)
            icalcomponent_add_property(ev, SeoulTime(icalproperty_new_dtend, day, to));
        else if (to < from)
            icalcomponent_add_property(ev, SeoulTime(icalproperty_new_dtend, day + 1, to));
    } else {
        icalcomponent_add_property(ev, icalproperty_new_dtstart(DayOf(day)));
        icalcomponent_add_property(ev, icalproperty_new_dtend(DayOf(day + 1)));
    }
    icalcomponent_add_property(ev, icalproperty_new_summary(t.title.c_str()));
    if (!t.place.empty())
        icalcomponent_add_property(ev, icalproperty_new_location(t.place.c_str()));
    if (!t.memo.empty())
        icalcomponent_add_property(ev, icalproperty_new_description(t.memo.c_str()));
    return ev;
}

// The library's text of a component, CR LF lines.
std::string TextOf(icalcomponent* c) {
    std::string out;
    if (char* text = icalcomponent_as_ical_string_r(c)) {
        out = text;
        icalmemory_free_buffer(text);
    }
    return out;
}

}  // namespace

IcsCalendar YearCalendar(const ScheduleStore& store, int year, std::time_t stamp) {
    Component cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Tolvan//Tolvan//KO"));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_component(cal.get(), SeoulZone());
    IcsCalendar out;
    out.text = TextOf(cal.get());
    // Each event is written and freed on its own, then set in before the calendar's end:
    // a year of a large store stays a small tree at any time.
    static constexpr std::string_view kEnd = "END:VCALENDAR\r\n";
    if (out.text.size() < kEnd.size() ||
        out.text.compare(out.text.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return {};
    out.text.resize(out.text.size() - kEnd.size());

    // The first entry of each id, as FindScheduleEntry has it, without a scan per mark.
    std::unordered_map<std::string_view, EntryTexts> byId;
    for (const ScheduleEntry& e : store.entries)
        byId.emplace(e.id, EntryTexts{&e, false, {}, {}, {}});
    const icaltimetype stampUtc =
        icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    const double first = EncodeDate(year, 1, 1);
    for (const MarkLine& line : ComputeYearCache(store, year)) {
        const double day = first + line.day - 1;
        if (line.day < 1 || DecodeDateTime(day).year != year) continue;
        for (const std::string& mark : SplitMarks(line.marks)) {
            if (!IsEntryMark(mark)) continue;
            const auto found = byId.find(mark);
            if (found == byId.end()) continue;
            EntryTexts& t = found->second;
            if (!t.converted) {
                t.converted = true;
                t.title = TextOf(t.entry->title);
                t.place = TextOf(t.entry->place);
                t.memo = TextOf(t.entry->memo);
            }
            Component ev(EventOf(t, day, stampUtc));
            out.text += TextOf(ev.get());
            ++out.events;
        }
    }
    out.text += kEnd;
    return out;
}

bool WriteYearCalendar(const std::string& path, const ScheduleStore& store, int year,
                       std::time_t stamp, int* events) {
    const IcsCalendar cal = YearCalendar(store, year, stamp);
    if (events) *events = cal.events;
    return WriteFileAtomic(path, cal.text);
}

std::string YearCalendarPath(const std::string& documentsFolder, int year) {
    return documentsFolder + "/Tolvan/일정(" + Printf("%d", year) + ").ics";
}

}  // namespace tolvan
