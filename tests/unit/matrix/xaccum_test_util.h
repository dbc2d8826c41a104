// Set-up of the cross-product engine tests: a dataset with dense, float,
// integer, factor, group and weight variables filled from a fixed
// generator, a varlist parsed and expanded over its sample as the
// accumulation commands do, and the reference sums of every entry taken by
// a naive loop in long double over the design-column values. The dataset
// part alone (XaccumDataset) serves the tests of the plain kernels too.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

constexpr double XT_MISS = 0x1p1023;
using ld = long double;

// The dataset and settings of the cross-product tests: an empty dataset
// started and mirrored, the parallel thresholds, vxvarpar and matsize (set
// to the fixture's) saved and restored, one processor, the factor-variable
// list and the sample cleared at the end, and helpers to add variables and
// observations and to put and read cells.
class XaccumDataset : public ::testing::Test {
public:
    explicit XaccumDataset(int32_t matsize) : test_matsize(matsize) {}

    dsa_store *s = nullptr;
    uint32_t K0 = 0;
    parallel_thresholds saved_thresholds;
    int32_t saved_vxvarpar = 0, saved_matsize = 0;
    const int32_t test_matsize;

    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        saved_thresholds = par_thresholds;
        saved_vxvarpar = setv.vxvarpar;
        saved_matsize = ksettings.matsize;
        ksettings.matsize = test_matsize;
        par_set_processors(1);
        touse = touse_state{};
        ret_clear();
    }
    void TearDown() override
    {
        fvlist_reset_slot(&syntax_global, 0);
        par_set_processors(1);
        par_thresholds = saved_thresholds;
        setv.vxvarpar = saved_vxvarpar;
        ksettings.matsize = saved_matsize;
        interp.break_flag = 0;
        touse = touse_state{};
        dataset_clear(1);
        dsa_destroy(s);
    }
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        dsa_mirror_load(s);
        K0 = s->K;
        return static_cast<int>(s->K);
    }
    void obs(int64_t n)
    {
        ASSERT_EQ(dsa_add_obs(s, n, 1), 0);
        dsa_mirror_load(s);
    }
    void put(int v, int64_t i, double x) { dsa_put_number(s, v, static_cast<uint64_t>(i), s->typ[v - 1], x); }
    double get(int v, int64_t i) const
    {
        return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(i)));
    }
};

class XaccumTest : public XaccumDataset {
public:
    XaccumTest() : XaccumDataset(120) {}

    std::string line, msg, exp_text;

    int64_t nobs() const { return static_cast<int64_t>(dsa_sys.mirror.N); }
    void put_str(int v, int64_t i, const std::string &text)
    {
        char *cell = dsa_cell_at(s, v, static_cast<uint64_t>(i));
        std::memset(cell, 0, s->typ[v - 1]);
        std::memcpy(cell, text.data(), std::min<size_t>(text.size(), s->typ[v - 1]));
    }
    syntax_ctx *ctx() { return &syntax_global; }

    // The temporaries of the last accumulation go, and its list.
    void drop_temps()
    {
        fvlist_reset_slot(&syntax_global, 0);
        dsa_drop_vars_after(s, K0, 0);
        dsa_mirror_load(s);
        touse = touse_state{};
    }
    // Parses a varlist (with if, in and weights), marks its sample in mode
    // 3 (var_s the absorbed variable) and expands its design columns, as
    // the accumulation commands do; exp, when given, is compiled as the
    // context's expression (that of the ml sums).
    int prepare(const std::string &text, int absorb = 0, const char *exp = nullptr)
    {
        drop_temps();
        syntax_ctx *sc = ctx();
        EXPECT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        sc->varlist_setting = SYNTAX_ALLOWED;
        sc->varlist_existing = 1;
        sc->fv_setting = 1;
        sc->tsops_setting = SYNTAX_ALLOWED;
        sc->weight_setting = SYNTAX_ALLOWED;
        sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
        sc->exp_setting = SYNTAX_NOT_ALLOWED;
        line = text;
        parse_ctx pc{};
        parse_ctx_point(&pc, line.data());
        err_capture cap;
        int rc = syntax_parse(&pc, sc);
        if (rc == 0 && sc->fvlist) rc = syn_vars_from_fvlist(sc, sc->fvlist);
        if (rc == 0) rc = touse_mark(sc, 0, 3, 0, absorb, 0);
        if (rc == 0) rc = syn_fv_expand(sc, touse.touse_var, touse.touse_weight_var, absorb != 0);
        if (rc == 0 && exp) {
            exp_text = exp;
            parse_ctx ec{};
            parse_ctx_point(&ec, exp_text.data());
            rc = expr_compile(&ec, sc->exp_expr, 0, 0, 0, nullptr, 0);
            sc->has_weight = 1;
        }
        msg = cap.text();
        return rc;
    }
    int ncols() { return ctx()->virtual_columns && ctx()->fvlist ? ctx()->fvlist->n_ivars : ctx()->var_count; }

