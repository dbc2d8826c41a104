// Analytic first derivatives of multivariate normal lower-orthant and
// rectangle probabilities: each is a normal density at the coordinates the
// derivative is taken at, times the probability of the problem conditioned
// on them.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/builtins/mvnormal/mvn_prob.h"

namespace {

constexpr double MISS = MATH_MISSING;

// NaN and plus infinity count as missing too, since neither is below the missing value; minus
// infinity does not.
inline bool is_miss(double x) { return !(x < MISS) || std::isnan(x); }

// Scratch of one conditioned problem, on the caller's stack.
struct cond_work {
    // The limits of the conditioned problem; a is filled only when the problem has lower limits.
    double a[MVN_MAXD], b[MVN_MAXD];
    // Stored row by row with the width of the conditioned problem, n - 1 or n - 2, and not with
    // the widest row the array could hold.
    double S[(MVN_MAXD - 1) * (MVN_MAXD - 1)];
    // idx[i] is the original index of the i-th variable that remains.
    int idx[MVN_MAXD];
};

// Turns the conditional covariance S (m x m) into a correlation matrix and
// divides the limits (one or two vectors) by the conditional standard
// deviations. False when a conditional variance is not above 0: the
// conditioned problem does not exist and the derivative is missing.
bool standardise(int m, double *S, double *w1, double *w2)
{
    double sd[MVN_MAXD];
    // All variances are tested before anything is scaled: row i needs sd[j] for j > i, and on
    // failure S and the limits stay as they were. NaN fails the test as well.
    for (int i = 0; i < m; ++i) {
        if (!(S[i * m + i] > 0)) return false;
        sd[i] = std::sqrt(S[i * m + i]);
    }
    for (int i = 0; i < m; ++i) {
        for (int j = i + 1; j < m; ++j) {
            S[i * m + j] = S[i * m + j] / sd[i] / sd[j];
            S[j * m + i] = S[i * m + j];
        }
        w1[i] /= sd[i];
        // Null for a lower-orthant problem, which has one vector of limits.
        if (w2) w2[i] /= sd[i];
        S[i * m + i] = 1;
    }
    return true;
}

// The problem conditioned on X_k = c: limits shifted by r_mk c, covariance
// r_ml - r_lk r_mk, standardised.
bool condition_one(int n, const double *a, const double *b, const double *R, int k, double c, cond_work *w)
{
    const int m = n - 1;
    // Skips k: with n = 4 and k = 1 the remaining variables are 0, 2 and 3.
    for (int i = 0; i < m; ++i) w->idx[i] = i < k ? i : i + 1;
    for (int i = 0; i < m; ++i) {
        const int p = w->idx[i];
        const double r = R[p * n + k];
        if (a) w->a[i] = a[p] - r * c;
        w->b[i] = b[p] - r * c;
        for (int j = 0; j < m; ++j) {
            const int l = w->idx[j];
            // Relies on a unit diagonal in R. With r = 0.5, c = 1 and a limit of 1, the shifted
            // limit is 0.5 and the variance 0.75; standardise() then makes the limit 0.5 / 0.866 =
            // 0.577.
            w->S[i * m + j] = R[p * n + l] - R[l * n + k] * r;
        }
    }
    return standardise(m, w->S, w->b, a ? w->a : nullptr);
}

// The problem conditioned on X_lo = c_lo and X_hi = c_hi.
bool condition_two(int n, const double *a, const double *b, const double *R, int lo, int hi, double clo,
                   double chi, cond_work *w)
{
    const int m = n - 2;
    // del is the determinant of the correlation matrix of the fixed pair; al / del and be / del
    // below are the regression coefficients of X_p on X_lo and X_hi.
    const double rho = R[lo * n + hi], del = 1 - rho * rho;
    for (int i = 0, t = 0; t < n; ++t)
        if (t != lo && t != hi) w->idx[i++] = t;
    for (int i = 0; i < m; ++i) {
        const int p = w->idx[i];
        const double al = R[lo * n + p] - rho * R[hi * n + p], be = R[hi * n + p] - rho * R[lo * n + p];
        // With all correlations 0.5, clo = 1 and chi = 2: al = be = 0.25 and del = 0.75, so mu = 1
        // and the conditional variance is 1 - 0.25 / 0.75 = 0.667.
        const double mu = (al * clo + be * chi) / del;
        if (a) w->a[i] = a[p] - mu;
        w->b[i] = b[p] - mu;
        for (int j = 0; j < m; ++j) {
            const int l = w->idx[j];
            w->S[i * m + j] = R[p * n + l] - (be * R[hi * n + l] + al * R[lo * n + l]) / del;
        }
    }
    return standardise(m, w->S, w->b, a ? w->a : nullptr);
}

// A zero density decides the product even when the probability is missing. Otherwise a missing
// factor is caught before multiplying, since the product could pass for an ordinary number.
inline double times(double f, double p)
{
    if (f == 0) return 0;
    if (is_miss(f) || is_miss(p)) return MISS;
    return f * p;
}

}  // namespace

