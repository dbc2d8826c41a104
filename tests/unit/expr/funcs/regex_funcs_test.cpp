/*
 * Checks regular-expression matching, group retrieval and replacement by calling the functions
 * directly, then the helpers that fit, measure and convert string values. The regex functions
 * share the global regex_fn, which keeps the last compiled pattern and a count of compiles, and a
 * match leaves behind what bif_regexs later fetches. A test must therefore match before it
 * retrieves, and a replacement in between changes the outcome. The fixture clears that state
 * around each test, and its helpers create and free their strings in pool 0.
 */
#include "kernel/expr/funcs/regex_funcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/expr/strings/strval_fit.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

class RegexFuncs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pools have to be started before a helper makes its first string.
        strval_pools_start(2);
        regex_fn_clear();
    }
    void TearDown() override { regex_fn_clear(); }

    // The length passed includes the terminating NUL, which std::string keeps after its data;
    // binary() passes the bare byte count, so its value has no added terminator. str() reads by
    // length, so embedded NULs survive.
    static strval text(const std::string &s) { return strval_make(0, STRVAL_TEXT, static_cast<int64_t>(s.size()) + 1, s.data()); }
    static strval binary(const std::string &s) { return strval_make(0, STRVAL_BINARY, static_cast<int64_t>(s.size()), s.data()); }
    static std::string str(strval v) { return std::string(strval_data(v), static_cast<size_t>(strval_length(v))); }

    // The subject is freed before returning, yet sub() can still fetch its groups, so the regex
    // state cannot depend on the caller's string.
    double match(const std::string &s, const std::string &re)
    {
        strval a = text(s), b = text(re);
        double r = bif_regex(0, a, b);
        strval_free(0, a);
        strval_free(0, b);
        return r;
    }
    std::string sub(double n)
    {
        strval r = bif_regexs(0, n);
        std::string s = str(r);
        strval_free(0, r);
        return s;
    }
    // Only the first match is replaced: "aaa" with a to b gives "baa". The result is a string of
    // its own, even when nothing changed, and is freed along with the three inputs.
    std::string replace(const std::string &s, const std::string &re, const std::string &by)
    {
        strval a = text(s), b = text(re), c = text(by);
        strval r = bif_regexr(0, a, b, c);
        std::string out = str(r);
        for (strval v : {a, b, c, r}) strval_free(0, v);
        return out;
    }
};

TEST_F(RegexFuncs, PatternIsCompiledOncePerText)
{
    EXPECT_EQ(match("abc", "b"), 1);
    EXPECT_EQ(match("xbx", "b"), 1);
    EXPECT_EQ(regex_fn.compiles, 1);
    EXPECT_EQ(match("abc", "c"), 1);
    EXPECT_EQ(match("abc", "b"), 1);
    // One pattern is kept at a time: b compiles once for two subjects, c displaces it, and the
    // return to b compiles again, which makes three.
    EXPECT_EQ(regex_fn.compiles, 3);
    // A replacement with the same pattern reuses the program too.
    EXPECT_EQ(replace("abc", "b", "X"), "aXc");
    EXPECT_EQ(regex_fn.compiles, 3);
}

TEST_F(RegexFuncs, StateBetweenTheFunctions)
{
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    // The leftmost match starts at the digits: group 1 takes "12", group 2 the "c" after it, and
    // group 0 is the whole "12c".
    EXPECT_EQ(match("ab12cd", "([0-9]+)([a-z])"), 1);
    EXPECT_EQ(sub(1), "12");
    EXPECT_EQ(sub(2), "c");
    EXPECT_EQ(sub(0), "12c");
    EXPECT_EQ(bif_regexm(nullptr, nullptr, nullptr, -101), 3);   // pairs 0..2 set
    EXPECT_EQ(bif_regexm(nullptr, nullptr, nullptr, -110), 3);   // the longest is "12c"
    // The replace drops the subject: nothing left to retrieve.
    EXPECT_EQ(replace("aaa", "a", "b"), "baa");
    EXPECT_EQ(sub(0), "");
    // The binary subject is read up to its NUL; one without a NUL gets a copy.
    strval bin = binary(std::string("xy\0z", 4));
    strval pat = text("z");
    EXPECT_EQ(bif_regex(0, bin, pat), 0);
    strval_free(0, bin);
    strval_free(0, pat);
    std::vector<std::string> out = kmcl_capture_end(&cap);
    // Fatal, so that out[2] is read only when three lines were captured.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2], "regexm required");
}

