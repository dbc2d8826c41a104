// The PostScript device against the screen device: one drawing kept as a
// Cairo image and written as EPS, which ghostscript renders at the same
// pixel size.
#include <fcntl.h>
#include <unistd.h>

#include "kernel/graphics/export/ps_device.h"
#include "tests/unit/graphics/export/export_pixels.h"

namespace {

class PsPixels : public ExportPixels {};

}  // namespace

TEST_F(PsPixels, GhostscriptRenderMatchesTheCairoImage)
{
    if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "ghostscript is not installed";
    cairo_surface_t *cairo = draw_scene();
    ASSERT_NE(cairo, nullptr);
    ASSERT_EQ(cairo_image_surface_get_width(cairo), 576);
    ASSERT_EQ(cairo_image_surface_get_height(cairo), 384);
    const std::string dir = test_temp_dir("korva_pspx_");
    // The kept graph's display list replayed into the EPS device with the
    // default EPS settings.
    gr_prefs_defaults();
    ps_device_setup(&eps_dev);
    eps_dev.fd = ::open((dir + "/p.eps").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(eps_dev.fd, 0);
    eps_dev.write_failed = false;
    eps_dev.out.clear();
    gr_replay_list_into(dev, ps_device_entry, &eps_dev);
    EXPECT_TRUE(ps_flush(&eps_dev));
    ::close(eps_dev.fd);
    const std::string png = dir + "/p.png";
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r96 -dEPSCrop "
                            "-dGraphicsAlphaBits=4 -o " + png + " " + dir + "/p.eps > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    expect_same_picture(cairo, png);
}
