// _GEERC: fills the working-correlation matrix named by r() in place from
// the parameters named by a(), for the structure named by c().
//
//   _GEERC, c(word) a(name) r(name) [n(#) b(#)]
//
// R gets 1 on its diagonal and, off it, the exchangeable scalar, the lag
// correlations of the first row of A (stationary, autoregressive) or the
// clipped elements of A (nonstationary, unstructured). A matrix too small
// for what is written or read is refused before R is touched.
#include <cstring>

#include "kernel/estimation/commands.h"
#include "kernel/estimation/gee/gee_state.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

double geerc_clip(double x) { return x > 1 ? 1 : (x < -1 ? -1 : x); }

// The elements of A the structure reads lie inside A.
bool geerc_a_reaches(int32_t code, const matrix_handle &A, int32_t n, int32_t b)
{
    if (n < 2) return true;
    switch (code) {
    case GEE_CORR_STATM: {
        const int32_t top = (b < n ? b : n) - 1;  // largest lag read
        return top < 1 || (A.rows >= 1 && A.cols > top);
    }
    case GEE_CORR_ARM: return A.rows >= 1 && A.cols >= n;
    case GEE_CORR_NONST:
        if (b < 2) return true;
        return A.rows >= n && A.cols >= n;
    case GEE_CORR_UNSTR: return A.rows >= n && A.cols >= n;
    default: return true;
    }
}

}  // namespace

int cmd_geerc(int)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    char cword[GEE_TEXT_SIZE] = {}, aname[GEE_TEXT_SIZE] = {}, rname[GEE_TEXT_SIZE] = {};
    opt_string_arg(tok, sc, "c", 1, cword, GEE_TEXT_SIZE, 1);
    if (!cword[0]) return err_report(198);
    opt_string_arg(tok, sc, "a", 1, aname, GEE_TEXT_SIZE, 1);
    if (!aname[0]) return err_report(198);
    opt_string_arg(tok, sc, "r", 1, rname, GEE_TEXT_SIZE, 1);
    if (!rname[0]) return err_report(198);
    const int32_t n = opt_int_arg(tok, sc, "n", 1, -1);
    const int32_t b = opt_int_arg(tok, sc, "b", 1, -1);
    if (int rc = opt_report_leftover(tok, sc)) return rc;

    const int32_t code = gee_corr_code(cword);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle R, A;
    if (int rc = mat_find_checked(rname, &R)) return rc;
    if (code >= GEE_CORR_STATM && code <= GEE_CORR_UNSTR)
        if (int rc = mat_find_checked(aname, &A)) return rc;
    if (n <= 0 || code == GEE_CORR_FIXED || code == GEE_CORR_OTHER) return 0;
    if (R.rows < n || R.cols < n || !geerc_a_reaches(code, A, n, b)) return err_report(503);

    double exch = 0;
    if (code == GEE_CORR_EXCHAN && scalar_get_num(aname, &exch, false) != 0) exch = 0;
    for (int32_t i = 0; i < n; ++i) {
        mat_put_el(&R, i, i, 1.0);
        for (int32_t j = i + 1; j < n; ++j) {
            const int32_t lag = j - i;
            double x = 0;
            switch (code) {
            case GEE_CORR_EXCHAN: x = exch; break;
            case GEE_CORR_STATM: x = lag < b ? mat_el(&A, 0, lag) : 0; break;
            case GEE_CORR_ARM: x = mat_el(&A, 0, lag); break;
            case GEE_CORR_NONST: x = lag < b ? geerc_clip(mat_el(&A, i, j)) : 0; break;
            case GEE_CORR_UNSTR: x = geerc_clip(mat_el(&A, i, j)); break;
            default: x = 0; break;
            }
            mat_put_el(&R, i, j, x);
            if (R.storage == MAT_FULL) mat_put_el(&R, j, i, x);
        }
    }
    return 0;
}
