#include "platform/messaging/EventPort.h"
#include "platform/messaging/EventWire.h"
#include "platform/messaging/PeerCredentials.h"

#include "MessagingTestSupport.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace messaging;

TEST(EventPort, EventsToOurselvesRunTheirHandler) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    EventPort port(fourCC("mTE8"));
    ASSERT_TRUE(port.isOpen());
    port.setHandler(fourCC("misc"), fourCC("echo"), [](const AppleEvent& e, AppleEvent& reply) {
        reply.setParam(keyDirectObject, Descriptor::utf8(e.param(keyDirectObject)->toString().toUpper()));
    });
    port.setHandler(fourCC("misc"), fourCC("fail"), [](const AppleEvent&, AppleEvent&) { throw std::runtime_error("x"); });

    AppleEvent event{fourCC("misc"), fourCC("echo"), {}};
    event.setParam(keyDirectObject, Descriptor::utf8(QStringLiteral("abc")));
    AppleEvent reply;
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::WaitReply, 1000, &reply), kNoErr);
    EXPECT_EQ(reply.param(keyDirectObject)->toString(), QStringLiteral("ABC"));

    event.eventID = fourCC("none");
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::WaitReply, 1000, &reply), kEventNotHandled);
    // A fallback takes what has no handler of its own, and only that.
    std::vector<FourCC> fallen;
    port.setFallbackHandler([&](const AppleEvent& e, AppleEvent&) { fallen.push_back(e.eventID); });
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::WaitReply, 1000, &reply), kNoErr);
    event.eventID = fourCC("echo");
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::WaitReply, 1000, &reply), kNoErr);
    EXPECT_EQ(fallen, std::vector<FourCC>{fourCC("none")});
    port.setFallbackHandler({});
    event.eventID = fourCC("fail");
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::WaitReply, 1000, &reply), kEventFailed);
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::NoReply), kNoErr);

    // Not waited for: it runs on the event loop, after the send has returned.
    int runs = 0;
    port.setHandler(fourCC("misc"), fourCC("late"), [&](const AppleEvent& e, AppleEvent&) {
        ++runs;
        EXPECT_EQ(e.senderPid, ::getpid());
    });
    event.eventID = fourCC("late");
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::NoReply), kNoErr);
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(EventPort, NobodyThereIsProcessNotFound) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    AppleEvent event{fourCC("misc"), fourCC("zSIG"), {}};
    EXPECT_EQ(sendAppleEvent(999999, event), kProcessNotFound);
}

TEST(EventPort, AForgedEntryDoesNotGetTheEvent) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    // The registry names a live process, but whoever listens on its socket is someone else
    // (here: this process). The sender must notice.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto started = ProcessRegistry::processStartTime(child);
    ASSERT_TRUE(started);
    platform::PlistValue entry;
    entry["PID"] = std::int64_t(child);
    entry["Creator"] = "zTL7";
    entry["Type"] = "APPL";
    entry["Started"] = std::int64_t(*started);
    platform::writePlistFile(ProcessRegistry::directory() / (std::to_string(child) + ".plist"), entry);
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(QString::fromStdString(ProcessRegistry::socketPath(child, *started).string())));

    AppleEvent event{fourCC("misc"), fourCC("zSIG"), {}};
    EXPECT_EQ(sendAppleEvent(child, event, SendMode::WaitReply, 2000), kAccessDenied);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(PeerCredentials, OnlyThisUserAndTheExpectedProcess) {
    struct Case {
        PeerCredentials peer;
        uid_t me;
        pid_t expected;
        bool allowed;
    };
    const Case cases[] = {
        {{100, 1000, 1000}, 1000, 0, true},
        {{100, 1000, 1000}, 1000, 100, true},
        {{100, 1000, 1000}, 1000, 101, false},  // someone else listens where the process should
        {{100, 1001, 1000}, 1000, 0, false},    // another user
        {{0, 1000, 1000}, 1000, 0, false},      // no process at all
    };
    for (const Case& c : cases) EXPECT_EQ(peerAllowed(c.peer, c.me, c.expected), c.allowed);

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(peerAllowed(pair[0], ::getpid()));
    EXPECT_FALSE(peerAllowed(pair[0], ::getpid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peerCredentials(-1));
}

TEST(PeerCredentials, AnotherUserIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "needs a second user id (run as root)";
    // A socket anyone may reach, so that only the credential check can refuse.
    QTemporaryDir dir;
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const std::string path = (dir.path() + "/open").toStdString();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::chmod(path.c_str(), 0777);
    ASSERT_EQ(::listen(listener, 1), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::_exit(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? (::pause(), 0) : 3);
    }
    const int conn = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(conn, 0);
    const auto peer = peerCredentials(conn);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->uid, 65534u);
    EXPECT_FALSE(peerAllowed(conn));
    ::close(conn);
    ::close(listener);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// Peers that open connections and send half a frame, or nothing, are dropped after the idle
// time-out, and what they left half sent is no longer held.
TEST(EventPort, IdleConnectionsAndHalfSentFramesAreDropped) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    EventPort port(fourCC("mTE9"));
    ASSERT_TRUE(port.isOpen());
    // Long enough that, on a busy machine, no peer is dropped before the last one's bytes came.
    port.setIdleTimeout(1000);
    const auto self = ProcessRegistry::lookup(::getpid());
    ASSERT_TRUE(self);
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int i = 0; i < 4; ++i) {
        auto peer = std::make_unique<QLocalSocket>();
        peer->connectToServer(QString::fromStdString(self->socket.string()));
        ASSERT_TRUE(peer->waitForConnected(1000));
        // A frame that announces 1 MiB and brings 1 KiB of it.
        QByteArray half("\x00\x10\x00\x00", 4);
        half += QByteArray(i % 2 ? 1024 : 0, 'x');
        peer->write(half);
        peer->flush();
        peers.push_back(std::move(peer));
    }
    // Waits for all four peers' bytes: the two long frames alone may be read first.
    QDeadlineTimer arrived(10000);
    while (port.bufferedBytes() < 2 * (1024 + 4) + 2 * 4 && !arrived.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(port.bufferedBytes(), 2 * (1024 + 4) + 2 * 4);
    QDeadlineTimer dropped(20000);
    auto allGone = [&] {
        for (auto& p : peers)
            if (p->state() != QLocalSocket::UnconnectedState) return false;
        return true;
    };
    while (!(allGone() && port.bufferedBytes() == 0) && !dropped.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (auto& p : peers) p->waitForDisconnected(10);
    }
    EXPECT_TRUE(allGone());
    EXPECT_EQ(port.bufferedBytes(), 0);

    // The port still answers a well-behaved sender.
    port.setHandler(fourCC("misc"), fourCC("ping"), [](const AppleEvent&, AppleEvent&) {});
    AppleEvent event{fourCC("misc"), fourCC("ping"), {}};
    AppleEvent reply;
    EXPECT_EQ(sendAppleEvent(::getpid(), event, SendMode::WaitReply, 1000, &reply), kNoErr);
}

