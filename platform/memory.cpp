#include "platform/memory.h"

#include <cerrno>
#include <sys/mman.h>

void *plat_pages_map(size_t len)
{
    if (len == 0)
        return nullptr;
    void *p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

int plat_pages_unmap(void *p, size_t len)
{
    if (p == nullptr)
        return 0;
    return munmap(p, len) == 0 ? 0 : errno;
}
