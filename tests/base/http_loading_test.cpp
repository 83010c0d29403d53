// libcurl is opened on the first request, not at the start, and a machine where it cannot
// be opened gets failed requests that say why. Each case runs in a fresh child process
// (this program re-run), since the library stays loaded once opened.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/http.h"
#include "fixtures.h"

namespace tolvan {
namespace {

bool CurlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libcurl") != std::string::npos;
}

// A bound socket that does not listen: connections to it are refused at once.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    }
    ~RefusingPort() { close(fd_); }
    const std::string& Url() const { return url_; }

private:
    int fd_ = -1;
    std::string url_;
};

// Runs this program again with only `test` and the environment added; its exit status.
int RunChild(const std::string& test, const std::vector<std::string>& env) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        setenv("TOLVAN_HTTP_LOADING_CHILD", "1", 1);
        std::string filter = "--gtest_filter=HttpLoading." + test;
        execl("/proc/self/exe", "child", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool InChild() {
    return getenv("TOLVAN_HTTP_LOADING_CHILD") != nullptr;
}

TEST(HttpLoading, OpenedOnTheFirstRequest) {
    if (!InChild()) {
        EXPECT_EQ(RunChild("OpenedOnTheFirstRequest", {}), 0);
        return;
    }
    EXPECT_FALSE(CurlMapped());
    RefusingPort port;
    // The first requests come from several threads at once: one loading serves them all.
    std::vector<std::thread> threads;
    std::vector<HttpResult> results(4);
    for (auto& r : results) threads.emplace_back([&r, &port] { r = HttpGet(port.Url()); });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(CurlMapped());
    for (const auto& r : results) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.find("libcurl"), std::string::npos) << r.error;  // refused, not unloaded
    }
}

TEST(HttpLoading, MissingLibraryFailsEveryRequest) {
    if (!InChild()) {
        // A file of that name that is no library stands in front of the system's.
        test::TempFolder dir;
        std::ofstream(dir / "libcurl.so.4") << "not a library";
        EXPECT_EQ(RunChild("MissingLibraryFailsEveryRequest", {"LD_LIBRARY_PATH=" + dir.Path()}),
                  0);
        return;
    }
    RefusingPort port;
    HttpResult r = HttpGet(port.Url());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("libcurl could not be loaded"), std::string::npos) << r.error;
    EXPECT_EQ(PostForm(port.Url(), {"id", "x"}, true), "");
    std::vector<std::string> lines{"kept"};
    EXPECT_FALSE(FetchLines(port.Url(), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    EXPECT_FALSE(AskServerClock().has_value());
}

}  // namespace
}  // namespace tolvan
