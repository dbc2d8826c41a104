// The menu-definition files: items, separators, submenus by tag, the
// conditional blocks, includes along the ado-path, the table of syntax
// errors with only the first box of a load shown, and the full table.
#include "kernel/winhost/window/mnu_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/winhost/window/menu_table.h"
#include "tests/unit/programs/ado_fixture.h"
#include "tests/unit/winhost/window/menu_fake_host.h"

namespace {

using strings = std::vector<std::string>;

class MnuReader : public ado_tree {
protected:
    fake_host *host = nullptr;
    void SetUp() override
    {
        ado_tree::SetUp();
        mkdir_("base/resource");
        write("base/resource/menu.resource", "MNU_T_SUMMARY = &Summary statistics\nMNU_T_TABLES = Tables\n");
        l10n.cache.erase("menu");
        host = new fake_host;
        host->build_top_menus();
    }
    void TearDown() override
    {
        delete host;
        l10n.cache.erase("menu");
        ado_tree::TearDown();
    }
    // Writes korva.mnu and loads it.
    int load(const std::string &text)
    {
        write("base/korva.mnu", text);
        return mnu_load();
    }
    std::string main_path() { return at("base/korva.mnu"); }
    strings shown(const char *name) { return host->top(name)->shown(); }
};

TEST_F(MnuReader, ItemsSeparatorsAndSubmenus)
{
    const int before = menu_table_count();
    ASSERT_EQ(load("* the data menu\n"
                   "\n"
                   "DATA krData {\n"
                   "\tMNU_T_SUMMARY \"summarize\"\n"
                   "  --\n"
                   "  \"List data\" `\"list \"x\"\"'\n"
                   "  MNU_T_TABLES tables {\n"
                   "    \"One-way\" \"tabulate\"\n"
                   "  }\n"
                   "  Plain {\n"
                   "  }\n"
                   "}\n"
                   "USER krUser {\n"
                   "  Mine mine\r\n"
                   "}"),   // a last line without its end counts
              0);
    EXPECT_TRUE(host->boxes.empty());
    // The description's "menu" text is the label; one without is shown as written.
    const int first = before;
    EXPECT_EQ(shown("krData"), (strings{"&Summary statistics=" + std::to_string(20000 + first), "-",
                                        "List data=" + std::to_string(20000 + first + 1), ">Tables", ">Plain"}));
    // Entries: items with 20000 + index and their action, submenus "PoPoUt" under their tag.
    ASSERT_EQ(menu_table_count(), before + 6);
    const menu_table_entry *e = &menu_table.entries[first];
    EXPECT_EQ(e[0].action, "summarize");
    EXPECT_EQ(e[0].id, 20000 + first);
    EXPECT_EQ(e[0].name, "Summary statistics");
    EXPECT_EQ(e[1].action, "list \"x\"");
    EXPECT_EQ(e[2].action, "PoPoUt");
    EXPECT_EQ(e[2].name, "tables");
    EXPECT_EQ(e[2].id, 0);
    EXPECT_EQ(static_cast<fake_menu *>(e[2].menu)->shown(), (strings{"One-way=" + std::to_string(20000 + first + 3)}));
    EXPECT_EQ(e[4].name, "");
    EXPECT_EQ(e[5].action, "mine");
    EXPECT_EQ(shown("krUser").back(), "Mine=" + std::to_string(20000 + first + 5));
    // The parse context is the interpreter's again.
    static char line[] = "after";
    parse_ctx_point(&interp.parse, line);
    ASSERT_EQ(load("DATA krData {\n x y\n}\n"), 0);
    EXPECT_STREQ(tok_next(&interp.parse, TOK_SEP_COMMAND), "after");
}

TEST_F(MnuReader, LineErrors)
{
    const struct {
        const char *text;
        const char *problem;   // the line number and the problem
    } cases[] = {
        {"DATA krData {\n --a\n}\n", "line 2 syntax error"},
        {"DATA krData {\n -- more\n}\n", "line 2 syntax error"},
        {"#if UNIX\n{\n}\n", "line 1 syntax error"},
        {"#if Unix {\n}\n", "line 1 syntax error"},
        {"#if UNIX { x\n}\n", "line 1 syntax error"},
        {"DATA krData {\n} x\n", "line 2 syntax error"},
        {"DATA krData {\n lonely\n}\n", "line 2 syntax error"},
        {"DATA krData {\n a \"b\" * comment\n}\n", "line 2 syntax error"},
        {"DATA krData { extra\n}\n", "line 1 syntax error"},
        {"#include\n", "line 1 syntax error"},
        {"#include a b\n", "line 1 syntax error"},
        {"#include [a\n", "line 1 syntax error"},
        {"\n\n}\n", "line 3 unmatched braces"},
        {"#if WINDOWS {\n a b c\n}\n", "line 2 syntax error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        host->boxes.clear();
        EXPECT_EQ(load(c.text), 1);
        EXPECT_EQ(host->boxes, (strings{main_path() + " " + c.problem}));
    }
}

TEST_F(MnuReader, OnlyTheFirstBoxAndTheLoadGoesOn)
{
    // krEdit is no tag of a top menu: its block is skipped, the rest is read.
    ASSERT_EQ(load("EDIT krEdit {\n  Skipped skipped\n}\n"
                   "NONE {\n  Also also\n}\n"
                   "DATA krData {\n  Kept kept\n}\n"),
              0);
    EXPECT_EQ(host->boxes, (strings{main_path() + " line 1 addmenu failed"}));
    EXPECT_EQ(shown("krData"), (strings{"Kept=" + std::to_string(20000 + menu_table_count() - 1)}));
    EXPECT_EQ(menu_table.entries.back().action, "kept");
    // A long description and a long action are cut with one box; the line counts.
    host->boxes.clear();
    const std::string long_desc(300, 'd'), long_action(6000, 'a');
    ASSERT_EQ(load("DATA krData {\n " + long_desc + " \"" + long_action + "\"\n}\n"), 0);
    EXPECT_EQ(host->boxes, (strings{main_path() + " line 2 description too long"}));
    EXPECT_EQ(menu_table.entries.back().name, std::string(255, 'd'));
    EXPECT_EQ(menu_table.entries.back().action.size(), 5290u);   // the table's own limit
}

TEST_F(MnuReader, ConditionalBlocks)
{
    ASSERT_EQ(load("DATA krData {\n"
                   "  #if UNIX {\n    Here here\n  }\n"
                   "  #if WINDOWS {\n    Windows windows\n    Nested {\n      In in\n    }\n  }\n"
                   "  #if MACINTOSH {\n    Mac mac\n  }\n"
                   "  Last last\n"
                   "}\n"),
              0);
    EXPECT_TRUE(host->boxes.empty());
    const strings items = shown("krData");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].substr(0, 5), "Here=");
    EXPECT_EQ(items[1].substr(0, 5), "Last=");
}

