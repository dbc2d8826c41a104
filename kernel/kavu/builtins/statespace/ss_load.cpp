// Loading the state-space model and filter records from their Kavu pointer
// columns, with the checks of every member the filter reads, the checks of
// the derivative stores, the fresh collapse members of a run and the
// working storage.
#include <algorithm>
#include <cmath>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/builtins/statespace/ss_filter.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

bool ss_lock_used = false;

#if KORVA_PARALLEL
namespace {
omp_nest_lock_t ss_value_lock;
}
void ss_lock()
{
    if (ss_lock_used) omp_set_nest_lock(&ss_value_lock);
}
void ss_unlock()
{
    if (ss_lock_used) omp_unset_nest_lock(&ss_value_lock);
}
void ss_lock_begin()
{
    omp_init_nest_lock(&ss_value_lock);
    ss_lock_used = true;
}
void ss_lock_end()
{
    ss_lock_used = false;
    omp_destroy_nest_lock(&ss_value_lock);
}
#else
void ss_lock() {}
void ss_unlock() {}
void ss_lock_begin() {}
void ss_lock_end() {}
#endif

KavuValue *ss_member(KavuValue *col, int j)
{
    if (!col || col->eltype != KV_POINTER || j < 1 || j > col->rows * col->cols) return nullptr;
    return static_cast<KavuValue **>(col->data)[j - 1];
}

int ss_struct_column(KavuValue *arg, int min_rows, KavuValue **col)
{
    if (kv_is_function(arg) || arg->eltype != KV_STRUCT || arg->rows * arg->cols < 1) return 3259;
    KavuValue *inst = static_cast<KavuValue **>(arg->data)[0];
    if (!inst || inst->eltype != KV_POINTER || inst->rows < 1) return 3259;
    KavuValue *first = static_cast<KavuValue **>(inst->data)[0];
    if (!first || kv_is_function(first) || first->eltype != KV_POINTER) return 3257;
    if (first->rows < min_rows || first->cols != 1) return 3200;
    *col = first;
    return 0;
}

namespace {

// A member that must be a value: 3102 when absent or a function.
int need_value(const KavuValue *v) { return !v || kv_is_function(v) ? 3102 : 0; }

int real_value(const KavuValue *v)
{
    if (int rc = need_value(v)) return rc;
    return kbi_need_real(v);
}

// A real value the filter reads or writes through its address: a dataset
// view (3103) has no such storage.
int dense(const KavuValue *v)
{
    if (int rc = real_value(v)) return rc;
    return kbi_need_array(v);
}

int dense_square(const KavuValue *v)
{
    if (int rc = dense(v)) return rc;
    return v->rows == v->cols ? 0 : 3205;
}

int real_scalar(const KavuValue *v)
{
    if (int rc = real_value(v)) return rc;
    return kbi_need_scalar(v);
}

// A whole-number scalar member truncated toward zero; values outside the
// 64-bit range (a missing value among them) become the most negative one.
int whole(const KavuValue *v, int64_t *out)
{
    if (int rc = real_value(v)) return rc;
    if (v->rows * v->cols < 1) return 3204;
    const double x = kbi_real_flat(v, 0);
    *out = x >= -9223372036854775808.0 && x < 9223372036854775808.0 ? static_cast<int64_t>(x) : INT64_MIN;
    return 0;
}

int number(const KavuValue *v, double *out)
{
    if (int rc = real_value(v)) return rc;
    if (v->rows * v->cols < 1) return 3204;
    *out = kbi_real_flat(v, 0);
    return 0;
}

bool is(const KavuValue *v, int64_t r, int64_t c) { return v->rows == r && v->cols == c; }

// The guard element: -99 as the first element of the last member.
bool guard_ok(const KavuValue *v)
{
    return v && !kv_is_function(v) && v->eltype == KV_REAL && v->rows * v->cols >= 1 && kbi_real_flat(v, 0) == -99;
}

}  // namespace

