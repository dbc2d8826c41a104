// The cross-product engine on several threads and its edges: splits by
// rows give the serial result bit for bit with 1, 2, 3, 4 and 8 threads,
// splits by observations agree within rounding and repeat exactly; groups
// that cross or end on a thread boundary are counted once; the partition
// rules; compensated totals; the row fetch; a plan too large for memory;
// Break.
#include <cmath>
#include <cstring>
#include <limits>

#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"
#include "kernel/matrix/xaccum/xaccum_tile.h"
#include "tests/unit/matrix/xaccum_test_util.h"

namespace {

class XaccumThreads : public XaccumTest {
public:
    int fw = 0, k7 = 0, k250 = 0, sc = 0;

    // 3000 observations: x1-x12 doubles, f1-f8 factors of 3 levels, integer
    // frequency weights (their totals are exact), groups of 7 (crossing
    // every thread boundary) and of 250 (ending on the boundaries of 2, 3
    // and 4 threads), a score.
    void design()
    {
        for (int j = 1; j <= 12; ++j) add(ST_DOUBLE, ("x" + std::to_string(j)).c_str());
        for (int j = 1; j <= 8; ++j) add(ST_BYTE, ("f" + std::to_string(j)).c_str());
        fw = add(ST_DOUBLE, "fw");
        k7 = add(ST_DOUBLE, "k7");
        k250 = add(ST_DOUBLE, "k250");
        sc = add(ST_DOUBLE, "s");
        obs(3000);
        xt_gen r;
        for (int64_t i = 1; i <= 3000; ++i) {
            for (int j = 1; j <= 12; ++j) put(j, i, 20 * r() - 10 + j);
            for (int j = 13; j <= 20; ++j) put(j, i, 1 + r.pick(3));
            put(fw, i, 1 + r.pick(3));
            put(k7, i, static_cast<double>((i - 1) / 7));
            put(k250, i, static_cast<double>((i - 1) / 250));
            put(sc, i, r() - 0.5);
        }
    }
    std::vector<double> run(const std::string &text, int procs, bool dev, int absorb, bool score, bool cluster,
                            int64_t *groups, std::vector<float> *lo = nullptr, std::vector<float> *hi = nullptr)
    {
        par_set_processors(1);
        EXPECT_EQ(prepare(text, absorb), 0) << text << msg;
        par_set_processors(procs);
        xaccum_opts o = opts_xx(dev, absorb);
        o.score_path = score;
        o.score_var = sc;
        o.cluster_var = cluster ? absorb : 0;
        o.show_means = lo != nullptr;
        std::vector<double> out;
        EXPECT_EQ(accum(&o, &out, lo, hi), 0) << text << " processors " << procs;
        *groups = o.k_absorb;
        par_set_processors(1);
        return out;
    }
};

const char *const LIST = "x1-x12 i.f1 i.f2 i.f3 i.f4 i.f5 i.f6 i.f7 i.f8 i.f1#c.x3 [fw=fw]";

struct mode {
    const char *what;
    bool dev;
    int absorb;   // 0 none, 7 k7, 250 k250
    bool score, cluster;
};
const mode MODES[] = {
    {"plain", false, 0, false, false},
    {"deviations", true, 0, false, false},
    {"absorb 7", false, 7, false, false},
    {"absorb 250", false, 250, false, false},
    {"scores 7", false, 7, true, false},
    {"clusters 7", false, 7, true, true},
    {"clusters 250", false, 250, true, true},
};

TEST_F(XaccumThreads, RowSplitsAreTheSerialResultExactly)
{
    design();
    setv.vxvarpar = 1;
    par_thresholds.MIN_BRAW_VAR = 1;
    const size_t k = static_cast<size_t>(12 + 8 * 3 + 3) + 1;
    for (const mode &m : MODES) {
        const int absorb = m.absorb == 7 ? k7 : m.absorb == 250 ? k250 : 0;
        int64_t g1 = 0;
        std::vector<float> lo1, hi1;
        const std::vector<double> one = run(LIST, 1, m.dev, absorb, m.score, m.cluster, &g1, &lo1, &hi1);
        for (int procs : {2, 3, 4, 8}) {
            int64_t gp = 0;
            std::vector<float> lo, hi;
            const std::vector<double> many = run(LIST, procs, m.dev, absorb, m.score, m.cluster, &gp, &lo, &hi);
            for (size_t r = 0; r < k; ++r)
                for (size_t c = 0; c < k; ++c)
                    ASSERT_EQ(std::memcmp(&many[r * ksettings.matsize + c], &one[r * ksettings.matsize + c], 8), 0)
                        << m.what << " processors " << procs << " (" << r << "," << c << ")";
            EXPECT_EQ(gp, g1) << m.what;
            EXPECT_EQ(lo, lo1) << m.what;
            EXPECT_EQ(hi, hi1) << m.what;
        }
        if (absorb) {
            EXPECT_EQ(g1, m.absorb == 7 ? (3000 + 6) / 7 : 12) << m.what;
        }
    }
}

TEST_F(XaccumThreads, ObservationSplitsAgreeAndRepeat)
{
    design();
    const size_t k = static_cast<size_t>(12 + 8 * 3 + 3) + 1;
    for (const mode &m : MODES) {
        const int absorb = m.absorb == 7 ? k7 : m.absorb == 250 ? k250 : 0;
        int64_t g1 = 0;
        std::vector<float> lo1, hi1;
        const std::vector<double> one = run(LIST, 1, m.dev, absorb, m.score, m.cluster, &g1, &lo1, &hi1);
        ld scale = 1;
        for (size_t r = 0; r < k; ++r)
            for (size_t c = 0; c <= r; ++c) scale = std::max<ld>(scale, std::fabs(one[r * ksettings.matsize + c]));
        for (int procs : {2, 3, 4, 8}) {
            int64_t gp = 0, gq = 0;
            std::vector<float> lo, hi;
            const std::vector<double> many = run(LIST, procs, m.dev, absorb, m.score, m.cluster, &gp, &lo, &hi);
            const std::vector<double> again = run(LIST, procs, m.dev, absorb, m.score, m.cluster, &gq);
            for (size_t r = 0; r < k; ++r)
                for (size_t c = 0; c < k; ++c) {
                    const size_t e = r * ksettings.matsize + c;
                    ASSERT_LE(std::fabs(many[e] - one[e]), 1e-13 * scale)
                        << m.what << " processors " << procs << " (" << r << "," << c << ")";
                    ASSERT_EQ(std::memcmp(&many[e], &again[e], 8), 0) << m.what << " rerun (" << r << "," << c << ")";
                }
            EXPECT_EQ(gp, g1) << m.what;
            EXPECT_EQ(gq, g1) << m.what;
            EXPECT_EQ(lo, lo1) << m.what;
            EXPECT_EQ(hi, hi1) << m.what;
        }
    }
}

// The serial result itself, against the naive loop, for the groups that
// end on thread boundaries.
TEST_F(XaccumThreads, GroupsOnBoundariesMatchTheNaiveLoop)
{
    design();
    for (bool cluster : {false, true}) {
        int64_t groups = 0;
        const std::vector<double> out = run("x1 x2 i.f1 i.f2#c.x3 [fw=fw]", 4, false, k250, cluster, cluster, &groups);
        par_set_processors(1);
        ASSERT_EQ(prepare("x1 x2 i.f1 i.f2#c.x3 [fw=fw]", k250), 0);
        const std::vector<ld> want = naive_xx(fw, WEIGHT_FW, false, k250, cluster ? sc : 0, cluster);
        expect_lower(out, ksettings.matsize, want, static_cast<size_t>(ncols()) + 1, 1e-12, cluster ? "clusters" : "within");
        EXPECT_EQ(groups, 12);
    }
}

// ---- partitions, totals, fetches -----------------------------------------------------------

TEST_F(XaccumThreads, PairPartitionCoversEveryRowOnce)
{
    par_set_processors(2);
    const xaccum_pairs p = xaccum_split_pairs(10, 1);
    ASSERT_EQ(p.T, 2);
    ASSERT_EQ(p.chunk, 3);
    int32_t a0, a1, b0, b1;
    p.ranges(0, 10, &a0, &a1, &b0, &b1);
    EXPECT_EQ((std::vector<int32_t>{a0, a1, b0, b1}), (std::vector<int32_t>{0, 3, 7, 10}));
    p.ranges(1, 10, &a0, &a1, &b0, &b1);
    EXPECT_EQ((std::vector<int32_t>{a0, a1, b0, b1}), (std::vector<int32_t>{3, 5, 5, 7}));
    for (int procs : {2, 3, 4, 8})
        for (int32_t R : {7, 10, 11, 25, 101}) {
            par_set_processors(procs);
            const xaccum_pairs q = xaccum_split_pairs(R, 1);
            if (q.T <= 1) continue;
            std::vector<int> seen(static_cast<size_t>(R), 0);
            for (int32_t t = 0; t < q.T; ++t) {
                q.ranges(t, R, &a0, &a1, &b0, &b1);
                for (int32_t r = a0; r < a1; ++r) ++seen[static_cast<size_t>(r)];
                for (int32_t r = b0; r < b1; ++r) ++seen[static_cast<size_t>(r)];
            }
            for (int32_t r = 0; r < R; ++r) EXPECT_EQ(seen[static_cast<size_t>(r)], 1) << R << " rows, row " << r;
        }
}

// 10^16, 1, -10^16 total 1 in the weights and in a column's sum, whatever
// the thread count; a list of marks at 2, 5 and 9 is 2, 5, 9.
TEST_F(XaccumThreads, CompensatedTotalsAndListsDoNotDependOnThreads)
{
    const int x = add(ST_DOUBLE, "x");
    const int wt = add(ST_DOUBLE, "wt");
    obs(3000);
    for (int64_t i = 1; i <= 3000; ++i) put(x, i, 0), put(wt, i, 0);
    put(x, 5, 1e16), put(x, 1700, 1), put(x, 2999, -1e16);
    for (int procs : {1, 2, 3, 4, 8}) {
        ASSERT_EQ(prepare("x"), 0);
        par_set_processors(procs);
        xaccum_opts o = opts_xx();
        std::vector<double> out;
        ASSERT_EQ(accum(&o, &out), 0);
        EXPECT_EQ(at(out, 1, 0), 1) << procs;
        // The weight total over a plan of the same observations.
        fvcol_list *l = syn_column_list(ctx(), 0);
        xaccum_plan *p = xaccum_plan_create(&o, l, 0);
        ASSERT_NE(p, nullptr);
        p->n = 3000;
        p->sample = static_cast<int64_t *>(mem_alloc(sizeof(int64_t) * 3001));
        p->weights = static_cast<double *>(mem_alloc(sizeof(double) * 3000));
        for (int64_t i = 0; i < 3000; ++i) p->sample[i] = i + 1, p->weights[i] = 0;
        p->weights[0] = 1e16, p->weights[1500] = 1, p->weights[2999] = -1e16;
        EXPECT_EQ(xaccum_weight_total(ctx(), &o, p), 0);
        EXPECT_EQ(o.sum_w, 1) << procs;
        xaccum_plan_free(p);
        fvcol_list_free(l);
        par_set_processors(1);
    }
    // The marker list.
    const int mk = add(ST_DOUBLE, "mk");
    for (int64_t i = 1; i <= 3000; ++i) put(mk, i, (i == 2 || i == 5 || i == 9 || i > 20) ? 1 : 0);
    for (int procs : {1, 3, 8}) {
        ASSERT_EQ(prepare("x"), 0);
        par_set_processors(procs);
        xaccum_opts o = opts_xx();
        o.marker_var = mk;
        fvcol_list *l = syn_column_list(ctx(), 0);
        xaccum_plan *p = xaccum_plan_create(&o, l, 0);
        ASSERT_EQ(xaccum_obs_from_marker(ctx(), &o, p), 0);
        ASSERT_EQ(p->n, 3 + 2980);
        EXPECT_EQ(p->sample[0], 2);
        EXPECT_EQ(p->sample[1], 5);
        EXPECT_EQ(p->sample[2], 9);
        for (int64_t i = 3; i < p->n; ++i) ASSERT_EQ(p->sample[i], i + 18) << procs;
        xaccum_plan_free(p);
        fvcol_list_free(l);
        par_set_processors(1);
    }
}

TEST_F(XaccumThreads, RowFetchEdges)
{
    const int d = add(ST_DOUBLE, "d"), e = add(ST_DOUBLE, "e"), q = add(ST_FLOAT, "q"), a = add(ST_DOUBLE, "a"),
              c = add(ST_DOUBLE, "c"), m = add(ST_DOUBLE, "m");
    obs(4);
    for (int64_t i = 1; i <= 4; ++i) {
        put(d, i, 5 + i);
        put(e, i, 2 * (5 + i));
        put(q, i, 3 * (5 + i));
        put(a, i, i);
        put(c, i, -i);
        put(m, i, 3.9);
    }
    ASSERT_EQ(prepare("d e q a c"), 0);
    xacc.value = syn_value;
    xaccum_prepare(ctx());
    xaccum_opts o = opts_xx();
    double out[5];
    // n = 0 writes nothing.
    out[0] = -1;
    EXPECT_FALSE(xaccum_dense_row(ctx(), &o, 1, 0, nullptr, out));
    EXPECT_EQ(out[0], -1);
    // Column 3 missing: stored, column 4 left as it was; the table's fast
    // path and the column-value routine agree.
    put(a, 2, XT_MISS);
    for (int fast = 0; fast < 2; ++fast) {
        for (double &v : out) v = -1;
        const bool miss = fast ? xaccum_fetch_dense(ctx(), &o, 2, 5, nullptr, out, false)
                               : xaccum_dense_row(ctx(), &o, 2, 5, nullptr, out);
        EXPECT_TRUE(miss) << fast;
        EXPECT_EQ(out[2], 21) << fast;
        EXPECT_EQ(out[3], XT_MISS) << fast;
        EXPECT_EQ(out[4], -1) << fast;
    }
    // Column-0 mode 2: the sample variable's 3.9 gives 2; entry 0 of the
    // columns is not read, the others from position 1.
    o.first_col_mode = 2;
    o.marker_var = m;
    const int32_t cols[3] = {-12345, 1, 4};
    for (int fast = 0; fast < 2; ++fast) {
        for (double &v : out) v = -1;
        EXPECT_FALSE(fast ? xaccum_fetch_dense(ctx(), &o, 3, 3, cols, out, xaccum_all_double(cols, 3, &o))
                          : xaccum_dense_row(ctx(), &o, 3, 3, cols, out));
        EXPECT_EQ(out[0], 2);
        EXPECT_EQ(out[1], 16);
        EXPECT_EQ(out[2], -3);
    }
}

TEST_F(XaccumThreads, LevelFetchEdges)
{
    const int a = add(ST_DOUBLE, "a"), c = add(ST_DOUBLE, "c"), x = add(ST_DOUBLE, "x");
    obs(5);
    const double av[] = {1, 2, 1, 2, 1}, cv[] = {1, 1, 2, 2, 1}, xv[] = {5, 6, 7, 8, 9};
    for (int64_t i = 1; i <= 5; ++i) put(a, i, av[i - 1]), put(c, i, cv[i - 1]), put(x, i, xv[i - 1]);
    // Levels over observations 1..4; observation 5 is changed afterwards.
    ASSERT_EQ(prepare("i.a i.a#c.x i.c if _n < 5"), 0);
    xacc.value = syn_value;
    xaccum_prepare(ctx());
    fvcol_list *l = syn_column_list(ctx(), 0);
    ASSERT_EQ(l->n_blocks, 3);
    struct {
        double a, c, x;
        bool keep_absent;
        bool missing;
        int32_t h[3];
        double v[3];
    } cases[] = {
        // Every block active.
        {2, 1, 6, false, false, {1, 1, 0}, {1, 6, 1}},
        // a = 3 is no level: both a-blocks absent; with the continuous block
        // in the row the indicator block points at level 0 (value 0) unless
        // kept absent, the continuous one always.
        {3, 2, 6, false, false, {0, 0, 1}, {0, 0, 1}},
        {3, 2, 6, true, false, {-1, 0, 1}, {0, 0, 1}},
        // A missing factor value: its first level column reads ".".
        {XT_MISS, 1, 6, false, true, {-1, 0, 0}, {0, 0, 0}},
        // A missing continuous member at the active level.
        {1, 1, XT_MISS, false, true, {0, 0, 0}, {1, XT_MISS, 0}},
    };
    for (const auto &t : cases) {
        put(a, 5, t.a), put(c, 5, t.c), put(x, 5, t.x);
        for (int fast = 0; fast < 2; ++fast) {
            int32_t h[3] = {-9, -9, -9};
            double v[3] = {-9, -9, -9};
            const bool miss = fast ? xaccum_fetch_levels(ctx(), 5, t.keep_absent, 3, l->block_first, l->block_cont, h, v)
                                   : fv_term_levels(ctx(), 5, t.keep_absent, 3, l->block_first, l->block_cont, h, v);
            EXPECT_EQ(miss, t.missing) << t.a << " " << t.x << " fast " << fast;
            const int upto = t.missing ? (t.a >= XT_MISS ? 1 : 2) : 3;
            for (int bb = 0; bb < upto; ++bb) {
                EXPECT_EQ(h[bb], t.h[bb]) << t.a << " " << t.x << " block " << bb << " fast " << fast;
                EXPECT_EQ(v[bb], t.v[bb]) << t.a << " " << t.x << " block " << bb << " fast " << fast;
            }
        }
    }
    // No continuous block in the row: an absent block keeps -1.
    fvcol_list *l2 = l;
    put(a, 5, 3), put(c, 5, 1), put(x, 5, 1);
    const int32_t first[2] = {l2->block_first[0], l2->block_first[2]}, cont[2] = {0, 0};
    int32_t h[2];
    double v[2];
    EXPECT_FALSE(fv_term_levels(ctx(), 5, false, 2, first, cont, h, v));
    EXPECT_EQ(h[0], -1);
    EXPECT_FALSE(xaccum_fetch_levels(ctx(), 5, false, 2, first, cont, h, v));
    EXPECT_EQ(h[0], -1);
    fvcol_list_free(l);
}

// ---- memory, notes, Break ----------------------------------------------------------------

size_t g_last_request = 0;
size_t g_limit = 0;
const mem_source *g_default = nullptr;
void *limited_heap(size_t n)
{
    g_last_request = n;
    return n > g_limit ? nullptr : g_default->heap_alloc(n);
}
void *limited_pages(size_t n)
{
    g_last_request = n;
    return n > g_limit ? nullptr : g_default->pages_alloc(n);
}

TEST_F(XaccumThreads, PlanSizesAreTakenIn64Bits)
{
    // 70,000 level columns: a packed triangle of 2,450,035,000 doubles,
    // bytes far past 2^32, refused rather than wrapped.
    fvcol_list *l = fvcol_list_alloc(4, true);
    ASSERT_NE(l, nullptr);
    l->n_blocks = 1;
    l->n_levels = 70000;
    l->block_levels[0] = 70000;
    l->n_dense = 3;
    xaccum_opts o{};
    o.constant = 1;
    const int64_t doubles = xaccum_plan_doubles(&o, l, 1);
    EXPECT_GT(doubles * 8, int64_t{1} << 32);
    EXPECT_GE(doubles, int64_t{70000} * 70001 / 2 + 70000 * 4);
    g_default = mem_default_source();
    g_limit = 1 << 20;
    const mem_source limited{limited_heap, g_default->heap_free, limited_pages, g_default->pages_free};
    mem_set_source(&limited);
    xaccum_plan *p = xaccum_plan_create(&o, l, 1);
    mem_set_source(nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_GE(g_last_request, static_cast<size_t>(doubles) * 8);
    // Counts whose product does not fit in 64 bits: no request at all.
    l->n_levels = l->block_levels[0] = 2147483647;
    l->n_dense = 2147483647;
    g_last_request = 0;
    EXPECT_EQ(xaccum_plan_doubles(&o, l, 1), -1);
    mem_set_source(&limited);
    EXPECT_EQ(xaccum_plan_create(&o, l, 1), nullptr);
    mem_set_source(nullptr);
    EXPECT_EQ(g_last_request, 0u);
    fvcol_list_free(l);
}

TEST_F(XaccumThreads, RefusedMemoryNotesAndBreak)
{
    const int x = add(ST_DOUBLE, "x"), g = add(ST_DOUBLE, "g"), w = add(ST_DOUBLE, "w");
    obs(3000);
    for (int64_t i = 1; i <= 3000; ++i) put(x, i, static_cast<double>(i % 17)), put(g, i, static_cast<double>(i % 600)), put(w, i, 0);
    put(w, 1, 1), put(w, 2, 3), put(w, 3, 4);
    // 600 levels make a level block of 1.4 MB: refused.
    ksettings.matsize = 700;
    ASSERT_EQ(prepare("x i.g"), 0);
    xaccum_opts o = opts_xx();
    std::vector<double> out;
    std::string shown;
    g_default = mem_default_source();
    g_limit = 1 << 20;
    const mem_source limited{limited_heap, g_default->heap_free, limited_pages, g_default->pages_free};
    mem_set_source(&limited);
    const int rc = accum(&o, &out, nullptr, nullptr, &shown);
    mem_set_source(nullptr);
    EXPECT_EQ(rc, 909);
    EXPECT_NE(shown.find("op. sys. refuses to provide memory"), std::string::npos) << shown;
    // The note of an analytic-weight total of 8 (observations 1..3 only).
    ASSERT_EQ(prepare("x [aw=w] if _n <= 3"), 0);
    o = opts_xx();
    o.quiet_sumw = 0;
    ASSERT_EQ(accum(&o, &out, nullptr, nullptr, &shown), 0);
    EXPECT_NE(shown.find("(sum of wgt is 8)"), std::string::npos) << shown;
    // Break: every entry stops with its code.
    for (int procs : {1, 4}) {
        ASSERT_EQ(prepare("x i.g"), 0);
        par_set_processors(procs);
        o = opts_xx();
        interp.break_flag = 1;
        EXPECT_EQ(accum(&o, &out), 1) << procs;
        interp.break_flag = 0;
        par_set_processors(1);
    }
}

}  // namespace

namespace {

// The two- and four-lane forms of the tile loops give the same bits; the
// general worker's one-pass dense sums and products are those of the two
// passes.
TEST_F(XaccumThreads, TileFormsAndOnePassAgreeBitForBit)
{
    xt_gen r;
    const int D = 11;
    std::vector<double> x(XACCUM_TILE * D), f(XACCUM_TILE * D);
    for (double &v : x) v = r() * 1e3 - 500;
    for (double &v : f) v = r() < 0.2 ? 0.0 : r() * 7 - 3;
    for (int nq : {1, 5, XACCUM_TILE}) {
        std::vector<double> a(D * (D + 1) / 2), b(a.size()), s1(D), c1(D), s2(D), c2(D);
        for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = r() * 1e-3;
        for (int rep = 0; rep < 3; ++rep) {
            xaccum_tile_rows(a.data(), 0, 4, 6, D, f.data(), x.data(), D, nq);
            xaccum_tile_rows_2(b.data(), 0, 4, 6, D, f.data(), x.data(), D, nq);
            xaccum_tile_sums(s1.data(), c1.data(), D, x.data(), D, nq);
            xaccum_tile_sums_2(s2.data(), c2.data(), D, x.data(), D, nq);
        }
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * 8), 0) << nq;
        EXPECT_EQ(std::memcmp(s1.data(), s2.data(), D * 8), 0) << nq;
        EXPECT_EQ(std::memcmp(c1.data(), c2.data(), D * 8), 0) << nq;
        // Rows 4 and 5 were not asked for.
        for (int j = 4; j < 6; ++j)
            for (int kk = 0; kk <= j; ++kk) EXPECT_LT(std::fabs(a[j * (j + 1) / 2 + kk]), 1e-3);
    }
    design();
    int64_t g = 0;
    const std::vector<double> one = run("x1-x12 i.f1 [fw=fw]", 1, false, 0, false, false, &g);
    // With vxvarpar below the dense count the sums and products take two
    // passes (split by rows, here serial).
    setv.vxvarpar = 1;
    const std::vector<double> two = run("x1-x12 i.f1 [fw=fw]", 1, false, 0, false, false, &g);
    for (size_t r = 0; r < 16; ++r)
        for (size_t c = 0; c < 16; ++c)
            EXPECT_EQ(std::memcmp(&one[r * ksettings.matsize + c], &two[r * ksettings.matsize + c], 8), 0)
                << "(" << r << "," << c << ")";
}

