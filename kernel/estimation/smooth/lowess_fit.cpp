// The lowess fits: at every position of the sample in x order a
// tricube-weighted least-squares line (or weighted mean) over the window
// of k positions on either side, cut at the ends. The fits are independent
// of one another, so the positions are shared among the threads in blocks
// handed to the next free thread; each fit is one serial sum in position
// order and each thread writes only its own positions' slots of the result
// array, so the smooth is the same for any thread count. Neighbouring
// positions share all but one point of their windows: the local lines are
// fitted two at a time, the two sets of sums kept side by side in the two
// halves of vector registers, each still added in position order.
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/estimation/smooth/smooth.h"
#include "kernel/estimation/smooth/smooth_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// (70/81)(1 - |u|^3)^3 inside (-1, 1), 0 outside, missing for a missing u.
inline double tricube(double u)
{
    if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
    if (!(std::fabs(u) < 1.0)) return 0.0;
    const double c = 1.0 - std::fabs(u * u * u);
    return ((c * 0.864197530864197) * c) * c;
}

inline void window(int64_t n, int64_t p, int64_t k, int64_t *lo, int64_t *hi)
{
    *lo = p - k > 0 ? p - k : 0;
    *hi = k < n - 1 - p ? p + k : n - 1;
}

// One term of a local line's sums at distance dd from its point, with the
// weight the window's scale D gives it.
struct line_sums {
    double S = 0.0, Sd = 0.0, Sy = 0.0, Sdy = 0.0, Sdd = 0.0;
    void add(double dd, double yq, double D, bool weighted)
    {
        const double w = weighted ? tricube(dd / D) : 1.0;
        const double wd = w * dd;
        S = S + w;
        Sd = Sd + wd;
        Sy = Sy + w * yq;
        Sdy = Sdy + wd * yq;
        Sdd = Sdd + wd * dd;
    }
    double fit() const
    {
        const double den = Sdd * S - Sd * Sd;
        if (den == 0.0) return SMOOTH_MISSING;
        const double v = (Sy * Sdd - Sdy * Sd) / den;
        return v < SMOOTH_MISSING ? v : SMOOTH_MISSING;
    }
};

// The scale of the window lo..hi around x0 (weighted fits).
inline double window_scale(const double *x, int64_t lo, int64_t hi, double x0)
{
    const double a = x[hi] - x0, b = x0 - x[lo];
    return 1.0001 * (a > b ? a : b);
}

struct lowess_job {
    const lowess_data *d;
    int64_t k;
    bool weighted, mean;
    double *fit;               // by position
    int32_t poll_counter = 0;
};

void fit_piece(int64_t lo, int64_t hi, bool first, void *data)
{
    lowess_job *j = static_cast<lowess_job *>(data);
    const bool pairs = !j->mean && j->k >= 1;
    for (int64_t p = lo; p < hi; ++p) {
        if (first) win_poll_counter(&j->poll_counter, winpoll.pollrate[0]);
        if (__atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED)) return;
        if (pairs && p + 1 < hi) {
            lowess_local_line_pair(j->d, p, j->k, j->weighted, j->fit + p);
            ++p;
            continue;
        }
        j->fit[p] = j->mean ? lowess_local_mean(j->d, p, j->k, j->weighted)
                            : lowess_local_line(j->d, p, j->k, j->weighted);
    }
}

// Positions a block of the fits: small enough that the threads finish
// together when some run slower than others.
constexpr int64_t LOWESS_POSITIONS_PER_BLOCK = 256;

}  // namespace

int64_t lowess_half_width(int64_t n, double bwidth)
{
    const double k = std::trunc((static_cast<double>(n) * bwidth - 0.5) * 0.5);
    // A huge bandwidth would overflow the conversion: no window is wider
    // than the sample anyway.
    if (!(k < static_cast<double>(n))) return n;
    return k > 0.0 ? static_cast<int64_t>(k) : 0;
}

