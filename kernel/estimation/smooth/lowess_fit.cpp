// The lowess fits: at every position of the sample in x order a
// tricube-weighted least-squares line (or weighted mean) over the window
// of k positions on either side, cut at the ends. The fits are independent
// of one another, so the positions are shared among the threads in
// contiguous blocks; each fit is one serial sum in position order and each
// thread writes only its own positions' slots of the result array, so the
// smooth is the same for any thread count.
#include <cmath>
#include <vector>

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

struct lowess_job {
    const lowess_data *d;
    int64_t k;
    bool weighted, mean;
    double *fit;               // by position
    int32_t poll_counter = 0;
};

void fit_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    lowess_job *j = static_cast<lowess_job *>(data);
    for (int64_t p = lo; p < hi; ++p) {
        if (piece == 0) win_poll_counter(&j->poll_counter, winpoll.pollrate[0]);
        if (interp.break_flag) return;
        j->fit[p] = j->mean ? lowess_local_mean(j->d, p, j->k, j->weighted)
                            : lowess_local_line(j->d, p, j->k, j->weighted);
    }
}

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
    double D = 0.0;
    if (weighted) {
        const double a = x[hi] - x0, b = x0 - x[lo];
        D = 1.0001 * (a > b ? a : b);
    }
    double S = 0.0, Sd = 0.0, Sy = 0.0, Sdy = 0.0, Sdd = 0.0;
    for (int64_t q = lo; q <= hi; ++q) {
        const double dd = x[q] - x0;
        const double w = weighted ? tricube(dd / D) : 1.0;
        const double wd = w * dd;
        S = S + w;
        Sd = Sd + wd;
        Sy = Sy + w * y[q];
        Sdy = Sdy + wd * y[q];
        Sdd = Sdd + wd * dd;
    }
    const double den = Sdd * S - Sd * Sd;
    if (den == 0.0) return SMOOTH_MISSING;
    const double v = (Sy * Sdd - Sdy * Sd) / den;
    return v < SMOOTH_MISSING ? v : SMOOTH_MISSING;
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
    if (T == 1) chunk = n;
    par_for_chunks(n, chunk, T, fit_piece, &job);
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
