// _xtzw and _xtwhw: the sums of the one-step estimator and the weighted
// residual products.
//
//   _xtzw y, <shared options> wvmac(mac) wwords(#) aname(name) zwname(name)
//       zyname(name) hzname(name) hztname(name) zitname(name)
//     A = sum Z_i' G Z_i, zy = sum Z_i' y_i, zw = sum Z_i' W_i
//   _xtwhw w, <shared options> wvmac(mac) wwords(#) zhname(name) wwname(name)
//       hwname(name) wtname(name) [res1(var)]
//     ww = sum W_i' w_i, zh = sum Z_i' h_i, r(wHw) = sum w_i' h_i with
//     h_i = G w_i over the panel's in-sample observations, or
//     h_i = r_i (r_i' w_i) with res1().
#include <new>
#include <vector>

#include "kernel/estimation/commands.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/xtabond/xtabond_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Builds cross-product sums for two commands, adding up one panel at a time. Each command entry
// keeps an xtabond_state on its stack, publishes it through xtabond_cur, runs a work function and
// drops matrices according to the outcome. The work functions parse, load the variables, create
// the matrices and refresh the handles before they take data pointers and loop over the panels. An
// error midway leaves partial sums, which the entry functions discard.
constexpr double MISS = 0x1p1023;

// A value by the commands' rule: 0 when missing or out of the sample.
inline double xt_val(int32_t var, int64_t o, bool in)
{
    // The sample test comes first, so a cell outside the sample is never read. Whatever is not
    // below 2^1023 becomes 0, and a zero adds nothing to a product sum, so the loops need no
    // branch for missing values.
    if (!in) return 0;
    const double v = xtabond_value(var, o);
    return v < MISS ? v : 0;
}

