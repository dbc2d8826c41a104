#include "kernel/interp/core/line_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <vector>

namespace {

uintptr_t addr(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// Small scratch vectors made among plain allocations of the same sizes,
// then half of everything freed and made again (as a thread reuses blocks
// another one freed): every vector's storage starts on a line and its
// block runs to the end of the last line it touches, so no other block
// can start on one of its lines.
TEST(LineVector, StorageKeepsWholeLinesToItself)
{
    std::vector<line_vector<uint8_t>> bytes;
    std::vector<line_vector<double>> doubles;
    std::vector<void *> plain;
    const size_t sizes[] = {1, 3, 7, 8, 9, 24, 63, 64, 65, 200};
    for (int round = 0; round < 2; ++round) {
        for (size_t n : sizes) {
            bytes.emplace_back(n, uint8_t{1});
            plain.push_back(std::malloc(n));
            doubles.emplace_back(n, 1.0);
            plain.push_back(std::malloc(n * sizeof(double)));
        }
        if (round == 0) {
            for (size_t i = 0; i < plain.size(); i += 2) {
                std::free(plain[i]);
                plain[i] = std::malloc(1);
            }
            for (size_t i = 0; i < bytes.size(); i += 2) line_vector<uint8_t>().swap(bytes[i]);
        }
    }
    auto check = [&](const void *data, size_t bytes_used) {
        if (!bytes_used) return;
        const uintptr_t lo = addr(data), hi = (lo + bytes_used + CACHE_LINE_BYTES - 1) & ~(CACHE_LINE_BYTES - 1);
        EXPECT_EQ(lo % CACHE_LINE_BYTES, 0u);
        EXPECT_GE(malloc_usable_size(const_cast<void *>(data)), hi - lo);
    };
    for (const auto &v : bytes) check(v.data(), v.capacity());
    for (const auto &v : doubles) check(v.data(), v.capacity() * sizeof(double));
    for (void *p : plain) std::free(p);
}

TEST(LineVector, GrowsAndRefusesImpossibleSizes)
{
    line_vector<int64_t> v;
    for (int64_t i = 0; i < 1000; ++i) v.push_back(i);
    for (int64_t i = 0; i < 1000; ++i) ASSERT_EQ(v[static_cast<size_t>(i)], i);
    EXPECT_EQ(addr(v.data()) % CACHE_LINE_BYTES, 0u);
    line_allocator<double> a;
    EXPECT_THROW(a.allocate(SIZE_MAX / 4), std::bad_alloc);
}

}  // namespace
