// The builder's signal lines: their form, the hidden marker, the quoting of
// what comes back from the model, the refusals and drops, the senders of
// the canvas, and a round trip through a Kavu object that logs its calls.
#include "tests/unit/graphics/semcanvas/sem_test_util.h"

#include <string>

#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

using SemSignal = SemBuilderTest;

std::string line(const std::string &name, const std::string &verb, const std::string &arg, const std::string &desc)
{
    return "kavu: sg__global.signal(\"" + name + "\", \"" + verb + "\", `\"" + arg + "\"', \"" + desc + "\")";
}

TEST_F(SemSignal, MovedByIsHiddenBelowLevelThree)
{
    finish();
    EXPECT_EQ(sedi_move_selection_signal(dev, 2, -1), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "MovedBy", "2.000000 -1.000000", "move selection") + "\r");
    sedi_debug = 3;
    EXPECT_EQ(sedi_move_selection_signal(dev, 0, 0), SEM_SENT);
    EXPECT_EQ(ring(), line("b", "MovedBy", "0.000000 0.000000", "move selection") + "\r");
}

TEST_F(SemSignal, SendersOfTheCanvasAndTools)
{
    finish();
    struct Case {
        int tool;
        std::string expected;
    } adds[] = {
        {101, ""},
        {103, line("b", "AddObserved", "0.000000 556.521739 556.521739 0.000000", "Add observed variable")},
        {104, line("b", "AddObserved", "0.000000 556.521739 556.521739 0.000000 1", "Add observed variable")},
        {106, line("b", "AddLatent", "0.000000 556.521739 556.521739 0.000000 1", "Add latent variable")},
        {108, line("b", "AddCov", "0.000000 556.521739 556.521739 0.000000 4 7", "Add covariance")},
    };
    // Client points (0, 374) and (10, 384) of the 576 by 384 page.
    for (const Case &c : adds) {
        dev->sem.tool = c.tool;
        sedi_add_object_signal(dev, 0, 374, 10, 384, 4, 7);
        EXPECT_EQ(ring(), c.expected.empty() ? "" : "\xff" + c.expected + "\r") << c.tool;
    }
    dev->sem.tool = 113;
    sedi_add_composite_signal(dev, 0, 384);
    EXPECT_EQ(ring(), "\xff" + line("b", "AddComposite", "mvreg 0.000000 0.000000", "add composite") + "\r");
    dev->sem.tool = 116;
    sedi_tool_command(dev);
    EXPECT_EQ(ring(), "\xff" + line("b", "ModeChange", "Area", "") + "\r");
    dev->sem.estmode = 1;
    sedi_estmode_signal(dev);
    EXPECT_EQ(ring(), "\xff" + line("b", "EstMode", "0", "estimation method") + "\r");
    sedi_move_attachment(dev, 1, 3.141592653589793 / 2);
    EXPECT_EQ(ring(), "\xff" + line("b", "MoveEndpoint", "1 90.000000", "move attachment point") + "\r");
    const int32_t sel[] = {0, 3, 12};
    semgui_send_selection(dev, sel, 3);
    EXPECT_EQ(ring(), "\xff" + line("b", "Selected", "0 3 12", "select objects") + "\r");
}

