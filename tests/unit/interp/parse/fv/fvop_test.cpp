// Factor-variable operator prefixes in the varlist form and the stripe
// form, the refusal of D and S on factors and the merge of level lists.
#include "kernel/interp/parse/fv/fvop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// What one parse leaves behind, held by value so that it outlives the buffer that was parsed.
struct result {
    int rc;
    std::string rest;   // the text after the prefix
    std::string ts;
    // Everything printed during the call; the tests compare it with an empty string wherever
    // silence is expected.
    std::string msg;
};

// With full at 1 the varlist form is parsed, with 0 the stripe form. The specification belongs to
// the caller and is not cleared here, so several calls on the same one build on each other; a test
// that wants independent parses must pass a new or cleared specification.
result run(const std::string &text, fvop_spec *spec, int full = 1, int contrasts = 1, int e_ok = 1, int quiet = 0)
{
    // The context takes a pointer to writable characters, so it is given a private copy and the
    // caller's text stays as it was.
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, copy.data());
    std::string ts;
    err_capture cap;
    const int rc = fvop_parse(&pc, &ts, spec, full, contrasts, e_ok, quiet);
    // The position points into copy, which ends with this function. Building the string here keeps
    // the remaining text; handing out the pointer would leave it dangling.
    return {rc, pc.position, ts, cap.text()};
}

// Shorthand for tests that do not look at the specification, which is dropped on return. A literal
// 0 as second argument picks this overload, because int matches exactly while a null pointer would
// need a conversion.
result run(const std::string &text, int full = 1, int contrasts = 1)
{
    fvop_spec spec;
    return run(text, &spec, full, contrasts);
}

