// The translation server's requests: class 'misc', ids 'svBA' ... 'svJS', each handled by the
// controller's method of the same two last letters.
#pragma once

#include "platform/messaging/AppleEvent.h"

namespace messaging {
class EventPort;
}
class TSAppController;

inline constexpr messaging::FourCC kRezovarevEventClass = messaging::fourCC("misc");

// Sets the 24 handlers on the port; they call the controller, which must outlive the port's use.
void registerRezovarevEvents(messaging::EventPort& port, TSAppController& controller);
void unregisterRezovarevEvents(messaging::EventPort& port);
