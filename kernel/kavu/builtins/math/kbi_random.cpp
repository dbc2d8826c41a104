// Random-variate built-ins over the random-variate library, with their
// _kiss32, _mt64 and _mt64s twins; the uniform draws, uniform integers and
// the seed and state built-ins. A variate built-in takes the replicate
// counts r and c, then parameter matrices of common size R x C, and returns
// (r R) x (c C) draws: the parameters are tiled r times down and c times
// across. The draws of one (i, j, k) come from one call of the library's
// fill routine over the c elements l of row i + k R at stride C, so the
// stream is consumed in the order i, j, k, l and the same seed gives the
// numbers of the expression's one-draw functions.
#include <cmath>
#include <string>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/uniform_draws.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/builtins/math/kbi_random.h"
#include "kernel/expr/rvlib/rv_library.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double M = MATH_MISSING;
inline bool miss(double x) { return !(x < M); }

bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}

bool parameter_ok(const KavuValue *v) { return !kbi_refuse_function(v) && !(v->eltype != KV_REAL && fail(3253)); }

// Parameter element (i, j), a one-row (one-column) parameter supplying its
// row (column) 0.
double param(const KavuValue *v, int64_t i, int64_t j)
{
    const int64_t r = v->rows == 1 ? 0 : i, c = v->cols == 1 ? 0 : j;
    return kbi_elem(v, r * v->cols + c);
}

// The common tail of the drivers: the result (r R) x (c C), one cell call
// per (i, j, k); false on failure (nothing pushed).
template <class Cell>
bool tile(int32_t n, int64_t r, int64_t c, int64_t R, int64_t C, Cell cell)
{
    uint64_t rows = 0, cols = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(r), static_cast<uint64_t>(R), &rows) ||
        __builtin_mul_overflow(static_cast<uint64_t>(c), static_cast<uint64_t>(C), &cols)) {
        kv_vm.error_word = 3900;
        return false;
    }
    KavuValue *out = kv_new_matrix(KV_REAL, rows, cols);
    if (!out) return false;
    double *o = kv_real(out);
    const int64_t width = c * C;
    int32_t calls = 0;
    // One call per (i, j, k), also when the parameters are scalars: a fill's
    // stream can depend on how many draws one call makes (the negative
    // binomial's gamma mixture draws all its gammas first, the beta
    // switching method's split point follows the count of the call that set
    // it up), so r rows are r calls of c draws, never one call of r c.
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j)
            for (int64_t k = 0; k < r; ++k) {
                cell(i, j, c, o + (i + k * R) * width + j, C);
                if (kv_vm.error_word || kbi_poll_500(&calls)) {
                    kv_free_value(out);
                    return false;
                }
            }
    kv_builtin_return(n, out);
    return true;
}

// Rows (then columns) of two parameters: equal, or one of them 1 beside a
// nonempty other.
bool pair_conforms(int64_t a, int64_t b) { return a == b || (a == 1 && b != 0) || (b == 1 && a != 0); }

}  // namespace

bool rv_dim_arg(const KavuValue *v, int which, int64_t *count)
{
    if (kbi_refuse_function(v)) return false;
    if (v->eltype != KV_REAL && fail(3253)) return false;
    if ((v->rows != 1 || v->cols != 1) && fail(3204)) return false;
    const double x = kbi_elem(v, 0);
    if (x < 0) {
        kbi_error_line(which == 0 ? "row specification must be a nonnegative integer"
                                  : "column specification must be a nonnegative integer");
        fail(3300);
        return false;
    }
    if ((miss(x) || x > 2147483647.0) && fail(3300)) return false;
    *count = static_cast<int64_t>(std::floor(x));
    return true;
}

// r and c from arguments 1 and 2 of n.
static bool replicates(int32_t n, int64_t *r, int64_t *c)
{
    return rv_dim_arg(kv_arg(n, 1), 0, r) && rv_dim_arg(kv_arg(n, 2), 1, c);
}

void rv_fill0(int32_t n, rv_cell2 cell, int gen)
{
    int64_t r = 0, c = 0;
    if (!replicates(n, &r, &c)) return;
    // No parameters: the draws fill the r x c result in row-major order.
    tile(n, r, c, 1, 1, [&](int64_t, int64_t, int64_t count, double *out, int64_t stride) {
        cell(0, 1, count, out, stride, gen);
    });
}

void rv_fill1(int32_t n, rv_cell1 cell, int gen)
{
    int64_t r = 0, c = 0;
    if (!replicates(n, &r, &c)) return;
    const KavuValue *P = kv_arg(n, 3);
    if (!parameter_ok(P)) return;
    tile(n, r, c, P->rows, P->cols, [&](int64_t i, int64_t j, int64_t cc, double *out, int64_t stride) {
        cell(param(P, i, j), cc, out, stride, gen);
    });
}

