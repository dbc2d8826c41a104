// Stand-in for the graph subsystem: the jitter seed.
#include "kernel/interp/settings/creturn_neighbours.h"

#include <cstdlib>

#include "kernel/interp/settings/creturn_settings.h"

double jitter_seed_new()
{
    // splitmix64 step: a fresh 31-bit seed on every request.
    uint64_t z = (setv.jitter_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z & 0x7fffffffull);
}
