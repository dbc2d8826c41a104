// The machine's registers and value stack: see the header.
#include "kernel/kavu/vm/kv_vm.h"

#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_value.h"

// Keeps the machine's one shared state and allocates its value stack on demand.
KavuVM kv_vm;

bool kv_stack_init()
{
    if (kv_vm.stack) return true;
    void *p = mem_alloc(sizeof(KavuValue *) * KV_STACK_SLOTS);
    if (!p) return false;
    kv_vm.stack = static_cast<KavuValue **>(p);
    kv_vm.stack[0] = nullptr;
    // The first push raises top, so it fills slot 1.
    kv_vm.top = kv_vm.stack;
    kv_vm.stack_end = kv_vm.stack + KV_STACK_SLOTS;
    return true;
}