// A handler may run an event loop of its own; a sender that hung up meanwhile does not take the
// connection away under the read that called the handler.
TEST(EventPort, ASenderHangingUpWhileItsHandlerWaitsLeavesTheConnectionToTheRead) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    EventPort port(fourCC("mTE9"));
    ASSERT_TRUE(port.isOpen());
    int handled = 0;
    QPointer<QLocalSocket> sender;
    port.setHandler(fourCC("misc"), fourCC("wait"), [&](const AppleEvent&, AppleEvent&) {
        // Waits until the sender has hung up and the port has seen it.
        QDeadlineTimer limit(30000);
        while (sender && sender->state() != QLocalSocket::UnconnectedState && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        ++handled;
    });
    const auto self = ProcessRegistry::lookup(::getpid());
    ASSERT_TRUE(self);
    auto socket = std::make_unique<QLocalSocket>();
    sender = socket.get();
    socket->connectToServer(QString::fromStdString(self->socket.string()));
    ASSERT_TRUE(socket->waitForConnected(30000));
    socket->write(wire::encode(wire::Message{wire::Kind::Event, 1, false, AppleEvent{fourCC("misc"), fourCC("wait"), {}}}));
    ASSERT_TRUE(socket->waitForBytesWritten(30000));
    QTimer::singleShot(50, socket.get(), [&] { socket->disconnectFromServer(); });
    QDeadlineTimer done(30000);
    while (handled == 0 && !done.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(handled, 1);
    // The port goes on answering.
    port.setHandler(fourCC("misc"), fourCC("ping"), [](const AppleEvent&, AppleEvent&) {});
    AppleEvent reply;
    EXPECT_EQ(sendAppleEvent(::getpid(), AppleEvent{fourCC("misc"), fourCC("ping"), {}}, SendMode::WaitReply, 30000, &reply),
              kNoErr);
}

// Out of descriptors, the port could not take a connection, and then closed for good: its
// socket gone, every later sender refused while the process stayed registered. It now leaves
// the connection queued and listens again once descriptors are free.
TEST(MessagingFaults, APortOutOfDescriptorsKeepsListening) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    EventPort port(fourCC("mTE9"));
    ASSERT_TRUE(port.isOpen());
    int pings = 0;
    port.setHandler(fourCC("misc"), fourCC("ping"), [&](const AppleEvent&, AppleEvent&) { ++pings; });
    const auto self = ProcessRegistry::lookup(::getpid());
    ASSERT_TRUE(self);
    const std::string path = self->socket.string();

    // Senders that connect and send while the port cannot take them.
    const QByteArray ping = wire::encode(wire::Message{wire::Kind::Event, 7, true, AppleEvent{fourCC("misc"), fourCC("ping"), {}}});
    std::vector<int> senders;
    for (int i = 0; i < 3; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::write(fd, ping.constData(), size_t(ping.size())), ping.size());
        senders.push_back(fd);
    }
    // No descriptor left for the process: the lowest free one is beyond the limit.
    const int free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(free, 0);
    ::close(free);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit none = before;
    none.rlim_cur = rlim_t(free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    ASSERT_LT(::open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
    spinUntil([&] { return port.acceptFailures() > 0; }, 10000);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_GT(port.acceptFailures(), 0);
    EXPECT_EQ(pings, 0);

    // The queued senders are answered, and the socket is still there for the next ones.
    EXPECT_TRUE(spinUntil([&] { return pings == 3; }));
    // The replies leave the port's buffers only while its event loop runs, so wait for each with
    // the loop running, and read only what has come (a blocking read would hang on a lost reply).
    for (int fd : senders) {
        const auto readable = [fd] {
            struct pollfd p {fd, POLLIN, 0};
            return ::poll(&p, 1, 0) == 1;
        };
        EXPECT_TRUE(spinUntil(readable)) << "a sender got no reply";
        char answer[256];
        if (readable()) {
            EXPECT_GT(::read(fd, answer, sizeof answer), 0) << "a sender's reply was empty";
        }
        ::close(fd);
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    QLocalSocket later;
    later.connectToServer(QString::fromStdString(path));
    ASSERT_TRUE(later.waitForConnected(10000));
    later.write(ping);
    EXPECT_TRUE(spinUntil([&] { return pings == 4; }));
}
