// The Kavu lexer's tokens and messages, and the code-word emitters: tags,
// literal pools and instruction lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

// Drives the lexer and emitters through their shared globals kvc_ctl, kvc_lex and kvc_code, and
// compares codes, words or captured text with fixed expectations. shown_while runs a captureless
// function with quiet_level at 0, joins the captured lines with newlines and puts the level back.
// codes_of installs a fresh kvc_ctl before it loads a line, so other tests call it with an empty
// line just to clear earlier failures. kvc_lex_reset keeps kvc_ctl, which is why reader and block
// settings carry over from one line to the next.
std::string shown_while(void (*fn)())
{
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 0;
    kmcl_capture cap;
    kmcl_capture_begin(&cap, 200);
    fn();
    std::string t;
    for (const std::string &l : kmcl_capture_end(&cap)) t += l + "\n";
    interp.quiet_level = quiet;
    return t;
}

// Collects codes up to KT_EOL, which is not part of the result. The cap of 20 ends the loop even
// if the end never comes, but it would also cut a longer line: the for statement below already has
// 18 tokens.
std::vector<int> codes_of(const std::string &line)
{
    kvc_ctl = kvc_lex_control();
    kvc_lex_reset(line);
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) {
        const int c = kvc_advance();
        if (c == KT_EOL) break;
        out.push_back(c);
    }
    return out;
}

TEST(KvcLexer, TokenCodes)
{
    // Single-character tokens are their own character code. Near misses matter most: 1e+5 is one
    // number, but 1e+x splits into a word, '+' and a name; a name may have 32 characters and
    // becomes KT_WORD at 33; a doubled & or | gives the same single code as one; comments nest.
    struct Case {
        const char *line;
        std::vector<int> codes;
    } cases[] = {
        {"x.y", {KT_NAME, KT_MEMBER, KT_NAME}},
        {"(x).y", {'(', KT_NAME, ')', KT_MEMBER, KT_NAME}},
        {"x..y", {KT_NAME, KT_DOTDOT, KT_NAME}},
        {"1e+5", {KT_NUMBER}},
        {"2.5D-3", {KT_NUMBER}},
        {"1e+x", {KT_WORD, '+', KT_NAME}},
        {"3i", {KT_IMAG}},
        {".i", {KT_NUMBER}},
        {"1.5e-2i", {KT_IMAG}},
        {"a :== b", {KT_NAME, KT_CEQ, KT_NAME}},
        {":=", {KT_COLONEQ}},
        {"=:", {'=', ':'}},
        {"a&&b", {KT_NAME, '&', KT_NAME}},
        {"a & b", {KT_NAME, '&', KT_NAME}},
        {"a||b|c", {KT_NAME, '|', KT_NAME, '|', KT_NAME}},
        {"a ~= b != c :~= d", {KT_NAME, KT_NE, KT_NAME, KT_NE, KT_NAME, KT_CNE, KT_NAME}},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", {KT_WORD}},
        {"abcdefghijklmnopqrstuvwxyzabcdef", {KT_NAME}},
        {"2x", {KT_WORD}},
        {"for (i=1; i<=10; i++) s = s + i",
         {KW_FOR, '(', KT_NAME, '=', KT_NUMBER, ';', KT_NAME, KT_LE, KT_NUMBER, ';', KT_NAME, KT_INC, ')',
          KT_NAME, '=', KT_NAME, '+', KT_NAME}},
        {"x /* a /* b */ c */ y", {KT_NAME, KT_NAME}},
        {"\"ab\" + `\"q\"x\"'", {KT_STRING, '+', KT_STRING}},
        {"p = &x; *p", {KT_NAME, '=', '&', KT_NAME, ';', '*', KT_NAME}},
        {"NULL this", {KW_NULL, KW_THIS}},
        {"x[|1|] -> ::", {KT_NAME, KT_LRANGE, KT_NUMBER, KT_RRANGE, KT_ARROW, KT_COLONCOLON}},
        {"x' :^ 2", {KT_NAME, '\'', KT_CPOW, KT_NUMBER}},
        {". .a .z", {KT_NUMBER, KT_NUMBER, KT_NUMBER}},
        // A lone byte above 127 is a word, never the operator or keyword
        // whose code its value is.
        {"1 \x85 1", {KT_NUMBER, KT_WORD, KT_NUMBER}},
        {"y \x8a", {KT_NAME, KT_WORD}},
        {"\xcb (1)", {KT_WORD, '(', KT_NUMBER, ')'}},
        {"\xe0 \xff", {KT_WORD, KT_WORD}},
    };
    for (const Case &c : cases) EXPECT_EQ(codes_of(c.line), c.codes) << c.line;
}

