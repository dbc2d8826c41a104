// The evaluator loop and its entry points, run on programs assembled by
// hand so that each instruction's rules are tested on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"

namespace {

constexpr double MISS = 0x1p1023;
double mv(int k) { return missing_double(k); }  // ".a" is k = 1

// A program under construction.
struct prog {
    std::unique_ptr<compiled_expr> e{new compiled_expr()};
    // Starts an empty record. code_last and sum_last are indexes of the last entry in use, so -1
    // stands for none, and the first word lands in code[0]. The windows cover observation 1 alone
    // until a test widens them.
    prog()
    {
        std::memset(e.get(), 0, sizeof(compiled_expr));
        e->code_last = -1;
        e->sum_last = -1;
        e->owner = e.get();
        e->parallel_safe = 1;
        e->range_first = e->range_last = e->group_first = e->group_last = 1;
    }
    // Releases the literals the builder made, with the same pool number -1 they were made with.
    // Results of a run are not among them; whoever received one frees it.
    ~prog()
    {
        for (int i = 0; i < e->strlit_count; ++i) {
            strval v = e->strlits[i];
            if (strval_is_long(v)) v[2] = 0;   // drop the shared mark before releasing
            strval_free(-1, v);
        }
    }
    prog &w(int32_t word) { e->code[++e->code_last] = word; return *this; }
    // Stores the value and emits the push with the literal's index as its operand. Equal values
    // get separate slots, as nothing looks for an earlier one.
    prog &num(double x) { e->numlits[e->numlit_count] = x; return w(EOP_PUSH_NUM).w(e->numlit_count++); }
    prog &str(const std::string &t)
    {
        // The size passed counts the terminating NUL, so "ab" is made with 3.
        strval v = strval_make(-1, STRVAL_TEXT, static_cast<int64_t>(t.size()) + 1, t.c_str());
        if (strval_is_long(v)) v[2] = static_cast<char>(0x80);   // literals carry the shared mark
        e->strlits[e->strlit_count] = v;
        return w(EOP_PUSH_STR).w(e->strlit_count++);
    }
    // A kind of 1 marks a program whose result is a string. Programs without the call keep the 0
    // from the constructor and yield a number.
    prog &kind(int k) { e->result_kind = static_cast<uint8_t>(k); return *this; }
    compiled_expr *operator->() { return e.get(); }
    compiled_expr *get() { return e.get(); }
    double run(int64_t obs = 1) { return expr_eval_scalar(e.get(), obs); }
    // The text comes back through a fixed buffer as a C string, so it ends at the first NUL byte
    // and long results arrive cut.
    std::string text(int64_t obs = 1)
    {
        char buf[EXPR_STRING_BUF];
        expr_eval_string(e.get(), obs, buf);
        return buf;
    }
};

// Two-operand numeric program a OP b.
double binop(double a, int op, double b)
{
    prog p;
    p.num(a).num(b).w(op);
    return p.run();
}

// Saves the interpreter version and restores it afterwards, because several tests change it
// halfway and leave it changed.
class ExprVm : public ::testing::Test {
protected:
    int16_t saved_version = 0;
    void SetUp() override
    {
        strval_pools_start(4);
        saved_version = interp.version;
        interp.version = 1510;
    }
    void TearDown() override { interp.version = saved_version; }
};

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ExprVm, ArithmeticKeepsMissingAndDivisionByZero)
{
    // Arithmetic with a missing operand gives plain "." and drops the code: .a + 1 is ".", and so
    // is . * 0. The logical operators treat a missing value as true, since it is not zero, so . &
    // 1 is 1, while 0 & . is still 0.
    struct row { double a; int op; double b; double want; } rows[] = {
        {7, EOP_SUB, 3, 4},          {7, EOP_ADD, 3, 10},        {7, EOP_MUL, 3, 21},
        {7, EOP_DIV, 2, 3.5},        {1, EOP_DIV, 0, MISS},      {0, EOP_DIV, 0, MISS},
        {mv(1), EOP_ADD, 1, MISS},   {1, EOP_SUB, mv(3), MISS},  {MISS, EOP_MUL, 0, MISS},
        {mv(2), EOP_DIV, 1, MISS},   {1, EOP_OR, 0, 1},          {0, EOP_OR, 0, 0},
        {MISS, EOP_OR, 0, 1},        {MISS, EOP_AND, 1, 1},      {0, EOP_AND, MISS, 0},
        {2, EOP_AND, 3, 1},
    };
    for (const row &r : rows)
        EXPECT_TRUE(same(binop(r.a, r.op, r.b), r.want)) << r.a << " op " << r.op << " " << r.b;

    prog neg;
    // Negating .b gives "." rather than a large negative number, which a mere change of sign would
    // produce.
    neg.num(mv(2)).w(EOP_NEG);
    EXPECT_TRUE(same(neg.run(), MISS));
    prog nt;
    nt.num(MISS).w(EOP_NOT);
    EXPECT_EQ(nt.run(), 0);
    prog nt0;
    nt0.num(0).w(EOP_NOT);
    EXPECT_EQ(nt0.run(), 1);
}