// The density at u[k] times the probability that the other variables stay below their limits given
// X_k = u[k]. With one variable, or a density of 0, no conditioned problem is solved.
double mvn_upper_dlimit(int n, const double *u, const double *R, const mvn_grid *grid, double big, int k)
{
    if (n < 1 || k < 0 || k >= n) return MISS;
    const double f = mvn_phi(u[k]);
    if (n == 1 || f == 0) return f;
    cond_work w;
    if (!condition_one(n, nullptr, u, R, k, u[k], &w)) return MISS;
    // mvn_upper_prob() clamps its limits in place, so it gets the scratch copy and not u.
    return times(f, mvn_upper_prob(n - 1, w.b, w.S, big, grid));
}

// The result is the same for (j, k) and (k, j), because the pair is first ordered into lo and hi.
// The diagonal of R is fixed at 1, so its derivative is 0.
double mvn_upper_dcorr(int n, const double *u, const double *R, const mvn_grid *grid, double big, int j, int k)
{
    if (j < 0 || k < 0 || j >= n || k >= n || n <= 1) return MISS;
    if (j == k) return 0;
    const int lo = j < k ? j : k, hi = j < k ? k : j;
    const double f = mvn_phi2(u[lo], u[hi], R[lo * n + hi]);
    if (n == 2 || f == 0) return f;
    cond_work w;
    if (!condition_two(n, nullptr, u, R, lo, hi, u[lo], u[hi], &w)) return MISS;
    return times(f, mvn_upper_prob(n - 2, w.b, w.S, big, grid));
}

// grid1 serves the derivatives in the limits and grid2 those in the correlations. dR is filled in
// the packed order of mvn_vech(), n (n + 1) / 2 elements.
void mvn_upper_grad(int n, const double *u, const double *R, const mvn_grid *grid1, const mvn_grid *grid2,
                    double big, double *du, double *dR)
{
    for (int k = 0; k < n; ++k) du[k] = mvn_upper_dlimit(n, u, R, grid1, big, k);
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < j; ++k) dR[mvn_vech(n, j, k)] = mvn_upper_dcorr(n, u, R, grid2, big, j, k);
        dR[mvn_vech(n, j, j)] = 0;
    }
}

void mvn_upper_grad_shared(int n, const double *u, const double *R, const mvn_grid *grid, double big, double *du,
                           double *dR)
{
    mvn_upper_grad(n, u, R, grid, grid, big, du, dR);
}

// The counterpart of mvn_upper_dlimit() with the other variables confined to a rectangle, so both
// limit vectors are shifted and scaled.
double mvn_box_dupper(int n, const double *a, const double *b, const double *R, const mvn_grid *grid, double big,
                      int k)
{
    if (n < 1 || k < 0 || k >= n) return MISS;
    const double f = mvn_phi(b[k]);
    if (n == 1 || f == 0) return f;
    cond_work w;
    if (!condition_one(n, a, b, R, k, b[k], &w)) return MISS;
    return times(f, mvn_box_prob(n - 1, w.a, w.b, w.S, big, grid));
}

// Raising a lower limit shrinks the rectangle, hence the minus sign. k is not tested here and must
// lie in 0 to n - 1.
double mvn_box_dlower(int n, const double *a, const double *b, const double *R, const mvn_grid *grid, double big,
                      int k)
{
    const double f = mvn_phi(a[k]);
    if (n == 1 || f == 0) return is_miss(f) ? MISS : f == 0 ? 0 : -f;
    cond_work w;
    if (!condition_one(n, a, b, R, k, a[k], &w)) return MISS;
    const double p = times(f, mvn_box_prob(n - 1, w.a, w.b, w.S, big, grid));
    // The missing value is passed on unsigned: negated, it would read as a valid number.
    return is_miss(p) ? MISS : -p;
}

double mvn_box_dcorr(int n, const double *a, const double *b, const double *R, const mvn_grid *grid, double big,
                     int j, int k)
{
    if (j < 0 || k < 0 || j >= n || k >= n || n <= 1) return MISS;
    if (j == k) return 0;
    const int lo = j < k ? j : k, hi = j < k ? k : j;
    const double rho = R[lo * n + hi];
    // The corners of the rectangle in the (lo, hi) plane, which enter the sum below with signs +,
    // -, -, +. With n = 2, rho = 0, a = (-1, -1) and b = (1, 1), all four densities are 0.0585 and
    // the derivative is 0.
    const double cl[4] = {b[lo], b[lo], a[lo], a[lo]}, ch[4] = {b[hi], a[hi], b[hi], a[hi]};
    double T[4];
    for (int c = 0; c < 4; ++c) {
        const double f = mvn_phi2(cl[c], ch[c], rho);
        // A corner with a limit far out has density 0 and needs no conditioned probability.
        if (n == 2 || f == 0) {
            T[c] = f;
        } else {
            cond_work w;
            T[c] = condition_two(n, a, b, R, lo, hi, cl[c], ch[c], &w)
                       ? times(f, mvn_box_prob(n - 2, w.a, w.b, w.S, big, grid))
                       : MISS;
        }
        // Missing values subtracted from each other could leave an ordinary number, so the first
        // one ends the computation.
        if (is_miss(T[c])) return MISS;
    }
    return T[3] + (T[0] - T[1] - T[2]);
}

