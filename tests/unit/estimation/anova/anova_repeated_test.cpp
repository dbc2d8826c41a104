// Repeated-measures pieces: contrast rows of one variable and of a subset,
// the sandwich M S M', the epsilons and their missing cases, the pooled
// within-group covariance with its weight check, the term-set tests, the
// term df with the sweep refused memory, the stored error-term offset and
// the driver's refusal of the repeated-variable count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_repeated.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using model_ptr = std::unique_ptr<anova_model, void (*)(anova_model *)>;
constexpr double MISS = 0x1p1023;

int allowed = 0;
// The default source's own routines behind a counter, so that blocks
// outlive the switch back.
void *counted_heap(size_t n) { return allowed-- > 0 ? mem_default_source()->heap_alloc(n) : nullptr; }
void *counted_pages(size_t n) { return allowed-- > 0 ? mem_default_source()->pages_alloc(n) : nullptr; }
void real_free(void *p) { mem_default_source()->heap_free(p); }
void real_free_pages(void *p, size_t n) { mem_default_source()->pages_free(p, n); }

class AnovaRepeated : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(k);
        est = est_globals{};
        matst.matrix_class = MAT_CLASS_EST;
        ksettings.matsize = 400;
        interp.break_flag = 0;
    }
    static int32_t term(anova_model *m, std::vector<int32_t> vars)
    {
        std::vector<uint8_t> ops(vars.size(), 1), kinds(vars.size(), 0);
        ops.back() = 0;
        EXPECT_EQ(anova_add_term(m, (int)vars.size(), vars.data(), ops.data(), kinds.data(), false), 0);
        return anova_term_at(m, m->nterms - 1);
    }
};

TEST_F(AnovaRepeated, ContrastRowsOfOneVariableAndOfASubset)
{
    const double x3[3] = {1, 2, 3};
    double rows[9];
    ASSERT_EQ(anova_rep_contrasts(x3, 1, 3, rows), 2);
    const double r2 = std::sqrt(2.0), r6 = std::sqrt(6.0);
    const double want[6] = {1 / r2, -1 / r2, 0, 1 / r6, 1 / r6, -2 / r6};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(rows[i], want[i], 1e-15) << i;
    // Unnormalised: row m - 1 is m ones, then -m.
    double raw[9];
    ASSERT_EQ(anova_rep_var_contrasts(x3, 3, raw, 2), 2);
    EXPECT_EQ(raw[3], 1);
    EXPECT_EQ(raw[4], 1);
    EXPECT_EQ(raw[5], -2);
    // a (2) x b (3) over the patterns a1b1 a1b2 a1b3 a2b1 a2b2 a2b3.
    const double a[6] = {1, 1, 1, 2, 2, 2}, b[6] = {1, 2, 3, 1, 2, 3};
    double ab[12];
    std::copy(a, a + 6, ab);
    std::copy(b, b + 6, ab + 6);
    double M[36];
    ASSERT_EQ(anova_rep_contrasts(a, 1, 6, M), 1);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(M[i], (i < 3 ? 1 : -1) / r6, 1e-15) << i;
    ASSERT_EQ(anova_rep_contrasts(b, 1, 6, M), 2);
    EXPECT_NEAR(M[0], M[3], 1e-15);   // b's rows repeat over a
    ASSERT_EQ(anova_rep_contrasts(ab, 2, 6, M), 2);
    // Each row is a's row times one of b's, normalised.
    const double p0[6] = {1, -1, 0, -1, 1, 0}, p1[6] = {1, 1, -2, -1, -1, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(M[i], p0[i] / 2, 1e-15) << i;
        EXPECT_NEAR(M[6 + i], p1[i] / std::sqrt(12.0), 1e-15) << i;
    }
}

TEST_F(AnovaRepeated, SandwichIsMSMTransposed)
{
    const double M[6] = {1, -1, 0, 0.5, 0.5, -1};
    const double S[9] = {4, 1, 2, 1, 3, 0.5, 2, 0.5, 5};
    double A[4];
    anova_rep_sandwich(M, 2, 3, S, 3, A);
    for (int j = 0; j < 2; ++j)
        for (int q = 0; q < 2; ++q) {
            double want = 0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) want += M[j * 3 + l] * S[l * 3 + k] * M[q * 3 + k];
            EXPECT_NEAR(A[j * 2 + q], want, 1e-14) << j << q;
        }
}

