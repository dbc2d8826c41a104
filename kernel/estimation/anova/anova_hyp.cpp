// Term hypothesis matrices and sums of squares; see anova_hyp.h.
#include "kernel/estimation/anova/anova_hyp.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kernel/estimation/anova/anova10_hyp.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISSING = 0x1p1023;

bool poll_break()
{
    return interp_poll_break(winpoll.pollrate[1]) != 0;
}

void drop_matrix(const char *name)
{
    if (void *p = nobj_find_payload(name, MAT_CLASS_EST)) nobj_free(p);
}

// A dense array of n doubles, or empty when memory is refused.
bool grab(std::vector<double> *v, size_t n)
{
    try {
        v->assign(n, 0.0);
    } catch (...) {
        return false;
    }
    return true;
}

// The sorted (position, kind) pairs of a term.
int term_pairs(const anova_model *m, int32_t t, int32_t *p, uint8_t *k)
{
    const int nv = anova_term_nv(m, t);
    for (int j = 0; j < nv; ++j) {
        p[j] = anova_term_pos(m, t, j);
        k[j] = anova_term_kind(m, t, j);
    }
    anova_sort_vars_flags(p, nv, k);
    return nv;
}

struct est_class {
    int32_t saved;
    est_class() : saved(matst.matrix_class) { matst.matrix_class = MAT_CLASS_EST; }
    ~est_class() { matst.matrix_class = saved; }
};


// Dot products of x with rows r[0..n-1] (n at most 4) over k entries,
// each summed left to right from 0.0; the four run side by side, which
// changes no sum.
void dots(const double *x, const double *const *r, int n, int32_t k, double *out)
{
    if (n == 4) {
        double v0 = 0.0, v1 = 0.0, v2 = 0.0, v3 = 0.0;
        const double *r0 = r[0], *r1 = r[1], *r2 = r[2], *r3 = r[3];
        for (int32_t c = 0; c < k; ++c) {
            const double xc = x[c];
            v0 += r0[c] * xc;
            v1 += r1[c] * xc;
            v2 += r2[c] * xc;
            v3 += r3[c] * xc;
        }
        out[0] = v0;
        out[1] = v1;
        out[2] = v2;
        out[3] = v3;
        return;
    }
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        for (int32_t c = 0; c < k; ++c) v += r[i][c] * x[c];
        out[i] = v;
    }
}

// out[j] = row_j . x for rows first..last-1 of a row-major array of row
// length k.
void dot_rows(const double *rows, int32_t first, int32_t last, int32_t k, const double *x, double *out)
{
    for (int32_t j = first; j < last; j += 4) {
        const int n = last - j < 4 ? last - j : 4;
        const double *r[4];
        for (int i = 0; i < n; ++i) r[i] = rows + (size_t)(j + i) * k;
        dots(x, r, n, k, out + (j - first));
    }
}

// Runs body(lo, hi) over rows 0..n-1: on several threads when the
// partitioner approves (triangular work takes two pieces per thread), else
// serially. Each row is computed by one piece with the same sums in the
// same order, so the result does not depend on the thread count. Only the
// piece on the interpreter's thread polls for Break; the others stop at a
// row boundary once it is set.
template <class F>
int rows_par(int32_t n, int64_t min_chunk, bool triangular, F body)
{
    if (n <= 0) return interp.break_flag ? 1 : 0;
    int32_t chunk = n;
    bool parallel = false;
    if (par_processors() > 1) {
        if (triangular) par_partition_min(n, (int32_t)min_chunk, &chunk, &parallel);
        else par_partition32(n, (int32_t)min_chunk, &chunk, &parallel);
    }
    struct job {
        F *f;
    } j{&body};
    if (parallel && par.threads > 1) {
        par_for_chunks(n, chunk, par.threads,
                       [](int64_t lo, int64_t hi, int32_t piece, void *d) {
                           job *jj = static_cast<job *>(d);
                           (*jj->f)((int32_t)lo, (int32_t)hi, piece == 0);
                       },
                       &j);
    } else {
        body(0, n, true);
    }
    return interp.break_flag ? 1 : 0;
}

