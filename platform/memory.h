// Page-backed memory for large kernel blocks: fresh read-write pages from
// the operating system, returned whole.
#pragma once
#include <cstddef>

// Maps len bytes of fresh zeroed read-write pages; null when refused.
void *plat_pages_map(size_t len);
// Returns pages obtained from plat_pages_map; len must be the mapped length.
// 0 on success, else the error number of the system call.
int plat_pages_unmap(void *p, size_t len);

// The bytes of an open regular file, mapped read-only in one piece for
// reading from the start to the end. Null when the descriptor is not a
// regular file, the file is empty or the mapping is refused; *len gets the
// file's size (0 when it is not a regular file).
const unsigned char *plat_file_map(int fd, size_t *len);
// Releases a mapping of plat_file_map; 0 or the error number.
int plat_file_unmap(const unsigned char *p, size_t len);

// The bytes of memory the system can still give this process: the memory
// it reports available (free plus reclaimable) and free swap, bounded by
// the memory limit of the process's control group when one is set. False
// when the system does not tell.
bool plat_memory_available(unsigned long long *bytes);
