// Score rows and the observation passes of the robust variance work: the
// poststratum pass, the weight totals, the centre, the SRS variances and
// the final scaling.
#include <cmath>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/rwk.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"

namespace {

// The score row of observation i formed from score matrix M.
void rwk_plain_row(const rwk_ctx &c, const KavuValue *M, int64_t i, double *out)
{
    // Write cursor into out: each score adds one element per covariate column, then one for its
    // constant, so a score with three columns and a constant fills four. The sum over all scores
    // has to match c.k.
    int64_t e = 0;
    // Plain arrays are read in place, row by row; views element by element.
    const double *m = M->view ? nullptr : static_cast<const double *>(M->data) + i * M->cols;
    for (int64_t j = 0; j < c.P; ++j) {
        const double s = m ? m[j] : kbi_real_at(M, i, j);
        // A null entry means the score has no covariates; only its constant, if any, gives an
        // element.
        if (const KavuValue *X = c.cov[static_cast<size_t>(j)]) {
            const int64_t nc = X->cols;
            if (!X->view) {
                const double *x = static_cast<const double *>(X->data) + i * nc;
                for (int64_t q = 0; q < nc; ++q) out[e + q] = s * x[q];
                e += nc;
            } else {
                for (int64_t q = 0; q < nc; ++q) out[e++] = s * kbi_real_at(X, i, q);
            }
        }
        if (c.cons[static_cast<size_t>(j)]) out[e++] = s;
    }
}

// Poststratum (1-based) of observation i.
int64_t rwk_post_of(const rwk_ctx &c, int64_t i) { return rwk_trunc(kbi_real_at(c.post, i, 0)); }

}  // namespace

void rwk_score_row(const rwk_ctx &c, int64_t i, int64_t code, double *out)
{
    if (code <= 0) return vec_fill(out, 0, c.k);
    rwk_plain_row(c, c.has_alt ? c.scores_alt : c.scores, i, out);
}

// Reads c.scores even when has_alt is set, unlike rwk_score_row.
void rwk_score_row_srs(const rwk_ctx &c, int64_t i, int64_t code, double *out)
{
    if (code <= 0) return vec_fill(out, 0, c.k);
    rwk_plain_row(c, c.scores, i, out);
}

// Gives Sh / Wh * (s - z / Wh) for a score element s, with a single division. For Wh = 4, Sh = 8,
// s = 3 and z = 8 the result is (12 - 8) * 0.5 = 2. Needs post_size, post_wsum and Z filled
// beforehand.
void rwk_score_row_post(const rwk_ctx &c, int64_t i, int64_t code, double *out)
{
    const int64_t h = rwk_post_of(c, i) - 1;
    const double Wh = c.post_wsum[static_cast<size_t>(h)], Sh = c.post_size[static_cast<size_t>(h)];
    // A zero weight sum would make the factor below divide by zero.
    if (Wh == 0) return vec_fill(out, 0, c.k);
    if (code != 0) {
        rwk_plain_row(c, c.scores, i, out);
        for (int64_t e = 0; e < c.k; ++e) out[e] *= Wh;
    } else {
        // The row isn't finished: the subtraction below still turns it into -z * f, so an
        // observation with code 0 can have a nonzero row.
        vec_fill(out, 0, c.k);
    }
    const double *z = c.Z.data() + h * c.k;
    const double f = Sh / (Wh * Wh);
    for (int64_t e = 0; e < c.k; ++e) out[e] = (out[e] - z[e]) * f;
}

// Adds x times the design row to acc, which the caller must have cleared. The scratch array row is
// written only on the fallback path, so don't read it afterwards.
void rwk_add_design_row(const rwk_ctx &c, int64_t i, int64_t code, double x, double *acc, double *row)
{
    const KavuValue *M = c.has_alt ? c.scores_alt : c.scores;
    if (c.post_rows || M->view || code <= 0) {
        rwk_design_row(c, i, code, row);
        return vec_axpy(acc, row, x, c.k);
    }
    // The row's elements formed as rwk_plain_row forms them, then scaled
    // and added: the numbers of a built row, without storing it.
    const double *m = static_cast<const double *>(M->data) + i * M->cols;
    int64_t e = 0;
    for (int64_t j = 0; j < c.P; ++j) {
        const double s = m[j];
        if (const KavuValue *X = c.cov[static_cast<size_t>(j)]) {
            const int64_t nc = X->cols;
            if (!X->view) {
                const double *xr = static_cast<const double *>(X->data) + i * nc;
                // The parentheses matter: s * xr[q] is rounded first, as in a built row, and
                // regrouping could change the last digits.
                for (int64_t q = 0; q < nc; ++q) acc[e + q] += x * (s * xr[q]);
                e += nc;
            } else {
                for (int64_t q = 0; q < nc; ++q) acc[e++] += x * (s * kbi_real_at(X, i, q));
            }
        }
        if (c.cons[static_cast<size_t>(j)]) acc[e++] += x * s;
    }
}

void rwk_design_row(const rwk_ctx &c, int64_t i, int64_t code, double *out)
{
    if (c.post_rows)
        rwk_score_row_post(c, i, code, out);
    else
        rwk_score_row(c, i, code, out);
}

// Returns 5 for a negative size, 6 for sizes that disagree within a poststratum, else 0. The sizes
// and wsums arrays must start at zero; all_ones is set only on success and covers just this range.
int rwk_post_pass(const rwk_ctx &c, int64_t a, int64_t b, double *sizes, char *zero, double *wsums, bool *all_ones)
{
    bool ones = true;
    for (int64_t i = a; i < b; ++i) {
        const int64_t h = rwk_post_of(c, i) - 1;
        const double s = kbi_real_at(c.post, i, 1);
        if (s < 0) return 5;
        // Zero stands for a size not yet seen, so a size that really is 0 is flagged in the zero
        // array.
        if (sizes[h] == 0) {
            sizes[h] = s;
            if (s == 0) zero[h] = 1;
        } else if (std::fabs(s - sizes[h]) / (1 + s) > 1e-7)
            return 6;
        const double w = kbi_real_flat(c.weight, i);
        wsums[h] += w;
        if (w != 1.0) ones = false;
    }
    *all_ones = ones;
    return 0;
}

