// The fixed rules under _merge, _append and post: which storage types hold
// which (and so when a master variable is promoted), and how a posted
// number is stored in a field of a smaller type.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/data/copies/postfile_cmd.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/merge/merge_ctx.h"

namespace {

// The relation is not symmetric, so the order of each pair matters: field width 20 holds width 5,
// but 5 against 20 asks for promotion. Plain numbers in the table are string widths.
TEST(MergeRules, TypeAgreement)
{
    struct row {
        storage_type m, u;
        int want;   // 1 holds, 0 promote, 2 numeric against string
    };
    // A float holds an int exactly but not a long: its 24-bit significand cannot represent
    // 16,777,217, so float against long must promote.
    const row rows[] = {
        {ST_DOUBLE, ST_BYTE, 1},   {ST_DOUBLE, ST_DOUBLE, 1}, {ST_FLOAT, ST_INT, 1},
        {ST_FLOAT, ST_LONG, 0},    {ST_FLOAT, ST_DOUBLE, 0},  {ST_LONG, ST_BYTE, 1},
        {ST_LONG, ST_FLOAT, 0},    {ST_INT, ST_BYTE, 1},      {ST_INT, ST_LONG, 0},
        {ST_BYTE, ST_INT, 0},      {ST_BYTE, ST_FLOAT, 0},    {ST_BYTE, ST_OLD_BYTE, 1},
        {ST_INT, ST_OLD_LONG, 0},  {5, 20, 0},                {20, 5, 1},
        {20, ST_STRL, 0},          {20, ST_FILEPOS, 0},       {ST_STRL, 2045, 1},
        {ST_STRL, ST_FILEPOS, 1},  {ST_FLOAT, 3, 2},          {7, ST_BYTE, 2},
        {ST_STRL, ST_DOUBLE, 2},   {ST_LONG, ST_FILEPOS, 2},
    };
    for (const row &r : rows)
        EXPECT_EQ(merge_promote_type(r.m, r.u), r.want) << r.m << " against " << r.u;
    // Old and file-only codes map to the type used in memory, while a string width such as 12
    // passes through unchanged.
    EXPECT_EQ(merge_normal_type(ST_OLD_FLOAT), ST_FLOAT);
    EXPECT_EQ(merge_normal_type(ST_FILEPOS), ST_STRL);
    EXPECT_EQ(merge_normal_type(12), 12);
}

// Reads the field back with the same type it was written with. Each of these types widens to
// double without loss, so the caller can compare with exact equality.
double stored(storage_type t, double x)
{
    // Eight bytes fit the widest type, and memcpy avoids alignment and aliasing trouble when
    // reading them.
    uint8_t f[8] = {};
    postfile_store_number(f, t, x);
    switch (t) {
    case ST_BYTE: return (int8_t)f[0];
    case ST_INT: {
        int16_t v;
        std::memcpy(&v, f, 2);
        return v;
    }
    case ST_LONG: {
        int32_t v;
        std::memcpy(&v, f, 4);
        return v;
    }
    case ST_FLOAT: {
        float v;
        std::memcpy(&v, f, 4);
        return v;
    }
    default: {
        double v;
        std::memcpy(&v, f, 8);
        return v;
    }
    }
}

// The stored codes: "." is 101, 32,741 and 2,147,483,621 in the integer
// types, .a to .z follow; float "." is 2^127.
TEST(PostfileRules, NumbersIntoFields)
{
    struct row {
        storage_type t;
        double x, want;
    };
    // Fractions are cut toward zero, so 100.9 still fits a byte as 100, while 127.5 is out of
    // range and becomes ".". A float turns to "." from 2^127 on, so 3e38 is lost although IEEE
    // floats reach about 3.4e38; values below the smallest normal float become 0.
    const row rows[] = {
        {ST_BYTE, 300, 101},
        {ST_BYTE, 127.5, 101},
        {ST_BYTE, 100.9, 100},
        {ST_BYTE, -127.9, -127},
        {ST_BYTE, missing_double(2), 103},
        {ST_BYTE, missing_double(0), 101},
        {ST_INT, 32740.5, 32740},
        {ST_INT, 32741, 32741},
        {ST_INT, 40000, 32741},
        {ST_INT, -32768, 32741},
        {ST_INT, missing_double(26), 32767},
        {ST_LONG, 2147483620.9, 2147483620},
        {ST_LONG, 2147483647, 2147483621},
        {ST_LONG, -2147483647.5, -2147483647},
        {ST_LONG, 3e9, 2147483621},
        {ST_LONG, missing_double(1), 2147483622},
        {ST_FLOAT, 1.5, 1.5},
        {ST_FLOAT, 1e-40, 0},
        {ST_FLOAT, -1e-39, 0},
        {ST_FLOAT, 3e38, 0x1p127},
        {ST_FLOAT, 0x1.fffffep126, 0x1.fffffep126},
        {ST_DOUBLE, 1e300, 1e300},
        {ST_DOUBLE, missing_double(3), missing_double(3)},
    };
    for (const row &r : rows) EXPECT_EQ(stored(r.t, r.x), r.want) << r.t << " " << r.x;
    uint8_t f[4];
    postfile_store_number(f, ST_FLOAT, missing_double(4));
    float v;
    std::memcpy(&v, f, 4);
    EXPECT_EQ(v, missing_float(4));
}

TEST(PostfileRules, TextsIntoFields)
{
    uint8_t f[4];
    // The fill makes padding visible, and the fourth byte is a guard that a write to a three-byte
    // field must leave alone.
    std::memset(f, 'x', sizeof f);
    postfile_store_text(f, 3, "abcdef", 6);
    // A text that fills its field has no closing zero, hence the explicit length.
    EXPECT_EQ(std::string((char *)f, 3), "abc");
    EXPECT_EQ(f[3], 'x');
    postfile_store_text(f, 3, "ab", 2);
    EXPECT_EQ(std::string((char *)f, 2), "ab");
    // The shorter text must overwrite the "c" left by the previous call with a zero.
    EXPECT_EQ(f[2], 0);
    postfile_store_text(f, 3, "", 0);
    EXPECT_EQ(f[0], 0);
}

}  // namespace
