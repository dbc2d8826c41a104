// Storage-type conversions and the rounding built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/expr/vm/expr_storage.h"

namespace {

// Converts doubles to the byte, int, long and float storage types and back, then checks the
// truncating and rounding built-ins against worked values. Missing codes are made by mv and
// compared through bits, so that a changed code or a changed sign of zero shows. The integer types
// share one layout: code k is stored as 101 + k in a byte, 32741 + k in an int and 2147483621 + k
// in a long.
const double DOT = 0x1p1023;
// Puts k into the bits from 40 up of the pattern for 2^1023: mv(0) equals DOT and mv(3) has the
// bits 0x7FE0030000000000.
double mv(int k)
{
    uint64_t b = 0x7FE0000000000000ull + (static_cast<uint64_t>(k) << 40);
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}
uint64_t bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}

TEST(StorageConversion, NarrowToIntegerTypes)
{
    struct row {
        double x;
        int byte, i16;
        int32_t i32;
    };
    // The fraction is cut toward zero before the result is used, and a value outside a type's
    // range becomes that type's ".". The lowest value the machine type could hold counts as
    // outside: -128 gives 101 in a byte.
    const row rows[] = {
        {100.9, 100, 100, 100},
        {101, 101, 101, 101},
        {-127.5, -127, -127, -127},
        {-128, 101, -128, -128},
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, -2},
        {32740.99, 101, 32740, 32740},
        {32741, 101, 32741, 32741},
        {70000, 101, 32741, 70000},
        {-2147483648.0, 101, 32741, 2147483621},
        {2147483620.5, 101, 32741, 2147483620},
        {2147483621, 101, 32741, 2147483621},
        {INFINITY, 101, 32741, 2147483621},
        {NAN, 101, 32741, 2147483621},
    };
    for (const row &r : rows) {
        EXPECT_EQ(dbl_to_byte(r.x), r.byte) << r.x;
        EXPECT_EQ(dbl_to_int(r.x), r.i16) << r.x;
        EXPECT_EQ(dbl_to_long(r.x), r.i32) << r.x;
    }
}

TEST(StorageConversion, EveryMissingCodeRoundTrips)
{
    for (int k = 0; k <= 26; ++k) {
        const double m = mv(k);
        EXPECT_EQ(dbl_to_byte(m), 101 + k);
        EXPECT_EQ(dbl_to_int(m), 32741 + k);
        EXPECT_EQ(dbl_to_long(m), 2147483621 + k);
        EXPECT_EQ(bits(byte_to_dbl(dbl_to_byte(m))), bits(m)) << k;
        EXPECT_EQ(bits(int_to_dbl(dbl_to_int(m))), bits(m)) << k;
        EXPECT_EQ(bits(long_to_dbl(dbl_to_long(m))), bits(m)) << k;
        float f;
        // The returned flag is 1 when the stored float is a missing value. Lost precision does not
        // set it, as 0.1 shows further down.
        EXPECT_EQ(dbl_to_float(m, &f), 1);
        EXPECT_EQ(bits(float_to_dbl(f)), bits(m)) << k;
        EXPECT_EQ(bits(bif_float(m)), bits(m)) << k;
    }
    // A double missing code of 27 or more collapses to "." in the integers.
    uint64_t b = 0x7FE0000000000000ull | (27ull << 40);
    double odd;
    std::memcpy(&odd, &b, 8);
    // Code 27 has no slot: 101 + 27 is 128, one more than a signed byte holds, and the wider types
    // run out at the same code.
    EXPECT_EQ(dbl_to_byte(odd), 101);
    EXPECT_EQ(dbl_to_int(odd), 32741);
    EXPECT_EQ(dbl_to_long(odd), 2147483621);
    // .c stored as byte is 104; the last value of each type reads as .z.
    EXPECT_EQ(dbl_to_byte(mv(3)), 104);
    EXPECT_EQ(bits(byte_to_dbl(127)), bits(mv(26)));
    EXPECT_EQ(bits(int_to_dbl(32767)), bits(mv(26)));
    EXPECT_EQ(bits(long_to_dbl(2147483647)), bits(mv(26)));
    EXPECT_EQ(byte_to_dbl(-127), -127.0);
    EXPECT_EQ(int_to_dbl(-32767), -32767.0);
}

