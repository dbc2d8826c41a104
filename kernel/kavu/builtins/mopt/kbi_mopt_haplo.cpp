// Haplotype kernels: _geno2haplo_u() expands a multilocus genotype into
// the haplotype pairs consistent with it, _em_haplotype_u() estimates
// haplotype frequencies by EM (optionally with the coefficient F that lets
// a homozygous pair arise from one shared haplotype), and
// _haplo_d2_work_u() evaluates the haplotype regression likelihood with the
// unobserved pair summed out, with its first and second derivatives.
//
// A haplotype of L loci (1 <= L <= 31) has the code 1 + sum 2^(L-1-k) over
// the loci k that carry the coded allele, the first locus the most
// significant bit; codes run from 1 to 2^L.
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kavu/builtins/mopt/mopt_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Doubles as the result for an impossible likelihood and as the mark that stops the EM loop, so
// tests for it go through mopt_miss.
constexpr double M = MOPT_MISSING;
// Totals at or below this bound (2^-1022, the smallest normal double) count as zero before a
// division or a logarithm.
constexpr double SMALLEST = 0x1.0p-1022;
constexpr double EPS = 0x1.0p-52;
constexpr double MAXD = 0x1.fffffffffffffp+1022;

// A matrix without elements passes as a vector whatever its shape, so callers check the length
// separately.
bool is_vector(const KavuValue *v) { return v->rows == 1 || v->cols == 1 || v->rows * v->cols == 0; }
int64_t length(const KavuValue *v) { return v->rows * v->cols; }

// The largest value in g marks the loci where the two haplotypes differ, and each way of sharing
// those loci out gives one result row (id, id2, code 1, code 2). The smallest value marks loci
// whose coded allele both haplotypes carry, but only when cm is 1.
void kbi_geno2haplo_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_geno2haplo_u";
    KavuValue *Lv = kv_arg(n, 1), *g = kv_arg(n, 2), *ex = kv_arg(n, 3), *cm = kv_arg(n, 4), *id = kv_arg(n, 5),
              *id2 = kv_arg(n, 6);
    for (int k = 1; k <= 6; ++k)
        if (int rc = kbi_need_value(kv_arg(n, k))) return kbi_fail(rc);
    if (g->rows != 1) return kbi_fail(3202);
    // id's first element names the rows: it must be a single number too.
    for (KavuValue *v : {Lv, ex, cm, id, id2})
        if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(g)) return kbi_fail(rc);
    for (int k = 1; k <= 6; ++k)
        if (int rc = kbi_need_real(kv_arg(n, k))) return kbi_fail(rc);
    const double L = kbi_scalar_value(Lv);
    if (!(L > 0) || !(L < 32)) return kbi_fail(3300);
    // A fractional L is cut down here, so 2.5 works as 2 and g must then have 2 columns.
    const int64_t Li = static_cast<int64_t>(L);
    if (g->cols != Li) return kbi_fail(3200);
    std::vector<double> rows;  // 4 per pair
    // With ex other than 1 nothing is expanded, and the result is a matrix of 0 rows and 4
    // columns.
    if (kbi_scalar_value(ex) == 1) {
        const double *gv = kv_real(g);
        // The meaning of a genotype value is relative to this row: only its maximum and minimum
        // matter, not fixed codes.
        double hi = gv[0], lo = gv[0];
        for (int64_t k = 1; k < Li; ++k) {
            if (gv[k] > hi) hi = gv[k];
            if (gv[k] < lo) lo = gv[k];
        }
        std::vector<int64_t> Mpos;
        double common = 0;
        for (int64_t k = 0; k < Li; ++k) {
            if (gv[k] == hi) Mpos.push_back(k);
            if (kbi_scalar_value(cm) == 1 && gv[k] == lo) common += std::ldexp(1.0, static_cast<int>(Li - 1 - k));
        }
        const int64_t m = static_cast<int64_t>(Mpos.size());
        if (m > 52) return kbi_fail(3300);
        const double a = kbi_scalar_value(id), b = kbi_scalar_value(id2);
        // Half of the 2^m assignments are enough, since swapping the two haplotypes gives the same
        // pair. As i stays below 2^(m-1), the first differing locus always goes to c2.
        const int64_t pairs = m > 0 ? int64_t{1} << (m - 1) : 0;
        rows.reserve(static_cast<size_t>(pairs * 4));
        for (int64_t i = 0; i < pairs; ++i) {
            // For L = 3, g = (2,1,2) and cm = 1, common is 2 and the differing loci have bits 4
            // and 1. i = 0 gives the codes 3 and 8, and i = 1 gives 4 and 7.
            double c1 = 1 + common, c2 = 1 + common;
            for (int64_t j = 0; j < m; ++j) {
                const double bit = std::ldexp(1.0, static_cast<int>(Li - 1 - Mpos[static_cast<size_t>(j)]));
                if ((i >> (m - 1 - j)) & 1)
                    c1 += bit;
                else
                    c2 += bit;
            }
            rows.insert(rows.end(), {a, b, c1, c2});
        }
    }
    KavuValue *R = kv_new_matrix(KV_REAL, rows.size() / 4, 4);
    if (!R) return kbi_fail(3900);
    if (!rows.empty()) std::memcpy(R->data, rows.data(), rows.size() * 8);
    // When the return is refused the matrix still belongs to this function and has to be freed
    // here.
    if (!kv_builtin_return(n, R)) kv_free_value(R);
}

