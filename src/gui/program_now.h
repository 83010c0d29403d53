// "Now" for the windows: the service host's clock as last read by the main window's clock
// tick, the program's clock object until it has answered (and in tests).
#pragma once

#include <functional>

namespace tolvan {

double ProgramNow();
// The main window installs its server clock here; an empty function restores the clock
// object.
void SetProgramNow(std::function<double()> now);

}  // namespace tolvan
