// The console line reader over a queue of typed bytes: echo, history,
// hidden lines, trailing blanks, lines too long refused whole, function-key
// texts, directives; the command-history ring and the "#" directives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/interp/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/programs/store/dofile_reader.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/ui_busy.h"
#include "kernel/winhost/console/console_line.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "platform/clock.h"

namespace {

using lines = std::vector<std::string>;

struct LineTest : ::testing::Test {
    kmcl_capture cap;
    std::vector<char> buffer;
    char *saved_cmdline = nullptr;
    uint64_t saved_cap = 0;
    uint8_t saved_output = 0, saved_quiet = 0;

    void SetUp() override
    {
        saved_cmdline = interp.cmdline;
        saved_cap = interp.line_cap;
        saved_output = interp.output_level;
        saved_quiet = interp.quiet_level;
        buffer.assign(64, '\0');
        interp.cmdline = buffer.data();
        interp.line_cap = buffer.size();
        interp.output_level = 2;
        interp.quiet_level = 0;
        interp.shutdown = 0;
        interp.file_reader = nullptr;
        ASSERT_EQ(kbd_ring_setup((int32_t)buffer.size() + 1), 0);
        ASSERT_EQ(history_setup(buffer.size()), 0);
        line_input.line_hidden = 0;
        line_input.line_hidden_shows_prompt = 0;
        kmcl_capture_begin(&cap);
    }
    void TearDown() override
    {
        if (cap.stream)
            kmcl_capture_end(&cap);
        kbd_ring_release();
        history_release();
        interp.cmdline = saved_cmdline;
        interp.line_cap = saved_cap;
        interp.output_level = saved_output;
        interp.quiet_level = saved_quiet;
    }
    int read(const char *typed)
    {
        kbd_push_text(typed);
        return console_read_line((int64_t)interp.line_cap, 1, 0, 0);
    }
    lines shown() { return kmcl_capture_end(&cap); }
};

TEST_F(LineTest, PromptEchoAndHistory)
{
    EXPECT_EQ(read("display 1\r"), 9);
    EXPECT_STREQ(interp.cmdline, "display 1");
    std::string newest;
    ASSERT_TRUE(history_entry(0, &newest));
    EXPECT_EQ(newest, "display 1");
    EXPECT_EQ(shown(), (lines{". display 1"}));
}

TEST_F(LineTest, TrailingBlanksAndBlankLines)
{
    EXPECT_EQ(read("describe   \r"), 8);
    EXPECT_STREQ(interp.cmdline, "describe");
    EXPECT_EQ(read("    \r"), 0);
    EXPECT_STREQ(interp.cmdline, "");
}

// A line longer than the buffer is refused whole, never cut and run: the
// reader gives an empty line with the refusal (1004) for the executor to
// report, keeps nothing of it for review, and the next line is read whole;
// a line that fills the buffer exactly is read as it is.
TEST_F(LineTest, LongLineIsRefusedWhole)
{
    kbd_ring_release();
    ASSERT_EQ(kbd_ring_setup(200), 0);
    std::string before;
    history_entry(0, &before);
    const std::string typed = std::string(100, 'x') + "\r";
    EXPECT_EQ(read(typed.c_str()), 0);
    EXPECT_STREQ(interp.cmdline, "");
    EXPECT_EQ(line_refusal_take(), 1004);
    std::string after;
    history_entry(0, &after);
    EXPECT_EQ(after, before);
    const std::string fits = std::string(63, 'y') + "\r";
    EXPECT_EQ(read(fits.c_str()), 63);
    EXPECT_EQ(line_refusal(), 0);
    const std::string one_more = std::string(64, 'z') + "\r";
    EXPECT_EQ(read(one_more.c_str()), 0);
    EXPECT_EQ(line_refusal_take(), 1004);
    EXPECT_EQ(read("display 1\r"), 9);
    EXPECT_EQ(line_refusal(), 0);
}

TEST_F(LineTest, HiddenLineNoEchoNoHistoryNoNextPrompt)
{
    std::string before;
    history_entry(0, &before);
    EXPECT_EQ(read("\xff" "describe\r"), 8);
    EXPECT_STREQ(interp.cmdline, "describe");
    std::string after;
    history_entry(0, &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(read("display 2\r"), 9);
    // The prompt of the hidden line shows, the one after it does not.
    EXPECT_EQ(shown(), (lines{". display 2"}));
}

// An interface action during the wait at the prompt: it queues a hidden
// command whose output the user sees.
int queue_hidden_shown(int)
{
    app_link.idle = nullptr;
    line_input.line_hidden_shows_prompt = 1;
    kbd_push_text("\xff" "describe\r");
    return 0;
}

TEST_F(LineTest, HiddenLineThatShowsItsPrompt)
{
    app_link.idle = queue_hidden_shown;
    EXPECT_EQ(console_read_line((int64_t)interp.line_cap, 1, 0, 0), 8);
    EXPECT_STREQ(interp.cmdline, "describe");
    read("display 2\r");
    EXPECT_EQ(shown(), (lines{". ", ". display 2"}));
}

TEST_F(LineTest, FunctionKeyTexts)
{
    mac_store("F3", "describe;");
    mac_store("F4", "list");
    EXPECT_EQ(read("\x06" "3"), 8);
    EXPECT_STREQ(interp.cmdline, "describe");
    EXPECT_EQ(read("\x06" "4 x\r"), 6);
    EXPECT_STREQ(interp.cmdline, "list x");
    // An undefined function key gives nothing.
    EXPECT_EQ(read("\x06" "9y\r"), 1);
    EXPECT_STREQ(interp.cmdline, "y");
    mac_store("F3", "");
    mac_store("F4", "");
}

TEST_F(LineTest, LongFunctionKeyTextIsBounded)
{
    kbd_ring_release();
    history_release();
    buffer.assign(1024, '\0');
    interp.cmdline = buffer.data();
    interp.line_cap = buffer.size();
    ASSERT_EQ(kbd_ring_setup(1025), 0);
    ASSERT_EQ(history_setup(buffer.size()), 0);
    mac_store("F5", std::string(400, 'z').c_str());
    EXPECT_EQ(read("\x06" "5\r"), 303);
    mac_store("F5", "");
}

TEST_F(LineTest, ConsumedDirectiveReadsTheNextLine)
{
    EXPECT_EQ(read("#review 0\rdisplay 3\r"), 9);
    EXPECT_STREQ(interp.cmdline, "display 3");
}

TEST_F(LineTest, UnknownDirectivePassedOnWhenAsked)
{
    kbd_push_text("#foo\r");
    EXPECT_EQ(console_read_line((int64_t)interp.line_cap, 1, 1, 0), 4);
    EXPECT_STREQ(interp.cmdline, "#foo");
}

TEST_F(LineTest, DelimitTypedAtThePromptIsUnknown)
{
    int saved = interp.delimit_mode;
    read("#delimit ;\rx\r");
    EXPECT_EQ(interp.delimit_mode, saved);
    lines out = shown();
    EXPECT_NE(std::find(out.begin(), out.end(), "Unknown #command"), out.end());
}

TEST_F(LineTest, ReviewListsTheLatestCommandsOldestFirst)
{
    read("display 1\r");
    read("display 2\r");
    read("display 3\r");
    read("#review\rx\r");
    lines out = shown();
    // The blank entry the fresh ring is seeded with is not a command: the
    // listing starts at the oldest typed line.
    const lines expected = {". display 1", ". display 2", ". display 3", ". #review",
                            "4 display 1", "3 display 2", "2 display 3", "1 #review",
                            ". x"};
    EXPECT_EQ(out, expected);
}

TEST_F(LineTest, ReviewCountsAndRanges)
{
    for (int i = 1; i <= 12; ++i) {
        std::string line = "c" + std::to_string(i);
        history_push(line.c_str());
    }
    struct row {
        const char *args;
        lines expected;
    };
    const row rows[] = {
        {"#review 2", {"2 c11", "1 c12"}},
        {"#review 10 3", {"10 c3", "9 c4", "8 c5"}},
        {"#review 0", {}},
        {"#review x 3", {"5 c8", "4 c9", "3 c10", "2 c11", "1 c12"}},
        {"#review -4", {"5 c8", "4 c9", "3 c10", "2 c11", "1 c12"}},
        {"#rev 3 9", {"3 c10", "2 c11", "1 c12"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.args);
        kmcl_capture c2;
        kmcl_capture_begin(&c2);
        std::string text = r.args;
        EXPECT_EQ(delimit_cmd(text.data(), 0, 0), 0);
        EXPECT_EQ(kmcl_capture_end(&c2), r.expected);
    }
}

TEST_F(LineTest, ReviewIsCappedAtOneHundred)
{
    kbd_ring_release();
    history_release();
    ASSERT_EQ(history_setup(4000), 0);
    for (int i = 1; i <= 150; ++i)
        history_push(("c" + std::to_string(i)).c_str());
    kmcl_capture c2;
    kmcl_capture_begin(&c2);
    std::string text = "#review 500";
    delimit_cmd(text.data(), 0, 0);
    lines out = kmcl_capture_end(&c2);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_EQ(out.front(), "100 c51");
    EXPECT_EQ(out.back(), "1 c150");
}

TEST_F(LineTest, DelimitFromFile)
{
    struct row {
        const char *text;
        uint8_t quiet;
        int mode;
        lines expected;
    };
    const row rows[] = {
        {"#delimit ;", 0, 1, {"delimiter now ;"}},
        {"#delimit cr", 0, 0, {"delimiter now cr"}},
        {"#d ;", 0, 1, {"delimiter now ;"}},
        {"#delim", 0, 1, {"delimiter now ;"}},
        {"#delimit cr", 3, 0, {}},
        {"#delimit ;", 3, 1, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        interp.quiet_level = r.quiet;
        kmcl_capture c2;
        kmcl_capture_begin(&c2);
        std::string text = r.text;
        EXPECT_EQ(delimit_cmd(text.data(), 1, 0), 0);
        EXPECT_EQ(interp.delimit_mode, r.mode);
        EXPECT_EQ(kmcl_capture_end(&c2), r.expected);
    }
    interp.quiet_level = 0;
    interp.delimit_mode = 0;
}

TEST_F(LineTest, UnknownDirectiveQuietly)
{
    interp.quiet_level = 4;
    kmcl_capture c2;
    kmcl_capture_begin(&c2);
    std::string text = "#what";
    EXPECT_EQ(delimit_cmd(text.data(), 1, 0), 0);
    EXPECT_TRUE(kmcl_capture_end(&c2).empty());
    interp.quiet_level = 0;
}

TEST(HistoryRing, WrapsAndKeepsEntriesIntact)
{
    ASSERT_EQ(history_setup(20), 0);
    const char *entries[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
    for (const char *e : entries)
        history_push(e);
    std::string got;
    ASSERT_TRUE(history_entry(0, &got));
    EXPECT_EQ(got, "zeta");
    ASSERT_TRUE(history_entry(1, &got));
    EXPECT_EQ(got, "epsilon");
    ASSERT_TRUE(history_entry(2, &got));
    EXPECT_EQ(got, "delta");
    // Older entries were overwritten: the marker stops the walk.
    EXPECT_FALSE(history_entry(3, &got));
    EXPECT_EQ(history_count(), 3);
    history_release();
}

TEST(HistoryRing, FreshRingAndPush)
{
    ASSERT_EQ(history_setup(64), 0);
    // The seed entry of a fresh ring is no command.
    EXPECT_EQ(history_count(), 0);
    std::string got;
    EXPECT_FALSE(history_entry(0, &got));
    history_push("first");
    EXPECT_EQ(history_count(), 1);
    ASSERT_TRUE(history_entry(0, &got));
    EXPECT_EQ(got, "first");
    EXPECT_FALSE(history_entry(1, &got));
    history_push("");
    ASSERT_TRUE(history_entry(0, &got));
    EXPECT_EQ(got, "");
    history_release();
    EXPECT_FALSE(history_entry(0, &got));
}

TEST(HistoryRing, PushCommandRecordsTheRest)
{
    ASSERT_EQ(history_setup(64), 0);
    char line[] = "push   display 1";
    parse_ctx_point(&interp.parse, line + 4);
    EXPECT_EQ(cmd_push(0), 0);
    std::string got;
    ASSERT_TRUE(history_entry(0, &got));
    EXPECT_EQ(got, "display 1");
    char empty[] = "push   ";
    parse_ctx_point(&interp.parse, empty + 4);
    EXPECT_EQ(cmd_push(0), 0);
    ASSERT_TRUE(history_entry(0, &got));
    EXPECT_EQ(got, "display 1");
    history_release();
}

}  // namespace

namespace {

TEST_F(LineTest, DocumentPromptFollowsTheDocumentState)
{
    struct row {
        dd_prompt_state doc;
        lines expected;
    };
    const row rows[] = {
        // Commands run and prompts shown: the prompt and the echo.
        {{1, 1, 1}, {". display 1"}},
        // Commands run, prompts not shown: the echo alone.
        {{1, 1, 0}, {"display 1"}},
        // Mode 0: everything stays quiet.
        {{0, 1, 1}, {}},
    };
    for (const row &r : rows) {
        kmcl_capture c2;
        kmcl_capture_begin(&c2);
        kbd_push_text("display 1\r");
        EXPECT_EQ(wait_command_line_echo((int64_t)interp.line_cap, 0, 0, 1, &r.doc), 9);
        EXPECT_STREQ(interp.cmdline, "display 1");
        EXPECT_EQ(kmcl_capture_end(&c2), r.expected);
    }
}

// The notices the busy timers sent, in order.
std::vector<int> notices;
void record_notice(int busy) { notices.push_back(busy); }

TEST_F(LineTest, BusyAndReadyTimers)
{
    notices.clear();
    ui_busy_subscribe(record_notice);
    read("display 1\r");
    EXPECT_EQ(line_reader.busy_timer, 1);
    win_set_busy_timers(0);
    EXPECT_EQ(line_reader.busy_timer, 0);
    EXPECT_EQ(line_reader.ready_timer, 1);
    // Both run out: the ready timer leaves the interface ready.
    line_reader.ready_since -= 200;
    line_input_run_timers();
    EXPECT_EQ(line_reader.ready_timer, 0);
    EXPECT_EQ(ui_busy.shown, 0);
    win_set_busy_timers(1);
    line_reader.busy_since -= 60;
    line_input_run_timers();
    EXPECT_EQ(line_reader.busy_timer, 0);
    EXPECT_EQ(ui_busy.shown, 1);
    EXPECT_EQ(notices, (std::vector<int>{0, 1}));
    ui_busy_unsubscribe(record_notice);
    ui_busy.shown = 0;
}

// A line taken before the prompt's ready notice was due: the command's busy
// notice is the last word while it runs, the stale ready notice never
// follows it.
TEST_F(LineTest, LineTakenBeforeTheReadyNoticeLeavesItBusy)
{
    notices.clear();
    ui_busy_subscribe(record_notice);
    read("display 1\r");
    win_set_busy_timers(0);
    ASSERT_EQ(line_reader.ready_timer, 1);
    // The next line within the ready timer's 100 ms; both timers' times
    // then pass while the command runs.
    read("sleep 1500\r");
    line_reader.busy_since -= 200;
    line_reader.ready_since -= 200;
    line_input_run_timers();
    line_input_run_timers();
    EXPECT_EQ(notices, (std::vector<int>{1}));
    EXPECT_EQ(ui_busy.shown, 1);
    ui_busy_unsubscribe(record_notice);
    ui_busy.shown = 0;
}

// The host's pump while the prompt waits: each wait's timeout kept, the
// wait itself slept; a line arrives once the ready notice came (the time
// the waits before it asked for kept), or after twenty seconds without it.
std::vector<int> pump_timeouts;
uint32_t pump_started = 0;
bool pump_gave_up = false;
int asked_before_ready = -1;
int idle_pump(int timeout_ms)
{
    const bool ready = std::find(notices.begin(), notices.end(), 0) != notices.end();
    if (ready && asked_before_ready < 0) {
        asked_before_ready = 0;
        for (int t : pump_timeouts) asked_before_ready += std::max(t, 0);
    }
    pump_timeouts.push_back(timeout_ms);
    if (ready || plat_clock_ms() - pump_started > 20000) {
        pump_gave_up = !ready;
        kbd_push_text("display 2\r");
        return 1;
    }
    if (timeout_ms > 0)
        usleep((useconds_t)timeout_ms * 1000);
    return 0;
}

TEST_F(LineTest, ReadyNoticeWhileThePromptWaits)
{
    // A command long enough for the busy notice; then the prompt waits
    // with nothing typed: the ready notice follows within its 100 ms,
    // without any input to wake the wait.
    notices.clear();
    pump_timeouts.clear();
    ui_busy_subscribe(record_notice);
    read("sleep 1500\r");
    line_reader.busy_since -= 60;
    line_input_run_timers();
    ASSERT_EQ(notices, (std::vector<int>{1}));
    int (*saved_pump)(int) = app_link.pump;
    app_link.pump = idle_pump;
    pump_started = plat_clock_ms();
    pump_gave_up = false;
    asked_before_ready = -1;
    EXPECT_EQ(console_read_line((int64_t)interp.line_cap, 1, 0, 0), 9);
    app_link.pump = saved_pump;
    ui_busy_unsubscribe(record_notice);
    EXPECT_STREQ(interp.cmdline, "display 2");
    EXPECT_EQ(notices, (std::vector<int>{1, 0}));
    EXPECT_FALSE(pump_gave_up);
    // The waits before the notice, each slept whole, asked for no more than
    // the ready timer's 100 ms (however late a loaded machine woke them),
    // the first of them no longer than the timer had to run.
    ASSERT_GE(pump_timeouts.size(), 2u);
    EXPECT_LE(pump_timeouts.front(), 100);
    EXPECT_GE(asked_before_ready, 0);
    EXPECT_LE(asked_before_ready, 100) << ::testing::PrintToString(pump_timeouts);
    ui_busy.shown = 0;
}

TEST(Profiler, NothingToRecordAndNoClassSystem)
{
    uint8_t saved = interp.from_program;
    interp.from_program = 0;
    EXPECT_EQ(profiler_record("myfile", 1.5, 1), 0);
    interp.from_program = 1;
    EXPECT_EQ(profiler_record("", 1.5, 1), 0);
    EXPECT_EQ(profiler_record("profiler", 1.5, 1), 0);
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    EXPECT_EQ(profiler_record("myfile", 1.5, 1), 4050);
    lines out = kmcl_capture_end(&cap);
    EXPECT_NE(std::find(out.begin(), out.end(), "class system failure"), out.end());
    interp.from_program = saved;
}

}  // namespace
