// The screen device's text: boxes by alignment, middle alignment at 0 and
// 90 degrees, styled runs side by side, superscripts, faces, the stroke
// font restoring the pen, and the text height for text along lines.
#include "tests/unit/graphics/screen/scr_test_util.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "platform/fonts.h"

namespace {

int px(gr_device *d, double x) { return static_cast<int>(scr_px(d, x)); }
int py(gr_device *d, double y) { return static_cast<int>(scr_py(d, y)); }

class ScrText : public ScrPage {
protected:
    void text_style(int h, int v, int angle = 0, double size = 24)
    {
        gr_set_double_attr(dev, 11, size);
        gr_set_u8_attr(dev, 13, h);
        gr_set_u8_attr(dev, 14, v);
        gr_set_i16_attr(dev, 12, angle);
        gr_text_change(dev);
    }
    // The text's width in pixels in the device font.
    float width_of(const char *t)
    {
        float w = 0, h = 0;
        scr_text_extent(dev, &s->logfont, scr_utf16(t, static_cast<int>(std::strlen(t))), &w, &h);
        return w;
    }
    // Units of the font height (ascent plus internal leading).
    int32_t font_units()
    {
        float a = 0, l = 0;
        scr_font_metrics(dev, &s->logfont, &a, nullptr, &l);
        return static_cast<int32_t>(((2 * std::ceil(a + l)) * 21333 / 383.0 + 1) * 0.5);
    }
};

TEST_F(ScrText, BoxesByHorizontalAlignment)
{
    text_style(0, 0);
    const float w = width_of("Label");
    ASSERT_GT(w, 20);
    struct Case {
        int h;
        float shift;   // of the box's left edge from the anchor, pixels
    } cases[] = {{0, 0}, {1, -std::ceil(w) * 0.5f}, {2, -std::ceil(w)}};
    for (const Case &c : cases) {
        text_style(c.h, 0);
        gr_text_op(dev, 150, 16000, 10000, "Label");
        const float ax = std::trunc(scr_px(dev, 16000));
        const gr_pending &p = dev->pend;
        EXPECT_EQ(p.x0text, static_cast<int32_t>(std::floor((ax + c.shift) / 575 * 32000))) << c.h;
        EXPECT_EQ(p.x1text, static_cast<int32_t>(std::ceil((ax + c.shift + std::ceil(w)) / 575 * 32000))) << c.h;
        EXPECT_EQ(dev->pend.cur_x, 16000);
    }
    // The ink of right-aligned text ends at the anchor.
    clear();
    text_style(2, 2);
    gr_text_op(dev, 150, 16000, 10000, "HHH");
    const scr_ink k = ink(100);
    EXPECT_NEAR(k.r + 1, scr_px(dev, 16000), 3);
    EXPECT_NEAR(k.b + 1, scr_py(dev, 10000), 1.5);
}

TEST_F(ScrText, MiddleAlignmentAtZeroAndNinetyDegrees)
{
    text_style(0, 1);
    const int32_t t = font_units();
    gr_text_op(dev, 150, 16000, 10000, "Mid");
    // Drawn with its top half the font height above the anchor.
    EXPECT_NEAR(dev->pend.y1text, 10000 + t / 2, SCR_UNIT * 1.5);
    text_style(0, 1, 900);
    gr_text_op(dev, 150, 16000, 10000, "Mid");
    // At 90 degrees the anchor moves left by that amount instead.
    EXPECT_NEAR(dev->pend.x0text, 16000 - t / 2, SCR_UNIT * 1.5);
    EXPECT_GT(dev->pend.y1text - dev->pend.y0text, dev->pend.x1text - dev->pend.x0text);
}

TEST_F(ScrText, StyledRunsSideBySide)
{
    text_style(1, 2);
    gr_text_op(dev, 155, 16000, 10000, "{bf:AB}CD");
    const scr_ink k = ink(100);
    ASSERT_GT(k.n, 0);
    // Centred as one text.
    EXPECT_NEAR((k.l + k.r + 1) / 2.0, scr_px(dev, 16000), 3);
    const int32_t styled = dev->pend.x1text - dev->pend.x0text;
    gr_text_op(dev, 150, 16000, 5000, "ABCD");
    const int32_t plain = dev->pend.x1text - dev->pend.x0text;
    EXPECT_GT(styled, plain);   // the bold pair is wider
    // A text without directives is one run: as wide as the plain text.
    gr_text_op(dev, 155, 16000, 5000, "ABCD");
    EXPECT_NEAR(dev->pend.x1text - dev->pend.x0text, plain, SCR_UNIT * 1.5);
}

TEST_F(ScrText, SuperscriptsAndFaces)
{
    text_style(0, 2);
    gr_text_op(dev, 155, 8000, 10000, "H{sup:H}");
    const int x0 = px(dev, 8000);
    const scr_ink all = ink(100);
    const float wh = width_of("H");
    const scr_ink base = ink(100, 0, 0, x0 + static_cast<int>(wh) - 1, 384);
    const scr_ink sup = ink(100, x0 + static_cast<int>(std::ceil(wh)) + 1, 0, 576, 384);
    float a = 0;
    scr_font_metrics(dev, &s->logfont, &a, nullptr, nullptr);
    // Raised by 0.67 of the main ascent, drawn smaller.
    EXPECT_NEAR(base.b - sup.b, 0.67 * std::ceil(a), 2);
    EXPECT_LT(sup.height(), base.height());
    EXPECT_EQ(all.b, base.b);
    // The mono face makes a row of i as wide as a row of m; "default" is
    // the default face.
    gr_text_op(dev, 155, 8000, 3000, "{krMono:iiii}");
    const int32_t mono_i = dev->pend.x1text - dev->pend.x0text;
    gr_text_op(dev, 155, 8000, 3000, "{krMono:mmmm}");
    const int32_t mono_m = dev->pend.x1text - dev->pend.x0text;
    EXPECT_NEAR(mono_i, mono_m, SCR_UNIT * 1.5);
    gr_text_op(dev, 155, 8000, 3000, "{fontface \"default\":iiii}");
    const int32_t def_i = dev->pend.x1text - dev->pend.x0text;
    gr_text_op(dev, 150, 8000, 3000, "iiii");
    EXPECT_NEAR(def_i, dev->pend.x1text - dev->pend.x0text, SCR_UNIT * 1.5);
    EXPECT_LT(def_i, mono_i);
}

TEST_F(ScrText, FacesNotInstalledTakeTheirBoundSubstitute)
{
    // The preferences' own faces (Courier New for krMono, Arial as the
    // default) are drawn in the substitutes that the font configuration
    // binds to them where they are not installed: krMono stays fixed-pitch.
    // A face bound to nothing falls back to the default face.
    bool substitute = false;
    for (const std::string &f : font_family_substitutes("Courier New")) {
        std::string path;
        int32_t kind = 0, index = 0;
        substitute = substitute || font_file_find(f, &path, &kind, &index) == 0;
    }
    if (!substitute) GTEST_SKIP() << "no substitute of Courier New is installed";
    struct keep {
        gr_screen_settings saved = gr_screen_prefs;
        ~keep() { gr_screen_prefs = saved; }
    } kept;
    gr_screen_defaults();
    gr_current = nullptr;
    gr_device_free_all();
    open();
    text_style(0, 2);
    auto width = [this](const char *t) {
        gr_text_op(dev, 155, 8000, 3000, t);
        return dev->pend.x1text - dev->pend.x0text;
    };
    const struct {
        const char *a, *b;
        bool same;   // the two as wide
    } cases[] = {
        {"{krMono:iiii}", "{krMono:mmmm}", true},
        {"iiii", "mmmm", false},
        {"{fontface \"NoSuchFace\":iiii}", "iiii", true},
    };
    for (const auto &c : cases) {
        const int32_t a = width(c.a), b = width(c.b);
        if (c.same) EXPECT_NEAR(a, b, SCR_UNIT * 1.5) << c.a << " " << c.b;
        else EXPECT_GT(std::abs(a - b), SCR_UNIT * 4) << c.a << " " << c.b;
    }
}

TEST_F(ScrText, SymbolRunsAreReadByteByByte)
{
    // "a" and "b" of a symbol run are alpha and beta; each byte is one
    // character (the face falls back to the default one).
    text_style(0, 2);
    gr_text_op(dev, 155, 8000, 3000, "{fontface \"Symbol\":ab}");
    const int32_t sym = dev->pend.x1text - dev->pend.x0text;
    gr_text_op(dev, 150, 8000, 3000, "\u03b1\u03b2");
    EXPECT_NEAR(sym, dev->pend.x1text - dev->pend.x0text, SCR_UNIT * 1.5);
    gr_text_op(dev, 150, 8000, 3000, "ab");
    EXPECT_GT(std::abs(sym - (dev->pend.x1text - dev->pend.x0text)), 0);
}

TEST_F(ScrText, StrokeFontUsesTheTextColourAndRestoresThePen)
{
    s->builtin_font = 1;
    pen(0, 0, 255, 2);
    const int32_t dash[4] = {0, 2031, 4062, 0};
    gr_set_linedash(dev, 3, dash);
    gr_line_commit(dev);
    gr_set_rgb(dev, 10, 255, 0, 0);
    text_style(0, 0, 0, 48);
    gr_text_op(dev, 150, 4000, 10000, "E");
    // Red strokes, solid.
    int red = 0;
    d2d_enddraw(s->target);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 576; ++x) {
            const d2d_pixel p = d2d_read(image(), x, y);
            if (p.r > 200 && p.b < 80 && p.g < 80) ++red;
        }
    d2d_begindraw(s->target);
    EXPECT_GT(red, 10);
    // The pen in force before: blue, dashed, the attributes untouched.
    EXPECT_EQ(s->line.b, 255);
    EXPECT_EQ(s->line.r, 0);
    EXPECT_EQ(s->dash[0], 3);
    EXPECT_EQ(dev->st.line.linergb[2], 255);
    EXPECT_EQ(dev->st.line.linedash[0], 3);
    EXPECT_EQ(dev->pend.cur_x, 4000);
    EXPECT_EQ(dev->pend.cur_y, 10000);
}

