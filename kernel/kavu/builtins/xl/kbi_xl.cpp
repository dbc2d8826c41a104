// Argument reading of the spreadsheet built-ins.
#include "kernel/kavu/builtins/xl/kbi_xl.h"

#include <climits>
#include <cmath>

#include "kernel/docs/xl/xlb_layer.h"

// On failure the check's code is returned and *x is left unwritten.
int kbi_xl_real(const KavuValue *v, double *x)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    *x = kbi_real_at(v, 0, 0);
    return 0;
}

int32_t kbi_xl_trunc(double x)
{
    // The open bounds lie one beyond the int32 range so that fractions truncating into it pass:
    // 2147483647.9 gives 2147483647. The negated test also turns a NaN away, and the cast is never
    // reached with a value it cannot hold.
    if (kbi_missing(x) || !(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(x));
}

int kbi_xl_int(const KavuValue *v, int32_t *k)
{
    double x;
    if (int rc = kbi_xl_real(v, &x)) return rc;
    *k = kbi_xl_trunc(x);
    return 0;
}

int kbi_xl_text(const KavuValue *v, std::string *s)
{
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (v->view) {
        *s = kv_sview_get_at(v, 0, 0);
        return 0;
    }
    const void *e = static_cast<void *const *>(v->data)[0];
    // The length comes from the element, not from a search for a terminator, so zero bytes inside
    // the text are kept.
    s->assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
    return 0;
}

int kbi_xl_status_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return kbi_need_array(v);
}

// n must be a multiple of cols, because the row count is their quotient while the loop stores n
// texts: 6 texts in 2 columns make 3 x 2.
KavuValue *kbi_xl_strings(const std::string *texts, int64_t n, int64_t cols)
{
    KavuValue *r = kv_new_matrix(KV_STRING, static_cast<uint64_t>(cols > 0 ? n / cols : 0), static_cast<uint64_t>(cols));
    if (!r) return nullptr;
    void **el = static_cast<void **>(r->data);
    for (int64_t i = 0; i < n; ++i)
        if (!texts[i].empty() && kv_str_set(el, i, texts[i].data(), static_cast<int32_t>(texts[i].size()))) {
            // The half-filled matrix is still owned here, so it is freed before null is returned.
            kv_free_value(r);
            kv_vm.error_word = 3900;
            return nullptr;
        }
    return r;
}

void kbi_xl_return_text(int32_t n, std::string text, size_t max)
{
    xlb_utf8_cut(&text, max);
    kbi_return_text(n, text.data(), text.size());
}
