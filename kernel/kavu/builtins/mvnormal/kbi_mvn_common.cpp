// Shared pieces of the multivariate normal built-ins: see the header.
#include "kernel/kavu/builtins/mvnormal/kbi_mvn_common.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/num_utils.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

// Turns matrix arguments into dense rows, settles how many observations they describe, screens
// packed correlation rows and spreads row work over threads. The missing-value test here underlies
// both the row scan and the correlation screen. Reading and running rows report failure through
// kv_vm.error_word and a false return, while mvn_rows hands its code back and leaves N unset.
// Unpacking checks nothing, so a row has to pass mvn_corr_row_ok first.
bool mvn_is_missing(double x) { return !(x < MATH_MISSING) || std::isnan(x); }

bool mvn_read(KavuValue *v, mvn_input *in, bool copy)
{
    if (int rc = kbi_prepare(v)) {
        kv_vm.error_word = rc;
        return false;
    }
    in->rows = v->rows;
    in->cols = v->cols;
    in->one = v->rows == 1;
    if (!v->view && !copy) {
        // Borrowed, not owned: p is good only while v's data stays in place.
        in->p = static_cast<const double *>(v->data);
        return true;
    }
    try {
        in->x.resize(static_cast<size_t>(v->rows * v->cols));
    } catch (...) {
        kv_vm.error_word = 3900;
        return false;
    }
    if (!v->view) {
        const double *d = static_cast<const double *>(v->data);
        // The resize above already reserved this size, so the assign does not allocate outside the
        // try.
        in->x.assign(d, d + v->rows * v->cols);
    } else {
        for (int64_t i = 0; i < v->rows; ++i)
            for (int64_t j = 0; j < v->cols; ++j) in->x[static_cast<size_t>(i * v->cols + j)] = kv_view_get(v, i, j);
    }
    // p points into this object's own x, so a copied mvn_input would still point at the original's
    // buffer.
    in->p = in->x.data();
    return true;
}

bool mvn_row_missing(const mvn_input &in, int64_t r)
{
    const double *x = in.row(r);
    for (int64_t k = 0; k < in.cols; ++k)
        if (mvn_is_missing(x[k])) return true;
    return false;
}

int mvn_rows(KavuValue *const *v, int count, int64_t *N)
{
    int64_t n = 1;
    bool zero = false, nonzero = false;
    for (int i = 0; i < count; ++i) {
        if (v[i]->rows == 0) zero = true;
        else nonzero = true;
    }
    // Without this test, row counts 0 and 1 would pass the last loop with N = 0, because a single
    // row fits any N.
    if (zero && nonzero) return 3200;
    for (int i = 0; i < count; ++i)
        if (v[i]->rows != 1) {
            n = v[i]->rows;
            break;
        }
    // Counts 1, 5, 1 give N = 5; counts 1, 5, 3 stop here with 3200.
    for (int i = 0; i < count; ++i)
        if (v[i]->rows != n && v[i]->rows != 1) return 3200;
    *N = n;
    return 0;
}

bool mvn_corr_row_ok(const double *vech, int d)
{
    const int e = d * (d + 1) / 2;
    for (int k = 0; k < e; ++k)
        if (mvn_is_missing(vech[k]) || std::fabs(vech[k]) > 1 + 1e-8) return false;
    for (int j = 0; j < d; ++j)
        if (bif_reldif(vech[mvn_vech(d, j, j)], 1, true) > 1e-8) return false;
    return true;
}

void mvn_unpack_corr(const double *vech, int d, double *R)
{
    for (int j = 0; j < d; ++j) {
        R[j * d + j] = 1;
        for (int k = 0; k < j; ++k) R[j * d + k] = R[k * d + j] = vech[mvn_vech(d, j, k)];
    }
}

#if !KORVA_PARALLEL
namespace {

struct split {
    void (*body)(int64_t, int64_t, bool, void *);
    void *data;
};

// Adapts a chunk callback to body: the chunk index k becomes the poll flag, so just chunk 0 polls.
void piece(int64_t lo, int64_t hi, int32_t k, void *p)
{
    const split *s = static_cast<const split *>(p);
    s->body(lo, hi, k == 0, s->data);
}

}  // namespace
#endif

bool mvn_run_rows(int64_t N, int64_t min_count, void (*body)(int64_t, int64_t, bool, void *), void *data)
{
    bool parallel = false;
    int64_t chunk = N;
    if (par_processors() > 1 && N > 1) par_partition_long(N, min_count, &chunk, &parallel);
    if (parallel) {
#if KORVA_PARALLEL
        // Rows cost very different amounts (a limit far out skips most of
        // the work) and a thread of a busy machine can lose its processor
        // for a while: the rows go out in many small pieces, each taken by
        // the next free thread. Every row is computed alike on any thread,
        // so the result does not depend on the split. Thread 0 polls.
        const int32_t t = par.threads;
        const int64_t sub = chunk / 16 > 1 ? chunk / 16 : 1;
        // Rounds up so the tail is covered: N = 4000 with chunk = 1000 gives sub = 62 and 65
        // pieces, the last being rows 3968 to 4000.
        const int64_t pieces = (N + sub - 1) / sub;
#pragma omp parallel for num_threads(t) schedule(dynamic, 1)
        for (int64_t k = 0; k < pieces; ++k) {
            const int64_t lo = k * sub, hi = lo + sub < N ? lo + sub : N;
            body(lo, hi, omp_get_thread_num() == 0, data);
        }
        omp_set_num_threads(par_processors());
#else
        split s{body, data};
        par_for_chunks(N, chunk, par.threads, piece, &s);
#endif
    } else {
        body(0, N, true, data);
    }
    // body returns nothing, so a Break shows up only in this flag; on false, results may be
    // incomplete.
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return false;
    }
    return true;
}
