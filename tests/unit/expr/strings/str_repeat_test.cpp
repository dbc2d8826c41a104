// String repetition: the count rules and the values made, texts and binary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/strings/str_repeat.h"

namespace {

TEST(StrRepeat, CountFromTheNumber)
{
    struct row { double n; int64_t want; } rows[] = {
        {3, 3},           {2.9, 2},          {-2.9, -2},          {0, 0},
        {missing_double(0), 0},              {missing_double(26), 0},
        {1e12, 2147483647LL},                {-1e12, -2147483648LL},
    };
    for (const row &r : rows) EXPECT_EQ(srepeat_count(r.n), r.want) << r.n;
}

TEST(StrRepeat, ValuesKeepTheirTypeAndLength)
{
    strval_pools_start(2);
    strval ab = strval_make(0, STRVAL_TEXT, 3, "ab");
    struct row { double n; std::string want; } rows[] = {
        {3, "ababab"}, {1, "ab"}, {0, ""}, {-4, ""}, {missing_double(0), ""}, {2.5, "abab"},
    };
    for (const row &r : rows) {
        strval v = bif_srepeat(0, ab, r.n);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(strval_type(v), STRVAL_TEXT);
        EXPECT_EQ(std::string(strval_data(v), strval_length(v)), r.want) << r.n;
        strval_free(0, v);
    }
    // A long result: 1,500 copies of two bytes go past the short form.
    strval big = srepeat(0, ab, 1500);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(strval_is_long(big));
    EXPECT_EQ(strval_length(big), 3000);
    EXPECT_EQ(std::string(strval_data(big), 4), "abab");
    EXPECT_EQ(std::string(strval_data(big) + 2996, 4), "abab");
    strval_free(0, big);

    // Binary bytes, a NUL among them, repeat whole and stay binary.
    const char bytes[3] = {'x', '\0', 'y'};
    strval bin = strval_make(0, STRVAL_BINARY, 3, bytes);
    strval r = srepeat(0, bin, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(strval_type(r), STRVAL_BINARY);
    EXPECT_EQ(std::string(strval_data(r), strval_length(r)), std::string("x\0yx\0y", 6));
    strval_free(0, r);
    strval empty_bin = srepeat(0, bin, 0);
    ASSERT_NE(empty_bin, nullptr);
    EXPECT_EQ(strval_type(empty_bin), STRVAL_BINARY);
    EXPECT_EQ(strval_length(empty_bin), 0);
    strval_free(0, empty_bin);
    strval_free(0, bin);
    strval_free(0, ab);
}

TEST(StrRepeat, EveryCopyIsWholeAtAnyCount)
{
    // The result is filled by doubling what is already written; every byte
    // must still be the right one whatever the count and string length.
    strval_pools_start(2);
    struct row { const char *s; int64_t c; } rows[] = {
        {"abc", 1}, {"abc", 2}, {"abc", 3}, {"abc", 7}, {"x", 1000003}, {"12345", 333333},
    };
    for (const row &r : rows) {
        std::string want;
        for (int64_t i = 0; i < r.c; ++i) want += r.s;
        strval v0 = strval_make(0, STRVAL_TEXT, static_cast<int64_t>(std::strlen(r.s)) + 1, r.s);
        strval v = srepeat(0, v0, r.c);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(strval_length(v), static_cast<int64_t>(want.size()));
        EXPECT_TRUE(std::string(strval_data(v), strval_length(v)) == want) << r.s << " x " << r.c;
        EXPECT_EQ(strval_data(v)[want.size()], '\0');
        strval_free(0, v);
        strval_free(0, v0);
    }
}

}  // namespace
