// The screen device's pages, mapping, lines, dashes, curves and serset
// lines, drawn into the kept image.
#include "tests/unit/graphics/screen/scr_test_util.h"

#include <chrono>
#include <cmath>
#include <cstdint>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_map.h"

namespace {

int px(gr_device *d, double x) { return static_cast<int>(scr_px(d, x)); }
int py(gr_device *d, double y) { return static_cast<int>(scr_py(d, y)); }

TEST_F(ScrPage, PageCornersAndMapping)
{
    EXPECT_EQ(dev->scr_draw_rect[2], 576);
    EXPECT_EQ(dev->scr_draw_rect[3], 384);
    EXPECT_FLOAT_EQ(scr_px(dev, 0), 0.5f);
    EXPECT_FLOAT_EQ(scr_py(dev, 0), 383.5f);
    EXPECT_FLOAT_EQ(scr_px(dev, 32000), 575.5f);
    EXPECT_FLOAT_EQ(scr_py(dev, 21333), 0.5f);
    symbol(0, 0);
    gr_point(dev, 0, 0);
    gr_point(dev, 32000, 21333);
    cairo_surface_t *img = finish();
    ASSERT_NE(img, nullptr);
    EXPECT_GT(255 - d2d_read(img, 0, 383).r, 128);
    EXPECT_GT(255 - d2d_read(img, 575, 0).r, 128);
    EXPECT_EQ(d2d_read(img, 2, 380).r, 255);
    // ln of 0 maps to -749.5 on the axis.
    dev->st.xtransform = 2;
    dev->st.xbeta = 2;
    dev->st.xalpha = 10;
    EXPECT_DOUBLE_EQ(gr_map_x(dev, 0), -749.5 * 2 + 10);
}

TEST_F(ScrPage, WidthsZeroAndThin)
{
    struct Case {
        double width;
        int lo, hi;   // darkness of the line's pixel
    } cases[] = {{0, 0, 0}, {0.1, 10, 80}, {1, 100, 255}};
    for (const Case &c : cases) {
        clear();
        pen(0, 0, 0, c.width);
        gr_line(dev, 1000, 10000, 30000, 10000);
        const int y = static_cast<int>(scr_py(dev, 10000));
        int worst = 255, best = 0;
        for (int x = px(dev, 2000); x < px(dev, 29000); ++x) {
            const int d = std::max(dark(x, y), std::max(dark(x, y - 1), dark(x, y + 1)));
            worst = std::min(worst, d);
            best = std::max(best, d);
        }
        EXPECT_GE(worst, c.lo) << c.width;
        EXPECT_LE(best, c.hi) << c.width;
    }
}

TEST_F(ScrPage, DashedLineHasGaps)
{
    // Dashes of 1,000 and gaps of 1,000 device units on the longer side.
    const int32_t e[4] = {0, 2031, 4062, 0};
    gr_set_linedash(dev, 3, e);
    gr_line_commit(dev);
    pen(0, 0, 0, 2);
    gr_line(dev, 0, 10000, 32000, 10000);
    const int y = py(dev, 10000);
    int ink = 0, gaps = 0, runs = 0;
    bool was = false;
    for (int x = 5; x < 570; ++x) {
        const bool on = dark(x, y) > 128;
        if (on) ++ink;
        else ++gaps;
        if (on && !was) ++runs;
        was = on;
    }
    EXPECT_GT(ink, 200);
    EXPECT_GT(gaps, 200);
    EXPECT_GE(runs, 14);   // 1,000 units are 18 pixels: about 16 dashes
    EXPECT_LE(runs, 18);
    // Without a pattern in force the same line is solid.
    const int32_t none[1] = {0};
    gr_set_linedash(dev, 0, none);
    gr_line_commit(dev);
    clear();
    gr_line(dev, 0, 10000, 32000, 10000);
    for (int x = 5; x < 570; ++x) ASSERT_GT(dark(x, y), 128) << x;
}

TEST_F(ScrPage, CurrentPointAfterCurvesAndRelativeCommands)
{
    gr_moveto(dev, 1000, 1000);
    const int32_t c[6] = {2000, 5000, 4000, 5000, 6000, 1000};
    gr_curveto(dev, 67, c);
    EXPECT_EQ(dev->pend.cur_x, 6000);
    EXPECT_EQ(dev->pend.cur_y, 1000);
    gr_rlineto(dev, 3000, 2000);
    EXPECT_EQ(dev->pend.cur_x, 9000);
    EXPECT_EQ(dev->pend.cur_y, 3000);
    // The line runs from the curve's end.
    EXPECT_GT(dark(px(dev, 7500), py(dev, 2000)), 100);
    // The curve's top is drawn, its chord is not.
    EXPECT_GT(dark(px(dev, 3500), py(dev, 4000)) + dark(px(dev, 3500), py(dev, 4000) + 1), 100);
    EXPECT_EQ(dark(px(dev, 3500), py(dev, 1000) - 3), 0);
    const int32_t b[8] = {10000, 1000, 11000, 5000, 13000, 5000, 14000, 1000};
    gr_bezier(dev, b);
    EXPECT_EQ(dev->pend.cur_x, 14000);
    gr_rmoveto(dev, 100, 100);
    EXPECT_EQ(dev->pend.cur_x, 14100);
    EXPECT_EQ(dev->pend.cur_y, 1100);
}

TEST_F(ScrPage, SersetLinesByConnectType)
{
    const double M = MATH_MISSING;
    struct Case {
        int type, missing;
        std::vector<std::vector<double>> rows;
        std::vector<std::array<double, 2>> on, off;   // device points with and without ink
    } cases[] = {
        // stairstep: across first, then up
        {2, 0, {{2000, 2000}, {8000, 8000}}, {{5000, 2000}, {8000, 5000}}, {{5000, 5000}, {2000, 5000}}},
        // stairstep_up: up first, then across
        {3, 0, {{2000, 2000}, {8000, 8000}}, {{2000, 5000}, {5000, 8000}}, {{5000, 5000}, {8000, 5000}}},
        // ascending: x falls back, the line restarts at the point
        {4, 0, {{2000, 2000}, {8000, 2000}, {5000, 6000}, {9000, 6000}}, {{5000, 2000}, {7000, 6000}},
         {{6500, 4000}}},
        // an equal x continues the line
        {4, 0, {{2000, 2000}, {2000, 6000}}, {{2000, 4000}}, {}},
        // a missing observation breaks the line, unless it is connected across
        {1, 0, {{2000, 2000}, {5000, M}, {8000, 2000}}, {}, {{5000, 2000}}},
        {1, 1, {{2000, 2000}, {5000, M}, {8000, 2000}}, {{5000, 2000}}, {}},
        // a point mapped beyond 32 bits is held at their end: the line
        // goes up toward it; a NaN is a missing observation
        {1, 0, {{2000, 2000}, {2000, 1e300}}, {{2000, 5000}}, {{2000, 1000}}},
        {1, 0, {{2000, 2000}, {5000, std::nan("")}, {8000, 2000}}, {}, {{5000, 2000}}},
    };
    for (const Case &c : cases) {
        make_serset(c.rows, 2);
        clear();
        dev->st.scatterline_connect_type = static_cast<uint8_t>(c.type);
        dev->st.scatterline_connect_missing = static_cast<uint8_t>(c.missing);
        scr_serset_line(dev, serset_id, 0, 1);
        EXPECT_LT(serset_sys.current, 0) << c.type;   // none was current before
        for (const auto &p : c.on) EXPECT_GT(dark(px(dev, p[0]), py(dev, p[1])), 100) << c.type << " " << p[0];
        for (const auto &p : c.off) EXPECT_EQ(dark(px(dev, p[0]), py(dev, p[1])), 0) << c.type << " " << p[0];
    }
    // One observation: a move, nothing drawn.
    make_serset({{5000, 5000}}, 2);
    clear();
    scr_serset_line(dev, serset_id, 0, 1);
    EXPECT_EQ(ink().n, 0);
    EXPECT_EQ(dev->pend.cur_x, 5000);
}

// Observations in the order of x with noisy y, n of them: a line through
// them crosses itself all along.
std::vector<std::vector<double>> noisy_rows(int64_t n, double width)
{
    std::vector<std::vector<double>> rows;
    rows.reserve(static_cast<size_t>(n));
    uint64_t r = 12345;
    for (int64_t i = 0; i < n; ++i) {
        r = r * 6364136223846793005ULL + 1442695040888963407ULL;
        rows.push_back({1000 + width * static_cast<double>(i) / static_cast<double>(n),
                        2000 + static_cast<double>(r >> 40) / static_cast<double>(1ULL << 24) * 17000});
    }
    return rows;
}

TEST_F(ScrPage, ALongSelfCrossingLineIsDrawnInTime)
{
    // A million noisy observations: stroked as one path the line took
    // minutes (the library's stroke grows with the square of the crossings).
    make_serset(noisy_rows(1000000, 30000), 2);
    clear();
    const auto t0 = std::chrono::steady_clock::now();
    scr_serset_line(dev, serset_id, 0, 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 60.0);
    EXPECT_GT(dark(px(dev, 16000), py(dev, 10000)), 100);
    EXPECT_EQ(dark(px(dev, 16000), py(dev, 20500)), 0);
}

TEST_F(ScrPage, AnOpaqueLineInPiecesCoversWhatTheWholeLineCovers)
{
    // Opaque, the line is stroked in pieces; at 99% opacity as one path.
    // The two pictures differ only in the shading of edge pixels.
    make_serset(noisy_rows(3000, 8000), 2);
    std::vector<int> whole, pieces;
    for (int opacity : {99, 100}) {
        clear();
        gr_set_u8_attr(dev, 45, opacity);
        gr_line_commit(dev);
        scr_serset_line(dev, serset_id, 0, 1);
        std::vector<int> &d = opacity == 100 ? pieces : whole;
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 200; ++x) d.push_back(dark(x, y));
    }
    int inked = 0, apart = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] > 60) ++inked;
        if (std::abs(whole[i] - pieces[i]) > 60) ++apart;
    }
    EXPECT_GT(inked, 5000);
    EXPECT_LT(apart, inked / 50) << apart << " of " << inked;
}

