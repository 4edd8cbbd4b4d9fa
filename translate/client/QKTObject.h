// Root of every client class of the translation web service: holds the endpoint and runs the
// exchange that every service operation shares (build, post, wait, decode, read the result).
#pragma once

#include "translate/client/SoapTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace translate {

class QKTObject {
public:
    // The endpoint and the transport are taken from the process-wide service settings.
    QKTObject();
    virtual ~QKTObject();
    QKTObject(const QKTObject&) = delete;
    QKTObject& operator=(const QKTObject&) = delete;

    const std::string& serviceURL() const { return serviceURL_; }

    // What one exchange came to.
    struct Reply {
        enum class Status { NoReply, NoResult, Success, Failure };
        Status status = Status::NoReply;
        int code = 0;
        // Success: the payload element's text; Failure: the message element's text. Either may
        // be missing from the reply.
        std::optional<std::string> text;

        bool answered() const { return status == Status::Success || status == Status::Failure; }
    };

    // The names the reply is read by: the result element holding the code, and the element
    // read on success (payload) or on failure (message). An empty name is not looked for.
    struct ReplyElements {
        std::string_view result;
        std::string_view payload;
        std::string_view message;
    };

    // Posts the envelope and reads the reply. `beforeReading` may rework the decoded reply
    // before the elements are looked for.
    Reply exchange(const std::string& envelope, const ReplyElements& elements,
                   const std::function<void(std::string&)>& beforeReading = {}) const;

    // The plain-text reading of a reply, shared with the tests: the text between the first
    // "<name>" and the first "</name>" (nothing when either is missing or they are out of order).
    static std::optional<std::string> elementText(std::string_view reply, std::string_view name);
    // A result code as a decimal integer: leading white space, optional sign, digits; 0 without
    // digits; saturated at the int range.
    static int readCode(std::string_view text);

    // Failure texts: "<message>(%d)" for the translation family, "<message>**(%d)" for the
    // dictionary family (the message left out when missing).
    static std::string translationFailure(const std::optional<std::string>& message, int code);
    static std::string dictionaryFailure(const std::optional<std::string>& message, int code);

private:
    std::string serviceURL_;
    std::shared_ptr<SoapTransport> transport_;
};

// Values that the living instances of one client class share: made by the first instance from
// its arguments, dropped with the last one, so the next first instance makes them anew.
template <class Values>
class SharedByInstances {
public:
    template <class Make>
    static std::shared_ptr<Values> acquire(Make make) {
        std::lock_guard lock(mutex_);
        std::shared_ptr<Values> values = live_.lock();
        if (!values) {
            values = std::make_shared<Values>(make());
            live_ = values;
        }
        return values;
    }

private:
    static inline std::mutex mutex_;
    static inline std::weak_ptr<Values> live_;
};

// Upper-cases ASCII letters, as the service expects of account values.
std::string upperAccount(std::string_view account);
// The same with every "-" removed, as used in dictionary names.
std::string accountWithoutDashes(std::string_view account);

}  // namespace translate
