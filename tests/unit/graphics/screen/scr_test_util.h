// Test helpers for the screen device: a live window graph of 6 by 4
// inches (576 by 384 pixels, device units 32,000 by 21,333) drawn through
// the recorders, and reads of its kept image.
#pragma once
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/graphics/draw/d2d_test_util.h"

// Device units of one pixel of the 576-pixel-wide page.
constexpr double SCR_UNIT = 32000.0 / 575.0;

struct scr_ink {
    int l = 1 << 20, t = 1 << 20, r = -1, b = -1, n = 0;
    int width() const { return r - l + 1; }
    int height() const { return b - t + 1; }
};

class ScrPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) {
            ASSERT_EQ(temp_dir_make(), 0);
        }
        saved_graphics = set_shared.graphics;
        saved_end = perm_settings.linestyleend;
        // The pages draw in the device's own faces, whatever faces an
        // earlier test left in the graph window's preferences.
        saved_faces = gr_screen_prefs.faces;
        gr_screen_prefs.faces = gr_font_faces();
        set_shared.graphics = 1;
        open();
    }
    void TearDown() override
    {
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        set_shared.graphics = saved_graphics;
        perm_settings.linestyleend = saved_end;
        gr_screen_prefs.faces = saved_faces;
    }
    // A new white page with black lines, text and fills of width w pixels.
    void open(double w = 1)
    {
        dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 2, "");
        ASSERT_NE(dev, nullptr);
        s = dev->scr;
        ASSERT_NE(s, nullptr);
        pen(0, 0, 0, w);
        shade(0, 0, 0, 9);
        gr_set_rgb(dev, 10, 0, 0, 0);
        gr_text_change(dev);
    }
    void pen(int r, int g, int b, double w, int align = 1)
    {
        gr_set_rgb(dev, 4, r, g, b);
        gr_set_double_attr(dev, 23, w * SCR_UNIT);
        gr_set_u8_attr(dev, 194, align);
        gr_line_commit(dev);
    }
    void shade(int r, int g, int b, int pattern, double level = 100)
    {
        gr_set_rgb(dev, 6, r, g, b);
        gr_set_u8_attr(dev, 8, pattern);
        gr_set_double_attr(dev, 7, level);
        gr_shade_commit(dev);
    }
    void symbol(int code, int size, int angle = 0)
    {
        gr_set_u8_attr(dev, 1, code);
        gr_set_i16_attr(dev, 2, size);
        gr_set_i16_attr(dev, 195, angle);
    }
    // Ends the page (the kept image is then complete).
    cairo_surface_t *finish()
    {
        gr_close_current();
        return static_cast<cairo_surface_t *>(scr_backbuffer(dev));
    }
    cairo_surface_t *image() { return static_cast<cairo_surface_t *>(scr_backbuffer(dev)); }
    // The pixel now (the drawing, with the markers the device holds
    // queued, is flushed and goes on).
    d2d_pixel at(int x, int y)
    {
        scr_markers_flush(dev);
        d2d_enddraw(s->target);
        const d2d_pixel p = d2d_read(image(), x, y);
        d2d_begindraw(s->target);
        return p;
    }
    // Darkness 0 (white) to 255 of a pixel of the white page.
    int dark(int x, int y)
    {
        const d2d_pixel p = at(x, y);
        return 255 - (p.r + p.g + p.b) / 3;
    }
    // The box of the pixels darker than the threshold, within a region.
    scr_ink ink(int threshold = 60, int x0 = 0, int y0 = 0, int x1 = 576, int y1 = 384)
    {
        scr_markers_flush(dev);
        d2d_enddraw(s->target);
        scr_ink k;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const d2d_pixel p = d2d_read(image(), x, y);
                if (255 - (p.r + p.g + p.b) / 3 > threshold) {
                    k.l = std::min(k.l, x);
                    k.r = std::max(k.r, x);
                    k.t = std::min(k.t, y);
                    k.b = std::max(k.b, y);
                    ++k.n;
                }
            }
        d2d_begindraw(s->target);
        return k;
    }
    // Clears the page to white.
    void clear()
    {
        scr_markers_flush(dev);
        d2d_clear(s->target, 255, 255, 255, 1);
    }
    // Serset 1 with the columns given (row-wise), then made not current.
    void make_serset(const std::vector<std::vector<double>> &rows, int k)
    {
        serset_drop_all();
        serset_header_clear();
        for (int j = 0; j < k; ++j) serset_add_var(("v" + std::to_string(j)).c_str(), "%9.0g", ST_DOUBLE);
        ASSERT_EQ(serset_new(), 0);
        for (const auto &r : rows) {
            char *rec = serset_append();
            for (int j = 0; j < k; ++j) serset_put_value(rec, j, r[static_cast<size_t>(j)]);
        }
        serset_fix_empty_max();
        serset_id = serset_sys.current;
        serset_select(-1);
    }
    decltype(set_shared.graphics) saved_graphics{};
    uint8_t saved_end = 1;
    gr_font_faces saved_faces;
    gr_device *dev = nullptr;
    scr_device *s = nullptr;
    int serset_id = -1;
};
