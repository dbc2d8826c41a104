// The drawing library: handles and results, brushes and hatch tiles,
// shapes, pies and aligned strokes, paths and their bounds, text formats,
// metrics and anchored text.
#include "tests/unit/graphics/draw/d2d_test_util.h"

#include <cmath>
#include <string>

namespace {

// The sign of height chooses its meaning: -20 asks for a font size of 20, while 20 asks for a cell
// whose ascent and descent add up to 20.
d2d_logfont d2d_font(const char *face, int32_t height, int32_t weight = 400)
{
    d2d_logfont lf{};
    lf.height = height;
    lf.weight = weight;
    // Each char is widened to one 16-bit unit, which suits plain ASCII names only. Copying stops
    // one unit short of the array, so the zero fill above always leaves a terminator.
    for (int i = 0; face[i] && i < D2D_FACE_UNITS - 1; ++i) lf.face[i] = static_cast<char16_t>(face[i]);
    return lf;
}

TEST(D2dInterface, NullHandlesAndOutPointers)
{
    EXPECT_EQ(fnkrd2dlib(), 42);
    EXPECT_EQ(nkrd2dlib, 0);
    EXPECT_EQ(d2d_safe_release(nullptr), 0);
    // A made-up non-null value, so that the check for null proves the call wrote to the pointer
    // although it failed. It must not be dereferenced or released.
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(d2d_create_rendertarget(nullptr, &out), D2D_E_POINTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(d2d_create_rendertarget(nullptr, nullptr), D2D_E_POINTER);
    EXPECT_EQ(d2d_get_antialias_mode(nullptr, nullptr), D2D_E_POINTER);
    EXPECT_EQ(d2d_enddraw(nullptr), D2D_E_POINTER);
    out = reinterpret_cast<void *>(1);
    EXPECT_EQ(d2d_create_brush(nullptr, 1, 2, 3, 1, &out), D2D_E_POINTER);
    EXPECT_EQ(out, nullptr);
    d2d_set_brush_rgba(nullptr, 1, 2, 3, 1);   // nothing
    float w = 5, h = 5;
    EXPECT_EQ(d2d_text_extent(nullptr, nullptr, u"x", 1, 10, 10, &w, &h), D2D_E_POINTER);
    // The sizes start at 5 for the same reason: a failed measurement has to set them to zero and
    // not leave old values behind.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(d2d_path_end(nullptr, 1), D2D_E_POINTER);
    const d2d_rect_i b = d2d_path_get_bounds(nullptr);
    // The OR of the four sides is zero only when every side is zero.
    EXPECT_EQ(b.left | b.top | b.right | b.bottom, 0);
    void *wf = nullptr;
    ASSERT_EQ(d2d_create_writefactory(&wf), 0);
    d2d_logfont lf = d2d_font("DejaVu Sans", -20);
    EXPECT_EQ(d2d_textformat_fromlogfont(nullptr, &lf, 0, &out), D2D_E_POINTER);
    d2d_safe_release(wf);
}

TEST_F(D2dCanvas, TargetModesTransformsAndOwnership)
{
    int32_t mode = 7;
    // A null out pointer is accepted when the target is good; the same call with a null target is
    // an error.
    EXPECT_EQ(d2d_get_antialias_mode(target, nullptr), 0);
    d2d_set_antialias_mode(target, 1);
    EXPECT_EQ(d2d_get_antialias_mode(target, &mode), 0);
    EXPECT_EQ(mode, 1);
    double m[6];
    // Without rotation, the shift to the point and the shift back cancel out, so the offsets are 0
    // and not 40 and 30.
    d2d_set_transform_translate_rotate(target, 40, 30, 0);
    d2d_get_transform(target, m);
    EXPECT_DOUBLE_EQ(m[0], 1);
    EXPECT_DOUBLE_EQ(m[1], 0);
    EXPECT_DOUBLE_EQ(m[4], 0);
    EXPECT_DOUBLE_EQ(m[5], 0);
    // 90 degrees about (40, 30): (50, 30) goes to (40, 40), clockwise on
    // the screen.
    d2d_set_transform_translate_rotate(target, 40, 30, 90);
    d2d_get_transform(target, m);
    // A point maps as x' = m0 x + m2 y + m4 and y' = m1 x + m3 y + m5. The sample lies 10 to the
    // right of the centre and ends 10 below it.
    EXPECT_NEAR(m[0] * 50 + m[2] * 30 + m[4], 40, 1e-4);
    EXPECT_NEAR(m[1] * 50 + m[3] * 30 + m[5], 40, 1e-4);
    d2d_set_transform_identity(target);
    // A sink keeps its path alive; each release drops one reference.
    void *path = nullptr, *sink = nullptr;
    ASSERT_EQ(d2d_create_path(factory, &path), 0);
    ASSERT_EQ(d2d_path_begin(path, 0, 0, &sink), 0);
    // The result is the number of references left: 1, because the sink still holds the path.
    // Releasing the sink then brings its own count to 0.
    EXPECT_EQ(d2d_safe_release(path), 1);
    EXPECT_EQ(d2d_safe_release(sink), 0);
}

TEST_F(D2dCanvas, BrushColoursAreNotClamped)
{
    void *b = nullptr;
    ASSERT_EQ(d2d_create_brush(target, 255, 0, 0, 0.5f, &b), 0);
    d2d_rectangle(target, 0, 0, 10, 10, 1, 0, 0, b, nullptr);
    const d2d_pixel p = at(5, 5);
    // Half of 255 is 127.5, so either 127 or 128 is a correct result.
    EXPECT_NEAR(p.a, 128, 1);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    // The same brush is recoloured in place. The second rectangle lies apart from the first, so
    // the half-transparent red cannot mix into the pixel being read.
    d2d_set_brush_rgba(b, 0, 0, 255, 1.0f);
    d2d_rectangle(target, 20, 0, 30, 10, 1, 0, 0, b, nullptr);
    EXPECT_EQ(at(25, 5).b, 255);
    d2d_safe_release(b);
}

TEST_F(D2dCanvas, PatternTilesRepeatEveryTwelvePixels)
{
    void *out = reinterpret_cast<void *>(1);
    // Types run from 0 to 8. Outside that range the call returns 1 and leaves the out pointer
    // alone, unlike the null-handle errors, which clear it.
    EXPECT_EQ(d2d_create_pattern_brush(target, 9, 0, 0, 0, 1, 0, 0, 0, &out), 1);
    EXPECT_EQ(d2d_create_pattern_brush(target, -1, 0, 0, 0, 1, 0, 0, 0, &out), 1);
    EXPECT_EQ(out, reinterpret_cast<void *>(1));
    // Opaque dots per tile of the dotted patterns, and whether a pixel on
    // the rising diagonal (2, 9) or on a half-spaced falling line (0, 6)
    // carries ink.
    struct Case {
        // A dots value of -1 marks the line patterns, whose opaque pixels are not counted.
        int type, dots;
        bool rising, falling_half;
    } cases[] = {{0, 2, false, false}, {1, 4, false, false}, {2, 8, false, false}, {3, -1, false, false},
                 {4, -1, true, false}, {5, -1, true, false},  {6, -1, false, true}, {7, -1, true, false},
                 {8, -1, true, true}};
    for (const Case &c : cases) {
        make(36, 36);
        void *pb = nullptr;
        ASSERT_EQ(d2d_create_pattern_brush(target, c.type, 0, 0, 255, 1, 255, 255, 255, &pb), 0);
        d2d_rectangle(target, 0, 0, 36, 36, 1, 0, 0, pb, nullptr);
        d2d_safe_release(pb);
        // Drawing is ended before the surface is read, and begun again at the bottom of the loop.
        d2d_enddraw(target);
        int opaque = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const d2d_pixel p = d2d_read(surface, x, y);
                // x stays below 24, so x + 12 reaches at most 35, the last column of the 36-pixel
                // surface. Rows work the same way.
                ASSERT_NEAR(p.a, d2d_read(surface, x + 12, y).a, 1) << c.type << " " << x << " " << y;
                ASSERT_NEAR(p.a, d2d_read(surface, x, y + 12).a, 1) << c.type << " " << x << " " << y;
                if (p.a == 255) ++opaque;
                if (p.a > 0) ASSERT_EQ(p.b, 255);
            }
        // The 24 by 24 area holds four tiles, so type 2 with 8 dots must give 32 opaque pixels.
        if (c.dots > 0) EXPECT_EQ(opaque, 4 * c.dots) << c.type;
        if (c.type >= 3) {
            // The smoothed lines cover some pixels only in part, so ink is judged by a threshold
            // and not by full opacity.
            EXPECT_EQ(d2d_read(surface, 2, 9).a > 60, c.rising) << c.type;
            EXPECT_EQ(d2d_read(surface, 0, 6).a > 60, c.falling_half) << c.type;
            // The diagonals join across the tile edges: every pixel of the
            // falling (or rising) diagonal of three tiles carries ink.
            for (int k = 0; k < 36; ++k) {
                // Types 4 and 7 have rising lines only and are read along x + y = 35. That is the
                // line through (2, 9), where the sum is 11, moved on by two tiles of 12. The
                // others have a falling line through the origin.
                const int a = c.type == 4 || c.type == 7 ? d2d_read(surface, k, 35 - k).a : d2d_read(surface, k, k).a;
                EXPECT_GT(a, 100) << c.type << " " << k;
            }
        }
        d2d_begindraw(target);
    }
}

TEST_F(D2dCanvas, ShapesFillsAndZeroWidths)
{
    // Width 0 means no stroke at all, not a hairline.
    d2d_line(target, 0, 5, 100, 5, 0, black, nullptr);
    EXPECT_EQ(alpha(50, 5), 0);
    d2d_rectangle(target, 0, 10, 20, 20, 0, 0, 0, black, nullptr);
    EXPECT_EQ(alpha(0, 15), 0);
    // A box given right to left still gives an ellipse of positive radii.
    d2d_ellipse(target, 60, 10, 40, 30, 1, 0, 0, black, nullptr);
    EXPECT_EQ(alpha(50, 20), 255);
    // The box gives centre (50, 20) and radius 10. The pixel at (41, 11) is inside the box but
    // about 12 away from the centre, so it tells an ellipse from a filled rectangle.
    EXPECT_EQ(alpha(41, 11), 0);
    const d2d_point tri[3] = {{70, 10}, {90, 10}, {80, 30}};
    // Neither a count of 0 or -1 nor an outline of width 0 may leave ink. The last polygon uses
    // the same points with a count of 3 and the fill on, which shows that (80, 15) really lies
    // inside the triangle.
    d2d_polygon(target, factory, tri, 0, 1, 0, 1, black, nullptr);
    d2d_polygon(target, factory, tri, -1, 1, 0, 1, black, nullptr);
    d2d_polygon(target, factory, tri, 3, 0, 0, 0, black, nullptr);
    EXPECT_EQ(alpha(80, 15), 0);
    d2d_polygon(target, factory, tri, 3, 1, 0, 0, black, nullptr);
    EXPECT_EQ(alpha(80, 15), 255);
}

TEST_F(D2dCanvas, PieSlicesRunCounterClockwise)
{
    d2d_pie(target, factory, 50, 50, 10, 0, 90, 1, 0, 0, 1, black, nullptr);
    EXPECT_EQ(alpha(54, 45), 255);   // the quarter from (60, 50) up to (50, 40)
    EXPECT_EQ(alpha(45, 45), 0);
    EXPECT_EQ(alpha(54, 54), 0);
    // A fresh canvas, so that the ink of the quarter slice cannot satisfy the checks on the larger
    // one.
    make(120, 100);
    d2d_pie(target, factory, 50, 50, 10, 0, 270, 1, 0, 0, 1, black, nullptr);   // the large arc
    EXPECT_EQ(alpha(45, 45), 255);
    EXPECT_EQ(alpha(45, 54), 255);
    // Three quarters are filled and only the lower right one stays open. Taking the short arc
    // between the same end points would fill just that one.
    EXPECT_EQ(alpha(54, 54), 0);
}

TEST_F(D2dCanvas, AlignedStrokesLieInsideOnOrOutside)
{
    // A 4-pixel outline of a quarter pie of radius 30, read along the 45
    // degree ray just inside and just outside the arc.
    struct Case {
        int align;
        bool inside, outside;
    } cases[] = {{0, true, false}, {2, false, true}, {1, true, true}};
    for (const Case &c : cases) {
        make(120, 100);
        d2d_pie(target, factory, 20, 80, 30, 0, 90, 0, 0, 4, c.align, black, nullptr);
        const double k = std::sqrt(0.5);
        const int ix = static_cast<int>(20 + 28.5 * k), iy = static_cast<int>(80 - 28.5 * k);
        const int ox = static_cast<int>(20 + 31.5 * k), oy = static_cast<int>(80 - 31.5 * k);
        EXPECT_EQ(alpha(ix, iy) > 128, c.inside) << c.align;
        EXPECT_EQ(alpha(ox, oy) > 128, c.outside) << c.align;
        // At radius 20 the probe is about 14 pixels from both straight sides and well short of the
        // arc, so ink there would mean that the slice was filled.
        EXPECT_EQ(alpha(static_cast<int>(20 + 20 * k), static_cast<int>(80 - 20 * k)), 0) << c.align;
    }
}

TEST_F(D2dCanvas, PathsFillStrokeAndBounds)
{
    void *path = nullptr, *sink = nullptr;
    ASSERT_EQ(d2d_create_path(factory, &path), 0);
    ASSERT_EQ(d2d_path_begin(path, 10.7f, 20.2f, &sink), 0);
    d2d_path_add_line(sink, 30.2f, 20.2f);
    d2d_path_add_line(sink, 30.2f, 40.6f);
    d2d_path_add_line(sink, 10.7f, 40.6f);
    EXPECT_EQ(d2d_path_end(sink, 1), 0);
    // The sides are not simply rounded outwards: left goes down from 10.7 to 10, while right and
    // bottom go to the nearest, 30.2 to 30 and 40.6 to 41.
    const d2d_rect_i b = d2d_path_get_bounds(path);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 20);
    EXPECT_EQ(b.right, 30);
    EXPECT_EQ(b.bottom, 41);
    d2d_path(target, factory, path, 0, 0, 0, 1, black, nullptr);   // width 0: nothing
    EXPECT_EQ(alpha(10, 30), 0);
    d2d_path(target, factory, path, 1, 0, 0, 1, black, nullptr);
    EXPECT_EQ(alpha(20, 30), 255);
    d2d_safe_release(sink);
    d2d_safe_release(path);
}

