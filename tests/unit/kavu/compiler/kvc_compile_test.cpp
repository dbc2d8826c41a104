// The words the Kavu compiler emits for statements and expressions, and its
// compile-time messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

// What one run of compile() left behind. When no function named <istmt0> can be found afterwards,
// words stays empty, so a test has to check the result before it indexes into it.
struct compiled {
    kvc_result result;
    std::vector<int32_t> words;  // the whole code
    std::string shown;           // what the compiler printed
};

// The words as the compiler emits them (the optimiser off).
compiled compile(const std::string &line, int version = 1510)
{
    // The optimiser switch, the version and the quiet level are shared by the whole process. Each
    // is saved before it is changed and put back before the words are read, so one test's settings
    // don't reach the next.
    const uint8_t optimise = set_shared.kavuoptimize;
    set_shared.kavuoptimize = 0;
    const int16_t saved_version = interp.version;
    interp.version = static_cast<int16_t>(version);
    // A fresh control block drops whatever the previous compile left in it. It is not reset again
    // afterwards, which is why Messages can still read kvc_ctl.failed once compile() has returned.
    kvc_ctl = kvc_lex_control();
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 0;
    kmcl_capture cap;
    kmcl_capture_begin(&cap, 200);
    compiled c;
    c.result = kvc_compile(line, 0);
    // Each captured line gets its newline back, so an expected text ends in a newline, and one
    // that begins with a newline expects an empty line first.
    for (const std::string &l : kmcl_capture_end(&cap)) c.shown += l + "\n";
    interp.quiet_level = quiet;
    interp.version = saved_version;
    set_shared.kavuoptimize = optimise;
    if (KavuValue *f = kv_find_function(nullptr, "<istmt0>", nullptr)) {
        const int32_t *w = static_cast<const int32_t *>(f->data);
        // The rows field of a function is its length in 32-bit words. The words are copied out
        // before the release, so the returned struct holds no pointer into the function's own
        // storage.
        c.words.assign(w, w + f->rows);
        kv_release(f);
    }
    return c;
}

// The body: the words from 4 up to the end-of-code opcode at the position
// the prologue jump names, less one.
std::vector<int32_t> body(const compiled &c)
{
    // Words 0 to 3 hold two versions, the jump opcode and its target, so anything shorter than
    // five words has no body. For the line "1" the body is words 4 to 6, the end opcode is word 7
    // and the target is 8. The range then stops before 8 - 1 = 7.
    if (c.words.size() < 5) return {};
    return std::vector<int32_t>(c.words.begin() + 4, c.words.begin() + c.words[3] - 1);
}

// Reads the double that starts at an absolute word position, such as the operand of
// OP_PUSH_DOUBLE. It spans two 32-bit words, and memcpy avoids reading them through a pointer to
// another type.
double pool_double(const compiled &c, int32_t pos)
{
    double x;
    std::memcpy(&x, &c.words[static_cast<size_t>(pos)], 8);
    return x;
}

