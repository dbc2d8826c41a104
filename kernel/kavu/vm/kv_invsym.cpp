// The sweep inverse: see the header.
#include "kernel/kavu/vm/kv_invsym.h"

#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/matfn/mat_sweep.h"

namespace {

constexpr int32_t POLL = 1000;

enum : uint8_t { NOT_SWEPT = 0, SWEPT = 1, DROPPED = 2 };

struct sweep_work {
    double *a;
    int64_t n;
    uint8_t *status;

    double &stored(int64_t x, int64_t y) { return a[x * n + y]; }
    // Element (x, y) of the full matrix: the lower triangle is the stored
    // upper one, negated when exactly one of the two columns is swept.
    double full(int64_t x, int64_t y)
    {
        if (x <= y) return a[x * n + y];
        const double v = a[y * n + x];
        return (status[x] == SWEPT) != (status[y] == SWEPT) ? -v : v;
    }
};

bool broke()
{
    if (!interp_poll_break(POLL)) return false;
    kv_vm.error_word = 1;
    return true;
}

bool sweep_pivot(sweep_work &w, int64_t p)
{
    const int64_t n = w.n;
    const double a = w.stored(p, p);
    for (int64_t j = 0; j < n; ++j) {
        if (broke()) return true;
        if (j == p) continue;
        const double b = w.full(j, p) / a;
        for (int64_t l = j; l < n; ++l) {
            if (l == p) continue;
            w.stored(j, l) -= w.full(p, l) * b;
        }
    }
    for (int64_t j = 0; j < p; ++j) w.stored(j, p) = -w.stored(j, p) / a;
    for (int64_t l = p + 1; l < n; ++l) w.stored(p, l) = w.stored(p, l) / a;
    w.stored(p, p) = 1 / a;
    w.status[p] = w.status[p] == SWEPT ? NOT_SWEPT : SWEPT;
    return false;
}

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
    sweep_work w{a, n, status};
    bool failed = false;
    for (int64_t k = 0; k < n && !failed; ++k) {
        if ((failed = broke())) break;
        double &d = w.stored(k, k);
        if (d < 0) d = 0;
        const double t = sweep_cfg.reltol * d;
        tol[k] = d != 0 ? (t > sweep_cfg.abstol ? t : sweep_cfg.abstol) : sweep_cfg.reltol;
        status[k] = NOT_SWEPT;
    }
    int64_t next_order = 0;
    for (int64_t s = 0; s < n && !failed; ++s) {
        if ((failed = broke())) break;
        int64_t p;
        if (!sweep_cfg.choose) {
            p = s;
        } else if (order && order[next_order] >= 0) {
            p = order[next_order++];
        } else {
            p = -1;
            for (int64_t k = 0; k < n; ++k)
                if (status[k] == NOT_SWEPT && (p < 0 || w.stored(k, k) > w.stored(p, p))) p = k;
            if (p < 0) break;
        }
        if (w.stored(p, p) < tol[p]) {
            status[p] = DROPPED;
            for (int64_t j = 0; j < p; ++j) w.stored(j, p) = 0;
            for (int64_t l = p; l < n; ++l) w.stored(p, l) = 0;
            continue;
        }
        failed = sweep_pivot(w, p);
    }
    for (int64_t x = 0; x < n && !failed; ++x) {
        if ((failed = broke())) break;
        for (int64_t y = x + 1; y < n; ++y) w.stored(y, x) = w.stored(x, y);
    }
    mem_free(tol);
    mem_free(status);
    return failed;
}