// The triangle of rows 1..k (the raw cross products' shape) through every
// form the processor can take, against the two-lane form: multipliers given
// and the tile's own columns as multipliers, triangles that fit in the
// registers and larger ones, part and whole tiles, a stride wider than the
// row, zeros, negative zeros and subnormal values among the columns. Rows
// past k stay as they were.
TEST(XaccumTile, TrianglesOfEveryFormAgreeBitForBit)
{
    xt_gen r;
    for (int k = 1; k <= 14; ++k)
        for (int nq : {1, 3, XACCUM_TILE})
            for (int pad : {0, 2}) {
                const int64_t stride = k + 1 + pad;
                std::vector<double> x(static_cast<size_t>(XACCUM_TILE * stride)),
                    f(static_cast<size_t>(XACCUM_TILE * (k + 1))), fx(f.size()), scratch(f.size());
                for (int q = 0; q < XACCUM_TILE; ++q)
                    for (int c = 0; c <= k + pad; ++c) {
                        const double u = r();
                        double v = u < 0.1 ? 0.0 : u < 0.15 ? -0.0 : u < 0.2 ? 0x1p-1060 * (c + 1) : r() * 1e3 - 500;
                        if (c == 0) v = 1.0;
                        x[static_cast<size_t>(q * stride + c)] = v;
                    }
                for (int j = 0; j <= k; ++j)
                    for (int q = 0; q < XACCUM_TILE; ++q) {
                        f[static_cast<size_t>(j * XACCUM_TILE + q)] = r() < 0.2 ? 0.0 : r() * 7 - 3;
                        fx[static_cast<size_t>(j * XACCUM_TILE + q)] = x[static_cast<size_t>(q * stride + j)];
                    }
                const size_t n = static_cast<size_t>((k + 2) * (k + 3) / 2);  // one row more than asked for
                std::vector<double> start(n);
                for (double &v : start) v = r() * 1e-3;
                std::vector<double> a = start, b = start, c = start, d = start;
                for (int rep = 0; rep < 2; ++rep) {
                    xaccum_tile_rows(a.data(), 1, k + 1, 0, 0, f.data(), x.data(), stride, nq);
                    xaccum_tile_rows_2(b.data(), 1, k + 1, 0, 0, f.data(), x.data(), stride, nq);
                    EXPECT_TRUE(xaccum_tile_self(c.data(), k, x.data(), stride, nq, scratch.data()));
                    xaccum_tile_rows_2(d.data(), 1, k + 1, 0, 0, fx.data(), x.data(), stride, nq);
                }
                const std::string at = "k " + std::to_string(k) + " nq " + std::to_string(nq) + " pad " +
                                       std::to_string(pad);
                EXPECT_EQ(std::memcmp(a.data(), b.data(), n * 8), 0) << at;
                EXPECT_EQ(std::memcmp(c.data(), d.data(), n * 8), 0) << at;
                // Row 0 and row k + 1 were not asked for.
                const size_t last = static_cast<size_t>((k + 1) * (k + 2) / 2);
                for (size_t i : {size_t{0}, last, n - 1}) {
                    EXPECT_EQ(a[i], start[i]) << at << " entry " << i;
                    EXPECT_EQ(c[i], start[i]) << at << " entry " << i;
                }
            }
}