TEST_F(SemSignal, ModelTextIsQuotedOrRefused)
{
    finish();
    // Blanks are trimmed; dollars and backquotes keep their meaning off the
    // line's macro expansion; balanced compound quotes and tabs pass.
    EXPECT_EQ(semgui_signal("b", "SetSelected", "  label `\"a $b `c'\"'\t ", ""), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "SetSelected", "label \\`\"a \\$b \\`c'\"'`=char(9)'", "") + "\r");
    // Byte 26, the model's line break in a text, passes, written as the
    // reference that gives it back (no control byte goes through the ring).
    EXPECT_EQ(semgui_signal("b", "SetTextSelected", "two\x1alines", "modify text", true), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "SetTextSelected", "two`=char(26)'lines", "modify text") + "\r");
    // A backslash before a dollar or a backquote does not undo the escape.
    EXPECT_EQ(semgui_signal("b", "SetSelected", "label a\\`=1' b\\$c", ""), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "SetSelected", "label a`=char(92)'\\`=1' b`=char(92)'\\$c", "") + "\r");
    const char *refused[] = {"label \"' x", "label `\"open", "label `\"x\"' tail`", "cr\rhere", "lf\nhere", "byte\xffhere", "bell\a",
                             "esc\x1bhere"};
    for (const char *a : refused) {
        EXPECT_EQ(semgui_signal("b", "SetSelected", a, ""), SEM_REFUSED) << a;
        EXPECT_EQ(kbd_ring_count(), 0) << a;
    }
    EXPECT_EQ(semgui_signal("b\"x", "Draw", "", ""), SEM_REFUSED);
    // Typed text is refused with a message, model text silently.
    std::string out;
    {
        err_capture cap;
        semgui_signal("b", "SetTextSelected", "two\rlines", "", true);
        out = cap.text();
    }
    EXPECT_NE(out.find("not sent"), std::string::npos) << out;
    EXPECT_EQ(semgui_signal("b", "SetSelected", "<multiple>", ""), SEM_DROPPED);
    EXPECT_EQ(semgui_signal("b", "SetSelected", nullptr, ""), SEM_DROPPED);
    EXPECT_EQ(kbd_ring_count(), 0);
}

TEST_F(SemSignal, AStatementTooLongForTheLineIsDropped)
{
    finish();
    const int64_t limit = sem_line_limit();
    // Name, verb and argument plus 100 must stay below the limit.
    const std::string fits(static_cast<size_t>(limit - 100 - 1 - 7 - 1), 'x');
    const std::string over(static_cast<size_t>(limit - 100 - 1 - 7), 'x');
    std::string out;
    {
        err_capture cap;
        EXPECT_EQ(semgui_signal("b", "MovedBy", over.c_str(), ""), SEM_DROPPED);
        out = cap.text();
    }
    EXPECT_EQ(out, "");
    EXPECT_EQ(kbd_ring_count(), 0);
    ASSERT_EQ(kbd_ring_setup(static_cast<int32_t>(limit + 64)), 0);
    EXPECT_EQ(semgui_signal("b", "MovedBy", fits.c_str(), ""), SEM_SENT);
    EXPECT_GT(kbd_ring_count(), static_cast<int64_t>(fits.size()));
}

TEST_F(SemSignal, CurvatureIsMeasuredAgainstTheChord)
{
    // A curve from (0, 0) to (10000, 0) with handles (2000, 3000) and
    // (8000, 3000) in device units.
    const int32_t pts[8] = {0, 0, 2000, 3000, 8000, 3000, 10000, 0};
    gr_object_begin(dev, SEM_KIND_CURVE, 0, 1);
    gr_bezier(dev, pts);
    gr_object_end(dev);
    finish();
    const sem_draw_object *c = sem_object(dev, 0);
    ASSERT_NE(c, nullptr);
    // Dragging handle 1 onto the chord's middle: length one half, angle 0.
    const int mx = (c->first[0] + c->first[6]) / 2, my = c->first[1];
    ASSERT_EQ(sedi_curvature_signal(dev, 1, 0, mx, my), SEM_SENT);
    const std::string got = ring();
    EXPECT_NE(got.find("\"EditBezier\", `\"1 0.5"), std::string::npos) << got;
    EXPECT_NE(got.find(" 0.000000\"', \"change covariance curvature\")"), std::string::npos) << got;
    EXPECT_EQ(sedi_curvature_signal(dev, 1, 5, mx, my), SEM_DROPPED);
}

