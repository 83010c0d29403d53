// What every fuzz target shares: a failed invariant aborts, so libFuzzer keeps the input.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"

#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace tolvan::fuzz {

// A read trims the blanks (control bytes too) at the end of a line, so a written line
// whose last text was cut just after a blank reads back without them: that is the one
// difference a line written and read again may show.
inline bool ReadsBackAs(const std::string& reread, const std::string& written) {
    return reread == TrimRight(written);
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of its own for the readers that only take files: under $TMPDIR (scripts/fuzz
// points it at a folder in memory and removes it), else /dev/shm. Ends with '/'.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string templ = base + "/tolvan-fuzz-XXXXXX";
        if (!mkdtemp(templ.data())) std::abort();
        return templ + "/";
    }();
    return folder;
}

inline void WriteScratchFile(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
}

}  // namespace tolvan::fuzz
