// The choice platform's record geometry, its making and its fall-back to fewer kept parses.
#include "engine/parser/ChoicePlatform.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/HandGraph.h"

#include <new>
#include <tuple>

namespace {

// Fails the allocation of one block number, or every one from a number on.
class FailingBlocks {
public:
    // Installs the failing allocator for the lifetime of the object. The hook is a plain static
    // function without a context argument, so the settings are shared statics and two of these
    // objects must not be alive at once.
    FailingBlocks(std::size_t failAt, bool andAfter) {
        sFailAt = failAt;
        sAndAfter = andAfter;
        CHOICE_PLATFORM::sBlockAllocator = &Allocate;
    }
    // Restoring the default here keeps the failure out of later tests, also when an assertion
    // leaves the test early.
    ~FailingBlocks() { CHOICE_PLATFORM::sBlockAllocator = &CHOICE_PLATFORM::DefaultBlockAllocator; }

private:
    static std::uint8_t* Allocate(std::size_t index) {
        // With failAt 5 and andAfter set, blocks 0 to 4 are real and 5 onwards throw; without
        // andAfter just block 5 does.
        if (index == sFailAt || (sAndAfter && index > sFailAt)) throw std::bad_alloc();
        return CHOICE_PLATFORM::DefaultBlockAllocator(index);
    }
    static inline std::size_t sFailAt = 0;
    static inline bool sAndAfter = false;
};

// The serial count is set by hand, so a test can ask for the record space of millions of serials
// without building a graph.
std::unique_ptr<Sentence> fullForest(std::uint16_t keptParses, std::int32_t serials) {
    auto sentence = std::make_unique<Sentence>();
    loadWords(*sentence, makeWords("Stop ."));
    sentence->SetMaxSavedParses(keptParses);
    sentence->fGraphSerial = serials;
    return sentence;
}

}  // namespace

// The figures fit 2 * (kept + 1) bytes of choices rounded up to a multiple of 4, then 4 * (kept +
// 1) bytes of scores, then 4 bytes that end with the flags. For 20 kept parses that is 44 + 84 + 4
// = 132 bytes, and 64,000 / 132 gives 484 records to a block. The block count is serials / records
// per block + 1, so 2,665 serials need one block and 2,666 need two.
TEST(ChoicePlatform, RecordGeometry) {
    // kept parses, serials -> score offset, record size, records per block, blocks
    const std::vector<std::tuple<int, int, int, int, int, int>> cases = {
        {1, 0, 4, 16, 4000, 1},
        {2, 2665, 8, 24, 2666, 1},
        {2, 2666, 8, 24, 2666, 2},
        {3, 10, 8, 28, 2285, 1},
        {20, 484, 44, 132, 484, 2},
        {19, 0, 40, 124, 516, 1},
    };
    for (const auto& [a, serials, offset, size, perBlock, blocks] : cases) {
        auto s = fullForest(static_cast<std::uint16_t>(a), serials);
        CHOICE_PLATFORM& p = s->fChoicePlatform;
        EXPECT_EQ(p.ComputeCPSizes(static_cast<std::uint16_t>(a)), blocks) << "a = " << a;
        EXPECT_EQ(p.KeptParses(), a);
        EXPECT_EQ(p.ScoreOffset(), offset) << "a = " << a;
        EXPECT_EQ(p.RecordSize(), size) << "a = " << a;
        EXPECT_EQ(p.RecordsPerBlock(), perBlock) << "a = " << a;
        EXPECT_EQ(p.BlockCount(), blocks);
    }
}

TEST(ChoicePlatform, RecordsLieInTheirBlocks) {
    auto s = fullForest(2, 2667);
    s->fChoicePlatform.CMakeChoicePlatform();
    const CHOICE_PLATFORM& p = s->fChoicePlatform;
    ASSERT_EQ(p.AllocatedBlocks(), 2u);
    // Block 0 holds records 0 to 2,665, so record 2,666 is the first of block 1 and need not
    // follow its neighbour in memory.
    SavedParses first = p.Record(0), last = p.Record(2665), next = p.Record(2666);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(last.choices) - reinterpret_cast<std::uint8_t*>(first.choices), 2665 * 24);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(first.scores) - reinterpret_cast<std::uint8_t*>(first.choices), 8);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(first.flags) - reinterpret_cast<std::uint8_t*>(first.choices), 22);
    EXPECT_NE(next.choices, last.choices + 12);  // a new block
    EXPECT_EQ(*next.flags, 0);
    // Two blocks hold 5,332 records numbered from 0, so 5,332 is the first number outside.
    EXPECT_THROW(p.Record(2 * 2666), std::out_of_range);
    EXPECT_THROW(p.Record(-1), std::out_of_range);
}

TEST(ChoicePlatform, BestOnlySentencesGetNoPlatform) {
    auto s = fullForest(1, 100);
    s->fParseFlags |= Sentence::kBestOnly;
    HandGraph g(*s);
    ALLP_TOP* head = g.Top(kCatS, 0, 0);
    g.Leaf(head, 1);
    g.Heads({head});
    // The best-only flag must stop the work before allocation and before the graph walk; the head
    // is there so that a walk would leave its mark in walkFlags.
    s->fChoicePlatform.CMakeChoicePlatform();
    EXPECT_FALSE(s->fChoicePlatform.IsMade());
    EXPECT_EQ(s->fChoicePlatform.AllocatedBlocks(), 0u);
    EXPECT_EQ(head->walkFlags, 0);  // not walked
}