TEST(KvcLexer, NumberValuesAndStrings)
{
    codes_of("");
    // D marks an exponent as E does, so the value is 0.0025.
    kvc_lex_reset("2.5D-3");
    ASSERT_EQ(kvc_next_token(), KT_NUMBER);
    EXPECT_DOUBLE_EQ(kvc_lex.number, 2.5e-3);
    kvc_lex_reset("4i");
    ASSERT_EQ(kvc_next_token(), KT_IMAG);
    EXPECT_EQ(kvc_lex.number, 4);
    // Compound quotes let plain quotes stand inside the string; just the outer delimiters are
    // dropped from kvc_lex.str.
    kvc_lex_reset("`\"say \"hi\"\"'");
    ASSERT_EQ(kvc_next_token(), KT_STRING);
    EXPECT_EQ(kvc_lex.str, "say \"hi\"");
    kvc_lex_reset("x..");
    kvc_next_token();
    ASSERT_EQ(kvc_peek_token(), KT_DOTDOT);
    EXPECT_EQ(kvc_lex.code, KT_NAME);  // peeking consumed nothing
    EXPECT_EQ(kvc_next_token(), KT_DOTDOT);
}

TEST(KvcLexer, MessagesAndFailures)
{
    struct Case {
        void (*fn)();
        const char *want;
        int code;
    } cases[] = {
        {[] {
             codes_of("\"abc");
         },
         "mismatched quotes\n", 3000},
        {[] {
             // A quote opened inside a comment still has to be closed.
             codes_of("/* \" */");
         },
         "mismatched quotes\n", 3000},
        {[] {
             codes_of("");
             kvc_lex_reset("x y");
             // The first call makes x current and the second y; kvc_expect judges the current
             // token, not the one after it.
             kvc_next_token();
             kvc_next_token();
             kvc_expect(KT_EOL);
         },
         "'y' found where nothing expected\n", 3000},
        {[] {
             codes_of("");
             kvc_lex_reset("x");
             kvc_next_token();
             // This call moves past x to the end of the line, which the message words as
             // "nothing".
             kvc_next_token();
             kvc_expect(')');
         },
         "nothing found where ')' expected\n", 3000},
        {[] {
             codes_of("");
             kvc_lex_reset("1");
             kvc_next_token();
             kvc_expect(KT_NAME);
         },
         "'1' found where name expected\n", 3000},
        {[] {
             codes_of("");
             kvc_lex_reset("x");
             kvc_next_token();
             kvc_next_token();
             // The fresh kvc_ctl has no continuation or reader set, so no further line can be
             // fetched and the statement fails.
             kvc_need_line();
         },
         "\nunexpected end of line\n", 3000},
    };
    for (const Case &c : cases) {
        // The function has to run before failed is read, since it installs the fresh kvc_ctl that
        // then records the failure.
        EXPECT_EQ(shown_while(c.fn), c.want);
        EXPECT_EQ(kvc_ctl.failed, c.code) << c.want;
    }
    codes_of("");
    kvc_lex_reset("x;");
    kvc_next_token();
    kvc_next_token();
    EXPECT_TRUE(kvc_expect(KT_EOL));  // a ';' ends a statement like the end of the line
}

TEST(KvcLexer, ContinuationLinesAndEndInsideABlock)
{
    // Static, so that the reader can use it without a capture.
    static std::vector<std::string> lines;
    auto reader = [](const char *, std::string *line) {
        if (lines.empty()) return false;
        *line = lines.front();
        lines.erase(lines.begin());
        return true;
    };
    codes_of("");
    kvc_ctl.continuation = true;
    kvc_ctl.reader = reader;
    lines = {"", "/* note */ 2"};
    kvc_lex_reset("x +");
    // Three calls step over x and + to the end of the line. kvc_need_line then passes over the
    // empty line and the comment until 2 is the current token.
    kvc_next_token();
    kvc_next_token();
    kvc_next_token();
    kvc_need_line();
    EXPECT_EQ(kvc_lex.code, KT_NUMBER);
    EXPECT_EQ(kvc_ctl.failed, 0);

    // Continuation and reader are still set from above; in_block is new. The end line now fails
    // the statement instead of supplying the missing operand.
    lines = {"end"};
    kvc_ctl.in_block = true;
    kvc_lex_reset("(");
    kvc_next_token();
    kvc_next_token();
    kvc_need_line();
    EXPECT_EQ(kvc_ctl.failed, 3000);

    // A fresh kvc_ctl removes the 3000 failure and in_block. With no lines left the reader returns
    // false at once, which is recorded in both failed and input_failed.
    codes_of("");
    kvc_ctl.continuation = true;
    kvc_ctl.reader = reader;
    lines = {};
    kvc_lex_reset("(");
    kvc_next_token();
    kvc_next_token();
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 5;  // the standard message is not of interest here
    kvc_need_line();
    interp.quiet_level = quiet;
    EXPECT_EQ(kvc_ctl.failed, 612);
    EXPECT_EQ(kvc_ctl.input_failed, 612);
}

