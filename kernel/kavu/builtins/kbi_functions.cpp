// Built-ins about the running user function's own call.
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// args(): the number of arguments the running function received (0 in a
// statement).
void kbi_args(int32_t n, int32_t)
{
    kv_vm.running_builtin = "args()";
    if (n != 0) {
        kv_vm.error_word = 3001;
        return;
    }
    kv_push_real(kv_vm.depth > 0 ? kv_vm.arg_count : 0);
    kv_vm.running_builtin = nullptr;
}

}  // namespace

const KavuBuiltinImpl kbi_family_functions[] = {
    {"args", kbi_args},
    {nullptr, nullptr},
};
