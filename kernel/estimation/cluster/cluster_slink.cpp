// Single linkage without a pairwise matrix: the observations of the sample
// are added one at a time and after each addition the pointer
// representation (for every row the row pi of the cluster it joins and the
// height lambda at which it joins) describes the single-linkage hierarchy
// of the rows added so far. The dissimilarities from the newest row to the
// earlier ones are computed here, on a dissimilarity scale (similarities
// turned round, the roots of L(#) and L2 postponed); the finishing takes
// the roots, builds the dendrogram order and returns the similarities to
// their own scale. The loop works on a copy of the sample's values and on
// three vectors of n entries, so memory is linear in the number of
// observations; no pairwise matrix is kept.
#include <cmath>
#include <new>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/estimation/cluster/cluster_hier.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/cluster_slink_order.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The Gower variable summary: per variable, binary when every sample value
// is 0, 1 or ".", and the maximum and minimum (1 and 0 for a binary one).
struct slink_gower {
    uint8_t *binary = nullptr;
    double *hi = nullptr;
    double *lo = nullptr;
    void release()
    {
        mem_free(binary);
        mem_free(hi);
        mem_free(lo);
        binary = nullptr;
        hi = lo = nullptr;
    }
};

struct slink_run {
    int32_t code;
    double arg;
    int64_t n = 0;
    int32_t idvar = 0, ordvar = 0, hgtvar = 0, pivar = 0, lamvar = 0;
    int32_t dist = 0, counter = 0, rowmap = 0;
    slink_gower gower;
    dsa_store *s = nullptr;
    int p = 0;
    std::vector<double> X;    // row r's values at X[(r - 1) * p ..]
    std::vector<double> Xc;   // for L2 and L2squared, variable k's at Xc[k * n ..]
    std::vector<int32_t> pi;  // entries 1 .. n
    std::vector<double> lam, M;
    int64_t obs(int64_t r) const { return dsa_get_long(s, rowmap, static_cast<uint64_t>(r)); }
};

inline bool slink_stop(int which)
{
    return interp_poll_break(winpoll.pollrate[which]) != 0;
}

// The Gower variable summary over the copied sample; 909 after its
// message when a block is not granted.
int slink_gower_build(slink_run &R)
{
    const size_t p = static_cast<size_t>(R.p);
    R.gower.binary = static_cast<uint8_t *>(mem_alloc(p ? p : 1));
    if (R.gower.binary) R.gower.hi = static_cast<double *>(mem_alloc(p ? p * sizeof(double) : 1));
    if (R.gower.hi) R.gower.lo = static_cast<double *>(mem_alloc(p ? p * sizeof(double) : 1));
    if (!R.gower.lo) {
        R.gower.release();
        return err_report(909);
    }
    for (size_t k = 0; k < p; ++k) {
        R.gower.binary[k] = 1;
        for (int64_t r = 1; r <= R.n; ++r) {
            const double x = R.X[static_cast<size_t>(r - 1) * p + k];
            if (x != 0.0 && x != 1.0 && x < CL_MISSING) {
                R.gower.binary[k] = 0;
                break;
            }
        }
    }
    for (size_t k = 0; k < p; ++k) {
        R.gower.hi[k] = 1.0;
        R.gower.lo[k] = 0.0;
        if (R.gower.binary[k]) continue;
        R.gower.hi[k] = -CL_MISSING;
        R.gower.lo[k] = CL_MISSING;
        for (int64_t r = 1; r <= R.n; ++r) {
            const double x = R.X[static_cast<size_t>(r - 1) * p + k];
            if (x > R.gower.hi[k]) R.gower.hi[k] = x;
            if (x < R.gower.lo[k]) R.gower.lo[k] = x;
        }
    }
    return 0;
}

