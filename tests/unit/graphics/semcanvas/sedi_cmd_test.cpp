// _sedi with a builder device: the fields it sets, its checks and codes,
// the window hooks it calls, the busy cursor, renaming, and discard while a
// builder is open.
#include "tests/unit/graphics/semcanvas/sem_test_util.h"

#include <cstring>
#include <vector>

#include "kernel/graphics/semcanvas/sedi_cmd.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// What the window hooks were asked.
struct hook_log {
    int context_bars = 0, group_bars = 0, grid_clears = 0, grid_resets = 0;
    int timers_started = 0, timers_killed = 0, enabled = 1;
    std::vector<std::string> calls;
};
// The hook lambdas capture nothing, so they reach the log through this one global; SetUp replaces
// it before each test, so counts start at 0 and the frame starts enabled.
hook_log hooks;

class SediCmd : public SemBuilderTest {
protected:
    void SetUp() override
    {
        SemBuilderTest::SetUp();
        finish();
        hooks = hook_log{};
        sem_host.has_frame = [](gr_device *) { return 1; };
        sem_host.update_context_bar = [](gr_device *) { ++hooks.context_bars; };
        sem_host.update_groups_bar = [](gr_device *) { ++hooks.group_bars; };
        // One hook serves two commands: the reset argument decides which counter rises, so a clear
        // mistaken for a reset shows up as a wrong pair of counts.
        sem_host.property_grid_clear = [](gr_device *, int reset) { ++(reset ? hooks.grid_resets : hooks.grid_clears); };
        // The four words are joined with bars, so a lost word, a shifted one or a quote left in
        // place changes the logged string.
        sem_host.property_pane_update = [](gr_device *, const char *const w[4]) {
            hooks.calls.push_back(std::string("pane ") + w[0] + "|" + w[1] + "|" + w[2] + "|" + w[3]);
        };
        sem_host.open_dialog = [](gr_device *, const char *name, const char *args) {
            hooks.calls.push_back(std::string("dialog ") + name + "|" + args);
            return 0;
        };
        sem_host.text_dialog = [](gr_device *, int, int, int) { hooks.calls.push_back("text dialog"); };
        sem_host.timer_start = [](gr_device *, int ms) {
            hooks.calls.push_back("timer " + std::to_string(ms));
            // The returned id is the new count, so the first timer gets 1; it must not be 0, which
            // cursor_timer holds when no timer runs.
            return ++hooks.timers_started;
        };
        sem_host.timer_kill = [](gr_device *, int32_t) { ++hooks.timers_killed; };
        // This hook reads the same flag that frame_enable writes, so the command sees its own
        // earlier disabling of the frame.
        sem_host.frame_enabled = [](gr_device *) { return hooks.enabled; };
        sem_host.frame_enable = [](gr_device *, int on) { hooks.enabled = on; };
    }
    int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
};

TEST_F(SediCmd, EstimationModeAndTools)
{
    // A number out of range gives 198, whereas a word that is no number gives 101 and is named in
    // the message; neither changes the mode.
    EXPECT_EQ(run("_sedi estmode b 2"), 198);
    EXPECT_EQ(dev->sem.estmode, 0);
    EXPECT_EQ(run("_sedi estmode b 1"), 0);
    EXPECT_EQ(dev->sem.estmode, 1);
    std::string out;
    EXPECT_EQ(run("_sedi estmode b x", &out), 101);
    EXPECT_NE(out.find("x not allowed"), std::string::npos) << out;
    // The line asks for 0 while the mode is 1, so the 1 read afterwards proves that the end of the
    // line is checked before anything is stored.
    EXPECT_NE(run("_sedi estmode b 0 extra"), 0);
    EXPECT_EQ(dev->sem.estmode, 1);
    EXPECT_EQ(dev->sem.tool, 100);
    EXPECT_EQ(run("_sedi modechange b Covariance"), 0);
    EXPECT_EQ(dev->sem.tool, 108);
    // Tool words are case-sensitive. The lower-case word is no error, but it does not keep tool
    // 108 either: the tool drops to 0.
    EXPECT_EQ(run("_sedi modechange b covariance"), 0);
    EXPECT_EQ(dev->sem.tool, 0);
}

