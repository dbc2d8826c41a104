// The by prefix through the dispatcher and its kernels: group comparison,
// the parse of the prefix and its refusals, group headers, the hidden
// objects, and byable programs called once (onecall) or once per group
// (recall) with their locals and by-group functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/data/genrep/by_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Builds six observations with g in the groups 1 to 2, 3 to 5 and 6, and keeps the variable
// numbers for the tests. Some tests run whole command lines through run, others use parse_by and
// call the kernels directly. The by state lives in the global interp, so TearDown clears it before
// the store goes away.
class ByPrefix : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    int g = 0, x = 0, str = 0, y = 0;
    void SetUp() override
    {
        s = test_dataset_start(6);
        ASSERT_NE(s, nullptr);
        const double M = missing_double(0), A = missing_double(1);
        g = num("g", ST_LONG, {1, 1, 2, 2, 2, 3});
        x = num("x", ST_DOUBLE, {M, M, A, 4, 5, 6});
        // Type 50 is a string of width 50, wide enough for a 45-letter text to be stored whole and
        // cut only when a header shows it.
        ASSERT_EQ(dsa_add_var(s, 50, "s", "%50s"), 0);
        str = static_cast<int>(s->K);
        const char *texts[] = {"ab", "ab", "abc", "", "", std::string(45, 'w').c_str()};
        for (int i = 0; i < 5; ++i) dsa_put_str(s, str, static_cast<uint64_t>(i + 1), texts[i]);
        dsa_put_str(s, str, 6, std::string(45, 'w').c_str());
        y = num("y", ST_BYTE, {1, 2, 3, 4, 5, 6});
        dsa_mirror_load(s);
    }
    void TearDown() override
    {
        interp.by_phase = 0;
        interp.by_prog_current = by_prog_state{};
        interp.by_prog_pending = by_prog_state{};
        dsa_destroy(s);
    }
    int num(const char *name, storage_type t, std::vector<double> values)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        const int v = static_cast<int>(s->K);
        // values[0] goes to observation 1, since observations count from 1. Types other than
        // double and long are stored as a byte, so a new type needs its own branch.
        for (size_t i = 0; i < values.size(); ++i) {
            const uint64_t r = i + 1;
            if (t == ST_DOUBLE) dsa_put_double(s, v, r, values[i]);
            else if (t == ST_LONG) dsa_put_long(s, v, r, static_cast<int32_t>(values[i]));
            else dsa_put_byte(s, v, r, static_cast<int8_t>(values[i]));
        }
        return v;
    }
    // Records the sort order as the given variables.
    void sorted_by(std::vector<int> vars)
    {
        // srt lists variable numbers and ends with a 0. This only records an order: no observation
        // is moved and nothing checks that the data follow it.
        for (size_t i = 0; i < vars.size(); ++i) s->srt[i] = vars[i];
        s->srt[vars.size()] = 0;
        dsa_mirror_load(s);
    }
    int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    // Defines programs from a do-file text.
    void define(const std::string &text)
    {
        char path[] = "/tmp/by_cmd_testXXXXXX.do";
        // The 3 is the length of the ".do" ending, which mkstemps must leave alone while it fills
        // in the X characters. Only the name is needed, so the descriptor is closed at once.
        const int fd = mkstemps(path, 3);
        ASSERT_GE(fd, 0);
        close(fd);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the run command reads the file.
        std::ofstream(path) << text;
        std::string out;
        EXPECT_EQ(run(std::string("run ") + path, &out), 0) << out;
        std::remove(path);
    }
    // Parses a by prefix ("g x:") as the by command does.
    int parse_by(const std::string &text)
    {
        // The parse context points into this buffer after the function has returned, so it is
        // static, and it is closed with a zero byte by hand. The next call replaces its contents.
        static std::vector<char> buf;
        buf.assign(text.begin(), text.end());
        buf.push_back('\0');
        parse_ctx_point(&interp.parse, buf.data());
        syntax_ctx_reset(&syntax_global);
        uint8_t rc0 = 0;
        return by_parse(0, &rc0);
    }
    static std::string hidden_text(const char *name)
    {
        const char *p = static_cast<const char *>(nobj_find(name, 2, nullptr));
        // A name that isn't found becomes "(none)", because building a std::string from a null
        // pointer is undefined.
        return p ? p : "(none)";
    }
};

