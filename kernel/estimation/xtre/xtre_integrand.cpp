// The integrand callbacks: one frame shared by every family (the pass over
// the panel with its polls and Break checks, the log scale, the density of
// the random effect, the guarded overflow) and per family the observation's
// log probability with its first two derivatives in the random effect.
#include "kernel/estimation/xtre/xtre_integrand.h"

#include <climits>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A log sum at or above this counts as missing, and it is also the value returned when the
// integrand overflows.
constexpr double M = XTRE_MISSING;
constexpr double TWO_PI = 6.283185307179586;

// The cells one pass reads, with their storage types looked up once.
struct cells {
    // Holds plain pointers to the current dataset and the panel, so an object must not outlive a
    // pass or a change in the dataset's variables.
    const dsa_store *s;
    storage_type t_xb, t_y, t_y2, t_c;
    const xtre_panel *p;
    explicit cells(const xtre_panel *panel) : s(dsa_sys.cur), p(panel)
    {
        // Variable numbers start at 1 while the type array starts at 0. The linear prediction is
        // required, so its number is used untested.
        t_xb = s->typ[p->xb_var - 1];
        // A variable the family does not use gets a placeholder type. This only keeps the
        // constructor from indexing below the array; the matching accessor still must not be
        // called.
        t_y = p->y_var >= 1 ? static_cast<storage_type>(s->typ[p->y_var - 1]) : static_cast<storage_type>(ST_DOUBLE);
        t_y2 = p->y2_var >= 1 ? static_cast<storage_type>(s->typ[p->y2_var - 1]) : static_cast<storage_type>(ST_DOUBLE);
        t_c = p->cens_var >= 1 ? static_cast<storage_type>(s->typ[p->cens_var - 1]) : static_cast<storage_type>(ST_DOUBLE);
    }
    double num(int v, storage_type t, int64_t obs) const
    {
        return dsa_cell_number(t, dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
    }
    double xb(int64_t obs) const { return num(p->xb_var, t_xb, obs); }
    double y(int64_t obs) const { return num(p->y_var, t_y, obs); }
    double y2(int64_t obs) const { return num(p->y2_var, t_y2, obs); }
    double sign(int64_t obs) const { return dsa_get_long(s, p->sign_var, static_cast<uint64_t>(obs)); }
    // The censoring code truncated toward zero; missing or out of range
    // gives the most negative 32-bit integer.
    int32_t code(int64_t obs) const
    {
        const double c = num(p->cens_var, t_c, obs);
        // Written as a negated range test so that NaN fails it too, since converting such a value
        // to int32_t would be undefined. The open bounds admit whatever truncates into range, so
        // 2.9 becomes 2. A code replaced by INT32_MIN matches none of 1, 2 and 3 and is handled as
        // an interval.
        if (!(c > -2147483649.0 && c < 2147483648.0)) return INT32_MIN;
        return static_cast<int32_t>(c);
    }
};

double panel_logf(const xtre_panel *p)
{
    // Without a log-scale variable the scale is 0, that is, no rescaling. Otherwise the value in
    // the panel's first observation stands for the whole panel.
    if (p->logf_var < 1) return 0;
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[p->logf_var - 1], dsa_cell_at(s, p->logf_var, static_cast<uint64_t>(p->first_obs)));
}

// The pass over the panel: fn(t) for every observation, with the poll on
// thread 0 and the Break check before each. The flag that stopped it, or 0.
template <typename F>
int panel_pass(const xtre_panel *p, F fn)
{
    int32_t counter = 0;
    // Threads other than 0 never refresh this copy, so for them a Break raised during the pass
    // shows up only when the caller reads the flag afterwards.
    int flag = interp.break_flag;
    for (int64_t t = p->first_obs; t <= p->last_obs; ++t) {
        if (p->thread == 0) {
            win_poll_counter(&counter, winpoll.pollrate[1]);
            flag = interp.break_flag;
        }
        // Stopping here leaves the caller's sums incomplete, which is why the callers return at
        // once on a nonzero code without writing *out.
        if (flag) return flag;
        fn(t);
    }
    return 0;
}

