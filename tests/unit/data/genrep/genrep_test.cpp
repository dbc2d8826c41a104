// generate and replace below the command line: the promotion rule, the
// in-place type change, strL sharing, and the thread bodies run with more
// threads than their per-thread slots hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/genrep/generate_cmd.h"
#include "kernel/data/genrep/genrep_parallel.h"
#include "kernel/data/genrep/replace_cmd.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

TEST(TypePromote, SmallestTypeThatHoldsTheValue)
{
    const double M = missing_double(0), A = missing_double(1);
    struct {
        storage_type from;
        double x;
        storage_type want;
    } cases[] = {
        {ST_BYTE, 100, ST_BYTE},          {ST_BYTE, 101, ST_INT},
        {ST_BYTE, -127, ST_BYTE},         {ST_BYTE, -128, ST_INT},
        {ST_BYTE, 32741, ST_LONG},        {ST_BYTE, 2.5, ST_FLOAT},
        {ST_INT, 32740, ST_INT},          {ST_INT, -32768, ST_LONG},
        {ST_INT, 0.5, ST_FLOAT},          {ST_LONG, 2147483620.0, ST_LONG},
        {ST_LONG, 2147483621.0, ST_DOUBLE}, {ST_LONG, -2147483648.0, ST_DOUBLE},
        {ST_LONG, 1.5, ST_DOUBLE},        {ST_LONG, 3e9, ST_DOUBLE},
        {ST_BYTE, 3e9, ST_DOUBLE},        {ST_FLOAT, 1e30, ST_FLOAT},
        {ST_FLOAT, 0.1, ST_FLOAT},        {ST_DOUBLE, 1e300, ST_DOUBLE},
        {ST_BYTE, M, ST_BYTE},            {ST_BYTE, A, ST_BYTE},
        {ST_OLD_BYTE, 1000, ST_OLD_BYTE}, {ST_INT, -1, ST_INT},
    };
    // The rows sit on the edges of the ranges: 100 stays a byte and 101 becomes an int, 32741
    // becomes a long, and 2147483621 becomes a double. A fraction turns byte and int into float
    // but long into double, since a float can't hold every long exactly. A missing value fits the
    // type it meets.
    for (const auto &c : cases)
        EXPECT_EQ(type_promote_for_value(c.from, c.x), c.want) << c.from << " " << c.x;
}

TEST(TypeNames, EveryCodeHasItsText)
{
    struct {
        storage_type t;
        const char *name;
    } cases[] = {
        {ST_DOUBLE, "double"}, {ST_OLD_DOUBLE, "double"}, {ST_FLOAT, "float"}, {ST_OLD_FLOAT, "float"},
        {ST_LONG, "long"},     {ST_OLD_LONG, "long"},     {ST_INT, "int"},     {ST_OLD_INT, "int"},
        {ST_BYTE, "byte"},     {ST_OLD_BYTE, "byte"},     {ST_STRL, "strL"},   {ST_FILEPOS, "strL"},
        {18, "str18"},         {1, "str1"},               {2045, "str2045"},
    };
    // A positive code below the named types is a string width, so 18 gives str18. The old codes
    // share the name of their current type.
    for (const auto &c : cases) EXPECT_STREQ(storage_type_name(c.t), c.name) << c.t;
}

// Runs command lines against a dataset of 2,000 observations and reads the cells back by variable
// name. The commands and the direct kernel calls work on the same store, so interp.committed_vars
// must follow K whenever a variable is added or dropped.
class GenRep : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    static constexpr int N = 2000;
    void SetUp() override
    {
        s = test_dataset_start(N);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
    }
    void TearDown() override { dsa_destroy(s); }
    int run(const std::string &line, std::string *out = nullptr)
    {
        err_capture cap;
        const int rc = cmd_exec_builtin_string(line.c_str());
        if (out) *out = cap.text();
        // The line may have added or dropped variables, so the committed count is brought up to
        // date after each run, also after one that failed.
        interp.committed_vars = static_cast<int32_t>(s->K);
        return rc;
    }
    // Returns the 1-based variable number, or 0 if there is no such name. The number is only good
    // until a variable is dropped, so tests look it up again after such a line.
    int find(const std::string &name) const
    {
        for (uint32_t v = 0; v < s->K; ++v)
            if (name == dsa_slot(s->nam, v)) return static_cast<int>(v + 1);
        return 0;
    }
    double cell(const std::string &name, int64_t obs) const { return expr_cell_number(find(name), obs); }
    // A new double variable filled with "." (for the bodies to fill).
    int fresh(const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, ST_DOUBLE, name, "%10.0g"), 0);
        // A variable added directly to the store bypasses run, so the mirror and the committed
        // count are brought up to date here before a thread body uses it.
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
        return static_cast<int>(s->K);
    }
};