TEST_F(SediCmd, ToolbarKinds)
{
    EXPECT_EQ(run("_sedi toolbar b sg__cov"), 0);
    EXPECT_EQ(dev->sem.toolbar_kind, 10);
    EXPECT_STREQ(dev->sem.toolbar_word, "sg__cov");
    EXPECT_EQ(hooks.context_bars, 1);
    std::string out;
    // An unknown type is reported in the output only: the return code stays 0, the kind falls from
    // 10 to 0 and the context bar is not updated a second time.
    EXPECT_EQ(run("_sedi toolbar b sg__nosuch", &out), 0);
    EXPECT_EQ(out, "_sedi toolbar type invalid\n");
    EXPECT_EQ(dev->sem.toolbar_kind, 0);
    EXPECT_EQ(hooks.context_bars, 1);
    EXPECT_EQ(run("_sedi toolbar b \"sg__properties\""), 0);
    EXPECT_EQ(dev->sem.toolbar_kind, 14);
    // "none" takes no end-of-line check; another word does.
    EXPECT_EQ(run("_sedi toolbar b none trailing"), 0);
    EXPECT_EQ(dev->sem.toolbar_kind, 0);
    EXPECT_NE(run("_sedi toolbar b sg__path trailing"), 0);
    EXPECT_EQ(dev->sem.toolbar_kind, 0);
    // The empty word and "none" give 0, while a word in the wrong case gives -1, so a caller can
    // tell no object from an unknown one.
    struct {
        const char *word;
        int kind;
    } table[] = {{"", 0}, {"none", 0}, {"sg__latvar", 1}, {"sg__mllatvarm", 8}, {"sg__errvar", 11},
                 {"sg__area", 13}, {"SG__cov", -1}};
    for (const auto &t : table) EXPECT_EQ(sedi_object_kind(t.word), t.kind) << t.word;
}

TEST_F(SediCmd, SizesTakeLiteralsOnly)
{
    EXPECT_EQ(run("_sedi latentsize b 2.5 3"), 0);
    EXPECT_DOUBLE_EQ(dev->sem.latent_w, 2.5);
    EXPECT_DOUBLE_EQ(dev->sem.latent_h, 3);
    // A missing width replaces the 2.5 set before with 0, and the omitted height becomes 0 as well
    // instead of keeping its 3.
    EXPECT_EQ(run("_sedi latentsize b ."), 0);
    EXPECT_DOUBLE_EQ(dev->sem.latent_w, 0);
    EXPECT_DOUBLE_EQ(dev->sem.latent_h, 0);
    // 1e1 is a numeric literal and gives 10; abc is not evaluated as an expression but gives 0,
    // without an error.
    EXPECT_EQ(run("_sedi observedsize b 1e1 abc"), 0);
    EXPECT_DOUBLE_EQ(dev->sem.observed_w, 10);
    EXPECT_DOUBLE_EQ(dev->sem.observed_h, 0);
}

TEST_F(SediCmd, FlagsEstimatesAndUndo)
{
    EXPECT_EQ(run("_sedi dirty b 1"), 0);
    EXPECT_EQ(dev->sem.dirty, 1);
    EXPECT_EQ(run("_sedi dirty b 0"), 0);
    EXPECT_EQ(dev->sem.dirty, 0);
    EXPECT_EQ(run("_sedi stdized b ."), 0);   // a missing value sets the flag
    EXPECT_EQ(dev->sem.stdized, 1);
    EXPECT_EQ(run("_sedi resize b 1 2"), 101);
    EXPECT_EQ(dev->sem.resize, 0);
    // estimates stores before it checks the end of the line.
    EXPECT_NE(run("_sedi estimates b show extra"), 0);
    EXPECT_EQ(dev->sem.estimates, 2);
    // An unknown word returns 0 and keeps the 2 that "show" stored, so a caller cannot learn from
    // the code that nothing changed.
    EXPECT_EQ(run("_sedi estimates b bogus"), 0);
    EXPECT_EQ(dev->sem.estimates, 2);
    EXPECT_EQ(run("_sedi estimates b hide"), 0);
    EXPECT_EQ(dev->sem.estimates, 1);
    EXPECT_EQ(run("_sedi undo b 1 \"move selection\""), 0);
    EXPECT_EQ(dev->sem.undo_ok, 1);
    EXPECT_STREQ(dev->sem.undo_label, "move selection");
    // Unlike estimates, redo checks the end of the line first: the call fails and the flag stays
    // 0.
    EXPECT_NE(run("_sedi redo b 1 label more"), 0);
    EXPECT_EQ(dev->sem.redo_ok, 0);
}