TEST(StorageConversion, Float)
{
    float f;
    EXPECT_EQ(dbl_to_float(0.1, &f), 0);
    EXPECT_EQ(bif_float(0.1), static_cast<double>(0.1f));
    EXPECT_DOUBLE_EQ(bif_float(0.1), 0.100000001490116119384765625);
    // 1e-39 lies below the smallest normal float and becomes 0 instead of a subnormal number.
    EXPECT_EQ(dbl_to_float(1e-39, &f), 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(bif_float(1e-39), 0.0);
    // The limit is 2^127, about 1.7e38, and not the largest finite float, because floats from
    // 2^127 up are missing codes.
    EXPECT_EQ(dbl_to_float(2e38, &f), 1);
    EXPECT_EQ(bits(bif_float(2e38)), bits(DOT));
    EXPECT_EQ(bits(bif_float(-2e38)), bits(DOT));
    EXPECT_EQ(bits(bif_float(INFINITY)), bits(DOT));
    EXPECT_EQ(bits(bif_float(mv(2))), bits(mv(2)));
    // Just below 2^127 rounds up to 2^127, which reads back as ".".
    EXPECT_EQ(bits(bif_float(0x1.ffffffffp126)), bits(DOT));
    // On the negative side it rounds to -2^127, stored as "." and flagged.
    EXPECT_EQ(dbl_to_float(-0x1.ffffffffp126, &f), 1);
    EXPECT_EQ(bits(static_cast<double>(f)), bits(0x1p127));
    EXPECT_EQ(bits(bif_float(-0x1.ffffffffp126)), bits(DOT));
    EXPECT_EQ(bif_float(-3.5), -3.5);
}

TEST(Rounding, TruncRoundAndSaturation)
{
    EXPECT_EQ(bif_trunc(-3.7), -3);
    EXPECT_EQ(bif_trunc(3.7), 3);
    EXPECT_EQ(bif_trunc(-4), -4);
    struct row {
        double x, y, want;
    };
    // The wanted values agree with floor(x / y + 0.5) * y, so halves go up: -2.5 gives -2. A
    // negative unit turns that round: 2.5 / -1 is -2.5, which goes to -2 and back to 2. A unit of
    // 0 returns x.
    const row rows[] = {
        {2.5, 1, 3},   {-2.5, 1, -2}, {7, 0, 7},      {1234, 100, 1200},
        {2.5, -1, 2},  {-2.5, -1, -3}, {0.26, 0.5, 0.5}, {1.0, 0.25, 1.0},
    };
    for (const row &r : rows) EXPECT_EQ(bif_round(r.x, r.y), r.want) << r.x << "," << r.y;
    EXPECT_EQ(bits(bif_round(7, DOT)), bits(DOT));
    // A missing unit gives a plain "." whatever its code, while a missing x keeps its own code,
    // even with a unit of 0.
    EXPECT_EQ(bits(bif_round(7, mv(4))), bits(DOT));
    EXPECT_EQ(bits(bif_round(mv(1), 2)), bits(mv(1)));
    EXPECT_EQ(bits(bif_round(mv(1), 0)), bits(mv(1)));
    EXPECT_EQ(sf_round_to_int(DOT), 2147483647);
    // Saturation is symmetric: the lower bound is -2147483647, not the smallest 32-bit integer.
    EXPECT_EQ(sf_round_to_int(-1e12), -2147483647);
    EXPECT_EQ(sf_round_to_int(2.5), 3);
    EXPECT_EQ(sf_round_to_int(-2.5), -2);
}

}  // namespace