TEST_F(ExprVm, ComparisonsOrderMissingValuesByVersion)
{
    // At version 1510 missing values sort above the numbers and among themselves by code, so 1e300
    // < . < .a. At version 700 they are all equal to one another. Minus infinity also counts as
    // ".", and therefore is not below 0.
    struct row { int version; double a; int op; double b; double want; } rows[] = {
        {1510, mv(1), EOP_EQ, mv(1), 1}, {1510, mv(1), EOP_EQ, MISS, 0}, {1510, MISS, EOP_LT, mv(1), 1},
        {1510, mv(26), EOP_GT, mv(25), 1}, {1510, 1e300, EOP_LT, MISS, 1}, {1510, 3, EOP_GE, 3, 1},
        {1510, 2, EOP_LE, 1, 0}, {1510, 2, EOP_NE, 1, 1},
        {700, mv(1), EOP_EQ, mv(2), 1}, {700, mv(1), EOP_EQ, MISS, 1}, {700, MISS, EOP_LT, mv(1), 0},
        {700, 1, EOP_LT, mv(1), 1},
        // An infinity compares as "."
        {1510, HUGE_VAL, EOP_EQ, MISS, 1}, {1510, -HUGE_VAL, EOP_LT, 0, 0},
    };
    for (const row &r : rows) {
        interp.version = static_cast<int16_t>(r.version);
        EXPECT_EQ(binop(r.a, r.op, r.b), r.want) << "version " << r.version << " op " << r.op;
    }
}

TEST_F(ExprVm, NumericBuiltinsOfTheLoop)
{
    // trunc, floor and ceil hand a missing argument back with its code, while abs, sign and dofd
    // reduce it to ".". Arguments outside a function's domain give "." too, such as log(0) and
    // sin(2e18). hours divides milliseconds by 3600000, so 7200000 is 2.
    struct row { double x; int op; double want; } rows[] = {
        {mv(1), OP_abs, MISS},   {-2, OP_abs, 2},          {mv(1), OP_trunc, mv(1)},
        {mv(3), OP_floor, mv(3)}, {2.5, OP_floor, 2},      {-2.5, OP_ceil, -2},
        {mv(3), OP_ceil, mv(3)}, {0, OP_log, MISS},        {100, OP_log10, 2},
        {-1, OP_sqrt, MISS},     {2e18, OP_sin, MISS},     {0, OP_cos, 1},
        {3, OP_sign, 1},         {-3, OP_sign, -1},        {mv(1), OP_sign, MISS},
        {mv(4), OP_dofd, MISS},  {7200000, OP_hours, 2},   {2, OP_msofminutes, 120000},
        {0, OP_normalden1, 1 / 2.5066282746310007},
    };
    for (const row &r : rows) {
        if (r.op == OP_trunc) {
            // trunc keeps a missing argument without calling its kernel.
            prog p;
            p.num(r.x).w(r.op);
            EXPECT_TRUE(same(p.run(), r.want));
            continue;
        }
        prog p;
        p.num(r.x).w(r.op);
        EXPECT_TRUE(same(p.run(), r.want)) << "op " << r.op << " x " << r.x;
    }
    // sqrt(-0) is -0; sign(-0) is -0.
    prog sq;
    sq.num(-0.0).w(OP_sqrt);
    // The sign bit is tested because -0 == 0 holds, so an ordinary comparison would not notice a
    // lost sign.
    EXPECT_TRUE(std::signbit(sq.run()));
    prog sg;
    sg.num(-0.0).w(OP_sign);
    EXPECT_TRUE(std::signbit(sg.run()));
    // normalden(., 1) is 0 (x untested); normalden(1, 0) is ".".
    prog nd;
    // The standard deviation 1 is pushed first and x last, so x is on top. The missing x takes
    // part as the huge number it is stored as, and the density there is 0.
    nd.num(1).num(MISS).w(OP_normalden2);
    EXPECT_EQ(nd.run(), 0);
    prog nd0;
    nd0.num(0).num(1).w(OP_normalden2);
    EXPECT_TRUE(same(nd0.run(), MISS));
    // lnnormalden(.) overflows to minus infinity and leaves as ".".
    prog ln;
    ln.num(MISS).w(OP_lnnormalden1);
    EXPECT_TRUE(same(ln.run(), MISS));
    // _result(n): n truncated, outside 0..20 ".".
    expr_vm.saved_results[3] = 42;
    prog r3;
    r3.num(3.9).w(OP_u_result);
    EXPECT_EQ(r3.run(), 42);
    prog r21;
    r21.num(21).w(OP_u_result);
    EXPECT_TRUE(same(r21.run(), MISS));
}

TEST_F(ExprVm, NoOperationWordsAreSkipped)
{
    prog p;
    // These extra words must neither take an operand nor change the stack: 7 and 3 have to be the
    // two values the subtraction finds, giving 4.
    p.num(7).w(0).w(700).w(200).w(285).num(3).w(EOP_MARK).w(99).w(EOP_SUB);
    EXPECT_EQ(p.run(), 4);
}

TEST_F(ExprVm, StringOperatorsAndComparisons)
{
    prog cat;
    cat.str("ab").str("cd").w(EOP_SCAT).kind(1);
    EXPECT_EQ(cat.text(), "abcd");
    prog catempty;
    catempty.str("ab").str("").w(EOP_SCAT).kind(1);
    EXPECT_EQ(catempty.text(), "ab");

    // A string that is the beginning of another sorts before it. The last row depends on unsigned
    // bytes: 0xC3 is 195 and lies above 'z' at 122, whereas as a signed char it would be negative
    // and sort below.
    struct row { const char *a; int op; const char *b; double want; } rows[] = {
        {"", EOP_SEQ, "", 1},       {"", EOP_SLT, "a", 1},    {"ab", EOP_SLT, "abc", 1},
        {"b", EOP_SGT, "abc", 1},   {"abc", EOP_SGE, "abc", 1}, {"abc", EOP_SLE, "abd", 1},
        {"x", EOP_SNE, "x", 0},     {"\xc3\xa9", EOP_SGT, "z", 1},   // bytes compare unsigned
    };
    for (const row &r : rows) {
        prog p;
        p.str(r.a).str(r.b).w(r.op);
        EXPECT_EQ(p.run(), r.want) << r.a << " op " << r.op << " " << r.b;
    }
    // A long value against a short one goes through the general order.
    std::string big(3000, 'a');
    prog lg;
    lg.str(big).str("b").w(EOP_SLT);
    EXPECT_EQ(lg.run(), 1);
}

