// The plain cross-product kernels against a naive loop in long double over
// the same sample: every weight kind, raw and deviations, serial and on 2,
// 3 and 8 threads (observation and row splits), and the edges: no columns,
// a zero column, float extremes, the first-column mode 2, the means table,
// the correlation matrix, the fallback to the serial kernel, Break inside
// a region and the size check of the dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/xaccum_test_util.h"

namespace {

constexpr double MISS = 0x1p1023;

class Xpx : public XaccumDataset {
public:
    Xpx() : XaccumDataset(400) {}

    std::string line;

    // Parses a varlist with if, in and weights into the global context.
    int parse(const std::string &text)
    {
        syntax_ctx *sc = &syntax_global;
        EXPECT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        sc->weight_setting = SYNTAX_ALLOWED;
        sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
        sc->tsops_setting = SYNTAX_ALLOWED;
        line = text;
        parse_ctx pc{};
        parse_ctx_point(&pc, line.data());
        return syntax_parse(&pc, sc);
    }
    // The temporaries of the last accumulation go.
    void drop_temps()
    {
        dsa_drop_vars_after(s, K0, 0);
        dsa_mirror_load(s);
    }
    // xpx_accum over the parsed text; out holds (matsize + 1)^2 doubles.
    int accum(const std::string &text, xaccum_opts o, std::vector<double> *out, std::string *shown = nullptr)
    {
        if (int rc = parse(text)) return rc;
        out->assign(static_cast<size_t>((ksettings.matsize + 1) * (ksettings.matsize + 1)), -7.0);
        err_capture cap;
        const int rc = xpx_accum(&syntax_global, &o, out->data());
        if (shown) *shown = cap.text();
        return rc;
    }
    double at(const std::vector<double> &m, int r, int c) const
    {
        return m[static_cast<size_t>(r) * static_cast<size_t>(ksettings.matsize) + static_cast<size_t>(c)];
    }
};

// The reference: the matrix of the definition over the observations whose
// columns and weight are usable, in long double.
struct naive_spec {
    std::vector<int> cols;
    int wvar = 0;
    uint8_t kind = 0;
    bool dev = false;
    int64_t first = 1, last = 0;
    std::vector<uint8_t> keep;   // an if condition, per observation (empty: all)
};

std::vector<long double> naive(Xpx *t, const naive_spec &sp, int64_t n_obs)
{
    const int k = static_cast<int>(sp.cols.size());
    std::vector<std::vector<long double>> rows;
    std::vector<long double> ws;
    for (int64_t i = sp.first; i <= sp.last && i <= n_obs; ++i) {
        if (!sp.keep.empty() && !sp.keep[static_cast<size_t>(i - 1)]) continue;
        std::vector<long double> r;
        bool ok = true;
        for (int v : sp.cols) {
            const double x = t->get(v, i);
            if (!(x < MISS)) ok = false;
            r.push_back(x);
        }
        long double w = 1;
        if (sp.wvar) {
            const double x = t->get(sp.wvar, i);
            if (!(x < MISS) || (sp.kind == WEIGHT_IW ? x == 0 : x <= 0)) ok = false;
            w = x;
        }
        if (!ok) continue;
        rows.push_back(r);
        ws.push_back(w);
    }
    const size_t n = rows.size();
    long double W = 0;
    for (long double w : ws) W += w;
    if (sp.kind == WEIGHT_AW)
        for (long double &w : ws) w = w / (W / n);
    std::vector<long double> m(static_cast<size_t>((k + 1) * (k + 1)), 0);
    auto M = [&](int r, int c) -> long double & { return m[static_cast<size_t>(r * (k + 1) + c)]; };
    long double N = 0;
    for (size_t o = 0; o < n; ++o) N += sp.kind == WEIGHT_AW || !sp.wvar ? 1 : ws[o];
    M(0, 0) = N;
    std::vector<long double> mean(static_cast<size_t>(k), 0);
    for (int c = 0; c < k; ++c) {
        long double S = 0;
        for (size_t o = 0; o < n; ++o) S += ws[o] * rows[o][static_cast<size_t>(c)];
        M(0, c + 1) = M(c + 1, 0) = S;
        mean[static_cast<size_t>(c)] = S / N;
    }
    for (int a = 0; a < k; ++a)
        for (int b = 0; b <= a; ++b) {
            long double S = 0;
            for (size_t o = 0; o < n; ++o) {
                long double xa = rows[o][static_cast<size_t>(a)], xb = rows[o][static_cast<size_t>(b)];
                if (sp.dev) {
                    xa -= mean[static_cast<size_t>(a)];
                    xb -= mean[static_cast<size_t>(b)];
                }
                S += ws[o] * xa * xb;
            }
            M(a + 1, b + 1) = M(b + 1, a + 1) = S;
        }
    return m;
}

void expect_close(const std::vector<double> &got, const std::vector<long double> &want, int k, int64_t ms,
                  double tol)
{
    long double scale = 1;
    for (long double v : want) scale = std::max(scale, std::fabs(v));
    for (int r = 0; r <= k; ++r)
        for (int c = 0; c <= k; ++c) {
            const long double w = want[static_cast<size_t>(r * (k + 1) + c)];
            const double g = got[static_cast<size_t>(r * ms + c)];
            EXPECT_LE(std::fabs(g - w), tol * scale) << "(" << r << "," << c << ") " << g << " vs " << (double)w;
        }
}

// A design of 600 observations: seven columns of doubles (one with zeros,
// one with a missing value), a float column, weights of every kind.
struct design {
    std::vector<int> cols;
    int aw = 0, fw = 0, iw = 0;
};

design make_design(Xpx *t, int64_t n)
{
    design d;
    uint64_t x = 0x2545F4914F6CDD1Dull;
    auto next = [&]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<double>(x >> 11) * 0x1p-53;
    };
    const char *names[] = {"x1", "x2", "x3", "x4", "x5", "x6", "x7"};
    for (const char *nm : names) d.cols.push_back(t->add(ST_DOUBLE, nm));
    d.cols.push_back(t->add(ST_FLOAT, "f"));
    d.aw = t->add(ST_DOUBLE, "wa");
    d.fw = t->add(ST_DOUBLE, "wf");
    d.iw = t->add(ST_DOUBLE, "wi");
    t->obs(n);
    for (int64_t i = 1; i <= n; ++i) {
        for (size_t c = 0; c < 7; ++c) t->put(d.cols[c], i, 100.0 * next() - 30.0 + static_cast<double>(c) * 1e3);
        t->put(d.cols[1], i, i % 4 == 0 ? 0.0 : t->get(d.cols[1], i));   // zeros skip their row
        t->put(d.cols[7], i, static_cast<float>(next() * 2 - 1));
        t->put(d.aw, i, 0.5 + 3 * next());
        t->put(d.fw, i, static_cast<double>(1 + (i % 5)));
        t->put(d.iw, i, next() - 0.3);
    }
    t->put(d.cols[2], 17, MISS);
    return d;
}

