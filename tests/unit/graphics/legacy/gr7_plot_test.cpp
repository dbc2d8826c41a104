// The version-7 plot kernels: the band layout of the plot frame and the
// by-graph grid, the natural spline through band medians (against dense
// solves by tests/ref/spline_ref.py), weighted medians, and the symbol and
// connection parsers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/graphics/legacy/gr7_series.h"
#include "kernel/interp/settings/creturn_settings.h"

namespace {

// Compares a region's edges in the order top, left, bottom, right, the order of the case tables
// below. The checks do not stop at the first difference, so one failure shows all the wrong edges,
// labelled with what.
void expect_box(const gr7_region &r, int top, int left, int bottom, int right, const char *what)
{
    EXPECT_EQ(r.top, top) << what;
    EXPECT_EQ(r.left, left) << what;
    EXPECT_EQ(r.bottom, bottom) << what;
    EXPECT_EQ(r.right, right) << what;
}

TEST(Gr7Frame, NoBandsLeavesTheRegionWithATwoPercentDataBox)
{
    const gr7_region page = gr7_standard_region();
    EXPECT_EQ(page.text_h, 923);
    EXPECT_EQ(page.text_w, 444);
    gr7_frame f;
    gr7_frame_reset(&f);
    gr7_frame_layout(page, &f);
    expect_box(f.inner, 0, 0, 22376, 32000, "inner");
    // The margin is 2 percent of the width, 32000 * 2 / 100 = 640, and the same 640 is used for
    // the rows: 22376 - 640 = 21736.
    expect_box(f.data, 640, 640, 21736, 31360, "data");
}

TEST(Gr7Frame, TextSizeScalesTitleBandsButNotTicks)
{
    // At size 100 the title is 923 * 70 / 100 = 646 and its gap 258. The label is 1.32 * 8 * 311 =
    // 3284, with 311 from 444 * 70 / 100. At size 200 these double, but s falls from 45 to 23
    // (22.5 rounded up), so the ticks hardly change.
    struct { int textsize, title, title_gap, label, ticks; } cases[] = {
        // title: nearest(h 70 / 100), gap 40 percent of it; left labels
        // nearest(1.32 8 w) with w = nearest(cell width 70 / 100); ticks
        // nearest(h s / 100) with s = nearest(45 100 / textsize).
        {100, 646, 258, 3284, 415},
        {200, 1292, 517, 6568, 424},
    };
    // The text size is a global setting. The checks in the loop do not return early, so the
    // restore at the end is reached even when one fails.
    const int32_t saved = setv.textsize;
    for (const auto &c : cases) {
        setv.textsize = c.textsize;
        // Taken after the size is set, since the region's text height and width depend on it.
        const gr7_region page = gr7_standard_region();
        gr7_frame f;
        gr7_frame_reset(&f);
        // The first index is the side, the second the band's place on it: here 0 is the title, 2
        // the labels and 4 the ticks.
        f.present[GR7_TOP][0] = 1;
        f.present[GR7_LEFT][2] = 1;
        f.present[GR7_BOTTOM][4] = 1;
        gr7_frame_layout(page, &f);
        const gr7_region &t = f.band[GR7_TOP][0];
        EXPECT_EQ(t.bottom - t.top, c.title) << c.textsize;
        EXPECT_EQ(f.inner.top, c.title + c.title_gap) << c.textsize;
        const gr7_region &l = f.band[GR7_LEFT][2];
        EXPECT_EQ(l.right - l.left, c.label) << c.textsize;
        EXPECT_EQ(l.orient, 0);
        const gr7_region &k = f.band[GR7_BOTTOM][4];
        EXPECT_EQ(k.bottom - k.top, c.ticks) << c.textsize;
        // The tick band takes only its own height from the inner box, whereas the title above also
        // takes its gap.
        EXPECT_EQ(f.inner.bottom, 22376 - c.ticks) << c.textsize;
        // Bands of the top and bottom span the inner box across.
        EXPECT_EQ(t.left, f.inner.left);
        EXPECT_EQ(t.right, f.inner.right);
    }
    setv.textsize = saved;
}

TEST(Gr7Frame, ByGraphGrid)
{
    const gr7_region page = gr7_standard_region();
    // count includes the total, and outer lists top, left, bottom, right. Edges are rounded from
    // the whole page, so neighbours meet: 22376 / 3 gives 7459 and 22376 * 2 / 3 gives 14917. In
    // the 3 x 3 grid a side is outer at the edge of the 2 x 2 block of groups, and the total,
    // standing apart, has all four.
    struct { int index, count; bool total; int top, left, bottom, right, text_h; bool outer[4]; } cases[] = {
        {1, 1, false, 0, 0, 22376, 32000, 923, {true, true, true, true}},
        // four groups on 2 x 2, text at three quarters
        {1, 4, false, 0, 0, 11188, 16000, 692, {true, true, false, false}},
        {4, 4, false, 11188, 16000, 22376, 32000, 692, {false, false, true, true}},
        // four groups and a total: groups in the upper left of 3 x 3
        {1, 5, true, 0, 0, 7459, 10667, 615, {true, true, false, false}},
        {2, 5, true, 0, 10667, 7459, 21333, 615, {true, false, false, true}},
        {4, 5, true, 7459, 10667, 14917, 21333, 615, {false, false, true, true}},
        {5, 5, true, 14917, 21333, 22376, 32000, 615, {true, true, true, true}},
        // three groups and a total: the total in the fourth cell of 2 x 2
        {4, 4, true, 11188, 16000, 22376, 32000, 692, {false, false, true, true}},
        {2, 4, true, 0, 16000, 11188, 32000, 692, {true, false, false, true}},
    };
    for (const auto &c : cases) {
        gr7_region cell;
        bool outer[4];
        gr7_by_cell(c.index, c.count, c.total, page, &cell, outer);
        expect_box(cell, c.top, c.left, c.bottom, c.right, "cell");
        EXPECT_EQ(cell.text_h, c.text_h) << c.index << " of " << c.count;
        for (int s = 0; s < 4; ++s) EXPECT_EQ(outer[s], c.outer[s]) << c.index << " of " << c.count << " side " << s;
    }
}

// Knots and the expected coefficients of each interval. The included rows fill the members by
// position, so their order must not change.
struct spline_case {
    std::vector<double> x, y, b, c, d;
};
const spline_case spline_cases[] = {
#include "tests/unit/graphics/legacy/spline_ref.inc"
};

TEST(Gr7Series, NaturalSplineMatchesDenseSolve)
{
    for (const spline_case &k : spline_cases) {
        const int n = static_cast<int>(k.x.size());
        const size_t un = static_cast<size_t>(n);
        std::vector<double> b(un), c(un), d(un);
        natural_spline_coefs(n, k.x.data(), k.y.data(), b.data(), c.data(), d.data());
        // n knots bound n - 1 intervals, so the last element of each array is not compared.
        for (int i = 0; i + 1 < n; ++i) {
            const size_t j = size_t(i);
            // The tolerance grows with the interval's coefficients, so large ones may differ by
            // rounding; the 1 keeps it from vanishing when all are near zero.
            const double scale = 1 + std::fabs(k.b[j]) + std::fabs(k.c[j]) + std::fabs(k.d[j]);
            EXPECT_NEAR(b[j], k.b[j], 1e-9 * scale) << n << " knots, interval " << i;
            EXPECT_NEAR(c[j], k.c[j], 1e-9 * scale);
            EXPECT_NEAR(d[j], k.d[j], 1e-9 * scale);
        }
    }
}

TEST(Gr7Series, SplineThroughCollinearMediansIsTheLine)
{
    const double x2[] = {1, 3}, y2[] = {2, 6};
    // The knots are unevenly spaced, but the slope is 2 in both intervals: (3 - 1) / 1 and (7 - 3)
    // / 2.
    const double x3[] = {0, 1, 3}, y3[] = {1, 3, 7};
    double b[3], c[3], d[3];
    natural_spline_coefs(2, x2, y2, b, c, d);
    EXPECT_DOUBLE_EQ(b[0], 2);
    EXPECT_DOUBLE_EQ(c[0], 0);
    EXPECT_DOUBLE_EQ(d[0], 0);
    natural_spline_coefs(3, x3, y3, b, c, d);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(b[i], 2, 1e-12);
        EXPECT_NEAR(c[i], 0, 1e-12);
        EXPECT_NEAR(d[i], 0, 1e-12);
    }
}

