// Graph windows on a host with windows: the page start opens a window for
// the graph once and brings it to the front (not on a render of its own),
// titles and activations go to the host, freeing a device closes its
// window first, set graphics off and discard, and the frame's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_render.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

std::vector<std::string> calls;
int views = 0;
int32_t place[4] = {10, 20, 300, 200};

std::string tag(const char *what, const gr_device *d) { return std::string(what) + ":" + d->name; }

class GrWindowHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
        saved_graphics = set_shared.graphics;
        set_shared.graphics = 1;
        saved = gr_host;
        calls.clear();
        gr_host = gr_window_host();
        gr_host.open = [](gr_device *d) {
            calls.push_back(tag("open", d));
            d->win_view = &views;
            return 0;
        };
        gr_host.title = [](gr_device *d) { calls.push_back(tag("title", d)); };
        gr_host.activate = [](gr_device *d) { calls.push_back(tag("activate", d)); };
        gr_host.repaint = [](gr_device *d) { calls.push_back(tag("repaint", d)); };
        gr_host.close = [](gr_device *d) {
            calls.push_back(tag("close", d));
            d->win_view = nullptr;
        };
        gr_host.frame = [](gr_device *, int set, int32_t r[4]) {
            for (int i = 0; i < 4; ++i) {
                if (set && r[i] >= 0) place[i] = r[i];
                if (!set) r[i] = place[i];
            }
            return 0;
        };
    }
    void TearDown() override
    {
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        gr_host = saved;
        set_shared.graphics = saved_graphics;
    }
    gr_device *draw(const char *name)
    {
        gr_device *dev = gr_open_device(0, 4, 3, 255, 255, 255, 100, 0, 3, name);
        gr_close_current();
        return dev;
    }
    gr_window_host saved;
    decltype(set_shared.graphics) saved_graphics{};
};

TEST_F(GrWindowHost, PageStartOpensOnceAndBringsToFront)
{
    // A SEM builder's canvas is no graph tab: nothing opens for it.
    gr_device *sem = draw("sem");
    EXPECT_EQ(sem->win_view, nullptr);
    calls.clear();
    gr_device *dev = gr_open_device(0, 4, 3, 255, 255, 255, 100, 0, 2, "");
    gr_close_current();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"open:", "title:", "activate:"}));
    calls.clear();
    // Shown again: no second window.
    graph_window_show(dev, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"title:", "activate:"}));
    calls.clear();
    // Kept order: titled, not brought forward.
    dev->scr_keep_order = 1;
    graph_window_show(dev, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"title:"}));
    calls.clear();
    // The window's own render of the graph leaves the window alone.
    ASSERT_TRUE(gr_backbuffer(dev, 200, 150));
    gr_render_pumped(dev, 0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{});
    // show false repaints.
    graph_window_show(dev, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"repaint:"}));
    EXPECT_EQ(dev->must_rerender, 1);
}

TEST_F(GrWindowHost, FreeingClosesTheWindowFirst)
{
    gr_device *dev = gr_open_device(0, 4, 3, 255, 255, 255, 100, 0, 2, "");
    gr_close_current();
    ASSERT_NE(dev->win_view, nullptr);
    calls.clear();
    graph_window_close("_all");
    EXPECT_EQ(calls, (std::vector<std::string>{"close:"}));
    EXPECT_EQ(gr_device_count(), 0);
    // set graphics off closes every window the same way.
    gr_open_device(0, 4, 3, 255, 255, 255, 100, 0, 2, "");
    gr_close_current();
    calls.clear();
    graph_window_close(gr_close_all_marker);
    EXPECT_EQ(calls, (std::vector<std::string>{"close:"}));
}

TEST_F(GrWindowHost, DiscardKeepsShownWindowsAndRepaintsThem)
{
    gr_device *shown = gr_open_device(0, 4, 3, 255, 255, 255, 100, 0, 2, "");
    gr_close_current();
    gr_device *kept = draw("kept");   // no window on the screen
    ASSERT_NE(shown->win_view, nullptr);
    ASSERT_EQ(kept->win_view, nullptr);
    calls.clear();
    graph_windows_discard();
    EXPECT_EQ(gr_device_count(), 1);
    EXPECT_EQ(gr_device_at(0), shown);
    EXPECT_EQ(calls, (std::vector<std::string>{"repaint:"}));
}

TEST_F(GrWindowHost, FrameReadAndMoved)
{
    gr_device *dev = gr_open_device(0, 4, 3, 255, 255, 255, 100, 0, 2, "");
    gr_close_current();
    int32_t r[4];
    ASSERT_TRUE(graph_window_rect(dev, r));
    EXPECT_EQ(r[0], 10);
    EXPECT_EQ(r[3], 200);
    graph_window_move(dev, 50, -1, 640, -1);
    ASSERT_TRUE(graph_window_rect(dev, r));
    EXPECT_EQ(r[0], 50);
    EXPECT_EQ(r[1], 20);
    EXPECT_EQ(r[2], 640);
    EXPECT_EQ(r[3], 200);
    // A kept graph has no place on a screen.
    gr_device *kept = draw("k");
    EXPECT_FALSE(graph_window_rect(kept, r));
    EXPECT_EQ(r[0], 0);
}

}  // namespace
