// The end of the program from outside: powering the machine off when the session ends
// (the program's forced shutdown), and the stop signals (SIGTERM, SIGHUP).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tolvan {

class ShutdownService {
public:
    virtual ~ShutdownService() = default;
    // Asks the system to power off at once; false when it refused or cannot be reached.
    virtual bool PowerOff() = 0;
};

// logind's Manager.PowerOff over the system bus, without asking the user (inhibitors
// that other programs hold are still honoured by logind).
class LogindShutdown : public ShutdownService {
public:
    bool PowerOff() override;
};

// Blocks SIGTERM and SIGHUP in the calling thread. Called first thing in main, before
// any other thread starts, so that every thread inherits the mask and only the waiter
// below ever takes them (a signal handler could do next to nothing safely).
void BlockStopSignals();

// One thread that waits for the blocked stop signals and hands each one to the UI
// thread. Signals that came before Start stay pending and are handed over then.
class StopSignalWaiter {
public:
    StopSignalWaiter() = default;
    ~StopSignalWaiter();
    StopSignalWaiter(const StopSignalWaiter&) = delete;
    StopSignalWaiter& operator=(const StopSignalWaiter&) = delete;

    // `onSignal` runs on the UI thread (posted to the application object), once per signal.
    void Start(std::function<void(int signal)> onSignal);

private:
    std::thread thread_;
    std::atomic<bool> ending_{false};
};

}  // namespace tolvan
