// Number lists: the grammar with its ranges and steps, flags, bounds and
// counts, the snapping of fractional steps, the integer reader, constraint
// lists and the expansion into macros.
#include "kernel/interp/parse/numlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/macro_store.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Extended missing values lie above this one, .a being M + 0x1p983, so they are tested with a
// greater-than comparison.
constexpr double M = 0x1p1023;   // "."

struct parsed {
    // A count when zero or more; a negative number is a refusal.
    int n;
    std::vector<double> values;
    std::string rest;
};

// The bounds lo and hi count only together with a bound flag: 10/1 passes with both at 0 and no
// flags.
parsed read(const char *text, int flags = 0, int min = 0, int max = 100, double lo = 0, double hi = 0,
            const char *stop = "")
{
    std::string t = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, t.data());
    // At least one element is allocated, so the reader gets a pointer to real storage even when
    // max is 0.
    std::vector<double> out(static_cast<size_t>(max > 0 ? max : 1));
    parsed p;
    p.n = numlist_parse_tokens(&pc, out.data(), min, max, flags, lo, hi, stop);
    // A negative code must not reach this range, as its end would lie before its start.
    if (p.n > 0) p.values.assign(out.begin(), out.begin() + p.n);
    p.rest = pc.position;
    return p;
}

// In the "to" and ":" forms the step is the difference of the last two elements: 1 3 to 9 has step
// 2 and goes on with 5, 7, 9. That is why 3:9, with one element, and 4 4:9, with step 0, are
// refused.
TEST(Numlist, GrammarAndFlags)
{
    struct {
        const char *text;
        int flags;
        int min, max;
        double lo, hi;
        // Codes by cause: -121 syntax, -122 too few, -123 too many, -124 wrong order, -125 out of
        // bounds, -126 not an integer, -127 a missing value that was not permitted.
        int n;                        // count, or the negative code
        std::vector<double> values;
    } cases[] = {
        {"1 2 3", 0, 0, 100, 0, 0, 3, {1, 2, 3}},
        {"1,2, 3", 0, 0, 100, 0, 0, 3, {1, 2, 3}},
        {"10/1", 0, 0, 100, 0, 0, 10, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"-3/-1 1e1/12", 0, 0, 100, 0, 0, 6, {-3, -2, -1, 10, 11, 12}},
        {"1(2)10", 0, 0, 100, 0, 0, 5, {1, 3, 5, 7, 9}},
        {"10[-3]1", 0, 0, 100, 0, 0, 4, {10, 7, 4, 1}},
        {"10(3)1", 0, 0, 100, 0, 0, 4, {10, 7, 4, 1}},
        {"1 3 to 9", 0, 0, 100, 0, 0, 5, {1, 3, 5, 7, 9}},
        {"2 4:10", 0, 0, 100, 0, 0, 5, {2, 4, 6, 8, 10}},
        {"5 4:1", 0, 0, 100, 0, 0, 5, {5, 4, 3, 2, 1}},
        {"3:9", 0, 0, 100, 0, 0, -121, {}},          // no element before
        {"1 5:3", 0, 0, 100, 0, 0, -121, {}},        // the step points away
        {"4 4:9", 0, 0, 100, 0, 0, -121, {}},        // a step of 0
        {"1(0)5", 0, 0, 100, 0, 0, -121, {}},
        {"1(2", 0, 0, 100, 0, 0, -121, {}},
        {"1(2]5", 0, 0, 100, 0, 0, -121, {}},
        {"1/", 0, 0, 100, 0, 0, -121, {}},
        {"a", 0, 0, 100, 0, 0, -121, {}},
        {"1-3", 0, 0, 100, 0, 0, -121, {}},
        {".(1)3", NUMLIST_MISSING_OK, 0, 100, 0, 0, -121, {}},
        {"1(.5)3", NUMLIST_INTEGER, 0, 100, 0, 0, -126, {}},
        {"1 2.5", NUMLIST_INTEGER, 0, 100, 0, 0, -126, {}},
        {"0/5", NUMLIST_LOWER_EXCL, 0, 100, 0, 0, -125, {}},
        {"0/5", NUMLIST_LOWER_INCL | NUMLIST_UPPER_INCL, 0, 100, 0, 5, 6, {0, 1, 2, 3, 4, 5}},
        {"0/6", NUMLIST_LOWER_INCL | NUMLIST_UPPER_INCL, 0, 100, 0, 5, -125, {}},
        {"1/5", NUMLIST_UPPER_EXCL, 0, 100, 0, 5, -125, {}},
        {"1 2 3", 0, 0, 2, 0, 0, -123, {}},
        {"1/3", 0, 0, 2, 0, 0, -123, {}},
        {"1", 0, 0, 0, 0, 0, -123, {}},              // a maximum of 0 takes nothing
        {"", 0, 0, 100, 0, 0, 0, {}},
        {"", 0, 1, 100, 0, 0, -122, {}},
        {"1 . 3", 0, 0, 100, 0, 0, -127, {}},
        {"1 . 3", NUMLIST_MISSING_OK, 0, 100, 0, 0, 3, {1, M, 3}},
        {".a", NUMLIST_MISSING_OK, 0, 100, 0, 0, 1, {M + 0x1p983}},
        {"3 2 1", NUMLIST_ASCENDING, 0, 100, 0, 0, -124, {}},
        {"1 2 2", NUMLIST_ASCENDING, 0, 100, 0, 0, -124, {}},
        {"3/1", NUMLIST_ASCENDING, 0, 100, 0, 0, -124, {}},
        {"3 2 1", NUMLIST_DESCENDING, 0, 100, 0, 0, 3, {3, 2, 1}},
        {"1/3", NUMLIST_DESCENDING, 0, 100, 0, 0, -124, {}},
        {"3 1 2 -1", NUMLIST_SORT, 0, 100, 0, 0, 4, {-1, 1, 2, 3}},
    };
    for (const auto &c : cases) {
        parsed p = read(c.text, c.flags, c.min, c.max, c.lo, c.hi);
        EXPECT_EQ(p.n, c.n) << c.text;
        // The .a row is left out here and only has to lie above M, which the next check covers.
        if (c.n > 0 && c.text != std::string(".a")) EXPECT_EQ(p.values, c.values) << c.text;
        if (c.text == std::string(".a") && p.n == 1) EXPECT_GT(p.values[0], M);
    }
    // The readers print nothing; their callers do.
    err_capture cap;
    read("a");
    EXPECT_EQ(cap.text(), "");
}

