// Copying a graph to the clipboard: the picture's size under the clipboard
// preferences, the PNG that equals the render of the list at that size,
// the SVG beside it, and nothing without a host clipboard or a graph.
#include "tests/unit/graphics/screen/scr_test_util.h"

#include <cairo.h>

#include <string>
#include <vector>

#include "kernel/graphics/export/bitmap_export.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

struct clip_capture {
    int calls = 0;
    gr_device *dev = nullptr;
    std::vector<uint8_t> png;
    std::string svg;
} got;

void capture_put(gr_device *dev, const uint8_t *png, size_t n, const char *svg, size_t m)
{
    ++got.calls;
    got.dev = dev;
    got.png.assign(png, png + n);
    got.svg.assign(svg, m);
}

struct png_reader {
    const std::vector<uint8_t> *bytes;
    size_t at;
};

cairo_status_t read_png(void *closure, unsigned char *data, unsigned int length)
{
    auto *r = static_cast<png_reader *>(closure);
    if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t *decode(const std::vector<uint8_t> &png)
{
    png_reader r{&png, 0};
    return cairo_image_surface_create_from_png_stream(read_png, &r);
}

class ScrClipboard : public ScrPage {
protected:
    void SetUp() override
    {
        ScrPage::SetUp();
        saved = gr_wmf_prefs;
        got = clip_capture{};
        gr_clipboard_put = capture_put;
    }
    void TearDown() override
    {
        gr_clipboard_put = nullptr;
        gr_wmf_prefs = saved;
        ScrPage::TearDown();
    }
    void draw_sample()
    {
        shade(0, 0, 255, 9);
        pen(0, 0, 0, 3);
        gr_rectangle(dev, 2000, 2000, 14000, 12000);
        pen(255, 0, 0, 6);
        gr_line(dev, 1000, 20000, 31000, 14000);
    }
    gr_wmf_settings saved;
};

TEST_F(ScrClipboard, SizeFollowsTheClipboardPreferences)
{
    struct row {
        uint8_t usegphsize;
        double xsize, ysize;
        int mag, xmag, ymag, resx, resy;
        int w, h;
    } rows[] = {
        {1, 1, 1, 100, 100, 100, 300, 300, 1800, 1200},   // the graph's 6 by 4 inches at 300 dpi
        {1, 1, 1, 50, 100, 100, 300, 300, 900, 600},      // overall magnification halves both
        {1, 1, 1, 100, 200, 100, 100, 100, 1200, 400},    // horizontal only
        {1, 1, 1, 100, 100, 100, 96, 72, 576, 288},       // own resolution each way
        {0, 3, 2, 100, 100, 100, 100, 100, 300, 200},     // the preferences' own size
    };
    for (const row &r : rows) {
        gr_wmf_prefs.usegphsize = r.usegphsize;
        gr_wmf_prefs.xsize = r.xsize;
        gr_wmf_prefs.ysize = r.ysize;
        gr_wmf_prefs.mag = r.mag;
        gr_wmf_prefs.xmag = r.xmag;
        gr_wmf_prefs.ymag = r.ymag;
        gr_wmf_prefs.resx = r.resx;
        gr_wmf_prefs.resy = r.resy;
        int w = 0, h = 0;
        gr_clipboard_size(6, 4, &w, &h);
        EXPECT_EQ(w, r.w) << r.mag << " " << r.xmag << " " << r.resx;
        EXPECT_EQ(h, r.h) << r.mag << " " << r.ymag << " " << r.resy;
    }
}

TEST_F(ScrClipboard, PngEqualsTheRenderAndSvgGoesWithIt)
{
    draw_sample();
    finish();
    gr_wmf_prefs.resx = gr_wmf_prefs.resy = 50;   // 300 by 200 pixels
    gr_wmf_prefs.scheme = gr_screen_prefs.scheme;
    graph_copy_clipboard(dev);
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.dev, dev);
    // The render of the same list at the same size, straight into an image.
    std::vector<uint8_t> direct;
    ASSERT_EQ(bitmap_render_png(dev, 300, 200, gr_wmf_prefs.scheme, &direct), 0);
    cairo_surface_t *a = decode(got.png), *b = decode(direct);
    ASSERT_EQ(cairo_surface_status(a), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(b), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(a), 300);
    ASSERT_EQ(cairo_image_surface_get_height(a), 200);
    int differ = 0, red = 0, blue = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const d2d_pixel p = d2d_read(a, x, y), q = d2d_read(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) ++differ;
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
            if (p.b > 200 && p.r < 60 && p.g < 60) ++blue;
        }
    EXPECT_EQ(differ, 0);
    // The drawing is there: the red line and the blue box.
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 1000);
    // A blue pixel inside the box's place (device units 2000-14000 of 32000
    // across, 2000-12000 of 21333 down, from the bottom).
    const d2d_pixel inside = d2d_read(a, 75, 150);
    EXPECT_GT(inside.b, 200);
    EXPECT_LT(inside.r, 60);
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    // The SVG of the same graph.
    EXPECT_NE(got.svg.find("<svg"), std::string::npos);
    EXPECT_NE(got.svg.find("</svg>"), std::string::npos);
    // The window's own picture is as it was.
    EXPECT_EQ(cairo_image_surface_get_width(image()), 576);
}