std::string varlist_text(const std::vector<int> &cols)
{
    std::string t;
    for (int v : cols) t += std::string(dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT) + " ";
    return t;
}

TEST_F(Xpx, EveryWeightKindAndThreadCountAgreesWithTheNaiveLoop)
{
    const int64_t n = 600;
    design d = make_design(this, n);
    par_thresholds.MIN_BRAW_VAR = 1;
    const std::string vars = varlist_text(d.cols);
    struct wcase {
        const char *clause;
        int var;
        uint8_t kind;
    } wcases[] = {
        {"", 0, 0},
        {"[aw=wa]", d.aw, WEIGHT_AW},
        {"[fw=wf]", d.fw, WEIGHT_FW},
        {"[pw=wa]", d.aw, WEIGHT_PW},
        {"[iw=wi]", d.iw, WEIGHT_IW},
    };
    // processors 1, 2, 3, 8 with the observation split, and 2 and 3 with
    // the row split (vxvarpar below the column count).
    struct pcase {
        int procs;
        int vxvarpar;
    } pcases[] = {{1, 300}, {2, 300}, {3, 300}, {8, 300}, {2, 3}, {3, 3}};
    const int k = static_cast<int>(d.cols.size());
    for (const wcase &w : wcases) {
        for (int dev = 0; dev < 2; ++dev) {
            naive_spec sp;
            sp.cols = d.cols;
            sp.wvar = w.var;
            sp.kind = w.kind;
            sp.dev = dev;
            sp.first = 3;
            sp.last = 590;
            const auto want = naive(this, sp, n);
            std::vector<double> serial;
            std::vector<float> serial_min, serial_max;
            for (const pcase &p : pcases) {
                SCOPED_TRACE(std::string(w.clause) + (dev ? " dev" : " raw") + " procs " +
                             std::to_string(p.procs) + " vxvarpar " + std::to_string(p.vxvarpar));
                par_set_processors(p.procs);
                setv.vxvarpar = p.vxvarpar;
                xaccum_opts o{};
                o.deviations = static_cast<uint8_t>(dev);
                o.first_col_mode = 1;
                o.quiet_sumw = 1;
                std::vector<double> out, again;
                ASSERT_EQ(accum(vars + "in 3/590 " + w.clause, o, &out), 0);
                drop_temps();
                expect_close(out, want, k, ksettings.matsize, 1e-13);
                ASSERT_EQ(accum(vars + "in 3/590 " + w.clause, o, &again), 0);
                drop_temps();
                EXPECT_EQ(std::memcmp(out.data(), again.data(), out.size() * sizeof(double)), 0)
                    << "not identical on a second run";
                if (p.procs == 1) serial = out;
                // The unweighted raw row split adds in the serial order.
                if (p.vxvarpar == 3 && !w.var && !dev) {
                    for (int r = 0; r <= k; ++r)
                        for (int c = 0; c <= k; ++c) EXPECT_EQ(at(out, r, c), at(serial, r, c));
                }
            }
        }
    }
}

