// Sending and receiving events between this user's applications.
//
// Each application opens one event port at start-up: a local socket in the private runtime
// folder (only this user can reach it), registered under the application's creator code so
// that others find it (ProcessRegistry.h). Events that arrive run their handler on the
// thread's event loop. Both ends check the kernel's peer credentials: a port serves only this
// user's processes, and a sender talks only to the very process it looked up.
#pragma once

#include "platform/messaging/AppleEvent.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <utility>

class QSocketNotifier;

namespace messaging {

class EventPort : public QObject {
public:
    // Fills `reply` (its parameters are sent back when the sender waits for them); an error
    // goes into the reply's keyErrorNumber. An exception becomes kEventFailed.
    using Handler = std::function<void(const AppleEvent& event, AppleEvent& reply)>;

    // Listens and registers the process. When that fails the port stays closed: isOpen() is
    // false and errorString() says why.
    explicit EventPort(FourCC creator, FourCC type = typeApplication, const QString& name = {},
                       QObject* parent = nullptr);
    ~EventPort() override;

    bool isOpen() const { return open_; }
    QString errorString() const { return error_; }
    FourCC creator() const { return creator_; }

    void setHandler(FourCC eventClass, FourCC eventID, Handler handler);
    void removeHandler(FourCC eventClass, FourCC eventID);
    // Runs for every event that has no handler of its own (without one, such an event is
    // answered with kEventNotHandled).
    void setFallbackHandler(Handler handler) { fallback_ = std::move(handler); }

    // Runs before the handler of every event that arrives (a helper learns its users so).
    void setEventObserver(std::function<void(const AppleEvent&)> observer) { observer_ = std::move(observer); }

    // Runs the handler of the event here and gives its reply.
    AppleEvent dispatch(const AppleEvent& event);

    // The open port of this process, if any.
    static EventPort* current();

    // A connection that sends nothing for this long is closed, with any frame it left half
    // sent. Bytes of unfinished frames held for all connections together stay below
    // kMaxBufferedBytes: a connection that would pass it is closed.
    void setIdleTimeout(int milliseconds) { idleTimeoutMs_ = milliseconds; }
    static constexpr qint64 kMaxBufferedBytes = qint64(64) << 20;
    qint64 bufferedBytes() const { return bufferedBytes_; }

    // A connection that cannot be taken (no descriptor left, say) stays queued, and the port
    // tries again after a pause that doubles, up to the longest, while the failures last.
    static constexpr int kFirstAcceptBackoffMs = 50;
    static constexpr int kMaxAcceptBackoffMs = 1000;
    // How often a connection could not be taken so far.
    int acceptFailures() const { return acceptFailures_; }

private:
    void listen();
    void stopListening();
    void acceptConnections();

    FourCC creator_;
    std::string socketPath_;
    int listenFd_ = -1;
    bool bound_ = false;
    QSocketNotifier* notifier_ = nullptr;
    bool acceptPaused_ = false;
    int acceptBackoffMs_ = kFirstAcceptBackoffMs;
    int acceptFailures_ = 0;
    std::map<std::pair<FourCC, FourCC>, Handler> handlers_;
    Handler fallback_;
    std::function<void(const AppleEvent&)> observer_;
    bool open_ = false;
    QString error_;
    int idleTimeoutMs_ = 30000;
    qint64 bufferedBytes_ = 0;
};

enum class SendMode { NoReply, WaitReply };

// Default bound of a send: the time to reach the receiver and, when waiting, for its reply.
inline constexpr int kDefaultTimeoutMs = 60000;

// Sends the event to the process with that id. With WaitReply, waits at most `timeoutMs`
// for the reply (running a local event loop when there is an application object, so this
// process still answers events meanwhile, even from the receiver) and stores it in `reply`.
// Answers kNoErr, the reply's error number, or kProcessNotFound, kAccessDenied,
// kConnectionInvalid, kTimeout, kMalformedMessage.
int sendAppleEvent(pid_t target, const AppleEvent& event, SendMode mode = SendMode::NoReply,
                   int timeoutMs = kDefaultTimeoutMs, AppleEvent* reply = nullptr);

}  // namespace messaging
