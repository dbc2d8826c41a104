// The fft command; see fft_cmd.h.
#include "kernel/estimation/fft/fft_cmd.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/fft/fft_transform.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// The value of a variable at an observation as a double, whatever its
// storage type.
double fft_value(int var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

// Calls test(a, b) for the observations lo .. hi in order with the values
// of variables va and vb (vb 0: b is 0), a Break poll before each,
// and stops at the first non-zero answer, which it returns. The values are
// read a run at a time along the store's segments, the same values
// fft_value gives, without finding each record anew.
template <typename Test>
int fft_scan(int va, int vb, int64_t lo, int64_t hi, Test test)
{
    constexpr int64_t RUN = 1024;
    double a[RUN], b[RUN] = {};
    for (int64_t r = lo; r <= hi; r += RUN) {
        const int64_t end = std::min(hi, r + RUN - 1);
        dsa_read_numbers(dsa_sys.cur, va, r, end, a);
        if (vb) dsa_read_numbers(dsa_sys.cur, vb, r, end, b);
        for (int64_t i = r; i <= end; ++i) {
            if (interp_poll_break()) return interp_break_flag();
            if (int rc = test(a[i - r], b[i - r])) return rc;
        }
    }
    return 0;
}

bool fft_included(syntax_ctx *sc, int64_t obs)
{
    return !sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0.0;
}

}  // namespace

int fft_parse_names(parse_ctx *pc, char name1[FFT_NAME_SIZE], char name2[FFT_NAME_SIZE], char *text)
{
    parse_ctx_point(pc, text);
    char *names[2] = {name1, name2};
    for (char *name : names) {
        const char *token = tok_next(pc, TOK_SEP_COMMAND);
        // At most 32 characters, none of the special characters, and a
        // letter or "_" first; whether the name is free is decided when
        // the variable is made.
        if (int rc = name_check(token, true)) return rc;
        std::strcpy(name, token);
    }
    if (*tok_next(pc, TOK_SEP_COMMAND)) return err_report(198);
    return 0;
}

int fft_sample_range()
{
    syntax_ctx *sc = &syntax_global;
    const int64_t last = sc->last;
    int64_t first = sc->first;
    while (first <= last) {
        if (interp_poll_break()) return interp_break_flag();
        if (fft_included(sc, first)) break;
        ++first;
    }
    sc->first = first;
    if (first > last) return 0;
    int64_t p = first + 1;
    while (p <= last) {
        if (interp_poll_break()) return interp_break_flag();
        if (!fft_included(sc, p)) break;
        ++p;
    }
    for (int64_t i = p + 1; i <= last; ++i) {
        if (interp_poll_break()) return interp_break_flag();
        if (fft_included(sc, i)) {
            err_print("contiguous sample required\n");
            return 459;
        }
    }
    sc->last = p - 1;
    return 0;
}

int fft_check_sample(int time_var, int panel_var)
{
    const syntax_ctx *sc = &syntax_global;
    const int64_t first = sc->first, last = sc->last;
    if (panel_var) {
        const double panel = fft_value(panel_var, first);
        if (int rc = fft_scan(panel_var, 0, first + 1, last, [&](double v, double) {
                if (v == panel) return 0;
                err_print("sample includes multiple panels\n");
                return 459;
            }))
            return rc;
    }
    double before = fft_value(time_var, first + 1);
    const double d = before - fft_value(time_var, first);
    return fft_scan(time_var, 0, first + 2, last, [&](double t, double) {
        const double step = t - before;
        before = t;
        if (step == d) return 0;
        err_print("time series may not have gaps\n");
        return 459;
    });
}

int fft_check_missing(int x, int y)
{
    const syntax_ctx *sc = &syntax_global;
    return fft_scan(x, y, sc->first, sc->last, [&](double a, double b) {
        if (!double_is_missing(a) && !(y && double_is_missing(b))) return 0;
        err_print("missing values encountered\n");
        return 459;
    });
}

int cmd_fft(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->by_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    // The variables must be named: an omitted varlist (which the parser
    // reads as every variable) is too few.
    if (!sc->has_varlist || sc->var_count < 1) return err_report(102);
    if (sc->var_count > 2) return err_report(103);
    const int x = sc->varlist[0];
    const int y = sc->var_count == 2 ? sc->varlist[1] : 0;

    parse_ctx tok{};
    const bool inverse = opt_switch(&tok, sc, "idft", 4, 0) == 1;
    int64_t n = opt_long_arg(&tok, sc, "n", 1, -1);
    char generate[FFT_GENERATE_MAX + 1];
    const char *gen = opt_string_arg(&tok, sc, "generate", 3, generate, sizeof generate, FFT_GENERATE_MAX);
    if (!gen || !gen[0]) return err_on_or_off("generate()");
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    char name1[FFT_NAME_SIZE], name2[FFT_NAME_SIZE];
    if (int rc = fft_parse_names(pc, name1, name2, generate)) return rc;

    if (int rc = ts_load_tsset()) return rc;
    const int time_var = tsset.tvar, panel_var = tsset.pvar;
    if (int rc = fft_sample_range()) return rc;
    const int64_t first = sc->first, last = sc->last;
    const int64_t N = last - first + 1;
    if (N <= 0) {
        err_report(2000);
        return 2000;
    }
    if (N == 1) return err_report(2001);
    if (int rc = fft_check_sample(time_var, panel_var)) return rc;
    if (int rc = fft_check_missing(x, y)) return rc;
    if (n == -1) n = N;
    if (n < 1) {
        err_print("n() invalid\n");
        return 198;
    }
    const int64_t m = std::min(n, N);

    // The two results become variables K + 1 and K + 2; they outlive the
    // command only once filled (the executor drops everything above the
    // committed count otherwise, the work variables always).
    dsa_store *s = dsa_sys.cur;
    const int K = static_cast<int>(s->K);
    if (int rc = varname_check_new(name1, ST_DOUBLE)) return rc;
    if (int rc = varname_check_new(name2, ST_DOUBLE)) return rc;
    fft_vars v;
    v.x = x;
    v.y = y;
    v.out_re = K + 1;
    v.out_im = K + 2;
    const double dot = missing_double(0);
    const int64_t nobs = static_cast<int64_t>(dsa_nobs(s));
    for (int var : {v.out_re, v.out_im}) {
        for (int64_t i = 1; i < first; ++i) dsa_put_number(s, var, static_cast<uint64_t>(i), ST_DOUBLE, dot);
        for (int64_t i = last + 1; i <= nobs; ++i) dsa_put_number(s, var, static_cast<uint64_t>(i), ST_DOUBLE, dot);
    }
    // A failure of an earlier temporary is returned again by the later
    // calls, so the last one tells for all four.
    v.cos_tab = varname_error_pending(ST_DOUBLE, true);
    v.sin_tab = varname_error_pending(ST_DOUBLE, false);
    v.fold_re = varname_error_pending(ST_DOUBLE, false);
    v.fold_im = varname_error_pending(ST_DOUBLE, false);
    if (v.fold_im < 0) return -v.fold_im;

    if (int rc = fft_transform(first, N, inverse ? 1.0 : -1.0, m, v)) return rc;
    if (data_changed_count() == 0) {
        for (int var = K + 1; var <= K + 2; ++var) data_changed_var(var);
    }
    interp.committed_vars = K + 2;
    return interp_break_flag();
}
