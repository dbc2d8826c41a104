// _ktau x y tx ty [in] [, N(#)]: the Kendall score of x and y (concordant
// minus discordant pairs among the pairs untied in both) and six tie sums
// built from tx and ty, each observation's tie-group size, for the
// program-level rank-correlation code. Results go to r(score), r(xt),
// r(yt), r(xt2), r(yt2), r(xt3) and r(yt3).
#include "kernel/estimation/commands.h"

#include <cmath>

#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/smooth/smooth.h"
#include "kernel/estimation/smooth/smooth_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Two values differ when they are further apart than ten units of the
// double epsilon relative to the later one.
constexpr double KTAU_TOL = 10.0 * 0x1p-52;

inline bool ktau_differ(double earlier, double later)
{
    return std::fabs(earlier - later) > std::fabs(later) * KTAU_TOL;
}

}  // namespace

void ktau_add_ties(ktau_sums *s, double tx, double ty)
{
    s->xt += (tx - 1) * (2 * tx + 5);
    s->yt += (ty - 1) * (2 * ty + 5);
    s->xt2 += tx - 1;
    s->yt2 += ty - 1;
    s->xt3 += (tx - 1) * (tx - 2);
    s->yt3 += (ty - 1) * (ty - 2);
}

int ktau_compute(const int32_t vars[4], int64_t first, int64_t last, ktau_sums *out)
{
    ktau_sums s;
    if (last < first) {
        *out = s;
        return 0;
    }
    // The tie sums start from the first observation's terms.
    s.xt = s.yt = s.xt2 = s.yt2 = s.xt3 = s.yt3 = 0.0;
    ktau_add_ties(&s, smooth_value(vars[2], first), smooth_value(vars[3], first));
    int rc = 0;
    for (int64_t j = first + 1; j <= last; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            rc = interp.break_flag;
            break;
        }
        const double xj = smooth_value(vars[0], j), yj = smooth_value(vars[1], j);
        for (int64_t i = first; i < j; ++i) {
            const double xi = smooth_value(vars[0], i), yi = smooth_value(vars[1], i);
            if (ktau_differ(xi, xj) && ktau_differ(yi, yj)) s.score += (yi - yj) * (xi - xj) > 0 ? 1.0 : -1.0;
        }
        ktau_add_ties(&s, smooth_value(vars[2], j), smooth_value(vars[3], j));
    }
    *out = s;
    return rc;
}

int cmd_ktau(int)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    // Exactly four numeric variables: the loop reads all four at every
    // observation.
    const int nv = sc->has_varlist ? sc->var_count : 0;
    if (nv < 4) return err_report(102);
    if (nv > 4) return err_report(103);
    int32_t vars[4];
    for (int k = 0; k < 4; ++k) {
        vars[k] = sc->varlist[k];
        if (int rc = smooth_require_numeric(vars[k])) return rc;
    }
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    const int64_t last = opt_long_arg(tok, sc, "N", 1, sc->last);
    if (last > N) {
        disp_text_at(3, "observation numbers out of range\n");
        return 198;
    }
    // The results replace those of the last command.
    result_clear_all();
    ktau_sums s;
    const int rc = ktau_compute(vars, sc->first, last, &s);
    if (last < sc->first) return 0;
    ret_set_scalar("score", s.score, RESULT_VISIBLE);
    ret_set_scalar("xt", s.xt, RESULT_VISIBLE);
    ret_set_scalar("yt", s.yt, RESULT_VISIBLE);
    ret_set_scalar("xt2", s.xt2, RESULT_VISIBLE);
    ret_set_scalar("yt2", s.yt2, RESULT_VISIBLE);
    ret_set_scalar("xt3", s.xt3, RESULT_VISIBLE);
    ret_set_scalar("yt3", s.yt3, RESULT_VISIBLE);
    return rc;
}
