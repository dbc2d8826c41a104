// The cross-product engine against a naive loop over the design-column
// values: the cross-product matrix (plain, deviations, absorbed groups and
// both score forms) over dense columns, factors, factor#continuous terms,
// interactions with absent cells and every weight kind; the vector sums of
// matrix vecaccum and mlvecsum; the square and block sums of mlmatsum; the
// matrix language's forms with skip-missing on and off; the minimum and
// maximum pass; and the failures (missing values, a cluster variable that
// is not the absorbed one, a plan too large for memory).
#include <cstring>

#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"
#include "tests/unit/matrix/xaccum_test_util.h"

namespace {

class Xaccum : public XaccumTest {
public:
    int x1 = 0, x2 = 0, b = 0, g = 0, h = 0, k = 0, ks = 0, w = 0, f = 0, v = 0, sc = 0, y = 0, m1 = 0;

    // 240 observations: x1 double, x2 float, b int (zeros), g 1..4 and h
    // 1..3 (the cell g = 4, h = 3 never occurs), the group variable k
    // (runs not in order) and its string twin ks, analytic, frequency and
    // importance weights, a score and the ml marker.
    void design(int64_t n = 240)
    {
        x1 = add(ST_DOUBLE, "x1");
        x2 = add(ST_FLOAT, "x2");
        b = add(ST_INT, "b");
        g = add(ST_BYTE, "g");
        h = add(ST_BYTE, "h");
        k = add(ST_DOUBLE, "k");
        ks = add(static_cast<storage_type>(5), "ks");
        w = add(ST_DOUBLE, "w");
        f = add(ST_DOUBLE, "f");
        v = add(ST_DOUBLE, "v");
        sc = add(ST_DOUBLE, "s");
        y = add(ST_DOUBLE, "y");
        m1 = add(ST_BYTE, "m1");
        obs(n);
        xt_gen r;
        for (int64_t i = 1; i <= n; ++i) {
            put(x1, i, 10 * r() - 3);
            put(x2, i, static_cast<float>(r() * 4 - 1));
            put(b, i, r.pick(5));
            int gg = 1 + r.pick(4), hh = 1 + r.pick(3);
            if (gg == 4 && hh == 3) hh = 1;
            put(g, i, gg);
            put(h, i, hh);
            const int kk = 1 + r.pick(12);
            put(k, i, kk);
            put_str(ks, i, "k" + std::to_string(kk));
            put(w, i, 0.5 + 3 * r());
            put(f, i, 1 + r.pick(4));
            put(v, i, r() - 0.3);
            put(sc, i, r() * 2 - 1);
            put(y, i, 5 * r());
            put(m1, i, i % 7 == 0 ? 0 : 1);
        }
    }
};

// ---- the cross-product matrix ----------------------------------------------------------------

TEST_F(Xaccum, CrossProductMatrixAgreesWithTheNaiveLoop)
{
    design();
    struct {
        const char *text;
        int wvar_of;   // 0 none, 1 w, 2 f, 3 v
        bool dev;
        int absorb;    // 0 none, 1 k, 2 ks
    } cases[] = {
        {"x1 x2 b", 0, false, 0},
        {"x1 i.g [aw=w]", 1, false, 0},
        {"i.g x1 i.g#c.x2 [fw=f]", 2, false, 0},
        {"i.g#i.h x2 c.x1#c.b [pw=w]", 1, false, 0},
        {"i.g##i.h x1 [iw=v]", 3, false, 0},
        {"x1 i.g i.h [iw=v]", 3, true, 0},
        {"i.g#c.x1 x2 i.h [aw=w]", 1, true, 0},
        {"ib2.g x1 o.x2 i.h#c.b", 0, true, 0},
        {"x1 ibn.g if g == 2", 0, true, 0},
        {"x1 x2 i.h", 0, false, 1},
        {"x1 i.g i.g#c.x2 [aw=w]", 1, false, 1},
        {"x1 i.h b [fw=f]", 2, false, 2},
        {"i.g#i.h x1 c.x2#i.h [pw=w]", 1, false, 1},
    };
    for (const auto &c : cases) {
        const int wv = c.wvar_of == 1 ? w : c.wvar_of == 2 ? f : c.wvar_of == 3 ? v : 0;
        const int absorb = c.absorb == 1 ? k : c.absorb == 2 ? ks : 0;
        ASSERT_EQ(prepare(c.text, absorb), 0) << c.text;
        xaccum_opts o = opts_xx(c.dev, absorb);
        std::vector<double> out;
        ASSERT_EQ(accum(&o, &out), 0) << c.text;
        const std::vector<ld> want = naive_xx(wv, wv ? ctx()->weight_kind : 0, c.dev, absorb);
        expect_lower(out, ksettings.matsize, want, static_cast<size_t>(ncols()) + 1, 1e-12, c.text);
        if (absorb) {
            const rows r = sample_rows(0, absorb);
            std::map<std::string, int> keys;
            for (const auto &key : r.key) keys[key] = 1;
            EXPECT_EQ(o.k_absorb, static_cast<int64_t>(keys.size())) << c.text;
        }
    }
}

TEST_F(Xaccum, ScorePathByObservationAndByCluster)
{
    design();
    // The caller sorts by the absorbed variable.
    ASSERT_EQ(test_run_line("sort k"), 0);
    struct {
        const char *text;
        int wvar_of;
        bool cluster;
    } cases[] = {
        {"x1 x2 i.g", 0, false},
        {"x1 x2 i.g i.h#c.x2 [fw=f]", 2, false},
        {"x1 i.g#c.x2 b [aw=w]", 1, false},
        {"x1 x2 i.g", 0, true},
        {"x1 i.h i.g#c.x2 [pw=w]", 1, true},
    };
    for (const auto &c : cases) {
        const int wv = c.wvar_of == 1 ? w : c.wvar_of == 2 ? f : 0;
        ASSERT_EQ(prepare(c.text, k), 0) << c.text;
        xaccum_opts o = opts_xx(false, k);
        o.score_path = 1;
        o.score_var = sc;
        o.cluster_var = c.cluster ? k : 0;
        std::vector<double> out;
        ASSERT_EQ(accum(&o, &out), 0) << c.text;
        const std::vector<ld> want = naive_xx(wv, wv ? ctx()->weight_kind : 0, false, k, sc, c.cluster);
        expect_lower(out, ksettings.matsize, want, static_cast<size_t>(ncols()) + 1, 1e-12, c.text);
        EXPECT_EQ(o.wgt_kind, WEIGHT_IW);
        EXPECT_EQ(o.k_absorb, 12) << c.text;
    }
}

// A missing value inside the sample: 459 and its line, for the plain
// columns, the factor blocks and (by observation) the score, which squared
// would be an enormous weight.
TEST_F(Xaccum, MissingValuesInTheSampleAre459)
{
    design();
    ASSERT_EQ(test_run_line("sort k"), 0);
    struct {
        const char *text;
        int var;           // made missing after the marking
        bool score, cluster;
    } cases[] = {
        {"x1 x2 i.g", 0, false, false},
        {"i.g x2", 0, false, false},
        {"x1 i.g", 0, true, false},
        {"x1 i.g", 0, true, true},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(prepare(c.text, c.score ? k : 0), 0);
        const int64_t at = 30;
        ASSERT_NE(get(touse.touse_var, at), 0);
        const int var = c.score ? sc : (std::strncmp(c.text, "i.g", 3) == 0 ? g : x1);
        const double old = get(var, at);
        put(var, at, XT_MISS);
        xaccum_opts o = opts_xx(false, c.score ? k : 0);
        o.score_path = c.score;
        o.score_var = sc;
        o.cluster_var = c.cluster ? k : 0;
        std::vector<double> out;
        std::string shown;
        EXPECT_EQ(accum(&o, &out, nullptr, nullptr, &shown), 459) << c.text;
        EXPECT_NE(shown.find("something that should be true of your data is not"), std::string::npos) << shown;
        EXPECT_NE(shown.find("missing values found in sample"), std::string::npos) << shown;
        EXPECT_EQ(o.missing_found, 1);
        put(var, at, old);
    }
    // A cluster variable other than the absorbed one.
    ASSERT_EQ(prepare("x1 i.g", k), 0);
    xaccum_opts o = opts_xx(false, k);
    o.score_path = 1;
    o.score_var = sc;
    o.cluster_var = g;
    std::vector<double> out;
    std::string shown;
    EXPECT_EQ(accum(&o, &out, nullptr, nullptr, &shown), 459);
    EXPECT_EQ(shown.find("missing values"), std::string::npos) << shown;
}

// Analytic weights are normalised to a mean of 1 before any sum (and, when
// asked, stored back); their total is noted; a zero total gives a zero
// matrix.
TEST_F(Xaccum, AnalyticWeightsAreNormalised)
{
    x1 = add(ST_DOUBLE, "x1");
    w = add(ST_DOUBLE, "w");
    g = add(ST_BYTE, "g");
    obs(3);
    const double wv[] = {1, 1, 2}, xv[] = {3, -1, 7};
    for (int i = 0; i < 3; ++i) {
        put(x1, i + 1, xv[i]);
        put(w, i + 1, wv[i]);
        put(g, i + 1, 1 + i % 2);
    }
    ASSERT_EQ(prepare("x1 i.g [aw=w]"), 0);
    xaccum_opts o = opts_xx();
    o.quiet_sumw = 0;
    o.store_weights = 1;
    o.show_means = 1;
    std::vector<double> out;
    std::vector<float> lo, hi;
    std::string shown;
    ASSERT_EQ(accum(&o, &out, &lo, &hi, &shown), 0);
    EXPECT_NE(shown.find("(sum of wgt is 4)"), std::string::npos) << shown;
    EXPECT_EQ(o.sum_w, 3);
    EXPECT_EQ(at(out, 0, 0), 3);
    EXPECT_DOUBLE_EQ(ctx()->mean_weight, 4.0 / 3.0);
    const int wvar = touse.touse_weight_var;
    EXPECT_DOUBLE_EQ(get(wvar, 1), 0.75);
    EXPECT_DOUBLE_EQ(get(wvar, 2), 0.75);
    EXPECT_DOUBLE_EQ(get(wvar, 3), 1.5);
    // (x1, x1) = .75*9 + .75*1 + 1.5*49; element j + 1 of the bounds for column j.
    EXPECT_DOUBLE_EQ(at(out, 1, 1), 0.75 * 9 + 0.75 + 1.5 * 49);
    EXPECT_EQ(lo[1], -1);
    EXPECT_EQ(hi[1], 7);
    // The base level 1b.g never varies: 0 and 0; 2.g is 0 or 1.
    EXPECT_EQ(lo[2], 0);
    EXPECT_EQ(hi[2], 0);
    EXPECT_EQ(lo[3], 0);
    EXPECT_EQ(hi[3], 1);
    // A weight of 1.5 stored back into a byte weight variable is 1.
    const int bw = add(ST_BYTE, "bw");
    for (int i = 1; i <= 3; ++i) put(bw, i, wv[i - 1]);
    ASSERT_EQ(prepare("x1 i.g"), 0);
    o = opts_xx();
    o.wgt_kind = WEIGHT_AW;
    o.wgt_var = bw;
    o.store_weights = 1;
    ASSERT_EQ(accum(&o, &out), 0);
    EXPECT_EQ(get(bw, 1), 0);
    EXPECT_EQ(get(bw, 3), 1);
    // A zero total: the note, a zero matrix and code 0.
    const int zw = add(ST_DOUBLE, "zw");
    put(zw, 1, 1);
    put(zw, 2, -1);
    put(zw, 3, 0);
    ASSERT_EQ(prepare("x1 i.g"), 0);
    o = opts_xx();
    o.wgt_kind = WEIGHT_AW;
    o.wgt_var = zw;
    o.quiet_sumw = 0;
    ASSERT_EQ(accum(&o, &out, nullptr, nullptr, &shown), 0);
    EXPECT_NE(shown.find("(sum of wgt is 0)"), std::string::npos) << shown;
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 3; ++c) EXPECT_EQ(at(out, r, c), 0);
}

}  // namespace