int xtzw_work(xtabond_state *x)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    if (int rc = xtabond_parse_line()) return rc;
    opt_string_arg(tok, sc, "aname", 5, x->a_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "zwname", 6, x->zw_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "zyname", 6, x->zy_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "hzname", 6, x->hz_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "hztname", 7, x->hzt_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "zitname", 5, x->zit_name, XTABOND_NAME_SIZE, 1);
    if (int rc = xtabond_parse_macros()) return rc;
    if (int rc = xtabond_parse_wmacros()) return rc;
    // Only the three matrices that outlive the command are checked here; cmd_xtzw drops the others
    // on every path.
    for (const char *name : {x->a_name, x->zw_name, x->zy_name})
        if (int rc = name_check(name, true)) return rc;
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    if (int rc = xtabond_data_var()) return rc;
    const int32_t y_var = sc->varlist[0];
    if (int rc = xtabond_load_instruments()) return rc;
    if (int rc = xtabond_load_wvars()) return rc;
    const int32_t n = x->n, R = x->R, nW = x->nW;
    if (int rc = xtabond_create(&x->zw, x->zw_name, n, nW, &x->zw_created)) return rc;
    if (int rc = xtabond_create(&x->a, x->a_name, n, n, &x->a_created)) return rc;
    if (int rc = xtabond_create(&x->zi, x->zimat_name, R, n, &x->zimat_created)) return rc;
    if (int rc = xtabond_create(&x->zy, x->zy_name, n, 1, &x->zy_created)) return rc;
    if (int rc = xtabond_create(&x->hz, x->hz_name, R, n, &x->hz_created)) return rc;
    if (int rc = xtabond_create(&x->zit, x->zit_name, R, n, &x->zit_created)) return rc;
    if (int rc = xtabond_create(&x->hzt, x->hzt_name, R, n, &x->hzt_created)) return rc;
    // The raw pointers below come from the handles after this refresh, so a further matrix has to
    // be created above this call.
    if (int rc = xtabond_refresh_handles()) return rc;

    // An empty range gives 0, not a negative count that would turn into a huge size_t in the
    // assigns below. With tmin = 3 and tmax = 7 there are 5 periods.
    const int64_t periods = x->tmax >= x->tmin ? static_cast<int64_t>(x->tmax) - x->tmin + 1 : 0;
    std::vector<double> yv, wv, g, col;
    std::vector<int64_t> rows;
    try {
        yv.assign(static_cast<size_t>(periods), 0.0);
        rows.assign(static_cast<size_t>(periods), 0);
        // One row of nW values per period: with nW = 3, variable j = 1 of period i = 2 is element
        // 7. The buffers are not cleared between panels, because each panel overwrites yv, wv and
        // rows in full.
        wv.assign(static_cast<size_t>(periods) * static_cast<size_t>(nW), 0.0);
        col.assign(static_cast<size_t>(R), 0.0);
        g.assign(static_cast<size_t>(R), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    double *A = x->a.data, *zy = x->zy.data, *zw = x->zw.data, *Z = x->zi.data, *hzt = x->hzt.data;
    for (int32_t d = 1; d <= x->imax; ++d) {
        if (int rc = xtabond_next_panel(d)) return rc;
        const int64_t s = static_cast<int64_t>(x->panel_start);
        // The panel's values at tmin..tmax, and their rows of Z_i.
        for (int64_t i = 0; i < periods; ++i) {
            // Periods count from 1 within a panel: with panel_start = 101, t = 3 is observation
            // 103. A period out of the sample keeps its slot here, filled with zeros.
            const int64_t t = x->tmin + i, o = s - 1 + t;
            const bool in = xtabond_in_sample(o);
            yv[static_cast<size_t>(i)] = xt_val(y_var, o, in);
            for (int32_t j = 0; j < nW; ++j)
                wv[static_cast<size_t>(i * nW + j)] = xt_val(x->w_vars[static_cast<size_t>(j)], o, in);
            const int64_t r = t - x->lags - 2;
            // Row 0 belongs to period lags + 2, so with lags = 1 period 3 reads row 0. The sums
            // below index Z through rows without testing again.
            if (r < 0 || r >= R) return xtabond_internal("yval out of bounds");
            rows[static_cast<size_t>(i)] = r;
        }
        for (int32_t k = 0; k < n; ++k) {
            double q = 0;
            for (int64_t i = 0; i < periods; ++i) q += yv[static_cast<size_t>(i)] * Z[rows[static_cast<size_t>(i)] * n + k];
            zy[k] += q;
            for (int32_t j = 0; j < nW; ++j) {
                double qw = 0;
                for (int64_t i = 0; i < periods; ++i)
                    qw += wv[static_cast<size_t>(i * nW + j)] * Z[rows[static_cast<size_t>(i)] * n + k];
                zw[k * nW + j] += qw;
            }
        }
        // A: the G weighting of each column once, then its products with
        // the columns up to it; the lower triangle copies the upper. The
        // weighted column is kept in the first column of hzt.
        for (int32_t c = 0; c < n; ++c) {
            for (int32_t r = 0; r < R; ++r) col[static_cast<size_t>(r)] = Z[r * n + c];
            // Weighting column c once and pairing it with columns 0 to c saves a weighting per
            // pair: for n = 3, 3 weightings serve 6 products. All R rows go in, whatever the
            // panel's sample.
            xtabond_hweight(col.data(), R, g.data());
            for (int32_t r = 0; r < R; ++r) hzt[r * n] = g[static_cast<size_t>(r)];
            for (int32_t k = 0; k <= c; ++k) {
                double acc = 0;
                for (int32_t r = 0; r < R; ++r) acc += Z[r * n + k] * g[static_cast<size_t>(r)];
                A[k * n + c] += acc;
                // The running total is mirrored, not this panel's part, hence = and not +=. This
                // holds only while the weighting done by xtabond_hweight is symmetric.
                if (k < c) A[c * n + k] = A[k * n + c];
            }
        }
    }
    return 0;
}

// Holds h_i in compressed form: a panel's in-sample observations fill positions 0, 1, 2 and so on
// of hw, with gaps closed up. Every loop that indexes hw by position must skip the same
// observations in the same order, or values would be paired with the wrong period.
int xtwhw_work(xtabond_state *x)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    if (int rc = xtabond_parse_line()) return rc;
    opt_string_arg(tok, sc, "zhname", 6, x->zh_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "wwname", 6, x->ww_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "hwname", 6, x->hw_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(tok, sc, "wtname", 6, x->wt_name, XTABOND_NAME_SIZE, 1);
    // More than one variable is marked incorrectly specified.
    const int32_t res_var = opt_one_var(tok, sc, "res1", 4);
    if (int rc = xtabond_parse_macros()) return rc;
    if (int rc = xtabond_parse_wmacros()) return rc;
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    if (int rc = xtabond_data_var()) return rc;
    const int32_t w_var = sc->varlist[0];
    if (int rc = xtabond_load_instruments()) return rc;
    if (int rc = xtabond_load_wvars()) return rc;
    const int32_t n = x->n, R = x->R, nW = x->nW;
    if (int rc = xtabond_create(&x->zi, x->zimat_name, R, n, &x->zimat_created)) return rc;
    if (int rc = xtabond_create(&x->ww, x->ww_name, 1, nW, &x->ww_created)) return rc;
    if (int rc = xtabond_create(&x->hw, x->hw_name, R, 1, &x->hw_created)) return rc;
    if (int rc = xtabond_create(&x->zh, x->zh_name, n, 1, &x->zh_created)) return rc;
    if (int rc = xtabond_create(&x->wt, x->wt_name, R, 1, &x->wt_created)) return rc;
    if (int rc = xtabond_refresh_handles()) return rc;

    double S = 0;
    double *ww = x->ww.data, *hw = x->hw.data, *wt = x->wt.data, *zh = x->zh.data, *Z = x->zi.data;
    for (int32_t d = 1; d <= x->imax; ++d) {
        if (int rc = xtabond_next_panel(d)) return rc;
        const int64_t s = static_cast<int64_t>(x->panel_start);
        for (int32_t k = 0; k < nW; ++k) {
            double q = 0;
            for (int64_t t = x->tmin; t <= x->tmax; ++t) {
                const int64_t o = s - 1 + t;
                const bool in = xtabond_in_sample(o);
                q += xt_val(x->w_vars[static_cast<size_t>(k)], o, in) * xt_val(w_var, o, in);
            }
            ww[k] += q;
        }
        // Both branches leave h_i in hw and add w_i' h_i to S, so the zh loop below does not
        // depend on the choice.
        if (!res_var) {
            int32_t b = 0;
            for (int64_t t = x->tmin; t <= x->tmax; ++t) {
                const int64_t o = s - 1 + t;
                if (!xtabond_in_sample(o)) continue;
                if (b < 0 || b >= R) return xtabond_internal("wt out of bounds");
                // A missing value in the sample is stored as 0 and still takes a position;
                // skipping it would shift the later ones.
                wt[b] = xt_val(w_var, o, true);
                ++b;
            }
            // Only the b positions filled for this panel are weighted. Entries past b may be left
            // from an earlier panel, and the loops below do not reach them.
            xtabond_hweight(wt, b, hw);
            for (int32_t l = 0; l < b; ++l) S += wt[l] * hw[l];
        } else {
            // The scalar r_i' w_i must be complete before any element of h_i can be formed, hence
            // the separate passes. With r = (1, 2) and w = (3, 1), sw is 5, hw becomes (5, 10) and
            // S grows by 15 + 10 = 25.
            double sw = 0;
            for (int64_t t = x->tmin; t <= x->tmax; ++t) {
                const int64_t o = s - 1 + t;
                if (xtabond_in_sample(o)) sw += xt_val(res_var, o, true) * xt_val(w_var, o, true);
            }
            int32_t j = 0;
            for (int64_t t = x->tmin; t <= x->tmax; ++t) {
                const int64_t o = s - 1 + t;
                if (!xtabond_in_sample(o)) continue;
                if (j < 0 || j >= R) return xtabond_internal("wt out of bounds");
                hw[j] = xt_val(res_var, o, true) * sw;
                ++j;
            }
            j = 0;
            for (int64_t t = x->tmin; t <= x->tmax; ++t) {
                const int64_t o = s - 1 + t;
                if (!xtabond_in_sample(o)) continue;
                // j needs no bound check: this pass visits the same observations as the one above,
                // which tested each position.
                S += hw[j] * xt_val(w_var, o, true);
                ++j;
            }
        }
        for (int32_t c = 0; c < n; ++c) {
            double q = 0;
            int32_t j = 0;
            for (int64_t t = x->tmin; t <= x->tmax; ++t) {
                const int64_t o = s - 1 + t;
                if (!xtabond_in_sample(o)) continue;
                if (j < 0 || j >= R) return xtabond_internal("wt out of bounds");
                // A period before the first row of Z_i has no row to read.
                const int64_t r = t - x->lags - 2;
                if (r < 0 || r >= R) return xtabond_internal("Zi out of bounds");
                // r follows the period while j counts in-sample observations. With lags = 1 and
                // only periods 3 and 5 in the sample, rows 0 and 2 of Z_i meet hw[0] and hw[1].
                q += Z[r * n + c] * hw[j];
                ++j;
            }
            zh[c] += q;
        }
    }
    ret_set_scalar("wHw", S, RESULT_VISIBLE);
    return 0;
}

}  // namespace