void rv_fill2(int32_t n, rv_cell2 cell, int gen, const char *word)
{
    int64_t r = 0, c = 0;
    if (!replicates(n, &r, &c)) return;
    const KavuValue *A = kv_arg(n, 3), *B = kv_arg(n, 4);
    if (!parameter_ok(A) || !parameter_ok(B)) return;
    if (!pair_conforms(A->rows, B->rows) || !pair_conforms(A->cols, B->cols)) {
        kbi_error_line((std::string(word) + " parameter matrices nonconform").c_str());
        fail(3200);
        return;
    }
    const int64_t R = A->rows > B->rows ? A->rows : B->rows, C = A->cols > B->cols ? A->cols : B->cols;
    tile(n, r, c, R, C, [&](int64_t i, int64_t j, int64_t cc, double *out, int64_t stride) {
        cell(param(A, i, j), param(B, i, j), cc, out, stride, gen);
    });
}

void rv_fill3(int32_t n, rv_cell3 cell, int gen)
{
    int64_t r = 0, c = 0;
    if (!replicates(n, &r, &c)) return;
    const KavuValue *P[3] = {kv_arg(n, 3), kv_arg(n, 4), kv_arg(n, 5)};
    int64_t R = 0, C = 0;
    for (const KavuValue *p : P) {
        if (!parameter_ok(p)) return;
        if (p->rows > R) R = p->rows;
        if (p->cols > C) C = p->cols;
    }
    for (const KavuValue *p : P)
        if (!kv_c_conformable(R, C, p) && fail(3200)) return;
    tile(n, r, c, R, C, [&](int64_t i, int64_t j, int64_t cc, double *out, int64_t stride) {
        cell(param(P[0], i, j), param(P[1], i, j), param(P[2], i, j), cc, out, stride, gen);
    });
}

// rhypergeometric(r, c, N, K, n): the pairs (N, K), (N, n), (K, n), rows
// then columns, each with its own line.
static void rhyper_fill(int32_t n, int gen)
{
    int64_t r = 0, c = 0;
    if (!replicates(n, &r, &c)) return;
    const KavuValue *P[3] = {kv_arg(n, 3), kv_arg(n, 4), kv_arg(n, 5)};
    for (const KavuValue *p : P)
        if (!parameter_ok(p)) return;
    for (int dim = 0; dim < 2; ++dim) {
        auto size = [&](int a) { return dim == 0 ? P[a]->rows : P[a]->cols; };
        bool failed = false;
        if (!pair_conforms(size(0), size(1))) {
            kbi_error_line("N and K parameter matrices nonconform");
            failed = true;
        }
        if (!pair_conforms(size(0), size(2))) {
            kbi_error_line("N and n parameter matrices nonconform");
            failed = true;
        }
        if (!pair_conforms(size(1), size(2))) {
            kbi_error_line("K and n parameter matrices nonconform");
            failed = true;
        }
        if (failed && fail(3200)) return;
    }
    int64_t R = 0, C = 0;
    for (const KavuValue *p : P) {
        if (p->rows > R) R = p->rows;
        if (p->cols > C) C = p->cols;
    }
    tile(n, r, c, R, C, [&](int64_t i, int64_t j, int64_t cc, double *out, int64_t stride) {
        double x[3];
        for (int a = 0; a < 3; ++a) {
            x[a] = param(P[a], i, j);
            if (!miss(x[a])) x[a] = std::floor(x[a]);
        }
        rv_hypergeometric(x[0], x[1], x[2], cc, out, stride, gen);
    });
}

