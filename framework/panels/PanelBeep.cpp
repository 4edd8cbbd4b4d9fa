/*
 * Counts beeps and passes each to the installed function; without one, only the count goes up.
 */
#include "framework/panels/PanelBeep.h"

namespace {
std::function<void()>& beepFunction() {
    static std::function<void()> beep;
    return beep;
}
int beeps = 0;
}  // namespace

void panelBeep() {
    ++beeps;
    if (beepFunction()) beepFunction()();
}

void setPanelBeep(std::function<void()> beep) { beepFunction() = std::move(beep); }

int panelBeepCount() { return beeps; }
