// The keyboard ring buffer, the key translation of the line reader, the
// command-window services without an edited line, and the font record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/winhost/registration.h"
#include "kernel/winhost/window/app_link.h"

namespace {

struct RingTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(kbd_ring_setup(8), 0);
        kbd_ring.beeps = 0;
        kbd_ring.single_key_wait = 0;
        kbd_ring.key_interrupt = 0;
        interp.break_flag = 0;
    }
    void TearDown() override { kbd_ring_release(); }
    std::string drain()
    {
        std::string out;
        while (kbd_ring_count() > 0)
            out.push_back((char)kbd_read_char());
        return out;
    }
};

TEST_F(RingTest, CapacityHoldsOneByteLess)
{
    for (char c : std::string("abcdefg"))
        kbd_push_char((unsigned char)c);
    EXPECT_EQ(kbd_ring_count(), 7);
    EXPECT_EQ(kbd_ring.beeps, 0);
    kbd_push_char('h');
    EXPECT_EQ(kbd_ring.beeps, 1);
    EXPECT_EQ(kbd_ring_count(), 7);
    EXPECT_EQ(kbd_read_char(), 'a');
    kbd_push_char('i');
    EXPECT_EQ(kbd_ring.beeps, 1);
    EXPECT_EQ(drain(), "bcdefgi");
}

TEST_F(RingTest, TextThatDoesNotFitIsCutWithOneBeep)
{
    kbd_push_text("abcd");
    kbd_push_text("wxyz");
    EXPECT_EQ(kbd_ring.beeps, 1);
    EXPECT_EQ(drain(), "abcdwxy");
}

TEST_F(RingTest, WrapsAroundTheEnd)
{
    for (int round = 0; round < 5; ++round) {
        kbd_push_text("12345");
        EXPECT_EQ(drain(), "12345");
    }
}

TEST_F(RingTest, TextDuringSingleKeyWaitInterruptsOnce)
{
    kbd_ring.single_key_wait = 1;
    kbd_push_text("q");
    kbd_ring.single_key_wait = 0;
    EXPECT_EQ(kbd_read_char(), 32);
    EXPECT_EQ(kbd_read_char(), 'q');
}

TEST_F(RingTest, WaitCharLeavesTheByteUnlessConsumed)
{
    kbd_ring.wake_request = 0;
    kbd_push_text("ab");
    EXPECT_EQ(kbd_wait_char("", 0), 'a');
    EXPECT_EQ(kbd_wait_char("", 1), 'a');
    EXPECT_EQ(kbd_get_char("", 1), 'b');
    EXPECT_EQ(kbd_ring.title, kbd_ring.normal_title);
}

TEST_F(RingTest, BatchRunWithoutTerminalNeverWaitsForAKey)
{
    if (isatty(STDIN_FILENO) == 1)
        GTEST_SKIP() << "standard input is a terminal";
    int32_t saved = ksettings.batch_mode;
    ksettings.batch_mode = 1;
    EXPECT_EQ(kbd_get_char("--more--", 1), 32);
    // A queued key is still taken.
    kbd_ring.wake_request = 0;
    kbd_push_text("q");
    EXPECT_EQ(kbd_get_char("--more--", 1), 'q');
    ksettings.batch_mode = saved;
}

// A host pump that delivers its input on the third call, recording the
// time-outs it was asked to wait.
struct fake_pump {
    static std::vector<int> timeouts;
    static int deliver_at;
    static int pump(int timeout_ms)
    {
        timeouts.push_back(timeout_ms);
        if ((int)timeouts.size() == deliver_at)
            kbd_push_text("go\r");
        return kbd_ring_count() > 0 ? 1 : 0;
    }
    static int ended(int timeout_ms)
    {
        timeouts.push_back(timeout_ms);
        return -1;
    }
};
std::vector<int> fake_pump::timeouts;
int fake_pump::deliver_at = 3;

TEST_F(RingTest, InputWaitsRunTheHostPumpInsteadOfTheTerminal)
{
    fake_pump::timeouts.clear();
    app_link.pump = fake_pump::pump;
    EXPECT_EQ(kbd_read_char(), 'g');
    // The waits asked for 510 ms each; the pump's own call after the input
    // came needs no wait.
    ASSERT_GE(fake_pump::timeouts.size(), 3u);
    EXPECT_EQ(fake_pump::timeouts[0], 510);
    EXPECT_EQ(fake_pump::timeouts[1], 510);
    EXPECT_EQ(fake_pump::timeouts[2], 510);
    EXPECT_EQ(drain(), "o\r");
    // The single-key wait does the same.
    fake_pump::timeouts.clear();
    EXPECT_EQ(kbd_wait_char("", 1), 'g');
    EXPECT_EQ(fake_pump::timeouts.front(), 510);
    drain();
    // A pump that reports the end of the input ends the wait with nothing.
    app_link.pump = fake_pump::ended;
    EXPECT_EQ(kbd_read_char(), 0);
    app_link.pump = nullptr;
}