// Whether a row loop stops: the poller polls, every piece reads the flag.
bool row_stop(bool poller)
{
    if (poller) win_poll(winpoll.pollrate[1]);
    return interp.break_flag != 0;
}

// Builds the hypothesis `result` of a term set from the estimable-function
// basis `basis`: collect(k, q, cont, h) gives the tested columns (into
// cols) and the containing ones; their rows of the basis, less their
// projection on the containing rows, are the hypothesis. The version-10
// twin uses its own zero-row removal and its work drop as failure exit.
template <class Collect>
int hyp_build(const char *basis, const char *result, int64_t ms, double *work, int32_t *cols, int32_t *out_n,
              bool v10, Collect collect)
{
    est_class cls;
    *out_n = 0;
    std::vector<int32_t> cont;
    try {
        cont.assign((size_t)ms, 0);
    } catch (...) {
        return err_report(909);
    }
    drop_matrix(result);
    matrix_handle hH;
    mat_lookup(basis, &hH);
    const int32_t k = hH.cols;
    if (hH.rows > ms || hH.cols > ms || mat_copy_out(basis, work, ms)) return err_report(908);
    int32_t q = 0, h = 0;
    if (int rc = collect(k, &q, cont.data(), &h)) return rc;
    // 3.
    if (v10) {
        anova10_drop_zero_rows(work, ms, cols, &q, k);
        anova10_drop_zero_rows(work, ms, cont.data(), &h, k);
    } else {
        anova_drop_zero_rows(work, ms, cols, &q, k);
        anova_drop_zero_rows(work, ms, cont.data(), &h, k);
    }
    *out_n = q;
    std::vector<double> Ht;
    if (!grab(&Ht, (size_t)q * (size_t)(k > 0 ? k : 1))) return err_report(909);
    for (int32_t i = 0; i < q; ++i)
        std::memcpy(&Ht[(size_t)i * k], work + (int64_t)cols[i] * ms, (size_t)k * sizeof(double));
    if (h > 0) {
        // 6-10. L = Ht - Ht Hc' (Hc Hc')- Hc.
        std::vector<double> Hc, C, Cc;
        if (!grab(&Hc, (size_t)h * k) || !grab(&C, (size_t)h * h) || !grab(&Cc, (size_t)h * k))
            return err_report(909);
        for (int32_t a = 0; a < h; ++a)
            std::memcpy(&Hc[(size_t)a * k], work + (int64_t)cont[(size_t)a] * ms, (size_t)k * sizeof(double));
        const int64_t min_h = par_thresholds.MIN_ANOHYPO;
        // 6. C = Hc Hc' (upper triangle by rows, mirrored).
        if (rows_par(h, min_h, true, [&](int32_t lo, int32_t hi, bool poller) {
                for (int32_t a = lo; a < hi; ++a) {
                    if (row_stop(poller)) return;
                    // C(a, b) = sum over c of Hc(a, c) Hc(b, c); the product
                    // is commutative, so this is the dot product either way.
                    dot_rows(Hc.data(), a, h, k, &Hc[(size_t)a * k], &C[(size_t)a * h + a]);
                }
            }))
            return 1;
        for (int32_t a = 0; a < h; ++a)
            for (int32_t b = a + 1; b < h; ++b) C[(size_t)b * h + a] = C[(size_t)a * h + b];
        // 7. Its generalized inverse; the sweep's failures are the result.
        if (int rc = mat_invsym_sweep_stride(C.data(), h, 0, h - 1, nullptr, -1)) return rc;
        // 8. Cc = C- Hc, each entry summed over b in increasing order.
        if (rows_par(h, min_h, false, [&](int32_t lo, int32_t hi, bool poller) {
                for (int32_t a = lo; a < hi; ++a) {
                    if (row_stop(poller)) return;
                    double *out = &Cc[(size_t)a * k];
                    for (int32_t c = 0; c < k; ++c) out[c] = 0.0;
                    for (int32_t b = 0; b < h; ++b) {
                        const double f = C[(size_t)a * h + b];
                        const double *rb = &Hc[(size_t)b * k];
                        for (int32_t c = 0; c < k; ++c) out[c] = out[c] + f * rb[c];
                    }
                }
            }))
            return 1;
        std::vector<double>().swap(C);
        // 9. Ac = Ht Hc'.
        std::vector<double> Ac;
        if (!grab(&Ac, (size_t)(q > 0 ? q : 1) * h)) return err_report(909);
        if (rows_par(q, min_h, false, [&](int32_t lo, int32_t hi, bool poller) {
                for (int32_t i = lo; i < hi; ++i) {
                    if (row_stop(poller)) return;
                    dot_rows(Hc.data(), 0, h, k, &Ht[(size_t)i * k], &Ac[(size_t)i * h]);
                }
            }))
            return 1;
        // 10. L = Ht - Ac Cc, the products summed over b in increasing order.
        if (rows_par(q, min_h, false, [&](int32_t lo, int32_t hi, bool poller) {
                std::vector<double> acc((size_t)k);
                for (int32_t i = lo; i < hi; ++i) {
                    if (row_stop(poller)) return;
                    std::fill(acc.begin(), acc.end(), 0.0);
                    for (int32_t b = 0; b < h; ++b) {
                        const double f = Ac[(size_t)i * h + b];
                        const double *rb = &Cc[(size_t)b * k];
                        for (int32_t c = 0; c < k; ++c) acc[(size_t)c] = acc[(size_t)c] + f * rb[c];
                    }
                    double *row = work + (int64_t)i * ms;
                    for (int32_t c = 0; c < k; ++c) row[c] = Ht[(size_t)i * k + c] - acc[(size_t)c];
                }
            }))
            return 1;
    } else {
        for (int32_t i = 0; i < q; ++i) std::memcpy(work + (int64_t)i * ms, &Ht[(size_t)i * k], (size_t)k * sizeof(double));
    }
    if (q > 0 && !mat_store(result, MAT_SPARSE, work, ms, 0, q - 1, 0, k - 1))
        return v10 ? anova10_hyp_work_drop() : interp.break_flag ? 1 : 950;
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}


