// Evaluation entry points, serial and parallel.
#include "kernel/expr/vm/expr_eval.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/vm/by_values.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_parse.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

expr_matrix_state expr_matrix;

namespace {

constexpr double MISS = 0x1p1023;
constexpr uint64_t PAGE_THRESHOLD = 0x400000;  // 4 MiB, header included

// An infinity or NaN (all exponent bits set) becomes ".".
inline double clean(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? MISS : x;
}

inline void fill_command_window(syntax_ctx *sc, compiled_expr *e)
{
    int64_t gf, gl;
    by_obs_window(&gf, &gl);
    if (sc) {
        e->range_first = sc->first;
        e->range_last = sc->last;
    } else {
        e->range_first = gf;
        e->range_last = gl;
    }
    e->group_first = gf;
    e->group_last = gl;
}

inline void fill_group_window(compiled_expr *e)
{
    int64_t gf, gl;
    by_obs_window(&gf, &gl);
    e->range_first = gf;
    e->range_last = gl;
    e->group_first = gf;
    e->group_last = gl;
}

void work_release()
{
    if (!expr_matrix.work) return;
    if (expr_matrix.work_from_pages)
        munmap(expr_matrix.work, expr_matrix.work_bytes);
    else
        std::free(expr_matrix.work);
    expr_matrix.work = nullptr;
    expr_matrix.work_bytes = 0;
}

// matsize^2 doubles; blocks under 4 MiB from the heap, larger ones from
// the page allocator.  0 or 909.
int work_alloc()
{
    uint64_t ms = static_cast<uint64_t>(ksettings.matsize);
    uint64_t bytes = ms * ms * sizeof(double);
    if (bytes == 0) bytes = 1;
    if (bytes + 1 < PAGE_THRESHOLD) {
        expr_matrix.work = static_cast<double *>(std::malloc(bytes));
        expr_matrix.work_from_pages = 0;
    } else {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        expr_matrix.work = p == MAP_FAILED ? nullptr : static_cast<double *>(p);
        expr_matrix.work_from_pages = 1;
    }
    if (!expr_matrix.work) return 909;
    expr_matrix.work_bytes = bytes;
    return 0;
}

}  // namespace

int expr_eval_obs_rc(syntax_ctx *sc, compiled_expr *e, int64_t obs, double *number_out)
{
    if (e->stop_code) {
        *number_out = e->stop_gives_zero ? 0.0 : MISS;
        return static_cast<int>(e->stop_code);
    }
    fill_command_window(sc, e);
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    *number_out = clean(x);
    return static_cast<int>(e->stop_code);
}

double expr_eval_obs(syntax_ctx *sc, compiled_expr *e, int64_t obs)
{
    fill_command_window(sc, e);
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    return clean(x);
}

double expr_eval_scalar(compiled_expr *e, int64_t obs)
{
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    return clean(x);
}

int expr_eval_value(compiled_expr *e, int64_t obs, strval *value_out)
{
    if (e->stop_code) {
        *value_out = strval_take(e->pool_id);
        return static_cast<int>(e->stop_code);
    }
    fill_group_window(e);
    strval v = nullptr;
    double x;
    expr_run(e, obs, &x, &v);
    *value_out = v;
    return static_cast<int>(e->stop_code);
}

void expr_eval_window(syntax_ctx *sc, compiled_expr *e) { fill_command_window(sc, e); }

int expr_eval_obs_at(compiled_expr *e, int64_t obs, double *number_out)
{
    if (e->stop_code) {
        *number_out = e->stop_gives_zero ? 0.0 : MISS;
        return static_cast<int>(e->stop_code);
    }
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    *number_out = clean(x);
    return static_cast<int>(e->stop_code);
}

int expr_eval_value_at(compiled_expr *e, int64_t obs, strval *value_out)
{
    if (e->stop_code) {
        *value_out = strval_take(e->pool_id);
        return static_cast<int>(e->stop_code);
    }
    strval v = nullptr;
    double x;
    expr_run(e, obs, &x, &v);
    *value_out = v;
    return static_cast<int>(e->stop_code);
}

void expr_eval_values(compiled_expr *e, int64_t first, int64_t last, const expr_value_sink &sink)
{
    expr_run_values(e, first, last, sink);
}

int expr_eval_string(compiled_expr *e, int64_t obs, char *buffer)
{
    fill_group_window(e);
    strval v = nullptr;
    double x;
    expr_run(e, obs, &x, &v);
    // At most 2,045 bytes of the text; a binary value is copied as a C text.
    strval_copy_n(buffer, v, STRVAL_SHORT_MAX + 1);
    strval_free(e->pool_id, v);
    if (e->stop_code) buffer[0] = '\0';
    return static_cast<int>(e->stop_code);
}

void expr_drop_temp_matrices()
{
    // Temporaries are global matrices named "1" and a counter.
    for (int32_t i = 1; i <= expr_matrix.temp_counter; ++i)
        mat_drop_with_stripes(("1" + std::to_string(i)).c_str(), MAT_CLASS_GLOBAL);
    expr_matrix.temp_counter = 0;
}

