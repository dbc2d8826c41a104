// The sample marker over a small dataset, parsed through the standard
// syntax, and the hidden e(sample) variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/results/esample_drop.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/console.h"

namespace {

class Marker : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    syntax_ctx sc{};
    std::string line;
    void SetUp() override
    {
        ASSERT_EQ(dsa_system_init(), 0);
        s = dsa_create(1, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_start(s), 0);
        ASSERT_EQ(syntax_ctx_init(&sc), 0);
        touse = touse_state{};
        par_set_processors(1);
    }
    void TearDown() override
    {
        par_set_processors(1);
        syntax_ctx_free(&sc);
        dsa_destroy(s);
    }
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        return (int)s->K;
    }
    void obs(int64_t n) { ASSERT_EQ(dsa_add_obs(s, n, 1), 0); }
    void set(int v, int64_t i, double x) { dsa_put_double(s, v, (uint64_t)i, x); }
    // Parses a command line with weights allowed.
    int parse(const char *text)
    {
        syntax_ctx_reset(&sc);
        sc.weight_setting = SYNTAX_ALLOWED;
        sc.weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
        line = text;
        parse_ctx pc{};
        parse_ctx_point(&pc, line.data());
        return syntax_parse(&pc, &sc);
    }
    std::vector<int> marks()
    {
        std::vector<int> m;
        for (uint64_t i = 1; i <= dsa_nobs(s); i++)
            m.push_back(dsa_get_byte(s, touse.touse_var, i));
        return m;
    }
};

TEST_F(Marker, EmptyDatasetHasNoObservations)
{
    add(ST_DOUBLE, "y");
    ASSERT_EQ(parse("y"), 0);
    EXPECT_EQ(touse_mark(&sc, 0, 2, 0, 0, 0), 2000);
    touse.touse_nocheck = 1;
    EXPECT_EQ(touse_mark(&sc, 0, 2, 0, 0, 0), 0);
}

TEST_F(Marker, VariablesIfAndInDecide)
{
    int y = add(ST_DOUBLE, "y");
    int x = add(ST_DOUBLE, "x");
    obs(8);
    const double ys[8] = {0, 1, 7, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; i++) {
        set(y, i + 1, ys[i]);
        set(x, i + 1, i + 1);
    }
    set(x, 3, missing_double(1));   // .a: out
    struct {
        const char *line;
        int rc;
        std::vector<int> marks;
        int64_t count;
    } cases[] = {
        {"y x", 0, {1, 1, 0, 1, 1, 1, 1, 1}, 7},
        {"y x in 2/5", 0, {0, 1, 0, 1, 1, 0, 0, 0}, 3},
        {"y x if x > 5", 0, {0, 0, 0, 0, 0, 1, 1, 1}, 3},
        {"y x if x > 7", 2001, {0, 0, 0, 0, 0, 0, 0, 1}, 1},
        {"y x if x > 70", 2000, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(parse(c.line), 0);
        EXPECT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), c.rc);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(sc.obs_count, c.count);
    }
    // Mode 3: 1 where y is 0, 2 where it is non-zero, 0 outside.
    ASSERT_EQ(parse("y x"), 0);
    ASSERT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), 0);
    const double expect[8] = {1, 2, 0, 1, 2, 2, 1, 2};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(dsa_get_double(s, touse.touse_outcome_var, i + 1), expect[i]);
    // Mode 3 without variables (an accumulation of the constant alone):
    // every observation of the sample has code 1.
    ASSERT_EQ(parse("y in 2/4"), 0);
    sc.var_count = 0;
    ASSERT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), 0);
    EXPECT_EQ(sc.obs_count, 3);
    for (int i = 2; i <= 4; i++) EXPECT_EQ(dsa_get_double(s, touse.touse_outcome_var, i), 1.0);
}