TEST_F(ScrText, SersetValuesAtTheirPoints)
{
    // Opcode 152: each observation's value formatted and drawn at its
    // point, padding removed; the missing point is skipped and the serset
    // current before is current again.
    make_serset({{8000, 10000, 3.25}, {24000, 10000, 12}, {16000, MATH_MISSING, 7}}, 3);
    text_style(1, 2);
    gr_pending &p = dev->pend;
    p.op = 152;
    p.serset = serset_id;
    p.xvar = 0;
    p.yvar = 1;
    p.zvar = 2;
    std::strcpy(p.fmt, "%9.2f");
    EXPECT_FALSE(scr_device_entry(dev->default_ctx, dev, 152));
    EXPECT_LT(serset_sys.current, 0);
    const scr_ink left = ink(100, 0, 0, 288, 384), right = ink(100, 288, 0, 576, 384);
    ASSERT_GT(left.n, 0);
    ASSERT_GT(right.n, 0);
    EXPECT_NEAR((left.l + left.r + 1) / 2.0, scr_px(dev, 8000), 3);
    EXPECT_NEAR((right.l + right.r + 1) / 2.0, scr_px(dev, 24000), 3);
    // The last label drawn is "12.00", its box centred on its point.
    const float w = width_of("12.00");
    EXPECT_NEAR(p.x1text - p.x0text, std::ceil(w) / 575 * 32000, SCR_UNIT * 1.5);
    EXPECT_EQ(dev->pend.cur_x, 24000);
}

