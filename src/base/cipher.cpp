#include "cipher.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/sha.h>

#include <cstdint>

#include "install.h"

namespace tolvan {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kFormatError = "Base64: Incorrect string format";

// Sets every byte to 255 in a way the compiler cannot drop as a dead store.
void Wipe(void* p, std::size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0xFF;
}

// CFB-8 over Blowfish, keyed from the passphrase's SHA-1, state wiped on destruction.
// The register is kept as one 64-bit number: byte 0 of the block is its top byte, as
// Blowfish reads a block as two big-endian halves.
class Cfb8 {
public:
    explicit Cfb8(std::string_view passphrase) {
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(), digest);
        BF_set_key(&key_, SHA_DIGEST_LENGTH, digest);
        Wipe(digest, sizeof digest);
        reg_ = Encrypt(~uint64_t{0});
    }
    ~Cfb8() {
        Wipe(&key_, sizeof key_);
        Wipe(&reg_, sizeof reg_);
    }
    Cfb8(const Cfb8&) = delete;
    Cfb8& operator=(const Cfb8&) = delete;

    unsigned char Encipher(unsigned char p) {
        unsigned char c = p ^ KeyByte();
        reg_ = (reg_ << 8) | c;
        return c;
    }
    unsigned char Decipher(unsigned char c) {
        unsigned char p = c ^ KeyByte();
        reg_ = (reg_ << 8) | c;
        return p;
    }

private:
    uint64_t Encrypt(uint64_t block) {
        BF_LONG data[2] = {static_cast<BF_LONG>(block >> 32), static_cast<BF_LONG>(block)};
        BF_encrypt(data, &key_);
        return (uint64_t{data[0]} << 32) | data[1];
    }
    unsigned char KeyByte() { return static_cast<unsigned char>(Encrypt(reg_) >> 56); }

    BF_KEY key_;
    uint64_t reg_ = 0;
};

std::string Base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t(at(i)) << 16) | (uint32_t(at(i + 1)) << 8) | at(i + 2);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t v = uint32_t(at(i)) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint32_t(at(i)) << 16) | (uint32_t(at(i + 1)) << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Characters outside the alphabet (and "/") read as 63; stored data rely on this.
unsigned SixBits(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0' + 52);
    if (c == '+') return 62;
    return 63;
}

std::string Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CipherError(kFormatError);
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = (SixBits(text[i]) << 18) | (SixBits(text[i + 1]) << 12) |
                     (SixBits(text[i + 2]) << 6) | SixBits(text[i + 3]);
        std::size_t count = 3;
        if (i + 4 == text.size()) {
            if (text[i + 2] == '=')
                count = 1;
            else if (text[i + 3] == '=')
                count = 2;
        }
        out += static_cast<char>(v >> 16);
        if (count > 1) out += static_cast<char>((v >> 8) & 0xFF);
        if (count > 2) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

}  // namespace

std::string Protect(std::string_view plain, std::string_view passphrase) {
    Cfb8 cfb(passphrase);
    std::string cipher(plain.size(), '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        cipher[i] = static_cast<char>(cfb.Encipher(static_cast<unsigned char>(plain[i])));
    return Base64Encode(cipher);
}

std::string Unprotect(std::string_view text, std::string_view passphrase) {
    std::string bytes = Base64Decode(text);
    if (bytes.empty()) return bytes;
    Cfb8 cfb(passphrase);
    for (char& b : bytes) b = static_cast<char>(cfb.Decipher(static_cast<unsigned char>(b)));
    return bytes;
}

std::string Protect(std::string_view plain) {
    return Protect(plain, Install().cipherPassphrase);
}

std::string Unprotect(std::string_view text) {
    return Unprotect(text, Install().cipherPassphrase);
}

std::string UnprotectOrEmpty(std::string_view text) {
    try {
        return Unprotect(text);
    } catch (const CipherError&) {
        return {};
    }
}

}  // namespace tolvan
