// Built-ins that edit the caller's value in place: swap(),
// _editmissing(), _editvalue(), _replacevalues().
#include <string>
#include <utility>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A 1 x 1 edit value as (real, imaginary) for a matrix of type target; 0
// or the code. A missing real part carries its code into the imaginary one.
int kv_edit_arg(KavuValue *v, int16_t target, double *re, double *im)
{
    // A complex edit value is accepted only when the matrix is complex too, since a real matrix
    // has nowhere to put the imaginary part.
    if (target == KV_COMPLEX) {
        if (int rc = kbi_need_numeric(v)) return rc;
    } else if (int rc = kbi_need_real(v)) {
        return rc;
    }
    if (v->eltype == KV_COMPLEX) {
        *re = static_cast<const double *>(v->data)[0];
        *im = static_cast<const double *>(v->data)[1];
    } else {
        if (int rc = kbi_prepare(v)) return rc;
        *re = kbi_real_at(v, 0, 0);
        *im = 0;
    }
    // The plain comparison of both parts in _editvalue() then looks for the same missing code in
    // each half of a complex element.
    if (kbi_missing(*re)) *im = *re;
    return 0;
}

// The contents change places while the two KavuValue objects stay put, so no element is copied and
// each keeps its own name and reference count. Types and shapes may differ, because they move
// along.
void kbi_swap(int32_t n, int32_t)
{
    kv_vm.running_builtin = "swap()";
    KavuValue *a = kv_arg(n, 1), *b = kv_arg(n, 2);
    if (int rc = kbi_need_value(a)) return kbi_fail(rc);
    if (int rc = kbi_need_value(b)) return kbi_fail(rc);
    // These seven fields describe one block of data together and must move as a set; leaving one
    // out would pair one value's data with the other's description.
    std::swap(a->data, b->data);
    std::swap(a->bytes, b->bytes);
    std::swap(a->rows, b->rows);
    std::swap(a->cols, b->cols);
    std::swap(a->eltype, b->eltype);
    std::swap(a->view, b->view);
    std::swap(a->pool, b->pool);
    kbi_return_empty(n);
}

void kbi_editmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_editmissing()";
    KavuValue *x = kv_arg(n, 1), *v = kv_arg(n, 2);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(x)) return kbi_fail(rc);
    if (int rc = kbi_need_array(x)) return kbi_fail(rc);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    double re = 0, im = 0;
    if (int rc = kv_edit_arg(v, x->eltype, &re, &im)) return kbi_fail(rc);
    // Break is polled before the first write, so stopping here leaves x unchanged. The loop does
    // not poll, and by the second poll after it the edits are already made.
    if (kbi_break_pending()) return;
    const int64_t m = x->rows * x->cols;
    double *d = kv_real(x);
    // The real part alone decides whether an element is missing. In a 2 x 2 complex x (m = 4), a
    // missing d[1] is replaced by re and its imaginary half d[5] by im.
    for (int64_t k = 0; k < m; ++k)
        if (kbi_missing(d[k])) {
            d[k] = re;
            if (x->eltype == KV_COMPLEX) d[m + k] = im;
        }
    if (kbi_break_pending()) return;
    kbi_return_empty(n);
}

// Expects a 1 x 1 string value, which the caller has checked, and returns a copy of its own. A
// view is read through kv_sview_get_at rather than from an element pointer.
std::string text_of(const KavuValue *v)
{
    if (v->view) return kv_sview_get_at(v, 0, 0);
    const void *e = static_cast<void *const *>(v->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

void kbi_editvalue(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_editvalue()";
    KavuValue *x = kv_arg(n, 1), *from = kv_arg(n, 2), *to = kv_arg(n, 3);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (x->eltype != KV_REAL && x->eltype != KV_COMPLEX && x->eltype != KV_STRING) return kbi_fail(3256);
    if (int rc = kbi_need_array(x)) return kbi_fail(rc);
    for (const KavuValue *a : {from, to}) {
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
    }
    const int64_t m = x->rows * x->cols;
    if (x->eltype == KV_STRING) {
        if (kbi_break_pending()) return;
        if (from->eltype != KV_STRING || to->eltype != KV_STRING) return kbi_fail(3254);
        // Because f and t are separate copies, they stay valid while elements are replaced, even
        // if from or to is the same value as x.
        const std::string f = text_of(from), t = text_of(to);
        void **el = static_cast<void **>(x->data);
        for (int64_t k = 0; k < m; ++k) {
            const void *e = el[k];
            // Lengths are compared first, so the byte comparison never runs past a shorter
            // element. It covers the full length, so a zero byte inside the text counts like any
            // other.
            if (static_cast<size_t>(kv_str_len(e)) != f.size() || f.compare(0, f.size(), kv_str_bytes(e), f.size()))
                continue;
            // On failure the elements replaced so far keep their new text.
            if (kv_str_set(el, k, t.data(), static_cast<int32_t>(t.size()))) return;
        }
        return kbi_return_empty(n);
    }
    double fr = 0, fi = 0, tr = 0, ti = 0;
    if (int rc = kv_edit_arg(from, x->eltype, &fr, &fi)) return kbi_fail(rc);
    if (int rc = kv_edit_arg(to, x->eltype, &tr, &ti)) return kbi_fail(rc);
    if (kbi_break_pending()) return;
    double *d = kv_real(x);
    if (x->eltype == KV_REAL) {
        for (int64_t k = 0; k < m; ++k)
            if (d[k] == fr) d[k] = tr;
    } else {
        // Both halves must match exactly. A real from of 2 arrives as (2, 0), so 2 + 0i is
        // replaced and 2 + 3i is not.
        for (int64_t k = 0; k < m; ++k)
            if (d[k] == fr && d[m + k] == fi) {
                d[k] = tr;
                d[m + k] = ti;
            }
    }
    kbi_return_empty(n);
}

// Elements of x are overwritten where sel is nonzero, which includes missing values in sel. sel
// must have x's shape, while each dimension of vals may equal x's or be 1.
void kbi_replacevalues(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_replacevalues()";
    KavuValue *x = kv_arg(n, 1), *sel = kv_arg(n, 2), *vals = kv_arg(n, 3);
    for (const KavuValue *a : {x, sel, vals}) {
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
        if (int rc = kbi_need_real(a)) return kbi_fail(rc);
        if (int rc = kbi_need_array(a)) return kbi_fail(rc);
    }
    const int64_t r = x->rows, c = x->cols;
    if (sel->rows != r || sel->cols != c) return kbi_fail(3200);
    if ((vals->rows != r && vals->rows != 1) || (vals->cols != c && vals->cols != 1)) return kbi_fail(3200);
    double *d = kv_real(x);
    const double *s = kv_real(sel), *v = kv_real(vals);
    // A dimension of size 1 is reused along x by holding its index at 0. For a 2 x 3 x, element
    // (1, 2) takes v[2] from a 1 x 3 vals, v[1] from a 2 x 1 and v[0] from a 1 x 1.
    const bool by_row = vals->rows == r, by_col = vals->cols == c;
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j)
            if (s[i * c + j] != 0.0) d[i * c + j] = v[(by_row ? i : 0) * vals->cols + (by_col ? j : 0)];
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_edit[] = {
    {"swap", kbi_swap, 2, 2},
    {"_editmissing", kbi_editmissing, 2, 2},
    {"_editvalue", kbi_editvalue, 3, 3},
    {"_replacevalues", kbi_replacevalues, 3, 3},
    {nullptr, nullptr},
};
