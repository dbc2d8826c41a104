// The stroke font: glyph points and advances at a height, spacing, the
// height for a point size, alignment, rotation and the symbol-font codes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/stroke_font.h"

namespace {

// Collects the calls a device entry receives, so a test can check the points in the order they
// were drawn.
struct path_entry {
    std::vector<std::array<int32_t, 3>> pts;   // op, x, y
    static bool call(void *ctx, gr_device *dev, int code)
    {
        // Code 50, a move, brings its point in x1 and y1; a drawn line brings it in x2 and y2.
        const gr_pending &p = dev->pend;
        static_cast<path_entry *>(ctx)->pts.push_back(
            {code, code == 50 ? p.x1 : p.x2, code == 50 ? p.y1 : p.y2});
        return false;
    }
};

class StrokeFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        gr_device_init(dev.get());
        dev->st.x_extent = 32000;
        dev->st.y_extent = 21333;
        dev->st.ysize = 4;
        stroke_text = {255, 0, 0, 2, STROKE_WIDTH_FACTOR};
    }
    // stroke_text is shared by the tests of this program, so a test's settings must not outlive
    // it.
    void TearDown() override { stroke_text = {0, 0, 0, 0, STROKE_WIDTH_FACTOR}; }
    std::unique_ptr<gr_device> dev{new gr_device()};
};

TEST_F(StrokeFont, HeightSpacingAndGlyphs)
{
    EXPECT_EQ(stroke_spacing(dev.get()), 165);   // g = 247, c = 183
    std::vector<stroke_point> pts;
    EXPECT_EQ(stroke_glyph(dev.get(), 'A', &pts), 130 + 165);
    // The third number is 1 for a move: the legs run (0,0), (65,200), (130,0), then a new stroke
    // draws the bar at height 48.
    const std::vector<std::array<int32_t, 3>> want = {{0, 0, 1}, {65, 200, 0}, {130, 0, 0}, {16, 48, 1}, {114, 48, 0}};
    ASSERT_EQ(pts.size(), want.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].x, want[i][0]) << i;
        EXPECT_EQ(pts[i].y, want[i][1]) << i;
        EXPECT_EQ(pts[i].move, want[i][2] == 1) << i;
    }
    // A byte outside 32 to 130 is a space: no strokes, the space's advance.
    EXPECT_EQ(stroke_glyph(dev.get(), 0xC3, &pts), 130 + 165);
    // pts still held the points of 'A', so an empty vector shows that the call clears it first.
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(stroke_glyph(dev.get(), 'I', &pts), 98 + 165);
    EXPECT_EQ(stroke_glyph(dev.get(), '-', &pts), 130 + 165);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].y, 96);
    // The spacing after the last glyph counts too: 130 + 165 is 295 for each of the two.
    EXPECT_EQ(stroke_text_width(dev.get(), "A-", 2), 2 * 295);
    EXPECT_EQ(stroke_text_width(dev.get(), "A-", 0), 0);
    // Every glyph has at most 48 points, all within its box.
    for (int k = 32; k <= 130; ++k) {
        stroke_glyph(dev.get(), k, &pts);
        EXPECT_LE(pts.size(), 48u) << k;
        for (const stroke_point &p : pts) {
            EXPECT_GE(p.x, 0) << k;
            EXPECT_LE(p.x, 130) << k;
        }
    }
    EXPECT_EQ(gr_text_size_device(dev.get(), 12, 0, 0, 3), 3);
    EXPECT_EQ(stroke_text.height, 697);   // 21333 * 12 * 200 / (4 * 72 * 255)
}

TEST_F(StrokeFont, AlignmentAndRotation)
{
    path_entry e;
    gr_text_aligned(dev.get(), 1000, 2000, 0, "A", &e, path_entry::call);
    EXPECT_TRUE(e.pts.empty());
    stroke_text.halign = 2;
    gr_text_aligned(dev.get(), 0, 0, 2, "AA", &e, path_entry::call);
    ASSERT_EQ(e.pts.size(), 10u);
    EXPECT_EQ(e.pts[0], (std::array<int32_t, 3>{50, -590, 0}));
    // The text starts at -590, its full width; the second glyph starts at -295 and its third point
    // lies 130 further on.
    EXPECT_EQ(e.pts[7][1], -165);   // the last glyph ends one spacing before x
    e.pts.clear();
    stroke_text.halign = 0;
    stroke_text.valign = 0;   // top: the glyph tops touch y
    gr_text_aligned(dev.get(), 0, 0, 1, "A", &e, path_entry::call);
    // Point 1 is the top of the 'A' at height 200, so the whole glyph shifts down by 200.
    EXPECT_EQ(e.pts[1][2], 0);
    EXPECT_EQ(e.pts[0][2], -200);
    e.pts.clear();
    stroke_text.valign = 2;
    stroke_text.angle = 900;
    gr_text_aligned(dev.get(), 10, 20, 2, "AA", &e, path_entry::call);
    ASSERT_EQ(e.pts.size(), 10u);
    EXPECT_EQ(e.pts[0], (std::array<int32_t, 3>{50, 10, 20}));
    // An angle of 900 is a quarter turn: glyph point (x, y) lands at (10 - y, 20 + x), so (65,
    // 200) goes to (-190, 85).
    EXPECT_EQ(e.pts[1], (std::array<int32_t, 3>{49, 10 - 200, 20 + 65}));
    EXPECT_EQ(e.pts[5], (std::array<int32_t, 3>{50, 10, 20 + 295}));   // the advance turned too
}

TEST(StrokeFontCodes, SymbolFontMap)
{
    const char text[] = {'A', 'a', '"', '~', '1', static_cast<char>(176), static_cast<char>(127),
                         static_cast<char>(128), static_cast<char>(160), static_cast<char>(225),
                         static_cast<char>(229), static_cast<char>(254), static_cast<char>(255), 0};
    uint16_t out[32];
    EXPECT_EQ(text_glyph_codes(out, text), 0);
    // '1' and 176 come through as their own codes, while 128 and 255 give the 16-bit forms of -128
    // and -1.
    const std::vector<uint16_t> want = {0x0391, 0x03B1, 0x2200, 0x223C, '1', 176, 0x7F, 0xFF80,
                                        0x20AC, 0x3008, 0x2211, 0x23AD, 0xFFFF, 0};
    EXPECT_EQ(std::vector<uint16_t>(out, out + want.size()), want);
}

}  // namespace