// Weights 2, 0, 3 with codes 1, 1, 0 add 5 to D, 2 to E and 1 to n_sub.
void rwk_totals_pass(const rwk_ctx &c, int64_t a, int64_t b, double *D, double *n_sub, double *E)
{
    // Summed in locals: the outputs of neighbouring ranges share cache lines.
    double d = 0, ns = 0, e = 0;
    for (int64_t i = a; i < b; ++i) {
        const double w = kbi_real_flat(c.weight, i);
        d += w;
        if (rwk_code(c, i) >= 1) {
            e += w;
            if (w != 0) ns += 1;
        }
    }
    *D += d;
    *n_sub += ns;
    *E += e;
}

void rwk_totals_pass_post(const rwk_ctx &c, int64_t a, int64_t b, double *T, double *D, double *n_sub, double *E,
                          double *Z)
{
    std::vector<double> row(static_cast<size_t>(c.k));
    double d = 0, ns = 0, e = 0;
    for (int64_t i = a; i < b; ++i) {
        const double w = kbi_real_flat(c.weight, i);
        const int64_t h = rwk_post_of(c, i) - 1;
        // Rescales weights to the poststratum size: with W = 1, size 50 and weight sum 20, g is
        // 2.5 and a weight of 4 counts as 10.
        const double g = c.W * c.post_size[static_cast<size_t>(h)] / c.post_wsum[static_cast<size_t>(h)];
        d += w * g;
        if (rwk_code(c, i) >= 1) {
            if (w != 0) ns += 1;
            rwk_plain_row(c, c.has_alt ? c.scores_alt : c.scores, i, row.data());
            vec_axpy(T, row.data(), w * g, c.k);
            // Row h of Z takes the weight without the poststratum factor g.
            vec_axpy(Z + h * c.k, row.data(), w * c.W, c.k);
            e += w * g;
        }
    }
    *D += d;
    *n_sub += ns;
    *E += e;
}

// Adds a weighted sum and doesn't divide it; work is overwritten for each observation.
void rwk_centre_pass(const rwk_ctx &c, int64_t a, int64_t b, double *work, double *centre)
{
    for (int64_t i = a; i < b; ++i) {
        rwk_design_row(c, i, rwk_code(c, i), work);
        vec_axpy(centre, work, rwk_weight(c, i), c.k);
    }
}

void rwk_srs_pass(const rwk_ctx &c, int64_t a, int64_t b, double *work, double *acc, double *acc_sub)
{
    const int64_t k = c.k;
    const double *T = c.T.data();
    for (int64_t p = a; p < b; ++p) {
        const int64_t i = rwk_obs(c, p);
        // The stage kernel clears inuse for omitted strata, so those observations drop out here
        // once it has run.
        if (c.has_inuse && kbi_real_flat(c.inuse, i) == 0.0) continue;
        const double w = kbi_real_flat(c.weight, i);
        if (w == 0) continue;
        const int64_t code = rwk_code(c, i);
        rwk_score_row_srs(c, i, code, work);
        const double s = code == 1 ? 1 : 0;
        for (int64_t e = 0; e < k; ++e) {
            // de is D times the distance from the mean T / D: D = 10, T = 20 and an element of 5
            // give 30. With code 0 both parts of ee vanish.
            const double de = c.D * work[e] - T[e], ee = c.E * work[e] - s * T[e];
            for (int64_t f = e; f < k; ++f) {
                acc[e * k + f] += w * de * (c.D * work[f] - T[f]);
                acc_sub[e * k + f] += w * ee * (c.E * work[f] - s * T[f]);
            }
        }
    }
}

void rwk_finish_variance(rwk_ctx &c)
{
    const double Np = static_cast<double>(c.Np);
    // The stage kernel may already have applied n / (n - 1), so this swaps the divisor: Np = 101
    // and minus = 11 give 100 / 90.
    double a = c.minus >= 2 ? (Np - 1) / (Np - static_cast<double>(c.minus)) : 1;
    double g = c.D * (Np - 1), h = c.E * (c.n_sub - 1);
    if (c.wtype == 2) {
        const double b2 = c.mean_w * c.mean_w;
        a /= b2;
        // g and h are divisors, so they are multiplied where a is divided.
        g *= b2;
        h *= b2;
    }
    const int64_t k = c.k;
    KavuValue *mats[3] = {c.v, c.has_srs ? c.v_srs : nullptr, c.has_srs ? c.v_srs_sub : nullptr};
    // With single_mode 0, one stratum with a single unit zeroes all the matrices.
    const bool withheld = c.single_mode == 0 && c.single_flag;
    for (int q = 0; q < 3; ++q) {
        KavuValue *M = mats[q];
        if (!M) continue;
        double *x = kv_real(M);
        for (int64_t e = 0; e < k; ++e)
            for (int64_t f = e; f < k; ++f) {
                double &y = x[e * k + f];
                if (withheld)
                    y = 0;
                else if (q == 0)
                    y *= a;
                else if (q == 1)
                    y /= g;
                else
                    y = c.n_sub - 1 == 0 ? 0 : y / h;
            }
        // The passes fill and scale only the upper triangle, so the mirroring must come last.
        for (int64_t e = 0; e < k; ++e)
            for (int64_t f = 0; f < e; ++f) x[e * k + f] = x[f * k + e];
    }
}
