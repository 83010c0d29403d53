/*
 * Gives the current time from an installed function if there is one, otherwise from the program's
 * clock object.
 */
#include "gui/program_now.h"

#include "base/clock.h"

namespace tolvan {

namespace {

std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}

}  // namespace

double ProgramNow() {
    return Source() ? Source()() : AppClock().Now();
}

void SetProgramNow(std::function<double()> now) {
    Source() = std::move(now);
}

}  // namespace tolvan