// The sum of squares of the hypothesis matrix `hyp`; see anova_ss_table.
int ss_table_named(const char *hyp, double mse, double *ss, double *F, int32_t *df)
{
    est_class cls;
    *ss = MISSING;
    *F = MISSING;
    *df = 0;
    const int64_t ms = ksettings.matsize;
    matrix_handle hb, hL, hV;
    mat_lookup("_b", &hb);
    mat_lookup(hyp, &hL);
    if (hb.cols > ms) return err_report(908);
    if (!hL.payload || hL.rows == 0) {
        return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
    }
    const int32_t q = hL.rows, k = hL.cols;
    mat_lookup("VCE", &hV);
    if (!hV.payload || hV.rows < k || hV.cols < k || hb.cols < k) return err_report(503);
    std::vector<double> L, V, b, Z, s;
    if (!grab(&L, (size_t)q * k) || !grab(&V, (size_t)k * k) || !grab(&b, (size_t)k) || !grab(&Z, (size_t)q * q) ||
        !grab(&s, (size_t)q))
        return err_report(909);
    for (int32_t i = 0; i < q; ++i)
        for (int32_t c = 0; c < k; ++c) L[(size_t)i * k + c] = mat_el(&hL, i, c);
    for (int32_t i = 0; i < k; ++i) {
        b[(size_t)i] = mat_el(&hb, 0, i);
        for (int32_t c = 0; c < k; ++c) V[(size_t)i * k + c] = mat_el(&hV, i, c);
    }
    // Z = L V L': row j from u = V L_j' in a buffer of the piece's own.
    const int zrc = rows_par(q, par_thresholds.MIN_ANOTAB, false, [&](int32_t lo, int32_t hi, bool) {
        std::vector<double> u((size_t)k);
        for (int32_t j = lo; j < hi; ++j) {
            if (interp.break_flag) return;
            dot_rows(V.data(), 0, k, k, &L[(size_t)j * k], u.data());
            dot_rows(L.data(), 0, j + 1, k, u.data(), &Z[(size_t)j * q]);
        }
    });
    if (zrc) return zrc;
    for (int32_t j = 0; j < q; ++j)
        for (int32_t i = 0; i < j; ++i) Z[(size_t)i * q + j] = Z[(size_t)j * q + i];
    for (int32_t i = 0; i < q; ++i) {
        double v = 0.0;
        for (int32_t l = 0; l < k; ++l) v += L[(size_t)i * k + l] * b[(size_t)l];
        s[(size_t)i] = v;
    }
    // The sweep's own failures (memory, Break) are the result.
    if (int rc = mat_invsym_sweep_stride(Z.data(), q, 0, q - 1, nullptr, -1)) return rc;
    int32_t rank = 0;
    for (int32_t i = 0; i < q; ++i)
        if (Z[(size_t)i * q + i] != 0.0) ++rank;
    if (rank > 0) {
        double v = 0.0;
        for (int32_t l = 0; l < q; ++l) {
            v += s[(size_t)l] * s[(size_t)l] * Z[(size_t)l * q + l];
            for (int32_t c = l + 1; c < q; ++c) v += 2.0 * s[(size_t)l] * s[(size_t)c] * Z[(size_t)l * q + c];
        }
        *ss = v;
        *df = rank;
        *F = mse > 0 ? v / (rank * mse) : MISSING;
    }
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}

