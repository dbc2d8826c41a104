// Argument checks shared by the Kavu built-ins: see the header.
#include "kernel/kavu/builtins/kbi_args.h"

#include <cmath>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

// Checks arguments and pushes results for built-in handlers. The checks return a code for the
// caller to raise, while the result and Break helpers act on the machine directly, setting its
// error word or handing over a new value. A return helper that cannot create its value pushes
// nothing.
int kbi_size_arg(const KavuValue *v, int64_t *size)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    const double x = *static_cast<const double *>(v->data);
    // The negated comparison also rejects NaN, and the upper bound keeps the cast below in range;
    // 2.7 gives 2.
    if (!(x >= 0) || kbi_missing(x) || x > KBI_MAX_SIZE) return 3300;
    *size = static_cast<int64_t>(std::trunc(x));
    return 0;
}

double kbi_scalar_value(const KavuValue *v) { return kbi_real_at(v, 0, 0); }

int kbi_missing_flag(int32_t n, int32_t k, bool *on)
{
    *on = false;
    if (n < k) return 0;
    const KavuValue *f = kv_arg(n, k);
    if (int rc = kbi_need_value(f)) return rc;
    if (int rc = kbi_need_scalar(f)) return rc;
    if (int rc = kbi_need_real(f)) return rc;
    if (int rc = kbi_need_plain_view(f)) return rc;
    *on = kbi_scalar_value(f) != 0;
    return 0;
}

bool kbi_break_pending()
{
    if (!interp_poll_break(winpoll.pollrate[0])) return false;
    kv_vm.error_word = 1;
    return true;
}

void kbi_return_real(int32_t n, double x)
{
    KavuValue *r = kv_new_real(x);
    if (r) kv_builtin_return(n, r);
}

void kbi_return_empty(int32_t n)
{
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

void kbi_return_text(int32_t n, const char *bytes, size_t length)
{
    KavuValue *s = kv_new_matrix(KV_STRING, 1, 1);
    if (!s) return;
    // This must come before the cast to int32_t, where a length of 2147483648 would no longer fit.
    if (length > 2147483646u) {
        kv_free_value(s);
        kv_vm.error_word = 3900;
        return;
    }
    if (kv_str_set(static_cast<void **>(s->data), 0, bytes, static_cast<int32_t>(length))) {
        kv_free_value(s);
        return;
    }
    kv_builtin_return(n, s);
}
