// Benchmark of the screen device: the serset scatter of gdi scatter with
// 1,000,000 points drawn as circles of size 100 into a 6 by 4 inch graph's
// image and written as PNG, against a hand Cairo loop filling and stroking
// the same circles on a surface of that size and writing it; and the
// replay of that graph's list against the live drawing. One thread.
#include <cairo.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

constexpr int N = 1000000;
constexpr int SIZE = 100;

// The serset of the points: x and y in [0, 1).
int make_points()
{
    serset_drop_all();
    serset_header_clear();
    serset_add_var("x", "%9.0g", ST_DOUBLE);
    serset_add_var("y", "%9.0g", ST_DOUBLE);
    if (serset_new()) return -1;
    bench_uniform u;
    for (int i = 0; i < N; ++i) {
        char *rec = serset_append();
        serset_put_value(rec, 0, u() + 0.5);
        serset_put_value(rec, 1, u() + 0.5);
    }
    serset_fix_empty_max();
    const int id = serset_sys.current;
    serset_select(-1);
    return id;
}

void style(gr_device *dev)
{
    gr_set_double_attr(dev, GR_ATTR_XBETA, 32000);   // xbeta: [0, 1) across the page
    gr_set_double_attr(dev, GR_ATTR_YBETA, 21333);   // ybeta
    gr_set_rgb(dev, GR_ATTR_LINERGB, 0, 0, 128);
    gr_set_double_attr(dev, GR_ATTR_LINEWIDTH, 32000.0 / 575);   // one pixel
    gr_line_commit(dev);
    gr_set_rgb(dev, GR_ATTR_SHADERGB, 255, 200, 0);
    gr_set_u8_attr(dev, GR_ATTR_SHADEPATTERN, 9);
    gr_set_double_attr(dev, GR_ATTR_SHADELEVEL, 100);
    gr_shade_commit(dev);
    gr_set_u8_attr(dev, GR_ATTR_SYMBOL, 1);   // circle
    gr_set_i16_attr(dev, GR_ATTR_SYMBOLSIZE, SIZE);
}

// The live drawing: the graph opened, the scatter drawn and ended, the
// image written.
gr_device *live(int serset, const std::string &png)
{
    gr_device *dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 2, "bench");
    style(dev);
    gr_serset_points(dev, serset, 0, 1);
    serset_select(-1);
    gr_close_current();
    cairo_surface_write_to_png(static_cast<cairo_surface_t *>(scr_backbuffer(dev)), png.c_str());
    return dev;
}

void hand(int serset, const std::string &png)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 576, 384);
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    serset_use(serset);
    const float r = ((575.0f * 2 * SIZE / 32000.0f) + 1) * 0.5f;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(0, i) * 32000, y = serset_value(1, i) * 21333;
        const float px = ((575.0f * 2 * static_cast<float>(static_cast<int>(x)) / 32000.0f) + 1) * 0.5f;
        const float py = 384 - ((383.0f * 2 * static_cast<float>(static_cast<int>(y)) / 21333.0f) + 1) * 0.5f;
        cairo_new_path(cr);
        cairo_arc(cr, px, py, r, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 200 / 255.0, 0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 128 / 255.0);
        cairo_stroke(cr);
    }
    serset_select(-1);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, png.c_str());
    cairo_surface_destroy(s);
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    set_shared.graphics = 1;
    const int serset = make_points();
    if (serset < 0) return 1;
    const std::string png_live = tempfiles.dir + "/bench_live.png", png_hand = tempfiles.dir + "/bench_hand.png",
                      png_replay = tempfiles.dir + "/bench_replay.png";
    gr_device *dev = nullptr;
    const double t_live = best_time(3, [&] {
        gr_device_free_all();
        dev = live(serset, png_live);
    });
    const double t_hand = best_time(3, [&] { hand(serset, png_hand); });
    print_ratio("gdi scatter of 1M circles into the image, PNG written", t_live, t_hand,
                "hand Cairo loop, PNG written");
    const double t_replay = best_time(3, [&] {
        gr_replay_list(dev);
        cairo_surface_write_to_png(static_cast<cairo_surface_t *>(scr_backbuffer(dev)), png_replay.c_str());
    });
    print_ratio("replay of that graph's list, PNG written", t_replay, t_live, "the live drawing");
    gr_device_free_all();
    serset_drop_all();
    for (const std::string &p : {png_live, png_hand, png_replay}) ::unlink(p.c_str());
    temp_dir_remove();
    return 0;
}
