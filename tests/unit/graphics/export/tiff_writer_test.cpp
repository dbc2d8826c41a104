// The TIFF writer: files read back by PIL (python3-pil) give the graph's
// pixels, the size asked for, and the strip layout: rows per strip, their
// offsets and byte counts, also for a one-strip image.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/export/tiff_writer.h"
#include "kernel/graphics/screen/scr_device.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// A device whose kept image is w x h pixels: red on the left half, blue
// on the right.
struct tiff_test_device {
    std::unique_ptr<gr_device> dev{new gr_device()};
    tiff_test_device(int w, int h)
    {
        gr_device_init(dev.get());
        scr_device *s = scr_get(dev.get());
        cairo_surface_t *bb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t *cr = cairo_create(bb);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, w / 2.0, h);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, w / 2.0, 0, w - w / 2.0, h);
        cairo_fill(cr);
        cairo_destroy(cr);
        s->backbuffer = bb;
        dev->scr_draw_rect[0] = dev->scr_draw_rect[1] = 0;
        dev->scr_draw_rect[2] = w;
        dev->scr_draw_rect[3] = h;
    }
    ~tiff_test_device() { scr_device_free(dev.get()); }
};

const char *const TIFF_CHECK = R"PY(
import sys
from PIL import Image
path, w, h, rows, n, last = sys.argv[1], *map(int, sys.argv[2:])
im = Image.open(path)
t = im.tag_v2
offs, counts = tuple(t[273]), tuple(t[279])
ok = im.size == (w, h) and im.mode == 'RGB' and t[278] == rows and len(offs) == n and len(counts) == n
ok = ok and counts[-1] == last and all(c == rows * 3 * w for c in counts[:-1])
ok = ok and offs[0] == 8 and all(offs[i + 1] == offs[i] + counts[i] for i in range(n - 1))
px = im.convert('RGB')
ok = ok and px.getpixel((w // 4, h // 2)) == (255, 0, 0) and px.getpixel((w - 1 - w // 4, h // 2)) == (0, 0, 255)
sys.exit(0 if ok else 1)
)PY";

}  // namespace

TEST(TiffWriter, FilesReadBackWithTheirStrips)
{
    struct Case {
        int w, h, req_w, req_h, rows, strips, last_rows;
    };
    const Case cases[] = {
        {600, 400, -1, -1, 26, 16, 10},    // 48000 / 1800 = 26 rows a strip
        {100, 10, -1, -1, 3, 4, 1},        // rows would reach the height: height / 3
        {8, 1, -1, -1, 1, 1, 1},           // one strip, held in the entries themselves
        {1000, 3000, -1, -1, 46, 66, 10},  // 16 rows give more than 184 strips: 16 + 30
        {600, 400, 60, 40, 13, 4, 1},      // stretched to the size asked for
        {20000, 4, -1, -1, 1, 4, 1},       // a row wider than 48000 bytes: one row a strip
    };
    const std::string dir = test_temp_dir("tiffwriter");
    ASSERT_FALSE(dir.empty());
    const std::string script = dir + "/check.py";
    std::ofstream(script) << TIFF_CHECK;
    for (const Case &c : cases) {
        tiff_test_device d(c.w, c.h);
        const std::string path = dir + "/t.tif";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(tiff_export(d.dev.get(), fd, false, c.req_w, c.req_h), 0);
        ::close(fd);
        const int w = c.req_w < 0 ? c.w : c.req_w, h = c.req_h < 0 ? c.h : c.req_h;
        EXPECT_EQ(tiff_rows_per_strip(w, h), c.rows) << c.w << "x" << c.h;
        const std::string cmd = "/usr/bin/python3 " + script + " " + path + " " + std::to_string(w) + " " +
                                std::to_string(h) + " " + std::to_string(c.rows) + " " + std::to_string(c.strips) +
                                " " + std::to_string(c.last_rows * 3 * w);
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    test_remove_dir(dir);
}

TEST(TiffWriter, NoImageNoFile)
{
    std::unique_ptr<gr_device> dev(new gr_device());
    gr_device_init(dev.get());
    EXPECT_EQ(tiff_export(dev.get(), -1, false, -1, -1), 1);
    scr_device_free(dev.get());
}
