// SHA-1 and Blowfish, the published algorithms the stored-text cipher is made of: the
// program's own, so the start links no cryptography library for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvan {

std::array<unsigned char, 20> Sha1(const void* data, std::size_t size);

class Blowfish {
public:
    // Keys of 1 to 72 bytes; a shorter key is repeated over the 18 subkeys.
    void SetKey(const unsigned char* key, std::size_t size);
    // One 64-bit block as its two 32-bit halves, left first.
    void Encrypt(uint32_t& left, uint32_t& right) const;

private:
    uint32_t F(uint32_t x) const {
        return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) +
               s_[3][x & 0xFF];
    }

    uint32_t p_[18];
    uint32_t s_[4][256];
};

}  // namespace tolvan
