// The write rule of a double into a numeric cell, at the edges of every
// storage type's range: values just inside and just outside each bound,
// denormals, signed zeros, infinities, NaN and the missing codes; the same
// result through each writer (a cell address, a cell of the store, a Kavu
// data view).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number_put.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/kavu/vm/kv_view.h"
#include "tests/unit/data/test_dataset.h"

namespace {

double missing(int k) { return std::bit_cast<double>(0x7FE0000000000000ull + (static_cast<uint64_t>(k) << 40)); }
double fbits(uint32_t b) { return std::bit_cast<float>(b); }

constexpr double DOT = 0x1p1023;
const double DOT27 = missing(27);  // a code beyond ".z"
const double DENORMAL = std::bit_cast<double>(uint64_t{1});

struct put_row {
    storage_type t;
    double x;
    double stored;  // the cell's value as its own type, widened (bits compared)
};

// The cell's value widened to double, as stored.
double cell_value(storage_type t, const char *cell)
{
    auto load = [cell](auto v) {
        std::memcpy(&v, cell, sizeof v);
        return static_cast<double>(v);
    };
    switch (t) {
    case ST_DOUBLE:
    case ST_OLD_DOUBLE: return load(double{});
    case ST_FLOAT:
    case ST_OLD_FLOAT: return load(float{});
    case ST_LONG:
    case ST_OLD_LONG: return load(int32_t{});
    case ST_INT:
    case ST_OLD_INT: return load(int16_t{});
    default: return load(int8_t{});
    }
}

const put_row ROWS[] = {
    // double and old double: x as it is, NaN, infinities and codes too.
    {ST_DOUBLE, -0.0, -0.0},
    {ST_DOUBLE, DENORMAL, DENORMAL},
    {ST_DOUBLE, missing(5), missing(5)},
    {ST_DOUBLE, INFINITY, INFINITY},
    {ST_OLD_DOUBLE, missing(5), missing(5)},
    {ST_OLD_DOUBLE, NAN, NAN},
    {ST_OLD_DOUBLE, -INFINITY, -INFINITY},

    // float: exponents 896 to 1149 kept, 0 below, "." from 1150.
    {ST_FLOAT, 0x1.fp-128, 0},                    // exponent 895
    {ST_FLOAT, 0x1p-127, 0x1p-127},               // 896: a float denormal
    {ST_FLOAT, -0x1.8p-127, -0x1.8p-127},
    {ST_FLOAT, DENORMAL, 0},
    {ST_FLOAT, -0.0, 0},
    {ST_FLOAT, 0x1.fffffep126, 0x1.fffffep126},   // the largest number
    {ST_FLOAT, 0x1.ffffffp126, 0x1p127},          // exponent 1149, rounds up to "."
    {ST_FLOAT, -0x1.ffffffp126, 0x1p127},         // rounds down to -2^127: "." as well
    {ST_FLOAT, 0x1p127, 0x1p127},                 // 1150
    {ST_FLOAT, -0x1p127, 0x1p127},
    {ST_FLOAT, 0x1p1022, 0x1p127},
    {ST_FLOAT, INFINITY, 0x1p127},
    {ST_FLOAT, -INFINITY, 0x1p127},
    {ST_FLOAT, NAN, 0x1p127},
    {ST_FLOAT, DOT, 0x1p127},
    {ST_FLOAT, missing(1), fbits(0x7F000800u)},
    {ST_FLOAT, missing(26), fbits(0x7F000000u + 26 * 0x800u)},

    // old float: exponents 903 to 1147 kept, 0 below, its one missing
    // value 2^127 from 1148 and for every missing x.
    {ST_OLD_FLOAT, 0x1.fp-121, 0},                // exponent 902
    {ST_OLD_FLOAT, 0x1p-120, 0x1p-120},           // 903
    {ST_OLD_FLOAT, -0x1p-120, -0x1p-120},
    {ST_OLD_FLOAT, 0x1p-127, 0},                  // kept by the current float
    {ST_OLD_FLOAT, DENORMAL, 0},
    {ST_OLD_FLOAT, -0.0, 0},
    {ST_OLD_FLOAT, 0x1.fffffep124, 0x1.fffffep124},  // 1147
    {ST_OLD_FLOAT, 0x1p125, 0x1p127},             // 1148
    {ST_OLD_FLOAT, -0x1p125, 0x1p127},
    {ST_OLD_FLOAT, 0x1.8p126, 0x1p127},           // 1149, kept by the current float
    {ST_OLD_FLOAT, INFINITY, 0x1p127},
    {ST_OLD_FLOAT, NAN, 0x1p127},
    {ST_OLD_FLOAT, DOT, 0x1p127},
    {ST_OLD_FLOAT, missing(3), 0x1p127},

    // long, int, byte: truncated, "." from 2^31, 2^15, 2^7 and above the
    // largest number, codes kept up to ".z".
    {ST_LONG, 2147483620.9, 2147483620},
    {ST_LONG, 2147483621, 2147483621},
    {ST_LONG, -2147483647.9, -2147483647},
    {ST_LONG, -0x1p31, 2147483621},
    {ST_LONG, missing(1), 2147483622},
    {ST_LONG, DOT27, 2147483621},
    {ST_LONG, NAN, 2147483621},
    {ST_INT, 32740.5, 32740},
    {ST_INT, 32741, 32741},
    {ST_INT, -32767.9, -32767},
    {ST_INT, -32768, 32741},
    {ST_INT, missing(26), 32767},
    {ST_INT, -INFINITY, 32741},
    {ST_BYTE, 100.9, 100},
    {ST_BYTE, 101, 101},
    {ST_BYTE, -127.9, -127},
    {ST_BYTE, -128, 101},
    {ST_BYTE, DENORMAL, 0},
    {ST_BYTE, missing(3), 104},
    {ST_BYTE, DOT27, 101},

    // The old integer types: truncated below 2^31, 2^15, 2^7, their one
    // missing value otherwise; values in the current types' code range
    // are ordinary numbers there.
    {ST_OLD_LONG, 2147483630, 2147483630},
    {ST_OLD_LONG, 2147483647.5, 2147483647},
    {ST_OLD_LONG, -2147483647.5, -2147483647},
    {ST_OLD_LONG, 0x1p31, 2147483647},
    {ST_OLD_LONG, missing(1), 2147483647},
    {ST_OLD_LONG, NAN, 2147483647},
    {ST_OLD_INT, 32760, 32760},
    {ST_OLD_INT, -32767.9, -32767},
    {ST_OLD_INT, 32768, 32767},
    {ST_OLD_INT, DOT, 32767},
    {ST_OLD_BYTE, 120, 120},
    {ST_OLD_BYTE, -127.5, -127},
    {ST_OLD_BYTE, 128, 127},
    {ST_OLD_BYTE, -INFINITY, 127},
};

bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

std::string label(const put_row &r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "type %u x %a", static_cast<unsigned>(r.t), r.x);
    return buf;
}