TEST_F(Xpx, MinimaAndMaximaAreTheNearestFloatsOnEveryThreadCount)
{
    const int x = add(ST_DOUBLE, "x");
    const int y = add(ST_DOUBLE, "y");
    obs(200);
    for (int64_t i = 1; i <= 200; ++i) {
        put(x, i, 0.1 * static_cast<double>((i * 37) % 200 + 1));
        put(y, i, -static_cast<double>(i) / 3.0);
    }
    put(x, 5, 0.1);
    par_thresholds.MIN_BRAW_VAR = 1;
    for (int procs : {1, 2, 8}) {
        for (int vx : {300, 1}) {
            SCOPED_TRACE(std::to_string(procs) + " " + std::to_string(vx));
            par_set_processors(procs);
            setv.vxvarpar = vx;
            xaccum_opts o{};
            o.show_means = 1;
            o.first_col_mode = 1;
            ASSERT_EQ(parse("x y"), 0);
            std::vector<double> out(401 * 401);
            std::vector<float> mins(400), maxs(400);
            {
                err_capture cap;
                ASSERT_EQ(xpx_accum_run(&syntax_global, &o, out.data(), mins.data(), maxs.data()), 0);
            }
            drop_temps();
            EXPECT_EQ(mins[1], 0.1f);
            EXPECT_EQ(maxs[1], static_cast<float>(0.1 * 200));
            EXPECT_EQ(mins[2], static_cast<float>(-200.0 / 3.0));
            EXPECT_EQ(maxs[2], static_cast<float>(-1.0 / 3.0));
        }
    }
}

TEST_F(Xpx, EdgesOfTheSerialKernel)
{
    const int x = add(ST_DOUBLE, "x");
    const int z = add(ST_DOUBLE, "z");
    const int b = add(ST_DOUBLE, "b");
    obs(6);
    const double xs[] = {3, 0, 5, 2, 7, 1};
    for (int64_t i = 1; i <= 6; ++i) {
        put(x, i, xs[i - 1]);
        put(z, i, 0.0);
        put(b, i, -4.0 + static_cast<double>(i));
    }
    xaccum_opts o{};
    o.first_col_mode = 1;
    std::vector<double> out;
    // No columns: only N.
    ASSERT_EQ(parse("x"), 0);
    syntax_global.var_count = 0;
    out.assign(401 * 401, -7.0);
    EXPECT_EQ(xpx_accum(&syntax_global, &o, out.data()), 0);
    drop_temps();
    EXPECT_EQ(out[0], 6.0);
    // A column that is 0 everywhere: its row and column exactly 0.
    ASSERT_EQ(accum("x z", o, &out), 0);
    drop_temps();
    for (int c = 0; c <= 2; ++c) {
        EXPECT_EQ(at(out, 2, c), 0.0);
        EXPECT_EQ(at(out, c, 2), 0.0);
    }
    EXPECT_EQ(at(out, 1, 1), 88.0);
    // First-column mode 2: column 1 is 1 where b is non-zero (b = 0 at
    // observation 4), whatever b's values.
    o.first_col_mode = 2;
    ASSERT_EQ(accum("b x", o, &out), 0);
    drop_temps();
    EXPECT_EQ(at(out, 0, 1), 5.0);
    EXPECT_EQ(at(out, 1, 1), 5.0);
    EXPECT_EQ(at(out, 2, 1), 3 + 0 + 5 + 7 + 1.0);
}

