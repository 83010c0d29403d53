#pragma once

#include "calc/calc_record.h"

class QWidget;

namespace tolvan {

class FeePageHost;

// The modal history window over a copy of `history`; true when it saved.
bool ShowHistoryWindow(QWidget* owner, CalcHistory& history, FeePageHost* host);

}  // namespace tolvan
