// Multivariate normal probabilities on the integration grid: see the header.
#include "kernel/kavu/builtins/mvnormal/mvn_prob.h"

#include <cmath>
#include <new>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_mvnormal.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/vm/kv_vm.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

constexpr double MISS = MATH_MISSING;
constexpr double SQRT2PI = 2.5066282746310007;

inline bool is_miss(double x) { return !(x < MISS) || std::isnan(x); }

// Whether Break has stopped the computation. One probability of many
// variables with a dense correlation matrix branches into millions of
// tridiagonal problems and can run for hours: the kernel thread polls at
// every branch and takes a Break of the console; every thread gives up
// (the probability is ".") once the Break flag is up, and the caller
// reports the Break.
bool break_seen()
{
#ifdef _OPENMP
    // Outside a parallel region, or as thread 0 inside one, the caller counts as the kernel
    // thread; other threads just read the flag.
    const bool kernel_thread = !omp_in_parallel() || omp_get_thread_num() == 0;
#else
    const bool kernel_thread = true;
#endif
    if (kernel_thread) {
        win_poll(winpoll.pollrate[1]);
        win_break_now();
    }
    return interp.break_flag != 0;
}

// The grid index c with X[c] <= e < X[c+1]: -1 below the grid, G-1 at or
// above its last point.
int grid_find(const mvn_grid *g, double e)
{
    const int G = g->G;
    if (e < g->X[0]) return -1;
    if (e >= g->X[G - 1]) return G - 1;
    // The loop keeps X[lo] <= e < X[hi]. On the 10-point grid e = 0 gives 4, since X[4] = -0.889
    // and X[5] = 0.889.
    int lo = 0, hi = G - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (g->X[mid] <= e) lo = mid;
        else hi = mid;
    }
    return lo;
}

// The Hermite cubic of interval i through (F, D) at both ends.
inline void hermite(const mvn_grid *g, const double *F, const double *D, int i, double *c)
{
    // The coefficients are in powers of x - X[i]; c[2] and c[3] make value and slope agree with F
    // and D at X[i + 1]. With h = 1, values 0 and 1 and zero slopes, the cubic is 3t^2 - 2t^3. No
    // interval starts at the last point, so i must be at most G - 2.
    const double h = g->H[i];
    c[0] = F[i];
    c[1] = D[i];
    c[2] = (3 * F[i + 1] - 3 * F[i] - 2 * h * D[i] - h * D[i + 1]) / (h * h);
    c[3] = (2 * F[i] - 2 * F[i + 1] + h * D[i] + h * D[i + 1]) / (h * h * h);
}

// The integral of the cubic c of interval i against the density over
// [X[i], e]; *pe gets the density at e.
inline double partial_integral(const mvn_grid *g, const double *c, int i, double e, double *pe)
{
    const double a = g->X[i], t = e - a, p = mvn_phi(e);
    // n0 to n3 are the integrals of 1, t, t^2 and t^3 times the density, with t measured from
    // X[i]. Integration by parts gives each from the ones before it, so their order matters.
    const double n0 = normal_cdf(e) - g->PHI[i];
    const double n1 = -(p - g->DEN[i]) - n0 * a;
    const double n2 = n0 - p * t - n1 * a;
    const double n3 = 2 * n1 - t * t * p - n2 * a;
    *pe = p;
    return c[0] * n0 + c[1] * n1 + c[2] * n2 + c[3] * n3;
}

// Work arrays of the chain evaluation, one set per thread.
struct chain_work {
    // F and D hold a function and its slope at the grid points, Q its integral up to the end of
    // each interval, and C four cubic coefficients per interval.
    std::vector<double> F, D, Q, C;
};

}  // namespace

// The standard normal density. Beyond about 37.7 in absolute value it is exactly 0, which the
// derivative functions use to skip a conditioned probability.
double mvn_phi(double x)
{
    if (is_miss(x)) return MISS;
    const double e = -x * x / 2;
    if (e > 709) return MISS;
    if (e < -709) return 0;
    return std::exp(e) / SQRT2PI;
}

