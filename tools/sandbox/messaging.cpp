// The phone-messaging gateway and its member pages.
//
// Accounts: id "tolvan" with password "mesora" is registered and gets 0; a missing id
// gives -1, a missing password -2, another id -3, a wrong password -4, the same message
// as the account's last accepted one -5. An id "reply:TEXT" answers TEXT as it is, so a
// test can get any other answer ("7", "?0", "").
#include <memory>
#include <mutex>
#include <string>

#include "endpoints.h"
#include "sandbox.h"

namespace sandbox {
namespace {

constexpr const char* kKnownId = "tolvan";
constexpr const char* kKnownPassword = "mesora";

struct Gateway {
    std::mutex mutex;
    std::string lastAccepted;  // the known account's last message
};

// The program encodes each value before the form encoding, so values arrive encoded twice.
std::string Field(const httplib::Request& req, const char* name) {
    return httplib::detail::decode_url(req.get_param_value(name), false);
}

std::string Answer(Gateway& gateway, const std::string& id, const std::string& password,
                   const std::string& message) {
    if (id.rfind("reply:", 0) == 0) return id.substr(6);
    if (id.empty()) return "-1";
    if (password.empty()) return "-2";
    if (id != kKnownId) return "-3";
    if (password != kKnownPassword) return "-4";
    std::lock_guard lock(gateway.mutex);
    if (message == gateway.lastAccepted) return "-5";
    gateway.lastAccepted = message;
    return "0";
}

std::string MemberPage(const char* title, const char* body) {
    return std::string(
               "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>") +
           title + "</title>\n</head>\n<body>\n<h1>" + title + "</h1>\n<p>" + body +
           "</p>\n</body>\n</html>\n";
}

}  // namespace

void RegisterMessaging(Sandbox& sandbox) {
    auto gateway = std::make_shared<Gateway>();

    sandbox.Handle("/message/sendmsg.php", [&sandbox, gateway](Call& call) {
        std::string id = Field(call.req, "id");
        std::string message = Field(call.req, "message");
        std::string cell = Field(call.req, "cell");
        std::string answer = Answer(*gateway, id, Field(call.req, "passwd"), message);
        // The password is not kept: the journal is shown on a page.
        if (call.recordId)
            sandbox.Records().Annotate(
                call.recordId, "message",
                {{"id", id}, {"cell", cell}, {"message", message}, {"result", answer}});
        SendUtf8(call.res, answer, "text/plain; charset=UTF-8");
    });

    sandbox.Handle("/member/join.php", [](Call& call) {
        SendUtf8(call.res, MemberPage("Mesora 가입", "아이디와 비밀번호를 정하세요."));
    });
    sandbox.Handle("/member/mypage.php", [](Call& call) {
        SendUtf8(call.res, MemberPage("Mesora 내 정보", "아이디와 메시지 비밀번호를 확인하세요."));
    });

    sandbox.OnReset([gateway] {
        std::lock_guard lock(gateway->mutex);
        gateway->lastAccepted.clear();
    });
}

}  // namespace sandbox
