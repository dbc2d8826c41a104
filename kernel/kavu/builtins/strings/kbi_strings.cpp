// Shared helpers of the Kavu string built-ins.
#include "kernel/kavu/builtins/strings/kbi_strings.h"

#include "kernel/kavu/vm/kv_error.h"

// Moves text between Kavu string elements and plain buffers for the built-ins. A read of a view
// copies element k, at row k / cols and column k % cols, into the next ring buffer of the calling
// thread. Every store goes through kbi_put_text, so the length limit and the error word are
// settled in one place. The option readers fill the caller's buffer and return a check's code
// instead of raising it.
kbi_text kbi_view_text(const KavuValue *v, int64_t k)
{
    static thread_local std::string ring[8];
    static thread_local unsigned next = 0;
    std::string &b = ring[next++ % 8];
    b.assign(kv_sview_get_at(v, k / v->cols, k % v->cols));
    return {b.c_str(), static_cast<int64_t>(b.size())};
}

bool kbi_put_text(KavuValue *r, int64_t k, const char *p, int64_t n)
{
    // Tested before the cast to int32, which would turn 4294967297 into 1.
    if (n > KBI_STR_MAX) {
        kv_error_msg(3900, "unable to allocate string");
        return false;
    }
    return !kv_str_set(kbi_elements(r), k, p, static_cast<int32_t>(n));
}

bool kbi_put_layer(KavuValue *r, int64_t k, char *block, int32_t len)
{
    const bool ok = kbi_put_text(r, k, block, block && len > 0 ? len : 0);
    delete[] block;
    return ok;
}

strval kbi_to_strval(kbi_text t) { return strval_make(-1, STRVAL_TEXT, t.n + 1, t.p); }

bool kbi_put_strval(KavuValue *r, int64_t k, strval v, strval keep)
{
    if (!v) {
        kv_error_msg(3900, "unable to allocate string");
        return false;
    }
    const bool ok = kbi_put_text(r, k, strval_data(v), strval_length(v));
    // Runs after a failed store too, so the value is not leaked; keep still belongs to the caller.
    if (v != keep) strval_free(-1, v);
    return ok;
}

KavuValue *kbi_new_strings(int64_t rows, int64_t cols)
{
    return kv_new_matrix(KV_STRING, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
}

KavuValue *kbi_new_reals(int64_t rows, int64_t cols)
{
    return kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
}

int kbi_option_text(int32_t n, int32_t k, char *buf, const char **text)
{
    *text = nullptr;
    if (n < k) return 0;
    const KavuValue *v = kv_arg(n, k);
    if (int rc = kbi_need_string_scalar(v)) return rc;
    const kbi_text t = kbi_text_at(v, 0);
    // At most 2047 bytes are taken, which leaves the last of the caller's 2048 for the NUL.
    const size_t m = strnlen(t.p, static_cast<size_t>(t.n < 2047 ? t.n : 2047));
    std::memcpy(buf, t.p, m);
    buf[m] = '\0';
    *text = buf;
    return 0;
}

int kbi_locale_arg(int32_t n, int32_t k, char *buf, const char **name, bool *bad)
{
    *bad = false;
    if (int rc = kbi_option_text(n, k, buf, name)) return rc;
    if (*name && std::strlen(*name) > static_cast<size_t>(KBI_LOCALE_MAX)) *bad = true;
    return 0;
}
