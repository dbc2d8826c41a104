// _boxcox_smearing_u(lambda, xb, res, out): the smearing estimate of the
// mean on the original scale after a Box-Cox transformation: out[k] is the
// average over i of (lambda (xb[k] + res[i]) + 1)^(1/lambda), over the
// residuals whose base is positive and finite ("." when none is). The n^2
// transforms are split over all threads. out may be the same matrix as xb
// or res: the estimates then go to a work column first, so the result
// equals the unaliased call.
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double M = MATH_MISSING;

bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}

struct smear_job {
    double lambda;
    const double *xb, *res;
    double *out;
    int64_t n;
};

void smear_range(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    const smear_job &j = *static_cast<const smear_job *>(data);
    const double inv = 1 / j.lambda;
    int32_t counter = 0;
    for (int64_t k = lo; k < hi; ++k) {
        // Every thread stops at Break; only the first polls.
        if (piece == 0) win_poll_counter(&counter, winpoll.pollrate[1]);
        if (interp.break_flag) return;
        double sum = 0;
        int64_t count = 0;
        const double x = j.xb[k];
        for (int64_t i = 0; i < j.n; ++i) {
            const double b = (x + j.res[i]) * j.lambda + 1;
            if (std::isfinite(b) && b > 0) {
                sum += bif_pow(b, inv);
                ++count;
            }
        }
        j.out[k] = count > 0 && std::isfinite(sum) ? sum / static_cast<double>(count) : M;
    }
}

// A real column array of n rows (n < 0: any rows).
bool column_ok(const KavuValue *v, int64_t n)
{
    if (kbi_refuse_function(v)) return false;
    if (v->eltype != KV_REAL && fail(3253)) return false;
    if (v->view && fail(3103)) return false;
    if (v->cols != 1 && fail(3203)) return false;
    if (n >= 0 && v->rows != n && fail(3200)) return false;
    return true;
}

void kb_boxcox_smearing_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_boxcox_smearing_u()";
    if (n != 4 && fail(3001)) return;
    KavuValue *L = kv_arg(4, 1), *xb = kv_arg(4, 2), *res = kv_arg(4, 3), *out = kv_arg(4, 4);
    if (kbi_refuse_function(L)) return;
    if (L->eltype != KV_REAL && fail(3253)) return;
    if ((L->rows != 1 || L->cols != 1) && fail(3204)) return;
    if (!column_ok(xb, -1)) return;
    const int64_t rows = xb->rows;
    if (!column_ok(res, rows) || !column_ok(out, rows)) return;
    const double lambda = kbi_elem(L, 0);
    if (lambda == 0) {
        kbi_error_line("parameter must not be zero");
        fail(459);
        return;
    }
    const bool aliased = out->data == xb->data || out->data == res->data;
    std::vector<double> work;
    smear_job j{lambda, kv_real(xb), kv_real(res), kv_real(out), rows};
    if (aliased) {
        work.resize(static_cast<size_t>(rows));
        j.out = work.data();
    }
    const int32_t P = par_processors();
    if (rows > 0) {
        const int64_t chunk = rows / P + (static_cast<int64_t>(P) * (rows / P) < rows ? 1 : 0);
        par_for_chunks(rows, chunk > 0 ? chunk : 1, P, smear_range, &j);
    }
    if (interp.break_flag && fail(1)) return;
    if (aliased && rows > 0) std::memcpy(kv_real(out), work.data(), static_cast<size_t>(rows) * 8);
    KavuValue *empty = kv_new_matrix(KV_REAL, 0, 0);
    if (empty) kv_builtin_return(4, empty);
}

}  // namespace

const KavuBuiltinImpl kbi_family_boxcox[] = {
    {"_boxcox_smearing_u", kb_boxcox_smearing_u},
    {nullptr, nullptr},
};
