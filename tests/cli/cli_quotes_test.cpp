// quote, book, phone and send-message of tolvan-cli.
#include <gtest/gtest.h>

#include "base/cipher.h"
#include "base/files.h"
#include "base/text.h"
#include "cli_runner.h"
#include "fixtures.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

using test::RunCli;
using test::TempFolder;

// Only part of this page reaches the output: the test expects the price, change rate, previous
// close, both limits and the volume, but neither the opening price 695 nor the traded value of
// 1,057 million. The rate is read against the previous close: 10 / 690 is about 1.45 percent.
const std::u8string_view kWorkedPage =
    u8"<html><head><title>시세</title></head><body>\n<dl class=\"blind\">\n"
    u8"<dt>종목 시세 정보</dt>\n<dd>종목명 삼성전자</dd>\n"
    u8"<dd>현재가 700 전일대비 상승 10 플러스 1.45 퍼센트</dd>\n<dd>전일가 690</dd>\n"
    u8"<dd>시가 695</dd>\n<dd>상한가 897</dd>\n<dd>하한가 483</dd>\n<dd>거래량 812</dd>\n"
    u8"<dd>거래대금 1,057 백만</dd>\n</dl>\n</body></html>\n";

// Points both hosts at one address, so a test can switch from a live server to a closed port by
// calling this again. A failed ASSERT_TRUE returns from this helper only; the calling test goes
// on.
void UseHosts(const TempFolder& home, const std::string& host) {
    ASSERT_TRUE(WriteLines(home / "install.ini",
                           {"[Install]", "serviceHost=" + host, "quoteHost=" + host}));
}

