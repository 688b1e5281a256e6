#include "calc/engines/LargeGroup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "calc/LayoutChecker.h"
#include "calc/TestJob.h"
#include "calc/engines/Cal1.h"
#include "calc/engines/Cal3.h"
#include "calc/engines/Cal4.h"

TEST(LargeGroupBudget, StaysUpToALargeGroupAndShrinksWithTheCubePastIt)
{
    struct Case {
        std::int64_t budget;
        std::size_t entries;
        std::int64_t expected;
    };
    const Case cases[] = {
        {3000000, 0, 3000000},
        {3000000, 1, 3000000},
        {3000000, 128, 3000000},
        {3000000, 129, 2930771},
        {3000000, 256, 375000},
        {100000, 256, 12500},
        {100000, 263, 11527},
        {100000, 1280, 100},
        {100000, 100000, 1},  // never none
        {1, 129, 1},
        {0, 5000, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LargeGroupBudget(c.budget, c.entries), c.expected) << c.budget << " " << c.entries;
    }
}

namespace {

// `types` part types of small pieces (1 or 2 each) for a 2430 x 1220 board, kerf 3 mm: a board's
// search over blocks or stacks of them passes any budget.
TestJob SmallPieces(int types, int secondaryTypes = 0)
{
    TestJob job = TestJob().Board(24300, 12200).Kerf(30);
    for (int i = 0; i < types; ++i) {
        job.Parts(1500 + 37 * (i % 60), 1000 + 53 * (i % 23), 1 + i % 2, i % 7 == 0);
    }
    for (int i = 0; i < secondaryTypes; ++i) {
        job.Secondary(800 + 41 * i, 600 + 13 * i, 1);
    }
    return job;
}

struct FirstBoard {
    std::int64_t budget = 0;
    std::int64_t fills = 0;
    std::int64_t cutShort = 0;
};

template <class Engine>
FirstBoard LayOutFirstBoard(Engine& engine, const TestJob& job, std::int64_t cutShortOf(const Engine&))
{
    job.Prepare(engine);
    BuzaiLists left;
    COutData layout;
    EXPECT_EQ(engine.LayoutBoard(engine.CalData.Buzai, left, layout, CalRect{0, 0, 24300, 12200}), 1);
    ExpectValidLayout(layout, job, false);
    return {engine.BoardBudget(), engine.Fills, cutShortOf(engine)};
}

}  // namespace

// The group's entries, both lists, decide the budget of each board layout of the block and the
// strip-stack engines: a group of 128 keeps the whole budget, one more entry (a secondary part
// too) makes it smaller, and the search of a board in a large group ends at that smaller budget.
TEST(LargeGroupBudget, TheEnginesSearchABoardOfALargeGroupWithLess)
{
    struct Case {
        int types;
        int secondaryTypes;
    };
    const Case cases[] = {{120, 0}, {128, 0}, {128, 1}, {200, 0}, {400, 0}};
    constexpr std::int64_t kBlockBudget = 20000;  // the whole budget would take seconds
    for (const Case& c : cases) {
        const std::string trace =
            std::to_string(c.types) + " parts, " + std::to_string(c.secondaryTypes) + " secondary";
        SCOPED_TRACE(trace);
        TestJob job = SmallPieces(c.types, c.secondaryTypes);
        job.Set.UseYBuzai = c.secondaryTypes > 0 ? 1 : 0;
        const auto entries = static_cast<std::size_t>(c.types + c.secondaryTypes);

        CCal1 blocks(1, 1);
        blocks.FillBudget = kBlockBudget;
        const FirstBoard block =
            LayOutFirstBoard<CCal1>(blocks, job, [](const CCal1& e) { return e.SubFillsCutShort; });
        EXPECT_EQ(blocks.GroupEntries, entries);
        EXPECT_EQ(block.budget, LargeGroupBudget(kBlockBudget, entries));

        CCal3 stacks;
        stacks.Order = 0;
        stacks.Level = 2;
        stacks.SecondFlag = 1;
        const FirstBoard stack =
            LayOutFirstBoard<CCal3>(stacks, job, [](const CCal3& e) { return e.SearchCutShort; });
        EXPECT_EQ(stack.budget, LargeGroupBudget(CCal3::kFillBudget, entries));
        // Both searches end at their budget, counted once: at a fraction of the whole budget
        // where the group is large.
        EXPECT_EQ(stack.cutShort, 1);
        EXPECT_GT(stack.fills, stack.budget);
        EXPECT_EQ(block.cutShort, 1);
        EXPECT_GT(block.fills, block.budget);
        if (entries > kLargeGroupEntries) {
            EXPECT_LT(stack.budget, CCal3::kFillBudget);
            EXPECT_LT(block.budget, kBlockBudget);
            EXPECT_LT(block.fills, kBlockBudget);
        }
    }
}

// An improvement pass's auxiliary engine lays out a board or two of a group's parts: their
// search has the budget of the group it works for, or its own where that has more entries.
TEST(LargeGroupBudget, AnAuxiliaryEngineSearchesWithItsGroupsBudget)
{
    struct Case {
        std::size_t outer;
        int types;
        std::size_t entries;
    };
    const Case cases[] = {{0, 20, 20}, {100, 20, 100}, {300, 20, 300}, {150, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outer) + " outer, " + std::to_string(c.types) + " parts");
        CCal3 stacks;
        stacks.OuterGroupEntries = c.outer;
        const FirstBoard stack = LayOutFirstBoard<CCal3>(stacks, SmallPieces(c.types),
                                                         [](const CCal3& e) { return e.SearchCutShort; });
        EXPECT_EQ(stacks.GroupEntries, c.entries);
        EXPECT_EQ(stack.budget, LargeGroupBudget(CCal3::kFillBudget, c.entries));
    }
}

// The row engine fills a row from the candidates of every entry that fits, its sort of them
// pairwise: in a large group only the first kLargeGroupEntries candidates of the list are taken.
TEST(LargeGroupBudget, TheRowOfALargeGroupTakesTheFirstCandidates)
{
    for (const int types : {100, 128, 129, 200, 400}) {
        SCOPED_TRACE(std::to_string(types) + " parts");
        const TestJob job = SmallPieces(types);
        CCal4 rows;
        rows.Order = 0;
        job.Prepare(rows);
        const std::vector<CAL_BUZAI>& entries = rows.CalData.Buzai[0];
        std::vector<CAL_BUZAI> out;
        COutData layout;
        ASSERT_EQ(rows.PlaceFirstRow(0, 0, 1, entries, out, layout, CalRect{0, 0, 24300, 12200}), 1);
        ExpectValidLayout(layout, job, false);
        if (types <= static_cast<int>(kLargeGroupEntries)) {
            EXPECT_EQ(rows.LenBuzaiSub.size(), entries.size());  // every piece fits the board
        } else {
            // Each entry gives one candidate, or two where the part may turn.
            EXPECT_LE(rows.LenBuzaiSub.size(), kLargeGroupEntries);
            EXPECT_GE(rows.LenBuzaiSub.size(), kLargeGroupEntries / 2);
            EXPECT_EQ(rows.LenBuzaiSub.back().Entry + 1, static_cast<std::int32_t>(rows.LenBuzaiSub.size()));
        }
    }
}
