// The SVG device against the screen device: one drawing kept as a Cairo
// image and written as SVG, which rsvg-convert renders at the same pixel
// size.
#include <fcntl.h>
#include <unistd.h>

#include "kernel/graphics/export/svg_device.h"
#include "tests/unit/graphics/export/export_pixels.h"

namespace {

class SvgPixels : public ExportPixels {};

}  // namespace

TEST_F(SvgPixels, RsvgRenderMatchesTheCairoImage)
{
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
    cairo_surface_t *cairo = draw_scene();
    ASSERT_NE(cairo, nullptr);
    const int w = cairo_image_surface_get_width(cairo), h = cairo_image_surface_get_height(cairo);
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
    expect_same_picture(cairo, png);
}