TEST_F(ScrClipboard, ColoursGoThroughTheCopyColourMode)
{
    // The blue box and its background as the copy colour mode turns them,
    // in the PNG and in the SVG; the print colour mode plays no part.
    struct row {
        int32_t copycolor, printcolor;
        int box;          // red, green and blue of the box's pixel (-1: blue as drawn)
        const char *fill; // the box's fill in the SVG
    } rows[] = {
        {0, 2, -1, "fill:#0000FF"},    // automatic, on a white scheme: as drawn
        {1, 2, -1, "fill:#0000FF"},    // as is
        {2, 1, 85, "fill:#555555"},    // grey scale 1: (0 + 0 + 255) / 3
        {3, 1, 29, "fill:#1D1D1D"},    // grey scale 2: 0.114 x 255
        {4, 1, 255, "fill:#FFFFFF"},   // grey scale 3: the largest component
    };
    draw_sample();
    finish();
    gr_wmf_prefs.resx = gr_wmf_prefs.resy = 50;   // 300 by 200 pixels
    gr_wmf_prefs.scheme = gr_screen_prefs.scheme;
    const int32_t saved_copy = perm_settings.copycolor, saved_print = perm_settings.printcolor;
    for (const row &r : rows) {
        perm_settings.copycolor = r.copycolor;
        perm_settings.printcolor = r.printcolor;
        got = clip_capture{};
        graph_copy_clipboard(dev);
        ASSERT_EQ(got.calls, 1) << r.copycolor;
        cairo_surface_t *a = decode(got.png);
        ASSERT_EQ(cairo_surface_status(a), CAIRO_STATUS_SUCCESS) << r.copycolor;
        const d2d_pixel inside = d2d_read(a, 75, 150), bg = d2d_read(a, 290, 195);
        cairo_surface_destroy(a);
        if (r.box < 0) {
            EXPECT_EQ(inside.r, 0) << r.copycolor;
            EXPECT_EQ(inside.b, 255) << r.copycolor;
        } else {
            EXPECT_EQ(inside.r, r.box) << r.copycolor;
            EXPECT_EQ(inside.g, r.box) << r.copycolor;
            EXPECT_EQ(inside.b, r.box) << r.copycolor;
        }
        EXPECT_EQ(bg.r, 255) << r.copycolor;
        EXPECT_EQ(bg.g, 255) << r.copycolor;
        EXPECT_EQ(bg.b, 255) << r.copycolor;
        EXPECT_NE(got.svg.find(r.fill), std::string::npos) << r.copycolor;
    }
    perm_settings.copycolor = saved_copy;
    perm_settings.printcolor = saved_print;
    // The window's own picture keeps its colours: the box's middle there
    // (device 8000 across, 7000 up, of 32000 by 21333) is still blue.
    const d2d_pixel own = d2d_read(image(), 144, 384 - 126);
    EXPECT_EQ(own.r, 0);
    EXPECT_EQ(own.b, 255);
}

TEST_F(ScrClipboard, NothingWithoutClipboardOrGraph)
{
    draw_sample();
    finish();
    gr_clipboard_put = nullptr;
    graph_copy_clipboard(dev);
    EXPECT_EQ(got.calls, 0);
    gr_clipboard_put = capture_put;
    graph_copy_clipboard(nullptr);
    EXPECT_EQ(got.calls, 0);
    // A picture too large to be had is not copied.
    gr_wmf_prefs.resx = gr_wmf_prefs.resy = 9999;
    gr_wmf_prefs.mag = 500;
    graph_copy_clipboard(dev);
    EXPECT_EQ(got.calls, 0);
}

}  // namespace
