// Box-plot statistics: quartiles (plain and weighted), adjacent values and
// relative box widths, against hand cases and reference values.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/graphics/legacy/gr7_boxstats.h"

namespace {

struct ref_case {
    std::vector<double> x, w, summary;
};

const ref_case ref_cases[] = {
#include "tests/unit/graphics/legacy/boxstats_ref.inc"
};

TEST(BoxStats, MatchesReferenceSummaries)
{
    for (const ref_case &c : ref_cases) {
        boxplot_summary s;
        ASSERT_TRUE(boxplot_whiskers(c.x.data(), c.w.empty() ? nullptr : c.w.data(), static_cast<int64_t>(c.x.size()), &s));
        for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(s.v[k], c.summary[static_cast<size_t>(k)]) << k << " n=" << c.x.size();
    }
}

TEST(BoxStats, HandCases)
{
    const double M = missing_double(0);
    struct hand_case {
        std::vector<double> x, w;
        bool data;
        double s[5];
    };
    const hand_case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, {}, true, {1, 2.5, 4.5, 6.5, 8}},
        {{1, 2, 3, 4, 5, 6, 7}, {}, true, {1, 2, 4, 6, 7}},
        {{1, 2, 3, 4, 100}, {}, true, {1, 2, 3, 4, 4}},
        {{1, 2, 3, 4, 100, M, M}, {}, true, {1, 2, 3, 4, 4}},           // missing values left out
        {{5, M}, {}, false, {}},                                          // one value: no data
        {{1, 2, 3, 4}, {1, 3, 2, 2}, true, {1, 2, 2.4, 3.5, 4}},          // W p met exactly: weighted means
        {{1, 2, 3, 4}, {0, 0, 0, M}, false, {}},                          // no usable weight
        {{1, 2, 3, 50}, {1, 1, 1, 0}, true, {1, 1, 2, 3, 3}},             // a zero weight is passed over
    };
    for (const hand_case &c : cases) {
        boxplot_summary s;
        const bool got = boxplot_whiskers(c.x.data(), c.w.empty() ? nullptr : c.w.data(), static_cast<int64_t>(c.x.size()), &s);
        ASSERT_EQ(got, c.data) << c.x.size();
        if (!got) continue;
        for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(s.v[k], c.s[k]) << k;
    }
}

TEST(BoxStats, WidthsFollowCounts)
{
    std::vector<int32_t> w;
    EXPECT_EQ(gr7_box_widths({10, 30}, true, false, &w), 2);
    EXPECT_EQ(w, (std::vector<int32_t>{50, 150}));
    EXPECT_EQ(gr7_box_widths({10, 0, 30}, false, false, &w), 2);
    EXPECT_EQ(w, (std::vector<int32_t>{100, 100, 100}));
    // Square roots: 3 and 9 give 2 * 100 * 3 / 12 and 2 * 100 * 9 / 12 (truncated toward 0).
    EXPECT_EQ(gr7_box_widths({9, 81, 0}, true, true, &w), 2);
    EXPECT_EQ(w, (std::vector<int32_t>{50, 150, 100}));
    EXPECT_EQ(gr7_box_widths({}, true, false, &w), 0);
}

}  // namespace
