// The block evaluator of plain numeric programs against the one-observation
// loop: the same bits for every observation, over several segments, every
// numeric storage type and missing values, and the programs it must leave
// to the loop.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"

namespace {

// Builds small stack programs by hand and checks that evaluating a range in blocks gives the same
// bits as evaluating one observation at a time. The fixture fills a data set with five numeric
// types and scattered missing values, in segments small enough that ranges cross them.
// expr_block_depth tells whether the block evaluator takes a program: a positive result means yes,
// 0 leaves it to the loop. Tests check that first, then compare expr_eval_obs_range with
// expr_eval_obs_rc. With random functions both passes must start from the same seed.
double mv(int k) { return missing_double(k); }

// Writes program words directly, without the compiler, and each method returns the object so that
// calls chain in postfix order: operands first, then the operator. The program is held by pointer,
// so moving a prog does not move it, and the owner pointer set in the constructor stays valid.
struct prog {
    std::unique_ptr<compiled_expr> e{new compiled_expr()};
    prog()
    {
        std::memset(e.get(), 0, sizeof(compiled_expr));
        // The index of the last word, so -1 means empty and the first word goes to index 0.
        e->code_last = -1;
        e->sum_last = -1;
        e->owner = e.get();
        e->parallel_safe = 1;
    }
    prog &w(int32_t word) { e->code[++e->code_last] = word; return *this; }
    // Stores the literal in the table and emits its index as the operand. The first num() call
    // gives the words EOP_PUSH_NUM and 0, the second EOP_PUSH_NUM and 1.
    prog &num(double x) { e->numlits[e->numlit_count] = x; return w(EOP_PUSH_NUM).w(e->numlit_count++); }
    prog &var(int v) { return w(EOP_NVAR).w(v); }
    compiled_expr *get() { return e.get(); }
};

// Sets the interpreter version to a known value for each test and puts the old one back
// afterwards, since interp is shared by the whole process.
class ExprBlock : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    int16_t saved_version = 0;
    int vd = 0, vf = 0, vl = 0, vi = 0, vb = 0;
    static constexpr int64_t N = 100000;
    void SetUp() override
    {
        strval_pools_start(4);
        saved_version = interp.version;
        interp.version = 1510;
        ASSERT_EQ(dsa_system_init(), 0);
        s = dsa_create(1, 0);
        ASSERT_NE(s, nullptr);
        // Small segments, so that a range crosses several of them.
        s->segment_size_sug = s->seg_size_min;
        s->segment_size = s->seg_size_min;
        ASSERT_EQ(dsa_start(s), 0);
        ASSERT_EQ(dsa_add_obs(s, N, 1), 0);
        vd = add(ST_DOUBLE, "d");
        vf = add(ST_FLOAT, "f");
        vl = add(ST_LONG, "l");
        vi = add(ST_INT, "i");
        vb = add(ST_BYTE, "b");
        for (int64_t o = 1; o <= N; ++o) {
            // Missing values fall on every 101st observation, and o % 27 varies their code:
            // observation 101 gets code 20. The other columns use different periods, so a missing
            // value meets ordinary numbers as well as other missing ones.
            dsa_put_double(s, vd, o, o % 101 == 0 ? mv(static_cast<int>(o % 27)) : (o % 17) * 0.37 - 3);
            dsa_put_float(s, vf, o, o % 89 == 0 ? missing_float(2) : static_cast<float>(o % 11) - 5.5f);
            dsa_put_long(s, vl, o, o % 53 == 0 ? MV_LONG : static_cast<int32_t>(o % 9) - 4);
            // Runs from -2 to 2 without missing values. It is 0 whenever o % 5 is 2, which gives
            // the division program its zero divisors.
            dsa_put_int(s, vi, o, static_cast<int16_t>(o % 5 - 2));
            dsa_put_byte(s, vb, o, o % 61 == 0 ? static_cast<int8_t>(MV_BYTE + 3) : static_cast<int8_t>(o % 3));
        }
    }
    void TearDown() override
    {
        dsa_destroy(s);
        interp.version = saved_version;
    }
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        // The variable count after the add is the number of the new variable, which is what var()
        // expects.
        return static_cast<int>(s->K);
    }
};

