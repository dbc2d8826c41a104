// The probability built-ins mvnormal(), mvnormalqp(), mvnormalcv() and
// mvnormalcvqp(): row by row, lower-orthant or rectangle probabilities of
// standard multivariate normal vectors, or rectangle probabilities of a
// normal vector with given means and covariances. Bad numbers (missing
// limits, correlations out of range, matrices that are not positive
// definite, negative variances) give missing results, not errors.
#include <cmath>
#include <memory>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/mvnormal/kbi_mvn_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = MATH_MISSING;

enum eval_kind { UPPER, BOX, CV };

struct eval_job {
    int kind = UPPER;
    int d = 0;
    int64_t N = 0;
    mvn_input L, U, R;             // limits and packed correlations (CV: standardised)
    std::vector<double> Rone;      // unpacked one-row correlation matrix
    std::vector<int32_t> flag;     // 1: the row's result is missing
    const mvn_grid *grid = nullptr;
    double *out = nullptr;
};

double clean(double p, bool upper)
{
    if (mvn_is_missing(p) || !std::isfinite(p)) return MISS;
    if (upper && p < 0) return MISS;
    return p;
}

void eval_rows(int64_t lo, int64_t hi, bool poll, void *data)
{
    eval_job &j = *static_cast<eval_job *>(data);
    const int d = j.d;
    int32_t counter = 0;
    double l[MVN_MAXD], u[MVN_MAXD], Rr[MVN_MAXD * MVN_MAXD];
    for (int64_t r = lo; r < hi; ++r) {
        // A row can take seconds (many dimensions on a fine grid): the
        // polling thread also takes a Break of the console at every row, and
        // every thread stops at its next row after one.
        if (poll) {
            win_poll_counter(&counter, winpoll.pollrate[1]);
            if (win_break_now()) return;
        } else if (interp.break_flag) {
            return;
        }
        // Rows with a missing limit, or (by row) a correlation row that
        // fails the entry tests, are missing.
        bool bad = j.flag[static_cast<size_t>(r)] != 0;
        if (!bad && j.kind != CV) {
            if (!j.U.one) bad = mvn_row_missing(j.U, r);
            if (!bad && j.kind == BOX && !j.L.one) bad = mvn_row_missing(j.L, r);
            if (!bad && !j.R.one) bad = !mvn_corr_row_ok(j.R.row(r), d);
        }
        if (bad) {
            j.out[r] = MISS;
            continue;
        }
        const double *R = j.Rone.data();
        if (!j.R.one) {
            mvn_unpack_corr(j.R.row(r), d, Rr);
            if (mvn_not_posdef(Rr, d)) {
                j.out[r] = MISS;
                continue;
            }
            R = Rr;
        }
        const double *ur = j.U.row(r);
        for (int k = 0; k < d; ++k) u[k] = ur[k];
        if (j.kind == UPPER) {
            j.out[r] = clean(mvn_upper_prob(d, u, R, MVN_BIG, j.grid), true);
        } else {
            const double *lr = j.L.row(r);
            for (int k = 0; k < d; ++k) l[k] = lr[k];
            j.out[r] = clean(mvn_box_prob(d, l, u, R, MVN_BIG, j.grid), false);
        }
    }
}

// Flags rows with a missing limit; a one-row input sets every flag.
// The per-row test of the lower-orthant and rectangle forms is made in
// the row loop.
void flag_missing(eval_job &j, const mvn_input &in, bool by_row)
{
    if (!in.one && !by_row) return;
    for (int64_t r = 0; r < in.rows; ++r)
        if (mvn_row_missing(in, r)) {
            if (in.one) std::fill(j.flag.begin(), j.flag.end(), 1);
            else j.flag[static_cast<size_t>(r)] = 1;
        }
}

