// Time-series axis scaling: candidate tick grids in the requested unit and
// every coarser one, scored for closeness to the data, an integral step,
// the wanted count and calendar-aligned ends.
#include "kernel/graphics/scale/tsnatscale.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/graphics/scale/natscale.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Marks an unused slot and also starts the best score, so the search relies on it comparing no
// lower than a real score.
const double MISS = missing_double(0);

bool miss(double x) { return double_is_missing(x); }

// The first day of period p of unit u (u not daily).
double first_day(double p, uint8_t u)
{
    // Yearly values are calendar years, while half-years count from 1960: year 1985 becomes
    // half-year 50, which starts on 1 January 1985.
    switch (u) {
    case TU_WEEKLY: return bif_dofw(p);
    case TU_MONTHLY: return bif_dofm(p);
    case TU_QUARTERLY: return bif_dofq(p);
    case TU_HALFYEARLY: return bif_dofh(p);
    case TU_YEARLY: return bif_dofh((p - 1960) * 2);
    default: return p;
    }
}

// The period of unit u (monthly, quarterly or half-yearly) holding day d.
double period_of(double d, uint8_t u)
{
    switch (u) {
    case TU_MONTHLY: return bif_mofd(d);
    case TU_QUARTERLY: return bif_qofd(d);
    default: return bif_hofd(d);
    }
}

// Units of u in one unit c.
double divisor(uint8_t u, uint8_t c)
{
    static const double table[6][6] = {
        {1, 7, 30, 91, 182, 365}, {0, 1, 4, 13, 26, 52}, {0, 0, 1, 3, 6, 12},
        {0, 0, 0, 1, 2, 4},       {0, 0, 0, 0, 1, 2},    {0, 0, 0, 0, 0, 1},
    };
    // Units are single bits, so the bit position is the table index. Entries for a unit c finer
    // than u are 0; the scoring divides by the result and so must pass a c at least as coarse as
    // u.
    const int i = __builtin_ctz(u), j = __builtin_ctz(c);
    return table[i][j];
}

// Position within the calendar year, for dates before 1960 as well.
int64_t of_year(double x, int per_year)
{
    const int64_t v = static_cast<int64_t>(std::floor(x));
    // The second remainder makes negatives wrap: month -1 gives 11, the last month of 1959.
    return ((v % per_year) + per_year) % per_year;
}

// A filled slot[0] with a missing slot[1] means that slot[0] is a step. With slot[1] filled, the
// slots are the tick positions themselves. Later code tells the two forms apart by slot[1] alone.
void set_regular(ts_candidate *c, double step)
{
    for (double &s : c->slot) s = MISS;
    c->slot[0] = step;
    c->slot[1] = MISS;
}

// Sums penalties, lower being better. min and max are in unit u, while lo0 and hi0 are the data
// ends already converted to the candidate's own unit, as are its lowest and highest.
double ts_score(double min, double max, const ts_candidate &c, int32_t N, uint8_t u, double lo0, double hi0)
{
    double score = 0;
    const double n = c.count, lo = c.lowest, hi = c.highest, s = c.slot[0];
    const double e = std::fabs(static_cast<double>(N) - n);
    if (e >= 1) score += (e + 0.1) * (e + 0.1);
    double d = std::fabs(std::trunc(lo0 - lo));
    if (d >= 1) score += (d + 0.1) * (d + 0.1);
    d = std::fabs(std::trunc(hi0 - hi));
    if (d >= 1) score += (d + 0.1) * (d + 0.1);
    const double t = ts_unit_convert(lo, c.unit, u), v = ts_unit_convert(hi, c.unit, u);
    // Back in unit u, an end may miss the data by a tenth of the range at no cost: over 120 months
    // an offset of 12 is free and one of 13 adds 13.
    const double C = std::fabs(std::trunc(max - min));
    double a = std::fabs(std::trunc(t - min));
    if (a > 0.1 * C) score += a;
    a = std::fabs(std::trunc(v - max));
    if (a > 0.1 * C) score += a;
    // Large enough to rule out a fractional step in practice whenever a whole-number step is on
    // offer.
    if (s - std::floor(s) > 0) score += 57000;
    // Whole units from lo to hi offer hi - lo + 1 positions, so this many ticks cannot all fall on
    // different ones.
    if (n >= (hi - lo) + 2) score += 2000;
    // Ends at the same place in the year, such as January to January, avoid this small penalty.
    if (u == TU_MONTHLY && c.unit == TU_MONTHLY) {
        if (of_year(t, 12) != of_year(v, 12)) score += N > 12 ? 0.1 : 2;
    } else if (u == TU_QUARTERLY && (c.unit == TU_QUARTERLY || c.unit == TU_HALFYEARLY)) {
        if (of_year(t, 4) != of_year(v, 4)) score += n > 4 ? 0.1 : 5;
    } else if (u == TU_HALFYEARLY && c.unit == TU_HALFYEARLY) {
        if (of_year(t, 2) != of_year(v, 2)) score += 1;
    }
    // Favors the unit in which the data span about N periods. For 120 months and N = 5, quarters
    // give 40 periods and a penalty of 67, years give 10 periods and a penalty of 10.
    score += std::ceil(std::fabs(std::trunc(C / divisor(u, c.unit) - N)) * 1.9);
    return score;
}

