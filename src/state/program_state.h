// The lists and flags the main window owns for the whole run, in one Qt-free object.
// Windows take it (or the part they edit) instead of reaching into the main window.
#pragma once

#include <string>
#include <vector>

#include "calc/calc_record.h"
#include "diary/trade_store.h"

namespace tolvan {

struct ProgramState {
    CalcHistory calcHistory;
    // The lines of URL_STOCK while the chooser is filled, then those of URL_FEE.
    std::vector<std::string> brokerList;
    // WatchList, TradeBook and TradeView.
    TradeStore tradeStore;
    // The last target alert of the polling: the same one is not repeated in a row.
    std::string lastPriceAlert;
    // Today's alarm items "moment=entry id", filled by the schedule.
    std::vector<std::string> dayAlarmList;
    // AlertedCompanies: the companies whose filing was announced in this run (no case).
    std::vector<std::string> alertedCompanies;

    bool simpleViewMode = false;
    bool firstAlertPending = true;
    bool targetHit = false;
    bool exiting = false;
    // The date part of the server clock: local time until the server has answered.
    double storedDate = 0;
};

}  // namespace tolvan
