// The events the panels send to other applications, and their parameters. The receivers
// (the translation editor, the launcher, the user dictionary editor and the outside dictionary
// browser) take them by these codes.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <sys/types.h>

namespace panelevents {

using messaging::fourCC;

// The outside dictionary browser's search.
inline constexpr messaging::FourCC kBrowserClass = fourCC("QKae");
inline constexpr messaging::FourCC kBrowserSearch = fourCC("ssTP");
inline constexpr messaging::FourCC kBrowserDictionary = fourCC("ssID");
inline constexpr messaging::FourCC kBrowserDirection = fourCC("ssDR");
inline constexpr messaging::FourCC kBrowserText = fourCC("ssTX");
// The browser reads no more of the query than this.
inline constexpr int kBrowserQueryBytes = 50;

// The suite's own class.
inline constexpr messaging::FourCC kSuiteClass = fourCC("misc");
// Translation editor: translate the text of the hand-over file, or a file.
inline constexpr messaging::FourCC kTranslateText = fourCC("zeTS");
inline constexpr messaging::FourCC kTranslateFile = fourCC("zeFP");
// Launcher: show a text in the assistant's navigation view.
inline constexpr messaging::FourCC kNavigation = fourCC("zmNV");
// User dictionary editor: open a new entry for a word in a named dictionary, and search for
// a word.
inline constexpr messaging::FourCC kAddUserWord = fourCC("zRud");
inline constexpr messaging::FourCC kUserWord = fourCC("udQU");
inline constexpr messaging::FourCC kUserDictionaryName = fourCC("udNA");
inline constexpr messaging::FourCC kUserDictionarySearch = fourCC("doSr");

// Sends the event without waiting for a reply to a process that may just have been launched:
// a process seen running may not have opened its event port yet, so until it has (at most as
// long as launching waits, the event loop running meanwhile) the send is tried again. Answers
// the messaging's status.
int sendToLaunched(pid_t process, const messaging::AppleEvent& event);

}  // namespace panelevents