// The evaluators: the limits (and means) and correlations or covariances
// screened and copied, the grid built, the rows evaluated.
void run_eval(eval_job &j, KavuValue *const *args, double G)
{
    const int d = j.d;
    try {
        j.flag.assign(static_cast<size_t>(j.N), G < MISS ? 0 : 1);
    } catch (...) {
        return kbi_fail(3900);
    }
    mvn_input M;
    int a = 0;
    if (j.kind != UPPER && !mvn_read(args[a++], &j.L)) return;
    if (!mvn_read(args[a++], &j.U)) return;
    if (j.kind == CV && !mvn_read(args[a++], &M)) return;
    // Covariance rows become correlations in a copy of their own.
    if (!mvn_read(args[a++], &j.R, j.kind == CV)) return;
    const bool cv = j.kind == CV;
    if (j.kind != UPPER) flag_missing(j, j.L, cv);
    flag_missing(j, j.U, cv);
    if (cv) flag_missing(j, M, true);
    const int e = d * (d + 1) / 2;
    try {
        j.Rone.assign(static_cast<size_t>(d) * d, 0);
    } catch (...) {
        return kbi_fail(3900);
    }
    // A shared matrix that fails its tests spoils every row; one that passes
    // is unpacked whatever the flags of single rows say, since the other
    // rows read it.
    bool shared_bad = false;
    if (j.kind != CV) {
        shared_bad = j.R.one && !mvn_corr_row_ok(j.R.row(0), d);
        if (shared_bad) std::fill(j.flag.begin(), j.flag.end(), 1);
        if (j.R.one && !shared_bad) {
            mvn_unpack_corr(j.R.row(0), d, j.Rone.data());
            if (mvn_not_posdef(j.Rone.data(), d)) std::fill(j.flag.begin(), j.flag.end(), 1);
        }
    } else {
        // Covariances: each row becomes its correlations in place, and the
        // limits of its observations are standardised with its variances.
        std::vector<double> sd(static_cast<size_t>(j.R.rows) * d);
        for (int64_t r = 0; r < j.R.rows; ++r) {
            double *v = j.R.x.data() + r * e;
            bool bad = false;
            for (int k = 0; k < e && !bad; ++k) bad = mvn_is_missing(v[k]);
            for (int k = 0; k < d && !bad; ++k) {
                const double vk = v[mvn_vech(d, k, k)];
                bad = !(vk > 0);
                if (!bad) sd[static_cast<size_t>(r * d + k)] = std::sqrt(vk);
            }
            if (bad) {
                if (j.R.one) {
                    shared_bad = true;
                    std::fill(j.flag.begin(), j.flag.end(), 1);
                } else {
                    j.flag[static_cast<size_t>(r)] = 1;
                }
                continue;
            }
            for (int k = 0; k < d; ++k)
                for (int t = k; t < d; ++t) {
                    const int p = mvn_vech(d, t, k);
                    v[p] = t == k ? 1 : v[p] / (sd[static_cast<size_t>(r * d + k)] * sd[static_cast<size_t>(r * d + t)]);
                }
        }
        if (j.R.one && !shared_bad) {
            mvn_unpack_corr(j.R.x.data(), d, j.Rone.data());
            if (mvn_not_posdef(j.Rone.data(), d)) std::fill(j.flag.begin(), j.flag.end(), 1);
        }
        // Standardised limits, one row per observation.
        mvn_input l2, u2;
        try {
            l2.x.resize(static_cast<size_t>(j.N * d));
            u2.x.resize(static_cast<size_t>(j.N * d));
        } catch (...) {
            return kbi_fail(3900);
        }
        l2.rows = u2.rows = j.N;
        l2.cols = u2.cols = d;
        l2.p = l2.x.data();
        u2.p = u2.x.data();
        for (int64_t r = 0; r < j.N; ++r) {
            if (j.flag[static_cast<size_t>(r)]) continue;
            const double *lr = j.L.row(r), *ur = j.U.row(r), *mr = M.row(r);
            const double *s = sd.data() + (j.R.one ? 0 : r) * d;
            for (int k = 0; k < d; ++k) {
                l2.x[static_cast<size_t>(r * d + k)] = (lr[k] - mr[k]) / s[k];
                u2.x[static_cast<size_t>(r * d + k)] = (ur[k] - mr[k]) / s[k];
            }
        }
        j.L = std::move(l2);
        j.U = std::move(u2);
    }
    bool all = true;
    for (int32_t f : j.flag) all = all && f;
    if (all) {
        for (int64_t r = 0; r < j.N; ++r) j.out[r] = MISS;
        return;
    }
    std::unique_ptr<mvn_grid> grid(mvn_grid_new(static_cast<int32_t>(G)));
    if (!grid) return;
    j.grid = grid.get();
    mvn_run_rows(j.N, par_thresholds.MIN_COUNT, eval_rows, &j);
}