double mvn_phi2(double x, double y, double rho)
{
    const double q = 1 - rho * rho;
    // A correlation beyond 1 in absolute value makes q negative and has no density.
    if (q < 0 || is_miss(x) || is_miss(y)) return MISS;
    double e = -(x * x - 2 * rho * x * y + y * y) / (2 * q);
    // Two limits far out (1e300, maxdouble) overflow the squares, and their
    // difference is not a number; the form itself, (x - rho y)^2 +
    // (1 - rho^2) y^2, is then beyond every bound and the density 0.
    if (std::isnan(e) && q > 0) e = -HUGE_VAL;
    if (e > 709) return MISS;
    const double ex = e < -709 ? 0 : std::exp(e);
    // The constant is 1 / (2 pi): at x = y = rho = 0 the result is 0.159.
    return ex / std::sqrt(q) / 3.141592653589793 * 0.5;
}

void mvn_grid_build(int32_t G, mvn_grid *g)
{
    // Below 3 points *g is left untouched, so the size has to be checked beforehand. A larger G
    // than the bound is cut, and g->G tells the size in use.
    if (G < 3) return;
    if (G > MVN_MAXG) G = MVN_MAXG;
    g->G = G;
    double *X = g->X;
    if (G <= 12) {
        for (int i = 0; i < G; ++i) X[i] = i * 16.0 / (G - 1) - 8;
    } else {
        // Six points at each end run in steps of 0.6 from 8 to 5 in absolute value. Between them
        // lie twice the normal quantiles of evenly spaced probabilities, densest near 0. At i = 5
        // that formula would give 2 * -2.5 = -5, so the parts join; with G = 13 the single middle
        // point is 0.
        for (int i = 0; i <= 5; ++i) {
            X[i] = 0.6 * i - 8;
            X[G - 1 - i] = 8 - 0.6 * i;
        }
        const double lo = normal_cdf(-2.5), s = (normal_cdf(2.5) - lo) / (G - 11);
        for (int i = 6; i <= G - 7; ++i) X[i] = 2 * bif_invnormal(lo + (i - 5) * s);
    }
    for (int i = 0; i < G; ++i) {
        g->PHI[i] = normal_cdf(X[i]);
        g->DEN[i] = mvn_phi(X[i]);
    }
    for (int i = 0; i + 1 < G; ++i) {
        const double h = X[i + 1] - X[i], a = X[i];
        g->H[i] = h;
        // Moments of the density about the left end of the interval, by the recurrence of
        // partial_integral(). With them the integral of a cubic over a whole interval takes four
        // products.
        double *m = g->MOM[i];
        m[0] = g->PHI[i + 1] - g->PHI[i];
        m[1] = -(g->DEN[i + 1] - g->DEN[i]) - m[0] * a;
        m[2] = m[0] - h * g->DEN[i + 1] - m[1] * a;
        m[3] = 2 * m[1] - h * h * g->DEN[i + 1] - m[2] * a;
    }
    g->H[G - 1] = 0;
    for (int k = 0; k < 4; ++k) g->MOM[G - 1][k] = 0;
}

// The caller owns the grid. When memory runs out the error word is already set, so a caller that
// gets null can simply return.
mvn_grid *mvn_grid_new(int32_t G)
{
    mvn_grid *g = new (std::nothrow) mvn_grid;
    if (!g) {
        kv_vm.error_word = 3900;
        return nullptr;
    }
    mvn_grid_build(G, g);
    return g;
}

