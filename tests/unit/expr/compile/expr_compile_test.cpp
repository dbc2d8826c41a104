// The expression compiler: the extent the scanner finds and its errors,
// the code the parser emits (precedence, signs, literal forms), the literal
// pools, compile errors with their messages and codes, expected kinds, and
// the ownership of string literals across byte copies of a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/compile/expr_scan.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/expr/expr_test_record.h"
#include "tests/unit/thread_clock.h"

namespace {

// The shown lines joined by "|", blank lines dropped.
std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines) {
        if (l.find_first_not_of(' ') == std::string::npos) continue;
        if (!out.empty()) out += "|";
        out += l.substr(0, l.find_last_not_of(' ') + 1);
    }
    return out;
}

struct scan_result {
    int rc;
    std::string copy;  // the blank-free copy
    std::string rest;  // the line from the parse position on
    std::string shown;
};

scan_result scan(const std::string &line, int stop_at_bracket = 0, int wide = 0)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    std::vector<char> dst(buf.size() + 1, 'x');
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    int rc = expr_scan(&ctx, dst.data(), stop_at_bracket, wide);
    scan_result r{rc, rc == 0 ? dst.data() : "", rc == 0 ? ctx.position : "", joined(kmcl_capture_end(&cap))};
    return r;
}

// A name table of 129-byte slots (not the dataset's: references are numeric).
struct names {
    std::vector<char> slots;
    int count = 0;
    explicit names(std::initializer_list<const char *> list)
    {
        for (const char *n : list) {
            slots.resize(slots.size() + EXPR_NAME_SLOT, '\0');
            std::strcpy(&slots[count * EXPR_NAME_SLOT], n);
            ++count;
        }
    }
};

struct compile_result {
    int rc;
    std::string shown;
    std::string rest;
};

compile_result compile(record &r, const std::string &text, int expected = EXPR_EXPECT_EITHER,
                       const names *table = nullptr, int scan_only = 0)
{
    static names none{};
    const names &t = table ? *table : none;
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    int rc = expr_compile(&ctx, r.get(), expected, 0, scan_only, t.slots.empty() ? "" : t.slots.data(),
                          t.count);
    compile_result out{rc, joined(kmcl_capture_end(&cap)), ctx.position};
    return out;
}

class ExprCompile : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_capacity_ensure();
        saved_version = interp.version;
        saved_abbrev = interp.varabbrev;
    }
    void TearDown() override
    {
        interp.version = saved_version;
        interp.varabbrev = saved_abbrev;
    }
    int16_t saved_version = 0;
    uint8_t saved_abbrev = 1;
};

// ---- scanning ------------------------------------------------------------------------

TEST(ExprScan, ExtentsAndBlankFreeCopies)
{
    struct row {
        const char *line;
        int stop, wide;
        const char *copy, *rest;
    };
    const row rows[] = {
        {"x+1 if y", 0, 0, "x+1", "if y"},
        {"a == b", 0, 0, "a==b", ""},
        {"a = b", 0, 0, "a", "= b"},
        {"x, opt", 0, 0, "x", ", opt"},
        {"1,2\\3,4", 0, 1, "1,2\\3,4", ""},
        {"f(a, b) c", 0, 0, "f(a,b)", "c"},
        {"\"a b\" + \"c\"", 0, 0, "\"a b\"+\"c\"", ""},
        {"`\"say \"hi\" now\"' + x", 0, 0, "`\"say \"hi\" now\"'+x", ""},
        {"A'", 0, 0, "A'", ""},
        {"A' * B rest", 0, 0, "A'*B", "rest"},
        {"x {", 0, 0, "x", "{"},
        {"x[1] y", 0, 0, "x[1]", "y"},
        {"i] = 2", 1, 0, "i", "] = 2"},
        {"(a]b)", 1, 0, nullptr, nullptr},  // a bracket inside parentheses never stops
        {"x - -y z", 0, 0, "x--y", "z"},
    };
    for (const row &r : rows) {
        scan_result s = scan(r.line, r.stop, r.wide);
        if (!r.copy) {
            EXPECT_EQ(s.rc, 132) << r.line;
            continue;
        }
        EXPECT_EQ(s.rc, 0) << r.line;
        EXPECT_EQ(s.copy, r.copy) << r.line;
        EXPECT_EQ(s.rest, r.rest) << r.line;
    }
}

