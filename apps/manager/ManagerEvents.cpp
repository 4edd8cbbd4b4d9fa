/*
 * Connects one kind of event on the port with the style pane's controller, which gets the raw
 * bytes of the direct object.
 */
#include "apps/manager/ManagerEvents.h"

#include "apps/manager/core/AppController.h"

#include "platform/messaging/EventPort.h"

namespace manager {

namespace {
constexpr messaging::FourCC kMiscClass = messaging::fourCC("misc");
constexpr messaging::FourCC kOpenStyleEvent = messaging::fourCC("opTS");
}  // namespace

// The handler holds the controller by reference and must be removed before the controller goes. An
// event without a direct object is dropped.
void installManagerEvents(messaging::EventPort& port, AppController& controller) {
    port.setHandler(kMiscClass, kOpenStyleEvent, [&controller](const messaging::AppleEvent& event, messaging::AppleEvent&) {
        const messaging::Descriptor* direct = event.param(messaging::keyDirectObject);
        if (!direct) return;
        controller.handleStyleRequest(direct->bytes());
    });
}

void removeManagerEvents(messaging::EventPort& port) { port.removeHandler(kMiscClass, kOpenStyleEvent); }

}  // namespace manager