// The orthant probability for a tridiagonal R; only the elements just below the diagonal are read.
// It works back from the last variable: F[i] is the probability that variables k to m - 1 stay
// below their limits given Z[k-1] = X[i], and D[i] is its slope in X[i].
double mvn_chain_prob(int m, const double *u, const double *R, const mvn_grid *g)
{
    if (m == 1) return normal_cdf(u[0]);
    // Bidiagonal factor: X[k] = lsub[k] Z[k-1] + ldia[k] Z[k]. A negative
    // radicand (a matrix that is not a correlation matrix) leaves nothing
    // to integrate: the value is missing.
    double lsub[MVN_MAXD], ldia[MVN_MAXD];
    // gk carries the square of ldia[k-1]. Neighbouring correlations 0.6 and 0.4 give lsub = 0.6
    // and ldia = 0.8, then lsub = 0.4 / 0.8 = 0.5 and ldia = sqrt(1 - 0.16 / 0.64) = 0.866.
    double gk = 1;
    for (int k = 1; k < m; ++k) {
        const double r = R[k * m + k - 1];
        lsub[k] = r / std::sqrt(gk);
        const double g2 = 1 - r * r / gk;
        if (!(g2 >= 0)) return MISS;
        ldia[k] = std::sqrt(g2);
        gk = g2;
    }
    // Rows can run in parallel, so each thread keeps its own arrays. They grow but never shrink
    // and may be longer than G.
    static thread_local chain_work w;
    const int G = g->G;
    if (static_cast<int>(w.F.size()) < G) {
        w.F.resize(G);
        w.D.resize(G);
        w.Q.resize(G);
        w.C.resize(4 * static_cast<size_t>(G));
    }
    double *F = w.F.data(), *D = w.D.data(), *Q = w.Q.data(), *C = w.C.data();
    const double *X = g->X;
    {
        const int k = m - 1;
        const double ratio = lsub[k] / ldia[k];
        for (int i = 0; i < G; ++i) {
            // Given Z[k-1] = X[i], the variable is below u[k] when Z[k] <= e.
            const double e = (u[k] - X[i] * lsub[k]) / ldia[k];
            F[i] = normal_cdf(e);
            D[i] = -mvn_phi(e) * ratio;
        }
    }
    for (int k = m - 2; k >= 1; --k) {
        double run = 0;
        for (int i = 0; i + 1 < G; ++i) {
            double *c = C + 4 * i;
            hermite(g, F, D, i, c);
            const double *mo = g->MOM[i];
            run += c[0] * mo[0] + c[1] * mo[1] + c[2] * mo[2] + c[3] * mo[3];
            // Q[i] covers intervals 0 to i, so an integral that ends in interval c costs Q[c-1]
            // plus one partial interval.
            Q[i] = run;
        }
        const double ratio = lsub[k] / ldia[k];
        for (int i = 0; i < G; ++i) {
            const double e = (u[k] - X[i] * lsub[k]) / ldia[k];
            const int c = grid_find(g, e);
            // Below the grid the integral is 0, and from its last point on it is the whole sum;
            // both have slope 0.
            double f = c >= 1 ? Q[c - 1] : 0, d = 0;
            if (c >= 0 && c < G - 1) {
                const double *cc = C + 4 * c;
                double p;
                f += partial_integral(g, cc, c, e, &p);
                const double t = e - X[c];
                // The slope of an integral in its upper end is the integrand there, times the
                // derivative of e in X[i], which is -ratio.
                d = -(cc[0] + t * (cc[1] + t * (cc[2] + t * cc[3]))) * p * ratio;
            }
            F[i] = f;
            D[i] = d;
        }
    }
    // Variable 0 integrated out up to u[0].
    double P = 0;
    const double u0 = u[0];
    if (X[0] >= u0) return 0;
    for (int i = 0; i + 1 < G; ++i) {
        double c[4];
        hermite(g, F, D, i, c);
        // Whole intervals use the stored moments; the one that contains u0 is cut there and ends
        // the sum.
        if (X[i + 1] <= u0) {
            const double *mo = g->MOM[i];
            P += c[0] * mo[0] + c[1] * mo[1] + c[2] * mo[2] + c[3] * mo[3];
        } else {
            double p;
            P += partial_integral(g, c, i, u0, &p);
            break;
        }
    }
    return P;
}

// A Cholesky factorisation of the lower triangle into a local array, leaving A unchanged. It stops
// with 1 at the first pivot that is not above 0 or is NaN: two variables with correlation 1 fail,
// as the second pivot is 1 - 1 = 0.
int mvn_not_posdef(const double *A, int d)
{
    double F[MVN_MAXD * MVN_MAXD];
    for (int i = 0; i < d; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0;
            for (int k = 0; k < j; ++k) s += F[i * d + k] * F[j * d + k];
            if (i == j) {
                if (!(s < A[i * d + i])) return 1;
                F[i * d + i] = std::sqrt(A[i * d + i] - s);
            } else {
                F[i * d + j] = (A[i * d + j] - s) / F[j * d + j];
            }
        }
    return 0;
}

// A variable with a limit at or above big drops out, so five variables with two unbounded cost one
// trivariate probability. u is clamped in place and must be a copy the caller can lose.
double mvn_upper_prob(int d, double *u, const double *R, double big, const mvn_grid *grid)
{
    int act[MVN_MAXD], k = 0;
    for (int j = 0; j < d; ++j) {
        if (u[j] >= big) {
            u[j] = big;
            continue;
        }
        if (u[j] <= -big) return 0;
        act[k++] = j;
    }
    if (k == 0) return 1;
    const auto r = [&](int a, int b) { return R[act[a] * d + act[b]]; };
    if (k == 1) return normal_cdf(u[act[0]]);
    if (k == 2) return binormal_cdf(u[act[0]], u[act[1]], r(0, 1));
    if (k == 3)
        return trivariate_normal_prob(u[act[0]], u[act[1]], u[act[2]], r(0, 1), r(0, 2), r(1, 2), grid->G);
    // The kept variables are packed with row width k, as mvn_orthant_reduce() indexes them.
    std::vector<double> w(static_cast<size_t>(k) * k + k);
    double *S = w.data(), *v = S + k * k;
    for (int a = 0; a < k; ++a) {
        v[a] = u[act[a]];
        for (int b = 0; b < k; ++b) S[a * k + b] = r(a, b);
    }
    return mvn_orthant_reduce(-1, k, v, S, grid);
}