TEST(KvcCode, NamesLiteralsAndTags)
{
    kvc_ctl = kvc_lex_control();
    kvc_code_reset(1000);
    kvc_emit_string("abc");
    EXPECT_EQ(kvc_code.words.size(), 2u);  // count word and one word of text
    EXPECT_EQ(kvc_code.words[0], 1);
    // Four characters need two words where three fitted in one, which leaves room for a
    // terminating byte. The count word is at position 2, and 2 + 1 + 2 gives 5 words.
    kvc_emit_string("abcd");
    EXPECT_EQ(kvc_code.words.size(), 5u);
    EXPECT_EQ(kvc_code.words[2], 2);

    // Doubles: one slot per distinct value; both references resolved.
    kvc_code_reset(1000);
    kvc_emit(OP_PUSH_DOUBLE);
    // The fix-up is added just before the word it concerns, because it marks the position about to
    // be written.
    kvc_fixup_add(KFX_DOUBLE);
    kvc_emit(kvc_double_literal(2.5));
    kvc_emit(OP_PUSH_DOUBLE);
    kvc_fixup_add(KFX_DOUBLE);
    kvc_emit(kvc_double_literal(2.5));
    kvc_emit(OP_END);  // 5 words: one filler brings the pool to an even position
    EXPECT_EQ(kvc_code.doubles.size(), 1u);
    kvc_emit_literal_pools();
    const std::vector<int32_t> &w = kvc_code.words;
    ASSERT_EQ(w.size(), 10u);
    EXPECT_EQ(w[5], OP_NOP);
    EXPECT_EQ(w[6], OP_DOUBLE_POOL);
    EXPECT_EQ(w[7], 1);
    // Both operands now hold 8, the position of the value itself, after the pool opcode at 6 and
    // the count at 7.
    EXPECT_EQ(w[1], 8);
    EXPECT_EQ(w[3], 8);
    double x;
    std::memcpy(&x, &w[8], 8);
    EXPECT_EQ(x, 2.5);

    // Tags.
    kvc_code_reset(1000);
    const int t = kvc_tag_named("done");
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_TAG);
    kvc_emit(t);
    // The fix-up must survive this failed attempt: the later call resolves the same jump, once the
    // tag is defined at position 2, right after the two emitted words.
    const std::string undefined = shown_while([] { kvc_resolve_tags(); });
    EXPECT_EQ(undefined, "done undefined tag\n");
    kvc_ctl = kvc_lex_control();
    kvc_tag_define(t);
    EXPECT_TRUE(kvc_resolve_tags());
    EXPECT_EQ(kvc_code.words[1], 2);
    EXPECT_EQ(shown_while([] { kvc_tag_define(kvc_tag_named("done")); }), "done:  tag multiply defined\n");
    kvc_ctl = kvc_lex_control();
    EXPECT_EQ(shown_while([] { kvc_tag_new("toolongx"); }), "toolongx:  tag name too long\n");
    kvc_ctl = kvc_lex_control();
    // The limit counts words: two fit, and the third is reported without being stored.
    kvc_code_reset(2);
    kvc_emit(1);
    kvc_emit(2);
    EXPECT_EQ(shown_while([] { kvc_emit(3); }), "program too long\n");
    EXPECT_EQ(kvc_code.words.size(), 2u);
    kvc_ctl = kvc_lex_control();
}

TEST(KvcCode, InstructionLengths)
{
    // A vector may hold more than the instruction: {38, 4} has length 1, so the 4 is not part of
    // it. kvc_op_length gets a bare pointer and no size, so a vector must hold every word that the
    // length is read from.
    struct Case {
        std::vector<int32_t> w;
        int32_t len;
    } cases[] = {
        {{1, 0}, 2},          {{2}, 1},          {{55, 3, 2}, 3},     {{138, 0, 0, 0, 2, 0, 0}, 7},
        {{166, 0, 0, 0, 2, 0, 0, 0}, 8}, {{34, 1, 2, 0, 0}, 5}, {{37, 1, 0}, 3}, {{163, 0, 0, 0, 0, 0, 0, 0}, 8},
        {{38, 4}, 1},         {{0}, 1},          {{200}, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(kvc_op_length(c.w.data()), c.len) << c.w[0];
}

}  // namespace