// The integrand from the log sum S and the log scale.
double integrand_value(double x, double S, double logF, double sigma)
{
    const double D = S - logF;
    // A missing log sum, such as one containing the log of a zero probability, counts as zero
    // likelihood, whereas an exponential that overflows makes the integrand itself missing.
    const double L = D >= M ? 0 : xtre_gexp(D);
    if (L >= M) return M;
    const double G = xtre_gexp(-(x * x / ((sigma + sigma) * sigma)));
    // With x = 0, sigma = 1 and S equal to the log scale, G and L are both 1 and the value is 1 /
    // sqrt(2 pi), about 0.399.
    return G * L / (xtre_gsqrt(TWO_PI) * sigma);
}

// ---- the families: log probability, first derivative, and the second
// derivative's per-observation term(s) ------------------------------------

struct logit_fam {
    // The sign folds both outcomes into one formula: the probability of the observed outcome is 1
    // / (1 + exp(-s eta)).
    static double ell(const cells &c, int64_t t, double x)
    {
        const double s = c.sign(t), eta = c.xb(t) + x;
        const double e = xtre_gexp(-s * eta);
        return xtre_glog(1 / (1 + e));
    }
    static double g(const cells &c, int64_t t, double x)
    {
        const double s = c.sign(t), eta = c.xb(t) + x;
        const double e = xtre_gexp(-s * eta);
        return s * (1 / (1 + e)) * e;
    }
    // S1 += g; A += -H e2 H; B += 2 e2 H H - H e.
    static void gh(const cells &c, int64_t t, double x, double *S1, double *A, double *B)
    {
        const double s = c.sign(t), eta = c.xb(t) + x;
        const double e = xtre_gexp(-s * eta);
        const double H = 1 / (1 + e);
        // This is e squared, formed from the exponent. A and B together equal -e H^2, the second
        // derivative of the log probability: at eta = 0, e = 1 and H = 0.5, so A is -0.25, B is 0
        // and the sum is -0.25.
        const double e2 = xtre_gexp((-s - s) * eta);
        *S1 += s * H * e;
        *A += -H * e2 * H;
        *B += 2 * e2 * H * H - H * e;
    }
    static double combine(double S1, double A, double B, double f, double f1, double x, double s2)
    {
        // Since f1 = f (S1 - x / s2), differentiating once more gives f1 (S1 - x / s2) + f (A + B
        // - 1 / s2), which is what these terms add up to. The other families use the same identity
        // with a single second-derivative sum.
        return S1 * f1 - (f1 * x / s2 + f / s2) + B * f + A * f;
    }
};

double sqrt_two_pi() { return xtre_gsqrt(TWO_PI); }

struct probit_fam {
    static double ell(const cells &c, int64_t t, double x) { return lnnormal_cdf(c.sign(t) * (c.xb(t) + x)); }
    // Expects z already multiplied by the sign. phi is even, so the sign matters only in
    // normal_cdf(z) and in the leading factor.
    static double lambda(double s, double z) { return s * xtre_gexp(-z * z / 2) / sqrt_two_pi() / normal_cdf(z); }
    static double g(const cells &c, int64_t t, double x)
    {
        const double s = c.sign(t), z = s * (c.xb(t) + x);
        return lambda(s, z);
    }
    // The unnamed last argument is the second accumulator that only logit fills; here it stays 0
    // and combine ignores it.
    static void gh(const cells &c, int64_t t, double x, double *S1, double *S2, double *)
    {
        const double s = c.sign(t), z = s * (c.xb(t) + x);
        const double l = lambda(s, z);
        *S1 += l;
        *S2 += (-l - s * z) * l;
    }
    static double combine(double S1, double S2, double, double f, double f1, double x, double s2)
    {
        return S1 * f1 - (f1 * x / s2 + f / s2) + S2 * f;
    }
};

