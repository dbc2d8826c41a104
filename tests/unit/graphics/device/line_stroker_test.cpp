// The line stroker: legacy pattern texts, the dash walk across segments
// with the position carried over, solid lines, and the unit conversion.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kernel/graphics/device/line_stroker.h"

namespace {

struct pieces {
    std::vector<std::array<int32_t, 4>> segs;
    std::vector<std::array<double, 3>> path;   // 0 move, 1 line, x, y
    static void seg(void *c, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        static_cast<pieces *>(c)->segs.push_back({x1, y1, x2, y2});
    }
    static void move(void *c, double x, double y) { static_cast<pieces *>(c)->path.push_back({0, x, y}); }
    static void line(void *c, double x, double y) { static_cast<pieces *>(c)->path.push_back({1, x, y}); }
};

std::vector<int32_t> boundaries(const line_stroker &s)
{
    return std::vector<int32_t>(s.pattern + 1, s.pattern + 2 + s.pattern[0]);
}

TEST(LineStroker, LegacyPatternTexts)
{
    struct Case { const char *text; std::vector<int32_t> b; };
    const Case cases[] = {
        {"-", {0, 900, 1300, 0}},
        {"#-", {0, 900, 1300, 0}},
        {"-#", {0, 900, 1600, 0}},
        {"--", {0, 900, 1300, 2200, 2600, 0}},
        {"_.", {0, 2400, 2875, 3025, 3500, 0}},
        {"ll", {0, 3000, 3000, 6000, 0}},
        {"l", {0}},
        {"", {0}},
        {"-x", {0}},
    };
    for (const Case &c : cases) {
        line_stroker s;
        dash_pattern_parse(&s, c.text);
        EXPECT_EQ(boundaries(s), c.b) << c.text;
    }
    line_stroker s;
    dash_pattern_parse(&s, nullptr);
    EXPECT_EQ(s.pattern[0], 0);
    // Ten dashes keep nine, the last of them without its gap.
    dash_pattern_parse(&s, "----------");
    ASSERT_EQ(s.pattern[0], 18);
    EXPECT_EQ(s.pattern[1 + 17], 900 + 8 * 1300);
    EXPECT_EQ(s.pattern[1 + 18], 0);
    // The legacy page: rows 31,988 down to 0, columns 0 to 32,000.
    EXPECT_DOUBLE_EQ(s.yscale, 65000.0 / -31988);
    EXPECT_DOUBLE_EQ(s.yoffset, 65000);
    EXPECT_DOUBLE_EQ(s.xscale, 65000.0 / 32000);
}

TEST(LineStroker, DashesCarryOverBetweenSegments)
{
    const int32_t pat[] = {3, 0, 900, 1300, 0};
    line_stroker s;
    axis_scale_init(&s, pat, 0, 65000, 65000);   // stroker units = caller units
    pieces out;
    s.seg_cb = pieces::seg;
    s.ctx = &out;
    dash_lineto(&s, 0, 0);
    EXPECT_TRUE(out.segs.empty());
    dash_lineto(&s, 0, 2000);
    ASSERT_EQ(out.segs.size(), 2u);
    EXPECT_EQ(out.segs[0], (std::array<int32_t, 4>{0, 0, 900, 0}));
    EXPECT_EQ(out.segs[1], (std::array<int32_t, 4>{1300, 0, 2000, 0}));
    EXPECT_EQ(s.dash_pos, 700);
    out.segs.clear();
    dash_lineto(&s, 0, 3000);   // the last 200 of that dash, a gap, then 400 of the next
    ASSERT_EQ(out.segs.size(), 2u);
    EXPECT_EQ(out.segs[0], (std::array<int32_t, 4>{2000, 0, 2200, 0}));
    EXPECT_EQ(out.segs[1], (std::array<int32_t, 4>{2600, 0, 3000, 0}));
    out.segs.clear();
    dash_lineto(&s, 0, 3000);   // a zero-length segment keeps the position
    EXPECT_EQ(s.dash_pos, 400);
    EXPECT_EQ(s.dash_index, 0);
    // Upward: the pieces follow the direction.
    out.segs.clear();
    dash_lineto(&s, 1000, 3000);
    ASSERT_FALSE(out.segs.empty());
    EXPECT_EQ(out.segs[0], (std::array<int32_t, 4>{3000, 0, 3000, 500}));
}

TEST(LineStroker, SolidLinesMoveThenDraw)
{
    line_stroker s;
    axis_scale_init(&s, nullptr, 0, 100, 100);
    pieces out;
    s.move_cb = pieces::move;
    s.line_cb = pieces::line;
    s.ctx = &out;
    dash_lineto(&s, 5, 1);
    EXPECT_TRUE(out.path.empty());
    dash_lineto(&s, 6, 2);
    dash_lineto(&s, 7, 3);
    ASSERT_EQ(out.path.size(), 3u);
    EXPECT_EQ(out.path[0], (std::array<double, 3>{0, 1, 5}));
    EXPECT_EQ(out.path[1], (std::array<double, 3>{1, 2, 6}));
    EXPECT_EQ(out.path[2], (std::array<double, 3>{1, 3, 7}));
}

TEST(LineStroker, PiecesComeBackInCallerUnits)
{
    const int32_t pat[] = {3, 0, 6500, 13000, 0};
    line_stroker s;
    axis_scale_init(&s, pat, 0, 1000, 1000);   // 65 stroker units per caller unit
    pieces out;
    s.seg_cb = pieces::seg;
    s.ctx = &out;
    dash_lineto(&s, 0, 0);
    dash_lineto(&s, 0, 250);
    ASSERT_EQ(out.segs.size(), 2u);
    EXPECT_EQ(out.segs[0], (std::array<int32_t, 4>{0, 0, 100, 0}));
    EXPECT_EQ(out.segs[1], (std::array<int32_t, 4>{200, 0, 250, 0}));
}

TEST(LineStroker, PatternsThatGoBackOrLieOffThePageEndTheWalk)
{
    // A boundary below the one before it is an interval of no length; a first
    // boundary below zero draws nothing; points beyond int are held at its ends.
    struct Case { std::vector<int32_t> pat; double x0, x1; size_t pieces; };
    const Case cases[] = {
        {{3, 0, 20, -20, 0}, 0, 100, 6},      // dashes of 20 with no gaps
        {{3, 0, 20, -5000, 0}, 0, 1000, 51},
        {{3, 0, -20, 40, 0}, 0, 100, 0},
        {{3, 0, 10, 2147483647, 0}, 0, 5e9, 1},
        {{3, 0, 1000000, 2000000, 0}, -1e12, 1e12, 537},
    };
    for (const Case &c : cases) {
        line_stroker s;
        axis_scale_init(&s, c.pat.data(), 0, 65000, 65000);
        pieces out;
        s.seg_cb = pieces::seg;
        s.ctx = &out;
        dash_lineto(&s, 0, c.x0);
        dash_lineto(&s, 0, c.x1);
        EXPECT_EQ(out.segs.size(), c.pieces) << c.pat[2] << " " << c.x1;
        for (const auto &g : out.segs) EXPECT_LE(g[0], g[2]);
    }
}

}  // namespace
