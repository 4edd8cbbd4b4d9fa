// Tries again a request that a busy receiver refused (the translation server refuses what
// comes while an engine runs or a client holds it, and marks such a reply with kKeyBusy).
//
// Clients that all try again at once, or at a fixed pace, meet the server together and
// starve each other: the one that comes back first wins, whoever waited longest. So each wait
// grows (doubling from the first up to the longest) and is jittered (a random part of it, from
// half to all), and the sender gives up, and says the receiver is busy, once its budget is
// spent. A request that has already waited long (`hurryAfter`) tries again more often (every
// `hurry` at first, more often still the longer it waits), so that it comes first when the
// receiver is free, ahead of younger ones that are still backing off: the order of service
// comes closer to the order of arrival, and no request waits very much longer than the rest.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <chrono>
#include <optional>
#include <random>

namespace messaging {

// The reply parameter that marks a refusal for a lock or a run in progress: the request was
// not looked at and may be sent again as it is.
inline constexpr FourCC kKeyBusy = fourCC("busy");

// Whether the reply is such a refusal.
bool isBusyReply(const AppleEvent& reply);
// Marks the reply as such a refusal.
void markBusy(AppleEvent& reply);

struct BusyRetryPolicy {
    std::chrono::milliseconds first{10};
    std::chrono::milliseconds longest{160};
    // How long to go on trying, from the first refusal.
    std::chrono::milliseconds budget{20000};
    std::chrono::milliseconds hurryAfter{1000};
    std::chrono::milliseconds hurry{5};
};

class BusyRetry {
public:
    explicit BusyRetry(BusyRetryPolicy policy = {});

    // The wait before the next try; nothing once the budget is spent (give up: busy).
    std::optional<std::chrono::milliseconds> nextWait();
    // Waits that long: in a local event loop when there is an application object (the user
    // interface and this process's own event port keep running), else asleep.
    static void pause(std::chrono::milliseconds wait);
    // nextWait() and pause(); false once the budget is spent.
    bool waitBeforeNextTry();

    int retries() const { return retries_; }

private:
    BusyRetryPolicy policy_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds step_;
    int retries_ = 0;
    std::minstd_rand random_;
};

}  // namespace messaging
