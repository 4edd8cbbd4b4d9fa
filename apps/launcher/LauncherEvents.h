// The events other programs send the launcher, class 'misc': 'zmME' (text to look up or
// translate, Shift-JIS), 'zmFI' (the name of a file in the framework's cache folder holding
// such text), 'zmNV' and 'zSIG' (text for the assistant window). None is answered with more
// than an empty reply.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <QString>

#include <functional>

namespace messaging {
class EventPort;
}
class ZMAppController;

// What the assistant window does with text from 'zmNV' and 'zSIG'; by default the controller's
// assistant shows it. Class 'GURL' id 'GURL' carries the browser extension's requests.
using ZMAssistantText = std::function<void(const QString& text)>;

void installLauncherEvents(messaging::EventPort& port, ZMAppController& controller, ZMAssistantText assistant = {});
void removeLauncherEvents(messaging::EventPort& port);

// The events "--url" and "--service" hand to the running launcher: 'GURL'/'GURL' with the
// address, and 'misc'/'zmSV' with the Services text (UTF-8).
messaging::AppleEvent launcherURLEvent(const QString& url);
messaging::AppleEvent launcherServiceEvent(const QString& text);

// The text an event carries in its first parameter (the direct object), Shift-JIS unless the
// descriptor says otherwise; a null string when it has none.
QString launcherEventText(const messaging::AppleEvent& event);
