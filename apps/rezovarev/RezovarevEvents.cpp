/*
 * Connects the translation server's request ids to the controller's methods through one static
 * table. Registering walks the table and gives the port a closure per id, which calls the paired
 * method with the event and its reply. Unregistering walks the same table, so a pair added there
 * is both set and removed. The closures keep only a reference to the controller, so they have to
 * be removed before it is destroyed if the port lives on.
 */
#include "apps/rezovarev/RezovarevEvents.h"

#include "apps/rezovarev/core/TSAppController.h"

#include "platform/messaging/EventPort.h"

#include <utility>

using messaging::AppleEvent;
using messaging::fourCC;

namespace {

using Handler = void (TSAppController::*)(const AppleEvent&, AppleEvent&);

// An id's last two letters match its method's, so 'svBA' runs handleAppleEventsBA. Ids must stay
// unique, since each is registered under the same event class.
const std::pair<messaging::FourCC, Handler> kHandlers[] = {
    {fourCC("svBA"), &TSAppController::handleAppleEventsBA}, {fourCC("svBE"), &TSAppController::handleAppleEventsBE},
    {fourCC("svBJ"), &TSAppController::handleAppleEventsBJ}, {fourCC("svUA"), &TSAppController::handleAppleEventsUA},
    {fourCC("svUE"), &TSAppController::handleAppleEventsUE}, {fourCC("svUJ"), &TSAppController::handleAppleEventsUJ},
    {fourCC("svCA"), &TSAppController::handleAppleEventsCA}, {fourCC("svCE"), &TSAppController::handleAppleEventsCE},
    {fourCC("svCJ"), &TSAppController::handleAppleEventsCJ}, {fourCC("svOS"), &TSAppController::handleAppleEventsOS},
    {fourCC("svOE"), &TSAppController::handleAppleEventsOE}, {fourCC("svOT"), &TSAppController::handleAppleEventsOT},
    {fourCC("svET"), &TSAppController::handleAppleEventsET}, {fourCC("svBS"), &TSAppController::handleAppleEventsBS},
    {fourCC("svLK"), &TSAppController::handleAppleEventsLK}, {fourCC("svRL"), &TSAppController::handleAppleEventsRL},
    {fourCC("svOB"), &TSAppController::handleAppleEventsOB}, {fourCC("svOL"), &TSAppController::handleAppleEventsOL},
    {fourCC("svOR"), &TSAppController::handleAppleEventsOR}, {fourCC("svTA"), &TSAppController::handleAppleEventsTA},
    {fourCC("svTE"), &TSAppController::handleAppleEventsTE}, {fourCC("svTJ"), &TSAppController::handleAppleEventsTJ},
    {fourCC("svQT"), &TSAppController::handleAppleEventsQT}, {fourCC("svJS"), &TSAppController::handleAppleEventsJS},
};

}  // namespace

void registerRezovarevEvents(messaging::EventPort& port, TSAppController& controller) {
    // The member pointer is copied into the closure, while the controller is captured by
    // reference.
    for (const auto& [id, handler] : kHandlers)
        port.setHandler(kRezovarevEventClass, id,
                        [&controller, handler](const AppleEvent& event, AppleEvent& reply) {
                            (controller.*handler)(event, reply);
                        });
}

void unregisterRezovarevEvents(messaging::EventPort& port) {
    for (const auto& [id, handler] : kHandlers) port.removeHandler(kRezovarevEventClass, id);
}
