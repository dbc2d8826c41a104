// gdi serset plots drawn from a serset built here: markers with and
// without jitter, connected lines by connect type, values and their
// formats, label member names, weighted markers, contours and areas, and
// the current serset left as it was found.
#include <array>
#include <cmath>
#include <limits>

#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/names.h"
#include "tests/unit/graphics/gdi/gdi_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

constexpr double M = 0x1p1023;

class GdiSerset : public GdiDevice {
protected:
    void SetUp() override
    {
        GdiDevice::SetUp();
        serset_drop_all();
        // serset 0: a decoy that is current when the subcommands run
        serset_header_clear();
        serset_add_var("d", "%9.0g", ST_DOUBLE);
        ASSERT_EQ(serset_new(), 0);
        serset_put_value(serset_append(), 0, 1);
        serset_fix_empty_max();
    }
    void TearDown() override
    {
        serset_drop_all();
        GdiDevice::TearDown();
    }
    // Serset 1 of variables x, y, z and a string s (str4), one row per
    // entry; made current and then serset 0 again.
    void make(const std::vector<std::array<double, 3>> &rows, const std::vector<std::string> &s = {})
    {
        serset_header_clear();
        serset_add_var("x", "%9.0g", ST_DOUBLE);
        serset_add_var("y", "%9.0g", ST_DOUBLE);
        serset_add_var("z", "%9.0g", ST_DOUBLE);
        serset_add_var("s", "%4s", 4);
        ASSERT_EQ(serset_new(), 0);
        ASSERT_EQ(serset_sys.current, 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            char *rec = serset_append();
            for (int j = 0; j < 3; ++j) serset_put_value(rec, j, rows[i][j]);
            const std::string t = i < s.size() ? s[i] : "";
            std::memset(rec + serset_sys.offsets[3], 0, 4);
            std::memcpy(rec + serset_sys.offsets[3], t.data(), std::min<size_t>(t.size(), 4));
        }
        serset_fix_empty_max();
        serset_select(0);
        ASSERT_EQ(serset_sys.current, 0);
    }
    std::vector<int> ops(const std::vector<gdi_seen> &s)
    {
        std::vector<int> v;
        for (const auto &e : s) v.push_back(e.op == 148 ? 1000 + e.attr : e.op);
        return v;
    }
};

TEST_F(GdiSerset, PointsWithAndWithoutJitter)
{
    make({{1, 2, 0}, {M, 3, 0}, {4, 5, 0}});
    auto s = run("scatter 1 1 2");
    EXPECT_EQ(serset_sys.current, 0);
    ASSERT_EQ(ops(s), (std::vector<int>{52, 52}));
    EXPECT_EQ(s[1].x1, 4);
    EXPECT_EQ(s[1].y1, 5);
    run("xbounds = 0 10");
    run("ybounds = 0 10");
    run("gm_jitter = 2");
    run("jitterseed = 7");
    s = run("scatter 1 1 2");
    ASSERT_EQ(s.size(), 2u);
    // Two draws per point advance the seed: 7 * 68969^4 modulo 2^31.
    int64_t seed = 7;
    for (int i = 0; i < 4; ++i) seed = seed * 68969 % 2147483648LL;
    EXPECT_DOUBLE_EQ(dev->st.jitterseed, static_cast<double>(seed));
    for (const auto &e : s) {
        EXPECT_GE(e.x1, 0);
        EXPECT_LE(e.x1, 10);
    }
    EXPECT_LE(std::abs(s[1].x1 - 4), 1);
    EXPECT_LE(std::abs(s[1].y1 - 5), 1);
}

// The jitter of one point: the generator's numbers in place (seed 12345 as
// worked out by hand), a diameter of 0 changing nothing, the clamp onto
// the bounds, and a seed of any size or none at all read as its 32-bit
// word: never an overflow, the same point as the word itself gives.
TEST(JitterPoint, GeneratorClampAndAnySeed)
{
    double x = 1000, y = 2000, seed = 12345;
    jitter_point(&x, &y, &seed, 0, 1e6, 0, 1e6, 100);
    EXPECT_EQ(seed, 952082633);
    EXPECT_NEAR(x, 989.6474406958068, 1e-9);
    EXPECT_NEAR(y, 1994.457566692336, 1e-9);
    x = 1000, y = 2000, seed = 12345;
    jitter_point(&x, &y, &seed, 0, 1e6, 0, 1e6, 0);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(seed, 12345);
    x = 1000, y = 2000, seed = 12345;
    jitter_point(&x, &y, &seed, 995, 990, 1999, 2100, 100);
    EXPECT_EQ(x, 990);
    EXPECT_EQ(y, 1999);
    const struct {
        double seed, word;
    } rows[] = {{-99999999999.0, 3079215105.0}, {-5, 4294967291.0}, {1099511627783.0, 7},
                {1e300, std::fmod(1e300, 4294967296.0)}, {-1e300, 4294967296.0 - std::fmod(1e300, 4294967296.0)},
                {std::numeric_limits<double>::infinity(), 0}, {std::nan(""), 0}, {7.9, 7}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.seed);
        double xa = 50, ya = 60, sa = r.seed, xb = 50, yb = 60, sb = r.word;
        jitter_point(&xa, &ya, &sa, 0, 100, 0, 100, 8);
        jitter_point(&xb, &yb, &sb, 0, 100, 0, 100, 8);
        EXPECT_EQ(xa, xb);
        EXPECT_EQ(ya, yb);
        EXPECT_EQ(sa, sb);
        EXPECT_GE(sa, 0);
        EXPECT_LT(sa, 2147483648.0);
    }
}