TEST_F(GenRep, PromoteVarForValueKeepsAFittingVariable)
{
    // Gives -49 to 50 in the first 100 observations and missing in the rest, all within the range
    // of a byte.
    ASSERT_EQ(run("generate byte b = _n - 50 in 1/100"), 0);
    const int b = find("b");
    const uint32_t K = s->K;
    storage_type out = 0;
    // 100 is the largest value a byte holds, so the type and the number of variables must stay as
    // they are.
    EXPECT_EQ(promote_var_for_value(100, b, &out), 0);
    EXPECT_EQ(out, ST_BYTE);
    EXPECT_EQ(s->typ[b - 1], ST_BYTE);
    EXPECT_EQ(s->K, K);
    // 250 doesn't fit a byte, so the variable becomes an int. It must keep its number, its values
    // and its missing cells.
    EXPECT_EQ(promote_var_for_value(250, b, &out), 0);
    EXPECT_EQ(out, ST_INT);
    EXPECT_EQ(s->typ[b - 1], ST_INT);
    EXPECT_EQ(find("b"), b);
    EXPECT_EQ(cell("b", 1), -49);
    EXPECT_EQ(cell("b", 100), 50);
    EXPECT_TRUE(double_is_missing(cell("b", 101)));
}

TEST_F(GenRep, RecastKeepsNamePlaceLabelsAndSortPosition)
{
    ASSERT_EQ(run("generate byte a = 1"), 0);
    // b stands between a and c, so a recast that moved it to either end would change its number. A
    // byte holds no more than 100, so observations 101 and up are already missing, and widening to
    // long later can't bring them back.
    ASSERT_EQ(run("generate byte b = _n"), 0);
    ASSERT_EQ(run("generate c = 3"), 0);
    const int b = find("b");
    var_label_set(b, "the b label", nullptr);
    std::strcpy(dsa_slot(s->lbl, static_cast<uint32_t>(b - 1)), "blab");
    std::strcpy(dsa_slot(s->fmt, static_cast<uint32_t>(b - 1)), "%5.1f");
    // b is put first in the sort list with c behind it, so the check sees both that the entry of b
    // survives and that the one after it isn't lost. The 0 ends the list.
    s->srt[0] = b;
    s->srt[1] = find("c");
    s->srt[2] = 0;
    ASSERT_EQ(var_recast(b, ST_LONG, N), 0);
    EXPECT_EQ(find("b"), b);
    EXPECT_EQ(s->typ[b - 1], ST_LONG);
    char label[VARLAB_BUF_SIZE];
    EXPECT_STREQ(var_label_get(b, label), "the b label");
    EXPECT_STREQ(dsa_slot(s->lbl, static_cast<uint32_t>(b - 1)), "blab");
    EXPECT_STREQ(dsa_slot(s->fmt, static_cast<uint32_t>(b - 1)), "%5.1f");
    EXPECT_EQ(s->srt[0], b);
    EXPECT_EQ(s->srt[1], find("c"));
    EXPECT_EQ(cell("b", 1), 1);
    EXPECT_TRUE(double_is_missing(cell("b", 101)));   // beyond byte's range when generated
    EXPECT_EQ(cell("b", 100), 100);
    // Type 5 is a str5. A number can't be recast into a string, and the refusal is code 109.
    EXPECT_EQ(var_recast(b, 5, N), 109);
}

