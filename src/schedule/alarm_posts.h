// The posts of the phone alarm sync for alarms collected beforehand: a window collects
// them from the year caches on its own thread and posts them from a worker.
#pragma once

#include <vector>

#include "base/settings.h"
#include "schedule/phone_alarms.h"

namespace tolvan {

// Withdraws the account's queued messages, then queues `alarms` in order. Nothing is
// sent without a service id. Blocks; replies and failures are not looked at.
void PostServerAlarms(const std::string& serviceHost, const MessagingAccount& account,
                      const std::vector<ServerAlarm>& alarms);

}  // namespace tolvan
