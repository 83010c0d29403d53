/*
 * Pins down the stored text format of Protect and Unprotect: Blowfish in CFB-8 mode, written as
 * Base64. Fixed answers guard compatibility with existing files, and further tests cover lengths,
 * malformed input and how far damage spreads. Calls without a passphrase take it from the install
 * settings, which are shared by the whole process, so the test that changes them also puts them
 * back.
 */
#include "base/cipher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/install.h"
#include "base/text.h"

namespace tolvan {
namespace {

// Stored files of earlier installations must stay readable: these were checked against
// Blowfish through the library's separate EVP interface with CFB-8 built by hand.
TEST(Cipher, KnownAnswers) {
    struct Case {
        const char* plain;
        const char* protectedText;
    } cases[] = {
        {"The quick brown fox jumps over the lazy dog",
         "Sgod6vZen46cGjND11hXh66MkIfgpmFiJDqV4jvlWViL5vhA8iief8lhYw=="},
        {"12000|37|13550", "L2XuTpjVOV9oVcY4fCs="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Protect(c.plain, "vesqo"), c.protectedText) << c.plain;
        EXPECT_EQ(Unprotect(c.protectedText, "vesqo"), c.plain);
    }
}

TEST(Cipher, LengthsAndPadding) {
    // CFB-8 adds no bytes, so the length is Base64's alone: four characters for each started group
    // of three. 80 bytes make 27 groups, 108 characters, and the two bytes in the last group leave
    // one "=".
    struct Case {
        std::string plain;
        std::size_t length;
        const char* ending;  // padding the last group must end with, "" for none
    } cases[] = {
        {"", 0, ""},    {"a", 4, "=="},    {"ab", 4, "="},
        {"abc", 4, ""}, {"abcd", 8, "=="}, {std::string(80, 'x'), 108, "="},
    };
    for (const auto& c : cases) {
        std::string p = Protect(c.plain, "vesqo");
        EXPECT_EQ(p.size(), c.length) << c.plain;
        // The min keeps an empty result from wrapping size() - 2 round to a huge offset, which
        // would make substr throw.
        std::string tail = p.substr(p.size() - std::min<std::size_t>(2, p.size()));
        std::size_t pads = std::count(tail.begin(), tail.end(), '=');
        EXPECT_EQ(pads, std::string_view(c.ending).size()) << p;
    }
    EXPECT_EQ(Unprotect("", "vesqo"), "");
}

TEST(Cipher, RoundTrips) {
    // Every byte value, zero included, so neither direction may treat the text as ending at a NUL.
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    const std::string texts[] = {
        K(u8"삼성전자|005930|매수 12,000원"),
        K(u8"오늘의 일기: 주가가 올랐다."),
        allBytes,
        std::string(1, '\0'),
        "x",
    };
    for (const auto& text : texts) {
        std::string p = Protect(text, "vesqo");
        EXPECT_EQ(Unprotect(p, "vesqo"), text);
        // Equal input gives equal output, so no random start value is mixed in; the fixed answers
        // above depend on that too.
        EXPECT_EQ(Protect(text, "vesqo"), p) << "same text, same result";
        EXPECT_EQ(p.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
    }
}

TEST(Cipher, WrongLengthFails) {
    // None of these lengths is a multiple of four. Unprotect throws for them, while
    // UnprotectOrEmpty turns the same failure into an empty string.
    for (const char* bad : {"A", "AB", "ABC", "ABCDE", "ABCDEFG"}) {
        try {
            Unprotect(bad, "vesqo");
            ADD_FAILURE() << bad << " did not fail";
        } catch (const CipherError& e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
        EXPECT_EQ(UnprotectOrEmpty(bad), "");
    }
}

TEST(Cipher, DecodingOfOddCharacters) {
    // Anything outside the alphabet reads as 63, like "/"; "=" too outside the last group.
    EXPECT_EQ(Unprotect("**AB", "vesqo"), Unprotect("//AB", "vesqo"));
    EXPECT_EQ(Unprotect("AB==AAAA", "vesqo"), Unprotect("AB//AAAA", "vesqo"));
    // Eight characters are two groups, and padding in the first one doesn't shorten it: 2 * 3 = 6
    // bytes.
    EXPECT_EQ(Unprotect("AB==AAAA", "vesqo").size(), 6u);
    // The last group: "=" third means one byte, "=" only fourth two, else three.
    EXPECT_EQ(Unprotect("AA=A", "vesqo").size(), 1u);
    EXPECT_EQ(Unprotect("AAA=", "vesqo").size(), 2u);
    EXPECT_EQ(Unprotect("AAAA", "vesqo").size(), 3u);
}

// CFB-8 makes each key byte from the previous eight cipher bytes. A changed byte therefore spoils
// its own place and the eight after it, and then drops out of the register.
TEST(Cipher, OneCipherByteSpoilsNineBytes) {
    std::string plain = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 bytes
    std::string p = Protect(plain, "vesqo");
    // The first character of a group holds the top six bits of one byte only.
    for (std::size_t group : {0u, 3u, 8u, 13u}) {
        std::string changed = p;
        // Swaps in a different letter of the alphabet whatever stood there, so the text still
        // decodes and keeps its length.
        changed[group * 4] = changed[group * 4] == 'Q' ? 'R' : 'Q';
        std::string q = Unprotect(changed, "vesqo");
        ASSERT_EQ(q.size(), plain.size());
        std::size_t at = group * 3;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // Group 3 starts at byte 9 and spoils bytes 9 to 17; group 13 starts at 39, the last
            // byte, so just that one changes. The later eight differ by the key bytes' values, so
            // another plain text or passphrase could match in one of them by chance.
            bool spoilt = i >= at && i <= at + 8;
            EXPECT_EQ(q[i] != plain[i], spoilt) << "byte " << i << ", cipher byte " << at;
        }
    }
}

TEST(Cipher, Passphrase) {
    std::string plain = K(u8"비밀번호");
    std::string other = Protect(plain, "other");
    EXPECT_NE(other, Protect(plain, "vesqo"));
    // A wrong passphrase raises no error: the result has the right length but the wrong bytes, so
    // callers can't detect it from a failure.
    EXPECT_EQ(Unprotect(other, "vesqo").size(), plain.size());
    EXPECT_NE(Unprotect(other, "vesqo"), plain);

    EXPECT_EQ(Protect(plain), Protect(plain, "vesqo"));
    // A copy to restore at the end. The checks in between are EXPECT, as a failed ASSERT would
    // return early and leave the other passphrase set for later tests.
    InstallConfig config = Install();
    InstallConfig changed = config;
    changed.cipherPassphrase = "other";
    SetInstall(changed);
    EXPECT_EQ(Protect(plain), other);
    EXPECT_EQ(Unprotect(other), plain);
    SetInstall(config);
}

TEST(Cipher, SharedKeyAcrossThreadsAndPassphrases) {
    // Workers and the UI thread protect at once, now and then under another passphrase.
    const std::string plain = K(u8"삼성전자 005930");
    // Both answers are computed before the threads start, so they can't be affected by the races
    // the test looks for.
    const std::string mine = Protect(plain, "vesqo"), other = Protect(plain, "other");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Adding t shifts the switch for each thread: thread 0 uses the other passphrase
                // at i = 0, 7, 14 and thread 1 at 6, 13, 20. One thread can thus change the key
                // while the rest still need the usual one.
                bool useOther = (i + t) % 7 == 0;
                const std::string& expected = useOther ? other : mine;
                std::string p = Protect(plain, useOther ? "other" : "vesqo");
                if (p != expected || Unprotect(p, useOther ? "other" : "vesqo") != plain) ++wrong;
            }
        });
    // Joining comes before the count is read, and before the locals the threads hold by reference
    // go away.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tolvan