TEST(ExprScan, ErrorsWithTheirMessages)
{
    struct row {
        const char *line;
        int rc;
        const char *shown;
    };
    const row rows[] = {
        {"(x", 132, "too few ')' or ']'"},
        {"x[1", 132, "too few ')' or ']'"},
        {"x)", 132, "too many ')' or ']'"},
        {"x]", 132, "too many ')' or ']'"},
        {"\"abc", 132, "too few quotes"},
        {"`\"abc\"", 132, "too few quotes"},
        {"x +", 198, "invalid syntax"},
        {"", 198, "invalid syntax"},
    };
    for (const row &r : rows) {
        scan_result s = scan(r.line);
        EXPECT_EQ(s.rc, r.rc) << r.line;
        EXPECT_EQ(s.shown, r.shown) << r.line;
    }
}

// ---- parsing and emission ---------------------------------------------------------------

TEST_F(ExprCompile, PrecedenceAndAssociativity)
{
    names t{"a", "b", "c"};
    const int A[] = {EOP_NVAR, 1}, B[] = {EOP_NVAR, 2}, C[] = {EOP_NVAR, 3};
    auto seq = [&](std::initializer_list<int> words) { return std::vector<int32_t>(words); };
    struct row {
        const char *text;
        std::vector<int32_t> code;
    };
    const row rows[] = {
        // Left-associative by splitting at the rightmost operator.
        {"a-b-c", seq({A[0], A[1], B[0], B[1], EOP_SUB, C[0], C[1], EOP_SUB})},
        {"a-b+c", seq({A[0], A[1], B[0], B[1], EOP_SUB, C[0], C[1], EOP_ADD})},
        // `*` is split before `/`: a*b/c is a*(b/c), a/b*c is (a/b)*c.
        {"a*b/c", seq({A[0], A[1], B[0], B[1], C[0], C[1], EOP_DIV, EOP_MUL})},
        {"a/b*c", seq({A[0], A[1], B[0], B[1], EOP_DIV, C[0], C[1], EOP_MUL})},
        // Each comparison operator is its own level, in table order.
        {"a==b>=c", seq({A[0], A[1], B[0], B[1], C[0], C[1], EOP_GE, EOP_EQ})},
        {"a>=b==c", seq({A[0], A[1], B[0], B[1], EOP_GE, C[0], C[1], EOP_EQ})},
        {"a|b&c", seq({A[0], A[1], B[0], B[1], C[0], C[1], EOP_AND, EOP_OR})},
        {"a!=b", seq({A[0], A[1], B[0], B[1], EOP_NE})},
        {"a~=b", seq({A[0], A[1], B[0], B[1], EOP_NE})},
        // Signs after an operator stay unary.
        {"a*-b", seq({A[0], A[1], B[0], B[1], EOP_NEG, EOP_MUL})},
        {"a^-b", seq({A[0], A[1], B[0], B[1], EOP_NEG, EOP_POW})},
        {"a--b", seq({A[0], A[1], B[0], B[1], EOP_NEG, EOP_SUB})},
        {"!a", seq({A[0], A[1], EOP_NOT})},
        {"(a)", seq({A[0], A[1]})},
        {"[a]", seq({A[0], A[1]})},
        {"((a+b))*c", seq({A[0], A[1], B[0], B[1], EOP_ADD, C[0], C[1], EOP_MUL})},
    };
    for (const row &r : rows) {
        record rec;
        compile_result c = compile(rec, r.text, EXPR_EXPECT_NUMERIC, &t);
        ASSERT_EQ(c.rc, 0) << r.text << ": " << c.shown;
        EXPECT_EQ(rec.code(), r.code) << r.text;
        EXPECT_EQ(rec->result_kind, EXPR_RESULT_NUMERIC) << r.text;
    }
}

