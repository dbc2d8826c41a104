// Numeric cells read as doubles: float cells at the exponent of the
// missing values, of either sign, read as the missing value of the same
// letter.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/data/store/dsa_number.h"

namespace {

double missing(int k) { return std::bit_cast<double>(0x7FE0000000000000ull + (static_cast<uint64_t>(k) << 40)); }

double read_float_cell(uint32_t b)
{
    char cell[4];
    std::memcpy(cell, &b, sizeof b);
    return dsa_cell_number(ST_FLOAT, cell);
}

TEST(DsaNumber, FloatCellsOfTheMissingExponent)
{
    struct row {
        uint32_t cell;
        double want;  // bits compared
    };
    const row rows[] = {
        {0x7F000000u, missing(0)},            // "."
        {0x7F000000u + 2 * 0x800u, missing(2)},  // ".b"
        {0xFF000000u, missing(0)},            // -2^127
        {0xFF000000u + 26 * 0x800u, missing(26)},
        {0xFF7FFFFFu, std::bit_cast<double>(0x7FEFFFFFE0000000ull)},  // the largest magnitude
        {0x7F800000u, missing(0)},            // +infinity
        {0xFF800000u, missing(0)},            // -infinity
        {0xFEFFFFFFu, static_cast<double>(std::bit_cast<float>(0xFEFFFFFFu))},  // the most negative number
        {0x7EFFFFFFu, static_cast<double>(std::bit_cast<float>(0x7EFFFFFFu))},
        {0xC0600000u, -3.5},
    };
    for (const row &r : rows)
        EXPECT_EQ(std::bit_cast<uint64_t>(read_float_cell(r.cell)), std::bit_cast<uint64_t>(r.want)) << std::hex << r.cell;
}

}  // namespace
