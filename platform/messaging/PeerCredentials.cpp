/*
 * Asks the kernel who holds the other end of a local socket and checks the answer against a user
 * and, if asked, a process; a failed query means refusal.
 */
#include "platform/messaging/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace messaging {

std::optional<PeerCredentials> peerCredentials(int socketFd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (socketFd < 0 || ::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return PeerCredentials{cred.pid, cred.uid, cred.gid};
}

bool peerAllowed(const PeerCredentials& peer, uid_t me, pid_t expectedPid) {
    if (peer.uid != me || peer.pid <= 0) return false;
    // With the default of 0, any process of this user passes.
    return expectedPid <= 0 || peer.pid == expectedPid;
}

bool peerAllowed(int socketFd, pid_t expectedPid) {
    const auto peer = peerCredentials(socketFd);
    return peer && peerAllowed(*peer, ::getuid(), expectedPid);
}

}  // namespace messaging
