// The passes of the survey estimates that are not tied to a stage:
// poststrata, totals, standard weights, group statuses, the centre, the
// SRS variances and the finishing of estimates and variances.
#include <cmath>
#include <utility>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svyk.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"

// Poststratum labels count from 1 in column 0 of the data; the index returned counts from 0, so
// 3.0 gives 2. The range is not tested here, and callers index arrays with the result.
int64_t svyk_post_of(const svyk_ctx &c, int64_t a) { return svyk_trunc(kbi_real_at(c.post, a, 0)) - 1; }
int64_t svyk_std_of(const svyk_ctx &c, int64_t a) { return svyk_trunc(kbi_real_at(c.stdd, a, 0)) - 1; }

// Holds the first nonzero value seen for a cell and tests later ones against it, relative to x +
// 1. With 100 stored, 100.00001 agrees (about 9.9e-8) and 100.0001 does not. A slot of 0 means
// nothing stored yet. Callers reject negative x first, which keeps the divisor at 1 or more.
bool svyk_agree(double *slot, double x)
{
    if (*slot == 0) {
        *slot = x;
        return true;
    }
    return std::fabs(x - *slot) / (x + 1) <= 1e-7;
}

// Returns 0, or 465 for a negative size and 464 for sizes that disagree within a poststratum. On a
// fault all_ones is not written and the arrays keep what was added so far.
int svyk_post_pass(const svyk_ctx &c, int64_t a, int64_t b, double *wsums, double *sizes, char *zero, bool *all_ones)
{
    bool ones = true;
    for (int64_t i = a; i < b; ++i) {
        const int64_t v = svyk_post_of(c, i);
        const double size = kbi_real_at(c.post, i, 1);
        if (size < 0) return 465;
        // A size of zero leaves the slot looking unset, so it is recorded apart.
        if (size == 0 && sizes[v] == 0) zero[v] = 1;
        if (!svyk_agree(&sizes[v], size)) return 464;
        const double w = svyk_w(c, i);
        wsums[v] += w;
        if (w != 1.0) ones = false;
    }
    *all_ones = ones;
    return 0;
}

namespace {

// The plain totals of one group over [a, b) for P variables known when
// compiled: the totals held in registers, each summed as the general loop
// sums it.
template <int64_t P>
void one_group_totals(const double *__restrict X, const double *__restrict wt, const double *__restrict grp, int64_t a,
                      int64_t b, svyk_totals &t)
{
    // The locals start from what t already holds, not from zero, so the range is added onto
    // earlier sums.
    double T[P];
    for (int64_t q = 0; q < P; ++q) T[q] = t.T[static_cast<size_t>(q)];
    double W = t.W, zc = t.zc, in_count = t.in_count, in_weight = t.in_weight, count = t.counts[0], wsum = t.wsums[0];
    for (int64_t i = a; i < b; ++i) {
        // The rows a stretch ahead, asked for now.
        const int64_t j = i + SVY_AHEAD;
        // Near the end of the data these addresses lie past the arrays; a prefetch of such an
        // address does not fault, so the loop needs no bound test for it.
        __builtin_prefetch(X + j * P);
        __builtin_prefetch(X + j * P + P - 1);
        __builtin_prefetch(wt + j);
        __builtin_prefetch(grp + j);
        const double w = wt[i];
        const double C = w * 1.0;
        // Added before the group test: W covers observations outside the group too, while
        // in_weight and wsum do not.
        W += C;
        if (svyk_trunc(grp[i]) < 1) continue;
        if (w == 0) {
            zc += 1;
        } else {
            in_count += 1;
            count += 1;
        }
        in_weight += C;
        wsum += C;
        const double *x = X + i * P;
#pragma GCC unroll 16
        // The factor 1.0 stands where the general loop has tt, and the product is formed left to
        // right as there, which keeps the rounding the same.
        for (int64_t q = 0; q < P; ++q) T[q] += 1.0 * w * x[q];
    }
    for (int64_t q = 0; q < P; ++q) t.T[static_cast<size_t>(q)] = T[q];
    t.W = W;
    t.zc = zc;
    t.in_count = in_count;
    t.in_weight = in_weight;
    t.counts[0] = count;
    t.wsums[0] = wsum;
}

using totals_fn = void (*)(const double *, const double *, const double *, int64_t, int64_t, svyk_totals &);

// Compares p with each compiled count: p = 3 matches Ps = 2 and gives one_group_totals<3>. A p
// outside 1 to 16 gives a null pointer, and the caller then goes on to its general plain loop.
template <int64_t... Ps>
totals_fn pick_totals(int64_t p, std::integer_sequence<int64_t, Ps...>)
{
    totals_fn f = nullptr;
    ((p == Ps + 1 ? (f = one_group_totals<Ps + 1>, 0) : 0), ...);
    return f;
}

}  // namespace

