/*
 * Checks sending a phone message to the messaging service without any window. The fixture points
 * the installation settings at a local test server, SendPhoneMessage posts to it, and the tests
 * compare the code, the text for the user and the account page flag with the expected answer.
 * Another test feeds raw replies straight to InterpretPhoneReply, and the last one builds the page
 * addresses from two different hosts. The installation settings are shared by the whole process,
 * so the tests that change them put the defaults back at the end.
 */
#include "messaging/messaging.h"

#include <gtest/gtest.h>

#include "base/install.h"
#include "base/text.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

class SendPhoneMessageTest : public ::testing::Test {
protected:
    void SetUp() override { UseServiceHost(server_.BaseUrl()); }
    void TearDown() override { SetInstall(DefaultInstallConfig()); }
    // Both hosts get the same address: the send address is built from serviceHost, the account
    // page from messagingWebHost. Starting from the defaults drops whatever an earlier call had
    // set.
    static void UseServiceHost(const std::string& host) {
        InstallConfig config = DefaultInstallConfig();
        config.serviceHost = host;
        config.messagingWebHost = host;
        SetInstall(config);
    }

    test::SandboxServer server_;
};

TEST_F(SendPhoneMessageTest, ResultCodesOfTheService) {
    struct Case {
        const char* what;
        std::string id, password;
        int code;
        std::u8string message;
        bool accountPage;
    } cases[] = {
        {"sent", "tolvan", "mesora", 0, u8"메시지가 전송되었습니다.", false},
        {"a stray question mark", "reply:?0", "x", 0, u8"메시지가 전송되었습니다.", false},
        {"wrong password", "tolvan", "wrong", -4, u8"'Mesora' 비밀번호가 틀립니다.", true},
        {"not registered", "nobody", "mesora", -3, u8"'Mesora'에 가입된 사용자가 아닙니다.", false},
        {"no id", "", "mesora", -1, u8"'Mesora' 아이디가 전달되지 않았습니다.", false},
        {"no password", "tolvan", "", -2, u8"'Mesora' 비밀번호가 전달되지 않았습니다.", true},
        {"a code outside the table", "reply:7", "x", 7, u8"7", false},
        {"no number", "reply:<html>busy</html>", "x", -6, u8"알 수 없는 오류입니다.", false},
        {"empty reply", "reply:", "x", -6, u8"알 수 없는 오류입니다.", false},
    };
    // The case name is part of the text, so two posts in a row never carry the same message, which
    // the service would answer with -5.
    for (const auto& c : cases) {
        PhoneMessageResult r =
            SendPhoneMessage(c.id, c.password, "010-1234-5678", K(u8"시험 ") + c.what);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.message, K(c.message)) << c.what;
        EXPECT_EQ(r.Sent(), c.code == 0) << c.what;
        EXPECT_EQ(r.openAccountPage, c.accountPage) << c.what;
    }

    // Unreachable service: the same as an empty answer.
    UseServiceHost(test::ClosedPortUrl());
    PhoneMessageResult r = SendPhoneMessage("tolvan", "mesora", "010", "x");
    EXPECT_EQ(r.code, -6);
    EXPECT_EQ(r.message, K(u8"알 수 없는 오류입니다."));
    EXPECT_FALSE(r.Sent());
}

TEST_F(SendPhoneMessageTest, FormFieldsAndTheMessageAsSent) {
    std::string text = K(u8"삼성전자(005930) 종목 현재가 '70,000원'입니다.");
    ASSERT_TRUE(SendPhoneMessage("tolvan", "mesora", "010-1234-5678", text).Sent());
    // The service turns away the same message twice in a row.
    EXPECT_EQ(SendPhoneMessage("tolvan", "mesora", "010-1234-5678", text).code, -5);

    auto sent = server_.Requests("/message/sendmsg.php");
    // The refused repeat was posted as well, so two requests are on record; the checks below look
    // at the first.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].userAgent, "a");
    EXPECT_EQ(sent[0].fields["id"], "tolvan");
    EXPECT_EQ(sent[0].fields["cell"], "010-1234-5678");
    EXPECT_EQ(sent[0].fields["message"], ToUtf8(text));
    EXPECT_EQ(sent[0].fields.count("passwd"), 0u) << "the stand-in keeps no password";
    // Values are encoded before the form encoding: a blank travels as %2520.
    EXPECT_EQ(sent[0].body.rfind("id=tolvan&passwd=mesora&cell=010-1234-5678&message=", 0), 0u)
        << sent[0].body;
    EXPECT_NE(sent[0].body.find("%2520"), std::string::npos);
}

TEST(PhoneReply, ReadAsTheServiceCode) {
    struct Case {
        const char* reply;
        int code;
    } cases[] = {
        {"0", 0},
        {"?0", 0},
        {"?"
         "?-4",
         -4},
        {"0?", 0},
        {" -3 ", -3},
        {"7", 7},
        {"", -6},
        {"ok", -6},
        {"1.5", -6},
        {"99999999999", -6},
    };
    for (const auto& c : cases) EXPECT_EQ(InterpretPhoneReply(c.reply).code, c.code) << c.reply;
    // A code without a text of its own is shown as the bare number, here with the question mark
    // dropped.
    EXPECT_EQ(InterpretPhoneReply("?7").message, "7");
}

TEST(MessagingPages, Addresses) {
    InstallConfig config = DefaultInstallConfig();
    config.serviceHost = "http://service";
    config.messagingWebHost = "http://members";
    SetInstall(config);
    EXPECT_EQ(SendMessageUrl(), "http://service/message/sendmsg.php");
    EXPECT_EQ(AccountPageUrl(), "http://members/member/mypage.php");
    EXPECT_EQ(JoinPageUrl(), "http://members/member/join.php");
    SetInstall(DefaultInstallConfig());
    EXPECT_EQ(NoServiceIdNotice(), K(u8"메시지 발송할 아이디를 설정해주세요."));
}

}  // namespace
}  // namespace tolvan