TEST_F(AnovaRepeated, EpsilonsAndTheirMissingCases)
{
    struct row {
        const char *what;
        std::vector<double> A;
        int R;
        double box, n_bse, df_bse, gg, hf;
    } rows[] = {
        // A sphere: gg 1, hf (5*2 - 2) / (2 * (4 - 2)) = 2, posted as computed.
        {"sphere", {3, 0, 0, 3}, 2, 0.5, 5, 4, 1, 2},
        // tr 3, tr A^2 5: gg 9/10; hf (5*2*0.9 - 2) / (2 * (4 - 1.8)).
        {"general", {2, 0, 0, 1}, 2, 0.5, 5, 4, 0.9, 7.0 / 4.4},
        // df_bse = R gg: no Huynh-Feldt value.
        {"zero denominator", {5}, 1, 1, 2, 1, 1, MISS},
        // A = 0: no Greenhouse-Geisser value.
        {"no variation", {0, 0, 0, 0}, 2, 0.5, 5, 4, MISS, MISS},
        // gg below box: both missing.
        {"below box", {1, 0, 0, 0}, 2, 0.6, 5, 4, MISS, MISS},
        // hf at or below 0.
        {"hf negative", {1, 0, 0, 0}, 2, 0.5, 1, 4, 0.5, MISS},
        {"no rows", {}, 0, MISS, 5, 4, MISS, MISS},
    };
    for (const row &r : rows) {
        double gg = -1, hf = -1;
        anova_rep_epsilons(r.A.data(), r.R, r.box, r.n_bse, r.df_bse, &gg, &hf);
        EXPECT_NEAR(gg, r.gg, 1e-14 * std::fabs(r.gg)) << r.what;
        EXPECT_NEAR(hf, r.hf, 1e-14 * std::fabs(r.hf)) << r.what;
    }
}