TEST_F(GenRep, EqualStrLValuesAreSharedUnlessNocoalesce)
{
    ASSERT_EQ(run("generate strL t = \"one long repeated text\" in 1/1000"), 0);
    ASSERT_EQ(run("generate strL u = \"one long repeated text\" in 1/1000, nocoalesce"), 0);
    const int t = find("t"), u = find("u");
    Dsablob *first_t = dsa_get_strl_cell(s, t, 1);
    Dsablob *first_u = dsa_get_strl_cell(s, u, 1);
    ASSERT_NE(first_t, nullptr);
    ASSERT_NE(first_u, nullptr);
    // Each row is compared with row 1 by the address of its record, not by its text. Sharing gives
    // one record with a link count of 1,000; nocoalesce gives rows whose record is not the first
    // one.
    for (uint64_t r = 2; r <= 1000; ++r) {
        EXPECT_EQ(dsa_get_strl_cell(s, t, r)->rec, first_t->rec) << r;
        EXPECT_NE(dsa_get_strl_cell(s, u, r)->rec, first_u->rec) << r;
    }
    EXPECT_EQ(first_t->rec->linkcnt, 1000u);
}

// A new str# variable is not filled before generate writes it: each cell is
// written whole, so no byte of the variables that held the memory before
// shows behind a text, also where the if-condition is false.
TEST_F(GenRep, NewStringCellsAreWrittenWhole)
{
    auto check = [&](const char *name, auto text_of) {
        const int v = find(name);
        ASSERT_GT(v, 0);
        // For these variables the type code is the width of the cell in bytes.
        const int w = dsa_sys.cur->typ[v - 1];
        for (int64_t i = 1; i <= N; ++i) {
            const std::string want = text_of(i);
            const char *cell = dsa_cell(v, static_cast<uint64_t>(i));
            // A text that fills its cell has no closing zero byte, so strnlen must stop at the
            // width.
            ASSERT_EQ(std::string(cell, strnlen(cell, w)), want) << name << " " << i;
            // From the end of the text to the end of the cell each byte must be zero; a leftover
            // 'x' from the dropped variable would show up here.
            for (int k = static_cast<int>(want.size()); k < w; ++k) ASSERT_EQ(cell[k], 0) << name << " " << i << " " << k;
        }
    };
    const char *const cases[] = {
        "generate str20 z = substr(\"abcdefghijklmnop\", 1, mod(_n, 17))",
        "generate str20 z = \"ab\" if mod(_n, 3) == 0",
        "generate str20 z = substr(\"abcdefghijklmnop\", 1, mod(_n, 17)) in 5/1990",
        "generate str40 z = substr(\"abcdefghijklmnopqrstuvwxyz\", 1, mod(_n, 27))",
    };
    ASSERT_EQ(run("generate byte keep = 1"), 0);   // the observations stay when junk goes
    for (int c = 0; c < 4; ++c) {
        for (int procs : {1, 8}) {
            par_set_processors(procs);
            // Fills 40 bytes per observation with 'x' and frees them again, so that the next
            // variable may land on memory that isn't zero.
            ASSERT_EQ(run("generate str40 junk = \"x\" * 40"), 0);
            ASSERT_EQ(run("drop junk"), 0);
            ASSERT_EQ(run(cases[c]), 0) << cases[c];
            // Works out the text apart from the program. For i = 20 in the first case, 20 % 17 is
            // 3 and the text is "abc"; for i = 17 it is empty. The second case depends on the
            // condition, and the third is empty outside 5 to 1990.
            check("z", [&](int64_t i) -> std::string {
                if (c == 1) return i % 3 == 0 ? "ab" : "";
                if (c == 2 && (i < 5 || i > 1990)) return "";
                if (c == 3) return std::string("abcdefghijklmnopqrstuvwxyz").substr(0, static_cast<size_t>(i % 27));
                return std::string("abcdefghijklmnop").substr(0, static_cast<size_t>(i % 17));
            });
            ASSERT_EQ(run("drop z"), 0);
        }
    }
    par_set_processors(1);
}