struct cloglog_fam {
    static double ell(const cells &c, int64_t t, double x)
    {
        const double s = c.sign(t), eta = c.xb(t) + x;
        const double E = xtre_gexp(eta);
        // Only a sign of exactly 1 is a success. A failure's log probability is -exp(eta)
        // directly, with no logarithm to take.
        if (s == 1) {
            const double Q = xtre_gexp(-E);
            return xtre_glog(1.0 - s * Q);
        }
        return -E;
    }
    // Writes the score as N / D for both outcomes, D being the outcome's probability and N its
    // derivative. At eta = 0, E = 1 and Q is about 0.368: a success gives 0.368 / 0.632, about
    // 0.582, and a failure gives -0.368 / 0.368 = -1.
    static void nd(double s, double eta, double *N, double *D, double *E, double *Q)
    {
        *E = xtre_gexp(eta);
        *Q = xtre_gexp(-*E);
        *N = *E * s * *Q;
        *D = (s == 1 ? 1.0 : 0.0) - *Q * s;
    }
    static double g(const cells &c, int64_t t, double x)
    {
        double N, D, E, Q;
        nd(c.sign(t), c.xb(t) + x, &N, &D, &E, &Q);
        return N / D;
    }
    static void gh(const cells &c, int64_t t, double x, double *S1, double *S2, double *)
    {
        const double s = c.sign(t), eta = c.xb(t) + x;
        double N, D, E, Q;
        nd(s, eta, &N, &D, &E, &Q);
        // exp(2 eta) is needed for the derivative of N, which is s Q (E - E^2). As D's derivative
        // is N itself, the quotient rule leaves that term over D minus (N / D)^2.
        const double E2 = xtre_gexp(eta + eta);
        *S1 += N / D;
        *S2 += (E * s * Q - E2 * s * Q) / D - N * N / (D * D);
    }
    static double combine(double S1, double S2, double, double f, double f1, double x, double s2)
    {
        return S1 * f1 - (f1 * x / s2 + f / s2) + S2 * f;
    }
};

struct poisson_fam {
    static double ell(const cells &c, int64_t t, double x)
    {
        const double eta = c.xb(t) + x, y = c.y(t);
        // The factorial term is constant in x, so it scales the integrand but is absent from both
        // derivatives of the log probability.
        return (y * eta - xtre_gexp(eta)) - xtre_lnfact(y);
    }
    static double g(const cells &c, int64_t t, double x) { return c.y(t) - xtre_gexp(c.xb(t) + x); }
    static void gh(const cells &c, int64_t t, double x, double *S1, double *S2, double *)
    {
        // The second derivative is -E whatever the count, so y enters only the first derivative.
        const double E = xtre_gexp(c.xb(t) + x);
        *S1 += c.y(t) - E;
        *S2 += -E;
    }
    static double combine(double S1, double S2, double, double f, double f1, double x, double s2)
    {
        return S1 * f1 - (f1 * x / s2 + f / s2) + S2 * f;
    }
};

// Interval regression: the error's sigma and the constant of the exact
// observations are formed once per pass.
struct intreg_terms {
    // se is the error's standard deviation, K is ln(2 pi se^2) and r is sqrt(2 pi).
    double se, K, r;
    explicit intreg_terms(const xtre_panel *p) : se(p->sigma_e), K(xtre_glog(p->sigma_e * p->sigma_e * TWO_PI)), r(xtre_gsqrt(TWO_PI)) {}
};

// Leaves out the normal density's constant, so its users divide by k.r, and by k.se for the change
// from standardised units to x.
double phi0(double v) { return xtre_gexp(v * -0.5 * v); }