TEST_F(ExprVm, MissingFunctionMixesKinds)
{
    struct row { double x; const char *s; double want; } rows[] = {
        {1, "", 1}, {1, "a", 0}, {mv(1), "a", 1}, {MISS, "", 1},
    };
    for (const row &r : rows) {
        // missing(x, s): code for s, code for x, then 209, 210, 211, 212.
        prog p;
        // The instructions take the arguments from the top down, x first and then s. One missing
        // argument is enough for 1, and an empty string counts as missing.
        p.str(r.s).num(r.x).w(EOP_MISS_BEGIN).w(EOP_MISS_NUM).w(EOP_MISS_STR).w(EOP_MISS_END);
        EXPECT_EQ(p.run(), r.want);
    }
}

TEST_F(ExprVm, StringCondChoosesAndReleases)
{
    // n is the number of arguments. With three, a missing condition counts as true and picks s1;
    // with four it picks the extra s3, as the .a row shows.
    struct row { int n; double x; const char *want; } rows[] = {
        {3, 1, "s1"}, {3, 0, "s2"}, {3, MISS, "s1"}, {4, 2, "s1"}, {4, 0, "s2"}, {4, mv(1), "s3"},
    };
    for (const row &r : rows) {
        prog p;
        // Arguments go on in reverse, so the condition ends on top and s3, when present, lies at
        // the bottom. The word after OP_cond_str tells the instruction how many to take.
        if (r.n == 4) p.str("s3");
        p.str("s2").str("s1").num(r.x).w(OP_cond_str).w(r.n).kind(1);
        // A pool holding more blocks than a run takes: every block the run
        // takes goes back to it, so nothing leaked on the way.
        strval held[4];
        // Taking four blocks and giving them back stocks the pool. On an empty pool the run's own
        // blocks could raise the count when released, and the comparison would say nothing about a
        // leak.
        for (strval &b : held) b = strval_take(0);
        for (strval b : held) strval_free(0, b);
        const int before = strval_pool_count(0);
        EXPECT_GE(before, 4);
        EXPECT_EQ(p.text(), r.want);
        EXPECT_EQ(strval_pool_count(0), before);
    }
}

TEST_F(ExprVm, StringBuiltinsOfTheLoop)
{
    prog len;
    len.str("abc").w(OP_length);
    EXPECT_EQ(len.run(), 3);
    prog real;
    real.str("  12.5 ").w(OP_real);
    EXPECT_EQ(real.run(), 12.5);
    prog realmiss;
    realmiss.str(".b").w(OP_real);
    EXPECT_TRUE(same(realmiss.run(), mv(2)));
    prog realbad;
    realbad.str("1x").w(OP_real);
    EXPECT_TRUE(same(realbad.run(), MISS));
    prog s1;
    // The word after OP_string is the argument count: 1 for the number alone, 2 when a format was
    // pushed beneath it.
    s1.num(1234567).w(OP_string).w(1).kind(1);
    EXPECT_EQ(s1.text(), "1234567");
    prog s2;
    s2.str("%9.2f").num(0.5).w(OP_string).w(2).kind(1);
    // The format asks for nine columns, but the leading blanks are stripped from the result.
    EXPECT_EQ(s2.text(), "0.50");
    prog s3;
    s3.str("%q").num(1).w(OP_string).w(2).kind(1);
    // A format that cannot be used yields an empty string, where fmtwidth further down yields ".".
    EXPECT_EQ(s3.text(), "");
    prog fw;
    fw.str("%12.3f").w(OP_fmtwidth);
    EXPECT_EQ(fw.run(), 12);
    prog fwbad;
    fwbad.str("junk").w(OP_fmtwidth);
    EXPECT_TRUE(same(fwbad.run(), MISS));

    prog ch;
    // The code is truncated, so 65.7 is 65, the letter A. At 256 the value no longer fits a byte
    // and the result is empty.
    ch.num(65.7).w(OP_char).kind(1);
    EXPECT_EQ(ch.text(), "A");
    prog ch256;
    ch256.num(256).w(OP_char).w(OP_length);
    EXPECT_EQ(ch256.run(), 0);
    // char(0): empty under version 12, one binary byte from version 13.
    interp.version = 1200;
    prog c12;
    c12.num(0).w(OP_char).w(OP_length);
    EXPECT_EQ(c12.run(), 0);
    interp.version = 1300;
    prog c13;
    c13.num(0).w(OP_char).w(OP_length);
    EXPECT_EQ(c13.run(), 1);
}

