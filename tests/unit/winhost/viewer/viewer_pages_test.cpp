// Generated pages and the terminal's link verbs: page widths, the verb
// table, what a page shows and returns, the output state kept across a
// page, and the help request from outside the command loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/programs/fs_fixture.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/winhost/viewer/view_cmd.h"
#include "kernel/winhost/viewer/viewer_pages.h"
#include "kernel/interp/core/files/adopath.h"

namespace {

// A page is one column narrower than its window and is held between 40 and 255: 81 columns give
// 80, 30 are raised to 40 and 300 are cut to 255. The pairs at 41, 42 and 256 sit beside the two
// limits, so a limit moved by one shows up here.
TEST(ViewerPages, PageWidthFromTheWindow)
{
    const int cases[][2] = {{30, 40}, {41, 40}, {42, 41}, {81, 80}, {256, 255}, {300, 255}};
    for (const auto &c : cases) EXPECT_EQ(viewer_page_width(c[0]), c[1]) << c[0];
    term_viewer w;
    w.columns = 81;
    // The window's own width comes back unchanged, 81 and not the page's 80. Taking the margin off
    // is left to viewer_page_width.
    EXPECT_EQ(viewer_window_columns(&w), 81);
}

// viewer_link_dispatch answers in two ways: it returns the kind of page or link and overwrites the
// text with what is left after the verb, outer blanks removed. A verb that needs an argument and
// has none becomes a help request for the verb itself, as "search" and "view" do, while "help",
// "ado" and "web" are complete alone.
TEST(ViewerLinks, VerbTable)
{
    struct {
        const char *text;
        // Decides what a text without a known verb means: a file to view when true, a help topic
        // when false. The whole text is then the argument, as the two "Help regress" rows show.
        bool view_default;
        int kind;
        const char *argument;
    } cases[] = {
        {"help regress", false, PAGE_HELP, "regress"},
        {"  help   regress  ", true, PAGE_HELP, "regress"},
        {"help", true, PAGE_HELP, ""},
        {"search two words", true, PAGE_SEARCH, "two words"},
        {"search", true, PAGE_HELP, "search"},                 // the verb alone asks for its help
        {"view notes.txt", false, PAGE_FILE, "notes.txt"},
        {"file notes.txt", false, PAGE_FILE, "notes.txt"},
        {"view", false, PAGE_HELP, "view"},
        {"news whatever", true, PAGE_NEWS, ""},
        {"net from http://site", true, PAGE_NET, "from http://site"},
        {"ado", true, PAGE_ADO, ""},
        {"update query", true, PAGE_UPDATE, "query"},
        {"browse http://x.example", true, LINK_BROWSER, "http://x.example"},
        {"web", true, LINK_BROWSER, ""},
        {"manpage R 12", true, LINK_MANPAGE, "R 12"},
        {"mansection", true, PAGE_HELP, "mansection"},
        {"Help regress", true, PAGE_FILE, "Help regress"},   // verbs are compared case and all
        {"Help regress", false, PAGE_HELP, "Help regress"},
        {"notes.txt", true, PAGE_FILE, "notes.txt"},
    };
    for (const auto &c : cases) {
        // Each row works on its own copy, because the call replaces the text with the argument.
        std::string text = c.text;
        EXPECT_EQ(viewer_link_dispatch(&text, c.view_default), c.kind) << c.text;
        EXPECT_EQ(text, c.argument) << c.text;
    }
    // The length limit also holds for a text with no verb: of 300 bytes, 254 remain.
    std::string long_text(300, 'x');
    viewer_link_dispatch(&long_text, true);
    EXPECT_EQ(long_text.size(), 254u);
}

// The Viewer's verbs: every link kind with its argument; the terminal
// table above knows only the verbs it follows.
TEST(ViewerLinks, EveryVerbOfTheViewer)
{
    // Two spellings often share one kind: "view_d" and "vdialog" both give 7. Some verbs drop the
    // words after them ("clearmore now" leaves an empty argument), others keep them as they stand
    // ("rnethelp a b" leaves "a b").
    struct {
        const char *text;
        int kind;
        const char *argument;
    } cases[] = {
        {"adorm pkg", 10, "pkg"},          {"adorm", PAGE_HELP, "adorm"},     {"back", 11, ""},
        {"clearmore now", 8, ""},          {"netfrom_d", 4, ""},              {"nfdialog x", 4, ""},
        {"rnethelp a b", 18, "a b"},       {"korva display 1", 21, "display 1"},
        {"kavucmd x = 1", 23, "x = 1"},    {"korva", 21, ""},                 {"view_d", 7, ""},
        {"vdialog", 7, ""},                {"help_d", 2, ""},                 {"cdialog", 2, ""},
        {"search_d", 5, ""},               {"sdialog", 5, ""},                {"net_d", 3, ""},
        {"nsdialog", 3, ""},               {"ado_d", 1, ""},                  {"asdialog", 1, ""},
        {"update_d", 6, ""},               {"ufdialog", 6, ""},               {"netpref_d", 26, ""},
        {"dialog regress, message(hi)", 25, "regress, message(hi)"},          {"dialog", PAGE_HELP, "dialog"},
        {"news", PAGE_NEWS, ""},           {"regress", PAGE_HELP, "regress"},
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        // The third argument turns on the Viewer's own verbs. The call after the loop leaves it
        // out, and there the same "korva display 1" that gives 21 here is a help topic with its
        // text whole.
        EXPECT_EQ(viewer_link_dispatch(&text, false, true), c.kind) << c.text;
        EXPECT_EQ(text, c.argument) << c.text;
    }
    // Not a verb of the terminal: a command link typed there is a topic.
    std::string text = "korva display 1";
    EXPECT_EQ(viewer_link_dispatch(&text, false), PAGE_HELP);
    EXPECT_EQ(text, "korva display 1");
}

// The word before the blank picks the file: it is put in lower case and loses its hyphen part, so
// "G-2" gives g.pdf. A page link's destination is the page as written. A section link's is the
// lower-case volume, hyphen part kept, joined to the entry: "G-2 graph" gives "g-2graph". A volume
// alone opens its file with no destination, and an unknown volume or an empty text is refused.
TEST(ViewerLinks, ManualTargets)
{
    struct {
        int kind;
        const char *text;
        bool valid;
        const char *file, *destination;
    } cases[] = {
        {LINK_MANPAGE, "G-2 45", true, "g.pdf", "45"},
        {LINK_MANSECTION, "R regress", true, "r.pdf", "rregress"},
        {LINK_MANSECTION, "G-2 graph", true, "g.pdf", "g-2graph"},
        {LINK_MANPAGE, "xt", true, "xt.pdf", ""},
        {LINK_MANPAGE, "x 1", false, "", ""},
        {LINK_MANPAGE, "", false, "", ""},
    };
    for (const auto &c : cases) {
        std::string file, destination;
        EXPECT_EQ(viewer_manual_target(c.kind, c.text, &file, &destination), c.valid) << c.text;
        // For a refused link only the return value counts, so the empty strings in those rows are
        // not compared.
        if (!c.valid) continue;
        EXPECT_EQ(file, c.file) << c.text;
        EXPECT_EQ(destination, c.destination) << c.text;
    }
}

// Pages shown on a capture stream standing in for the Results.
class Pages : public temp_tree {
protected:
    // Begun in SetUp and ended once, either by shown() or, when a test never calls that, by
    // TearDown.
    kmcl_capture cap;
    kmcl_stream *saved_results = nullptr;
    sysdir_state saved_dirs;
    std::string saved_ado;
    void SetUp() override
    {
        // The base fixture comes first because the folder made below lies in its temporary tree.
        // TearDown runs the other way round and leaves the tree for last.
        temp_tree::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        saved_dirs = sysdirs;
        // mac_value may return null, which a std::string must not be built from. In that case
        // saved_ado stays empty and TearDown stores an empty text.
        if (const char *a = mac_value("S_ADO")) saved_ado = a;
        mkdir_("base");
        sysdirs.base = at("base") + "/";
        sysdirs.macro_ready = true;
        sysdirs.init_rc = 0;   // the folders are this test's
        sysdirs.site = sysdirs.plus = sysdirs.personal = sysdirs.oldplace = "";
        // The search path names BASE alone and the other folders are blank, so the help files a
        // test writes under base/ are the ones a page finds, whatever is installed on the machine.
        ASSERT_EQ(mac_store("S_ADO", "BASE"), 0);
        // The interpreter's state is shared by the whole test program. A break or quiet level left
        // by an earlier test could change what the pages print.
        interp.break_flag = 0;
        interp.output_level = 0;
        interp.quiet_level = 0;
        kmcl_capture_begin(&cap);
        saved_results = interp.results_stream;
        interp.results_stream = cap.stream;
    }
    void TearDown() override
    {
        // The Results stream is put back before the capture ends, so that interp does not keep
        // pointing at a stream that is gone. shown() keeps the same order.
        interp.results_stream = saved_results;
        // shown() may have ended the capture already, hence the check of the stream.
        if (cap.stream) kmcl_capture_end(&cap);
        mac_store("S_ADO", saved_ado.c_str());
        sysdirs = saved_dirs;
        temp_tree::TearDown();
    }
    // Ends the capture and returns its lines, so it can be called once for each
    // kmcl_capture_begin. Later output goes to the real Results; a test that wants more lines must
    // begin a new capture and point results_stream at it again.
    std::vector<std::string> shown()
    {
        interp.results_stream = saved_results;
        return kmcl_capture_end(&cap);
    }
};

TEST_F(Pages, AFilePageAtTheWindowsWidth)
{
    // The 60 letters overrun the 40-column page and leave 20 for a second line. The braces check
    // that a plain text file is shown as it stands and not read as markup.
    write("notes.txt", std::string(60, 'n') + "\n{braces} shown\n");
    term_viewer w;
    w.columns = 30;   // pages of 40 columns
    EXPECT_EQ(viewer_generate_page(&w, PAGE_FILE, at("notes.txt").c_str(), 0), 1);
    const std::vector<std::string> lines = shown();
    // An assertion that stops the test, since the lines are indexed next.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(40, 'n'));
    EXPECT_EQ(lines[1], "> " + std::string(20, 'n'));   // the stream's mark of a cut line
    EXPECT_EQ(lines[2], "{braces} shown");
}

// The result tells whether a page was made, not whether its subject was found: an unknown topic
// and a missing file both give 1. Kinds 13 and 21 make no page here, and neither does a search
// without a hit.
TEST_F(Pages, ResultsByKind)
{
    write("base/topic.krhlp", "{kmcl}\nThe topic's help.\n");
    term_viewer w;
    EXPECT_EQ(viewer_generate_page(&w, PAGE_HELP, "no_such_topic", 0), 1);   // a page that says so
    EXPECT_EQ(viewer_generate_page(&w, PAGE_HELP, "topic", 0), 1);
    EXPECT_EQ(viewer_generate_page(&w, 13, "x", 0), 0);
    EXPECT_EQ(viewer_generate_page(&w, 21, "display 1", 0), 0);
    // The fixture does not restore perm_settings, so the test does. The check in between is an
    // EXPECT, which lets the restoring line run even when it fails.
    const int32_t sd = perm_settings.searchdefault;
    perm_settings.searchdefault = 1;   // index files only
    EXPECT_EQ(viewer_generate_page(&w, PAGE_SEARCH, "nothing indexed", 0), 0);
    perm_settings.searchdefault = sd;
    // A file page is made even when the file is missing (its message shows).
    EXPECT_EQ(viewer_generate_page(&w, PAGE_FILE, at("missing.txt").c_str(), 0), 1);
    // All the pages above went into one capture, so the topic's line is looked for anywhere in it.
    bool topic_shown = false;
    for (const std::string &l : shown()) topic_shown = topic_shown || l == "The topic's help.";
    EXPECT_TRUE(topic_shown);
}

TEST_F(Pages, TheOutputStateIsTheSameAfterAPage)
{
    write("base/topic.krhlp", "{kmcl}\nhelp text\n");
    // Levels other than zero, so that a page which merely cleared them on its way out would be
    // noticed.
    interp.output_level = 3;
    interp.quiet_level = 2;
    // break_enable returns the setting it replaces. Breaks are off during the page, and the later
    // call that restores them must return 0, which proves that the page left them off.
    const int breaks = break_enable(0);
    kmcl_stream *current = interp.current_stream;
    term_viewer w;
    EXPECT_EQ(viewer_generate_page(&w, PAGE_HELP, "topic", 0), 1);
    EXPECT_EQ(interp.current_stream, current);
    EXPECT_EQ(interp.output_level, 3);
    EXPECT_EQ(interp.quiet_level, 2);
    EXPECT_EQ(break_enable(breaks), 0);
    EXPECT_EQ(viewer_gen.in_progress, nullptr);
    interp.quiet_level = 0;
    // The page went past the quiet level to the Results.
    const std::vector<std::string> lines = shown();
    bool seen = false;
    for (const std::string &l : lines) seen = seen || l == "help text";
    EXPECT_TRUE(seen);
}

TEST_F(Pages, AHelpRequestTakesTheFirst1023BytesAndKeepsTheParseContext)
{
    // The two file names tell where the request was cut: after 1,023 bytes it names "a", while a
    // cut at 1,025 would name "abc".
    write("base/a.krhlp", "{kmcl}\nhelp of a\n");
    write("base/abc.krhlp", "{kmcl}\nhelp of abc\n");
    // 1,022 blanks, then "abc" and more: only "a" is within the first 1,023.
    const std::string topic = std::string(1022, ' ') + "abc" + std::string(975, 'c');
    char line[] = "summarize price, detail";
    parse_ctx_point(&interp.parse, line);
    // One token is read and the pushed-back mark set, so the context is in the middle of a command
    // when the help request arrives.
    tok_next(&interp.parse, TOK_SEP_COMMAND);
    interp.parse.pushed_back = 1;
    parse_ctx before;
    // Copied byte by byte because memcmp also compares padding, which a plain assignment need not
    // copy.
    std::memcpy(&before, &interp.parse, sizeof before);
    help_show_topic(topic.c_str());
    EXPECT_EQ(std::memcmp(&before, &interp.parse, sizeof before), 0);
    std::vector<std::string> lines = shown();
    bool a = false, abc = false;
    for (const std::string &l : lines) {
        a = a || l == "help of a";
        abc = abc || l == "help of abc";
    }
    EXPECT_TRUE(a);
    EXPECT_FALSE(abc);
    // Without the cut the same request names "abc".
    kmcl_capture_begin(&cap);
    // shown() ended the first capture and put the old stream back, so the second request needs the
    // new capture set as the Results.
    interp.results_stream = cap.stream;
    help_show_topic("abc");
    lines = shown();
    abc = false;
    for (const std::string &l : lines) abc = abc || l == "help of abc";
    EXPECT_TRUE(abc);
}

}  // namespace
