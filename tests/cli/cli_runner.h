// Runs tolvan-cli as a separate process and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace tolvan::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// tolvan-cli --home HOME ARGS... (no --home when `home` is empty). With `stdoutPath`
// standard output goes there instead of into the result.
CliResult RunCli(const std::string& home, const std::vector<std::string>& args,
                 const std::string& stdoutPath = {});
// The same with `input` on standard input.
CliResult RunCliWithInput(const std::string& home, const std::vector<std::string>& args,
                          const std::string& input);

}  // namespace tolvan::test
