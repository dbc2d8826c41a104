// Deep nesting of user-function calls. A call made by the interpreter loop
// runs in that loop, but a call made by a handler (member and virtual
// calls, constructors and destructors) runs the loop one level deeper on
// the machine stack; the machine allows 14,000 levels, more than
// the thread's own stack holds (above all in sanitizer builds, whose
// frames are larger). Every KV_DEEP_EVERY loops nested on the machine
// stack the next therefore runs on a stack of its own, mapped for it and
// given back when the call returns, on the same thread.
#pragma once
#include <cstdint>

struct KavuValue;

constexpr int32_t KV_DEEP_EVERY = 500;

// kv_run(f, n) on a new stack; false when no stack could be made (nothing
// ran).
bool kv_run_on_new_stack(KavuValue *f, int32_t n);