TEST_F(Xpx, MeansTableWithANegativeVariance)
{
    const int x = add(ST_DOUBLE, "x");
    const int y = add(ST_DOUBLE, "y");
    obs(3);
    for (int64_t i = 1; i <= 3; ++i) {
        put(x, i, 0.1);   // the raw formula's variance comes out below 0
        put(y, i, static_cast<double>(i));
    }
    xaccum_opts o{};
    o.show_means = 1;
    o.first_col_mode = 1;
    std::vector<double> out;
    std::string shown;
    ASSERT_EQ(accum("x y", o, &out, &shown), 0);
    drop_temps();
    EXPECT_EQ(shown,
              "(obs=3)\n"
              "\n"
              "    Variable |         Mean    Std. Dev.          Min          Max\n"
              "-------------+----------------------------------------------------\n"
              "           x |           .1            .           .1           .1\n"
              "           y |            2            1            1            3\n"
              "\n");
}

TEST_F(Xpx, CorrelationMatrixHoldsStandardDeviationsOnItsDiagonal)
{
    const int x = add(ST_DOUBLE, "x");
    const int y = add(ST_DOUBLE, "y");
    obs(4);
    const double xs[] = {1, 2, 3, 4}, ys[] = {2, 1, 4, 3};
    for (int64_t i = 1; i <= 4; ++i) {
        put(x, i, xs[i - 1]);
        put(y, i, ys[i - 1]);
    }
    ASSERT_EQ(parse("x y"), 0);
    std::vector<double> out(401 * 401, 0.0);
    ASSERT_EQ(esample_ensure(), 0);
    {
        err_capture cap;
        ASSERT_EQ(xpx_corr_matrix(out.data(), false, false, true, false), 0);
        EXPECT_EQ(cap.text(), "(obs=4)\n");
    }
    // sd = sqrt(5/3) for both; r = 0.6 (by hand: cov 1, var 5/3).
    EXPECT_NEAR(at(out, 0, 1), 2.5, 1e-15);
    EXPECT_NEAR(at(out, 1, 1), std::sqrt(5.0 / 3.0), 1e-15);
    EXPECT_NEAR(at(out, 2, 2), std::sqrt(5.0 / 3.0), 1e-15);
    EXPECT_NEAR(at(out, 2, 1), 0.6, 1e-15);
    EXPECT_EQ(at(out, 1, 2), at(out, 2, 1));
    ASSERT_EQ(parse("x y"), 0);
    ASSERT_EQ(xpx_corr_matrix(out.data(), false, false, true, true), 0);
    EXPECT_NEAR(at(out, 2, 1), 1.0, 1e-15);
    EXPECT_NEAR(at(out, 1, 1), 5.0 / 3.0, 1e-15);
}

TEST_F(Xpx, SmallSamplesFallBackToTheSerialKernelBitForBit)
{
    // 19 sample observations in a range of 40 at 2 processors: the chunk
    // of 20 is not above MIN_BRAW_OBS.
    const int x = add(ST_DOUBLE, "x");
    const int y = add(ST_DOUBLE, "y");
    obs(40);
    for (int64_t i = 1; i <= 40; ++i) {
        put(x, i, i % 2 ? 1.0 / static_cast<double>(i) : MISS);
        put(y, i, std::sqrt(static_cast<double>(i)));
    }
    put(x, 39, MISS);
    xaccum_opts o{};
    o.first_col_mode = 1;
    std::vector<double> serial, par2;
    for (int dev = 0; dev < 2; ++dev) {
        o.deviations = static_cast<uint8_t>(dev);
        par_set_processors(1);
        ASSERT_EQ(accum("x y", o, &serial), 0);
        drop_temps();
        EXPECT_EQ(serial[0], 19.0);
        par_set_processors(2);
        ASSERT_EQ(accum("x y", o, &par2), 0);
        drop_temps();
        EXPECT_EQ(std::memcmp(serial.data(), par2.data(), serial.size() * sizeof(double)), 0);
    }
}