// A stop character ends the list without being consumed, so the caller still finds the parenthesis
// at the front of the remaining text.
TEST(Numlist, StopsAndPushBack)
{
    parsed p = read("1/3 4) rest", 0, 0, 100, 0, 0, ")");
    EXPECT_EQ(p.n, 4);
    EXPECT_EQ(p.rest, ") rest");
    // The text form leaves the caller's context where it was.
    std::string line = "keep this";
    parse_ctx pc{};
    parse_ctx_point(&pc, line.data());
    // Reading one token first gives the context a position in mid-line and a current token, so
    // there is something to preserve.
    tok_next(&pc, " ");
    double out[5];
    EXPECT_EQ(numlist_parse_text(&pc, "1 2", out, 0, 5, 0, 0, 0, ""), 2);
    EXPECT_STREQ(pc.position, " this");
    EXPECT_STREQ(pc.token, "keep");
}

TEST(Numlist, FractionalStepsSnap)
{
    parsed p = read("0(.1)1");
    ASSERT_EQ(p.n, 11);
    EXPECT_EQ(p.values[3], 0.1 + 0.1 + 0.1);   // the running sum, not .3
    // Ten additions of 0.1 give slightly less than 1, so the last value has to be set to the typed
    // end, while the values in between keep their rounding.
    EXPECT_EQ(p.values[10], 1.0);              // the end is exact
    p = read("0(.1).5");
    ASSERT_EQ(p.n, 6);
    EXPECT_EQ(p.values[5], 0.5);
    p = read("1(-.25)0");
    ASSERT_EQ(p.n, 5);
    // Steps of a quarter are exact in binary, so the whole list can be compared for equality.
    EXPECT_EQ(p.values, (std::vector<double>{1, 0.75, 0.5, 0.25, 0}));
}