// On entry, variables 0 to depth are correlated only with their neighbours. The step brings b =
// depth + 1 to that form by a signed sum with one term for each later variable correlated with it;
// at depth m - 3 the matrix is tridiagonal. A dense matrix takes (m - 1)! chains: 6 for m = 4,
// 362880 for m = 10.
double mvn_orthant_reduce(int depth, int m, const double *u, const double *R, const mvn_grid *grid)
{
    if (depth < -1 || depth >= m - 2) return 0;
    if (break_seen()) return MISS;
    if (depth == m - 3) return mvn_chain_prob(m, u, R, grid);
    const int b = depth + 1, A = m - b - 1;
    int cnt = 0;
    for (int j = b + 1; j < m; ++j) {
        const double x = R[b * m + j];
        if (x <= 0 || std::fabs(x) < 1e-10) ++cnt;
    }
    std::vector<double> work(static_cast<size_t>(m) * m + 3 * static_cast<size_t>(m));
    double *h = work.data(), *r = h + m * m, *rho = r + m, *sig = rho + m;
    double result = 0;
    bool any = false;
    for (int i = b + 1; i < m; ++i) {
        const double d = R[b * m + i];
        // A negligible correlation gives no term, and dividing by it would blow up rho.
        if (std::fabs(d) < 1e-10) continue;
        any = true;
        // Variable i moves to position b + 1 and the others keep their order: with b = 0, m = 4
        // and i = 2, positions 2 and 3 take variables 1 and 3.
        const auto src = [i](int j) { return j <= i ? j - 1 : j; };
        for (int j = b + 2; j < m; ++j) {
            // Position j becomes (X_src(j) - rho X_i) / sig, with rho chosen to make it
            // uncorrelated with X_b. rad is the variance of the numerator.
            rho[j] = R[b * m + src(j)] / d;
            const double rad = 1 + rho[j] * rho[j] - 2 * rho[j] * R[src(j) * m + i];
            if (!(rad >= 0)) return MISS;
            sig[j] = std::sqrt(rad);
        }
        // If no later variable is positively correlated with b, the sign is reversed and all terms
        // are added. With mixed signs, a negative d negates X_i and subtracts its term.
        const double s = cnt == A ? -d : d;
        const double sg = s > 0 ? 1 : -1;
        for (int j = 0; j < m; ++j) r[j] = u[j];
        r[b + 1] = sg * u[i];
        for (int j = b + 2; j < m; ++j) r[j] = (u[src(j)] - rho[j] * u[i]) / sig[j];
        // The copy supplies the unit diagonal and the leading block. The loops below rewrite the
        // upper triangle, which is then mirrored because the next level reads both halves.
        for (int j = 0; j < m * m; ++j) h[j] = R[j];
        for (int j = 0; j <= b; ++j) {
            h[j * m + b + 1] = sg * R[j * m + i];
            for (int k = b + 2; k < m; ++k) h[j * m + k] = (R[j * m + src(k)] - rho[k] * R[j * m + i]) / sig[k];
        }
        for (int k = b + 2; k < m; ++k) h[(b + 1) * m + k] = sg * (R[i * m + src(k)] - rho[k]) / sig[k];
        for (int j = b + 2; j < m; ++j)
            for (int k = j + 1; k < m; ++k)
                h[j * m + k] = (R[src(j) * m + src(k)] - rho[k] * R[src(j) * m + i] - rho[j] * R[src(k) * m + i] +
                                rho[j] * rho[k]) /
                               (sig[j] * sig[k]);
        for (int j = 0; j < m; ++j)
            for (int k = j + 1; k < m; ++k) h[k * m + j] = h[j * m + k];
        const double t = mvn_orthant_reduce(b, m, r, h, grid);
        if (is_miss(t)) return MISS;
        result += s > 0 ? t : -t;
    }
    if (!any) return mvn_orthant_reduce(b, m, u, R, grid);
    return result;
}

