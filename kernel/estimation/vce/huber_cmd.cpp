// _huber s h [weight] [if] [in] [, level(#) eform(string) group(varname)
// depname(name)]: after a linear regression, replaces its variance by the
// robust sandwich B^-1 M B^-1, where B = sum of w h x x' over the
// observations used and M = sum over groups of u u' with u the group's sum
// of w s x (single observations without group()); x holds the regressors
// named by the results' columns. Posts minimal results (e(cmd), e(depvar))
// and shows the coefficient table. Without a varlist it shows the table of
// the last _huber results again.
#include "kernel/estimation/commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/smooth/smooth_common.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int EST_KIND_REGRESS = 1;
constexpr int EST_KIND_HUBER = 12;

// What one pass over the observations works with.
struct huber_work {
    syntax_ctx *sc;
    int32_t s_var, h_var, group_var, y_var;
    int k;
    bool fw_single;            // frequency weights and no group(): divide by the group weight
    std::vector<int32_t> xvar; // -1 the constant, 0 a dropped column, else the variable
    double sum_w = 0.0, sum_wy = 0.0;
    std::vector<double> W;     // k x k: B in the lower triangle, M's off-diagonal above it
    std::vector<double> S, D;
};

int var_lookup(const char *name)
{
    const int v = varname_lookup(name, 1, !interp.varabbrev, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K));
    if (v < 0) return v;
    if (v == 0 || v > static_cast<int>(dsa_sys.mirror.K)) return -111;
    return v;
}

// The pass over the in range in observation order; 1 after Break. With
// centre, each regressor column j is read less centre[j] (the constant's
// and dropped columns are not moved).
int huber_accumulate(huber_work *hw, const double *centre = nullptr)
{
    syntax_ctx *sc = hw->sc;
    const int k = hw->k;
    std::vector<double> x(static_cast<size_t>(k)), u(static_cast<size_t>(k), 0.0);
    double *W = hw->W.data();
    double f = 0.0;
    auto group_of = [&](int64_t o) { return hw->group_var ? smooth_value(hw->group_var, o) : static_cast<double>(o); };
    for (int64_t o = sc->first; o <= sc->last; ++o) {
        if (interp.break_flag) return 1;
        // 1. and 2.
        const double y = smooth_value(hw->y_var, o), s = smooth_value(hw->s_var, o), h = smooth_value(hw->h_var, o);
        const double g = group_of(o);
        const double w = sc->has_weight ? expr_eval_obs(sc, sc->exp_expr, o) : 1.0;
        bool used = y < SMOOTH_MISSING && w < SMOOTH_MISSING && s < SMOOTH_MISSING && h < SMOOTH_MISSING &&
                    g < SMOOTH_MISSING && w > 0.0 && (!sc->has_if || expr_eval_obs(sc, sc->if_expr, o) != 0.0);
        for (int j = 0; j < k && used; ++j) {
            const int32_t v = hw->xvar[static_cast<size_t>(j)];
            x[static_cast<size_t>(j)] = v < 0 ? 1.0 : v == 0 ? 0.0 : smooth_value(v, o);
            if (!(x[static_cast<size_t>(j)] < SMOOTH_MISSING)) used = false;
            else if (centre && v > 0) x[static_cast<size_t>(j)] -= centre[j];
        }
        const double s2 = s * w, h2 = h * w;
        // 3.
        if (o == sc->first || g != group_of(o - 1)) {
            std::fill(u.begin(), u.end(), 0.0);
            f = 0.0;
        }
        // 4.
        if (used) {
            for (int j = 0; j < k; ++j) u[static_cast<size_t>(j)] += x[static_cast<size_t>(j)] * s2;
            hw->sum_w += w;
            f += w;
            hw->sum_wy += w * y;
        }
        // 5.
        const bool ends = o == sc->last || g != group_of(o + 1);
        const bool add_group = ends && f > 0.0;
        const double div = hw->fw_single ? f : 1.0;
        // 6.
        for (int j = 0; j < k; ++j) {
            const double xj = x[static_cast<size_t>(j)], uj = u[static_cast<size_t>(j)];
            if (used) hw->S[static_cast<size_t>(j)] += w * xj;
            for (int l = 0; l < j; ++l) {
                if (add_group) W[l * k + j] += u[static_cast<size_t>(l)] * uj / div;
                if (used) W[j * k + l] += xj * x[static_cast<size_t>(l)] * h2;
            }
            if (add_group) hw->D[static_cast<size_t>(j)] += uj * uj / div;
            if (used) W[j * k + j] += xj * xj * h2;
        }
    }
    return 0;
}