// What the host queues while the kernel waits for one key: a line (as the
// desktop's windows queue theirs), the end of a line refused whole, or a
// key typed for the wait.
struct queued_during_wait {
    static int kind;   // 0 a line, 1 a refused line's end, 2 a key
    static int calls;
    static int pump(int)
    {
        if (++calls == 2) {
            if (kind == 0)
                kbd_push_text("go\r");
            else if (kind == 1)
                kbd_push_refused_line();
            else
                kbd_push_char('y');
        }
        return kbd_ring_count() > 0 ? 1 : 0;
    }
};
int queued_during_wait::kind = 0;
int queued_during_wait::calls = 0;

// A line queued during a single-key wait ends the wait with a blank and
// stays whole for the line reader; a key typed for the wait is its answer.
// Both the waits with a prompt of their own (the y/n question, "Done") and
// the pause whose window shows its prompt (the Results' "more") take it so.
TEST_F(RingTest, SingleKeyWaitsGiveUpForAQueuedLine)
{
    struct row {
        const char *name;
        int kind;
        int expected;
        std::string left;  // what the line reader finds afterwards
        bool refused;      // the line taken is one refused whole
    };
    const row rows[] = {
        {"a line", 0, 32, "go\r", false},
        {"a refused line", 1, 32, "\r", true},
        {"a key", 2, 'y', "", false},
    };
    const struct wait {
        const char *name;
        int (*run)();
    } waits[] = {
        {"kbd_get_char", [] { return kbd_get_char("(y/n) ", 1); }},
        {"kbd_read_key", [] { return kbd_read_key(); }},
    };
    for (const wait &w : waits)
        for (const row &r : rows) {
            SCOPED_TRACE(std::string(w.name) + ", " + r.name);
            kbd_ring_discard();
            kbd_ring.line_too_long = 0;
            kbd_ring.wake_request = 0;
            queued_during_wait::kind = r.kind;
            queued_during_wait::calls = 0;
            app_link.pump = queued_during_wait::pump;
            EXPECT_EQ(w.run(), r.expected);
            app_link.pump = nullptr;
            EXPECT_EQ(kbd_ring.single_key_wait, 0);
            EXPECT_EQ(kbd_ring.key_interrupt, 0);
            EXPECT_EQ(kbd_ring.line_too_long, 0);
            EXPECT_EQ(drain(), r.left);
            EXPECT_EQ(kbd_ring.line_too_long, r.refused ? 1 : 0);
        }
    kbd_ring.line_too_long = 0;
}

TEST(HostPump, BreakPollsRunTheHostPumpWithoutWaiting)
{
    winhost_register();
    EXPECT_EQ(poll_host.pump_events, &app_pump);
    fake_pump::timeouts.clear();
    fake_pump::deliver_at = 0;
    app_link.pump = fake_pump::pump;
    winpoll.last_pump = 0;
    winpoll.polltime = 0;
    win_poll_now();
    ASSERT_FALSE(fake_pump::timeouts.empty());
    EXPECT_EQ(fake_pump::timeouts.back(), 0);
    // Without a host pump the poll goes on as before.
    app_link.pump = nullptr;
    EXPECT_EQ(app_pump(0), 0);
    win_poll_now();
    winpoll.polltime = 10;
    fake_pump::deliver_at = 3;
}

TEST(RingAbsent, PushesIgnoredReadsZero)
{
    kbd_ring_release();
    kbd_push_text("abc");
    kbd_push_char('x');
    EXPECT_EQ(kbd_ring_count(), 0);
    EXPECT_EQ(kbd_read_char(), 0);
    EXPECT_EQ(kbd_wait_char("", 1), 0);
}