TEST_F(ExprCompile, PowerChainsAndTheOrderOfUnaryMinusByVersion)
{
    record r1;
    ASSERT_EQ(compile(r1, "2^3^2").rc, 0);
    // (2^3)^2: literals 2, 3 then POW, then 2 again (shared literal) and POW.
    EXPECT_EQ(r1.code(), (std::vector<int32_t>{EOP_PUSH_NUM, 0, EOP_PUSH_NUM, 1, EOP_POW, EOP_PUSH_NUM, 0, EOP_POW}));

    interp.version = 1500;
    record r2;
    ASSERT_EQ(compile(r2, "-2^2").rc, 0);
    EXPECT_EQ(r2.code(), (std::vector<int32_t>{EOP_PUSH_NUM, 0, EOP_PUSH_NUM, 0, EOP_POW, EOP_NEG}));

    interp.version = 400;
    record r3;
    ASSERT_EQ(compile(r3, "-2^2").rc, 0);
    EXPECT_EQ(r3.code(), (std::vector<int32_t>{EOP_PUSH_NUM, 0, EOP_NEG, EOP_PUSH_NUM, 0, EOP_POW}));
}

TEST_F(ExprCompile, NumberFormsAreSingleLiterals)
{
    struct row {
        const char *text;
        double value;
    };
    const row rows[] = {
        {"1e-5", 1e-5},      {"2.5D+3", 2500},   {"2.5D-1", 0.25},  {"1d3", 1000},
        {"1.8X+1", 3},       {"1.0X-3fe", 0x1p-1022}, {".", missing_double(0)},
        {".b", missing_double(2)}, {".d", missing_double(4)}, {".z", missing_double(26)},
        {"_pi", 3.141592653589793}, {"1.5", 1.5},
    };
    for (const row &r : rows) {
        record rec;
        compile_result c = compile(rec, r.text, EXPR_EXPECT_NUMERIC);
        ASSERT_EQ(c.rc, 0) << r.text << ": " << c.shown;
        EXPECT_EQ(rec.code(), (std::vector<int32_t>{EOP_PUSH_NUM, 0})) << r.text;
        ASSERT_EQ(rec->numlit_count, 1) << r.text;
        EXPECT_EQ(rec->numlits[0], r.value) << r.text;
    }
    // x-1 and e-1 are subtractions.
    names t{"x", "e"};
    for (const char *text : {"x-1", "e-1"}) {
        record rec;
        ASSERT_EQ(compile(rec, text, EXPR_EXPECT_NUMERIC, &t).rc, 0) << text;
        EXPECT_EQ(rec->code[rec->code_last], EOP_SUB) << text;
    }
}

TEST_F(ExprCompile, StringOperatorsAndTheirKinds)
{
    struct row {
        const char *text;
        int last_op;
        uint8_t kind;
    };
    const row rows[] = {
        {"\"ab\"*3", EOP_SREPEAT, EXPR_RESULT_STRING},
        {"3*\"ab\"", EOP_SREPEAT, EXPR_RESULT_STRING},
        {"\"a\"+\"b\"", EOP_SCAT, EXPR_RESULT_STRING},
        {"\"a\"<\"b\"", EOP_SLT, EXPR_RESULT_NUMERIC},
        {"\"a\"==\"b\"", EOP_SEQ, EXPR_RESULT_NUMERIC},
        {"\"a\"!=\"b\"", EOP_SNE, EXPR_RESULT_NUMERIC},
        {"`\"a\"b\"'+\"c\"", EOP_SCAT, EXPR_RESULT_STRING},
    };
    for (const row &r : rows) {
        record rec;
        compile_result c = compile(rec, r.text);
        ASSERT_EQ(c.rc, 0) << r.text << ": " << c.shown;
        EXPECT_EQ(rec->code[rec->code_last], r.last_op) << r.text;
        EXPECT_EQ(rec->result_kind, r.kind) << r.text;
    }
    record rec;
    ASSERT_EQ(compile(rec, "`\"a\"b\"'").rc, 0);
    ASSERT_EQ(rec->strlit_count, 1);
    EXPECT_STREQ(strval_data(rec->strlits[0]), "a\"b");
}

TEST_F(ExprCompile, LiteralPoolsShareEqualValues)
{
    record r1;
    ASSERT_EQ(compile(r1, "1+1+1").rc, 0);
    EXPECT_EQ(r1->numlit_count, 1);
    record r2;
    ASSERT_EQ(compile(r2, "\"a\"+\"a\"").rc, 0);
    EXPECT_EQ(r2->strlit_count, 1);
    record r3;
    ASSERT_EQ(compile(r3, ".a+.a+.").rc, 0);
    EXPECT_EQ(r3->numlit_count, 2);
}