// The code selects the likelihood: 1 is an exact value in y, 2 has only the upper limit y2, 3 has
// only the lower limit y, and any other code is the interval from y to y2. The two derivative
// functions must branch on the same codes or they would no longer match this value.
double intreg_ell(const cells &c, const intreg_terms &k, int64_t t, double x)
{
    const int32_t code = c.code(t);
    if (code == 1) {
        const double a = (c.y(t) - (c.xb(t) + x)) / k.se;
        // K carries ln(2 pi se^2), so this is the full normal log density. With a zero residual
        // and se = 1 it is about -0.919.
        return (a * a + k.K) * -0.5;
    }
    if (code == 2) return lnnormal_cdf((c.y2(t) - (c.xb(t) + x)) / k.se);
    // The upper tail is taken as the lower tail at -a, which avoids the cancellation in 1 -
    // normal_cdf(a) when a is large.
    if (code == 3) return lnnormal_cdf(-((c.y(t) - (c.xb(t) + x)) / k.se));
    const double a = (c.y(t) - (c.xb(t) + x)) / k.se, b = (c.y2(t) - (c.xb(t) + x)) / k.se;
    // With limits 1 and 3, mean 2 and se = 1, a is -1 and b is 1, so the probability is about
    // 0.683 and its log about -0.382.
    return xtre_glog(normal_cdf(b) - normal_cdf(a));
}

double intreg_g(const cells &c, const intreg_terms &k, int64_t t, double x)
{
    const int32_t code = c.code(t);
    if (code == 1) return (c.y(t) - (c.xb(t) + x)) / k.se / k.se;
    if (code == 2) {
        const double b = (c.y2(t) - (c.xb(t) + x)) / k.se;
        // Negative because a larger x raises the mean and makes falling below the upper limit less
        // likely. The lower-limit case below has the opposite sign for the same reason.
        return -phi0(b) / (normal_cdf(b) * k.r * k.se);
    }
    if (code == 3) {
        const double a = (c.y(t) - (c.xb(t) + x)) / k.se;
        return phi0(a) / (normal_cdf(-a) * k.r * k.se);
    }
    const double a = (c.y(t) - (c.xb(t) + x)) / k.se, b = (c.y2(t) - (c.xb(t) + x)) / k.se;
    return (phi0(a) - phi0(b)) / (k.r * k.se * (normal_cdf(b) - normal_cdf(a)));
}

// Adds each observation's first derivative to S1 and second derivative to S2. Standardised limits
// fall by 1 / se per unit of x, which is where the extra divisions by se come from. se2 must be
// the square of k.se.
void intreg_gh(const cells &c, const intreg_terms &k, double se2, int64_t t, double x, double *S1, double *S2)
{
    const int32_t code = c.code(t);
    if (code == 1) {
        *S1 += (c.y(t) - (c.xb(t) + x)) / k.se / k.se;
        *S2 += -1 / se2;
        return;
    }
    if (code == 2) {
        const double b = (c.y2(t) - (c.xb(t) + x)) / k.se;
        const double l = phi0(b) / (normal_cdf(b) * k.r * k.se);
        *S1 += -l;
        *S2 += -(l * b / k.se + l * l);
        return;
    }
    if (code == 3) {
        const double a = (c.y(t) - (c.xb(t) + x)) / k.se;
        const double m = phi0(a) / (normal_cdf(-a) * k.r * k.se);
        *S1 += m;
        *S2 += m * a / k.se - m * m;
        return;
    }
    const double a = (c.y(t) - (c.xb(t) + x)) / k.se, b = (c.y2(t) - (c.xb(t) + x)) / k.se;
    const double dP = normal_cdf(b) - normal_cdf(a);
    // be carries its minus sign already, so al + be is the score. With a = -1, b = 1 and se = 1,
    // al is about 0.354 and be about -0.354: S1 gains 0 and S2 about -0.709.
    const double al = phi0(a) / (k.r * k.se * dP), be = -phi0(b) / (k.r * k.se * dP);
    *S1 += al + be;
    *S2 += be * b / k.se - (al + be) * (al + be) + al * a / k.se;
}

// ---- the frames -------------------------------------------------------

