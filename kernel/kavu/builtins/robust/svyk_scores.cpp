// The linearization scores of the survey estimates: each mean or ratio is
// N / D, linearized as (n D - d N) / D^2 with n, d the observation's
// contributions to the totals; poststrata replace a contribution c to a
// total C of poststratum v by (P_v / W_v^2)(c W_v - C_v); standardization
// sums the standard strata's own scores with their standard weights.
#include <cmath>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svyk.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"

namespace {

// Turns one observation into its linearization scores, one per estimate, which a caller such as
// svyk_var_stage multiplies by the weight and sums. svyk_pick_score chooses the function from the
// kind of estimate and the adjustments set in svyk_ctx. The functions share one signature and
// overwrite z; gi is the zero-based group, negative for an observation in no group. The totals and
// weight sums they read from the context must be complete before the first score is formed, since
// each score is a deviation from them.
double x_at(const svyk_ctx &c, int64_t a, int64_t i) { return kbi_real_at(c.X, a, i); }
double pre_at(const svyk_ctx &c, int64_t a, int64_t m) { return kbi_real_at(c.pre, a, m); }
// Ratios take the variables two at a time, numerator at 2q and denominator at 2q + 1, so p = 6
// gives 3 ratios. Totals and means have one estimate per variable.
int64_t pairs(const svyk_ctx &c) { return c.kind == 3 ? c.p / 2 : c.p; }

// Poststratum scale P_v / W_v^2 of observation a (0 when W_v is 0), and
// its weight sum W_v.
bool post_scale(const svyk_ctx &c, int64_t a, int64_t *v, double *Wv, double *f)
{
    *v = svyk_post_of(c, a);
    *Wv = c.post_wsum[static_cast<size_t>(*v)];
    // f is left unset here, so a caller must test the result before using it; the callers below
    // fill z with zeros and return.
    if (*Wv == 0) return false;
    *f = c.post_size[static_cast<size_t>(*v)] / (*Wv * *Wv);
    return true;
}

void score_total(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    vec_fill(z, 0, c.k);
    if (gi < 0) return;
    // Estimates are laid out variable by variable with the G groups inside each: with G = 3,
    // variable 2 in group 1 is entry 7. An observation touches its own group's column alone.
    for (int64_t i = 0; i < c.p; ++i) z[i * c.G + gi] = x_at(c, a, i);
}

void score_total_pre(double *z, const svyk_ctx &c, int64_t a, int64_t)
{
    for (int64_t m = 0; m < c.k; ++m) z[m] = pre_at(c, a, m);
}

// Every observation of the poststratum gets a score in every group, also outside its own, because
// its weight is part of W_v and so moves the adjusted totals of all groups. With P_v = 100 and W_v
// = 20, f is 0.25; x = 3 against a poststratum total of 40 scores 0.25 (60 - 40) = 5 in its own
// group and 0.25 (0 - 40) = -10 in another.
void score_total_post(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    int64_t v;
    double Wv, f;
    if (!post_scale(c, a, &v, &Wv, &f)) return vec_fill(z, 0, c.k);
    const double *pt = c.PT.data() + v * c.k0;
    for (int64_t i = 0; i < c.p; ++i)
        for (int64_t j = 0; j < c.G; ++j) {
            const int64_t m = i * c.G + j;
            z[m] = f * ((j == gi ? x_at(c, a, i) * Wv : 0) - pt[m]);
        }
}

void score_mean(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    vec_fill(z, 0, c.k);
    if (gi < 0) return;
    const double Wj = c.wsums[static_cast<size_t>(gi)];
    // A group without weight has no mean; its scores stay zero rather than dividing by zero.
    if (Wj == 0) return;
    for (int64_t i = 0; i < c.p; ++i) {
        const int64_t m = i * c.G + gi;
        // With x = 5, Wj = 10 and T = 30 the mean is 3 and the score (50 - 30) / 100 = 0.2, which
        // is (x - mean) / Wj.
        z[m] = (x_at(c, a, i) * Wj - c.T[static_cast<size_t>(m)]) / (Wj * Wj);
    }
}

void score_mean_pre(double *z, const svyk_ctx &c, int64_t a, int64_t)
{
    for (int64_t i = 0; i < c.p; ++i)
        for (int64_t j = 0; j < c.G; ++j) {
            const int64_t m = i * c.G + j;
            const double Wj = c.wsums[static_cast<size_t>(j)];
            // The columns of pre are interleaved, numerator contribution at 2m and denominator
            // contribution at 2m + 1. The group is not consulted, as the columns already cover all
            // groups.
            z[m] = Wj == 0 ? 0 : (pre_at(c, a, 2 * m) * Wj - pre_at(c, a, 2 * m + 1) * c.T[static_cast<size_t>(m)]) /
                                     (Wj * Wj);
        }
}

void score_mean_post(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    int64_t v;
    double Wv, f;
    if (!post_scale(c, a, &v, &Wv, &f)) return vec_fill(z, 0, c.k);
    const double *pt = c.PT.data() + v * c.k0, *pw = c.PW.data() + v * c.G;
    for (int64_t i = 0; i < c.p; ++i)
        for (int64_t j = 0; j < c.G; ++j) {
            const int64_t m = i * c.G + j;
            const double Wj = c.wsums[static_cast<size_t>(j)];
            if (Wj == 0) {
                z[m] = 0;
                continue;
            }
            const double nn = (j == gi ? x_at(c, a, i) * Wv : 0) - pt[m];
            // The group's weight sum is poststratified too, so the denominator needs its own
            // deviation.
            const double dd = (j == gi ? Wv : 0) - pw[j];
            // With f = 0.25, nn = 40, dd = 5, Wj = 50 and T = 200 this gives 0.25 (2000 - 1000) /
            // 2500 = 0.1.
            z[m] = f * (nn * Wj - dd * c.T[static_cast<size_t>(m)]) / (Wj * Wj);
        }
}

// The observation enters just the mean of its own standard stratum s, so the score is that
// stratum's mean score times sw. With sw = 0.3, x = 5, SW = 10 and U = 30 it is 0.3 (50 - 30) /
// 100 = 0.06.
void score_mean_std(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    vec_fill(z, 0, c.k);
    if (gi < 0) return;
    const int64_t s = svyk_std_of(c, a);
    const double SW = c.SWs[static_cast<size_t>(s * c.G + gi)], sw = c.sw[static_cast<size_t>(s * c.G + gi)];
    if (SW == 0) return;
    for (int64_t i = 0; i < c.p; ++i) {
        const int64_t m = i * c.G + gi;
        z[m] = sw * (x_at(c, a, i) * SW - c.U[static_cast<size_t>(s * c.k0 + m)]) / (SW * SW);
    }
}

void score_mean_post_std(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    int64_t v;
    double Wv, f;
    if (!post_scale(c, a, &v, &Wv, &f)) return vec_fill(z, 0, c.k);
    const int64_t s = svyk_std_of(c, a);
    for (int64_t i = 0; i < c.p; ++i)
        for (int64_t j = 0; j < c.G; ++j) {
            const int64_t m = i * c.G + j;
            double sum = 0;
            // All standard strata are visited, not only the observation's own, because they share
            // the poststratum's W_v. Outside stratum s and group gi the observation contributes no
            // value or weight of its own, only the subtracted totals.
            for (int64_t r = 0; r < c.S; ++r) {
                const double SW = c.SWs[static_cast<size_t>(r * c.G + j)];
                if (SW == 0) continue;
                // PT and PW hold L consecutive rows for each standard stratum, one per
                // poststratum: with L = 4, v = 1 and r = 2 the row is 9.
                const int64_t row = v + c.L * r;
                const bool mine = r == s && j == gi;
                const double nn = (mine ? x_at(c, a, i) * Wv : 0) - c.PT[static_cast<size_t>(row * c.k0 + m)];
                const double dd = (mine ? Wv : 0) - c.PW[static_cast<size_t>(row * c.G + j)];
                sum += c.sw[static_cast<size_t>(r * c.G + j)] * f *
                       (nn * SW - dd * c.U[static_cast<size_t>(r * c.k0 + m)]) / (SW * SW);
            }
            z[m] = sum;
        }
}

void score_ratio(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    vec_fill(z, 0, c.k);
    if (gi < 0) return;
    for (int64_t q = 0; q < pairs(c); ++q) {
        const double Nt = c.T[static_cast<size_t>(2 * q * c.G + gi)], Dt = c.T[static_cast<size_t>((2 * q + 1) * c.G + gi)];
        // With x values 4 and 2 and totals N = 30 and D = 10 the score is (40 - 60) / 100 = -0.2.
        // A zero denominator total gives a zero score.
        z[q * c.G + gi] = Dt == 0 ? 0 : (x_at(c, a, 2 * q) * Dt - x_at(c, a, 2 * q + 1) * Nt) / (Dt * Dt);
    }
}

void score_ratio_pre(double *z, const svyk_ctx &c, int64_t a, int64_t)
{
    for (int64_t q = 0; q < pairs(c); ++q)
        for (int64_t j = 0; j < c.G; ++j) {
            const int64_t m = q * c.G + j;
            // T and pre are laid out differently: T keeps a whole row of G groups for the
            // numerator and then one for the denominator, while pre puts the two side by side.
            // With G = 3, q = 1 and j = 2, T is read at 8 and 11, pre at 10 and 11.
            const double Nt = c.T[static_cast<size_t>(2 * q * c.G + j)], Dt = c.T[static_cast<size_t>((2 * q + 1) * c.G + j)];
            z[m] = Dt == 0 ? 0 : (pre_at(c, a, 2 * m) * Dt - pre_at(c, a, 2 * m + 1) * Nt) / (Dt * Dt);
        }
}

void score_ratio_post(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    int64_t v;
    double Wv, f;
    if (!post_scale(c, a, &v, &Wv, &f)) return vec_fill(z, 0, c.k);
    const double *pt = c.PT.data() + v * c.k0;
    for (int64_t q = 0; q < pairs(c); ++q)
        for (int64_t j = 0; j < c.G; ++j) {
            const int64_t mn = 2 * q * c.G + j, md = (2 * q + 1) * c.G + j;
            const double Nt = c.T[static_cast<size_t>(mn)], Dt = c.T[static_cast<size_t>(md)];
            if (Dt == 0) {
                z[q * c.G + j] = 0;
                continue;
            }
            const double nn = (j == gi ? x_at(c, a, 2 * q) * Wv : 0) - pt[mn];
            // Unlike a mean's denominator, which counts weight, this one is a variable's total, so
            // it uses x at 2q + 1 and PT rather than PW.
            const double dd = (j == gi ? x_at(c, a, 2 * q + 1) * Wv : 0) - pt[md];
            z[q * c.G + j] = f * (nn * Dt - dd * Nt) / (Dt * Dt);
        }
}

void score_ratio_std(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    vec_fill(z, 0, c.k);
    if (gi < 0) return;
    const int64_t s = svyk_std_of(c, a);
    const double sw = c.sw[static_cast<size_t>(s * c.G + gi)];
    const double *u = c.U.data() + s * c.k0;
    for (int64_t q = 0; q < pairs(c); ++q) {
        // The ratio is formed within standard stratum s, so its numerator and denominator come
        // from that stratum's row of U, not from T.
        const double Ns = u[2 * q * c.G + gi], Ds = u[(2 * q + 1) * c.G + gi];
        z[q * c.G + gi] = Ds == 0 ? 0 : sw * (x_at(c, a, 2 * q) * Ds - x_at(c, a, 2 * q + 1) * Ns) / (Ds * Ds);
    }
}

void score_ratio_post_std(double *z, const svyk_ctx &c, int64_t a, int64_t gi)
{
    int64_t v;
    double Wv, f;
    if (!post_scale(c, a, &v, &Wv, &f)) return vec_fill(z, 0, c.k);
    const int64_t s = svyk_std_of(c, a);
    for (int64_t q = 0; q < pairs(c); ++q)
        for (int64_t j = 0; j < c.G; ++j) {
            const int64_t mn = 2 * q * c.G + j, md = (2 * q + 1) * c.G + j;
            double sum = 0;
            for (int64_t r = 0; r < c.S; ++r) {
                const double *u = c.U.data() + r * c.k0;
                const double Nr = u[mn], Dr = u[md];
                // A standard stratum whose denominator total is zero in this group drops out of
                // the sum; the others still count.
                if (Dr == 0) continue;
                const int64_t row = v + c.L * r;
                const bool mine = r == s && j == gi;
                const double nn = (mine ? x_at(c, a, 2 * q) * Wv : 0) - c.PT[static_cast<size_t>(row * c.k0 + mn)];
                const double dd = (mine ? x_at(c, a, 2 * q + 1) * Wv : 0) - c.PT[static_cast<size_t>(row * c.k0 + md)];
                sum += c.sw[static_cast<size_t>(r * c.G + j)] * f * (nn * Dr - dd * Nr) / (Dr * Dr);
            }
            z[q * c.G + j] = sum;
        }
}

}  // namespace

// Precomputed contributions take precedence over poststrata, and poststrata over plain scores.
// Standardization is looked at only for means and ratios without precomputed contributions. With
// srs set, precomputed contributions are bypassed in favour of the plain score.
svyk_score_fn svyk_pick_score(const svyk_ctx &c, bool srs)
{
    switch (c.kind) {
    case 1:
        if (srs) return score_total;
        return c.has_pre ? score_total_pre : c.has_post ? score_total_post : score_total;
    case 2:
        if (c.has_pre) return srs ? score_mean : score_mean_pre;
        if (c.has_post) return c.has_std ? score_mean_post_std : score_mean_post;
        return c.has_std ? score_mean_std : score_mean;
    default:
        if (c.has_pre) return srs ? score_ratio : score_ratio_pre;
        if (c.has_post) return c.has_std ? score_ratio_post_std : score_ratio_post;
        return c.has_std ? score_ratio_std : score_ratio;
    }
}
