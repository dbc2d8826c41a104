// Stored results: fast arrays and the store behind them, lookups, drops,
// clears, the pending return() at the end of a level, directories,
// attributes and the results-file guard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// Fixture that wipes the shared state on both sides of each test. The results, the estimation
// state, the interpreter settings and the named-object store are all globals, so a scalar left by
// one test would otherwise shift slots and counts in the next.
class Results : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The clears run first, while the fast arrays and est still hold what the last test left, and
    // only then are the structs overwritten. The argument 1 keeps the results file, so a reset
    // deletes nothing that est.simfile names.
    static void reset()
    {
        ret_clear();
        eret_clear(1);
        for (int k : {5, 9, 20, 21, 22, 25, 26, 27, 30, 5179, 5180, 5243, 5244, 5307, 5308, 5371, 5372})
            nobj_free_kind(k);
        results = results_state{};
        interp.local_kind = NOBJ_LOCAL_MACRO;
        interp.version = 1510;
        est = est_globals{};
    }
    // Reads whatever the latest lookup found, so a lookup has to come first; a later lookup
    // replaces it.
    static std::string found_text()
    {
        char buf[256];
        result_found_text(buf, sizeof buf);
        return buf;
    }
};

TEST_F(Results, FirstTwentyRScalarsGoToTheFastArray)
{
    // Names s0 to s19 fill the twenty fast slots, and s20 to s24 overflow into the store under
    // kind 20, which is why the walk below counts 5.
    for (int i = 0; i < 25; i++)
        ret_set_scalar(("s" + std::to_string(i)).c_str(), i, RESULT_VISIBLE);
    EXPECT_EQ(results.r_fast.count, 20);
    // The flags read 3 while both the fast array and the store hold results; a test further down
    // sees 2 with the store alone and 0 with neither.
    EXPECT_EQ(results.r_fast.flags, 3);
    int in_store = 0;
    for (void *p = nobj_iterate(nullptr, nullptr, 20, nullptr); p; p = nobj_iterate(p, nullptr, 20, nullptr))
        in_store++;
    EXPECT_EQ(in_store, 5);

    // Dropping closes the gap and keeps the order: s3 moves from slot 3 to slot 2 and s19 from
    // slot 19 to slot 18.
    ret_drop("s2");
    EXPECT_EQ(results.r_fast.count, 19);
    EXPECT_STREQ(results.r_fast.slot[2].name, "s3");
    EXPECT_STREQ(results.r_fast.slot[18].name, "s19");
    // With the count back at 19 there is room again, so this scalar takes slot 19 even though
    // older ones already sit in the store.
    ret_set_scalar("new", 99, RESULT_HIDDEN);
    EXPECT_STREQ(results.r_fast.slot[19].name, "new");

    EXPECT_EQ(ret_lookup("s22"), RESULT_NUMERIC);   // from the store
    EXPECT_EQ(result_found_value(), 22.0);
    EXPECT_EQ(ret_lookup("new"), RESULT_NUMERIC);
    EXPECT_EQ(result_found_attr(), RESULT_HIDDEN);
    EXPECT_EQ(ret_lookup("s2"), RESULT_NONE);

    // Cleared and refilled: slot 0 again, nothing left in the store.
    ret_clear();
    EXPECT_EQ(ret_lookup("s22"), RESULT_NONE);
    EXPECT_EQ(nobj_iterate(nullptr, nullptr, 20, nullptr), nullptr);
    ret_set_scalar("N", 74, RESULT_VISIBLE);
    EXPECT_STREQ(results.r_fast.slot[0].name, "N");
    EXPECT_EQ(ret_lookup("N"), RESULT_NUMERIC);
    EXPECT_EQ(found_text(), "74");
}

TEST_F(Results, SettersAppendAndLookupsFindTheEarliest)
{
    // The setter does not look for an existing name. Both values stay in the array, and the lookup
    // stops at the first, giving 1 and not 2. Code that wants to replace a scalar must drop it
    // before setting it.
    ret_set_scalar("x", 1, RESULT_VISIBLE);
    ret_set_scalar("x", 2, RESULT_VISIBLE);
    EXPECT_EQ(results.r_fast.count, 2);
    ret_lookup("x");
    EXPECT_EQ(result_found_value(), 1.0);
}