// The dissimilarity of a binary measure from the counts of a pair: a
// present in both, b in the new row only, c in the earlier row only, d in
// neither, over p variables.
double slink_binary(int32_t code, int64_t a, int64_t b, int64_t c, int64_t d, int64_t p)
{
    const double A = double(a), B = double(b), C = double(c), D = double(d), P = double(p);
    const int64_t ni = a + b, nj = a + c;
    switch (code) {
    case MEASURE_KULCZYNSKI:
        if (ni + nj == 0) return 0.0;
        if (a == 0) return 2.0;
        return 2.0 - (A / double(nj) + A / double(ni));
    case MEASURE_ANDERBERG:
        if (a + d == p) return 0.0;
        if (ni != 0 && ni != p && nj != 0 && nj != p)
            return 4.0 - (A / double(nj) + A / double(ni) + D / double(p - nj) + D / double(p - ni));
        return 4.0;
    case MEASURE_HAMANN:
    case MEASURE_MATCHING: return 1.0 - (A + D) / P;
    case MEASURE_JACCARD: return d == p ? 0.0 : 1.0 - A / (P - D);
    case MEASURE_RUSSELL: return 1.0 - A / P;
    case MEASURE_DICE: return (b + c) + 2 * a == 0 ? 0.0 : 1.0 - 2.0 * A / ((B + C) + 2.0 * A);
    case MEASURE_ANTIDICE: return a + 2 * (b + c) == 0 ? 0.0 : 1.0 - A / (A + 2.0 * (B + C));
    case MEASURE_ROGERS: return 1.0 - (A + D) / ((B + C) + (B + C) + (A + D));
    case MEASURE_SNEATH: return 1.0 - 2.0 * (A + D) / ((B + C) + 2.0 * (A + D));
    case MEASURE_OCHIAI:
        if (ni + nj == 0) return 0.0;
        if (a == 0) return 1.0;
        return 1.0 - A / std::sqrt(double(nj) * double(ni));
    default: break;
    }
    const double da = D * A, cb = C * B;
    switch (code) {
    case MEASURE_YULE:
        if (b + c == 0) return 0.0;
        if (a + d == 0) return 2.0;
        if (da - cb == 0.0) return 1.0;
        return 1.0 - (da - cb) / (da + cb);
    case MEASURE_GOWER2:
        if (b + c == 0) return 0.0;
        if (da == 0.0) return 1.0;
        return 1.0 - da / std::sqrt((A + C) * (A + B) * (D + C) * (D + B));
    default:  // Pearson
        if (b + c == 0) return 0.0;
        if (a + d == 0) return 2.0;
        if (da - cb == 0.0) return 1.0;
        return 1.0 - (da - cb) / std::sqrt((A + C) * (B + A) * (D + C) * (B + D));
    }
}