int ss_model_load(KavuValue *col, bool data, ss_model *mo)
{
    if (col->rows < SS_MODEL_MEMBERS || col->cols != 1) return 3200;
    *mo = ss_model();
    mo->col = col;
    for (int j = 1; j <= SS_MODEL_MEMBERS; ++j) mo->mem[j] = ss_member(col, j);
    KavuValue *const *M = mo->mem;
    if (!guard_ok(M[57])) return 3001;
    const struct {
        int j;
        int64_t *to;
    } wholes[] = {{1, &mo->method}, {3, &mo->ps},  {6, &mo->n},  {7, &mo->m},  {8, &mo->k},  {9, &mo->ne},
                  {10, &mo->r},     {11, &mo->q},  {12, &mo->alt}, {26, &mo->d}, {53, &mo->coll_obs}};
    for (const auto &w : wholes)
        if (int rc = whole(M[w.j], w.to)) return rc;
    if (int rc = number(M[4], &mo->c0)) return rc;
    // T: a real square value. The system matrices are read through their
    // addresses, so none may be a dataset view (3103); the parameter table
    // is read element by element.
    if (int rc = dense_square(M[18])) return rc;
    for (int j : {21, 22})
        if (int rc = dense(M[j])) return rc;
    if (int rc = real_value(M[31])) return rc;
    if (int rc = real_scalar(M[5])) return rc;
    mo->tol = kbi_real_flat(M[5], 0);
    if (mo->m < 1 || mo->k < 1) return 3200;
    if (!is(M[18], mo->m, mo->m) || !is(M[21], mo->k, mo->m)) return 3200;
    if (mo->ne < 0) mo->ne = 0;
    if (mo->ne > 0) {
        if (int rc = dense(M[19])) return rc;
        if (M[22]->rows > 0 && !is(M[22], mo->k, mo->ne)) return 3200;
        if (M[19]->rows > 0 && !is(M[19], mo->m, mo->ne)) return 3200;
    }
    const struct {
        int j;
        int64_t size;
        bool when;
    } squares[] = {{27, mo->k, true}, {28, mo->m, true}, {30, mo->k, mo->q != 0}, {29, mo->m, mo->r != 0}};
    for (const auto &s : squares) {
        if (!s.when) continue;
        if (int rc = dense_square(M[s.j])) return rc;
        if (M[s.j]->rows != s.size) return 3200;
    }
    if (mo->d != 0) {
        if (int rc = dense(M[40])) return rc;
        if (!is(M[40], mo->d, 1)) return 3200;
    }
    mo->np = M[31]->cols;
    if ((M[31]->rows != 3 && M[31]->rows != 4) || mo->np < 1) return 3200;
    if (data) {
        if (mo->n < 0) return 3200;
        if (int rc = real_value(M[34])) return rc;
        if (!is(M[34], mo->n, mo->k)) return 3200;
        if (mo->ne > 0) {
            if (int rc = real_value(M[35])) return rc;
            if (!is(M[35], mo->n, mo->ne)) return 3200;
        }
    }
    return 0;
}

int ss_filter_load(KavuValue *col, int64_t m, int64_t k, ss_filter *f)
{
    if (col->rows < SS_FILTER_MEMBERS || col->cols != 1) return 3200;
    *f = ss_filter();
    f->col = col;
    for (int j = 1; j <= SS_FILTER_MEMBERS; ++j) f->mem[j] = ss_member(col, j);
    KavuValue *const *F = f->mem;
    if (!guard_ok(F[19])) return 3001;
    // Every matrix of the filter is read and written in place, the array
    // (member 7) and F^-1/2 Z (member 9) among them.
    for (int j : {6, 14, 17, 13, 15, 16, 7, 9})
        if (int rc = dense(F[j])) return rc;
    for (int j : {8, 5, 4, 10, 12, 11})
        if (int rc = dense_square(F[j])) return rc;
    for (int j : {2, 3, 1, 18}) {
        if (int rc = dense(F[j])) return rc;
        if (int rc = kbi_need_scalar(F[j])) return rc;
    }
    const int64_t I = F[16]->cols;
    if (I < 1) return 3200;
    const struct {
        int j;
        int64_t r, c;
    } shapes[] = {{4, k, k},         {5, m, m},         {6, m, k},  {7, 2 * m + k, m + k}, {8, m + k, m + k},
                  {9, k, m},         {10, k, k},        {11, m, m}, {12, m, m},            {13, k, I},
                  {14, k, I},        {15, m, I},        {16, m, I}, {17, k, I}};
    for (const auto &s : shapes)
        if (!is(F[s.j], s.r, s.c)) return 3200;
    f->I = I;
    return 0;
}