    // The options of the general worker for the prepared context.
    xaccum_opts opts_xx(bool dev = false, int absorb = 0)
    {
        xaccum_opts o{};
        o.fv_getter = 1;
        o.first_col_mode = 1;
        o.constant = 1;
        o.deviations = dev;
        o.absorb_var = absorb;
        o.marker_var = touse.touse_outcome_var;
        o.quiet_sumw = 1;
        if (ctx()->has_weight) {
            o.wgt_kind = ctx()->weight_kind;
            o.wgt_var = touse.touse_weight_var;
        }
        return o;
    }
    int accum(xaccum_opts *o, std::vector<double> *out, std::vector<float> *mins = nullptr,
              std::vector<float> *maxs = nullptr, std::string *shown = nullptr)
    {
        const size_t ms = static_cast<size_t>(ksettings.matsize);
        out->assign(ms * ms, -7.0);
        std::vector<float> lo(ms, 0), hi(ms, 0);
        err_capture cap;
        const int rc = syn_accum_xx(ctx(), o, out->data(), mins ? lo.data() : nullptr, maxs ? hi.data() : nullptr);
        if (shown) *shown = cap.text();
        if (mins) *mins = lo;
        if (maxs) *maxs = hi;
        return rc;
    }
    double at(const std::vector<double> &m, int r, int c) const
    {
        return m[static_cast<size_t>(r) * static_cast<size_t>(ksettings.matsize) + static_cast<size_t>(c)];
    }

    // ---- the reference ------------------------------------------------------------------

    // The sample as the marker left it: observations and their design rows
    // (syn_value: omitted columns read 0), the weights and group keys.
    struct rows {
        std::vector<int64_t> obs;
        std::vector<std::vector<ld>> x;
        std::vector<ld> w;
        std::vector<std::string> key;
    };
    rows sample_rows(int wvar, int keyvar)
    {
        rows r;
        const int n = ncols();
        const int marker = touse.touse_var;
        for (int64_t i = 1; i <= nobs(); ++i) {
            if (get(marker, i) == 0) continue;
            r.obs.push_back(i);
            std::vector<ld> x(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] = syn_value(ctx(), j, i);
            r.x.push_back(x);
            r.w.push_back(wvar ? get(wvar, i) : 1.0L);
            if (keyvar) {
                const storage_type t = s->typ[keyvar - 1];
                if (t >= 1 && t <= ST_STR_MAX) {
                    const char *p = dsa_cell_at(s, keyvar, static_cast<uint64_t>(i));
                    r.key.emplace_back(p, strnlen(p, t));
                } else {
                    r.key.push_back(std::to_string(get(keyvar, i)));
                }
            }
        }
        return r;
    }

    // Weighted means of the columns over a set of rows.
    static std::vector<ld> means_of(const rows &r, const std::vector<size_t> &which, const std::vector<ld> &w)
    {
        const size_t n = r.x.empty() ? 0 : r.x[0].size();
        std::vector<ld> m(n, 0);
        ld W = 0;
        for (size_t i : which) {
            W += w[i];
            for (size_t j = 0; j < n; ++j) m[j] += w[i] * r.x[i][j];
        }
        for (ld &v : m) v = W != 0 ? v / W : 0;
        return m;
    }
    // The runs of equal keys, in sample order.
    static std::vector<std::vector<size_t>> runs_of(const rows &r)
    {
        std::vector<std::vector<size_t>> g;
        for (size_t i = 0; i < r.obs.size(); ++i) {
            if (i == 0 || r.key[i] != r.key[i - 1]) g.emplace_back();
            g.back().push_back(i);
        }
        return g;
    }