// Thread bodies asked for 65 threads: the region runs at most 64, and the
// slices still cover every observation.
class GenRepThreads : public GenRep {
protected:
    void SetUp() override
    {
        GenRep::SetUp();
        // x runs from -997 to 5000 and is never missing, and g numbers groups of seven from 0; the
        // last group, 285, has only observations 1996 to 2000.
        ASSERT_EQ(run("generate double x = _n * 3 - 1000"), 0);
        ASSERT_EQ(run("generate long g = int((_n - 1) / 7)"), 0);
    }
    // Leaves the compiled records of the line in the global syntax context.
    compiled_expr *exp_of(const std::string &line)
    {
        EXPECT_EQ(run(line), 0) << line;
        // The record belongs to the global syntax context, and another command line may replace
        // it. Use it before the next run, or copy it as the by test does.
        return syntax_global.exp_expr;
    }
};

TEST_F(GenRepThreads, FitThreadsWidensTheChunk)
{
    int32_t t = 65;
    // (2000 + 64) / 65 is 31. 65 slices of 31 reach 2,015, but 64 of them reach only 1,984, so
    // cutting the threads to 64 must also widen the chunk or the last 16 observations would be
    // left out.
    int64_t chunk = (N + 64) / 65;
    genrep_fit_threads(N, &t, &chunk);
    EXPECT_EQ(t, GENREP_MAX_THREADS);
    EXPECT_GE(chunk * t, N);
    // Zero threads and a zero chunk must still give a usable split: one thread that takes all 10
    // observations.
    t = 0;
    chunk = 0;
    genrep_fit_threads(10, &t, &chunk);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(chunk, 10);
}

TEST_F(GenRepThreads, StoreAndIfPassesCoverEveryObservation)
{
    // The command itself fills want, which then serves as the reference for the direct call that
    // reuses the same compiled expression on z.
    compiled_expr *e = exp_of("generate double want = x * 2 + (x > 500) / 3");
    const int z = fresh("z");
    genrep_slots slots{};
    const int64_t chunk = (N + 64) / 65;
    const int64_t missing = gen_store_pass(e, &syntax_global, nullptr, 1, N, chunk, 65, z, 1, &slots);
    EXPECT_EQ(missing, 0);
    for (int64_t i = 1; i <= N; ++i) ASSERT_EQ(cell("z", i), cell("want", i)) << i;

    ASSERT_EQ(run("generate double w = x if g != 3"), 0);
    compiled_expr *ife = syntax_global.if_expr;
    const int m = fresh("m");
    // The 9 is neither 0 nor 1, so an observation that no slice visited would be seen in the mask.
    std::vector<uint8_t> mask(N, 9);
    genrep_slots s2{};
    const int64_t selected = gen_if_pass(ife, &syntax_global, chunk, 65, mask.data(), 1, N, m, 1, &s2);
    // The condition leaves out the group g = 3, which is observations 22 to 28, so seven fewer
    // than N are selected.
    EXPECT_EQ(selected, N - 7);
    for (int64_t i = 1; i <= N; ++i) {
        const bool in = (i - 1) / 7 != 3;
        ASSERT_EQ(mask[static_cast<size_t>(i - 1)], in ? 1 : 0) << i;
        if (!in) {
            EXPECT_TRUE(double_is_missing(cell("m", i)));
        }
    }
    // No slot may hold an error kind after the pass.
    for (int t = 0; t < GENREP_MAX_THREADS; ++t) EXPECT_EQ(s2.if_kind[t], 0);
}

