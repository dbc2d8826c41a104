// Predictions at the observed outcome of a generalized SEM equation, per
// observation: the density or probability (__gsem_predict_dens()), the
// distribution function P(Y <= y) (__gsem_predict_dist()) and the survivor
// function P(T > t) of the survival families (__gsem_predict_surv()), each
// written into the column out in place. The three take the same arguments
// (code, selector, outcome, linear predictor, auxiliary value, offset,
// output), check them alike and run the same row loop; the formulas differ.
//
// Every row of out is written: "." first, then the prediction when the row
// is selected and every value it needs can be computed. An auxiliary value
// that is missing or gives no usable constant (a variance that is not
// positive, an overflowing scale) makes every row ".".
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_binomial.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

constexpr double GSEM_LN_2PI = 1.8378770664093453;

// The kind picks the formula function in gsem_pr_slice() and the codes pr_has_formula() accepts;
// PR_DENS alone admits code 27 and needs lphi.
enum gsem_pr_kind { PR_DENS, PR_DIST, PR_SURV };

// Constants of a family derived from its auxiliary value.
struct gsem_pr_const {
    // The defaults are the exact constants for an auxiliary value of 0: exp(0) = 1 and lnGamma(1)
    // = 0, so pr_constants() leaves them alone in that case.
    double kap = 1, L0 = 0;  // gamma: shape, log-density constant
    double s2 = 0, ls = 0, sd = 0;  // gaussian: variance, its log, sd
    double m = 0;                   // nbinomial mean: 1 / alpha
    double delta = 0, ld = 0;       // nbinomial constant: delta, ln(1 + delta)
    double s = 0;                   // weibull p, lognormal sigma, loglogistic gamma, beta phi
    // Stays 0 for the distribution, which does not use it.
    double lphi = 0;                // beta: lnGamma(phi)
    double c = 0;                   // 3pl guessing probability
};

// Filled once by pr_builtin(), then only read by the row slices, which write nothing but their own
// rows of out. The argument slot aux lands in one of three places by code: trials for 4-6, cuts
// and K for 24-26, base for 27, and the scalar aux for 10-23. The pointers refer to the arguments'
// own storage.
struct gsem_pr_job {
    int kind = PR_DENS, code = 0;
    bool dead = false;  // the constants failed: every row "."
    const double *touse = nullptr, *y = nullptr, *xb = nullptr, *off = nullptr;
    int64_t ycols = 1, b = 1;
    const double *trials = nullptr, *cuts = nullptr;
    int64_t K = 0, base = 0;
    double aux = 0;
    gsem_pr_const k;
    double *out = nullptr;
};

const double PR_NA = gsem_missing;

bool pr_bad(double x) { return gsem_is_missing(x); }

// Limits z to [-C, C]: with C = 18, 25 becomes 18 and -25 becomes -18. A NaN fails both
// comparisons and comes back unchanged.
double pr_clamp(double z, double C) { return z > C ? C : z < -C ? -C : z; }

// Decides both which codes have a survivor function and which need a three-column outcome. A code
// added here also needs its own case in pr_surv(), whose default branch computes code 18.
bool pr_survival_code(int code) { return code == 8 || code == 9 || code == 10 || (code >= 15 && code <= 18); }

