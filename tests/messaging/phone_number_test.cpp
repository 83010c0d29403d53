/*
 * Checks the rules behind the phone field without a widget: grouping digits with
 * FormatPhoneNumber, the filter on typed characters, and when the account dialog may enable OK.
 * Typed() feeds the formatter its own last output plus one more character, as an edit field would,
 * so the formatter has to drop its old dashes and group again from the bare digits. The other
 * tests hand over whole texts.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "messaging/messaging.h"

namespace tolvan {
namespace {

// What the field shows after each typed character: the text so far, reformatted.
std::vector<std::string> Typed(const std::string& keys) {
    std::vector<std::string> shown;
    std::string text;
    for (char c : keys) {
        text = FormatPhoneNumber(text + c);
        shown.push_back(text);
    }
    return shown;
}

// The eleventh digit moves a dash: "010-123-4567" plus 8 is regrouped from 01012345678 to
// "010-1234-5678".
TEST(FormatPhoneNumber, TypingAMobileNumber) {
    EXPECT_EQ(
        Typed("01012345678"),
        (std::vector<std::string>{"0", "01", "010", "010-1", "010-12", "010-123", "010-123-4",
                                  "010-123-45", "010-123-456", "010-123-4567", "010-1234-5678"}));
}

// With 02 the area code has two digits, otherwise three. Nine digits after 031 keep four at the
// end, so the middle group shrinks to two: 031-12-3456. Digits that fit no pattern come back
// ungrouped, not cut.
TEST(FormatPhoneNumber, Patterns) {
    struct Case {
        std::string typed, shown;
    } cases[] = {
        {"021234567", "02-123-4567"},
        {"0212345678", "02-1234-5678"},
        {"021", "02-1"},
        {"021234", "02-123-4"},
        {"0311234567", "031-123-4567"},
        {"031123456", "031-12-3456"},
        {"031", "031"},
        {"031123", "031-123"},
        {"03112345678", "031-1234-5678"},
        {"1234567", "123-4567"},
        {"12345678", "1234-5678"},
        {"1234", "123-4"},
        {"010 1234 5678", "010-1234-5678"},  // pasted with blanks
        {"", ""},
        {"abc", ""},
        {"12345", "12345"},
        {"0101234567890", "0101234567890"},  // no pattern
        {"010-12", "010-12"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPhoneNumber(c.typed), c.shown) << c.typed;
    // A two-byte character goes as a whole, its trail byte is no digit of the number.
    EXPECT_EQ(FormatPhoneNumber(K(u8"휴대폰01012345678")), "010-1234-5678");
}

TEST(PhoneField, KeyFilterAndOkButton) {
    for (unsigned c : {0x30u, 0x35u, 0x39u, 0x20u, 0x08u, 0x16u /* paste */, 0xAC00u})
        EXPECT_TRUE(IsPhoneKeyAccepted(c)) << c;
    for (char c : {'a', 'Z', '-', '!', '/', ':', '~', '+'})
        EXPECT_FALSE(IsPhoneKeyAccepted(static_cast<unsigned char>(c))) << c;

    // One digit is enough for OK, as the number's length is not checked here; a field of blanks
    // counts as empty.
    EXPECT_FALSE(AccountOkEnabled("tolvan", "mesora", ""));
    EXPECT_TRUE(AccountOkEnabled("tolvan", "mesora", "0"));
    EXPECT_FALSE(AccountOkEnabled("tolvan", "mesora", "  "));
    EXPECT_FALSE(AccountOkEnabled(" ", "mesora", "010"));
    EXPECT_FALSE(AccountOkEnabled("tolvan", "", "010"));
}

}  // namespace
}  // namespace tolvan
