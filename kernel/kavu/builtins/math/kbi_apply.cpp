// The elementwise appliers: see the header.
#include "kernel/kavu/builtins/math/kbi_apply.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_mvnormal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

// How an argument feeds result element k of an R x C result.
enum : int { FULL = 0, SCALAR = 1, COLUMN = 2, ROW = 3 };

struct arg_src {
    const double *p = nullptr;       // the data of an array
    const KavuValue *view = nullptr; // or the view
    int64_t vcols = 1;               // the view's own columns
    int mode = FULL;
};

inline double fetch(const arg_src &a, int64_t k, int64_t C)
{
    const int64_t e = a.mode == FULL ? k : a.mode == SCALAR ? 0 : a.mode == COLUMN ? k / C : k % C;
    if (a.view) return kv_view_get(a.view, e / a.vcols, e % a.vcols);
    return a.p[e];
}

enum kernel_kind : int { K1, K2, K2R, K3, K4, T6, T7 };

constexpr int arity(int kind)
{
    return kind == K1 ? 1 : kind == K2 || kind == K2R ? 2 : kind == K3 ? 3 : kind == K4 ? 4 : kind == T6 ? 6 : 7;
}

// A kernel of any arity, kept as a plain function pointer and called as its
// own type.
using any_kernel = void (*)();

struct apply_job {
    any_kernel fn = nullptr;
    arg_src a[7];
    double *out = nullptr;
    int64_t C = 1;
};

double trinormal_guarded(const double *x)
{
    const double r = trivariate_normal_prob(x[0], x[1], x[2], x[3], x[4], x[5], 10);
    return std::isfinite(r) && r < MATH_MISSING ? r : MATH_MISSING;
}

// An infinity or NaN (all exponent bits set) becomes ".", as in the
// expression language's results.
inline double clean(double x)
{
    return (std::bit_cast<uint64_t>(x) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? MATH_MISSING : x;
}

template <int KIND>
inline double call(any_kernel fn, const double *x)
{
    if constexpr (KIND == K1) return reinterpret_cast<kbi_kernel1>(fn)(x[0]);
    if constexpr (KIND == K2) return reinterpret_cast<kbi_kernel2>(fn)(x[0], x[1]);
    if constexpr (KIND == K2R) return reinterpret_cast<kbi_kernel2>(fn)(x[1], x[0]);
    if constexpr (KIND == K3) return reinterpret_cast<kbi_kernel3>(fn)(x[0], x[1], x[2]);
    if constexpr (KIND == K4) return reinterpret_cast<kbi_kernel4>(fn)(x[0], x[1], x[2], x[3]);
    if constexpr (KIND == T6) return trinormal_guarded(x);
    if constexpr (KIND == T7) return trivariate_normal_prob(x[0], x[1], x[2], x[3], x[4], x[5], x[6]);
    return MATH_MISSING;
}

// run(a, b) over [lo, hi) as a loop that makes the counted poll
// (win_poll_counter with interval) before every element would: the calls
// that only count are counted here, and the loop calls the poll at the
// elements where it pumps, so that the runs between go without a call.
template <class Run>
void polled_runs(int64_t lo, int64_t hi, int32_t interval, Run run)
{
    int32_t counter = 0;
    for (int64_t k = lo; k < hi;) {
        const int64_t quiet = std::min<int64_t>(hi - k, std::max<int64_t>(0, int64_t{interval} - 1 - counter));
        if (quiet > 0) {
            run(k, k + quiet);
            k += quiet;
            counter += static_cast<int32_t>(quiet);
        }
        if (k < hi) {
            win_poll_counter(&counter, interval);
            run(k, k + 1);
            ++k;
        }
    }
}

// Elements [lo, hi) of the result; with poll, the counted poll before each.
template <int KIND>
void run_range(const apply_job &j, int64_t lo, int64_t hi, bool poll)
{
    constexpr int N = arity(KIND);
    bool plain = true;
    for (int i = 0; i < N; ++i) plain = plain && j.a[i].mode == FULL && !j.a[i].view;
    const auto run = [&](int64_t a, int64_t b) {
        double x[7];
        if (plain) {
            if constexpr (KIND == K1) {
                const kbi_kernel1 f = reinterpret_cast<kbi_kernel1>(j.fn);
                const double *p = j.a[0].p;
                for (int64_t k = a; k < b; ++k) j.out[k] = clean(f(p[k]));
                return;
            }
            for (int64_t k = a; k < b; ++k) {
                for (int i = 0; i < N; ++i) x[i] = j.a[i].p[k];
                j.out[k] = clean(call<KIND>(j.fn, x));
            }
            return;
        }
        for (int64_t k = a; k < b; ++k) {
            for (int i = 0; i < N; ++i) x[i] = fetch(j.a[i], k, j.C);
            j.out[k] = clean(call<KIND>(j.fn, x));
        }
    };
    if (poll)
        polled_runs(lo, hi, winpoll.pollrate[1], run);
    else
        run(lo, hi);
}

template <int KIND>
void piece_body(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    run_range<KIND>(*static_cast<const apply_job *>(data), lo, hi, piece == 0);
}

// Elements of a block of rows of the serial loop.
constexpr int64_t APPLY_BLOCK = 1024;

// Runs the kernel over the n = R x C elements: in parallel when the plan
// says so (thread 0 polls, Break is looked at after the region), else a
// block of rows at a time with a poll before each block. False on Break
// (error word 1).
template <int KIND>
bool run_all(apply_job &j, int64_t R)
{
    const int64_t C = j.C, n = R * C;
    if (par_processors() > 1 && n > 1) {
        int64_t chunk = n;
        bool parallel = false;
        par_partition_long(n, par_thresholds.MIN_KAVUOP, &chunk, &parallel);
        if (parallel) {
            par_for_chunks(n, chunk, par.threads, piece_body<KIND>, &j);
            if (interp.break_flag) {
                kv_vm.error_word = 1;
                return false;
            }
            return true;
        }
    }
    // Whole rows, at least APPLY_BLOCK elements at a time, with a poll
    // before each block: a column vector is not taken one element (and one
    // poll) at a time.
    const int64_t rows = std::max<int64_t>(1, APPLY_BLOCK / std::max<int64_t>(C, 1));
    for (int64_t i = 0; i < R; i += rows) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            kv_vm.error_word = 1;
            return false;
        }
        run_range<KIND>(j, i * C, std::min(R, i + rows) * C, false);
    }
    return true;
}

