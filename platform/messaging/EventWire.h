// How an event travels over a local socket. Every message is one frame:
//
//   u32 length of the body, then the body:
//   u32 magic 'OAEV', u8 version, u8 kind (event or reply), u32 transaction, u8 flags,
//   u32 class, u32 id, u32 parameter count, then per parameter u32 key and a value.
//   A value: u32 type; a list carries u32 count and its items, any other type u32 length
//   and its bytes.
//
// All numbers are big-endian. The sender is not in the message: the receiver takes it from
// the connection's peer credentials.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace messaging::wire {

inline constexpr FourCC kMagic = fourCC("OAEV");
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::uint32_t kMaxFrame = 16u << 20;  // far above any request of the suite
inline constexpr int kMaxListDepth = 8;
inline constexpr std::uint8_t kFlagWantsReply = 0x01;

enum class Kind : std::uint8_t { Event = 1, Reply = 2 };

struct Message {
    Kind kind = Kind::Event;
    std::uint32_t transaction = 0;
    bool wantsReply = false;
    AppleEvent event;  // the event, or the reply's parameters
};

class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole frame, length first.
QByteArray encode(const Message& message);
// Takes the first complete frame's body off the front of `buffer`; nothing while it is
// incomplete. Throws WireError for a frame longer than kMaxFrame.
std::optional<QByteArray> takeFrame(QByteArray& buffer);
// Reads a frame's body. Throws WireError when it is not a well-formed message.
Message decode(QByteArrayView body);

}  // namespace messaging::wire
