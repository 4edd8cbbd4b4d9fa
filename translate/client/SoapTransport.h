// HTTP carriage of the service's requests.
//
// Every request has a time-out, so a dead service ends as "no reply" and never holds a worker
// thread. Certificates are verified; plain HTTP is used only for a service on this machine.
#pragma once

#include "translate/client/ServiceSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace translate {

struct HttpRequest {
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
};

class SoapTransport {
public:
    virtual ~SoapTransport() = default;
    // POSTs the request and answers the reply body; nothing when no body arrived (refused
    // address, transport error, time-out, empty body). The HTTP status is not looked at.
    virtual std::optional<std::string> post(const HttpRequest& request) = 0;
};

// The transport over libcurl, with the time-outs and certificate settings given.
class CurlTransport : public SoapTransport {
public:
    explicit CurlTransport(ServiceSettings settings);
    std::optional<std::string> post(const HttpRequest& request) override;

private:
    ServiceSettings settings_;
};

// The transport that new client objects use: the one a program installed, else a
// CurlTransport over the current service settings.
std::shared_ptr<SoapTransport> soapTransport();
// Installs a transport for the whole process (null restores the default).
void setSoapTransport(std::shared_ptr<SoapTransport> transport);

// Whether a request may go to this URL: https anywhere, http only to a loopback host.
bool isAllowedServiceURL(std::string_view url);
bool isLoopbackHost(std::string_view host);

// Whether a GET of the URL got any answer from its server within the settings' time-outs
// (the HTTP status does not matter). Same address rules as the service.
bool siteAnswers(std::string_view url, const ServiceSettings& settings);

}  // namespace translate