TEST_F(Results, ScalarHidesMacroHidesMatrix)
{
    ret_set_macro("m", "hello", RESULT_VISIBLE);
    // mat_store takes no class argument; it files the matrix under matst.matrix_class, so that
    // must be set before each store.
    matst.matrix_class = MAT_CLASS_R;
    const double one = 1;
    mat_store("m", MAT_FULL, &one, 1, 0, 0, 0, 0);
    EXPECT_EQ(ret_lookup("m"), RESULT_STRING);
    EXPECT_EQ(found_text(), "hello");
    ret_set_scalar("m", 5, RESULT_VISIBLE);
    EXPECT_EQ(ret_lookup("m"), RESULT_NUMERIC);
    ret_drop("m");   // the fast-array hit stops the drop
    EXPECT_EQ(ret_lookup("m"), RESULT_STRING);
    // No scalar is left to stop this second drop, so it goes on to remove the macro and the matrix
    // of that name together. Had the matrix stayed, the next lookup would report it.
    ret_drop("m");
    EXPECT_EQ(ret_lookup("m"), RESULT_NONE);
    // An empty macro counts as absent: after the set, the lookup finds nothing.
    ret_set_macro("empty", "", RESULT_VISIBLE);
    EXPECT_EQ(ret_lookup("empty"), RESULT_NONE);
}

TEST_F(Results, FoundReaders)
{
    ret_set_macro("t", "abcdefgh", RESULT_VISIBLE);
    ret_lookup("t");
    // Room for three characters and the closing NUL, so the eight-letter text is cut to "abc".
    char small[4];
    result_found_text(small, sizeof small);
    EXPECT_STREQ(small, "abc");
    // A string result has no numeric value and reads as missing. The number reader parses the text
    // instead and returns nonzero when that fails, as it does for "abcdefgh"; "2.5e1" below parses
    // to 25 and returns zero.
    EXPECT_TRUE(double_is_missing(result_found_value()));
    double x = 0;
    EXPECT_TRUE(result_found_number(&x));
    ret_set_macro("n", "2.5e1", RESULT_VISIBLE);
    ret_lookup("n");
    EXPECT_FALSE(result_found_number(&x));
    EXPECT_EQ(x, 25.0);
    ret_set_scalar("big", 123456789012.0, RESULT_VISIBLE);
    ret_lookup("big");
    // Twelve digits print in full, with no exponent.
    EXPECT_EQ(found_text(), "123456789012");
    // A failed lookup also resets what the readers see: neither the text nor the attribute of
    // "big" survives it.
    EXPECT_EQ(ret_lookup("nosuch"), RESULT_NONE);
    EXPECT_EQ(found_text(), "");
    EXPECT_EQ(result_found_attr(), RESULT_ATTR_NONE);
}

TEST_F(Results, EResultsAndTheirClear)
{
    // Two more than the fast array holds, so e20 and e21 land in the store and the clear has to
    // empty both places.
    for (int i = 0; i < 22; i++)
        ASSERT_EQ(eret_set_scalar(("e" + std::to_string(i)).c_str(), i, RESULT_VISIBLE), 0);
    EXPECT_EQ(results.e_fast.count, 20);
    EXPECT_EQ(eret_lookup("e21"), RESULT_NUMERIC);
    EXPECT_EQ(eret_set_macro("cmd", "regress", RESULT_VISIBLE), 0);
    EXPECT_EQ(eret_lookup("cmd"), RESULT_STRING);
    matst.matrix_class = MAT_CLASS_EST;
    const double b[2] = {1, 2};
    mat_store("_b", MAT_FULL, b, 2, 0, 0, 0, 1);
    // In the global class eret_clear goes by name: the matrix and the macro starting with S_E_ are
    // deleted, while "keep" has no such prefix and must survive.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_store("S_E_x", MAT_FULL, b, 2, 0, 0, 0, 1);
    mat_store("keep", MAT_FULL, b, 2, 0, 0, 0, 1);
    nobj_alloc_copy("S_E_vce", NOBJ_GLOBAL_MACRO, 4, "ols", 4);
    est.est_state = 18;
    est.est_fv_stripe_flag = 1;

    eret_clear(0);
    EXPECT_EQ(est.est_state, 0);
    EXPECT_EQ(est.est_fv_stripe_flag, 0);
    EXPECT_EQ(eret_lookup("e0"), RESULT_NONE);
    EXPECT_EQ(eret_lookup("e21"), RESULT_NONE);
    EXPECT_EQ(eret_lookup("cmd"), RESULT_NONE);
    EXPECT_EQ(nobj_find_payload("_b", MAT_CLASS_EST), nullptr);
    EXPECT_EQ(nobj_find_payload("S_E_x", MAT_CLASS_GLOBAL), nullptr);
    EXPECT_EQ(nobj_find_payload("S_E_vce", NOBJ_GLOBAL_MACRO), nullptr);
    EXPECT_NE(nobj_find_payload("keep", MAT_CLASS_GLOBAL), nullptr);
}

