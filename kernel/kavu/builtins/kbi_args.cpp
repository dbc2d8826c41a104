// Argument checks shared by the Kavu built-ins: see the header.
#include "kernel/kavu/builtins/kbi_args.h"

#include <cmath>

#include "kernel/kavu/vm/kv_builtins.h"

int kbi_size_arg(const KavuValue *v, int64_t *size)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    const double x = *static_cast<const double *>(v->data);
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
