// _gllamm_ord outvar [in], y() xb() zu() nlog() link() olog() nresp() resp()
//     [st() lv()]
// The log probability of each observation's ordinal category, response by
// response: response i has K_i categories (row 1 of nresp()), their values
// in column i of resp(), its K_i - 1 cut points among the xb() variables
// after the linear predictor, and with lv() the marker value of row 1 of
// olog(). Missing results become -100 in a last pass.
#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/commands.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/estimation/multilevel/gllamm_internal.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"

namespace {

int ord_error(const char *text, int rc)
{
    interp.output_level = 3;
    disp_text(text);
    return rc;
}

// Phi(x/s) of the scaled probit: no probability without a scale above 0
// (a scale of 0 or "." made x/s an infinity or a number near 0, read as
// "." or as one half).
inline double soprobit_cdf(double x, double s)
{
    if (!(s > 0) || s >= GLL_MISS) return GLL_MISS;
    return normal_cdf(x / s);
}

inline double ord_cdf(int32_t link, double x, const char *rec, gll_col st)
{
    switch (link) {
    case 1: {
        const double b = gll_exp(-x);
        return 1 / (b + 1);
    }
    case 2: return normal_cdf(x);
    case 3: return 1 - gll_exp(-gll_exp(x));
    default: return soprobit_cdf(x, gll_get(rec, st));
    }
}

// One response's categories, read once before its loop (through mat_el, so
// any storage of resp() serves).
struct ord_response {
    int32_t link = 1;
    int32_t K = 0;
    int32_t v = 0;    // olog marker
    int32_t cp = 1;   // xb position just before the first cut point
    std::vector<double> cat;  // R(resp[j, i]) for j = 1 .. K
};

void ord_block(const gllamm_ord_args *a, const ord_response &r, int64_t lo, int64_t hi, bool poll, bool serial,
               bool *stopped)
{
    const gll_col y = gll_column(a->y), out = gll_column(a->out), zu = gll_column(a->zu);
    const gll_col xb1 = gll_column(a->xb[0]);
    const gll_col st = a->st ? gll_column(a->st) : gll_col{};
    const gll_col lv = a->lv_given ? gll_column(a->lv) : gll_col{};
    gll_col kap[GLLAMM_XB_MAX];
    for (int32_t j = 1; j < r.K; ++j) kap[j] = gll_column(a->xb[r.cp + j - 1]);
    const double vi = r.v;
    int32_t counter = 0;
    gll_cursor cur;
    for (int64_t o = lo; o < hi; ++o) {
        if (serial) {
            if (interp_poll_break(gll_poll_rate())) {
                *stopped = true;
                return;
            }
        } else {
            if (poll) win_poll_counter(&counter, gll_poll_rate());
            if (gll_break()) continue;
        }
        char *rec = cur.rec(o);
        const double yv = gll_get(rec, y);
        const bool lv_ok = !a->lv_given || gll_get(rec, lv) == vi;
        const double eta = gll_get(rec, zu) + gll_get(rec, xb1);
        // A probability that could not be computed (a missing scale or
        // predictor makes the distribution function ".") is no number: a
        // difference with it, or its log, would pass for a log probability
        // near 709.
        auto known = [](double p) { return p < GLL_MISS; };
        double F = ord_cdf(r.link, eta - gll_get(rec, kap[1]), rec, st);
        if (yv == r.cat[0] && lv_ok) gll_put(rec, out, known(F) && 1 - F > 0 ? std::log(1 - F) : GLL_MISS);
        for (int32_t j = 2; j <= r.K - 1; ++j) {
            const double Fj = ord_cdf(r.link, eta - gll_get(rec, kap[j]), rec, st);
            if (yv == r.cat[static_cast<size_t>(j - 1)] && lv_ok)
                gll_put(rec, out, known(F) && known(Fj) && F - Fj > 0 ? std::log(F - Fj) : GLL_MISS);
            F = Fj;
        }
        if (yv == r.cat[static_cast<size_t>(r.K - 1)] && lv_ok)
            gll_put(rec, out, known(F) && F > 0 ? std::log(F) : GLL_MISS);
    }
}

}  // namespace

double gllamm_ord_cdf(int32_t link, double x, int32_t st_var, int64_t obs)
{
    if (link == 4) return soprobit_cdf(x, gll_val(st_var, obs));
    return ord_cdf(link, x, nullptr, gll_col{});
}

int gllamm_ord_kernel(const gllamm_ord_args *a)
{
    const int64_t first = syntax_global.first, last = syntax_global.last;
    int32_t v_last = 0;
    {
        gllamm_plan_scope plan(last - first + 1);
        int32_t cp = 1;
        for (int32_t i = 1; i <= a->nlog; ++i) {
            ord_response r;
            r.v = gllamm_mat_int(&a->olog, 1, i);
            r.K = gllamm_mat_int(&a->nresp, 1, i);
            r.link = a->link[i - 1];
            r.cp = cp;
            r.cat.resize(static_cast<size_t>(r.K));
            for (int32_t j = 1; j <= r.K; ++j) r.cat[static_cast<size_t>(j - 1)] = gllamm_mat_int(&a->resp, j, i);
            v_last = r.v;
            if (!plan.p.parallel) {
                bool stopped = false;
                ord_block(a, r, first, last + 1, false, true, &stopped);
                if (stopped) return interp.break_flag;
            } else {
                gllamm_team(plan.p.threads, [&](int32_t t) {
                    int64_t lo, hi;
                    gllamm_block(&plan.p, first, last, t, &lo, &hi);
                    bool stopped = false;
                    if (lo < hi) ord_block(a, r, lo, hi, t == 0, false, &stopped);
                });
                if (interp_poll_break(gll_poll_rate())) return interp.break_flag;
            }
            cp += r.K - 1;
        }
    }
    const gll_col out = gll_column(a->out);
    const gll_col lv = a->lv_given ? gll_column(a->lv) : gll_col{};
    const double vl = v_last;
    for (int64_t o = first; o <= last; ++o) {
        if (interp_poll_break(gll_poll_rate())) break;
        char *rec = gll_rec(o);
        if (!gll_missing(gll_get(rec, out))) continue;
        if (a->lv_given && gll_get(rec, lv) != vl) continue;
        gll_put(rec, out, -100);
    }
    return interp.break_flag;
}

