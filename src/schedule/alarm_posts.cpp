/*
 * Replaces the account's queued phone messages by form posts: one delete, then one add for each
 * alarm, so an empty list just clears the queue.
 */
#include "schedule/alarm_posts.h"

#include "base/http.h"

namespace tolvan {

void PostServerAlarms(const std::string& serviceHost, const MessagingAccount& account,
                      const std::vector<ServerAlarm>& alarms) {
    if (account.serviceId.empty()) return;
    // Sent first, or it would withdraw the alarms added below.
    PostForm(serviceHost + "/message/delmssg.php", {"id", account.serviceId}, false);
    for (const auto& a : alarms) {
        PostForm(serviceHost + "/message/addmssg.php",
                 {"time", a.time, "id", account.serviceId, "passwd", account.password, "cell",
                  account.cellPhone, "content", EncodeAlarmContent(a.content)},
                 false);
    }
}

}  // namespace tolvan
