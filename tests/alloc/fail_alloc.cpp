// The failing allocator of the sweep (see fail_alloc.h). The counter is
// shared by every thread. The C library's own allocator does the work:
// the replacements of malloc, calloc and realloc call its entry points
// under their internal names, and free is replaced with them, so that
// every block goes back where it came from.
#include "tests/alloc/fail_alloc.h"

#include <atomic>
#include <cstddef>
#include <new>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> persistent{false};
std::atomic<bool> refused{false};
// Ordinal of the request to refuse, counted from 1 since arming.
std::atomic<int64_t> fail_at{0};
std::atomic<int64_t> counted{0};

// Whether this request is to be refused.
bool refuse_now()
{
    // Requests made while disarmed leave before the counter, so they do not shift the number of a
    // later one.
    if (!armed.load(std::memory_order_relaxed))
        return false;
    // fetch_add gives the value before the addition, so the first request gets k = 1, and no two
    // threads share a number. With n = 3, request 3 is refused and 4 is served; with persist, 3,
    // 4, 5 and so on are refused.
    const int64_t k = counted.fetch_add(1, std::memory_order_relaxed) + 1;
    const int64_t at = fail_at.load(std::memory_order_relaxed);
    if (k == at || (k > at && persistent.load(std::memory_order_relaxed))) {
        refused.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void *plain(std::size_t n)
{
    if (refuse_now())
        return nullptr;
    // operator new must give a non-null pointer even for zero bytes, and its throwing forms take
    // null as failure, so a size of 0 becomes 1. Going to __libc_malloc, not the malloc replaced
    // below, counts one new as one request instead of two.
    return __libc_malloc(n ? n : 1);
}

void *aligned(std::size_t n, std::align_val_t al)
{
    if (refuse_now())
        return nullptr;
    std::size_t a = static_cast<std::size_t>(al);
    // memalign gets at least pointer alignment: where pointers have 8 bytes, an alignment of 4
    // becomes 8.
    if (a < sizeof(void *))
        a = sizeof(void *);
    return __libc_memalign(a, n ? n : 1);
}

}  // namespace

void fail_alloc_arm(int64_t n, bool persist)
{
    counted.store(0);
    refused.store(false);
    fail_at.store(n);
    persistent.store(persist);
    armed.store(true);
}

bool fail_alloc_disarm()
{
    // Only the switch is cleared; the count and the refused flag stay readable until the next
    // arming resets them.
    armed.store(false);
    return refused.load();
}

int64_t fail_alloc_count() { return counted.load(); }

extern "C" {

void *malloc(size_t n) { return refuse_now() ? nullptr : __libc_malloc(n); }
void *calloc(size_t count, size_t size) { return refuse_now() ? nullptr : __libc_calloc(count, size); }
// A size of 0 passes through uncounted, because it may free the block and return null, and a
// refusal would look the same with the block still held. A refused call leaves p untouched, so the
// caller still owns it.
void *realloc(void *p, size_t n) { return n && refuse_now() ? nullptr : __libc_realloc(p, n); }
void free(void *p) { __libc_free(p); }

}  // extern "C"

void *operator new(std::size_t n)
{
    if (void *p = plain(n))
        return p;
    // The throw may itself ask malloc for the exception object, and while armed that request is
    // counted too.
    throw std::bad_alloc();
}
void *operator new[](std::size_t n)
{
    if (void *p = plain(n))
        return p;
    throw std::bad_alloc();
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return plain(n); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return plain(n); }
void *operator new(std::size_t n, std::align_val_t al)
{
    if (void *p = aligned(n, al))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n, std::align_val_t al)
{
    if (void *p = aligned(n, al))
        return p;
    throw std::bad_alloc();
}
void *operator new(std::size_t n, std::align_val_t al, const std::nothrow_t &) noexcept { return aligned(n, al); }
void *operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t &) noexcept { return aligned(n, al); }

// Size and alignment are ignored in these forms, since plain and aligned both take their blocks
// from the C library's allocator. Releasing is never counted or refused.
void operator delete(void *p) noexcept { __libc_free(p); }
void operator delete[](void *p) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { __libc_free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { __libc_free(p); }
void operator delete(void *p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { __libc_free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { __libc_free(p); }
