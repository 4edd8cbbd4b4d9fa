// The events other applications send the suite manager.
#pragma once

namespace messaging {
class EventPort;
}

namespace manager {

class AppController;

// 'misc'/'opTS': the direct object names the sending application; the style pane shows its
// segment, or the office pane comes up. Nothing goes into the reply.
void installManagerEvents(messaging::EventPort& port, AppController& controller);
// Before the controller goes.
void removeManagerEvents(messaging::EventPort& port);

}  // namespace manager