TEST_F(Results, PendingReturnBecomesRWhenAnRClassProgramEnds)
{
    ret_set_scalar("old", 1, RESULT_VISIBLE);
    struct {
        bool rclass;
        bool returns;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    // The three cases: results handed over, an r-class program that returns nothing, and a program
    // that is not r-class, whose pending results are discarded.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rclass) + std::to_string(c.returns));
        ret_clear();
        ret_set_scalar("old", 1, RESULT_VISIBLE);
        // Pending results are filed under kinds computed from local_kind, so the level has to be
        // raised before anything is returned.
        interp.local_kind = NOBJ_LOCAL_MACRO + 1;   // a program runs
        nobj_alloc_copy("_loc", interp.local_kind, 2, "1", 2);
        if (c.returns) {
            ASSERT_EQ(retpend_set_scalar("N", 12, RESULT_VISIBLE), 0);
            ASSERT_EQ(retpend_set_macro("cmd", "sum", RESULT_VISIBLE), 0);
            // The matrix goes straight into the pending class of this level, without a retpend
            // setter, and must still be moved with the others.
            matst.matrix_class = interp.local_kind + MAT_RETPEND_OFFSET;
            const double one = 1;
            mat_store("M", MAT_FULL, &one, 1, 0, 0, 0, 0);
            EXPECT_EQ(result_lookup_class(RESULT_CLASS_RETURN, "N"), RESULT_NUMERIC);
        }
        // The call needs local_kind at the ending level to find its macros and pending results;
        // the level is lowered only afterwards.
        level_end_results(interp.tempname_count, c.rclass);
        EXPECT_EQ(nobj_find_payload("_loc", interp.local_kind), nullptr);
        interp.local_kind = NOBJ_LOCAL_MACRO;
        if (c.rclass) {
            // The old r() goes even when the program returned nothing, so an r-class program never
            // lets its caller's earlier results show through.
            EXPECT_EQ(ret_lookup("old"), RESULT_NONE);
            EXPECT_EQ(ret_lookup("N"), c.returns ? RESULT_NUMERIC : RESULT_NONE);
            EXPECT_EQ(ret_lookup("cmd"), c.returns ? RESULT_STRING : RESULT_NONE);
            EXPECT_EQ(ret_lookup("M"), c.returns ? RESULT_MATRIX : RESULT_NONE);
            // Moved results stay in the store and do not enter the fast array: count 0, with flags
            // 2 when something was moved.
            EXPECT_EQ(results.r_fast.count, 0);
            EXPECT_EQ(results.r_fast.flags, c.returns ? 2 : 0);
        } else {
            EXPECT_EQ(ret_lookup("old"), RESULT_NUMERIC);
            EXPECT_EQ(ret_lookup("N"), RESULT_NONE);
        }
        // r() after the move clears fully.
        ret_clear();
        EXPECT_EQ(ret_lookup("N"), RESULT_NONE);
    }
}

TEST_F(Results, EmptyPendingMacroDeletesAnyPendingResultOfItsName)
{
    interp.local_kind = NOBJ_LOCAL_MACRO + 1;
    retpend_set_scalar("a", 1, RESULT_VISIBLE);
    // The empty text deletes the pending scalar too, not just a macro of the same name.
    EXPECT_EQ(retpend_set_macro("a", "", RESULT_VISIBLE), 0);
    EXPECT_EQ(result_lookup_class(RESULT_CLASS_RETURN, "a"), RESULT_NONE);
    retpend_set_macro("b", "x", RESULT_VISIBLE);
    retpend_set_macro("b", "y", RESULT_VISIBLE);   // replaces
    EXPECT_EQ(result_lookup_class(RESULT_CLASS_RETURN, "b"), RESULT_STRING);
    EXPECT_EQ(found_text(), "y");
    // Pending macros sit at local_kind + 128. No second object of the name proves that "y"
    // replaced "x", unlike the r() scalar setter, which appends.
    EXPECT_EQ(nobj_next_same(nobj_find_payload("b", interp.local_kind + 128)), nullptr);
}