int cmd_gllamm_ord(int arg)
{
    (void)arg;
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    if (sc->var_count < 1) return err_report(102);
    if (sc->var_count > 1) return err_report(103);

    gllamm_ord_args a;
    a.out = sc->varlist[0];
    if (!(a.y = opt_one_var(tok, sc, "y", 1))) return err_invalid("y()");
    std::vector<int32_t> xb;
    const int n_xb = opt_varlist_arg(tok, sc, "xb", 2, &xb, 0);
    if (n_xb < 1 || n_xb > GLLAMM_XB_MAX) return err_invalid("xb()");
    for (int i = 0; i < n_xb; ++i) a.xb[i] = xb[static_cast<size_t>(i)];
    a.xb_n = n_xb;
    if (!(a.zu = opt_one_var(tok, sc, "zu", 2))) return err_invalid("zu()");
    a.st = opt_one_var(tok, sc, "st", 2);
    a.lv = opt_one_var(tok, sc, "lv", 2);
    a.lv_given = a.lv != 0;
    a.nlog = opt_int_arg(tok, sc, "nlog", 4, -1);
    if (a.nlog < 0) return err_invalid("nlog()");

    char link[GLLAMM_WORDS_SIZE];
    char olog[GLLAMM_NAME_SIZE], nresp[GLLAMM_NAME_SIZE], resp[GLLAMM_NAME_SIZE];
    if (!opt_string_arg(tok, sc, "link", 4, link, GLLAMM_WORDS_SIZE, GLLAMM_WORDS_MAX)) return 909;
    if (!link[0]) return err_invalid("link()");
    if (!opt_string_arg(tok, sc, "olog", 4, olog, GLLAMM_NAME_SIZE, 1)) return 909;
    if (!olog[0]) return err_invalid("olog()");
    if (!opt_string_arg(tok, sc, "nresp", 5, nresp, GLLAMM_NAME_SIZE, 1)) return 909;
    if (!nresp[0]) return err_invalid("nresp()");
    if (!opt_string_arg(tok, sc, "resp", 4, resp, GLLAMM_NAME_SIZE, 1)) return 909;
    if (!resp[0]) return err_invalid("resp()");
    if (int rc = opt_report_leftover(tok, sc)) return rc;

    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (int rc = mat_find_checked(olog, &a.olog)) return rc;
    if (int rc = mat_find_checked(nresp, &a.nresp)) return rc;
    if (int rc = mat_find_checked(resp, &a.resp)) return rc;
    if (a.olog.cols < a.nlog) return ord_error("dimension of olog matrix insufficient\n", 503);
    if (a.nresp.cols < a.nlog) return ord_error("dimension of nresp matrix insufficient\n", 503);
    if (a.resp.cols < a.nlog) return ord_error("dimension of resp matrix insufficient\n", 503);
    // A response needs two categories at least: the first-category step
    // reads its first cut point and the last category's the last.
    int32_t kmax = 0;
    for (int32_t i = 1; i <= a.nlog; ++i) {
        const int32_t K = gllamm_mat_int(&a.nresp, 1, i);
        if (K < 2) return err_invalid("nresp()");
        if (K > kmax) kmax = K;
    }
    if (a.resp.rows < kmax) return ord_error("row dimension of resp matrix insufficient\n", 503);

    int32_t n_link = 0;
    for (const std::string &w : gllamm_words(link)) {
        int32_t code = 0;
        if (w == "ologit") code = 1;
        else if (w == "oprobit") code = 2;
        else if (w == "ocll") code = 3;
        else if (w == "soprobit") {
            if (!a.st) return ord_error("st() required with this link\n", 198);
            code = 4;
        } else {
            return ord_error("invalid link\n", 198);
        }
        if (n_link < GLLAMM_WORDS_MAX) a.link[n_link] = code;
        ++n_link;
    }
    if (n_link < a.nlog) return ord_error("not enough links specified\n", 198);

    // The count over every column of nresp(); the responses in use must
    // find their own cut points too, whatever the columns beyond nlog hold.
    int64_t need = 1, used = 1;
    for (int32_t c = 1; c <= a.nresp.cols; ++c) {
        const int64_t k1 = static_cast<int64_t>(gllamm_mat_int(&a.nresp, 1, c)) - 1;
        need += k1;
        if (c <= a.nlog) used += k1;
    }
    if (a.xb_n < need || a.xb_n < used) return ord_error("not enough xbeta() variables\n", 198);

    return gllamm_ord_kernel(&a);
}
