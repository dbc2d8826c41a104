// _ss_evalfilter_u() and _kf_update_u(): the whole square-root Kalman filter
// over all observations with its log likelihood (and scores), and one filter
// step for an observation the Kavu caller supplies.
#include <cmath>
#include <string>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/builtins/statespace/ss_filter.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/output/text/disp.h"

namespace {

// A real column of exactly len rows: 3102, 3203, 3253, 3103, 3200.
int ll_arg(const KavuValue *ll, int64_t len)
{
    // The order fixes which code wins when several checks fail: a row vector of strings gives
    // 3203, not 3253, and the length is compared last.
    if (int rc = kbi_need_value(ll)) return rc;
    if (ll->cols != 1) return 3203;
    if (int rc = kbi_need_real(ll)) return rc;
    if (int rc = kbi_need_array(ll)) return rc;
    return ll->rows == len ? 0 : 3200;
}

// Loads and checks everything first, then filters and finishes. Bad arguments leave through
// kbi_fail; a run that fails numerically returns 1 to the Kavu caller as an ordinary value.
void kbi_ss_evalfilter_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_ss_evalfilter_u()";
    // With the flag set, ss_collapse would return 1 for an unusable member 15 or 33 without
    // setting the error word.
    ss_lock_used = false;
    KavuValue *mcol = nullptr, *fcol = nullptr;
    ss_model mo;
    ss_filter f;
    if (int rc = ss_struct_column(kv_arg(n, 1), 1, &mcol)) return kbi_fail(rc);
    if (int rc = ss_model_load(mcol, true, &mo)) return kbi_fail(rc);
    if (int rc = ss_struct_column(kv_arg(n, 2), 1, &fcol)) return kbi_fail(rc);
    if (int rc = ss_filter_load(fcol, mo.m, mo.k, &f)) return kbi_fail(rc);
    KavuValue *todo = kv_arg(n, 3), *ll = kv_arg(n, 4), *sc = n >= 5 ? kv_arg(n, 5) : nullptr;
    if (int rc = kbi_need_value(todo)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(todo)) return kbi_fail(rc);
    if (int rc = kbi_need_real(todo)) return kbi_fail(rc);
    // Method 2 yields one concentrated total, written to element 0; the other methods keep one row
    // per observation.
    if (int rc = ll_arg(ll, mo.method == 2 ? 1 : mo.n)) return kbi_fail(rc);
    const double tv = kbi_scalar_value(todo);
    // Fractions below 1 mean no scores: 0.5 runs without them, 1.7 runs with them and is printed
    // as 1 in the message below.
    const bool scores = tv >= 1;
    if (scores && !sc) {
        const double w = std::trunc(tv);
        char num[64];
        std::snprintf(num, sizeof num, "%.0f", kbi_missing(w) ? 0.0 : w);
        if (kbi_missing(w)) std::snprintf(num, sizeof num, ".");
        disp_text_at(3, std::string("todo = ") + num + ", but the score matrix is missing\n");
        return kbi_fail(3498);
    }
    if (scores) {
        if (int rc = kbi_need_value(sc)) return kbi_fail(rc);
        if (int rc = kbi_need_real(sc)) return kbi_fail(rc);
        if (int rc = kbi_need_array(sc)) return kbi_fail(rc);
        if (sc->rows != (mo.method == 2 ? 1 : mo.n) || sc->cols != mo.np) return kbi_fail(3200);
        if (int rc = ss_check_deriv_stores(mo)) return kbi_fail(rc);
        if (int rc = ss_check_state_stores(mo, f.I)) return kbi_fail(rc);
    }
    {
        // The list lives only for this check, because the run may replace member values and leave
        // its pointers stale.
        std::vector<const KavuValue *> members;
        try {
            ss_member_values(mo, &f, &members);
        } catch (...) {
            return kbi_fail(3900);
        }
        if (int rc = ss_outputs_apart(members, {ll, scores ? sc : nullptr})) return kbi_fail(rc);
    }
    ss_work w;
    // Allocated before members 15 and 33 are replaced, so a failure here leaves them as the caller
    // had them.
    if (int rc = ss_work_alloc(mo, f, scores && mo.ps > 0, &w)) return kbi_fail(rc);
    const bool diffuse = mo.diffuse();
    if (diffuse)
        if (int rc = ss_fresh_collapse_members(&mo, true)) return kbi_fail(rc);
    int result;
    {
        const kvl_call call;
        result = ss_filter_run(&mo, &f, scores, ll, scores ? sc : nullptr, &w);
        // Passing zero parameters and a null matrix makes the finishing step skip its score part.
        if (result == 0 && diffuse) result = ss_finish(&mo, ll, scores ? mo.ps : 0, scores ? sc : nullptr, &w);
    }
    if (kv_vm.error_word) return;
    kbi_return_real(n, result);
}

void kbi_kf_update_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kf_update_u()";
    ss_lock_used = false;
    KavuValue *mcol = nullptr, *fcol = nullptr;
    ss_model mo;
    ss_filter f;
    if (int rc = ss_struct_column(kv_arg(n, 1), 1, &mcol)) return kbi_fail(rc);
    if (int rc = ss_model_load(mcol, false, &mo)) return kbi_fail(rc);
    if (int rc = ss_struct_column(kv_arg(n, 2), 1, &fcol)) return kbi_fail(rc);
    if (int rc = ss_filter_load(fcol, mo.m, mo.k, &f)) return kbi_fail(rc);
    // A model with exogenous variables needs their pairs.
    if (mo.ne > 0 && n < 4) return kbi_fail(3001);
    // x may stay null: it is read only when ne > 0, which by now implies four arguments. With ne =
    // 0 a fourth argument is ignored.
    KavuValue *y = kv_arg(n, 3), *x = n >= 4 ? kv_arg(n, 4) : nullptr;
    if (int rc = kbi_need_value(y)) return kbi_fail(rc);
    if (int rc = kbi_need_real(y)) return kbi_fail(rc);
    if (y->rows != mo.k || y->cols != 1) return kbi_fail(3200);
    if (mo.ne > 0) {
        if (int rc = kbi_need_value(x)) return kbi_fail(rc);
        if (int rc = kbi_need_real(x)) return kbi_fail(rc);
        if (x->rows != mo.ne || x->cols != 2) return kbi_fail(3200);
    }
    ss_work w;
    if (int rc = ss_work_alloc(mo, f, false, &w)) return kbi_fail(rc);
    for (int64_t i = 0; i < mo.k; ++i) w.y[static_cast<size_t>(i)] = kbi_real_flat(y, i);
    for (int64_t i = 0; i < mo.ne; ++i) {
        // Row i fills slots 2i and 2i + 1, so rows (a, b) and (c, d) become a, b, c, d: x_t first,
        // then x_(t+1).
        w.xb[static_cast<size_t>(2 * i)] = kbi_real_at(x, i, 0);
        w.xb[static_cast<size_t>(2 * i + 1)] = kbi_real_at(x, i, 1);
    }
    int result;
    {
        const kvl_call call;
        result = ss_kalman_step(mo, &f, &w);
    }
    if (kv_vm.error_word) return;
    kbi_return_real(n, result);
}

}  // namespace

// The numbers are the least and most arguments; the handlers fetch the required ones without
// testing n, so the minimum must match what they read.
const KavuBuiltinImpl kbi_family_statespace[] = {
    {"_ss_evalfilter_u", kbi_ss_evalfilter_u, 4, 5},
    {"_kf_update_u", kbi_kf_update_u, 3, 4},
    {nullptr, nullptr},
};
