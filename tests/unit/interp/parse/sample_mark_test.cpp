// Sample marking through the dispatcher: mark with if, in and weights,
// markout with missing numbers and strings, marksample from a program's
// locals, markin, the by test, and the same markers on several threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using marks = std::vector<int>;

// A message without its bold markup.
std::string plain(std::string s)
{
    // The bare closing brace comes last. Removed earlier, it would break up {bf} and {sf}, which
    // would then no longer be found.
    for (const char *d : {"{bf}", "{sf}", "{bf:", "}"})
        for (size_t p; (p = s.find(d)) != std::string::npos;) s.erase(p, std::string(d).size());
    return s;
}

// Cleared with an added underscore, so _byindex is stored as __byindex. Here r is the local filled
// by markin with name(r).
const char *const LOCALS[] = {"varlist", "if", "in", "exp", "weight", "touse", "in", "r", "_byindex"};

// Ten observations with known gaps, zeros and groups, from which the expected markers below can be
// worked out by hand.
class SampleMark : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    // The number of variables that belong to the fixture; those after it were made by a command
    // and are removed by drop_new.
    uint32_t K = 0;
    void SetUp() override
    {
        s = test_dataset_start(10);
        ASSERT_NE(s, nullptr);
        // M is the plain missing value and A is .a; sysmissok in the markout test tells the two
        // apart.
        const double M = missing_double(0), A = missing_double(1);
        // x is missing in observations 2 and 7 and zero in 4. In w the zero is in 3 and the
        // noninteger 0.5 in 8, and wn is negative only in 5. g and gi hold the same groups and
        // differ only in their storage type.
        num("x", ST_DOUBLE, {1, M, 3, 0, 5, 6, A, 8, 9, 10});
        num("w", ST_DOUBLE, {1, 1, 0, 2, 1, 1, 1, 0.5, 1, 1});
        num("wn", ST_DOUBLE, {1, 1, 1, 1, -1, 1, 1, 1, 1, 1});
        num("g", ST_LONG, {1, 1, 1, 2, 2, 2, 2, 3, 3, 3});
        num("gi", ST_INT, {1, 1, 1, 2, 2, 2, 2, 3, 3, 3});
        ASSERT_EQ(dsa_add_var(s, 5, "s", "%5s"), 0);
        // The empty text in observation 3 is what strok treats as missing.
        const char *texts[] = {"a", "b", "", "d", "e", "f", "g", "h", "i", "j"};
        for (int i = 0; i < 10; ++i) dsa_put_str(s, static_cast<int>(s->K), static_cast<uint64_t>(i + 1), texts[i]);
        dsa_mirror_load(s);
        K = s->K;
        clear_locals();
    }
    void TearDown() override
    {
        clear_locals();
        // The by test sets this global state; without the reset, later tests would be limited to
        // one by group.
        interp.by_prog_current = by_prog_state{};
        dsa_destroy(s);
    }
    void num(const char *name, storage_type t, std::vector<double> values)
    {
        ASSERT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        // After the call the new variable is the last one, so the count is also its number.
        const int v = static_cast<int>(s->K);
        for (size_t i = 0; i < values.size(); ++i) {
            const uint64_t r = i + 1;
            // Only double, long and int are handled; another type would be written through the int
            // call.
            if (t == ST_DOUBLE) dsa_put_double(s, v, r, values[i]);
            else if (t == ST_LONG) dsa_put_long(s, v, r, static_cast<int32_t>(values[i]));
            else dsa_put_int(s, v, r, static_cast<int16_t>(values[i]));
        }
    }
    void clear_locals()
    {
        for (const char *n : LOCALS) mac_store((std::string("_") + n).c_str(), "");
    }
    static std::string local(const char *name)
    {
        const char *v = mac_value((std::string("_") + name).c_str());
        // Unlike its namesake in the parse engine test this returns an empty text for a local
        // without a value.
        return v ? v : "";
    }
    int run(const std::string &line, std::string *out = nullptr)
    {
        err_capture cap;
        const int rc = cmd_exec_builtin_string(line.c_str());
        // Without an out argument the messages are captured and discarded.
        if (out) *out = cap.text();
        return rc;
    }
    int find(const std::string &name) const
    {
        // Slots count from 0 and variable numbers from 1, which leaves 0 free to mean not found.
        for (uint32_t v = 0; v < s->K; ++v)
            if (name == dsa_slot(s->nam, v)) return static_cast<int>(v + 1);
        return 0;
    }
    marks values(const std::string &name) const
    {
        marks m;
        const int v = find(name);
        // An unknown name gives an empty vector, so a comparison with ten expected marks fails
        // instead of reading a wrong column.
        if (!v) return m;
        // Reads bytes, so it suits only the markers, which are stored as byte.
        for (uint64_t r = 1; r <= dsa_nobs(s); ++r) m.push_back(dsa_get_byte(s, v, r));
        return m;
    }
    // Must follow each command that may have created a variable: a second mark m would otherwise
    // stop with 110. It also runs after failing commands, where there may be nothing to drop.
    void drop_new()
    {
        dsa_drop_vars_after(s, K, 1);
        dsa_mirror_load(s);
    }
};