double lowess_local_line(const lowess_data *d, int64_t p, int64_t k, bool weighted)
{
    const int64_t n = static_cast<int64_t>(d->x.size());
    int64_t lo, hi;
    window(n, p, k, &lo, &hi);
    if (lo == hi) return SMOOTH_MISSING;
    const double *x = d->x.data(), *y = d->y.data();
    const double x0 = x[p];
    const double D = weighted ? window_scale(x, lo, hi, x0) : 0.0;
    line_sums s;
    for (int64_t q = lo; q <= hi; ++q) s.add(x[q] - x0, y[q], D, weighted);
    return s.fit();
}

void lowess_local_line_pair(const lowess_data *d, int64_t p, int64_t k, bool weighted, double out[2])
{
    const int64_t n = static_cast<int64_t>(d->x.size());
    int64_t lo0, hi0, lo1, hi1;
    window(n, p, k, &lo0, &hi0);
    window(n, p + 1, k, &lo1, &hi1);
    const double *x = d->x.data(), *y = d->y.data();
    const double x0 = x[p], x1 = x[p + 1];
    const double D0 = weighted ? window_scale(x, lo0, hi0, x0) : 0.0;
    const double D1 = weighted ? window_scale(x, lo1, hi1, x1) : 0.0;
    line_sums a, b;
    // The first window's point before the second's (at most one), the
    // shared points lo1 .. hi0, then the second's point after the first's.
    for (int64_t q = lo0; q < lo1; ++q) a.add(x[q] - x0, y[q], D0, weighted);
    int64_t q = lo1;
#if defined(__SSE2__)
    {
        // Lane 0 the first position's sums, lane 1 the second's: the same
        // operations on each lane as line_sums::add, the tricube's cases
        // chosen by masks.
        const __m128d X0 = _mm_set_pd(x1, x0), DD = _mm_set_pd(D1, D0);
        const __m128d miss = _mm_set1_pd(SMOOTH_MISSING), one = _mm_set1_pd(1.0);
        const __m128d coef = _mm_set1_pd(0.864197530864197);
        const __m128d absmask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
        // The first window's sums so far (its point before the second's).
        __m128d S = _mm_set_pd(b.S, a.S), Sd = _mm_set_pd(b.Sd, a.Sd), Sy = _mm_set_pd(b.Sy, a.Sy),
                Sdy = _mm_set_pd(b.Sdy, a.Sdy), Sdd = _mm_set_pd(b.Sdd, a.Sdd);
        for (; q <= hi0; ++q) {
            const __m128d xq = _mm_set1_pd(x[q]), yq = _mm_set1_pd(y[q]);
            const __m128d dd = _mm_sub_pd(xq, X0);
            __m128d w = one;
            if (weighted) {
                const __m128d u = _mm_div_pd(dd, DD);
                const __m128d c = _mm_sub_pd(one, _mm_and_pd(_mm_mul_pd(_mm_mul_pd(u, u), u), absmask));
                const __m128d t = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(c, coef), c), c);
                // |u| < 1: the polynomial, else 0; u not below "." (or NaN): ".".
                const __m128d inside = _mm_cmplt_pd(_mm_and_pd(u, absmask), one);
                const __m128d valid = _mm_cmplt_pd(u, miss);
                const __m128d tw = _mm_and_pd(inside, t);
                w = _mm_or_pd(_mm_and_pd(valid, tw), _mm_andnot_pd(valid, miss));
            }
            const __m128d wd = _mm_mul_pd(w, dd);
            S = _mm_add_pd(S, w);
            Sd = _mm_add_pd(Sd, wd);
            Sy = _mm_add_pd(Sy, _mm_mul_pd(w, yq));
            Sdy = _mm_add_pd(Sdy, _mm_mul_pd(wd, yq));
            Sdd = _mm_add_pd(Sdd, _mm_mul_pd(wd, dd));
        }
        double v[2];
        _mm_storeu_pd(v, S);
        a.S = v[0], b.S = v[1];
        _mm_storeu_pd(v, Sd);
        a.Sd = v[0], b.Sd = v[1];
        _mm_storeu_pd(v, Sy);
        a.Sy = v[0], b.Sy = v[1];
        _mm_storeu_pd(v, Sdy);
        a.Sdy = v[0], b.Sdy = v[1];
        _mm_storeu_pd(v, Sdd);
        a.Sdd = v[0], b.Sdd = v[1];
    }