// The bounds 1 and 100 are passed for every row but again need a flag: 10(-5)0 may reach 0, while
// 0 1 with the lower flag gives -125. A fraction is -121 here, not the -126 of the other reader.
TEST(Numlist, IntegerReader)
{
    struct {
        const char *text;
        int flags;
        int n;
        std::vector<int32_t> values;
    } cases[] = {
        {"1/3 7", 0, 4, {1, 2, 3, 7}},
        {"10(-5)0", 0, 3, {10, 5, 0}},
        {"1 3:7", 0, 4, {1, 3, 5, 7}},
        {"1.5", 0, -121, {}},
        {".", 0, -121, {}},
        {"1(0)3", 0, -121, {}},
        {"5/1", NUMLIST_SORT, 5, {1, 2, 3, 4, 5}},
        {"0 1", NUMLIST_LOWER_INCL, -125, {}},
        {"1/200", 0, -123, {}},
    };
    for (const auto &c : cases) {
        std::string t = c.text;
        parse_ctx pc{};
        parse_ctx_point(&pc, t.data());
        int32_t out[100];
        const int n = numlist_parse_int_tokens(&pc, out, 0, 100, c.flags, 1, 100, "");
        EXPECT_EQ(n, c.n) << c.text;
        // The array is not initialised, so only the first n elements may be read.
        if (n > 0) EXPECT_EQ(std::vector<int32_t>(out, out + n), c.values) << c.text;
    }
}

// Here a dash makes a range, which the general grammar refuses. The errors are positive return
// codes and the message is printed by the function itself. A bound breach depends on the form:
// 2001 alone gives 125, but 1-2001 gives 198.
TEST(Numlist, ConstraintLists)
{
    struct {
        const char *text;
        int rc;
        std::vector<int32_t> values;
        const char *msg;
    } cases[] = {
        {"1-3 5", 0, {1, 2, 3, 5}, ""},
        {"1 - 3,7", 0, {1, 2, 3, 7}, ""},
        {"4 2", 0, {4, 2}, ""},
        {"", 0, {}, ""},
        {"3-1", 198, {}, "invalid syntax\n"},
        {"2001", 125, {}, "invalid numlist has elements outside of allowed range\n"},
        {"1-2001", 198, {}, "invalid syntax\n"},
        {"0", 125, {}, "invalid numlist has elements outside of allowed range\n"},
        {"1/3", 0, {1, 2, 3}, ""},
        {"x", 121, {}, "invalid numlist\n"},
    };
    for (const auto &c : cases) {
        parse_ctx pc{};
        int32_t values[2000];
        // Starts at -1 so that the count of 0 expected for an empty text must have been written by
        // the call.
        int count = -1;
        err_capture cap;
        const int rc = numlist_small_ints(&pc, c.text, &count, values);
        EXPECT_EQ(rc, c.rc) << c.text;
        if (rc == 0) EXPECT_EQ(std::vector<int32_t>(values, values + count), c.values) << c.text;
        EXPECT_EQ(cap.text(), c.msg) << c.text;
    }
}

TEST(Numlist, ExpandsIntoMacros)
{
    // The expansion stores its result as a macro, so the macro store needs its capacity first.
    ASSERT_EQ(mac_capacity_ensure(), 0);
    parse_ctx pc{};
    EXPECT_EQ(numlist_expand(&pc, "1/3 0(.25).5 -1e3", "_nl", 0, 100, 0, 0, 0), 0);
    // Numbers are written out in plain form, separated by one blank: .25 has no leading zero and
    // -1e3 becomes -1000.
    EXPECT_STREQ(mac_value("_nl"), "1 2 3 0 .25 .5 -1000");
    // The internal -123 for too many elements reaches the caller as the positive 123.
    EXPECT_EQ(numlist_expand(&pc, "1 2 3", "_nl", 0, 2, 0, 0, 0), 123);
    EXPECT_EQ(numlist_expand(&pc, "", "_nl", 0, 2, 0, 0, 0), 0);
    EXPECT_EQ(mac_value("_nl"), nullptr);   // an empty list deletes the macro
}

}  // namespace