TEST_F(SampleMark, MarkHonoursIfInAndWeights)
{
    // Missing values compare greater than any number. So for x > 4 in 2/8, observations 2 and 7
    // are marked along with 5, 6 and 8, while 3 and 4 fail the test and 1, 9 and 10 lie outside
    // the range.
    struct {
        const char *line;
        marks expected;
        const char *note;
    } cases[] = {
        {"mark m", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, ""},
        {"mark m if x", {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}, ""},   // a missing condition counts as true
        {"mark m if x > 4 in 2/8", {0, 1, 0, 0, 1, 1, 1, 1, 0, 0}, ""},
        {"mark m in -3/l", {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, ""},
        {"mark m [aw=w]", {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}, ""},
        {"mark m [aw=w], zeroweight", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, ""},
        {"mark m [aw=x]", {1, 0, 1, 0, 1, 1, 0, 1, 1, 1}, ""},       // missing or zero weights
        {"mark m [aw=x], zerow", {1, 0, 1, 1, 1, 1, 0, 1, 1, 1}, ""},
        {"mark m [iw=wn]", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, ""},      // negative importance weights
        {"mark m [w=w]", {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}, "(analytic weights assumed)\n"},
        {"mark m [fw=g] if w == 1", {1, 1, 0, 0, 1, 1, 1, 0, 1, 1}, ""},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(run(c.line, &out), 0) << c.line << ": " << out;
        EXPECT_EQ(values("m"), c.expected) << c.line;
        EXPECT_EQ(out, c.note) << c.line;
        EXPECT_EQ(s->typ[find("m") - 1], ST_BYTE) << c.line;
        // Every observation is written by the loop; the template record
        // holds the missing value as for any new variable.
        EXPECT_EQ(dsa_get_byte(s, find("m"), 0), 101) << c.line;
        // The marker outlives the command.
        EXPECT_EQ(interp.committed_vars, static_cast<int32_t>(s->K)) << c.line;
        drop_new();
    }
    struct {
        const char *line;
        int rc;
        const char *msg;
    } bad[] = {
        {"mark m [fw=w]", 401, "may not use noninteger frequency weights\n"},
        {"mark m [aw=wn]", 402, "negative weights encountered\n"},
        {"mark m [pw=wn] in 1/4", 0, ""},   // the negative weight lies outside the range
        {"mark x", 110, "variable x already defined\n"},
        {"mark m x", 101, "varlist not allowed\n"},
        {"mark m, bogus", 198, "option bogus not allowed\n"},
    };
    for (const auto &c : bad) {
        std::string out;
        EXPECT_EQ(run(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(plain(out), c.msg) << c.line << " printed " << out;
        drop_new();
    }
}

TEST_F(SampleMark, MarkoutClearsMissing)
{
    struct {
        const char *line;
        marks expected;
    } cases[] = {
        {"markout m x", {1, 0, 1, 1, 1, 1, 0, 1, 1, 1}},
        {"markout m x, sysmissok", {1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},   // "." stays, ".a" goes
        {"markout m s", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},              // a string marks out everything
        {"markout m s, strok", {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},       // unless only empty strings count
        {"markout m x s w, strok", {1, 0, 0, 1, 1, 1, 0, 1, 1, 1}},
        {"markout m", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto &c : cases) {
        // markout changes the marker in place, so each case starts from a new one that is 1
        // throughout.
        ASSERT_EQ(run("mark m"), 0);
        std::string out;
        EXPECT_EQ(run(c.line, &out), 0) << c.line << ": " << out;
        EXPECT_EQ(values("m"), c.expected) << c.line;
        drop_new();
    }
    // Observations already out stay out.
    ASSERT_EQ(run("mark m in 1/5"), 0);
    EXPECT_EQ(run("markout m x"), 0);
    // mark leaves 1 to 5, and markout then removes 2, where x is missing. Observation 7, also
    // missing, was already out.
    EXPECT_EQ(values("m"), (marks{1, 0, 1, 1, 1, 0, 0, 0, 0, 0}));
    // The marker m of the previous step still exists, so the lines that name it fail for their own
    // reason. x is refused as a marker because it is a double.
    struct {
        const char *line;
        int rc;
        const char *msg;
    } bad[] = {
        {"markout x w", 198, "x not byte\n"},
        {"markout", 100, "varlist required\n"},
        {"markout m L.x", 111, "time variable not set\n"},
        {"markout m x if w", 101, "if not allowed\n"},
    };
    for (const auto &c : bad) {
        std::string out;
        EXPECT_EQ(run(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(out, c.msg) << c.line;
    }
}

TEST_F(SampleMark, MarksampleUsesTheCallersLocals)
{
    struct {
        // What syntax would have left in the program's locals; opts is appended to the command
        // line instead.
        const char *varlist, *ifc, *in, *weight, *exp, *opts;
        // For x with w > 0, in 1/9 and weight w, observations 2 and 7 fall out for missing x, 3
        // for its zero weight and 10 for the range. novarlist brings back 2 and 7 only.
        marks expected;
    } cases[] = {
        {"", "", "", "", "", "", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"x", "", "", "", "", "", {1, 0, 1, 1, 1, 1, 0, 1, 1, 1}},
        {"x", "if w > 0", "in 1/9", "aweight", "= w", "", {1, 0, 0, 1, 1, 1, 0, 1, 1, 0}},
        {"x", "w > 0", "1/9", "aweight", "w", "", {1, 0, 0, 1, 1, 1, 0, 1, 1, 0}},   // without the words
        {"x", "if w > 0", "in 1/9", "aweight", "= w", ", novarlist", {1, 1, 0, 1, 1, 1, 1, 1, 1, 0}},
        {"x", "", "", "aweight", "= w", ", zeroweight", {1, 0, 1, 1, 1, 1, 0, 1, 1, 1}},
        {" s", "", "", "", "", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {" s", "", "", "", "", ", strok", {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto &c : cases) {
        clear_locals();
        mac_store("_varlist", c.varlist);
        mac_store("_if", c.ifc);
        mac_store("_in", c.in);
        mac_store("_weight", c.weight);
        mac_store("_exp", c.exp);
        std::string out;
        const std::string line = std::string("marksample touse") + c.opts;
        EXPECT_EQ(run(line, &out), 0) << line << ": " << out;
        // The local holds the name of a temporary variable, not the marks, so the values are
        // looked up through it. The name has eight characters and begins with two underscores.
        const std::string name = local("touse");
        EXPECT_EQ(name.size(), 8u) << name;
        EXPECT_EQ(name.substr(0, 2), "__") << name;
        EXPECT_EQ(values(name), c.expected) << line << " if " << c.ifc << " weight " << c.weight;
        drop_new();
    }
    // A name may begin with any letter.
    clear_locals();
    EXPECT_EQ(run("marksample \xC3\xA9t"), 0);
    EXPECT_EQ(values(local("\xC3\xA9t")), (marks{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    drop_new();
    struct {
        const char *line;
        int rc;
        const char *msg;
    } bad[] = {
        {"marksample", 198, "nothing found where name expected\n"},
        {"marksample 1x", 198, "1x invalid name\n"},
        {"marksample a.b", 198, "a.b invalid name\n"},
        {"marksample abcdefghijabcdefghijabcdefghijabc", 198, "abcdefghijabcdefghijabcdefghijabc invalid name\n"},
        {"marksample t, bogus", 198, "option bogus not allowed\n"},
        {"marksample \xE2\x82\xACx", 198, "\xE2\x82\xACx invalid name\n"},   // a currency sign is no letter
    };
    for (const auto &c : bad) {
        std::string out;
        EXPECT_EQ(run(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(plain(out), c.msg) << c.line;
    }
}

TEST_F(SampleMark, MarkinGivesTheCoveringRange)
{
    struct {
        const char *line;
        const char *local;
        const char *text;
    } cases[] = {
        {"markin", "in", "in 1/10"},
        {"markin if x > 4", "in", "in 2/10"},
        {"markin if x > 4 & x < ., name(r)", "r", "in 5/10"},
        {"markin in 3/6 if x == 0", "in", "in 4/4"},
        {"markin if x == 99", "in", "in 1/1"},
        {"markin if x < 6", "in", "in 1/5"},
    };
    for (const auto &c : cases) {
        // Without this a command that failed to set the local could pass on the text of the case
        // before.
        clear_locals();
        std::string out;
        EXPECT_EQ(run(c.line, &out), 0) << c.line << ": " << out;
        EXPECT_EQ(local(c.local), c.text) << c.line;
        // The temporary variable is gone with the command.
        EXPECT_EQ(interp.committed_vars, static_cast<int32_t>(K)) << c.line;
        drop_new();
    }
    std::string out;
    EXPECT_EQ(run("markin, name(a.b)", &out), 198);
    EXPECT_NE(out.find("a.b invalid name"), std::string::npos) << out;
    EXPECT_EQ(run("markin x", &out), 101);
    EXPECT_EQ(run("markin [fw=w]", &out), 101);
}

TEST_F(SampleMark, ByGroupsRestrictTheSample)
{
    interp.by_prog_current.mode = 2;
    // Group 2 covers observations 4 to 7 of g, which is what the marker and the range below show.
    interp.by_prog_current.group_no = 2;
    std::string out;
    // In by mode the command needs the local that names the index variable, and it stops with 111
    // when that is not set.
    EXPECT_EQ(run("mark m", &out), 111);
    EXPECT_EQ(out, "local macro `_byindex' not found\n");
    drop_new();
    mac_store("__byindex", "g");
    EXPECT_EQ(run("mark m", &out), 0) << out;
    EXPECT_EQ(values("m"), (marks{0, 0, 0, 1, 1, 1, 1, 0, 0, 0}));
    drop_new();
    EXPECT_EQ(run("mark m, noby", &out), 0) << out;
    EXPECT_EQ(values("m"), (marks{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    drop_new();
    EXPECT_EQ(run("markin if x > 4", &out), 0) << out;
    // Within the group x > 4 holds in 5 and 6 and, being missing, in 7; observation 4 has zero.
    EXPECT_EQ(local("in"), "in 5/7");
    drop_new();
    // gi has the same values as g, so the refusal is due to its int type alone.
    mac_store("__byindex", "gi");
    EXPECT_EQ(run("mark m", &out), 197);
    EXPECT_EQ(out, "variable gi is not long or double\n");
    drop_new();
    mac_store("__byindex", "nosuch");
    EXPECT_EQ(run("mark m", &out), 111);
    EXPECT_EQ(out, "variable nosuch not found\n");
    drop_new();
}

// A pending Break ends the loops, and mark leaves no marker behind.
TEST_F(SampleMark, BreakStopsTheLoops)
{
    // Gives markout a marker to work on; it is also the one variable that the last check expects
    // beyond the fixture's.
    ASSERT_EQ(run("mark m"), 0);
    for (const char *line : {"mark m2", "markout m x", "markin"}) {
        interp.break_flag = 1;
        const int rc = run(line);
        // Cleared at once so that the next command, and the later tests, do not start with a Break
        // pending.
        interp.break_flag = 0;
        EXPECT_EQ(rc, 1) << line;
    }
    // K + 1 counts only m: the interrupted m2 was not kept, and neither was a temporary variable
    // of markin.
    EXPECT_EQ(interp.committed_vars, static_cast<int32_t>(K + 1));
}

// The chunked loops give the markers and ranges of the serial loops.
TEST_F(SampleMark, ThreadCountDoesNotChangeResults)
{
    // Dropping everything after variable 0 empties the dataset of variables, so x and w can be
    // made anew with 3000 values.
    dsa_drop_vars_after(s, 0, 1);
    ASSERT_EQ(dsa_add_obs(s, 3000 - static_cast<int64_t>(dsa_nobs(s)), 1), 0);
    std::vector<double> x(3000), w(3000);
    for (int i = 0; i < 3000; ++i) {
        // A fixed formula rather than random numbers, so that each run sees the same data. x is
        // missing when i is a multiple of 13 and otherwise lies between 0 and 16; w runs from 0 to
        // 4 and is zero for every fifth observation.
        x[static_cast<size_t>(i)] = (i * 7919) % 13 == 0 ? missing_double(0) : (i * 31) % 17;
        w[static_cast<size_t>(i)] = (i * 13) % 5;
    }
    num("x", ST_DOUBLE, x);
    num("w", ST_DOUBLE, w);
    dsa_mirror_load(s);
    // Now 2, so that drop_new keeps the new x and w and removes only the marker.
    K = s->K;
    const int32_t saved_proc = par.processors;
    const int32_t saved_par = par_processors();
    const int64_t saved_min = par_thresholds.MIN_MARK;
    // Lowered far below the 2986 observations of 5/2990, so that the size of the data does not
    // keep the loops serial.
    par_thresholds.MIN_MARK = 10;
    std::vector<marks> results;
    std::vector<std::string> ranges;
    // One thread comes first, which makes results[0] the serial answer that the others are
    // compared with.
    for (int threads : {1, 2, 3, 4}) {
        par.processors = threads;
        par_set_processors(threads);
        std::string out;
        ASSERT_EQ(run("mark m if x > 3 [aw=w] in 5/2990", &out), 0) << out;
        ASSERT_EQ(run("markout m x", &out), 0) << out;
        results.push_back(values("m"));
        ASSERT_EQ(run("markin if x > 15 in 100/2900", &out), 0) << out;
        ranges.push_back(local("in"));
        drop_new();
    }
    // These settings are global to the process, so the saved values go back before the
    // comparisons.
    par.processors = saved_proc;
    par_set_processors(saved_par);
    par_thresholds.MIN_MARK = saved_min;
    for (size_t i = 1; i < results.size(); ++i) {
        // The thread counts are 1 to 4 in order, so i + 1 names the right one in the message.
        EXPECT_EQ(results[i], results[0]) << "threads " << i + 1;
        EXPECT_EQ(ranges[i], ranges[0]) << "threads " << i + 1;
    }
}

}  // namespace
