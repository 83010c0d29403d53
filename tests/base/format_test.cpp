/*
 * Checks how doubles become text by a picture such as #,##0.##, with two fixed decimals, and in a
 * general form of at most 15 significant digits, and how printf-style arguments are put together.
 * The cases lean on halves, on signs that vanish with a zero result, and on the sizes where the
 * general form turns to an exponent. The general form is also parsed back.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/text.h"

namespace tolvan {
namespace {

TEST(Format, FormatNumber) {
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The double nearest 1.005 lies
    // slightly below it, yet 1.01 is expected, so rounding must follow the decimal digits.
    // Rounding comes before grouping and before trailing zeros are dropped, so 999.95 with one
    // optional decimal becomes 1,000. A percent sign is plain text and does not multiply by 100.
    struct Case {
        double value;
        std::u8string_view picture;
        std::u8string_view expected;
    } cases[] = {
        // The calculator's worked example: 444,067, 444,000 and 67 won.
        {444066.6, u8"#,##0원", u8"444,067원"},
        {444000, u8"#,##0원", u8"444,000원"},
        {66.6, u8"#,##0원", u8"67원"},
        {0.5, u8"#,##0", u8"1"},
        {2.5, u8"#,##0", u8"3"},
        {-2.5, u8"#,##0", u8"-3"},
        {-0.4, u8"#,##0원", u8"0원"},
        {0, u8"#,##0원", u8"0원"},
        {1000000, u8"#,##0", u8"1,000,000"},
        {999.5, u8"#,##0", u8"1,000"},
        {-1234567, u8"#,##0원", u8"-1,234,567원"},
        {1e20, u8"#,##0", u8"100,000,000,000,000,000,000"},
        {12.544097552033866, u8"#,##0.##", u8"12.54"},
        {1.005, u8"#,##0.##", u8"1.01"},
        {12.5, u8"#,##0.##", u8"12.5"},
        {12.0, u8"#,##0.##", u8"12"},
        {1234567.891, u8"#,##0.##", u8"1,234,567.89"},
        {0.001, u8"#,##0.##", u8"0"},
        {-0.001, u8"#,##0.##", u8"0"},
        {-0.005, u8"#,##0.##", u8"-0.01"},
        {0.12345, u8"#,##0.####%", u8"0.1235%"},
        {12.54409, u8"#,##0.####%", u8"12.5441%"},
        {-1234.5, u8"#,##0.##%", u8"-1,234.5%"},
        {999.95, u8"#,##0.#원", u8"1,000원"},
        {75.2025, u8"#,##0.#원", u8"75.2원"},
        {5, u8"0.00", u8"5.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, K(c.picture)), K(c.expected))
            << c.value << " " << ToUtf8(K(c.picture));
    }
}

TEST(Format, FormatFixed2) {
    EXPECT_EQ(FormatFixed2(2), "2.00");
    EXPECT_EQ(FormatFixed2(1.005), "1.01");
    EXPECT_EQ(FormatFixed2(-0.125), "-0.13");
    EXPECT_EQ(FormatFixed2(1234.5), "1234.50");
}

TEST(Format, FloatToGeneral) {
    // Fixed notation ends where a 16th digit before the point would be needed: 123456789012345
    // stays plain and 1e15 becomes 1E15. On the small side 0.00001 stays plain and 0.000001
    // becomes 1E-6.
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {12.544097552033866, "12.5440975520339"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {1e20, "1E20"},
        {1.5e20, "1.5E20"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {123456789012345.0, "123456789012345"},
        {444066.6, "444066.6"},
        {499770.7475, "499770.7475"},
        {-55704.1475, "-55704.1475"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {45356.588194444445, "45356.5881944444"},
        {-1.25, "-1.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToGeneral(c.value), c.expected) << c.expected;
}

TEST(Format, GeneralFormReadsBack) {
    // A value written with 15 significant digits reads back as that rounded value.
    for (double v : {12.544097552033866, 0.015, 444066.6, 1e-9, 98765.4321, 45356.75}) {
        std::string text = FloatToGeneral(v);
        auto back = ParseDecimal(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(FloatToGeneral(*back), text);
        // Rounding to 15 significant digits moves a value by at most 5e-15 of its size, which fits
        // inside this bound.
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14);
    }
}

TEST(Format, Printf) {
    EXPECT_EQ(Printf("%s%.5d", "sc", 42), "sc00042");
    EXPECT_EQ(Printf("%d|%d", -1, -1), "-1|-1");
    // The text must come back whole, so a short fixed buffer would fail here.
    EXPECT_EQ(Printf("%s", std::string(300, 'a').c_str()).size(), 300u);
}

}  // namespace
}  // namespace tolvan
