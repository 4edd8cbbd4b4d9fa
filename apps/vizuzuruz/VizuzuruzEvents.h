// The event other applications of the suite send the dictionary editor.
#pragma once

namespace messaging {
class EventPort;
}

namespace vizuzuruz {

class UDEAppController;

// 'misc'/'zRud': 'udQU' the word and 'udNA' the file name of the dictionary, both Shift-JIS
// text; a new entry of that dictionary is started with the word. No reply is written.
void installVizuzuruzEvents(messaging::EventPort& port, UDEAppController& controller);
void removeVizuzuruzEvents(messaging::EventPort& port);

}  // namespace vizuzuruz