TEST(ChoicePlatform, KeptParsesStayWithinTheHeadList) {
    auto sizes = fullForest(2, 10);
    // The request is cut to the maximum: 132 bytes is the record of 20 kept parses, while 21 would
    // take 44 + 88 + 4 = 136.
    sizes->fChoicePlatform.ComputeCPSizes(21);
    EXPECT_EQ(sizes->fChoicePlatform.KeptParses(), CHOICE_PLATFORM::kMaxKeptParses);
    EXPECT_EQ(sizes->fChoicePlatform.RecordSize(), 132);
    auto s = fullForest(50, 10);
    // The same limit holds when the number comes from the sentence instead of the argument.
    s->fChoicePlatform.CMakeChoicePlatform();
    EXPECT_EQ(s->fChoicePlatform.KeptParses(), CHOICE_PLATFORM::kMaxKeptParses);
    EXPECT_TRUE(s->fChoicePlatform.IsMade());
}

TEST(ChoicePlatform, FirstOrSecondBlockMissingIsAnError) {
    for (std::size_t failing : {0u, 1u}) {
        FailingBlocks failure(failing, false);
        // The sentence needs 4,840 / 484 + 1 = 11 blocks. Losing either of the first two is passed
        // on to the caller instead of lowering the kept parses.
        auto s = fullForest(20, 10 * 484);
        EXPECT_THROW(s->fChoicePlatform.CMakeChoicePlatform(), std::bad_alloc);
        EXPECT_FALSE(s->fChoicePlatform.IsMade());
        // What it got stays with the platform until it goes.
        EXPECT_EQ(s->fChoicePlatform.AllocatedBlocks(), failing);
    }
}

TEST(ChoicePlatform, RunningShortLowersTheKeptParses) {
    FailingBlocks failure(5, true);
    // 11 blocks at 20 kept parses; 5 were had, one is given back.
    auto s = fullForest(20, 10 * 484);
    HandGraph g(*s);
    ALLP_TOP* head = g.Top(kCatS, 0, 0);
    g.Leaf(head, 1);
    g.Leaf(head, 2);
    g.Heads({head});
    s->fChoicePlatform.CMakeChoicePlatform();
    const CHOICE_PLATFORM& p = s->fChoicePlatform;
    EXPECT_TRUE(p.IsMade());
    EXPECT_EQ(p.AllocatedBlocks(), 4u);
    // 7 kept parses: 52-byte records, 1,230 to a block, 4 blocks; 8 would need 5.
    EXPECT_EQ(p.KeptParses(), 7);
    EXPECT_EQ(p.BlockCount(), 4);
    // The scores must still be right after the reduction: best first, whatever the order in which
    // the leaves were added, with kNoScore in the next place because there are just two parses.
    EXPECT_EQ(p.fBestScore[0], 2);
    EXPECT_EQ(p.fBestScore[1], 1);
    EXPECT_EQ(p.fBestScore[2], kNoScore);
}

TEST(ChoicePlatform, AtMost800BlocksAreUsed) {
    // 876 blocks at 3 kept parses: 799 are kept and 2 kept parses fit in 751.
    auto fits = fullForest(3, 2000000);
    // One block of the 800 is given back, as after a failed allocation. At 2 kept parses 2,000,000
    // / 2,666 + 1 = 751 blocks are enough, and the other 48 stay allocated.
    fits->fChoicePlatform.CMakeChoicePlatform();
    EXPECT_TRUE(fits->fChoicePlatform.IsMade());
    EXPECT_EQ(fits->fChoicePlatform.AllocatedBlocks(), 799u);
    EXPECT_EQ(fits->fChoicePlatform.KeptParses(), 2);
    EXPECT_EQ(fits->fChoicePlatform.BlockCount(), 751);
    // Frees about 51 MB, 799 blocks of some 64,000 bytes, before the second sentence asks for as
    // much again.
    fits.reset();

    // Even 2 kept parses need 826.
    auto tooLarge = fullForest(2, 2200000);
    EXPECT_THROW(tooLarge->fChoicePlatform.CMakeChoicePlatform(), std::bad_alloc);
    EXPECT_EQ(tooLarge->fChoicePlatform.AllocatedBlocks(), 799u);
}

TEST(ChoicePlatform, MadeAgainStartsOver) {
    auto s = fullForest(2, 3000);
    s->fChoicePlatform.CMakeChoicePlatform();
    EXPECT_EQ(s->fChoicePlatform.AllocatedBlocks(), 2u);
    // The second making must replace the old blocks: 3,000 serials took two and 10 take one, where
    // adding them up would give three.
    s->fGraphSerial = 10;
    s->fChoicePlatform.CMakeChoicePlatform();
    EXPECT_EQ(s->fChoicePlatform.AllocatedBlocks(), 1u);
}

TEST(ChoicePlatform, CommittingChoicesChangesNothing) {
    auto s = fullForest(2, 10);
    HandGraph g(*s);
    ALLP_TOP* head = g.Top(kCatS, 0, 0);
    g.Leaf(head, 1);
    g.Heads({head});
    s->fChoicePlatform.CMakeChoicePlatform();
    const std::vector<std::uint8_t> before(reinterpret_cast<std::uint8_t*>(s->fChoicePlatform.Record(0).choices),
                                           reinterpret_cast<std::uint8_t*>(s->fChoicePlatform.Record(0).choices) + 24);
    // The 24 bytes are one whole record at 2 kept parses, so choices, scores and flags are
    // compared together. They are copied out beforehand because both reads go to the same memory.
    CCommitChoices(s.get());
    const std::vector<std::uint8_t> after(reinterpret_cast<std::uint8_t*>(s->fChoicePlatform.Record(0).choices),
                                          reinterpret_cast<std::uint8_t*>(s->fChoicePlatform.Record(0).choices) + 24);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(s->fChoicePlatform.IsMade());
    EXPECT_EQ(s->fChoicePlatform.fBestScore[0], 1);
}
