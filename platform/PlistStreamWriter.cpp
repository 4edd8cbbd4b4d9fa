#include "platform/PlistStreamWriter.h"

#include "platform/PlistEpoch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

using namespace std::string_view_literals;

namespace platform {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kTrailer = "</plist>\n";

// Texts end at their first NUL, as they do in the C strings that libplist writes from, so
// that both writers give the same document.
std::string_view uptoNul(std::string_view text) { return text.substr(0, text.find('\0')); }

void appendEscaped(std::string& out, std::string_view text) {
    text = uptoNul(text);
    // The plain stretches between the characters XML reserves go in whole.
    std::size_t plain = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '&' && c != '<' && c != '>') continue;
        out.append(text, plain, at - plain);
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
        plain = at + 1;
    }
    out.append(text, plain, text.size() - plain);
}

std::string base64(const PlistData& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kDigits[n >> 18];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += kDigits[n & 63];
    }
    if (std::size_t rest = bytes.size() - i) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2) n |= bytes[i + 1] << 8;
        out += kDigits[n >> 18];
        out += kDigits[(n >> 12) & 63];
        out += rest == 2 ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string realText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
    if (value == 0) return "0.0";
    // Seventeen significant digits bring every double back unchanged.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
    return std::string(buf, end);
}

// XML property lists keep whole seconds; the fraction is cut towards the property-list epoch.
// libplist counts those seconds in 32 bits (1933 to 2069); further out it wraps, and this
// writer gives the true date instead.
std::string dateText(const PlistDate& date) {
    const double sinceEpoch = date.unixSeconds - kPlistEpochOffset;
    if (!std::isfinite(sinceEpoch) || std::fabs(sinceEpoch) >= 1e15 + 1)
        throw PlistError("property list date out of range");
    // The conversion cuts towards zero, towards the epoch.
    std::time_t t = static_cast<std::time_t>(sinceEpoch) + static_cast<std::time_t>(kPlistEpochOffset);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) throw PlistError("property list date out of range");
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(buf, n);
}

}  // namespace

PlistStreamWriter::PlistStreamWriter(const std::filesystem::path& file, FileAccess access) : out_(file, access) {
    buffer_.reserve(kFlushSize + 4096);
    buffer_ += kHeader;
}

void PlistStreamWriter::misuse(const char* what) const {
    throw PlistError("property list " + out_.target().string() + ": " + what);
}

void PlistStreamWriter::indent(std::size_t depth) { buffer_.append(depth, '\t'); }

void PlistStreamWriter::flushIfFull() {
    if (buffer_.size() < kFlushSize) return;
    out_.write(buffer_);
    buffer_.clear();
}

// Writes the innermost container's open tag, which waits for its first member because an
// empty container is written as a single tag.
void PlistStreamWriter::openTop() {
    Level& top = stack_.back();
    if (top.opened) return;
    indent(stack_.size() - 1);
    buffer_ += top.dict ? "<dict>\n"sv : "<array>\n"sv;
    top.opened = true;
}

void PlistStreamWriter::beforeValue() {
    if (finished_) misuse("value after the end of the document");
    if (stack_.empty()) {
        if (rootDone_) misuse("second top-level value");
        return;
    }
    Level& top = stack_.back();
    if (top.dict) {
        if (!top.keyPending) misuse("dictionary value without a key");
        top.keyPending = false;
    } else {
        openTop();
    }
}

void PlistStreamWriter::beginDict() {
    beforeValue();
    stack_.emplace_back().dict = true;
}

void PlistStreamWriter::beginArray() {
    beforeValue();
    stack_.emplace_back();
}

void PlistStreamWriter::end(bool dict) {
    if (stack_.empty() || stack_.back().dict != dict)
        misuse(dict ? "end of a dictionary that is not open" : "end of an array that is not open");
    if (stack_.back().keyPending) misuse("dictionary key without a value");
    indent(stack_.size() - 1);
    if (stack_.back().opened)
        buffer_ += dict ? "</dict>\n"sv : "</array>\n"sv;
    else
        buffer_ += dict ? "<dict/>\n"sv : "<array/>\n"sv;
    stack_.pop_back();
    if (stack_.empty()) rootDone_ = true;
    flushIfFull();
}

void PlistStreamWriter::endDict() { end(true); }
void PlistStreamWriter::endArray() { end(false); }

