// Who is at the other end of a local socket, as the kernel tells it (SO_PEERCRED).
#pragma once

#include <optional>
#include <sys/types.h>

namespace messaging {

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<PeerCredentials> peerCredentials(int socketFd);

// Only this user's processes may talk to each other; with `expectedPid` (> 0) the peer must also
// be that very process.
bool peerAllowed(const PeerCredentials& peer, uid_t me, pid_t expectedPid = 0);
bool peerAllowed(int socketFd, pid_t expectedPid = 0);

}  // namespace messaging
