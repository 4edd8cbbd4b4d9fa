// The test peers: programs that stand in, in tests, for what an application of the suite
// talks to. A test target links orvantide_test_peers, which builds them and finds them:
//
//   orvantide_tests(x_tests LIBS ... orvantide_test_peers)
//
// fakepeer: another application of the suite (source: platform/testing/fakepeer). It
// registers in the process registry under a creator code and a name, answers every event from
// a reply plist, records every event it receives, and ends by itself (after 30 s unless told
// otherwise), on the quit event 'aevt'/'quit' (when the replies do not answer it) or on
// SIGTERM. Settings, the command line first, then the bundle it runs from:
//
//   --creator CODE        CFBundleSignature of Info.plist
//   --name NAME           the bundle's name
//   --replies FILE        resource "FakePeerReplies.plist"
//   --record FILE         Info.plist "FakePeerRecord"          (no record without one)
//   --lifetime MS         Info.plist "FakePeerLifetime"        (default 30000)
//   --register-delay MS   Info.plist "FakePeerRegisterDelay"   (a slow start; default 0)
//
// The reply plist maps "<class>/<id>" (or "*" for any other event) to what to do:
//
//   <key>misc/svJS</key>
//   <dict>
//     <key>Reply</key>       <array><integer>1</integer><string>heart&#13;cardiac&#13;</string></array>
//     <key>Parameters</key>  <dict><key>errn</key><integer>-1</integer></dict>  (more parameters)
//     <key>DelayMs</key>     <integer>500</integer>    (answer late; other events are served meanwhile)
//     <key>NoReply</key>     <true/>                   (never answer while the peer lives)
//     <key>Quit</key>        <true/>                   (end after answering)
//   </dict>
//
// Values follow platform/testing/events/EventValues.h (a string is sent as 'TEXT'). An event
// with no entry is answered with kEventNotHandled. The record is a plist array, rewritten
// after each event, of {"Class", "ID", "Sender" (process id), "Parameters" {code: value}}.
// Delayed and silent replies wait on the event loop: the latest one waited for is answered
// first.
//
// A test starts it directly, or makes it an application that the code under test launches
// by its bundle path (the suite launches an application without arguments):
//
//   QProcess::startDetached(testpeers::fakePeerProgram(), {"--creator", "zUV8", ...});
//   const QString app = testpeers::makeFakePeerApplication(dir.path(), {.name = "Rezovarev",
//                                                          .creator = "zUV8", .replies = r});
//
// fakeengine: textengine, or another engine the suite runs as a child process (source:
// platform/testing/fakeengine). It follows the script named by $FAKEENGINE_SCRIPT; point the
// path plist's engine entry (say "ModulePath"/"PathTEModule") at fakeEngineProgram() and
// write the script with writeFakeEngineScript().
//
// orvantide-send: sends an event from the shell or a test and prints the reply (source:
// platform/testing/orvantide-send; `orvantide-send --help`):
//
//   $ orvantide-send zUV8 misc svJS 心臓
//   [1, "heart\rcardiac\r"]
#pragma once

#include "platform/PropertyList.h"

#include <QString>

#include <vector>

namespace testpeers {

// The built programs.
QString fakePeerProgram();    // ".../FakePeer.app/Contents/MacOS/FakePeer"
QString fakeEngineProgram();
QString sendProgram();        // orvantide-send

struct FakePeerSpec {
    QString name;                   // the bundle is "<name>.app"
    QString creator;                // its signature
    platform::PlistValue replies;   // its reply plist
    QString record;                 // where it records events; none when empty
    int lifetimeMs = 30000;
    int registerDelayMs = 0;
};

// Makes "<folder>/<name>.app" holding the fakepeer program under the name, an Info.plist
// made from the description and the replies as its resource; answers the bundle's path. Throws
// std::exception when it cannot.
QString makeFakePeerApplication(const QString& folder, const FakePeerSpec& spec);

struct FakeEngineScript {
    QString arguments;                        // each run appends its arguments here (a plist array)
    QString processes;                        // each run appends its process id here (a plist array)
    std::vector<platform::PlistValue> chunks; // strings (UTF-8) or data (raw bytes) for standard output
    int chunkDelayMs = 0;                     // pause between chunks
    QString result;                           // plist copied to the path after "-r"
    int exitStatus = 0;
};

// Writes the script to `file`; the engine reads it from $FAKEENGINE_SCRIPT. Throws
// platform::PlistError when it cannot.
void writeFakeEngineScript(const QString& file, const FakeEngineScript& script);

}  // namespace testpeers