template <int KIND>
void apply_n(any_kernel fn)
{
    constexpr int N = arity(KIND);
    KavuValue *v[7];
    for (int i = 0; i < N; ++i) v[i] = kv_arg(N, i + 1);
    for (int i = 0; i < N; ++i)
        if (kbi_refuse_function(v[i])) return;
    for (int i = 0; i < N; ++i)
        if (v[i]->eltype != KV_REAL) {
            kv_vm.error_word = 3253;
            return;
        }
    int64_t R = 0, C = 0;
    if (N == 1) {
        R = v[0]->rows;
        C = v[0]->cols;
    } else {
        for (int i = 0; i < N; ++i) {
            if (v[i]->rows > R) R = v[i]->rows;
            if (v[i]->cols > C) C = v[i]->cols;
        }
        for (int i = 0; i < N; ++i)
            if (!kv_c_conformable(R, C, v[i])) {
                kv_vm.error_word = 3200;
                return;
            }
    }
    // Views of time-series-operated variables reload their settings (3598).
    for (int i = 0; i < N; ++i)
        if (v[i]->view && kv_view_prepare(v[i])) return;
    apply_job j;
    j.fn = fn;
    j.C = C;
    // Views of double variables are read into a scratch array at once: a
    // column of records costs less than cell-by-cell reads on every thread.
    std::vector<double> scratch[7];
    for (int i = 0; i < N; ++i) {
        arg_src &a = j.a[i];
        const KavuValue *x = v[i];
        if (x->rows == R && x->cols == C) a.mode = FULL;
        else if (x->rows == 1 && x->cols == 1) a.mode = SCALAR;
        else if (x->cols == 1) a.mode = COLUMN;
        else a.mode = ROW;
        // (A single full-size argument is read into the result itself later.)
        bool read = x->view == 1 && x->rows * x->cols > 1 && !(N == 1 && a.mode == FULL);
        if (read) {
            scratch[i].resize(static_cast<size_t>(x->rows * x->cols));
            for (int64_t c = 0; read && c < x->cols; ++c)
                read = kv_view_read_double_column(x, c, scratch[i].data() + c, x->cols);
        }
        if (read) {
            a.p = scratch[i].data();
        } else if (x->view) {
            a.view = x;
            a.vcols = x->cols > 0 ? x->cols : 1;
        } else {
            a.p = static_cast<const double *>(x->data);
        }
    }
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(R), static_cast<uint64_t>(C));
    if (!out) return;
    j.out = kv_real(out);
    if (N == 1 && j.a[0].view && j.a[0].mode == FULL && v[0]->view == 1) {
        // The kernel then runs over the result in place.
        bool read = true;
        for (int64_t c = 0; read && c < C; ++c) read = kv_view_read_double_column(v[0], c, j.out + c, C);
        if (read) {
            j.a[0].view = nullptr;
            j.a[0].p = j.out;
        }
    }
    if (!run_all<KIND>(j, R)) {
        kv_free_value(out);
        return;
    }
    kv_builtin_return(N, out);
}

// ---- kv_apply_math

struct math_job {
    kbi_kernel1 realfn = nullptr;
    kbi_complex_fn complexfn = nullptr;
    const KavuValue *view = nullptr;
    int64_t vcols = 1;
    const double *in = nullptr;
    double *out = nullptr;
    int64_t n = 0;  // elements (the offset of the imaginary plane)
};