// false when the auxiliary value gives no usable constants.
bool pr_constants(const gsem_pr_job &J, gsem_pr_const *k)
{
    const int code = J.code;
    // The other codes have no scalar auxiliary value, so nothing can fail and the defaults stand.
    if (code < 10 || code > 23) return true;
    const double aux = J.aux;
    if (pr_bad(aux)) return false;
    switch (code) {
    case 10:
        if (aux != 0) {
            // The auxiliary value is a log scale, so the shape is exp(-2 aux): 0.5 gives about
            // 0.368.
            k->kap = gsem_exp(-2 * aux);
            if (pr_bad(k->kap)) return false;
            const double lg = bif_lngamma(k->kap);
            if (pr_bad(lg)) return false;
            // This is kap * ln(kap) - lnGamma(kap), using ln(kap) = -2 * aux instead of taking a
            // logarithm.
            k->L0 = -2 * aux * k->kap - lg;
        }
        return true;
    case 11:
    case 12:
        // A variance that is not positive has no density or distribution.
        if (!(aux > 0)) return false;
        // The density reads the variance and its log, the distribution the standard deviation.
        k->s2 = aux, k->ls = std::log(aux), k->sd = std::sqrt(aux);
        return true;
    // The auxiliary value is ln(alpha): ln(0.5) gives m = 2.
    case 13: k->m = gsem_exp(-aux); return !pr_bad(k->m);
    case 14:
        k->delta = gsem_exp(aux);
        if (pr_bad(k->delta)) return false;
        k->ld = std::log1p(k->delta);
        return true;
    case 15:
    case 16:
    case 17: k->s = gsem_exp(aux); return !pr_bad(k->s);
    case 18: k->s = gsem_exp(aux); return !pr_bad(k->s) && k->s != 0;
    case 19:
    case 20:
    case 21:
        k->s = gsem_exp(aux);
        if (pr_bad(k->s)) return false;
        // Only the density uses lnGamma(phi), and only it requires the square of phi to be
        // computable, which limits the auxiliary value more tightly than phi itself does.
        if (J.kind == PR_DENS) {
            if (pr_bad(k->s * k->s)) return false;
            k->lphi = bif_lngamma(k->s);
            if (pr_bad(k->lphi)) return false;
        }
        return true;
    default:  // 22, 23
        // Code 22 takes the probability as given, code 23 on the logit scale, so an auxiliary
        // value of 0 means 0 for the first and 0.5 for the second. Both ends of [0, 1] are
        // accepted.
        k->c = code == 22 ? aux : bif_invlogit(aux);
        return !pr_bad(k->c) && k->c >= 0 && k->c <= 1;
    }
}

// The success probability of a binomial row with its logarithms: ln p and
// ln q for the density, p alone for the distribution; false when missing.
bool pr_binomial_p(int code, double z, double *p, double *lp, double *lq)
{
    // With h = exp(z), q = exp(-h), so ln q is exactly -h and needs no logarithm. expm1 keeps a
    // small p: h = 1e-20 gives p = 1e-20, where 1 - exp(-h) would round to 0.
    if (code == 4) {
        const double h = gsem_exp(z);
        if (pr_bad(h)) return false;
        *p = -std::expm1(-h);
        *lq = -h;
        *lp = gsem_log(*p);
    } else if (code == 5) {
        // At |z| = 18 the smaller of p and q is about 1.5e-8, so the exponential cannot overflow
        // and both logarithms stay finite.
        z = pr_clamp(z, 18);
        const double e = gsem_exp(z), l1e = std::log1p(e);
        *p = e / (1 + e);
        *lq = -l1e, *lp = z - l1e;
    } else {
        // The bound of 6 leaves a tail of about 1e-9. ln q below comes from the cdf at -z, because
        // 1 - p would lose digits when p is near 1.
        z = pr_clamp(z, 6);
        *p = normal_cdf(z);
        if (pr_bad(*p)) return false;
        *lq = gsem_log(normal_cdf(-z)), *lp = gsem_log(*p);
    }
    return true;
}

// The beta mean mu under its link with 1 - mu formed without
// cancellation; false when it cannot be formed.
bool pr_beta_mean(int code, double z, double *mu, double *q)
{
    if (code == 19) {
        const double h = gsem_exp(z);
        if (pr_bad(h)) return false;
        *mu = -std::expm1(-h), *q = gsem_exp(-h);
    } else if (code == 20) {
        // Unlike the binomial links, z is not clamped here, so an overflowing exponential is
        // reported as a failure. Forming q on its own matters for large z: at z = 40 it is about
        // 4e-18, while 1 - mu would be 0.
        const double e = gsem_exp(z);
        if (pr_bad(e)) return false;
        *mu = e / (1 + e), *q = 1 / (1 + e);
    } else {
        *mu = normal_cdf(z), *q = normal_cdf(-z);
        if (pr_bad(*mu)) return false;
    }
    return true;
}

