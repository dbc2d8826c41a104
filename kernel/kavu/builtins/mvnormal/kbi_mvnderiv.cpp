// The gradient built-ins mvnormalderiv(), mvnormalcvderiv(),
// mvnormalderivqp(), mvnormalcvderivqp() and mvnormalderivesqp2(): for
// every observation row the analytic derivatives of a lower-orthant or
// rectangle probability of a standard multivariate normal vector, or of a
// rectangle probability of N(M, V), written into the output arguments.
// Rows that cannot be computed get "." in every output element.
#include <cmath>
#include <memory>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg_work.h"
#include "kernel/kavu/builtins/mvnormal/kbi_mvn_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = MATH_MISSING;

enum deriv_kind { UPPER, BOX, CV };

struct deriv_job {
    int kind = UPPER;
    int n = 0, e = 0;
    int64_t g = 0;
    mvn_input in[4];               // limits (and means), then R or V last
    int nin = 0;
    std::vector<double> Rone;      // the one-row correlation matrix
    std::vector<int32_t> flag;
    const mvn_grid *grid1 = nullptr, *grid2 = nullptr;
    double *out[4] = {};           // output blocks, in argument order
    int ncols[4] = {};
};

bool row_missing(const mvn_input &in, int64_t r)
{
    const double *x = in.row(r);
    for (int64_t k = 0; k < in.cols; ++k)
        if (mvn_is_missing(x[k])) return true;
    return false;
}

void deriv_rows(int64_t lo, int64_t hi, bool poll, void *data)
{
    deriv_job &j = *static_cast<deriv_job *>(data);
    const int n = j.n, nout = j.nin;
    int32_t counter = 0;
    double Rr[MVN_MAXD * MVN_MAXD];
    const mvn_input &RV = j.in[j.nin - 1];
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
        double *o[4];
        for (int k = 0; k < nout; ++k) o[k] = j.out[k] + r * j.ncols[k];
        bool skip = false;
        if (j.kind == CV) {
            for (int k = 0; k < j.nin && !skip; ++k)
                if (!j.in[k].one) skip = row_missing(j.in[k], r);
        } else {
            skip = j.flag[static_cast<size_t>(r)] != 0;
        }
        const double *R = j.Rone.data();
        if (!skip && j.kind != CV && !RV.one) {
            mvn_unpack_corr(RV.row(r), n, Rr);
            skip = mvn_not_posdef(Rr, n) != 0;
            R = Rr;
        }
        if (skip) {
            for (int k = 0; k < nout; ++k)
                for (int c = 0; c < j.ncols[k]; ++c) o[k][c] = MISS;
            continue;
        }
        if (j.kind == UPPER) {
            mvn_upper_grad(n, j.in[0].row(r), R, j.grid1, j.grid2, MVN_BIG, o[0], o[1]);
        } else if (j.kind == BOX) {
            mvn_box_grad(n, j.in[0].row(r), j.in[1].row(r), R, j.grid1, j.grid2, MVN_BIG, o[0], o[1], o[2]);
        } else {
            mvn_cv_grad(n, j.in[0].row(r), j.in[1].row(r), j.in[2].row(r), RV.row(r), j.grid1, j.grid2, MVN_BIG,
                        o[0], o[1], o[2], o[3]);
        }
        // Values that are not finite are stored as missing.
        for (int k = 0; k < nout; ++k)
            for (int c = 0; c < j.ncols[k]; ++c)
                if (!std::isfinite(o[k][c])) o[k][c] = MISS;
    }
}