// The common entry of the four built-ins: n arguments, the last one q when
// qp is true; the evaluator by kind.
void mvn_builtin(int32_t n, int kind, bool qp)
{
    const int nmat = qp ? n - 1 : n;
    double G = MISS;
    if (qp) {
        KavuValue *q = kv_arg(n, n);
        if (int rc = kbi_need_value(q)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(q)) return kbi_fail(rc);
        // A q that is not real has no number to read.
        if (int rc = kbi_need_real(q)) return kbi_fail(rc);
        if (int rc = kbi_prepare(q)) return kbi_fail(rc);
        const double v = kbi_scalar_value(q);
        if (!mvn_is_missing(v)) {
            G = std::floor(v);
            if (G < 3 || G > 5000) return kbi_fail(3300);
        }
    }
    KavuValue *args[5];
    for (int i = 0; i < nmat; ++i) {
        args[i] = kv_arg(n, i + 1);
        if (int rc = kbi_need_value(args[i])) return kbi_fail(rc);
        if (int rc = kbi_need_real(args[i])) return kbi_fail(rc);
    }
    const int64_t d = args[0]->cols;
    if (d > MVN_MAXD) return kbi_fail(3300);
    const int64_t e = d * (d + 1) / 2;
    for (int i = 0; i < nmat - 1; ++i)
        if (args[i]->cols != d) return kbi_fail(3200);
    if (args[nmat - 1]->cols != e) return kbi_fail(3200);
    int64_t N = 0;
    if (int rc = mvn_rows(args, nmat, &N)) return kbi_fail(rc);
    if (args[0]->rows == 0) N = 0;
    if (!qp) G = d > 3 ? 128 : 10;
    KavuValue *res = kv_new_matrix(KV_REAL, static_cast<uint64_t>(N), 1);
    if (!res) return;
    double *out = kv_real(res);
    if (N > 0 && d == 0) {
        // No variable: nothing to compute for any observation.
        for (int64_t r = 0; r < N; ++r) out[r] = MISS;
    } else if (N > 0) {
        eval_job j;
        j.kind = kind;
        j.d = static_cast<int>(d);
        j.N = N;
        j.out = out;
        run_eval(j, args, G);
        if (kv_vm.error_word) {
            kv_free_value(res);
            return;
        }
    }
    kv_builtin_return(n, res);
}

void kbi_mvnormal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormal()";
    if (n != 2 && n != 3) return kbi_fail(3001);
    mvn_builtin(n, n == 2 ? UPPER : BOX, false);
}

void kbi_mvnormalqp(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalqp()";
    if (n != 3 && n != 4) return kbi_fail(3001);
    mvn_builtin(n, n == 3 ? UPPER : BOX, true);
}

void kbi_mvnormalcv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalcv()";
    if (n != 4) return kbi_fail(3001);
    mvn_builtin(n, CV, false);
}

void kbi_mvnormalcvqp(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalcvqp()";
    if (n != 5) return kbi_fail(3001);
    mvn_builtin(n, CV, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_mvnormal[] = {
    {"mvnormal", kbi_mvnormal},
    {"mvnormalqp", kbi_mvnormalqp},
    {"mvnormalcv", kbi_mvnormalcv},
    {"mvnormalcvqp", kbi_mvnormalcvqp},
    {nullptr, nullptr},
};
