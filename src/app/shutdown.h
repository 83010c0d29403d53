// The end of the program from outside: powering the machine off when the session ends
// (the program's forced shutdown), and the stop signals (SIGTERM, SIGHUP).
#pragma once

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

// Catches SIGTERM and SIGHUP from here on: the handler only writes the signal's number
// into a pipe that the waiter below reads. Called first thing in main. The signals are
// not blocked, because a blocked mask would be inherited by every program the user
// starts from here and they could then not be stopped.
void CatchStopSignals();

// One thread that waits for the caught stop signals and hands each one to the UI
// thread. Signals that came before Start wait in the pipe and are handed over then.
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
};

}  // namespace tolvan