TEST_F(ScrText, TextHeightForTextAlongLines)
{
    text_style(0, 0, 0, 24);
    const int32_t t = font_units();
    EXPECT_DOUBLE_EQ(gr_text_height(), t);
    // About the size in points as a share of the page height.
    EXPECT_NEAR(gr_text_height(), 24 / 72.0 * 21333 / 4, 1200);
}

// A text's box far beyond the page (a graph file may place text anywhere,
// or scale the page so): its corners in device units are held at the ends
// of 32 bits, each on its own side, instead of a conversion beyond int.
TEST_F(ScrText, BoxesFarBeyondThePageAreHeldWithin32Bits)
{
    for (const double angle : {0.0, 0.5}) {
        scr_text_bbox(dev, 0, 0, -3e9f, 3e9f, 3e9f, -3e9f, angle);
        EXPECT_EQ(dev->pend.x0text, INT32_MIN) << angle;
        EXPECT_EQ(dev->pend.x1text, INT32_MAX) << angle;
        EXPECT_EQ(dev->pend.y0text, INT32_MIN) << angle;
        EXPECT_EQ(dev->pend.y1text, INT32_MAX) << angle;
    }
    scr_text_bbox(dev, 0, 0, NAN, NAN, NAN, NAN, 0);
    EXPECT_EQ(dev->pend.x0text, 0);
    EXPECT_EQ(dev->pend.y1text, 0);
}

}  // namespace
