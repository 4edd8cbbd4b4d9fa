// How every application of the suite starts and ends, without widgets: AppShell uses these,
// and so do faceless programs such as the test peers.
#pragma once

#include "platform/messaging/AppleEvent.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QString>

#include <optional>

namespace messaging {
class EventPort;
}

namespace appkit {

// The quit event other applications (and the suite manager) send: 'aevt'/'quit'.
inline constexpr messaging::FourCC kCoreEventClass = messaging::fourCC("aevt");
inline constexpr messaging::FourCC kQuitEvent = messaging::fourCC("quit");

// The environment variable that sets how an application looks for another it launched:
// "<interval in milliseconds>:<looks>", for example "50:4". Tests shorten the wait with it;
// without it the suite's 3 seconds and 20 looks hold.
inline constexpr const char* kLaunchPollVariable = "ORVANTIDE_LAUNCH_POLL";

// The polling the text gives; nothing when it is malformed (or the numbers are not positive).
std::optional<messaging::LaunchPolling> parseLaunchPolling(const QString& text);
// Applies $ORVANTIDE_LAUNCH_POLL to the process (messaging::setLaunchPolling). A malformed
// value is reported on standard error and leaves the default.
void applyLaunchPollingFromEnvironment();

// SIGTERM and SIGINT end the application's event loop as a quit would, so that it saves what
// it must and leaves the registry. Needs the application object; installed once per process.
void quitOnTerminationSignals();

// Answers the quit event by ending the event loop once the reply is out.
void handleQuitEvent(messaging::EventPort& port);

// Ends the application as the quit event does: what is connected to aboutToQuit runs, the
// defaults are saved. The quit item of an application's menu calls it.
void requestQuit();

// Runs the application's event loop. A quit asked for (by a signal or the quit event) while an
// earlier loop ran, before this one started, ends it as soon as it starts, so that the
// application still saves what it must and ends.
int execUntilQuit();

}  // namespace appkit
