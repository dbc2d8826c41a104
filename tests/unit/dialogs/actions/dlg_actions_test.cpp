// Event actions: the forms of an action, scripts and their nesting limit,
// programs, help requests, the re-entry guard of click actions, and the
// command line being parsed, which no action may change.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/programs/cls/cls_array.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"

namespace {

// Runs dialog actions through handle_message and dlg_msg_loop_guard on a small dialog tree and
// checks the result, the printed text and the side effects. The fixture installs hooks that log
// program runs and help requests in one static record, and creates a class instance whose bump
// program adds 1 to a counter, so a test can tell how often an action really ran. Most tests go
// through act, which first plants a half-read command line and afterwards compares the parse
// context and the nesting depth. The guard tests call the guard directly, and the program hook can
// call it again from inside.
struct calls {
    std::vector<std::string> programs;
    std::vector<std::string> help;
    int help_rc = 0;
    const ctrlinfo *guard_ci = nullptr;   // the program hook re-enters the guard with it
    int guard_runs = 0;
};
// The hooks are lambdas without captures, so they reach the record through this function. The
// static object keeps its contents from one test to the next until SetUp replaces it.
calls &seen()
{
    static calls c;
    return c;
}

class EventActions : public dlg_tree_test {
protected:
    void SetUp() override
    {
        dlg_tree_test::SetUp();
        // Clearing also drops a guard_ci that points into the fixture object of an earlier test.
        seen() = calls{};
        dlg_action_hook.run_program = [](cls_item *dlg, const char *name, bool report) {
            // The suffixes make a wrong call visible: a bare name in the record means that report
            // was true and a dialog was passed.
            seen().programs.push_back(std::string(name) + (report ? "" : " quiet") +
                                      (dlg ? "" : " without dialog"));
            if (seen().guard_ci) {
                ++seen().guard_runs;
                dlg_msg_loop_guard(seen().guard_ci, "program again", "chk_msg_clickon\n");
            }
            return 0;
        };
        dlg_action_hook.help_request = []() {
            // The request is whatever the action's own parse has not read yet, so the blank after
            // "view" is recorded with it.
            seen().help.push_back(interp.parse.position ? interp.parse.position : "");
            return seen().help_rc;
        };
        class_file("cnt", "class cnt {\n  double n = 0\n}\nprogram bump\n  .n = `.n' + 1\nend\n");
        ASSERT_EQ(run(".counter = .cnt.new"), 0);
        ck = control("ck", "d_checkbox");
        ci.cck = ck;
        ci.dck = page;
        ci.rck = dialog;
        script("once", {"counter.bump"});
        // Each run of self bumps before it calls itself, so the counter ends at the number of runs
        // that were let through.
        script("self", {"counter.bump", "script self"});
        script("p1", {"line one"});
        script("again", {"line one"});
    }
    void TearDown() override
    {
        // The hooks are global, so the defaults go back in before the dialog tree is torn down.
        dlg_action_hook = dlg_action_hooks{};
        dlg_tree_test::TearDown();
    }
    // Adds an array member to the dialog and fills it from index 0, one element per line. A failed
    // ASSERT returns from this function only; SetUp goes on.
    void script(const char *name, std::initializer_list<const char *> lines)
    {
        ASSERT_EQ(cls_add_array_member(dialog, name), 0);
        cls_item *arr = cls_follow_quiet(cls_member(dialog, name));
        int i = 0;
        for (const char *l : lines)
            ASSERT_EQ(cls_array_set_string(arr, i++, l), 0);
    }
    double count() { return cls_get_double(cls_find_simple("counter.n")); }
    // Runs the action inside a command line being parsed; the line's parse
    // context must come back exactly as it was.
    bool act(const char *action, const ctrlinfo *with = nullptr)
    {
        parse_over line("outer, remaining words");
        tok_next(&interp.parse, DLG_SEP_FULL);
        // A value set by hand, with one token already taken, makes the context distinctive: an
        // action that resets it or reads on in it shows up in the comparisons below.
        interp.parse.pushed_back = 1;
        const parse_ctx before = interp.parse;
        bool ok = false;
        {
            err_capture cap;
            ok = handle_message(with ? with : &ci, action);
            printed = cap.text();
        }
        EXPECT_EQ(interp.parse.position, before.position) << action;
        EXPECT_EQ(interp.parse.token_start, before.token_start) << action;
        EXPECT_EQ(interp.parse.pushed_back, before.pushed_back) << action;
        EXPECT_EQ(interp.parse.redelivered, before.redelivered) << action;
        EXPECT_STREQ(interp.parse.token, before.token) << action;
        EXPECT_EQ(dlg_nest_depth, 0) << action;
        return ok;
    }
    cls_item *ck = nullptr;
    ctrlinfo ci;
    std::string printed;
};

// A statement may stand bare, after blanks and a dot, or after gaction or action. "script once"
// runs the single line of that array, hence one bump. A word too many, an unknown name or no
// statement at all gives false and leaves the counter alone.
TEST_F(EventActions, FormsOfAnAction)
{
    ctrlinfo dialog_level = ci;
    dialog_level.cck = nullptr;
    const struct {
        const char *action;
        bool use_dialog_level;
        bool ok;
        double bumps;   // how many times counter.bump ran
    } cases[] = {
        {"counter.bump", false, true, 1},
        {"   .counter.bump", false, true, 1},
        {"gaction counter.bump", false, true, 1},
        {"action counter.bump", false, true, 1},
        {"action counter.bump", true, false, 0},   // no control: refused silently
        {"script once", false, true, 1},
        {"script once extra", false, false, 0},
        {"script nosuch", false, false, 0},
        {".", false, false, 0},
        {"", false, false, 0},
        {"     ", false, false, 0},
        {"counter.nosuchprogram", false, false, 0},
    };
    for (const auto &c : cases) {
        // The counter runs on through the whole table, so each case is judged by the difference
        // and not by the total.
        const double before = count();
        EXPECT_EQ(act(c.action, c.use_dialog_level ? &dialog_level : nullptr), c.ok) << c.action;
        EXPECT_EQ(count() - before, c.bumps) << c.action;
    }
    EXPECT_FALSE(handle_message(&ci, nullptr));
}

TEST_F(EventActions, StatementWithoutScopeObject)
{
    ctrlinfo none;
    EXPECT_FALSE(act("gaction counter.bump", &none));
    EXPECT_FALSE(printed.empty()) << "the message of a null object";
    EXPECT_EQ(count(), 0);
    std::string out;
    {
        err_capture cap;
        // Evaluating a statement without an object prints a message yet returns true, so the
        // result alone does not tell that something went wrong.
        EXPECT_TRUE(dlg_eval_statement("counter.bump", nullptr));
        out = cap.text();
    }
    EXPECT_FALSE(out.empty());
}

// The refusal at depth 21 is not passed up: the outermost action still returns true, and act
// checks that the depth has unwound to 0.
TEST_F(EventActions, SelfCallingScriptStopsPastDepthTwenty)
{
    EXPECT_TRUE(act("script self"));
    EXPECT_EQ(count(), 21) << "depths 0 to 20 run, 21 is refused";
    EXPECT_EQ(printed, "") << "the refusal is silent";
}

TEST_F(EventActions, Programs)
{
    EXPECT_TRUE(act("program p1"));
    EXPECT_FALSE(act("program p1 more"));
    EXPECT_FALSE(act("program nosuch"));
    // One entry after three calls: the extra word and the unknown array are turned down before the
    // hook is reached.
    ASSERT_EQ(seen().programs.size(), 1u);
    EXPECT_EQ(seen().programs[0], "p1");
    // Without a program runner nothing runs, and the call still succeeds.
    dlg_action_hook.run_program = nullptr;
    EXPECT_TRUE(act("program p1"));
}

TEST_F(EventActions, HelpRequests)
{
    EXPECT_TRUE(act("view help regress"));
    seen().help_rc = 1;
    EXPECT_FALSE(act("view"));
    ASSERT_EQ(seen().help.size(), 2u);
    EXPECT_EQ(seen().help[0], " help regress");
    EXPECT_EQ(seen().help[1], "");
    dlg_action_hook.help_request = nullptr;
    // Unlike a missing program runner, which counts as success, a missing help hook makes the
    // action fail.
    EXPECT_FALSE(act("view help regress")) << "no help system";
}

TEST_F(EventActions, DebugNotes)
{
    interp.debug = 1;
    EXPECT_TRUE(act("counter.bump"));
    // The text must match exactly, so a successful action adds nothing between the opening and
    // closing notes.
    EXPECT_EQ(printed, "handle_message { : counter.bump\n} end handle_message\n");
    // An action is cut at 4,095 characters (leading blanks not counted),
    // each character whole however many bytes it takes.
    for (const std::string piece : {"x", "\xc3\xa9", "\xe2\x82\xac"}) {
        auto times = [&](int n) {
            std::string t;
            for (int i = 0; i < n; ++i)
                t += piece;
            return t;
        };
        const std::string longer = "   " + times(5000);
        EXPECT_FALSE(act(longer.c_str()));
        // (the capture breaks long lines with "\n> ")
        std::string joined = printed;
        for (size_t at; (at = joined.find("\n> ")) != std::string::npos;)
            joined.erase(at, 3);
        // The line end right after the last piece proves the cut: a 4,096th character would stand
        // in its place. With the three-byte piece the text kept is 4095 * 3 = 12,285 bytes.
        const std::string head = "handle_message { : " + times(4095) + "\n";
        EXPECT_EQ(joined.substr(0, head.size()), head) << piece;
        EXPECT_NE(printed.find("} end handle_message\n"), std::string::npos);
    }
}

// Trace: the guard runs the program (1), whose hook calls the guard, which runs it again (2),
// whose hook calls the guard a third time and is refused. That leaves two programs and two
// guard_runs, and the outer call still returns true.
TEST_F(EventActions, ReentryGuardRunsAClickActionTwiceNested)
{
    add_double(ck, "msgcount", 0);
    interp.debug = 1;
    seen().guard_ci = &ci;
    std::string out;
    {
        err_capture cap;
        EXPECT_TRUE(dlg_msg_loop_guard(&ci, "program again", "chk_msg_clickon\n"));
        out = cap.text();
    }
    EXPECT_EQ(seen().programs.size(), 2u) << "two nested runs";
    EXPECT_EQ(seen().guard_runs, 2);
    EXPECT_NE(out.find("possible endless loop prevented in chk_msg_clickon\n\n"), std::string::npos) << out;
    EXPECT_EQ(number_of(ck, "msgcount"), 0) << "the counter comes back";
    EXPECT_EQ(dlg_nest_depth, 0);

    // Without debug the third attempt is skipped silently.
    interp.debug = 0;
    seen() = calls{};
    // The fresh record has no guard_ci; without setting it again the hook would not re-enter and
    // only one program would run.
    seen().guard_ci = &ci;
    {
        err_capture cap;
        EXPECT_TRUE(dlg_msg_loop_guard(&ci, "program again", "chk_msg_clickon\n"));
        out = cap.text();
    }
    EXPECT_EQ(seen().programs.size(), 2u);
    EXPECT_EQ(out, "");
}

// With no msgcount on the control there is nothing to count with, so the action runs unguarded and
// its own result comes back: true for the bump, false for the lone dot.
TEST_F(EventActions, GuardWithoutCounterRunsTheAction)
{
    cls_item *bt = control("bt", "d_button");
    ctrlinfo b = ci;
    b.cck = bt;
    EXPECT_TRUE(dlg_msg_loop_guard(&b, "counter.bump", "btn_msg\n"));
    EXPECT_FALSE(dlg_msg_loop_guard(&b, ".", "btn_msg\n"));
    EXPECT_EQ(count(), 1);
}

}  // namespace
