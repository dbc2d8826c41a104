// contrastmat(op, k [, levels [, weights [, base [, omit]]]]): the k - 1 x k
// contrast matrix of the operator named by its letters ("a", "ar", "g",
// "h", "j", "p", "q", "r"; a "w" after g, h, j, p or q changes nothing: the
// weights argument alone decides weighting). An optional vector counts as
// absent when it has no elements or is a 1 x 1 missing value. The levels
// give the polynomial points and find the base; omit flags levels that take
// no part (rows of zeros). Arguments are checked from the last to the
// first, then their values; every invalid value is 3300.
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/contrast/contrast_mat.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

int check_vector(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (v->rows != 1 && v->cols != 1) return 3201;
    return kbi_need_real(v);
}

int check_scalar(const KavuValue *v, bool string)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return string ? kbi_need_string(v) : kbi_need_real(v);
}

// Present: k elements are read from it; absent: no elements, or 1 x 1
// missing.
bool present(const KavuValue *v)
{
    if (v->rows == 0 || v->cols == 0) return false;
    return !(v->rows == 1 && v->cols == 1 && kbi_missing(static_cast<const double *>(v->data)[0]));
}

// The operator code of the letters, or 0.
int32_t operator_code(const KavuValue *op)
{
    const void *s = static_cast<void *const *>(op->data)[0];
    const char *bytes = kv_str_bytes(s);
    const size_t len = strnlen(bytes, static_cast<size_t>(kv_str_len(s)));
    if (len < 1 || len > 2) return 0;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char first = lower(bytes[0]), second = len == 2 ? lower(bytes[1]) : 0;
    int32_t code = 0;
    switch (first) {
    case 'a': return second == 0 ? CONTRAST_NEXT : second == 'r' ? CONTRAST_PREVIOUS : 0;
    case 'r': return second == 0 ? CONTRAST_BASE : 0;
    case 'g': code = CONTRAST_MEAN; break;
    case 'h': code = CONTRAST_LATER; break;
    case 'j': code = CONTRAST_EARLIER; break;
    case 'p': code = CONTRAST_POLY_VALUES; break;
    case 'q': code = CONTRAST_POLY; break;
    default: return 0;
    }
    return second == 0 || second == 'w' ? code : 0;
}

bool whole_in(double x, double lo, double hi) { return x >= lo && x <= hi && x == std::trunc(x); }

// Builds the matrix of an operator code for contrastmat(): levels (k real
// values) or null, weights or null, base index 0 .. k - 1, skip flags or
// null. Returns the builders' code (0 with *out set); 3300 or 3900 with the
// error word set for level values that are not 32-bit whole numbers or a
// work array that cannot be had.
int contrastmat_build(KavuValue **out, int32_t code, int32_t k, const double *levels, const double *weights,
                      int32_t base, const uint8_t *skip)
{
    switch (code) {
    case CONTRAST_NEXT: return contrast_mat_1(out, k, nullptr, skip);
    case CONTRAST_PREVIOUS: return contrast_mat_2(out, k, nullptr, skip);
    case CONTRAST_MEAN: {
        // The base level has no row of its own.
        std::vector<uint8_t> omit(static_cast<size_t>(k), 0);
        if (base >= 0 && base < k) omit[static_cast<size_t>(base)] = 1;
        return contrast_mat_weighted(out, k, omit.data(), weights, base, skip);
    }
    case CONTRAST_LATER: return contrast_mat_5(out, k, nullptr, weights, skip);
    case CONTRAST_EARLIER: return contrast_mat_7(out, k, nullptr, weights, skip);
    case CONTRAST_POLY_VALUES:
        if (levels) {
            std::vector<int32_t> values(static_cast<size_t>(k));
            for (int32_t i = 0; i < k; ++i) {
                if (!whole_in(levels[i], -2147483648.0, 2147483647.0)) {
                    kbi_fail(3300);
                    return 3300;
                }
                values[static_cast<size_t>(i)] = static_cast<int32_t>(levels[i]);
            }
            return contrast_mat_poly(out, k, values.data(), nullptr, weights, skip);
        }
        return contrast_mat_poly(out, k, nullptr, nullptr, weights, skip);
    case CONTRAST_POLY: return contrast_mat_poly(out, k, nullptr, nullptr, weights, skip);
    default: return contrast_mat_13(out, k, nullptr, base, skip);
    }
}