// A pattern that does not compile prints its error and counts as no match: the replacement returns
// the subject unchanged and the match returns 0.
TEST_F(RegexFuncs, CompileFailureKeepsTheSubjectUntouched)
{
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    EXPECT_EQ(replace("abc", "(", "x"), "abc");
    EXPECT_EQ(match("abc", "*"), 0);
    // A failed pattern is not kept, so a later call cannot take it for a compiled one.
    EXPECT_EQ(regex_fn.prog, nullptr);
    EXPECT_EQ(regex_fn.pattern, nullptr);
    std::vector<std::string> out = kmcl_capture_end(&cap);
    std::vector<std::string> want = {"regexp: unterminated ()", "regexp: ?+* follows nothing"};
    EXPECT_EQ(out, want);
}

TEST_F(RegexFuncs, ReplaceNearTheCapacity)
{
    // A match that starts capacity - 2 or more bytes in is not replaced.
    char buf[16] = "aaaaaaab";
    // The replacement works in place in buf. With capacity 9 the limit is offset 7, exactly where
    // b stands, so the call returns 0 and leaves the text alone.
    EXPECT_EQ(bif_regexm(buf, "b", "X", 9), 0);
    EXPECT_STREQ(buf, "aaaaaaab");
    // The result is cut to capacity - 1 bytes.
    char small[16] = "ab";
    // The full result would be eight X and a b, nine bytes; capacity 5 leaves four and the NUL.
    bif_regexm(small, "a", "XXXXXXXX", 5);
    EXPECT_STREQ(small, "XXXX");
}

struct fit_row {
    std::string value;
    bool binary;
    int64_t width;
    // 0 measures the width in display columns, 1 in bytes.
    int byte_mode;
    std::string shown;
};

TEST_F(RegexFuncs, FitWidth)
{
    const std::string ideo = "\xe4\xb8\x80";  // one two-column ideograph, three bytes
    std::string five, six;
    for (int i = 0; i < 5; i++) five += ideo;
    six = five + ideo;
    // Text that is too wide keeps as many whole characters as leave room for "..". Six ideographs
    // take 12 columns; with a width of 10, 8 remain, which hold four. In byte mode three take 9
    // bytes; with 6, 4 remain, which hold one of three bytes. A NUL is shown as \0 and takes two
    // columns. Widths 0 and 2 still give one character and the dots.
    std::vector<fit_row> rows = {
        {"abcdefghij", false, 10, 0, "abcdefghij"},
        {"abcdefghijk", false, 10, 0, "abcdefgh.."},
        {five, false, 10, 0, five},
        {six, false, 10, 0, ideo + ideo + ideo + ideo + ".."},
        {std::string("a\0b", 3), true, 4, 0, "a\\0b"},
        {std::string("a\0b", 3), true, 3, 0, "a.."},
        {ideo + ideo, false, 6, 1, ideo + ideo},
        {ideo + ideo + ideo, false, 6, 1, ideo + ".."},
        {"abcdefgh", false, 6, 1, "abcd.."},
        {"abcd", false, 0, 0, "a.."},
        {"abcd", false, 2, 1, "a.."},
    };
    for (const fit_row &r : rows) {
        SCOPED_TRACE(r.value + " w=" + std::to_string(r.width));
        strval v = r.binary ? binary(r.value) : text(r.value);
        strval out = nullptr;
        EXPECT_EQ(strval_fit_width(&out, v, r.width, r.byte_mode), 0);
        EXPECT_EQ(str(out), r.shown);
        strval_free(0, out);
        strval_free(0, v);
    }
}

TEST_F(RegexFuncs, PrintWidthAndCText)
{
    strval v = binary(std::string("\0\xc3\xa9", 3));
    int64_t w = -1;
    EXPECT_EQ(strval_print_width(v, &w), 0);
    // Two for the NUL, shown as \0, and one for each of the two bytes that follow.
    EXPECT_EQ(w, 4);
    int owned = -1;
    // The value already contains a NUL, so its own bytes serve as a C string and the caller has
    // nothing to free.
    EXPECT_EQ(strval_cstr(v, &owned), strval_data(v));
    EXPECT_EQ(owned, 0);
    strval_free(0, v);

    v = binary("abc");
    // Without a NUL inside, the function returns a terminated copy and sets owned to 1; the caller
    // must then release it with mem_free.
    const char *c = strval_cstr(v, &owned);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(owned, 1);
    EXPECT_STREQ(c, "abc");
    EXPECT_NE(c, strval_data(v));
    mem_free(const_cast<char *>(c));
    strval_free(0, v);

    EXPECT_EQ(strval_count_nuls("a\0b\0", static_cast<const char *>("a\0b\0") + 4), 2);
    const char *t = "xyz";
    // An end that lies before the start counts as an empty range.
    EXPECT_EQ(strval_count_nuls(t + 2, t), 0);
}

}  // namespace
