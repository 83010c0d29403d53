// tolvan-sandbox [--port N] [--seed N] [--exit-with-parent]
// Serves, on 127.0.0.1 only, every outside web endpoint the program talks to. The first
// line on standard output tells the address once the port is bound.
#include <httplib.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "endpoints.h"
#include "sandbox.h"

namespace {

void Usage() {
    std::fprintf(stderr, "usage: tolvan-sandbox [--port N] [--seed N] [--exit-with-parent]\n");
}

bool ReadNumber(const char* text, unsigned long long max, unsigned long long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && text[0] != '-' && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long port = 0;
    unsigned long long seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--exit-with-parent") {
            // A test that dies must not leave its service holding the test's pipes.
            pid_t parent = getppid();
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) return 0;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = false;
        if (arg == "--port") {
            ok = ReadNumber(value, 65535, port);
        } else if (arg == "--seed") {
            ok = ReadNumber(value, ~0ull, seed);
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        }
        if (!ok) {
            Usage();
            return 2;
        }
        ++i;
    }

    // Signals go to one waiting thread, so stopping is ordinary code, not a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    sandbox::Sandbox sandbox(seed);
    sandbox::RegisterClock(sandbox);
    sandbox::RegisterDirectory(sandbox);
    sandbox::RegisterQuotes(sandbox);
    sandbox::RegisterBrokers(sandbox);
    sandbox::RegisterPages(sandbox);
    sandbox::RegisterControl(sandbox);
    sandbox::RegisterSchedule(sandbox);
    sandbox::RegisterMessaging(sandbox);
    sandbox::RegisterRowLinks(sandbox);
    sandbox::RegisterDisclosures(sandbox);
    sandbox::RegisterVideos(sandbox);
    sandbox::RegisterConverters(sandbox);

    httplib::Server server;
    sandbox.Attach(server);

    int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                          : (server.bind_to_port("127.0.0.1", static_cast<int>(port))
                                 ? static_cast<int>(port)
                                 : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "tolvan-sandbox: cannot listen on 127.0.0.1:%llu\n", port);
        return 1;
    }

    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        sandbox.Stop();
        server.stop();
    });

    std::printf("listening http://127.0.0.1:%d\n", bound);
    std::fflush(stdout);

    bool ok = server.listen_after_bind();
    // Wake the stopper when the server ended on its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}
