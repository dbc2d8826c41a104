// Nice-number scales: the tick search of the old plots against the cases
// of tests/ref/natscale_ref.py, and the grid layout's own rules.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/graphics/scale/natscale.h"

namespace {

// One search: the data's range, then the tick count, end ticks and step expected for it. The
// included rows fill the members by position.
struct ticks_case {
    double min, max;
    int count;
    double lowest, highest, step;
};

const ticks_case TICKS[] = {
#include "tests/unit/graphics/scale/axis_ticks_cases.inc"
};

// Relative to b, the reference, when it is above 1 in size, and absolute below that, so an
// expected 0 can still match. A NaN is never close.
bool close(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(b)); }

TEST(AxisTicksSearch, AgreesWithTheReference)
{
    for (const ticks_case &c : TICKS) {
        double lo, hi, step;
        EXPECT_EQ(axis_ticks_search(c.min, c.max, &lo, &hi, &step), c.count) << c.min << " " << c.max;
        EXPECT_TRUE(close(lo, c.lowest)) << c.min << " " << c.max << ": " << lo;
        EXPECT_TRUE(close(hi, c.highest)) << c.min << " " << c.max << ": " << hi;
        EXPECT_TRUE(close(step, c.step)) << c.min << " " << c.max << ": " << step;
    }
}

TEST(NiceGridLayout, CoversTheDataAndTouchesOnlyTheEndsAndStep)
{
    scale_candidate c{};
    // Count and score are given values beforehand to show that the layout leaves them alone. Six
    // ticks make five intervals: 94 / 5 = 18.8, taken up to a step of 20.
    c.count = 6;
    c.score = 42;
    nice_grid_layout(3, 97, &c, 2e-12);
    EXPECT_EQ(c.count, 6);
    EXPECT_EQ(c.score, 42);
    EXPECT_LE(c.lowest, 3);
    EXPECT_GE(c.highest, 97);
    EXPECT_DOUBLE_EQ(c.step, 20);
    // A data end within the tolerance of a grid point is returned itself.
    c.count = 3;
    nice_grid_layout(0, 100.00001, &c, 2e-5);
    // The data end lies 0.00001 past the grid point 100, so the exact comparison tells the two
    // apart.
    EXPECT_EQ(c.highest, 100.00001);
}

TEST(NatscaleSearch, DegenerateInputsGiveOneTick)
{
    const double dot = std::ldexp(1.0, 1023);
    // 2 to the power 1023 counts as a missing end: the other end is then used for both, and 0 when
    // both are missing.
    struct row {
        double a, b, end;
    } rows[] = {{5, 5, 5}, {dot, 7, 7}, {7, dot, 7}, {dot, dot, 0}};
    for (const row &r : rows) {
        double lo, hi, step;
        EXPECT_EQ(natscale_search(r.a, r.b, 5, &lo, &hi, &step), 1);
        EXPECT_EQ(lo, r.end);
        EXPECT_EQ(hi, r.end);
        EXPECT_EQ(step, 0);
    }
}

TEST(ScaleWantedCount, RoundsHalvesUpAndSaturates)
{
    EXPECT_EQ(scale_wanted_count(2.5), 3);
    // Halves go up, not away from zero, so -2.5 gives -2. The lower bound is -2147483647, one
    // above the smallest 32-bit integer.
    EXPECT_EQ(scale_wanted_count(-2.5), -2);
    EXPECT_EQ(scale_wanted_count(1e12), 2147483647);
    EXPECT_EQ(scale_wanted_count(-1e12), -2147483647);
}

}  // namespace