TEST_F(ExprCompile, LimitsOfLiteralsAndCodeWords)
{
    // 300 distinct numbers compile; the 301st fails.
    std::string text = "1";
    for (int i = 2; i <= 300; ++i) text += "+" + std::to_string(i);
    record ok;
    EXPECT_EQ(compile(ok, text).rc, 0);
    EXPECT_EQ(ok->numlit_count, 300);
    record over;
    compile_result c = compile(over, text + "+301");
    EXPECT_EQ(c.rc, 130);
    EXPECT_EQ(c.shown, "too many numeric literals");
    EXPECT_EQ(over->numlit_count, 0);

    // 1+1+...: 2 words per literal, 1 per operator; n terms give 3n-1
    // words.  801 terms give 2402 words.
    auto ones = [](int n) {
        std::string s = "1";
        for (int i = 1; i < n; ++i) s += "+1";
        return s;
    };
    record fits;
    // 800 terms: 2399 words, the last at index 2398; one more "+1" overflows.
    EXPECT_EQ(compile(fits, ones(800)).rc, 0);
    EXPECT_EQ(fits->code_last, 2398);
    record too_long;
    c = compile(too_long, ones(801));
    EXPECT_EQ(c.rc, 130);
    EXPECT_EQ(c.shown, "expression too long");

    // Exactly 2400 words: 799 terms (2396 words), then a negated literal
    // and its ADD (4 words); a second NEG is one word too many.
    record exact;
    EXPECT_EQ(compile(exact, ones(799) + "+-1").rc, 0);
    EXPECT_EQ(exact->code_last, 2399);
    record one_more;
    EXPECT_EQ(compile(one_more, ones(799) + "+--1").rc, 130);
}

TEST_F(ExprCompile, CompileErrorsWithMessagesAndCodes)
{
    names t{"price", "pricex", "x"};
    struct row {
        const char *text;
        int expected;
        int rc;
        const char *shown;
    };
    const row rows[] = {
        {"\"a\"-\"b\"", EXPR_EXPECT_EITHER, 109, "type mismatch"},
        {"\"a\"+1", EXPR_EXPECT_EITHER, 109, "type mismatch"},
        {"-\"a\"", EXPR_EXPECT_EITHER, 109, "type mismatch"},
        {"!\"a\"", EXPR_EXPECT_EITHER, 109, "type mismatch"},
        {"\"a\"^2", EXPR_EXPECT_EITHER, 109, "type mismatch"},
        {"\"a\"", EXPR_EXPECT_NUMERIC, 109, "type mismatch"},
        {"1", EXPR_EXPECT_STRING, 109, "type mismatch"},
        {"1", EXPR_EXPECT_NUM_OR_MAT, 0, ""},
        // Numeric-or-matrix compiles in matrix mode, where names are not variables.
        {"x", EXPR_EXPECT_NUM_OR_MAT, 111, "x not found"},
        {"\"a\"", EXPR_EXPECT_NUM_OR_MAT, 109, "type mismatch"},
        {"(x", EXPR_EXPECT_EITHER, 132, "too few ')' or ']'"},
        {"x)", EXPR_EXPECT_EITHER, 132, "too many ')' or ']'"},
        {"()", EXPR_EXPECT_EITHER, 198, "invalid syntax"},
        {"x+()", EXPR_EXPECT_EITHER, 198, "invalid syntax"},
        {"nosuch", EXPR_EXPECT_EITHER, 111, "nosuch not found"},
        {"pric", EXPR_EXPECT_EITHER, 111, "pric ambiguous abbreviation"},
        {"1x", EXPR_EXPECT_EITHER, 198, "1x invalid name"},
        {"_n[1]", EXPR_EXPECT_EITHER, 198, "invalid syntax"},
        {"_pi[1]", EXPR_EXPECT_EITHER, 198, "invalid syntax"},
        {"\"a\"b", EXPR_EXPECT_EITHER, 198, "invalid syntax"},
        {"nosuchfn(1)", EXPR_EXPECT_EITHER, 133, "unknown function nosuchfn()"},
        {"Abs(1)", EXPR_EXPECT_EITHER, 133, "unknown function Abs()"},
        {"c(nosuch)", EXPR_EXPECT_EITHER, 133, "c(nosuch) undefined"},
        {"[eq1]x", EXPR_EXPECT_EITHER, 303, "equation eq1 not found"},
        // No estimation results: the standard message of 111.
        {"_b[x]", EXPR_EXPECT_EITHER, 111, "no variables defined"},
    };
    for (const row &r : rows) {
        record rec;
        compile_result c = compile(rec, r.text, r.expected, &t);
        EXPECT_EQ(c.rc, r.rc) << r.text;
        EXPECT_EQ(c.shown, r.shown) << r.text;
        if (r.rc != 0) {
            EXPECT_EQ(rec->numlit_count, 0) << r.text;
            EXPECT_EQ(rec->strlit_count, 0) << r.text;
        }
    }
}