void PlistStreamWriter::key(std::string_view key) {
    if (stack_.empty() || !stack_.back().dict) misuse("key outside a dictionary");
    Level& top = stack_.back();
    if (top.keyPending) misuse("dictionary key without a value");
    key = uptoNul(key);
    if (top.hasKey && !(top.lastKey < key)) misuse("dictionary key repeated or out of order");
    top.lastKey.assign(key);
    top.hasKey = true;
    top.keyPending = true;
    openTop();
    indent(stack_.size());
    buffer_ += "<key>"sv;
    appendEscaped(buffer_, key);
    buffer_ += "</key>\n"sv;
}

void PlistStreamWriter::scalar(const PlistValue& value) {
    if (value.type() == PlistValue::Type::Array || value.type() == PlistValue::Type::Dict) return;
    // A date is made before anything is written, so that one refused here leaves the document
    // whole; the other kinds cannot be refused once the document takes a value.
    std::string date;
    if (value.type() == PlistValue::Type::Date) date = dateText(value.date());
    beforeValue();
    writeScalar(value, date, stack_.size());
    if (stack_.empty()) rootDone_ = true;
    flushIfFull();
}

void PlistStreamWriter::writeScalar(const PlistValue& value, const std::string& date, std::size_t depth) {
    indent(depth);
    switch (value.type()) {
    case PlistValue::Type::String:
        buffer_ += "<string>"sv;
        appendEscaped(buffer_, value.string());
        buffer_ += "</string>\n"sv;
        break;
    case PlistValue::Type::Integer: {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value.integer());
        buffer_ += "<integer>"sv;
        buffer_.append(digits, end);
        buffer_ += "</integer>\n"sv;
        break;
    }
    case PlistValue::Type::Real: buffer_ += "<real>" + realText(value.real()) + "</real>\n"; break;
    case PlistValue::Type::Boolean: buffer_ += value.boolean() ? "<true/>\n"sv : "<false/>\n"sv; break;
    case PlistValue::Type::Date: buffer_ += "<date>" + date + "</date>\n"; break;
    default: break;
    }
    if (value.type() == PlistValue::Type::Data) {
        // Base64 in lines that narrow with the depth, down to a floor, as libplist lays it out.
        const std::size_t lineIndent = std::min<std::size_t>(depth, 8);
        const std::size_t width = 76 - 8 * lineIndent;
        const std::string digits = base64(value.data());
        buffer_ += "<data>\n"sv;
        for (std::size_t at = 0; at < digits.size(); at += width) {
            indent(lineIndent);
            buffer_.append(digits, at, width);
            buffer_ += '\n';
        }
        indent(depth);
        buffer_ += "</data>\n"sv;
    }
}

// A whole container value is written as the calls for its members would write it, without the
// bookkeeping those calls need: its own members cannot come out of place, only its keys be
// out of order once cut at a NUL.
void PlistStreamWriter::writeContainer(const PlistValue& value, std::size_t depth) {
    const bool dict = value.type() == PlistValue::Type::Dict;
    if (dict ? value.dict().empty() : value.array().empty()) {
        indent(depth);
        buffer_ += dict ? "<dict/>\n"sv : "<array/>\n"sv;
        return;
    }
    indent(depth);
    buffer_ += dict ? "<dict>\n"sv : "<array>\n"sv;
    auto member = [&](const PlistValue& item) {
        if (item.type() == PlistValue::Type::Array || item.type() == PlistValue::Type::Dict) {
            writeContainer(item, depth + 1);
        } else {
            std::string date;
            if (item.type() == PlistValue::Type::Date) date = dateText(item.date());
            writeScalar(item, date, depth + 1);
        }
    };
    if (dict) {
        std::string_view last;
        bool hasKey = false;
        for (const auto& [k, item] : value.dict()) {
            const std::string_view key = uptoNul(k);
            if (hasKey && !(last < key)) misuse("dictionary key repeated or out of order");
            last = key;
            hasKey = true;
            indent(depth + 1);
            buffer_ += "<key>"sv;
            appendEscaped(buffer_, key);
            buffer_ += "</key>\n"sv;
            member(item);
        }
    } else {
        for (const PlistValue& item : value.array()) member(item);
    }
    indent(depth);
    buffer_ += dict ? "</dict>\n"sv : "</array>\n"sv;
}