TEST_F(GdiSerset, LinesByConnectType)
{
    make({{0, 0, 0}, {2, 4, 0}, {1, 6, 0}, {M, 1, 0}, {3, 8, 0}});
    struct Case { const char *type; const char *missing; std::vector<int> ops; };
    const Case cases[] = {
        {"direct", "no", {144, 50, 49, 49, 50, 145}},
        {"direct", "yes", {144, 50, 49, 49, 49, 145}},
        {"stairstep", "no", {144, 50, 49, 49, 49, 49, 50, 145}},
        {"ascending", "no", {144, 50, 49, 145, 144, 50, 50, 145}},
    };
    for (const Case &c : cases) {
        run(std::string("scatterline_connect_type = ") + c.type);
        run(std::string("scatterline_connect_missing = ") + c.missing);
        const auto s = run("scatterline 1 1 2");
        std::vector<int> got;
        for (int op : ops(s))
            if (op < 1000) got.push_back(op);
        EXPECT_EQ(got, c.ops) << c.type << " " << c.missing;
        EXPECT_EQ(serset_sys.current, 0);
    }
    run("scatterline_connect_type = stairstep");
    run("scatterline_connect_missing = no");
    const auto s = run("scatterline 1 1 2");
    EXPECT_EQ(s[2].x2, 2);   // across to the new x at the old y
    EXPECT_EQ(s[2].y2, 0);
}

TEST_F(GdiSerset, ValuesAndTheirFormats)
{
    make({{1, 1, 2.5}, {2, 2, -3}, {M, 3, 4}}, {"ab", "abcd", "x"});
    auto s = run("scattervalue 1 1 2 3");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].text, "2.5");
    EXPECT_EQ(s[1].text, "-3");
    EXPECT_EQ(s[0].op, 150);
    s = run("scattervalue 1 1 2 3 %9.2f");
    EXPECT_EQ(s[0].text, "2.50");
    s = run("extscattervalue 1 1 2 4 %-3s");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].op, 155);
    EXPECT_EQ(s[0].text, "ab ");
    EXPECT_EQ(s[1].text, "abcd");
    s = run("scattervalue 1 1 2 4 %6s");
    EXPECT_EQ(s[0].text, "    ab");
    s = run("scattervalue 1 1 2 4");
    EXPECT_EQ(s[0].text, "ab");
    EXPECT_EQ(serset_sys.current, 0);
    EXPECT_EQ(gr_format_string_value("%n%n%s", "ab"), "ab");   // a format is data, never run
    struct Case { const char *line; int rc; const char *msg; };
    const Case cases[] = {
        {"scattervalue 1 1 2 3 9.2f", 120, "invalid %format\n"},
        {"scattervalue 1 1 2 3 %9s", 120, "invalid %format\n"},
        {"scattervalue 1 1 2 4 %9.2f", 120, "invalid %format\n"},
        {"scattervalue 1 1 2 9", 111, ""},
        {"scattervalue 5 1 2 3", 111, ""},
        {"scattervalue 1 1 2 3 %9.2f x", 101, "x not allowed\n"},
        {"scatterlabel 1 1 2 3", 100, "__key() required\n"},
    };
    for (const Case &c : cases) {
        err_capture e;
        EXPECT_EQ(gdi_line(c.line), c.rc) << c.line;
        EXPECT_EQ(e.text(), c.msg) << c.line;
        EXPECT_EQ(serset_sys.current, 0) << c.line;
    }
}

TEST_F(GdiSerset, LabelMemberNames)
{
    double b = 0;
    ASSERT_FALSE(num_text_to_double_opt(".b", &b, true));
    EXPECT_EQ(gr_label_member(2.7), "__D_2");
    EXPECT_EQ(gr_label_member(0), "__D_0");
    EXPECT_EQ(gr_label_member(-3), "__D_N3");
    EXPECT_EQ(gr_label_member(M), "__D_M.");
    EXPECT_EQ(gr_label_member(b), "__D_M.b");
}

TEST_F(GdiSerset, LabelMemberNamesBeyondInt)
{
    // The whole part's digits in full, whatever the value's size.
    const struct {
        double v;
        const char *member;
    } cases[] = {
        {-0.5, "__D_N0"},
        {2147483647.9, "__D_2147483647"},
        {2147483648.5, "__D_2147483648"},
        {3e9, "__D_3000000000"},
        {-3e9, "__D_N3000000000"},
        {1e20, "__D_100000000000000000000"},
    };
    for (const auto &c : cases) EXPECT_EQ(gr_label_member(c.v), c.member) << c.v;
}