void em_print(const char *kmcl) { disp_text_mode(kmcl, 1); }

void em_log_line(double it, double LL)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "{txt}Iteration %ld:{col 16}Sample ", static_cast<long>(it));
    em_print(buf);
    if (mopt_miss(LL))
        em_print("log-likelihood = {res}.\n");
    else
        em_print((std::string("log-likelihood = {res}") + dfmt_number("%10.9g", LL, 0) + "\n").c_str());
    // Flushed per line so that progress shows while the iterations are still running.
    disp_flush();
}

// Each iteration copies p to q, works out every individual's expected haplotype shares from q, and
// averages them back into p. p is both the starting value and the result. S brings in the F
// switch, the iteration limit, the tolerance and the print mode, and takes back the iteration
// count and the last change.
void kbi_em_haplotype_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_em_haplotype_u";
    KavuValue *w = kv_arg(n, 1), *P = kv_arg(n, 2), *p = kv_arg(n, 3), *F = kv_arg(n, 4), *Lv = kv_arg(n, 5),
              *R = kv_arg(n, 6), *S = kv_arg(n, 7);
    for (int k = 1; k <= 7; ++k)
        if (int rc = kbi_need_value(kv_arg(n, k))) return kbi_fail(rc);
    if (!is_vector(w)) return kbi_fail(3201);
    if (!is_vector(p)) return kbi_fail(3201);
    if (int rc = kbi_need_scalar(F)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(Lv)) return kbi_fail(rc);
    if (!is_vector(S)) return kbi_fail(3201);
    for (KavuValue *v : {w, P, p, R, S})
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    for (int k = 1; k <= 7; ++k)
        if (int rc = kbi_need_real(kv_arg(n, k))) return kbi_fail(rc);
    const double L = std::trunc(kbi_scalar_value(Lv));
    if (!(L >= 1) || !(L <= 31)) return kbi_fail(3300);
    if (length(S) != 4 || P->cols != 2 || length(w) != P->rows) return kbi_fail(3200);
    // One frequency per possible haplotype: p needs exactly 2^L elements, element code - 1
    // belonging to each code.
    const int64_t H = int64_t{1} << static_cast<int>(L);
    if (length(p) != H) return kbi_fail(3200);
    // Each range row gives a first and a last row.
    if (R->rows > 0 && R->cols < 2) return kbi_fail(3200);
    const double *pr = kv_real(P), *rr = kv_real(R);
    const int64_t np = P->rows, ni = R->rows, rc_ = R->cols;
    std::vector<int64_t> first(static_cast<size_t>(ni)), last(static_cast<size_t>(ni));
    for (int64_t k = 0; k < ni; ++k) {
        // The first row becomes zero-based while the last stays as it is and serves as an
        // exclusive bound: a range row (3, 5) gives 2 and 5, so rows 2, 3 and 4 are read. A range
        // whose last row precedes its first passes as an empty one.
        const double f = std::trunc(rr[k * rc_]) - 1, l = std::trunc(rr[k * rc_ + 1]);
        if (!(f >= 0) || !(f <= static_cast<double>(np - 1)) || !(l >= 1) || !(l <= static_cast<double>(np)))
            return kbi_fail(3300);
        first[static_cast<size_t>(k)] = static_cast<int64_t>(f);
        last[static_cast<size_t>(k)] = static_cast<int64_t>(l);
        for (int64_t r = static_cast<int64_t>(f); r < static_cast<int64_t>(l); ++r)
            for (int c = 0; c < 2; ++c) {
                // Codes index q, A and p without further tests, so every row the loops can reach
                // is checked before anything is written.
                const double code = pr[r * 2 + c];
                if (!(code >= 1) || !(code <= static_cast<double>(H))) return kbi_fail(3300);
            }
    }
    // One allocation holds both arrays: q, the frequencies the iteration starts from, and A, the
    // current individual's shares. Any exit after this point must free it.
    double *work = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(2 * H) * 8));
    if (!work) return kbi_fail(3900);
    double *q = work, *A = work + H;
    double *pv = kv_real(p), *sv = kv_real(S);
    const bool estF = std::trunc(sv[0]) != 0;
    const double limit = sv[1], tol = sv[2];
    const double mode = std::trunc(sv[3]);
    // If the limit allows no iteration, a goes back to the caller with this huge value, and the
    // likelihood is that of the starting frequencies.
    double c = kbi_scalar_value(F), a = MAXD, LL = 0;
    auto code_at = [&](int64_t r, int col) { return static_cast<int64_t>(pr[r * 2 + col]) - 1; };
    if (mode == 2) em_print("\n");
    double n_it = 1;
    int64_t j = 0;
    bool stopped = false;
    // At most limit - 1 updates run: a limit of 10 gives j = 0 to 8. The final likelihood
    // evaluation counts as the last iteration.
    for (; static_cast<double>(j) < limit - 1; ++j) {
        if (mode == 1) {
            em_print("{txt}.");
            if (j > 0 && j % 50 == 0) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "  %ld\n", static_cast<long>(j));
                em_print(buf);
                disp_flush();
            }
        } else if (mode == 2) {
            // LL is summed during the iterations only for the log. In the other modes it stays 0
            // here and serves just to carry the missing mark.
            LL = 0;
        }
        double e = 0;
        // e keeps the old F for the whole pass while c gathers the new one. Without estimation c
        // keeps the caller's value.
        if (estF) {
            e = c;
            c = 0;
        }
        std::memcpy(q, pv, static_cast<size_t>(H) * 8);
        std::fill(pv, pv + H, 0.0);
        for (int64_t k = 0; k < ni; ++k) {
            // The work area is released before failing. By then p has been cleared and may hold
            // only a partial average.
            if (interp_poll_break(winpoll.pollrate[0])) {
                mem_free(work);
                return kbi_fail(1);
            }
            std::fill(A, A + H, 0.0);
            double h = 0, s = 0;
            for (int64_t r = first[static_cast<size_t>(k)]; r < last[static_cast<size_t>(k)]; ++r) {
                const int64_t ia = code_at(r, 0), ib = code_at(r, 1);
                // A haplotype at frequency 0 contributes nothing, so it stays at 0 in all later
                // iterations, including one that starts there.
                if (q[ia] == 0 || q[ib] == 0) continue;
                // Without F, a mixed pair adds m to h twice and m to each haplotype. With q = 0.5
                // for both, h is 0.5 and each share is 0.25 / 0.5 = 0.5, so an individual's shares
                // sum to 1.
                double m = q[ia] * q[ib];
                if (!estF)
                    h += m;
                else
                    m *= 1 - e;
                if (ia != ib) {
                    if (estF) m *= 2;
                    h += m;
                    A[ib] += m;
                    A[ia] += m;
                } else if (estF) {
                    // A homozygous pair arises from two draws (m) or from one shared haplotype (q
                    // e), which count as two copies and one. With q = 0.5 and e = 0.2, m is 0.2
                    // and q e is 0.1, giving h = 0.3, A = 0.5 and a shared part s / h of one
                    // third.
                    s += q[ia] * e;
                    h += q[ia] * e + m;
                    A[ia] += 2 * m + q[ia] * e;
                } else {
                    A[ia] += m;
                }
            }
            // An individual whose pairs have no probability is passed over in the update, yet k
            // still advances, so it weighs as if it repeated the average so far.
            if (h > SMALLEST) {
                if (estF) c += s / h;
                if (mode == 2) LL += std::log(h);
                const double kk = static_cast<double>(k);
                // Running mean over individuals: shares of 0.5 and then 1.0 give 0.5 at k = 0 and
                // (1 * 0.5 + 1.0) / 2 = 0.75 at k = 1.
                for (int64_t x = 0; x < H; ++x)
                    pv[x] = A[x] != 0 ? (kk * pv[x] + A[x] / h) / (kk + 1) : kk * pv[x] / (kk + 1);
            }
        }
        // With F the shares of one individual sum to between 1 and 2, so the means are turned back
        // into totals and rescaled to sum to 1. If no individual contributed, the frequencies
        // become missing, which ends the loop below.
        if (estF) {
            double T = 0;
            for (int64_t x = 0; x < H; ++x)
                if (pv[x] != 0) {
                    pv[x] *= static_cast<double>(ni);
                    T += pv[x];
                }
            if (T > SMALLEST) {
                for (int64_t x = 0; x < H; ++x)
                    if (pv[x] != 0) pv[x] /= T;
            } else {
                std::fill(pv, pv + H, M);
            }
            c /= static_cast<double>(ni);
        }
        a = 0;
        for (int64_t x = 0; x < H; ++x) {
            if (mopt_miss(pv[x])) {
                LL = M;
                break;
            }
            // Changes are relative for old frequencies above 0.01 and absolute below: 0.5 to 0.49
            // counts as 0.02. The largest one decides convergence.
            double d = std::fabs(pv[x] - q[x]);
            if (q[x] > 0.01) d /= q[x];
            if (d > a) a = d;
            // Cleared only after the comparison, so the change is measured on the computed value.
            // The haplotype then drops out for good.
            if (pv[x] < EPS) pv[x] = 0;
        }
        if (estF && !mopt_miss(LL)) {
            if (mopt_miss(c)) {
                LL = M;
            } else {
                double d = std::fabs(c - e);
                if (e > 0.01) d /= e;
                if (d > a) a = d;
            }
        }
        // The logged value was summed with q and e, so it belongs to the frequencies this
        // iteration started from, not to those it produced.
        if (mode == 2) em_log_line(static_cast<double>(j), LL);
        // The comparison is strict: a tolerance of 0 never ends the loop early.
        if (mopt_miss(LL) || tol > a) {
            n_it = static_cast<double>(j + 1);
            stopped = true;
            break;
        }
    }
    if (!stopped && j > 0) n_it = limit;
    if (!mopt_miss(LL)) {
        // The likelihood is computed afresh from the final p and F, with the pair probabilities of
        // the iterations. Here an individual without probability makes the whole result missing
        // instead of being passed over.
        LL = 0;
        for (int64_t k = 0; k < ni; ++k) {
            double f = 0;
            for (int64_t r = first[static_cast<size_t>(k)]; r < last[static_cast<size_t>(k)]; ++r) {
                const int64_t ia = code_at(r, 0), ib = code_at(r, 1);
                const double pa = pv[ia], pb = pv[ib];
                if (pa == 0 || pb == 0) continue;
                if (ia != ib)
                    f += estF ? 2 * pa * pb * (1 - c) : 2 * pa * pb;
                else
                    f += estF ? pa * pa * (1 - c) + pa * c : pa * pa;
            }
            if (!(f > SMALLEST)) {
                LL = M;
                break;
            }
            LL += std::log(f);
        }
    }
    mem_free(work);
    // S is overwritten in place, so a caller that reuses it must set the limit and tolerance
    // again.
    sv[1] = n_it;
    sv[2] = a;
    if (estF) kv_real(F)[0] = c;
    if (mode == 2) em_log_line(n_it, LL);
    if (mode == 1 && std::fmod(n_it, 50) != 0) em_print("\n");
    kbi_return_real(n, LL);
}

