// A phone message from a window: the request off the UI thread, then the box of a
// failure (and the account page for a wrong or missing password), or the notice.
#pragma once

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace tolvan {

struct MessagingAccount;

// The account is copied; `done` (optional) gets whether the service answered 0.
void SendPhoneMessageAsync(QObject* context, const MessagingAccount& account, bool showNotice,
                           const std::string& message, std::function<void(bool)> done = {});

}  // namespace tolvan