// Blocks nested beyond the reader's bound (submenus, conditional blocks,
// passed-over ones) stop the load with one box instead of taking the
// program's stack; at the bound they are read.
TEST_F(MnuReader, NestingBound)
{
    auto nested = [](const std::string &open, int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += open;
        t += "    Deep deep\n";
        for (int i = 0; i < n; ++i)
            t += "}\n";
        return t;
    };
    const struct {
        const char *what;
        std::string open;
    } cases[] = {
        {"conditional blocks", "#if UNIX {\n"},
        {"passed-over blocks", "#if WINDOWS {\n"},
        {"submenus", "Sub {\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The data menu's block is the first level.
        const std::string below = "DATA krData {\n" + nested(c.open, MNU_MAX_BLOCKS - 1) + "}\n";
        host->boxes.clear();
        EXPECT_EQ(load(below), 0);
        EXPECT_TRUE(host->boxes.empty());
        for (int n : {MNU_MAX_BLOCKS, 100000}) {
            host->boxes.clear();
            EXPECT_EQ(load("DATA krData {\n" + nested(c.open, n) + "}\n"), 1);
            EXPECT_EQ(host->boxes,
                      (strings{main_path() + " line " + std::to_string(MNU_MAX_BLOCKS + 1) + " blocks nested too deeply"}));
        }
    }
}

// The limits of a line: a line longer than the buffer stops the load; a
// long tag and a long include name are cut with one box and the line goes
// on; an include that cannot be opened is skipped with its box.
TEST_F(MnuReader, LongLinesTagsAndNames)
{
    EXPECT_EQ(load("DATA krData {\n  A " + std::string(11000, 'a') + "\n  B b\n}\n"), 1);
    EXPECT_EQ(host->boxes, (strings{main_path() + " line too long"}));

    host->boxes.clear();
    host->top("krData")->items.clear();
    ASSERT_EQ(load("DATA krData {\n  Sub " + std::string(300, 't') + " {\n   In in\n  }\n}\n"), 0);
    EXPECT_EQ(host->boxes, (strings{main_path() + " line 2 tag too long"}));
    EXPECT_EQ(menu_table.entries.back().action, "in");

    host->boxes.clear();
    ASSERT_EQ(load("DATA krData {\n  #include " + std::string(200, 'n') + "\n  After after\n}\n"), 0);
    ASSERT_FALSE(host->boxes.empty());
    EXPECT_EQ(host->boxes.front(), main_path() + " line 2 include filename too long");
    EXPECT_EQ(menu_table.entries.back().action, "after");

    host->boxes.clear();
    mkdir_("base/dir.mnu");
    ASSERT_EQ(load("DATA krData {\n  #include dir\n  Later later\n}\n"), 0);
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_NE(host->boxes[0].find("could not open"), std::string::npos) << host->boxes[0];
    EXPECT_EQ(menu_table.entries.back().action, "later");
}

TEST_F(MnuReader, Includes)
{
    write("base/more.mnu", "  Included included\n}\n  Ignored ignored\n");
    ASSERT_EQ(load("DATA krData {\n"
                   "  #include [nosuch]\n"
                   "  #include more\n"
                   "  #include nosuch\n"
                   "  After after\n"
                   "}\n"),
              0);
    // The bracketed name is optional; a plain missing name is reported and
    // the load goes on; the "}" that closes nothing ends the include quietly.
    EXPECT_EQ(host->boxes, (strings{"file nosuch.mnu not found"}));
    const strings items = shown("krData");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].substr(0, 9), "Included=");
    EXPECT_EQ(items[1].substr(0, 6), "After=");

    // Ten files may be open; the eleventh is refused in the tenth.
    for (int i = 1; i <= 10; ++i)
        write("base/n" + std::to_string(i) + ".mnu",
              "Level" + std::to_string(i) + " l\n#include n" + std::to_string(i + 1) + "\n");
    write("base/n11.mnu", "Deepest d\n");
    host->boxes.clear();
    host->top("krUser")->items.clear();
    EXPECT_EQ(load("USER krUser {\n#include n1\n}\n"), 1);
    EXPECT_EQ(host->boxes, (strings{at("base/n9.mnu") + " line 2 too may #includes"}));
    EXPECT_EQ(shown("krUser").size(), 9u);
}