TEST_F(Results, SMacrosAndClassLookups)
{
    EXPECT_EQ(sret_set_macro("varlist", "mpg"), 0);
    EXPECT_EQ(result_lookup_class(RESULT_CLASS_S, "varlist"), RESULT_STRING);
    EXPECT_EQ(sret_set_macro("varlist", ""), 0);
    EXPECT_EQ(result_lookup_class(RESULT_CLASS_S, "varlist"), RESULT_NONE);
    // An unknown class number yields no result, not an error.
    EXPECT_EQ(result_lookup_class(7, "varlist"), RESULT_NONE);
}

TEST_F(Results, TemporaryObjectsOfALevelAreFreed)
{
    char t1[16], t2[16];
    // The count before the two new names marks the start of the level: temporary objects numbered
    // from here on are freed, lower ones are kept.
    int32_t saved = interp.tempname_count;
    temp_name_new(t1);
    temp_name_new(t2);
    nobj_alloc(t1, MAT_CLASS_GLOBAL, 1, 16);
    nobj_alloc(t2, NOBJ_SCALAR, 0, 8);
    nobj_alloc("__000000", NOBJ_SCALAR, 0, 8);   // older than the level
    nobj_alloc("keepme", NOBJ_SCALAR, 0, 8);
    level_end_results(saved, 0);
    EXPECT_EQ(nobj_find_payload(t1, MAT_CLASS_GLOBAL), nullptr);
    EXPECT_EQ(nobj_find_payload(t2, NOBJ_SCALAR), nullptr);
    // The counter is not reset between tests. If it started at 0, then number 0 belongs to this
    // level and is freed; otherwise it is older and stays. The comparison covers both.
    EXPECT_EQ(saved == 0, nobj_find_payload("__000000", NOBJ_SCALAR) == nullptr);
    EXPECT_NE(nobj_find_payload("keepme", NOBJ_SCALAR), nullptr);
    nobj_free_kind(NOBJ_SCALAR);
}