// Each program is run over the full range, over a part of it and one observation at a time, under
// two interpreter versions.
TEST_F(ExprBlock, SameBitsAsTheLoopForEveryObservation)
{
    // If one segment held all N observations, the test would pass without crossing a boundary.
    ASSERT_LT(s->n_per_S, static_cast<uint64_t>(N)) << "the range should cross segments";
    struct named { const char *what; prog p; };
    std::vector<named> progs(8);
    progs[0].what = "d*2 + f/3 - (i > 0)";
    progs[0].p.var(vd).num(2).w(EOP_MUL).var(vf).num(3).w(EOP_DIV).w(EOP_ADD).var(vi).num(0).w(EOP_GT).w(EOP_SUB);
    progs[1].what = "l / i (division by zero)";
    progs[1].p.var(vl).var(vi).w(EOP_DIV);
    progs[2].what = "-d, !b";
    progs[2].p.var(vd).w(EOP_NEG).var(vb).w(EOP_NOT).w(EOP_ADD);
    progs[3].what = "comparisons of missing values";
    progs[3].p.var(vd).var(vl).w(EOP_LT).var(vd).var(vf).w(EOP_GE).w(EOP_ADD).var(vb).var(vd).w(EOP_EQ)
        .w(EOP_ADD).var(vd).var(vb).w(EOP_NE).w(EOP_ADD).var(vf).var(vl).w(EOP_LE).w(EOP_ADD);
    progs[4].what = "logic";
    progs[4].p.var(vb).var(vi).w(EOP_AND).var(vd).num(0).w(EOP_OR).w(EOP_MUL);
    progs[5].what = "a constant";
    progs[5].p.num(mv(4));
    progs[6].what = "deep stack";
    // Pushes 30 operands before the first operator, so the stack reaches depth 30; the 29 binary
    // operators then reduce it to one value.
    for (int k = 0; k < 30; ++k) progs[6].p.var(k % 2 ? vd : vf);
    for (int k = 0; k < 29; ++k) progs[6].p.w(k % 3 ? EOP_ADD : EOP_MUL);
    progs[7].what = "infinity from overflow is cleaned";
    // The product passes the largest double, so both evaluators have to turn infinity into the
    // same stored result.
    progs[7].p.num(1e300).var(vd).w(EOP_MUL).num(1e300).w(EOP_MUL);

    for (int version : {1510, 700}) {
        interp.version = static_cast<int16_t>(version);
        for (named &n : progs) {
            // Without this check a declined program would go through the loop on both sides and
            // the comparison would prove nothing.
            ASSERT_GT(expr_block_depth(n.p.get()), 0) << n.what;
            std::vector<double> block(N);
            ASSERT_EQ(expr_eval_obs_range(nullptr, n.p.get(), 1, N, block.data(), 1), 0) << n.what;
            // A range that starts inside a segment and ends inside another.
            const int64_t lo = 777, hi = N - 333;
            std::vector<double> part(hi - lo + 1);
            ASSERT_EQ(expr_eval_obs_range(nullptr, n.p.get(), lo, hi, part.data(), 1), 0) << n.what;
            for (int64_t o = 1; o <= N; ++o) {
                double one = 0;
                ASSERT_EQ(expr_eval_obs_rc(nullptr, n.p.get(), o, &one), 0);
                // Compares bytes, not values: == would treat 0.0 and -0.0 as equal and a NaN as
                // different from itself.
                ASSERT_EQ(std::memcmp(&one, &block[o - 1], sizeof one), 0)
                    << n.what << " version " << version << " observation " << o;
                if (o >= lo && o <= hi)
                    ASSERT_EQ(std::memcmp(&one, &part[o - lo], sizeof one), 0) << n.what << " observation " << o;
            }
        }
    }
}

// Uses the first program of the test above, whose serial result is checked there against the loop;
// here it is enough to match the serial result for 2, 4 and 8 threads.
TEST_F(ExprBlock, ParallelPiecesUseTheBlocksToo)
{
    prog p;
    p.var(vd).num(2).w(EOP_MUL).var(vf).num(3).w(EOP_DIV).w(EOP_ADD).var(vi).num(0).w(EOP_GT).w(EOP_SUB);
    int32_t saved = par_processors();
    // Raised to 8 for the largest thread count tried below; the saved setting is put back at the
    // end because it outlives the test.
    par_set_processors(8);
    std::vector<double> one(N), many(N);
    ASSERT_EQ(expr_eval_obs_range(nullptr, p.get(), 1, N, one.data(), 1), 0);
    for (int threads : {2, 4, 8}) {
        ASSERT_EQ(expr_eval_obs_range(nullptr, p.get(), 1, N, many.data(), threads), 0);
        EXPECT_EQ(std::memcmp(one.data(), many.data(), N * sizeof(double)), 0) << threads;
    }
    par_set_processors(saved);
}

