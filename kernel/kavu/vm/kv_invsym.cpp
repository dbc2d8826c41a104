// The sweep inverse: see the header.
#include "kernel/kavu/vm/kv_invsym.h"

#include <algorithm>
#include <cstdint>

#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/matfn/sweep_team.h"

namespace {

constexpr int32_t POLL = 1000;

bool broke()
{
    if (!interp_poll_break(POLL)) return false;
    kv_vm.error_word = 1;
    return true;
}

// Rows of the upper triangle below which the pivot sweeps stay on one
// thread, per thread.
constexpr int64_t MIN_ROWS = 32;

// The pivot choice: the order vector first, then the column not yet swept
// with the largest diagonal (the first on ties), or column s when pivots
// are not chosen.
struct kv_order {
    const int64_t *order;
    int64_t n;
    int64_t next = 0;
};

int64_t choose(void *ctx, const double *diag, const uint8_t *status, int64_t s)
{
    if (!sweep_cfg.choose) return s;
    kv_order &o = *static_cast<kv_order *>(ctx);
    if (o.order && o.order[o.next] >= 0) return o.order[o.next++];
    int64_t p = -1;
    for (int64_t k = 0; k < o.n; ++k)
        if (status[k] == SWEEP_NOT_SWEPT && (p < 0 || diag[k] > diag[p])) p = k;
    return p;
}

bool step(void *, int64_t, double, double, bool) { return broke(); }

void pump(void *, int64_t rows) { win_poll_n(POLL, static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX))); }

}  // namespace

bool kv_invsym_sweep(double *a, int64_t n, const int64_t *order)
{
    if (n <= 0) return false;
    double *tol = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(n) * sizeof(double)));
    uint8_t *status = tol ? static_cast<uint8_t *>(kv_work_alloc(static_cast<uint64_t>(n))) : nullptr;
    if (!status) {
        mem_free(tol);
        return true;
    }
    bool failed = false;
    for (int64_t k = 0; k < n && !failed; ++k) {
        if ((failed = broke())) break;
        double &d = a[k * n + k];
        if (d < 0) d = 0;
        const double t = sweep_cfg.reltol * d;
        tol[k] = d != 0 ? (t > sweep_cfg.abstol ? t : sweep_cfg.abstol) : sweep_cfg.reltol;
        status[k] = SWEEP_NOT_SWEPT;
    }
    if (!failed) {
        // Threads only for a matrix with enough rows for each.
        int t = 1;
        if (par_processors() > 1 && n >= 2 * MIN_ROWS) {
            int64_t chunk = n;
            bool parallel = false;
            par_partition_long(n, MIN_ROWS, &chunk, &parallel);
            if (parallel) t = par.threads;
        }
        kv_order o{order, n};
        const sweep_team_calls calls{choose, step, pump, &o};
        const int rc = sweep_team_run(a, n, n, status, tol, t, calls);
        if (rc == 2) kv_vm.error_word = 3900;
        failed = rc != 0;
    }
    for (int64_t x = 0; x < n && !failed; ++x) {
        if ((failed = broke())) break;
        for (int64_t y = x + 1; y < n; ++y) a[y * n + x] = a[x * n + y];
    }
    mem_free(tol);
    mem_free(status);
    return failed;
}