// ln t of a survival row; "." for t <= 0 or missing.
double pr_lt(double t) { return gsem_log(t); }

// Most cases build the log density and exponentiate once at the end, so large gamma terms cancel
// before they can overflow. z is the linear predictor plus offset, already checked by
// gsem_pr_slice(); code 27 ignores it and reads its own row of xb and off.
double pr_dens(const gsem_pr_job &J, int64_t i, double z)
{
    const gsem_pr_const &k = J.k;
    // The outcome is stored by rows, ycols apart. Only the first column is used, except by code 7,
    // which reads a truncation point from the second.
    const double *yr = J.y + i * J.ycols;
    const double y = yr[0];
    switch (J.code) {
    case 1: {
        const double h = gsem_exp(z);
        if (pr_bad(h)) return PR_NA;
        return y != 0 ? -std::expm1(-h) : gsem_exp(-h);
    }
    case 2: {
        const double e = gsem_exp(pr_clamp(z, 18));
        return y != 0 ? e / (1 + e) : 1 / (1 + e);
    }
    case 3: {
        z = pr_clamp(z, 6);
        // By symmetry 1 - F(z) is F(-z), which keeps its digits when z is large.
        return normal_cdf(y != 0 ? z : -z);
    }
    case 4:
    case 5:
    case 6: {
        const double n = J.trials[i];
        // Written as negated comparisons so that a NaN in y or n is refused along with y < 0 and y
        // > n.
        if (pr_bad(n) || pr_bad(y) || !(y >= 0) || !(n - y >= 0)) return PR_NA;
        double p, lp, lq;
        // No successes has probability exp(-h) to the power n. This equals the n * lq below but
        // does not form ln p, which has no finite value once p underflows to 0.
        if (J.code == 4 && y == 0) {
            const double h = gsem_exp(z);
            return pr_bad(h) ? PR_NA : gsem_exp(-h * n);
        }
        if (!pr_binomial_p(J.code, z, &p, &lp, &lq)) return PR_NA;
        double v;
        // At y = 0 and y = n the binomial coefficient is 1 and one of the logarithms has weight 0;
        // leaving it out means it need not be finite.
        if (y == 0) v = n * lq;
        else if (y == n) v = y * lp;
        else {
            if (pr_bad(lp) || pr_bad(lq)) return PR_NA;
            // Log of the binomial coefficient: n = 5, y = 2 gives ln 120 - ln 2 - ln 6 = ln 10.
            const double a = bif_lngamma(n + 1), b = bif_lngamma(y + 1), c = bif_lngamma(n - y + 1);
            if (pr_bad(a) || pr_bad(b) || pr_bad(c)) return PR_NA;
            v = (n - y) * lq + y * lp + a - b - c;
        }
        return pr_bad(v) ? PR_NA : gsem_exp(v);
    }
    case 7: {
        const double mu = gsem_exp(z);
        if (pr_bad(mu)) return PR_NA;
        double g = 1;
        // A second column truncates the count at r, and the density is divided by P(Y > r). A
        // negative or missing r leaves g = 1, no truncation. With z = 0, r = 0 and y = 1, g = 1 -
        // exp(-1) = 0.632 and the result is 0.368 / 0.632 = 0.582.
        if (J.ycols == 2) {
            const double r = yr[1];
            if (r >= 0 && !pr_bad(r)) {
                g = bif_gammap(1 + r, mu);  // P(Y > r)
                if (pr_bad(g) || g == 0) return PR_NA;
            }
        }
        const double l = bif_lngamma(y + 1);
        if (pr_bad(l)) return PR_NA;
        return gsem_exp(y * z - mu - l - (g != 1 ? std::log(g) : 0.0));
    }
    case 8:
    case 9: {
        if (pr_bad(y)) return PR_NA;
        // h is the rate, exp(z) for code 8 and exp(-z) for code 9, so ln h is z or -z and both
        // results are exp(ln h - y * h). For z = ln 2 and y = 1 they are about 0.271 and 0.303.
        const double h = gsem_exp(J.code == 8 ? z : -z);
        if (pr_bad(h)) return PR_NA;
        return gsem_exp(J.code == 8 ? z - y * h : -y * h - z);
    }
    case 10: {
        const double e = gsem_exp(-z), lt = pr_lt(y);
        if (pr_bad(e) || pr_bad(lt)) return PR_NA;
        // Gamma density with mean exp(z) and shape kap. With kap = 1 it reduces to exp(-e * y -
        // z), the density of code 9.
        return gsem_exp(k.L0 - (e * y + z) * k.kap + (k.kap != 1 ? (k.kap - 1) * lt : 0.0));
    }
    case 11:
    case 12: {
        // Only the mean differs between the two codes: z itself or exp(z). The auxiliary value is
        // the variance in both.
        const double m = J.code == 11 ? z : gsem_exp(z);
        if (pr_bad(m) || pr_bad(y)) return PR_NA;
        const double r = y - m;
        return gsem_exp(-0.5 * (r * r / k.s2 + GSEM_LN_2PI + k.ls));
    }
    case 13: {
        const double mu = gsem_exp(z);
        if (pr_bad(mu)) return PR_NA;
        const double A = y + k.m;
        const double l1 = bif_lngamma(A), l2 = bif_lngamma(1 + y), l3 = bif_lngamma(k.m);
        if (pr_bad(l1) || pr_bad(l2) || pr_bad(l3)) return PR_NA;
        // w is ln(alpha * mu), and the success probability is 1 / (1 + exp(w)). For z = 0, aux = 0
        // and y = 1, m is 1, A is 2 and the density is exp(-2 ln 2) = 0.25.
        const double w = z + J.aux, e = gsem_exp(w);
        if (pr_bad(e)) return PR_NA;
        return gsem_exp(l1 - l2 - l3 - A * std::log1p(e) + w * y);
    }
    case 14: {
        const double mu = gsem_exp(z);
        if (pr_bad(mu)) return PR_NA;
        // Here the size mu / delta changes with the row while the probability 1 / (1 + delta) is
        // constant, which is why ln(1 + delta) is prepared in pr_constants(). J.aux is ln(delta).
        const double s = mu / k.delta, A = s + y;
        const double l1 = bif_lngamma(A), l2 = bif_lngamma(1 + y), l3 = bif_lngamma(s);
        if (pr_bad(l1) || pr_bad(l2) || pr_bad(l3)) return PR_NA;
        return gsem_exp(l1 - l2 - l3 - A * k.ld + y * J.aux);
    }
    case 15:
    case 16: {
        const double lt = pr_lt(y);
        if (pr_bad(lt)) return PR_NA;
        // u is the log of the cumulative hazard H: p ln t + z for code 15, p (ln t - z) for code
        // 16. The density is the hazard p H / t times exp(-H), and J.aux supplies ln p.
        const double u = J.code == 15 ? k.s * lt + z : k.s * lt - k.s * z, H = gsem_exp(u);
        if (pr_bad(H)) return PR_NA;
        return gsem_exp(u + J.aux - lt - H);
    }
    case 17: {
        const double lt = pr_lt(y);
        if (pr_bad(lt)) return PR_NA;
        const double s = (lt - z) / k.s;
        // The terms -lt and -J.aux are the logs of 1/t and 1/sigma, which turn the normal density
        // of the standardized log time into a density of t.
        return gsem_exp(-0.5 * GSEM_LN_2PI - lt - J.aux - 0.5 * s * s);
    }
    case 18: {
        const double lt = pr_lt(y);
        if (pr_bad(lt)) return PR_NA;
        const double u = (lt - z) / k.s, e = gsem_exp(u);
        if (pr_bad(e)) return PR_NA;
        // Logistic density of u carried over to t: exp(u) / (1 + exp(u))^2 / (gamma t). With t =
        // 1, z = 0 and aux = 0 it is 1/4.
        return gsem_exp(-2 * std::log1p(e) + u - lt - J.aux);
    }
    case 19:
    case 20:
    case 21: {
        // The density lives on 0 < y < 1 with a mean strictly inside (0, 1).
        if (!(y > 0) || !(y < 1)) return PR_NA;
        const double ly = std::log(y), l1 = std::log1p(-y);
        double mu, q;
        if (!pr_beta_mean(J.code, z, &mu, &q) || !(mu > 0) || !(q > 0)) return PR_NA;
        // The two shapes sum to phi: mu = 0.25 and phi = 8 give 2 and 6. The strict test on mu and
        // q above keeps both means off 0, where lnGamma has a pole.
        const double a = mu * k.s, b = q * k.s;
        const double la = bif_lngamma(a), lb = bif_lngamma(b);
        if (pr_bad(la) || pr_bad(lb)) return PR_NA;
        return gsem_exp(k.lphi - la - lb + (a - 1) * ly + (b - 1) * l1);
    }
    case 22:
    case 23: {
        const double e = gsem_exp(pr_clamp(z, 18));
        // The guessing probability c is a floor under the logistic curve: c = 0.2 and z = 0 give
        // 0.4 for y = 0 and 0.6 otherwise.
        return y == 0 ? (1 - k.c) / (1 + e) : e / (1 + e) * (1 - k.c) + k.c;
    }
    case 24:
    case 25:
    case 26: {
        // Categories are numbered from 1 in the data and from 0 here, fractions dropped: 3.7
        // becomes 2. K cutpoints bound K + 1 categories, so K itself is valid. The range is tested
        // on the double, since converting an out-of-range value to an integer is undefined.
        const double kt = std::isnan(y) ? -1 : std::trunc(y) - 1;
        if (!(kt >= 0 && kt <= static_cast<double>(J.K))) return PR_NA;
        const int64_t c = static_cast<int64_t>(kt);
        const double P = gsem_ord_prob(J.code, J.cuts, J.K, c, z);
        // An upper cloglog category without probability has none to give.
        return J.code == 24 && c == J.K && c > 0 && P == 0 ? PR_NA : P;
    }
    default: {  // 27
        // Neither the base nor another outcome: no probability.
        const double kt = std::isnan(y) ? -1 : std::trunc(y) - 1;
        if (!(kt >= 0 && kt <= static_cast<double>(J.b))) return PR_NA;
        const double *x = J.xb + i * J.b, *o = J.off + i * J.b;
        // The base outcome has predictor 0, so its exp(0) = 1 starts the sum and is its own
        // numerator.
        double S = 1, P = kt == static_cast<double>(J.base) ? 1.0 : PR_NA;
        for (int64_t e = 0; e < J.b; ++e) {
            const double xe = x[e] + o[e], v = pr_bad(xe) ? PR_NA : gsem_exp(xe);
            if (pr_bad(v)) return PR_NA;  // an overflowing outcome leaves no probability
            S += v;
            // The columns skip the base: with three columns and base 1, columns 0, 1, 2 stand for
            // outcomes 0, 2, 3.
            if (static_cast<double>(e < J.base ? e : e + 1) == kt) P = v;
        }
        return P / S;
    }
    }
}

