// Built-ins of the call convention itself.
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// opcount(): an empty real 0 x 0 (instruction counting is not kept).
void kbi_opcount(int32_t n, int32_t)
{
    kv_vm.running_builtin = "opcount()";
    KavuValue *v = kv_new_matrix(KV_REAL, 0, 0);
    if (!v) return;
    if (!kv_builtin_return(n, v)) return;
}

}  // namespace

const KavuBuiltinImpl kbi_family_machine[] = {
    {"opcount", kbi_opcount, 0, 0},
    {nullptr, nullptr},
};
