// The system beep with which the panels answer a failed user action. The panels' logic has no
// sound of its own: the views library installs the platform's beep, and until then (or in a
// process without widgets) a beep is only counted.
#pragma once

#include <functional>

void panelBeep();
// Replaces what a beep does; an empty function makes beeps silent again.
void setPanelBeep(std::function<void()> beep);
// Beeps since the start of the process.
int panelBeepCount();