// The two-outcome codes (1-3, 22, 23) return P(Y = 0) at y = 0 and 1 for other values. Code 27
// never gets here, because pr_has_formula() refuses it, so the default branch holds the ordinal
// codes alone.
double pr_dist(const gsem_pr_job &J, int64_t i, double z)
{
    const gsem_pr_const &k = J.k;
    const double *yr = J.y + i * J.ycols;
    const double y = yr[0];
    switch (J.code) {
    case 1: {
        const double h = gsem_exp(z);
        if (pr_bad(h)) return PR_NA;
        return y == 0 ? gsem_exp(-h) : 1.0;
    }
    case 2: return y == 0 ? 1 / (1 + gsem_exp(pr_clamp(z, 18))) : 1.0;
    case 3: return y == 0 ? normal_cdf(-pr_clamp(z, 6)) : 1.0;
    case 4:
    case 5:
    case 6: {
        const double n = J.trials[i];
        if (pr_bad(n) || pr_bad(y) || !(y >= 0) || !(n - y >= 0)) return PR_NA;
        double p, lp, lq;
        if (!pr_binomial_p(J.code, z, &p, &lp, &lq)) return PR_NA;
        // The distribution is a step function, so a fractional count stands for the integer below
        // it: 2.7 counts as 2.
        return bif_binomial(std::floor(n), std::floor(y), p);
    }
    case 7: {
        const double mu = gsem_exp(z);
        if (pr_bad(mu)) return PR_NA;
        if (J.ycols == 2) {
            const double r = yr[1];
            if (r >= 0 && !pr_bad(r)) {
                // Given Y > r: P(r < Y <= k) / P(Y > r), and 0 for k <= r.
                const double g = bif_gammap(1 + r, mu);
                if (pr_bad(g) || g == 0 || pr_bad(y)) return PR_NA;
                // Nothing at or below the truncation point has probability. For r = 0, mu = 1 and
                // y = 1 the lines below give 1 - 0.264 / 0.632 = 0.582, the same as the density at
                // 1, the lowest possible count.
                if (!(y > r)) return 0;
                const double above = bif_gammap(y + 1, mu);  // P(Y > k)
                return pr_bad(above) ? PR_NA : 1 - above / g;
            }
        }
        // A Poisson P(Y <= y) is the upper gamma tail with shape y + 1 at mu; for y = 0 it is
        // exp(-mu).
        return bif_gammaptail(y + 1, mu);
    }
    case 8:
    case 9: {
        if (pr_bad(y)) return PR_NA;
        const double h = gsem_exp(J.code == 8 ? z : -z);
        if (pr_bad(h)) return PR_NA;
        // expm1 keeps the digits of a very small probability, which 1 - exp(-y * h) would lose.
        return -std::expm1(-y * h);
    }
    case 10: {
        const double e = gsem_exp(-z);
        if (pr_bad(e)) return PR_NA;
        return bif_gammap(k.kap, k.kap * y * e);
    }
    case 11:
    case 12: {
        const double m = J.code == 11 ? z : gsem_exp(z);
        if (pr_bad(m) || pr_bad(y)) return PR_NA;
        return normal_cdf((y - m) / k.sd);
    }
    case 13: {
        const double mu = gsem_exp(z);
        if (pr_bad(mu)) return PR_NA;
        // mu / m is alpha * mu, so this is the same size and success probability as in the
        // density.
        return bif_nbinomial(k.m, y, 1 / (mu / k.m + 1));
    }
    case 14: {
        const double mu = gsem_exp(z);
        if (pr_bad(mu)) return PR_NA;
        return bif_nbinomial(mu / k.delta, y, 1 / (1 + k.delta));
    }
    case 15:
    case 16: {
        const double lt = pr_lt(y);
        if (pr_bad(lt)) return PR_NA;
        const double H = gsem_exp(J.code == 15 ? k.s * lt + z : k.s * lt - k.s * z);
        return pr_bad(H) ? PR_NA : -std::expm1(-H);
    }
    case 17: {
        const double lt = pr_lt(y);
        return pr_bad(lt) ? PR_NA : normal_cdf((lt - z) / k.s);
    }
    case 18: {
        const double lt = pr_lt(y);
        if (pr_bad(lt)) return PR_NA;
        const double e = gsem_exp(-(lt - z) / k.s);
        return pr_bad(e) ? PR_NA : 1 / (1 + e);
    }
    case 19:
    case 20:
    case 21: {
        double mu, q;
        if (!pr_beta_mean(J.code, z, &mu, &q)) return PR_NA;
        return bif_ibeta_old(mu * k.s, q * k.s, y);
    }
    case 22:
    case 23: return y == 0 ? (1 - k.c) / (1 + gsem_exp(pr_clamp(z, 18))) : 1.0;
    default: {  // 24-26
        const double kt = std::isnan(y) ? -1 : std::trunc(y) - 1;
        if (!(kt >= 0 && kt <= static_cast<double>(J.K))) return PR_NA;
        const int64_t c = static_cast<int64_t>(kt);
        // The top category takes in everything, and it has no upper cutpoint: cuts[K] would be
        // read past the end.
        if (c == J.K) return 1;
        gsem_ord_end e;
        return gsem_ord_cdf(J.code, J.cuts[c] - z, &e) ? e.F : PR_NA;
    }
    }
}