// Adds the range to out by one of three loops: the compiled one, the plain one for several groups,
// or the general one that handles views, poststrata and standardization. Returns 0, or 467 for a
// negative standard weight and 466 for standard weights that disagree within a cell; only the
// general loop can fail.
int svyk_totals_pass(const svyk_ctx &c, int64_t a, int64_t b, svyk_totals &out)
{
    // Summed into a local copy: the totals of neighbouring ranges share
    // cache lines.
    svyk_totals t;
    // The swap brings the caller's sized vectors and running sums into t. The destructor of back
    // hands them over again on each return, the error returns included; back must be declared
    // after t so that it is destroyed while t still exists.
    std::swap(t, out);
    struct put_back {
        svyk_totals &to, &from;
        ~put_back() { std::swap(to, from); }
    } back{out, t};
    const int64_t G = c.G, k0 = c.k0;
    if (!c.has_post && !c.has_std && !c.X->view && !c.weight->view && !c.group->view) {
        // Plain arrays without poststrata or standardization: the same sums
        // in the same order, read in place.
        const double *X = static_cast<const double *>(c.X->data), *wt = static_cast<const double *>(c.weight->data),
                     *grp = static_cast<const double *>(c.group->data);
        const int64_t p = c.p;
        // One group of up to 16 variables: a loop compiled for the count.
        if (G == 1 && k0 == p)
            if (totals_fn f = pick_totals(p, std::make_integer_sequence<int64_t, 16>{})) {
                f(X, wt, grp, a, b, t);
                return 0;
            }
        double *T = t.T.data(), *counts = t.counts.data(), *wsums = t.wsums.data();
        double W = t.W, zc = t.zc, in_count = t.in_count, in_weight = t.in_weight;
        for (int64_t i = a; i < b; ++i) {
            const double w = wt[i];
            const double C = w * 1.0;
            W += C;
            const int64_t g = svyk_trunc(grp[i]);
            if (g < 1) continue;
            const int64_t g0 = g - 1;
            if (w == 0) {
                zc += 1;
            } else {
                in_count += 1;
                counts[g0] += 1;
            }
            in_weight += C;
            wsums[g0] += C;
            const double *x = X + i * p;
            // Entries run by variable, then group: with G = 3, variable 2 and group index 1 land
            // in entry 7.
            for (int64_t q = 0; q < p; ++q) T[q * G + g0] += 1.0 * w * x[q];
        }
        // Only the scalars need storing; T, counts and wsums were updated through pointers into t.
        t.W = W;
        t.zc = zc;
        t.in_count = in_count;
        t.in_weight = in_weight;
        return 0;
    }
    for (int64_t i = a; i < b; ++i) {
        const double w = svyk_w(c, i);
        double tt = 1;
        int64_t v = 0, s = 0;
        if (c.has_post) {
            v = svyk_post_of(c, i);
            // Scales the weights of a poststratum towards its size: with c.o = 1, a size of 200
            // and a weight sum of 50 give 4, so a weight of 2.5 counts as 10. The sizes and sums
            // must therefore be complete before this pass.
            tt = c.o * c.post_size[static_cast<size_t>(v)] / c.post_wsum[static_cast<size_t>(v)];
        }
        if (c.has_std) s = svyk_std_of(c, i);
        const double C = w * tt;
        t.W += C;
        const int64_t g = svyk_group(c, i);
        if (g < 1) continue;
        const int64_t g0 = g - 1;
        if (w == 0) {
            t.zc += 1;
        } else {
            t.in_count += 1;
            t.counts[static_cast<size_t>(g0)] += 1;
        }
        if (c.has_std) {
            const double sw = kbi_real_at(c.stdd, i, 1);
            if (sw < 0) return 467;
            double &cell = t.sw[static_cast<size_t>(s * G + g0)];
            // As with poststratum sizes, a zero cannot be told from an unset cell, so it gets its
            // own flag. Observations outside the groups never reach these tests.
            if (sw == 0 && cell == 0) t.sw_zero[static_cast<size_t>(s * G + g0)] = 1;
            if (!svyk_agree(&cell, sw)) return 466;
            t.SWs[static_cast<size_t>(s * G + g0)] += C;
        }
        // One row for each pair of standard stratum and poststratum: c.L = 4, s = 2 and v = 1 give
        // row 9. Without standardization the row is the poststratum itself.
        const int64_t row = v + (c.has_std ? c.L * s : 0);
        // PW and PT take the weight times c.o, without the poststratum adjustment in tt; T, U and
        // SWs take the adjusted one.
        if (c.has_post) t.PW[static_cast<size_t>(row * G + g0)] += w * c.o;
        t.in_weight += C;
        t.wsums[static_cast<size_t>(g0)] += C;
        for (int64_t q = 0; q < c.p; ++q) {
            const double x = kbi_real_at(c.X, i, q);
            const int64_t m = q * G + g0;
            t.T[static_cast<size_t>(m)] += tt * w * x;
            if (c.has_post) t.PT[static_cast<size_t>(row * k0 + m)] += w * c.o * x;
            if (c.has_std) t.U[static_cast<size_t>(s * k0 + m)] += tt * w * x;
        }
    }
    return 0;
}

