// Drawing into a graph window: the progressive copy's pacing, the pumped
// printing replay and its cancel, the text of a lost graph, the copy and
// the wait of the drawing commands 53 and 54, the close that waits for a
// replay, and the EPS preview of a graph shown in a window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/draw/d2d_lib.h"
#include "kernel/graphics/draw/d2d_objects.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/graphics/screen/scr_render.h"
#include "kernel/interp/core/interp_state.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/graphics_test_util.h"
#include "tests/unit/graphics/screen/scr_test_util.h"

namespace {

uint64_t fake_now = 0;
uint64_t fake_clock() { return fake_now; }
int blits = 0;
std::vector<int> pumped;
gr_device *cancel_on_pump = nullptr;
int pending_pumps = 0;
std::vector<int> codes;
gr_entry_fn forward_cb = nullptr;
void *forward_ctx = nullptr;
int drawn_elements = 0;
// Stands in for the view a device is bound to.
int fake_view = 0;

bool counting_entry(void *ctx, gr_device *dev, int code)
{
    (void)ctx;
    if (code == GR_CODE_BEGIN || code == GR_CODE_END) codes.push_back(code);
    else ++drawn_elements;
    return forward_cb(forward_ctx, dev, code);
}

class ScrRender : public ScrPage {
protected:
    void SetUp() override
    {
        ScrPage::SetUp();
        saved_host = gr_host;
        gr_host = gr_window_host();
        gr_host.has_windows = [] { return 1; };
        gr_host.blit = [](gr_device *) { ++blits; };
        gr_host.pump = [](int ms) { pumped.push_back(ms); };
        gr_host.pump_pending = [] {
            ++pending_pumps;
            if (cancel_on_pump) cancel_on_pump->print_cancel = 1;
            return 1;
        };
        blits = 0;
        pumped.clear();
        cancel_on_pump = nullptr;
        pending_pumps = 0;
        codes.clear();
        drawn_elements = 0;
        fake_now = 10000;
        gr_render_set_clock(fake_clock);
    }
    void TearDown() override
    {
        gr_render_set_clock(nullptr);
        if (dev_alive()) dev->win_view = nullptr;
        gr_host = saved_host;
        ScrPage::TearDown();
    }
    bool dev_alive() const
    {
        for (int i = 0; i < gr_device_count(); ++i)
            if (gr_device_at(i) == dev) return true;
        return false;
    }
    // A finished drawing of a few lines, shown in a (stand-in) window.
    void draw_lines(int n = 20)
    {
        for (int i = 0; i < n; ++i) gr_line(dev, 1000 + i * 1000, 2000, 1000 + i * 1000, 18000);
        finish();
        dev->win_view = &fake_view;
    }
    void count_entry()
    {
        forward_cb = dev->default_cb;
        forward_ctx = dev->default_ctx;
        dev->default_cb = counting_entry;
    }
    gr_window_host saved_host;
};

TEST_F(ScrRender, ProgressiveCopyEveryHundredthCallAtLeast50msApart)
{
    draw_lines();
    blits = 0;
    // Each step: the clock, the calls made, the copies expected after them.
    const struct {
        uint64_t now;
        int calls;
        int copies;
    } steps[] = {
        {10000, 99, 0},    // the 100th call has not come
        {10000, 1, 1},     // the 100th call, long after the last copy
        {10030, 1000, 1},  // ten 100th calls, all within 50 ms
        {10049, 100, 1},   // still 49 ms
        {10050, 99, 1},    // 50 ms, but the counter restarted: not yet
        {10050, 1, 2},     // the next 100th call copies
        {10060, 200, 2},
    };
    for (const auto &st : steps) {
        fake_now = st.now;
        for (int i = 0; i < st.calls; ++i) gr_poll_redraw(dev);
        EXPECT_EQ(blits, st.copies) << "at " << st.now;
    }
    // Nothing for a device without a window, or a program without windows.
    dev->win_view = nullptr;
    fake_now = 20000;
    for (int i = 0; i < 300; ++i) gr_poll_redraw(dev);
    EXPECT_EQ(blits, 2);
    dev->win_view = &fake_view;
    gr_host.has_windows = [] { return 0; };
    for (int i = 0; i < 300; ++i) gr_poll_redraw(dev);
    EXPECT_EQ(blits, 2);
}

TEST_F(ScrRender, ScreenRenderCopiesNowAndThenAndPrintingPumpsInstead)
{
    draw_lines(400);
    ASSERT_TRUE(gr_backbuffer(dev, 300, 200));
    blits = 0;
    fake_now = 50000;
    EXPECT_EQ(gr_render_pumped(dev, 0, 0), 0);
    EXPECT_GE(blits, 1);   // at least one 100th call after 50 ms
    EXPECT_EQ(pending_pumps, 0);
    EXPECT_EQ(dev->replaying, 0);
    // While printing the events are run and nothing is copied.
    blits = 0;
    fake_now = 90000;
    s->output_file = tempfiles.dir + "/pumped.pdf";
    ASSERT_FALSE(gr_print_begin(dev));
    gr_render_pumped(dev, 1, 0);
    EXPECT_FALSE(gr_print_end(dev, false));
    EXPECT_EQ(blits, 0);
    EXPECT_GT(pending_pumps, 1);
    std::remove(s->output_file.c_str());
}

TEST_F(ScrRender, CancelledPrintDrawsNothingMoreAndStillEnds)
{
    draw_lines();
    count_entry();
    // Cancelled before the first look at the events: no element is drawn.
    dev->print_cancel = 1;
    gr_render_pumped(dev, 1, 0);
    EXPECT_EQ(drawn_elements, 0);
    EXPECT_EQ(codes, (std::vector<int>{GR_CODE_BEGIN, GR_CODE_END}));
    // Cancelled by an event run during the replay: it stops there.
    dev->print_cancel = 0;
    codes.clear();
    cancel_on_pump = dev;
    gr_render_pumped(dev, 1, 0);
    EXPECT_EQ(pending_pumps, 1);
    EXPECT_EQ(drawn_elements, 0);
    EXPECT_EQ(codes, (std::vector<int>{GR_CODE_BEGIN, GR_CODE_END}));
    // Not cancelled, every element is drawn.
    dev->print_cancel = 0;
    cancel_on_pump = nullptr;
    codes.clear();
    gr_render_pumped(dev, 1, 0);
    EXPECT_GT(drawn_elements, 20);
    EXPECT_EQ(codes, (std::vector<int>{GR_CODE_BEGIN, GR_CODE_END}));
}

TEST_F(ScrRender, CancelledPrintJobWritesNothing)
{
    draw_lines();
    const std::string pdf = tempfiles.dir + "/cancelled.pdf";
    s->output_file = pdf;
    cancel_on_pump = dev;
    graph_print(dev);
    EXPECT_FALSE(exists(pdf));
    EXPECT_EQ(dev->print_cancel, 0);
    // Without a cancel the job is written.
    cancel_on_pump = nullptr;
    graph_print(dev);
    EXPECT_TRUE(exists(pdf));
    std::remove(pdf.c_str());
}

TEST_F(ScrRender, CloseDuringPrintWaitsForTheReplay)
{
    draw_lines();
    ASSERT_TRUE(dev_alive());
    const std::string pdf = tempfiles.dir + "/closed.pdf";
    s->output_file = pdf;
    // An event run by the printing replay closes the graph window.
    gr_host.pump_pending = [] {
        ++pending_pumps;
        graph_window_close("");
        // The device is still there for the replay, which is cancelled.
        EXPECT_EQ(gr_device_count(), 1);
        return 1;
    };
    int closes = 0;
    static int *closes_seen;
    closes_seen = &closes;
    gr_host.close = [](gr_device *d) {
        ++*closes_seen;
        d->win_view = nullptr;
    };
    graph_print(dev);
    EXPECT_EQ(pending_pumps, 1);
    // The close ran when the replay returned: the window let go, the device
    // is freed and nothing was printed.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(gr_device_count(), 0);
    EXPECT_FALSE(exists(pdf));
    dev = nullptr;
}

TEST_F(ScrRender, LostGraphShowsItsText)
{
    draw_lines();
    ASSERT_TRUE(gr_backbuffer(dev, 400, 300));
    dev->dl.mode = DL_MODE_LOST;
    EXPECT_EQ(gr_render_pumped(dev, 0, 0), 0);
    cairo_surface_t *img = image();
    ASSERT_NE(img, nullptr);
    cairo_surface_flush(img);
    int text = 0, elsewhere = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const d2d_pixel p = d2d_read(img, x, y);
            const bool dark = (p.r + p.g + p.b) / 3 < 128;
            if (!dark) continue;
            if (x >= 20 && x < 330 && y >= 20 && y < 40) ++text;
            else ++elsewhere;
        }
    EXPECT_GT(text, 100);
    EXPECT_EQ(elsewhere, 0);
    // The lines of the lost list are not there.
    EXPECT_EQ(d2d_read(img, 30, 200).r, 255);
}

