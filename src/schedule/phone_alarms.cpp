/*
 * Works out the phone messages of the coming days and hands them to the messaging service.
 * CollectServerAlarms walks the days after today, looks up the entry behind each entry mark and
 * joins the lines PhoneAlarmLine makes of them into one message per day. SyncServerAlarms holds a
 * lock while it withdraws the account's queue and then posts those messages one by one, each
 * encoded by EncodeAlarmContent.
 */
#include "schedule/phone_alarms.h"

#include <mutex>

#include "base/datetime.h"
#include "base/format.h"
#include "base/http.h"
#include "base/install.h"
#include "base/text.h"
#include "schedule/year_cache.h"

namespace tolvan {

std::string EncodeAlarmContent(std::string_view cp949) {
    return PercentEncode(cp949, {"*@._-$!'()", "+", false});
}

std::string PhoneAlarmLine(const ScheduleEntry& e) {
    std::string line = e.timed ? "[" + FormatDateTime("hh:nn", e.start) + "] " + e.title : e.title;
    if (!e.place.empty()) line += K(u8", 장소: ") + e.place;
    const std::string memo = Trim(e.memo);
    if (!memo.empty()) line += ", " + memo;
    return line;
}

std::vector<ServerAlarm> CollectServerAlarms(const ScheduleStore& store, double now) {
    std::vector<ServerAlarm> out;
    YearCacheReader reader(store, true);
    const double today = DateOf(now);
    // Counting starts at tomorrow, so a sync queues nothing for today itself: with today at 45000
    // the days are 45001 to 45030.
    for (int i = 1; i <= 30; ++i) {
        const double day = today + i;
        std::string content;
        for (const auto& mark : SplitMarks(reader.MarksOf(day))) {
            if (!IsEntryMark(mark)) continue;
            // A mark whose entry is not in the store gives null and is passed over.
            const ScheduleEntry* e = FindScheduleEntry(store, mark);
            if (e && e->phoneAlarm) content += PhoneAlarmLine(*e) + "\r\n";
        }
        if (!content.empty())
            out.push_back({FormatDateTime("yyyy-mm-dd", day) + " 08:00:00", content});
    }
    return out;
}

std::vector<ServerAlarm> SyncServerAlarms(const ScheduleStore& store,
                                          const MessagingAccount& account, double now,
                                          bool* delivered) {
    // Set before the early return: an account without a service id reports success, since there
    // was nothing to post.
    if (delivered) *delivered = true;
    if (account.serviceId.empty()) return {};
    const std::string host = Install().serviceHost;
    // One sync on the wire at a time: another one's withdrawal must never land between
    // this one's posts.
    static std::mutex wire;
    std::lock_guard lock(wire);
    // Every post is counted as it arrives or not; replies are not read.
    bool reached = true;
    const auto PostForm = [&reached](const std::string& url, const std::vector<std::string>& items,
                                     bool encodeValues) {
        // The post stands left of &&, so it still goes out after an earlier one has failed.
        reached = PostFormReached(url, items, encodeValues) && reached;
    };
    PostForm(host + "/message/delmssg.php", {"id", account.serviceId}, false);
    std::vector<ServerAlarm> alarms = CollectServerAlarms(store, now);
    for (const auto& a : alarms) {
        PostForm(host + "/message/addmssg.php",
                 {"time", a.time, "id", account.serviceId, "passwd", account.password, "cell",
                  account.cellPhone, "content", EncodeAlarmContent(a.content)},
                 false);
    }
    if (delivered) *delivered = reached;
    return alarms;
}

}  // namespace tolvan