TEST_F(Marker, Weights)
{
    int y = add(ST_DOUBLE, "y");
    int w = add(ST_DOUBLE, "w");
    obs(4);
    struct {
        const char *line;
        double w[4];
        double yv[4];
        int rc;
        std::vector<int> marks;
        double weights[4];
    } cases[] = {
        {"y [aw=w]", {1, 0, -1, 2}, {1, 1, 1, 1}, 0, {1, 0, 0, 1}, {1, 0, 0, 2}},
        {"y [iw=w]", {1, 0, -1, 2}, {1, 1, 1, 1}, 0, {1, 0, 1, 1}, {1, 0, -1, 2}},
        {"y [iw=w] in 3", {1, 0, -1, 2}, {1, 1, 1, 1}, 2001, {0, 0, 1, 0}, {0, 0, -1, 0}},
        {"y [iw=w] in 4", {1, 0, -1, 2}, {1, 1, 1, 1}, 0, {0, 0, 0, 1}, {0, 0, 0, 2}},
        // a non-integer frequency weight fails even where y is missing; the
        // marker stops there, leaving that observation and later ones unwritten
        {"y [fw=w]", {1, 2.5, 1, 1}, {1, 0x1p1023, 1, 1}, 401, {1, 101, 101, 101}, {1, 0, 0, 0}},
        // ... but not where the if condition excludes the observation
        {"y [fw=w] if w != 2.5", {1, 2.5, 1, 1}, {1, 1, 1, 1}, 0, {1, 0, 1, 1}, {1, 0, 1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        for (int i = 0; i < 4; i++) {
            set(w, i + 1, c.w[i]);
            set(y, i + 1, c.yv[i]);
        }
        ASSERT_EQ(parse(c.line), 0);
        EXPECT_EQ(touse_mark(&sc, 0, 2, 0, 0, 0), c.rc);
        std::vector<int> m = marks();
        EXPECT_EQ(m, c.marks);
        for (int i = 0; i < 4; i++) {
            if (c.rc == 0 && (i + 1 >= sc.first && i + 1 <= sc.last))
                EXPECT_EQ(dsa_get_double(s, touse.touse_weight_var, i + 1), c.weights[i]) << i;
        }
    }
}

TEST_F(Marker, StringVariableMustBeNonEmpty)
{
    int y = add(ST_DOUBLE, "y");
    int str = add(5, "s");
    obs(3);
    for (int i = 1; i <= 3; i++)
        set(y, i, i);
    dsa_put_str(s, str, 1, "a");
    dsa_put_str(s, str, 2, "");
    dsa_put_str(s, str, 3, " ");
    ASSERT_EQ(parse("y"), 0);
    EXPECT_EQ(touse_mark(&sc, 0, 2, 0, str, 0), 0);
    EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1}));
}

TEST_F(Marker, ParallelMarksAndSumsEqualSerial)
{
    int y = add(ST_DOUBLE, "y");
    int w = add(ST_DOUBLE, "w");
    const int64_t n = 20000;
    obs(n);
    for (int64_t i = 1; i <= n; i++) {
        set(y, i, (i % 7 == 0) ? missing_double(0) : (double)(i % 3));
        // Weights of very different sizes make the sum depend on the order.
        set(w, i, (i % 5 == 0) ? 0.0 : ((i % 2) ? 1e-9 * i : 1e9 / (double)i));
    }
    struct outcome {
        int rc;
        std::vector<int> marks;
        std::vector<double> weights;
        int64_t count;
    };
    auto run = [&](int procs) {
        par_set_processors(procs);
        outcome o;
        EXPECT_EQ(parse("y [iw=w] if y != 2"), 0);
        o.rc = touse_mark(&sc, 0, 3, 0, 0, 0);
        o.marks = marks();
        for (int64_t i = 1; i <= n; i++)
            o.weights.push_back(dsa_get_double(s, touse.touse_weight_var, (uint64_t)i));
        o.count = sc.obs_count;
        return o;
    };
    outcome serial = run(1);
    ASSERT_EQ(serial.rc, 0);
    for (int procs : {2, 3, 4}) {
        SCOPED_TRACE(procs);
        outcome a = run(procs), b = run(procs);
        EXPECT_EQ(a.rc, serial.rc);
        EXPECT_EQ(a.marks, serial.marks);
        EXPECT_EQ(a.weights, serial.weights);
        EXPECT_EQ(a.count, serial.count);
        EXPECT_EQ(b.marks, a.marks);
    }
}