// The derivative engines: nin inputs (limits, means, then R or V) and as
// many outputs, the two grid sizes.
void mvn_deriv_engine(int kind, KavuValue **inp, KavuValue **outp, int nin, double qp1, double qp2)
{
    for (int i = 0; i < nin; ++i) {
        if (int rc = kbi_need_value(inp[i])) return kbi_fail(rc);
        if (int rc = kbi_need_real(inp[i])) return kbi_fail(rc);
    }
    const int64_t n = inp[0]->cols;
    if (n > MVN_MAXD) return kbi_fail(3300);
    const int64_t e = n * (n + 1) / 2;
    for (int i = 0; i < nin - 1; ++i)
        if (inp[i]->cols != n) return kbi_fail(3200);
    if (inp[nin - 1]->cols != e) return kbi_fail(3200);
    int64_t g = 0;
    if (int rc = mvn_rows(inp, nin, &g)) return kbi_fail(rc);
    // The outputs are replaced whole: a function record has no block to
    // replace.
    for (int i = 0; i < nin; ++i)
        if (int rc = kbi_need_value(outp[i])) return kbi_fail(rc);
    // An output is replaced before the inputs are read: one that is also an
    // input, or a second output, would leave missing values or the wrong
    // derivatives with no error.
    for (int i = 0; i < nin; ++i)
        for (int k = 0; k < nin; ++k)
            if (outp[i] == inp[k] || (k > i && outp[i] == outp[k])) return kbi_fail(3002);
    deriv_job j;
    j.kind = kind;
    j.n = static_cast<int>(n);
    j.e = static_cast<int>(e);
    j.g = g;
    j.nin = nin;
    for (int i = 0; i < nin; ++i) {
        j.ncols[i] = static_cast<int>(i == nin - 1 ? e : n);
        if (kbi_make_output(outp[i], g, j.ncols[i])) return;
        j.out[i] = kv_real(outp[i]);
    }
    if (n == 0 || g == 0) return;
    for (int i = 0; i < nin; ++i)
        if (!mvn_read(inp[i], &j.in[i])) return;
    try {
        j.flag.assign(static_cast<size_t>(g), 0);
        j.Rone.assign(static_cast<size_t>(n * n), 0);
    } catch (...) {
        return kbi_fail(3900);
    }
    bool unusable = false;
    const mvn_input &RV = j.in[nin - 1];
    if (kind != CV) {
        for (int64_t r = 0; r < RV.rows; ++r)
            if (!mvn_corr_row_ok(RV.row(r), j.n)) {
                if (RV.one) unusable = true;
                else j.flag[static_cast<size_t>(r)] = 1;
            }
        if (RV.one && !unusable) {
            mvn_unpack_corr(RV.row(0), j.n, j.Rone.data());
            unusable = mvn_not_posdef(j.Rone.data(), j.n) != 0;
        }
        for (int i = 0; i < nin - 1; ++i)
            for (int64_t r = 0; r < j.in[i].rows; ++r)
                if (row_missing(j.in[i], r)) {
                    if (j.in[i].one) unusable = true;
                    else j.flag[static_cast<size_t>(r)] = 1;
                }
    } else {
        if (RV.one) {
            unusable = row_missing(RV, 0);
            if (!unusable) {
                // The covariance matrix itself, diagonal from the packed row.
                const double *v = RV.row(0);
                for (int a = 0; a < j.n; ++a)
                    for (int b = 0; b <= a; ++b) j.Rone[a * n + b] = j.Rone[b * n + a] = v[mvn_vech(j.n, a, b)];
                unusable = mvn_not_posdef(j.Rone.data(), j.n) != 0;
            }
        }
        for (int i = 0; i < nin - 1 && !unusable; ++i)
            if (j.in[i].one) unusable = row_missing(j.in[i], 0);
    }
    if (mvn_is_missing(qp1) || mvn_is_missing(qp2) || unusable) return;  // outputs stay "."
    std::unique_ptr<mvn_grid> g1(mvn_grid_new(static_cast<int32_t>(qp1)));
    if (!g1) return;
    std::unique_ptr<mvn_grid> g2(mvn_grid_new(static_cast<int32_t>(qp2)));
    if (!g2) return;
    j.grid1 = g1.get();
    j.grid2 = g2.get();
    mvn_run_rows(g, par_thresholds.MIN_COUNT, deriv_rows, &j);
}

// A grid size argument: 1 x 1 (3204), real (3253), its floor 3 to 5000
// (3300); a missing value passes.
int grid_arg(KavuValue *q, double *out)
{
    if (int rc = kbi_need_value(q)) return rc;
    if (int rc = kbi_need_scalar(q)) return rc;
    if (int rc = kbi_need_real(q)) return rc;
    if (int rc = kbi_prepare(q)) return rc;
    const double v = kbi_scalar_value(q);
    if (mvn_is_missing(v)) {
        *out = MISS;
        return 0;
    }
    const double f = std::floor(v);
    if (f <= 2 || f > 5000) return 3300;
    *out = f;
    return 0;
}

// Inputs and outputs by form: 2 (upper), 3 (box) or 4 (mean-covariance)
// inputs followed by as many outputs, then nq grid arguments.
void deriv_builtin(int32_t n, int nin, int nq)
{
    double q[2];
    for (int k = 0; k < nq; ++k)
        if (int rc = grid_arg(kv_arg(n, 2 * nin + 1 + k), &q[k])) return kbi_fail(rc);
    KavuValue *inp[4], *outp[4];
    for (int i = 0; i < nin; ++i) {
        inp[i] = kv_arg(n, i + 1);
        outp[i] = kv_arg(n, nin + i + 1);
    }
    if (nq == 0) q[0] = q[1] = inp[0]->cols > 3 ? 128 : 10;
    if (nq == 1) q[1] = q[0];
    const int kind = nin == 2 ? UPPER : nin == 3 ? BOX : CV;
    mvn_deriv_engine(kind, inp, outp, nin, q[0], q[1]);
    if (kv_vm.error_word) return;
    kbi_return_empty(n);
}

void kbi_mvnormalderiv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalderiv()";
    if (n != 4 && n != 6) return kbi_fail(3001);
    deriv_builtin(n, n / 2, 0);
}

void kbi_mvnormalcvderiv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalcvderiv()";
    if (n != 8) return kbi_fail(3001);
    deriv_builtin(n, 4, 0);
}

void kbi_mvnormalderivqp(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalderivqp()";
    if (n != 5 && n != 7) return kbi_fail(3001);
    deriv_builtin(n, (n - 1) / 2, 1);
}

void kbi_mvnormalcvderivqp(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalcvderivqp()";
    if (n != 9) return kbi_fail(3001);
    deriv_builtin(n, 4, 1);
}

void kbi_mvnormalderivesqp2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormalderivesqp2()";
    if (n != 6 && n != 8 && n != 10) return kbi_fail(3001);
    deriv_builtin(n, (n - 2) / 2, 2);
}

}  // namespace

const KavuBuiltinImpl kbi_family_mvnderiv[] = {
    {"mvnormalderiv", kbi_mvnormalderiv},
    {"mvnormalcvderiv", kbi_mvnormalcvderiv},
    {"mvnormalderivqp", kbi_mvnormalderivqp},
    {"mvnormalcvderivqp", kbi_mvnormalcvderivqp},
    {"mvnormalderivesqp2", kbi_mvnormalderivesqp2},
    {nullptr, nullptr},
};