// The dissimilarity between the new row (values xi) and an earlier row
// (values xj) over the p variables in varlist order.
double slink_pair(const slink_run &R, const double *xi, const double *xj)
{
    const int p = R.p;
    const int32_t code = R.code;
    double m = 0.0;
    switch (code) {
    case MEASURE_L2:
    case MEASURE_L2SQUARED:
        for (int k = 0; k < p; ++k) m += cl_square(xi[k] - xj[k]);
        return m;
    case MEASURE_L1:
        for (int k = 0; k < p; ++k) m += std::fabs(xi[k] - xj[k]);
        return m;
    case MEASURE_MINKOWSKI:
    case MEASURE_LPOWER:
        for (int k = 0; k < p; ++k) m += bif_pow(std::fabs(xi[k] - xj[k]), R.arg);
        return m;
    case MEASURE_LINFINITY:
        for (int k = 0; k < p; ++k)
            if (m < std::fabs(xi[k] - xj[k])) m = std::fabs(xi[k] - xj[k]);
        return m;
    case MEASURE_CANBERRA:
        for (int k = 0; k < p; ++k)
            if (xi[k] != xj[k]) m += std::fabs(xi[k] - xj[k]) / (std::fabs(xi[k]) + std::fabs(xj[k]));
        return m;
    case MEASURE_CORRELATION:
    case MEASURE_ANGULAR: {
        double si = 0, qi = 0, sj = 0, qj = 0, cr = 0;
        for (int k = 0; k < p; ++k) {
            const double x = xi[k], y = xj[k];
            si += x;
            qi += bif_pow(x, 2);
            sj += y;
            qj += bif_pow(y, 2);
            cr += code == MEASURE_CORRELATION ? x * y : y * x;
        }
        if (code == MEASURE_ANGULAR) {
            if (qj == 0.0 && qi == 0.0) return 0.0;
            if (cr == 0.0) return 1.0;
            const double prod = qi * qj;
            return 1.0 - cr / (prod >= 0 ? std::sqrt(prod) : CL_MISSING);
        }
        const double P = double(p);
        const double vj = qj - (sj * sj) / P, vi = qi - (si * si) / P;
        if (vj == 0.0 && vi == 0.0) return 0.0;
        const double cc = cr - (sj * si) / P;
        if (cc == 0.0) return 1.0;
        const double prod = vi * vj;
        return 1.0 - cc / (prod >= 0 ? std::sqrt(prod) : CL_MISSING);
    }
    case MEASURE_GOWER: {
        double sum_b = 0, sum_c = 0;
        int64_t nb = 0, nc = 0;
        for (int k = 0; k < p; ++k) {
            const double x = xi[k], y = xj[k];
            if (R.gower.binary[k]) {
                ++nb;
                if (x != 0.0) {
                    if (y == 0.0) sum_b += 1.0;
                } else if (y == 1.0) {
                    sum_b += 1.0;
                }
            } else {
                ++nc;
                if (R.gower.hi[k] != R.gower.lo[k]) sum_c += std::fabs(x - y) / (R.gower.hi[k] - R.gower.lo[k]);
            }
        }
        return (sum_b + sum_c) / double(nb + nc);
    }
    default: {  // the binary similarities, turned round
        int64_t a = 0, b = 0, c = 0, d = 0;
        for (int k = 0; k < p; ++k) {
            const bool x = xi[k] != 0.0, y = xj[k] != 0.0;
            if (x && y) ++a;
            else if (x) ++b;
            else if (y) ++c;
            else ++d;
        }
        return slink_binary(code, a, b, c, d, p);
    }
    }
}

// The five options in their order of checking; 198 after the message of
// the first one missing.
int slink_options(char names[5][129])
{
    static const struct {
        const char *word;
        int min;
        const char *message;
    } opts[5] = {
        {"idvar", 5, "idvar() option required\n"},   {"ordvar", 6, "ordvar() option required\n"},
        {"hgtvar", 6, "hgtvar() option required\n"}, {"pivar", 5, "pivar() option required\n"},
        {"lamvar", 6, "lamvar() option required\n"},
    };
    for (int k = 0; k < 5; ++k) {
        const char *got = opt_string_arg(&interp.parse, &syntax_global, opts[k].word, opts[k].min, names[k], 129, 1);
        if (!got || !*got) {
            err_print(opts[k].message);
            return 198;
        }
    }
    return opt_report_leftover(&interp.parse, &syntax_global);
}