TEST_F(ExprCompile, VariableLookupAndAbbreviation)
{
    names t{"price", "pricex", "weight"};
    struct row {
        const char *text;
        uint8_t abbrev;
        int rc;
        int var;
    };
    const row rows[] = {
        {"price", 1, 0, 1}, {"pricex", 1, 0, 2}, {"wei", 1, 0, 3},
        {"pric", 1, 111, 0}, {"wei", 0, 111, 0}, {"weight", 0, 0, 3},
    };
    for (const row &r : rows) {
        interp.varabbrev = r.abbrev;
        record rec;
        compile_result c = compile(rec, r.text, EXPR_EXPECT_NUMERIC, &t);
        EXPECT_EQ(c.rc, r.rc) << r.text << " abbrev " << int(r.abbrev);
        if (r.rc == 0) EXPECT_EQ(rec.code(), (std::vector<int32_t>{EOP_NVAR, r.var})) << r.text;
    }
}

TEST_F(ExprCompile, SystemNamesAndSubscriptedVariables)
{
    names t{"x"};
    record r1;
    ASSERT_EQ(compile(r1, "_n+_N", EXPR_EXPECT_NUMERIC, &t).rc, 0);
    EXPECT_EQ(r1.code(), (std::vector<int32_t>{OP_u_n, OP_u_N, EOP_ADD}));
    EXPECT_EQ(r1->parallel_safe, 1);

    record r2;
    ASSERT_EQ(compile(r2, "x[_n-1]", EXPR_EXPECT_NUMERIC, &t).rc, 0);
    EXPECT_EQ(r2.code(), (std::vector<int32_t>{OP_u_n, EOP_PUSH_NUM, 0, EOP_SUB, EOP_NVAR_AT, 1}));
    EXPECT_EQ(r2->parallel_safe, 0);
    EXPECT_EQ(r2->one_pass_safe, 1);

    // The collector receives every variable read.
    record r3;
    expr_var_collector col;
    r3->var_collector = &col;
    std::vector<char> buf{'x', '+', 'x', '[', '1', ']', '\0'};
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    ASSERT_EQ(expr_compile(&ctx, r3.get(), 0, 0, 0, t.slots.data(), t.count), 0);
    EXPECT_EQ(col.var_count, 2);
    EXPECT_EQ(col.vars[0], 1);
    expr_collector_free(&col, 1);
    EXPECT_EQ(col.vars, nullptr);
    EXPECT_EQ(col.capacity, 0);
}

TEST_F(ExprCompile, ScanOnlyMovesPastTheExpression)
{
    record rec;
    compile_result c = compile(rec, "a + b if c", EXPR_EXPECT_NUMERIC, nullptr, 1);
    EXPECT_EQ(c.rc, 0);
    EXPECT_EQ(c.rest, "if c");
    EXPECT_EQ(rec->text_end - rec->text_start, 6);
}

TEST_F(ExprCompile, CompileTextWithoutResetKeepsEarlierLiterals)
{
    record rec;
    parse_ctx ctx{};
    ASSERT_EQ(expr_compile_text(&ctx, "7+\"q\"*2", rec.get(), EXPR_EXPECT_EITHER), 109);
    ASSERT_EQ(expr_compile_text(&ctx, "8", rec.get(), EXPR_EXPECT_NUMERIC), 0);
    EXPECT_EQ(rec->numlit_count, 3);  // 7 and 2 from the failed compile, then 8
    EXPECT_EQ(rec->numlits[rec->code[1]], 8.0);
}

