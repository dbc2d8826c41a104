// Page-backed memory for large kernel blocks: fresh read-write pages from
// the operating system, returned whole.
#pragma once
#include <cstddef>

// Maps len bytes of fresh zeroed read-write pages; null when refused.
void *plat_pages_map(size_t len);
// Returns pages obtained from plat_pages_map; len must be the mapped length.
// 0 on success, else the error number of the system call.
int plat_pages_unmap(void *p, size_t len);
