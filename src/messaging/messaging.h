// Text messages to the user's phone through the messaging service, and the rules of the
// account dialog's fields. Texts are CP949.
#pragma once

#include <string>
#include <string_view>

namespace tolvan {

struct PhoneMessageResult {
    int code = -6;
    std::string message;           // the code's text, or the reply for other codes
    bool openAccountPage = false;  // -4 and -2: the window opens AccountPageUrl() after its box
    bool Sent() const { return code == 0; }
};

// The text of a result code; codes outside the table give `reply`.
std::string PhoneResultText(int code, std::string_view reply);
// A PostForm reply read as the service's answer: every "?" removed, then a decimal
// integer; empty or no integer counts as -6.
PhoneMessageResult InterpretPhoneReply(std::string_view reply);

// serviceHost + "/message/sendmsg.php"
std::string SendMessageUrl();
// messagingWebHost + "/member/mypage.php" and "/member/join.php"
std::string AccountPageUrl();
std::string JoinPageUrl();

// Posts the message (fields id, passwd, cell, message, values encoded) and reads the
// answer. Blocks until the service answered or the request failed; shows nothing: a
// window shows `message` in a box when not sent, the notice when sent and asked for.
PhoneMessageResult SendPhoneMessage(const std::string& serviceId, const std::string& password,
                                    const std::string& cellPhone, const std::string& message);

// "메시지 발송할 아이디를 설정해주세요."
std::string NoServiceIdNotice();
// "'Mesora'가입후, 휴대폰 앱스토어에서 'Mesora' 앱을 설치하세요."
std::string JoinNotice();

// The phone-number field's text for what was typed: its ASCII digits grouped with "-"
// by the leading digits and their count; other counts give `text` unchanged.
std::string FormatPhoneNumber(std::string_view text);
// Typed ASCII other than digits and the blank (33-47, 58-126) is refused.
bool IsPhoneKeyAccepted(unsigned int character);
// "확인(&O)" is enabled when the three texts, trimmed, are all non-empty.
bool AccountOkEnabled(std::string_view id, std::string_view password, std::string_view mobile);

}  // namespace tolvan
