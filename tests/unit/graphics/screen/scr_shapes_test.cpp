// The screen device's markers, fills, patterns, colour modes, pies and
// filled paths, and the serset restore around point clouds.
#include "tests/unit/graphics/screen/scr_test_util.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"

namespace {

int px(gr_device *d, double x) { return static_cast<int>(scr_px(d, x)); }
int py(gr_device *d, double y) { return static_cast<int>(scr_py(d, y)); }

class ScrMarkers : public ScrPage {
protected:
    scr_ink one(int code, int size, int angle = 0)
    {
        clear();
        symbol(code, size, angle);
        gr_point(dev, 16000, 10000);
        return ink(60);
    }
};

TEST_F(ScrMarkers, EveryCodeDrawsAroundItsPoint)
{
    // Each of the 24 codes at size 1,000 draws ink near the point, and the
    // current point moves there; none (255) and unused codes draw nothing.
    const int cx = px(dev, 16000), cy = py(dev, 10000);
    for (int code = 0; code < 24; ++code) {
        const scr_ink k = one(code, 1000);
        EXPECT_GT(k.n, 0) << code;
        EXPECT_LE(std::abs((k.l + k.r) / 2 - cx), 14) << code;
        EXPECT_LE(std::abs((k.t + k.b) / 2 - cy), 14) << code;
        EXPECT_LT(k.width(), 60) << code;
    }
    for (int code : {24, 100, 255}) {
        gr_moveto(dev, 0, 0);
        EXPECT_EQ(one(code, 1000).n, 0) << code;
        EXPECT_EQ(dev->pend.cur_x, 16000);
        EXPECT_EQ(dev->pend.cur_y, 10000);
    }
}

TEST_F(ScrMarkers, SizeRules)
{
    pen(0, 0, 0, 0);   // fills only: the ink is the shape
    // Below one pixel every code is a point.
    EXPECT_LE(one(2, 30).width(), 3);
    EXPECT_LE(one(9, 30).width(), 3);
    // oldplus of 3,000 has a half size of 2,000 units at magnification 100
    // and 3,000 at 150.
    pen(0, 0, 0, 1);
    const int w100 = one(6, 3000).width();
    s->symmag[5] = 150;
    const int w150 = one(6, 3000).width();
    EXPECT_NEAR(w100, 2 * scr_pixel_size(dev, 2000), 2);
    EXPECT_NEAR(w150, 2 * scr_pixel_size(dev, 3000), 2);
    pen(0, 0, 0, 0);
    // diamond 1,000 has a half diagonal of 1,414, smdiamond one of 1,000.
    EXPECT_NEAR(one(8, 1000).width(), 2 * scr_pixel_size(dev, 1414), 2);
    EXPECT_NEAR(one(12, 1000).width(), 2 * scr_pixel_size(dev, 1000), 2);
    // triangle 3,000: apex 4,000 above, base 2,000 below, half base 3,464.
    const scr_ink t = one(9, 3000);
    EXPECT_NEAR(t.t, scr_py(dev, 14000), 1.5);
    EXPECT_NEAR(t.b, scr_py(dev, 8000), 1.5);
    EXPECT_NEAR(t.width(), 2 * (scr_px(dev, 3464) - scr_px(dev, 0)), 2);
}

TEST_F(ScrMarkers, OutlineAlignmentsAndAngles)
{
    // A 4-pixel outline: inside the fill (0) or wholly outside it (2).
    pen(0, 0, 0, 4, 0);
    const int inside = one(2, 1000).width();
    pen(0, 0, 0, 4, 2);
    const int outside = one(2, 1000).width();
    EXPECT_NEAR(outside - inside, 8, 1);
    EXPECT_NEAR(inside, 2 * scr_pixel_size(dev, 1000) + 4, 2);
    // The arrow points up; turned 90 degrees it points right.
    pen(0, 0, 0, 1);
    const scr_ink up = one(19, 2000), right = one(19, 2000, 900);
    EXPECT_GT(up.height(), up.width());
    EXPECT_GT(right.width(), right.height());
    const int cx = px(dev, 16000);
    const scr_ink rhs = ink(60, cx + 3, 0, 576, 384), lhs = ink(60, 0, 0, cx - 3, 384);
    EXPECT_GT(rhs.n, lhs.n);
    // Circles ignore the angle.
    const scr_ink c0 = one(1, 2000), c1 = one(1, 2000, 450);
    EXPECT_EQ(c0.width(), c1.width());
}

TEST_F(ScrMarkers, WeightedMarkers)
{
    // Weight 4 doubles the size, 0 gives a point, -1 draws nothing, and so
    // does a weight whose marker would be larger than 32 bits hold.
    make_serset({{8000, 10000, 4}, {16000, 10000, 0}, {24000, 10000, -1}, {28000, 10000, 1e300}}, 3);
    symbol(1, 500);
    scr_serset_weighted(dev, serset_id, 0, 1, 2, 1.0);
    const int y = py(dev, 10000);
    const scr_ink a = ink(60, px(dev, 4000), 0, px(dev, 12000), 384);
    const scr_ink b = ink(60, px(dev, 12000), 0, px(dev, 20000), 384);
    const scr_ink c = ink(60, px(dev, 20000), 0, 576, 384);
    EXPECT_NEAR(a.width(), 2 * scr_pixel_size(dev, 1000) + 1, 2);
    EXPECT_GT(b.n, 0);
    EXPECT_LE(b.width(), 3);
    EXPECT_EQ(c.n, 0);
    EXPECT_NEAR((a.t + a.b) / 2, y, 1);
}

TEST_F(ScrPage, FillsPatternsAndLevels)
{
    pen(0, 0, 0, 0);
    // A solid blue box, then a red hatch: the hatch is red, not blue.
    shade(0, 0, 255, 9);
    gr_rectangle(dev, 1000, 1000, 6000, 6000);
    shade(255, 0, 0, 3);
    gr_rectangle(dev, 8000, 1000, 14000, 6000);
    const d2d_pixel solid = at(px(dev, 3000), py(dev, 3000));
    EXPECT_EQ(solid.b, 255);
    EXPECT_EQ(solid.r, 0);
    int red = 0, blue = 0;
    for (int y = py(dev, 5500); y < py(dev, 1500); ++y)
        for (int x = px(dev, 8500); x < px(dev, 13500); ++x) {
            const d2d_pixel p = at(x, y);
            if (p.r > 200 && p.g < 150) ++red;
            if (p.b > 200 && p.r < 100) ++blue;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(blue, 0);
    // An unset level is full intensity; 50 halves the colour.
    dev->st.shade.shadelevel = -1;
    gr_set_rgb(dev, 6, 200, 100, 0);
    gr_shade_commit(dev);
    EXPECT_EQ(s->fill_rgb[0], 200);
    shade(200, 100, 0, 9, 50);
    EXPECT_EQ(s->fill_rgb[0], 100);
    EXPECT_EQ(s->fill_rgb[1], 50);
    // A level beyond 100 (none a command sets) is full intensity.
    shade(200, 100, 0, 9, 1e174);
    EXPECT_EQ(s->fill_rgb[0], 200);
    EXPECT_EQ(s->fill_rgb[1], 100);
    // 99 leaves the inside alone, 100 fills with the page background.
    clear();
    shade(0, 0, 0, 9);
    gr_rectangle(dev, 1000, 8000, 30000, 20000);
    shade(0, 0, 0, 99);
    gr_rectangle(dev, 2000, 9000, 6000, 12000);
    EXPECT_GT(dark(px(dev, 4000), py(dev, 10000)), 200);
    shade(0, 0, 0, 100);
    gr_rectangle(dev, 8000, 9000, 12000, 12000);
    EXPECT_EQ(dark(px(dev, 10000), py(dev, 10000)), 0);
    // On a printer a pattern is a solid tint: pattern 4 at 50%.
    s->printing = 1;
    shade(0, 0, 0, 4);
    EXPECT_EQ(s->fill_rgb[0], 128);
    EXPECT_EQ(s->solid_rgb[0], 128);
    EXPECT_EQ(s->pattern_brush, nullptr);
    s->printing = 0;
}

TEST_F(ScrPage, ColourModesAndHighlightPens)
{
    struct Case {
        int mode, natural, r, g, b, grey;
    } cases[] = {
        {0, 1, 255, 0, 0, -1}, {0, 2, 255, 0, 0, 170}, {1, 2, 255, 0, 0, -1}, {2, 1, 255, 0, 0, 85},
        {3, 1, 255, 0, 0, 76}, {4, 1, 10, 200, 30, 200}, {4, 2, 10, 200, 30, 55}, {3, 1, 255, 255, 255, 255},
        {7, 1, 30, 60, 90, 60},
    };
    for (const Case &c : cases) {
        dev->st.naturally_white = static_cast<uint8_t>(c.natural);
        int32_t r = c.r, g = c.g, b = c.b;
        gr_color_for_mode(dev, &r, &g, &b, c.mode);
        if (c.grey < 0) {
            EXPECT_EQ(r, c.r) << c.mode;
            EXPECT_EQ(g, c.g) << c.mode;
        } else {
            EXPECT_EQ(r, c.grey) << c.mode << " " << c.natural;
            EXPECT_EQ(g, c.grey);
            EXPECT_EQ(b, c.grey);
        }
    }
    dev->st.naturally_white = 1;
    for (int mode : {2, 3, 4}) {
        s->highlight_mode = mode;
        pen(0, 0, 0, 7);
        EXPECT_DOUBLE_EQ(s->pen_width, 1) << mode;
    }
    s->highlight_mode = 2;
    pen(0, 0, 0, 7);
    EXPECT_EQ(s->line.r, 79);
    EXPECT_EQ(s->line.b, 255);
    s->highlight_mode = 0;
    pen(0, 0, 0, 6);
    EXPECT_NEAR(s->pen_width, 6, 1e-9);
}

TEST_F(ScrPage, PiesAndFilledPaths)
{
    const int cx = px(dev, 16000), cy = py(dev, 10000);
    pen(255, 0, 0, 0);
    shade(0, 0, 255, 9);
    // 0 to 360 is the full circle; equal angles draw nothing.
    gr_pieslice(dev, 16000, 10000, 3000, 0, 360);
    EXPECT_GT(at(cx - 40, cy).b, 200);
    EXPECT_GT(at(cx + 40, cy).b, 200);
    EXPECT_EQ(dark(cx - 40, cy), dark(cx + 40, cy));
    clear();
    gr_pieslice(dev, 16000, 10000, 3000, 30, 30);
    EXPECT_EQ(ink(10).n, 0);
    // A quarter counter-clockwise from 0: the top right; width 0 filled
    // only, no red outline.
    gr_pieslice(dev, 16000, 10000, 3000, 0, 90);
    EXPECT_GT(at(cx + 20, cy - 20).b, 200);
    EXPECT_EQ(dark(cx - 20, cy - 20), 0);
    int redpix = 0;
    d2d_enddraw(s->target);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 576; ++x) {
            const d2d_pixel p = d2d_read(image(), x, y);
            if (p.r > 200 && p.b < 100 && p.g < 100) ++redpix;
        }
    d2d_begindraw(s->target);
    EXPECT_EQ(redpix, 0);
    // A polygon path closed and filled, outlined when the pen has a width.
    clear();
    pen(255, 0, 0, 3);
    gr_moveto(dev, 2000, 2000);
    gr_poly_begin(dev);
    gr_lineto(dev, 12000, 2000);
    gr_lineto(dev, 7000, 12000);
    gr_poly_end(dev);
    EXPECT_GT(at(px(dev, 7000), py(dev, 5000)).b, 200);
    const d2d_pixel edge = at(px(dev, 7000), py(dev, 2000));
    EXPECT_GT(edge.r, 200);
    EXPECT_LT(edge.b, 128);
}

TEST_F(ScrPage, PointCloudsRestoreTheSersetAndSpreadlessAxes)
{
    // The first variable is spread over b1..b3 on the vertical axis; the
    // second has no spread: its points sit at b2.
    make_serset({{0, 5}, {10, 5}}, 2);
    const int other = serset_id;
    make_serset({{0, 5}, {10, 5}}, 2);
    ASSERT_EQ(serset_use(other), 0);   // another serset is current before
    symbol(2, 300);
    const int32_t box[4] = {4000, 9000, 14000, 20000};
    gr_pointcloud(dev, serset_id, 0, 1, box);
    EXPECT_EQ(serset_sys.current, other);
    const scr_ink k = ink(60);
    ASSERT_GT(k.n, 0);
    EXPECT_NEAR((k.l + k.r) / 2.0, scr_px(dev, 9000), 2);
    EXPECT_NEAR(k.t, scr_py(dev, 14000) - scr_pixel_size(dev, 300), 3);
    EXPECT_NEAR(k.b, scr_py(dev, 4000) + scr_pixel_size(dev, 300), 3);
}

TEST_F(ScrPage, PointCloudsOverTheWholeRangeMapInDoubles)
{
    // A box some 4e9 units across on both axes, about the page's middle
    // (its width is beyond int): the variables' extremes map to the box's
    // edges, far off the page, and nothing is drawn; the middle of both
    // maps to the middle of the box.
    make_serset({{0, 0}, {10, 10}}, 2);
    symbol(2, 300);
    const int32_t box[4] = {-1999990000, -1999984000, 2000010000, 2000016000};
    gr_pointcloud(dev, serset_id, 0, 1, box);
    EXPECT_EQ(ink(60).n, 0);
    make_serset({{0, 0}, {5, 5}, {10, 10}}, 2);
    gr_pointcloud(dev, serset_id, 0, 1, box);
    const scr_ink k = ink(60);
    ASSERT_GT(k.n, 0);
    EXPECT_NEAR((k.l + k.r) / 2.0, scr_px(dev, 16000), 2);
    EXPECT_NEAR((k.t + k.b) / 2.0, scr_py(dev, 10000), 2);
}

}  // namespace
