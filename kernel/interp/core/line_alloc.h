// Scratch vectors for one thread of a parallel loop. malloc's per-thread
// caches hand a thread blocks that another thread allocated and this one
// freed (the calling thread frees every thread's vectors after a region),
// so the next region's blocks of two threads can lie side by side; a
// vector written at every item then shares cache lines with its
// neighbour's, and both threads run at a fraction of their speed. A
// line_vector's storage starts on a cache line and fills whole lines, so
// no other block shares a line with it, whatever malloc hands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

constexpr std::size_t CACHE_LINE_BYTES = 64;

template <typename T>
struct line_allocator {
    using value_type = T;
    line_allocator() = default;
    template <typename U>
    line_allocator(const line_allocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n)
    {
        if (n > (SIZE_MAX - CACHE_LINE_BYTES) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = (n * sizeof(T) + CACHE_LINE_BYTES - 1) & ~(CACHE_LINE_BYTES - 1);
        return static_cast<T *>(::operator new(bytes, std::align_val_t(CACHE_LINE_BYTES)));
    }
    void deallocate(T *p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(CACHE_LINE_BYTES)); }
    template <typename U>
    bool operator==(const line_allocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T>
using line_vector = std::vector<T, line_allocator<T>>;