// The design columns of every term in walk order (column index = col -
// shift), for the sequential hypotheses.
template <class Model, class Next, class NCells, class Col>
bool term_column_lists(const Model *m, Next next, NCells ncells, Col col, int32_t shift,
                       std::vector<std::vector<int32_t>> *out)
{
    try {
        for (int32_t u = next(m, -1); u >= 0; u = next(m, u)) {
            std::vector<int32_t> cs;
            const int32_t nc = ncells(m, u);
            for (int32_t i = 0; i < nc; ++i) cs.push_back(col(m, u, i) - shift);
            out->push_back(std::move(cs));
        }
    } catch (...) {
        return false;
    }
    return true;
}

// Builds `result` as unit rows for the columns of the terms after the one
// at walk index t (-1: all terms), leaving out the columns that a dropped
// column of the terms through t depends on; the number of rows, or minus
// a code.
int seq_hyp_lists(const std::vector<std::vector<int32_t>> &terms, int32_t t, const char *basis, const char *result,
                  int64_t ms)
{
    est_class cls;
    drop_matrix(result);
    matrix_handle hV, hH;
    mat_lookup("VCE", &hV);
    mat_lookup(basis, &hH);
    const int32_t k = hV.cols;
    if (k > ms) return -err_report(908);
    std::vector<char> is_excluded;
    std::vector<double> W;
    try {
        is_excluded.assign((size_t)(k > 0 ? k : 1), 0);
    } catch (...) {
        return -err_report(909);
    }
    const int32_t nt = (int32_t)terms.size();
    int32_t u = 0;
    if (t >= 0) {
        for (; u < nt; ++u) {
            for (int32_t c : terms[(size_t)u]) {
                if (poll_break()) return -1;
                if (c < 0 || c >= k || c >= hH.rows || mat_el(&hH, c, c) != 0.0) continue;
                for (int32_t l = 0; l < c; ++l) {
                    if (poll_break()) return -1;
                    if (mat_el(&hH, l, c) != 0.0) is_excluded[(size_t)l] = 1;
                }
            }
            if (u == t) break;
        }
        ++u;
    }
    std::vector<int32_t> rows;
    for (; u < nt; ++u) {
        for (int32_t c : terms[(size_t)u]) {
            if (poll_break()) return -1;
            if (c < 0 || c >= k || mat_el(&hV, c, c) == 0.0 || is_excluded[(size_t)c]) continue;
            if ((int64_t)rows.size() >= ms) return -err_report(908);
            rows.push_back(c);
        }
    }
    const int32_t n = (int32_t)rows.size();
    if (n == 0) return 0;
    if (!grab(&W, (size_t)n * k)) return -err_report(909);
    for (int32_t r = 0; r < n; ++r) W[(size_t)r * k + rows[(size_t)r]] = 1.0;
    if (!mat_store(result, MAT_SPARSE, W.data(), k, 0, n - 1, 0, k - 1)) return interp.break_flag ? -1 : -950;
    return n;
}