void take_if_better(ts_candidate *best, const ts_candidate &c)
{
    // Equal scores go to the later candidate, which means the coarser unit, or the higher tick
    // count from a later call.
    if (c.score <= best->score) *best = c;
}

// Tries one tick count, work->count, in unit u and each coarser unit. best carries over between
// calls, so its score is compared across all tick counts, and it is brought back to unit u before
// returning.
void ts_unit_search(double min, double max, ts_candidate *work, ts_candidate *best, int32_t N, uint8_t u)
{
    for (uint8_t c = u; c <= TU_YEARLY && c != 0; c = static_cast<uint8_t>(c << 1)) {
        // The regrid overwrites unit and ends, so each pass must start again from the raw data.
        work->unit = u;
        work->lowest = min;
        work->highest = max;
        ts_regrid(work, c);
        const double lo0 = work->lowest, hi0 = work->highest;
        const int32_t i = work->count;
        if (c == TU_YEARLY) {
            double lo, hi, step;
            // Here i is only a wish: the search may return another count, so work->count is
            // restored afterwards.
            work->count = natscale_search(lo0, hi0, i, &lo, &hi, &step);
            work->lowest = lo;
            work->highest = hi;
            set_regular(work, step);
            work->span = std::fabs(std::trunc(hi - lo));
            work->score = ts_score(min, max, *work, N, u, lo0, hi0);
            take_if_better(best, *work);
            work->count = i;
        } else {
            // Tries 36 grids with the ends shifted by -3 to +2 units, looking for a span that i -
            // 1 divides. With ends 0 and 10 and 4 ticks, the span 10 gives a fractional step, but
            // -1 to 11 gives a step of 4.
            for (double L = lo0 - 3; L <= lo0 + 2; ++L)
                for (double H = hi0 - 3; H <= hi0 + 2; ++H) {
                    work->count = i;
                    work->lowest = L;
                    work->highest = H;
                    work->span = std::fabs(std::trunc(H - L));
                    set_regular(work, work->span / (i - 1));
                    work->score = ts_score(min, max, *work, N, u, lo0, hi0);
                    take_if_better(best, *work);
                }
        }
    }
    // A winner from a coarser unit is converted to u. A daily winner still held as a step is
    // expanded into a list of days; the test on slot[1] keeps a list from an earlier call from
    // being expanded again.
    if (best->unit != u) {
        ts_regrid(best, u);
    } else if (u == TU_DAILY && miss(best->slot[1]) && !miss(best->slot[0])) {
        const double step = best->slot[0];
        for (double &s : best->slot) s = MISS;
        for (int32_t k = 0; k < best->count && k < TS_SLOTS; ++k) best->slot[k] = best->lowest + k * step;
    }
}

}  // namespace

double ts_unit_convert(double x, uint8_t from, uint8_t to)
{
    if (from == to) return x;
    const double d = first_day(x, from);
    if (miss(d)) return MISS;
    switch (to) {
    case TU_YEARLY: return bif_hofd(d) * 0.5 + 1960;
    case TU_HALFYEARLY:
    case TU_QUARTERLY:
    case TU_MONTHLY: {
        const double p = period_of(d, to);
        // Going to a coarser unit keeps the position within the period as a fraction: day 45 (15
        // February 1960) lies 14 days into a 29-day month, so it becomes month 1.48. Day 0 starts
        // its period and needs no fraction.
        if (from < to && d != 0) {
            const double f0 = first_day(p, to), f1 = first_day(p + 1, to);
            return p + (d - f0) / (f1 - f0);
        }
        return p;
    }
    case TU_WEEKLY: {
        const double w = date_wofd_real(std::floor(d));
        if (miss(w)) return MISS;
        if (from == TU_DAILY && d != 0) {
            const double f0 = bif_dofw(w), f1 = bif_dofw(w + 1);
            return w + (d - f0) / (f1 - f0);
        }
        return w;
    }
    default: return d;
    }
}

void ts_regrid(ts_candidate *c, uint8_t to)
{
    const uint8_t from = c->unit;
    // Saved before the ends and slots are overwritten; the list below is built from these old
    // values.
    const double old_lo = c->lowest, old_step = c->slot[0];
    c->lowest = std::floor(ts_unit_convert(c->lowest, from, to));
    c->highest = std::floor(ts_unit_convert(c->highest, from, to));
    c->span = std::fabs(std::trunc(c->highest - c->lowest));
    // Months and longer units nest evenly, so a step survives the conversion: quarters 0 to 4
    // become months 0 to 12 by 3. The count must be at least 2 here.
    if (to > from || to >= TU_MONTHLY) {
        set_regular(c, c->span / (c->count - 1));
    } else {
        // Periods differ in length in days and weeks, so each tick is converted separately:
        // quarters 0, 1, 2, 3 start on days 0, 91, 182, 274.
        for (double &s : c->slot) s = MISS;
        for (int32_t k = 0; k < c->count && k < TS_SLOTS; ++k) c->slot[k] = ts_unit_convert(old_lo + k * old_step, from, to);
    }
    c->unit = to;
}