TEST_F(ExprVm, RunningSumRestartsAtTheFirstObservation)
{
    prog p;
    // Gives the record one running sum; the constructor's -1 means it has none.
    p.e->sum_last = 0;
    p.e->range_first = 1;
    p.e->range_last = 3;
    double xs[] = {1, MISS, 2};
    // A missing term adds nothing and does not spoil the sum: 1, then 1 again, then 1 + 2 = 3. In
    // the second pass observation 1 must give 1 and not 4, which shows that the sum restarts
    // there.
    double want[] = {1, 1, 3};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3; ++i) {
            // Rewinding the code and the literals rebuilds the program in the same record. A new
            // record for each observation would lose the sum kept between runs.
            p.e->code_last = -1;
            p.e->numlit_count = 0;
            p.num(xs[i]).w(EOP_RUNSUM).w(1);
            EXPECT_EQ(p.run(i + 1), want[i]) << "pass " << pass << " obs " << i + 1;
        }
    }
}

TEST_F(ExprVm, GroupNumbersBlocksOfTheRange)
{
    prog p;
    p.num(3).w(OP_group);
    p.e->range_first = 1;
    p.e->range_last = 10;
    // Ten observations do not divide by three, and the first block takes the extra one. The
    // numbers agree with 1 + floor((o - 1) * 3 / 10): observation 4 gives 1 + 0 and observation 5
    // gives 1 + 1.
    double want[] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int o = 1; o <= 10; ++o) EXPECT_EQ(p.run(o), want[o - 1]) << o;
    // With a single observation in the range the answer is 1, although three groups were asked
    // for.
    p.e->range_last = 1;
    EXPECT_EQ(p.run(1), 1);
    prog m;
    m.num(mv(1)).w(OP_group);
    EXPECT_TRUE(same(m.run(), MISS));
}

// Adds an empty data store to the fixture. The base part is set up first and taken down last, and
// the by-group state in interp is cleared at the end because it outlives the store.
class ExprVmData : public ExprVm {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        ExprVm::SetUp();
        ASSERT_EQ(dsa_system_init(), 0);
        s = dsa_create(1, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_start(s), 0);
    }
    void TearDown() override
    {
        dsa_destroy(s);
        interp.by_prog_current = by_prog_state{};
        interp.by_phase = 0;
        ExprVm::TearDown();
    }
    // Appends a variable and returns its number, which is the store's variable count after the
    // addition; the first one is number 1.
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        return static_cast<int>(s->K);
    }
};

TEST_F(ExprVmData, CellsOfEveryStorageType)
{
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    int vd = add(ST_DOUBLE, "d"), vf = add(ST_FLOAT, "f"), vl = add(ST_LONG, "l"), vi = add(ST_INT, "i"),
        vb = add(ST_BYTE, "b"), ovd = add(ST_OLD_DOUBLE, "od"), ovf = add(ST_OLD_FLOAT, "of"),
        ovl = add(ST_OLD_LONG, "ol"), ovi = add(ST_OLD_INT, "oi"), ovb = add(ST_OLD_BYTE, "ob"),
        vs = add(static_cast<storage_type>(5), "s");
    dsa_put_double(s, vd, 1, 2.5);
    dsa_put_double(s, vd, 2, mv(4));
    dsa_put_float(s, vf, 1, 1.5f);
    dsa_put_float(s, vf, 2, missing_float(2));
    dsa_put_long(s, vl, 1, -7);
    dsa_put_long(s, vl, 2, MV_LONG + 1);
    dsa_put_int(s, vi, 1, 300);
    dsa_put_int(s, vi, 2, static_cast<int16_t>(MV_INT));
    dsa_put_byte(s, vb, 1, -5);
    dsa_put_byte(s, vb, 2, static_cast<int8_t>(MV_BYTE + 26));
    dsa_put_double(s, ovd, 1, 1);
    dsa_put_double(s, ovd, 2, mv(3));
    // The old types know one missing value, their largest, so 127 in an old byte reads as ".",
    // while in the current byte type the same 127 is .z. In the old double type a code such as .c
    // is likewise read as plain ".".
    dsa_put_float(s, ovf, 1, 2);
    dsa_put_float(s, ovf, 2, 0x1p127f);
    dsa_put_long(s, ovl, 1, 5);
    dsa_put_long(s, ovl, 2, 2147483647);
    dsa_put_int(s, ovi, 1, 6);
    dsa_put_int(s, ovi, 2, 32767);
    dsa_put_byte(s, ovb, 1, 100);
    dsa_put_byte(s, ovb, 2, 127);
    // The last row reads a string variable with the numeric instruction: the result is ".", not an
    // error and not the bytes of the text.
    struct row { int v; double obs1; double obs2; } rows[] = {
        {vd, 2.5, mv(4)}, {vf, 1.5, mv(2)}, {vl, -7, mv(1)}, {vi, 300, MISS}, {vb, -5, mv(26)},
        {ovd, 1, MISS},   {ovf, 2, MISS},   {ovl, 5, MISS},  {ovi, 6, MISS},  {ovb, 100, MISS},
        {vs, MISS, MISS},
    };
    for (const row &r : rows) {
        prog p;
        p.w(EOP_NVAR).w(r.v);
        EXPECT_TRUE(same(p.run(1), r.obs1)) << "variable " << r.v;
        EXPECT_TRUE(same(p.run(2), r.obs2)) << "variable " << r.v;
    }
}