// The sequential SS and df of the term at walk index last, continuing from
// the cumulative values after the term at walk index start (-1: before
// the first); hyp(u) builds the hypothesis after term u, ss its SS.
template <class Hyp, class Ss>
int seq_ss_walk(int32_t nt, int32_t start, int32_t last, double mss, int64_t mdf, double cum_ss, int64_t cum_df,
                double *ss, int64_t *df, Hyp hyp, Ss sstab)
{
    *ss = 0;
    *df = 0;
    for (int32_t u = start + 1; u >= 0 && u < nt; ++u) {
        if (interp_poll_break(winpoll.pollrate[1])) return 1;
        const int n = hyp(u);
        double ss_after = 0, F = 0;
        int32_t df_after = 0;
        if (n < 0) return -n;
        if (n > 0) {
            if (int rc = sstab(&ss_after, &F, &df_after)) return rc;
            if (df_after == 0) ss_after = 0;
        }
        const int64_t new_df = mdf - df_after;
        *df = new_df - cum_df;
        cum_df = new_df;
        const double new_ss = mss - ss_after;
        *ss = new_ss - cum_ss;
        cum_ss = new_ss;
        if (u == last) break;
    }
    return 0;
}

}  // namespace

void anova_sort_vars_flags(int32_t *v, int n, uint8_t *f)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (v[j] < v[i]) {
                std::swap(v[i], v[j]);
                std::swap(f[i], f[j]);
            }
}

int anova_unique_vars_flags(int32_t *v, int n, uint8_t *f)
{
    if (n <= 0) return 0;
    int w = 1;
    for (int i = 1; i < n; ++i)
        if (v[i] != v[w - 1] || f[i] != f[w - 1]) {
            v[w] = v[i];
            f[w] = f[i];
            ++w;
        }
    return w;
}

void anova_term_spec_prepare(anova_terms *s)
{
    int32_t from = 0;
    for (int32_t g = 0; g < s->ngroups; ++g) {
        const int32_t to = s->ends[(size_t)g];
        for (int32_t i = from; i < to; ++i) {
            s->sorted[(size_t)i] = s->vars[(size_t)i];
            s->sorted_kinds[(size_t)i] = s->kinds[(size_t)i];
        }
        anova_sort_vars_flags(&s->sorted[(size_t)from], to - from, &s->sorted_kinds[(size_t)from]);
        from = to;
    }
    for (int32_t i = 0; i < from; ++i) {
        s->uni[(size_t)i] = s->vars[(size_t)i];
        s->uni_kinds[(size_t)i] = s->kinds[(size_t)i];
    }
    // Sorted by position, and within one position by kind, before the runs
    // of equal pairs collapse.
    for (int32_t i = 0; i < from; ++i)
        for (int32_t j = i + 1; j < from; ++j)
            if (s->uni[(size_t)j] < s->uni[(size_t)i] ||
                (s->uni[(size_t)j] == s->uni[(size_t)i] && s->uni_kinds[(size_t)j] < s->uni_kinds[(size_t)i])) {
                std::swap(s->uni[(size_t)i], s->uni[(size_t)j]);
                std::swap(s->uni_kinds[(size_t)i], s->uni_kinds[(size_t)j]);
            }
    s->nunion = anova_unique_vars_flags(s->uni.data(), from, s->uni_kinds.data());
}

int anova_term_load(const anova_model *m, int32_t t, anova_terms *s)
{
    const int nv = anova_term_nv(m, t);
    s->ngroups = 1;
    s->ends[0] = nv;
    for (int j = 0; j < nv; ++j) {
        s->vars[(size_t)j] = anova_term_pos(m, t, j);
        s->ops[(size_t)j] = anova_term_op(m, t, j);
        s->kinds[(size_t)j] = anova_term_kind(m, t, j);
    }
    anova_term_spec_prepare(s);
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}

