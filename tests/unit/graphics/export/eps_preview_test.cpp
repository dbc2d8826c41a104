// The EPS preview: an EPS file becomes a DOS EPS file whose head points at
// the unchanged PostScript and at a TIFF picture of the graph's image that
// PIL reads; the temporary picture file is gone afterwards; a graph
// without an image leaves the EPS file as it was.
#include <gtest/gtest.h>

#include <cairo.h>
#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/export/eps_preview.h"
#include "kernel/graphics/export/ps_device.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/data/test_dataset.h"

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t le32(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

int files_in(const std::string &dir)
{
    int n = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

}  // namespace

TEST(EpsPreview, DosEpsFileWithTheTiffPicture)
{
    const std::string dir = test_temp_dir("korva_preview_");
    ASSERT_FALSE(dir.empty());
    if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
    const int before = files_in(tempfiles.dir);

    std::unique_ptr<gr_device> dev(new gr_device());
    gr_device_init(dev.get());
    ps_device rec;
    rec.xsize_in = 2;
    rec.ysize_in = 1;
    const std::string eps = "%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 0 0 144 72\r\nS showpage\r\n%%EOF\r\n";
    const std::string path = dir + "/g.eps";
    std::ofstream(path, std::ios::binary) << eps;
    // No kept image: no picture, the file stays.
    EXPECT_EQ(eps_add_preview(dev.get(), &rec, path.c_str()), 691);
    EXPECT_EQ(slurp(path), eps);

    scr_device *s = scr_get(dev.get());
    cairo_surface_t *bb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 150);
    cairo_t *cr = cairo_create(bb);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    s->backbuffer = bb;
    dev->scr_draw_rect[0] = dev->scr_draw_rect[1] = 0;
    dev->scr_draw_rect[2] = 300;
    dev->scr_draw_rect[3] = 150;
    ASSERT_EQ(eps_add_preview(dev.get(), &rec, path.c_str()), 0);
    const std::string out = slurp(path);
    ASSERT_GE(out.size(), 32 + eps.size());
    EXPECT_EQ(out.substr(0, 8), std::string("\xC5\xD0\xD3\xC6\x20\x00\x00\x00", 8));
    EXPECT_EQ(le32(out, 8), eps.size());
    EXPECT_EQ(le32(out, 12), 0u);
    EXPECT_EQ(le32(out, 16), 0u);
    EXPECT_EQ(le32(out, 20), 32 + eps.size());
    EXPECT_EQ(le32(out, 24), out.size() - 32 - eps.size());
    EXPECT_EQ(out.substr(28, 4), std::string("\xFF\xFF\x00\x00", 4));
    EXPECT_EQ(out.substr(32, eps.size()), eps);
    // The picture is the graph's image at the page size in points.
    const std::string tif = dir + "/p.tif";
    std::ofstream(tif, std::ios::binary) << out.substr(32 + eps.size());
    const std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]);"
                            " sys.exit(0 if im.size == (144, 72) and im.convert('RGB').getpixel((70, 30)) == (0, 0, 255)"
                            " else 1)\" " + tif;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(files_in(tempfiles.dir), before);
    // A missing EPS file gives the file layer's code.
    EXPECT_EQ(eps_add_preview(dev.get(), &rec, (dir + "/none.eps").c_str()), 601);
    scr_device_free(dev.get());
}

// The magnifications have no range: a page of more points than a 32-bit
// integer holds, either way, gets no picture (691) and the EPS file stays;
// a page inside the range still gets its picture.
TEST(EpsPreview, PageBeyondTheIntegersHasNoPicture)
{
    const std::string dir = test_temp_dir("korva_preview_big_");
    ASSERT_FALSE(dir.empty());
    if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
    std::unique_ptr<gr_device> dev(new gr_device());
    gr_device_init(dev.get());
    scr_device *s = scr_get(dev.get());
    s->backbuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 150);
    dev->scr_draw_rect[0] = dev->scr_draw_rect[1] = 0;
    dev->scr_draw_rect[2] = 300;
    dev->scr_draw_rect[3] = 150;
    const std::string eps = "%!PS-Adobe-2.0 EPSF-2.0\r\nS showpage\r\n%%EOF\r\n";
    struct row {
        int32_t mag, xmag, ymag;
        int rc;
    };
    const row rows[] = {
        {100, 2000000000, 100, 691},    // 2.88e9 x 72 points
        {2000000000, 100, 100, 691},    // 2.88e9 x 1.44e9 points
        {100, -2000000000, 100, 691},   // -2.88e9 points wide
        {100, 100, 100, 0},             // 144 x 72 points
    };
    for (const row &r : rows) {
        const std::string path = dir + "/g.eps";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << eps;
        ps_device rec;
        rec.xsize_in = 2;
        rec.ysize_in = 1;
        rec.mag = r.mag;
        rec.xmag = r.xmag;
        rec.ymag = r.ymag;
        EXPECT_EQ(eps_add_preview(dev.get(), &rec, path.c_str()), r.rc) << r.mag << " " << r.xmag << " " << r.ymag;
        const std::string out = slurp(path);
        if (r.rc != 0) EXPECT_TRUE(out == eps) << "the EPS file changed";
        else EXPECT_EQ(out.substr(0, 4), "\xC5\xD0\xD3\xC6");
    }
    scr_device_free(dev.get());
}
