/*
 * Converts four-character codes and typed values to and from the bytes that events carry. The
 * Descriptor factories store a type code with either bytes or a list of items, and the readings
 * look at that code before they decode, so a value without the wanted form gives nothing or a null
 * string.
 */
#include "platform/messaging/AppleEvent.h"

#include "platform/MacJapanese.h"

namespace mj = platform::macjapanese;

namespace messaging {

QString fourCCText(FourCC code) {
    QString s;
    // Highest byte first: 0x6D697363 gives 'm', 'i', 's', 'c'.
    for (int shift = 24; shift >= 0; shift -= 8) s += QChar(char16_t((code >> shift) & 0xFF));
    return s;
}

std::optional<FourCC> fourCCFromText(const QString& text) {
    if (text.size() != 4) return std::nullopt;
    FourCC code = 0;
    for (QChar c : text) {
        // A larger character would spill into the bits of the one before it.
        if (c.unicode() > 0xFF) return std::nullopt;
        code = (code << 8) | c.unicode();
    }
    return code;
}

Descriptor Descriptor::raw(FourCC type, QByteArray bytes) {
    Descriptor d;
    d.type_ = type;
    d.bytes_ = std::move(bytes);
    return d;
}

Descriptor Descriptor::text(QByteArray shiftJis) { return raw(typeText, std::move(shiftJis)); }

Descriptor Descriptor::textFromString(const QString& text) {
    const std::u16string utf16(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    const mj::Encoded e = mj::fromUtf16(utf16, mj::OnError::Replace);
    return Descriptor::text(QByteArray(e.bytes.data(), qsizetype(e.bytes.size())));
}

Descriptor Descriptor::utf8(const QString& text) { return raw(typeUTF8Text, text.toUtf8()); }

Descriptor Descriptor::integer(std::int32_t value) {
    // Stored big-endian, through unsigned so that the shifts work on the plain bit pattern: -50
    // becomes FF FF FF CE.
    const auto u = static_cast<std::uint32_t>(value);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((u >> (24 - 8 * i)) & 0xFF);
    return raw(typeLong, b);
}

Descriptor Descriptor::file(const QString& path) { return raw(typeFileSpec, path.toUtf8()); }

Descriptor Descriptor::list(QList<Descriptor> items) {
    Descriptor d;
    d.type_ = typeList;
    d.items_ = std::move(items);
    return d;
}

std::optional<std::int32_t> Descriptor::toInteger() const {
    if (type_ == typeLong) {
        if (bytes_.size() != 4) return std::nullopt;
        std::uint32_t u = 0;
        // Without the cast a signed char from 0x80 up would be sign-extended and overwrite the
        // higher bytes.
        for (char c : bytes_) u = (u << 8) | std::uint8_t(c);
        return static_cast<std::int32_t>(u);
    }
    bool ok = false;
    // Text such as " 42\r" reads as 42. A type without a text form yields a null string, which
    // fails here.
    const int v = toString().trimmed().toInt(&ok);
    return ok ? std::optional<std::int32_t>(v) : std::nullopt;
}

QString Descriptor::toString() const {
    if (type_ == typeUTF8Text || type_ == typeFileSpec) return QString::fromUtf8(bytes_);
    if (type_ == typeText) {
        const std::string utf8 = mj::toUtf8(std::string_view(bytes_.constData(), std::size_t(bytes_.size())));
        return QString::fromStdString(utf8);
    }
    return {};
}

QString Descriptor::toFilePath() const { return type_ == typeFileSpec ? QString::fromUtf8(bytes_) : QString(); }

const Descriptor* AppleEvent::param(FourCC key) const {
    // The pointer leads into the map: it lasts until the entry or the event goes, and setParam on
    // the same key changes what it shows.
    auto it = params.find(key);
    return it == params.end() ? nullptr : &it->second;
}

int AppleEvent::errorNumber() const {
    const Descriptor* e = param(keyErrorNumber);
    // An 'errn' that does not read as a number also counts as 0.
    return e ? e->toInteger().value_or(0) : 0;
}

}  // namespace messaging
