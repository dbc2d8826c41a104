// String values: forms, reading rules, pools, constructors, release,
// bounded copies, order and concatenation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/data/store/strl_gso.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/kernel_settings.h"

namespace {

// Reads the handle as a GSO header, which holds only for the long form. Most tests check
// strval_is_long first; on a short value the fields would be read out of the characters.
GSO *g(strval v) { return reinterpret_cast<GSO *>(v); }
// The size handed on counts the closing NUL, which std::string::data() supplies: 2,045 characters
// go in as 2,046.
strval text(const std::string &s) { return strval_make(-1, STRVAL_TEXT, int64_t(s.size()) + 1, s.data()); }
// A binary value has no closing NUL, so its size is the exact byte count and zeros inside it are
// data.
strval binary(const std::string &s) { return strval_make(-1, STRVAL_BINARY, int64_t(s.size()), s.data()); }
// Copies by strval_length and not up to the first NUL, so that zeros inside a binary value take
// part in comparisons.
std::string str(strval v) { return std::string(strval_data(v), size_t(strval_length(v))); }

class StrvalTest : public ::testing::Test {
protected:
    // Pool state sits in the global strval_sys. Stopping the pools before and after each test
    // keeps one that starts them from changing the next.
    void SetUp() override { strval_pools_stop(); }
    void TearDown() override { strval_pools_stop(); }
};

TEST_F(StrvalTest, ShortAndLongForms)
{
    // 2,045 characters is the longest text kept in the short form; one more, below, gives a long
    // value.
    strval s = text(std::string(2045, 'a'));
    EXPECT_TRUE(strval_is_short(s));
    EXPECT_EQ(strval_length(s), 2045);
    strval l = text(std::string(2046, 'b'));
    ASSERT_TRUE(strval_is_long(l));
    EXPECT_EQ(g(l)->type, STRVAL_TEXT);
    // storlen counts the closing NUL and strval_length does not: 2,046 characters give 2,047 and
    // 2,046.
    EXPECT_EQ(g(l)->storlen, 2047);
    EXPECT_EQ(strval_length(l), 2046);
    EXPECT_EQ(strval_data(l)[2046], 0);
    // Size 0 with a null source is a valid request. Text comes back short, while binary below
    // comes back long even when it holds nothing.
    strval e = strval_make(0, STRVAL_TEXT, 0, nullptr);
    EXPECT_TRUE(strval_is_short(e));
    EXPECT_EQ(strval_length(e), 0);
    strval eb = strval_make(0, STRVAL_BINARY, 0, nullptr);
    ASSERT_TRUE(strval_is_long(eb));
    EXPECT_EQ(g(eb)->type, STRVAL_BINARY);
    EXPECT_EQ(strval_length(eb), 0);
    // The copying constructor: the source already holds its NUL.
    strval c = strval_alloc(-1, STRVAL_TEXT, 4, "abc");
    EXPECT_TRUE(strval_is_short(c));
    EXPECT_EQ(str(c), "abc");
    // Long values of at most 2,040 bytes go in a pool-sized block.
    strval pb = strval_alloc(-1, STRVAL_BINARY, 5, "a\0b\0c");
    ASSERT_TRUE(strval_is_long(pb));
    EXPECT_EQ(strval_length(pb), 5);
    for (strval v : {s, l, e, eb, c, pb}) strval_free(-1, v);
}

TEST_F(StrvalTest, NullAndStatusReferencesReadEmpty)
{
    strval status = reinterpret_cast<strval>(gso_status(3));
    for (strval v : {strval(nullptr), status}) {
        EXPECT_EQ(strval_length(v), 0);
        EXPECT_STREQ(strval_data(v), "");
        EXPECT_EQ(strval_type(v), STRVAL_TEXT);
        strval_free(0, v);  // nothing happens
    }
    // A null stays null when duplicated, but a status reference turns into a real empty value that
    // has to be released.
    EXPECT_EQ(strval_dup(-1, nullptr), nullptr);
    strval d = strval_dup(-1, status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(strval_length(d), 0);
    strval_free(-1, d);
    // The shared empty value survives releases.
    strval em = strval_empty();
    strval_free(-1, em);
    EXPECT_EQ(strval_length(em), 0);
    EXPECT_EQ(strval_length(strval_empty()), 0);
}

TEST_F(StrvalTest, DupKeepsTypeAndFormsByLength)
{
    // The explicit 3 is needed: built from the bare literal, the string would stop at the inner
    // zero and hold one byte.
    strval b = binary(std::string("a\0b", 3));
    strval db = strval_dup(-1, b);
    EXPECT_EQ(strval_type(db), STRVAL_BINARY);
    EXPECT_EQ(str(db), std::string("a\0b", 3));
    // A long text that fits comes back short.
    GSO *lg = gso_alloc(GSO_TEXT, 6, "hello");
    strval dl = strval_dup(-1, reinterpret_cast<strval>(lg));
    EXPECT_TRUE(strval_is_short(dl));
    EXPECT_EQ(str(dl), "hello");
    strval s = text("xyz");
    strval ds = strval_dup(-1, s);
    // Distinct handles show that the text was copied, so both are released below.
    EXPECT_NE(ds, s);
    EXPECT_EQ(str(ds), "xyz");
    for (strval v : {b, db, dl, s, ds}) strval_free(-1, v);
    // This object came from gso_alloc and goes back through gso_free, not through strval_free.
    gso_free(lg);
}

TEST_F(StrvalTest, SharedLongValuesAreNotReleased)
{
    strval l = text(std::string(3000, 'z'));
    // Either flag bit on its own, 0x80 here and 0x40 below, makes strval_free leave the value
    // alone. The reads after each call would touch released memory otherwise.
    g(l)->flags = 0x80;
    strval_free(0, l);
    EXPECT_EQ(strval_length(l), 3000);  // still intact
    g(l)->flags = 0x40;
    strval_free(0, l);
    EXPECT_EQ(strval_data(l)[2999], 'z');
    // With the flags cleared the last strval_free does release the value, so nothing is left
    // behind.
    g(l)->flags = 0;
    strval_free(0, l);
}

TEST_F(StrvalTest, PoolsRecycleAndBound)
{
    // Starting two pools activates numbers 0 and 1 only, and they begin with no blocks in them.
    ASSERT_EQ(strval_pools_start(2), 0);
    EXPECT_TRUE(strval_sys.pool[0].active);
    EXPECT_TRUE(strval_sys.pool[1].active);
    EXPECT_FALSE(strval_sys.pool[2].active);
    EXPECT_EQ(strval_pool_count(0), 0);
    strval blocks[51];
    // The pool is empty, so these 51 takes cannot be served from it. Released in index order,
    // blocks 0 to 49 fill the pool and block 50 finds it full, which leaves block 49 on top for
    // the next take.
    for (strval &b : blocks) b = strval_take(0);
    for (strval b : blocks) strval_free(0, b);
    // Pool 0 holds 50; the 51st went back to the heap.
    EXPECT_EQ(strval_pool_count(0), 50);
    // The most recently pushed block is reused first.
    strval again = strval_take(0);
    EXPECT_EQ(again, blocks[49]);
    EXPECT_EQ(strval_length(again), 0);
    EXPECT_EQ(strval_pool_count(0), 49);
    strval_free(0, again);
    // Pool 1 holds 20.
    strval w[21];
    for (strval &b : w) b = strval_take(1);
    for (strval b : w) strval_free(1, b);
    EXPECT_EQ(strval_pool_count(1), 20);
    // Long values never go to a pool.
    strval l = text(std::string(3000, 'q'));
    strval_free(0, l);
    EXPECT_EQ(strval_pool_count(0), 50);
    // Trimming drops the 20 blocks held and also switches the pool off, so the second trim finds
    // nothing to do.
    strval_pool_trim(1);
    EXPECT_FALSE(strval_sys.pool[1].active);
    EXPECT_EQ(strval_pool_count(1), 0);
    strval_pool_trim(1);  // inactive: nothing happens
    // An inactive pool is bypassed.
    strval t = strval_take(5);
    ASSERT_NE(t, nullptr);
    strval_free(5, t);
    EXPECT_EQ(strval_pool_count(5), 0);
}

TEST_F(StrvalTest, CopyIntoBoundedBuffers)
{
    char buf[8];
    // The filler makes untouched bytes visible. A size of 1 has room for the NUL alone, so the
    // second byte must still be X.
    std::memset(buf, 'X', sizeof buf);
    strval s = text("abcdef");
    strval_copy_n(buf, s, 1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 'X');
    // The size includes the NUL: 4 leaves room for three characters.
    strval_copy_n(buf, s, 4);
    EXPECT_STREQ(buf, "abc");
    buf[0] = 'Y';
    strval_copy_n(buf, s, 0);
    EXPECT_EQ(buf[0], 'Y');  // left untouched
    strval b = binary(std::string("a\0b", 3));
    // Three bytes fit, but the zero inside the value ends the C string, so the buffer reads as
    // "a".
    strval_copy_n(buf, b, 8);
    EXPECT_STREQ(buf, "a");
    strval bl = text("   x");
    // strval_copy_into drops leading blanks, so four characters arrive as one.
    strval_copy_into(buf, bl, sizeof buf);
    EXPECT_STREQ(buf, "x");
    // The destination's size bounds the copy, however large the
    // command-line capacity is.
    char small[5];
    char guard[4] = {'G', 'G', 'G', 0};
    strval big = text(std::string(5000, 'k'));
    strval_copy_into(small, big, sizeof small);
    EXPECT_EQ(std::string(small), "kkkk");
    EXPECT_STREQ(guard, "GGG");
    // And the capacity bounds it when the destination is larger.
    const int32_t saved = ksettings.maxvar;
    // The capacity follows this global setting. Of 5,000 characters 1,489 and a NUL fit in 1,490
    // bytes, although the destination has 6,000. The old setting is put back below because other
    // tests share it.
    ksettings.maxvar = 10;  // capacity 1,490 bytes
    std::string wide(6000, 0);
    strval_copy_into(wide.data(), big, int64_t(wide.size()));
    EXPECT_EQ(std::strlen(wide.c_str()), 1489u);
    ksettings.maxvar = saved;
    for (strval v : {s, b, bl, big}) strval_free(-1, v);
}

TEST_F(StrvalTest, Order)
{
    struct row {
        std::string a;
        bool abin;
        std::string b;
        bool bbin;
        int sign;
    };
    // Where one value is the start of the other, the longer one sorts later: "a", zero, "b" comes
    // after "a". The last row compares 3,000 characters with 2,999, so it mixes the long form with
    // a length difference.
    const row rows[] = {
        {"", false, "", false, 0},
        {"", false, "a", false, -1},
        {"a", false, "", false, 1},
        {"ab", false, "abc", false, -1},
        {"b", false, "abc", false, 1},
        {"abc", false, "abc", false, 0},
        {std::string("a\0b", 3), true, "a", false, 1},
        {"\xe9", false, "z", false, 1},  // bytes compare unsigned
        {std::string(3000, 'a'), false, std::string(2999, 'a'), false, 1},
    };
    // Reduces a result to -1, 0 or 1, since the table fixes only the sign. Swapping the operands
    // must then give exactly the negated sign.
    auto sgn = [](int x) { return (x > 0) - (x < 0); };
    for (const row &r : rows) {
        strval a = r.abin ? binary(r.a) : text(r.a);
        strval b = r.bbin ? binary(r.b) : text(r.b);
        EXPECT_EQ(sgn(strval_order(a, b)), r.sign) << r.a.size() << " vs " << r.b.size();
        EXPECT_EQ(sgn(strval_order(b, a)), -r.sign);
        strval_free(-1, a);
        strval_free(-1, b);
    }
    // Both operands read as empty text, hence equal.
    EXPECT_EQ(strval_order(nullptr, reinterpret_cast<strval>(gso_status(1))), 0);
    // The long-value form compares GSO objects only.
    GSO *x = gso_alloc(GSO_TEXT, 3, "ab");
    GSO *y = gso_alloc(GSO_TEXT, 4, "abc");
    EXPECT_LT(strval_compare(reinterpret_cast<strval>(x), reinterpret_cast<strval>(y)), 0);
    EXPECT_EQ(strval_compare(reinterpret_cast<strval>(x), reinterpret_cast<strval>(x)), 0);
    gso_free(x);
    gso_free(y);
}

TEST_F(StrvalTest, Concatenation)
{
    strval a = text("foo");
    strval empty = text("");
    // An empty or null operand adds nothing, so the other operand's handle comes back without a
    // copy. A caller must not release both the result and the operand; the loop at the end
    // releases this value once.
    EXPECT_EQ(strval_concat(-1, empty, a), a);  // the operand itself
    EXPECT_EQ(strval_concat(-1, a, empty), a);
    EXPECT_EQ(strval_concat(-1, a, nullptr), a);
    strval b = text("bar");
    strval ab = strval_concat(-1, a, b);
    EXPECT_EQ(str(ab), "foobar");
    EXPECT_TRUE(strval_is_short(ab));
    strval bin = binary(std::string("\0z", 2));
    // One binary operand is enough to make the result binary: 3 + 2 bytes are stored as 5, and the
    // zero from the second operand is kept.
    strval mixed = strval_concat(-1, a, bin);
    EXPECT_EQ(strval_type(mixed), STRVAL_BINARY);
    EXPECT_EQ(g(mixed)->storlen, 5);  // no NUL added
    EXPECT_EQ(str(mixed), std::string("foo\0z", 5));
    strval xs = text(std::string(2040, 'x'));
    // 6 + 2,040 = 2,046 characters, one past the short limit, so two short operands give a long
    // result.
    strval l = strval_concat(-1, ab, xs);
    EXPECT_TRUE(strval_is_long(l));
    EXPECT_EQ(strval_length(l), 2046);
    EXPECT_EQ(strval_data(l)[2046], 0);
    for (strval v : {a, empty, b, ab, bin, mixed, xs, l}) strval_free(-1, v);
}

}  // namespace
