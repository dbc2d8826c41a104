// The kernel's memory blocks. Every dynamic block carries an 8-byte header in
// front of what the caller sees: byte 0 is 1 for a C-heap block and 0 for a
// page block, bytes 1 to 7 hold the whole block's length (header included)
// little-endian, so that a page block can be unmapped with its exact length.
// A request of n bytes (0 taken as 1) becomes a block of n + 8 bytes: from the
// C heap when that is below 4 MiB, from fresh operating-system pages otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t MEM_HEADER_SIZE = 8;
constexpr size_t MEM_PAGE_THRESHOLD = 4194304;   // blocks of this size and up are page blocks

// Where blocks come from. The kernel uses the C heap and platform pages;
// tests put in sources that refuse, because Linux overcommits and a real
// refusal cannot be provoked.
struct mem_source {
    void *(*heap_alloc)(size_t len);
    void (*heap_free)(void *p);
    void *(*pages_alloc)(size_t len);
    void (*pages_free)(void *p, size_t len);
};

struct mem_state {
    const mem_source *source = nullptr;   // null: the default source
};
extern mem_state mem;

// Installs a block source (null restores the default); returns the previous one.
const mem_source *mem_set_source(const mem_source *src);
// The default source: malloc/free and mmap/munmap pages.
const mem_source *mem_default_source();

// A block of n bytes (n of 0 taken as 1); null when the source refuses.
void *mem_alloc(size_t n);
// Releases a block from mem_alloc by its header byte; null is ignored.
void mem_free(void *p);
// 1 for a heap block, 0 for a page block.
int mem_block_kind(const void *p);
// The whole length of the block (header included).
size_t mem_block_length(const void *p);

// Asks the system to back the block p of n bytes with large pages, where
// it can: random accesses then miss the address translation cache far less
// often, and a fresh block takes one fault for every 2 MiB it is written
// instead of one for every 4 KiB. Only a hint; blocks under 2 MiB are left
// alone.
void mem_large_pages(void *p, size_t n);