// Rescales the standard weights to sum to 1, within each group or over the whole table: 2, 3 and 5
// become 0.2, 0.3 and 0.5. Where the sum is zero, each weight becomes 1.
int svyk_std_normalize(svyk_ctx &c)
{
    const int64_t S = c.S, G = c.G;
    if (c.std_pergroup) {
        for (int64_t g = 0; g < G; ++g) {
            double d = 0;
            for (int64_t s = 0; s < S; ++s) d += c.sw[static_cast<size_t>(s * G + g)];
            for (int64_t s = 0; s < S; ++s) {
                double &x = c.sw[static_cast<size_t>(s * G + g)];
                x = d == 0 ? 1.0 : x / d;
            }
        }
        return 0;
    }
    double d = 0;
    for (double x : c.sw) d += x;
    // Tested before the division, so a return of 1 leaves the weights unscaled.
    if (kbi_break_pending()) return 1;
    for (double &x : c.sw) x = d == 0 ? 1.0 : x / d;
    return 0;
}

// The totals pass fills counts and weight sums for the first G entries only. They are copied here
// to every variable's block, or every ratio's for kind 3, because the finishing functions index
// them by estimate; this must run before them.
void svyk_group_status(svyk_ctx &c)
{
    const int64_t G = c.G;
    for (int64_t g = 0; g < G; ++g)
        if (c.wsums[static_cast<size_t>(g)] == 0) c.status[static_cast<size_t>(g)] = 3;
    const int64_t blocks = c.kind == 3 ? c.p / 2 : c.p;
    for (int64_t j = 1; j < blocks; ++j)
        for (int64_t g = 0; g < G; ++g) {
            const size_t to = static_cast<size_t>(j * G + g), from = static_cast<size_t>(g);
            c.counts[to] = c.counts[from];
            c.wsums[to] = c.wsums[from];
            c.status[to] = c.status[from];
        }
}

