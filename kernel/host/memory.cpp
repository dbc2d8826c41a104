// The desktop's entries to the kernel's memory blocks.
#include "include/korva/host/memory.h"

#include "kernel/interp/core/mem_block.h"

void *host_mem_alloc(size_t n) { return mem_alloc(n); }

void host_mem_free(void *p) { mem_free(p); }

int host_mem_from_heap(const void *p) { return mem_block_kind(p); }
