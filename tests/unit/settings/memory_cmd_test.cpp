// Number texts with thousands separators and the byte counts of query.
#include "kernel/interp/memory_cmd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kernel/interp/query_cmd.h"
#include "kernel/output/numfmt.h"

namespace {

TEST(UintText, SeparatorsEveryThirdDigit)
{
    struct row {
        uint64_t value;
        bool comma;
        const char *want;
    };
    const row rows[] = {
        {0, false, "0"},
        {999, false, "999"},
        {1000, false, "1,000"},
        {1234567, false, "1,234,567"},
        {1234567, true, "1.234.567"},
        {100000, false, "100,000"},
        {UINT64_MAX, false, "18,446,744,073,709,551,615"},
    };
    // The separator setting is global, so it is kept here and put back after the loop; EXPECT
    // checks let a failing row still reach that restore.
    uint8_t saved = numfmt.dp_comma;
    for (const row &r : rows) {
        SCOPED_TRACE(r.want);
        numfmt.dp_comma = r.comma;
        // The longest row needs 27 bytes: 20 digits of UINT64_MAX, 6 separators and the
        // terminating null.
        char buf[32];
        EXPECT_STREQ(uint_text(buf, r.value), r.want);
    }
    numfmt.dp_comma = saved;
}

TEST(UintText, RightJustified)
{
    struct row {
        int width;
        uint64_t value;
        const char *want;
    };
    // The separator counts toward the width: 32,760 takes 6 places, so width 19 puts 13 blanks in
    // front.
    const row rows[] = {
        {19, 32760, "             32,760"},
        {5, 32760, "32,760"},     // longer than the width: no blanks, nothing cut
        {0, 7, "7"},
        {-3, 1000, "1,000"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.want);
        char buf[64];
        EXPECT_STREQ(uint_text_rjust(buf, r.width, r.value), r.want);
    }
}

TEST(QueryBytesText, LargestExactUnit)
{
    struct row {
        uint64_t bytes;
        const char *want;
    };
    // A unit is used only when it divides the count exactly: 1536 is one and a half k and stays in
    // bytes, and 1 MiB plus 1024 bytes gives 1025k.
    const row rows[] = {
        {0, "0"},
        {1536, "1536"},
        {1023, "1023"},
        {1024, "1k"},
        {3 * 1024 + 0, "3k"},
        {32ull << 20, "32m"},
        {(1ull << 20) + 1024, "1025k"},
        {32ull << 30, "32g"},
        {2048ull << 30, "2048g"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.want);
        EXPECT_EQ(query_bytes_text(r.bytes), r.want);
    }
}

}  // namespace
