// Page blocks: large ones start on a 2 MiB boundary, are zeroed and
// writable over their whole length and are returned whole; small ones as
// before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "kernel/interp/core/mem_block.h"
#include "platform/memory.h"

TEST(PageBlocks, MapWriteAndReturn)
{
    const size_t sizes[] = {4096, 100000, (size_t(2) << 20) - 1, size_t(2) << 20, (size_t(5) << 20) + 8,
                            size_t(33) << 20};
    for (size_t len : sizes) {
        auto *p = static_cast<unsigned char *>(plat_pages_map(len));
        ASSERT_NE(p, nullptr) << len;
        if (len >= (size_t(2) << 20)) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (size_t(2) << 20), 0u) << len;
        for (size_t i = 0; i < len; i += 4096) EXPECT_EQ(p[i], 0) << len << " " << i;
        EXPECT_EQ(p[len - 1], 0);
        std::memset(p, 0x5a, len);
        EXPECT_EQ(p[len - 1], 0x5a);
        EXPECT_EQ(plat_pages_unmap(p, len), 0) << len;
    }
    EXPECT_EQ(plat_pages_map(0), nullptr);
}

TEST(PageBlocks, LargeKernelBlockIsWholeAndFreed)
{
    const size_t n = size_t(40) << 20;
    auto *p = static_cast<unsigned char *>(mem_alloc(n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_block_kind(p), 0);
    EXPECT_EQ(mem_block_length(p), n + MEM_HEADER_SIZE);
    std::memset(p, 1, n);
    EXPECT_EQ(p[n - 1], 1);
    mem_free(p);
}