TEST_F(ByPrefix, SameGroupComparesDecodedValuesAndBytes)
{
    struct {
        int64_t a, b;
        std::vector<int32_t> vars;
        bool same;
    } cases[] = {
        {1, 2, {g}, true},     {2, 3, {g}, false},      {1, 2, {x}, true},        // "." equals "."
        {2, 3, {x}, false},                                                        // "." is not ".a"
        {1, 2, {str}, true},   {2, 3, {str}, false},    {4, 5, {str}, true},      // "ab" and "abc" differ
        {3, 4, {g}, true},     {3, 4, {g, str}, false}, {4, 5, {g, x}, false},
        {6, 7, {g}, false},                                                        // past _N
        {1, 6, {}, true},                                                          // no variables
    };
    // All listed variables must agree: observations 3 and 4 share g = 2, but adding the string
    // splits them, "abc" against "". With no variables nothing can differ, so 1 and 6 are one
    // group.
    for (const auto &c : cases)
        EXPECT_EQ(by_same_group(c.a, c.b, c.vars.data(), static_cast<int32_t>(c.vars.size())), c.same)
            << c.a << " " << c.b << " with " << c.vars.size() << " variables";
}

TEST_F(ByPrefix, RefusalsAndTheirMessages)
{
    // With g x recorded, "by x" fails because x is not the first sort key, and "by g (y)" and "by
    // g x y" fail because y is not in the order at all. Each gives code 5.
    sorted_by({g, x});
    struct {
        const char *line;
        int rc;
        const char *shown;
    } cases[] = {
        {"by g list", 100, ": required\n"},
        {"by (g) x: list", 198, "invalid syntax\n"},
        {"by g (x) (y): list", 198, "invalid syntax\n"},
        {"by g if x: list", 101, "if not allowed\n"},
        {"by g, bogus: list", 198, "option bogus not allowed\n"},
        {"by x: list", 5, "not sorted\n"},
        {"by g (y): list", 5, "not sorted\n"},
        {"by g x y: list", 5, "not sorted\n"},
        {"by g: display 1", 190, "display may not be combined with by\n"},
        {"by g: so x", 190, "sort may not be combined with by\n"},
        {"by g: nosuchcommand_xyz", 199, nullptr},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(run(c.line, &out), c.rc) << c.line << "\n" << out;
        // A row without a text checks the return code alone; the other rows must match the output
        // exactly, so an extra line would fail them too.
        if (c.shown) {
            EXPECT_EQ(out, c.shown) << c.line;
        }
    }
    // A by inside a by loop.
    interp.by_phase = 1;
    // by_phase is now 1, as inside a running loop, so a prefix that the recorded order would allow
    // is refused. TearDown sets it back to 0.
    std::string out;
    EXPECT_EQ(run("by g: list", &out), 198);
    EXPECT_EQ(out, "multiple by's not allowed\n");
}

TEST_F(ByPrefix, HeadersShowFormattedLabelledAndCutValues)
{
    // The label set gl gets 1 = one and 2 = two but nothing for 3, so the header of the last group
    // must fall back to the number.
    ASSERT_NE(vlab_new_empty("gl"), nullptr);
    ASSERT_EQ(vlab_next_free_value("gl", "one"), 1);
    ASSERT_EQ(vlab_next_free_value("gl", "two"), 2);
    // Variable numbers start at 1 and the slots at 0, hence g - 1. Writing the name into the slot
    // is what attaches the label set to g.
    std::snprintf(dsa_slot(s->lbl, static_cast<uint32_t>(g - 1)), DSA_LBL_SLOT, "gl");
    dsa_mirror_load(s);
    sorted_by({g, x});
    ASSERT_EQ(parse_by("g x:"), 0);
    struct {
        int64_t obs;
        std::vector<int32_t> vars;
        const char *shown;
    } cases[] = {
        {1, {g, x}, "\n-------------------------------------------------------------------------------\n"
                    "-> g = one, x = .\n"},
        {3, {g, x}, "\n-------------------------------------------------------------------------------\n"
                    "-> g = two, x = .a\n"},
        {6, {g, str}, "\n-------------------------------------------------------------------------------\n"
                      "-> g = 3, s = wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww..\n"},
    };
    for (const auto &c : cases) {
        // Replaces the by variables that the parse left in interp, so one parse serves all rows.
        // It also lets the last row use the string, which is not part of the recorded order.
        interp.by_nvars = static_cast<int32_t>(c.vars.size());
        for (size_t i = 0; i < c.vars.size(); ++i) interp.by_vars[i] = c.vars[i];
        err_capture cap;
        EXPECT_EQ(by_group_header(c.obs), 0);
        EXPECT_EQ(cap.text(), c.shown) << c.obs;
    }
}