int anova_term_classify(const anova_model *m, int32_t t, const anova_terms *s)
{
    int32_t p[ANOVA_MAX_VARS];
    uint8_t k[ANOVA_MAX_VARS];
    const int nv = term_pairs(m, t, p, k);
    int32_t from = 0;
    for (int32_t g = 0; g < s->ngroups; ++g) {
        if (poll_break()) return -1;
        const int32_t to = s->ends[(size_t)g];
        if (to - from == nv) {
            bool same = true;
            for (int j = 0; j < nv && same; ++j)
                same = s->sorted[(size_t)(from + j)] == p[j] && s->sorted_kinds[(size_t)(from + j)] == k[j];
            if (same) return 1;
        }
        from = to;
    }
    // Containing: the term holds every variable of one of the groups and
    // at least one more, the extra ones all factors. Each group is tried
    // on its own: a term that holds a tested term must leave the joint
    // hypothesis even when it does not hold the others (a#b for a test of
    // a and c), and one with exactly the union's variables holds each of
    // them (a#b for a test of a and b); otherwise the hypothesis keeps
    // parts of that term's effect, and its value depends on which
    // generalized inverse the fit chose.
    const int u = anova_unique_vars_flags(p, nv, k);
    from = 0;
    for (int32_t g = 0; g < s->ngroups; ++g) {
        if (poll_break()) return -1;
        const int32_t to = s->ends[(size_t)g];
        bool marked[ANOVA_MAX_VARS] = {};
        int held = 0;
        bool all = true;
        for (int32_t i = from; i < to && all; ++i) {
            const int32_t gp = s->sorted[(size_t)i];
            const uint8_t gk = s->sorted_kinds[(size_t)i];
            if (i > from && gp == s->sorted[(size_t)i - 1] && gk == s->sorted_kinds[(size_t)i - 1]) continue;
            // A variable that the group holds as continuous is held by
            // the term as a factor too: the factor's columns span its
            // linear one (b|a contains the continuous a).
            bool found = false;
            for (int j = 0; j < u && !found; ++j)
                if (p[j] == gp && (k[j] == gk || (gk == 1 && k[j] == 0))) marked[j] = found = true;
            all = found;
            ++held;
        }
        from = to;
        if (!all || held >= u) continue;
        bool extra_factors = true;
        for (int j = 0; j < u && extra_factors; ++j)
            if (!marked[j] && k[j] == 1) extra_factors = false;
        if (extra_factors) return 2;
    }
    return 0;
}

namespace {

// The number of levels (up to 3) that variable position v, a factor of
// term c, takes among c's cells.
int factor_levels(const anova_model *m, int32_t c, int32_t v)
{
    const int nv = anova_term_nv(m, c);
    for (int j = 0; j < nv; ++j) {
        if (anova_term_pos(m, c, j) != v || anova_term_kind(m, c, j) != 0) continue;
        int32_t seen[2] = {0, 0};
        int n = 0;
        for (int32_t i = 0; i < anova_term_ncells(m, c) && n < 3; ++i) {
            const int32_t code = anova_cell_code(m, c, i, j);
            if ((n > 0 && code == seen[0]) || (n > 1 && code == seen[1])) continue;
            if (n < 2) seen[n] = code;
            ++n;
        }
        return n;
    }
    return 0;
}

}  // namespace

int32_t anova_term_absorber(const anova_model *m, int32_t t)
{
    int32_t tp[ANOVA_MAX_VARS], cp[ANOVA_MAX_VARS];
    uint8_t tk[ANOVA_MAX_VARS], ck[ANOVA_MAX_VARS];
    const int tn = term_pairs(m, t, tp, tk);
    // Whether the pairs p/k (n of them) hold variable v with kind kind.
    auto holds = [](const int32_t *p, const uint8_t *k, int n, int32_t v, uint8_t kind) {
        for (int j = 0; j < n; ++j)
            if (p[j] == v && k[j] == kind) return true;
        return false;
    };
    for (int32_t c = anova_term_next(m, -1); c >= 0; c = anova_term_next(m, c)) {
        if (c == t) continue;
        const int cn = term_pairs(m, c, cp, ck);
        bool all = true, raised = false;
        for (int j = 0; j < tn && all; ++j) {
            if (tk[j] == 0) {
                all = holds(cp, ck, cn, tp[j], 0);
            } else if (holds(cp, ck, cn, tp[j], 0)) {
                // A variable of two levels is its indicator up to the
                // constant: every coding of it spans the same columns.
                raised = raised || factor_levels(m, c, tp[j]) > 2;
            } else {
                all = holds(cp, ck, cn, tp[j], 1);
            }
        }
        for (int j = 0; j < cn && all; ++j)
            if (ck[j] == 1) all = holds(tp, tk, tn, cp[j], 1);
        if (all && raised) return c;
    }
    return -1;
}

