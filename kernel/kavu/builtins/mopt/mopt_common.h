// Shared pieces of the optimiser's compiled kernels: pointer arguments,
// designs read as plain matrices or through dataset views, the row
// partition and its parallel run, per-thread accumulators, the
// compensated sum and the guarded exponential.
//
// Every parallel loop asks the partitioner with its item count and named
// minimum; piece j covers items [j*chunk, min(n, (j+1)*chunk)), only piece 0
// polls the window layer, every piece stops at its next item once the
// Break flag is set, and per-piece results are combined on the calling
// thread in piece order, so a result depends on the thread count only.
// The observation sums and the logit and probit evaluators go further:
// their chunks (kbi_obs_chunks.h) have a size set by the data alone and are
// taken by whichever thread is free, polled by thread 0, so their results
// are the same with any processors setting.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/kbi_obs_chunks.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

constexpr double MOPT_MISSING = MATH_MISSING;

// The fewest observations of a chunk of the observation sums (more when
// N would give over 256 chunks): enough that taking and combining a chunk
// costs little against summing it.
constexpr int64_t MOPT_CHUNK_OBS = 16384;

// Reads a 1 x 1 pointer argument: 3204 unless 1 x 1, 3257 unless a
// pointer; *target is what it points to (null for NULL).
inline int mopt_ptr_arg(const KavuValue *v, KavuValue **target)
{
    if (int rc = kbi_need_scalar(v)) return rc;
    if (v->eltype != KV_POINTER) return 3257;
    *target = v->data ? static_cast<KavuValue *const *>(v->data)[0] : nullptr;
    return 0;
}

// 3102, 3103, 3253, then 3204: a real 1 x 1 array.
inline int mopt_scalar_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return kbi_need_scalar(v);
}
inline double mopt_scalar(const KavuValue *v) { return static_cast<const double *>(v->data)[0]; }

// A real matrix or view read element by element: plain matrices directly,
// views through the view fetch.
struct mopt_mat {
    const KavuValue *v = nullptr;
    const double *d = nullptr;
    int64_t rows = 0, cols = 0;
    bool view = false;

    mopt_mat() = default;
    explicit mopt_mat(const KavuValue *x)
    {
        if (!x) return;
        v = x;
        rows = x->rows;
        cols = x->cols;
        view = x->view != 0;
        d = view ? nullptr : static_cast<const double *>(x->data);
    }
    bool present() const { return v != nullptr; }
    double at(int64_t t, int64_t k) const { return view ? kv_view_get(v, t, k) : d[t * cols + k]; }
};

// The run plan of a loop over n items with a named minimum chunk.
struct mopt_plan {
    bool parallel = false;
    int64_t n = 0, chunk = 0, pieces = 1;
    int32_t threads = 1;
};

inline mopt_plan mopt_partition(int64_t n, int64_t min_chunk)
{
    mopt_plan p;
    p.n = n;
    p.chunk = n;
    if (par_processors() > 1 && n > 0) {
        bool parallel = false;
        int64_t chunk = n;
        par_partition_long(n, min_chunk, &chunk, &parallel);
        if (parallel && chunk > 0) {
            p.parallel = true;
            p.chunk = chunk;
            p.pieces = (n + chunk - 1) / chunk;
            p.threads = par.threads;
        }
    }
    return p;
}

template <class F>
void mopt_piece_tramp(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    (*static_cast<F *>(data))(lo, hi, piece);
}

// Runs f(lo, hi, piece) over the plan: its pieces on threads, or [0, n)
// as piece 0 on the calling thread.
template <class F>
void mopt_run(const mopt_plan &p, F &&f)
{
    using G = std::remove_reference_t<F>;
    if (p.parallel)
        par_for_chunks(p.n, p.chunk, p.threads, mopt_piece_tramp<G>, &f);
    else
        f(int64_t{0}, p.n, 0);
}

// The poll of a row loop: piece 0 polls the window layer every 100 calls;
// true once the Break flag is set.
inline bool mopt_poll(int32_t piece)
{
    if (piece == 0) win_poll(winpoll.pollrate[0]);
    return interp.break_flag != 0;
}

// Per-piece accumulators: pieces blocks of n doubles, each followed by 256
// spare bytes so that two threads never write one cache line; zeroed.
struct mopt_blocks {
    double *base = nullptr;
    int64_t stride = 0;
    mopt_blocks() = default;
    mopt_blocks(const mopt_blocks &) = delete;
    mopt_blocks &operator=(const mopt_blocks &) = delete;
    ~mopt_blocks() { mem_free(base); }
    // False with 3900 reported when there is no memory.
    bool make(int64_t pieces, int64_t n)
    {
        stride = n + 32;
        const uint64_t bytes = static_cast<uint64_t>(pieces) * static_cast<uint64_t>(stride) * 8u;
        base = static_cast<double *>(kv_work_alloc(bytes));
        if (!base) return false;
        std::memset(base, 0, static_cast<size_t>(bytes ? bytes : 8));
        return true;
    }
    double *at(int64_t piece) const { return base + piece * stride; }
};

// The guarded exponential: "." above 709, 0 below -709.
inline double mopt_exp(double z)
{
    if (z > 709) return MOPT_MISSING;
    if (z < -709) return 0;
    return std::exp(z);
}
inline bool mopt_miss(double x) { return !(x < MOPT_MISSING); }
// A stored element: "." for an infinity or NaN.
inline double mopt_clean(double x) { return std::isfinite(x) ? x : MOPT_MISSING; }
