// Calls from the engine back into the program that drives it: the in-memory sink reports
// each finished sentence, the progress object notes its progress.
#pragma once

#include <cstdint>

// Called once per finished sentence, after its translation was written into the sink of the
// facade instance numbered `critical`. Returns 0.
std::uint32_t qkcCOMAppleEventSend(std::uint32_t critical);
void qkcCOMAppleEventSendTotal(std::int32_t total);
void qkcCOMTranslationIdle();
