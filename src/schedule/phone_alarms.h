// The phone messages of the next 30 days, queued on the messaging service at 08:00 of
// each day that has entries with the phone alarm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "schedule/schedule_store.h"

namespace tolvan {

struct ServerAlarm {
    std::string time;     // "yyyy-mm-dd 08:00:00"
    std::string content;  // the message: one line per entry, each ending in CR LF (CP949)
};

// The service's own encoding of the message (UTF-8 bytes, "+" for a blank, "%xx").
std::string EncodeAlarmContent(std::string_view cp949);
// "[hh:nn] title, 장소: place, memo", the time only for a timed entry.
std::string PhoneAlarmLine(const ScheduleEntry& entry);
// The messages of the 30 days after the day of `now`, from the store's marks worked out
// as the year caches hold them (no file is read or written: a worker may run it on its
// own copy of the store).
std::vector<ServerAlarm> CollectServerAlarms(const ScheduleStore& store, double now);
// The one phone alarm sync, run by the window (on a worker) and by tolvan-cli: withdraws
// every queued message of the account and queues those of the next 30 days. Nothing is
// sent when the account has no service id. Replies are not looked at; `delivered` tells
// whether every post reached the service. Syncs run one after the other, never
// interleaved. Blocks until every post is done; returns what was queued.
std::vector<ServerAlarm> SyncServerAlarms(const ScheduleStore& store,
                                          const MessagingAccount& account, double now,
                                          bool* delivered = nullptr);

}  // namespace tolvan