// The string store over 65 threads: the cells of one thread's store,
// written whole over cells that held other bytes, and the same count of
// empty and unselected values.
TEST_F(GenRepThreads, StringStoreCoversEveryObservation)
{
    ASSERT_EQ(run("generate str12 a = string(x, \"%12.0f\")"), 0);
    // Three texts of one byte (x = 2, 5, 8) have no second byte; g == 3 for
    // seven observations; no text has a ninth byte.
    struct row { const char *line; int64_t empty; } rows[] = {
        {"generate str6 want = substr(a, 2, 4)", 3},
        {"generate str6 want = substr(a, 2, 4) if g != 3", 10},
        {"generate str6 want = substr(a, 9, 4)", N},
    };
    for (const row &r : rows) {
        compiled_expr *e = exp_of(r.line);
        // A line without an if leaves no condition to use, so a null pointer is passed and each
        // observation is selected.
        compiled_expr *ife = syntax_global.has_if ? syntax_global.if_expr : nullptr;
        ASSERT_EQ(dsa_add_var(s, 6, "z", "%6s"), 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
        const int z = find("z"), want = find("want");
        // Fills each cell with 'q' so that a byte the pass doesn't write, or a tail it doesn't
        // clear, can't be taken for a zero.
        for (int64_t i = 1; i <= N; ++i) std::memset(dsa_cell(z, static_cast<uint64_t>(i)), 'q', 6);
        genrep_slots slots{};
        const int64_t missing = gen_str_pass(ife, e, 1, N, (N + 64) / 65, 65, z, &slots);
        int64_t empty = 0;
        for (int64_t i = 1; i <= N; ++i) {
            const char *got = dsa_cell(z, static_cast<uint64_t>(i));
            const char *exp = dsa_cell(want, static_cast<uint64_t>(i));
            ASSERT_EQ(std::string(got, strnlen(got, 6)), std::string(exp, strnlen(exp, 6))) << r.line << " " << i;
            const size_t n = strnlen(got, 6);
            for (size_t k = n; k < 6; ++k) ASSERT_EQ(got[k], 0) << r.line << " " << i;
            if (n == 0) ++empty;
        }
        // The return value counts empty results and unselected observations alike, since both end
        // up as an empty cell. It is checked against the cells and against the count worked out by
        // hand.
        EXPECT_EQ(missing, empty) << r.line;
        EXPECT_EQ(missing, r.empty) << r.line;
        for (int t = 0; t < GENREP_MAX_THREADS; ++t) EXPECT_EQ(slots.exp_kind[t] | slots.if_kind[t], 0);
        ASSERT_EQ(run("drop z want"), 0);
    }
}

TEST_F(GenRepThreads, ReplaceBodiesCountEveryChange)
{
    ASSERT_EQ(run("generate double r = x"), 0);
    const int v = find("r");
    // dummy is generated only to have x + 1 compiled; the body then stores the result into r.
    compiled_expr *e = exp_of("generate double dummy = x + 1");
    genrep_slots slots{};
    uint64_t changes = 0, to_missing = 0;
    replace_double_body(nullptr, e, &syntax_global, 1, N, (N + 64) / 65, 65, v, 1, &changes, &to_missing,
                        &slots);
    EXPECT_EQ(changes, static_cast<uint64_t>(N));
    EXPECT_EQ(to_missing, 0u);
    for (int64_t i = 1; i <= N; ++i) ASSERT_EQ(cell("r", i), cell("x", i) + 1) << i;
    changes = 0;
    // The expression reads x and not r, so a second pass gives the values that r already holds.
    // Storing an equal value must not count as a change.
    replace_double_body(nullptr, e, &syntax_global, 1, N, (N + 64) / 65, 65, v, 1, &changes, &to_missing,
                        &slots);
    EXPECT_EQ(changes, 0u);
}

bool same_g(int64_t a, int64_t b, const int32_t *vars, int n)
{
    // Makes the last group end at the last observation: the one after it belongs to no group, and
    // its cell must not be read.
    if (b > static_cast<int64_t>(dsa_nobs(dsa_sys.cur))) return false;
    // One differing variable is enough to split two observations.
    for (int k = 0; k < n; ++k)
        if (expr_cell_number(vars[k], a) != expr_cell_number(vars[k], b)) return false;
    return true;
}

TEST_F(GenRepThreads, ByBodiesRunEveryGroupOnce)
{
    ASSERT_EQ(run("generate double want = sum(x)"), 0);   // a running sum over all observations
    compiled_expr *e = exp_of("generate double dummy = sum(x)");
    gen_job job{};
    // Copies the record into the job because the exp_of call further down runs another line, which
    // would replace the one in the syntax context.
    std::memcpy(&job.exp_e, e, sizeof(compiled_expr));
    job.count_missing = 1;
    job.var = fresh("bysum");
    const int32_t gvar = find("g");
    by_group_split split{same_g, &gvar, 1};
    genrep_slots slots{};
    // A chunk of 31 is not a multiple of 7, so slices cut through groups: the first ends at 31,
    // inside the group 29 to 35. The split lets the threads find group starts, so that each group
    // is summed once and as a whole.
    const uint64_t missing = by_generate_body((N + 64) / 65, 65, &job, &split, &slots);
    EXPECT_EQ(missing, 0u);
    // The running sum restarts in every group of seven observations.
    for (int64_t i = 1; i <= N; ++i) {
        // Integer division gives the start of the group: for i = 10, 9 / 7 is 1 and the start is 1
        // * 7 + 1 = 8, so the sum takes x from 8 to 10.
        const int64_t start = (i - 1) / 7 * 7 + 1;
        double want = 0;
        for (int64_t k = start; k <= i; ++k) want += cell("x", k);
        ASSERT_EQ(cell("bysum", i), want) << i;
    }
    for (int t = 0; t < GENREP_MAX_THREADS; ++t) EXPECT_EQ(slots.rc[t] | slots.exp_kind[t], 0);

    // replace under by: one group-level change per observation.
    compiled_expr *r = exp_of("generate double dummy2 = bysum + 1");
    rep_job rjob{};
    std::memcpy(&rjob.exp_e, r, sizeof(compiled_expr));
    rjob.report = 1;
    rjob.var = rjob.count_var = find("bysum");
    int64_t starts[GENREP_MAX_THREADS] = {};
    // The starts are found in a pass of their own, which must run before the body, as the body
    // takes them as input.
    by_replace_starts((N + 64) / 65, 65, &split, starts);
    uint64_t sums[4] = {};
    genrep_slots s2{};
    by_replace_body((N + 64) / 65, 65, starts, &rjob, &split, sums, &s2);
    // Adding 1 changes each value once, so the first sum is N and the other three stay 0.
    EXPECT_EQ(sums[0], static_cast<uint64_t>(N));
    EXPECT_EQ(sums[1] + sums[2] + sums[3], 0u);
    for (int64_t i = 1; i <= N; ++i) ASSERT_EQ(cell("bysum", i), cell("dummy2", i)) << i;
}

}  // namespace

