/*
 * Checks the numeric codes of storage types, the bit patterns of missing values and the life of
 * GSO value objects. No store is created: the tests call the functions directly and share no
 * state, so their order does not matter. The tables list inputs on both sides of a limit, because
 * the limits are what the rest of the store code computes with. The tests of value objects release
 * what they allocate through gso_free, which also has to cope with protected objects, null and
 * status values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/interp/core/mem_block.h"

// A string type's code is its length, so 0 is free to mean "no such type". Lengths run from 1 to
// 2045, the number may carry a plus sign or a leading blank, and case matters: "strL" is a type
// while "strl" is not.
TEST(StorageType, CodesFromNames)
{
    const struct { const char *name; storage_type code; } cases[] = {
        {"float", ST_FLOAT}, {"double", ST_DOUBLE}, {"int", ST_INT},   {"long", ST_LONG},
        {"byte", ST_BYTE},   {"strL", ST_STRL},     {"str1", 1},       {"str2045", 2045},
        {"str+7", 7},        {"str 7", 7},          {"str0", 0},       {"str2046", 0},
        {"str-3", 0},        {"str5x", 0},          {"strl", 0},       {"Float", 0},
        {"str", 0},          {"", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(storage_type_code(c.name), c.code) << c.name;
}

// The three kinds exclude one another: ST_STRL and ST_FILEPOS are 8-byte references and do not
// count as strings. 2046, one past the longest string, has width 0 and no kind.
TEST(StorageType, WidthsAndKinds)
{
    const struct { storage_type t; int width; bool ref, str, num; } cases[] = {
        {1, 1, false, true, false},          {2045, 2045, false, true, false},
        {ST_STRL, 8, true, false, false},    {ST_FILEPOS, 8, true, false, false},
        {ST_DOUBLE, 8, false, false, true},  {ST_FLOAT, 4, false, false, true},
        {ST_LONG, 4, false, false, true},    {ST_INT, 2, false, false, true},
        {ST_BYTE, 1, false, false, true},    {ST_OLD_DOUBLE, 8, false, false, true},
        {ST_OLD_FLOAT, 4, false, false, true}, {ST_OLD_LONG, 4, false, false, true},
        {ST_OLD_INT, 2, false, false, true}, {ST_OLD_BYTE, 1, false, false, true},
        {2046, 0, false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(storage_type_width(c.t), c.width) << c.t;
        EXPECT_EQ(storage_type_is_ref(c.t), c.ref) << c.t;
        EXPECT_EQ(storage_type_is_str(c.t), c.str) << c.t;
        EXPECT_EQ(storage_type_is_numeric(c.t), c.num) << c.t;
    }
}

// Code 0 is "." and 1 to 26 are the letters. Integer types count up to their maximum, as in 101 +
// 26 = 127. Float and double step by 2^-12 of their base power of two: 0x800 of 2^23 and 2^40 of
// 2^52.
TEST(MissingValues, CodesOfEveryType)
{
    EXPECT_EQ(missing_byte(0), 101);
    EXPECT_EQ(missing_byte(1), 102);
    EXPECT_EQ(missing_byte(26), 127);
    EXPECT_EQ(missing_int(0), 32741);
    EXPECT_EQ(missing_int(26), 32767);
    EXPECT_EQ(missing_long(0), 2147483621);
    EXPECT_EQ(missing_long(26), 2147483647);
    uint32_t fb;
    float f = missing_float(0);
    std::memcpy(&fb, &f, 4);
    EXPECT_EQ(fb, 0x7F000000u);
    f = missing_float(26);
    std::memcpy(&fb, &f, 4);
    EXPECT_EQ(fb, 0x7F000000u + 26 * 0x800u);
    uint64_t db;
    double d = missing_double(0);
    std::memcpy(&db, &d, 8);
    EXPECT_EQ(db, 0x7FE0000000000000ull);
    EXPECT_EQ(d, 0x1p1023);
    d = missing_double(3);
    std::memcpy(&db, &d, 8);
    EXPECT_EQ(db, 0x7FE0000000000000ull + 3 * (1ull << 40));
    EXPECT_EQ(double_missing_code(d), 3);
}

TEST(MissingValues, AtOrAboveDotIsMissing)
{
    // Largest non-missing values and the first missing one of each type.
    EXPECT_FALSE(byte_is_missing(100));
    // The limit itself is already missing, so a value is valid only when strictly below it.
    EXPECT_TRUE(byte_is_missing(101));
    EXPECT_TRUE(byte_is_missing(127));
    EXPECT_FALSE(byte_is_missing(-127));
    EXPECT_FALSE(int_is_missing(32740));
    EXPECT_TRUE(int_is_missing(32741));
    EXPECT_FALSE(long_is_missing(2147483620));
    EXPECT_TRUE(long_is_missing(2147483621));
    EXPECT_FALSE(float_is_missing(std::nextafter(0x1p127f, 0.0f)));
    EXPECT_TRUE(float_is_missing(0x1p127f));
    EXPECT_TRUE(float_is_missing(missing_float(26)));
    EXPECT_FALSE(double_is_missing(std::nextafter(0x1p1023, 0.0)));
    EXPECT_FALSE(double_is_missing(-1e308));
    EXPECT_TRUE(double_is_missing(0x1p1023));
    EXPECT_TRUE(double_is_missing(missing_double(26)));
    // Every ordered comparison with a NaN is false, so a plain "d >= 2^1023" would call it a
    // number.
    EXPECT_TRUE(double_is_missing(__builtin_nan("")));
}

TEST(MissingValues, DoubleMissingToIntegerTypes)
{
    const struct { int k; int32_t l; int16_t i; int8_t b; } cases[] = {
        {0, 2147483621, 32741, 101}, {1, 2147483622, 32742, 102}, {26, 2147483647, 32767, 127}};
    for (const auto &c : cases) {
        double d = missing_double(c.k);
        EXPECT_EQ(double_missing_to_long(d), c.l);
        EXPECT_EQ(double_missing_to_int(d), c.i);
        EXPECT_EQ(double_missing_to_byte(d), c.b);
    }
    // A code above 26 gives ".".
    uint64_t bits = 0x7FE0000000000000ull + 30 * (1ull << 40);
    double d;
    std::memcpy(&d, &bits, 8);
    // Added unchecked, 30 would give 101 + 30 = 131, past the 127 of an int8_t, and would pass
    // INT32_MAX for a long too.
    EXPECT_EQ(double_missing_to_long(d), 2147483621);
    EXPECT_EQ(double_missing_to_byte(d), 101);
}

TEST(ValueObjects, AllocationForms)
{
    GSO *g = gso_alloc(130, 0, "zz");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->storlen, 1);
    EXPECT_EQ(gso_data(g)[0], 0);
    // The stored length of type 130 includes the closing NUL, so empty text has storlen 1 and text
    // length 0.
    EXPECT_EQ(gso_text_len(g->type, g->storlen), 0);
    gso_free(g);

    // The fourth source byte is never read; a NUL takes its place.
    g = gso_alloc(130, 4, "abcX");
    EXPECT_EQ(g->storlen, 4);
    EXPECT_STREQ(gso_data(g), "abc");
    gso_free(g);

    // The payload holds a NUL, so memcmp is needed; a string compare would stop after "a".
    for (int t : {128, 200}) {
        g = gso_alloc(t, 3, "a\0b");
        EXPECT_EQ(g->type, GSO_BINARY) << t;
        EXPECT_EQ(std::memcmp(gso_data(g), "a\0b", 3), 0);
        gso_free(g);
    }
    // Unlike gso_alloc above, the copying form keeps type 128 as given.
    g = gso_alloc_copy(128, 3, "xyz");
    EXPECT_EQ(g->type, 128);
    EXPECT_EQ(g->storlen, 3);
    gso_free(g);
}

// Type 130 loses one for its NUL (6 gives 5), type 129 does not (7 gives 7), and lengths of zero
// or below give 0, never -1.
TEST(ValueObjects, TextLength)
{
    const struct { int type; int64_t storlen, len; } cases[] = {
        {130, 1, 0}, {130, -2, 0}, {130, 0, 0}, {130, 6, 5}, {129, 7, 7}, {129, -5, 0}};
    for (const auto &c : cases) EXPECT_EQ(gso_text_len(c.type, c.storlen), c.len);
}

TEST(ValueObjects, HeapOrPagesByBlockSize)
{
    // 4194288 is 16 bytes short of 4 MiB; one byte less selects the other kind of block. gso_free
    // has to handle both.
    GSO *big = gso_alloc(129, 4194288, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(mem_block_kind(big), 0);
    gso_free(big);
    GSO *small = gso_alloc(129, 4194287, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(mem_block_kind(small), 1);
    gso_free(small);
}

TEST(ValueObjects, FlagsProtectAndPayloadRelease)
{
    GSO *g = gso_alloc(130, 3, "hi");
    for (uint8_t fl : {uint8_t(0x40), uint8_t(0x80)}) {
        g->flags = fl;
        gso_free(g);   // left intact
        EXPECT_STREQ(gso_data(g), "hi");
    }
    // Either flag alone turns gso_free into a no-op, so the flags must be cleared or the block
    // would leak.
    g->flags = 0;
    gso_free(g);

    // A pointer payload owned by the object is released with it.
    GSO *o = static_cast<GSO *>(mem_alloc(16));
    *o = GSO{130, 0x80, 0, 0, 0};
    void *null_payload = nullptr;
    std::memcpy(o + 1, &null_payload, 8);
    gso_free_payload(o);   // null pointer: nothing changes
    EXPECT_EQ(o->type, 130);
    void *blk = mem_alloc(32);
    std::memcpy(o + 1, &blk, 8);
    o->style = 0xA0;
    o->storlen = 32;
    // The block now belongs to the object and is freed here, so the test must not free blk itself.
    // The pointer is nulled so that nothing can reach the freed block through it.
    gso_free_payload(o);
    EXPECT_EQ(o->type, GSO_BINARY);
    EXPECT_EQ(o->storlen, 0);
    void *after;
    std::memcpy(&after, o + 1, 8);
    EXPECT_EQ(after, nullptr);
    gso_free(o);

    // Status values and null are ignored.
    gso_free(nullptr);
    gso_free(gso_status(1));
}
