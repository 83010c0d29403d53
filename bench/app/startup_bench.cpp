// Process start to the main window's first painting: tolvan against a bare Qt Widgets
// program, side by side with the same environment. It starts its own Xvfb with -noreset:
// a server that resets when its last client leaves makes the first program to connect
// after each run wait the reset out, which flattens every figure. With
// TOLVAN_BENCH_DISPLAY=1 it uses $DISPLAY as it is instead.
//   <build>/bin/app_startup_bench
// Both programs print "shown" at their first paint (tolvan with TOLVAN_TRACE=1).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

std::map<std::string, std::vector<double>> samples;  // milliseconds per program
std::string home;
std::string stalledHome;  // install.ini points the service host at a port that never answers

// Starts the program, waits for its "shown" line, ends it; the time in seconds or -1.
double TimeToShown(const std::vector<std::string>& command) {
    int out[2];
    if (pipe(out) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    char buffer[256];
    double seconds = -1;
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, size_t(n));
        if (seen.find("shown\n") != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    return seconds;
}

void Run(benchmark::State& state, const std::string& name, std::vector<std::string> command) {
    for (auto _ : state) {
        double s = TimeToShown(command);
        if (s < 0) {
            state.SkipWithError("the program ended before showing its window");
            return;
        }
        state.SetIterationTime(s);
        samples[name].push_back(s * 1000);
    }
}

void BM_BareWindow(benchmark::State& state) {
    Run(state, "bare", {TOLVAN_BARE_BIN});
}

void BM_BareWindowWebEngineLinked(benchmark::State& state) {
    Run(state, "bare+webengine", {TOLVAN_BARE_WEBENGINE_BIN});
}

void BM_BareWindowWithText(benchmark::State& state) {
    Run(state, "bare+text", {TOLVAN_BARE_TEXT_BIN});
}

void BM_TolvanMainWindow(benchmark::State& state) {
    Run(state, "tolvan", {TOLVAN_BIN, "--home", home});
}

void BM_TolvanStalledService(benchmark::State& state) {
    Run(state, "tolvan-stalled", {TOLVAN_BIN, "--home", stalledHome});
}

// A listening socket whose connections are taken by the kernel and never answered.
int StalledPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0)
        return -1;
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

BENCHMARK(BM_BareWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindowWebEngineLinked)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindowWithText)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TolvanMainWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TolvanStalledService)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Starts Xvfb -noreset on a free display and points DISPLAY at it; its pid, or -1.
pid_t StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
               "0", "1280x800x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid < 0 || number.empty()) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return pid;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    pid_t xvfb = -1;
    const char* own = std::getenv("TOLVAN_BENCH_DISPLAY");
    if (!(own && std::string(own) == "1")) {
        xvfb = StartXvfb();
        if (xvfb < 0) {
            std::fprintf(stderr,
                         "startup_bench starts Xvfb -noreset and could not (is xvfb "
                         "installed?); TOLVAN_BENCH_DISPLAY=1 uses $DISPLAY instead\n");
            return 1;
        }
        std::printf("on its own Xvfb -noreset, display %s\n", std::getenv("DISPLAY"));
    } else if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "TOLVAN_BENCH_DISPLAY=1 and no display is set\n");
        return 1;
    }
    char folder[] = "/tmp/tolvan-startup-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    home = folder;
    char stalled[] = "/tmp/tolvan-startup-stalled-XXXXXX";
    if (!mkdtemp(stalled)) return 1;
    stalledHome = stalled;
    int port = StalledPort();
    if (port < 0) return 1;
    std::string ini = "[Install]\r\nserviceHost=http://127.0.0.1:" + std::to_string(port) +
                      "\r\nquoteHost=http://127.0.0.1:" + std::to_string(port) + "\r\n";
    if (FILE* f = std::fopen((stalledHome + "/install.ini").c_str(), "wb")) {
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
    setenv("TOLVAN_TRACE", "1", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!samples["bare"].empty() && !samples["tolvan"].empty()) {
        double bare = Median(samples["bare"]), tolvan = Median(samples["tolvan"]);
        std::printf(
            "median start to shown: bare %.1f ms, tolvan %.1f ms, ratio %.2f "
            "(target at most 1.5), %zu runs each\n",
            bare, tolvan, tolvan / bare, samples["tolvan"].size());
        if (!samples["bare+text"].empty()) {
            double text = Median(samples["bare+text"]);
            std::printf(
                "bare drawing one line of Korean text: %.1f ms, ratio %.2f; tolvan "
                "against it: %.2f (target at most 1.3)\n",
                text, text / bare, tolvan / text);
        }
        if (!samples["tolvan-stalled"].empty()) {
            double stalledMs = Median(samples["tolvan-stalled"]);
            std::printf(
                "tolvan with a service that accepts and never answers: %.1f ms, %.2f times "
                "its normal start (target at most 1.2)\n",
                stalledMs, stalledMs / tolvan);
        }
        if (!samples["bare+webengine"].empty()) {
            double linked = Median(samples["bare+webengine"]);
            std::printf(
                "bare with the web engine only linked: %.1f ms, ratio %.2f; tolvan "
                "against it: %.2f\n",
                linked, linked / bare, tolvan / linked);
        }
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    std::string cleanup = "rm -rf '" + home + "' '" + stalledHome + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