// ---- the haplotype regression likelihood ------------------------------------------

// The coding of pair (h1, h2) against haplotype c by kind k.
inline double coding(double h1, double h2, double c, double k)
{
    // Pair (2,2) against haplotype 2 has n = 2 and gives 2, 1, 1 and 0 for kinds 1, 2, 3 and any
    // other. Pair (2,5) has n = 1 and gives 1, 0, 1 and 1.
    const int n = (h1 == c) + (h2 == c);
    if (k == 1) return n;
    if (k == 2) return n == 2;
    if (k == 3) return n >= 1;
    return n == 1;
}

struct haplo_job {
    mopt_mat R, P, y, a, B, ll, G, Hs;
    const double *theta = nullptr, *hcodes = nullptr, *S = nullptr;
    // T0 counts the elements of theta, q the haplotype effects in B and K all parameters. T is the
    // number of haplotypes in the sum over all pairs, and order says how many derivatives are
    // wanted.
    int64_t T0 = 0, q = 0, K = 0, order = 0, T = 0;
    bool intercept = false;
    double kind1 = 0, kind2 = 0, homo = 0;
};

// The weight of one pair into *w, the gradient sum g and the second-moment
// sum m2 (K entries and K x K); false when a term is missing.
bool pair_weight(const haplo_job &j, double h1, double h2, double x, double off, double icept, const double *bq,
                 std::vector<double> &s, double *w, double *g, double *m2)
{
    // s holds the derivatives of eta in parameter order: the intercept if present, then the q
    // effects, then theta. The gradient and Hessian outputs follow the same order.
    const int64_t K = j.K, q = j.q, base = j.intercept ? 1 : 0;
    // With homo set, a homozygous pair has a second term for one shared haplotype. The term number
    // serves as the coding kind for theta, so pair (h,h) counts theta[h-1] twice in the first term
    // and once in the second.
    const int nterms = j.homo != 0 && h1 == h2 ? 2 : 1;
    for (int term = 1; term <= nterms; ++term) {
        if (j.intercept) s[0] = icept;
        for (int64_t t = 0; t < q; ++t) {
            // With a second kind, the effects alternate: even positions use kind1 and odd ones
            // kind2.
            const double kind = j.kind2 == 0 || t % 2 == 0 ? j.kind1 : j.kind2;
            s[static_cast<size_t>(base + t)] = x == 0 ? 0 : x * coding(h1, h2, j.hcodes[t], kind);
        }
        for (int64_t t = 0; t < j.T0; ++t)
            s[static_cast<size_t>(base + q + t)] = coding(h1, h2, static_cast<double>(t + 1), term);
        double eta = off;
        for (int64_t t = 0; t < q; ++t) eta += bq[t] * s[static_cast<size_t>(base + t)];
        for (int64_t t = 0; t < j.T0; ++t) eta += j.theta[t] * s[static_cast<size_t>(base + q + t)];
        double v = mopt_exp(eta);
        // Sums from an earlier term may already have been added; the caller discards them all on
        // false.
        if (mopt_miss(v)) return false;
        // Pairs are listed once without regard to order, so a mixed pair stands for both orders.
        if (h1 != h2) v *= 2;
        *w += v;
        if (j.order >= 1)
            for (int64_t r = 0; r < K; ++r) g[r] += v * s[static_cast<size_t>(r)];
        if (j.order >= 2)
            for (int64_t r = 0; r < K; ++r) {
                const double vr = v * s[static_cast<size_t>(r)];
                for (int64_t c = 0; c < K; ++c) m2[r * K + c] += vr * s[static_cast<size_t>(c)];
            }
    }
    return true;
}

