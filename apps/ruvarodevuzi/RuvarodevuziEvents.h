// The events other applications send the editor: 'misc'/'zeTS' (translate the text of a file
// in the cache folder in a new document) and 'misc'/'zTMA' (open a template in a new document).
#pragma once

namespace messaging {
class EventPort;
}

class ZEAppController;

void installRuvarodevuziEvents(messaging::EventPort& port, ZEAppController& controller);
void removeRuvarodevuziEvents(messaging::EventPort& port);
