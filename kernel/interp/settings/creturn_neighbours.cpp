// Stand-ins for the graph subsystem (the jitter seed) and the Java bridge
// (its heap size and library path, read from the stored settings).
#include "kernel/interp/settings/creturn_neighbours.h"

#include <cstdlib>

#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/winhost/win_prefs.h"

double jitter_seed_new()
{
    // splitmix64 step: a fresh 31-bit seed on every request.
    uint64_t z = (setv.jitter_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z & 0x7fffffffull);
}

int jvm_heap_mb()
{
    char buf[64];
    auto read = [&](const char *name, long dflt) {
        winpref_get("java", name, "", buf, sizeof buf);
        char *end = nullptr;
        long v = std::strtol(buf, &end, 10);
        return end != buf && *end == '\0' ? v : dflt;
    };
    long init = read("java_heapinit_64", 32);
    long max = read("java_heapmax_64", 384);
    long mb = init > max ? init : max;
    return static_cast<int>(mb < 64 ? 64 : mb);
}

char *jvm_dll_path(char *buffer, int size)
{
    winpref_get("java", "java_vmpath_64", "", buffer, size);
    return buffer;
}
