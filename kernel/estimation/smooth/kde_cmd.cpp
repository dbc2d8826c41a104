// _KDE and _KDE2 varname [if] [in] [weight], at(varname) kde(varname)
// width(#) [kernel]: the kernel density estimate of varname at every
// observation's evaluation point (the at() variable), written into the
// kde() variable. _KDE2 sums the squared kernel and divides by the
// bandwidth squared. The caller makes both variables and picks the
// bandwidth.
#include "kernel/estimation/commands.h"

#include <cstdint>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/smooth/smooth.h"
#include "kernel/estimation/smooth/smooth_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"

namespace {

// The kernel words in the order they are looked up, with their shortest
// abbreviations.
struct kde_word {
    const char *name;
    int min;
    int id;
};
const kde_word kde_words[] = {
    {"epanechnikov", 2, KDE_EPANECHNIKOV}, {"biweight", 2, KDE_BIWEIGHT}, {"cosine", 3, KDE_COSINE},
    {"gaussian", 3, KDE_GAUSSIAN},         {"parzen", 3, KDE_PARZEN},     {"rectangle", 3, KDE_RECTANGLE},
    {"triangle", 3, KDE_TRIANGLE},         {"epan2", 5, KDE_EPAN2},
};

int kde_run(bool squared)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    // 1.
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->weights_allowed = WEIGHT_FW | WEIGHT_AW | WEIGHT_IW;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    // 2. and 3.
    if (sc->var_count > 1) return err_report(103);
    if (sc->var_count < 1) return err_report(102);
    kde_request rq;
    rq.x_var = sc->varlist[0];
    if (int rc = smooth_require_numeric(rq.x_var)) return rc;
    // 4. and 5.
    wgt_note_assumed(sc, WEIGHT_FW);
    if (int rc = touse_mark(sc, 0, 2, 0, 0, 0)) return smooth_by_quiet(rc);
    const int32_t marker = touse.touse_var;
    const int32_t weight = sc->has_weight ? touse.touse_weight_var : 0;
    // 6.
    int kernels = 0;
    for (const kde_word &w : kde_words)
        if (opt_switch(tok, sc, w.name, w.min, 0) == 1) {
            rq.kernel = w.id;
            ++kernels;
        }
    if (kernels > 1) {
        disp_text_at(3, "only one kernel may be specified\n");
        return 198;
    }
    // 7. to 9.
    rq.at_var = opt_one_var(tok, sc, "at", 2);
    if (rq.at_var <= 0 || !storage_type_is_numeric(dsa_sys.cur->typ[rq.at_var - 1])) return err_invalid("at()");
    rq.out_var = opt_one_var(tok, sc, "kde", 3);
    if (rq.out_var <= 0 || !storage_type_is_numeric(dsa_sys.cur->typ[rq.out_var - 1])) return err_invalid("kde()");
    double h[1];
    if (opt_number_args(tok, sc, "width", 1, h, 1, false) != 1) return err_invalid("width()");
    rq.h = h[0];
    // 10.
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    // 11.
    double W = 0.0;
    int64_t n = 0;
    if (int rc = kde_accumulate(marker, weight, sc->first, sc->last, &W, &n)) return rc;
    if (n == 0) {
        err_report(2000);
        return 2000;
    }
    // 12. to 14.
    double base = static_cast<double>(n);
    if (sc->has_weight) base = sc->weight_kind == WEIGHT_IW ? 1.0 : W;
    if (rq.h < 0.0) {
        disp_text_at(3, "option width() requires positive values\n");
        return 198;
    }
    double scale = base;
    if (rq.h > 0.0) scale = squared ? base * rq.h * rq.h : base * rq.h;
    // 15.
    return kde_density(&rq, scale, marker, weight, sc->first, sc->last, squared);
}

}  // namespace

int cmd_kde(int) { return kde_run(false); }
int cmd_kde2(int) { return kde_run(true); }