void kbi_contrastmat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "contrastmat()";
    KavuValue *op = kv_arg(n, 1), *kk = kv_arg(n, 2);
    KavuValue *lv = n >= 3 ? kv_arg(n, 3) : nullptr, *wv = n >= 4 ? kv_arg(n, 4) : nullptr;
    KavuValue *bv = n >= 5 ? kv_arg(n, 5) : nullptr, *ov = n >= 6 ? kv_arg(n, 6) : nullptr;
    if (ov)
        if (int rc = check_vector(ov)) return kbi_fail(rc);
    if (bv)
        if (int rc = check_scalar(bv, false)) return kbi_fail(rc);
    if (wv)
        if (int rc = check_vector(wv)) return kbi_fail(rc);
    if (lv)
        if (int rc = check_vector(lv)) return kbi_fail(rc);
    if (int rc = check_scalar(kk, false)) return kbi_fail(rc);
    if (int rc = check_scalar(op, true)) return kbi_fail(rc);

    const int32_t code = operator_code(op);
    if (!code) return kbi_fail(3300);
    const double kx = static_cast<const double *>(kk->data)[0];
    if (!whole_in(kx, 2, 2147483647.0)) return kbi_fail(3300);
    const int32_t k = static_cast<int32_t>(kx);

    const double *levels = nullptr, *weights = nullptr;
    if (lv && present(lv)) {
        if (lv->rows * lv->cols != k) return kbi_fail(3200);
        levels = static_cast<const double *>(lv->data);
    }
    if (wv && present(wv)) {
        if (wv->rows * wv->cols != k) return kbi_fail(3200);
        weights = static_cast<const double *>(wv->data);
        for (int32_t i = 0; i < k; ++i)
            if (!(weights[i] > 0) || kbi_missing(weights[i])) return kbi_fail(3300);
    }
    int32_t base = 0;
    if (bv) {
        const double b = static_cast<const double *>(bv->data)[0];
        if (kbi_missing(b)) {
            base = 0;
        } else if (levels) {
            // The base is the first level holding its value; a value that no
            // level holds names no level.
            base = -1;
            for (int32_t i = 0; i < k && base < 0; ++i)
                if (levels[i] == b) base = i;
            if (base < 0) return kbi_fail(3300);
        } else {
            if (!whole_in(b, 1, k)) return kbi_fail(3300);
            base = static_cast<int32_t>(b) - 1;
        }
    }
    std::vector<uint8_t> skip;
    if (ov && present(ov)) {
        if (ov->rows * ov->cols != k) return kbi_fail(3200);
        skip.resize(static_cast<size_t>(k));
        const double *o = static_cast<const double *>(ov->data);
        for (int32_t i = 0; i < k; ++i) {
            if (!whole_in(o[i], 0, 255)) return kbi_fail(3300);
            skip[static_cast<size_t>(i)] = static_cast<uint8_t>(o[i]);
        }
    }

    KavuValue *result = nullptr;
    const int rc = contrastmat_build(&result, code, k, levels, weights, base, skip.empty() ? nullptr : skip.data());
    if (rc) {
        if (kv_vm.error_word == 0) kbi_fail(rc == 950 ? 3900 : 3300);
        return;
    }
    kv_builtin_return(n, result);
}

}  // namespace

const KavuBuiltinImpl kbi_family_contrast[] = {
    {"contrastmat", kbi_contrastmat, 2, 6},
    {nullptr, nullptr},
};