// The model object of the tests: its signal() keeps every call's four
// arguments, joined by "|", in its member calls.
void define_logger()
{
    // The class is defined once in the program; the object is made anew.
    static bool defined = false;
    if (defined) {
        ASSERT_EQ(kv_test_run("sg__global = sg__logger()").rc, 0);
        return;
    }
    defined = true;
    const char *defs[] = {
        "class sg__logger { string colvector calls ; void signal() }",
        "void sg__logger::signal(string scalar a, string scalar b, string scalar c, string scalar d) { "
        "calls = calls \\ (a + \"|\" + b + \"|\" + c + \"|\" + d) }",
        "sg__global = sg__logger()",
    };
    for (const char *d : defs) {
        const kv_outcome o = kv_test_run(d);
        ASSERT_EQ(o.rc, 0) << d << "\n" << o.shown;
    }
}

TEST_F(SemSignal, NewAndOpenReachOnlyAModel)
{
    finish();
    define_logger();
    ASSERT_TRUE(sem_model_present());
    semgui_signal_new();
    EXPECT_EQ(ring(), "\xff" + line("", "New", "", "") + "\r");
    // Without the model nothing is queued that would fail in Kavu; each
    // refusal says why.
    ASSERT_EQ(kv_test_run("rmexternal(\"sg__global\")").rc, 0);
    ASSERT_FALSE(sem_model_present());
    const struct {
        const char *verb, *arg, *said;
    } cases[] = {{"New", "", "no diagram can be made"}, {"Open", "/d/x.krsem", "/d/x.krsem cannot be opened"}};
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(semgui_signal("", c.verb, c.arg, ""), SEM_REFUSED) << c.verb;
        EXPECT_NE(cap.text().find(c.said), std::string::npos) << cap.text();
        EXPECT_EQ(ring(), "") << c.verb;
    }
    // A name of the builder's goes out as before: the model may come.
    dev->sem.tool = 100;
    EXPECT_EQ(sedi_tool_command(dev), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "ModeChange", "Pointer", "") + "\r");
}

TEST_F(SemSignal, TheModelReceivesTheFourArguments)
{
    finish();
    define_logger();
    ASSERT_EQ(semgui_signal("b", "SetSelected", "label `\"say \"hi\" $HOME `x'\"'", "set label"), SEM_SENT);
    std::string queued = ring();
    ASSERT_EQ(queued.front(), '\xff');
    ASSERT_EQ(queued.back(), '\r');
    queued = queued.substr(1, queued.size() - 2);
    // Run as the interpreter runs a line it reads: macros expanded first.
    ASSERT_EQ(cmd_exec_expanded(queued.c_str(), 0, 0), 0) << queued;
    const kv_outcome shown = kv_test_run("sg__global.calls");
    EXPECT_NE(shown.shown.find("b|SetSelected|label `\"say \"hi\" $HOME `x'\"'|set label"), std::string::npos)
        << shown.shown;
}

}  // namespace

namespace {

std::string boxed;

TEST_F(SemSignal, VariableNamesAreCheckedBeforeTheyAreSent)
{
    finish();
    sem_host.error_box = [](gr_device *, const char *text) { boxed = text; };
    boxed.clear();
    EXPECT_EQ(semgui_set_variable(dev, ""), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "SetVariable", "", "set observed variable") + "\r");
    EXPECT_EQ(semgui_set_variable(dev, "my var"), SEM_REFUSED);
    EXPECT_EQ(ring(), "");
    EXPECT_FALSE(boxed.empty());
    boxed.clear();
    EXPECT_EQ(semgui_signal_var(dev, "x1", "L"), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "SetVariable", "L.x1", "set observed variable") + "\r");
    EXPECT_EQ(semgui_signal_var(dev, "x1", nullptr), SEM_SENT);
    EXPECT_EQ(ring(), "\xff" + line("b", "SetVariable", "x1", "set observed variable") + "\r");
    const char *bad[] = {"my var", "1x", "a.b", "a\"b"};
    for (const char *n : bad) {
        boxed.clear();
        EXPECT_EQ(semgui_signal_var(dev, n, "L"), SEM_REFUSED) << n;
        EXPECT_FALSE(boxed.empty()) << n;
    }
    EXPECT_EQ(ring(), "");
}

}  // namespace
