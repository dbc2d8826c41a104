// The grid search of the starting variance: one worker for the four
// families (they differ only in the observation's log term) and the
// search loop with its log lines.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/random_effects/re_rho.h"

#include <cmath>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_panel.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double M = XTRE_MISSING;
constexpr double SQRT_PI = 1.7724538509055160273;

// The observation's log term at z = xb + c: q is the +-1 outcome sign, y
// the count (Poisson).
double log_term(int family, int32_t q, double y, double z)
{
    switch (family) {
    case 1: return lnnormal_cdf(z * q);
    case 2: return xtre_glog(1 / (1 + xtre_gexp(z * -q)));
    case 3: {
        const double g1 = xtre_gexp(z), g2 = xtre_gexp(-g1);
        return xtre_glog(-q * g2 + (q == 1 ? 1 : 0));
    }
    default: {
        const double mu = z < -709 ? 0 : std::exp(z);
        return y * z - mu - xtre_lnfact(y);
    }
    }
}

}  // namespace

int64_t re_panel_end(int var, int64_t obs)
{
    const int64_t last = syntax_global.last;
    if (obs >= last) return obs;
    const double id = expr_cell_number(var, obs);
    int64_t e = obs;
    while (e + 1 <= last && expr_cell_number(var, e + 1) == id) ++e;
    return e;
}

int re_rho_grid_lnl(int family, double r, double *v)
{
    const xtre_settings *st = xtre_current;
    const syntax_ctx *sc = &syntax_global;
    const double s = xtre_gsqrt((r + r) / (1 - r));
    if (sc->last < sc->first) {
        *v = 0;
        return interp.break_flag;
    }
    dsa_store *ds = dsa_sys.cur;
    double total = 0;
    for (int64_t b = sc->first; b <= sc->last;) {
        const int64_t e = re_panel_end(st->panel_var, b);
        const double h = st->logf_var > 0 ? expr_cell_number(st->logf_var, b) : 0;
        const double w = expr_cell_number(st->pweight_var, b);
        double m = 0;
        for (int k = 1; k <= st->n_quad; ++k) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            const double wk = expr_cell_number(st->weight_var, k), c = expr_cell_number(st->node_var, k) * s;
            double E = 0;
            for (int64_t t = b; t <= e; ++t) {
                const int32_t q = family == 4 ? 1 : dsa_get_long(ds, st->sign_var, static_cast<uint64_t>(t));
                const double y = family == 4 ? expr_cell_number(st->depvar, t) : 0;
                E += log_term(family, q, y, expr_cell_number(st->xb_var, t) + c);
            }
            if (E < M) m += xtre_gexp(E - h) * wk;
        }
        if (!(m > 1e-307)) {
            *v = M;
            interp.output_level = 3;
            disp_set_style();
            disp_text("cannot compute lnsig2u initial value \n");
            if (interp.output_level >= interp.quiet_level) disp_flush();
            return 430;
        }
        total += (xtre_glog(m / SQRT_PI) + h) * w;
        b = e + 1;
    }
    *v = total;
    return interp.break_flag;
}

void re_rho_log(const char *label, double r, double v, bool tau)
{
    interp.output_level = 1;
    disp_set_style();
    disp_text(tau ? "tau = " : "rho = ");
    interp.output_level = 0;
    disp_set_style();
    disp_text(dfmt_number("%4.1f", r, 0));
    disp_text_mode("     ", 1);
    interp.output_level = 1;
    disp_set_style();
    disp_text((std::string(label) + " = ").c_str());
    interp.output_level = 0;
    disp_set_style();
    disp_text(dfmt_number("%10.0g", v, 0));
    disp_text_mode("\n", 1);
    if (interp.output_level >= interp.quiet_level) disp_flush();
}

int re_rho_search(int family, const mlk_context *ctx, double *r)
{
    const bool tau = family != 1;
    const char *label = ctx->crittype[0] ? ctx->crittype : "log likelihood";
    double v0 = 0;
    if (int rc = re_rho_grid_lnl(family, 0, &v0)) return rc;
    if (ctx->log) re_rho_log(label, 0, v0, tau);
    double prev = v0, x = 0;
    for (;;) {
        x += 0.1;
        double v = 0;
        if (int rc = re_rho_grid_lnl(family, x, &v)) return rc;
        if (ctx->log) re_rho_log(label, x, v, tau);
        if (prev >= v || x >= 0.75) break;
        prev = v;
    }
    const double out = x - 0.1;
    *r = out < 0.1 ? 0.1 : out;
    return interp.break_flag;
}