TEST_F(ByPrefix, EmptyDatasetRunsNoGroup)
{
    dsa_truncate_obs(s, 0);
    dsa_mirror_load(s);
    sorted_by({g});
    std::string out;
    EXPECT_EQ(run("by g: list", &out), 0);
    // No header and no list output may appear, and the code is 0: an empty dataset is not an
    // error.
    EXPECT_EQ(out, "\n");
}

TEST_F(ByPrefix, RecallProgramRunsOncePerGroupWithItsLocals)
{
    sorted_by({g});
    // The program prints what the by functions give it. _N stays 6 because the program sees all
    // the data and must keep to _byn1() to _byn2() itself. Reading the `_byindex' variable at the
    // first observation of the group gives the group number. inner is called without by, so it
    // sees _by() as 0 and an index of 1.
    define("program define show, byable(recall)\n"
           "  display \"i=\" _byindex() \" n1=\" _byn1() \" n2=\" _byn2() \" last=\" _bylastcall() "
           "\" by=\" _by() \" vars=`_byvars' rc0=`_byrc0' N=\" _N \" idx=\" `_byindex'[_byn1()]\n"
           "  inner\n"
           "end\n"
           "program define inner\n"
           "  display \"inner by=\" _by() \" i=\" _byindex()\n"
           "end\n");
    std::string out;
    ASSERT_EQ(run("by g: show", &out), 0) << out;
    const std::string rule = std::string(79, '-');
    EXPECT_EQ(out, "\n" + rule + "\n-> g = 1\n"
                   "i=1 n1=1 n2=2 last=0 by=1 vars=g rc0= N=6 idx=1\n"
                   "inner by=0 i=1\n"
                   "\n" + rule + "\n-> g = 2\n"
                   "i=2 n1=3 n2=5 last=0 by=1 vars=g rc0= N=6 idx=2\n"
                   "inner by=0 i=1\n"
                   "\n" + rule + "\n-> g = 3\n"
                   "i=3 n1=6 n2=6 last=1 by=1 vars=g rc0= N=6 idx=3\n"
                   "inner by=0 i=1\n");
    // The marker variable and the hidden objects are gone afterwards, and
    // the functions answer as outside by.
    EXPECT_EQ(s->K, 4u);
    EXPECT_EQ(nobj_find("!BY1", 2, nullptr), nullptr);
    EXPECT_EQ(nobj_find("!BYc1", 2, nullptr), nullptr);
    ASSERT_EQ(run("display _by() _byindex() _bylastcall()", &out), 0);
    // The three values are shown without spaces: _by() is 0, while _byindex() and _bylastcall()
    // are 1, as if the whole data were a single last group.
    EXPECT_EQ(out, "011\n");
}

TEST_F(ByPrefix, RecallWithNoheaderAndRc0)
{
    sorted_by({g});
    // The exit code is 1 * 459 in group 2 and 0 in the others. Without rc0 the loop stops there
    // and returns 459, so group 3 never runs; with rc0 the code is shown, the loop goes on and the
    // result is 0.
    define("program define fails, byable(recall, noheader)\n"
           "  display \"group \" _byindex()\n"
           "  exit (_byindex() == 2) * 459\n"
           "end\n");
    std::string out;
    EXPECT_EQ(run("by g: fails", &out), 459);
    EXPECT_EQ(out, "group 1\ngroup 2\n");
    EXPECT_EQ(run("by g, rc0: fails", &out), 0);
    EXPECT_EQ(out, "group 1\ngroup 2\n(return code was 459)\ngroup 3\n");
}

