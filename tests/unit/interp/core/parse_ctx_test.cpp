// Token readers of the parse context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"

namespace {

// All tokens of a text read with one separator set.
std::vector<std::string> tokens(const std::string &text, const char *seps)
{
    // The context keeps pointers into this copy rather than a text of its own, so the copy must
    // outlive the reads.
    std::string buf = text;
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    std::vector<std::string> out;
    // Bounds the loop, so a reader that stops advancing fails the comparison instead of hanging
    // the test.
    for (int guard = 0; guard < 100; ++guard) {
        const char *t = tok_next(&ctx, seps);
        // An empty token means the end of the text. A quoted token keeps its opening quote, so it
        // is not mistaken for the end.
        if (!*t)
            break;
        out.push_back(t);
    }
    return out;
}

// In the wanted tokens a leading quote marks a quoted text: the opening quote stays and the
// closing one is dropped. Compound quotes are reduced the same way, so their outer backquote and
// apostrophe do not appear.
struct TokCase {
    const char *text;
    const char *seps;
    std::vector<std::string> want;
};

TEST(TokNext, SplitsByTheSeparatorSet)
{
    // Two-character operators come out whole, and separators other than blanks are tokens
    // themselves. With "," as the only separator, a blank is ordinary text, so "a b" stays one
    // token. Unclosed quotes run to the end of the text.
    const std::vector<TokCase> cases = {
        {"a==b", TOK_SEP_COMMAND, {"a", "==", "b"}},
        {"x<=1", TOK_SEP_COMMAND, {"x", "<=", "1"}},
        {"x<1", TOK_SEP_COMMAND, {"x", "<", "1"}},
        {"!x", TOK_SEP_COMMAND, {"!", "x"}},
        {"x~=y != z >= 2", TOK_SEP_COMMAND, {"x", "~=", "y", "!=", "z", ">=", "2"}},
        {"  summarize   price,  detail", TOK_SEP_COMMAND, {"summarize", "price", ",", "detail"}},
        {"\"a b\" c", TOK_SEP_COMMAND, {"\"a b", "c"}},
        {"a b,c", ",", {"a b", ",", "c"}},
        {"\"unclosed text", TOK_SEP_COMMAND, {"\"unclosed text"}},
        {"`\"outer `\"inner\"' end\"' next", TOK_SEP_COMMAND,
         {"\"outer `\"inner\"' end", "next"}},
        {"`\"a\"'", TOK_SEP_COMMAND, {"\"a"}},
        {"`\"never closed", TOK_SEP_COMMAND, {"\"never closed"}},
        {"`x'", TOK_SEP_COMMAND, {"`", "x", "'"}},
        {"do\"x\"", TOK_SEP_STRING, {"do", "\"x"}},
        {"a.b-c", TOK_SEP_COMMAND, {"a.b", "-", "c"}},
        {"", TOK_SEP_COMMAND, {}},
        {"     ", TOK_SEP_COMMAND, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokens(c.text, c.seps), c.want) << "text: " << c.text;
}

TEST(TokNext, TokenStartAndPositionFollowTheRead)
{
    std::string buf = "  word rest";
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    EXPECT_EQ(ctx.token_start, nullptr);
    tok_next(&ctx, TOK_SEP_COMMAND);
    // The two leading blanks are skipped, so the token starts at offset 2; its four letters leave
    // the position at offset 6, on the blank that follows and not past it.
    EXPECT_EQ(ctx.token_start, buf.data() + 2);
    EXPECT_EQ(ctx.position, buf.data() + 6);
    // Setting the position back to the token start scans the token again.
    ctx.position = ctx.token_start;
    EXPECT_STREQ(tok_next(&ctx, TOK_SEP_COMMAND), "word");
}

TEST(TokNext, PushBackRedeliversOnce)
{
    std::string buf = "one two";
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    EXPECT_STREQ(tok_next(&ctx, TOK_SEP_COMMAND), "one");
    EXPECT_EQ(ctx.redelivered, 0);
    // The caller asks for the last token again by setting this flag. The read answers from the
    // context without scanning, clears the flag and sets redelivered, which the next ordinary read
    // sets back to 0.
    ctx.pushed_back = 1;
    EXPECT_STREQ(tok_next(&ctx, TOK_SEP_COMMAND), "one");
    EXPECT_EQ(ctx.redelivered, 1);
    EXPECT_EQ(ctx.pushed_back, 0);
    EXPECT_STREQ(tok_next(&ctx, TOK_SEP_COMMAND), "two");
    EXPECT_EQ(ctx.redelivered, 0);
}

TEST(TokNext, LongTokensAreCutAndReadOnFromTheCut)
{
    // Nine characters more than one token can hold, so exactly two reads are needed.
    const size_t over = PARSE_TOKEN_MAX + 9;
    for (bool quoted : {false, true}) {
        std::string buf = quoted ? "\"" + std::string(over, 'x') + "\"" : std::string(over, 'y');
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        // Copied into a string, because the second read replaces the token held in the context.
        std::string first = tok_next(&ctx, TOK_SEP_COMMAND);
        ASSERT_EQ(first.size(), (size_t)PARSE_TOKEN_MAX) << "quoted " << quoted;
        std::string rest = tok_next(&ctx, TOK_SEP_COMMAND);
        // Together the two reads cover the whole text: nothing is lost, and
        // for a quoted text the rest comes back unquoted.
        size_t stored = quoted ? first.size() - 1 : first.size();
        // The opening quote takes one place in the first token. Quoted, the reads give
        // PARSE_TOKEN_MAX - 1 and 10 characters of the text; unquoted, PARSE_TOKEN_MAX and 9. Both
        // add up to over.
        EXPECT_EQ(stored + rest.size(), over) << "quoted " << quoted;
        EXPECT_NE(rest[0], '"');
    }
}

TEST(TokNextString, RefusesEmptyTextsAndClosingPunctuation)
{
    // dst is checked on refusal too: a refused bracket or comma is still delivered with code 7197.
    // Unlike tok_next, an accepted quoted text loses both its quotes, while quotes nested inside
    // compound ones stay.
    struct Case {
        const char *text;
        int rc;
        const char *dst;
    };
    const std::vector<Case> cases = {
        {"\"\"", 7197, ""},
        {")", 7197, ")"},
        {",", 7197, ","},
        {"", 7197, ""},
        {"\"my file.do\" rest", 0, "my file.do"},
        {"name.do", 0, "name.do"},
        {"`\"a \"b\" c\"'", 0, "a \"b\" c"},
    };
    for (const auto &c : cases) {
        std::string buf = c.text;
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        // One more than the longest string, for the closing NUL.
        char dst[PARSE_STRING_MAX + 1];
        EXPECT_EQ(tok_next_string(&ctx, dst), c.rc) << c.text;
        EXPECT_STREQ(dst, c.dst) << c.text;
        // The context's own buffer may be the destination.
        parse_ctx_point(&ctx, buf.data());
        // Pointing the context at the buffer again rewinds it, so the same text is read a second
        // time, now with source and destination in one structure.
        EXPECT_EQ(tok_next_string(&ctx, ctx.token), c.rc) << c.text;
        EXPECT_STREQ(ctx.token, c.dst) << c.text;
    }
}

TEST(TokNextBracketed, KeepsGroupsAndQuotesInOneToken)
{
    struct Case {
        const char *text;
        const char *seps;
        // keep_parens holds round and square groups together but splits inside braces; keep_all
        // holds braces together as well.
        int keep_parens, keep_all;
        std::vector<std::string> want;
    };
    // A bracket inside quotes does not close a group, so g("x)y" z) is one token. Quotes within a
    // token are kept on both sides, while a token that begins with a quote loses its closing one.
    // Brackets listed as separators split even with keep_parens set, and an unclosed group runs to
    // the end of the text.
    const std::vector<Case> cases = {
        {"f(a, b) c", " ,", 1, 0, {"f(a, b)", "c"}},
        {"f(a, b) c", " ,", 0, 0, {"f(a", ",", "b)", "c"}},
        {"(a b) [c d]", " ", 1, 0, {"(a b)", "[c d]"}},
        {"{a b} c", " ", 1, 0, {"{a", "b}", "c"}},
        {"{a b} c", " ", 0, 1, {"{a b}", "c"}},
        {"g(\"x)y\" z) w", " ", 1, 0, {"g(\"x)y\" z)", "w"}},
        {"h(`\"a)\"' b) w", " ", 1, 0, {"h(`\"a)\"' b)", "w"}},
        {"a\"b c\"d e", " ", 0, 0, {"a\"b c\"d", "e"}},
        {"f(a b", " ", 1, 0, {"f(a b"}},
        {"\"q r\" s", " ", 1, 0, {"\"q r", "s"}},
        {"x(y)", " ()", 1, 0, {"x", "(", "y", ")"}},
    };
    for (const auto &c : cases) {
        std::string buf = c.text;
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        std::vector<std::string> got;
        char out[256];
        for (int guard = 0; guard < 20; ++guard) {
            tok_next_bracketed_n(&ctx, out, sizeof out, c.seps, c.keep_parens, c.keep_all);
            if (!out[0])
                break;
            got.push_back(out);
        }
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(TokNextBracketed, NeverWritesPastItsBuffer)
{
    std::string buf = "f(" + std::string(100, 'a') + ")";
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    // The reader is told of 16 bytes only; the seventeenth holds a marker that shows a write past
    // the end.
    char out[16 + 1];
    out[16] = '#';
    tok_next_bracketed_n(&ctx, out, 16, " ", 1, 0);
    // The token has 103 characters, so it is cut to 15 and the NUL takes the last of the 16 bytes.
    EXPECT_EQ(std::string(out).size(), 15u);
    EXPECT_EQ(out[16], '#');
}

TEST(TokNextBracketed, PushBackCopiesTheContextToken)
{
    std::string buf = "later";
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    // This token does not occur in the text. Getting it back proves that the read takes it from
    // the context, and "later" afterwards proves that the position did not move.
    std::snprintf(ctx.token, sizeof ctx.token, "=");
    ctx.pushed_back = 1;
    char out[32];
    tok_next_bracketed_n(&ctx, out, sizeof out, " ", 0, 0);
    EXPECT_STREQ(out, "=");
    EXPECT_EQ(ctx.redelivered, 1);
    tok_next_bracketed_n(&ctx, out, sizeof out, " ", 0, 0);
    EXPECT_STREQ(out, "later");
}

TEST(ParseCtx, SaveAndRestoreRoundTrip)
{
    std::string buf = "alpha beta";
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    tok_next(&ctx, TOK_SEP_COMMAND);
    // Left uninitialised, as the save has to fill in whatever the restore uses.
    parse_save save;
    parse_ctx_save(&ctx, &save);
    tok_next(&ctx, TOK_SEP_COMMAND);
    EXPECT_STREQ(ctx.token, "beta");
    // Restoring brings back the token as well as the position, so "beta" is then read a second
    // time.
    parse_ctx_restore(&ctx, &save);
    EXPECT_STREQ(ctx.token, "alpha");
    EXPECT_STREQ(tok_next(&ctx, TOK_SEP_COMMAND), "beta");
}

TEST(LoopLineCheck, RecognisesLoopWordsBehindPrefixes)
{
    struct Case {
        const char *line;
        int want;
    };
    // Prefix words may be shortened and repeated. The loop words forvalues and while are
    // recognised when shortened, but foreach must be whole, so "fore" gives 0. A colon after the
    // prefix also gives 0.
    const std::vector<Case> cases = {
        {"forv i = 1/3 {", 1},
        {"cap noi foreach x in a b {", 1},
        {"wh `i' < 3 {", 1},
        {"foreach x in a b {", 1},
        {"quietly while 1 {", 1},
        {"fore x in a {", 0},
        {"capture: foreach x in a {", 0},
        {"display 1", 0},
        {"", 0},
        {"q q q forvalues i=1/2 {", 1},
    };
    for (const auto &c : cases) {
        std::string buf = c.line;
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        // The check looks ahead through the same context that the caller goes on reading, so the
        // position and flags must come back unchanged.
        EXPECT_EQ(loop_line_check(&ctx), c.want) << c.line;
        // The context is left where it was.
        EXPECT_EQ(ctx.position, buf.data()) << c.line;
        EXPECT_EQ(ctx.token_start, nullptr) << c.line;
        EXPECT_EQ(ctx.pushed_back, 0);
        EXPECT_EQ(ctx.redelivered, 0);
    }
}

}  // namespace