TEST_F(Xpx, RowSplitAboveVxvarparAndObservationSplitBelow)
{
    // 301 columns at 2 processors: the row split; with vxvarpar 400 the
    // observation split; both agree with the serial kernel.
    std::vector<int> cols;
    for (int c = 0; c < 301; ++c) cols.push_back(add(ST_DOUBLE, ("v" + std::to_string(c)).c_str()));
    obs(50);
    for (int64_t i = 1; i <= 50; ++i)
        for (int c = 0; c < 301; ++c)
            put(cols[static_cast<size_t>(c)], i, std::sin(static_cast<double>(i * 301 + c)) * (c % 7 == 0 ? 0 : 1));
    par_thresholds.MIN_BRAW_OBS = 5;
    xaccum_opts o{};
    o.first_col_mode = 1;
    const std::string vars = "v0-v300";
    for (int dev = 0; dev < 2; ++dev) {
        SCOPED_TRACE(dev);
        o.deviations = static_cast<uint8_t>(dev);
        std::vector<double> serial, rows, obs_split;
        par_set_processors(1);
        ASSERT_EQ(accum(vars, o, &serial), 0);
        drop_temps();
        par_set_processors(2);
        setv.vxvarpar = 300;
        ASSERT_EQ(accum(vars, o, &rows), 0);
        drop_temps();
        setv.vxvarpar = 400;
        ASSERT_EQ(accum(vars, o, &obs_split), 0);
        drop_temps();
        for (int r = 0; r <= 301; ++r)
            for (int c = 0; c <= 301; ++c) {
                ASSERT_NEAR(at(rows, r, c), at(serial, r, c), 1e-12 * (1 + std::fabs(at(serial, r, c))));
                ASSERT_NEAR(at(obs_split, r, c), at(serial, r, c), 1e-12 * (1 + std::fabs(at(serial, r, c))));
            }
        // Unweighted and raw, the row split is the serial sum itself.
        if (!dev) {
            for (int r = 0; r <= 301; ++r)
                for (int c = 0; c <= 301; ++c) ASSERT_EQ(at(rows, r, c), at(serial, r, c));
        }
    }
}

// A getter that asks for Break after some values (the column reads then go
// through it), from whichever thread reads them.
std::atomic<int64_t> values_until_break{0};
double breaking_getter(const syntax_ctx *ctx, int j, int64_t obs)
{
    if (values_until_break.fetch_sub(1) == 1) interp.break_flag = 1;
    return syn_value(ctx, j, obs);
}

TEST_F(Xpx, BreakInsideARegionReturnsOneAndFreesEverything)
{
    std::vector<int> cols;
    for (int c = 0; c < 12; ++c) cols.push_back(add(ST_DOUBLE, ("v" + std::to_string(c)).c_str()));
    obs(2000);
    for (int64_t i = 1; i <= 2000; ++i)
        for (int c = 0; c < 12; ++c) put(cols[static_cast<size_t>(c)], i, static_cast<double>((i + c) % 17));
    par_thresholds.MIN_BRAW_VAR = 0;
    setv.vxvarpar = 1;
    for (int split = 0; split < 2; ++split) {
        SCOPED_TRACE(split);
        ASSERT_EQ(parse("v0-v11"), 0);
        ASSERT_EQ(touse_mark(&syntax_global, 0, 3, 0, 0, 0), 0);
        par_set_processors(4);
        xpx.getter = breaking_getter;
        std::vector<double> out(401 * 401, 0.0);
        std::vector<float> mins(401), maxs(401);
        std::vector<double> xw(401), comp(401);
        auto *kernel = split ? xpx_par_var : xpx_par_obs;
        auto run = [&] {
            return kernel(&syntax_global, nullptr, out.data(), mins.data(), maxs.data(), false, 1, false, true,
                          xw.data(), comp.data());
        };
        // Without Break: how many values the kernel reads.
        const int64_t plenty = int64_t(1) << 40;
        values_until_break = plenty;
        ASSERT_EQ(run(), 0);
        const int64_t all = plenty - values_until_break.load();
        values_until_break = 6000;
        EXPECT_EQ(run(), 1);
        // Every share stopped: far fewer values were read.
        EXPECT_LT(6000 - values_until_break.load(), all * 3 / 4);
        EXPECT_EQ(par.threads, 4);
        interp.break_flag = 0;
        drop_temps();
    }
    xpx.getter = nullptr;
}

