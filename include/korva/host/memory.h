// Blocks of the kernel's memory, for texts the desktop hands to the kernel
// or gets from it to free.
#pragma once
#include <cstddef>

// A block of n bytes, or null when there is no memory.
void *host_mem_alloc(size_t n);
// Releases a block from host_mem_alloc; null is ignored.
void host_mem_free(void *p);
// The block comes from the heap (1), not from fresh zero-filled pages (0).
int host_mem_from_heap(const void *p);
