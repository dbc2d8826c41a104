// Nice-number axis scaling: the grid layout shared by the tick search of
// the old plots and the general search of _natscale.
#include "kernel/graphics/scale/natscale.h"

#include <cmath>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"

namespace {

// Tried in ascending order, so the finest step that fits wins. The entries 10 and 20 reach into
// the next decade, which is needed when the average spacing lies just under ten times the power.
const double MULTIPLIERS[5] = {1, 2, 5, 10, 20};
constexpr double TICKS_EPS = 2e-5;
constexpr double NATSCALE_EPS = 2e-12;

// The separators of the scale commands' numbers: minus and plus are not
// among them, so a signed number is one token.
const char NUMBER_SEPS[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

// Lower is better. End distances are measured in average intervals (R / N), and an end inside the
// data, which leaves values uncovered, weighs about twice as much as one outside. Each tick more
// or less than N adds 0.12.
double natscale_formula(double min, double max, double lowest, double highest, int32_t count, int32_t N)
{
    const double R = max - min;
    const double d_lo = std::fabs(lowest - min) * N / R;
    const double d_hi = std::fabs(highest - max) * N / R;
    const double w_lo = lowest > min ? 0.67 : 0.33;
    const double w_hi = highest < max ? 0.67 : 0.33;
    return w_hi * d_hi + w_lo * d_lo + 0.12 * std::fabs(static_cast<double>(count - N));
}

}  // namespace

// Traced for 0 to 100 with 5 ticks: the average spacing 20 gives power 10; steps 10 and 20 need 10
// and 5 intervals, too many, and step 50 needs 2. One spare step goes below, so the grid runs from
// -50 to 150.
void nice_grid_layout(double min, double max, scale_candidate *c, double eps)
{
    const int32_t n = c->count;
    const double r = (max - min) / n;
    const double p = std::floor(std::log(r) / std::log(10.0));
    const double power = std::pow(10.0, p);
    double step = 0, lowest = 0;
    double count = 0;
    for (int m = 0; m < 5; ++m) {
        step = power * MULTIPLIERS[m];
        const double qlo = min / step, qhi = max / step;
        double B = std::floor(qlo);
        // eps is measured in steps and absorbs rounding: with 2e-5 a quotient of 2.99999 counts as
        // 3, and at the top 5.00001 counts as 5, so noise adds no extra interval.
        if (B + 1 - qlo < eps) B += 1;
        double U = std::ceil(qhi);
        if (qhi - (U - 1) < eps) U -= 1;
        lowest = B * step;
        count = U - B;
        // count holds intervals and n holds ticks; n ticks span n - 1 intervals, hence the strict
        // comparison.
        if (count < n) break;
    }
    // Half of the spare intervals go below the data; an odd one is left at the top.
    const double k = std::trunc((n - count) / 2);
    lowest -= k * step;
    double highest = lowest + (n - 1) * step;
    // The eps rounding can put an end slightly inside the data; these clamps ensure that the
    // returned range covers min and max.
    if (lowest > min) lowest = min;
    if (highest < max) highest = max;
    c->lowest = lowest;
    c->highest = highest;
    c->step = step;
}

// Layouts of 3 to 9 ticks are trimmed at the ends, and those left with at most 5 compete on total
// end distance. The layout for 3 is never trimmed and is always accepted first, so a result always
// exists. For 0 to 100 the result is 0, 50, 100.
int32_t axis_ticks_search(double min, double max, double *lowest, double *highest, double *step)
{
    scale_candidate best{};
    best.score = missing_double(0);
    bool found = false;
    for (int32_t n = 3; n <= 9; ++n) {
        scale_candidate c{};
        c.count = n;
        nice_grid_layout(min, max, &c, TICKS_EPS);
        bool stopped_at_three = false;
        while (true) {
            if (c.count <= 3) {
                stopped_at_three = true;
                break;
            }
            // An end tick goes when it lies more than 0.75 step outside the data, so the new end
            // is less than a quarter step inside.
            if (!(min - c.lowest > 0.75 * c.step)) break;
            --c.count;
            c.lowest += c.step;
        }
        if (!stopped_at_three)
            while (c.count > 3 && c.highest - max > 0.75 * c.step) {
                --c.count;
                c.highest -= c.step;
            }
        c.score = std::fabs(c.lowest - min) + std::fabs(c.highest - max);
        // Ties go to the later layout, the one that started with more ticks.
        if (c.count <= 5 && (!found || c.score <= best.score)) {
            best = c;
            found = true;
        }
    }
    *lowest = best.lowest;
    *highest = best.highest;
    *step = best.step;
    return best.count;
}

// Trimming is greedy: ticks come off the bottom while the score falls, then off the top, and never
// below 3.
void natscale_score(double min, double max, scale_candidate *c, int32_t wanted)
{
    nice_grid_layout(min, max, c, NATSCALE_EPS);
    double score = natscale_formula(min, max, c->lowest, c->highest, c->count, wanted);
    bool bottom_helped_last = true;
    while (c->count > 3) {
        const double lo = c->lowest + c->step;
        const double s = natscale_formula(min, max, lo, c->highest, c->count - 1, wanted);
        if (s < score) {
            score = s;
            c->lowest = lo;
            --c->count;
        } else {
            bottom_helped_last = false;
            break;
        }
    }
    if (!bottom_helped_last)
        while (c->count > 3) {
            const double hi = c->highest - c->step;
            const double s = natscale_formula(min, max, c->lowest, hi, c->count - 1, wanted);
            if (!(s < score)) break;
            score = s;
            c->highest = hi;
            --c->count;
        }
    c->score = score;
}

// For 0 to 100 with 5 wanted, the trimmed scale 0, 50, 100 scores 0.24 (two ticks short), but 0 to
// 100 by 20 scores 0.12 (one tick over) and wins.
int32_t natscale_search(double a, double b, int32_t wanted, double *lowest, double *highest, double *step)
{
    int32_t N = wanted <= 0 ? 5 : wanted > 10000 ? 10000 : wanted;
    const bool ma = double_is_missing(a), mb = double_is_missing(b);
    // Without a range the scale is one tick at the known value, or at 0 when both are missing.
    // This also keeps the scoring from dividing by zero.
    if (ma || mb || a == b) {
        const double v = !ma ? a : !mb ? b : 0;
        *lowest = *highest = v;
        *step = 0;
        return 1;
    }
    const double min = a < b ? a : b, max = a < b ? b : a;
    scale_candidate best{};
    bool found = false;
    for (int32_t i = 2; i <= N + 4; ++i) {
        scale_candidate c{};
        c.count = i;
        natscale_score(min, max, &c, N);
        if (c.count <= N + 1 && (!found || c.score <= best.score)) {
            best = c;
            found = true;
        }
    }
    *lowest = best.lowest;
    *highest = best.highest;
    *step = best.step;
    return best.count;
}

int scale_read_number(parse_ctx *pc, bool allow_missing, double *out)
{
    const char *w = tok_next(pc, NUMBER_SEPS);
    if (!*w) return err_report(198);
    // A text such as ".5" fails this test and goes on to the number check below.
    const bool missing_literal = w[0] == '.' && (w[1] == '\0' || (w[1] >= 'a' && w[1] <= 'z' && w[2] == '\0'));
    if (missing_literal) {
        if (!allow_missing) return err_report(198);
        num_text_to_double_opt(w, out, true);
        return 0;
    }
    const char *exp = nullptr;
    const int kind = num_text_check(w, &exp);
    if (kind == 0) {
        if (num_text_to_double_opt(w, out, false)) return err_report(198);
        return 0;
    }
    if (kind == 1) {
        num_from_text(out, w);
        return 0;
    }
    return err_report(198);
}

int32_t scale_wanted_count(double x)
{
    // The limits are tested before the cast, since converting an out-of-range double to int32_t is
    // undefined.
    const double r = std::floor(x + 0.5);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483647.0) return -2147483647;
    return static_cast<int32_t>(r);
}

int cmd_natscale(int)
{
    parse_ctx *pc = &interp.parse;
    // Old results are cleared before parsing, so a failed command leaves none behind.
    ret_clear();
    double a, b, n;
    if (int rc = scale_read_number(pc, true, &a)) return rc;
    if (int rc = scale_read_number(pc, true, &b)) return rc;
    if (int rc = scale_read_number(pc, false, &n)) return rc;
    if (*tok_next(pc, NUMBER_SEPS) != '\0' || *pc->position != '\0') return err_report(198);
    double lo, hi, step;
    const int32_t count = natscale_search(a, b, scale_wanted_count(n), &lo, &hi, &step);
    ret_set_scalar("n", count, RESULT_VISIBLE);
    ret_set_scalar("min", lo, RESULT_VISIBLE);
    ret_set_scalar("max", hi, RESULT_VISIBLE);
    ret_set_scalar("delta", step, RESULT_VISIBLE);
    return 0;
}
