// The waits between the tries of a refused request: growing, jittered, bounded, and ending
// with the budget.
#include "platform/messaging/BusyRetry.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace messaging;
using std::chrono::milliseconds;

TEST(BusyRetry, WaitsDoubleWithJitterUpToTheLongestAndEndWithTheBudget) {
    std::set<long> firstWaits;
    for (int run = 0; run < 20; ++run) {
        BusyRetry retry({milliseconds(10), milliseconds(80), milliseconds(60000), milliseconds(60000)});
        long step = 10;
        for (int i = 0; i < 8; ++i) {
            const auto wait = retry.nextWait();
            ASSERT_TRUE(wait);
            EXPECT_GE(wait->count(), step / 2) << "try " << i;
            EXPECT_LE(wait->count(), step) << "try " << i;
            if (i == 0) firstWaits.insert(long(wait->count()));
            step = std::min(step * 2, 80L);
        }
    }
    // Clients refused together part: their waits differ.
    EXPECT_GT(firstWaits.size(), 1u);

    BusyRetry spent({milliseconds(10), milliseconds(80), milliseconds(30)});
    int waits = 0;
    while (spent.waitBeforeNextTry()) ++waits;
    EXPECT_GE(waits, 1);
    EXPECT_LE(waits, 5);
    EXPECT_FALSE(BusyRetry({milliseconds(10), milliseconds(80), milliseconds(0)}).nextWait());
}

// A request that has waited long tries more often than those still backing off, the longer
// the more often.
TEST(BusyRetry, OldRequestsHurry) {
    BusyRetry retry({milliseconds(10), milliseconds(160), milliseconds(60000), milliseconds(30), milliseconds(8)});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(retry.nextWait());  // backing off: 10, 20, 40
    std::this_thread::sleep_for(milliseconds(40));
    const auto hurried = retry.nextWait();
    ASSERT_TRUE(hurried);
    EXPECT_LE(hurried->count(), 8);
    std::this_thread::sleep_for(milliseconds(200));
    const auto older = retry.nextWait();
    ASSERT_TRUE(older);
    EXPECT_LE(older->count(), 2);
}

TEST(BusyRetry, OnlyAMarkedReplyIsBusy) {
    AppleEvent reply;
    reply.setParam(keyDirectObject, Descriptor::integer(0));
    EXPECT_FALSE(isBusyReply(reply));
    markBusy(reply);
    EXPECT_TRUE(isBusyReply(reply));
}