// Each row lists the whole expected state, so a mark or level set by mistake fails as surely as
// one that is missing.
TEST(FvopParse, VarlistForms)
{
    struct {
        const char *text;
        const char *rest;
        const char *ts;
        // Levels come back in ascending order whatever the typed order: i(3 1) gives 1, 3. A
        // number before b is also a level, so 2b.x lists level 2, while b2.x only names the base
        // and lists none.
        std::vector<int32_t> levels;
        // Runs parallel to levels, with 1 for an omitted level: i(1 2)o2.x gives levels 1, 2 and
        // marks 0, 1. The base in 2b.x is marked too, but the level in 3bn.x is not.
        std::vector<uint8_t> marks;
        // Unlike levels, this keeps the order of typing: io(3 1).x has levels 1, 3 but omit 3, 1.
        std::vector<int32_t> omit;
        // The value goes with kind 1, a base given as a plain number. For ib(#2).x the kind is 2
        // and the value stays 0, so code must look at the kind before it reads the value.
        int base_kind, base_value;
        // Marks can follow from one another: b2.x sets i as well as b, and o.x without an i sets
        // c, whereas io(2).x sets i and not c.
        const char *flags;   // the marks set, in the order b c e i o t v
        // Stays 0 without a coding operator. A coding operator also makes the variable a factor,
        // which is why those rows expect the i mark.
        int coding;
    } cases[] = {
        {"x", "x", "", {}, {}, {}, 0, 0, "", 0},
        {"i.x", "x", "", {}, {}, {}, 0, 0, "i", 0},
        {"c.x", "x", "", {}, {}, {}, 0, 0, "c", 0},
        {"o.x", "x", "", {}, {}, {}, 0, 0, "co", 0},
        {"i.(a b)", "(a b)", "", {}, {}, {}, 0, 0, "i", 0},
        {"ib2.x", "x", "", {}, {}, {}, 1, 2, "bi", 0},
        {"b2.x", "x", "", {}, {}, {}, 1, 2, "bi", 0},
        {"2b.x", "x", "", {2}, {1}, {2}, 1, 2, "bi", 0},
        {"3bn.x", "x", "", {3}, {0}, {}, 6, 0, "bi", 0},
        {"ibn.x", "x", "", {}, {}, {}, 6, 0, "bi", 0},
        {"ib(first).x", "x", "", {}, {}, {}, 3, 0, "bi", 0},
        {"ib(last).x", "x", "", {}, {}, {}, 5, 0, "bi", 0},
        {"ib(none).x", "x", "", {}, {}, {}, 6, 0, "bi", 0},
        {"ib(freq).x", "x", "", {}, {}, {}, 4, 0, "bi", 0},
        {"ib(frequ).x", "x", "", {}, {}, {}, 4, 0, "bi", 0},
        {"ib(frequen).x", "x", "", {}, {}, {}, 4, 0, "bi", 0},
        {"ib( frequent ).x", "x", "", {}, {}, {}, 4, 0, "bi", 0},
        {"ib(fr).x", "ib(fr).x", "", {}, {}, {}, 0, 0, "", 0},     // no prefix
        {"ib(#2).x", "x", "", {}, {}, {}, 2, 0, "bi", 0},
        {"ib(3).x", "x", "", {}, {}, {}, 1, 3, "bi", 0},
        {"i(1/3 7).x", "x", "", {1, 2, 3, 7}, {0, 0, 0, 0}, {}, 0, 0, "i", 0},
        {"i(3 1).x", "x", "", {1, 3}, {0, 0}, {}, 0, 0, "i", 0},
        {"i2.x", "x", "", {2}, {0}, {}, 0, 0, "i", 0},
        {"3.x", "x", "", {3}, {0}, {}, 0, 0, "i", 0},
        {"io(2).x", "x", "", {2}, {1}, {2}, 0, 0, "io", 0},
        {"io(3 1).x", "x", "", {1, 3}, {1, 1}, {3, 1}, 0, 0, "io", 0},
        {"3o.x", "x", "", {3}, {1}, {3}, 0, 0, "io", 0},
        {"i(1 2)o2.x", "x", "", {1, 2}, {0, 1}, {2}, 0, 0, "io", 0},
        {"iL.x", "x", "L", {}, {}, {}, 0, 0, "it", 0},
        {"L.i.x", "x", "L", {}, {}, {}, 0, 0, "it", 0},
        {"iL2.x", "x", "L2", {}, {}, {}, 0, 0, "it", 0},
        {"L2.x", "x", "L2", {}, {}, {}, 0, 0, "t", 0},
        {"L2.D.x", "x", "L2D", {}, {}, {}, 0, 0, "t", 0},
        {"cL.x", "x", "L", {}, {}, {}, 0, 0, "ct", 0},
        {"L(1/2).(x y)", "(x y)", "L(1/2)", {}, {}, {}, 0, 0, "t", 0},
        {"e.y", "y", "", {}, {}, {}, 0, 0, "e", 0},
        {"r.x", "x", "", {}, {}, {}, 0, 0, "i", FVC_r},
        {"ar.x", "x", "", {}, {}, {}, 0, 0, "i", FVC_ar},
        {"gw.x", "x", "", {}, {}, {}, 0, 0, "i", FVC_gw},
        {"u.x", "x", "", {}, {}, {}, 0, 0, "i", FVC_user},
        {"r2.x", "x", "", {2}, {0}, {}, 0, 0, "i", FVC_r},
        {"ar(3).x", "x", "", {3}, {0}, {}, 0, 0, "i", FVC_ar},
        {"rb2.x", "x", "", {}, {}, {}, 1, 2, "bi", FVC_r},
    };
    for (const auto &c : cases) {
        // A specification left over from the previous row would add its levels and base to this
        // one.
        fvop_spec spec;
        const result r = run(c.text, &spec);
        // A refused prefix makes the field checks below pointless, so the test ends here and shows
        // the captured message.
        ASSERT_EQ(r.rc, 0) << c.text << ": " << r.msg;
        EXPECT_EQ(r.rest, c.rest) << c.text;
        EXPECT_EQ(r.ts, c.ts) << c.text;
        EXPECT_EQ(spec.levels, c.levels) << c.text;
        EXPECT_EQ(spec.marks, c.marks) << c.text;
        EXPECT_EQ(spec.omit, c.omit) << c.text;
        EXPECT_EQ(spec.base.kind, c.base_kind) << c.text;
        EXPECT_EQ(spec.base.value, c.base_value) << c.text;
        // The letters are added in a fixed order, so the table has to write "bi" and not "ib",
        // whatever the order in the typed prefix.
        std::string flags;
        if (spec.b) flags += 'b';
        if (spec.c) flags += 'c';
        if (spec.e) flags += 'e';
        if (spec.i) flags += 'i';
        if (spec.o) flags += 'o';
        if (spec.t) flags += 't';
        if (spec.v) flags += 'v';
        EXPECT_EQ(flags, c.flags) << c.text;
        EXPECT_EQ(spec.coding, c.coding) << c.text;
        EXPECT_EQ(r.msg, "") << c.text;
    }
    fvop_spec spec;
    ASSERT_EQ(run("ib(\"Male\").sex", &spec).rc, 0);
    EXPECT_EQ(spec.base.kind, FVB_LABEL);
    // A quoted base is kept as text without its quotes, to be matched as a label and not as a
    // number.
    EXPECT_EQ(spec.base.text, "Male");
    ASSERT_EQ(run("i(1/2).x", &spec).rc, 0);
    // This is a mark and not a count: the list 1/2 holds two levels and the expected value is
    // still 1.
    EXPECT_EQ(spec.levels_given, 1);
}

