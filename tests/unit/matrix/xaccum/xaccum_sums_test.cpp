// The vector, square and block sums of the cross-product engine against a
// naive loop: matrix vecaccum's y'WX, mlvecsum's gradient, mlmatsum's X'DX
// with one equation and X1'DX2 with two, and the matrix language's forms
// over a caller's sample list and weights with skip-missing on and off.
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"
#include "tests/unit/matrix/xaccum_test_util.h"

namespace {

class XaccumSums : public XaccumTest {
public:
    int x1 = 0, x2 = 0, b = 0, g = 0, h = 0, w = 0, f = 0, sc = 0, y = 0, m1 = 0;

    void design(int64_t n = 180)
    {
        x1 = add(ST_DOUBLE, "x1");
        x2 = add(ST_FLOAT, "x2");
        b = add(ST_INT, "b");
        g = add(ST_BYTE, "g");
        h = add(ST_BYTE, "h");
        w = add(ST_DOUBLE, "w");
        f = add(ST_DOUBLE, "f");
        sc = add(ST_DOUBLE, "s");
        y = add(ST_DOUBLE, "y");
        m1 = add(ST_BYTE, "m1");
        obs(n);
        xt_gen r;
        r.x ^= 0x5555;
        for (int64_t i = 1; i <= n; ++i) {
            put(x1, i, 10 * r() - 3);
            put(x2, i, static_cast<float>(r() * 4 - 1));
            put(b, i, r.pick(5));
            int gg = 1 + r.pick(4), hh = 1 + r.pick(3);
            if (gg == 4 && hh == 3) hh = 2;
            put(g, i, gg);
            put(h, i, hh);
            put(w, i, 0.5 + 3 * r());
            put(f, i, 1 + r.pick(4));
            put(sc, i, r() * 2 - 1);
            put(y, i, 5 * r() - 1);
            put(m1, i, i % 7 == 0 ? 0 : 1);
        }
    }
    // The ml options: the marker m1, weights from wvar (0 none).
    xaccum_opts opts_ml(int wvar, bool constant, int split = 0, bool constant2 = false)
    {
        xaccum_opts o{};
        o.first_col_mode = 1;
        o.constant = constant;
        o.constant2 = constant2;
        o.split = split;
        o.marker_var = m1;
        o.wgt_var = wvar;
        o.wgt_kind = wvar ? WEIGHT_FW : 0;
        return o;
    }
    // The ml sample (m1 and the if condition x1 > -2) with its multipliers
    // d = weight * score.
    void ml_rows(int wvar, std::vector<std::vector<ld>> *x, std::vector<ld> *d)
    {
        const int n = ncols();
        for (int64_t i = 1; i <= nobs(); ++i) {
            if (get(m1, i) == 0 || !(get(x1, i) > -2)) continue;
            std::vector<ld> row(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) row[static_cast<size_t>(j)] = syn_value(ctx(), j, i);
            x->push_back(row);
            d->push_back((wvar ? get(wvar, i) : 1.0L) * get(sc, i));
        }
    }
    // The design columns of the first m terms (where an equation ends).
    int split_after_terms(int m)
    {
        const fvlist *fv = ctx()->fvlist;
        int j = 0;
        while (j < fv->n_ivars && fv->ivars[j]->term != fv->terms[m]) ++j;
        return j;
    }
    // Runs an entry with a fresh column list (split) and plan.
    template <class F>
    int with_plan(const xaccum_opts &o, int split, bool blocks, F entry)
    {
        fvcol_list *list = syn_column_list(ctx(), split);
        xaccum_plan *plan = list ? xaccum_plan_create(&o, list, blocks) : nullptr;
        EXPECT_NE(plan, nullptr);
        int rc = 909;
        if (plan) {
            err_capture cap;
            rc = entry(list, plan);
        }
        xaccum_plan_free(plan);
        fvcol_list_free(list);
        return rc;
    }
};

void expect_vec(const std::vector<double> &got, const std::vector<ld> &want, double tol, const std::string &what)
{
    ld scale = 1;
    for (ld v : want) scale = std::max(scale, std::fabs(v));
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_LE(std::fabs(got[i] - want[i]), tol * scale)
            << what << " [" << i << "] " << got[i] << " vs " << static_cast<double>(want[i]);
}

TEST_F(XaccumSums, VecaccumAgreesWithTheNaiveLoop)
{
    design();
    struct {
        const char *text;
        int wvar_of;   // 0 none, 1 w (aweights), 2 f (fweights)
        bool constant;
    } cases[] = {
        {"y x1 x2 b", 0, true},
        {"y x1 i.g i.g#c.x2 [aw=w]", 1, true},
        {"y i.g#i.h x2 [fw=f]", 2, false},
        {"y ib3.g##c.x1 i.h [aw=w]", 1, true},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(prepare(c.text), 0) << c.text << msg;
        xaccum_opts o{};
        o.first_col_mode = 1;
        o.constant = c.constant;
        o.fv_getter = 1;
        o.marker_var = touse.touse_var;
        if (ctx()->has_weight) {
            o.wgt_kind = ctx()->weight_kind;
            o.wgt_var = touse.touse_weight_var;
        }
        xacc.value = syn_value;
        const int n = ncols();
        const size_t kk = static_cast<size_t>(n - 1 + (c.constant ? 1 : 0));
        std::vector<double> out(kk + 4, -7);
        ASSERT_EQ(with_plan(o, 0, false, [&](fvcol_list *l, xaccum_plan *p) { return syn_accum_matrix(ctx(), &o, l, p, out.data()); }), 0);
        const rows r = sample_rows(c.wvar_of == 1 ? w : c.wvar_of == 2 ? f : 0, 0);
        ld W = 0;
        for (ld wt : r.w) W += wt;
        const ld scale = c.wvar_of == 1 ? static_cast<ld>(r.obs.size()) / W : 1;
        std::vector<ld> want(kk, 0);
        for (size_t i = 0; i < r.obs.size(); ++i) {
            const ld t = r.w[i] * r.x[i][0] * scale;
            for (int j = 1; j < n; ++j) want[static_cast<size_t>(j - 1)] += t * r.x[i][static_cast<size_t>(j)];
            if (c.constant) want[kk - 1] += t;
        }
        expect_vec(out, want, 1e-13, c.text);
        EXPECT_EQ(out[kk], -7) << c.text;
        EXPECT_EQ(ctx()->obs_count, static_cast<int64_t>(r.obs.size()));
        EXPECT_DOUBLE_EQ(o.sum_w, c.wvar_of ? static_cast<double>(W) : static_cast<double>(r.obs.size()));
    }
}

TEST_F(XaccumSums, MlSumsAgreeWithTheNaiveLoop)
{
    design();
    struct {
        const char *text;
        int wvar_of;
        bool constant;
        int split;        // terms of the first equation (0: one equation)
        bool constant2;
    } cases[] = {
        {"x1 x2 b if x1 > -2", 0, true, 0, false},
        {"x1 i.g i.g#c.x2 if x1 > -2", 2, true, 0, false},
        {"i.g#i.h x2 if x1 > -2", 1, false, 0, false},
        {"x1 i.g x2 i.h if x1 > -2", 0, true, 2, true},
        {"x1 i.g i.h#c.b x2 b if x1 > -2", 2, false, 3, true},
        {"i.g x1 i.h x2 if x1 > -2", 1, true, 3, false},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(prepare(c.text, 0, "s"), 0) << c.text << msg;
        xacc.value = syn_value;
        const int wv = c.wvar_of == 1 ? w : c.wvar_of == 2 ? f : 0;
        std::vector<std::vector<ld>> x;
        std::vector<ld> d;
        ml_rows(wv, &x, &d);
        const size_t n = static_cast<size_t>(ncols());
        const int64_t ms = ksettings.matsize;
        if (c.split == 0) {
            // The gradient: entry j the sum of d x_j, entry n that of d.
            xaccum_opts o = opts_ml(wv, c.constant);
            std::vector<double> vec(n + 2, -7);
            ASSERT_EQ(with_plan(o, 0, false, [&](fvcol_list *l, xaccum_plan *p) { return syn_vecsum(ctx(), &o, l, p, vec.data()); }), 0);
            std::vector<ld> want(n + (c.constant ? 1 : 0), 0);
            for (size_t i = 0; i < x.size(); ++i) {
                for (size_t j = 0; j < n; ++j) want[j] += d[i] * x[i][j];
                if (c.constant) want[n] += d[i];
            }
            expect_vec(vec, want, 1e-13, c.text);
            // The square sum, the constant last.
            o = opts_ml(wv, c.constant);
            std::vector<double> sq(static_cast<size_t>(ms * ms), -7);
            ASSERT_EQ(with_plan(o, 0, true, [&](fvcol_list *l, xaccum_plan *p) { return syn_matsum(ctx(), &o, l, p, sq.data()); }), 0);
            const size_t kk = n + (c.constant ? 1 : 0);
            std::vector<ld> M(kk * kk, 0);
            for (size_t i = 0; i < x.size(); ++i) {
                std::vector<ld> row = x[i];
                if (c.constant) row.push_back(1);
                for (size_t a = 0; a < kk; ++a)
                    for (size_t bb = 0; bb <= a; ++bb) M[a * kk + bb] += d[i] * row[a] * row[bb];
            }
            expect_lower(sq, ms, M, kk, 1e-13, c.text);
            continue;
        }
        // The block: rows the first split columns then the first constant,
        // columns the rest then the second constant.
        const int split = split_after_terms(c.split);
        xaccum_opts o = opts_ml(wv, c.constant, split, c.constant2);
        std::vector<double> blk(static_cast<size_t>(ms * ms), -7);
        ASSERT_EQ(with_plan(o, split, true, [&](fvcol_list *l, xaccum_plan *p) { return syn_matsum_xy(ctx(), &o, l, p, blk.data()); }), 0);
        const size_t k1 = static_cast<size_t>(split), k2 = n - k1;
        const size_t rows_n = k1 + (c.constant ? 1 : 0), cols_n = k2 + (c.constant2 ? 1 : 0);
        ld scale = 1;
        std::vector<ld> M(rows_n * cols_n, 0);
        for (size_t i = 0; i < x.size(); ++i) {
            std::vector<ld> r1(x[i].begin(), x[i].begin() + static_cast<long>(k1));
            std::vector<ld> r2(x[i].begin() + static_cast<long>(k1), x[i].end());
            if (c.constant) r1.push_back(1);
            if (c.constant2) r2.push_back(1);
            for (size_t a = 0; a < rows_n; ++a)
                for (size_t bb = 0; bb < cols_n; ++bb) M[a * cols_n + bb] += d[i] * r1[a] * r2[bb];
        }
        for (ld m : M) scale = std::max(scale, std::fabs(m));
        for (size_t a = 0; a < rows_n; ++a)
            for (size_t bb = 0; bb < cols_n; ++bb)
                EXPECT_LE(std::fabs(blk[a * static_cast<size_t>(ms) + bb] - M[a * cols_n + bb]), 1e-13 * scale)
                    << c.text << " (" << a << "," << bb << ")";
    }
    // A missing score in the ml sample: the flag is left for the caller.
    ASSERT_EQ(prepare("x1 i.g if x1 > -2", 0, "s"), 0);
    int64_t at = 1;
    while (get(m1, at) == 0 || !(get(x1, at) > -2)) ++at;
    put(sc, at, XT_MISS);
    xaccum_opts o = opts_ml(0, true);
    std::vector<double> vec(8, -7);
    EXPECT_EQ(with_plan(o, 0, false, [&](fvcol_list *l, xaccum_plan *p) { return syn_vecsum(ctx(), &o, l, p, vec.data()); }), 0);
    EXPECT_EQ(o.missing_found, 1);
}

// The matrix language's forms take the caller's list and weights. With
// skip-missing an observation with a missing value is left out of the
// sums of the kind of column that holds it (a missing dense value leaves
// the level sums and level-by-level products alone); without it the flag
// is raised. The constant's total is that of every weight given.
TEST_F(XaccumSums, MatrixLanguageFormsUseTheCallersSample)
{
    design();
    ASSERT_EQ(prepare("x1 i.g x2 i.h#c.b"), 0);
    std::vector<int64_t> list;
    std::vector<double> wts;
    for (int64_t i = 3; i <= nobs(); i += 2) {
        list.push_back(i);
        wts.push_back(0.25 * static_cast<double>(i % 5));
    }
    const int64_t bad = list[5];
    put(x2, bad, XT_MISS);
    const size_t n = static_cast<size_t>(ncols());
    // Which columns are dense.
    std::vector<bool> dense(n, false);
    {
        fvcol_list *l = syn_column_list(ctx(), 0);
        ASSERT_NE(l, nullptr);
        for (int i = 0; i < l->n_dense; ++i) dense[static_cast<size_t>(l->dense[i])] = true;
        fvcol_list_free(l);
    }
    std::vector<std::vector<ld>> x;
    std::vector<bool> ok;
    ld W = 0;
    for (size_t p = 0; p < list.size(); ++p) {
        std::vector<ld> row(n);
        for (size_t j = 0; j < n; ++j) row[j] = syn_value_ts(ctx(), static_cast<int>(j), list[p]);
        x.push_back(row);
        ok.push_back(list[p] != bad);
        W += wts[p];
    }
    // The reference sum of d x_a x_b (a or b = n: the constant).
    auto ref = [&](size_t a, size_t bb) {
        ld sum = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const bool need = (a < n && dense[a]) || (bb < n && dense[bb]);
            if (need && !ok[i]) continue;
            sum += wts[i] * (a < n ? x[i][a] : 1) * (bb < n ? x[i][bb] : 1);
        }
        return a == n && bb == n ? W : sum;
    };
    for (bool skip : {true, false}) {
        xaccum_opts o{};
        o.first_col_mode = 1;
        o.constant = 1;
        std::vector<double> vec(n + 2, -7);
        ASSERT_EQ(syn_accum_vecsum_kavu(ctx(), &o, list.data(), static_cast<int64_t>(list.size()), wts.data(), skip,
                                        vec.data()),
                  0);
        EXPECT_EQ(o.missing_found, skip ? 0 : 1);
        if (skip) {
            std::vector<ld> want(n + 1);
            for (size_t j = 0; j <= n; ++j) want[j] = ref(j, n);
            expect_vec(vec, want, 1e-13, "vecsum");
        }
        // The square form, stride its order n + 1.
        xacc.value = syn_value_ts;
        const size_t kk = n + 1;
        std::vector<double> sq(kk * kk, -7);
        ASSERT_EQ(with_plan(o, 0, true, [&](fvcol_list *l, xaccum_plan *p) {
                      return syn_matsum_sq_kavu(ctx(), &o, l, p, list.data(), static_cast<int64_t>(list.size()),
                                                wts.data(), skip, sq.data());
                  }),
                  0);
        EXPECT_EQ(o.missing_found, skip ? 0 : 1);
        if (skip) {
            std::vector<ld> M(kk * kk, 0);
            for (size_t a = 0; a < kk; ++a)
                for (size_t bb = 0; bb <= a; ++bb) M[a * kk + bb] = ref(a, bb);
            expect_lower(sq, static_cast<int64_t>(kk), M, kk, 1e-13, "square");
        }
        // The block form: split after two terms, stride its columns.
        const size_t sp = static_cast<size_t>(split_after_terms(2));
        o.split = static_cast<int32_t>(sp);
        o.constant2 = 1;
        const size_t k2 = n - sp + 1, k1 = sp + 1;
        std::vector<double> blk(k1 * k2, -7);
        ASSERT_EQ(with_plan(o, o.split, true, [&](fvcol_list *l, xaccum_plan *p) {
                      return syn_matsum_kavu(ctx(), &o, l, p, list.data(), static_cast<int64_t>(list.size()),
                                             wts.data(), skip, blk.data());
                  }),
                  0);
        EXPECT_EQ(o.missing_found, skip ? 0 : 1);
        // Each piece of the block tests its own columns: the missing x2 (a
        // dense column of the second block) leaves the products of the
        // first block's levels with the second block's levels, and of its
        // dense columns with the second block's levels, alone.
        auto ref_block = [&](size_t a, size_t bb) {
            if (a == n || bb == n) return ref(a, bb);
            ld sum = 0;
            const bool tests_x2 = dense[bb];
            for (size_t i = 0; i < x.size(); ++i)
                if (ok[i] || !tests_x2) sum += wts[i] * x[i][a] * x[i][bb];
            return sum;
        };
        if (skip)
            for (size_t a = 0; a < k1; ++a)
                for (size_t bb = 0; bb < k2; ++bb) {
                    const ld want = ref_block(a < sp ? a : n, bb < n - sp ? sp + bb : n);
                    EXPECT_LE(std::fabs(blk[a * k2 + bb] - want), 1e-12) << "block (" << a << "," << bb << ")";
                }
    }
}

}  // namespace