#endif
    for (; q <= hi0; ++q) {
        a.add(x[q] - x0, y[q], D0, weighted);
        b.add(x[q] - x1, y[q], D1, weighted);
    }
    for (q = hi0 + 1; q <= hi1; ++q) b.add(x[q] - x1, y[q], D1, weighted);
    out[0] = lo0 == hi0 ? SMOOTH_MISSING : a.fit();
    out[1] = lo1 == hi1 ? SMOOTH_MISSING : b.fit();
}

double lowess_local_mean(const lowess_data *d, int64_t p, int64_t k, bool weighted)
{
    const int64_t n = static_cast<int64_t>(d->x.size());
    int64_t lo, hi;
    window(n, p, k, &lo, &hi);
    const double *x = d->x.data(), *y = d->y.data();
    if (lo == hi) return y[lo];
    const double x0 = x[p];
    if (weighted) {
        const double a = x[hi] - x0, b = x0 - x[lo];
        const double D = 1.0001 * (a > b ? a : b);
        // All x of the window (nearly) equal: equal weights.
        if (D < 1e-30) weighted = false;
        if (weighted) {
            double Sw = 0.0, Swy = 0.0;
            for (int64_t q = lo; q <= hi; ++q) {
                const double w = tricube((x[q] - x0) / D);
                Swy = Swy + w * y[q];
                Sw = Sw + w;
            }
            const double v = Swy / Sw;
            return v < SMOOTH_MISSING ? v : SMOOTH_MISSING;
        }
    }
    double Sw = 0.0, Swy = 0.0;
    for (int64_t q = lo; q <= hi; ++q) {
        Swy = Swy + y[q];
        Sw = Sw + 1.0;
    }
    const double v = Swy / Sw;
    return v < SMOOTH_MISSING ? v : SMOOTH_MISSING;
}

int lowess_smooth(const lowess_data *d, int32_t out_var, int64_t k, bool weighted, bool mean)
{
    const int64_t n = static_cast<int64_t>(d->x.size());
    if (n == 0) return 0;
    // The fits go to a plain array by position first and then into the
    // variable in observation order, so that the stores walk the data
    // once instead of jumping about in x order. A position not reached
    // before a Break keeps the value the variable had.
    int64_t lo_obs = d->obs[0], hi_obs = d->obs[0];
    for (int64_t o : d->obs) {
        lo_obs = o < lo_obs ? o : lo_obs;
        hi_obs = o > hi_obs ? o : hi_obs;
    }
    std::vector<double> fit, by_obs;
    std::vector<uint8_t> done;
    try {
        fit.assign(static_cast<size_t>(n), 0.0);
        by_obs.assign(static_cast<size_t>(hi_obs - lo_obs + 1), 0.0);
        done.assign(by_obs.size(), 0);
    } catch (...) {
        return err_report(909);
    }
    lowess_job job{d, k, weighted, mean, fit.data()};
    int64_t chunk = n;
    bool parallel = false;
    if (par_processors() != 1) par_partition(n, par_thresholds.MIN_LOWESS, &chunk, &parallel);
    const int32_t T = parallel && par.threads > 1 ? par.threads : 1;
    smooth_for_blocks(n, T == 1 ? n : LOWESS_POSITIONS_PER_BLOCK, T, fit_piece, &job);
    par.threads = par_processors();
    const bool stopped = interp.break_flag != 0;
    if (!stopped) {
        for (int64_t p = 0; p < n; ++p) {
            const size_t at = static_cast<size_t>(d->obs[static_cast<size_t>(p)] - lo_obs);
            by_obs[at] = fit[static_cast<size_t>(p)];
            done[at] = 1;
        }
        for (size_t i = 0; i < by_obs.size(); ++i)
            if (done[i]) smooth_store(out_var, lo_obs + static_cast<int64_t>(i), by_obs[i]);
    }
    return interp_poll_break(winpoll.pollrate[0]);
}
