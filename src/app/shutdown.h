// Powering the machine off when the session ends (the program's forced shutdown).
#pragma once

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

}  // namespace tolvan