    // The general worker's matrix: (n+1) x (n+1), the constant at 0. kind:
    // the weight kind; dev: centred at the means; keyvar: absorbed groups
    // (the sample in group order); score: the score variable (cluster: the
    // cluster form).
    std::vector<ld> naive_xx(int wvar, uint8_t kind, bool dev, int keyvar, int score = 0, bool cluster = false)
    {
        rows r = sample_rows(wvar, keyvar);
        const size_t N = r.obs.size(), n = static_cast<size_t>(ncols());
        if (keyvar && !score) {
            // Group order: a stable sort by the key (the order within a
            // group does not change the sums).
            std::vector<size_t> idx(N);
            for (size_t i = 0; i < N; ++i) idx[i] = i;
            std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
                return keyvar_less(keyvar, r.obs[a], r.obs[b]);
            });
            rows q;
            for (size_t i : idx) {
                q.obs.push_back(r.obs[i]);
                q.x.push_back(r.x[i]);
                q.w.push_back(r.w[i]);
                q.key.push_back(r.key[i]);
            }
            r = q;
        }
        std::vector<ld> w = r.w;
        if (kind == WEIGHT_AW && !score) {
            ld W = 0;
            for (ld v : w) W += v;
            for (ld &v : w) v = v / (W / N);
        }
        std::vector<ld> M((n + 1) * (n + 1), 0);
        auto A = [&](size_t i, size_t j) -> ld & { return M[i * (n + 1) + j]; };
        std::vector<size_t> all(N);
        for (size_t i = 0; i < N; ++i) all[i] = i;
        if (score) {
            // Column 0 reads the constant; x~ = x - (group mean - grand mean).
            for (auto &x : r.x) x[0] = 1;
            const std::vector<ld> grand = means_of(r, all, w);
            std::vector<std::vector<ld>> xt = r.x;
            std::vector<ld> m2(N);
            for (const auto &grp : runs_of(r)) {
                const std::vector<ld> mg = means_of(r, grp, w);
                for (size_t i : grp)
                    for (size_t j = 0; j < n; ++j) xt[i][j] = r.x[i][j] - (mg[j] - grand[j]);
            }
            for (size_t i = 0; i < N; ++i) {
                const ld sc = get(score, r.obs[i]);
                m2[i] = cluster ? sc : (kind == WEIGHT_FW && wvar ? sc * sc / w[i] : sc * sc);
            }
            for (size_t i = 0; i < N; ++i) {
                A(0, 0) += m2[i];
                for (size_t j = 0; j < n; ++j) A(j + 1, 0) += m2[i] * r.x[i][j];
            }
            if (cluster) {
                for (const auto &grp : runs_of(r)) {
                    std::vector<ld> u(n, 0);
                    for (size_t i : grp)
                        for (size_t j = 0; j < n; ++j) u[j] += m2[i] * xt[i][j];
                    for (size_t a = 0; a < n; ++a)
                        for (size_t b = 0; b <= a; ++b) A(a + 1, b + 1) += u[a] * u[b];
                }
            } else {
                for (size_t i = 0; i < N; ++i)
                    for (size_t a = 0; a < n; ++a)
                        for (size_t b = 0; b <= a; ++b) A(a + 1, b + 1) += m2[i] * xt[i][a] * xt[i][b];
            }
            return M;
        }
        for (size_t i = 0; i < N; ++i) {
            A(0, 0) += kind == WEIGHT_AW || !wvar ? 1 : w[i];
            for (size_t j = 0; j < n; ++j) A(j + 1, 0) += w[i] * r.x[i][j];
        }
        std::vector<std::vector<ld>> xc = r.x;
        if (dev) {
            const std::vector<ld> m = means_of(r, all, w);
            for (auto &x : xc)
                for (size_t j = 0; j < n; ++j) x[j] -= m[j];
        } else if (keyvar) {
            for (const auto &grp : runs_of(r)) {
                const std::vector<ld> m = means_of(r, grp, w);
                for (size_t i : grp)
                    for (size_t j = 0; j < n; ++j) xc[i][j] -= m[j];
            }
        }
        for (size_t i = 0; i < N; ++i)
            for (size_t a = 0; a < n; ++a)
                for (size_t b = 0; b <= a; ++b) A(a + 1, b + 1) += w[i] * xc[i][a] * xc[i][b];
        // Under deviations a factor level present in every observation has
        // its row and column cleared, its sum in the constant's row too.
        const fvlist *fv = ctx()->virtual_columns ? ctx()->fvlist : nullptr;
        if (dev && fv)
            for (size_t j = 0; j < n; ++j) {
                bool everywhere = N > 0;
                for (size_t i = 0; i < N; ++i) everywhere = everywhere && r.x[i][j] == 1;
                if (!everywhere || fv->ivars[j]->term->kind != FVT_FACTOR) continue;
                for (size_t c = 0; c <= n; ++c) A(j + 1, c) = A(c, j + 1) = 0;
            }
        return M;
    }
    bool keyvar_less(int keyvar, int64_t a, int64_t b) const
    {
        const storage_type t = s->typ[keyvar - 1];
        if (t >= 1 && t <= ST_STR_MAX)
            return std::strncmp(dsa_cell_at(s, keyvar, static_cast<uint64_t>(a)),
                                dsa_cell_at(s, keyvar, static_cast<uint64_t>(b)), t) < 0;
        return get(keyvar, a) < get(keyvar, b);
    }

    // The lower triangle of got (row stride stride) against want (order k).
    static void expect_lower(const std::vector<double> &got, int64_t stride, const std::vector<ld> &want, size_t k,
                             double tol, const std::string &what)
    {
        ld scale = 1;
        for (ld v : want) scale = std::max(scale, std::fabs(v));
        for (size_t r = 0; r < k; ++r)
            for (size_t c = 0; c <= r; ++c) {
                const ld w = want[r * k + c];
                const double g = got[r * static_cast<size_t>(stride) + c];
                EXPECT_LE(std::fabs(g - w), tol * scale)
                    << what << " (" << r << "," << c << ") " << g << " vs " << static_cast<double>(w);
                EXPECT_EQ(got[c * static_cast<size_t>(stride) + r], g) << what << " symmetric (" << r << "," << c << ")";
            }
    }
};

// A fixed generator of doubles in [0, 1).
struct xt_gen {
    uint64_t x = 0x9E3779B97F4A7C15ull;
    double operator()()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<double>(x >> 11) * 0x1p-53;
    }
    int pick(int n) { return static_cast<int>((*this)() * n); }
};
