// Pieces the smoothing and filter commands share: reading and writing a
// numeric cell by its storage type, the numeric-variable check of a
// varlist entry and the by-group treatment of an empty sample.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"

constexpr double SMOOTH_MISSING = 0x1p1023;   // "."; .a to .z lie above it

// The value of numeric variable v (1-based) at observation obs (1-based).
inline double smooth_value(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}
// Stores x into variable v at observation obs with its storage type's
// conversion.
inline void smooth_store(int v, int64_t obs, double x)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[v - 1];
    if (t == ST_DOUBLE)
        dsa_put_double(s, v, static_cast<uint64_t>(obs), x);
    else
        dsa_put_number(s, v, static_cast<uint64_t>(obs), t, x);
}
// The values of variable v at observations first..last (none when last is
// below first), read along the data's segments.
void smooth_read(int v, int64_t first, int64_t last, std::vector<double> *out);
// 0 when v is numeric; else "'name' found where numeric variable
// expected" and 7.
int smooth_require_numeric(int v);
// Runs body over items [0, n) in blocks of `block` items, each block handed
// to the next free of T threads, so that a thread that the machine slows
// down takes fewer blocks; with T 1 the blocks run in order on the calling
// thread. first is true on the calling thread (the one that polls the
// window system). Each item is worked on by one call: results kept per
// item do not depend on the thread count.
void smooth_for_blocks(int64_t n, int64_t block, int32_t T,
                       void (*body)(int64_t lo, int64_t hi, bool first, void *data), void *data);
// Under a by prefix, no observations (2000) and insufficient observations
// (2001) in one group end that group quietly: 0. Other codes pass; a
// negative code from the sample marker is 2000.
int smooth_by_quiet(int rc);
