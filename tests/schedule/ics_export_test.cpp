// The iCalendar export of a year, read back with the same library.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/files.h"
#include "base/text.h"
#include "fixtures.h"
#include "schedule/ics_export.h"

namespace tolvan {
namespace {

ScheduleEntry Entry(const char* id, double start, double end, int category, int recurrence,
                    std::u8string_view title) {
    ScheduleEntry e;
    e.id = id;
    e.created = EncodeDate(2026, 1, 1);
    e.start = start;
    e.end = end;
    e.category = category;
    e.recurrence = recurrence;
    e.title = FromUtf8(std::string(title.begin(), title.end()));
    return e;
}

// A timed meeting, a yearly day, a lunar Chuseok, a monthly day, a payment day on a
// public holiday, a two-day timed entry and one without length.
ScheduleStore Fixture() {
    ScheduleStore s;
    ScheduleEntry meeting = Entry("sc00001", EncodeDate(2026, 3, 10) + EncodeTime(9, 30, 0),
                                  EncodeDate(2026, 3, 10) + EncodeTime(11, 0, 0),
                                  kCategoryAppointment, 0, u8"회의; 분기");
    meeting.timed = true;
    meeting.place = FromUtf8("본사, 3층");
    meeting.memo = FromUtf8("자료, 준비\r\n끝\r\\");
    s.entries.push_back(meeting);
    s.entries.push_back(Entry("sc00002", EncodeDate(2020, 4, 5), EncodeDate(2020, 4, 5),
                              kCategoryAnniversary, 1, u8"기념일"));
    ScheduleEntry chuseok = Entry("sc00003", EncodeDate(2025, 8, 15), EncodeDate(2025, 8, 15),
                                  kCategoryAnniversary, 1, u8"추석");
    chuseok.lunar = true;
    s.entries.push_back(chuseok);
    s.entries.push_back(Entry("sc00004", EncodeDate(2026, 1, 15), EncodeDate(2026, 1, 15),
                              kCategoryTodo, 215, u8"월간 정리"));
    s.entries.push_back(Entry("sc00005", EncodeDate(2026, 5, 5), EncodeDate(2026, 5, 5),
                              kCategoryPayment, 0, u8"카드 결제"));
    ScheduleEntry trip =
        Entry("sc00006", EncodeDate(2026, 7, 1) + EncodeTime(22, 0, 0),
              EncodeDate(2026, 7, 2) + EncodeTime(1, 0, 0), kCategoryAppointment, 0, u8"출장");
    trip.timed = true;
    trip.days = 1;
    s.entries.push_back(trip);
    // The same time at both ends, up to the rounding of a stored serial.
    ScheduleEntry call =
        Entry("sc00007", EncodeDate(2026, 8, 3) + EncodeTime(14, 0, 0),
              EncodeDate(2026, 8, 3) + EncodeTime(14, 0, 0) + 1e-10, kCategoryTodo, 0, u8"전화");
    call.timed = true;
    s.entries.push_back(call);
    HolidayRecord childrensDay;
    childrensDay.id = "ho00001";
    childrensDay.days = 1;
    childrensDay.month = 5;
    childrensDay.day = 5;
    childrensDay.name = FromUtf8("어린이날");
    s.holidays.push_back(childrensDay);
    return s;
}

struct Event {
    std::string start, end, startZone, endZone;  // "20260310T093000" or "20260405"
    std::string summary, location, description, stamp;
};

std::string TimeText(const icaltimetype& t) {
    return icaltime_is_null_time(t) ? std::string() : icaltime_as_ical_string(t);
}

std::string ZoneOf(icalproperty* p) {
    icalparameter* z = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    return z ? icalparameter_get_tzid(z) : "";
}

// The events by UID, read back by the library's parser.
std::map<std::string, Event> Parse(const std::string& text, int* zones = nullptr) {
    icalcomponent* cal = icalparser_parse_string(text.c_str());
    EXPECT_NE(cal, nullptr);
    std::map<std::string, Event> events;
    if (!cal) return events;
    EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    EXPECT_STREQ(
        icalproperty_get_version(icalcomponent_get_first_property(cal, ICAL_VERSION_PROPERTY)),
        "2.0");
    if (zones) *zones = icalcomponent_count_components(cal, ICAL_VTIMEZONE_COMPONENT);
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        Event e;
        icalproperty* start = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
        icalproperty* end = icalcomponent_get_first_property(ev, ICAL_DTEND_PROPERTY);
        e.start = start ? TimeText(icalproperty_get_dtstart(start)) : "";
        e.end = end ? TimeText(icalproperty_get_dtend(end)) : "";
        e.startZone = ZoneOf(start);
        e.endZone = ZoneOf(end);
        e.summary = icalcomponent_get_summary(ev) ? icalcomponent_get_summary(ev) : "";
        e.location = icalcomponent_get_location(ev) ? icalcomponent_get_location(ev) : "";
        e.description = icalcomponent_get_description(ev) ? icalcomponent_get_description(ev) : "";
        e.stamp = TimeText(icalcomponent_get_dtstamp(ev));
        const char* uid = icalcomponent_get_uid(ev);
        EXPECT_TRUE(uid && events.emplace(uid, e).second) << "UID missing or twice";
    }
    icalcomponent_free(cal);
    return events;
}

constexpr std::time_t kStamp = 1766275200;  // 2025-12-21 00:00:00 UTC

TEST(IcsExport, OneEventPerEntryAndDayAsTheYearCacheMarksThem) {
    const IcsCalendar cal = YearCalendar(Fixture(), 2026, kStamp);
    int zones = 0;
    const auto events = Parse(cal.text, &zones);
    EXPECT_EQ(zones, 1);
    EXPECT_EQ(cal.events, 19);
    ASSERT_EQ(events.size(), 19u);

    struct Case {
        const char* uid;
        const char* start;
        const char* end;
        const char* zone;  // of DTSTART and DTEND; empty for whole days
    } cases[] = {
        {"sc00001-20260310@tolvan", "20260310T093000", "20260310T110000", "Asia/Seoul"},
        {"sc00002-20260405@tolvan", "20260405", "20260406", ""},
        {"sc00003-20260925@tolvan", "20260925", "20260926", ""},  // lunar 8/15
        {"sc00004-20260115@tolvan", "20260115", "20260116", ""},
        {"sc00004-20261215@tolvan", "20261215", "20261216", ""},
        {"sc00005-20260506@tolvan", "20260506", "20260507", ""},  // off the holiday
        // Each day of a timed entry at its times; an end before the start is the next day.
        {"sc00006-20260701@tolvan", "20260701T220000", "20260702T010000", "Asia/Seoul"},
        {"sc00006-20260702@tolvan", "20260702T220000", "20260703T010000", "Asia/Seoul"},
        // No length: no end, which RFC 5545 reads as ending at the start.
        {"sc00007-20260803@tolvan", "20260803T140000", "", "Asia/Seoul"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        auto it = events.find(c.uid);
        ASSERT_NE(it, events.end());
        EXPECT_EQ(it->second.start, c.start);
        EXPECT_EQ(it->second.end, c.end);
        EXPECT_EQ(it->second.startZone, c.zone);
        EXPECT_EQ(it->second.endZone, *c.end ? c.zone : "");
        EXPECT_EQ(it->second.stamp, "20251221T000000Z");
    }
    // The payment left the holiday; holidays themselves are no events.
    EXPECT_EQ(events.count("sc00005-20260505@tolvan"), 0u);
    int monthly = 0;
    for (const auto& [uid, e] : events) monthly += uid.rfind("sc00004-", 0) == 0;
    EXPECT_EQ(monthly, 12);

    // Texts in UTF-8, escaped by the library and read back as they were.
    const Event& meeting = events.at("sc00001-20260310@tolvan");
    EXPECT_EQ(meeting.summary, "회의; 분기");
    EXPECT_EQ(meeting.location, "본사, 3층");
    EXPECT_EQ(meeting.description, "자료, 준비\n끝\n\\");
    EXPECT_EQ(events.at("sc00002-20260405@tolvan").location, "");
    EXPECT_EQ(events.at("sc00002-20260405@tolvan").description, "");
    EXPECT_EQ(events.at("sc00003-20260925@tolvan").summary, "추석");
}

TEST(IcsExport, FileShape) {
    const std::string text = YearCalendar(Fixture(), 2026, kStamp).text;
    // CR LF everywhere, escapes on the wire, no empty optional properties.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << at;
    for (const char* piece :
         {"BEGIN:VCALENDAR\r\n", "VERSION:2.0\r\n", "PRODID:-//Tolvan//Tolvan//KO\r\n",
          "BEGIN:VTIMEZONE\r\nTZID:Asia/Seoul\r\n", "TZOFFSETFROM:+0900\r\n",
          "TZOFFSETTO:+0900\r\n", "DTSTART;TZID=Asia/Seoul:20260310T093000\r\n",
          "DTSTART;VALUE=DATE:20260405\r\n", "SUMMARY:회의\\; 분기\r\n", "LOCATION:본사\\, 3층\r\n",
          "END:VCALENDAR\r\n"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    EXPECT_NE(text.find("DESCRIPTION:자료\\, 준비\\n끝\\n\\\\"), std::string::npos) << text;
    EXPECT_EQ(text.find("BEGIN:DAYLIGHT"), std::string::npos);
    EXPECT_EQ(text.find("LOCATION:\r\n"), std::string::npos);
    EXPECT_EQ(text.find("DESCRIPTION:\r\n"), std::string::npos);

    // A year without entries is still a calendar with its zone.
    const IcsCalendar empty = YearCalendar(ScheduleStore{}, 2026, kStamp);
    EXPECT_EQ(empty.events, 0);
    EXPECT_TRUE(Parse(empty.text).empty());
    EXPECT_NE(empty.text.find("TZID:Asia/Seoul"), std::string::npos);
}

// Long titles are folded by the library without splitting a character, and the same
// store gives the same file.
TEST(IcsExport, LongTextsFoldAndReadBack) {
    ScheduleStore s;
    std::u8string title;
    for (int i = 0; i < 40; ++i) title += u8"가";  // 80 bytes of CP949, 120 of UTF-8
    s.entries.push_back(
        Entry("sc00001", EncodeDate(2026, 6, 1), EncodeDate(2026, 6, 1), kCategoryTodo, 0, title));
    const std::string text = YearCalendar(s, 2026, kStamp).text;
    EXPECT_EQ(text, YearCalendar(s, 2026, kStamp).text);
    const auto events = Parse(text);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.begin()->second.summary, std::string(title.begin(), title.end()));
    for (const auto& line : SplitLines(text)) {
        EXPECT_LE(line.size(), 76u) << line;
        // A folded line never starts inside a character.
        if (line.size() > 1 && line[0] == ' ') {
            EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
        }
    }
}

TEST(IcsExport, WritesTheFileWhole) {
    test::TempFolder dir;
    int events = -1;
    ASSERT_TRUE(WriteYearCalendar(dir / "year.ics", Fixture(), 2026, kStamp, &events));
    EXPECT_EQ(events, 19);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir / "year.ics", bytes));
    EXPECT_EQ(bytes, YearCalendar(Fixture(), 2026, kStamp).text);
    EXPECT_FALSE(WriteYearCalendar(dir / "missing/year.ics", Fixture(), 2026, kStamp));
    EXPECT_EQ(YearCalendarPath("/home/u/문서", 2026), "/home/u/문서/Tolvan/일정(2026).ics");
}

}  // namespace
}  // namespace tolvan