int32_t tsnatscale_search(double a, double b, int32_t wanted, uint8_t u, double *lowest, double *highest,
                          double slots[TS_SLOTS])
{
    const int32_t N = wanted <= 0 ? 5 : wanted > 10000 ? 10000 : wanted;
    for (int k = 0; k < TS_SLOTS; ++k) slots[k] = MISS;
    if (miss(a) || miss(b) || a == b) {
        const double v = !miss(a) ? a : !miss(b) ? b : 0;
        *lowest = *highest = v;
        slots[0] = 0;
        return 1;
    }
    const double min = a < b ? a : b, max = a < b ? b : a;
    if (u == TU_YEARLY) {
        double lo, hi, step;
        const int32_t n = natscale_search(min, max, N, &lo, &hi, &step);
        // A step below one year is refused here, and the scored search below takes over. The years
        // 1985 to 1987 with 5 wanted give a step of 0.5 and end up there.
        if (step >= 1) {
            *lowest = lo;
            *highest = hi;
            slots[0] = step;
            return n;
        }
    }
    // Static storage is shared by all calls, so both are reset here and a search must not start
    // while another is running. Zeroed slots would read as real values, hence the fill with MISS.
    static ts_candidate work, best;
    work = ts_candidate{};
    best = ts_candidate{};
    for (double &s : work.slot) s = MISS;
    for (double &s : best.slot) s = MISS;
    best.score = MISS;
    best.unit = u;
    // Stopping below TS_SLOTS keeps the tick list within the slots, even when far more ticks are
    // wanted.
    for (int32_t i = 2; i <= N + 4 && i < TS_SLOTS; ++i) {
        work.count = i;
        ts_unit_search(min, max, &work, &best, N, u);
    }
    *lowest = best.lowest;
    *highest = best.highest;
    for (int k = 0; k < TS_SLOTS; ++k) slots[k] = best.slot[k];
    return best.count;
}

int cmd_tsnatscale(int)
{
    parse_ctx *pc = &interp.parse;
    ret_clear();
    double a, b, n;
    if (int rc = scale_read_number(pc, true, &a)) return rc;
    if (int rc = scale_read_number(pc, true, &b)) return rc;
    if (int rc = scale_read_number(pc, false, &n)) return rc;
    syntax_ctx *sc = &syntax_global;
    // syntax_global is shared between commands, so what is allowed must be set before each parse.
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    static const struct {
        const char *name;
        uint8_t unit;
    } units[] = {{"daily", TU_DAILY},         {"weekly", TU_WEEKLY},         {"monthly", TU_MONTHLY},
                 {"quarterly", TU_QUARTERLY}, {"halfyearly", TU_HALFYEARLY}, {"yearly", TU_YEARLY}};
    uint8_t unit = 0;
    int given = 0;
    // All six switches are tested, without stopping at the first, so that conflicting units are
    // noticed.
    for (const auto &x : units)
        if (opt_switch(&tok, sc, x.name, 1, 0) == 1) {
            unit = x.unit;
            ++given;
        }
    if (given == 0) {
        err_print("Must specify a time unit (daily, weekly, etc.).\n");
        return err_report(198);
    }
    if (given > 1) {
        err_print("Only one time unit is allowed.\n");
        return err_report(198);
    }
    double lo, hi;
    static double slots[TS_SLOTS];
    const int32_t count = tsnatscale_search(a, b, scale_wanted_count(n), unit, &lo, &hi, slots);
    ret_set_scalar("n", count, RESULT_VISIBLE);
    ret_set_scalar("min", lo, RESULT_VISIBLE);
    ret_set_scalar("max", hi, RESULT_VISIBLE);
    // Even spacing, including the single tick with step 0, is returned as r(delta); explicit
    // positions go to r(list).
    if (miss(slots[1])) {
        ret_set_scalar("delta", slots[0], RESULT_VISIBLE);
        return 0;
    }
    std::string list;
    const size_t cap = static_cast<size_t>(mac_capacity());
    for (int k = 0; k < TS_SLOTS && !miss(slots[k]); ++k) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%i ", static_cast<int>(std::trunc(slots[k])));
        // A number that would bring the text up to the macro capacity is left out whole, never cut
        // in the middle.
        if (list.size() + std::strlen(buf) < cap) list += buf;
    }
    ret_set_macro("list", list.c_str(), RESULT_VISIBLE);
    return 0;
}