TEST_F(ExprVmData, ExplicitSubscriptsAndObservationNumbers)
{
    ASSERT_EQ(dsa_add_obs(s, 3, 1), 0);
    int x = add(ST_DOUBLE, "x");
    int t = add(static_cast<storage_type>(4), "t");
    for (int o = 1; o <= 3; ++o) {
        // Observation o holds 10 * o and a text of o equal letters: "a", "bb", "ccc". A wrong row
        // therefore shows in the value itself.
        dsa_put_double(s, x, o, o * 10);
        dsa_put_str(s, t, o, std::string(o, 'a' + o - 1).c_str());
    }
    // The subscript is truncated, so 1.9 reads observation 1. Zero, negative, missing and too
    // large subscripts give "." without failing the run.
    struct row { double sub; double want; } rows[] = {
        {0, MISS}, {1, 10}, {1.9, 10}, {3, 30}, {4, MISS}, {-1, MISS}, {MISS, MISS},
    };
    for (const row &r : rows) {
        prog p;
        p.num(r.sub).w(EOP_NVAR_AT).w(x);
        p.e->group_first = 1;
        p.e->group_last = 3;
        EXPECT_TRUE(same(p.run(2), r.want)) << r.sub;
    }
    prog sv;
    sv.w(EOP_SVAR).w(t).kind(1);
    EXPECT_EQ(sv.text(2), "bb");
    prog s0;
    s0.num(0).w(EOP_SVAR_AT).w(t).kind(1);
    // Outside the window a string subscript gives "", as the numeric form gives ".".
    EXPECT_EQ(s0.text(2), "");
    prog s3;
    s3.num(3).w(EOP_SVAR_AT).w(t).kind(1);
    EXPECT_EQ(s3.text(1), "ccc");

    // _n and _N follow the window the entry point fills.
    prog n;
    n.w(OP_u_n).w(OP_u_N).w(EOP_MUL);
    // No by-group is active, so the window is the whole store and _n * _N is 2 * 3.
    EXPECT_EQ(expr_eval_obs(nullptr, n.get(), 2), 2 * 3);
    interp.by_phase = 1;
    // The group now covers observations 2 and 3, and positions count from its start: observation 3
    // has _n = 2 and _N = 2.
    interp.obs_base_first = 2;
    interp.obs_base_last = 3;
    EXPECT_EQ(expr_eval_obs(nullptr, n.get(), 3), 2 * 2);
    // x[_n-1] in a group's first observation is missing.
    prog lag;
    lag.w(OP_u_n).num(1).w(EOP_SUB).w(EOP_NVAR_AT).w(x);
    // Observation 2 is the group's first, so _n-1 is 0 and the result is ".", although observation
    // 1 does hold a value. At observation 3 the subscript 1 means observation 2 of the store,
    // hence 20.
    EXPECT_TRUE(same(expr_eval_obs(nullptr, lag.get(), 2), MISS));
    EXPECT_EQ(expr_eval_obs(nullptr, lag.get(), 3), 20);
}

// String cells and short literals are read in place: a result that is one
// of them is the run's own copy, a value read in place never goes into a
// pool, texts that fill their cell and runs with more reads than the run
// keeps in place read the same.
TEST_F(ExprVmData, StringCellsAndLiteralsReadInPlace)
{
    ASSERT_EQ(dsa_add_obs(s, 3, 1), 0);
    const int t = add(static_cast<storage_type>(4), "t");
    dsa_put_str(s, t, 1, "ab");
    dsa_put_str(s, t, 2, "wxyz");   // fills its cell: no NUL inside it
    dsa_put_str(s, t, 3, "");
    // Evaluates the program and reports the text together with whether the value belongs to the
    // caller. The text is copied and the flag read before the value is released; neither may be
    // looked at afterwards.
    auto value_of = [](prog &p, int64_t obs) {
        strval v = nullptr;
        EXPECT_EQ(expr_eval_value(p.get(), obs, &v), 0);
        std::string text(strval_data(v), static_cast<size_t>(strval_length(v)));
        // A null or short value cannot be borrowed; a longer one tells by its flag whether its
        // storage belongs to someone else.
        const bool own = v == nullptr || strval_is_short(v) ||
                         !(reinterpret_cast<GSO *>(v)->flags & GSO_FLAG_BORROWED);
        strval_free(p->pool_id, v);
        return std::make_pair(text, own);
    };
    // The joins with "" are here because one side adds nothing, so handing back the other operand
    // as it stands would be tempting; that operand is still read in place and has to be copied.
    struct row { const char *what; int64_t obs; const char *want; } rows[] = {
        {"t", 1, "ab"}, {"t", 2, "wxyz"}, {"t", 3, ""},
        {"\"\" + t", 1, "ab"}, {"t + \"\"", 2, "wxyz"}, {"lit", 1, "lit"}, {"\"\" + lit", 1, "lit"},
    };
    for (const row &r : rows) {
        prog p;
        const std::string w = r.what;
        if (w == "t") p.w(EOP_SVAR).w(t);
        else if (w == "\"\" + t") p.str("").w(EOP_SVAR).w(t).w(EOP_SCAT);
        else if (w == "t + \"\"") p.w(EOP_SVAR).w(t).str("").w(EOP_SCAT);
        else if (w == "lit") p.str("lit");
        else p.str("").str("lit").w(EOP_SCAT);
        p.kind(1);
        const auto got = value_of(p, r.obs);
        EXPECT_EQ(got.first, r.want) << r.what << " at " << r.obs;
        EXPECT_TRUE(got.second) << r.what << ": the result must be the caller's own value";
    }
    // The result stays what it was when the cell changes afterwards.
    prog keep;
    keep.w(EOP_SVAR).w(t).kind(1);
    strval v = nullptr;
    ASSERT_EQ(expr_eval_value(keep.get(), 1, &v), 0);
    dsa_put_str(s, t, 1, "zz");
    EXPECT_STREQ(strval_data(v), "ab");
    strval_free(keep->pool_id, v);

    // Twenty reads joined: more than a run reads in place.
    prog many;
    many.w(EOP_SVAR).w(t);
    // Adds a literal and another read of the cell nineteen times, making twenty cell reads and a
    // text of 20 * 4 + 19 = 99 bytes.
    for (int k = 1; k < 20; ++k) many.str("-").w(EOP_SCAT).w(EOP_SVAR).w(t).w(EOP_SCAT);
    many.kind(1);
    std::string want = "wxyz";
    for (int k = 1; k < 20; ++k) want += "-wxyz";
    EXPECT_EQ(many.text(2), want);

    // length() of a cell and of a literal: the pool neither gains nor loses.
    strval held[4];
    for (strval &b : held) b = strval_take(0);
    for (strval b : held) strval_free(0, b);
    const int before = strval_pool_count(0);
    prog len;
    len.w(EOP_SVAR).w(t).w(OP_length).str("four").w(OP_length).w(EOP_ADD);
    EXPECT_EQ(len.run(2), 8);
    EXPECT_EQ(strval_pool_count(0), before);
}

