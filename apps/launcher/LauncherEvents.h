// The events other programs send the launcher, class 'misc': 'zmME' (text to look up or
// translate, Shift-JIS), 'zmFI' (the name of a file in the framework's cache folder holding
// such text), 'zmNV' and 'zSIG' (text for the assistant window). None is answered with more
// than an empty reply.
#pragma once

#include <QString>

#include <functional>

namespace messaging {
class EventPort;
struct AppleEvent;
}
class ZMAppController;

// What the assistant window does with text from 'zmNV' and 'zSIG'; until the assistant is
// there, such text is dropped (the request file of 'zSIG' is still removed).
using ZMAssistantText = std::function<void(const QString& text)>;

void installLauncherEvents(messaging::EventPort& port, ZMAppController& controller, ZMAssistantText assistant = {});
void removeLauncherEvents(messaging::EventPort& port);

// The text an event carries in its first parameter (the direct object), Shift-JIS unless the
// descriptor says otherwise; a null string when it has none.
QString launcherEventText(const messaging::AppleEvent& event);
