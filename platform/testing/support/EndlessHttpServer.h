// An HTTP server on 127.0.0.1 for tests of downloads with a ceiling: it answers every request
// with a body of filler that has no end (up to `most` bytes), written from a thread of its own
// as fast as the client takes it, so that it keeps sending while the test's event loop is busy.
// sent() says how much it got out; a client that stops reading holds it back at once (but for
// what the sockets' buffers take in). A request for /moved is sent on to / first.
#pragma once

#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

class EndlessHttpServer {
public:
    // `announced`: a Content-Length to claim, or none when negative.
    explicit EndlessHttpServer(std::int64_t most, std::string type = "text/xml", std::int64_t announced = -1)
        : most_(most), type_(std::move(type)), announced_(announced) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~EndlessHttpServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        {
            std::lock_guard lock(clientMutex_);
            if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        }
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    EndlessHttpServer(const EndlessHttpServer&) = delete;
    EndlessHttpServer& operator=(const EndlessHttpServer&) = delete;

    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }
    std::int64_t sent() const { return sent_; }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            {
                std::lock_guard lock(clientMutex_);
                client_ = client;
            }
            // The request, up to its blank line.
            std::string request;
            char c;
            while (request.find("\r\n\r\n") == std::string::npos && ::recv(client, &c, 1, 0) == 1) request += c;
            if (request.rfind("GET /moved ", 0) == 0) {
                const std::string moved =
                    "HTTP/1.1 302 Found\r\nLocation: /\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n";
                ::send(client, moved.data(), moved.size(), MSG_NOSIGNAL);
                std::lock_guard lock(clientMutex_);
                client_ = -1;
                ::close(client);
                continue;
            }
            std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + type_ + "\r\n";
            if (announced_ >= 0) head += "Content-Length: " + std::to_string(announced_) + "\r\n";
            head += "Connection: close\r\n\r\n<?xml version=\"1.0\"?><rss><channel><title>";
            bool open = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
            const std::string filler(64 * 1024, ' ');
            while (open && !stopping_ && sent_ < most_) {
                const ssize_t n = ::send(client, filler.data(), filler.size(), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent_ += n;
            }
            std::lock_guard lock(clientMutex_);
            client_ = -1;
            ::close(client);
        }
    }

    std::int64_t most_;
    std::string type_;
    std::int64_t announced_;
    int listener_ = -1;
    int port_ = 0;
    std::mutex clientMutex_;
    int client_ = -1;
    std::atomic<std::int64_t> sent_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace testsupport
