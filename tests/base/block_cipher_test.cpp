/*
 * Checks SHA-1 digests and single-block Blowfish encryption against fixed answers, so a slip in
 * either primitive shows up here apart from the text format built on top of them.
 */
#include "base/block_cipher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tolvan {
namespace {

// Two lowercase digits a byte, 40 characters in all, to match the spelling of the expected
// digests.
std::string Hex(const std::array<unsigned char, 20>& digest) {
    std::string out;
    char two[3];
    for (unsigned char c : digest) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// Published answers; the lengths around 55, 56 and 64 bytes take one or two padding blocks.
TEST(BlockCipher, Sha1KnownAnswers) {
    // The 56-byte text needs 56 + 1 + 8 = 65 bytes with its padding, hence a second block. The
    // million letters fill exactly 15625 blocks, so their padding takes a block of its own.
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Sha1(c.text.data(), c.text.size())), c.digest) << c.text.size();
}

TEST(BlockCipher, BlowfishKnownAnswers) {
    struct Case {
        unsigned char key[8];
        uint32_t left, right, wantLeft, wantRight;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0x4EF99745, 0x6198DD78},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         0xFFFFFFFF,
         0xFFFFFFFF,
         0x51866FD5,
         0xB85ECB8A},
        {{0x30, 0, 0, 0, 0, 0, 0, 0}, 0x10000000, 0x00000001, 0x7D856F9A, 0x613063F2},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         0x11111111,
         0x11111111,
         0x61F9C380,
         0x2281B096},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps one key's schedule out of the next. Encrypt overwrites
        // its arguments, so it gets copies of the halves.
        Blowfish b;
        b.SetKey(c.key, sizeof c.key);
        uint32_t l = c.left, r = c.right;
        b.Encrypt(l, r);
        EXPECT_EQ(l, c.wantLeft);
        EXPECT_EQ(r, c.wantRight);
    }
}

}  // namespace
}  // namespace tolvan
