// The kernel density loops: the eight kernels, the first pass that counts
// the sample and totals its weights, and the density at every evaluation
// point. The density of one point is a single sum over the sample in
// observation order, so the thread count never changes it; the evaluation
// points are shared among the threads in contiguous blocks, each thread
// writing only its own points' output cells.
#include <cmath>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/smooth/smooth.h"
#include "kernel/estimation/smooth/smooth_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The kernels inside their supports; every bound is strict. Each returns
// the missing value for a missing u.
struct k_epanechnikov {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        return std::fabs(u) < 2.23606797749979 ? 0.75 * (1.0 - u * u / 5.0) / 2.23606797749979 : 0.0;
    }
};
struct k_epan2 {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        return std::fabs(u) < 1.0 ? 0.75 * (1.0 - u * u) : 0.0;
    }
};
struct k_biweight {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        if (!(std::fabs(u) < 1.0)) return 0.0;
        const double c = 1.0 - u * u;
        return 0.9375 * (c * c);
    }
};
struct k_cosine {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        return std::fabs(u) < 0.5 ? 1.0 + std::cos(6.283185307179586 * u) : 0.0;
    }
};
struct k_gaussian {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        return std::exp(-0.5 * (u * u)) / 2.5066282746310002;
    }
};
struct k_parzen {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        const double a = std::fabs(u);
        if (a < 0.5) return 1.3333333333333333 - 8.0 * (u * u) * (1.0 - a);
        if (a < 1.0) {
            const double c = 1.0 - a;
            return 2.6666666666666665 * (c * c * c);
        }
        return 0.0;
    }
};
struct k_rectangle {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        const double r = std::floor(u / 1e-8 + 0.5) * 1e-8;
        return std::fabs(r) < 1.0 ? 0.5 : 0.0;
    }
};
struct k_triangle {
    static double f(double u)
    {
        if (!(u < SMOOTH_MISSING)) return SMOOTH_MISSING;
        const double a = std::fabs(u);
        return a < 1.0 ? 1.0 - a : 0.0;
    }
};

// The sample of the in range in observation order: x and, with weights,
// each observation's weight.
struct kde_sample {
    std::vector<double> x, w;
};

struct kde_job {
    const kde_request *rq;
    const kde_sample *sample;
    const std::vector<int64_t> *points;
    double scale;
    bool squared;
    int rc = 0;  // the Break code, once a block has seen it
    int32_t poll_counter = 0;
};

// The density at list positions lo..hi-1 with kernel K; poll: on the
// thread that polls the window system.
template <typename K>
void density_block(kde_job *job, int64_t lo, int64_t hi, bool poll)
{
    const kde_request *rq = job->rq;
    const double h = rq->h;
    const double *x = job->sample->x.data();
    const double *w = job->sample->w.empty() ? nullptr : job->sample->w.data();
    const int64_t n = static_cast<int64_t>(job->sample->x.size());
    const bool use = h > 0.0;
    for (int64_t p = lo; p < hi; ++p) {
        if (poll) win_poll_counter(&job->poll_counter, winpoll.pollrate[0]);
        if (const int b = __atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED)) {
            __atomic_store_n(&job->rc, b, __ATOMIC_RELAXED);
            return;
        }
        const int64_t j = (*job->points)[static_cast<size_t>(p)];
        const double a = smooth_value(rq->at_var, j);
        double S = 0.0;
        if (use) {
            if (job->squared) {
                if (w)
                    for (int64_t i = 0; i < n; ++i) {
                        const double k = K::f((x[i] - a) / h);
                        S = S + (k * k) * w[i];
                    }
                else
                    for (int64_t i = 0; i < n; ++i) {
                        const double k = K::f((x[i] - a) / h);
                        S = S + k * k;
                    }
            } else if (w) {
                for (int64_t i = 0; i < n; ++i) S = S + K::f((x[i] - a) / h) * w[i];
            } else {
                for (int64_t i = 0; i < n; ++i) S = S + K::f((x[i] - a) / h);
            }
        }
        smooth_store(rq->out_var, j, S / job->scale);
    }
}

void (*const density_blocks[KDE_KERNEL_COUNT])(kde_job *, int64_t, int64_t, bool) = {
    density_block<k_epanechnikov>, density_block<k_biweight>, density_block<k_cosine>,
    density_block<k_gaussian>,     density_block<k_parzen>,   density_block<k_rectangle>,
    density_block<k_triangle>,     density_block<k_epan2>,
};

struct kde_density_call {
    kde_job *job;
    void (*block)(kde_job *, int64_t, int64_t, bool);
};

void density_piece(int64_t lo, int64_t hi, bool first, void *data)
{
    kde_density_call *c = static_cast<kde_density_call *>(data);
    c->block(c->job, lo, hi, first);
}

// Evaluation points a block: small enough that the threads finish
// together when some run slower than others.
constexpr int64_t KDE_POINTS_PER_BLOCK = 16;

struct kde_acc_job {
    int32_t marker_var, weight_var;
    int64_t first;
    std::vector<double> totals;
    std::vector<int64_t> counts;
    std::vector<int> rcs;
    int32_t poll_counter = 0;
};