// A run over many observations gives what runs one observation at a time
// give, for programs the loop runs and for programs of pushes and one call;
// a call that fails ends it there, the failing observation not handed on.
TEST_F(ExprVmData, RangeRunsGiveWhatSingleRunsGive)
{
    constexpr int N = 6;
    ASSERT_EQ(dsa_add_obs(s, N, 1), 0);
    const int t = add(static_cast<storage_type>(6), "t");
    const int x = add(ST_DOUBLE, "x");
    const char *const texts[N] = {"abcdef", "x", "", "wxyz", "axbx", "abc"};
    for (int o = 1; o <= N; ++o) {
        dsa_put_str(s, t, o, texts[o - 1]);
        // Observation 4 is missing so that the formatting program meets a missing value in the
        // middle of the range.
        dsa_put_double(s, x, o, o == 4 ? MISS : o * 1.25);
    }
    // The three vectors run in step, one entry for each observation handed on, so a skipped or
    // repeated observation shows as a different length or number.
    struct result {
        std::vector<int64_t> obs;
        std::vector<std::string> text;
        std::vector<double> num;
    };
    // The consumer owns the string it is given: it copies the text out and then releases it. A
    // numeric program passes a string as well, which comes out empty.
    auto take = [](void *ctx, int64_t obs, double v, strval sv) {
        result &r = *static_cast<result *>(ctx);
        r.obs.push_back(obs);
        r.num.push_back(v);
        r.text.emplace_back(strval_data(sv), static_cast<size_t>(strval_length(sv)));
        strval_free(0, sv);
        return true;
    };
    // Produces the reference by separate runs, choosing the entry point by the kind of result. It
    // stops at the first failing observation without recording it, which is the rule the range run
    // has to follow. String results get a "." in the numeric column, matching what the range run
    // hands on.
    auto one_by_one = [](prog &p, int64_t first, int64_t last) {
        result r;
        for (int64_t o = first; o <= last; ++o) {
            strval v = nullptr;
            double d = MISS;
            const int rc = p->result_kind == 1 ? expr_eval_value(p.get(), o, &v) : expr_eval_obs_at(p.get(), o, &d);
            if (rc) {
                strval_free(0, v);
                break;
            }
            r.obs.push_back(o);
            r.num.push_back(p->result_kind == 1 ? MISS : d);
            r.text.emplace_back(strval_data(v), static_cast<size_t>(strval_length(v)));
            strval_free(0, v);
        }
        return r;
    };
    // Arguments are pushed last first, so substr(t, 2, 3) starts with 3. The cases mix programs of
    // pushes and one call, a concatenation and bare pushes, which may be run in different ways and
    // must agree.
    auto build = [&](int which, prog &p) {
        switch (which) {
        case 0: p.num(3).num(2).w(EOP_SVAR).w(t).w(OP_substr).kind(1); break;        // substr(t, 2, 3)
        case 1: p.str("%9.2f").w(EOP_NVAR).w(x).w(OP_string).w(2).kind(1); break;     // string(x, "%9.2f")
        case 2: p.w(EOP_SVAR).w(t).str("-").w(EOP_SCAT).kind(1); break;                // t + "-"
        case 3: p.w(EOP_SVAR).w(t).kind(1); break;                                     // t
        case 4: p.str("x").w(EOP_SVAR).w(t).w(OP_strpos); break;                       // strpos(t, "x")
        default: p.str("lit").kind(1); break;                                          // "lit"
        }
    };
    for (int which = 0; which < 6; ++which) {
        prog a, b;
        build(which, a);
        build(which, b);
        // The range starts at 2 so that the first observation run is not the first of the data.
        // Two records are used, so nothing kept by the single runs can help the range run.
        const result want = one_by_one(a, 2, N);
        result got;
        expr_eval_values(b.get(), 2, N, expr_value_sink{nullptr, take, &got});
        EXPECT_EQ(got.obs, want.obs) << which;
        EXPECT_EQ(got.text, want.text) << which;
        ASSERT_EQ(got.num.size(), want.num.size()) << which;
        for (size_t k = 0; k < got.num.size(); ++k) EXPECT_TRUE(same(got.num[k], want.num[k])) << which << " " << k;
        EXPECT_EQ(b->stop_code, 0u);
    }

    // Observations passed over by the consumer are not run.
    {
        prog p;
        build(0, p);
        result got;
        // The filter returns non-zero for the observations to run. Of the six, 1, 3 and 5 remain,
        // and substr(t, 2, 3) gives "bcd" from "abcdef", "" from "" and "xbx" from "axbx".
        auto odd = [](void *, int64_t obs) { return obs % 2 ? 1 : 0; };
        expr_eval_values(p.get(), 1, N, expr_value_sink{odd, take, &got});
        EXPECT_EQ(got.obs, (std::vector<int64_t>{1, 3, 5}));
        EXPECT_EQ(got.text, (std::vector<std::string>{"bcd", "", "xbx"}));
    }

    // upper() made to fail at observation 4: the run ends there with its
    // code, every string released.
    expr_builtins_install();
    expr_vm.installed = 1;
    const expr_builtin saved = expr_vm.builtins[OP_upper];
    expr_vm.builtins[OP_upper] = [](expr_frame *f, const int32_t *) { return f->obs == 4 ? 1 : 0; };
    for (bool plain : {true, false}) {
        prog p;
        // plain: a push and the call; else the loop runs it (a concatenation first).
        if (plain) p.w(EOP_SVAR).w(t).w(OP_upper).kind(1);
        else p.w(EOP_SVAR).w(t).str("").w(EOP_SCAT).w(OP_upper).kind(1);
        strval held[4];
        for (strval &h : held) h = strval_take(0);
        for (strval h : held) strval_free(0, h);
        const int before = strval_pool_count(0);
        result got;
        expr_eval_values(p.get(), 1, N, expr_value_sink{nullptr, take, &got});
        // The failure at 4 ends the run, so 5 and 6 are missing too. The equal pool count below
        // shows that the argument of the failed call was released.
        EXPECT_EQ(got.obs, (std::vector<int64_t>{1, 2, 3})) << plain;
        EXPECT_EQ(got.text, (std::vector<std::string>{"abcdef", "x", ""})) << plain;
        EXPECT_EQ(p->stop_code, 1u) << plain;
        EXPECT_EQ(strval_pool_count(0), before) << plain;
        // A record that failed before is not run again.
        result again;
        // stop_code is still set from the failed run, and that alone keeps the consumer from being
        // called.
        expr_eval_values(p.get(), 1, N, expr_value_sink{nullptr, take, &again});
        EXPECT_TRUE(again.obs.empty());
    }
    expr_vm.builtins[OP_upper] = saved;
}