TEST_F(SediCmd, GroupNeedsANumberInRange)
{
    EXPECT_EQ(dev->sem.group, -1);
    // The fraction is cut off, not rounded: 3.7 selects group 3, where rounding would give 4.
    EXPECT_EQ(run("_sedi group b 3.7"), 0);
    EXPECT_EQ(dev->sem.group, 3);
    EXPECT_EQ(hooks.group_bars, 1);
    // A missing value, one above the 32-bit range, one just below its minimum of -2147483648, and
    // a word: each is refused with its text as typed, and group 3 stays.
    const char *bad[] = {".", "3e10", "-2147483649", "x"};
    for (const char *v : bad) {
        std::string out;
        EXPECT_EQ(run(std::string("_sedi group b ") + v, &out), 101) << v;
        EXPECT_NE(out.find(std::string(v) + " not allowed"), std::string::npos) << out;
        EXPECT_EQ(dev->sem.group, 3) << v;
    }
    // The count is still the 1 from the accepted call, so a refused value does not refresh the
    // groups bar.
    EXPECT_EQ(hooks.group_bars, 1);
}

TEST_F(SediCmd, BusyCursorStartsOneTimer)
{
    EXPECT_EQ(run("_sedi cursor b busy"), 0);
    // The second call must find the timer running. cursor_timer holds a single id, so another
    // timer would displace the first and "standard" could kill only one of them.
    EXPECT_EQ(run("_sedi cursor b busy"), 0);
    EXPECT_EQ(hooks.timers_started, 1);
    EXPECT_EQ(hooks.calls, std::vector<std::string>({"timer 1000"}));
    EXPECT_EQ(dev->sem.busy, 1);
    EXPECT_EQ(hooks.enabled, 0);
    // This undoes everything "busy" did: the timer is killed, its id goes back to 0 and the frame
    // takes input again.
    EXPECT_EQ(run("_sedi cursor b standard"), 0);
    EXPECT_EQ(hooks.timers_killed, 1);
    EXPECT_EQ(dev->sem.cursor_timer, 0);
    EXPECT_EQ(hooks.enabled, 1);
    // An unknown cursor word is an error, unlike an unknown toolbar type or estimates word, which
    // return 0.
    EXPECT_EQ(run("_sedi cursor b sleepy"), 199);
}

TEST_F(SediCmd, PropertySheetAndDialogs)
{
    EXPECT_EQ(run("_sedi propsheet_clear b"), 0);
    EXPECT_EQ(run("_sedi propsheet_reset b"), 0);
    // The trailing word makes the refresh fail, and the counts of one clear and one reset show
    // that it touched the grid in neither way.
    EXPECT_NE(run("_sedi propsheet_refresh b x"), 0);
    EXPECT_EQ(hooks.grid_clears, 1);
    EXPECT_EQ(hooks.grid_resets, 1);
    EXPECT_EQ(run("_sedi propsheet_add b Name \"x y\" 3 z"), 0);
    EXPECT_EQ(run("_sedi showdialog b variables_prop latent \"a b\""), 0);
    EXPECT_EQ(run("_sedi showdialog b sg__textedit"), 0);
    // The log keeps the order of the calls. Quotes are gone, the builder's name is put before the
    // dialog's own arguments, and sg__textedit goes to the text dialog hook instead of the general
    // one.
    EXPECT_EQ(hooks.calls, std::vector<std::string>({"pane Name|x y|3|z", "dialog variables_prop|b latent a b",
                                                     "text dialog"}));
}

TEST_F(SediCmd, UnknownWordsAndMissingBuildersDoNothing)
{
    // An unknown word is ignored whatever follows it, so a misspelt subcommand gives no sign of
    // itself.
    EXPECT_EQ(run("_sedi nosuchword b 1 2"), 0);
    EXPECT_EQ(run("_sedi dirty nosuchbuilder 1"), 0);
    // A builder without a window is no builder for the bridge.
    dev->scr_window = 0;
    EXPECT_EQ(run("_sedi dirty b 1"), 0);
    EXPECT_EQ(dev->sem.dirty, 0);
    dev->scr_window = 1;
    std::string out;
    // debug and cert take their value directly, with no builder name before it, and accept 0 or 1
    // here; a refused value leaves the setting as it was.
    EXPECT_EQ(run("_sedi debug 5", &out), 101);
    EXPECT_NE(out.find("5 not allowed"), std::string::npos);
    EXPECT_EQ(run("_sedi cert 2", &out), 101);
    EXPECT_NE(out.find("2 not allowed"), std::string::npos);
    EXPECT_EQ(run("_sedi cert 1"), 0);
    EXPECT_EQ(sedi_cert, 1);
    // sedi_cert is a global and not part of the device, so it is put back to 0 for the tests that
    // follow.
    EXPECT_EQ(run("_sedi cert 0"), 0);
    EXPECT_EQ(sedi_debug, 0);
}

