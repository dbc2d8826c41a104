// The fixture of the builder canvas and bridge tests: a builder device of
// 6 by 4 inches (576 by 384 pixels, 32,000 by 21,333 device units) named
// "b" with the screen device drawing it, the keyboard ring behind the
// host's push hooks, and the builder window hooks cleared.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/unit/data/test_dataset.h"

class SemBuilderTest : public ::testing::Test {
protected:
    gr_device *dev = nullptr;
    void SetUp() override
    {
        if (tempfiles.dir.empty()) {
            ASSERT_EQ(temp_dir_make(), 0);
        }
        ASSERT_NE(test_dataset_start(0), nullptr);
        saved_graphics = set_shared.graphics;
        set_shared.graphics = 1;
        saved_host = host;
        host.push_text = kbd_push_text;
        host.push_key = kbd_push_char;
        ASSERT_EQ(kbd_ring_setup(1 << 16), 0);
        sem_host = sem_window_host{};
        sedi_debug = 0;
        dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, "b");
        ASSERT_NE(dev, nullptr);
        // Lines one pixel wide.
        gr_set_double_attr(dev, 23, 32000.0 / 575);
        gr_line_commit(dev);
    }
    void TearDown() override
    {
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device_if_made());
        sem_host = sem_window_host{};
        sedi_debug = 0;
        kbd_ring_release();
        host = saved_host;
        set_shared.graphics = saved_graphics;
    }
    // An object of the kind drawn as a rectangle, an oval or a line
    // between the device points.
    void box(int kind, int x1, int y1, int x2, int y2, int from = -1, int to = -1)
    {
        gr_object_begin(dev, kind, from, to);
        if (kind == SEM_KIND_ELLIPSE) gr_oval(dev, x1, y1, x2, y2);
        else if (kind == SEM_KIND_LINE) gr_line(dev, x1, y1, x2, y2);
        else gr_rectangle(dev, x1, y1, x2, y2);
        gr_object_end(dev);
    }
    // Ends the drawing, so that the list can be replayed.
    void finish() { gr_op_close(dev); }
    // Everything queued in the keyboard ring, taken off it.
    static std::string ring()
    {
        std::string s;
        while (kbd_ring_count() > 0) s += static_cast<char>(kbd_read_char());
        return s;
    }
    static int px(gr_device *d, double x) { return static_cast<int>(scr_px(d, x)); }
    static int py(gr_device *d, double y) { return static_cast<int>(scr_py(d, y)); }
    int saved_graphics = 0;
    host_services saved_host;
};
