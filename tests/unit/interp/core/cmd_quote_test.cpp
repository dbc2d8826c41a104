// A quoted text or path must reach a command as itself: each case is typed
// into the keyboard ring, read by the line reader, macro-expanded and
// tokenized as a typed line is, under the current version and version 8 (a
// double backslash collapses), and then stored through `global`. No reference of a payload may run: the probe file is never
// written, the probe macro keeps its value and the function key's text is
// never inserted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/winhost/console/console_line.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/unit/data/test_dataset.h"

namespace {

using std::string;

const string PROBE = "kq_probe.txt";

struct QuoteTest : ::testing::Test {
    int16_t saved_version = 0;
    void SetUp() override
    {
        ASSERT_NE(test_dataset_start(0), nullptr);
        ASSERT_EQ(kbd_ring_setup((int32_t)interp.line_cap + 1), 0);
        ASSERT_EQ(history_setup(interp.line_cap), 0);
        saved_version = interp.version;
        interp.file_reader = nullptr;
        unlink(PROBE.c_str());
        ASSERT_EQ(mac_store("kq_secret", "EXPANDED"), 0);
        ASSERT_EQ(mac_store("F2", "global kq_fkey RAN;"), 0);
        ASSERT_EQ(mac_store("kq_fkey", "untouched"), 0);
    }
    void TearDown() override
    {
        interp.version = saved_version;
        mac_store("F2", "");
        kbd_ring_release();
        history_release();
        unlink(PROBE.c_str());
    }
    // The line as typed, read by the line reader and expanded.
    static string typed_and_expanded(const string &line)
    {
        kbd_push_text(line.c_str());
        kbd_push_char(13);
        err_capture quiet;
        console_read_line((int64_t)interp.line_cap, 0, 0, 0);
        EXPECT_EQ(mac_expand_line(), 0) << line;
        return interp.cmdline;
    }
    // The one string token of an expanded line: its text, and whether the
    // token was quoted and the whole line.
    static bool one_token(const string &expanded, string *text)
    {
        std::vector<char> buf(expanded.begin(), expanded.end());
        buf.push_back('\0');
        parse_ctx ctx;
        parse_ctx_point(&ctx, buf.data());
        const char *tok = tok_next(&ctx, " ");
        if (tok[0] != '"')
            return false;
        *text = tok + 1;
        return *ctx.position == '\0';
    }
    static string stored_through_global(const string &token)
    {
        const string line = "global kq_out " + token;
        kbd_push_text(line.c_str());
        kbd_push_char(13);
        err_capture quiet;
        console_read_line((int64_t)interp.line_cap, 0, 0, 0);
        cmd_execute_line();
        const char *v = mac_value("kq_out");
        return v ? v : "";
    }
    static void expect_nothing_ran(const string &what)
    {
        EXPECT_NE(access(PROBE.c_str(), F_OK), 0) << "a payload wrote the probe: " << what;
        EXPECT_STREQ(mac_value("kq_fkey"), "untouched") << what;
    }
};

const string NUL_TEXT("a\0b", 3);

// What each form makes of a payload: 0 carried, 198 refused. The rest of
// a line is kept between compound quotes by its command, so a text they
// cannot hold is refused there even without a double quote.
struct payload {
    const char *name;
    string text;
    int quoted;    // cmd_quote_text
    int escaped;   // cmd_escape_text
};

const std::vector<payload> PAYLOADS = {
    {"plain", "plain words", 0, 0},
    {"empty", "", 0, 0},
    {"backslash backquote", "c\\`=filewrite(\"kq_probe.txt\",\"x\")'", 0, 0},
    {"backslash dollar", "\\$kq_secret", 0, 0},
    {"two backslashes dollar", "\\\\$kq_secret", 0, 0},
    {"three backslashes backquote", "\\\\\\`kq_secret'", 0, 0},
    {"backslashes alone", "a\\\\b\\c", 0, 0},
    {"trailing backslash", "folder\\", 0, 0},
    {"macro reference", "`kq_secret' and $kq_secret and ${kq_secret}", 0, 0},
    {"expression reference", "`=filewrite(\"kq_probe.txt\",\"x\")'", 0, 0},
    {"closing compound quote", "x\"' `=filewrite(\"kq_probe.txt\",\"x\")'", 198, 198},
    {"opening compound quote", "`\" left open", 198, 198},
    {"balanced compound quotes", "say `\"hi\"' there", 0, 0},
    {"double quote and backquote at the end", "say \"hi`", 198, 198},
    {"backquote at the end", "tail`", 0, 198},
    {"quotes of both kinds", "say \"hi\" and 'bye'", 0, 0},
    {"carriage return", "one\rshell touch kq_probe.txt", 0, 0},
    {"line feed", "one\nglobal kq_fkey RAN", 0, 0},
    {"line ends with backslashes", "a\\\r\\\nb", 0, 0},
    {"function key", "x\x06" "2 tail", 0, 0},
    {"tab and control bytes", "a\tb\x01\x1a\x1f", 0, 0},
    {"byte 255", "\xff" "global kq_fkey RAN", 0, 0},
    {"percent names", "50%kq_secret ` x", 0, 0},
    {"percent only", "100%", 0, 0},
    {"NUL", NUL_TEXT, 198, 198},
    {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e, \xe6\x9d\xb1\xe4\xba\xac", 0, 0},
    {"blanks inside", "  two  blanks  ", 0, 0},
};

const int16_t VERSIONS[] = {1510, 800};

TEST_F(QuoteTest, QuotedTextsArriveWhole)
{
    for (int16_t v : VERSIONS) {
        for (const payload &p : PAYLOADS) {
            const string what = string(p.name) + " under version " + std::to_string(v);
            interp.version = v;
            string tok = "left over";
            ASSERT_EQ(cmd_quote_text(p.text, tok), p.quoted) << what;
            if (p.quoted) {
                EXPECT_TRUE(tok.empty()) << what;
                continue;
            }
            for (char c : tok)
                EXPECT_FALSE((unsigned char)c < 0x20 || (unsigned char)c == 0xFF) << "a key byte typed: " << what;
            string arrived;
            EXPECT_TRUE(one_token(typed_and_expanded(tok), &arrived)) << what;
            EXPECT_EQ(arrived, p.text) << what;
            EXPECT_EQ(stored_through_global(tok), p.text) << what;
            expect_nothing_ran(what);
        }
    }
}

// A literal token is read by the tokenizer straight from the text, as a
// Viewer page's command reads its argument: no line reader, no expansion.
// It is refused exactly where the token of a typed line is.
TEST_F(QuoteTest, LiteralTokensReadBackWithoutExpansion)
{
    for (const payload &p : PAYLOADS) {
        string tok = "left over";
        ASSERT_EQ(cmd_quote_literal(p.text, tok), p.quoted) << p.name;
        if (p.quoted) {
            EXPECT_TRUE(tok.empty()) << p.name;
            continue;
        }
        string arrived;
        EXPECT_TRUE(one_token(tok, &arrived)) << p.name;
        EXPECT_EQ(arrived, p.text) << p.name;
        // Followed by more of the line, the token still ends where it should.
        std::vector<char> buf(tok.begin(), tok.end());
        const string rest = ", kq";
        buf.insert(buf.end(), rest.begin(), rest.end());
        buf.push_back('\0');
        parse_ctx ctx;
        parse_ctx_point(&ctx, buf.data());
        const char *first = tok_next(&ctx, " ");
        ASSERT_EQ(first[0], '"') << p.name;
        EXPECT_EQ(string(first + 1), p.text) << p.name;
        EXPECT_STREQ(ctx.position, rest.c_str()) << p.name;
        expect_nothing_ran(p.name);
    }
}

TEST_F(QuoteTest, EscapedTextsArriveAsTheRestOfTheLine)
{
    for (int16_t v : VERSIONS) {
        for (const payload &p : PAYLOADS) {
            const string what = string(p.name) + " under version " + std::to_string(v);
            interp.version = v;
            string esc = "left over";
            ASSERT_EQ(cmd_escape_text(p.text, esc), p.escaped) << what;
            if (p.escaped) {
                EXPECT_TRUE(esc.empty()) << what;
                continue;
            }
            // The line reader drops the blanks at the end of a line.
            string line = "* " + p.text;
            while (line.back() == ' ')
                line.pop_back();
            EXPECT_EQ(typed_and_expanded("* " + esc), line) << what;
            expect_nothing_ran(what);
        }
    }
}

TEST_F(QuoteTest, PiecesCarryEveryTextButNul)
{
    for (int16_t v : VERSIONS) {
        for (const payload &p : PAYLOADS) {
            const string what = string(p.name) + " under version " + std::to_string(v);
            interp.version = v;
            string pieces;
            const bool nul = p.text.find('\0') != string::npos;
            ASSERT_EQ(cmd_quote_pieces(p.text, pieces), nul ? 198 : 0) << what;
            if (nul)
                continue;
            // The tokens of the expanded line, joined.
            const string expanded = typed_and_expanded("* " + pieces);
            std::vector<char> buf(expanded.begin(), expanded.end());
            buf.push_back('\0');
            parse_ctx ctx;
            parse_ctx_point(&ctx, buf.data() + 2);
            string joined;
            for (const char *tok = tok_next(&ctx, " "); *tok; tok = tok_next(&ctx, " ")) {
                EXPECT_EQ(tok[0], '"') << what;
                joined += tok + 1;
            }
            EXPECT_EQ(joined, p.text) << what;
            expect_nothing_ran(what);
        }
    }
}

TEST_F(QuoteTest, PathsBetweenCompoundQuotesOrRefused)
{
    const struct {
        string path;
        int rc;
    } cases[] = {
        {"/home/u/my data.dta", 0},
        {"/home/u/my \"best\" data.dta", 0},
        {"/tmp/x.gph\"", 0},
        {"/tmp/%kq_secret.dta", 0},
        {"/tmp/a\\b\\c.dta", 0},
        {"/tmp/a\\\\b.dta", 198},
        {"/tmp/folder\\", 0},
        {"/tmp/caf\xc3\xa9.dta", 0},
        {"", 0},
        {"/tmp/a`b", 198},
        {"/tmp/$HOME", 198},
        {"/tmp/a\nb", 198},
        {"/tmp/a\rb", 198},
        {"/tmp/a\tb", 198},
        {"/tmp/a\x06" "2b", 198},
        {"/tmp/a\x7f", 198},
        {"/tmp/a\xff", 198},
        {"/tmp/x.gph\"' ; erase y", 198},
        {string("/tmp/a\0b", 8), 198},
    };
    for (int16_t v : VERSIONS) {
        for (const auto &c : cases) {
            const string what = c.path + " under version " + std::to_string(v);
            interp.version = v;
            string tok = "left over";
            ASSERT_EQ(cmd_quote_path(c.path, tok), c.rc) << what;
            EXPECT_EQ(cmd_path_unquotable(c.path), c.rc ? 1 : 0) << what;
            if (c.rc) {
                EXPECT_TRUE(tok.empty()) << what;
                continue;
            }
            EXPECT_EQ(tok.compare(0, 2, "`\""), 0) << what;
            string arrived;
            EXPECT_TRUE(one_token(typed_and_expanded(tok), &arrived)) << what;
            EXPECT_EQ(arrived, c.path) << what;
            EXPECT_EQ(stored_through_global(tok), c.path) << what;
        }
    }
}

// The forms themselves, where their shape is what a reader of the Review
// sees.
TEST_F(QuoteTest, FormsOfTheLine)
{
    const struct {
        string text, token;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "`\"say \"hi\"\"'"},
        {"a$b`c'", "\"a\\$b\\`c'\""},
        {"\\$", "\"`=char(92)'\\$\""},
        {"C:\\data\\x.dta", "\"C:\\data\\x.dta\""},
        {"two\nlines", "\"two`=char(10)'lines\""},
    };
    for (const auto &c : cases) {
        string tok;
        ASSERT_EQ(cmd_quote_text(c.text, tok), 0) << c.text;
        EXPECT_EQ(tok, c.token);
    }
    string pieces;
    ASSERT_EQ(cmd_quote_pieces("a\"'b", pieces), 0);
    EXPECT_EQ(pieces, "\"a\" `\"\"\"' \"'b\"");
}

}  // namespace