TEST_F(ByPrefix, RecallGroupStartFindsGroupsByTheirMarker)
{
    sorted_by({g});
    by_group_set set{};
    // Sets up by hand what the by loop would do: depth 1, then parse, save the state and mark the
    // groups. The order matters, because the later steps work on the by variables that the parse
    // leaves in interp.
    interp.by_depth = 1;
    ASSERT_EQ(parse_by("g:"), 0);
    ASSERT_EQ(by_save_state(1, 0), 0);
    ASSERT_EQ(by_mark_groups(1, &set), 0);
    EXPECT_EQ(set.group_count, 3);
    // bounds holds pairs indexed by the group number, which counts from 1: entry 2 * 2 is the
    // first observation of group 2 and the entry after it the last, here 3 and 5.
    EXPECT_EQ(set.bounds[2 * 2], 3);
    EXPECT_EQ(set.bounds[2 * 2 + 1], 5);
    // The marker was added last, so its number equals K.
    const int marker = static_cast<int>(s->K);
    ASSERT_EQ(s->typ[marker - 1], ST_LONG);
    set.current_group = 2;
    {
        err_capture cap;
        EXPECT_EQ(by_program_group_start(&set, 0), 0);
        EXPECT_EQ(cap.text(), "\n" + std::string(79, '-') + "\n-> g = 2\n");
    }
    // No observation carries the group numbers any more.
    for (uint64_t r = 1; r <= 6; ++r) dsa_put_long(s, marker, r, 99);
    struct {
        int64_t group;
        const char *shown;
    } cases[] = {{1, "1st by group not found\n"},  {2, "2nd by group not found\n"},
                 {3, "3rd by group not found\n"},  {4, "4th by group not found\n"},
                 {21, "21th by group not found\n"}, {22, "22th by group not found\n"}};
    for (const auto &c : cases) {
        set.current_group = c.group;
        err_capture cap;
        EXPECT_EQ(by_program_group_start(&set, 1), 111);
        EXPECT_EQ(cap.text(), c.shown);
    }
    // A dropped marker, a dropped by variable, lost by variables.
    ASSERT_EQ(by_mark_groups(0, &set), 0);
    // The marker is gone and only g, x, s and y remain, but set still holds its name, which the
    // next message needs.
    EXPECT_EQ(s->K, 4u);
    {
        err_capture cap;
        EXPECT_EQ(by_program_group_start(&set, 1), 111);
        EXPECT_EQ(cap.text(), std::string("by marker variable ") + set.marker_name + " not found\n");
    }
    // The saved text is the second argument of by_save_state followed by the names of the by
    // variables: "0g" here and "1g y" after the next save.
    ASSERT_EQ(hidden_text("!BY1"), "0g");
    sorted_by({g, y});
    ASSERT_EQ(parse_by("g y:"), 0);
    ASSERT_EQ(by_save_state(1, 1), 0);
    ASSERT_EQ(hidden_text("!BY1"), "1g y");
    // The saved text still names y after the drop, so the lookup by name fails. The message is
    // about y although the marker is missing too, which shows that the by variables are looked up
    // first.
    dsa_drop_var(s, y);
    dsa_mirror_load(s);
    {
        err_capture cap;
        EXPECT_EQ(by_program_group_start(&set, 1), 111);
        EXPECT_EQ(cap.text(), "variable y not found\n");
    }
    // A first argument of 0 takes the saved state away, so there are no by variables left to look
    // up.
    ASSERT_EQ(by_save_state(0, 0), 0);
    {
        err_capture cap;
        EXPECT_EQ(by_program_group_start(&set, 1), 111);
        EXPECT_EQ(cap.text(), "by variables not found\n");
    }
    // The test holds the group set itself, so it must free the bounds. by_depth is reset by hand
    // because TearDown doesn't do it.
    mem_free(set.bounds);
    interp.by_depth = 0;
}

TEST_F(ByPrefix, OnecallProgramRunsOnceWithTheWholeData)
{
    sorted_by({g, x});
    define("program define once, byable(onecall)\n"
           "  display \"by=\" _by() \" i=\" _byindex() \" n2=\" _byn2() \" vars=`_byvars' rc0=`_byrc0' \" `\"`0'\"'\n"
           "end\n"
           "program define plain\n"
           "  display \"plain\"\n"
           "end\n");
    std::string out;
    // The output ends in "rc0=, rc0 a b": `_byrc0' expands to ", rc0", and the arguments "a b"
    // follow after a space. The index and _byn2() are both 1, since no group is passed in a single
    // call.
    ASSERT_EQ(run("by g x, rc0: once a b", &out), 0) << out;
    EXPECT_EQ(out, "by=1 i=1 n2=1 vars=g x rc0=, rc0 a b\n");
    // The x in parentheses counts for the sort order only, so `_byvars' holds just g.
    ASSERT_EQ(run("bysort g (x): once", &out), 0) << out;
    EXPECT_EQ(out, "by=1 i=1 n2=1 vars=g rc0= \n");
    // plain is defined without byable, so it is refused with 190 like a command that doesn't allow
    // by.
    EXPECT_EQ(run("by g: plain", &out), 190);
    EXPECT_EQ(out, "plain may not be combined with by\n");
}

}  // namespace