// Individual i into out (1 + K + K(K+1)/2 values: ll, G row, Hs row).
void haplo_individual(const haplo_job &j, int64_t i, std::vector<double> &work, double *out)
{
    // Both bounds become zero-based, with l included. The outcome, the intercept and the effects
    // are read from row l alone.
    const int64_t K = j.K, f = static_cast<int64_t>(j.R.at(i, 0)) - 1, l = static_cast<int64_t>(j.R.at(i, 1)) - 1;
    const int64_t width = 1 + K + K * (K + 1) / 2;
    std::vector<double> s(static_cast<size_t>(K));
    // The split must match the length given to work: K + K + q + K*K + K*K elements. Everything is
    // cleared because the same area serves the next individual.
    double *gA = work.data(), *gJ = gA + K, *bq = gJ + K;
    double *mA = bq + j.q, *mJ = mA + K * K;
    std::fill(work.begin(), work.end(), 0.0);
    for (int64_t t = 0; t < j.q; ++t) bq[t] = j.B.at(l, t);
    const double x = j.y.at(l, 0) , alpha = j.intercept ? j.a.at(l, 0) : 0;
    double A = 0, Jt = 0;
    bool ok = !mopt_miss(x) && !mopt_miss(alpha);
    for (int64_t t = 0; t < j.q && ok; ++t) ok = !mopt_miss(bq[t]);
    // A is the weight of the pairs consistent with this individual's genotype, and Jt below is
    // that of all pairs. Their ratio is the likelihood.
    for (int64_t r = f; r <= l && ok; ++r)
        ok = pair_weight(j, j.P.at(r, 1), j.P.at(r, 2), x, alpha * x, x, bq, s, &A, gA, mA);
    for (int64_t h1 = 1; h1 <= j.T && ok; ++h1)
        for (int64_t h2 = h1; h2 <= j.T && ok; ++h2) {
            const double a1 = static_cast<double>(h1), a2 = static_cast<double>(h2);
            // Without an intercept the total is taken at the observed x only. With one it covers
            // outcome 0 with offset 0 and outcome 1 with offset alpha, which makes the likelihood
            // joint in outcome and pair.
            if (!j.intercept)
                ok = pair_weight(j, a1, a2, x, 0, 0, bq, s, &Jt, gJ, mJ);
            else
                ok = pair_weight(j, a1, a2, 0, 0, 0, bq, s, &Jt, gJ, mJ) &&
                     pair_weight(j, a1, a2, 1, alpha, 1, bq, s, &Jt, gJ, mJ);
        }
    // A missing term, or a total not above 0: the individual's rows are ".".
    if (!ok || !(A > 0) || !(Jt > 0) || mopt_miss(A) || mopt_miss(Jt)) {
        std::fill(out, out + width, M);
        return;
    }
    out[0] = mopt_clean(std::log(A) - std::log(Jt));
    if (j.order >= 1)
        for (int64_t r = 0; r < K; ++r) {
            // The sums become weighted means of s in place, and the second-order step relies on
            // that.
            gA[r] /= A;
            gJ[r] /= Jt;
            out[1 + r] = mopt_clean(gA[r] - gJ[r]);
        }
    if (j.order >= 2) {
        double *h = out + 1 + K;
        for (int64_t r = 0; r < K; ++r)
            for (int64_t c = r; c < K; ++c) {
                // Each H is a covariance of s under its own weights. Storing HJ - HA gives the
                // negative of the second derivative of the log-likelihood, as the upper triangle
                // row by row: for K = 3, elements 11, 12, 13, 22, 23, 33.
                const double HA = mA[r * K + c] / A - gA[r] * gA[c];
                const double HJ = mJ[r * K + c] / Jt - gJ[r] * gJ[c];
                *h++ = mopt_clean(HJ - HA);
            }
    }
}