template <typename Fam>
int value_cb(double x, double *out, xtre_panel *p)
{
    const double logF = panel_logf(p);
    const cells c(p);
    double S = 0;
    // The value is written only after a complete pass, so a stopped one leaves *out as it was.
    if (int rc = panel_pass(p, [&](int64_t t) { S += Fam::ell(c, t, x); })) return rc;
    *out = integrand_value(x, S, logF, p->sigma_u);
    return interp.break_flag;
}

// Uses f' = f (S1 - x / sigma^2), S1 being the sum of the scores. The value is computed first with
// the panel's log scale, so the derivative carries the same scale.
template <typename Fam>
int d1_cb(double x, double *out, xtre_panel *p)
{
    double f = 0;
    if (int rc = value_cb<Fam>(x, &f, p)) return rc;
    const cells c(p);
    double S1 = 0;
    if (int rc = panel_pass(p, [&](int64_t t) { S1 += Fam::g(c, t, x); })) return rc;
    const double s = p->sigma_u;
    *out = S1 * f - f * x / (s * s);
    return interp.break_flag;
}

// Builds on the value and the first derivative, and d1_cb computes the value again for itself, so
// one call makes four passes over the panel.
template <typename Fam>
int d2_cb(double x, double *out, xtre_panel *p)
{
    double f = 0, f1 = 0;
    if (int rc = value_cb<Fam>(x, &f, p)) return rc;
    if (int rc = d1_cb<Fam>(x, &f1, p)) return rc;
    const cells c(p);
    double S1 = 0, A = 0, B = 0;
    if (int rc = panel_pass(p, [&](int64_t t) { Fam::gh(c, t, x, &S1, &A, &B); })) return rc;
    const double s2 = p->sigma_u * p->sigma_u;
    *out = Fam::combine(S1, A, B, f, f1, x, s2);
    return interp.break_flag;
}

}  // namespace

double xtre_lnfact(double y)
{
    const double v = 1 + y;
    // Outside this range the result is missing rather than a call to the gamma function. A missing
    // y also lands here.
    if (v >= M || v < -2147483648.0) return M;
    // 0! and 1! are both 1, so the log is returned as an exact 0. Other counts use ln y! =
    // lngamma(y + 1): y = 3 gives lngamma(4) = ln 6, about 1.79.
    if (v == 1 || v == 2) return 0;
    return sf_lngamma(v);
}

// These wrappers give the templates one plain function each with a common signature, so that
// xtre_family_callbacks can hand them out as pointers.
int xtre_integrand_logit(double x, double *out, xtre_panel *p) { return value_cb<logit_fam>(x, out, p); }
int xtre_integrand_logit_d1(double x, double *out, xtre_panel *p) { return d1_cb<logit_fam>(x, out, p); }
int xtre_integrand_logit_d2(double x, double *out, xtre_panel *p) { return d2_cb<logit_fam>(x, out, p); }
int xtre_integrand_probit(double x, double *out, xtre_panel *p) { return value_cb<probit_fam>(x, out, p); }
int xtre_integrand_probit_d1(double x, double *out, xtre_panel *p) { return d1_cb<probit_fam>(x, out, p); }
int xtre_integrand_probit_d2(double x, double *out, xtre_panel *p) { return d2_cb<probit_fam>(x, out, p); }
int xtre_integrand_cloglog(double x, double *out, xtre_panel *p) { return value_cb<cloglog_fam>(x, out, p); }
int xtre_integrand_cloglog_d1(double x, double *out, xtre_panel *p) { return d1_cb<cloglog_fam>(x, out, p); }
int xtre_integrand_cloglog_d2(double x, double *out, xtre_panel *p) { return d2_cb<cloglog_fam>(x, out, p); }
int xtre_integrand_poisson(double x, double *out, xtre_panel *p) { return value_cb<poisson_fam>(x, out, p); }
int xtre_integrand_poisson_d1(double x, double *out, xtre_panel *p) { return d1_cb<poisson_fam>(x, out, p); }
int xtre_integrand_poisson_d2(double x, double *out, xtre_panel *p) { return d2_cb<poisson_fam>(x, out, p); }

