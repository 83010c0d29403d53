// The lists and flags the main window owns for the whole run, in one Qt-free object.
// Windows take it (or the part they edit) instead of reaching into the main window.
#pragma once

#include <string>
#include <vector>

#include "calc/calc_record.h"

namespace tolvan {

struct ProgramState {
    CalcHistory calcHistory;
    // The lines of URL_STOCK while the chooser is filled, then those of URL_FEE.
    std::vector<std::string> brokerList;

    bool simpleViewMode = false;
    bool firstAlertPending = true;
    bool targetHit = false;
    bool exiting = false;
    // The date part of the server clock: local time until the server has answered.
    double storedDate = 0;
};

}  // namespace tolvan
