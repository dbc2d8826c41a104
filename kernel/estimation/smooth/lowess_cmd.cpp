// _LOWESS yvar xvar [if] [in], lowess(varname) bwidth(#) [noweight mean]:
// the locally weighted smooth of yvar on xvar, written into the lowess()
// variable at every sample observation and missing elsewhere. The sample
// is taken in x order, ties in x by observation number, so the smooth does
// not depend on the order of the data.
#include "kernel/estimation/commands.h"

#include <algorithm>
#include <numeric>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/smooth/smooth.h"
#include "kernel/estimation/smooth/smooth_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"

int cmd_lowess(int)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    // 1. and 2.
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    if (sc->var_count < 2) return err_report(102);
    if (sc->var_count > 2) return err_report(103);
    const int32_t yv = sc->varlist[0], xv = sc->varlist[1];
    if (int rc = smooth_require_numeric(yv)) return rc;
    if (int rc = smooth_require_numeric(xv)) return rc;
    // 3.
    if (int rc = touse_mark(sc, 0, 2, 0, 0, 0)) return smooth_by_quiet(rc);
    const int32_t marker = touse.touse_var;
    // 4.
    const int32_t out = opt_one_var(tok, sc, "lowess", 3);
    if (out <= 0 || !storage_type_is_numeric(dsa_sys.cur->typ[out - 1])) return err_invalid("lowess()");
    double bw[1];
    if (opt_number_args(tok, sc, "bwidth", 2, bw, 1, false) != 1 || !(bw[0] > 0.0)) return err_invalid("bwidth()");
    const bool weighted = opt_switch(tok, sc, "weight", 1, 1) != 0;
    const bool mean = opt_switch(tok, sc, "mean", 1, 0) == 1;
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    // The marker, x and y over the in range, read once.
    lowess_data d;
    std::vector<double> mark, xs, ys;
    try {
        smooth_read(marker, sc->first, sc->last, &mark);
        smooth_read(xv, sc->first, sc->last, &xs);
        smooth_read(yv, sc->first, sc->last, &ys);
    } catch (...) {
        return err_report(909);
    }
    // 5. and 6. Missing outside the sample.
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    for (int64_t j = 1; j <= N; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (j < sc->first || j > sc->last || mark[static_cast<size_t>(j - sc->first)] == 0.0)
            smooth_store(out, j, SMOOTH_MISSING);
    }
    // 7. to 9. The sample in x order, ties by observation number.
    try {
        std::vector<int64_t> in;
        for (size_t i = 0; i < mark.size(); ++i)
            if (mark[i] != 0.0) in.push_back(static_cast<int64_t>(i));
        const size_t n = in.size();
        std::vector<double> cx(n);
        for (size_t q = 0; q < n; ++q) cx[q] = xs[static_cast<size_t>(in[q])];
        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cx[a] < cx[b]; });
        d.x.resize(n);
        d.y.resize(n);
        d.obs.resize(n);
        for (size_t p = 0; p < n; ++p) {
            const size_t i = static_cast<size_t>(in[order[p]]);
            d.obs[p] = sc->first + static_cast<int64_t>(i);
            d.x[p] = cx[order[p]];
            d.y[p] = ys[i];
        }
    } catch (...) {
        return err_report(909);
    }
    // 10.
    const int64_t n = static_cast<int64_t>(d.x.size());
    return lowess_smooth(&d, out, lowess_half_width(n, bw[0]), weighted, mean);
}
