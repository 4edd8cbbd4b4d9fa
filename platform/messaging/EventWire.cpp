/*
 * Turns a Message into one length-prefixed frame and back. encode builds the body in one Writer
 * and wraps it with a second, whose bytes() puts the length in front. A receiver appends what it
 * reads to a buffer, takes whole bodies off the front with takeFrame and gives each to decode. The
 * fields carry no names, so encode and decode must go through them in the same order. Input that
 * breaks the format ends in a WireError.
 */
#include "platform/messaging/EventWire.h"

#include <string>

namespace messaging::wire {

namespace {

class Writer {
public:
    void u8(std::uint8_t v) { out_.append(char(v)); }
    void u32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out_.append(char((v >> shift) & 0xFF));
    }
    void bytes(const QByteArray& b) {
        u32(std::uint32_t(b.size()));
        out_.append(b);
    }
    void value(const Descriptor& d) {
        u32(d.type());
        // A list puts its item count where any other type puts its byte length, so the reader can
        // tell what the number means only from the type before it.
        if (d.type() == typeList) {
            u32(std::uint32_t(d.items().size()));
            for (const Descriptor& item : d.items()) value(item);
        } else {
            bytes(d.bytes());
        }
    }
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
};

// Every read checks what is left, so a short or lying message ends in a WireError.
class Cursor {
public:
    explicit Cursor(QByteArrayView data) : data_(data) {}

    std::uint8_t u8() {
        need(1);
        return std::uint8_t(data_[pos_++]);
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        // The cast to unsigned matters: where char is signed, a byte such as 0xFF would widen to a
        // negative number and set all the higher bits of v.
        for (int i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(data_[pos_++]);
        return v;
    }
    QByteArray bytes(std::uint32_t n) {
        need(n);
        QByteArray b(data_.data() + pos_, qsizetype(n));
        pos_ += n;
        return b;
    }
    std::size_t left() const { return std::size_t(data_.size()) - pos_; }

private:
    void need(std::size_t n) const {
        // Comparing with what is left, rather than adding n to pos_, cannot overflow. As each read
        // asks here first, pos_ never passes the end and left() never wraps below zero.
        if (n > left()) throw WireError("message ends early at byte " + std::to_string(pos_));
    }
    QByteArrayView data_;
    std::size_t pos_ = 0;
};

Descriptor readValue(Cursor& in, int depth) {
    const FourCC type = in.u32();
    const std::uint32_t n = in.u32();
    if (type != typeList) return Descriptor::raw(type, in.bytes(n));
    // A parameter's own value is read at depth 0, so eight lists inside one another pass and a
    // ninth is refused. This bounds the recursion, whatever the sender nests.
    if (depth >= kMaxListDepth) throw WireError("lists nested too deep");
    // Each item takes at least eight bytes, so a count beyond that is a lie.
    if (n > in.left() / 8) throw WireError("list count " + std::to_string(n) + " exceeds the message");
    QList<Descriptor> items;
    items.reserve(qsizetype(n));
    for (std::uint32_t i = 0; i < n; ++i) items.append(readValue(in, depth + 1));
    return Descriptor::list(std::move(items));
}

}  // namespace

QByteArray encode(const Message& message) {
    Writer body;
    body.u32(kMagic);
    body.u8(kVersion);
    body.u8(std::uint8_t(message.kind));
    body.u32(message.transaction);
    body.u8(message.wantsReply ? kFlagWantsReply : 0);
    body.u32(message.event.eventClass);
    body.u32(message.event.eventID);
    body.u32(std::uint32_t(message.event.params.size()));
    for (const auto& [key, value] : message.event.params) {
        body.u32(key);
        body.value(value);
    }
    const QByteArray b = body.take();
    // The limit is on the body without its four length bytes, just as takeFrame measures it.
    if (std::uint32_t(b.size()) > kMaxFrame) throw WireError("event too large to send");
    Writer frame;
    frame.bytes(b);
    return frame.take();
}

std::optional<QByteArray> takeFrame(QByteArray& buffer) {
    if (buffer.size() < 4) return std::nullopt;
    Cursor head{QByteArrayView(buffer).first(4)};
    const std::uint32_t length = head.u32();
    if (length > kMaxFrame) throw WireError("frame of " + std::to_string(length) + " bytes refused");
    // The buffer stays untouched until the frame is whole: a length of 10 needs 14 bytes here, and
    // with 13 the caller reads on and asks again.
    if (std::uint32_t(buffer.size() - 4) < length) return std::nullopt;
    QByteArray body = buffer.mid(4, qsizetype(length));
    buffer.remove(0, qsizetype(length) + 4);
    return body;
}

Message decode(QByteArrayView body) {
    Cursor in(body);
    if (in.u32() != kMagic) throw WireError("not an event message");
    if (in.u8() != kVersion) throw WireError("unknown event message version");
    Message m;
    const std::uint8_t kind = in.u8();
    if (kind != std::uint8_t(Kind::Event) && kind != std::uint8_t(Kind::Reply)) throw WireError("unknown message kind");
    m.kind = Kind(kind);
    m.transaction = in.u32();
    m.wantsReply = (in.u8() & kFlagWantsReply) != 0;
    m.event.eventClass = in.u32();
    m.event.eventID = in.u32();
    const std::uint32_t count = in.u32();
    // A parameter takes at least 12 bytes (key, type, and length or count), so 30 bytes left allow
    // two at most. Checking first keeps a false count from driving the loop.
    if (count > in.left() / 12) throw WireError("parameter count " + std::to_string(count) + " exceeds the message");
    for (std::uint32_t i = 0; i < count; ++i) {
        const FourCC key = in.u32();
        m.event.params[key] = readValue(in, 0);
    }
    if (in.left() != 0) throw WireError("trailing bytes after the event");
    return m;
}

}  // namespace messaging::wire
