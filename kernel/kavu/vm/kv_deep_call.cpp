// Calls on a stack of their own: see the header.
#include "kernel/kavu/vm/kv_deep_call.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "kernel/kavu/vm/kv_run.h"
#include "platform/stack_room.h"

#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN_FIBERS 1
#endif
#endif

#ifdef KV_ASAN_FIBERS
extern "C" {
void __sanitizer_start_switch_fiber(void **fake_stack_save, const void *bottom, size_t size);
void __sanitizer_finish_switch_fiber(void *fake_stack_save, const void **bottom_old, size_t *size_old);
}
#endif

namespace {

// Room for KV_DEEP_EVERY levels with a wide margin; pages are touched
// only as the calls go down.
constexpr size_t STACK_BYTES = size_t(64) << 20;

struct deep_call {
    KavuValue *f;
    int32_t n;
    // What the call threw: an exception may not leave the block's stack
    // (there is no frame below it to unwind into), so it is thrown again
    // on the caller's.
    std::exception_ptr thrown;
    ucontext_t caller, callee;
    const void *caller_bottom = nullptr;
    size_t caller_size = 0;
};

deep_call *running_call = nullptr;

void trampoline()
{
    deep_call *c = running_call;
#ifdef KV_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &c->caller_bottom, &c->caller_size);
#endif
    try {
        kv_run(c->f, c->n);
    } catch (...) {
        c->thrown = std::current_exception();
    }
#ifdef KV_ASAN_FIBERS
    // This stack ends here: nothing of it is to be kept.
    __sanitizer_start_switch_fiber(nullptr, c->caller_bottom, c->caller_size);
#endif
    // Returning resumes the caller through uc_link.
}

}  // namespace

bool kv_run_on_new_stack(KavuValue *f, int32_t n)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void *block = mmap(nullptr, STACK_BYTES + page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (block == MAP_FAILED) return false;
    // The lowest page guards against running off the end.
    mprotect(block, page, PROT_NONE);
    deep_call c;
    c.f = f;
    c.n = n;
    if (getcontext(&c.callee) != 0) {
        munmap(block, STACK_BYTES + page);
        return false;
    }
    c.callee.uc_stack.ss_sp = static_cast<char *>(block) + page;
    c.callee.uc_stack.ss_size = STACK_BYTES;
    c.callee.uc_link = &c.caller;
    makecontext(&c.callee, trampoline, 0);
    deep_call *outer = running_call;
    running_call = &c;
#ifdef KV_ASAN_FIBERS
    void *fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, c.callee.uc_stack.ss_sp, STACK_BYTES);
#endif
    const plat_stack_saved thread_stack = plat_stack_enter(c.callee.uc_stack.ss_sp, STACK_BYTES);
    const int rc = swapcontext(&c.caller, &c.callee);
    plat_stack_leave(thread_stack);
#ifdef KV_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    running_call = outer;
    munmap(block, STACK_BYTES + page);
    if (c.thrown)
        std::rethrow_exception(c.thrown);
    return rc == 0;
}
