// Shared pieces of the client's tests: a recording transport, a log capture and the stand-in
// service run as a child process.
#pragma once

#include "translate/client/ServiceLog.h"
#include "translate/client/ServiceSettings.h"
#include "translate/client/SoapTransport.h"

#include "platform/testing/support/TempDir.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace translate::testing {

// The account every test uses: the translation client keeps the first one of the process.
inline constexpr const char* kAccount = "ab12-cd34-ef56";
inline constexpr const char* kAccountUpper = "AB12-CD34-EF56";
inline constexpr const char* kAccountBare = "AB12CD34EF56";

// Records every request and answers from a script (nothing once the script is used up).
class RecordingTransport : public SoapTransport {
public:
    std::optional<std::string> post(const HttpRequest& request) override {
        requests.push_back(request);
        if (replies.empty()) return std::nullopt;
        auto reply = replies.front();
        replies.pop_front();
        return reply;
    }
    std::vector<HttpRequest> requests;
    std::deque<std::optional<std::string>> replies;
};

// Installs a RecordingTransport and service settings for the lifetime of the object.
class FakeService {
public:
    FakeService();
    ~FakeService();
    RecordingTransport& transport() { return *transport_; }
    void reply(std::string body) { transport_->replies.push_back(std::move(body)); }
    void noReply() { transport_->replies.push_back(std::nullopt); }
    // A reply envelope of `operation` holding the given elements (name, raw text) in order.
    static std::string envelope(const std::string& operation,
                                const std::vector<std::pair<std::string, std::string>>& elements);
    const std::string& lastBody() const { return transport_->requests.back().body; }

private:
    std::shared_ptr<RecordingTransport> transport_;
};

// Collects the client's log lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;

private:
    ServiceLogSink previous_;
};

// The stand-in service on an ephemeral loopback port, with its storage in a fresh directory.
class StandInService {
public:
    explicit StandInService(const std::filesystem::path& canned = {});
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::filesystem::path& storage() const { return storage_; }
    // Settings that point the client at this service, with a short time-out.
    ServiceSettings settings() const;

private:
    std::filesystem::path storage_;
    int pid_ = -1;
    int port_ = 0;
};

using testsupport::TempDir;

std::string readFile(const std::filesystem::path& file);

}  // namespace translate::testing