TEST(D2dText, SizeRuleAndMetrics)
{
    void *wf = nullptr;
    ASSERT_EQ(d2d_create_writefactory(&wf), 0);
    // Both fonts use the number 20 and differ only in its sign, so any difference in size comes
    // from the sign rule.
    d2d_logfont neg = d2d_font("DejaVu Sans", -20), pos = d2d_font("DejaVu Sans", 20);
    void *f1 = nullptr, *f2 = nullptr, *f3 = nullptr;
    ASSERT_EQ(d2d_textformat_fromlogfont(wf, &neg, 0, &f1), 0);
    ASSERT_EQ(d2d_textformat_fromlogfont(wf, &pos, 0, &f2), 0);
    // A size other than 0 in the third argument overrides the height of the logfont, whatever its
    // sign.
    ASSERT_EQ(d2d_textformat_fromlogfont(wf, &pos, 12, &f3), 0);
    EXPECT_FLOAT_EQ(d2d_text_format_size(f1), 20);
    EXPECT_LT(d2d_text_format_size(f2), 20);
    EXPECT_FLOAT_EQ(d2d_text_format_size(f3), 12);
    // A cell height: ascent and descent add up to it.
    float a = 0, d = 0, gap = 0;
    ASSERT_EQ(d2d_font_metrics(wf, &pos, 0, &a, &d, &gap), 0);
    EXPECT_NEAR(a + d, 20, 1e-3);
    EXPECT_GT(gap, 0);
    float a12 = 0, a12b = 0;
    // With the size given as 12 the sign no longer matters, so both ascents agree. Outputs that
    // are not wanted may be null.
    d2d_font_metrics(wf, &neg, 12, &a12, nullptr, nullptr);
    d2d_font_metrics(wf, &pos, 12, &a12b, nullptr, nullptr);
    EXPECT_FLOAT_EQ(a12, a12b);
    // An unknown face is refused (the screen device falls back).
    d2d_logfont none = d2d_font("No Such Face Anywhere", -20);
    void *f4 = reinterpret_cast<void *>(1);
    // The refusal is a negative result, and the out pointer is cleared.
    EXPECT_LT(d2d_textformat_fromlogfont(wf, &none, 0, &f4), 0);
    EXPECT_EQ(f4, nullptr);
    // Trailing blanks count in the width; the height is ascent + descent.
    float w1 = 0, w2 = 0, h = 0;
    // The layout box of 500 by 100 is far larger than the text, so the text stays on one line and
    // the height can be compared with a single ascent plus descent.
    ASSERT_EQ(d2d_text_extent(wf, f1, u"ab", 2, 500, 100, &w1, &h), 0);
    ASSERT_EQ(d2d_text_extent(wf, f1, u"ab  ", 4, 500, 100, &w2, nullptr), 0);
    EXPECT_GT(w2, w1 + 5);
    float an = 0, dn = 0;
    d2d_font_metrics(wf, &neg, 0, &an, &dn, nullptr);
    EXPECT_NEAR(h, an + dn, 1e-3);
    for (void *p : {f1, f2, f3, wf}) d2d_safe_release(p);
}

