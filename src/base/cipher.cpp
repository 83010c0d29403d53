#include "cipher.h"

#include <cstdint>
#include <memory>
#include <mutex>

#include "block_cipher.h"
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

// The expanded key and the starting vector: they depend on the passphrase alone, so
// they are worked out once per passphrase (the key schedule is about 520 block
// encryptions, most of a short line's cost) and shared read-only between threads.
class CipherKey {
public:
    explicit CipherKey(std::string_view passphrase) : passphrase_(passphrase) {
        std::array<unsigned char, 20> digest = Sha1(passphrase.data(), passphrase.size());
        key_.SetKey(digest.data(), digest.size());
        Wipe(digest.data(), digest.size());
        start_ = Encrypt(~uint64_t{0});
    }
    ~CipherKey() {
        Wipe(&key_, sizeof key_);
        Wipe(&start_, sizeof start_);
    }
    CipherKey(const CipherKey&) = delete;
    CipherKey& operator=(const CipherKey&) = delete;

    const std::string& Passphrase() const { return passphrase_; }
    uint64_t StartingVector() const { return start_; }

    // Blowfish reads a block as two big-endian halves: byte 0 is the top byte here.
    uint64_t Encrypt(uint64_t block) const {
        uint32_t left = static_cast<uint32_t>(block >> 32), right = static_cast<uint32_t>(block);
        key_.Encrypt(left, right);
        return (uint64_t{left} << 32) | right;
    }

private:
    std::string passphrase_;
    Blowfish key_;
    uint64_t start_ = 0;
};

// One passphrase is in use at a time; a call holds its key for as long as it runs, so a
// change of passphrase on another thread never pulls the key from under it.
std::shared_ptr<const CipherKey> KeyFor(std::string_view passphrase) {
    static std::mutex mutex;
    static std::shared_ptr<const CipherKey> current;
    std::lock_guard lock(mutex);
    if (!current || current->Passphrase() != passphrase)
        current = std::make_shared<const CipherKey>(passphrase);
    return current;
}

// CFB-8 from the starting vector; the register is this call's own and wiped at its end.
class Cfb8 {
public:
    explicit Cfb8(std::string_view passphrase)
        : key_(KeyFor(passphrase)), reg_(key_->StartingVector()) {}
    ~Cfb8() { Wipe(&reg_, sizeof reg_); }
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
    unsigned char KeyByte() { return static_cast<unsigned char>(key_->Encrypt(reg_) >> 56); }

    std::shared_ptr<const CipherKey> key_;
    uint64_t reg_;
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