// Adds weighted scores onto centre without dividing by the weight total. z is overwritten for each
// observation used, so ranges run in parallel need their own z and centre.
void svyk_centre_pass(const svyk_ctx &c, int64_t a, int64_t b, double *z, double *centre)
{
    for (int64_t i = a; i < b; ++i) {
        const double w = svyk_w(c, i);
        const double e = c.has_post ? w * c.o : w;
        if (e == 0) continue;
        // An observation outside the groups is still scored, with group index -1.
        c.score(z, c, i, svyk_group(c, i) - 1);
        vec_axpy(centre, z, e, c.k);
    }
}

// Adds cross products into the upper triangles only. For kind 1 both A and B are filled; for other
// kinds B is left alone and svyk_finish_variance derives it from A.
void svyk_srs_pass(const svyk_ctx &c, int64_t a, int64_t b, double *z, double *A, double *B)
{
    const int64_t k = c.k, G = c.G;
    for (int64_t i = a; i < b; ++i) {
        // The stage sweep clears the marker for strata it omits, so those observations drop out
        // here only if that sweep has run first.
        if (c.has_marker && kbi_real_flat(c.marker, i) == 0) continue;
        const int64_t g0 = svyk_group(c, i) - 1;
        if (g0 >= 0 && c.wsums[static_cast<size_t>(g0)] == 0) continue;
        const double w = svyk_w(c, i);
        if (w == 0) continue;
        c.srs_score(z, c, i, g0);
        if (c.kind == 1) {
            const double Wg = g0 >= 0 ? c.wsums[static_cast<size_t>(g0)] : 0;
            for (int64_t e = 0; e < k; ++e) {
                const double te = c.T[static_cast<size_t>(e)];
                const double de = G == 1 ? (g0 == 0 ? 1 : 0) : (e % G == g0 ? 1 : 0);
                // ae is c.W times the deviation from the weighted mean, which avoids a division
                // here; svyk_finish_variance divides the surplus factor out. Scores 1 and 3 with
                // weights 1 give c.W = 2 and te = 4, so ae is -2 and 2, A sums to 8, and dividing
                // by 2 * (2 - 1) gives 4.
                const double ae = c.W * z[e] - te, be = Wg * z[e] - te * de;
                for (int64_t f = e; f < k; ++f) {
                    const double tf = c.T[static_cast<size_t>(f)];
                    const double df = G == 1 ? (g0 == 0 ? 1 : 0) : (f % G == g0 ? 1 : 0);
                    A[e * k + f] += w * ae * (c.W * z[f] - tf);
                    B[e * k + f] += w * be * (Wg * z[f] - tf * df);
                }
            }
        } else {
            for (int64_t e = 0; e < k; ++e)
                for (int64_t f = e; f < k; ++f) A[e * k + f] += w * z[e] * z[f];
        }
    }
}