int32_t anova_find_term(const anova_model *m, int n, const int32_t *pos, const uint8_t *kinds)
{
    int32_t p[ANOVA_MAX_VARS];
    uint8_t k[ANOVA_MAX_VARS];
    for (int32_t t = anova_term_next(m, -1); t >= 0; t = anova_term_next(m, t)) {
        if (anova_term_nv(m, t) != n) continue;
        term_pairs(m, t, p, k);
        bool same = true;
        for (int j = 0; j < n && same; ++j) same = p[j] == pos[j] && k[j] == kinds[j];
        if (same) return t;
    }
    return -1;
}

void anova_drop_zero_rows(const double *W, int64_t stride, int32_t *cols, int32_t *n, int32_t k)
{
    int32_t i = 0;
    while (i < *n) {
        const double *row = W + (int64_t)cols[i] * stride;
        bool zero = true;
        for (int32_t c = 0; c < k && zero; ++c) zero = row[c] == 0.0;
        if (zero) {
            for (int32_t r = i + 1; r < *n; ++r) cols[r - 1] = cols[r];
            --*n;
        } else {
            ++i;
        }
    }
}

int anova_term_test_matrices(const anova_model *m, const anova_terms *s, int32_t *out_n, int32_t *cols, double *work)
{
    return hyp_build("H", "L", m->matsize, work, cols, out_n, false,
                     [&](int32_t k, int32_t *qp, int32_t *cont, int32_t *hp) -> int {
        const int64_t ms = m->matsize;
        // 2. Tested and containing columns, terms in rank order.
        int32_t q = 0, h = 0;
        for (int32_t r = 0; r < m->nterms; ++r) {
            if (poll_break()) return 1;
            int32_t t = -1;
            for (int32_t u = anova_term_next(m, -1); u >= 0; u = anova_term_next(m, u))
                if (anova_term_rank(m, u) == r) {
                    t = u;
                    break;
                }
            if (t < 0) continue;
            const int c = anova_term_classify(m, t, s);
            if (c < 0) return interp.break_flag ? 1 : -c;
            if (c == 0) continue;
            const int32_t nc = anova_term_ncells(m, t);
            for (int32_t i = 0; i < nc; ++i) {
                const int32_t col = anova_cell_col(m, t, i) - 1;
                if (col < 0 || col >= k) continue;
                if (c == 1) {
                    if (q < ms) cols[q++] = col;
                } else if (h < ms) {
                    cont[(size_t)h++] = col;
                }
            }
        }
        *qp = q;
        *hp = h;
        return 0;
    });
}

int anova10_term_test_matrices(const anova10_model *m, const anova_terms *s, int32_t *out_n, int32_t *cols,
                               double *work)
{
    return anova10_term_test_matrices_as(m, s, "L", "H", out_n, cols, work);
}

int anova10_term_test_matrices_as(const anova10_model *m, const anova_terms *s, const char *basis,
                                  const char *result, int32_t *out_n, int32_t *cols, double *work)
{
    return hyp_build(basis, result, m->matsize, work, cols, out_n, true,
                     [&](int32_t k, int32_t *qp, int32_t *cont, int32_t *hp) -> int {
        // The coefficient lists of the tested and the containing terms.
        if (int rc = anova10_term_columns(m, s, qp, cols, hp, cont)) return rc;
        auto keep = [k](int32_t *list, int32_t *n) {
            int32_t w = 0;
            for (int32_t i = 0; i < *n; ++i)
                if (list[i] >= 0 && list[i] < k) list[w++] = list[i];
            *n = w;
        };
        keep(cols, qp);
        keep(cont, hp);
        return 0;
    });
}

int anova_ss_table(double mse, double *ss, double *F, int32_t *df) { return ss_table_named("L", mse, ss, F, df); }

int anova10_ss_table(double mse, double *ss, double *F, int32_t *df) { return ss_table_named("H", mse, ss, F, df); }

namespace {

bool lists_of(const anova_model *m, std::vector<std::vector<int32_t>> *out)
{
    return term_column_lists(m, anova_term_next, anova_term_ncells, anova_cell_col, 1, out);
}

bool lists_of(const anova10_model *m, std::vector<std::vector<int32_t>> *out)
{
    return term_column_lists(m, anova10_model_term_next, anova10_term_ncells, anova10_cell_col, m->constant ? 1 : 2,
                             out);
}

}  // namespace

