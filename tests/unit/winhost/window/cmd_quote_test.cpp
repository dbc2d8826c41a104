// Quoted texts and paths must reach a command as themselves after macro
// expansion and tokenizing: each case is stored through `global` and read
// back.
#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/window/cmd_quote.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Runs the token through macro expansion and the tokenizer by way of `global`, then reads the
// macro back. A missing macro and an empty one both come back as "". A failed command is reported
// but does not stop the test, and the text read may then be that of an earlier case.
std::string stored_through_global(const std::string &token)
{
    EXPECT_EQ(cmd_exec_expanded(("global kq_out " + token).c_str(), 0, 0), 0) << token;
    const char *v = mac_value("kq_out");
    return v ? v : "";
}

TEST(CmdQuote, TextsSurviveExpansion)
{
    ASSERT_NE(test_dataset_start(0), nullptr);
    // The macro has a value, so a reference that was not escaped would come back as EXPANDED
    // instead of its own spelling.
    ASSERT_EQ(mac_store("kq_secret", "EXPANDED"), 0);
    // A backquote or dollar sign gets a backslash, and a text holding double quotes is put in
    // compound quotes. Each line end becomes one blank, so "\r\n" leaves two, and the quotes keep
    // them in the stored text.
    const struct {
        const char *text, *token, *stored;
    } cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"", "\"\"", ""},
        {"a`b'c", "\"a\\`b'c\"", "a`b'c"},
        {"$kq_secret", "\"\\$kq_secret\"", "$kq_secret"},
        {"say \"hi\"", "`\"say \"hi\"\"'", "say \"hi\""},
        {"one\ndisplay 2\r\n", "\"one display 2  \"", "one display 2  "},
        {"`kq_secret'", "\"\\`kq_secret'\"", "`kq_secret'"},
    };
    for (const auto &c : cases) {
        const std::string tok = cmd_quote_text(c.text);
        EXPECT_EQ(tok, c.token);
        EXPECT_EQ(stored_through_global(tok), c.stored) << c.text;
    }
}

// cmd_escape_text escapes the same characters but adds no quotes, and double quotes pass through
// unchanged.
TEST(CmdQuote, EscapedTextsSurviveExpansionUnquoted)
{
    ASSERT_NE(test_dataset_start(0), nullptr);
    ASSERT_EQ(mac_store("kq_secret", "EXPANDED"), 0);
    const struct {
        const char *text, *escaped;
    } cases[] = {
        {"plain words", "plain words"},
        {"$kq_secret and `kq_secret'", "\\$kq_secret and \\`kq_secret'"},
        {"say \"hi\"", "say \"hi\""},
        {"two\nlines\r", "two lines "},
    };
    for (const auto &c : cases) {
        const std::string e = cmd_escape_text(c.text);
        EXPECT_EQ(e, c.escaped);
        // The rest of a line after expansion is the text itself (line ends
        // made blanks).
        EXPECT_EQ(cmd_exec_expanded(("global kq_out " + e).c_str(), 0, 0), 0);
        const char *v = mac_value("kq_out");
        // The expected text is worked out from the original: line ends become blanks, then
        // trailing blanks go, because `global` does not keep them without quotes. "two\nlines\r"
        // is thus stored as "two lines".
        std::string want = c.text;
        for (char &ch : want)
            if (ch == '\r' || ch == '\n') ch = ' ';
        while (!want.empty() && want.back() == ' ') want.pop_back();
        EXPECT_EQ(std::string(v ? v : ""), want) << c.text;
    }
}

// Paths get compound quotes even when they hold no double quote. Where a text would be altered, a
// path is refused with 198, since a path with a changed character would name another file.
TEST(CmdQuote, PathsCompoundQuotedOrRefused)
{
    ASSERT_NE(test_dataset_start(0), nullptr);
    std::string tok;
    EXPECT_EQ(cmd_quote_path("/home/u/my \"best\" data.dta", tok), 0);
    EXPECT_EQ(tok, "`\"/home/u/my \"best\" data.dta\"'");
    EXPECT_EQ(stored_through_global(tok), "/home/u/my \"best\" data.dta");
    EXPECT_EQ(cmd_quote_path("", tok), 0);
    EXPECT_EQ(tok, "`\"\"'");
    // The last path holds a double quote followed by an apostrophe, which would close the compound
    // quotes early and leave the rest of the path outside them.
    for (const char *bad : {"/tmp/a`b", "/tmp/$HOME", "/tmp/a\nb", "/tmp/a\rb", "/tmp/x.gph\"' ; erase y"}) {
        // Filled beforehand, so that an empty token afterwards shows that the refusal cleared it.
        tok = "x";
        EXPECT_EQ(cmd_quote_path(bad, tok), 198) << bad;
        EXPECT_TRUE(tok.empty());
        EXPECT_EQ(cmd_path_unquotable(bad), 1);
    }
    EXPECT_EQ(cmd_path_unquotable("/tmp/ok path/x.dta"), 0);
    // A closing double quote without the apostrophe stays inside the quotes.
    EXPECT_EQ(cmd_quote_path("/tmp/x.gph\"", tok), 0);
    EXPECT_EQ(stored_through_global(tok), "/tmp/x.gph\"");
}

}  // namespace