namespace {

// A pointer column of np matrices each rows x cols (3200 otherwise).
int deriv_list(const KavuValue *v, int64_t np, int64_t rows, int64_t cols)
{
    if (!v || v->eltype != KV_POINTER || !is(v, np, 1)) return 3200;
    for (int64_t i = 0; i < np; ++i) {
        const KavuValue *e = static_cast<KavuValue *const *>(v->data)[i];
        if (!e || kv_is_function(e) || e->eltype != KV_REAL || e->view) return 3200;
        if (rows >= 0 && !is(e, rows, cols)) return 3200;
    }
    return 0;
}

int real_shape(const KavuValue *v, int64_t r, int64_t c)
{
    return v && !kv_is_function(v) && v->eltype == KV_REAL && !v->view && is(v, r, c) ? 0 : 3200;
}

}  // namespace

int ss_check_deriv_stores(const ss_model &mo)
{
    const int64_t np = mo.np;
    // The system matrices only the score recursion reads: R (m x r), G
    // (k x q), Q and H square; each may be absent (0 rows).
    const struct {
        int j;
        int64_t rows;
    } sys[] = {{20, mo.m}, {23, mo.k}, {24, -1}, {25, -1}};
    for (const auto &s : sys) {
        const KavuValue *v = mo.mem[s.j];
        if (!v) continue;
        if (int rc = real_value(v)) return rc;
        if (v->view) return 3103;
        if (v->rows == 0) continue;
        if (s.rows >= 0 ? v->rows != s.rows : v->rows != v->cols) return 3200;
    }
    // Stacked state-covariance blocks (member 41 = 1) must fit in Q: the
    // derivatives of their sizes (members 44 and 45) are written into it.
    auto first = [&](int j) {
        const KavuValue *v = mo.mem[j];
        return v && !kv_is_function(v) && v->eltype == KV_REAL && v->rows * v->cols >= 1 ? kbi_real_flat(v, 0) : 0.0;
    };
    if (first(41) == 1) {
        const double ba = first(44), bb = first(45);
        const double rq = mo.mem[24] && !kv_is_function(mo.mem[24]) ? static_cast<double>(mo.mem[24]->rows) : 0;
        if (!(ba >= 0 && bb >= 0 && ba + bb <= rq)) return 3200;
    }
    // The state derivatives keep the column count of the state; the filter
    // checks them against it at every step.
    if (int rc = deriv_list(mo.mem[37], np, -1, -1)) return rc;
    if (int rc = deriv_list(mo.mem[38], np, mo.m, mo.m)) return rc;
    if (mo.alt != 0)
        if (int rc = deriv_list(mo.mem[52], np, mo.m, mo.m)) return rc;
    if (mo.diffuse()) {
        const int64_t d = std::max<int64_t>(mo.d, 0);
        if (int rc = deriv_list(mo.mem[39], np, d > 0 ? d : -1, d)) return rc;
        if (int rc = real_shape(mo.mem[32], d, np)) return rc;
    }
    if (mo.method == 2)
        if (int rc = real_shape(mo.mem[56], np, 1)) return rc;
    return 0;
}

int ss_check_state_stores(const ss_model &mo, int64_t I)
{
    KavuValue **dA = static_cast<KavuValue **>(mo.mem[37]->data);
    for (int64_t i = 0; i < mo.np; ++i)
        if (dA[i]->rows != mo.m || dA[i]->cols != I) return 3200;
    // A filter started with diffuse columns accumulates the derivatives of
    // s and S at every diffuse observation, with the diffuse structures
    // active or not.
    if (!mo.diffuse() && mo.d > 0 && I > 1) {
        if (int rc = deriv_list(mo.mem[39], mo.np, mo.d, mo.d)) return rc;
        if (int rc = real_shape(mo.mem[32], mo.d, mo.np)) return rc;
    }
    return 0;
}

namespace {

void add_value(const KavuValue *v, std::vector<const KavuValue *> *out)
{
    if (v && !kv_is_function(v)) out->push_back(v);
}

// The matrices of a pointer-column member.
void add_list(const KavuValue *v, std::vector<const KavuValue *> *out)
{
    if (!v || kv_is_function(v) || v->eltype != KV_POINTER) return;
    for (int64_t i = 0; i < v->rows * v->cols; ++i) add_value(static_cast<KavuValue *const *>(v->data)[i], out);
}

}  // namespace

void ss_member_values(const ss_model &mo, const ss_filter *f, std::vector<const KavuValue *> *out)
{
    // Members 2, 13, 14, 46, 47 and 51 are not read: they may carry
    // anything, a result among them.
    for (int j = 1; j <= SS_MODEL_MEMBERS; ++j)
        if (j != 2 && j != 13 && j != 14 && j != 46 && j != 47 && j != 51) add_value(mo.mem[j], out);
    for (int j : {37, 38, 39, 52}) add_list(mo.mem[j], out);
    if (f)
        for (int j = 1; j <= SS_FILTER_MEMBERS; ++j) add_value(f->mem[j], out);
}

