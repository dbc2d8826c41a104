/*
 * Hands out memory blocks from a replaceable source, the C heap for small ones and
 * operating-system pages for large ones. A header in front of each block records which of the two
 * it came from and its length, so freeing needs only the caller's pointer. The header does not
 * name the source: a block is freed through whichever source is installed at that moment, so a
 * source put in while blocks are live must be able to free them.
 */
#include "kernel/interp/core/mem_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/memory.h"

mem_state mem;

namespace {

void *heap_alloc_default(size_t len) { return std::malloc(len); }
void heap_free_default(void *p) { std::free(p); }
void *pages_alloc_default(size_t len) { return plat_pages_map(len); }
void pages_free_default(void *p, size_t len) { plat_pages_unmap(p, len); }

const mem_source default_source = {heap_alloc_default, heap_free_default,
                                   pages_alloc_default, pages_free_default};

const mem_source *current_source()
{
    return mem.source ? mem.source : &default_source;
}

void header_write(unsigned char *block, unsigned char kind, uint64_t len)
{
    block[0] = kind;
    for (int i = 1; i < 8; i++)
        block[i] = (unsigned char)(len >> (8 * (i - 1)));
}

}  // namespace

const mem_source *mem_set_source(const mem_source *src)
{
    const mem_source *prev = current_source();
    // The default is stored as null, yet the pointer returned is never null, so passing it back
    // later restores the earlier source.
    mem.source = (src == &default_source) ? nullptr : src;
    return prev;
}

const mem_source *mem_default_source()
{
    return &default_source;
}

void *mem_alloc(size_t n)
{
    if (n == 0)
        n = 1;
    if (n > SIZE_MAX - MEM_HEADER_SIZE)
        return nullptr;
    size_t len = n + MEM_HEADER_SIZE;
    const mem_source *src = current_source();
    unsigned char *block;
    unsigned char kind;
    // The header counts toward the limit: n = 4194295 gives len 4194303 and a heap block, n =
    // 4194296 gives len 4194304 and a page block.
    if (len < MEM_PAGE_THRESHOLD) {
        block = static_cast<unsigned char *>(src->heap_alloc(len));
        kind = 1;
    } else {
        block = static_cast<unsigned char *>(src->pages_alloc(len));
        kind = 0;
    }
    if (block == nullptr)
        return nullptr;
    header_write(block, kind, len);
    return block + MEM_HEADER_SIZE;
}

int mem_block_kind(const void *p)
{
    return static_cast<const unsigned char *>(p)[-(ptrdiff_t)MEM_HEADER_SIZE];
}

size_t mem_block_length(const void *p)
{
    const unsigned char *block = static_cast<const unsigned char *>(p) - MEM_HEADER_SIZE;
    uint64_t len = 0;
    for (int i = 7; i >= 1; i--)
        len = (len << 8) | block[i];
    return (size_t)len;
}

void mem_free(void *p)
{
    if (p == nullptr)
        return;
    unsigned char *block = static_cast<unsigned char *>(p) - MEM_HEADER_SIZE;
    const mem_source *src = current_source();
    if (block[0] == 1)
        src->heap_free(block);
    else
        src->pages_free(block, mem_block_length(p));
}

void mem_large_pages(void *p, size_t n)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole pages inside the block; the advice is a hint, its failure
    // changes nothing.
    const uintptr_t page = 4096;
    uintptr_t a = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    uintptr_t b = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
    // A block of exactly 2 MiB gets no advice either, since the range left after rounding must be
    // strictly longer than that.
    if (p && b > a + (2u << 20))
        madvise(reinterpret_cast<void *>(a), b - a, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}