// The cells outside the in range are written on several threads when
// there are many: 0 in the marker and "." in the outcome code and the
// weight, for a new marker and for one reused, as on one thread.
TEST_F(Marker, CellsOutsideTheInRangeOnThreads)
{
    const parallel_thresholds saved = par_thresholds;
    par_thresholds.MIN_SETFA = 10;
    int y = add(ST_DOUBLE, "y");
    int w = add(ST_DOUBLE, "w");
    int e = add(ST_BYTE, "e");
    const int64_t n = 20000;
    obs(n);
    for (int64_t i = 1; i <= n; i++) {
        set(y, i, (double)(i % 3));
        set(w, i, 1 + i % 4);
        dsa_put_byte(s, e, (uint64_t)i, 1);
    }
    const double M = missing_double(0);
    struct cells {
        std::vector<int> marks;
        std::vector<double> outcome, weight;
    };
    for (const char *text : {"y in 3001/17000", "y [aw=w] in 1/9000", "y in 12001/20000"})
        for (int reuse : {0, 1}) {
            SCOPED_TRACE(std::string(text) + (reuse ? " reused" : ""));
            auto run = [&](int procs) {
                par_set_processors(procs);
                for (int64_t i = 1; i <= n; i++) dsa_put_byte(s, e, (uint64_t)i, 1);
                touse.touse_var = reuse ? e : 0;
                EXPECT_EQ(parse(text), 0);
                EXPECT_EQ(touse_mark(&sc, reuse, 3, 0, 0, 0), 0);
                cells c;
                c.marks = marks();
                for (int64_t i = 1; i <= n; i++) {
                    c.outcome.push_back(dsa_get_double(s, touse.touse_outcome_var, (uint64_t)i));
                    c.weight.push_back(dsa_get_double(s, touse.touse_weight_var, (uint64_t)i));
                }
                return c;
            };
            const cells serial = run(1);
            for (int64_t i = 1; i <= n; i++) {
                if (i >= sc.first && i <= sc.last) continue;
                ASSERT_EQ(serial.marks[i - 1], 0) << i;
                ASSERT_EQ(serial.outcome[i - 1], M) << i;
                ASSERT_EQ(serial.weight[i - 1], M) << i;
            }
            for (int procs : {2, 3, 8}) {
                SCOPED_TRACE(procs);
                const cells c = run(procs);
                EXPECT_EQ(c.marks, serial.marks);
                EXPECT_EQ(c.outcome, serial.outcome);
                EXPECT_EQ(c.weight, serial.weight);
            }
        }
    par_thresholds = saved;
}

