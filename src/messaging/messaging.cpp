/*
 * Sends a phone message through a web form and turns the service's numeric reply into a result
 * with a text to show. SendPhoneMessage posts the form and hands the reply to InterpretPhoneReply,
 * which takes its wording from PhoneResultText. The remaining functions build page addresses and
 * notices and check or format what is typed into the account and number fields. Nothing here keeps
 * state between calls.
 */
#include "messaging/messaging.h"

#include <initializer_list>

#include "base/http.h"
#include "base/install.h"
#include "base/text.h"

namespace tolvan {

std::string PhoneResultText(int code, std::string_view reply) {
    switch (code) {
        case 0:
            return K(u8"메시지가 전송되었습니다.");
        case -1:
            return K(u8"'Mesora' 아이디가 전달되지 않았습니다.");
        case -2:
            return K(u8"'Mesora' 비밀번호가 전달되지 않았습니다.");
        case -3:
            return K(u8"'Mesora'에 가입된 사용자가 아닙니다.");
        case -4:
            return K(u8"'Mesora' 비밀번호가 틀립니다.");
        case -5:
            return K(u8"중복메세지여서 거절되었습니다.");
        case -6:
            return K(u8"알 수 없는 오류입니다.");
        default:
            return std::string(reply);
    }
}

// Question marks are dropped before parsing, so "?-4" gives code -4 and asks for the account page.
// A reply that is no number becomes -6, the unknown error, and its own text isn't shown. A number
// without a wording, such as 7, is shown as it came.
PhoneMessageResult InterpretPhoneReply(std::string_view reply) {
    std::string text;
    text.reserve(reply.size());
    for (char c : reply)
        if (c != '?') text += c;
    PhoneMessageResult r;
    r.code = ParseInt32(text).value_or(-6);
    r.message = Trim(PhoneResultText(r.code, text));
    // These are the two password failures, wrong and not passed.
    r.openAccountPage = r.code == -4 || r.code == -2;
    return r;
}

std::string SendMessageUrl() {
    return Install().serviceHost + "/message/sendmsg.php";
}

std::string AccountPageUrl() {
    return Install().messagingWebHost + "/member/mypage.php";
}

std::string JoinPageUrl() {
    return Install().messagingWebHost + "/member/join.php";
}

PhoneMessageResult SendPhoneMessage(const std::string& serviceId, const std::string& password,
                                    const std::string& cellPhone, const std::string& message) {
    std::string reply = PostForm(
        SendMessageUrl(),
        {"id", serviceId, "passwd", password, "cell", cellPhone, "message", message}, true);
    return InterpretPhoneReply(reply);
}

std::string NoServiceIdNotice() {
    return K(u8"메시지 발송할 아이디를 설정해주세요.");
}

std::string JoinNotice() {
    return K(u8"'Mesora'가입후, 휴대폰 앱스토어에서 'Mesora' 앱을 설치하세요.");
}

namespace {

// The group sizes must add up to the number of digits: a smaller sum loses the tail, and a start
// beyond the end makes substr throw.
std::string Grouped(const std::string& digits, std::initializer_list<std::size_t> groups) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t g : groups) {
        if (!out.empty()) out += '-';
        out += digits.substr(at, g);
        at += g;
    }
    return out;
}

}  // namespace

// Regroups only at lengths where the dashes have to change, which suits a number being typed:
// "0101" becomes "010-1", five digits keep the text as it stands, seven give "010-123-4" and
// eleven "010-1234-5678". Text without digits gives an empty string.
std::string FormatPhoneNumber(std::string_view text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c)) {
            ++i;  // the trail byte belongs to the same character
        } else if (c >= '0' && c <= '9') {
            digits += static_cast<char>(c);
        }
    }
    if (digits.empty()) return {};
    const std::size_t n = digits.size();
    // Without a leading 0 the split moves at the eighth digit: "158-8123" becomes "1588-1234".
    if (digits[0] != '0') {
        if (n == 4) return Grouped(digits, {3, 1});
        if (n == 7) return Grouped(digits, {3, 4});
        if (n == 8) return Grouped(digits, {4, 4});
    } else if (n >= 2 && digits[1] == '2') {
        if (n == 3) return Grouped(digits, {2, 1});
        if (n == 6) return Grouped(digits, {2, 3, 1});
        if (n == 9) return Grouped(digits, {2, 3, 4});
        if (n == 10) return Grouped(digits, {2, 4, 4});
    } else if (n >= 2 && digits[1] == '1') {
        if (n == 4) return Grouped(digits, {3, 1});
        if (n == 7) return Grouped(digits, {3, 3, 1});
        if (n == 10) return Grouped(digits, {3, 3, 4});
        if (n == 11) return Grouped(digits, {3, 4, 4});
    } else if (n >= 2) {
        // Returns the bare digits, so a dash placed earlier goes away: "03-1" becomes "031".
        if (n == 3) return digits;
        if (n == 6) return Grouped(digits, {3, 3});
        if (n == 9) return Grouped(digits, {3, 2, 4});
        if (n == 10) return Grouped(digits, {3, 3, 4});
        if (n == 11) return Grouped(digits, {3, 4, 4});
    }
    // Any other length keeps the caller's text, separators included.
    return std::string(text);
}

// Refuses printable ASCII other than digits and the space. Codes below 32 pass, so Backspace (8)
// still works, and so does everything above 126.
bool IsPhoneKeyAccepted(unsigned int character) {
    return !((character >= 33 && character <= 47) || (character >= 58 && character <= 126));
}

bool AccountOkEnabled(std::string_view id, std::string_view password, std::string_view mobile) {
    return !Trim(id).empty() && !Trim(password).empty() && !Trim(mobile).empty();
}

}  // namespace tolvan
