// `tolvan-cli codes` against a 1 GiB code directory, with and without a declared
// length, and once with the cap raised past it for comparison. Reports the child's
// peak resident memory (ru_maxrss), its exit code and how much the server got out.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "endless_server.h"

namespace {

constexpr std::size_t kReplyBytes = std::size_t(1) << 30;

// Lines of the directory's form, so an uncapped client has real work to do.
std::string DirectoryChunk() {
    std::string chunk;
    while (chunk.size() < 65536) chunk += "005930=0|Samsung Electronics\r\n";
    return chunk;
}

void RunCodes(benchmark::State& state, bool declareLength, long long maxBytes) {
    for (auto _ : state) {
        tolvan::test::EndlessServer server(kReplyBytes, declareLength, DirectoryChunk());
        std::string home =
            (std::filesystem::temp_directory_path() / "tolvan-bench-XXXXXX").string();
        if (!::mkdtemp(home.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        {
            std::ofstream ini(home + "/install.ini");
            ini << "[Install]\r\nserviceHost=" << server.Host() << "\r\nhttpTimeout=120\r\n";
            if (maxBytes > 0) ini << "httpMaxBytes=" << maxBytes << "\r\n";
        }
        pid_t pid = ::fork();
        if (pid == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(TOLVAN_CLI_EXE, TOLVAN_CLI_EXE, "--home", home.c_str(), "codes", nullptr);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["exit_code"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        state.counters["server_sent_MB"] = static_cast<double>(server.Sent()) / (1 << 20);
        std::filesystem::remove_all(home);
    }
}

void BM_CodesDeclared1GiB(benchmark::State& state) {
    RunCodes(state, true, 0);
}
void BM_CodesStreamed1GiB(benchmark::State& state) {
    RunCodes(state, false, 0);
}
// The cap raised past the reply: what the reply costs without it.
void BM_CodesStreamed1GiBUncapped(benchmark::State& state) {
    RunCodes(state, false, 4LL << 30);
}

BENCHMARK(BM_CodesDeclared1GiB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodesStreamed1GiB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodesStreamed1GiBUncapped)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