void PlistStreamWriter::value(const PlistValue& value) {
    if (value.type() != PlistValue::Type::Array && value.type() != PlistValue::Type::Dict) {
        scalar(value);
        return;
    }
    beforeValue();
    writeContainer(value, stack_.size());
    if (stack_.empty()) rootDone_ = true;
    flushIfFull();
}

void PlistStreamWriter::laidOutValue(std::string_view xml) {
    beforeValue();
    buffer_ += xml;
    if (stack_.empty()) rootDone_ = true;
    flushIfFull();
}

namespace {

constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// A short line goes out whole, its indentation with it: most members of a result are a short
// key or a number.
constexpr std::size_t kShortLine = 96;

}  // namespace

void PlistLayout::indent() {
    if (depth_ <= kTabs.size()) out_.append(kTabs.data(), depth_);
    else out_.append(depth_, '\t');
}

// Writes the indentation of the depth, within the tabs at hand, into `line`, which has room for
// all of them; the end of what was written. A copy of a known size costs less than one of the
// depth's.
char* PlistLayout::tabs(char* line) const {
    std::memcpy(line, kTabs.data(), kTabs.size());
    return line + depth_;
}

// Writes the key's line into `line` when it is short and plain; the end of what was written,
// or null.
char* PlistLayout::shortKeyLine(char* line, std::string_view key) const {
    if (depth_ > kTabs.size() || key.size() > kShortLine - kTabs.size() - 12) return nullptr;
    char* at = tabs(line);
    at = std::copy_n("<key>", 5, at);
    // One walk copies the key and checks it: a key to escape, or one holding a NUL, goes the
    // long way.
    for (const char c : key) {
        if (c == '\0' || c == '&' || c == '<' || c == '>') return nullptr;
        *at++ = c;
    }
    return std::copy_n("</key>\n", 7, at);
}

// Writes the number's line into `line`, which has room for it when the depth is within the
// tabs at hand; the end of what was written.
char* PlistLayout::integerLine(char* line, std::int64_t value) const {
    char* at = tabs(line);
    at = std::copy_n("<integer>", 9, at);
    at = std::to_chars(at, at + 24, value).ptr;
    return std::copy_n("</integer>\n", 11, at);
}

void PlistLayout::key(std::string_view key) {
    key = uptoNul(key);
    char line[kShortLine];
    if (char* end = shortKeyLine(line, key)) {
        out_.append(line, static_cast<std::size_t>(end - line));
        return;
    }
    indent();
    out_ += "<key>"sv;
    appendEscaped(out_, key);
    out_ += "</key>\n"sv;
}

void PlistLayout::integer(std::int64_t value) {
    if (depth_ > kTabs.size()) {
        indent();
        char digits[24];
        out_ += "<integer>"sv;
        out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        out_ += "</integer>\n"sv;
        return;
    }
    char line[kShortLine];
    out_.append(line, static_cast<std::size_t>(integerLine(line, value) - line));
}

void PlistLayout::integer(std::string_view key, std::int64_t value) {
    // The keys of the result records are short and plain: the two lines go out in one piece.
    char line[2 * kShortLine];
    if (char* end = shortKeyLine(line, key)) {
        out_.append(line, static_cast<std::size_t>(integerLine(end, value) - line));
        return;
    }
    this->key(key);
    integer(value);
}

void PlistLayout::integers(std::span<const IntegerMember> members) {
    // The lines gather in a block of their own that goes out whenever another member might not
    // fit, and at the end.
    char block[16 * kShortLine];
    char* at = block;
    auto flush = [&] {
        out_.append(block, static_cast<std::size_t>(at - block));
        at = block;
    };
    for (const IntegerMember& member : members) {
        if (static_cast<std::size_t>(block + sizeof block - at) < 2 * kShortLine) flush();
        if (char* end = shortKeyLine(at, member.key)) {
            at = integerLine(end, member.value);
            continue;
        }
        flush();
        key(member.key);
        integer(member.value);
    }
    flush();
}

void PlistLayout::string(std::string_view text) {
    indent();
    out_ += "<string>"sv;
    appendEscaped(out_, text);
    out_ += "</string>\n"sv;
}

void PlistStreamWriter::finish() {
    if (finished_) misuse("document finished twice");
    if (!rootDone_) misuse("document not complete");
    buffer_ += kTrailer;
    out_.write(buffer_);
    buffer_.clear();
    out_.commit();
    finished_ = true;
}

}  // namespace platform