void mvn_box_grad(int n, const double *a, const double *b, const double *R, const mvn_grid *grid1,
                  const mvn_grid *grid2, double big, double *da, double *db, double *dR)
{
    for (int k = 0; k < n; ++k) {
        db[k] = mvn_box_dupper(n, a, b, R, grid1, big, k);
        da[k] = mvn_box_dlower(n, a, b, R, grid1, big, k);
    }
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < j; ++k) dR[mvn_vech(n, j, k)] = mvn_box_dcorr(n, a, b, R, grid2, big, j, k);
        dR[mvn_vech(n, j, j)] = 0;
    }
}

// Standardises the limits to a and b and the covariances to R, takes the rectangle derivatives
// there and carries them back to L, U, M and V by the chain rule. V and dV are in packed order.
void mvn_cv_grad(int n, const double *L, const double *U, const double *M, const double *V, const mvn_grid *grid1,
                 const mvn_grid *grid2, double big, double *dL, double *dU, double *dM, double *dV)
{
    const int e = n * (n + 1) / 2;
    double sd[MVN_MAXD], a[MVN_MAXD], b[MVN_MAXD], R[MVN_MAXD * MVN_MAXD];
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const double v = V[mvn_vech(n, i, i)];
        // A variance not above 0 cannot be standardised: the row is unusable
        // like one whose matrix is not positive definite.
        ok = v > 0 && !is_miss(v);
        if (ok) sd[i] = std::sqrt(v);
    }
    // A limit far out over a standard deviation below 1 overflows to
    // infinity when standardised (maxdouble() / .5), whose density would
    // be "."; it is infinite already at the bound.
    const auto bound = [big](double x) { return x > big ? big : x < -big ? -big : x; };
    if (ok) {
        for (int i = 0; i < n; ++i) {
            b[i] = bound((U[i] - M[i]) / sd[i]);
            a[i] = bound((L[i] - M[i]) / sd[i]);
            R[i * n + i] = 1;
            for (int j = 0; j < i; ++j) R[i * n + j] = R[j * n + i] = V[mvn_vech(n, i, j)] / (sd[i] * sd[j]);
        }
        ok = !mvn_not_posdef(R, n);
    }
    if (!ok) {
        for (int i = 0; i < n; ++i) dL[i] = dU[i] = dM[i] = MISS;
        for (int i = 0; i < e; ++i) dV[i] = MISS;
        return;
    }
    const auto sub = [](double x, double y) { return is_miss(x) || is_miss(y) ? MISS : x - y; };
    const auto scale = [](double x, double s) { return is_miss(x) ? MISS : x * s; };
    // Closed form. For L = -2, U = 2, M = 0 and V = 4: a = -1, b = 1 and both densities are 0.242,
    // so dU = 0.121, dL = -0.121, dM = 0 and dV = -0.5 * 0.484 / 4 = -0.0605.
    if (n == 1) {
        const double pb = mvn_phi(b[0]), pa = mvn_phi(a[0]), v = V[0];
        dU[0] = pb / sd[0];
        dL[0] = -pa / sd[0];
        dM[0] = pa / sd[0] - pb / sd[0];
        dV[0] = -0.5 * (b[0] * pb - a[0] * pa) / v;
        return;
    }
    for (int i = 0; i < n; ++i) {
        dU[i] = scale(mvn_box_dupper(n, a, b, R, grid1, big, i), 1 / sd[i]);
        dL[i] = scale(mvn_box_dlower(n, a, b, R, grid1, big, i), 1 / sd[i]);
        // Raising the mean acts like lowering both limits by the same amount.
        dM[i] = is_miss(dU[i]) || is_miss(dL[i]) ? MISS : -dU[i] - dL[i];
    }
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < j; ++k)
            dV[mvn_vech(n, j, k)] = scale(mvn_box_dcorr(n, a, b, R, grid2, big, j, k), 1 / sd[k] / sd[j]);
        dV[mvn_vech(n, j, j)] = 0;
    }
    // A variance v_jj acts through the limits of variable j and through its correlations: the
    // derivative of r_jk in v_jj is -r_jk / (2 v_jj), and likewise for a_j and b_j. Hence the
    // terms are subtracted from s.
    for (int j = 0; j < n; ++j) {
        const double vjj = V[mvn_vech(n, j, j)];
        double s = 0;
        for (int k = 0; k < n; ++k) {
            if (k == j) continue;
            s = sub(s, scale(mvn_box_dcorr(n, a, b, R, grid2, big, j, k), R[j * n + k] * 0.5 / vjj));
        }
        // b[j] is held within big, so an unbounded side contributes 0 times a finite number and
        // not NaN.
        s = sub(s, scale(mvn_box_dupper(n, a, b, R, grid2, big, j), 0.5 * b[j] / vjj));
        s = sub(s, scale(mvn_box_dlower(n, a, b, R, grid2, big, j), 0.5 * a[j] / vjj));
        dV[mvn_vech(n, j, j)] = s;
    }
}
