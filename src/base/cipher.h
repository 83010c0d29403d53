// The stored-text cipher: SHA-1 key, Blowfish CFB-8 from a fixed starting vector, Base64.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvan {

struct CipherError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// With the installation's passphrase (install.ini cipherPassphrase, default "vesqo").
std::string Protect(std::string_view plain);
// Throws CipherError("Base64: Incorrect string format") when the length is not a
// multiple of 4.
std::string Unprotect(std::string_view text);

std::string Protect(std::string_view plain, std::string_view passphrase);
std::string Unprotect(std::string_view text, std::string_view passphrase);

// Unprotect that gives an empty text instead of failing (settings readers).
std::string UnprotectOrEmpty(std::string_view text);

}  // namespace tolvan