// Each upper tail is formed directly, not as 1 minus pr_dist(), so small survival probabilities
// keep their digits: a cumulative hazard of 40 gives about 4e-18, where the subtraction would give
// 0.
double pr_surv(const gsem_pr_job &J, int64_t i, double z)
{
    const gsem_pr_const &k = J.k;
    const double t = J.y[i * J.ycols];
    switch (J.code) {
    case 8:
    case 9: {
        if (pr_bad(t)) return PR_NA;
        const double h = gsem_exp(J.code == 8 ? z : -z);
        return pr_bad(h) ? PR_NA : gsem_exp(-t * h);
    }
    case 10: {
        const double e = gsem_exp(-z);
        return pr_bad(e) ? PR_NA : bif_gammaptail(k.kap, k.kap * t * e);
    }
    case 15:
    case 16: {
        const double lt = pr_lt(t);
        if (pr_bad(lt)) return PR_NA;
        const double H = gsem_exp(J.code == 15 ? k.s * lt + z : k.s * lt - k.s * z);
        return pr_bad(H) ? PR_NA : gsem_exp(-H);
    }
    case 17: {
        const double lt = pr_lt(t);
        return pr_bad(lt) ? PR_NA : normal_cdf(-(lt - z) / k.s);
    }
    default: {  // 18
        const double lt = pr_lt(t);
        if (pr_bad(lt)) return PR_NA;
        const double e = gsem_exp((lt - z) / k.s);
        return pr_bad(e) ? PR_NA : 1 / (1 + e);
    }
    }
}

