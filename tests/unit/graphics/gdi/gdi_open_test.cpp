// Opening gdi devices: the register reset recorded at every opening and by
// resetregs, device lookup by name, window numbering, and the spill file's
// removal when a device is freed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// Attribute sub-codes of a device's list, in order, found by replaying it.
std::vector<int> replay_attrs(gr_device *dev)
{
    std::vector<int> subs;
    EXPECT_FALSE(dl_reopen(&dev->dl));
    dev->live_cb = nullptr;
    for (;;) {
        const int op = dl_read_u8(&dev->dl);
        const int rc = gr_decode_op(dev, &dev->dl, op);
        if (op == 148) subs.push_back(dev->pend.attr);
        if (op == 15 || rc != 0) break;
    }
    return subs;
}

class GdiOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
        saved_graphics = set_shared.graphics;
    }
    void TearDown() override
    {
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        set_shared.graphics = saved_graphics;
    }
    decltype(set_shared.graphics) saved_graphics{};
};

const std::vector<int> reset_order = {16, 17, 18, 19, 24, 29, 30, 25, 26, 192, 27, 28, 1, 2, 3, 4,
                                      23, 194, 5, 21, 22, 10, 11, 12, 13, 14, 31, 15, 6, 7, 44, 8,
                                      9, 45};

TEST_F(GdiOpen, OpeningRecordsEveryDefault)
{
    set_shared.graphics = 0;
    gr_device *dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 1, "");
    ASSERT_EQ(dev, gr_current);
    EXPECT_EQ(dev->st.force_attrs, 0);
    // The header's two attributes, then the whole reset.
    std::vector<int> expected = {32, 33};
    expected.insert(expected.end(), reset_order.begin(), reset_order.end());
    gr_close_current();
    EXPECT_EQ(gr_current, nullptr);
    EXPECT_EQ(replay_attrs(dev), expected);
    EXPECT_EQ(dev->st.symbolsize, 167);
    EXPECT_STREQ(dev->st.text.textfont, "default");
    EXPECT_EQ(dev->st.shade.shadepattern, 99);
    EXPECT_EQ(dev->st.pen, 1);
}

TEST_F(GdiOpen, ResetregsRecordsDefaultsAlreadyInForce)
{
    set_shared.graphics = 0;
    gr_device *dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 1, "");
    const int32_t before = dev->dl.total;
    // Without the force flag nothing of the reset would be recorded again.
    gr_reset_registers();
    // Unforced, only the line commit is recorded: the reset's last value
    // (the line opacity) left the line attributes dirty.
    EXPECT_EQ(dev->dl.total, before + 2);
    dev->st.force_attrs = 1;
    gr_reset_registers();
    EXPECT_EQ(dev->dl.total - before, 216 + 2);
    gr_close_current();
}

TEST_F(GdiOpen, StaticDeviceFoundByName)
{
    set_shared.graphics = 0;
    gr_device *a = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, "model");
    gr_close_current();
    EXPECT_EQ(a, gr_static_device());
    EXPECT_EQ(gr_device_find(GR_KIND_SEM, "model"), a);
    EXPECT_EQ(gr_device_find(GR_KIND_SEM, "other"), nullptr);
    EXPECT_EQ(gr_device_find(GR_KIND_WINDOW, "model"), nullptr);
}

TEST_F(GdiOpen, WindowNumbersAndSpillFileRemoval)
{
    set_shared.graphics = 1;
    gr_device *a = gr_device_new(GR_KIND_WINDOW);
    gr_device *b = gr_device_new(GR_KIND_WINDOW);
    EXPECT_EQ(a->scr_window_number, 1);
    EXPECT_EQ(b->scr_window_number, 2);
    gr_current = b;
    ASSERT_EQ(gr_write_header(b, 0, 6, 4, 0, 0, 0, 0, 0, 1, 0), 0);
    const std::string path = b->dl.spill_path;
    ASSERT_EQ(::access(path.c_str(), F_OK), 0);
    gr_device_free(b);
    EXPECT_EQ(gr_current, nullptr);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    gr_device_free(a);
    EXPECT_EQ(gr_device_new(GR_KIND_WINDOW)->scr_window_number, 1);
}

TEST_F(GdiOpen, InitTwoRecordsTheOpacity)
{
    set_shared.graphics = 0;
    gr_device *dev = gr_open_device(1, 6, 4, 10, 20, 30, 50, 0, 1, "");
    EXPECT_EQ(dev->st.bg_opacity, 50);
    EXPECT_EQ(dev->st.bg_red, 10);
    gr_close_current();
}

}  // namespace
