// Storage-type promotion for stored values: the smallest numeric storage
// type that holds a value without touching the type's missing-value codes
// (the in-place change of a variable to it is promote_var_for_value in
// kernel/data/vars/var_recast.h), and runs of numbers stored into cells.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number_put.h"
#include "kernel/data/store/dsa_store.h"

// The storage type a numeric variable of type `type` needs to hold x; never
// narrows (double and float stay, a missing x keeps the type). Pure.
storage_type type_promote_for_value(storage_type type, double x);

// Stores x[0..n-1] into the cells of observations first..first+n-1 of v
// with the conversion of type t (the type is looked at once); returns how
// many of the values are missing.
int64_t dsa_put_number_run(dsa_store *s, int v, int64_t first, storage_type t, const double *x, int64_t n);

// Calls f(cell, k) for the cells of observations lo..hi of variable v, k
// counting from 0. While records lie in observation order the address is
// found once per segment and stepped by the record width.
template <typename F>
inline void dsa_for_cells(const dsa_store *s, int v, int64_t lo, int64_t hi, F f)
{
    const uint32_t off = s->off[v - 1];
    int64_t k = 0;
    if (s->fsa.on) {
        // Records of one segment by the observation index lie one width
        // apart: the address is found once per run of equal index entries.
        const dsa_fsa &x = s->fsa;
        for (int64_t r = lo; r <= hi;) {
            const uint64_t ur = static_cast<uint64_t>(r);
            if (ur >= x.n) {
                f(dsa_record(s, ur) + off, k);
                ++r, ++k;
                continue;
            }
            const uint16_t *ix = x.blocks[ur >> FSA_BLOCK_SHIFT] + (ur & (FSA_BLOCK_ENTRIES - 1));
            const uint64_t block_last = ur | (FSA_BLOCK_ENTRIES - 1);
            uint64_t last = static_cast<uint64_t>(hi);
            if (last > x.n - 1) last = x.n - 1;
            if (last > block_last) last = block_last;
            uint64_t e = ur;
            while (e < last && ix[e + 1 - ur] == ix[0]) ++e;
            char *p = dsa_record(s, ur) + off;
            for (; static_cast<uint64_t>(r) <= e; ++r, ++k, p += s->width) f(p, k);
        }
        return;
    }
    for (int64_t r = lo; r <= hi;) {
        const uint64_t ur = static_cast<uint64_t>(r);
        const uint64_t seg = ur / s->n_per_S;
        const int64_t seg_last = static_cast<int64_t>((seg + 1) * s->n_per_S) - 1;
        const int64_t end = seg_last < hi ? seg_last : hi;
        char *p = s->seg[seg] + (ur - seg * s->n_per_S) * s->width + off;
        for (; r <= end; ++r, ++k, p += s->width) f(p, k);
    }
}