TEST(KvcCompile, HeaderPrologueAndPools)
{
    const compiled c = compile("x = 2.5");
    ASSERT_EQ(c.result, KVC_CREATED) << c.shown;
    EXPECT_EQ(c.words[0], 1510);
    EXPECT_EQ(c.words[1], 1510);
    EXPECT_EQ(c.words[2], OP_JUMP);
    // body: push 2.5, store into slot 0, pop
    const std::vector<int32_t> b = body(c);
    // Five words: the push with its pool position, the store with its slot, and the pop.
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0], OP_PUSH_DOUBLE);
    EXPECT_EQ(pool_double(c, b[1]), 2.5);
    EXPECT_EQ(b[1] % 2, 0);  // the double lies on an even word
    EXPECT_EQ((std::vector<int32_t>(b.begin() + 2, b.end())), (std::vector<int32_t>{OP_STORE_LOCAL, 0, OP_POP}));
    // The target of the jump in word 2 is the first word of the prologue. The prologue runs first
    // and then jumps back to the body at word 4.
    const size_t pro = static_cast<size_t>(c.words[3]);
    EXPECT_EQ(c.words[pro - 1], OP_END);
    // prologue: 4 0; 34 1 "x"; jump back to 4
    EXPECT_EQ((std::vector<int32_t>(c.words.begin() + pro, c.words.begin() + pro + 4)),
              (std::vector<int32_t>{OP_ARGS_EXACT, 0, OP_BIND_GLOBAL, 1}));
    EXPECT_EQ(c.words[pro + 4], 1);  // one word of name
    // The name is stored as text with its terminator, so "x" and its zero byte fit in a single
    // four-byte word and the next opcode follows at pro + 6.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&c.words[pro + 5])), "x");
    EXPECT_EQ(c.words[pro + 6], OP_JUMP);
    EXPECT_EQ(c.words[pro + 7], 4);

    // y = x: x is read first (an external, 34 3), then y is stored (34 1).
    const compiled none = compile("y = x");
    const size_t p2 = static_cast<size_t>(none.words[3]);
    EXPECT_EQ(none.words[p2 + 2], OP_BIND_GLOBAL);
    EXPECT_EQ(none.words[p2 + 3], 3);
    // Each binding takes four words here: opcode, kind, name length and one word of name. The one
    // for x fills p2 + 2 to p2 + 5, so the kind word for y lies at p2 + 7 and the jump back at p2
    // + 10.
    EXPECT_EQ(none.words[p2 + 7], 1);
    EXPECT_EQ(none.words[p2 + 10], OP_JUMP);  // no literal pool follows the jump back
    EXPECT_EQ(none.words.size(), p2 + 12);
}