void math_range(const math_job &j, int64_t lo, int64_t hi, bool poll)
{
    const auto run = [&](int64_t a, int64_t b) {
        if (j.complexfn) {
            for (int64_t k = a; k < b; ++k) {
                double re = 0, im = 0;
                j.complexfn(j.in[k], j.in[k + j.n], &re, &im);
                j.out[k] = re;
                j.out[k + j.n] = im;
            }
            return;
        }
        if (j.view) {
            for (int64_t k = a; k < b; ++k) j.out[k] = clean(j.realfn(kv_view_get(j.view, k / j.vcols, k % j.vcols)));
            return;
        }
        const kbi_kernel1 f = j.realfn;
        for (int64_t k = a; k < b; ++k) j.out[k] = clean(f(j.in[k]));
    };
    if (poll)
        polled_runs(lo, hi, winpoll.pollrate[1], run);
    else
        run(lo, hi);
}

void math_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    math_range(*static_cast<const math_job *>(data), lo, hi, piece == 0);
}

// Serial or by the parallel plan; false on a Break seen after the region.
bool math_run(math_job &j)
{
    if (par_processors() > 1 && j.n > 1) {
        int64_t chunk = j.n;
        bool parallel = false;
        par_partition_long(j.n, par_thresholds.MIN_KAVUOP, &chunk, &parallel);
        if (parallel) {
            par_for_chunks(j.n, chunk, par.threads, math_piece, &j);
            if (interp.break_flag) {
                kv_vm.error_word = 1;
                return false;
            }
            return true;
        }
    }
    // Serially the kernel polls as thread 0 does, so that Break stops a
    // long call here too.
    math_range(j, 0, j.n, true);
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return false;
    }
    return true;
}

}  // namespace

double kbi_elem(const KavuValue *v, int64_t e)
{
    if (v->view) {
        const int64_t c = v->cols > 0 ? v->cols : 1;
        return kv_view_get(v, e / c, e % c);
    }
    return static_cast<const double *>(v->data)[e];
}

bool kbi_refuse_function(const KavuValue *v)
{
    if (!kv_is_function(v)) return false;
    kv_vm.error_word = 3102;
    return true;
}

void kbi_error_line(const char *text) { disp_text_at(LEVEL_ERROR, std::string(text) + "\n"); }

bool kbi_poll_500(int32_t *count)
{
    if (++*count < 500) return false;
    *count = 0;
    if (!interp_poll_break(winpoll.pollrate[0])) return false;
    kv_vm.error_word = 1;
    return true;
}

void kv_apply1(kbi_kernel1 f) { apply_n<K1>(reinterpret_cast<any_kernel>(f)); }
void kv_apply2(kbi_kernel2 f) { apply_n<K2>(reinterpret_cast<any_kernel>(f)); }
void kv_apply2_rev(kbi_kernel2 f) { apply_n<K2R>(reinterpret_cast<any_kernel>(f)); }
void kv_apply3(kbi_kernel3 f) { apply_n<K3>(reinterpret_cast<any_kernel>(f)); }
void kv_apply4(kbi_kernel4 f) { apply_n<K4>(reinterpret_cast<any_kernel>(f)); }
void kv_apply_trinormal6() { apply_n<T6>(nullptr); }
void kv_apply_trinormal7() { apply_n<T7>(nullptr); }

void kv_apply_math(const char *name, kbi_kernel1 realfn, kbi_complex_fn complexfn)
{
    kv_vm.running_builtin = name;
    KavuValue *a = *kv_vm.top;
    if (kbi_refuse_function(a)) return;
    if (a->eltype != KV_REAL && a->eltype != KV_COMPLEX) {
        kv_vm.error_word = 3251;
        return;
    }
    if (interp_poll_break(winpoll.pollrate[0])) {
        kv_vm.error_word = 1;
        return;
    }
    const bool complex = a->eltype == KV_COMPLEX;
    if (complex && !complexfn) {
        kv_vm.error_word = 3253;
        return;
    }
    if (!complex && a->view && kv_view_prepare(a)) return;
    KavuValue *out = a;
    if (a->refcount != 1 || a->view || a->name) {
        out = kv_new_matrix(a->eltype, static_cast<uint64_t>(a->rows), static_cast<uint64_t>(a->cols));
        if (!out) return;
    }
    math_job j;
    j.realfn = realfn;
    j.complexfn = complex ? complexfn : nullptr;
    j.n = a->rows * a->cols;
    j.out = kv_real(out);
    if (a->view) {
        // Columns of double variables are read into the result at once and
        // the kernel runs over them there; other views cell by cell.
        bool read = !complex && a->view == 1;
        for (int64_t c = 0; read && c < a->cols; ++c) read = kv_view_read_double_column(a, c, j.out + c, a->cols);
        if (read) {
            j.in = j.out;
        } else {
            j.view = a;
            j.vcols = a->cols > 0 ? a->cols : 1;
        }
    } else {
        j.in = static_cast<const double *>(a->data);
    }
    if (!math_run(j)) {
        if (out != a) kv_free_value(out);
        return;
    }
    kv_builtin_return(1, out);
}
