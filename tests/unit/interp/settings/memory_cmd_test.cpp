// Number texts with thousands separators and the byte counts of query.
#include "kernel/interp/settings/memory_cmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/utilities.h"

#include "kernel/interp/settings/query_cmd.h"
#include "kernel/output/text/numfmt.h"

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
    uint8_t saved = numfmt.dp_comma;
    for (const row &r : rows) {
        SCOPED_TRACE(r.want);
        numfmt.dp_comma = r.comma;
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

namespace {

TEST(MemoryReport, NamedObjectSumsCountPayloadAndRecord)
{
    uint64_t u0 = 0, a0 = 0;
    memory_nobj_sum(9, 11, &u0, &a0);
    void *p = nobj_alloc("__memtest", 9, 0, 1000);
    ASSERT_NE(p, nullptr);
    nobj_rec *r = nobj_record(p);
    uint64_t size = std::min(r->capacity, r->length);
    uint64_t u1 = 0, a1 = 0;
    memory_nobj_sum(9, 11, &u1, &a1);
    EXPECT_EQ(u1 - u0, size + 4);
    EXPECT_EQ(a1 - a0, size + 216);
    // Kinds outside the range are not counted.
    uint64_t u2 = 0, a2 = 0;
    memory_nobj_sum(12, 20, &u2, &a2);
    nobj_free(p);
    uint64_t u3 = 0, a3 = 0;
    memory_nobj_sum(12, 20, &u3, &a3);
    EXPECT_EQ(u2, u3);
    EXPECT_EQ(a2, a3);
}

TEST(MemoryReport, NoStoreAndNoStrLs)
{
    dsa_store *saved = dsa_sys.cur;
    uint64_t nodes = dsa_sys.strl_nodes, values = dsa_sys.strl_values, bytes = dsa_sys.strl_value_bytes;
    dsa_sys.cur = nullptr;
    dsa_sys.strl_nodes = dsa_sys.strl_values = dsa_sys.strl_value_bytes = 0;
    memory_report_rec r;
    std::memset(&r, 0, sizeof r);
    EXPECT_EQ(memory_report(&r), 0);
    EXPECT_EQ(r.data_u, 0u);
    EXPECT_EQ(r.data_a, 0u);
    // An empty strL store counts nothing rather than wrapping below zero.
    EXPECT_EQ(r.strl_u, 0u);
    EXPECT_EQ(r.strl_a, 0u);
    EXPECT_EQ(r.oh_u, 32760u);
    EXPECT_EQ(r.oh_a, 32760u);
    // One value of 100 bytes in one list node.
    dsa_sys.strl_nodes = 1;
    dsa_sys.strl_values = 1;
    dsa_sys.strl_value_bytes = 100;
    std::memset(&r, 0, sizeof r);
    memory_report(&r);
    EXPECT_EQ(r.strl_u, 100u + 24 + 48 - 72);
    dsa_sys.cur = saved;
    dsa_sys.strl_nodes = nodes;
    dsa_sys.strl_values = values;
    dsa_sys.strl_value_bytes = bytes;
}

}  // namespace