int anova_seq_hyp(const anova_model *m, int32_t t)
{
    std::vector<std::vector<int32_t>> lists;
    if (!lists_of(m, &lists)) return -err_report(909);
    return seq_hyp_lists(lists, t >= 0 ? anova_term_index(m, t) : -1, "H", "L", m->matsize);
}

int anova10_seq_hyp(const anova10_model *m, int32_t t)
{
    std::vector<std::vector<int32_t>> lists;
    if (!lists_of(m, &lists)) return -err_report(909);
    return seq_hyp_lists(lists, t >= 0 ? anova10_term_index(m, t) : -1, "L", "H", m->matsize);
}

int anova_seq_ss(const anova_model *m, int32_t start, int32_t last, double mss, int64_t mdf, double cum_ss,
                 int64_t cum_df, double *ss, int64_t *df)
{
    std::vector<std::vector<int32_t>> lists;
    if (!lists_of(m, &lists)) return err_report(909);
    return seq_ss_walk(
        (int32_t)lists.size(), start >= 0 ? anova_term_index(m, start) : -1, anova_term_index(m, last), mss, mdf,
        cum_ss, cum_df, ss, df, [&](int32_t u) { return seq_hyp_lists(lists, u, "H", "L", m->matsize); },
        [](double *s, double *F, int32_t *d) { return anova_ss_table(0, s, F, d); });
}

int anova10_seq_ss(const anova10_model *m, int32_t start, int32_t last, double mss, int64_t mdf, double cum_ss,
                   int64_t cum_df, double *ss, int64_t *df)
{
    std::vector<std::vector<int32_t>> lists;
    if (!lists_of(m, &lists)) return err_report(909);
    return seq_ss_walk(
        (int32_t)lists.size(), start >= 0 ? anova10_term_index(m, start) : -1, anova10_term_index(m, last), mss, mdf,
        cum_ss, cum_df, ss, df, [&](int32_t u) { return seq_hyp_lists(lists, u, "L", "H", m->matsize); },
        [](double *s, double *F, int32_t *d) { return anova10_ss_table(0, s, F, d); });
}

namespace {

// The partial SS, F and df of the term at offset t of either model: its
// hypothesis from the model's term routines, then the SS table.
template <class M>
int partial_ss_with(const M *m, int32_t t, double mse, double *ss, double *F, int32_t *df,
                    anova_terms *(*make)(const M *), void (*release)(anova_terms *),
                    int (*load)(const M *, int32_t, anova_terms *),
                    int (*matrices)(const M *, const anova_terms *, int32_t *, int32_t *, double *),
                    int (*table)(double, double *, double *, int32_t *))
{
    *ss = MISSING;
    *F = MISSING;
    *df = 0;
    std::vector<int32_t> cols;
    std::vector<double> work;
    try {
        cols.assign((size_t)m->matsize, 0);
    } catch (...) {
        return err_report(909);
    }
    std::unique_ptr<anova_terms, void (*)(anova_terms *)> term_req(make(m), release);
    if (!term_req || !grab(&work, (size_t)m->matsize * (size_t)m->matsize)) return err_report(909);
    if (int rc = load(m, t, term_req.get())) return rc;
    int32_t q = 0;
    if (int rc = matrices(m, term_req.get(), &q, cols.data(), work.data())) return rc;
    std::vector<double>().swap(work);
    return table(mse, ss, F, df);
}

}  // namespace

int anova_term_partial_ss(const anova_model *m, int32_t t, double mse, double *ss, double *F, int32_t *df)
{
    return partial_ss_with(m, t, mse, ss, F, df, anova_terms_new2, anova_terms_free, anova_term_load,
                           anova_term_test_matrices, anova_ss_table);
}

int anova10_term_partial_ss(const anova10_model *m, int32_t t, double mse, double *ss, double *F, int32_t *df)
{
    return partial_ss_with(m, t, mse, ss, F, df, anova_terms_new, anova_terms_free, anova10_term_load,
                           anova10_term_test_matrices, anova10_ss_table);
}
