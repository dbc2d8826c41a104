// panelsum(), panelcross() and panelmult(): weighted column sums, cross
// products (packed in vech order) and products X'Y of each panel, a panel
// being the run of rows that a row of the info matrix names. Panels are
// divided among threads; each panel is summed by one thread in row order,
// so the result does not depend on the thread count.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

enum class panel_kind { sum, cross, mult };

struct panel_job {
    panel_kind kind;
    const KavuValue *X, *Y, *info;
    const double *w;  // weights per row, or null
    int64_t N, k, m, P;
    double *R;
    std::vector<int32_t> status;
};

inline double px(const KavuValue *v, int64_t i, int64_t j) { return kbi_real_at(v, i, j); }

// Panels [b, e); 0, 3300 for a bad info row, or the Break flag's value.
int32_t panel_range(const panel_job &j, int64_t b, int64_t e, bool poll)
{
    const double *info = static_cast<const double *>(j.info->data);
    const int64_t k = j.k, m = j.m;
    const int64_t width = j.kind == panel_kind::sum ? k : j.kind == panel_kind::cross ? k * (k + 1) / 2 : m;
    // X's rows as doubles side by side, when X is an array.
    const double *xa = j.X->view ? nullptr : static_cast<const double *>(j.X->data);
    for (int64_t p = b; p < e; ++p) {
        // The first lines of the panel after next come into the caches
        // while this one is summed: panels start far apart, where the
        // processor's own prefetching has not yet caught on.
        if (xa && p + 2 < e) {
            const double f2 = info[2 * p + 4], l2 = info[2 * p + 5];
            if (f2 >= 1 && f2 <= l2 && l2 <= static_cast<double>(j.N)) {
                const char *q = reinterpret_cast<const char *>(xa + (static_cast<int64_t>(f2) - 1) * k);
                const int64_t bytes = (static_cast<int64_t>(l2) - static_cast<int64_t>(f2) + 1) * k * 8;
                const int64_t lines = bytes < 1024 ? (bytes + 63) / 64 : 16;
                for (int64_t c = 0; c < lines; ++c) __builtin_prefetch(q + 64 * c, 0, 3);
            }
        }
        const double f = std::trunc(info[2 * p]), l = std::trunc(info[2 * p + 1]);
        if (!(f >= 1) || !(f <= l) || !(l <= static_cast<double>(j.N))) return 3300;
        double *out = j.kind == panel_kind::mult ? j.R + p * k * m : j.R + p * width;
        const int64_t cells = j.kind == panel_kind::mult ? k * m : width;
        bool missing = false;
        for (int64_t i = static_cast<int64_t>(f) - 1; i < static_cast<int64_t>(l) && !missing; ++i) {
            if (poll) win_poll(10 * winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            double v = 1;
            if (j.w) {
                v = j.w[i];
                if (v == 0) continue;
                if (kbi_missing(v)) {
                    missing = true;
                    break;
                }
            }
            if (j.kind == panel_kind::sum) {
                const double *row = xa ? xa + i * k : nullptr;
                for (int64_t a = 0; a < k; ++a) {
                    const double x = row ? row[a] : px(j.X, i, a);
                    if (kbi_missing(x)) {
                        missing = true;
                        break;
                    }
                    out[a] += j.w ? x * v : x;
                }
            } else if (j.kind == panel_kind::cross) {
                double *o = out;
                for (int64_t a = 0; a < k && !missing; ++a) {
                    const double xa = px(j.X, i, a);
                    if (kbi_missing(xa)) {
                        missing = true;
                        break;
                    }
                    const double g = xa * v;
                    for (int64_t c = a; c < k; ++c) *o++ += g * px(j.X, i, c);
                }
            } else {
                for (int64_t a = 0; a < k && !missing; ++a) {
                    const double xa = px(j.X, i, a);
                    if (kbi_missing(xa)) {
                        missing = true;
                        break;
                    }
                    for (int64_t c = 0; c < m; ++c) {
                        const double y = px(j.Y, i, c);
                        if (kbi_missing(y)) {
                            missing = true;
                            break;
                        }
                        out[a * m + c] += y * (xa * v);
                    }
                }
            }
        }
        if (missing)
            for (int64_t c = 0; c < cells; ++c) out[c] = MATH_MISSING;
    }
    return 0;
}

void panel_front(int32_t n, panel_kind kind)
{
    const bool mult = kind == panel_kind::mult;
    const int32_t base = mult ? 3 : 2;  // argument count without weights
    KavuValue *X = kv_arg(n, 1), *Y = mult ? kv_arg(n, 2) : nullptr;
    KavuValue *w = n > base ? kv_arg(n, base) : nullptr;
    KavuValue *info = kv_arg(n, n);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (kind != panel_kind::sum)
        if (int rc = kbi_need_array(X)) return kbi_fail(rc);
    if (int rc = kbi_need_real(X)) return kbi_fail(rc);
    const int64_t N = X->rows;
    const double *wv = nullptr;
    if (w) {
        if (int rc = kbi_need_value(w)) return kbi_fail(rc);
        if (int rc = kbi_need_array(w)) return kbi_fail(rc);
        if (w->cols != 1) return kbi_fail(3203);
        if (int rc = kbi_need_real(w)) return kbi_fail(rc);
        if (w->rows == 1) {
            const double s = kv_real(w)[0];
            // A 1 x 1 weight of 1 or missing is no weight; another one
            // stands only for a single row.
            if (!(kbi_missing(s) || s == 1)) {
                if (N != 1) return kbi_fail(3200);
                wv = kv_real(w);
            }
        } else if (w->rows != N) {
            return kbi_fail(3200);
        } else {
            wv = kv_real(w);
        }
    }
    if (Y) {
        if (int rc = kbi_need_value(Y)) return kbi_fail(rc);
        if (int rc = kbi_need_real(Y)) return kbi_fail(rc);
        if (Y->rows != N) return kbi_fail(3200);
    }
    if (int rc = kbi_need_value(info)) return kbi_fail(rc);
    if (int rc = kbi_need_array(info)) return kbi_fail(rc);
    if (int rc = kbi_need_real(info)) return kbi_fail(rc);
    if (info->cols != 2) return kbi_fail(3200);
    const int64_t k = X->cols, P = info->rows, m = Y ? Y->cols : 0;
    if (mult && (k == 0 || P == 0 || m == 0)) return kbi_fail(3200);
    if (int rc = kbi_prepare(X)) return kbi_fail(rc);
    if (Y)
        if (int rc = kbi_prepare(Y)) return kbi_fail(rc);
    const uint64_t rows = static_cast<uint64_t>(mult ? P * k : P);
    const uint64_t cols = static_cast<uint64_t>(kind == panel_kind::sum ? k : kind == panel_kind::cross ? k * (k + 1) / 2 : m);
    KavuValue *R = kv_new_matrix(KV_REAL, rows, cols);
    if (!R) return;
    double *r = kv_real(R);
    // The cells of panel p (mult: k rows of m).
    const int64_t per = static_cast<int64_t>(cols) * (mult ? k : 1);
    panel_job j{kind, X, Y, info, wv, N, k, m, P, r, {}};
    int32_t status = 0;
    int64_t chunk = P;
    bool parallel = false;
    if (par_processors() > 1) par_partition_long(P, par_thresholds.MIN_XTML, &chunk, &parallel);
    if (parallel) {
        // Sixteen pieces a thread (each above the minimum), each taken by
        // the next thread that is free: a thread slowed by other work on its
        // processor holds up only the short piece it has. Each panel is formed by
        // one piece alone, so the result does not depend on the pieces.
        const int32_t T = par.threads;
        const int64_t most = par_thresholds.MIN_XTML > 0 ? P / par_thresholds.MIN_XTML : P;
        int64_t want = 16 * static_cast<int64_t>(T);
        if (most < want) want = most > T ? most : T;
        chunk = (P + want - 1) / want;
        const int64_t pieces = (P + chunk - 1) / chunk;
        j.status.assign(static_cast<size_t>(pieces), 0);
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(T) schedule(dynamic, 1)
#endif
        for (int64_t q = 0; q < pieces; ++q) {
            const int64_t lo = q * chunk, hi = lo + chunk < P ? lo + chunk : P;
            // The piece's cells are cleared (and first touched) here, on
            // its thread.
            std::fill(r + lo * per, r + hi * per, 0.0);
            j.status[static_cast<size_t>(q)] = panel_range(j, lo, hi, false);
        }
#if KORVA_PARALLEL
        omp_set_num_threads(par_processors());
#endif
        for (int32_t s : j.status)
            if (s) {
                status = s;
                break;
            }
    } else {
        std::fill(r, r + P * per, 0.0);
        status = panel_range(j, 0, P, true);
    }
    // A bad panel row or a Break comes after the result exists: it is
    // pushed, partly filled, and the error word ends the statement.
    const char *name = kv_vm.running_builtin;
    if (!kv_builtin_return(n, R)) return;
    if (status) {
        kv_vm.running_builtin = name;
        kv_vm.error_word = status;
    }
}

void kbi_panelsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "panelsum()";
    panel_front(n, panel_kind::sum);
}
void kbi_panelcross(int32_t n, int32_t)
{
    kv_vm.running_builtin = "panelcross()";
    panel_front(n, panel_kind::cross);
}
void kbi_panelmult(int32_t n, int32_t)
{
    kv_vm.running_builtin = "panelmult()";
    panel_front(n, panel_kind::mult);
}

}  // namespace

extern const KavuBuiltinImpl kbi_family_panel[] = {
    {"panelsum", kbi_panelsum, 2, 3},
    {"panelcross", kbi_panelcross, 2, 3},
    {"panelmult", kbi_panelmult, 3, 4},
    {nullptr, nullptr},
};
