// Storage-order built-ins: _flopin() rearranges a real or complex matrix
// into column order (the layout LAPACK reads) in place, so an r x c matrix
// becomes c x r and reads as its transpose; _flopout() undoes it. Either
// followed by the other restores the matrix exactly.
#include <utility>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_order.h"

namespace {

void kbi_flopin(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_flopin()";
    KavuValue *a = kv_arg(n, 1);
    if (int rc = kbi_need_value(a)) return kbi_fail(rc);
    const int64_t r = a->rows, c = a->cols;
    if (kv_flopin(a)) return;
    a->rows = c;
    a->cols = r;
    kbi_return_empty(n);
}

void kbi_flopout(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_flopout()";
    KavuValue *a = kv_arg(n, 1);
    if (int rc = kbi_need_value(a)) return kbi_fail(rc);
    std::swap(a->rows, a->cols);
    if (kv_flopout(a)) {
        std::swap(a->rows, a->cols);
        return;
    }
    kbi_return_empty(n);
}

} // namespace

const KavuBuiltinImpl kbi_family_flop[] = {
    {"_flopin", kbi_flopin, 1, 1},
    {"_flopout", kbi_flopout, 1, 1},
    {nullptr, nullptr},
};