// The ink box of the target's surface: left, top, right, bottom.
struct ink_box {
    // The box starts inverted, so the first inked pixel sets all four sides. A blank surface
    // leaves right at -1, below left. Right and bottom are the last inked pixels, not one past
    // them.
    int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
};
ink_box d2d_ink(cairo_surface_t *s)
{
    ink_box k;
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
            if (d2d_read(s, x, y).a > 100) {
                k.l = std::min(k.l, x);
                k.r = std::max(k.r, x);
                k.t = std::min(k.t, y);
                k.b = std::max(k.b, y);
            }
    return k;
}

TEST_F(D2dCanvas, AnchoredAndRotatedText)
{
    make(200, 200);
    d2d_logfont lf = d2d_font("DejaVu Sans", -20);
    void *fmt = nullptr, *layout = nullptr;
    ASSERT_EQ(d2d_textformat_fromlogfont(wf, &lf, 0, &fmt), 0);
    ASSERT_EQ(d2d_create_text_layout(wf, fmt, u"HHHH", 4, 200, 200, &layout), 0);
    float w = 0;
    ASSERT_EQ(d2d_text_layout_extent(layout, &w, nullptr), 0);
    // Centred on the point, baseline through it (capitals have no descent).
    ASSERT_EQ(d2d_text_layout(target, layout, 100, 100, 0, 6 + 24, black), 0);
    // The surface is read only after drawing has ended.
    d2d_enddraw(target);
    ink_box k = d2d_ink(surface);
    // The right side is inclusive, so 1 is added to get the true edge before halving; the bottom
    // row is treated the same way to find where the letters meet the baseline.
    EXPECT_NEAR((k.l + k.r + 1) / 2.0, 100, 2);
    EXPECT_NEAR(k.b + 1, 100, 1);
    double m[6];
    // The text call must leave an identity transform behind, or whatever is drawn next would be
    // displaced.
    d2d_get_transform(target, m);
    EXPECT_DOUBLE_EQ(m[0], 1);
    EXPECT_DOUBLE_EQ(m[2], 0);
    // Top left at the point, turned 90 degrees clockwise: the text runs
    // down from the point and lies to its left.
    make(200, 200);
    // The layout was made from the write factory and not from the target, so it can be drawn again
    // on the new canvas.
    ASSERT_EQ(d2d_text_layout(target, layout, 100, 60, 90, 0, black), 0);
    d2d_enddraw(target);
    k = d2d_ink(surface);
    EXPECT_LE(k.r, 100);
    EXPECT_GE(k.t, 60);
    EXPECT_LE(k.b - k.t, w);
    // Turned by 90 degrees, the text's width becomes the height of the ink. The ink is a little
    // shorter than the measured width, which includes the blank margins at the outer letters, so
    // up to 8 pixels are allowed.
    EXPECT_GE(k.b - k.t, w - 8);
    // Drawing was ended to read the pixels, so it is begun again before the test hands the target
    // back to the fixture.
    d2d_begindraw(target);
    d2d_safe_release(layout);
    d2d_safe_release(fmt);
}

}  // namespace