// Observations first + lo .. first + hi - 1.
void accumulate_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    kde_acc_job *a = static_cast<kde_acc_job *>(data);
    double total = 0.0;
    int64_t count = 0;
    for (int64_t o = a->first + lo; o < a->first + hi; ++o) {
        if (piece == 0) win_poll_counter(&a->poll_counter, winpoll.pollrate[0]);
        if (interp.break_flag) {
            a->rcs[static_cast<size_t>(piece)] = interp.break_flag;
            break;
        }
        if (smooth_value(a->marker_var, o) == 0.0) continue;
        ++count;
        total += a->weight_var ? smooth_value(a->weight_var, o) : 1.0;
    }
    a->totals[static_cast<size_t>(piece)] = total;
    a->counts[static_cast<size_t>(piece)] = count;
}

}  // namespace

double kde_kernel_value(int id, double u)
{
    switch (id) {
    case KDE_EPANECHNIKOV: return k_epanechnikov::f(u);
    case KDE_EPAN2: return k_epan2::f(u);
    case KDE_BIWEIGHT: return k_biweight::f(u);
    case KDE_COSINE: return k_cosine::f(u);
    case KDE_GAUSSIAN: return k_gaussian::f(u);
    case KDE_PARZEN: return k_parzen::f(u);
    case KDE_RECTANGLE: return k_rectangle::f(u);
    case KDE_TRIANGLE: return k_triangle::f(u);
    default: return SMOOTH_MISSING;
    }
}

int kde_accumulate(int32_t marker_var, int32_t weight_var, int64_t first, int64_t last, double *total,
                   int64_t *count)
{
    *total = 0.0;
    *count = 0;
    const int64_t n = last >= first ? last - first + 1 : 0;
    if (n == 0) return 0;
    int64_t chunk = n;
    bool parallel = false;
    if (par_processors() != 1) par_partition(n, par_thresholds.MIN_KDE, &chunk, &parallel);
    const int32_t T = parallel && par.threads > 1 ? par.threads : 1;
    if (T == 1) chunk = n;
    kde_acc_job a{marker_var, weight_var, first, {}, {}, {}};
    const int64_t pieces = (n + chunk - 1) / chunk;
    try {
        a.totals.assign(static_cast<size_t>(pieces), 0.0);
        a.counts.assign(static_cast<size_t>(pieces), 0);
        a.rcs.assign(static_cast<size_t>(pieces), 0);
    } catch (...) {
        return err_report(909);
    }
    par_for_chunks(n, chunk, T, accumulate_piece, &a);
    par.threads = par_processors();
    for (int rc : a.rcs)
        if (rc) return rc;
    // The partial totals in thread order, from 0.
    double W = 0.0;
    int64_t c = 0;
    for (int64_t k = 0; k < pieces; ++k) {
        W += a.totals[static_cast<size_t>(k)];
        c += a.counts[static_cast<size_t>(k)];
    }
    *total = W;
    *count = c;
    return 0;
}

int kde_density(const kde_request *rq, double scale, int32_t marker_var, int32_t weight_var, int64_t first,
                int64_t last, bool squared)
{
    if (rq->kernel < 0 || rq->kernel >= KDE_KERNEL_COUNT) return err_report(198);
    kde_sample sample;
    std::vector<int64_t> points;
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    try {
        points.reserve(static_cast<size_t>(N));
        // The sample of the in range, read once in observation order.
        std::vector<double> mark, xs, ws, at;
        smooth_read(marker_var, first, last, &mark);
        smooth_read(rq->x_var, first, last, &xs);
        if (weight_var) smooth_read(weight_var, first, last, &ws);
        for (size_t i = 0; i < mark.size(); ++i) {
            if (mark[i] == 0.0) continue;
            sample.x.push_back(xs[i]);
            if (weight_var) sample.w.push_back(ws[i]);
        }
        // Every observation with an evaluation point gets a density,
        // whatever the if, in and sample; the others get the missing value.
        smooth_read(rq->at_var, 1, N, &at);
        for (int64_t j = 1; j <= N; ++j) {
            if (at[static_cast<size_t>(j - 1)] < SMOOTH_MISSING)
                points.push_back(j);
            else
                smooth_store(rq->out_var, j, SMOOTH_MISSING);
        }
    } catch (...) {
        return err_report(909);
    }
    const int64_t m = static_cast<int64_t>(points.size());
    if (m == 0) return 0;
    int64_t chunk = m;
    bool parallel = false;
    if (par_processors() != 1) par_partition(m, par_thresholds.MIN_KDE, &chunk, &parallel);
    const int32_t T = parallel && par.threads > 1 ? par.threads : 1;
    kde_job job{rq, &sample, &points, scale, squared};
    kde_density_call call{&job, density_blocks[rq->kernel]};
    smooth_for_blocks(m, T == 1 ? m : KDE_POINTS_PER_BLOCK, T, density_piece, &call);
    par.threads = par_processors();
    return job.rc;
}