void ss_written_values(const ss_model &mo, const ss_filter &f, std::vector<const KavuValue *> *out)
{
    for (int j = 1; j < SS_FILTER_MEMBERS; ++j) add_value(f.mem[j], out);
    for (int j : {37, 38, 39}) add_list(mo.mem[j], out);
    if (mo.d > 0)
        for (int j : {32, 40}) add_value(mo.mem[j], out);
    if (f.I > 1) add_value(mo.mem[53], out);
    if (mo.method == 2)
        for (int j : {54, 55, 56}) add_value(mo.mem[j], out);
    // Empty values take no writes.
    out->erase(std::remove_if(out->begin(), out->end(), [](const KavuValue *v) { return v->rows * v->cols == 0; }),
               out->end());
}

int ss_outputs_apart(const std::vector<const KavuValue *> &values, std::initializer_list<const KavuValue *> outputs)
{
    for (auto o = outputs.begin(); o != outputs.end(); ++o) {
        if (!*o) continue;
        if (std::find(values.begin(), values.end(), *o) != values.end()) return 3002;
        for (auto p = outputs.begin(); p != o; ++p)
            if (*p == *o) return 3002;
    }
    return 0;
}

int ss_fresh_collapse_members(ss_model *mo, bool store)
{
    KavuValue *tmpl = mo->mem[36];
    if (!tmpl || kv_is_function(tmpl)) return 3102;
    for (int j : {15, 33}) {
        ss_lock();
        KavuValue *c = kv_dup_value(tmpl);
        if (c) c->level = -1;
        ss_unlock();
        if (!c) return kv_vm.error_word ? kv_vm.error_word : 3900;
        if (store) {
            ss_lock();
            kv_set_ptr(static_cast<KavuValue **>(mo->col->data), j - 1, c);
            ss_unlock();
        } else {
            ++c->refcount;
        }
        mo->mem[j] = c;
    }
    return 0;
}

int ss_work_alloc(const ss_model &mo, const ss_filter &f, bool scores, ss_work *w)
{
    const int64_t m = mo.m, k = mo.k, I = f.I, d = std::max<int64_t>(mo.d, 0);
    const int64_t s = m + k + I + d + 2;
    const int64_t rows = 2 * m + k, cols = m + k;
    try {
        w->y.assign(static_cast<size_t>(k), MATH_MISSING);
        w->xb.assign(static_cast<size_t>(2 * mo.ne), MATH_MISSING);
        w->E.assign(static_cast<size_t>(I * I), 0.0);
        w->Q.assign(static_cast<size_t>(I * I), 0.0);
        w->tmp.assign(static_cast<size_t>(16 * s * s), 0.0);
        if (scores) w->sc.assign(static_cast<size_t>(40 * s * s), 0.0);
        w->finv.assign(static_cast<size_t>(m * m), 0.0);
        // The array of a step and the collapse's (m + d) x m array.
        const int64_t big = std::max(rows * cols, (m + d) * m);
        w->qr.a.assign(static_cast<size_t>(big), 0.0);
        w->qr.tau.assign(static_cast<size_t>(std::max(cols, m)), 0.0);
        w->qr.jpvt.assign(static_cast<size_t>(std::max(cols, m)), 1);
    } catch (...) {
        return 3900;
    }
    if (!w->qr.fn) {
        w->qr.fn = kvl_fn<ss_qr::dgeqp3_fn>("dgeqp3_");
        if (!w->qr.fn) return kv_vm.error_word ? kv_vm.error_word : 3930;
        w->qr.fn2 = kvl_fn<ss_qr::dgeqr2_fn>("dgeqr2_");
    }
    // Workspace: the largest the two arrays need (3n + 1 with blocks).
    const int64_t nmax = std::max(cols, m);
    const int nb = std::max(1, kvl_block_size("DGEQRF", static_cast<int>(std::max(rows, m + d)),
                                              static_cast<int>(nmax)));
    w->qr.nb = w->qr.fn2 ? nb : 0;
    try {
        w->qr.work.assign(static_cast<size_t>(std::max<int64_t>(2 * nmax + (nmax + 1) * nb, 3 * nmax + 1)), 0.0);
    } catch (...) {
        return 3900;
    }
    w->par.clear();
    w->dm.clear();
    w->mss = 0;
    w->info = 0;
    return 0;
}