TEST_F(ScrPage, LineEndsFollowTheSetting)
{
    // A thick vertical line: round ends reach beyond the end point.
    for (int flat = 1; flat >= 0; --flat) {
        perm_settings.linestyleend = static_cast<uint8_t>(flat);
        clear();
        pen(0, 0, 0, 10);
        gr_line(dev, 10000, 5000, 10000, 15000);
        const int below = dark(px(dev, 10000), py(dev, 5000) + 3);
        if (flat) EXPECT_EQ(below, 0);
        else EXPECT_GT(below, 128);
    }
}

TEST_F(ScrPage, SemBuilderObjectsRecordWhatTheyDrew)
{
    gr_close_current();
    gr_device *sem = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, "diagram");
    ASSERT_NE(sem, nullptr);
    scr_device *ss = sem->scr;
    gr_set_double_attr(sem, 23, 0);   // a line of width 0
    gr_line_commit(sem);
    gr_object_begin(sem, 4, 5, 6);
    gr_line(sem, 1000, 1000, 8000, 6000);
    gr_line(sem, 9000, 9000, 12000, 12000);
    gr_object_end(sem);
    gr_object_end(sem);   // without an open object: nothing
    ASSERT_EQ(ss->objects.size(), 1u);
    const sem_draw_object &o = *ss->objects[0];
    EXPECT_EQ(o.ids[0], 4);
    EXPECT_EQ(o.ids[2], 6);
    EXPECT_EQ(o.number, 0);
    // The first segment is the first line; the bounds hold both.
    EXPECT_EQ(o.first_set, 1);
    EXPECT_EQ(o.first[0], static_cast<int32_t>(scr_px(sem, 1000)));
    EXPECT_EQ(o.first[3], static_cast<int32_t>(scr_py(sem, 6000)));
    EXPECT_FLOAT_EQ(o.bounds[0], scr_px(sem, 1000));
    EXPECT_FLOAT_EQ(o.bounds[2], scr_px(sem, 12000));
    EXPECT_FLOAT_EQ(o.bounds[1], scr_py(sem, 12000));
    // A width of 0 still grows the hit box by one pixel.
    EXPECT_FLOAT_EQ(o.hit[0], o.bounds[0] - 1);
    EXPECT_FLOAT_EQ(o.hit[3], o.bounds[3] + 1);
    gr_close_current();
}

TEST_F(ScrPage, GraphicsOffDrawsNothingAndEndsTheGraph)
{
    gr_close_current();
    set_shared.graphics = 0;
    gr_device *off = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 2, "");
    ASSERT_NE(off, nullptr);
    gr_line(off, 0, 0, 32000, 21333);
    EXPECT_EQ(scr_backbuffer(off), nullptr);
    off->pend.op = 15;
    EXPECT_TRUE(scr_device_entry(nullptr, off, 15));
    EXPECT_EQ(off->page_done, 1);
    gr_close_current();
    set_shared.graphics = 1;
}

}  // namespace
