// The SVG device against the screen device: one drawing kept as a Cairo
// image and written as SVG, which rsvg-convert renders at the same pixel
// size; the two pictures agree but for the anti-aliased edges.
#include <gtest/gtest.h>

#include <cairo.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/svg_device.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/screen/scr_test_util.h"

namespace {

class SvgPixels : public ScrPage {};

struct rgb {
    int r, g, b;
};

rgb pixel(cairo_surface_t *s, int x, int y)
{
    const unsigned char *d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint32_t v = *reinterpret_cast<const uint32_t *>(d + y * stride + 4 * x);
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}

}  // namespace

TEST_F(SvgPixels, RsvgRenderMatchesTheCairoImage)
{
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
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
    cairo_surface_t *cairo = finish();
    ASSERT_NE(cairo, nullptr);
    const int w = cairo_image_surface_get_width(cairo), h = cairo_image_surface_get_height(cairo);
    ASSERT_EQ(w, 576);
    ASSERT_EQ(h, 384);

    const std::string dir = test_temp_dir("korva_svgpx_");
    // The kept graph's display list replayed into the SVG device with the
    // saved SVG settings.
    gr_prefs_defaults();
    svg_settings_copy();
    svg_dev.device = dev;
    svg_dev.output = ::open((dir + "/p.svg").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(svg_dev.output, 0);
    svg_dev.write_failed = false;
    svg_dev.out.clear();
    gr_replay_list_into(dev, svg_device_entry, &svg_dev);
    EXPECT_TRUE(svg_flush(&svg_dev));
    ::close(svg_dev.output);
    const std::string png = dir + "/p.png";
    const std::string cmd = "rsvg-convert -w " + std::to_string(w) + " -h " + std::to_string(h) + " -b white -o " +
                            png + " " + dir + "/p.svg > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    cairo_surface_t *ps = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(ps), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(ps), w);
    ASSERT_EQ(cairo_image_surface_get_height(ps), h);
    cairo_surface_flush(cairo);
    // A pixel differs when a channel is off by more than 96; the edges of
    // shapes and lines (a pixel or two wide) may, the areas may not.
    int differ = 0, coloured = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const rgb a = pixel(cairo, x, y), b = pixel(ps, x, y);
            if (std::abs(a.r - b.r) > 96 || std::abs(a.g - b.g) > 96 || std::abs(a.b - b.b) > 96) ++differ;
            if (a.r != 255 || a.g != 255 || a.b != 255) ++coloured;
        }
    cairo_surface_destroy(ps);
    EXPECT_GT(coloured, w * h / 20);
    EXPECT_LT(differ, w * h / 100) << differ << " of " << w * h << " pixels differ";
}
