// phone, send-message: the phone-number rule and a test message with the stored account.
#include <ostream>

#include "base/settings.h"
#include "base/text.h"
#include "cli/commands.h"
#include "messaging/messaging.h"

namespace tolvan::cli {

namespace {

// Formats a phone number, or sends a text message using the stored account. Both commands take
// exactly one argument and convert it to code page 949 first, stopping with 1 when that fails.
// Only the sending command needs the settings.
constexpr const char* kPhoneUsage = "phone TEXT";
constexpr const char* kSendUsage = "send-message TEXT";

int RunPhone(Context& ctx) {
    if (ctx.args.size() != 1) return UsageError(ctx, kPhoneUsage);
    std::string text;
    if (!ArgumentToCp949(ctx, ctx.args[0], text)) return 1;
    ctx.out << "Phone=" << OutField(FormatPhoneNumber(text)) << "\n";
    return 0;
}

int RunSendMessage(Context& ctx) {
    if (ctx.args.size() != 1) return UsageError(ctx, kSendUsage);
    std::string text;
    if (!ArgumentToCp949(ctx, ctx.args[0], text)) return 1;
    // Must come before Account() is used, since the service id, password and phone number are part
    // of the stored settings.
    LoadSettings();
    const MessagingAccount& a = Account();
    PhoneMessageResult r = SendPhoneMessage(a.serviceId, a.password, a.cellPhone, text);
    // Printed for success and failure alike, so a script can read the code either way. Sent()
    // alone decides the exit code.
    ctx.out << "Result=" << r.code << "\n"
            << "Message=" << OutField(r.message) << "\n";
    if (r.Sent()) return 0;
    ctx.err << ToUtf8(r.message) << "\n";
    return 1;
}

const Registrar phoneCommand{{"phone", kPhoneUsage,
                              "a phone number as the account dialog's field formats it", RunPhone,
                              FolderSetup::ReadOnly}};
const Registrar sendCommand{{"send-message", kSendUsage,
                             "sends a text message to the stored account's phone", RunSendMessage,
                             FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