void svyk_finish_estimates(svyk_ctx &c, KavuValue *est)
{
    double *e = kv_real(est);
    const int64_t G = c.G, k0 = c.k0;
    if (c.kind == 1) {
        for (int64_t m = 0; m < c.k; ++m) e[m] = c.T[static_cast<size_t>(m)];
        return;
    }
    if (c.kind == 2) {
        for (int64_t i = 0; i < c.p; ++i)
            for (int64_t g = 0; g < G; ++g) {
                const int64_t m = i * G + g;
                if (c.has_std) {
                    double sum = 0;
                    for (int64_t s = 0; s < c.S; ++s) {
                        const double SW = c.SWs[static_cast<size_t>(s * G + g)];
                        // A standard stratum without weight in this group adds nothing. Otherwise
                        // stratum means of 10 and 20 with standard weights 0.25 and 0.75 give
                        // 17.5.
                        if (SW != 0)
                            sum += c.sw[static_cast<size_t>(s * G + g)] * c.U[static_cast<size_t>(s * k0 + m)] / SW;
                    }
                    e[m] = sum;
                } else {
                    const double Wm = c.wsums[static_cast<size_t>(m)];
                    e[m] = Wm == 0 ? 0 : c.T[static_cast<size_t>(m)] / Wm;
                }
            }
        return;
    }
    for (int64_t q = 0; q < c.p / 2; ++q)
        for (int64_t g = 0; g < G; ++g) {
            // Variables come in pairs, numerator then denominator: with G = 2, q = 1 and g = 1,
            // estimate 3 is entry 5 over entry 7.
            const int64_t m = q * G + g, mn = 2 * q * G + g, md = (2 * q + 1) * G + g;
            if (c.has_std) {
                double sum = 0;
                for (int64_t s = 0; s < c.S; ++s) {
                    const double den = c.U[static_cast<size_t>(s * k0 + md)];
                    if (den != 0)
                        sum += c.sw[static_cast<size_t>(s * G + g)] * c.U[static_cast<size_t>(s * k0 + mn)] / den;
                }
                e[m] = sum;
            } else {
                const double den = c.T[static_cast<size_t>(md)];
                if (den == 0) {
                    e[m] = 0;
                    // Status 4 marks a zero denominator but does not replace a status already set,
                    // such as 3 for a group without weight. Any nonzero status makes
                    // svyk_finish_variance zero that estimate's variance, so the estimates must be
                    // finished first.
                    if (c.status[static_cast<size_t>(m)] == 0) c.status[static_cast<size_t>(m)] = 4;
                } else {
                    e[m] = c.T[static_cast<size_t>(mn)] / den;
                }
            }
        }
}

void svyk_finish_variance(svyk_ctx &c, KavuValue *V, KavuValue *A, KavuValue *B, bool srs)
{
    const int64_t k = c.k;
    double *v = kv_real(V), *a = srs ? kv_real(A) : nullptr, *b = srs ? kv_real(B) : nullptr;
    const double Nn = static_cast<double>(c.N);
    // In single_mode 0, one flagged single-unit stratum at any stage withholds the whole matrix,
    // not just some entries.
    const bool withheld = c.single_mode == 0 && c.single_flag;
    for (int64_t i = 0; i < k; ++i) {
        const double ci = c.G == 1 ? c.in_count : c.counts[static_cast<size_t>(i)];
        const double Wi = c.G == 1 ? c.in_weight : c.wsums[static_cast<size_t>(i)];
        // With fewer than two counted observations ci - 1 cannot serve as a divisor, so B is set
        // to 0.
        const bool small = ci - 1 < 1;
        const bool flagged = c.status[static_cast<size_t>(i)] != 0 || withheld;
        for (int64_t j = 0; j <= i; ++j) {
            const int64_t at = j * k + i;
            if (flagged) {
                v[at] = 0;
                if (srs) a[at] = b[at] = 0;
                continue;
            }
            if (srs) {
                if (c.kind == 1) {
                    a[at] /= c.W * (Nn - 1 - c.zc);
                    b[at] = small ? 0 : b[at] / (Wi * (ci - 1));
                } else {
                    // B is formed from the raw sum in A, so this must come before the next line
                    // rescales A in place.
                    b[at] = small ? 0 : Wi * a[at] / (ci - 1);
                    a[at] *= c.W / (Nn - 1 - c.zc);
                }
            }
        }
        if (flagged) continue;
        for (int64_t j = 0; j < i; ++j) {
            // Column i is finished down to the diagonal by now, so row i can be mirrored from it:
            // for k = 3 and i = 2, entries 6 and 7 take 2 and 5.
            v[i * k + j] = v[j * k + i];
            if (srs) {
                a[i * k + j] = a[j * k + i];
                b[i * k + j] = b[j * k + i];
            }
        }
    }
}
