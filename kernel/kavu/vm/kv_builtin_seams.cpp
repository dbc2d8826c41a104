// The built-in dispatch table: see the header.
#include "kernel/kavu/vm/kv_builtin_seams.h"

#include "kernel/kavu/vm/kv_vm.h"

namespace {

void unallocated_builtin(int32_t, int32_t) { kv_vm.error_word = 3996; }

void unassigned(int32_t, int32_t) { kv_vm.error_word = 3997; }

void unallocated_function(int32_t, int32_t)
{
    kv_vm.running_builtin = "null()";
    kv_vm.error_word = 3995;
}

}  // namespace

kv_builtin_handler kv_builtin_for(int32_t id)
{
    switch (id) {
    case 0: case 319: case 776: return unassigned;
    case 4: case 229: case 230: return unallocated_function;
    default: return unallocated_builtin;
    }
}