TEST(Gr7Series, WeightedMedians)
{
    // Values are listed in ascending order. In the first row W / 2 = 2 is reached exactly at the
    // value 2, so the result is (2 + 3) / 2 = 2.5. With weights 2, 1, 1 it is reached exactly at
    // 1, giving (2 * 1 + 1 * 5) / 3 = 7 / 3. With weights 3, 1 it is already passed at 1, which is
    // the result.
    struct { std::vector<double> v, w; double expect; } cases[] = {
        {{1, 2, 3, 4}, {1, 1, 1, 1}, 2.5},
        {{1, 2, 3}, {1, 1, 1}, 2},
        {{1, 2, 3}, {1, 1, 4}, 3},
        // half met exactly after the first value: weight-averaged mean
        {{1, 5}, {3, 1}, 1},
        {{1, 5, 9}, {2, 1, 1}, 7.0 / 3},
        {{7}, {1}, 7},
    };
    for (const auto &c : cases) {
        double W = 0;
        for (double w : c.w) W += w;
        EXPECT_DOUBLE_EQ(gr7_weighted_median(c.v, c.w, W / 2), c.expect);
    }
}

TEST(Gr7Options, SymbolsAndConnections)
{
    gr7_symbol s[3];
    // Three symbols fill the three places: a letter, the code 255 for i, and a bracketed text,
    // which has code 0 and is marked by is_text.
    ASSERT_EQ(gr7_symbol_parse("Oi[_n]", 3, false, s), 0);
    EXPECT_EQ(s[0].code, 1);
    EXPECT_EQ(s[1].code, 255);
    EXPECT_EQ(s[2].is_text, 1);
    EXPECT_EQ(s[2].code, 0);
    // An unknown letter, four symbols for three places, and a bracket left open.
    const char *bad_symbols[] = {"Q", "OOOO", "[_n"};
    for (const char *t : bad_symbols) EXPECT_EQ(gr7_symbol_parse(t, 3, false, s), 198) << t;

    gr7_connect c[20];
    bool sort = false;
    // The pair of bars uses two entries, 2 and 3, which just fits the limit of 3. In the bad list
    // below, ll|| would need entries 3 and 4.
    ASSERT_EQ(gr7_connect_parse("l[-]||", 20, 3, c, &sort), 0);
    EXPECT_EQ(c[0].style, GR7_CN_L);
    EXPECT_STREQ(c[0].pattern, "-");
    EXPECT_EQ(c[1].style, GR7_CN_BARS);
    EXPECT_EQ(c[2].style, GR7_CN_BARS);
    EXPECT_FALSE(sort);
    // Blanks are skipped, and a pattern may stand in parentheses as well as in brackets. This list
    // also asks for sorting, which the one before did not.
    ASSERT_EQ(gr7_connect_parse(" m s(_-)", 20, 3, c, &sort), 0);
    EXPECT_EQ(c[0].style, GR7_CN_M);
    EXPECT_EQ(c[1].style, GR7_CN_S);
    EXPECT_STREQ(c[1].pattern, "_-");
    EXPECT_TRUE(sort);
    // An empty list is accepted, and the first entry is reset from the earlier parse to no
    // connection.
    ASSERT_EQ(gr7_connect_parse("", 20, 3, c, &sort), 0);
    EXPECT_EQ(c[0].style, GR7_CN_NONE);
    struct { const char *text; int count, limit; } bad[] = {
        {"l[-_-.-_-.]", 20, 3},   // eight pattern characters
        {"l[x]", 20, 3},
        {"l[-", 20, 3},
        {"ll||", 20, 3},          // a pair on the last y variable
        {"|I", 20, 3},
        {"q", 20, 3},
        {"lll", 2, 3},            // more entries than variables
    };
    for (const auto &b : bad) EXPECT_EQ(gr7_connect_parse(b.text, b.count, b.limit, c, &sort), 198) << b.text;
}

}  // namespace
