// The current settings record and the posterior-moment refinement.
#include "kernel/estimation/xtre/xtre_settings.h"

#include <cmath>

#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/break_poll.h"

// Holds the pointer to the running command's settings and fits a normal approximation to one
// panel's random effect. xtre_panel_moments repeatedly integrates the family's integrand over
// nodes placed by the current mean and standard deviation, and takes new moments from the sums.
// The node and weight variables must already hold the rule, as xtre_gauss_hermite_vars leaves it.
xtre_settings *xtre_current = nullptr;

namespace {

constexpr double M = XTRE_MISSING;

// A constant written in the package's hexadecimal form.
double hex_constant(const char *text)
{
    double v = 0;
    const char *exponent = nullptr;
    if (num_text_check(text, &exponent) != 1) return 0;
    num_from_text(&v, text);
    return v;
}

// Written as a negated comparison so that NaN counts as settled: when mu and mu_old are both 0 the
// quotient is 0/0, and the mean has indeed stopped moving.
bool within(double q, double tol) { return !(std::fabs(q) > tol); }

}  // namespace

int xtre_panel_moments(xtre_settings *st, xtre_panel *p)
{
    const double tau = hex_constant("+1.0000000000000X-011");
    const double floor_s = hex_constant("+1.0000000000000X-012");
    const bool intreg = st->family == 6;
    xtre_integrand_fn value = nullptr, d1 = nullptr, d2 = nullptr;
    if (!intreg && !xtre_family_callbacks(st->family, &value, &d1, &d2)) {
        // No integrand of this family: the unadapted rule.
        p->mode = 0;
        p->scale = 1;
        return interp.break_flag;
    }
    auto f_at = [&](double u, double *out, double *L, bool store) {
        if (intreg) return xtre_integrand_intreg_scaled(u, out, p, L, store);
        return value(u, out, p);
    };
    // 1, 2.
    double L = p->logf_var > 0 ? expr_cell_number(p->logf_var, p->first_obs) : 0;
    // The old values differ from the new ones so that the first convergence test fails: (0 + 1) /
    // 0 is infinite.
    double mu = 0, sigma = 1, mu_old = -1, sigma_old = 0;
    int resets = 0, passes = 0;
    const double r2 = std::sqrt(2.0);
    for (;;) {
        // 3.1
        if (within((mu - mu_old) / mu, tau) && within((sigma - sigma_old) / sigma, tau)) break;
        if (passes >= 1000) break;
        // 3.2
        const double s = sigma > floor_s ? sigma : floor_s;
        mu_old = mu;
        sigma_old = s;
        // 3.3
        double S0 = 0, S1 = 0, S2 = 0;
        for (int j = 1; j <= st->n_quad; ++j) {
            // Only thread 0 (the interpreter's) polls the window system.
            if (p->thread == 0) win_poll(winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            const double w = expr_cell_number(st->weight_var, j), a = expr_cell_number(st->node_var, j);
            const double u = mu + r2 * s * a;
            double f = 0;
            if (int rc = f_at(u, &f, &L, false)) return rc;
            // The factor e^(a^2) cancels the rule's own weight function, and r2 * s is the
            // Jacobian of u, so the sums approximate plain integrals of f, u f and u^2 f.
            const double om = r2 * s * w * xtre_gexp(a * a) * f;
            S0 += om;
            S1 += om * u;
            S2 += om * u * u;
        }
        // 3.4
        mu = S1 / S0;
        const double v = S2 / S0 - mu * mu;
        // A negative variance becomes the missing value, which the check below replaces with
        // floor_s.
        sigma = v < 0 ? M : std::sqrt(v);
        bool reset = false;
        // 3.5: the second failure drops the log scale and, for interval
        // regression, restarts from the best integer point.
        if (resets == 1 && !std::isfinite(mu)) {
            p->logf_var = -1;
            sigma = floor_s;
            mu = 0;
            mu_old = -1;
            sigma_old = -1;
            if (intreg) {
                L = 0;
                double best = -M, mu_star = 0, f = 0;
                for (int u = 0; u <= 15; ++u) {
                    // An L of 0 counts as no value, and the strict comparison keeps the earlier
                    // candidate on a tie.
                    if (int rc = f_at(u, &f, &L, true)) return rc;
                    if (L != 0 && L > best) best = L, mu_star = u;
                }
                L = 0;
                for (int u = -1; u >= -15; --u) {
                    if (int rc = f_at(u, &f, &L, true)) return rc;
                    if (L != 0 && L > best) best = L, mu_star = u;
                }
                mu = mu_star;
                mu_old = mu_star - 1;
                L = best == -M ? 0 : best;
            }
            reset = true;
        }
        // 3.6, 3.7
        if (!std::isfinite(mu) || mu >= M) {
            mu_old = -1;
            mu = 0;
            reset = true;
        }
        if (!std::isfinite(sigma) || sigma >= M) {
            sigma_old = -1;
            sigma = floor_s;
        }
        // 3.8 - 3.10
        if (reset) ++resets;
        if (intreg) {
            double f = 0;
            if (int rc = f_at(mu, &f, &L, true)) return rc;
        }
        ++passes;
        // After a third non-finite mean, mu is 0 and sigma is floor_s, which the lines below turn
        // into mode 0 and scale 1.
        if (resets >= 3) break;
    }
    // 4, 5.
    if (sigma < floor_s / 2) sigma = 1, mu = 0;
    if (sigma == floor_s && mu == 0) sigma = 1;
    p->scale = sigma;
    p->mode = mu;
    return interp.break_flag;
}
