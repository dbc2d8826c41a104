// The contrast engine on records made by hand: the rows each coding
// contributes and the level it marks, the slot and stripe lookups of the
// margin rows (173), user contrasts of an interaction run (503 texts), the
// Kronecker matrix of two reference codings and its grouping, the
// excluded cells, and the refusals of the comparison matrices (322, 908).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/builtins/contrast/contrast_engine.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/stripe_test_util.h"

namespace {

// A factor record named after its variable with n levels 1..n, the base at
// level value base (-1 none) and the coding.
struct factor {
    fv_fvar *f = nullptr;
    std::vector<int32_t> levels;
    std::vector<uint8_t> cflags, kflags;
    std::vector<double> freq;
    factor(const char *name, int n, int32_t base, int32_t coding)
        : levels(static_cast<size_t>(n)), cflags(static_cast<size_t>(n), 0), kflags(static_cast<size_t>(n), 0),
          freq(static_cast<size_t>(n), 1.0)
    {
        f = static_cast<fv_fvar *>(nobj_alloc(name, FVK_FVAR, 0, sizeof(fv_fvar)));
        *f = fv_fvar{};
        for (int i = 0; i < n; ++i) levels[static_cast<size_t>(i)] = i + 1;
        f->levels = levels.data();
        f->omitted = cflags.data();
        f->ignore = kflags.data();
        f->freq = freq.data();
        f->nlevels = n;
        f->base_level = base;
        f->coding = coding;
        f->first_consecutive = -1;   // levels searched by value
    }
    ~factor() { nobj_free(f); }
};

std::vector<double> values(KavuValue *v)
{
    std::vector<double> out(kv_real(v), kv_real(v) + v->rows * v->cols);
    return out;
}

}  // namespace

TEST(ContrastEngine, RowsPerCodingAndMarkedLevel)
{
    struct row {
        int32_t coding;
        int rows;
        int marked;   // level index flagged by the mark, -1 none
    } table[] = {
        {FVC_default, 3, 0}, {FVC_r, 3, 0}, {FVC_a, 3, 3}, {FVC_h, 3, 3}, {FVC_p, 3, 3}, {FVC_qw, 3, 3},
        {FVC_ar, 3, 0},      {FVC_j, 3, 0}, {FVC_jw, 3, 0}, {FVC_g, 4, -1}, {FVC_gw, 4, -1}, {FVC_user, 4, -1},
    };
    for (const row &r : table) {
        factor a("a", 4, 1, r.coding);
        EXPECT_EQ(contrast_op_nrows(a.f, true, false), r.rows) << r.coding;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(a.cflags[static_cast<size_t>(i)], i == r.marked ? 1 : 0) << r.coding;
    }
    // Without the mark nothing changes; no_contrast counts the levels that
    // condition; a base that no level holds is no base.
    factor b("b", 4, 7, FVC_r);
    b.kflags[1] = 1;
    EXPECT_EQ(contrast_op_nrows(b.f, false, false), 4);
    EXPECT_EQ(contrast_op_nrows(b.f, true, true), 3);
    for (uint8_t c : b.cflags) EXPECT_EQ(c, 0);
}

TEST(ContrastEngine, MarginRowsLookups)
{
    ms_stripe *ms = test_stripe("CE", 11, {"1b.g", "2.g", "3.g", "1b.k", "2.k", "x", "_cons"});
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(contrast_slot_count(ms), 2);
    std::vector<balance_rec> slots(2);
    std::vector<double> rows(3 * 7);
    {
        err_capture cap;
        // One slot for two factor terms.
        EXPECT_EQ(contrast_at_slots(ms, slots.data(), 1), 173);
        // A factor the stripe does not hold.
        factor h("h", 3, 1, FVC_default);
        EXPECT_EQ(contrast_factor_rows(h.f, ms, 0, 7, false, false, false, rows.data(), slots.data(), 2, false), 173);
    }
    // g at each level: its own indicator, k averaged, x zeroed, _cons kept.
    factor g("g", 3, 1, FVC_default);
    ASSERT_EQ(contrast_factor_rows(g.f, ms, 0, 7, false, false, false, rows.data(), slots.data(), 2, false), 0);
    const std::vector<double> want = {1, 0, 0, .5, .5, 0, 1, 0, 1, 0, .5, .5, 0, 1, 0, 0, 1, .5, .5, 0, 1};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(rows[i], want[i]) << i;
    // Columns outside the range are zero; a level flagged out of the
    // conditioning gets no row with skip_excluded.
    g.kflags[1] = 1;
    std::fill(rows.begin(), rows.end(), -1.0);
    ASSERT_EQ(contrast_factor_rows(g.f, ms, 0, 3, false, false, false, rows.data(), slots.data(), 2, true), 0);
    const std::vector<double> want2 = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < want2.size(); ++i) EXPECT_DOUBLE_EQ(rows[i], want2[i]) << i;
    EXPECT_EQ(rows[14], -1.0);
    ms_drop("CE", 11, 0);
}