int expr_eval_matrix(compiled_expr *e, const char *target, double *number_out)
{
    expr_matrix.temp_counter = 0;
    if (e->needs_matrix_work) {
        if (work_alloc()) return err_report(909);
    }
    expr_matrix.scalar_made_matrix = 0;
    fill_group_window(e);
    strval v = nullptr;
    double x = MISS;
    expr_run(e, 1, &x, &v);
    work_release();
    if (e->stop_code) {
        // A failing matrix instruction: drop what it made and pass its code on.
        int rc = static_cast<int>(e->stop_code);
        strval_free(e->pool_id, v);
        expr_drop_temp_matrices();
        e->stop_code = 0;
        return rc;
    }
    if (e->result_kind != 4) {
        *number_out = clean(x);
        strval_free(e->pool_id, v);
        return 0;
    }
    // A matrix result names a class-qualified matrix ("m", "e", "r" or "R"
    // and the name). A temporary result (class m, a name beginning with
    // "1") is moved to the target, a named operand copied, both with their
    // row and column names.
    std::string name = strval_data(v);
    strval_free(e->pool_id, v);
    const std::string dst = std::string("m") + target;
    const bool temporary = name.size() > 1 && name[0] == 'm' && name[1] == '1';
    int rc = temporary ? mat_move(dst.c_str(), name.c_str(), 1) : mat_copy(dst.c_str(), name.c_str(), 1);
    if (rc == 0 && expr_matrix.scalar_made_matrix) {
        // Scalars turned into 1 x 1 matrices were named "|": they are
        // named by their position in the result.
        ms_eldesc *desc = ms_desc_new();
        if (!desc) {
            rc = err_report(950);
        } else {
            rc = ms_name_placeholders(target, 10, 'r', desc);
            if (rc == 0) rc = ms_name_placeholders(target, 11, 'c', desc);
            ms_desc_free(desc);
        }
    }
    expr_drop_temp_matrices();
    return rc;
}

// ---- parallel evaluation --------------------------------------------------

namespace {

struct range_job {
    syntax_ctx *sc;
    compiled_expr *src;
    int64_t first;
    double *out;
    std::vector<uint32_t> *codes;   // stop code per piece
};

void range_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    range_job *job = static_cast<range_job *>(data);
    // Each piece works on its own borrowed copy of the record, taking its
    // temporary strings from the pool of the thread it runs on.
    compiled_expr *copy = expr_thread_copy(job->src);
    if (!copy) {
        (*job->codes)[piece] = 909;
        return;
    }
    fill_command_window(job->sc, copy);
    const double stopped = copy->stop_gives_zero ? 0.0 : MISS;
    if (int depth = copy->stop_code ? 0 : expr_block_depth(copy)) {
        expr_run_block(copy, depth, job->first + lo, hi - lo, job->out + lo);   // delivers clean values
        (*job->codes)[piece] = 0;
        expr_thread_copy_free(copy);
        return;
    }
    for (int64_t i = lo; i < hi; ++i) {
        if (copy->stop_code) {
            job->out[i] = stopped;   // a stopped record yields only this
            continue;
        }
        double x = MISS;
        expr_run(copy, job->first + i, &x, nullptr);
        job->out[i] = clean(x);
    }
    (*job->codes)[piece] = copy->stop_code;
    expr_thread_copy_free(copy);
}

}  // namespace

compiled_expr *expr_thread_copy(const compiled_expr *e)
{
    auto *copy = static_cast<compiled_expr *>(std::malloc(sizeof(compiled_expr)));
    if (!copy) return nullptr;
    std::memcpy(static_cast<void *>(copy), e, sizeof(compiled_expr));   // a byte copy owns no literals
    int pool = 0;
#if KORVA_PARALLEL
    pool = omp_get_thread_num();
#endif
    copy->pool_id = pool < STRVAL_POOLS && strval_sys.pool[pool].active ? pool : -1;
    return copy;
}

void expr_thread_copy_free(compiled_expr *copy) { std::free(copy); }

int expr_eval_obs_range(syntax_ctx *sc, compiled_expr *e, int64_t first, int64_t last, double *out,
                        int threads)
{
    int64_t n = last - first + 1;
    if (n <= 0) return static_cast<int>(e->stop_code);
    int64_t chunk = n;
    bool parallel = false;
    if (e->parallel_safe && threads > 1) {
        par_partition(n, par_thresholds.MIN_GEN, &chunk, &parallel);
        if (par.threads > threads) {
            par.threads = threads;
            chunk = (n + threads - 1) / threads;
        }
        parallel = parallel && par.threads > 1;
    }
    if (!parallel) {
        // expr_eval_obs_rc for each observation, with the window filled once.
        const double stopped = e->stop_gives_zero ? 0.0 : MISS;
        if (e->stop_code) {
            for (int64_t i = 0; i < n; ++i) out[i] = stopped;
            return static_cast<int>(e->stop_code);
        }
        fill_command_window(sc, e);
        if (int depth = expr_block_depth(e)) {
            expr_run_block(e, depth, first, n, out);   // delivers clean values
            return 0;
        }
        for (int64_t i = 0; i < n; ++i) {
            double x = MISS;
            expr_run(e, first + i, &x, nullptr);
            out[i] = clean(x);
            if (e->stop_code) {
                for (int64_t j = i + 1; j < n; ++j) out[j] = stopped;
                break;
            }
        }
        return static_cast<int>(e->stop_code);
    }
    if (e->stop_code) {
        for (int64_t i = 0; i < n; ++i) out[i] = e->stop_gives_zero ? 0.0 : MISS;
        return static_cast<int>(e->stop_code);
    }
    int64_t pieces = (n + chunk - 1) / chunk;
    std::vector<uint32_t> codes(static_cast<size_t>(pieces), 0);
    range_job job{sc, e, first, out, &codes};
    par_for_chunks(n, chunk, par.threads, range_piece, &job);
    // The first failure in observation order is the record's failure, and
    // every observation after it yields what a stopped record yields, as on
    // one thread.
    for (int64_t p = 0; p < pieces; ++p) {
        if (!codes[p]) continue;
        e->stop_code = codes[p];
        const double stopped = e->stop_gives_zero ? 0.0 : MISS;
        for (int64_t i = (p + 1) * chunk; i < n; ++i) out[i] = stopped;
        break;
    }
    return static_cast<int>(e->stop_code);
}
