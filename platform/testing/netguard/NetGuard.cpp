#include "platform/testing/netguard/NetGuard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether `address` lies outside this machine: an IPv4 or IPv6 address that is not loopback
// (0.0.0.0 and :: reach this machine too). Other families (local sockets, netlink) stay inside.
bool outside(const sockaddr* address, socklen_t length, char* text, std::size_t textSize) {
    if (!address) return false;
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t ip = ntohl(in->sin_addr.s_addr);
        if ((ip >> 24) == 127 || ip == 0) return false;
        char host[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        std::snprintf(text, textSize, "%s:%u", host, unsigned(ntohs(in->sin_port)));
        return true;
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        const in6_addr& a = in6->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a)) return false;
        if (IN6_IS_ADDR_V4MAPPED(&a) && (a.s6_addr[12] == 127 || (a.s6_addr[12] | a.s6_addr[13] | a.s6_addr[14] | a.s6_addr[15]) == 0))
            return false;
        char host[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, &a, host, sizeof host);
        std::snprintf(text, textSize, "[%s]:%u", host, unsigned(ntohs(in6->sin6_port)));
        return true;
    }
    return false;
}

// Writes the attempt down, in one write so that processes writing at once do not mix lines.
void note(const char* what, const char* where) {
    char program[256] = {};
    const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (n > 0) program[n] = 0;
    char line[768];
    const int length = std::snprintf(line, sizeof line, "%s %s by %s (pid %d)\n", what, where,
                                     n > 0 ? program : "?", int(::getpid()));
    if (length <= 0) return;
    const char* log = std::getenv("ORVANTIDE_TEST_NETWORK_LOG");
    const int fd = log && *log ? ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
        if (::write(fd, line, std::size_t(length)) < 0) {
        }
        ::close(fd);
    }
    // Loud as well, for whoever reads the test's output.
    if (::write(STDERR_FILENO, line, std::size_t(length)) < 0) {
    }
}

// Whether looking `name` up can only give this machine: an address written out (the connection
// to it is judged instead), "localhost", or a name /etc/hosts gives a loopback address.
bool namedHere(const char* name) {
    if (!name || !*name) return true;
    unsigned char address[sizeof(in6_addr)];
    if (inet_pton(AF_INET, name, address) == 1 || inet_pton(AF_INET6, name, address) == 1) return true;
    const std::size_t length = std::strlen(name);
    if (strcasecmp(name, "localhost") == 0 || (length > 10 && strcasecmp(name + length - 10, ".localhost") == 0))
        return true;
    std::FILE* hosts = std::fopen("/etc/hosts", "r");
    if (!hosts) return false;
    bool found = false;
    char line[512];
    while (!found && std::fgets(line, sizeof line, hosts)) {
        char* save = nullptr;
        const char* ip = strtok_r(line, " \t\r\n", &save);
        if (!ip || *ip == '#') continue;
        const bool loopback = std::strncmp(ip, "127.", 4) == 0 || std::strcmp(ip, "::1") == 0;
        for (const char* alias; loopback && (alias = strtok_r(nullptr, " \t\r\n", &save));) {
            if (*alias == '#') break;
            if (strcasecmp(alias, name) == 0) found = true;
        }
    }
    std::fclose(hosts);
    return found;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int connect(int fd, const sockaddr* address, socklen_t length) {
    static const auto real = next<int (*)(int, const sockaddr*, socklen_t)>("connect");
    char where[96];
    if (outside(address, length, where, sizeof where)) {
        note("a connection to", where);
        errno = ENETUNREACH;
        return -1;
    }
    return real(fd, address, length);
}

ssize_t sendto(int fd, const void* buffer, size_t size, int flags, const sockaddr* address, socklen_t length) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    char where[96];
    if (outside(address, length, where, sizeof where)) {
        note("a datagram to", where);
        errno = ENETUNREACH;
        return -1;
    }
    return real(fd, buffer, size, flags, address, length);
}

ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    static const auto real = next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    char where[96];
    if (message && outside(static_cast<const sockaddr*>(message->msg_name), message->msg_namelen, where, sizeof where)) {
        note("a datagram to", where);
        errno = ENETUNREACH;
        return -1;
    }
    return real(fd, message, flags);
}

// Names are looked up before anything connects to them; where the lookup itself would go out
// (to a name server), it is the attempt. Where no name server answers, as on a machine without
// the network, it is the only sign of one.
int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    static const auto real = next<int (*)(const char*, const char*, const addrinfo*, addrinfo**)>("getaddrinfo");
    if (!namedHere(node)) {
        note("a lookup of the name", node);
        return EAI_NONAME;
    }
    return real(node, service, hints, result);
}

std::size_t orvantideNetGuardAttempts() {
    const char* log = std::getenv("ORVANTIDE_TEST_NETWORK_LOG");
    if (!log || !*log) return 0;
    std::FILE* f = std::fopen(log, "r");
    if (!f) return 0;
    std::size_t lines = 0;
    for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
    std::fclose(f);
    return lines;
}

}  // extern "C"