TEST_F(ExprBlock, OneRandomCallDrawsInObservationOrder)
{
    // runiform(d, d + 2) * 3 and rnormal(d) + rpoisson_mt64s(4): one call each,
    // run by blocks; the draws must equal the one-observation loop's.
    struct named { const char *what; prog p; };
    std::vector<named> progs(3);
    progs[0].what = "runiform(d, d + 2) * 3";
    progs[0].p.var(vd).num(2).w(EOP_ADD).var(vd).w(OP_runiform2).num(3).w(EOP_MUL);
    progs[1].what = "rnormal(d) + 1";
    progs[1].p.var(vd).w(OP_rnormal1).num(1).w(EOP_ADD);
    progs[2].what = "rpoisson_mt64s(4)";
    progs[2].p.num(4).w(OP_rpoisson_mt64s);
    for (named &n : progs) {
        ASSERT_GT(expr_block_depth(n.p.get()), 0) << n.what;
        // Both generators are seeded, as the programs do not all draw from the same one. The same
        // seeds are set again before the loop, or it would continue from where the block run
        // stopped.
        mt64_seed(2718);
        mt64s_seed(2718);
        std::vector<double> block(N);
        ASSERT_EQ(expr_eval_obs_range(nullptr, n.p.get(), 1, N, block.data(), 1), 0) << n.what;
        mt64_seed(2718);
        mt64s_seed(2718);
        // Has to go upwards from 1, since each draw advances the generator and the block run
        // delivers its draws in that order.
        for (int64_t o = 1; o <= N; ++o) {
            double one = 0;
            ASSERT_EQ(expr_eval_obs_rc(nullptr, n.p.get(), o, &one), 0);
            ASSERT_EQ(std::memcmp(&one, &block[o - 1], sizeof one), 0) << n.what << " observation " << o;
        }
    }
    // Two calls would draw a block of one before the other: left to the loop.
    prog two;
    two.w(OP_runiform0).w(OP_runiform0).w(EOP_ADD);
    EXPECT_EQ(expr_block_depth(two.get()), 0);
}

// Programs the block evaluator must decline, and one odd program that it must take.
TEST_F(ExprBlock, OtherProgramsStayWithTheLoop)
{
    prog pow_, sum, str, empty, unbalanced, two_left;
    pow_.num(2).num(3).w(EOP_POW);
    sum.var(vd).w(EOP_RUNSUM).w(1);
    str.num(1).w(EOP_NOT);
    // The code itself is plain arithmetic; the result kind alone makes the block evaluator decline
    // it.
    str.e->result_kind = EXPR_RESULT_STRING;
    // The addition finds one operand where it needs two.
    unbalanced.num(1).w(EOP_ADD);
    two_left.num(1).num(2);   // the loop delivers the bottom entry; so does the block
    struct row { const char *what; prog *p; bool block; } rows[] = {
        {"power calls its kernel", &pow_, false}, {"running sum", &sum, false},
        {"string result", &str, false},           {"empty program", &empty, false},
        {"operand missing", &unbalanced, false},  {"two values left", &two_left, true},
    };
    for (const row &r : rows) EXPECT_EQ(expr_block_depth(r.p->get()) > 0, r.block) << r.what;
    double x = 0;
    std::vector<double> out(3);
    ASSERT_EQ(expr_eval_obs_range(nullptr, two_left.get(), 1, 3, out.data(), 1), 0);
    ASSERT_EQ(expr_eval_obs_rc(nullptr, two_left.get(), 1, &x), 0);
    EXPECT_EQ(out[0], x);
    // The bottom entry of the stack is 1 and the top is 2, so this also fixes which of the two is
    // delivered.
    EXPECT_EQ(out[0], 1);
}

}  // namespace
