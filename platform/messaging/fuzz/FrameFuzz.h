// The message-frame fuzz target's work: bytes as they come from a peer's socket, taken apart
// frame by frame and each body read as a message. A message that reads is encoded again, and
// that frame must read back to the same encoding.
#pragma once

#include "platform/messaging/EventWire.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace framefuzz {

inline void exercise(const std::uint8_t* data, std::size_t size) {
    using namespace messaging::wire;
    QByteArray buffer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (;;) {
        std::optional<QByteArray> body;
        try {
            body = takeFrame(buffer);
        } catch (const WireError&) {
            return;
        }
        if (!body) return;
        Message message;
        try {
            message = decode(*body);
        } catch (const WireError&) {
            continue;
        }
        QByteArray frame = encode(message);
        QByteArray again = frame;
        std::optional<QByteArray> reread = takeFrame(again);
        if (!reread || !again.isEmpty() || encode(decode(*reread)) != frame)
            throw std::logic_error("an encoded message does not read back");
    }
}

}  // namespace framefuzz
