#include "platform/memory.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

// One number from a small text file (a control-group setting); false when
// the file is missing or holds no number ("max" means no limit).
bool read_number_file(const char *path, unsigned long long *out)
{
    FILE *f = std::fopen(path, "r");
    if (!f)
        return false;
    char text[64] = {};
    const bool got = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    return got && std::sscanf(text, "%llu", out) == 1;
}

// MemAvailable and SwapFree of /proc/meminfo, in bytes.
bool meminfo_available(unsigned long long *bytes)
{
    FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return false;
    char line[256];
    unsigned long long avail = 0, swap = 0, kb = 0;
    bool have_avail = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            avail = kb;
            have_avail = true;
        } else if (std::sscanf(line, "SwapFree: %llu kB", &kb) == 1) {
            swap = kb;
        }
    }
    std::fclose(f);
    if (!have_avail)
        return false;
    *bytes = (avail + swap) * 1024ull;
    return true;
}

}  // namespace

void *plat_pages_map(size_t len)
{
    if (len == 0)
        return nullptr;
    if (len < HUGE_PAGE || len > SIZE_MAX - HUGE_PAGE) {
        void *p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    // Large blocks start on a 2 MiB boundary and ask for huge pages, so that
    // filling them takes one page fault per 2 MiB instead of one per 4 KiB.
    // The mapping is made larger by the alignment and its unused head and
    // tail are returned at once: what remains is exactly [p, p + len), which
    // plat_pages_unmap releases as usual.
    void *raw = mmap(nullptr, len + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(uintptr_t)(HUGE_PAGE - 1);
    long ps = sysconf(_SC_PAGESIZE);
    const uintptr_t page = ps > 0 ? (uintptr_t)ps : 4096;
    const uintptr_t end = (aligned + len + page - 1) & ~(uintptr_t)(page - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (start + len + HUGE_PAGE > end)
        munmap(reinterpret_cast<void *>(end), start + len + HUGE_PAGE - end);
    void *p = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(p, len, MADV_HUGEPAGE);
#endif
    return p;
}

int plat_pages_unmap(void *p, size_t len)
{
    if (p == nullptr)
        return 0;
    return munmap(p, len) == 0 ? 0 : errno;
}

const unsigned char *plat_file_map(int fd, size_t *len)
{
    *len = 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return nullptr;
    *len = static_cast<size_t>(st.st_size);
    void *p = mmap(nullptr, *len, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
#ifdef MADV_SEQUENTIAL
    madvise(p, *len, MADV_SEQUENTIAL);
#endif
    return static_cast<const unsigned char *>(p);
}

int plat_file_unmap(const unsigned char *p, size_t len)
{
    if (p == nullptr)
        return 0;
    return munmap(const_cast<unsigned char *>(p), len) == 0 ? 0 : errno;
}

bool plat_memory_available(unsigned long long *bytes)
{
    unsigned long long avail = 0;
    if (!meminfo_available(&avail)) {
        struct sysinfo si;
        if (sysinfo(&si) != 0)
            return false;
        const unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
        avail = ((unsigned long long)si.freeram + si.bufferram + si.freeswap) * unit;
    }
    // A control group's limit (cgroup v2, as seen from inside the group).
    unsigned long long limit = 0, used = 0;
    if (read_number_file("/sys/fs/cgroup/memory.max", &limit) &&
        read_number_file("/sys/fs/cgroup/memory.current", &used)) {
        const unsigned long long room = limit > used ? limit - used : 0;
        if (room < avail)
            avail = room;
    }
    *bytes = avail;
    return true;
}