void kbi_haplo_d2_work_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_haplo_d2_work_u";
    KavuValue *R = kv_arg(n, 1), *P = kv_arg(n, 2), *y = kv_arg(n, 3), *a = kv_arg(n, 4), *B = kv_arg(n, 5),
              *th = kv_arg(n, 6), *hc = kv_arg(n, 7), *S = kv_arg(n, 8), *ll = kv_arg(n, 9), *G = kv_arg(n, 10),
              *Hs = kv_arg(n, 11);
    for (int k = 1; k <= 11; ++k)
        if (int rc = kbi_need_value(kv_arg(n, k))) return kbi_fail(rc);
    if (!is_vector(y) || !is_vector(a)) return kbi_fail(3201);
    for (KavuValue *v : {th, hc, S, ll})
        if (!is_vector(v)) return kbi_fail(3201);
    for (int k = 1; k <= 11; ++k)
        if (int rc = kbi_need_real(kv_arg(n, k))) return kbi_fail(rc);
    for (KavuValue *v : {R, hc, S})
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    const int64_t v = P->rows;
    if (R->rows == 0 || R->cols != 2 || P->rows == 0 || P->cols != 3 || length(y) != v ||
        (a->rows != 0 && a->rows != v) || length(ll) != v || length(S) != 4 || B->cols == 0 || B->rows != v ||
        length(hc) != B->cols)
        return kbi_fail(3200);
    // a of v rows reads its first column.
    if (a->rows == v && a->cols != 1) return kbi_fail(3200);
    for (KavuValue *x : {P, y, a, B, th, ll, G, Hs})
        if (int rc = kbi_prepare(x)) return kbi_fail(rc);
    const double *rr = kv_real(R);
    for (int64_t i = 0; i < R->rows; ++i) {
        // Ranges are checked because they index rows. The pair codes in P are not, as they are
        // only compared with other codes.
        const double f = rr[2 * i], l = rr[2 * i + 1];
        if (!(f <= l) || !(f >= 1) || !(l <= static_cast<double>(v))) return kbi_fail(3300);
    }
    haplo_job j;
    const double *sv = kv_real(S);
    j.order = static_cast<int64_t>(std::trunc(sv[0]));
    j.kind1 = sv[1];
    j.kind2 = sv[2];
    j.homo = sv[3];
    j.intercept = a->rows != 0;
    j.q = B->cols;
    j.T0 = length(th);
    j.K = (j.intercept ? 1 : 0) + j.q + j.T0;
    // Without the shared term there is one haplotype more than there are thetas. That last one has
    // no parameter, so its log weight is fixed at 0 and it acts as the reference.
    j.T = j.homo == 0 ? j.T0 + 1 : j.T0;
    const int64_t K = j.K;
    // G and Hs are filled in place, never resized, so their shape matters only when the order asks
    // for them.
    if (j.order >= 1 && (G->rows != v || G->cols != K)) return kbi_fail(3200);
    if (j.order >= 2 && (Hs->rows != v || Hs->cols != K * (K + 1) / 2)) return kbi_fail(3200);
    // Plain vectors are read by element: a row vector as a column.
    auto as_column = [](KavuValue *x) {
        mopt_mat m(x);
        if (!x->view && x->rows == 1) {
            m.rows = x->cols;
            m.cols = 1;
        }
        return m;
    };
    j.R = mopt_mat(R);
    j.P = mopt_mat(P);
    j.y = as_column(y);
    j.a = mopt_mat(a);
    j.B = mopt_mat(B);
    j.theta = kv_real(th);
    // theta is read through a plain pointer, which a view cannot supply.
    if (th->view) return kbi_fail(3103);
    j.hcodes = kv_real(hc);
    // Each individual has a slice of its own in res, so the threads share no output. The arguments
    // are written afterwards by one thread.
    const int64_t ni = R->rows, width = 1 + K + K * (K + 1) / 2;
    const uint64_t cells = static_cast<uint64_t>(ni) * static_cast<uint64_t>(width);
    double *res = static_cast<double *>(kv_work_alloc(cells * 8));
    if (!res) return kbi_fail(3900);
    const int64_t wlen = 2 * K + j.q + 2 * K * K + 1;
    // Individuals are cheap: the loop neither polls nor stops at Break (a
    // pending Break is reported when the built-in returns).
    mopt_run(mopt_partition(ni, par_thresholds.MIN_SUMM), [&](int64_t i0, int64_t i1, int32_t) {
        std::vector<double> work(static_cast<size_t>(wlen));
        for (int64_t i = i0; i < i1; ++i) haplo_individual(j, i, work, res + i * width);
    });
    auto put = [](KavuValue *x, int64_t r, int64_t c, double val) {
        if (x->view)
            kv_view_put(x, r, c, val);
        else if (x->rows == 1 && x->cols != 1)
            kv_real(x)[r] = val;  // a row vector: element r
        else
            kv_real(x)[r * x->cols + c] = val;
    };
    for (int64_t i = 0; i < ni; ++i) {
        // Rows on which no individual ends keep their old contents. If two individuals end on the
        // same row, the later one overwrites the earlier.
        const int64_t l = static_cast<int64_t>(rr[2 * i + 1]) - 1;
        const double *o = res + i * width;
        put(ll, l, 0, o[0]);
        if (j.order >= 1)
            for (int64_t r = 0; r < K; ++r) put(G, l, r, o[1 + r]);
        if (j.order >= 2)
            for (int64_t r = 0; r < K * (K + 1) / 2; ++r) put(Hs, l, r, o[1 + K + r]);
    }
    mem_free(res);
    kbi_return_empty(n);
}

}  // namespace

// The numbers equal the highest argument each function reads through kv_arg (6, 7 and 11), so a
// new argument has to be added in both places.
const KavuBuiltinImpl kbi_family_mopt_haplo[] = {
    {"_geno2haplo_u", kbi_geno2haplo_u, 6, 6},
    {"_em_haplotype_u", kbi_em_haplotype_u, 7, 7},
    {"_haplo_d2_work_u", kbi_haplo_d2_work_u, 11, 11},
    {nullptr, nullptr},
};