TEST(CliQuotes, QuoteFromASavedPageAndFromThePortal) {
    TempFolder home;
    ASSERT_TRUE(WriteFileAtomic(home / "page.html", K(kWorkedPage)));
    auto r = RunCli(home.Path(), {"quote", "--file", home / "page.html"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Price=700\nChangeRate=1.45\nPrevClose=690\nUpperLimit=897\nLowerLimit=483\n"
              "Volume=812\n");

    // The file exists but holds nothing except white space, so the failure is one of reading the
    // quote, with its message on standard error and standard output left empty.
    ASSERT_TRUE(WriteFileAtomic(home / "blank.html", " \r\n"));
    r = RunCli(home.Path(), {"quote", "--file", home / "blank.html"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "현재값 읽기 오류가 발생하였습니다.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(RunCli(home.Path(), {"quote", "--file", home / "missing.html"}).exitCode, 1);

    test::SandboxServer server;
    // With 735 against a previous close of 700 the expected rate is 35 / 700 = 5 percent, and the
    // limits lie 30 percent either side: 910 and 490.
    ASSERT_TRUE(server.SetQuote("005930", 735, 700));
    UseHosts(home, server.BaseUrl());
    r = RunCli(home.Path(), {"quote", "005930"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Price=735\nChangeRate=5\nPrevClose=700\nUpperLimit=910\nLowerLimit=490\n"
              "Volume=812345\n");

    // Nothing listens here, so the request itself fails, and its message differs from the one for
    // a page that cannot be read.
    UseHosts(home, test::ClosedPortUrl());
    r = RunCli(home.Path(), {"quote", "005930"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "현재값 요청이 실패하였습니다.\n");
}

TEST(CliQuotes, BookAsLoaded) {
    TempFolder home;
    // Takes the lines by value, since each is replaced by its protected form. A whole line is
    // protected, id and equals sign included.
    auto protect = [](std::vector<std::string> lines) {
        for (auto& line : lines) line = Protect(FromUtf8(line));
        return lines;
    };
    ASSERT_TRUE(WriteLines(home / "stock.dat", protect({"005930=삼성전자", "000660=SK하이닉스"})));
    // The rows differ in length on purpose. In tr00003 the sixth field, 68000, ends up in the last
    // printed column, while in tr00008 the sixth field, 2, goes to the eighth column. A row with a
    // code alone prints an empty date and zeros.
    ASSERT_TRUE(WriteLines(home / "trade.dat", protect({
                                                   "tr00003=005930|45000|0|70000|10|68000",
                                                   "tr00005=005930|45000|0|70000|10|1|68000",
                                                   "tr00004=000660",
                                                   "tr00007=035720|45300|71000|52000|3|2|1|80000",
                                                   "tr00008=000660|45327.5|0|1000|5|2",
                                               })));
    auto r = RunCli(home.Path(), {"book"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Rows keep the order of the file, so tr00005 comes before tr00004. Dates are day numbers:
    // 45000 is 2023.03.15, and the half day in 45327.5 is dropped. Code 035720 is not in
    // stock.dat, so its name stays empty.
    EXPECT_EQ(r.out,
              "tr00003|005930|삼성전자|2023.03.15|0|70000|10|0|0|68000\n"
              "tr00005|005930|삼성전자|2023.03.15|0|70000|10|1|0|68000\n"
              "tr00004|000660|SK하이닉스||0|0|0|0|0|0\n"
              "tr00007|035720||2024.01.09|71000|52000|3|2|1|80000\n"
              "tr00008|000660|SK하이닉스|2024.02.05|0|1000|5|2|0|0\n");

    // A folder with neither stock.dat nor trade.dat counts as an empty book, not as an error.
    TempFolder empty;
    r = RunCli(empty.Path(), {"book"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

TEST(CliQuotes, PhoneAndSendMessage) {
    TempFolder home;
    // Blanks are dropped before the dashes go in. Eleven digits split 3-4-4, and the ten digits
    // below split 3-3-4.
    auto r = RunCli(home.Path(), {"phone", "010 1234 5678"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Phone=010-1234-5678\n");
    EXPECT_EQ(RunCli(home.Path(), {"phone", "0311234567"}).out, "Phone=031-123-4567\n");

    test::SandboxServer server;
    UseHosts(home, server.BaseUrl());
    // Rewrites the login with another password. The values are protected one by one and the keys
    // stay plain, unlike the book files above.
    auto account = [&home](const std::string& password) {
        ASSERT_TRUE(WriteLines(home / "mervok.ini", {"[Login]", "PushId=" + Protect("tolvan"),
                                                     "PushPasswd=" + Protect(password),
                                                     "CellPhone=" + Protect("010-1234-5678")}));
    };
    account("mesora");
    r = RunCli(home.Path(), {"send-message", "시험 메시지"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Result=0\nMessage=메시지가 전송되었습니다.\n");
    auto sent = server.Requests("/message/sendmsg.php");
    // The size must hold before sent[0] is touched, hence ASSERT and not EXPECT.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fields["message"], "시험 메시지");
    EXPECT_EQ(sent[0].fields["cell"], "010-1234-5678");

    // A refusal by the service still prints its result code and message on standard output; the
    // message is repeated on standard error and the exit code is 1.
    account("wrong");
    r = RunCli(home.Path(), {"send-message", "x"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Result=-4\nMessage='Mesora' 비밀번호가 틀립니다.\n");
    EXPECT_EQ(r.err, "'Mesora' 비밀번호가 틀립니다.\n");
}

TEST(CliQuotes, UsageErrors) {
    TempFolder home;
    // Too few arguments, too many, --file without a path, and --file together with a code. These
    // give exit code 2, which keeps them apart from requests that were well formed but failed with
    // 1.
    const std::vector<std::vector<std::string>> cases = {
        {"quote"},     {"quote", "a", "b"}, {"quote", "--file"}, {"quote", "--file", "p", "005930"},
        {"book", "x"}, {"phone"},           {"send-message"},    {"send-message", "a", "b"},
    };
    for (const auto& args : cases) {
        auto r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args.size();
        EXPECT_NE(r.err.find("usage: tolvan-cli "), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tolvan