// Stores a k x k (or 1 x k) block in the estimation class; on failure e()
// is cleared and 950 (1 after Break) returned.
int huber_store(const char *name, uint32_t storage, const double *a, int rows, int cols)
{
    if (mat_store(name, storage, a, cols, 0, rows - 1, 0, cols - 1)) return 0;
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

int huber_display(const char *group_text, const char *eform, int64_t df_r)
{
    if (interp.quiet_level >= 3) return interp.break_flag;
    if (group_text[0]) disp_text_at(LEVEL_TEXT, std::string("Grouping variable: ") + group_text + "\n");
    if (interp.break_flag) return interp.break_flag;
    reg_results rec;
    if (!reg_results_get(&rec)) return err_report(301);
    const int32_t df = df_r > 2147483647 ? 2147483647 : df_r < -1 ? -1 : static_cast<int32_t>(df_r);
    est_table_reset();
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c TT}{hline 64}\n");
    est_table_pending_label(rec.depvar);
    est_table_colheads(df, eform[0] ? eform : "Coef.", rec.depvar, nullptr, false);
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c +}{hline 64}\n");
    if (est_table_row_values(eform[0] != 0, 0, df, 0, -1, -1, 0, true)) return 1;
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c BT}{hline 64}\n");
    return interp.break_flag;
}

