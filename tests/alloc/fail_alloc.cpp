// The failing allocator of the sweep (see fail_alloc.h). The counter is
// shared by every thread; the sweep runs its commands with one processor,
// so that the Nth request is the same one in every run.
#include "tests/alloc/fail_alloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> persistent{false};
std::atomic<bool> refused{false};
std::atomic<int64_t> fail_at{0};
std::atomic<int64_t> counted{0};

// Whether this request is to be refused.
bool refuse_now()
{
    if (!armed.load(std::memory_order_relaxed))
        return false;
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
    return std::malloc(n ? n : 1);
}

void *aligned(std::size_t n, std::align_val_t al)
{
    if (refuse_now())
        return nullptr;
    std::size_t a = static_cast<std::size_t>(al);
    if (a < sizeof(void *))
        a = sizeof(void *);
    void *p = nullptr;
    return posix_memalign(&p, a, n ? n : 1) == 0 ? p : nullptr;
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
    armed.store(false);
    return refused.load();
}

int64_t fail_alloc_count() { return counted.load(); }

void *operator new(std::size_t n)
{
    if (void *p = plain(n))
        return p;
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

void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