TEST_F(ExprVmData, ByGroupValues)
{
    ASSERT_EQ(dsa_add_obs(s, 5, 1), 0);
    int ops[] = {OP_u_by, OP_u_bylastcall, OP_u_byindex, OP_u_byn1, OP_u_byn2};
    // Outside a by-group _by() is 0 and the others are 1, even though the store has five
    // observations.
    double outside[] = {0, 1, 1, 1, 1};
    double inside[] = {1, 0, 2, 3, 5};
    for (int i = 0; i < 5; ++i) {
        prog p;
        p.w(ops[i]);
        interp.by_prog_current = by_prog_state{};
        EXPECT_EQ(p.run(), outside[i]) << ops[i];
        // With this state the index is 2 and the bounds are 3 and 5. The last-call value is 0
        // here, where outside a group it is 1.
        interp.by_prog_current = by_prog_state{2, 3, 5, 3, 0};
        EXPECT_EQ(p.run(), inside[i]) << ops[i];
    }
}

// A handler that fails the run at observation 3: it stands for a string
// kernel that ran out of memory.
int failing_upper(expr_frame *f, const int32_t *)
{
    if (f->obs == 3) return 1;
    return 0;   // leaves its argument as it is
}
// Fails at observation 700 and otherwise leaves its argument in place, so a program calling it
// returns the argument's own value.
int failing_num(expr_frame *f, const int32_t *)
{
    if (f->obs == 700) return 1;
    return 0;
}

