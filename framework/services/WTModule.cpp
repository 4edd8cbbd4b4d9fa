/*
 * Finds the running browser applet or launches it and waits until it registers, then brings it to
 * the front and sends the address as an Apple event without waiting for a reply.
 */
#include "framework/services/WTModule.h"

#include "framework/services/QkcProcess.h"
#include "framework/services/ZelkoCommunication.h"

#include "platform/messaging/EventPort.h"

bool WTModule::goWebTranslator(const QString& address) {
    auto psn = zelkoRunningApplication(kZelkoBrowserCreator);
    if (!psn) {
        if (!zelkoLaunchApplet(ZELKO_APPLET_SB)) return false;
        // A successful launch gives no process ID; the registration supplies the one the event is
        // sent to.
        const auto launched = messaging::waitForRegistration(kZelkoBrowserCreator, kQkcApplicationType);
        if (!launched) return false;
        psn = ProcessSerialNumber::forPid(launched->pid);
    }
    qkcSetFront(*psn);
    messaging::AppleEvent event{kZelkoEventClass, kZelkoWebAddressEvent, {}};
    // The browser reads Shift-JIS; characters without a form there arrive as '?'.
    event.setParam(messaging::keyDirectObject, messaging::Descriptor::textFromString(address));
    return messaging::sendAppleEvent(psn->pid(), event, messaging::SendMode::NoReply) == messaging::kNoErr;
}