// L and U are ordered, clamped and perhaps reflected in place. Swapping a reversed pair flips the
// sign: the limits 1 to 0 give minus the probability of 0 to 1.
double mvn_box_prob(int d, double *L, double *U, const double *R, double big, const mvn_grid *grid)
{
    double sign = 1;
    bool mark[MVN_MAXD], anymark = false, onesided = true;
    for (int j = 0; j < d; ++j) {
        mark[j] = false;
        if (L[j] > U[j]) {
            const double t = L[j];
            L[j] = U[j];
            U[j] = t;
            sign = -sign;
        }
        // Limits beyond the bound are the bound, as in the lower orthant: the
        // closed forms square them, and the squares of 1e300 overflow.
        if (L[j] < -big) L[j] = -big;
        if (U[j] > big) U[j] = big;
        if (L[j] <= -big) {
            if (U[j] <= -big) return 0;
        } else if (L[j] < big) {
            if (U[j] >= big) mark[j] = anymark = true;
            else onesided = false;
        } else {
            return 0;
        }
    }
    std::vector<double> copy;
    const double *S = R;
    if (anymark) {
        copy.assign(R, R + d * d);
        for (int j = 0; j < d; ++j) {
            if (!mark[j]) continue;
            // Reflects X_j so that just an upper limit remains: L = 1, U = big becomes L = -big, U
            // = -1. Between two reflected variables the correlation is negated twice and keeps its
            // sign.
            const double l = L[j];
            L[j] = -U[j];
            U[j] = -l;
            for (int k = 0; k < d; ++k)
                if (k != j) {
                    copy[j * d + k] = -copy[j * d + k];
                    copy[k * d + j] = -copy[k * d + j];
                }
        }
        S = copy.data();
    }
    const auto keep = [](double s, double p) { return is_miss(p) ? MISS : s * p; };
    // Every lower limit is now at -big, so a single orthant probability is enough.
    if (onesided) return keep(sign, mvn_upper_prob(d, U, S, big, grid));
    if (d == 1) return sign * (normal_cdf(U[0]) - normal_cdf(L[0]));
    if (d == 2) {
        const double r = S[1];
        const double t[4] = {binormal_cdf(U[0], U[1], r), binormal_cdf(U[0], L[1], r), binormal_cdf(L[0], U[1], r),
                             binormal_cdf(L[0], L[1], r)};
        for (double x : t)
            if (is_miss(x)) return MISS;
        return sign * (t[0] - t[1] - t[2] + t[3]);
    }
    if (d == 3) {
        const double r01 = S[1], r02 = S[2], r12 = S[5];
        double p = 0;
        // The bits of c pick the lower limits: c = 5 takes L[0], U[1] and L[2], two lower limits,
        // and so a plus sign.
        for (int c = 0; c < 8; ++c) {
            const double x0 = c & 4 ? L[0] : U[0], x1 = c & 2 ? L[1] : U[1], x2 = c & 1 ? L[2] : U[2];
            const double t = trivariate_normal_prob(x0, x1, x2, r01, r02, r12, grid->G);
            if (is_miss(t)) return MISS;
            p += __builtin_popcount(c) % 2 ? -t : t;
        }
        return sign * p;
    }
    return keep(sign, mvn_box_incl_excl(-1, d, L, U, S, big, grid));
}

// Variables 0 to depth already have their corner chosen in U. The next one is set to its upper and
// then its lower limit and the difference returned, which makes up to 2^d orthant probabilities,
// 16 for d = 4.
double mvn_box_incl_excl(int depth, int d, const double *L, const double *U, const double *R, double big,
                         const mvn_grid *grid)
{
    if (depth < -1 || depth >= d) return 0;
    if (break_seen()) return MISS;
    double a[MVN_MAXD];
    // A copy for this level: mvn_upper_prob() clamps what it is given, and the level above still
    // needs its own limits for its second branch.
    for (int j = 0; j < d; ++j) a[j] = U[j];
    if (depth == d - 1) return mvn_upper_prob(d, a, R, big, grid);
    const double p = mvn_box_incl_excl(depth + 1, d, L, a, R, big, grid);
    if (is_miss(p)) return MISS;
    a[depth + 1] = L[depth + 1];
    const double q = mvn_box_incl_excl(depth + 1, d, L, a, R, big, grid);
    if (is_miss(q)) return MISS;
    return p - q;
}
