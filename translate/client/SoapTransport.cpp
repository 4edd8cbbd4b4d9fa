/*
 * Sends the service's requests over libcurl and decides which addresses may be contacted. A
 * request is checked by isAllowedServiceURL() before a curl handle is made, then gets the common
 * time-out and certificate options, and its reply is gathered by collectBody() up to the
 * configured limit. post() hands back the body, while siteAnswers() runs the same steps as a GET
 * and reports just success. soapTransport() picks the installed transport or makes a new
 * CurlTransport from the current settings.
 */
#include "translate/client/SoapTransport.h"

#include "translate/client/ServiceLog.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace translate {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    // curl's global setup must come before the first easy handle and must not race between
    // threads, hence the once flag.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlEasy {
    CURL* handle = curl_easy_init();
    ~CurlEasy() { if (handle) curl_easy_cleanup(handle); }
};

struct CurlHeaders {
    curl_slist* list = nullptr;
    ~CurlHeaders() { curl_slist_free_all(list); }
    // curl_slist_append copies the line, so a temporary string may be passed in.
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

struct Body {
    std::string text;
    std::size_t limit;
};

// Taking less than was offered makes curl stop the transfer with an error.
size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t n = size * count;
    // The inner min keeps the unsigned subtraction from wrapping. With a limit of 100 and 90 bytes
    // held, 10 more are taken and 11 are refused.
    if (n > body->limit - std::min(body->limit, body->text.size())) return 0;
    body->text.append(data, n);
    return n;
}

// Settings shared by the service's POSTs and the site check.
void applyCommonOptions(CURL* curl, const ServiceSettings& settings) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs must not raise signals in worker threads
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects stay off because the address check looked at the given URL, not at one a server
    // might point to.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    // curl reads 0 as "no time-out", so settings filled in by a program are raised to at least one
    // second.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, std::max(1L, settings.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::max(1L, settings.connectTimeoutSeconds));
}

std::mutex transportMutex;
std::shared_ptr<SoapTransport> installedTransport;

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
    std::string h = lower(host);
    // An IPv6 host taken from a URL comes in brackets, so "[::1]" is compared as "::1".
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (h == "localhost" || h == "::1") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}

bool isAllowedServiceURL(std::string_view url) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool allowed = false;
    std::string text(url);
    // With no flags curl does not guess a scheme, so "host/path" fails to parse and is refused.
    if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string s = lower(scheme);
            allowed = s == "https" || (s == "http" && isLoopbackHost(host));
        }
        // Both pointers start as null because either get may fail, and curl_free accepts null.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return allowed;
}

CurlTransport::CurlTransport(ServiceSettings settings) : settings_(std::move(settings)) {}

std::optional<std::string> CurlTransport::post(const HttpRequest& request) {
    if (request.url.empty()) return std::nullopt;
    if (!isAllowedServiceURL(request.url)) {
        serviceLog("Translation service: refusing an address that is neither HTTPS nor on this machine");
        return std::nullopt;
    }
    initCurlOnce();
    CurlEasy curl;
    if (!curl.handle) return std::nullopt;
    CurlHeaders headers;
    for (const auto& [name, value] : request.headers) headers.add(name + ": " + value);
    // Only the two headers the service expects: no 100-continue round trip, no Accept.
    headers.add("Expect:");
    headers.add("Accept:");
    Body body{{}, settings_.maxReplyBytes};
    curl_easy_setopt(curl.handle, CURLOPT_URL, request.url.c_str());
    applyCommonOptions(curl.handle, settings_);
    curl_easy_setopt(curl.handle, CURLOPT_POST, 1L);
    // curl does not copy these bytes, so request.body must stay unchanged until the transfer ends.
    // The explicit size below lets the body contain zero bytes.
    curl_easy_setopt(curl.handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl.handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl.handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl.handle);
    // A body cut short by a time-out or a dropped connection is no reply either.
    if (rc != CURLE_OK || body.text.empty()) return std::nullopt;
    return std::move(body.text);
}

bool siteAnswers(std::string_view url, const ServiceSettings& settings) {
    if (url.empty() || !isAllowedServiceURL(url)) return false;
    initCurlOnce();
    CurlEasy curl;
    if (!curl.handle) return false;
    std::string text(url);
    Body body{{}, settings.maxReplyBytes};
    curl_easy_setopt(curl.handle, CURLOPT_URL, text.c_str());
    applyCommonOptions(curl.handle, settings);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &body);
    // The body is collected and dropped. A reply over maxReplyBytes stops the transfer and counts
    // as no answer.
    return curl_easy_perform(curl.handle) == CURLE_OK;
}

std::shared_ptr<SoapTransport> soapTransport() {
    {
        std::lock_guard lock(transportMutex);
        // The lock ends with this block, so serviceSettings(), which takes its own lock and may
        // read a file, runs outside it.
        if (installedTransport) return installedTransport;
    }
    return std::make_shared<CurlTransport>(serviceSettings());
}

void setSoapTransport(std::shared_ptr<SoapTransport> transport) {
    std::lock_guard lock(transportMutex);
    // Clients that already hold the earlier transport keep it alive through their shared pointer.
    installedTransport = std::move(transport);
}

}  // namespace translate