TEST(DsaNumberPut, EdgesOfEveryStorageType)
{
    for (const put_row &r : ROWS) {
        SCOPED_TRACE(label(r));
        alignas(8) char cell[12];
        std::memset(cell, 0x5A, sizeof cell);
        dsa_put_number_at(cell, r.t, r.x);
        const double got = cell_value(r.t, cell);
        EXPECT_TRUE(same_bits(got, r.stored)) << "stored " << std::hexfloat << got;
        // Only the cell's own width is written.
        for (size_t k = storage_type_width(r.t); k < sizeof cell; ++k)
            EXPECT_EQ(static_cast<unsigned char>(cell[k]), 0x5A) << k;
    }
}

TEST(DsaNumberPut, StringCellsAreLeftAlone)
{
    char cell[8] = "keep";
    dsa_put_number_at(cell, 5, 1.0);
    EXPECT_STREQ(cell, "keep");
}

// The writers of the store and of the Kavu data views store the same.
TEST(DsaNumberPut, EveryWriterFollowsTheRule)
{
    const storage_type types[] = {ST_DOUBLE,     ST_FLOAT,     ST_LONG,     ST_INT,     ST_BYTE,
                                  ST_OLD_DOUBLE, ST_OLD_FLOAT, ST_OLD_LONG, ST_OLD_INT, ST_OLD_BYTE};
    dsa_store *s = test_dataset_start(2);
    ASSERT_NE(s, nullptr);
    for (storage_type t : types) {
        const std::string name = "v" + std::to_string(s->K + 1);
        ASSERT_EQ(dsa_add_var(s, t, name.c_str(), nullptr), 0);
    }
    for (const put_row &r : ROWS) {
        SCOPED_TRACE(label(r));
        int var = 0;
        for (int k = 0; k < 10; ++k)
            if (types[k] == r.t) var = k + 1;
        ASSERT_GT(var, 0);
        dsa_put_number(s, var, 1, r.t, r.x);
        kv_cell_put_number(s, var, 2, r.x);
        EXPECT_TRUE(same_bits(cell_value(r.t, dsa_cell_at(s, var, 1)), r.stored)) << "store";
        EXPECT_TRUE(same_bits(cell_value(r.t, dsa_cell_at(s, var, 2)), r.stored)) << "Kavu view";
    }
    dsa_destroy(s);
}

}  // namespace
