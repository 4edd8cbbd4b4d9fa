// The events other applications send Handkit.
#pragma once

namespace messaging {
class EventPort;
}

namespace handkit {

class AppController;

// 'misc'/'zSIG': the request file names the converter ("CVT") or the world clock ("WCL") and
// the text; the tool is shown and given the text; the file is always deleted.
void installHandkitEvents(messaging::EventPort& port, AppController& controller);
// Before the controller goes.
void removeHandkitEvents(messaging::EventPort& port);

}  // namespace handkit