int cmd_xtzw(int)
{
    xtabond_state st;
    xtabond_cur = &st;
    const int rc = xtzw_work(&st);
    if (rc) {
        // These three are the command's results and go only on failure; the matrices dropped
        // further down are scratch and go either way.
        xtabond_drop_if(st.zw_name, st.zw_created);
        xtabond_drop_if(st.a_name, st.a_created);
        xtabond_drop_if(st.zy_name, st.zy_created);
    }
    xtabond_free_lists();
    st.w_vars.clear();
    xtabond_drop_if(st.zimat_name, st.zimat_created);
    xtabond_drop_if(st.hz_name, st.hz_created);
    xtabond_drop_if(st.zit_name, st.zit_created);
    xtabond_drop_if(st.hzt_name, st.hzt_created);
    // st ends with this function, so the global pointer is cleared, and only after the clean-up
    // calls have run.
    xtabond_cur = nullptr;
    return rc;
}

int cmd_xtwhw(int)
{
    // Clearing comes before parsing, so that a failed run cannot leave an earlier r(wHw) that
    // looks like its own.
    ret_clear();
    xtabond_state st;
    xtabond_cur = &st;
    const int rc = xtwhw_work(&st);
    if (rc) {
        xtabond_drop_if(st.ww_name, st.ww_created);
        xtabond_drop_if(st.zh_name, st.zh_created);
    }
    xtabond_free_lists();
    st.w_vars.clear();
    xtabond_drop_if(st.zimat_name, st.zimat_created);
    xtabond_drop_if(st.hw_name, st.hw_created);
    xtabond_drop_if(st.wt_name, st.wt_created);
    xtabond_cur = nullptr;
    return rc;
}
