#include "engine/linguistics/NumberMemo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each answer is worked out once when its slot can hold it, and every later question gets it
// back unchanged; an answer too wide for the slot is worked out again each time, never cut short.
template <class Memo>
void ExpectAnswers(Memo& memo, std::int64_t key, std::int32_t answer, int expectedComputes) {
    int computes = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(memo.Get(key, [&] { ++computes; return answer; }), answer) << "key " << key << " answer " << answer;
    }
    EXPECT_EQ(computes, expectedComputes) << "key " << key << " answer " << answer;
}

TEST(NumberMemo, ByteSlotsKeepWhatFitsAndRecomputeTheRest) {
    static NumberMemo<16, std::uint8_t> memo;
    const struct {
        std::int64_t key;
        std::int32_t answer;
        int computes;
    } cases[] = {
        {0, 0, 1},   {1, 1, 1},      {2, -1, 1},       {3, 252, 1},  // the widest a byte keeps
        {4, 253, 3}, {5, 100000, 3}, {6, -2, 3},                     // out of the slot's range
        {16, 7, 3},  {-1, 7, 3},                                     // keys past the table
    };
    for (const auto& c : cases) ExpectAnswers(memo, c.key, c.answer, c.computes);
}

TEST(NumberMemo, WordSlotsKeepLargeAnswers) {
    static NumberMemo<4> memo;
    ExpectAnswers(memo, 0, 100000, 1);
    ExpectAnswers(memo, 1, -1, 1);
    ExpectAnswers(memo, 2, INT32_MAX, 3);
}

}  // namespace