TEST_F(ExprVm, EntryPointsReportTheStopCode)
{
    // A record already failed is not run.
    for (int zero = 0; zero < 2; ++zero) {
        prog p;
        p.num(1);
        p.e->stop_code = 198;
        p.e->stop_gives_zero = static_cast<uint8_t>(zero);
        // 5 is neither of the possible results, so an entry point that returned the code without
        // setting the output would be caught.
        double x = 5;
        EXPECT_EQ(expr_eval_obs_rc(nullptr, p.get(), 1, &x), 198);
        // stop_gives_zero selects what a stopped record yields: 0 when set, "." when not. The code
        // returned is 198 either way.
        EXPECT_TRUE(same(x, zero ? 0.0 : MISS));
        strval v = nullptr;
        // The same record is marked as a string program without changing its code. That works
        // because a failed record is not run; the value comes back empty.
        p.kind(1);
        EXPECT_EQ(expr_eval_value(p.get(), 1, &v), 198);
        EXPECT_EQ(strval_length(v), 0);
        strval_free(0, v);
    }
    // An overflow to infinity leaves every numeric entry as ".".
    prog inf;
    // 1e308 * 10 exceeds the largest double. The run still succeeds with code 0, and the infinity
    // is turned into "." on the way out.
    inf.num(1e308).num(10).w(EOP_MUL);
    double x;
    EXPECT_EQ(expr_eval_obs_rc(nullptr, inf.get(), 1, &x), 0);
    EXPECT_TRUE(same(x, MISS));
    EXPECT_TRUE(same(expr_eval_obs(nullptr, inf.get(), 1), MISS));
    EXPECT_TRUE(same(expr_eval_scalar(inf.get(), 1), MISS));

    // A string evaluation that fails passes its code up instead of
    // handing back "" as if it were the value.
    // The table is filled first, so that its filling does not replace the
    // stand-in.
    expr_builtins_ready();
    expr_builtin saved = expr_vm.builtins[OP_upper];
    expr_builtin_register(OP_upper, failing_upper);
    prog up;
    up.str("abc").w(OP_upper).kind(1);
    char buf[EXPR_STRING_BUF];
    EXPECT_EQ(expr_eval_string(up.get(), 1, buf), 0);
    EXPECT_STREQ(buf, "abc");
    // The same program succeeds at observation 1 and fails at 3. The code is returned, the buffer
    // is emptied rather than left with "abc", and the code stays in the record.
    EXPECT_EQ(expr_eval_string(up.get(), 3, buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(up.e->stop_code, 1u);
    expr_builtin_register(OP_upper, saved);

    // invokememoryerror(): the fifth call fails as for exhausted memory.
    expr_vm.memerror_count = 0;
    // The call counter is shared by all programs, so it is cleared first; the runs then return 1,
    // 2, 3 and 4.
    prog me;
    me.w(OP_invokememoryerror);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(me.run(), i);
    // Set before the fifth run, so that the failure yields 0 instead of ".". The stop code is what
    // tells this 0 from a computed one.
    me.e->stop_gives_zero = 1;
    EXPECT_EQ(me.run(), 0);
    EXPECT_EQ(me.e->stop_code, 1u);
}

TEST_F(ExprVm, LongResultsAreCutAtTheBuffer)
{
    std::string big(5000, 'q');
    prog p;
    p.str(big).kind(1);
    char buf[EXPR_STRING_BUF];
    EXPECT_EQ(expr_eval_string(p.get(), 1, buf), 0);
    // The result is 5000 bytes long and is cut to 2045 without an error, as the code 0 above
    // shows.
    EXPECT_EQ(std::strlen(buf), 2045u);
}

TEST_F(ExprVmData, ParallelResultsEqualOneThread)
{
    const int64_t N = 20000;
    ASSERT_EQ(dsa_add_obs(s, N, 1), 0);
    int x = add(ST_DOUBLE, "x"), y = add(ST_FLOAT, "y"), z = add(ST_INT, "z");
    for (int64_t o = 1; o <= N; ++o) {
        // Every 97th x is .a, so missing values are spread over the whole range. y runs from -6 to
        // 6 and z from -3 to 3, which makes z > 0 come out both ways.
        dsa_put_double(s, x, o, o % 97 == 0 ? mv(1) : o * 0.5);
        dsa_put_float(s, y, o, static_cast<float>(o % 13) - 6);
        dsa_put_int(s, z, o, static_cast<int16_t>(o % 7 - 3));
    }
    // x*2 + y/3 - (z > 0)
    auto build = [&](prog &p) {
        // The postfix order is x 2 * y 3 / +, then z 0 > and the subtraction, so the comparison's
        // 0 or 1 is taken from the finished sum.
        p.w(EOP_NVAR).w(x).num(2).w(EOP_MUL).w(EOP_NVAR).w(y).num(3).w(EOP_DIV).w(EOP_ADD);
        p.w(EOP_NVAR).w(z).num(0).w(EOP_GT).w(EOP_SUB);
    };
    int32_t saved = par_processors();
    // The processor setting outlives the test, so the previous value is kept above and put back at
    // the end.
    par_set_processors(8);
    std::vector<double> one(N), many(N);
    for (int threads : {2, 4, 8}) {
        prog a, b;
        build(a);
        build(b);
        syntax_ctx *sc = nullptr;
        ASSERT_EQ(expr_eval_obs_range(sc, a.get(), 1, N, one.data(), 1), 0);
        ASSERT_EQ(expr_eval_obs_range(sc, b.get(), 1, N, many.data(), threads), 0);
        // Comparing the bytes demands the same bits from the threaded run, rounding and missing
        // codes included, not just close values.
        EXPECT_EQ(std::memcmp(one.data(), many.data(), N * sizeof(double)), 0) << threads;
    }
    // Observation 2: x = 1, y = -4, z = -1.
    EXPECT_EQ(one[1], 2 * 1.0 + (-4.0) / 3.0 - 0);
    // A failure at observation 700 stops both the same way: the code is
    // the record's, and later observations yield the stopped result.
    expr_builtins_ready();  // filled first, so that its filling keeps the stand-in
    expr_builtin saved_h = expr_vm.builtins[OP_exp];
    expr_builtin_register(OP_exp, failing_num);
    for (int threads : {1, 4}) {
        prog p;
        p.w(EOP_NVAR).w(x).w(OP_exp);
        std::vector<double> out(N);
        EXPECT_EQ(expr_eval_obs_range(nullptr, p.get(), 1, N, out.data(), threads), 1) << threads;
        EXPECT_EQ(out[698], 699 * 0.5) << threads;
        EXPECT_TRUE(same(out[699], MISS)) << threads;
        // The vector starts out as zeros, so "." in the last place shows that the results after
        // the failure are written and not merely left out.
        EXPECT_TRUE(same(out[N - 1], MISS)) << threads;
    }
    expr_builtin_register(OP_exp, saved_h);
    par_set_processors(saved);
}

}  // namespace
