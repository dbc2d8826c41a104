// hash1(x [, n [, byteorder]]): the one-at-a-time hash of the bytes of a
// value, element by element in row-major order, optionally reduced to a
// bucket number from 1 to n. Numbers are hashed as their eight stored
// bytes (byte order 2 or missing) or reversed (byte order 1); strings as
// their stored bytes; views of the dataset as the values they show.
#include <cstring>
#include <string>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

struct OneAtATime {
    uint32_t h = 0;
    void byte(unsigned char b)
    {
        h += b;
        h += h << 10;
        h ^= h >> 6;
    }
    void bytes(const void *p, size_t len)
    {
        const auto *c = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < len; ++i) byte(c[i]);
    }
    // The eight bytes of a number or address, reversed when asked.
    void word(const void *p, bool reversed)
    {
        const auto *c = static_cast<const unsigned char *>(p);
        if (reversed)
            for (int i = 7; i >= 0; --i) byte(c[i]);
        else
            for (int i = 0; i < 8; ++i) byte(c[i]);
    }
    uint32_t finish()
    {
        h += h << 3;
        h ^= h >> 11;
        h += h << 15;
        return h;
    }
};

// An optional real scalar argument: 3253, 3204; *x its value.
int real_scalar(KavuValue *v, double *x)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    *x = kbi_real_at(v, 0, 0);
    return 0;
}

int hash1_checks(int32_t n, double *range, bool *reversed)
{
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return rc;
    if (x->eltype == KV_STRUCT || x->eltype == KV_CLASS) return 3250;
    for (int k = 2; k <= n; ++k)
        if (KavuValue *a = kv_arg(n, k); !kv_is_function(a) && a->eltype == KV_REAL)
            if (int rc = kbi_need_plain_view(a)) return rc;
    *range = MATH_MISSING;
    *reversed = false;
    if (n >= 2) {
        double r;
        if (int rc = real_scalar(kv_arg(n, 2), &r)) return rc;
        if (!kbi_missing(r)) {
            if (r < 1.0 || r >= 2147483648.0) return 3300;
            *range = static_cast<double>(static_cast<int64_t>(r));
        }
    }
    if (n >= 3) {
        double b;
        if (int rc = real_scalar(kv_arg(n, 3), &b)) return rc;
        if (b == 1.0)
            *reversed = true;
        else if (!(b == 2.0 || kbi_missing(b)))
            return 3300;
    }
    return 0;
}

void kbi_hash1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "hash1()";
    double range;
    bool reversed;
    if (int rc = hash1_checks(n, &range, &reversed)) return kbi_fail(rc);
    KavuValue *x = kv_arg(n, 1);
    OneAtATime h;
    const int64_t count = x->rows * x->cols;
    if (x->eltype == KV_STRING) {
        if (x->view) {
            for (int64_t k = 0; k < count; ++k) {
                const char *s = kv_sview_get(x, k);
                h.bytes(s, std::strlen(s));
            }
        } else {
            void *const *el = static_cast<void *const *>(x->data);
            for (int64_t k = 0; k < count; ++k) h.bytes(kv_str_bytes(el[k]), static_cast<size_t>(kv_str_len(el[k])));
        }
    } else if (x->view) {
        if (int rc = kbi_prepare(x)) return kbi_fail(rc);
        for (int64_t k = 0; k < count; ++k) {
            const double d = kbi_real_flat(x, k);
            h.word(&d, reversed);
        }
    } else if (x->eltype == KV_COMPLEX) {
        const double *d = static_cast<const double *>(x->data);
        for (int64_t k = 0; k < count; ++k) {
            h.word(d + k, reversed);
            h.word(d + count + k, reversed);
        }
    } else {
        // Real numbers and pointers both hold eight bytes per element.
        const unsigned char *d = static_cast<const unsigned char *>(x->data);
        for (int64_t k = 0; k < count; ++k) h.word(d + 8 * k, reversed);
    }
    const uint32_t u = h.finish();
    double result;
    if (kbi_missing(range))
        result = static_cast<double>(u) + 1.0;
    else if (u == 0xFFFFFFFFu)
        result = range;
    else
        result = static_cast<double>(static_cast<int64_t>(range / 4294967295.0 * static_cast<double>(u))) + 1.0;
    kbi_return_real(n, result);
}

}  // namespace

const KavuBuiltinImpl kbi_family_hash[] = {
    {"hash1", kbi_hash1, 1, 3},
    {nullptr, nullptr},
};