// What the temporaries hold in every observation: the marking rule's
// values in the in range, and elsewhere (outside it, the weight without a
// weight clause, the observations a stopped loop did not reach) what a new
// variable holds, the missing value; so does the template record 0.
TEST_F(Marker, EveryCellOfTheTemporariesIsWritten)
{
    int y = add(ST_DOUBLE, "y");
    int x = add(ST_DOUBLE, "x");
    int w = add(ST_DOUBLE, "w");
    obs(8);
    const double ys[8] = {0, 1, 7, 0, 1, 1, 0, 1};
    const double ws[8] = {1, 2, 0, 3, -1, 2, 1, 1};
    for (int i = 0; i < 8; i++) {
        set(y, i + 1, ys[i]);
        set(x, i + 1, i + 1);
        set(w, i + 1, ws[i]);
    }
    set(x, 3, missing_double(1));
    const double M = missing_double(0);
    struct {
        const char *line;
        int rc;
        std::vector<int> marks;
        std::vector<double> outcome, weight;
    } cases[] = {
        {"y x", 0, {1, 1, 0, 1, 1, 1, 1, 1}, {1, 2, 0, 1, 2, 2, 1, 2}, {M, M, M, M, M, M, M, M}},
        {"y x in 2/5", 0, {0, 1, 0, 1, 1, 0, 0, 0}, {M, 2, 0, 1, 2, M, M, M}, {M, M, M, M, M, M, M, M}},
        {"y x if x > 2", 0, {0, 0, 0, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 2, 2, 1, 2}, {M, M, M, M, M, M, M, M}},
        {"y x [aw=w] if x > 2", 0, {0, 0, 0, 1, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 2, 1, 2}, {0, 0, 0, 3, 0, 2, 1, 1}},
        {"y x [aw=w] if x > 2 in 3/7", 0, {0, 0, 0, 1, 0, 1, 1, 0}, {M, M, 0, 1, 0, 2, 1, M},
         {M, M, 0, 3, 0, 2, 1, M}},
        // The loop stops at the non-integer frequency weight of observation 4.
        {"y x [fw=w] if x != 2", 401, {1, 0, 0, 101, 101, 101, 101, 101}, {1, 0, 0, M, M, M, M, M},
         {1, 0, 0, M, M, M, M, M}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        set(w, 4, c.rc == 401 ? 2.5 : 3.0);
        ASSERT_EQ(parse(c.line), 0);
        EXPECT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), c.rc);
        EXPECT_EQ(marks(), c.marks);
        std::vector<double> o, wt;
        for (uint64_t i = 1; i <= 8; i++) {
            o.push_back(dsa_get_double(s, touse.touse_outcome_var, i));
            wt.push_back(dsa_get_double(s, touse.touse_weight_var, i));
        }
        EXPECT_EQ(o, c.outcome);
        EXPECT_EQ(wt, c.weight);
        EXPECT_EQ(dsa_get_byte(s, touse.touse_var, 0), 101);
        EXPECT_EQ(dsa_get_double(s, touse.touse_outcome_var, 0), M);
        EXPECT_EQ(dsa_get_double(s, touse.touse_weight_var, 0), M);
    }
}

// Variables of the narrow storage types mark as their values read as
// doubles do, extended missing codes included.
TEST_F(Marker, NarrowStorageTypesMarkLikeDoubles)
{
    const storage_type types[] = {ST_BYTE, ST_INT, ST_LONG, ST_FLOAT};
    std::vector<int> narrow, wide;
    for (int t = 0; t < 4; t++) {
        narrow.push_back(add(types[t], ("n" + std::to_string(t)).c_str()));
        wide.push_back(add(ST_DOUBLE, ("d" + std::to_string(t)).c_str()));
    }
    const int64_t n = 40;
    obs(n);
    for (int64_t i = 1; i <= n; i++)
        for (int t = 0; t < 4; t++) {
            // Every seventh value (shifted per variable) missing, some .b.
            const int64_t k = i + 3 * t;
            const double v = k % 7 == 0 ? missing_double(k % 2 ? 2 : 0) : (double)((k % 5) - 2);
            dsa_put_number(s, narrow[t], (uint64_t)i, types[t], v);
            set(wide[t], i, v);
        }
    auto run = [&](const char *line) {
        EXPECT_EQ(parse(line), 0);
        EXPECT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), 0);
        std::vector<double> o;
        for (uint64_t i = 1; i <= (uint64_t)n; i++)
            o.push_back(dsa_get_double(s, touse.touse_outcome_var, i));
        return std::make_pair(marks(), o);
    };
    const auto a = run("n0 n1 n2 n3");
    const auto b = run("d0 d1 d2 d3");
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    int64_t in = 0;
    for (int m : a.first) in += m;
    EXPECT_GT(in, 0);
    EXPECT_LT(in, n);
}

// Records without room for the temporaries are widened once for all of
// them.
TEST_F(Marker, TemporariesWidenTheRecordsOnce)
{
    int y = add(ST_DOUBLE, "y");
    int x = add(ST_DOUBLE, "x");
    obs(1000);
    for (int i = 1; i <= 1000; i++) {
        set(y, i, i % 3);
        set(x, i, i);
    }
    s->free_big = 0;   // a widening leaves no room beyond what it was asked for
    ASSERT_EQ(dsa_adjust_width(s, s->lrec), 0);
    const int64_t before = s->stats.repart_wider_s;
    ASSERT_EQ(parse("y x"), 0);
    ASSERT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), 0);
    EXPECT_EQ(s->stats.repart_wider_s - before, 1);
    EXPECT_EQ(sc.obs_count, 1000);
    EXPECT_EQ(dsa_get_double(s, y, 1000), 1.0);
}