TEST_F(AnovaRepeated, PooledCovarianceOverGroupsAndWeights)
{
    // Two groups of two complete subjects of F = 2, then an incomplete one.
    const int32_t g[9] = {1, 1, 1, 1, 2, 2, 2, 2, 2};
    const int32_t s[9] = {1, 1, 2, 2, 3, 3, 4, 4, 5};
    const double y[9] = {1, 2, 3, 5, 10, 10, 12, 16, 99};
    std::vector<double> w(9, 1.0);
    double S[4];
    ASSERT_EQ(anova_rep_pooled(g, s, w.data(), y, 9, 2, S, 2), 1);
    // Centred cross products: group 1 (+-1, +-1.5), group 2 (+-1, +-3);
    // divisor 4 - 2.
    EXPECT_DOUBLE_EQ(S[0], (1 + 1 + 1 + 1) / 2.0);
    EXPECT_DOUBLE_EQ(S[1], (1.5 + 1.5 + 3 + 3) / 2.0);
    EXPECT_DOUBLE_EQ(S[2], S[1]);
    EXPECT_DOUBLE_EQ(S[3], (2.25 + 2.25 + 9 + 9) / 2.0);
    // fweight 3 on subject 2 equals three copies of it.
    w[2] = w[3] = 3;
    double S3[4];
    ASSERT_EQ(anova_rep_pooled(g, s, w.data(), y, 9, 2, S3, 2), 1);
    std::vector<double> w2(12, 1.0);
    double S4[4];
    const int32_t g3[12] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    const int32_t s3[12] = {1, 1, 2, 2, 6, 6, 7, 7, 3, 3, 4, 4};
    const double y3[12] = {1, 2, 3, 5, 3, 5, 3, 5, 10, 10, 12, 16};
    ASSERT_EQ(anova_rep_pooled(g3, s3, w2.data(), y3, 12, 2, S4, 2), 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(S3[i], S4[i], 1e-13) << i;
    // A weight that changes inside a subject, complete or not: 407.
    for (int at : {1, 8}) {
        std::vector<double> wb(10, 1.0);
        const int32_t gb[10] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
        const int32_t sb[10] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
        const double yb[10] = {1, 2, 3, 5, 10, 10, 12, 16, 1, 2};
        wb[(size_t)at] = 2;
        // F = 3: the complete-looking subjects are cut short, and with the
        // change at 8 the incomplete last subject holds it.
        double S9[9];
        err_capture cap;
        EXPECT_EQ(anova_rep_pooled(gb, sb, wb.data(), yb, at == 8 ? 10 : 9, 3, S9, 3), -407) << at;
    }
    // No complete subject: flag 0 and zeros.
    const int32_t gi[2] = {1, 1}, si[2] = {1, 2};
    const double yi[2] = {4, 5}, wi[2] = {1, 1};
    ASSERT_EQ(anova_rep_pooled(gi, si, wi, yi, 2, 2, S, 2), 0);
    for (double v : S) EXPECT_EQ(v, 0.0);
}

TEST_F(AnovaRepeated, TermContainsAndWithin)
{
    model_ptr m(anova_model_new(nullptr), anova_model_free);
    // subject (1), a (2), b (3), a#b, subject#a.
    const int32_t ts = term(m.get(), {1}), ta = term(m.get(), {2}), tb = term(m.get(), {3});
    const int32_t tab = term(m.get(), {2, 3}), tsa = term(m.get(), {1, 2});
    const int32_t A[1] = {2}, B[1] = {3}, AB[2] = {2, 3}, none[1] = {0};
    struct row {
        int32_t t;
        const int32_t *req;
        int nreq;
        const int32_t *ex;
        int nex;
        int contains, within;
    } rows[] = {
        {ts, A, 1, B, 1, 0, 0}, {ta, A, 1, B, 1, 1, 1}, {tb, A, 1, B, 1, 0, 0}, {tab, A, 1, B, 1, 0, 0},
        {tsa, A, 1, B, 1, 1, 0}, {tab, AB, 2, none, 0, 1, 1}, {ta, AB, 2, none, 0, 0, 1}, {ts, none, 0, none, 0, 1, 0},
    };
    for (const row &r : rows) {
        EXPECT_EQ(anova_term_contains(m.get(), r.t, r.req, r.nreq, r.ex, r.nex), r.contains) << r.t;
        EXPECT_EQ(anova_term_within(m.get(), r.t, r.req, r.nreq), r.within) << r.t;
    }
    // A variable outside the model is in no term.
    const int32_t nine[1] = {9};
    EXPECT_EQ(anova_term_contains(m.get(), ta, nine, 1, none, 0), 0);
}

TEST_F(AnovaRepeated, TermDfPassesTheSweepsRefusal)
{
    model_ptr m(anova_model_new(nullptr), anova_model_free);
    term(m.get(), {1});
    const float l1 = 1, l2 = 2;
    ASSERT_GT(anova_add_cell(m.get(), anova_term_at(m.get(), 0), &l1), 0);
    ASSERT_GT(anova_add_cell(m.get(), anova_term_at(m.get(), 0), &l2), 0);
    const std::vector<double> H = {0, 0, 0, -1, 1, 0, 1, 0, 1};
    const std::vector<double> V = {0, 0, 0, 0, 1, -0.5, 0, -0.5, 0.5};
    const std::vector<double> b = {0, 4, 2};
    mat_store("H", MAT_FULL, H.data(), 3, 0, 2, 0, 2);
    mat_store("VCE", MAT_FULL, V.data(), 3, 0, 2, 0, 2);
    mat_store("_b", MAT_FULL, b.data(), 3, 0, 0, 0, 2);
    int32_t df = -7;
    ASSERT_EQ(anova_term_df(m.get(), anova_term_at(m.get(), 0), &df), 0);
    EXPECT_EQ(df, 1);
    // Let the first k requests for memory through and refuse the rest: for
    // every k the result is the right df or a failure code with df
    // untouched, and some k reaches the sweep, whose 909 comes back.
    bool saw_909 = false;
    for (int k = 0; k < 200; ++k) {
        allowed = k;
        const mem_source counting{counted_heap, real_free, counted_pages, real_free_pages};
        const mem_source *old = mem_set_source(&counting);
        int rc;
        df = -7;
        {
            err_capture cap;
            rc = anova_term_df(m.get(), anova_term_at(m.get(), 0), &df);
        }
        mem_set_source(old);
        if (rc == 0) {
            EXPECT_EQ(df, 1) << k;
            break;
        }
        EXPECT_EQ(df, -7) << k;
        saw_909 = saw_909 || rc == 909;
    }
    EXPECT_TRUE(saw_909);
}

TEST_F(AnovaRepeated, StoredErrorTermOffset)
{
    model_ptr m(anova_model_new(nullptr), anova_model_free);
    const int32_t t0 = term(m.get(), {1}), t1 = term(m.get(), {2});
    const float l1 = 1, l2 = 2;
    for (int32_t k : {0, 1})
        for (const float *l : {&l1, &l2}) ASSERT_GT(anova_add_cell(m.get(), anova_term_at(m.get(), k), l), 0);
    const int32_t r1 = anova_term_at(m.get(), 1);
    EXPECT_EQ(anova_rep_stored_term(m.get(), t0), t0);
    EXPECT_EQ(anova_rep_stored_term(m.get(), r1), r1);
    (void)t1;
    // Inside a record, past the area, or the end word: none.
    for (int32_t off : {3, r1 + 2, 1 << 30, anova_used_bytes(m.get()) - 4})
        EXPECT_EQ(anova_rep_stored_term(m.get(), off), -1) << off;
    // Older layout: one variable, two cells is (2 - 1) * 8 + 26 = 34 bytes,
    // the offset of the second record there.
    EXPECT_EQ(anova_rep_stored_term(m.get(), -34), r1);
    EXPECT_EQ(anova_rep_stored_term(m.get(), -35), -1);
}

TEST_F(AnovaRepeated, DriverRefusesTheCountOfRepeatedVariables)
{
    model_ptr m(anova_model_new(nullptr), anova_model_free);
    anova_repeated_opts o;
    o.n = 0;
    EXPECT_EQ(anova_repeated(m.get(), &o, &syntax_global), 9126);
    o.n = 5;
    EXPECT_EQ(anova_repeated(m.get(), &o, &syntax_global), 9128);
}

}  // namespace