TEST_F(ScrRender, SleepPumpsTheWindowAndUpdateCopies)
{
    draw_lines();
    blits = 0;
    dev->pend.sleep_ms = 400;
    const auto t0 = std::chrono::steady_clock::now();
    scr_device_entry(nullptr, dev, GR_OP_SLEEP);
    const auto waited = std::chrono::steady_clock::now() - t0;
    // The wait is the window's event pump's, a tenth of a second at a
    // time, which shows the drawing first.
    EXPECT_EQ(pumped, (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(blits, 1);
    EXPECT_LT(waited, std::chrono::milliseconds(300));
    scr_device_entry(nullptr, dev, GR_OP_UPDATE);
    EXPECT_EQ(blits, 2);
    // A Break pressed while the window waits (here in the first tenth)
    // ends the wait; the rest of a part is pumped whole.
    pumped.clear();
    dev->pend.sleep_ms = 250;
    gr_host.pump = [](int ms) {
        pumped.push_back(ms);
        interp.break_flag = 1;
    };
    scr_device_entry(nullptr, dev, GR_OP_SLEEP);
    EXPECT_EQ(pumped, (std::vector<int>{100}));
    interp.break_flag = 0;
    gr_host.pump = [](int ms) { pumped.push_back(ms); };
    pumped.clear();
    dev->pend.sleep_ms = 250;
    scr_device_entry(nullptr, dev, GR_OP_SLEEP);
    EXPECT_EQ(pumped, (std::vector<int>{100, 100, 50}));
    // Without a window the drawing only waits, as the sleep command does
    // (to its millisecond clock), until Break.
    dev->win_view = nullptr;
    dev->pend.sleep_ms = 30;
    const auto t1 = std::chrono::steady_clock::now();
    scr_device_entry(nullptr, dev, GR_OP_SLEEP);
    EXPECT_GE(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(29));
    interp.break_flag = 1;
    dev->pend.sleep_ms = 100000;
    const auto t2 = std::chrono::steady_clock::now();
    scr_device_entry(nullptr, dev, GR_OP_SLEEP);
    EXPECT_LT(std::chrono::steady_clock::now() - t2, std::chrono::seconds(5));
    interp.break_flag = 0;
    EXPECT_EQ(pumped.size(), 3u);
    EXPECT_EQ(blits, 4);
}

TEST_F(ScrRender, CopyWithAFailedTargetGoesOnDrawing)
{
    // A drawing in progress whose target fails when its drawing is ended
    // for the copy: the copy is made and the drawing goes on, on a new
    // target bound to the same picture.
    dev->win_view = &fake_view;
    gr_line(dev, 1000, 10000, 31000, 10000);
    scr_markers_flush(dev);
    ASSERT_TRUE(s->drawing);
    auto *t = static_cast<d2d_target *>(s->target);
    ASSERT_NE(t->cr, nullptr);
    cairo_restore(t->cr);   // puts the context in an error state
    ASSERT_NE(cairo_status(t->cr), CAIRO_STATUS_SUCCESS);
    blits = 0;
    gr_blit_window(dev);
    EXPECT_EQ(blits, 1);
    EXPECT_TRUE(s->drawing);
    EXPECT_NE(s->renderer, 0);
    pen(0, 0, 255, 3);
    gr_line(dev, 16000, 1000, 16000, 20000);
    finish();
    const d2d_pixel p = d2d_read(image(), 288, 50);
    EXPECT_GT(p.b, 200);
    EXPECT_LT(p.r, 80);
}

TEST_F(ScrRender, WindowSizedBackBuffer)
{
    draw_lines();
    ASSERT_TRUE(gr_backbuffer(dev, 321, 123));
    unsigned char *data = nullptr;
    int w = 0, h = 0, stride = 0;
    gr_render_pumped(dev, 0, 0);
    ASSERT_TRUE(gr_backbuffer_pixels(dev, &data, &w, &h, &stride));
    EXPECT_EQ(w, 321);
    EXPECT_EQ(h, 123);
    EXPECT_GE(stride, 321 * 4);
    // The page fills the window's buffer: a line drawn near the right edge
    // of the page lies near the right edge of the buffer.
    EXPECT_EQ(dev->scr_draw_rect[2], 321);
    EXPECT_EQ(dev->scr_draw_rect[3], 123);
    // 0 by 0 goes back to the page at 96 pixels an inch.
    gr_backbuffer(dev, 0, 0);
    gr_render_pumped(dev, 0, 0);
    ASSERT_TRUE(gr_backbuffer_pixels(dev, &data, &w, &h, &stride));
    EXPECT_EQ(w, 576);
    EXPECT_EQ(h, 384);
}

class EpsPreviewWindow : public DatasetFolderTest {
protected:
    void SetUp() override
    {
        DatasetFolderTest::SetUp();
        saved = set_shared.graphics;
        set_shared.graphics = 1;
        ASSERT_EQ(test_run_line("gdi init 6 4 255 255 255"), 0);
        dev = gr_active_device(1);
        ASSERT_NE(dev, nullptr);
        gr_line(dev, 1000, 1000, 30000, 20000);
        ASSERT_EQ(test_run_line("gdi end"), 0);
    }
    void TearDown() override
    {
        if (dev) dev->win_view = nullptr;
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        set_shared.graphics = saved;
        DatasetFolderTest::TearDown();
    }
    gr_device *dev = nullptr;
    decltype(set_shared.graphics) saved{};
};

TEST_F(EpsPreviewWindow, PreviewWrittenWhenTheGraphIsShown)
{
    const std::string note = "preview() option ignored because Graph window not open";
    // Without a window: the note, and a plain EPS file.
    const std::string plain = dir + "/plain.eps";
    std::string out;
    ASSERT_EQ(test_run_line("translate @Graph " + plain + ", replace preview(on)", &out), 0) << out;
    EXPECT_NE(out.find(note), std::string::npos) << out;
    EXPECT_EQ(read_file(plain).substr(0, 4), "%!PS");
    // Shown in a window: the DOS EPS file with the picture, no note.
    dev->win_view = &fake_view;
    const std::string shown = dir + "/shown.eps";
    out.clear();
    ASSERT_EQ(test_run_line("translate @Graph " + shown + ", replace preview(on)", &out), 0) << out;
    EXPECT_EQ(out.find(note), std::string::npos) << out;
    EXPECT_EQ(read_file(shown).substr(0, 4), std::string("\xC5\xD0\xD3\xC6", 4));
}

}  // namespace