// Every row runs twice, once printing and once quiet; the return code must be the same and only
// the text may disappear.
TEST(FvopParse, VarlistErrors)
{
    const std::string long_ts(239, 'L');
    struct {
        // The size rows differ in kind: i(1/11001) is refused as a bad list with 198, while two
        // lists of 6000 different levels are refused together with 123.
        std::string text;
        int contrasts, e_ok;
        int rc;
        std::string msg;
    } cases[] = {
        {"r.x", 0, 1, 198, "coding operators not allowed\n"},
        {"aw.x", 1, 1, 198, "aw:  operator invalid\n"},
        {"gr.x", 1, 1, 198, "gr:  operator invalid\n"},
        {"ra.x", 1, 1, 198, "ra:  operator invalid\n"},   // two codings
        {"iD.x", 1, 1, 198, "iD:  operator invalid\n"},
        {"iS12.x", 1, 1, 198, "iS12:  operator invalid\n"},
        {"b.x", 1, 1, 198, "invalid varlist\n"},
        {"i(1 2)b.x", 1, 1, 198, "invalid varlist\n"},
        {"ic.x", 1, 1, 198, "invalid varlist\n"},
        {"ib(99999999999).x", 1, 1, 198, "invalid varlist\n"},
        {"99999999999.x", 1, 1, 198, "invalid varlist\n"},
        {"e.y", 1, 0, 198, "invalid varlist;\noperator 'e' not allowed\n"},
        {"eb2.y", 1, 1, 198, "invalid syntax\n"},
        {"ei.y", 1, 1, 198, "invalid syntax\n"},
        {"ib2.ib3.x", 1, 1, 198, "multiple conflicting factor levels specified\n"},
        {"i(1/11001).x", 1, 1, 198, "i(1/11001)\nnumlist in operator invalid\n"},
        {"i(2 a).x", 1, 1, 198, "i(2 a)\nnumlist in operator invalid\n"},
        {"i(1/6000).i(6001/12000).x", 1, 1, 123, "too many omit levels\n"},
        {"i(1 2.x", 1, 1, 198, "invalid varlist\n"},
        {"L(1/2.x", 1, 1, 198, "invalid varlist\n"},
    };
    for (const auto &c : cases) {
        fvop_spec spec;
        result r = run(c.text, &spec, 1, c.contrasts, c.e_ok);
        EXPECT_EQ(r.rc, c.rc) << c.text;
        EXPECT_EQ(r.msg, c.msg) << c.text;
        // A second specification, so that nothing the refused first run stored can change the
        // outcome of the quiet one.
        fvop_spec quiet;
        r = run(c.text, &quiet, 1, c.contrasts, c.e_ok, 1);
        EXPECT_EQ(r.rc, c.rc) << c.text;
        EXPECT_EQ(r.msg, "") << c.text;
    }
    // Together with the next check this fixes the limit: 238 operator letters pass, 239 are
    // refused with code 1000.
    EXPECT_EQ(run(std::string(238, 'L') + ".x").rc, 0);
    const result too_long = run(long_ts + ".x");
    EXPECT_EQ(too_long.rc, 1000);
    // The line is searched for instead of compared whole, because other output comes before it.
    EXPECT_NE(too_long.msg.find("\noperator too long\n"), std::string::npos);

    // Mentions accumulate in the caller's specification: the same base
    // twice is accepted, a different one conflicts.
    fvop_spec spec;
    ASSERT_EQ(run("ib2.x", &spec).rc, 0);
    EXPECT_EQ(run("ib2.x", &spec).rc, 0);
    const result r = run("ib3.x", &spec);
    EXPECT_EQ(r.rc, 198);
    EXPECT_EQ(r.msg, "multiple conflicting factor levels specified\n");
    ASSERT_EQ(run("i(1 3).x", &spec).rc, 0);
    // Level 3 is already there, so it is not listed twice; its mark changes from 0 to 1. Level 2
    // is new and goes between 1 and 3, with its mark in the same place.
    ASSERT_EQ(run("io(3).i(2).x", &spec).rc, 0);
    EXPECT_EQ(spec.levels, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(spec.marks, (std::vector<uint8_t>{0, 0, 1}));
}

// The stripe form names one level, or a pair such as r2vs1, and the level is expected in
// base.value.
TEST(FvopParse, StripeForms)
{
    struct {
        const char *text;
        int rc;
        // In r2vs1.x the base value is 2 and versus is 1; without a second level versus is -1. The
        // zeros in refused rows are fillers that are not compared.
        int coding, base_value, versus;
        std::string msg;
    } cases[] = {
        {"r2vs1.x", 0, FVC_r, 2, 1, ""},
        {"a3vs2.x", 198, 0, 0, 0, "a3vs2:  operator invalid\n"},
        {"ar3vs2.x", 0, FVC_ar, 3, 2, ""},
        {"r2vs2.x", 198, 0, 0, 0, "r2vs2:  operator invalid\n"},
        {"h1v2.x", 0, FVC_h, 1, 2, ""},
        {"g2vs1.x", 198, 0, 0, 0, "g2vs1:  operator invalid\n"},
        {"2.x", 0, 0, 2, -1, ""},
        {"i2.x", 0, 0, 2, -1, ""},
        {"2b.x", 0, 0, 2, -1, ""},
        {"2bn.x", 0, 0, 2, -1, ""},
        {"r2b.x", 198, 0, 0, 0, "r2b:  operator invalid\n"},
    };
    for (const auto &c : cases) {
        fvop_spec spec;
        const result r = run(c.text, &spec, 0);
        EXPECT_EQ(r.rc, c.rc) << c.text;
        EXPECT_EQ(r.msg, c.msg) << c.text;
        // After a refusal only the code and the message are defined by the table.
        if (c.rc) continue;
        EXPECT_EQ(r.rest, "x") << c.text;
        EXPECT_EQ(spec.coding, c.coding) << c.text;
        EXPECT_EQ(spec.base.value, c.base_value) << c.text;
        EXPECT_EQ(spec.versus, c.versus) << c.text;
        EXPECT_EQ(spec.i, 1) << c.text;
    }
    fvop_spec spec;
    ASSERT_EQ(run("2bn.x", &spec, 0).rc, 0);
    EXPECT_EQ(spec.b, 0);   // bn in a stripe clears the base mark
    // The same specification is used again, and the parser adds to what it finds, so the state
    // left by 2bn.x has to go first.
    spec.clear();
    ASSERT_EQ(run("3b.x", &spec, 0).rc, 0);
    EXPECT_EQ(spec.b, 1);
    EXPECT_EQ(spec.base.kind, FVB_VALUE);
    // A digit after b is no prefix in the stripe form.
    EXPECT_EQ(run("b2.x", 0).rest, "b2.x");
    // The varlist form stops at v; a time-series list stops the stripe
    // form before its letter.
    EXPECT_EQ(run("r2vs1.x").rest, "r2vs1.x");
    EXPECT_EQ(run("L(1/2).x", 0).rest, "L(1/2).x");
}

// Lags and leads pass on factors, as does an empty operator text; D and S are refused with 198.
TEST(FvopParse, TimeSeriesOnFactors)
{
    err_capture cap;
    EXPECT_EQ(fv_check_ts_ops("", 0), 0);
    EXPECT_EQ(fv_check_ts_ops("L2F", 0), 0);
    EXPECT_EQ(fv_check_ts_ops("L2D", 0), 198);
    // With both letters present the message names S, although D is typed first. The second
    // argument of 1 adds the line about the interaction before it.
    EXPECT_EQ(fv_check_ts_ops("DS12", 1), 198);
    EXPECT_EQ(cap.text(), "the 'D' operator is not allowed with factor variables\n"
                          "invalid interaction specification;\n"
                          "the 'S' operator is not allowed with factor variables\n");
}

// The merge walks two ascending level lists with parallel arrays and writes their union, also
// ascending.
TEST(FvLevelsMerge, FoundAndNamedLevels)
{
    const int32_t found[] = {1, 2, 4};
    const double means[] = {.25, .25, .5}, freq[] = {1, 0, 2};
    const uint8_t fflags[] = {0, 0, 1};
    const int32_t named[] = {2, 3, 4};
    const uint8_t nflags[] = {1, 0, 0};
    // Eight places are more than the union needs, so capacity plays no part until the last call
    // passes 3.
    int32_t lv[8];
    double f[8], m[8];
    uint8_t fl[8];
    int n = 0, flagged = 0;
    ASSERT_EQ(fv_levels_merge(lv, f, m, fl, &n, &flagged, 8, found, means, freq, fflags, 3, 0, named, nflags, 3, 1),
              0);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::vector<int32_t>(lv, lv + 4), (std::vector<int32_t>{1, 2, 3, 4}));
    // Level 3 is only named, so it has no frequency or mean of its own and gets 0 for both.
    EXPECT_EQ(std::vector<double>(f, f + 4), (std::vector<double>{1, 0, 0, 2}));
    EXPECT_EQ(std::vector<double>(m, m + 4), (std::vector<double>{.25, .25, 0, .5}));
    // Level 2 has frequency 0 (flagged anyway), 3 only named, 4 flagged found.
    EXPECT_EQ(std::vector<uint8_t>(fl, fl + 4), (std::vector<uint8_t>{0, 1, 1, 1}));
    // Counts the flagged entries of the result, here levels 2, 3 and 4.
    EXPECT_EQ(flagged, 3);
    // Keeping the named levels only drops level 1.
    ASSERT_EQ(fv_levels_merge(lv, f, m, fl, &n, &flagged, 8, found, means, freq, fflags, 3, 1, named, nflags, 3, 0),
              0);
    // The call sets n anew, and the comparison reads exactly n entries, so a wrong count shows up
    // here as well.
    EXPECT_EQ(std::vector<int32_t>(lv, lv + n), (std::vector<int32_t>{2, 3, 4}));
    // The union needs four places and the capacity given is 3, so the merge returns 123.
    EXPECT_EQ(fv_levels_merge(lv, f, m, fl, &n, &flagged, 3, found, means, freq, fflags, 3, 0, named, nflags, 3, 0),
              123);
}

}  // namespace