// Works on rows first to end - 1. Rows do not depend on each other, so the split between threads
// does not affect the results. A break stops the slice and leaves its remaining rows as they were.
int gsem_pr_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_pr_job &J = *static_cast<const gsem_pr_job *>(p);
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 0;
        // Set before any test, so each early continue leaves the row missing.
        J.out[i] = PR_NA;
        if (J.dead || J.touse[i] == 0) continue;
        double v;
        // Code 27 has J.b predictors per row, so xb[i] would not belong to row i; pr_dens() finds
        // its row and checks the values itself.
        if (J.code == 27) {
            v = pr_dens(J, i, 0);
        } else {
            const double z = J.xb[i] + J.off[i];
            if (pr_bad(z)) continue;
            v = J.kind == PR_DENS ? pr_dens(J, i, z) : J.kind == PR_DIST ? pr_dist(J, i, z) : pr_surv(J, i, z);
        }
        // Guarded results stay "." whatever arithmetic followed.
        J.out[i] = pr_bad(v) ? PR_NA : v;
    }
    return 0;
}

// A real column of d rows.
int pr_need_col(const KavuValue *v, int64_t d)
{
    if (int rc = gsem_need_real_col(v)) return rc;
    return v->rows == d ? 0 : 3200;
}

// The auxiliary value of codes 10-23, of which the first element is read.
int pr_need_aux(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    if (v->eltype != KV_REAL) return 3253;
    // Any nonempty shape passes, since only element 0 is used; an empty matrix has no such
    // element.
    return v->rows > 0 && v->cols > 0 ? 0 : 3200;
}

