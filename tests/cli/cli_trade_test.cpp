// trade of tolvan-cli: the year index built from the stored book and printed as written.
#include <gtest/gtest.h>

#include "base/cipher.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "cli_runner.h"
#include "fixtures.h"

namespace tolvan {
namespace {

using test::RunCli;
using test::TempFolder;

std::string Row(const char* id, const char* code, int y, int m, int d) {
    return Protect(
        Printf("%s=%s|%s|0|1000|1|0|0|0", id, code, FloatToGeneral(EncodeDate(y, m, d)).c_str()));
}

TEST(CliTrade, YearPrintsTheIndexAsWritten) {
    TempFolder home;
    ASSERT_TRUE(WriteLines(home / "stock.dat", {Protect("005930=A"), Protect("000660=B")}));
    ASSERT_TRUE(
        WriteLines(home / "trade.dat",
                   {Row("tr00001", "005930", 2024, 2, 5), Row("tr00002", "000660", 2024, 2, 5),
                    Row("tr00003", "005930", 2024, 1, 1), Row("tr00004", "005930", 2023, 12, 31)}));
    // An index left from an earlier book is rebuilt, not trusted.
    ASSERT_TRUE(EnsureDirectory(home / "trade"));
    ASSERT_TRUE(WriteLines(home / "trade/2024.tr", {"1=7"}));

    auto r = RunCli(home.Path(), {"trade", "year", "2024"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1=2\n36=0|1\n");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(home / "trade/2024.tr", bytes));
    EXPECT_EQ(bytes, "1=2\r\n36=0|1\r\n");

    r = RunCli(home.Path(), {"trade", "year", "2023"});
    EXPECT_EQ(r.out, "365=3\n");
    // A year without trades: an empty file, nothing printed.
    r = RunCli(home.Path(), {"trade", "year", "2022"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(FileExists(home / "trade/2022.tr"));
}

TEST(CliTrade, ErrorsAndUsage) {
    TempFolder home;
    // No book at all is an empty book.
    auto r = RunCli(home.Path(), {"trade", "year", "2024"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"trade"},
                                               {"trade", "year"},
                                               {"trade", "year", "x"},
                                               {"trade", "month", "2024"},
                                               {"trade", "year", "2024", "1"},
                                               {"trade", "year", "0"}}) {
        r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_NE(r.err.find("usage: tolvan-cli trade year Y"), std::string::npos);
    }

    ASSERT_TRUE(EnsureDirectory(home / "trade.dat"));  // not a file: the book cannot be read
    r = RunCli(home.Path(), {"trade", "year", "2024"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tolvan-cli: cannot read stock.dat or trade.dat\n");
}

}  // namespace
}  // namespace tolvan
