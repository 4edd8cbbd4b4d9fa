// Events of class 'misc' between this process and the dictionary look-up server, addressed by
// process serial number.
//
// The server of a process listens on the socket "ostrel-events-<pid>" in the per-user runtime
// folder (platform::runtimeDirectory, private to the user). One connection carries one event:
// class (4 bytes), id (4 bytes), a u32 parameter count, then per parameter its keyword
// (4 bytes), type (4 bytes), u32 length and bytes; the reply is the direct object: type
// 'long' (4 bytes), u32 length 4 and the i32 value. Four-character codes go first character
// first; numbers in host order (both ends run on this machine).
#pragma once

#include "framework/services/QkcTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ejdict {

struct LookupEvent {
    OSType eventClass = 0;
    OSType eventId = 0;
    struct Param {
        OSType type;
        std::string bytes;
    };
    std::map<OSType, Param> params;

    void putText(OSType keyword, const std::string& bytes);
    void putLong(OSType keyword, std::int32_t value);
    std::optional<std::string> text(OSType keyword) const;
    std::optional<std::int32_t> longValue(OSType keyword) const;
};

std::string lookupEventSocket(int pid);

// Sends the event and waits for the reply without a time limit. kQkcNoErr with the reply's
// value; kQkcProcessNotFound when nobody listens for that process (after waiting up to
// `connectWait` milliseconds for it to start listening); kQkcIOErr when the exchange breaks.
// A reply without a value leaves `reply` empty.
OSStatus sendLookupEvent(const ProcessSerialNumber& psn, const LookupEvent& event, std::optional<std::int32_t>& reply,
                         int connectWait = 5000);

// The server's end.
class LookupEventListener {
public:
    LookupEventListener() = default;
    LookupEventListener(const LookupEventListener&) = delete;
    LookupEventListener& operator=(const LookupEventListener&) = delete;
    ~LookupEventListener();

    bool listen();
    // Waits up to `timeoutMs` for the next event: its connection (to reply on), -1 for a broken
    // request, -2 when none came.
    int next(LookupEvent& event, int timeoutMs);
    static void reply(int connection, std::int32_t value);

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace ejdict
