// Box-plot statistics over sorted values.
#include "kernel/graphics/legacy/gr7_boxstats.h"

#include <cmath>

#include "kernel/data/store/dsa_types.h"

namespace {

// Computes box statistics in one chain: box_count finds where the missing values begin,
// box_quartiles works on the part before them, and boxplot_whiskers adds the outermost values
// within reach of the quartiles. The input must be sorted with missing values last, since ranks,
// cumulated weights and both searches depend on it. gr7_box_widths stands apart and turns cell
// counts into percentages.
inline bool box_weight_ok(const double *w, int64_t i) { return !w || (w[i] > 0 && !double_is_missing(w[i])); }

// The number of non-missing values (they come first).
int64_t box_count(const double *sorted, int64_t n)
{
    int64_t m = 0;
    while (m < n && !double_is_missing(sorted[m])) ++m;
    return m;
}

}  // namespace

bool box_quartiles(const double *sorted, const double *weights, int64_t n, double out[3])
{
    const int64_t m = box_count(sorted, n);
    if (m < 2) return false;
    static const double P[3] = {0.25, 0.5, 0.75};
    if (!weights) {
        for (int k = 0; k < 3; ++k) {
            // Five values give np = 1.25 for the first quartile, so the second is taken; eight
            // give exactly 2, so the second and third are averaged. An integer np is at least 1,
            // which keeps j - 1 in range.
            const double np = static_cast<double>(m) * P[k];
            const double f = std::floor(np);
            const int64_t j = static_cast<int64_t>(f);
            out[k] = np > f ? sorted[j] : (sorted[j - 1] + sorted[j]) / 2;
        }
        return true;
    }
    double W = 0;
    for (int64_t i = 0; i < m; ++i)
        if (box_weight_ok(weights, i)) W += weights[i];
    if (!(W > 0)) return false;
    for (int k = 0; k < 3; ++k) {
        const double target = W * P[k];
        double cum = 0;
        int64_t prev = -1;
        out[k] = sorted[m - 1];
        for (int64_t i = 0; i < m; ++i) {
            if (!box_weight_ok(weights, i)) continue;
            const double before = cum;
            cum += weights[i];
            // With weights 1, 1, 2 the median's target is 2. The second value reaches it exactly,
            // so the third passes it and the result is (1 * second + 2 * third) / 3.
            if (cum > target) {
                if (before == target && prev >= 0)
                    out[k] = (weights[prev] * sorted[prev] + weights[i] * sorted[i]) / (weights[prev] + weights[i]);
                else
                    out[k] = sorted[i];
                break;
            }
            prev = i;
        }
    }
    return true;
}

bool boxplot_whiskers(const double *sorted, const double *weights, int64_t n, boxplot_summary *out)
{
    double q[3];
    if (!box_quartiles(sorted, weights, n, q)) return false;
    const double iqr = q[2] - q[0];
    const double lower = q[0] - 1.5 * iqr, upper = q[2] + 1.5 * iqr;
    // Values 1, 2, 3, 4, 100 have quartiles 2 and 4 and fences -1 and 7, so the adjacent values
    // are 1 and 4 and 100 stays outside.
    double hi = q[2], lo = q[0];
    for (int64_t i = n - 1; i >= 0; --i) {
        if (!box_weight_ok(weights, i) || double_is_missing(sorted[i]) || sorted[i] > upper) continue;
        hi = sorted[i];
        break;
    }
    for (int64_t i = 0; i < n; ++i) {
        if (!box_weight_ok(weights, i) || sorted[i] < lower) continue;
        lo = sorted[i];
        break;
    }
    out->v[0] = lo;
    out->v[1] = q[0];
    out->v[2] = q[1];
    out->v[3] = q[2];
    out->v[4] = hi;
    return true;
}

int gr7_box_widths(const std::vector<double> &counts, bool by_count, bool root, std::vector<int32_t> *widths)
{
    std::vector<double> c(counts);
    int nonempty = 0;
    double T = 0;
    for (double &x : c) {
        if (x == 0) continue;
        ++nonempty;
        if (root) x = std::sqrt(x);
        T += x;
    }
    widths->assign(c.size(), 100);
    // Counts 10 and 30 become 50 and 150, so non-empty cells average 100 before truncation. With
    // root, counts 4 and 16 become 66 and 133.
    if (by_count)
        for (size_t k = 0; k < c.size(); ++k)
            if (c[k] != 0) (*widths)[k] = static_cast<int32_t>(c[k] * 100 * nonempty / T);
    return nonempty;
}
