// The calling thread's remaining stack, from its extent as the C library
// reports it (the main thread's from its stack limit), found once per
// thread.
#include "platform/stack_room.h"

#include <pthread.h>

#include <cstdint>

namespace {

struct stack_extent {
    bool known = false;
    uintptr_t low = 0;  // the lowest usable address (stacks grow down)
    size_t size = 0;    // the usable bytes
};

stack_extent find_extent()
{
    stack_extent e;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return e;
    void *addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr && size > 0) {
        size_t guard = 0;
        pthread_attr_getguardsize(&attr, &guard);
        e.low = reinterpret_cast<uintptr_t>(addr) + guard;
        e.size = size > guard ? size - guard : 0;
        e.known = true;
    }
    pthread_attr_destroy(&attr);
    return e;
}

stack_extent &extent()
{
    thread_local stack_extent e = find_extent();
    return e;
}

}  // namespace

size_t plat_stack_room()
{
    const stack_extent &e = extent();
    if (!e.known)
        return SIZE_MAX;
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > e.low ? static_cast<size_t>(here - e.low) : 0;
}

#if defined(__SANITIZE_ADDRESS__)
#define KORVA_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_STACK_ASAN 1
#endif
#endif

size_t plat_stack_reserve()
{
#ifdef KORVA_STACK_ASAN
    size_t reserve = size_t{2} << 20;
#else
    size_t reserve = size_t{1} << 20;
#endif
    // A small stack keeps a quarter of itself.
    const stack_extent &e = extent();
    if (e.known && e.size / 4 < reserve)
        reserve = e.size / 4;
    return reserve;
}

bool plat_stack_low() { return plat_stack_room() < plat_stack_reserve(); }

plat_stack_saved plat_stack_enter(const void *low, size_t size)
{
    stack_extent &e = extent();
    const plat_stack_saved saved{e.known, static_cast<size_t>(e.low), e.size};
    e.known = true;
    e.low = reinterpret_cast<uintptr_t>(low);
    e.size = size;
    return saved;
}

void plat_stack_leave(plat_stack_saved saved)
{
    stack_extent &e = extent();
    e.known = saved.known;
    e.low = static_cast<uintptr_t>(saved.low);
    e.size = saved.size;
}