// A tile of the own-column form holding a value that is not finite, at the
// first or last column of the first or last observation or in the middle,
// is refused with the block untouched (the caller then adds it one
// observation at a time).
TEST(XaccumTile, OwnColumnTileWithANonFiniteValueLeavesTheBlock)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct where {
        int q, c;
    };
    xt_gen r;
    for (int k : {1, 4, 11, 13})
        for (double bad : {inf, -inf, nan})
            for (where w : {where{0, 1}, where{XACCUM_TILE - 1, k}, where{3, (k + 1) / 2}, where{5, 0}}) {
                const int64_t stride = k + 1;
                std::vector<double> x(static_cast<size_t>(XACCUM_TILE * stride)),
                    scratch(static_cast<size_t>(XACCUM_TILE * (k + 1)));
                for (int q = 0; q < XACCUM_TILE; ++q)
                    for (int c = 0; c <= k; ++c) x[static_cast<size_t>(q * stride + c)] = c == 0 ? 1.0 : r() - 0.5;
                x[static_cast<size_t>(w.q * stride + w.c)] = bad;
                const size_t n = static_cast<size_t>((k + 1) * (k + 2) / 2);
                std::vector<double> start(n);
                for (double &v : start) v = r();
                std::vector<double> a = start;
                EXPECT_FALSE(xaccum_tile_self(a.data(), k, x.data(), stride, XACCUM_TILE, scratch.data()))
                    << "k " << k << " q " << w.q << " c " << w.c << " value " << bad;
                EXPECT_EQ(std::memcmp(a.data(), start.data(), n * 8), 0) << "k " << k << " q " << w.q << " c " << w.c;
            }
}

}  // namespace
