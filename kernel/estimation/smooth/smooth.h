// The smoothing, density and filter kernels behind the internal commands
// _KDE, _KDE2, _LOWESS, _kalman1 and _ktau, as the commands and their
// tests call them.
#pragma once
#include <cstdint>
#include <vector>

// ---- kernel density ---------------------------------------------------------

enum kde_kernel_id : int {
    KDE_EPANECHNIKOV = 0,
    KDE_BIWEIGHT,
    KDE_COSINE,
    KDE_GAUSSIAN,
    KDE_PARZEN,
    KDE_RECTANGLE,
    KDE_TRIANGLE,
    KDE_EPAN2,
    KDE_KERNEL_COUNT,
};

// K(u) of kernel id; the missing value for a missing u, 0 on and beyond
// the support bound.
double kde_kernel_value(int id, double u);

// What the density loops read: the x, evaluation-point and output
// variables (1-based), the bandwidth and the kernel.
struct kde_request {
    int32_t x_var = 0;
    int32_t at_var = 0;
    int32_t out_var = 0;
    double h = 0.0;
    int kernel = KDE_EPANECHNIKOV;
};

// The first pass over observations first..last: the number of sample
// observations (marker byte not 0) and the sum of their weights (1 each
// when weight_var is 0), the partial totals of the threads added in thread
// order. 0, 909 or the Break code.
int kde_accumulate(int32_t marker_var, int32_t weight_var, int64_t first, int64_t last, double *total,
                   int64_t *count);

// Fills the output variable at every observation of the dataset: missing
// where the evaluation point is missing, else the kernel sum over the
// sample of first..last (in observation order) divided by scale; with
// squared the kernel is squared before weighting. Unweighted results do not
// depend on the thread count. 0, 909 or the Break code.
int kde_density(const kde_request *rq, double scale, int32_t marker_var, int32_t weight_var, int64_t first,
                int64_t last, bool squared);

// ---- lowess -----------------------------------------------------------------

// The sample in x order: x and y at position p (0-based here) and the
// observation that position came from.
struct lowess_data {
    std::vector<double> x, y;
    std::vector<int64_t> obs;
};

// The half-width of the windows for n sample observations: trunc((n x
// bwidth - 0.5) / 2), never above n.
int64_t lowess_half_width(int64_t n, double bwidth);
// The fitted value at position p (0-based) of the local line or the local
// mean over positions max(0, p - k) .. min(n - 1, p + k).
double lowess_local_line(const lowess_data *d, int64_t p, int64_t k, bool weighted);
double lowess_local_mean(const lowess_data *d, int64_t p, int64_t k, bool weighted);
// The local lines at positions p and p + 1 (p + 1 below n, k at least 1)
// in one walk of their windows: out[0] and out[1] are exactly what
// lowess_local_line gives for p and for p + 1, each window's sums taken in
// position order.
void lowess_local_line_pair(const lowess_data *d, int64_t p, int64_t k, bool weighted, double out[2]);
// Fits every position, in parallel when worthwhile, storing each value
// into out_var at the position's observation; the results are the same for
// any thread count. 0 or the Break code.
int lowess_smooth(const lowess_data *d, int32_t out_var, int64_t k, bool weighted, bool mean);

// ---- Kendall score ------------------------------------------------------------

struct ktau_sums {
    double score = 0.0, xt = 0.0, yt = 0.0, xt2 = 0.0, yt2 = 0.0, xt3 = 0.0, yt3 = 0.0;
};
// Adds one observation's tie-group terms.
void ktau_add_ties(ktau_sums *s, double tx, double ty);
// The score and tie sums of variables x, y, tx, ty over first..last; the
// sums reached are kept after a Break. 0 or the Break code.
int ktau_compute(const int32_t vars[4], int64_t first, int64_t last, ktau_sums *out);
