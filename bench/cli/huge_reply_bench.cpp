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

namespace {

constexpr std::size_t kReplyBytes = std::size_t(1) << 30;

// One connection: a 200 reply of kReplyBytes, sent until the client hangs up.
class HugeReplyServer {
public:
    explicit HugeReplyServer(bool declareLength) : declare_(declareLength) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HugeReplyServer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::size_t Sent() const { return sent_; }

private:
    void Serve() {
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        char request[4096];
        (void)::recv(c, request, sizeof request, 0);
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (declare_) head += "Content-Length: " + std::to_string(kReplyBytes) + "\r\n";
        head += "\r\n";
        ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
        // Lines of the directory's form, so an uncapped client has real work to do.
        std::string chunk;
        while (chunk.size() < 65536) chunk += "005930=0|Samsung Electronics\r\n";
        while (sent_ < kReplyBytes) {
            std::size_t n = std::min(chunk.size(), kReplyBytes - sent_);
            ssize_t w = ::send(c, chunk.data(), n, MSG_NOSIGNAL);
            if (w <= 0) break;
            sent_ += static_cast<std::size_t>(w);
        }
        ::close(c);
    }
    bool declare_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

void RunCodes(benchmark::State& state, bool declareLength, long long maxBytes) {
    for (auto _ : state) {
        HugeReplyServer server(declareLength);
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
