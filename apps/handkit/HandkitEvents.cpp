/*
 * Links the event port to the shell: the handler reads the request through the shared messenger
 * and hands receiver and text to routeRequest().
 */
#include "apps/handkit/HandkitEvents.h"

#include "apps/handkit/core/AppController.h"

#include "framework/services/ZelkoCommunication.h"
#include "platform/messaging/EventPort.h"

namespace handkit {

void installHandkitEvents(messaging::EventPort& port, AppController& controller) {
    port.setHandler(kZelkoEventClass, kZelkoSignalEvent, [&controller](const messaging::AppleEvent&, messaging::AppleEvent&) {
        if (!gZelkoCommunication)
            return;
        // An unreadable request routes nothing, yet still reaches the deletion below.
        if (gZelkoCommunication->loadPlist())
            controller.routeRequest(gZelkoCommunication->reciever(), gZelkoCommunication->param());
        gZelkoCommunication->deletePlist();
    });
}

void removeHandkitEvents(messaging::EventPort& port) { port.removeHandler(kZelkoEventClass, kZelkoSignalEvent); }

}  // namespace handkit
