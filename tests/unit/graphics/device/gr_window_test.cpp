// Graph windows as kept graphs: listing at the page start, the window
// order and Window-menu slots, closing by name, the top one, all of them
// and by switching graphics off, and the static device's spill file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

class GrWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) {
            ASSERT_EQ(temp_dir_make(), 0);
        }
        saved_graphics = set_shared.graphics;
        set_shared.graphics = 1;
    }
    void TearDown() override
    {
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        set_shared.graphics = saved_graphics;
    }
    // A SEM-builder graph of that name drawn and ended.
    gr_device *draw(const char *name)
    {
        gr_device *dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, name);
        gr_close_current();
        return dev;
    }
    decltype(set_shared.graphics) saved_graphics{};
};

TEST_F(GrWindow, PageStartListsTheGraphOnTop)
{
    gr_device *a = draw("a");
    gr_device *b = draw("b");
    EXPECT_EQ(a->scr_window_number, 1);
    EXPECT_EQ(b->scr_window_number, 2);
    EXPECT_EQ(a->scr_menu_id, 5000);
    EXPECT_EQ(b->scr_menu_id, 5001);
    EXPECT_STREQ(b->scr_title, "b");
    EXPECT_EQ(b->page_done, 1);   // the end command finished the page
    // the page of 6 by 4 inches at 96 pixels per inch
    EXPECT_EQ(b->scr_draw_rect[2], 576);
    EXPECT_EQ(b->scr_draw_rect[3], 384);
    EXPECT_EQ(gr_active_device(1), b);
    EXPECT_EQ(gr_active_device(GR_KIND_WINDOW), nullptr);
    // Drawing a again brings it to the top; keep_order leaves the order.
    EXPECT_EQ(draw("a"), a);
    EXPECT_EQ(a->scr_menu_id, 5000);
    EXPECT_EQ(gr_active_device(1), a);
    b->scr_keep_order = 1;
    graph_window_show(b, true);
    EXPECT_EQ(gr_active_device(1), a);
    EXPECT_EQ(b->scr_keep_order, 0);
    EXPECT_EQ(gr_device_if_id(b, 5001), b);
    EXPECT_EQ(gr_device_if_id(b, 5000), nullptr);
}

TEST_F(GrWindow, ClosingByNameTopAndAll)
{
    gr_device *a = draw("a");
    gr_device *b = draw("b");
    draw("c");
    const std::string spill = b->dl.spill_path;
    ASSERT_EQ(::access(spill.c_str(), F_OK), 0);
    graph_window_close("nosuch");
    EXPECT_EQ(gr_device_count(), 3);
    graph_window_close("b");
    EXPECT_EQ(gr_device_count(), 2);
    EXPECT_NE(::access(spill.c_str(), F_OK), 0);
    graph_window_close("");   // the top one: c
    EXPECT_EQ(gr_device_count(), 1);
    EXPECT_EQ(gr_active_device(1), a);
    // The freed slots are taken again from the first.
    gr_device *d = draw("d");
    EXPECT_EQ(d->scr_menu_id, 5001);
    EXPECT_EQ(d->scr_window_number, 2);
    graph_window_close("_all");
    EXPECT_EQ(gr_device_count(), 0);
    EXPECT_EQ(gr_active_device(1), nullptr);
    EXPECT_EQ(draw("e")->scr_window_number, 1);
    EXPECT_EQ(gr_device_at(0)->scr_menu_id, 5000);
}

TEST_F(GrWindow, DeviceNotYetShownIsNotClosedAsAWindow)
{
    gr_device *dev = gr_device_new(GR_KIND_WINDOW);
    std::strcpy(dev->name, "kept");
    graph_window_close("kept");
    EXPECT_EQ(gr_device_count(), 1);
    EXPECT_EQ(gr_find_device("kept", 1), dev);
    EXPECT_EQ(gr_find_device("kept", GR_KIND_SEM), nullptr);
}

TEST_F(GrWindow, GraphicsOffClosesEveryWindow)
{
    draw("a");
    draw("b");
    char line[] = "off";
    parse_ctx_point(&interp.parse, line);
    EXPECT_EQ(set_graphics(), 0);
    EXPECT_EQ(gr_device_count(), 0);
    EXPECT_EQ(set_shared.graphics, 0);
    // The static device draws now; it is never listed.
    gr_device *s = draw("m");
    EXPECT_EQ(s, gr_static_device());
    EXPECT_EQ(s->scr_window, 0);
    EXPECT_EQ(gr_find_device("m", 1), s);
    EXPECT_EQ(gr_find_device("m", GR_KIND_WINDOW), nullptr);
    EXPECT_EQ(gr_active_device(1), nullptr);
}

TEST_F(GrWindow, TempfileDiscardDeletesTheStaticSpillFile)
{
    set_shared.graphics = 0;
    gr_device *s = draw("m");
    const std::string spill = s->dl.spill_path;
    ASSERT_EQ(::access(spill.c_str(), F_OK), 0);
    graph_tempfile_discard();
    EXPECT_NE(::access(spill.c_str(), F_OK), 0);
    EXPECT_EQ(s->dl.spill_open, 0);
    // The next graph makes a new one.
    draw("m");
    EXPECT_EQ(s->dl.spill_open, 1);
    EXPECT_EQ(s->dl.mode, DL_MODE_RECORD);
}

TEST_F(GrWindow, TextHeightInDeviceUnits)
{
    set_shared.graphics = 0;
    gr_device *s = draw("m");
    s->st.text.textsize = 72;
    // No font is made with graphics off: the size as a share of the page
    // height, in whole device units.
    gr_device *saved = gr_current;
    gr_current = s;
    EXPECT_DOUBLE_EQ(gr_text_height(), 5333.0);
    gr_current = saved;
}

}  // namespace
