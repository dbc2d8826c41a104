// Localised interface texts: the file format, the search by language and
// country, the fallback to the key, the language list and messages with
// arguments.
#include "kernel/interp/settings/l10n_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/adopath.h"
#include "tests/unit/programs/ado_fixture.h"

namespace {

class L10nTree : public ado_tree {
protected:
    void SetUp() override
    {
        ado_tree::SetUp();
        mkdir_("base/resource");
        sysdirs.startup_adopath = "BASE;PLUS";
        l10n.cache.clear();
        l10n.languages.clear();
        l10n_locale_set("de_DE");
    }
    void TearDown() override
    {
        l10n.cache.clear();
        l10n.languages.clear();
        l10n.locale_id.clear();
        l10n.locale_ready = false;
        ado_tree::TearDown();
    }
    std::string text(const char *kind, const char *key, size_t size = 256)
    {
        std::vector<char> out(size);
        return l10n_text(kind, key, out.data(), size);
    }
};

TEST_F(L10nTree, LineFormat)
{
    write("base/tkind.resource",
          "# a comment\n"
          "   \n"
          "  PLAIN = Open file\n"
          "DIRECT=direct\n"
          "BLANKED text after a blank  \n"
          "EMPTY\n"
          "TABBED\tafter a tab\n"
          "ESC a\\tb\\\\c\\qd\\ne\\\n"
          "DOS text\r\n"
          "PLAIN second occurrence\n");
    struct row {
        const char *key, *want;
    };
    const row rows[] = {
        {"PLAIN", "Open file"},
        {"DIRECT", "direct"},
        {"BLANKED", "text after a blank  "},
        {"EMPTY", ""},
        // A tab does not end the key.
        {"TABBED\tafter", "a tab"},
        {"TABBED", "TABBED"},
        {"ESC", "a\tb\\cqd\ne"},
        {"DOS", "text"},
        {"MISSING_KEY", "MISSING_KEY"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(text("tkind", r.key), r.want);
    }
    // The key itself, cut to the buffer.
    EXPECT_EQ(text("tkind", "LONG_MISSING_KEY", 5), "LONG");
    char out[8] = "keep";
    EXPECT_EQ(l10n_text("tkind", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "keep");
}

TEST_F(L10nTree, SpecificFilesWinKeyByKey)
{
    write("base/tk_de_DE.resource", "BOTH Deutschland\n");
    write("plus/tk_de.resource", "BOTH Deutsch\nLANG Sprache\n");
    write("base/resource/tk.resource", "BOTH kind\nLANG kind\nONLY only in the kind's file\n");
    EXPECT_EQ(text("tk", "BOTH"), "Deutschland");
    EXPECT_EQ(text("tk", "LANG"), "Sprache");
    EXPECT_EQ(text("tk", "ONLY"), "only in the kind's file");
}

TEST_F(L10nTree, KindWithoutFilesSearchesAgain)
{
    EXPECT_EQ(text("later", "K"), "K");
    EXPECT_EQ(l10n.cache.count("later"), 0u);
    write("plus/later.resource", "K found now\n");
    EXPECT_EQ(text("later", "K"), "found now");
}

TEST_F(L10nTree, LanguageList)
{
    write("base/menu.resource", "A a\n");
    write("base/menu_de.resource", "A a\n");
    write("plus/ui_ex_ja.resource", "A a\n");
    write("plus/dlg_fr.resource", "# only comments\n");
    ASSERT_TRUE(ui_resources_load());
    l10n_names_first();
    std::vector<std::string> codes;
    char code[16];
    while (l10n_copy_name(code, sizeof code))
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<std::string>{"de", "default", "en", "ja"}));
}

TEST_F(L10nTree, SlotsHoldTextsByIndex)
{
    write("base/ui_ex.resource", "MSG message\nTITLE title\n");
    char *a = l10n_ui_ex(0, "MSG");
    char *b = l10n_ui_ex(3, "TITLE");
    EXPECT_STREQ(a, "message");
    EXPECT_STREQ(b, "title");
    EXPECT_NE(a, b);
    EXPECT_EQ(l10n_ui_ex(0, "TITLE"), a);   // the same index is overwritten
    EXPECT_STREQ(a, "title");
    EXPECT_STREQ(l10n_menu(1, "NO_SUCH_MENU_KEY"), "NO_SUCH_MENU_KEY");
}

TEST_F(L10nTree, MessagesWithArguments)
{
    l10n_locale_set("en_US");
    write("base/ui_ex.resource",
          "SAVED_FMT File {0} saved with {1} lines\n"
          "ONE_FMT Value: {0}\n"
          "LITERAL_FMT Braces {0} and 'quotes' stay\n");
    char out[200];
    ASSERT_NE(l10n_format(out, sizeof out, "ui_ex", "SAVED_FMT", "%s %d", "a.log", 1234), nullptr);
    EXPECT_STREQ(out, "File a.log saved with 1,234 lines");
    // Conversions without a "%" word: the text itself is the argument.
    ASSERT_NE(l10n_format(out, sizeof out, "ui_ex", "ONE_FMT", "plain"), nullptr);
    EXPECT_STREQ(out, "Value: plain");
    EXPECT_EQ(l10n_format(out, sizeof out, "ui_ex", nullptr, "%s", "x"), nullptr);
    ASSERT_NE(l10n_ui_ex_format(2, "ONE_FMT", "%s", "slot"), nullptr);
    EXPECT_STREQ(l10n_ui_ex_format(2, "ONE_FMT", "%d", 7), "Value: 7");
}

// Arguments come from outside (file names, variable names, typed texts):
// whatever quotes, compound quotes or braces they hold, each lands whole
// in its own placeholder.
TEST_F(L10nTree, ArgumentsKeepTheirQuotes)
{
    l10n_locale_set("en_US");
    write("base/ui_ex.resource", "TWO_FMT [{0}] and [{1}]\n");
    const char *rows[] = {"a\"'b.log", "`\"x\"'", "say \"hi\"", "it's {1}", "x\"'y\"'z", "`", "'", "\"",
                          "back\\slash", "100%"};
    for (const char *arg : rows) {
        SCOPED_TRACE(arg);
        char out[300];
        ASSERT_NE(l10n_format(out, sizeof out, "ui_ex", "TWO_FMT", "%s %s", arg, "second"), nullptr);
        EXPECT_EQ(std::string(out), std::string("[") + arg + "] and [second]");
    }
}

TEST_F(L10nTree, APercentInTheTextTakesNoArgument)
{
    // A text's own "%" conversions are text: the arguments go to the
    // placeholders only, and nothing reads past them.
    l10n_locale_set("en_US");
    write("base/ui_ex.resource", "PCT_FMT 100% of %s in {0}\n");
    char out[200];
    ASSERT_NE(l10n_format(out, sizeof out, "ui_ex", "PCT_FMT", "%s", "a.log"), nullptr);
    EXPECT_STREQ(out, "100% of %s in a.log");
}

TEST_F(L10nTree, ArgumentKinds)
{
    l10n_locale_set("en_US");
    struct row {
        const char *arg, *want;
    };
    // Integers take the locale's number format; other texts stay as given.
    const row rows[] = {
        {"0012345", "12,345"}, {"+5", "5"},   {"-42", "-42"},
        {"12a", "12a"},        {"", ""},      {"1.5", "1.5"},
        {"99999999999999999999", "99999999999999999999"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.arg);
        char *args[] = {const_cast<char *>(r.arg)};
        char out[64];
        ASSERT_EQ(l10n_message_format("{0}", args, 1, out, sizeof out), 0);
        EXPECT_STREQ(out, r.want);
    }
    char out[64];
    ASSERT_EQ(l10n_message_format("keep {0} and 'this'", nullptr, 0, out, sizeof out), 0);
    EXPECT_STREQ(out, "keep {0} and 'this'");
    ASSERT_NE(loc_format_args(out, sizeof out, "`\"Hello {0}\"' `\"world\"'"), nullptr);
    EXPECT_STREQ(out, "Hello world");
}

}  // namespace