TEST(KvcCompile, ExpressionWords)
{
    // Local slots are numbered in the order the compiler meets the names: in a = b = c, c gets 0,
    // b gets 1 and a gets 2. Powers group from the left, so 2^3^2 is (2^3)^2, or 64 and not 512.
    // In -2^2 the negation comes after the power, while a plain -1 is a single literal. The values
    // 1, 0 and missing have opcodes without operands. An expression that is neither assigned,
    // stepped nor cast to void ends in OP_DISPLAY.
    struct Case {
        const char *line;
        std::vector<int32_t> body;  // -1 stands for any literal position
    } cases[] = {
        {"1-2-3", {OP_PUSH_ONE, OP_PUSH_DOUBLE, -1, OP_SUB, OP_PUSH_DOUBLE, -1, OP_SUB, OP_DISPLAY, OP_POP}},
        {"2^3^2", {OP_PUSH_DOUBLE, -1, OP_PUSH_DOUBLE, -1, OP_POW_MATRIX, OP_PUSH_DOUBLE, -1, OP_POW_MATRIX,
                   OP_DISPLAY, OP_POP}},
        {"-2^2", {OP_PUSH_DOUBLE, -1, OP_PUSH_DOUBLE, -1, OP_POW_MATRIX, OP_NEG, OP_DISPLAY, OP_POP}},
        {"2:^3", {OP_PUSH_DOUBLE, -1, OP_PUSH_DOUBLE, -1, OP_CPOW_ELEMENT, OP_DISPLAY, OP_POP}},
        {"-1", {OP_PUSH_DOUBLE, -1, OP_DISPLAY, OP_POP}},
        {"1", {OP_PUSH_ONE, OP_DISPLAY, OP_POP}},
        {"0", {OP_PUSH_ZERO, OP_DISPLAY, OP_POP}},
        {".", {OP_PUSH_MISSING, OP_DISPLAY, OP_POP}},
        {"2i", {OP_PUSH_IMAG, -1, OP_DISPLAY, OP_POP}},
        {"\"ab\"", {OP_PUSH_STRING, -1, OP_DISPLAY, OP_POP}},
        {"x = 1, 2", {OP_PUSH_ONE, OP_PUSH_DOUBLE, -1, OP_ROWJOIN, OP_STORE_LOCAL, 0, OP_POP}},
        {"a = b = c", {OP_PUSH_LOCAL, 0, OP_STORE_LOCAL, 1, OP_STORE_LOCAL, 2, OP_POP}},
        {"(x) = 1", {OP_PUSH_ONE, OP_STORE_LOCAL, 0, OP_POP}},
        {"x[1, 2] = 3", {OP_PUSH_DOUBLE, -1, OP_PUSH_ONE, OP_PUSH_DOUBLE, -1, OP_STORE_SUB2, 0, OP_POP}},
        {"x[1] = 3", {OP_PUSH_DOUBLE, -1, OP_PUSH_ONE, OP_STORE_SUB1, 0, OP_POP}},
        {"x[|r|] = 3", {OP_PUSH_DOUBLE, -1, OP_PUSH_LOCAL, 1, OP_STORE_RANGE, 0, OP_POP}},
        {"i++", {OP_PUSH_LOCAL, 0, OP_INC_LOCAL, 0, OP_POP}},
        {"++i", {OP_INC_LOCAL, 0, OP_PUSH_LOCAL, 0, OP_POP}},
        {"x'y", {OP_PUSH_LOCAL, 0, OP_TRANSPOSE, OP_PUSH_LOCAL, 1, OP_MUL, OP_DISPLAY, OP_POP}},
        {"x[1, ]", {OP_PUSH_LOCAL, 0, OP_PUSH_ONE, OP_PUSH_MISSING, OP_SUB2, OP_DISPLAY, OP_POP}},
        {"ln(x)", {OP_PUSH_LOCAL, 0, OP_CALL_BUILTIN, 14, 1, OP_DISPLAY, OP_POP}},
        {"log(x)", {OP_PUSH_LOCAL, 0, OP_CALL_BUILTIN, 14, 1, OP_DISPLAY, OP_POP}},
        {"f(1, 2)", {OP_PUSH_ONE, OP_PUSH_DOUBLE, -1, OP_CALL_USER, 0, 2, OP_DISPLAY, OP_POP}},
        {"f((1, 2))", {OP_PUSH_ONE, OP_PUSH_DOUBLE, -1, OP_ROWJOIN, OP_CALL_USER, 0, 1, OP_DISPLAY, OP_POP}},
        {"(void) f()", {OP_CALL_USER, 0, 0, OP_POP}},
        {"p = &x", {OP_PUSH_LOCAL, 0, OP_ADDRESS, OP_STORE_LOCAL, 1, OP_POP}},
        {"*p = 2", {OP_PUSH_DOUBLE, -1, OP_PUSH_LOCAL, 0, OP_DEREF, OP_STORE_AT, OP_POP}},
        {"NULL", {OP_PUSH_NULL, OP_DISPLAY, OP_POP}},
        {"VOID", {OP_PUSH_EMPTY, OP_DISPLAY, OP_POP}},
        {"a ? b : c", {OP_PUSH_LOCAL, 0, OP_JUMP_FALSE, -1, OP_PUSH_LOCAL, 1, OP_JUMP, -1, OP_PUSH_LOCAL, 2,
                       OP_DISPLAY, OP_POP}},
        {"x == 1", {OP_PUSH_LOCAL, 0, OP_PUSH_ONE, OP_EQ, OP_DISPLAY, OP_POP}},
        {"x :* 3", {OP_PUSH_LOCAL, 0, OP_PUSH_DOUBLE, -1, OP_CMUL, OP_DISPLAY, OP_POP}},
        {"a \\ b", {OP_PUSH_LOCAL, 0, OP_PUSH_LOCAL, 1, OP_COLJOIN, OP_DISPLAY, OP_POP}},
    };
    for (const Case &k : cases) {
        const compiled c = compile(k.line);
        ASSERT_EQ(c.result, KVC_CREATED) << k.line << ": " << c.shown;
        // Literal positions and jump targets depend on the length of the whole code, so they are
        // blanked in the result wherever the row has -1. Their place in the sequence is still
        // checked, but not their value.
        std::vector<int32_t> b = body(c);
        // The sizes have to agree before the loop below, which uses one index for both vectors.
        ASSERT_EQ(b.size(), k.body.size()) << k.line;
        for (size_t i = 0; i < b.size(); ++i)
            if (k.body[i] == -1) b[i] = -1;
        EXPECT_EQ(b, k.body) << k.line;
    }
}

TEST(KvcCompile, LiteralValuesAndSharing)
{
    const compiled c = compile("x = -1 + 7 + 7");
    const std::vector<int32_t> b = body(c);
    ASSERT_GE(b.size(), 6u);
    // The sign is folded into the literal, so the pool holds -1 itself and the code needs no
    // separate negation.
    EXPECT_EQ(pool_double(c, b[1]), -1);
    // Words 1, 3 and 6 are the operands of the three pushes, with the first addition between them
    // at word 4.
    EXPECT_EQ(b[3], b[6]);  // the two 7s share one pool slot
    EXPECT_EQ(pool_double(c, b[3]), 7);
}

