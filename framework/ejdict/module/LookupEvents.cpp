/*
 * Passes one small request and one integer answer between two processes over a Unix-domain stream
 * socket named after the receiver's pid. The sender retries the connection until a listener
 * appears, serialises the event into a single buffer and blocks for the answer. The receiver calls
 * listen() once and then next() repeatedly; a connection that next() returns belongs to the caller
 * until reply() answers on it and closes it. Writer and reader share the byte helpers but spell
 * out the layout separately, so a change to it has to be made in both.
 */
#include "framework/ejdict/module/LookupEvents.h"

#include "platform/Paths.h"

#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ejdict {

namespace {

// send() may accept only part of the buffer, so the loop moves on by what was taken. MSG_NOSIGNAL
// makes a vanished peer an error return instead of a SIGPIPE, which would by default end the
// process.
bool writeAll(int fd, const void* data, std::size_t n) {
    auto p = static_cast<const char*>(data);
    while (n) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A stream keeps no message boundaries: 12 bytes may arrive as 5 and then 7. An end of stream
// before n bytes are in counts as failure.
bool readAll(int fd, void* data, std::size_t n) {
    auto p = static_cast<char*>(data);
    while (n) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool address(const std::string& path, sockaddr_un& a) {
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, since the copy below also needs room for
    // the NUL.
    if (path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void putCode(std::string& out, OSType c) {
    // Shifting by 24, 16, 8 and 0 sends the high byte first on any host: 0x01020304 goes out as 01
    // 02 03 04, and code() reverses it.
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((c >> s) & 0xFF);
}

OSType code(const unsigned char* p) { return OSType(p[0]) << 24 | OSType(p[1]) << 16 | OSType(p[2]) << 8 | p[3]; }

// Parameters beyond this size are refused: an event carries a key and a file name.
constexpr std::uint32_t kMaxParam = 1 << 16;
// next() checks both limits before it loops or allocates, so a declared length can reserve at most
// 65536 bytes for a parameter.
constexpr std::uint32_t kMaxParams = 16;

}  // namespace

void LookupEvent::putText(OSType keyword, const std::string& bytes) { params[keyword] = {qkcFourCC("TEXT"), bytes}; }

void LookupEvent::putLong(OSType keyword, std::int32_t value) {
    params[keyword] = {qkcFourCC("long"), std::string(reinterpret_cast<const char*>(&value), 4)};
}

std::optional<std::string> LookupEvent::text(OSType keyword) const {
    auto it = params.find(keyword);
    if (it == params.end() || it->second.type != qkcFourCC("TEXT")) return std::nullopt;
    return it->second.bytes;
}

std::optional<std::int32_t> LookupEvent::longValue(OSType keyword) const {
    auto it = params.find(keyword);
    // The bytes may have come from the socket, and the memcpy below reads exactly four, so any
    // other length counts as no value.
    if (it == params.end() || it->second.type != qkcFourCC("long") || it->second.bytes.size() != 4) return std::nullopt;
    std::int32_t v;
    std::memcpy(&v, it->second.bytes.data(), 4);
    return v;
}

std::string lookupEventSocket(int pid) {
    return (platform::runtimeDirectory() / ("ostrel-events-" + std::to_string(pid))).string();
}

OSStatus sendLookupEvent(const ProcessSerialNumber& psn, const LookupEvent& event, std::optional<std::int32_t>& reply,
                         int connectWait) {
    // Cleared first, so that no early return leaves the value of a previous call behind.
    reply.reset();
    sockaddr_un a;
    std::string path;
    try {
        path = lookupEventSocket(psn.pid());
    } catch (const std::exception&) {
        return kQkcIOErr;
    }
    if (!address(path, a)) return kQkcParamErr;
    int fd = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(connectWait);
    for (;;) {
        // Each attempt gets a new socket, because the state of one whose connect() failed is
        // unspecified. The deadline is tested after the attempt, so a connectWait of 0 still tries
        // once.
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return kQkcIOErr;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
        ::close(fd);
        fd = -1;
        if (std::chrono::steady_clock::now() >= until) return kQkcProcessNotFound;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string out;
    putCode(out, event.eventClass);
    putCode(out, event.eventId);
    auto n = static_cast<std::uint32_t>(event.params.size());
    out.append(reinterpret_cast<const char*>(&n), 4);
    for (const auto& [keyword, p] : event.params) {
        putCode(out, keyword);
        putCode(out, p.type);
        auto len = static_cast<std::uint32_t>(p.bytes.size());
        out.append(reinterpret_cast<const char*>(&len), 4);
        out += p.bytes;
    }
    OSStatus status = kQkcIOErr;
    unsigned char head[8];
    if (writeAll(fd, out.data(), out.size()) && readAll(fd, head, 8)) {
        std::uint32_t len;
        std::memcpy(&len, head + 4, 4);
        std::int32_t value;
        if (code(head) == qkcFourCC("long") && len == 4 && readAll(fd, &value, 4)) reply = value;
        status = kQkcNoErr;
    }
    ::close(fd);
    return status;
}

LookupEventListener::~LookupEventListener() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

bool LookupEventListener::listen() {
    try {
        path_ = lookupEventSocket(static_cast<int>(::getpid()));
    } catch (const std::exception&) {
        return false;
    }
    sockaddr_un a;
    // The unlink after this check clears a socket file left under the same pid; bind() fails on a
    // name that exists.
    if (!address(path_, a)) return false;
    ::unlink(path_.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    mode_t old = ::umask(0077);  // only this user may send events
    // The mask applies to the whole process, so it is put back right after these calls, whether or
    // not they succeed.
    bool ok = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0;
    ::umask(old);
    return ok;
}

int LookupEventListener::next(LookupEvent& event, int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0) return -1;
    // A poll() that fails, for instance when a signal interrupts it, is reported as -2 just like a
    // timeout.
    if (::poll(&p, 1, timeoutMs) <= 0) return -2;
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return -1;
    event = LookupEvent{};
    unsigned char head[12];
    bool ok = readAll(c, head, 12);
    std::uint32_t n = 0;
    if (ok) {
        event.eventClass = code(head);
        event.eventId = code(head + 4);
        std::memcpy(&n, head + 8, 4);
        ok = n <= kMaxParams;
    }
    // After the first failure the remaining steps are skipped, so a length that was not read or is
    // over the limit never sizes the string. A length of 0 is accepted and gives an empty value.
    for (std::uint32_t i = 0; ok && i < n; ++i) {
        unsigned char ph[12];
        std::uint32_t len = 0;
        ok = readAll(c, ph, 12);
        if (ok) std::memcpy(&len, ph + 8, 4);
        ok = ok && len <= kMaxParam;
        std::string bytes(ok ? len : 0, '\0');
        ok = ok && readAll(c, bytes.data(), len);
        if (ok) event.params[code(ph)] = {code(ph + 4), std::move(bytes)};
    }
    if (!ok) {
        ::close(c);
        return -1;
    }
    return c;
}

// Closes the connection even if the 12 bytes could not be sent, so the caller must not use or
// close it afterwards.
void LookupEventListener::reply(int connection, std::int32_t value) {
    std::string out;
    putCode(out, qkcFourCC("long"));
    std::uint32_t len = 4;
    out.append(reinterpret_cast<const char*>(&len), 4);
    out.append(reinterpret_cast<const char*>(&value), 4);
    writeAll(connection, out.data(), out.size());
    ::close(connection);
}

}  // namespace ejdict