TEST(ContrastEngine, InteractionMatricesAndUserRuns)
{
    factor a("a", 3, 1, FVC_r), b("b", 2, 1, FVC_r);
    fv_iterm it{};
    it.fvar[0] = a.f;
    it.fvar[1] = b.f;
    it.nfactor = 2;
    std::vector<int32_t> lv(6 * FV_PARTS_MAX, 0), li(6 * FV_PARTS_MAX, 0);
    std::vector<uint8_t> omit(6, 0);
    std::vector<double> w(6, 1.0);
    for (int c = 0; c < 6; ++c) {
        li[static_cast<size_t>(c) * FV_PARTS_MAX] = c / 2;
        li[static_cast<size_t>(c) * FV_PARTS_MAX + 1] = c % 2;
        lv[static_cast<size_t>(c) * FV_PARTS_MAX] = c / 2 + 1;
        lv[static_cast<size_t>(c) * FV_PARTS_MAX + 1] = c % 2 + 1;
    }
    it.levels = lv.data();
    it.level_index = li.data();
    it.omit = omit.data();
    it.row_freq = w.data();
    it.nrows = 6;
    KavuValue *work[FV_PARTS_MAX] = {};
    KavuValue *m = nullptr;
    ASSERT_EQ(contrast_interaction_matrix(&it, true, &m, work), 0);
    for (KavuValue *&v : work)
        if (v) kv_free_value(v), v = nullptr;
    // (-1 1 0) and (-1 0 1) with (-1 1): their Kronecker product.
    ASSERT_EQ(m->rows, 2);
    ASSERT_EQ(m->cols, 6);
    const std::vector<double> kron = {1, -1, -1, 1, 0, 0, 1, -1, 0, 0, -1, 1};
    EXPECT_EQ(values(m), kron);
    kv_free_value(m);
    // The cells at either base are excluded once the bases are marked.
    contrast_op_nrows(a.f, true, false);
    contrast_op_nrows(b.f, true, false);
    fv_iterm *list_it[1] = {&it};
    fvlist fv{};
    fv.iterms = list_it;
    fv.n_iterms = 1;
    contrast_mark_excluded_cells(&fv);
    EXPECT_EQ(std::vector<uint8_t>(omit.begin(), omit.end()), (std::vector<uint8_t>{1, 1, 1, 0, 1, 0}));

    // A user run over both factors: 6 cells, vectors packed as count, values.
    std::vector<double> packed = {3, 1, -1, 0, 2, 1, 1};
    it.ucw[0] = 2;
    it.ucn[0] = 2;
    it.ucd[0] = packed.data();
    ASSERT_EQ(contrast_user_interaction_matrix(&m, &it, 0), 0);
    EXPECT_EQ(values(m), (std::vector<double>{1, -1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
    kv_free_value(m);
    err_capture cap;
    std::vector<double> too_long = {7, 1, 2, 3, 4, 5, 6, 7};
    it.ucn[0] = 1;
    it.ucd[0] = too_long.data();
    EXPECT_EQ(contrast_user_interaction_matrix(&m, &it, 0), 503);
    it.ucn[0] = 7;
    EXPECT_EQ(contrast_user_interaction_matrix(&m, &it, 0), 503);
    EXPECT_EQ(cap.text(), "too many contrast elements supplied to interaction\n"
                          "too many user defined contrasts on interaction\n");
}

TEST(ContrastEngine, ComparisonRefusals)
{
    ms_stripe *ms = test_stripe("CE", 11, {"1b.g", "2.g", "3.g", "4.g", "5.g", "6.g", "_cons"});
    ASSERT_NE(ms, nullptr);
    fv_term term{FVT_FACTOR, 0, nullptr};
    fv_term *terms[1] = {&term};
    uint8_t slash[1] = {0};
    fvlist fv{};
    fv.terms = terms;
    fv.slash = slash;
    fv.n_terms = 1;
    KavuValue *mats = kv_new_matrix(KV_REAL, 0, 0), *names = kv_new_matrix(KV_REAL, 0, 0);
    ASSERT_TRUE(mats && names);
    const int32_t saved = ksettings.matsize;
    {
        factor one("g", 1, 1, FVC_default);
        term.record = one.f;
        err_capture cap;
        EXPECT_EQ(contrast_pairwise_build_all(ms, 0, 1, &fv, false, mats, names), 322);
        EXPECT_EQ(cap.text(), "invalid pairwise comparison;\nterm with only one level not allowed\n");
    }
    factor g("g", 6, 1, FVC_default);
    term.record = g.f;
    ksettings.matsize = 14;
    {
        err_capture cap;
        EXPECT_EQ(contrast_pairwise_build_all(ms, 0, 1, &fv, false, mats, names), 908);
    }
    // Against the base: 5 rows fit.
    EXPECT_EQ(contrast_pairwise_build_all(ms, 0, 1, &fv, true, mats, names), 0);
    EXPECT_EQ(static_cast<KavuValue **>(mats->data)[0]->rows, 5);
    ksettings.matsize = 15;
    EXPECT_EQ(contrast_pairwise_build_all(ms, 0, 1, &fv, false, mats, names), 0);
    EXPECT_EQ(static_cast<KavuValue **>(mats->data)[0]->rows, 15);
    EXPECT_EQ(names->rows, 15);
    ksettings.matsize = saved;
    contrast_value_shape(mats, KV_REAL, 0, 0);
    kv_free_value(mats);
    kv_free_value(names);
    ms_drop("CE", 11, 0);
}
