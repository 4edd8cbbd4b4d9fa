/*
 * Carries out one request and reply with the translation service and turns the reply into a
 * status, a code and a text. The envelope is posted, the returned body is unescaped, optionally
 * reworked by the caller's hook, and then searched as plain text for the result element, whose
 * code decides which further element is read. The endpoint and transport are set at construction,
 * and an exchange keeps its working state in locals. Two small functions at the end normalise
 * account values.
 */
#include "translate/client/QKTObject.h"

#include "translate/client/QKTSoapHelper.h"

#include <cctype>
#include <climits>

namespace translate {

QKTObject::QKTObject() : serviceURL_(serviceEndpoint(serviceSettings())), transport_(soapTransport()) {}

QKTObject::~QKTObject() = default;

// Tags are matched literally, so an opening tag with attributes is not found. In "<a>7</a>" begin
// moves from 0 to 3 and end is 4, which gives "7"; "<a></a>" gives an empty string rather than
// nothing.
std::optional<std::string> QKTObject::elementText(std::string_view reply, std::string_view name) {
    std::string open = "<" + std::string(name) + ">";
    std::string close = "</" + std::string(name) + ">";
    std::size_t begin = reply.find(open);
    std::size_t end = reply.find(close);
    if (begin == std::string_view::npos || end == std::string_view::npos) return std::nullopt;
    begin += open.size();
    // A closing tag before the opening one (the name also occurs inside returned content)
    // leaves nothing sensible between them.
    if (end < begin) return std::nullopt;
    return std::string(reply.substr(begin, end - begin));
}

int QKTObject::readCode(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past INT_MAX + 1 keeps long digit runs from overflowing value, while
        // "-2147483648" still reaches INT_MIN exactly. The clamps below handle what went beyond.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string QKTObject::translationFailure(const std::optional<std::string>& message, int code) {
    return message.value_or("") + "(" + std::to_string(code) + ")";
}

std::string QKTObject::dictionaryFailure(const std::optional<std::string>& message, int code) {
    return message.value_or("") + "**(" + std::to_string(code) + ")";
}

QKTObject::Reply QKTObject::exchange(const std::string& envelope, const ReplyElements& elements,
                                     const std::function<void(std::string&)>& beforeReading) const {
    Reply reply;
    HttpRequest request;
    request.url = serviceURL_;
    request.body = envelope;
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"Content-Length", std::to_string(envelope.size())}};
    std::optional<std::string> body = transport_->post(request);
    if (!body) return reply;

    std::string decoded = std::move(*body);
    // Unescaping comes before the search, so markup that arrived escaped inside an element is
    // visible to the hook and to elementText as real tags.
    QKTSoapHelper::htmlSimpleDecode(decoded);
    if (beforeReading) beforeReading(decoded);

    std::optional<std::string> result = elementText(decoded, elements.result);
    if (!result) {
        reply.status = Reply::Status::NoResult;
        return reply;
    }
    reply.code = readCode(*result);
    // Zero alone counts as success; a negative code is a failure like a positive one.
    if (reply.code == 0) {
        reply.status = Reply::Status::Success;
        if (!elements.payload.empty()) reply.text = elementText(decoded, elements.payload);
    } else {
        reply.status = Reply::Status::Failure;
        if (!elements.message.empty()) reply.text = elementText(decoded, elements.message);
    }
    return reply;
}

std::string upperAccount(std::string_view account) {
    std::string out(account);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string accountWithoutDashes(std::string_view account) {
    std::string out;
    for (char c : upperAccount(account))
        if (c != '-') out += c;
    return out;
}

}  // namespace translate