TEST(KvcCompile, StatementWords)
{
    // for: init, pop; top: cond, 28 brk; 1 body; cont: step, pop; 1 top; body: stmt; 1 cont; brk
    const compiled f = compile("for (i = 1; i <= 3; i++) s = i");
    ASSERT_EQ(f.result, KVC_CREATED) << f.shown;
    const std::vector<int32_t> b = body(f);
    // Jump targets are absolute, so index i of this list is position i + 4. The step is laid out
    // before the body, as in the source. A true condition therefore jumps over it to 24, the body
    // returns to it at 17, and the step goes back to the test at 8.
    const std::vector<int32_t> want = {
        OP_PUSH_ONE, OP_STORE_LOCAL, 0, OP_POP,                               // 4..7
        OP_PUSH_LOCAL, 0, OP_PUSH_DOUBLE, -1, OP_LE, OP_JUMP_FALSE, 31,       // 8..14 top
        OP_JUMP, 24,                                                          // 15..16
        OP_PUSH_LOCAL, 0, OP_INC_LOCAL, 0, OP_POP, OP_JUMP, 8,                // 17..23 continue
        OP_PUSH_LOCAL, 0, OP_STORE_LOCAL, 1, OP_POP, OP_JUMP, 17,             // 24..30 body; 31 break
    };
    std::vector<int32_t> got = b;
    ASSERT_EQ(got.size(), want.size());
    // Index 7, position 11, is the pool position of the literal 3. It is the only operand masked
    // here, so all the jump targets are compared exactly.
    got[7 - 4 + 4] = -1;
    EXPECT_EQ(got, want);

    const compiled w = compile("while (x) x = 0");
    // The body ends at word 13 with the jump back to 4, so a false condition leaves for 14, the
    // first word after the loop.
    EXPECT_EQ(body(w), (std::vector<int32_t>{OP_PUSH_LOCAL, 0, OP_JUMP_FALSE, 14, OP_PUSH_ZERO, OP_STORE_LOCAL, 0,
                                             OP_POP, OP_JUMP, 4}));
    const compiled i = compile("if (x) y = 1; else y = 2");
    // Only success is checked here: the semicolon before else must not end the if statement.
    ASSERT_EQ(i.result, KVC_CREATED) << i.shown;
    // A statement ends at its ';', so a label must lie in the same block.
    const compiled g = compile("{ goto done; x = 1; done: y = 2 }");
    ASSERT_EQ(g.result, KVC_CREATED) << g.shown;
    EXPECT_EQ(body(g)[0], OP_JUMP);
    // The goto fills words 4 and 5, and x = 1 fills 6 to 9 with push, store, slot and pop.
    EXPECT_EQ(body(g)[1], 10);  // the position of done
    const compiled v = compile("version 8.9");
    // The version operand is the number times one hundred, in the same form as the 1510 in the
    // header words.
    EXPECT_EQ(body(v), (std::vector<int32_t>{OP_VERSION, 890}));
}