// Takes the log scale from the caller instead of the panel's variable and, when store is set,
// replaces it with this point's log sum for the next call.
int xtre_integrand_intreg_scaled(double x, double *out, xtre_panel *p, double *log_scale, bool store)
{
    const cells c(p);
    const intreg_terms k(p);
    double S = 0;
    if (int rc = panel_pass(p, [&](int64_t t) { S += intreg_ell(c, k, t, x); })) return rc;
    *out = integrand_value(x, S, *log_scale, p->sigma_u);
    const int flag = interp.break_flag;
    // The update comes after *out has been formed, so this call's value still uses the old scale.
    // Starting from 0 with S = -900, the first value underflows to 0; the scale then becomes -900,
    // and a later point with S = -898 gets exp(2) instead. A missing S leaves the scale alone.
    if (store && S < M) *log_scale = S;
    return flag;
}

int xtre_integrand_intreg(double x, double *out, xtre_panel *p)
{
    // A local copy with store off, so evaluating the integrand changes no scale and repeated calls
    // at one x agree.
    double logF = panel_logf(p);
    return xtre_integrand_intreg_scaled(x, out, p, &logF, false);
}

// Calls the unscaled-by-caller value first, so f and this derivative share the panel's own log
// scale.
int xtre_integrand_intreg_d1(double x, double *out, xtre_panel *p)
{
    double f = 0;
    if (int rc = xtre_integrand_intreg(x, &f, p)) return rc;
    const cells c(p);
    const intreg_terms k(p);
    double S1 = 0;
    if (int rc = panel_pass(p, [&](int64_t t) { S1 += intreg_g(c, k, t, x); })) return rc;
    const double s = p->sigma_u;
    *out = S1 * f - f * x / (s * s);
    return interp.break_flag;
}

int xtre_integrand_intreg_d2(double x, double *out, xtre_panel *p)
{
    double f = 0, f1 = 0;
    if (int rc = xtre_integrand_intreg(x, &f, p)) return rc;
    if (int rc = xtre_integrand_intreg_d1(x, &f1, p)) return rc;
    const cells c(p);
    const intreg_terms k(p);
    // Formed once outside the pass because each exact observation needs it.
    const double se2 = k.se * k.se;
    double S1 = 0, S2 = 0;
    if (int rc = panel_pass(p, [&](int64_t t) { intreg_gh(c, k, se2, t, x, &S1, &S2); })) return rc;
    const double s2 = p->sigma_u * p->sigma_u;
    *out = S1 * f1 - (f1 * x / s2 + f / s2) + S2 * f;
    return interp.break_flag;
}

// Numbers without a case, 5 among them, return false and leave the three pointers unset, so the
// caller must test the result before using them.
bool xtre_family_callbacks(int family, xtre_integrand_fn *value, xtre_integrand_fn *d1, xtre_integrand_fn *d2)
{
    switch (family) {
    case 1: *value = xtre_integrand_probit, *d1 = xtre_integrand_probit_d1, *d2 = xtre_integrand_probit_d2; return true;
    case 2: *value = xtre_integrand_logit, *d1 = xtre_integrand_logit_d1, *d2 = xtre_integrand_logit_d2; return true;
    case 3: *value = xtre_integrand_cloglog, *d1 = xtre_integrand_cloglog_d1, *d2 = xtre_integrand_cloglog_d2; return true;
    case 4: *value = xtre_integrand_poisson, *d1 = xtre_integrand_poisson_d1, *d2 = xtre_integrand_poisson_d2; return true;
    case 6: *value = xtre_integrand_intreg, *d1 = xtre_integrand_intreg_d1, *d2 = xtre_integrand_intreg_d2; return true;
    default: return false;
    }
}