int huber_compute()
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    matst.matrix_class = MAT_CLASS_EST;
    // 1. and 2.
    result_clear_all();
    reg_results rec;
    if (est.est_fv_stripe_flag || !reg_results_get(&rec) ||
        (est.est_state != EST_KIND_REGRESS && est.est_state != EST_KIND_HUBER) || rec.depop[0])
        return err_report(301);
    // 3.
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    char level_text[64] = {};
    opt_string_arg(tok, sc, "level", 1, level_text, sizeof level_text, 1);
    double level = 0.0;
    if (level_text[0])
        if (int rc = level_parse(&level, level_text, true)) return rc;
    char eform[10] = {};
    opt_string_arg(tok, sc, "eform", 2, eform, sizeof eform, 1);
    char group_text[130] = {};
    opt_string_arg(tok, sc, "group", 1, group_text, sizeof group_text, 1);
    int32_t group_var = 0;
    if (group_text[0]) {
        const int v = var_lookup(group_text);
        if (v < 0) return -v;
        group_var = v;
    }
    const bool have_varlist = sc->has_varlist && sc->var_count > 0;
    int32_t y_var = 0;
    if (have_varlist) {
        char depname[130] = {};
        opt_string_arg(tok, sc, "depname", 3, depname, sizeof depname, 1);
        if (depname[0]) std::snprintf(rec.depvar, sizeof rec.depvar, "%s", depname);
        const int v = var_lookup(rec.depvar);
        if (v < 0) return -v;
        y_var = v;
        if (sc->var_count < 2) return err_report(102);
        if (sc->var_count > 2) return err_report(103);
    }
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    wgt_note_assumed(sc, WEIGHT_PW);
    est_frame_level_scope level_scope(level);
    // 4.
    if (!have_varlist) {
        if (est.est_state != EST_KIND_HUBER) return 950;
        return huber_display(group_text, eform, rec.df_r);
    }
    // 5.
    const ms_stripe *cn = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!cn) return 950;
    const int k = cn->nel;
    // The work storage holds at most matsize coefficients.
    if (k > setting_matsize()) return err_report(908);
    matrix_handle vh;
    if (!mat_lookup("VCE", &vh) || vh.rows < k || vh.cols < k) return err_report(301);
    huber_work hw{sc, sc->varlist[0], sc->varlist[1], group_var, y_var, k,
                  sc->has_weight && sc->weight_kind == WEIGHT_FW && !group_var};
    try {
        hw.xvar.assign(static_cast<size_t>(k), 0);
        hw.W.assign(static_cast<size_t>(k) * static_cast<size_t>(k), 0.0);
        hw.S.assign(static_cast<size_t>(k), 0.0);
        hw.D.assign(static_cast<size_t>(k), 0.0);
    } catch (...) {
        return err_report(909);
    }
    for (int j = 0; j < k; ++j) {
        char name[1400];
        if (int rc = ms_element_varname(cn, j, name)) return rc;
        int32_t v = -1;
        if (std::strcmp(name, "_cons") != 0) {
            const int f = var_lookup(name);
            if (f < 0) return -f;
            v = f;
        }
        if (mat_el(&vh, j, j) == 0.0) v = 0;
        hw.xvar[static_cast<size_t>(j)] = v;
    }
    // 6.
    if (huber_accumulate(&hw)) return 1;
    // Nothing used: no means to form and no sandwich to store.
    if (!(hw.sum_w > 0.0)) {
        err_report(2000);
        return 2000;
    }
    // 7. M from the upper triangle and D.
    std::vector<double> r1(hw.W), ir2(hw.W), V(static_cast<size_t>(k) * k, 0.0), T(static_cast<size_t>(k) * k, 0.0);
    for (int i = 0; i < k; ++i) {
        r1[static_cast<size_t>(i * k + i)] = hw.D[static_cast<size_t>(i)];
        for (int j = 0; j < i; ++j) r1[static_cast<size_t>(i * k + j)] = r1[static_cast<size_t>(j * k + i)];
    }
    if (int rc = huber_store("r1", MAT_FULL, r1.data(), k, k)) return rc;
    // 8. B from the lower triangle, inverted by the sweep with the
    // constant's column last.
    const int32_t keep = k > 0 && hw.xvar[static_cast<size_t>(k - 1)] == -1 ? k - 1 : -1;
    // With a constant the sandwich is formed from the regressors less their
    // weighted means (B_c and M_c of a second pass) and mapped back by A,
    // the identity with -mean_j in the constant's row: B^-1 = A B_c^-1 A'
    // and V = A V_c A'. A regressor far from zero (1e7 + x) then keeps the
    // errors of its deviations, which the raw B loses to the constant.
    std::vector<double> mean;
    if (keep >= 0) {
        mean.assign(static_cast<size_t>(k), 0.0);
        bool moved = false;
        for (int j = 0; j < k; ++j)
            if (hw.xvar[static_cast<size_t>(j)] > 0) {
                mean[static_cast<size_t>(j)] = hw.S[static_cast<size_t>(j)] / hw.sum_w;
                if (!std::isfinite(mean[static_cast<size_t>(j)])) mean[static_cast<size_t>(j)] = 0.0;
                moved = moved || mean[static_cast<size_t>(j)] != 0.0;
            }
        if (!moved) mean.clear();
    }
    if (!mean.empty()) {
        huber_work hc = hw;
        hc.sum_w = hc.sum_wy = 0.0;
        std::fill(hc.W.begin(), hc.W.end(), 0.0);
        std::fill(hc.S.begin(), hc.S.end(), 0.0);
        std::fill(hc.D.begin(), hc.D.end(), 0.0);
        if (huber_accumulate(&hc, mean.data())) return 1;
        ir2 = hc.W;
        r1 = hc.W;
        for (int i = 0; i < k; ++i) {
            r1[static_cast<size_t>(i * k + i)] = hc.D[static_cast<size_t>(i)];
            for (int j = 0; j < i; ++j) r1[static_cast<size_t>(i * k + j)] = r1[static_cast<size_t>(j * k + i)];
        }
    }
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < i; ++j) ir2[static_cast<size_t>(j * k + i)] = ir2[static_cast<size_t>(i * k + j)];
    if (k > 0)
        if (int rc = mat_invsym_sweep_stride(ir2.data(), k, 0, k - 1, nullptr, keep)) return rc;
    // A X A' in place for a symmetric k x k X: the constant's row and
    // column take up -mean_j times row and column j.
    auto to_raw = [&](std::vector<double> &X) {
        if (mean.empty()) return;
        const size_t c = static_cast<size_t>(keep), K = static_cast<size_t>(k);
        for (size_t j = 0; j < K; ++j) {
            double r = X[c * K + j];
            for (size_t l = 0; l < K; ++l) r -= mean[l] * X[l * K + j];
            X[c * K + j] = r;
        }
        for (size_t i = 0; i < K; ++i) {
            double r = X[i * K + c];
            for (size_t l = 0; l < K; ++l) r -= mean[l] * X[i * K + l];
            X[i * K + c] = r;
        }
    };
    std::vector<double> ir2_raw(ir2);
    to_raw(ir2_raw);
    if (int rc = huber_store("ir2", MAT_SYMMETRIC, ir2_raw.data(), k, k)) return rc;
    // 9. (B^-1 M) B^-1.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            double s = 0.0;
            for (int l = 0; l < k; ++l) s += ir2[static_cast<size_t>(i * k + l)] * r1[static_cast<size_t>(l * k + j)];
            T[static_cast<size_t>(i * k + j)] = s;
        }
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            double s = 0.0;
            for (int l = 0; l < k; ++l) s += T[static_cast<size_t>(i * k + l)] * ir2[static_cast<size_t>(l * k + j)];
            V[static_cast<size_t>(i * k + j)] = s;
        }
    // The sandwich in the centred coordinates, posted beside e(V) for the
    // predictions' standard errors.
    est_centring cen;
    if (!mean.empty()) {
        if (est_centring_begin(&cen, V.data(), k, k)) return err_report(909);
        for (int j = 0; j < k; ++j)
            if (mean[static_cast<size_t>(j)] != 0.0)
                est_centring_term(&cen, keep, j, -mean[static_cast<size_t>(j)], 0.0);
    }
    to_raw(V);
    if (int rc = huber_store("r2ir1r2i", MAT_FULL, V.data(), k, k)) return rc;
    if (int rc = huber_store("VCE", MAT_SYMMETRIC, V.data(), k, k)) return rc;
    if (cen.k > 1)
        if (int rc = est_centring_post(&cen)) return rc;
    // 10.
    rec.mse = 1.0;
    rec.rss = rec.N - static_cast<double>(rec.rank);
    rec.sum_y = hw.sum_wy;
    if (int rc = reg_results_put(&rec, k)) return rc;
    // 11.
    for (double &s : hw.S) s /= hw.sum_w;
    if (int rc = huber_store("mns", MAT_FULL, hw.S.data(), 1, k)) return rc;
    // 12.
    nobj_free_kind(25);
    nobj_free_kind(26);
    results.e_fast.count = 0;
    if (!est.simfile.empty()) {
        est_result_file_delete(est.simfile.c_str());
        est.simfile.clear();
    }
    mac_store("S_E_depv", nullptr);
    mac_store("S_E_cmd", nullptr);
    mac_store("S_E_cmd", "_huber");
    mac_store("S_E_depv", rec.depvar);
    eret_set_macro("cmd", "_huber", RESULT_VISIBLE);
    eret_set_macro("depvar", rec.depvar, RESULT_VISIBLE);
    est.est_state = EST_KIND_HUBER;
    est.est_fv_stripe_flag = 0;
    // 13.
    return huber_display(group_text, eform, rec.df_r);
}

}  // namespace

int cmd_huber(int)
{
    const int32_t saved = matst.matrix_class;
    const int rc = huber_compute();
    matst.matrix_class = saved;
    return rc;
}
