// Reading one observation for the plain cross-product kernels: the mode-3
// marker tells whether it is in the sample, the weight variable gives its
// weight and the column getter its column values. The getter is chosen once
// per accumulation; a column the getter would read straight from a dataset
// variable is read here from the observation's record with its storage type
// fixed beforehand, so that the inner loops make no call per value.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/syntax_ctx.h"

// A column getter: the value of column j (from 0) at an observation.
using xpx_getter = double (*)(const syntax_ctx *ctx, int j, int64_t obs);

struct xpx_reader {
    const syntax_ctx *ctx = nullptr;
    const dsa_store *store = nullptr;
    xpx_getter getter = nullptr;
    int k = 0;                 // columns
    int first_col_mode = 1;
    bool weighted = false;
    int marker_var = 0;        // the mode-3 marker (0, 1, 2)
    int weight_var = 0;
    uint32_t marker_off = 0;
    uint32_t weight_off = 0;
    storage_type weight_type = ST_DOUBLE;
    bool all_double = true;    // every column is a double variable read in place
    bool adjacent = false;     // ... and they lie side by side in the record, in order
    // Per column c (0-based): the record offset and type when read in place,
    // direct[c] 0 when the getter must be called.
    std::vector<uint32_t> off;
    std::vector<storage_type> type;
    std::vector<uint8_t> direct;

    // Prepares the reader over the current dataset for the marker and weight
    // variables the sample marker left (touse_outcome_var, touse_weight_var).
    void open(const syntax_ctx *c, xpx_getter g, int ncols, int fcm);

    // The marker at obs, read as an integer: true when its low 32 bits are
    // not 0 (the observation belongs to the sample).
    bool in_sample(const char *rec) const
    {
        const int64_t m = marker_value(rec);
        return static_cast<uint32_t>(static_cast<uint64_t>(m)) != 0;
    }
    int64_t marker_value(const char *rec) const
    {
        double d;
        __builtin_memcpy(&d, rec + marker_off, sizeof d);
        if (!(d > -0x1p63 && d < 0x1p63)) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    double weight(const char *rec) const { return dsa_cell_number(weight_type, rec + weight_off); }
    const char *record(int64_t obs) const { return dsa_record(store, static_cast<uint64_t>(obs)); }
    // f(record, obs) for the observations lo..hi, the records walked along
    // their segments.
    template <typename F>
    void for_records(int64_t lo, int64_t hi, F f) const
    {
        if (marker_var < 1) {
            for (int64_t o = lo; o <= hi; ++o) f(record(o), o);
            return;
        }
        dsa_for_cells(store, marker_var, lo, hi, [&](const char *p, int64_t k) { f(p - marker_off, lo + k); });
    }

    // x[from] .. x[to-1] for the columns from-1 .. to-2; with first-column
    // mode 2, x[1] is the marker's indicator (marker - 1).
    void columns(const char *rec, int64_t obs, double *x, int from, int to) const
    {
        int c = from;
        if (first_col_mode == 2 && c == 1 && c < to) {
            x[1] = static_cast<double>(marker_value(rec) - 1);
            ++c;
        }
        if (adjacent) {
            if (c < to) __builtin_memcpy(x + c, rec + off[static_cast<size_t>(c - 1)], sizeof(double) * (to - c));
            return;
        }
        if (all_double) {
            for (; c < to; ++c) __builtin_memcpy(x + c, rec + off[static_cast<size_t>(c - 1)], sizeof(double));
            return;
        }
        for (; c < to; ++c) {
            const size_t j = static_cast<size_t>(c - 1);
            x[c] = direct[j] ? dsa_cell_number(type[j], rec + off[j]) : getter(ctx, c - 1, obs);
        }
    }
};
