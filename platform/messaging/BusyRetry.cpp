/*
 * Spaces out repeated tries of a request that was answered as busy. The time budget runs from
 * construction, so each request needs its own BusyRetry; waitBeforeNextTry draws a random wait,
 * sits it out and returns false once the budget is spent.
 */
#include "platform/messaging/BusyRetry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <thread>
#include <unistd.h>

namespace messaging {

bool isBusyReply(const AppleEvent& reply) {
    const Descriptor* busy = reply.param(kKeyBusy);
    return busy && busy->toInteger().value_or(0) != 0;
}

void markBusy(AppleEvent& reply) { reply.setParam(kKeyBusy, Descriptor::integer(1)); }

BusyRetry::BusyRetry(BusyRetryPolicy policy)
    : policy_(policy),
      started_(std::chrono::steady_clock::now()),
      step_(policy.first),
      // Seeded apart per process and per use, so that clients refused together part.
      random_(std::random_device{}() ^ unsigned(::getpid()) ^
              unsigned(std::chrono::steady_clock::now().time_since_epoch().count())) {}

std::optional<std::chrono::milliseconds> BusyRetry::nextWait() {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    if (spent >= policy_.budget) return std::nullopt;
    // The older the request, the more often it tries: among those hurrying, the oldest first.
    if (spent >= policy_.hurryAfter && spent.count() > 0)
        step_ = std::min(step_, std::max(std::chrono::milliseconds(1),
                                         policy_.hurry * policy_.hurryAfter.count() / spent.count()));
    // At twice hurryAfter, a hurry of 40 ms has capped the step at 20 ms. A step of 100 draws from
    // 50 to 100.
    const auto step = std::max<std::int64_t>(step_.count(), 1);
    std::uniform_int_distribution<std::int64_t> part(step / 2, step);
    std::chrono::milliseconds wait(part(random_));
    wait = std::min(wait, policy_.budget - spent);
    // Doubling stops at longest, or at first if that is larger, so the cap cannot shrink the
    // opening step.
    if (spent < policy_.hurryAfter) step_ = std::min(step_ * 2, std::max(policy_.longest, policy_.first));
    ++retries_;
    return wait;
}

void BusyRetry::pause(std::chrono::milliseconds wait) {
    if (wait.count() <= 0) return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(wait);
        return;
    }
    // With an application present, events go on being handled during the wait, so other handlers
    // may run before this returns.
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec();
}

bool BusyRetry::waitBeforeNextTry() {
    const auto wait = nextWait();
    if (!wait) return false;
    pause(*wait);
    return true;
}

}  // namespace messaging