TEST(KvcCompile, Messages)
{
    // The text has to match everything printed, not just a part of it. Several rows differ in one
    // detail from a line that compiles: a plain definition of abs is refused because the name is
    // built in, while the doppelganger form is refused for nosuch because that name is not.
    struct Case {
        const char *line;
        int version;
        const char *shown;
    } cases[] = {
        {"version 15.11", 1510, "version number invalid\n"},
        {"version .", 1510, "version number invalid\n"},
        {"printf()", 1510, "wrong number of arguments for printf()\n"},
        {"break", 1510, "misplaced break or continue\n"},
        {"goto nowhere", 1510, "nowhere undefined tag\n"},
        {"{ a: a: x = 1 }", 1510, "a:  tag multiply defined\n"},
        {"this", 1510, "'this' found where almost anything else expected\n"},
        {"function f() {", 1510, "\nunexpected end of line\n"},
        {"real scalar abs(x) return(x)", 1510, "abs() is built-in\n"},
        {"real scalar (doppelganger) nosuch(x) return(x)", 1510, "nosuch() is not built-in\n"},
        {"real scalar (twin) abs(x) return(x)", 1510, "'twin' found where 'doppelganger' expected\n"},
        {"real scalar f(x y) return(x)", 1510, "'y' found where ')' expected\n"},
        {"real scalar f(x, 1) return(x)", 1510, "'1' found where name expected\n"},
        {"real scalar f(x) return x", 1510, "'x' found where nothing expected\n"},
        {"real scalar f(x) { real x }", 1510, "symbol x multiply defined\n"},
        {"real scalar f(x) { external real abs() }", 1510, "abs() is built-in\n"},
        {"real scalar f(|g()) return(g())", 1510, "function arguments cannot be optional\n"},
        {"\"a\" - \"b\"", 1510, "type mismatch:  string - string not allowed\n"},
        {"(1 + ", 1510, "\nunexpected end of line\n"},
        {"1)", 1510, "too many ')'\n"},
        {"(1]", 1510, "] found where ) expected\n"},
        {"x[1][2] = 3", 1510, "invalid subscripted lval\n"},
        {"-1[1]", 1510, "invalid expression\n"},
        {"@f()", 1510, "expression invalid\n"},
        {"x = f(@abs())", 1510, "abs() built-in, may not evaluate address\n"},
        {"return", 1510, "'return' found where almost anything else expected\n"},
    };
    for (const Case &k : cases) {
        const compiled c = compile(k.line, k.version);
        EXPECT_EQ(c.result, KVC_FAILED) << k.line;
        EXPECT_EQ(c.shown, k.shown) << k.line;
        // The failure code stays in the control block that compile() reset before this row, so it
        // can't come from the row before.
        EXPECT_EQ(kvc_ctl.failed, 3000) << k.line;
    }
    // Blank input and a lone comment give a result of their own, which is neither success nor
    // failure.
    EXPECT_EQ(compile("/* only a comment */").result, KVC_NOTHING);
    EXPECT_EQ(compile("   ").result, KVC_NOTHING);
}

TEST(KvcCompile, BuiltinTableAndVersions)
{
    // The exact size of the table is pinned, so adding or removing an entry means changing this
    // number too.
    EXPECT_EQ(kvc_builtin_count, 1311);
    // The same name can have different entries for different versions, and the version passed in
    // chooses between them.
    const int date10 = kvc_find_builtin("date", 1000);
    const int date9 = kvc_find_builtin("date", 900);
    ASSERT_GE(date10, 0);
    EXPECT_EQ(kvc_builtin_table[date10].id, 368);
    EXPECT_EQ(kvc_builtin_table[date9].id, 324);
    EXPECT_GE(kvc_find_builtin("Binomial", 1000), 0);
    // Binomial is found at version 1000 and gone at 1001, so the boundary itself is tested on both
    // sides.
    EXPECT_EQ(kvc_find_builtin("Binomial", 1001), -1);
    EXPECT_EQ(kvc_find_builtin("nosuch", 1510), -1);
    const compiled d9 = compile("date(s, m)", 900);
    // Two pushes of a local take words 0 to 3 and the call opcode is word 4, so word 5 is the id
    // of the built-in. It has to agree with the id the table lookup gave for the same version.
    EXPECT_EQ(body(d9)[5], 324);
    const compiled d15 = compile("date(s, m)", 1510);
    EXPECT_EQ(body(d15)[5], 368);
    const compiled b11 = compile("Binomial(1, 2, 3)", 1100);
    // Pushing 1 takes one word and pushing 2 and 3 takes two each, so the call opcode is word 5.
    // At version 1100 the name is no longer built in, and the call is compiled as one to a user
    // function.
    EXPECT_EQ(body(b11)[5], OP_CALL_USER);
    // The parenthesis is left open so that the same text can be finished twice. The format and 199
    // values make 200 arguments, which is accepted, and one more makes 201, which is refused.
    std::string many = "printf(\"%g\"";
    for (int i = 0; i < 199; ++i) many += ", 1";
    EXPECT_EQ(compile(many + ")").result, KVC_CREATED);
    EXPECT_EQ(compile(many + ", 1)").shown, "wrong number of arguments for printf()\n");
}

}  // namespace
