// Percentiles: the _pctile command, its sample list and its kernel.
#include "kernel/estimation/pctile.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/estimation/commands.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"

namespace {

// Computes percentiles with one template, pctile_core, which reads values and weights through
// accessors, so the same arithmetic serves dataset observations, plain arrays and a dry run that
// only records positions. For the command, cmd_pctile turns the options into K percentages over a
// divisor D; pctile_run then lists the selected observations, sorts the list, runs the kernel and
// stores the results. The sort has to come before the kernel, and p carries percentages in and
// percentiles out.
constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// Puts the previous output level back and hands the code through, so an option check can report
// and return in one statement.
int error_text(const char *text, int code)
{
    const uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_ERROR;
    disp_text(text);
    interp.output_level = saved;
    return code;
}

// The three definitions over accessors: x(k) the k-th sorted value and
// w(k) its weight, k = 1 .. n.
template <class X, class Wt>
int pctile_core(X x, Wt w, bool weighted, int64_t n, int altdef, double D, double W, int K, double *p)
{
    if (n < 1) return 0;
    if (weighted) {
        const double tau = D * W * 1e-7;
        // C, C_before and j carry over between percentages, so the weights are walked once for all
        // K. A percentage below its predecessor would be answered from a sum already too far
        // along; a repeated one gets the same answer again.
        double C = 0, C_before = 0;
        int64_t j = 0;  // position of the last value added to C
        for (int i = 0; i < K; ++i) {
            const double T = W * p[i];
            // The walk stops at the last value: with a total whose rounding
            // leaves C just short of the target it answers x_n.
            while (C * D < T && j < n) {
                C_before = C;
                C += w(++j);
                if (interp_poll_break()) return 1;
            }
            const int64_t k = j < 1 ? 1 : j;
            double r = x(k);
            // Weights 1, 1, 2 with D = 100 and p = 50 give T = 200; the walk stops at j = 2 with C
            // * D = 200, on the step, so the mean of x_2 and x_3 is taken. With p = 60, T = 240
            // and j = 3, and x_3 stands. The second branch covers a previous sum that missed the
            // target by less than tau: it counts as a hit.
            if (C * D < T + tau && (C_before * D <= T - tau || C * D == T) && k < n)
                r = (x(k) + x(k + 1)) / 2;
            else if (C * D >= T + tau && k > 1 && C_before * D > T - tau)
                r = (x(k - 1) + x(k)) / 2;
            p[i] = r;
        }
        return 0;
    }
    const double dn = static_cast<double>(n);
    for (int i = 0; i < K; ++i) {
        double r;
        if (altdef) {
            // With n = 4, p = 50 and D = 100, h is 2.5 and the result is half x_2 plus half x_3.
            // With n = 9, h is 5 and x_5 is taken as it is.
            const double np1 = (dn + 1) * p[i];
            const double h = np1 / D;
            const double rr = std::floor(h + 0.5);
            if (rr * D == np1) {
                const int64_t k = static_cast<int64_t>(rr);
                r = x(k < 1 ? 1 : k > n ? n : k);
            } else {
                const double kf = std::floor(h);
                const double f = h - kf;
                const int64_t k = static_cast<int64_t>(kf);
                if (k <= 0) r = x(1);
                else if (k >= n) r = x(n);
                else r = (1 - f) * x(k) + f * x(k + 1);
            }
        } else {
            const double np = dn * p[i];
            const double h = np / D;
            const double rr = std::floor(h + 0.5);
            // The relative tolerance absorbs rounding in n p. With n = 10 and D = 100, p = 50
            // gives the mean of x_5 and x_6, while p = 25 gives h = 2.5 and the other branch takes
            // x_3.
            if (std::fabs(rr * D - np) / (std::fabs(np) + 1) < 1e-15) {
                const int64_t k = static_cast<int64_t>(rr);
                // A percentage so small that h is taken as 0 has no value
                // below it: the first value is the answer.
                if (k < 1) r = x(1);
                else if (k >= n) r = x(n);
                else r = (x(k) + x(k + 1)) / 2;
            } else {
                const int64_t k = static_cast<int64_t>(std::floor(h)) + 1;
                r = x(k < 1 ? 1 : k > n ? n : k);
            }
        }
        p[i] = r;
    }
    return 0;
}

// Appends the selected observations of the in range to the list variable
// and sums their weights. 0, 1 (Break), 401 or 402.
int build_list(syntax_ctx *sc, int var, int list_var, int64_t *n_out, double *W_out)
{
    dsa_store *s = dsa_sys.cur;
    const bool numeric = storage_type_is_numeric(s->typ[var - 1]);
    const bool weighted = sc->has_weight != 0;
    neumaier_sum W;
    int64_t n = 0;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break()) return 1;
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, i) == 0) continue;
        if (!numeric || double_is_missing(expr_cell_number(var, i))) continue;
        if (weighted) {
            const double wt = expr_eval_obs(sc, sc->exp_expr, i);
            // A missing or zero weight drops the observation before the sign and whole-number
            // checks, so it cannot end in an error.
            if (double_is_missing(wt) || wt == 0) continue;
            if (wt < 0 && sc->weight_kind != WEIGHT_IW) return err_report(402);
            if (sc->weight_kind == WEIGHT_FW && wt != std::floor(wt)) return err_report(401);
            W.add(wt);
        }
        dsa_put_double(s, list_var, static_cast<uint64_t>(++n), static_cast<double>(i));
    }
    double total = W.value();
    if (weighted && sc->weight_kind == WEIGHT_FW) total = std::nearbyint(total);
    *n_out = n;
    *W_out = total;
    return 0;
}

}  // namespace

