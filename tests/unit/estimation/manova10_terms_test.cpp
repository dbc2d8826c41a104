// The term walk over hand-built term areas, and the reset of r() and the
// legacy result slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/manova10_terms.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"

namespace {

// An area of records with the given lengths (each record's bytes after
// its length word filled with a marker), then a zero word.
std::vector<unsigned char> area_of(const std::vector<int32_t> &lengths, bool terminate = true)
{
    std::vector<unsigned char> b;
    for (int32_t len : lengths) {
        const size_t at = b.size();
        b.resize(at + static_cast<size_t>(len >= 4 ? len : 4), 0xAB);
        std::memcpy(b.data() + at, &len, 4);
    }
    if (terminate) b.insert(b.end(), 4, 0);
    return b;
}

std::vector<int32_t> walk(const std::vector<unsigned char> &b, int32_t used)
{
    manova10_term_area a{b.data(), used};
    std::vector<int32_t> seen;
    for (int32_t p = manova10_next_term(&a, -1); p != -1; p = manova10_next_term(&a, p)) {
        seen.push_back(p);
        if (seen.size() > 100) break;
    }
    return seen;
}

TEST(Manova10Terms, WalksRecordsUntilTheZeroWord)
{
    struct Case {
        std::vector<int32_t> lengths;
        std::vector<int32_t> offsets;
    } cases[] = {
        {{}, {}},
        {{24}, {0}},
        {{24, 8, 40}, {0, 24, 32}},
        {{4, 4}, {0, 4}},
    };
    for (const Case &c : cases) {
        auto b = area_of(c.lengths);
        EXPECT_EQ(walk(b, static_cast<int32_t>(b.size())), c.offsets);
    }
    // One record of 24 bytes: 0, then -1.
    auto b = area_of({24});
    manova10_term_area a{b.data(), static_cast<int32_t>(b.size())};
    EXPECT_EQ(manova10_next_term(&a, -1), 0);
    EXPECT_EQ(manova10_next_term(&a, 0), -1);
}

TEST(Manova10Terms, DamagedAreasEndTheWalkInsideTheUsedBytes)
{
    // No zero word within the used bytes: both records are visited, and
    // the word after the last one, which would lie past them, is not read.
    auto open = area_of({24, 16}, false);
    EXPECT_EQ(walk(open, static_cast<int32_t>(open.size())), (std::vector<int32_t>{0, 24}));
    // Used bytes that end inside the second record's length word.
    EXPECT_EQ(walk(open, 26), std::vector<int32_t>{0});
    // A length running past the used bytes.
    auto longer = area_of({24});
    int32_t big = 4000;
    std::memcpy(longer.data(), &big, 4);
    EXPECT_EQ(walk(longer, static_cast<int32_t>(longer.size())), std::vector<int32_t>{0});
    // Lengths that would not move forward (negative, or shorter than the
    // length word) stop instead of looping.
    for (int32_t bad : {-8, 1, 3}) {
        auto b = area_of({24, 8});
        std::memcpy(b.data() + 24, &bad, 4);
        EXPECT_EQ(walk(b, static_cast<int32_t>(b.size())), (std::vector<int32_t>{0, 24})) << bad;
    }
    // Fewer used bytes than a word, and no area at all.
    auto b = area_of({24});
    manova10_term_area tiny{b.data(), 3};
    EXPECT_EQ(manova10_next_term(&tiny, -1), -1);
    manova10_term_area none{};
    EXPECT_EQ(manova10_next_term(&none, -1), -1);
    EXPECT_EQ(manova10_next_term(nullptr, -1), -1);
    // A position outside the area.
    manova10_term_area a{b.data(), static_cast<int32_t>(b.size())};
    EXPECT_EQ(manova10_next_term(&a, 1000), -1);
    EXPECT_EQ(manova10_next_term(&a, -5), -1);
}

TEST(ResultClearAll, EmptiesRAndEveryLegacySlot)
{
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            ret_set_scalar("N", 12, RESULT_VISIBLE);
            ret_set_macro("cmd", "x", RESULT_VISIBLE);
            for (int s = 0; s <= 20; ++s) legacy_result_set(s, s + 1.5);
        }
        result_clear_all();
        EXPECT_EQ(ret_lookup("N"), RESULT_NONE);
        EXPECT_EQ(ret_lookup("cmd"), RESULT_NONE);
        for (int s = 0; s <= 20; ++s) EXPECT_EQ(legacy_result(s), missing_double(0)) << s;
    }
}

}  // namespace