TEST_F(SediCmd, RenameChangesTheBuilderOnly)
{
    // A graph window of the same name, made before the builder's rename.
    gr_device *graph = gr_device_new(GR_KIND_WINDOW);
    std::strcpy(graph->name, "b");
    // With a window of its own, the graph can be passed over only for its kind, not for the lack
    // of a window that also rules a device out.
    graph->scr_window = 1;
    EXPECT_EQ(run("_sedi rename b model2"), 0);
    EXPECT_STREQ(dev->name, "model2");
    EXPECT_STREQ(graph->name, "b");
    EXPECT_EQ(run("_sedi dirty model2 1"), 0);
    EXPECT_EQ(dev->sem.dirty, 1);
}

TEST_F(SediCmd, DiscardWaitsForTheBuilderToClose)
{
    // Static, because the hook is a lambda without captures and the test changes the count between
    // the two discards.
    static int open_builders = 1;
    sem_host.open_count = [] { return open_builders; };
    std::string out;
    EXPECT_EQ(run("discard", &out), 1);
    EXPECT_NE(out.find("SEM Builder"), std::string::npos) << out;
    open_builders = 0;
    EXPECT_EQ(run("discard"), 0);
}

TEST_F(SediCmd, TheBuilderOpensThroughTheWindowHook)
{
    static std::string opened;
    std::string out;
    // Without an open_builder hook the command fails with 198 and names the program that has the
    // window.
    EXPECT_EQ(run("_sembuilder \"my model.krsem\"", &out), 198);
    EXPECT_NE(out.find("korva-gui"), std::string::npos) << out;
    sem_host.open_builder = [](const char *path) {
        opened = path;
        return 0;
    };
    // The model objects make and open the diagrams.
    ASSERT_EQ(kv_test_run("struct sg__model { real scalar n }").rc, 0);
    ASSERT_EQ(kv_test_run("sg__global = sg__model()").rc, 0);
    EXPECT_EQ(run("_sembuilder \"my model.krsem\""), 0);
    EXPECT_EQ(opened, "my model.krsem");
    // Without a file the hook gets an empty path, not a null one, which the assignment to the
    // string could not take.
    EXPECT_EQ(run("_sembuilder"), 0);
    EXPECT_EQ(opened, "");
    // The global would outlive this test, and the command behaves differently where it exists.
    ASSERT_EQ(kv_test_run("rmexternal(\"sg__global\")").rc, 0);
}

TEST_F(SediCmd, WithoutTheModelTheBuilderShowsAnEmptyDiagram)
{
    static int asked = 0;
    static int windows = 0;
    // This hook is set only to be counted: without the model it must not be called, so asked stays
    // 0 to the end.
    sem_host.open_builder = [](const char *) {
        ++asked;
        return 0;
    };
    sem_host.open_view = [](gr_device *) {
        ++windows;
        return 0;
    };
    ASSERT_EQ(kv_test_run("rmexternal(\"sg__global\")").rc, 0);
    // A file cannot be read without the model: said, with a code, and no
    // window; a new diagram is an empty one in a window of its own.
    const struct {
        const char *line;
        int rc;
        const char *said, *made;
    } cases[] = {
        {"_sembuilder \"my {bf:model}.krsem\"", 3499, "my {bf:model}.krsem cannot be opened", nullptr},
        {"_sembuilder", 0, "the diagram cannot be changed", "Untitled"},
        {"_sembuilder", 0, "the diagram cannot be changed", "Untitled1"},
    };
    // Windows expected so far: 0 after the refused file, then 1 and 2, as each new diagram gets
    // its own window and the next free name.
    int made = 0;
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(run(c.line, &out), c.rc) << c.line;
        // The braces in the file name must come out as typed, not be read as a text directive.
        EXPECT_NE(out.find(c.said), std::string::npos) << c.line << ": " << out;
        EXPECT_EQ(out.find("type mismatch"), std::string::npos) << out;
        if (c.made) {
            gr_device *d = gr_device_find(GR_KIND_SEM, c.made);
            ASSERT_NE(d, nullptr) << c.made;
            EXPECT_EQ(d->sem.without_model, 1);
            ++made;
        }
        EXPECT_EQ(windows, made) << c.line;
        EXPECT_EQ(ring(), "") << c.line;
    }
    EXPECT_EQ(asked, 0);
    // Its edits go nowhere: the first says so, later ones quietly.
    gr_device *d = gr_device_find(GR_KIND_SEM, "Untitled");
    d->sem.tool = 103;
    for (const bool first : {true, false}) {
        // A new capture for each pass, so the second sees only its own output; both edits are
        // refused, but only the first prints the message.
        err_capture cap;
        EXPECT_EQ(sedi_tool_command(d), SEM_REFUSED);
        EXPECT_EQ(cap.text().find("not installed") != std::string::npos, first) << cap.text();
        EXPECT_EQ(ring(), "");
    }
}

}  // namespace
