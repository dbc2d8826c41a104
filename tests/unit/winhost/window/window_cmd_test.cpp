// The window-manage routines' words, the answers of message boxes that need no keyboard, and the
// evaluation of message texts as dialog arguments.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/window_cmd.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Runs a manage routine over the rest of a command line.
int manage(int (*routine)(), const char *rest, std::string *messages)
{
    // interp.parse is pointed into this string, so it is static: a local one would be gone while
    // the parser still refers to it. Every call replaces the text of the call before.
    static std::string text;
    text = rest;
    parse_ctx_point(&interp.parse, text.data());
    // The capture begins after the parser is set up and is read before it goes out of scope, so
    // messages holds just what the routine printed.
    err_capture cap;
    const int rc = routine();
    *messages = cap.text();
    return rc;
}

TEST(WindowManage, NamesAndSurplusWords)
{
    const struct {
        int (*routine)();
        const char *rest;
        // 101 answers a surplus word, 100 a missing graph name in a rename, 198 a missing
        // preference name, which stays silent. winmanage_close_viewer is the exception among the
        // surplus cases: it takes "viewer1 more words" and returns 0.
        int rc;
        const char *messages;
    } cases[] = {
        {winmanage_close_graph, "", 0, ""},
        {winmanage_close_graph, "Graph", 0, ""},
        {winmanage_close_graph, "_all extra", 101, "extra not allowed\n"},
        {winmanage_forward_graph, "g1 g2", 101, "g2 not allowed\n"},
        {winmanage_print_graph, "\"my graph\"", 0, ""},
        {winmanage_close_viewer, "viewer1 more words", 0, ""},
        {winmanage_print_viewer, "v1 v2", 101, "v2 not allowed\n"},
        {winmanage_prefs_load, "", 198, ""},
        {winmanage_prefs_load, "mine", 0, ""},
        {winmanage_prefs_save, "mine other", 101, "other not allowed\n"},
        {winmanage_rename_graph, "", 100, "current graph name required\n"},
        {winmanage_rename_graph, "old", 100, "new graph name required\n"},
        {winmanage_rename_graph, "old new", 0, ""},
        {winmanage_rename_graph, "old new third", 101, "third not allowed\n"},
    };
    for (const auto &c : cases) {
        std::string messages;
        EXPECT_EQ(manage(c.routine, c.rest, &messages), c.rc) << c.rest;
        EXPECT_EQ(messages, c.messages) << c.rest;
    }
    static char line[] = "name surplus";
    parse_ctx_point(&interp.parse, line);
    // The "#" would show in the result if the routine handed back the buffer without writing to
    // it.
    char buf[131] = "#";
    err_capture cap;
    // A surplus word costs the name too: "name surplus" gives an empty string, not "name".
    EXPECT_STREQ(winmanage_name_arg(buf, sizeof buf), "");
    EXPECT_EQ(cap.text(), "surplus not allowed\n");
}

// With no desktop hook set, the texts go to the captured output, one per line. Stop and abort
// answer 1, both notes 0, and an unknown kind 2.
TEST(MessageBox, AnswersAndJoinedText)
{
    err_capture cap;
    EXPECT_EQ(message_box(MSGBOX_STOP, nullptr, "stop", "", "", ""), 1);
    EXPECT_EQ(message_box(MSGBOX_ABORT, nullptr, "abort", nullptr, nullptr, nullptr), 1);
    // The empty third text ends the chain, so "four" is dropped and just "one" and "two" are
    // printed.
    EXPECT_EQ(message_box(MSGBOX_NOTE, nullptr, "one", "two", "", "four"), 0);
    EXPECT_EQ(message_box(MSGBOX_NOTE2, nullptr, "note", "", "hidden", "hidden"), 0);
    // Kinds 7 and -1 print nothing: "none" does not occur in the expected output below.
    EXPECT_EQ(message_box(7, nullptr, "none", "", "", ""), 2);
    EXPECT_EQ(message_box(-1, nullptr, "none", "", "", ""), 2);
    EXPECT_EQ(cap.text(), "stop\nabort\none\ntwo\nnote\n") << "a text follows only a non-empty one";
}