int pctile_kernel(syntax_ctx *sc, int var, int list_var, int64_t n, int altdef, double D, double W, int K,
                  double *p)
{
    const dsa_store *s = dsa_sys.cur;
    // Each read takes two steps: position k gives an observation number, which gives the value or
    // weight. The weight expression is evaluated only in the core's weighted branch.
    auto obs = [&](int64_t k) { return dsa_get_double_as_int(s, list_var, static_cast<uint64_t>(k)); };
    auto x = [&](int64_t k) { return expr_cell_number(var, obs(k)); };
    auto w = [&](int64_t k) { return expr_eval_obs(sc, sc->exp_expr, obs(k)); };
    return pctile_core(x, w, sc->has_weight != 0, n, altdef, D, W, K, p);
}

int pctile_values(const double *xs, const double *ws, int64_t n, int altdef, double D, double W, int K, double *p)
{
    auto x = [&](int64_t k) { return xs[k - 1]; };
    auto w = [&](int64_t k) { return ws[k - 1]; };
    return pctile_core(x, w, ws != nullptr, n, altdef, D, W, K, p);
}

void pctile_positions(int64_t n, int altdef, double D, int K, const double *p, std::vector<int64_t> *out)
{
    // The core overwrites its percentages, so it runs on a copy and the caller's p stays intact.
    std::vector<double> q(p, p + K);
    auto x = [&](int64_t k) {
        out->push_back(k);
        return 0.0;
    };
    auto w = [](int64_t) { return 0.0; };
    pctile_core(x, w, false, n, altdef, D, 0, K, q.data());
}

int pctile_run(int altdef, double D, int K, double *p)
{
    syntax_ctx *sc = &syntax_global;
    const int var = sc->varlist[0];
    result_clear_all();
    // A negative answer is an error code with its sign turned; otherwise it is the variable that
    // holds the list.
    const int list_var = varname_error_pending(ST_DOUBLE, true);
    if (list_var < 0) return -list_var;
    int64_t n = 0;
    double W = 0;
    int rc = build_list(sc, var, list_var, &n, &W);
    if (rc == 0 && n == 0) {
        const uint8_t saved = interp.output_level;
        interp.output_level = LEVEL_TEXT;
        disp_text("no observations\n");
        interp.output_level = saved;
        return 0;
    }
    if (rc == 0) rc = sort_index_by_var(sc, var, list_var, 1, n);
    if (rc == 0) rc = pctile_kernel(sc, var, list_var, n, altdef, D, W, K, p);
    if (rc) {
        result_clear_all();
        return rc;
    }
    char name[16];
    for (int i = 0; i < K; ++i) {
        std::snprintf(name, sizeof name, "r%d", i + 1);
        ret_set_scalar(name, p[i], RESULT_VISIBLE);
        if (i < PCTILE_LEGACY_SLOTS) legacy_result_set(i + 1, p[i]);
    }
    return 0;
}

int cmd_pctile(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    if (sc->var_count > 1) return err_report(103);

    parse_ctx tok{};
    std::vector<double> p(PCTILE_MAX + 1);
    // nquantiles is looked up only without a percentiles list, and altdef only without weights;
    // otherwise each stays unconsumed for the leftover check.
    int K = opt_number_list_arg(&tok, sc, "percentiles", 1, p.data(), PCTILE_MAX, false);
    double D = 100;
    int q = 0;
    if (K == 0) {
        q = opt_int_arg(&tok, sc, "nquantiles", 1, 2);
        if (q < 2 || q > 1001) return error_text("nquantiles must be between 2 and 1001\n", 198);
    }
    int altdef = 0;
    if (!sc->has_weight) altdef = opt_find(&tok, sc, "altdef", 3, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    wgt_note_assumed(sc, WEIGHT_AW);

    if (K > 0) {
        for (int i = 0; i < K; ++i) {
            // The negated form also refuses a NaN, for which both comparisons are false. Equal
            // neighbours pass the order check.
            if (!(p[i] > 0 && p[i] < 100)) return error_text("percentiles must be between 0 and 100\n", 198);
            if (i > 0 && p[i] < p[i - 1]) return error_text("percentiles() must be in ascending order\n", 198);
        }
    } else {
        // For q = 4 this asks for 1, 2 and 3 over D = 4, the quartiles. The limit of 1001 on q
        // keeps K within PCTILE_MAX.
        K = q - 1;
        D = q;
        for (int i = 0; i < K; ++i) p[i] = i + 1;
    }
    return pctile_run(altdef, D, K, p.data());
}