// The sample's values read once by storage type (missing codes as "."),
// and the pointer representation of row 1 alone.
int slink_copy(slink_run &R)
{
    const syntax_ctx &sc = syntax_global;
    R.p = sc.var_count;
    const size_t n = static_cast<size_t>(R.n), p = static_cast<size_t>(R.p);
    try {
        R.X.resize(n * p);
        if (R.code == MEASURE_L2 || R.code == MEASURE_L2SQUARED) R.Xc.resize(n * p);
        R.pi.assign(n + 1, 0);
        R.lam.assign(n + 1, CL_MISSING);
        R.M.assign(n + 1, CL_MISSING);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    for (int64_t r = 1; r <= R.n; ++r) {
        if (slink_stop(0)) return interp.break_flag;
        const int64_t o = R.obs(r);
        double *x = &R.X[static_cast<size_t>(r - 1) * p];
        for (size_t k = 0; k < p; ++k) x[k] = cl_value(sc.varlist[k], o);
        if (!R.Xc.empty())
            for (size_t k = 0; k < p; ++k) R.Xc[k * n + static_cast<size_t>(r - 1)] = x[k];
        R.pi[static_cast<size_t>(r)] = static_cast<int32_t>(r);
    }
    return 0;
}

int slink_setup(slink_run &R)
{
    char names[5][129];
    if (int rc = slink_options(names)) return rc;
    const storage_type types[5] = {ST_LONG, ST_LONG, ST_DOUBLE, ST_LONG, ST_DOUBLE};
    int32_t *vars[5] = {&R.idvar, &R.ordvar, &R.hgtvar, &R.pivar, &R.lamvar};
    for (int k = 0; k < 5; ++k) {
        if (int rc = varname_check_new(names[k], types[k])) return rc;
        *vars[k] = static_cast<int32_t>(dsa_sys.cur->K);
    }
    R.dist = varname_error_pending(ST_DOUBLE, true);
    R.counter = varname_error_pending(ST_LONG, false);
    R.rowmap = varname_error_pending(ST_LONG, false);
    if (R.rowmap < 0) return -R.rowmap;
    R.s = dsa_sys.cur;

    syntax_ctx *sc = &syntax_global;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    for (int64_t o = 1; o <= N; ++o) {
        if (slink_stop(0)) return interp.break_flag;
        cl_store(R.lamvar, o, CL_MISSING);
        cl_store(R.dist, o, CL_MISSING);
        if (o >= sc->first && o <= sc->last && (!sc->has_if || expr_eval_obs(sc, sc->if_expr, o) != 0.0)) {
            ++R.n;
            cl_store(R.idvar, o, double(R.n));
            cl_store(R.pivar, o, double(R.n));
            dsa_put_long(R.s, R.rowmap, static_cast<uint64_t>(R.n), static_cast<int32_t>(o));
        } else {
            cl_store(R.idvar, o, CL_MISSING);
            cl_store(R.pivar, o, CL_MISSING);
        }
    }
    // An empty sample has no hierarchy (and the order would address
    // observation 0).
    if (R.n == 0) {
        err_report(2000);
        return 2000;
    }
    if (int rc = slink_copy(R)) return rc;
    if (R.code == MEASURE_GOWER) return slink_gower_build(R);
    return 0;
}

// Adds rows 2 .. n to the pointer representation, then leaves pi and
// lambda in the cells of the rows.
int slink_loop(slink_run &R)
{
    int32_t *pi = R.pi.data();
    double *lam = R.lam.data(), *M = R.M.data();
    const size_t p = static_cast<size_t>(R.p);
    for (int64_t i = 2; i <= R.n; ++i) {
        if (slink_stop(0)) return interp.break_flag;
        if (R.code < 1 || R.code > MEASURE_GOWER) return 9391;
        const double *xi = &R.X[static_cast<size_t>(i - 1) * p];
        if (R.code == MEASURE_L2 || R.code == MEASURE_L2SQUARED) {
            // The commonest measure one variable at a time over the
            // earlier rows (the same sums in the same order as
            // slink_pair). A sum that reaches "." has a term that the
            // power operator caps, so such a row is summed again with
            // the capped terms.
            for (int64_t j = 1; j < i; ++j) M[j] = 0.0;
            for (size_t k = 0; k < p; ++k) {
                const double xk = xi[k];
                const double *col = &R.Xc[k * static_cast<size_t>(R.n)];
                for (int64_t j = 1; j < i; ++j) {
                    const double t = xk - col[j - 1];
                    M[j] += t * t;
                }
            }
            for (int64_t j = 1; j < i; ++j)
                if (!(M[j] < CL_MISSING)) M[j] = slink_pair(R, xi, &R.X[static_cast<size_t>(j - 1) * p]);
        } else {
            for (int64_t j = 1; j < i; ++j) M[j] = slink_pair(R, xi, &R.X[static_cast<size_t>(j - 1) * p]);
        }
        win_poll_n(winpoll.pollrate[1], static_cast<int32_t>(i - 1));
        if (interp.break_flag) return interp.break_flag;
        const int32_t inew = static_cast<int32_t>(i);
        for (int64_t j = 1; j < i; ++j) {
            const double lj = lam[j], mj = M[j];
            double &mp = M[pi[j]];
            if (lj >= mj) {
                if (!(mp < lj)) mp = lj;
                lam[j] = mj;
                pi[j] = inew;
            } else if (lj < mj) {
                if (!(mp < mj)) mp = mj;
            }
        }
        for (int64_t j = 1; j < i; ++j)
            if (lam[j] >= lam[pi[j]]) pi[j] = inew;
        win_poll_n(winpoll.pollrate[1], static_cast<int32_t>(2 * (i - 1)));
        if (interp.break_flag) return interp.break_flag;
    }
    for (int64_t r = 1; r <= R.n; ++r) {
        if (slink_stop(1)) return interp.break_flag;
        const int64_t o = R.obs(r);
        dsa_put_long(R.s, R.pivar, static_cast<uint64_t>(o), pi[r]);
        cl_store(R.lamvar, o, lam[r]);
    }
    return 0;
}

// Applies f to every finite cell (below ".") of var over rows 1 .. n - 1;
// a cell at or above "." stays ".".
template <typename F>
int slink_rescale(const slink_run &R, int32_t var, F &&f)
{
    for (int64_t k = 1; k < R.n; ++k) {
        if (slink_stop(1)) return interp.break_flag;
        const int64_t o = R.obs(k);
        const double h = cl_value(var, o);
        if (h < CL_MISSING) cl_store(var, o, f(h));
    }
    return 0;
}

int slink_finish(slink_run &R)
{
    if (R.code == MEASURE_GOWER) R.gower.release();
    if (R.code == MEASURE_L2) {
        if (int rc = slink_rescale(R, R.lamvar, [](double h) { return h < 0 ? CL_MISSING : std::sqrt(h); }))
            return rc;
    } else if (R.code == MEASURE_MINKOWSKI) {
        const double r = 1.0 / R.arg;
        if (int rc = slink_rescale(R, R.lamvar, [r](double h) { return bif_pow(h, r); })) return rc;
    }
    if (int rc = cluster_slink_order(R.rowmap, R.n, R.pivar, R.lamvar, R.ordvar, R.hgtvar, R.dist, R.counter))
        return rc;
    if (R.code <= MEASURE_ANGULAR) {
        const int32_t code = R.code;
        auto sim = [code](double h) {
            if (code == MEASURE_KULCZYNSKI) return 1.0 - h / 2.0;
            if (code == MEASURE_ANDERBERG) return 1.0 - h / 4.0;
            if (code == MEASURE_HAMANN) return 1.0 - 2.0 * h;
            return 1.0 - h;
        };
        if (int rc = slink_rescale(R, R.lamvar, sim)) return rc;
        if (int rc = slink_rescale(R, R.hgtvar, sim)) return rc;
    }
    interp.committed_vars = R.lamvar;
    data_changed_advance();
    return interp.break_flag;
}

}  // namespace

int cluster_slink(int32_t code, double arg)
{
    if (int rc = limit_note_2billion("cluster singlelinkage")) return rc;
    slink_run R{code, arg};
    int rc = slink_setup(R);
    if (!rc) rc = slink_loop(R);
    if (!rc) rc = slink_finish(R);
    R.gower.release();
    return rc;
}
