/*
 * Passes two kinds of event from the port to the controller, which does the work; the handlers
 * leave the reply untouched. They hold the controller by reference, so the removal has to run
 * before it is destroyed.
 */
#include "apps/ruvarodevuzi/RuvarodevuziEvents.h"

#include "apps/ruvarodevuzi/core/ZEAppController.h"

#include "framework/services/ZelkoCommunication.h"
#include "platform/messaging/EventPort.h"

namespace {
constexpr messaging::FourCC kEventTextToTranslate = messaging::fourCC("zeTS");
constexpr messaging::FourCC kEventTemplate = messaging::fourCC("zTMA");
}  // namespace

void installRuvarodevuziEvents(messaging::EventPort& port, ZEAppController& controller) {
    port.setHandler(kZelkoEventClass, kEventTextToTranslate,
                    [&controller](const messaging::AppleEvent& event, messaging::AppleEvent&) {
                        controller.handleAppleEvent_zeTS(event);
                    });
    port.setHandler(kZelkoEventClass, kEventTemplate,
                    [&controller](const messaging::AppleEvent& event, messaging::AppleEvent&) {
                        controller.handleAppleEvent_zeTMA(event);
                    });
}

// Uses the same class and ID pairs as the installation, so the two lists have to change together.
void removeRuvarodevuziEvents(messaging::EventPort& port) {
    port.removeHandler(kZelkoEventClass, kEventTextToTranslate);
    port.removeHandler(kZelkoEventClass, kEventTemplate);
}