// The serial loop calls the window poll before every observation, so that
// Break stops it at once; the cells it did not reach hold missing values.
TEST_F(Marker, SerialLoopPollsBeforeEveryObservation)
{
    int y = add(ST_DOUBLE, "y");
    int w = add(ST_DOUBLE, "w");
    obs(600);
    for (int i = 1; i <= 600; i++) {
        set(y, i, i % 3);
        set(w, i, 1 + i % 2);
    }
    const int32_t rate = winpoll.pollrate[0];
    const uint32_t polltime = winpoll.polltime;
    for (const char *line : {"y", "y [fw=w] if y != 1", "y in 11/410"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(parse(line), 0);
        winpoll.pollrate[0] = 1 << 30;
        winpoll.calls = 0;
        ASSERT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), 0);
        EXPECT_EQ(winpoll.calls, sc.last - sc.first + 1);
        // Break asked for before the loop: taken at the first observation.
        winpoll.pollrate[0] = 1;
        winpoll.polltime = 0;
        interp.breaks_enabled = 1;
        console_request_break();
        EXPECT_EQ(touse_mark(&sc, 0, 3, 0, 0, 0), 1);
        winpoll.pollrate[0] = rate;
        winpoll.polltime = polltime;
        interp.break_flag = 0;
        for (int64_t i = sc.first; i <= sc.last; i++) {
            ASSERT_EQ(dsa_get_byte(s, touse.touse_var, (uint64_t)i), 101) << i;
            ASSERT_EQ(dsa_get_double(s, touse.touse_weight_var, (uint64_t)i), missing_double(0)) << i;
        }
    }
}

TEST_F(Marker, HiddenSampleVariable)
{
    // No variables and no observations: nothing to make.
    EXPECT_EQ(esample_ensure(), 0);
    EXPECT_EQ(touse.touse_var, 0);
    // Marking into that absent (e), with and without the outcome: there is
    // no marker cell to write and no observation to read.
    touse.touse_nocheck = 1;
    for (int mode : {2, 3}) {
        ASSERT_EQ(parse(""), 0);
        EXPECT_EQ(touse_mark(&sc, 1, mode, 0, 0, 0), 0) << mode;
        EXPECT_EQ(sc.obs_count, 0) << mode;
        EXPECT_EQ(touse.touse_var, 0) << mode;
        dsa_drop_vars_after(s, 0, 1);
    }
    touse.touse_nocheck = 0;
    int a = add(ST_DOUBLE, "a");
    add(ST_DOUBLE, "b");
    obs(4);
    for (int i = 1; i <= 4; i++)
        set(a, i, i);
    ASSERT_EQ(esample_ensure(), 0);
    const int e = touse.touse_var;
    EXPECT_EQ(e, 3);
    EXPECT_EQ(interp.committed_vars, 3);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
    // Marked with reuse: e(sample) holds the sample.
    ASSERT_EQ(parse("a if a > 1"), 0);
    ASSERT_EQ(touse_mark(&sc, 1, 2, 0, 0, 0), 0);
    EXPECT_EQ(touse.touse_var, e);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 1, 1}));
    // Found again: same number, contents kept.
    ASSERT_EQ(esample_ensure(), 0);
    EXPECT_EQ(touse.touse_var, e);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 1, 1}));
    // Moved behind the variables added later; the ordinary count.
    dsa_drop_vars_after(s, 3, 1);
    add(ST_DOUBLE, "c");
    add(ST_DOUBLE, "d");
    EXPECT_EQ(esample_var_drop(), 4);
    EXPECT_STREQ(dsa_slot(s->nam, 4), "(e)");
    EXPECT_STREQ(dsa_slot(s->nam, 2), "c");
    EXPECT_EQ(dsa_get_byte(s, 5, 2), 1);
}

}  // namespace