// The desktop program's box gets the lines joined by CR LF and its answer
// is the answer; nothing goes to the Results.
std::string boxed_text;
int boxed_kind = -1;
// Answers 1 for a question and 0 otherwise, so the test can tell that message_box passes the
// hook's answer on.
int desktop_box(int kind, void *, const char *text)
{
    boxed_kind = kind;
    boxed_text = text;
    return kind == MSGBOX_QUESTION ? 1 : 0;
}

TEST(MessageBox, DesktopBoxTakesTheTexts)
{
    app_link.message_box = desktop_box;
    err_capture cap;
    EXPECT_EQ(message_box(MSGBOX_QUESTION, nullptr, "Sure?", "really", "", "never"), 1);
    EXPECT_EQ(boxed_kind, MSGBOX_QUESTION);
    // CR LF stands between texts, not after the last one, and "never" is lost behind the empty
    // third text.
    EXPECT_EQ(boxed_text, "Sure?\r\nreally");
    EXPECT_EQ(message_box(MSGBOX_NOTE, nullptr, "a", "b", "c", "d"), 0);
    EXPECT_EQ(boxed_text, "a\r\nb\r\nc\r\nd");
    // Reset so that the check below sees a call; the kind of the previous box would otherwise
    // still be there.
    boxed_kind = -1;
    EXPECT_EQ(message_box(9, nullptr, "none", "", "", ""), 2);
    EXPECT_EQ(boxed_kind, -1) << "an unknown kind shows no box";
    // app_link is shared by the whole test program, so a hook left in place would catch the boxes
    // of later tests.
    app_link.message_box = nullptr;
    EXPECT_EQ(cap.text(), "");
}

TEST(DialogArgText, FormsOfArguments)
{
    dsa_store *s = test_dataset_start(1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(mac_store("boxg", "from a global"), 0);
    // Earlier results are cleared first, so r(none) is missing and only "what" and "n" can be
    // found.
    ret_clear();
    ret_set_macro("what", "an r() text", RESULT_VISIBLE);
    ret_set_scalar("n", 42, RESULT_VISIBLE);
    const struct {
        const char *text;
        // A missing global or result gives an empty string, while "resource NOSUCH_KEY" gives the
        // key itself. literal takes one word or one quoted text without its quotes; text with no
        // known prefix comes back unchanged, quotes included.
        const char *want;
    } cases[] = {
        {"global boxg", "from a global"},
        {"global nosuch", ""},
        {"r(what)", "an r() text"},
        {"r(n)", "42"},
        {"r(none)", ""},
        {"literal word more", "word"},
        {"literal \"quoted text\"", "quoted text"},
        {"class .some.member", ""},
        {"resource NOSUCH_KEY", "NOSUCH_KEY"},
        {"plain words", "plain words"},
        {"\"kept quotes\"", "\"kept quotes\""},
        {"", ""},
    };
    char out[DLG_TEXT_SIZE];
    for (const auto &c : cases) EXPECT_STREQ(dlg_arg_text(c.text, out), c.want) << c.text;
    // A reference needs a known class letter and a name between the parentheses: c() lacks the
    // name, and x is no such letter.
    EXPECT_TRUE(dlg_is_result_ref("c(pwd)"));
    EXPECT_FALSE(dlg_is_result_ref("c()"));
    EXPECT_FALSE(dlg_is_result_ref("x(abc)"));
    EXPECT_STREQ(dlg_arg_text(nullptr, out), "");
    // The global and the results are kept outside the dataset store, so destroying s alone would
    // leave them to later tests.
    mac_store("boxg", "");
    ret_clear();
    dsa_destroy(s);
}

}  // namespace