TEST(ExprCollector, GrowsByHundredsAndDropsDuplicatesWhenFull)
{
    expr_var_collector c;
    EXPECT_NE(expr_collector_add_var(nullptr, 1), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(expr_collector_add_var(&c, 5), 0);
    EXPECT_EQ(c.capacity, 100);
    // Full: the list is sorted and made unique before it grows.
    ASSERT_EQ(expr_collector_add_var(&c, 7), 0);
    EXPECT_EQ(c.capacity, 100);
    EXPECT_EQ(c.var_count, 2);
    expr_term_entry t{};
    std::strcpy(t.op, "L.");
    t.var = 9;
    ASSERT_EQ(expr_collector_add_ts_term(&c, &t), 0);
    EXPECT_EQ(c.ts_count, 1);
    EXPECT_EQ(c.var_count, 3);
    EXPECT_STREQ(c.ts_terms[0].op, "L.");
    expr_collector_free(&c, 1);
    EXPECT_EQ(c.var_count + c.ts_count + c.fv_count + c.capacity, 0);
}

// ---- ownership of string literals ------------------------------------------------------

TEST_F(ExprCompile, ByteCopiesNeverReleaseTheOriginalsLiterals)
{
    record original;
    std::string long_text(3000, 'z');
    ASSERT_EQ(compile(original, "\"short\"+\"" + long_text + "\"").rc, 0);
    ASSERT_EQ(original->strlit_count, 2);
    strval short_lit = original->strlits[0];
    strval long_lit = original->strlits[1];
    ASSERT_TRUE(strval_is_short(short_lit));
    ASSERT_TRUE(strval_is_long(long_lit));
    // A literal of the record carries the shared mark, so evaluation never
    // releases it.
    EXPECT_NE(reinterpret_cast<GSO *>(long_lit)->flags & GSO_FLAG_BORROWED, 0);

    // Copies for a one-pass work area and for two threads, released first.
    for (int copy_no = 0; copy_no < 3; ++copy_no) {
        auto copy = std::make_unique<compiled_expr>();
        std::memcpy(copy.get(), original.get(), sizeof(compiled_expr));
        EXPECT_FALSE(expr_owns_literals(copy.get()));
        expr_reset(copy.get());
        EXPECT_EQ(copy->strlit_count, 0);
        // The original's literals are untouched.
        ASSERT_EQ(original->strlit_count, 2);
        EXPECT_EQ(original->strlits[0], short_lit);
        EXPECT_STREQ(strval_data(original->strlits[0]), "short");
        EXPECT_EQ(strval_length(original->strlits[1]), 3000);
        EXPECT_NE(reinterpret_cast<GSO *>(long_lit)->flags & GSO_FLAG_BORROWED, 0);
    }
    // The original still owns them and releases them.
    EXPECT_TRUE(expr_owns_literals(original.get()));
    expr_free_values(original.get());
    EXPECT_EQ(original->strlit_count, 0);
    // A reset record compiled again owns its new literals.
    ASSERT_EQ(compile(original, "\"again\"").rc, 0);
    EXPECT_TRUE(expr_owns_literals(original.get()));
}

TEST_F(ExprCompile, AValueThatIsAlreadySharedIsNotOwned)
{
    record rec;
    std::string text(3000, 'q');
    strval v = strval_alloc(-1, STRVAL_TEXT, static_cast<int64_t>(text.size()) + 1, text.c_str());
    ASSERT_TRUE(strval_is_long(v));
    reinterpret_cast<GSO *>(v)->flags |= GSO_FLAG_BORROWED;
    int k = -1;
    ASSERT_EQ(expr_string_value_literal(rec.get(), v, &k), 0);
    EXPECT_EQ(rec->strlit_not_owned[k], 1);
    expr_free_values(rec.get());
    // Left alone by the record: still marked, still readable, ours to free.
    EXPECT_NE(reinterpret_cast<GSO *>(v)->flags & GSO_FLAG_BORROWED, 0);
    EXPECT_EQ(strval_length(v), 3000);
    reinterpret_cast<GSO *>(v)->flags &= static_cast<uint8_t>(~GSO_FLAG_BORROWED);
    strval_free(-1, v);

    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    EXPECT_EQ(expr_string_value_literal(rec.get(), nullptr, &k), 9567);
    EXPECT_EQ(joined(kmcl_capture_end(&cap)), "invalid NULL string literal");
}

// ---- nesting and long texts -------------------------------------------------------------

std::string repeated(const std::string &s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Chains and nests too deep for the program end in "expression too long"
// as the parser goes down, not by running off the stack; a chain just
// inside the code limit still compiles.
TEST_F(ExprCompile, DeepTextsEndInExpressionTooLong)
{
    interp.version = 1510;
    struct row {
        const char *what;
        std::string text;
        int expected;
        int rc;
    };
    const row rows[] = {
        {"50,000 terms", "1" + repeated("+1", 49999), EXPR_EXPECT_EITHER, 130},
        {"60,000 nots", repeated("!", 60000) + "1", EXPR_EXPECT_EITHER, 130},
        {"100,000 minus signs", repeated("-", 100000) + "1", EXPR_EXPECT_EITHER, 130},
        {"100,000 minus signs, matrix", repeated("-", 100000) + "1", EXPR_EXPECT_NUM_OR_MAT, 130},
        {"string sum", "\"a\"" + repeated("+\"a\"", 49999), EXPR_EXPECT_EITHER, 130},
        {"power chain", "2" + repeated("^2", 49999), EXPR_EXPECT_EITHER, 130},
        {"100,000 calls", repeated("abs(", 100000) + "1" + repeated(")", 100000), EXPR_EXPECT_EITHER, 130},
        {"transposes", "(1,2)" + repeated("'", 100000), EXPR_EXPECT_NUM_OR_MAT, 130},
        {"negated groups", repeated("-(", 50000) + "1" + repeated(")", 50000), EXPR_EXPECT_EITHER, 130},
        {"2,398 minus signs", repeated("-", 2398) + "1", EXPR_EXPECT_EITHER, 0},
        {"1,200 system names", "_n" + repeated("+_n", 1199), EXPR_EXPECT_EITHER, 0},
        {"100,000 parentheses", repeated("(", 100000) + "1" + repeated(")", 100000), EXPR_EXPECT_EITHER, 0},
        {"100,000 parentheses, matrix", repeated("(", 100000) + "1" + repeated(")", 100000),
         EXPR_EXPECT_NUM_OR_MAT, 0},
    };
    for (const row &r : rows) {
        record rec;
        compile_result c = compile(rec, r.text, r.expected);
        EXPECT_EQ(c.rc, r.rc) << r.what;
        EXPECT_EQ(c.shown, r.rc ? "expression too long" : "") << r.what;
        EXPECT_EQ(expr_cs.nesting, 0) << r.what;
    }
    // The parser is usable afterwards.
    record after;
    ASSERT_EQ(compile(after, "-(1+2)*3").rc, 0);
    EXPECT_EQ(after->code[after->code_last], EOP_MUL);
}

// Scanning is linear in the text: deep nesting used to walk the rest of
// the text again at every level (100,000 parentheses took seconds, 100,000
// calls minutes). Each form is compiled at two depths, 25,000 and 100,000:
// four times the text must take well under sixteen times as long (what a
// walk per level gives), whatever the machine's speed or load.
TEST_F(ExprCompile, DeepNestingCompilesInLinearTime)
{
    auto forms = [](int n) {
        return std::vector<std::string>{
            repeated("(", n) + "1" + repeated(")", n),
            repeated("abs(", n) + "1" + repeated(")", n),
            repeated("max(1,", n) + "1" + repeated(")", n),
            "1" + repeated("+(1)", n),
            repeated("-", 2 * n) + "1",
            repeated("x[", n) + "1" + repeated("]", n),
        };
    };
    names table{"x"};
    // The processor time of this thread, the best of five: time the thread
    // spent waiting for a processor on a loaded machine is not the
    // compiler's work.
    auto best_seconds = [&](const std::string &t) {
        double best = 1e30;
        for (int k = 0; k < 5; ++k) {
            record rec;
            const double start = test_thread_seconds();
            compile(rec, t, EXPR_EXPECT_EITHER, &table);
            best = std::min(best, test_thread_seconds() - start);
        }
        return best;
    };
    // Eight times the depth: linear work takes about 8 times as long (more
    // on a busy machine, whose caches the larger texts overflow), quadratic
    // work 64 times.
    const std::vector<std::string> small = forms(12500), large = forms(100000);
    for (size_t i = 0; i < small.size(); ++i) {
        const double t1 = best_seconds(small[i]), t8 = best_seconds(large[i]);
        EXPECT_LT(t8, 24 * t1 + 0.05) << large[i].substr(0, 12) << ": " << t1 << " s, then " << t8 << " s";
    }
}

}  // namespace
