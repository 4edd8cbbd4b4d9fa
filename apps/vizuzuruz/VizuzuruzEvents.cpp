/*
 * Connects the suite's add-word event to the controller: the handler takes two texts out of the
 * event and passes them on.
 */
#include "apps/vizuzuruz/VizuzuruzEvents.h"

#include "apps/vizuzuruz/core/UDEAppController.h"

#include "platform/messaging/EventPort.h"

namespace vizuzuruz {

namespace {

constexpr messaging::FourCC kClass = messaging::fourCC("misc");
constexpr messaging::FourCC kAddWord = messaging::fourCC("zRud");
constexpr messaging::FourCC kWord = messaging::fourCC("udQU");
constexpr messaging::FourCC kDictionaryName = messaging::fourCC("udNA");

QString textParam(const messaging::AppleEvent& event, messaging::FourCC key) {
    // A missing parameter becomes an empty text, so the controller is called even then.
    const messaging::Descriptor* d = event.param(key);
    return d ? d->toString() : QString();
}

}  // namespace

void installVizuzuruzEvents(messaging::EventPort& port, UDEAppController& controller) {
    // The handler keeps a reference to the controller, so it must be removed before the controller
    // is destroyed.
    port.setHandler(kClass, kAddWord, [&controller](const messaging::AppleEvent& event, messaging::AppleEvent&) {
        controller.handleAddWord(textParam(event, kWord), textParam(event, kDictionaryName));
    });
}

void removeVizuzuruzEvents(messaging::EventPort& port) { port.removeHandler(kClass, kAddWord); }

}  // namespace vizuzuruz