TEST_F(GdiSerset, WeightedMarkers)
{
    // A weight whose marker would be larger than 32 bits hold draws
    // nothing, as a negative or missing one.
    make({{1, 1, 4}, {2, 2, -1}, {3, 3, M}, {4, 4, 0.25}, {5, 5, 1e300}});
    run("symbolsize = 10");
    const auto s = run("scatterweight 1 1 2 3 1.5");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].op, 61);
    EXPECT_EQ(s[0].size, 30);   // 10 * sqrt(4) * 1.5
    EXPECT_EQ(s[1].size, 8);    // 7.5 rounds up
}

TEST_F(GdiSerset, ContourLevels)
{
    make({{0, 0, 499}, {1, 0, 499}, {1, 1, 500}, {0, 1, 500}});
    run("cshadeset = 499 10 20 30");
    run("linergb = 1 1 1");
    run("shadergb = 2 2 2");
    auto s = run("filledcontour 1 3 2 1");
    // level 499: its colours; level 500: the colours then in force.
    std::vector<int> o = ops(s);
    const std::vector<int> want = {1004, 1006, 1005, 1009, 1192, 59, 50, 49, 49, 60, 1192, 1192, 59, 50, 49, 49,
                                   60, 1192, 1004, 1005, 1006, 1009};
    EXPECT_EQ(o, want);
    EXPECT_EQ(dev->st.line.linergb[0], 1);
    EXPECT_EQ(dev->st.shade.shadergb[0], 2);
    EXPECT_EQ(dev->st.antialias, 1);
    run("clinepenwidth 499 = 5");
    run("clinepenset = 499 -1 0 0");
    s = run("linecontour 1 3 2 1 1");
    o = ops(s);
    EXPECT_EQ(o, (std::vector<int>{1023, 1005, 50, 49, 50, 49, 1023, 1005}));
    EXPECT_DOUBLE_EQ(dev->st.line.linewidth, 1);
    EXPECT_EQ(serset_sys.current, 0);
}

TEST_F(GdiSerset, AreasWithAndWithoutBreaks)
{
    make({{1, 5, 0}, {2, 6, 0}, {3, M, 0}, {4, 7, 0}, {5, 8, 0}});
    // vertical, base 0: position x = var 1, value y = var 2
    auto s = run("areas 1 2 1 1 5 1 1 1 0 0");
    EXPECT_EQ(ops(s), (std::vector<int>{50, 59, 49, 49, 49, 49, 49, 60, 50, 59, 49, 49, 49, 49, 49, 60}));
    EXPECT_EQ(s[5].x2, 1);   // the base under the first point
    EXPECT_EQ(s[5].y2, 0);
    s = run("areas 1 2 1 1 5 1 0 1 0 0");
    EXPECT_EQ(ops(s), (std::vector<int>{50, 59, 49, 49, 49, 49, 49, 49, 49, 60}));
    s = run("areas 1 2 1 1 5 1 0 0 0 1");   // outline only, no base
    EXPECT_EQ(ops(s), (std::vector<int>{50, 49, 49, 49, 49, 49}));
    s = run("areas 1 2 1 1 5 1 0 0 0");     // an absent tenth operand: flag 0
    EXPECT_EQ(ops(s).front(), 50);
    EXPECT_EQ(ops(s)[1], 59);
    EXPECT_EQ(gdi_line("areas 1 2 1 1 5 1 0 0 0 1x"), 198);
    EXPECT_EQ(serset_sys.current, 0);
}

TEST_F(GdiSerset, PointcloudKeepsTheTypedNumbers)
{
    run("xbeta = 2");
    const auto s = run("pointcloud 1 2 3 0 0 10.25 5");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 146);
    EXPECT_EQ(dev->pend.serset, 1);
    EXPECT_EQ(dev->pend.xvar, 2);
    EXPECT_EQ(dev->pend.box[2], 21);
    // Numbers beyond 32 bits are held within them rather than converted,
    // which would be undefined; a corner beyond what the readers take is
    // refused and nothing is recorded, the edge itself is kept.
    const int32_t before = dev->dl.total;
    EXPECT_EQ(gdi_line("pointcloud 1 2 3 -1e300 0 1e300 5"), 198);
    EXPECT_EQ(dev->dl.total, before);
    run("xbeta = 1");
    const auto edge = run("pointcloud 1 2 3 -16777216 0 16777216 5");
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(dev->pend.box[0], -16777216);
    EXPECT_EQ(dev->pend.box[2], 16777216);
}

TEST_F(GdiSerset, NatscaleIntoR)
{
    EXPECT_EQ(gdi_line("natscale 0 97 1"), 0);
    EXPECT_EQ(gdi_line("natscale 0 97 x"), 198);
    err_capture e;
    EXPECT_EQ(gdi_line("natscale 0 97 1 2"), 101);
}

}  // namespace