// The sums of matrix vecaccum taken while the sample is marked, in the
// marker's runs, equal those of a pass of their own after it and those of
// the plain loop over observations, bit for bit: every sum adds its terms
// in observation order. A parallel marking hands nothing over.
TEST_F(Xpx, VecaccumSumsTakenWhileMarkingEqualASeparatePass)
{
    const design d = make_design(this, 3000);
    const std::string lists[] = {"x1 x2 x3 x4 x5 x6 x7", "x7 x1 x2 x3 x4 x5 x6 x7 x1 x2 x3", "x1 f x2"};
    const std::string tails[] = {"", " [aw=wa]", " [fw=wf]", " [iw=wi] if x1 > 20 in 5/2900"};
    for (const std::string &list : lists)
        for (const std::string &tail : tails)
            for (bool cons : {true, false}) {
                SCOPED_TRACE(list + tail + (cons ? "" : ", noconstant"));
                ASSERT_EQ(parse(list + tail), 0);
                syntax_ctx *sc = &syntax_global;
                const int nc = sc->var_count;
                const int k = nc - 1 + (cons ? 1 : 0);
                std::vector<double> fused(static_cast<size_t>(k) + 1, -1.0), second(fused);
                vecaccum_pass pass;
                touse_run_sink sink{vecaccum_pass::take_run, &pass, 0};
                pass.start(sc, nc, cons, fused.data());
                ASSERT_EQ(touse_mark_sink(sc, 0, 3, 0, 0, 0, &sink), 0);
                EXPECT_EQ(sink.covered, 1);
                EXPECT_TRUE(pass.same_columns(sc, nc));
                // The plain loop.
                std::vector<double> ref(static_cast<size_t>(k), 0.0);
                int64_t n = 0;
                double W = 0.0;
                for (int64_t i = sc->first; i <= sc->last; ++i) {
                    if (get(touse.touse_outcome_var, i) == 0.0) continue;
                    ++n;
                    double t = get(sc->varlist[0], i);
                    if (sc->has_weight) {
                        const double w = get(touse.touse_weight_var, i);
                        t *= w;
                        W += w;
                    }
                    for (int u = 1; u < nc; ++u) ref[static_cast<size_t>(u - 1)] += get(sc->varlist[u], i) * t;
                    if (cons) ref[static_cast<size_t>(k - 1)] += t;
                }
                ASSERT_GT(n, 100);
                EXPECT_EQ(pass.n, n);
                EXPECT_EQ(pass.W, W);
                for (int j = 0; j < k; ++j) EXPECT_EQ(fused[static_cast<size_t>(j)], ref[static_cast<size_t>(j)]) << j;
                EXPECT_EQ(fused[static_cast<size_t>(k)], -1.0);   // nothing written past the k sums
                int64_t n2 = 0;
                double W2 = 0.0;
                ASSERT_EQ(vecaccum_sums(sc, nc, cons, second.data(), &n2, &W2), 0);
                EXPECT_EQ(n2, n);
                EXPECT_EQ(W2, W);
                for (int j = 0; j < k; ++j) EXPECT_EQ(second[static_cast<size_t>(j)], ref[static_cast<size_t>(j)]) << j;
                drop_temps();
            }
    par_thresholds.MIN_SETFA = 10;
    par_set_processors(4);
    ASSERT_EQ(parse("x1 x2 x3"), 0);
    std::vector<double> v(4);
    vecaccum_pass pass;
    touse_run_sink sink{vecaccum_pass::take_run, &pass, 1};
    pass.start(&syntax_global, 3, true, v.data());
    ASSERT_EQ(touse_mark_sink(&syntax_global, 0, 3, 0, 0, 0, &sink), 0);
    EXPECT_EQ(sink.covered, 0);
    EXPECT_EQ(pass.n, 0);
    drop_temps();
}

