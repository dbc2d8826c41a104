// Time-series axis scales: ticks of a date axis in its own time unit or a
// coarser one, as a constant step or an explicit list of tick dates.
#pragma once
#include <cstdint>

enum time_unit : uint8_t {
    TU_DAILY = 1,
    TU_WEEKLY = 2,
    TU_MONTHLY = 4,
    TU_QUARTERLY = 8,
    TU_HALFYEARLY = 16,
    TU_YEARLY = 32,
};

constexpr int TS_SLOTS = 200;

struct ts_candidate {
    uint8_t unit;
    double lowest;
    double highest;
    double span;
    double score;
    int32_t count;
    double slot[TS_SLOTS];   // a step and a missing slot, or a list ended by a missing slot
};

// A date x in unit from expressed in unit to (fractions of a period kept
// where the source is finer).
double ts_unit_convert(double x, uint8_t from, uint8_t to);
// Moves a candidate into unit to.
void ts_regrid(ts_candidate *c, uint8_t to);
// The ticks for dates a and b (either order, either missing) in unit u:
// the tick count, the ends and the slots.
int32_t tsnatscale_search(double a, double b, int32_t wanted, uint8_t u, double *lowest, double *highest,
                          double slots[TS_SLOTS]);

// _tsnatscale a b n, unit: r(n), r(min), r(max), then r(delta) or r(list).
int cmd_tsnatscale(int);