// The default branches of pr_dens(), pr_dist() and pr_surv() each assume the codes let through
// here, so widening a range without adding a case would silently apply another family's formula.
bool pr_has_formula(int kind, int code)
{
    if (kind == PR_SURV) return pr_survival_code(code);
    if (kind == PR_DIST) return code >= 1 && code <= 26;
    return code >= 1 && code <= 27;
}

// All checks come before the rows run, so a refused call leaves out unchanged. The shapes of the
// common arguments are checked before the code, so a call wrong in both reports the shape; the
// auxiliary value is checked after the code because its required shape depends on it.
void pr_builtin(int32_t n, int kind)
{
    KavuValue *flv = kv_arg(n, 1), *touse = kv_arg(n, 2), *y = kv_arg(n, 3), *xb = kv_arg(n, 4);
    KavuValue *aux = kv_arg(n, 5), *off = kv_arg(n, 6), *out = kv_arg(n, 7);
    if (int rc = gsem_need_real_scalar(flv)) return kbi_fail(rc);
    const int code = gsem_code_arg(gsem_scalar(flv));
    // The outcome: three columns for the survival codes (always under the
    // survivor function), two for a truncated count, else one.
    if (kv_is_function(y)) return kbi_fail(3102);
    if (y->view) return kbi_fail(3103);
    if (kind == PR_SURV || pr_survival_code(code)) {
        if (y->cols != 3) return kbi_fail(3200);
    } else if (y->cols != 1 && !(code == 7 && y->cols == 2)) {
        return kbi_fail(3203);
    }
    if (y->eltype != KV_REAL) return kbi_fail(3253);
    const int64_t d = y->rows;
    if (int rc = pr_need_col(touse, d)) return kbi_fail(rc);
    if (code == 27 && kind == PR_DENS) {
        // One column per outcome other than the base.
        for (KavuValue *v : {xb, off}) {
            if (int rc = gsem_need_real(v)) return kbi_fail(rc);
            if (v->rows != d) return kbi_fail(3200);
        }
    } else {
        if (int rc = pr_need_col(xb, d)) return kbi_fail(rc);
        if (int rc = pr_need_col(off, d)) return kbi_fail(rc);
    }
    if (int rc = pr_need_col(out, d)) return kbi_fail(rc);
    kv_vm.error_word = 0;
    if (!pr_has_formula(kind, code)) return kbi_fail(3300);

    gsem_pr_job J;
    J.kind = kind, J.code = code;
    J.touse = kv_real(touse), J.y = kv_real(y), J.ycols = y->cols;
    J.xb = kv_real(xb), J.off = kv_real(off), J.out = kv_real(out);
    if (code >= 4 && code <= 6) {
        if (int rc = pr_need_col(aux, d)) return kbi_fail(rc);
        J.trials = kv_real(aux);
    } else if (code >= 24 && code <= 26) {
        if (int rc = gsem_need_real_row(aux)) return kbi_fail(rc);
        J.cuts = kv_real(aux), J.K = aux->cols;
    } else if (code == 27) {
        if (int rc = gsem_need_real_scalar(aux)) return kbi_fail(rc);
        // The base is given from 1 and kept from 0. With two columns there are three outcomes, so
        // 1, 2 and 3 are accepted and become 0, 1 and 2.
        const double base = gsem_scalar(aux) - 1;
        if (std::isnan(base) || base != std::trunc(base)) return kbi_fail(3300);
        if (off->cols != xb->cols) return kbi_fail(3200);
        if (!(base >= 0 && base <= static_cast<double>(xb->cols))) return kbi_fail(3300);
        J.b = xb->cols, J.base = static_cast<int64_t>(base);
    } else if (code >= 10 && code <= 23) {
        if (int rc = pr_need_aux(aux)) return kbi_fail(rc);
        J.aux = kv_real(aux)[0];
    }
    // Unusable constants are not an error: the rows still run, and each is set to missing.
    // pr_constants() reads only code, kind and aux from J, so writing J.k through the pointer does
    // not disturb its input.
    J.dead = !pr_constants(J, &J.k);
    gsem_parallel_rows(d, gsem_pr_slice, &J);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_predict_dens(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_predict_dens()";
    pr_builtin(n, PR_DENS);
}

void kbi_gsem_predict_dist(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_predict_dist()";
    pr_builtin(n, PR_DIST);
}

void kbi_gsem_predict_surv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_predict_surv()";
    pr_builtin(n, PR_SURV);
}

}  // namespace

// The counts 7, 7 match the seven arguments pr_builtin() fetches, and the null row closes the
// table.
const KavuBuiltinImpl kbi_family_gsem_predict[] = {
    {"__gsem_predict_dens", kbi_gsem_predict_dens, 7, 7},
    {"__gsem_predict_dist", kbi_gsem_predict_dist, 7, 7},
    {"__gsem_predict_surv", kbi_gsem_predict_surv, 7, 7},
    {nullptr, nullptr},
};
