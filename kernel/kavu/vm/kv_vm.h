// The registers of the Kavu virtual machine and its value stack. There is
// one machine; every instruction, operator and built-in reports trouble by
// setting the error word, and the first error of a statement is kept
// separately so that the statement's return code is the first one raised.
#pragma once
#include <cstdint>

struct KavuValue;

// Values of the error word other than run-time error codes.
enum : int32_t {
    KV_ERR_NONE = 0,
    KV_ERR_BREAK = 1,
    KV_ERR_PASSED = 2,        // reported by a traceback line, being passed up
    KV_ERR_RETURN = 10000,    // the running function returns (not an error)
    KV_ERR_REPORTED = 10001,  // just reported by its own traceback line
    KV_ERR_EXIT = 10002,      // exit() without a code: the statement ends quietly
};

constexpr int32_t KV_STACK_SLOTS = 65536;

struct KavuVM {
    int32_t *code_base = nullptr;      // start of the running function's code
    int32_t first_error = 0;           // first error code of the running statement
    int32_t condition = 0;             // truth of the last comparison
    KavuValue **stack_end = nullptr;   // one past the last slot
    int32_t *code_ptr = nullptr;       // instruction word being executed
    KavuValue *cur_fn = nullptr;       // function record being run
    KavuValue **arg_base = nullptr;    // slot of the first argument
    int32_t arg_count = 0;
    int32_t depth = 0;                 // 0 in the interactive statement
    int32_t line = 0;                  // source line last announced (0 none)
    int32_t version = 0;               // version x 100 of the running code
    int32_t prev_version = 0;
    uint8_t more_flag = 0, more_value = 0;
    uint8_t member_call = 0;
    const char *running_builtin = nullptr;  // "name()" of the built-in now running
    KavuValue **top = nullptr;         // slot of the top value
    int32_t error_word = 0;
    KavuValue **stack = nullptr;       // the slot array (slot 0 is never used)
};
extern KavuVM kv_vm;

// Allocates the value stack once; false when memory runs out (no
// statement can then run).
bool kv_stack_init();
// Pushes v, adding one reference; on overflow the top stays and the error
// word becomes 3998 (false).
inline bool kv_push(KavuValue *v);
// Releases the top value and lowers the top by one.
inline void kv_pop_release();

// The two stack moves every instruction makes, inline for the loop.
#include "kernel/kavu/vm/kv_value.h"

inline bool kv_push(KavuValue *v)
{
    if (kv_vm.top + 1 >= kv_vm.stack_end) {
        kv_vm.error_word = 3998;
        return false;
    }
    *++kv_vm.top = v;
    ++v->refcount;
    return true;
}

inline void kv_pop_release()
{
    KavuValue *v = *kv_vm.top;
    *kv_vm.top-- = nullptr;
    kv_release(v);
}