TEST_F(Results, Directories)
{
    char out[4096];
    ret_set_scalar("a", 1, RESULT_VISIBLE);
    ret_set_scalar("b", 2, RESULT_VISIBLE);
    ret_set_macro("m", "x", RESULT_VISIBLE);
    // The second argument picks the kind of result: 1 scalars, 2 macros, 3 matrices.
    EXPECT_EQ(result_dir(RESULT_CLASS_R, 1, out), 0);
    EXPECT_STREQ(out, "a b");
    EXPECT_EQ(result_dir(RESULT_CLASS_R, 2, out), 0);
    EXPECT_STREQ(out, "m");
    EXPECT_EQ(result_dir(RESULT_CLASS_S, 1, out), 0);
    EXPECT_STREQ(out, "");
    matst.matrix_class = MAT_CLASS_EST;
    const double one = 1;
    for (const char *n : {"_b", "VCE", "Cns"})
        mat_store(n, MAT_FULL, &one, 1, 0, 0, 0, 0);
    matst.matrix_class = MAT_CLASS_E;
    mat_store("extra", MAT_FULL, &one, 1, 0, 0, 0, 0);
    EXPECT_EQ(result_dir(RESULT_CLASS_E, 3, out), 0);
    // The estimation matrices come first, with _b listed as b and VCE as V, followed by those of
    // the e() class.
    EXPECT_STREQ(out, "b V Cns extra");
    // Under version 10 the listing leaves out Cns, which version 15.1 shows.
    interp.version = 1000;
    EXPECT_EQ(result_dir(RESULT_CLASS_E, 3, out), 0);
    EXPECT_STREQ(out, "b V extra");
    EXPECT_EQ(result_dir(RESULT_CLASS_E, 4, out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(Results, VersionCodes)
{
    // The code is the major version times 100 plus two decimals, so "11.2" gives 1120 and "9.25"
    // gives 925. A bare point, a third decimal or trailing text is refused with 198.
    struct {
        const char *text;
        int rc;
        int32_t code;
    } cases[] = {{"11", 0, 1100}, {"11.2", 0, 1120}, {"9.25", 0, 925}, {" 15 ", 0, 1500}, {"1", 0, 100},
                 {"16", 198, 0},  {"0", 198, 0},     {"11.", 198, 0},  {"11.234", 198, 0}, {"a", 198, 0},
                 {"", 198, 0},    {"11.x", 198, 0}};
    for (const auto &c : cases) {
        int32_t code = 0;
        EXPECT_EQ(version_code_parse(&code, c.text, true), c.rc) << c.text;
        if (c.rc == 0)
            EXPECT_EQ(code, c.code) << c.text;
    }
    EXPECT_EQ(result_attr_parse("visible"), RESULT_VISIBLE);
    EXPECT_EQ(result_attr_parse("hidden"), RESULT_HIDDEN);
    EXPECT_EQ(result_attr_parse("historical"), RESULT_HISTORICAL);
    EXPECT_EQ(result_attr_parse("11.2"), 1120);
    // Here the word must be complete; the command parser tested below does accept "vis".
    EXPECT_EQ(result_attr_parse("vis"), RESULT_ATTR_NONE);
}

TEST_F(Results, AttributeTexts)
{
    // Trailing zeros vanish but inner ones stay: 1100 gives "11", 905 gives "9.05". Values below
    // 100 other than the named codes give an empty text.
    struct {
        int32_t attr;
        const char *text;
    } cases[] = {{-1, "visible"}, {98, "hidden"}, {10000, "historical"}, {1120, "11.2"},
                 {1125, "11.25"}, {1100, "11"},   {905, "9.05"},         {97, ""},
                 {50, ""}};
    char buf[32];
    for (const auto &c : cases)
        EXPECT_STREQ(result_attr_text(buf, c.attr), c.text) << c.attr;
}

TEST_F(Results, AttributeWordsOfACommand)
{
    struct {
        const char *line;
        int rc;
        int32_t attr;
        const char *next;
    } cases[] = {
        {"vis scalar x = 1", 0, -1, "scalar"},
        {"hidden scalar", 0, 98, "scalar"},
        {"hid scalar", 0, 98, "scalar"},
        {"hist scalar", 0, 10000, "scalar"},
        {"historical (11.2) local", 0, 1120, "local"},
        {"historical (11.2 local", 198, 0, ""},
        {"vi scalar", 0, -1, "vi"},
        {"scalar", 0, -1, "scalar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        // The parser reads from this buffer, so the string has to outlive the token calls below.
        parse_ctx_point(&interp.parse, line.data());
        int32_t attr = 0;
        EXPECT_EQ(result_attr_parse_cmd(&attr), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(attr, c.attr);
            // The next token shows how much was consumed. "vi" is too short to be an attribute, so
            // it stays in the input and the attribute falls back to visible.
            EXPECT_STREQ(tok_next(&interp.parse, TOK_SEP_COMMAND), c.next);
        }
    }
}

TEST_F(Results, ClearingEDeletesOnlyTheSessionsOwnFiles)
{
    if (tempfiles.dir.empty())
        ASSERT_EQ(temp_dir_make(), 0);
    char own[PATH_BUF_SIZE];
    ASSERT_EQ(temp_file_next(own), 0);
    int fd = ::open(own, O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The folder path ends in a separator; cutting it puts this file beside the folder while its
    // path still begins with the same text, so comparing prefixes without the separator would
    // wrongly match.
    std::string outside = tempfiles.dir.substr(0, tempfiles.dir.size() - 1) + "-outside.txt";
    fd = ::open(outside.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string forged = tempfiles.dir + "forged.txt";   // inside the folder, never handed out
    fd = ::open(forged.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    for (const std::string &p : {outside, forged}) {
        est.simfile = p;
        eret_clear(0);
        EXPECT_EQ(::access(p.c_str(), F_OK), 0) << p;
    }
    // The same path serves both clears: the first keeps the file and leaves est.simfile set, so
    // the second can delete it.
    est.simfile = own;
    eret_clear(1);   // keep_file
    EXPECT_EQ(::access(own, F_OK), 0);
    eret_clear(0);
    EXPECT_NE(::access(own, F_OK), 0);
    EXPECT_EQ(est.simfile, own);   // the path itself stays
    ::unlink(outside.c_str());
    ::unlink(forged.c_str());
}

}  // namespace