TEST_F(Xpx, DispatcherRefusesMoreColumnsThanTheMatrixHolds)
{
    std::vector<int> cols;
    for (int c = 0; c < 10; ++c) cols.push_back(add(ST_DOUBLE, ("v" + std::to_string(c)).c_str()));
    obs(5);
    for (int64_t i = 1; i <= 5; ++i)
        for (int c = 0; c < 10; ++c) put(cols[static_cast<size_t>(c)], i, static_cast<double>(i + c));
    ksettings.matsize = 11;
    ASSERT_EQ(parse("v0-v9"), 0);
    ASSERT_EQ(touse_mark(&syntax_global, 0, 3, 0, 0, 0), 0);
    std::vector<double> out(12 * 12, 0.0);
    std::vector<float> mins(12), maxs(12);
    xaccum_opts o{};
    o.fv_getter = 1;
    o.first_col_mode = 1;
    // k = matsize - reserve_rows - 1 runs; one reserved row more is 908.
    EXPECT_EQ(xpx_accum_dispatch(&syntax_global, &o, out.data(), mins.data(), maxs.data()), 0);
    EXPECT_EQ(out[0], 5.0);
    o.reserve_rows = 1;
    std::string shown;
    {
        err_capture cap;
        EXPECT_EQ(xpx_accum_dispatch(&syntax_global, &o, out.data(), mins.data(), maxs.data()), 908);
        shown = cap.text();
    }
    EXPECT_EQ(shown.rfind("matsize too small", 0), 0u) << shown;
    // Through xpx_accum the same limit: k = matsize is 908.
    ksettings.matsize = 10;
    drop_temps();
    xaccum_opts o2{};
    o2.first_col_mode = 1;
    std::vector<double> big;
    EXPECT_EQ(accum("v0-v9", o2, &big), 908);
    drop_temps();
}

}  // namespace