namespace {

// Break pending before a region: every thread skips its slice, nothing is
// written, and the counts tell what was done (nothing).
TEST_F(GenRepThreads, BreakSkipsEverySlice)
{
    compiled_expr *e = exp_of("generate double dummy = x + 1");
    const int z = fresh("z");
    const int32_t saved = interp.break_flag;
    // Set only after exp_of and fresh have done their work, so that the break meets the thread
    // bodies and not the command line that compiles the expression.
    interp.break_flag = 1;
    genrep_slots slots{};
    // (2000 + 7) / 8 is 250, and eight slices of 250 cover the observations exactly.
    const int64_t missing = gen_store_pass(e, &syntax_global, nullptr, 1, N, (N + 7) / 8, 8, z, 1, &slots);
    uint64_t changes = 0, to_missing = 0;
    replace_double_body(nullptr, e, &syntax_global, 1, N, (N + 7) / 8, 8, find("x"), 1, &changes, &to_missing,
                        &slots);
    // The flag is global, so it is put back before the checks and can't reach a later command.
    interp.break_flag = saved;
    // The count is 0 although each cell of z is missing, because it counts only what the pass
    // stored.
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(changes, 0u);
    for (int64_t i = 1; i <= N; ++i) ASSERT_TRUE(double_is_missing(cell("z", i))) << i;
    // x keeps its generated value of -997 in the first observation, where the replace would have
    // stored -996.
    EXPECT_EQ(cell("x", 1), 3 - 1000);
}

}  // namespace
