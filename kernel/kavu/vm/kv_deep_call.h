// Deep nesting of user-function calls. Each call of a compiled function
// runs the interpreter loop one level deeper on the machine stack; the
// machine allows 14,000 levels, more than the thread's own stack holds
// (above all in sanitizer builds, whose frames are larger). Every
// KV_DEEP_EVERY levels the next call therefore runs on a stack of its own,
// mapped for it and given back when the call returns, on the same thread.
#pragma once
#include <cstdint>

struct KavuValue;

constexpr int32_t KV_DEEP_EVERY = 500;

// kv_run(f, n) on a new stack; false when no stack could be made (nothing
// ran).
bool kv_run_on_new_stack(KavuValue *f, int32_t n);