TEST_F(MnuReader, TheDataEditorsMenuAndMissingFiles)
{
    ASSERT_EQ(load("EDITOR krDataEditor {\n  Mine mine\n}\n"), 0);
    ASSERT_NE(host->data_editor, nullptr);
    EXPECT_EQ(host->data_editor->items.size(), 1u);
    // Without korva.mnu: the box, 1, and nothing added.
    ::unlink(main_path().c_str());
    host->boxes.clear();
    const int count = menu_table_count();
    EXPECT_EQ(mnu_load(), 1);
    EXPECT_EQ(host->boxes, (strings{"file korva.mnu not found"}));
    EXPECT_EQ(menu_table_count(), count);
}

TEST_F(MnuReader, AFullTableStopsAddingWithOneBox)
{
    while (menu_table_count() < USER_MENU_MAX - 2)
        user_menu_add_menu(nullptr, "filler", MENU_ENTRY_SUBMENU, true);
    EXPECT_EQ(load("DATA krData {\n  A a\n  Sub sub {\n   B b\n  }\n  C c\n  D d\n}\n"), 1);
    EXPECT_EQ(menu_table_count(), USER_MENU_MAX);
    EXPECT_EQ(host->boxes, (strings{"too many menus (limit of 2500)"}));
    // A, then the submenu; its item finds the table full.
    EXPECT_EQ(shown("krData").size(), 2u);
    EXPECT_EQ(menu_table.entries.back().name, "sub");
}

}  // namespace
