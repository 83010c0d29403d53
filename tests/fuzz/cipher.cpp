// Protected lines: unprotecting any stored text fails cleanly or gives a text that
// protects back to itself.
#include <string>

#include "base/cipher.h"
#include "fuzz_check.h"

using namespace tolvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Bytes(data, size);
    std::string plain;
    try {
        plain = Unprotect(text);
    } catch (const CipherError&) {
        FUZZ_CHECK(UnprotectOrEmpty(text).empty());
        // Any text protects and reads back, the fuzzed bytes as plain text too.
        FUZZ_CHECK(Unprotect(Protect(text)) == text);
        return 0;
    }
    FUZZ_CHECK(UnprotectOrEmpty(text) == plain);
    FUZZ_CHECK(Unprotect(Protect(plain)) == plain);
    return 0;
}
