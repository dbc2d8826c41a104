// A kept graph drawn on the screen device and compared, pixel by pixel,
// with an export device's file rendered by an outside program at the same
// pixel size: the two pictures agree but for the anti-aliased edges.
#pragma once
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/screen/scr_test_util.h"

class ExportPixels : public ScrPage {
protected:
    struct rgb {
        int r, g, b;
    };
    static rgb pixel(cairo_surface_t *s, int x, int y)
    {
        const unsigned char *d = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        const uint32_t v = *reinterpret_cast<const uint32_t *>(d + y * stride + 4 * x);
        return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
    }
    // Rectangles, an oval, a polygon, a line, a pie and markers; the
    // screen device's image of them (576 x 384 for the 6 x 4 in page).
    cairo_surface_t *draw_scene()
    {
        pen(200, 0, 0, 3);
        shade(0, 0, 255, 9);
        gr_rectangle(dev, 1000, 1000, 9000, 9000);
        shade(0, 160, 0, 9);
        gr_oval(dev, 12000, 12000, 18000, 16000);
        gr_poly_begin(dev);
        gr_moveto(dev, 22000, 1000);
        gr_lineto(dev, 30000, 1000);
        gr_lineto(dev, 26000, 8000);
        gr_poly_end(dev);
        gr_line(dev, 1000, 20000, 31000, 12000);
        gr_pieslice(dev, 6000, 16000, 3000, 30, 200);
        symbol(1, 400);
        for (int i = 0; i < 5; ++i) gr_point(dev, 20000 + i * 2000, 19000);
        return finish();
    }
    // The rendered PNG against the Cairo image: a pixel differs when a
    // channel is off by more than 96; the edges of shapes and lines (a
    // pixel or two wide) may, the areas may not.
    static void expect_same_picture(cairo_surface_t *cairo, const std::string &png)
    {
        const int w = cairo_image_surface_get_width(cairo), h = cairo_image_surface_get_height(cairo);
        cairo_surface_t *out = cairo_image_surface_create_from_png(png.c_str());
        ASSERT_EQ(cairo_surface_status(out), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(out), w);
        ASSERT_EQ(cairo_image_surface_get_height(out), h);
        cairo_surface_flush(cairo);
        int differ = 0, coloured = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const rgb a = pixel(cairo, x, y), b = pixel(out, x, y);
                if (std::abs(a.r - b.r) > 96 || std::abs(a.g - b.g) > 96 || std::abs(a.b - b.b) > 96) ++differ;
                if (a.r != 255 || a.g != 255 || a.b != 255) ++coloured;
            }
        cairo_surface_destroy(out);
        EXPECT_GT(coloured, w * h / 20);
        EXPECT_LT(differ, w * h / 100) << differ << " of " << w * h << " pixels differ";
    }
};