namespace {

// The raw sums added one observation after another in double, as the
// kernels define them: entry (i, j), j <= i, of the lower triangle over
// positions lo .. hi - 1 of the sample list takes (h x_i) x_j in list
// order, a row whose x_i is 0 taking nothing, and (0, 0) takes h (1
// without weights). Index 0 is the constant, 1 .. k the columns.
void plain_raw_sums(Xpx *t, const std::vector<int> &cols, int wvar, const std::vector<int64_t> &list, size_t lo,
                    size_t hi, std::vector<double> *tri)
{
    const int k = static_cast<int>(cols.size());
    tri->assign(static_cast<size_t>((k + 1) * (k + 1)), 0.0);
    std::vector<double> x(static_cast<size_t>(k) + 1, 1.0);
    for (size_t p = lo; p < hi; ++p) {
        for (int j = 1; j <= k; ++j) x[static_cast<size_t>(j)] = t->get(cols[static_cast<size_t>(j - 1)], list[p]);
        const double h = wvar ? t->get(wvar, list[p]) : 1.0;
        (*tri)[0] += h;
        for (int i = 1; i <= k; ++i) {
            if (x[static_cast<size_t>(i)] == 0.0) continue;
            const double hx = h * x[static_cast<size_t>(i)];
            for (int j = 0; j <= i; ++j) (*tri)[static_cast<size_t>(i * (k + 1) + j)] += hx * x[static_cast<size_t>(j)];
        }
    }
}

TEST_F(Xpx, RawSumsKeepTheOrderOfOneObservationAfterAnotherBitForBit)
{
    // Columns with zeros (rows skipped) and a missing value, an odd and an
    // even sample count, no weights and frequency weights; serially the
    // sums run over the whole sample, on threads over each thread's share
    // of it, the shares then added in thread order.
    const int64_t n = 600;
    design d = make_design(this, n);
    const std::vector<int> cols(d.cols.begin(), d.cols.begin() + 7);
    const int k = static_cast<int>(cols.size());
    for (int64_t i = 1; i <= n; ++i)
        if (i % 3 == 0) put(cols[5], i, 0.0);
    par_thresholds.MIN_BRAW_OBS = 8;
    setv.vxvarpar = 300;
    struct scase {
        const char *range;
        int64_t first, last;
    } ranges[] = {{"in 3/590", 3, 590}, {"in 2/590", 2, 590}};
    for (const scase &r : ranges) {
        std::vector<int64_t> list;   // the sample: no missing column
        for (int64_t i = r.first; i <= r.last; ++i) {
            bool ok = true;
            for (int v : cols) ok = ok && get(v, i) != MISS;
            if (ok) list.push_back(i);
        }
        for (int wvar : {0, d.fw}) {
            for (int procs : {1, 3, 8}) {
                SCOPED_TRACE(std::string(r.range) + (wvar ? " fw" : " unweighted") + " procs " + std::to_string(procs));
                par_set_processors(procs);
                const int64_t m = static_cast<int64_t>(list.size());
                int64_t chunk = m;
                bool parallel = false;
                int32_t T = 1;
                if (procs > 1) {
                    par_partition(m, par_thresholds.MIN_BRAW_OBS, &chunk, &parallel);
                    T = parallel && par.threads > 1 ? par.threads : 1;
                    par.threads = par_processors();
                }
                if (T == 1) chunk = m;
                std::vector<double> want(static_cast<size_t>((k + 1) * (k + 1)), 0.0), share;
                for (int32_t s = 0; s < T; ++s) {
                    const int64_t lo = chunk * s, hi = std::min(m, chunk * (s + 1));
                    plain_raw_sums(this, cols, wvar, list, static_cast<size_t>(lo), static_cast<size_t>(hi), &share);
                    for (size_t e = 0; e < want.size(); ++e) want[e] += share[e];
                }
                xaccum_opts o{};
                o.first_col_mode = 1;
                o.quiet_sumw = 1;
                std::vector<double> out;
                ASSERT_EQ(accum(varlist_text(cols) + r.range + (wvar ? " [fw=wf]" : ""), o, &out), 0);
                drop_temps();
                int differ = 0;
                for (int i = 0; i <= k; ++i)
                    for (int j = 0; j <= i; ++j) {
                        const double got = at(out, i, j), exp = want[static_cast<size_t>(i * (k + 1) + j)];
                        if (std::memcmp(&got, &exp, sizeof got) != 0) ++differ;
                    }
                EXPECT_EQ(differ, 0);
                if (procs > 1) {
                    EXPECT_GT(T, 1) << "the sums did not run on threads";
                }
            }
        }
    }
}

TEST_F(Xpx, RawSumsWithAnInfiniteValuePassOverTheRowsOfZeros)
{
    // Minus infinity is below "." and so in the sample. Where it meets a
    // row whose x_i is 0, one observation after another passes that row
    // over while a product 0 times infinity would make the entry a NaN: the
    // sums must still be those of the one-by-one loop, in the tiles around
    // the infinite value as in the others.
    const int64_t n = 300;
    design d = make_design(this, n);
    const std::vector<int> cols(d.cols.begin(), d.cols.begin() + 7);
    const int k = static_cast<int>(cols.size());
    for (int64_t i = 1; i <= n; ++i)
        if (i % 3 == 0) put(cols[5], i, 0.0);
    put(cols[0], 150, -INFINITY);  // x_6 is 0 there
    par_thresholds.MIN_BRAW_OBS = 8;
    setv.vxvarpar = 300;
    std::vector<int64_t> list;
    for (int64_t i = 1; i <= n; ++i) {
        bool ok = true;
        for (int v : cols) ok = ok && get(v, i) != MISS;
        if (ok) list.push_back(i);
    }
    std::vector<double> want;
    plain_raw_sums(this, cols, 0, list, 0, list.size(), &want);
    ASSERT_FALSE(std::isnan(want[static_cast<size_t>(6 * (k + 1) + 1)]));
    par_set_processors(1);
    xaccum_opts o{};
    o.first_col_mode = 1;
    o.quiet_sumw = 1;
    std::vector<double> out;
    ASSERT_EQ(accum(varlist_text(cols), o, &out), 0);
    drop_temps();
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= i; ++j) {
            const double got = at(out, i, j), exp = want[static_cast<size_t>(i * (k + 1) + j)];
            EXPECT_EQ(std::memcmp(&got, &exp, sizeof got), 0) << "entry " << i << ", " << j << ": " << got << " against " << exp;
        }
    // On threads each share is its own one-by-one sum: the entries that
    // the infinite value does not reach stay finite there too.
    par_set_processors(3);
    ASSERT_EQ(accum(varlist_text(cols), o, &out), 0);
    drop_temps();
    EXPECT_FALSE(std::isnan(at(out, 6, 1)));
    par_set_processors(1);
}

}  // namespace