namespace {

// ---- the variate built-ins

void logistic_core(double, double, int64_t n, double *out, int64_t stride, int gen)
{
    rv_logistic_core(0, 1, n, out, stride, gen);
}

bool count_in(int32_t n, int32_t lo, int32_t hi) { return !((n < lo || n > hi) && fail(3001)); }

template <int GEN>
struct variates {
    static void normal(int32_t n, const char *name)
    {
        kv_vm.running_builtin = name;
        if (count_in(n, 4, 4)) rv_fill2(n, rv_normal_entry, GEN, "mean and standard deviation");
    }
    static void two(int32_t n, const char *name, rv_cell2 cell, const char *word)
    {
        kv_vm.running_builtin = name;
        if (count_in(n, 4, 4)) rv_fill2(n, cell, GEN, word);
    }
    static void one(int32_t n, const char *name, rv_cell1 cell)
    {
        kv_vm.running_builtin = name;
        if (count_in(n, 3, 3)) rv_fill1(n, cell, GEN);
    }
    static void logistic(int32_t n, const char *name)
    {
        kv_vm.running_builtin = name;
        if (!count_in(n, 2, 4)) return;
        if (n == 2) rv_fill0(n, logistic_core, GEN);
        else if (n == 3) rv_fill1(n, rv_logistic_scale, GEN);
        else rv_fill2(n, rv_logistic, GEN, "mean and scale");
    }
    static void weibull(int32_t n, const char *name, rv_cell2 two_cell, rv_cell3 three_cell, const char *word)
    {
        kv_vm.running_builtin = name;
        if (!count_in(n, 4, 5)) return;
        if (n == 4) rv_fill2(n, two_cell, GEN, word);
        else rv_fill3(n, three_cell, GEN);
    }
    static void hyper(int32_t n, const char *name)
    {
        kv_vm.running_builtin = name;
        if (count_in(n, 5, 5)) rhyper_fill(n, GEN);
    }
};

// The four names of a built-in (plain, _kiss32, _mt64, _mt64s), each
// handler running body with GEN its generator code and name its "name()".
#define KBI_VARIATE(base, body)                                                                                        \
    const char *const base##_display[4] = {#base "()", #base "_kiss32()", #base "_mt64()", #base "_mt64s()"};         \
    template <int GEN>                                                                                                 \
    void base##_at(int32_t n)                                                                                          \
    {                                                                                                                  \
        const char *name = base##_display[GEN];                                                                        \
        body;                                                                                                          \
    }                                                                                                                  \
    void kb_##base(int32_t n, int32_t) { base##_at<0>(n); }                                                            \
    void kb_##base##_kiss32(int32_t n, int32_t) { base##_at<1>(n); }                                                   \
    void kb_##base##_mt64(int32_t n, int32_t) { base##_at<2>(n); }                                                     \
    void kb_##base##_mt64s(int32_t n, int32_t) { base##_at<3>(n); }

KBI_VARIATE(rnormal, variates<GEN>::normal(n, name))
KBI_VARIATE(rgamma, variates<GEN>::two(n, name, rv_gamma, "gamma shape and scale"))
KBI_VARIATE(rbeta, variates<GEN>::two(n, name, rv_beta, "beta shape"))
KBI_VARIATE(rt, variates<GEN>::one(n, name, rv_t))
KBI_VARIATE(rlogistic, variates<GEN>::logistic(n, name))
KBI_VARIATE(rweibull, variates<GEN>::weibull(n, name, rv_weibull2, rv_weibull, "scale and shape"))
KBI_VARIATE(rweibullph, variates<GEN>::weibull(n, name, rv_weibullph2, rv_weibullph, "hazard rate and shape"))
KBI_VARIATE(rexponential, variates<GEN>::one(n, name, rv_exponential))
KBI_VARIATE(rigaussian, variates<GEN>::two(n, name, rv_igaussian, "mean and shape"))
KBI_VARIATE(rlaplace, variates<GEN>::two(n, name, rv_laplace, "mean and scale"))
KBI_VARIATE(rcauchy, variates<GEN>::two(n, name, rv_cauchy, "location and scale"))
KBI_VARIATE(rpoisson, variates<GEN>::one(n, name, rv_poisson))
KBI_VARIATE(rbinomial, variates<GEN>::two(n, name, rv_binomial, "trials and probability"))
KBI_VARIATE(rnbinomial, variates<GEN>::two(n, name, rv_nbinomial, "negative binomial"))
KBI_VARIATE(rhypergeometric, variates<GEN>::hyper(n, name))

// ---- uniform draws

// A count of uniform() and the two-argument runiform(): a real 1 x 1 array
// from 0 to 2^40 - 1, truncated.
bool uniform_count(const KavuValue *v, int64_t *count)
{
    if (kbi_refuse_function(v)) return false;
    if (v->view && fail(3103)) return false;
    if ((v->rows != 1 || v->cols != 1) && fail(3204)) return false;
    if (v->eltype != KV_REAL && fail(3253)) return false;
    const double x = kv_real(const_cast<KavuValue *>(v))[0];
    if ((!(x >= 0) || miss(x) || x > 1099511627775.0) && fail(3300)) return false;
    *count = static_cast<int64_t>(x);
    return true;
}

void uniform_fill(int32_t n, int gen)
{
    if (interp_poll_break(winpoll.pollrate[0]) && fail(1)) return;
    int64_t r = 0, c = 0;
    if (!uniform_count(kv_arg(n, 1), &r) || !uniform_count(kv_arg(n, 2), &c)) return;
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return;
    const int code = rng_resolve(gen);
    double *o = kv_real(out);
    for (int64_t k = 0; k < r * c; ++k) o[k] = rng_uniform(code);
    kv_builtin_return(n, out);
}

template <double (*F)(double, double, int)>
void range_cells(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    int32_t count = 0;
    for (int64_t l = 0; l < n; ++l) {
        const double x = F(a, b, gen);
        out[l * stride] = std::isfinite(x) && x < M ? x : M;
        if (kbi_poll_500(&count)) return;
    }
}

void kb_uniform(int32_t n, int32_t)
{
    kv_vm.running_builtin = "uniform()";
    if (count_in(n, 2, 2)) uniform_fill(n, 0);
}

KBI_VARIATE(runiform, {
    kv_vm.running_builtin = name;
    if (n == 2) uniform_fill(n, GEN);
    else if (n == 4) rv_fill2(n, range_cells<bif_runiform>, GEN, "range");
    else fail(3001);
})
KBI_VARIATE(runiformint, {
    kv_vm.running_builtin = name;
    if (count_in(n, 4, 4)) rv_fill2(n, range_cells<bif_runiformint>, GEN, "range");
})

// ---- seeds and states

void seed_or_state(int32_t n, int gen)
{
    if (interp_poll_break(winpoll.pollrate[0]) && fail(1)) return;
    if (!count_in(n, 0, 1)) return;
    const int code = rng_resolve(gen);
    if (n == 0) {
        std::string text(static_cast<size_t>(MT64S_STATE_LEN) + 1, '\0');
        if (code == 1) kiss32_state_string(text.data());
        else if (code == 2) mt64_state_string(text.data());
        else mt64s_state_string(text.data());
        text.resize(std::char_traits<char>::length(text.c_str()));
        if (kv_push_string(text.data(), text.size())) kv_vm.running_builtin = nullptr;
        return;
    }
    KavuValue *v = *kv_vm.top;
    if (kbi_refuse_function(v)) return;
    if (v->view && fail(3103)) return;
    if ((v->rows != 1 || v->cols != 1) && fail(3204)) return;
    if (v->eltype == KV_STRING) {
        const void *e = static_cast<void **>(v->data)[0];
        const std::string text(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
        const bool invalid = code == 1 ? kiss32_parse_state(text.c_str())
                             : code == 2 ? mt64_parse_state(text.c_str())
                                         : mt64s_set_state(text.c_str());
        if (invalid && fail(3300)) return;
    } else if (v->eltype == KV_REAL) {
        double x = kv_real(v)[0];
        if (!miss(x)) x = std::floor(x + 0.5);
        int32_t seed = 0;
        if (!(x < 2147483647.0)) seed = 2147483647;
        else if (x <= -2147483647.0) seed = -2147483647;
        else seed = static_cast<int32_t>(x);
        if (code == 1) kiss32_seed(seed);
        else if (code == 2) mt64_seed(seed);
        else if (mt64s_seed(seed) != 0 && fail(3300)) return;
    } else {
        fail(3255);
        return;
    }
    KavuValue *out = kv_new_matrix(KV_REAL, 0, 0);
    if (out) kv_builtin_return(1, out);
}

#define KBI_SEED(base)                                                                                                 \
    KBI_VARIATE(base, {                                                                                                \
        kv_vm.running_builtin = name;                                                                                  \
        seed_or_state(n, GEN);                                                                                         \
    })
KBI_SEED(rseed)
KBI_SEED(uniformseed)
KBI_SEED(rngstate)

}  // namespace

#define KBI_ROWS4(base)                                                                                                \
    {#base, kb_##base}, {#base "_kiss32", kb_##base##_kiss32}, {#base "_mt64", kb_##base##_mt64},                    \
        {#base "_mt64s", kb_##base##_mt64s}

const KavuBuiltinImpl kbi_family_random[] = {
    KBI_ROWS4(rnormal),      KBI_ROWS4(rgamma),      KBI_ROWS4(rbeta),     KBI_ROWS4(rt),
    KBI_ROWS4(rlogistic),    KBI_ROWS4(rweibull),    KBI_ROWS4(rweibullph), KBI_ROWS4(rexponential),
    KBI_ROWS4(rigaussian),   KBI_ROWS4(rlaplace),    KBI_ROWS4(rcauchy),   KBI_ROWS4(rpoisson),
    KBI_ROWS4(rbinomial),    KBI_ROWS4(rnbinomial),  KBI_ROWS4(rhypergeometric),
    {nullptr, nullptr},
};

const KavuBuiltinImpl kbi_family_uniform[] = {
    {"uniform", kb_uniform}, KBI_ROWS4(runiform), KBI_ROWS4(runiformint), KBI_ROWS4(rseed),
    KBI_ROWS4(uniformseed),  KBI_ROWS4(rngstate), {nullptr, nullptr},
};