TEST(KeyCodes, TranslationTable)
{
    ASSERT_EQ(kbd_ring_setup(64), 0);
    struct row {
        std::string bytes;
        std::vector<int> codes;
    };
    const row rows[] = {
        {"\r\n", {10, 10}},
        {"\x06" "0\x06" "1\x06" "9", {360, 351, 359}},
        {"\x06" "xA", {'A'}},
        {"\x07" "B", {'B'}},
        {"\x02\x04\x05\x08\x09", {371, 338, 337, 331, 339}},
        {"\x0b\x0c\x0e\x0f\x10", {332, 330, 329, 328, 333}},
        {"\x12\x14\x15\x17\x18", {370, 334, 335, 341, 336}},
        {"a\xff\x01", {'a', 255, 1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.bytes);
        kbd_push_text(r.bytes.c_str());
        std::vector<int> got;
        while (kbd_ring_count() > 0)
            got.push_back(kbd_key_code());
        EXPECT_EQ(got, r.codes);
    }
    kbd_ring_release();
}

TEST(CmdwinWithoutEditor, TextGoesToTheQueue)
{
    ASSERT_EQ(kbd_ring_setup(64), 0);
    cmdwin_put_text("describe");
    cmdwin_insert_text(" x");
    cmdwin_submit();
    std::string got;
    while (kbd_ring_count() > 0)
        got.push_back((char)kbd_read_char());
    // No byte in front of the text, and the carriage return of the submit.
    EXPECT_EQ(got, "describe x\r");
    kbd_ring_release();
}

TEST(CmdwinWithoutEditor, SubmitIntoFullQueueBeeps)
{
    ASSERT_EQ(kbd_ring_setup(4), 0);
    kbd_push_text("abc");
    int beeps = kbd_ring.beeps;
    cmdwin_submit();
    EXPECT_EQ(kbd_ring.beeps, beeps + 1);
    EXPECT_EQ(kbd_ring_count(), 3);
    kbd_ring_release();
}

TEST(CmdwinKeys, BreakKeyRespectsHeldBreaks)
{
    interp.break_flag = 0;
    interp.pending_break = 0;
    interp.breaks_enabled = 0;
    EXPECT_EQ(cmdwin_keydown(CMDWIN_VK_CANCEL), 0);
    EXPECT_EQ(interp.break_flag, 0);
    EXPECT_EQ(interp.pending_break, 1);
    interp.breaks_enabled = 1;
    EXPECT_EQ(cmdwin_keydown(CMDWIN_VK_CANCEL), 0);
    EXPECT_EQ(interp.break_flag, 1);
    interp.break_flag = 0;
    interp.pending_break = 0;
}

TEST(CmdwinKeys, UnhandledKeysAndShiftScrolling)
{
    cmdwin.modifiers = 0;
    EXPECT_EQ(cmdwin_keydown(CMDWIN_VK_UP), 1);
    EXPECT_EQ(cmdwin_keydown('A'), 1);
    cmdwin.results_scroll = 0;
    cmdwin.modifiers = CMDWIN_MOD_SHIFT;
    EXPECT_EQ(cmdwin_keydown(CMDWIN_VK_PRIOR), 0);
    EXPECT_EQ(cmdwin_keydown(CMDWIN_VK_UP), 0);
    EXPECT_EQ(cmdwin.results_scroll, -2);
    cmdwin.modifiers = 0;
}

TEST(CmdwinFont, PointsFaceAndWeight)
{
    struct row {
        int32_t height, weight, dpi;
        uint8_t italic;
        int32_t size;
        uint8_t bold;
    };
    const row rows[] = {
        {-16, 400, 96, 0, 12, 0},
        {-13, 700, 96, 1, 10, 1},   // 9.75 rounds to 10
        {11, 600, 96, 0, 11, 0},    // a positive height is points already; 600 is not bold
        {-20, 700, 120, 0, 12, 1},
    };
    for (const row &r : rows) {
        cmdwin = cmdwin_state{};
        cmdwin.font.height = r.height;
        cmdwin.font.weight = r.weight;
        cmdwin.font.italic = r.italic;
        cmdwin.font.face = u"Mono\u00e9";
        cmdwin_apply_font(r.dpi);
        EXPECT_EQ(cmdwin.style.size, r.size) << r.height;
        EXPECT_EQ(cmdwin.style.bold, r.bold) << r.weight;
        EXPECT_EQ(cmdwin.style.italic, r.italic);
        EXPECT_EQ(cmdwin.style.face, "Mono\xc3\xa9");
    }
    cmdwin = cmdwin_state{};
}

TEST(CmdwinFont, MulDivRounding)
{
    EXPECT_EQ(mul_div(-13, 72, 96), -10);
    EXPECT_EQ(mul_div(13, 72, 96), 10);
    EXPECT_EQ(mul_div(5, 1, 2), 3);
    EXPECT_EQ(mul_div(-5, 1, 2), -3);
    EXPECT_EQ(mul_div(1, 1, 0), -1);
}

}  // namespace
