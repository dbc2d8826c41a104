// The built-in stroke font.
#include "kernel/graphics/device/stroke_font.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/graphics/device/gr_map.h"

// Turns text into move and line commands from a table of strokes. gr_text_size_device writes the
// shared stroke_text, and measuring, rotating and drawing all read it, so it has to run before
// them and again when another size or angle is wanted. gr_text_aligned measures the whole string,
// shifts the origin for the alignment, then fetches each glyph's scaled points and sends them one
// by one through the caller's entry. The symbol tables at the end are separate: they map bytes to
// 16-bit codes and use no stroke state.
stroke_text_state stroke_text = {0, 0, 0, 0, STROKE_WIDTH_FACTOR};

namespace {

// Stroke data of glyphs 32 to 130: a width byte, then (x, y) points, x 0 to 255
// across the glyph, y 0 at the top to 200 at the baseline; (255, 255) lifts
// the pen.
const uint8_t STROKE_DATA[] = {
    /*  32   */ 255,
    /*  33 ! */ 96, 128, 0, 128, 125, 255, 255, 128, 175, 128, 200,
    /*  34 " */ 160, 64, 0, 64, 50, 255, 255, 191, 0, 191, 50,
    /*  35 # */ 255, 64, 0, 64, 200, 255, 255, 191, 0, 191, 200, 255, 255, 0, 75, 255, 75, 255, 255, 0, 125, 255, 125,
    /*  36 $ */ 255, 255, 25, 191, 0, 64, 0, 0, 25, 0, 75, 64, 100, 191, 100, 255, 125, 255, 175, 191, 200, 64, 200, 0, 175, 255, 255, 128, 0, 128, 200,
    /*  37 % */ 255, 0, 0, 64, 0, 64, 50, 0, 50, 0, 0, 255, 255, 255, 0, 0, 200, 255, 255, 191, 150, 255, 150, 255, 200, 191, 200, 191, 150,
    /*  38 & */ 255, 255, 200, 64, 50, 64, 0, 128, 0, 191, 50, 0, 150, 0, 175, 64, 200, 128, 200, 255, 100,
    /*  39 ' */ 64, 128, 0, 128, 50,
    /*  40 ( */ 128, 191, 0, 64, 75, 64, 125, 191, 200,
    /*  41 ) */ 128, 64, 0, 191, 75, 191, 125, 64, 200,
    /*  42 * */ 255, 128, 25, 128, 175, 255, 255, 32, 50, 223, 150, 255, 255, 223, 50, 32, 150,
    /*  43 + */ 255, 128, 50, 128, 150, 255, 255, 0, 100, 255, 100,
    /*  44 , */ 96, 128, 175, 128, 200, 64, 250,
    /*  45 - */ 255, 0, 104, 255, 104,
    /*  46 . */ 96, 128, 175, 128, 200,
    /*  47 slash */ 255, 255, 0, 0, 200,
    /*  48 0 */ 255, 64, 0, 191, 0, 255, 50, 255, 150, 191, 200, 64, 200, 0, 150, 0, 50, 64, 0,
    /*  49 1 */ 192, 64, 50, 128, 0, 128, 200, 255, 255, 64, 200, 191, 200,
    /*  50 2 */ 255, 0, 25, 64, 0, 191, 0, 255, 25, 255, 75, 0, 200, 255, 200,
    /*  51 3 */ 255, 0, 25, 64, 0, 191, 0, 255, 25, 255, 75, 191, 100, 96, 100, 255, 255, 191, 100, 255, 125, 255, 175, 191, 200, 64, 200, 0, 175,
    /*  52 4 */ 255, 191, 200, 191, 0, 0, 125, 255, 125,
    /*  53 5 */ 255, 255, 0, 0, 0, 0, 100, 191, 100, 255, 125, 255, 175, 191, 200, 0, 200,
    /*  54 6 */ 255, 223, 0, 96, 0, 0, 75, 0, 175, 64, 200, 191, 200, 255, 175, 255, 125, 191, 100, 0, 100,
    /*  55 7 */ 255, 0, 0, 255, 0, 96, 200,
    /*  56 8 */ 255, 64, 0, 191, 0, 255, 25, 255, 75, 191, 100, 64, 100, 0, 125, 0, 175, 64, 200, 191, 200, 255, 175, 255, 125, 191, 100, 255, 255, 64, 100, 0, 75, 0, 25, 64, 0,
    /*  57 9 */ 255, 255, 100, 64, 100, 0, 75, 0, 25, 64, 0, 191, 0, 255, 25, 255, 125, 159, 200, 32, 200,
    /*  58 : */ 96, 128, 75, 128, 100, 255, 255, 128, 175, 128, 200,
    /*  59 ; */ 96, 128, 75, 128, 100, 255, 255, 128, 175, 128, 200, 64, 250,
    /*  60 < */ 255, 255, 25, 0, 100, 255, 175,
    /*  61 = */ 255, 0, 75, 255, 75, 255, 255, 0, 125, 255, 125,
    /*  62 > */ 255, 0, 25, 255, 100, 0, 175,
    /*  63 ? */ 255, 0, 25, 64, 0, 191, 0, 255, 25, 255, 75, 128, 125, 128, 150, 255, 255, 128, 175, 128, 200,
    /*  64 @ */ 255, 191, 125, 191, 75, 96, 75, 64, 125, 64, 150, 96, 175, 191, 175, 191, 75, 255, 100, 255, 150, 191, 200, 64, 200, 0, 150, 0, 50, 64, 0, 191, 0, 255, 50, 255, 100,
    /*  65 A */ 255, 0, 200, 128, 0, 255, 200, 255, 255, 32, 152, 224, 152,
    /*  66 B */ 255, 0, 200, 0, 0, 191, 0, 255, 25, 255, 75, 191, 100, 0, 100, 255, 255, 191, 100, 255, 125, 255, 175, 191, 200, 0, 200,
    /*  67 C */ 255, 255, 25, 191, 0, 64, 0, 0, 50, 0, 150, 64, 200, 191, 200, 255, 175,
    /*  68 D */ 255, 0, 200, 0, 0, 159, 0, 255, 50, 255, 150, 159, 200, 0, 200,
    /*  69 E */ 255, 255, 0, 0, 0, 0, 200, 255, 200, 255, 255, 0, 100, 191, 100,
    /*  70 F */ 255, 255, 0, 0, 0, 0, 200, 255, 255, 0, 100, 191, 100,
    /*  71 G */ 255, 255, 25, 191, 0, 64, 0, 0, 50, 0, 150, 64, 200, 191, 200, 255, 150, 255, 100, 128, 100,
    /*  72 H */ 255, 0, 0, 0, 200, 255, 255, 255, 0, 255, 200, 255, 255, 0, 100, 255, 100,
    /*  73 I */ 192, 0, 0, 192, 0, 96, 0, 96, 200, 255, 255, 0, 200, 192, 200,
    /*  74 J */ 255, 255, 0, 255, 150, 191, 200, 64, 200, 0, 150,
    /*  75 K */ 255, 0, 0, 0, 200, 255, 255, 255, 0, 0, 125, 255, 255, 96, 75, 255, 200,
    /*  76 L */ 255, 0, 0, 0, 200, 255, 200,
    /*  77 M */ 255, 0, 200, 0, 0, 128, 100, 255, 0, 255, 200,
    /*  78 N */ 255, 0, 200, 0, 0, 255, 200, 255, 0,
    /*  79 O */ 255, 64, 0, 191, 0, 255, 50, 255, 150, 191, 200, 64, 200, 0, 150, 0, 50, 64, 0,
    /*  80 P */ 255, 0, 200, 0, 0, 191, 0, 255, 25, 255, 75, 191, 100, 0, 100,
    /*  81 Q */ 255, 64, 0, 191, 0, 255, 50, 255, 150, 191, 200, 64, 200, 0, 150, 0, 50, 64, 0, 255, 255, 159, 150, 255, 200,
    /*  82 R */ 255, 0, 200, 0, 0, 191, 0, 255, 25, 255, 75, 191, 100, 0, 100, 255, 255, 159, 100, 255, 200,
    /*  83 S */ 255, 255, 25, 191, 0, 64, 0, 0, 25, 0, 75, 64, 100, 191, 100, 255, 125, 255, 175, 191, 200, 64, 200, 0, 175,
    /*  84 T */ 255, 0, 0, 255, 0, 255, 255, 128, 0, 128, 200,
    /*  85 U */ 255, 0, 0, 0, 150, 64, 200, 191, 200, 255, 150, 255, 0,
    /*  86 V */ 255, 0, 0, 128, 200, 255, 0,
    /*  87 W */ 255, 0, 0, 64, 200, 128, 100, 191, 200, 255, 0,
    /*  88 X */ 255, 0, 0, 255, 200, 255, 255, 255, 0, 0, 200,
    /*  89 Y */ 255, 0, 0, 128, 100, 255, 0, 255, 255, 128, 100, 128, 200,
    /*  90 Z */ 255, 0, 0, 255, 0, 0, 200, 255, 200,
    /*  91 [ */ 128, 191, 0, 64, 0, 64, 200, 191, 200,
    /*  92 backslash */ 255, 0, 0, 255, 200,
    /*  93 ] */ 128, 64, 0, 191, 0, 191, 200, 64, 200,
    /*  94 ^ */ 255, 64, 50, 128, 0, 191, 50,
    /*  95 _ */ 255, 0, 250, 255, 250,
    /*  96 ` */ 96, 64, 0, 159, 50,
    /*  97 a */ 255, 32, 75, 191, 75, 255, 100, 255, 200, 255, 255, 255, 125, 64, 125, 0, 150, 0, 175, 64, 200, 191, 200, 255, 175,
    /*  98 b */ 255, 0, 0, 0, 200, 255, 255, 0, 125, 64, 75, 191, 75, 255, 125, 255, 175, 191, 200, 64, 200, 0, 175,
    /*  99 c */ 255, 255, 100, 191, 75, 64, 75, 0, 125, 0, 175, 64, 200, 191, 200, 255, 175,
    /* 100 d */ 255, 255, 0, 255, 200, 255, 255, 255, 125, 191, 75, 64, 75, 0, 125, 0, 175, 64, 200, 191, 200, 255, 175,
    /* 101 e */ 255, 0, 150, 255, 150, 255, 100, 191, 75, 64, 75, 0, 125, 0, 175, 64, 200, 191, 200, 255, 175,
    /* 102 f */ 192, 191, 0, 128, 0, 64, 25, 64, 200, 255, 255, 0, 75, 191, 75,
    /* 103 g */ 255, 255, 75, 255, 225, 191, 250, 64, 250, 0, 225, 255, 255, 255, 125, 191, 75, 64, 75, 0, 125, 0, 150, 64, 175, 191, 175, 255, 150,
    /* 104 h */ 255, 0, 0, 0, 200, 255, 255, 0, 125, 64, 75, 191, 75, 255, 125, 255, 200,
    /* 105 i */ 96, 128, 25, 128, 50, 255, 255, 128, 75, 128, 200,
    /* 106 j */ 128, 191, 25, 191, 50, 255, 255, 191, 75, 191, 225, 128, 250, 0, 250,
    /* 107 k */ 255, 0, 0, 0, 200, 255, 255, 255, 75, 0, 150, 255, 255, 96, 125, 255, 200,
    /* 108 l */ 96, 128, 0, 128, 200,
    /* 109 m */ 255, 0, 75, 0, 200, 255, 255, 0, 100, 64, 75, 96, 75, 128, 100, 128, 200, 255, 255, 128, 100, 191, 75, 223, 75, 255, 100, 255, 200,
    /* 110 n */ 255, 0, 75, 0, 200, 255, 255, 0, 125, 64, 75, 191, 75, 255, 125, 255, 200,
    /* 111 o */ 255, 64, 75, 191, 75, 255, 125, 255, 175, 191, 200, 64, 200, 0, 175, 0, 125, 64, 75,
    /* 112 p */ 255, 0, 75, 0, 250, 255, 255, 0, 125, 64, 75, 191, 75, 255, 125, 255, 175, 191, 200, 64, 200, 0, 175,
    /* 113 q */ 255, 255, 75, 255, 250, 255, 255, 255, 125, 191, 75, 64, 75, 0, 125, 0, 175, 64, 200, 191, 200, 255, 175,
    /* 114 r */ 192, 0, 75, 0, 200, 255, 255, 0, 125, 96, 75, 223, 75,
    /* 115 s */ 255, 255, 100, 191, 75, 64, 75, 0, 100, 64, 125, 191, 150, 255, 175, 191, 200, 64, 200, 0, 175,
    /* 116 t */ 192, 96, 0, 96, 175, 159, 200, 223, 200, 255, 255, 0, 75, 223, 75,
    /* 117 u */ 255, 0, 75, 0, 175, 64, 200, 191, 200, 255, 150, 255, 255, 255, 75, 255, 200,
    /* 118 v */ 255, 0, 75, 128, 200, 255, 75,
    /* 119 w */ 255, 0, 75, 64, 200, 128, 125, 191, 200, 255, 75,
    /* 120 x */ 255, 0, 75, 255, 200, 255, 255, 255, 75, 0, 200,
    /* 121 y */ 255, 0, 75, 128, 200, 255, 255, 255, 75, 64, 250, 0, 250,
    /* 122 z */ 255, 0, 75, 255, 75, 0, 200, 255, 200,
    /* 123 { */ 160, 191, 0, 128, 0, 96, 25, 96, 75, 64, 100, 96, 125, 96, 175, 128, 200, 191, 200,
    /* 124 | */ 96, 128, 0, 128, 250,
    /* 125 } */ 160, 64, 0, 128, 0, 159, 25, 159, 75, 191, 100, 159, 125, 159, 175, 128, 200, 64, 200,
    /* 126 ~ */ 255, 0, 100, 64, 75, 128, 100, 191, 125, 255, 100,
    /* 127 \x7f */ 255, 0, 0, 255, 0, 255, 200, 0, 200, 0, 0,
    /* 128 \x80 */ 255, 255, 25, 191, 0, 96, 0, 32, 50, 32, 150, 96, 200, 191, 200, 255, 175, 255, 255, 0, 75, 159, 75, 255, 255, 0, 125, 159, 125,
    /* 129 \x81 */ 255, 0, 0, 255, 0, 255, 200, 0, 200, 0, 0,
    /* 130 \x82 */ 96, 128, 175, 128, 200, 64, 250,
};
// Where each glyph starts in STROKE_DATA; the next start ends it.
const uint16_t STROKE_INDEX[] = {
    0, 1, 12, 23, 46, 77, 106, 127, 132, 141, 150, 167,
    178, 185, 190, 195, 200, 219, 232, 247, 276, 285, 302, 323,
    330, 367, 388, 399, 412, 419, 430, 437, 458, 495, 508, 535,
    552, 567, 582, 595, 616, 633, 648, 659, 676, 683, 694, 703,
    722, 737, 762, 783, 808, 819, 832, 839, 850, 861, 874, 883,
    892, 897, 906, 913, 918, 923, 948, 971, 988, 1011, 1032, 1047,
    1076, 1093, 1104, 1119, 1136, 1141, 1170, 1187, 1206, 1229, 1252, 1265,
    1286, 1301, 1318, 1325, 1336, 1347, 1360, 1369, 1388, 1393, 1412, 1423,
    1434, 1463, 1474, 1481,
};

// Glyph g is read from STROKE_INDEX[g] up to STROKE_INDEX[g + 1], so code 130 (g = 98) needs entry
// 99 as its end. The assert checks the count and not the offsets: a glyph that gains one point
// needs each later start raised by 2.
static_assert(sizeof STROKE_INDEX / sizeof STROKE_INDEX[0] == 100, "99 glyphs and the end");

// A whole value held within int (the device's one rule for that).
int32_t sf_within(double v) { return gr_whole_units(v); }
// Half-up rounding of a real value.
int32_t sf_round(double v) { return gdi_round(v); }
// The halving rule: (trunc(2v) + 1) / 2, dividing toward zero.
int32_t sf_half(double v) { return static_cast<int32_t>((static_cast<int64_t>(std::trunc(2 * v)) + 1) / 2); }

}  // namespace

// Replaces the text state for the whole process, except width_factor, which stays as it is. The
// alignments are cut to 8 bits in the state, while the value returned is the valign passed in.
int gr_text_size_device(const gr_device *dev, double size, int angle, int halign, int valign)
{
    const double ysize = dev->st.ysize;
    // The height is the size on the page times 200/255. With y_extent 1100, ysize 11 and size 12,
    // this is 2640000 / 201960 = 13.07, rounded to 13. A page height that is zero, negative or NaN
    // gives height 0, which collapses each glyph to points at its origin.
    stroke_text.height = ysize > 0 ? sf_round(dev->st.y_extent * size * 200 / (ysize * 72 * 255)) : 0;
    stroke_text.angle = angle;
    stroke_text.halign = static_cast<uint8_t>(halign);
    stroke_text.valign = static_cast<uint8_t>(valign);
    return valign;
}

// Derives the gap from how many character cells fit across the page, not from the glyph, so it is
// the same for each character of a string. The result lies between 50 and 178.
int32_t stroke_spacing(const gr_device *dev)
{
    const double denom = stroke_text.height * stroke_text.width_factor;
    // A height of 0 would divide by zero, so it takes the widest-page value 1600 instead. Text of
    // height 0 therefore still advances, by 175 a character.
    const int32_t g = denom > 0 ? sf_round(dev->st.x_extent / denom) : 1600;
    // The limits are tested first, so the integer division runs only for g from 31 to 1599, and a
    // zero or negative extent ends in the 55 case. For g = 100, 4331 / 100 is 43 and c is 157; the
    // next line then gives 157 * 180 / 100 = 282 and (282 + 1) / 2 = 141.
    const int32_t c = g >= 1600 ? 194 : g <= 30 ? 55 : 200 - 4331 / g;
    return (c * 180 / 100 + 1) / 2;
}

// Scales the glyph's record by the height and width factor in force. A null out gives the advance
// alone, which is how stroke_text_width measures; the advance is computed the same way in both
// cases, so measured and drawn widths agree. Rotation is left to the caller.
int32_t stroke_glyph(const gr_device *dev, int k, std::vector<stroke_point> *out)
{
    // The replacement glyph has a width byte and no points, so an unknown code leaves a blank gap.
    // The clamp also keeps both index reads below inside the table.
    if (k < 32 || k > 130) k = 32;
    const int g = k - 32;
    const uint8_t *p = STROKE_DATA + STROKE_INDEX[g];
    const uint8_t *end = STROKE_DATA + STROKE_INDEX[g + 1];
    const int32_t height = stroke_text.height;
    // The width byte is a fraction of 255 of the full cell. For '!' (96) at height 255 this is 96
    // * 29 / 57 = 48.8, so W is 49.
    const int32_t W = sf_round(static_cast<double>(*p) * height * stroke_text.width_factor / 255);
    if (out) out->clear();
    bool move = true;
    // The first step skips the width byte, and the bound asks for a complete pair. For the space,
    // start 0 and end 1 leave nothing to read.
    for (++p; p + 1 < end; p += 2) {
        // Both bytes must be 255: x = 255 alone is an ordinary point on the right edge. The marker
        // makes no point itself, it only turns the next one into a move.
        if (p[0] == 255 && p[1] == 255) {
            move = true;
            continue;
        }
        // The table's y grows downward and is flipped here, so the baseline becomes 0, the top is
        // positive and descenders are negative. For '!' at height 255 with W 49, the point (128,
        // 0) gives x = 24.6, halved as (49 + 1) / 2 = 25, and y = (400 + 1) / 2 = 200, a move. The
        // next point, (128, 125), is a line to (25, 75).
        if (out)
            out->push_back({sf_half(p[0] * static_cast<double>(W) / 255),
                            sf_half((200 - p[1]) * static_cast<double>(height) / 255), move});
        move = false;
    }
    // The sum is formed as a double, so a very wide glyph cannot overflow int before the value is
    // brought into range.
    return sf_within(static_cast<double>(W) + stroke_spacing(dev));
}

// Gives the unscaled byte, which does not depend on stroke_text: 'i' gives 96, and code 200, being
// outside the range, gives the space's 255.
int stroke_glyph_width_byte(int k)
{
    if (k < 32 || k > 130) k = 32;
    return STROKE_DATA[STROKE_INDEX[k - 32]];
}

// Adds up the advances that gr_text_aligned will use, so the gap after the last character is part
// of the width. The length alone ends the text: a zero byte inside it counts as a space.
int32_t stroke_text_width(const gr_device *dev, const char *text, int length)
{
    int64_t w = 0;
    // The cast to unsigned keeps bytes from 128 up positive, so 128 to 130 reach their own glyphs.
    // The 64-bit sum is limited to int once, at the end.
    for (int i = 0; i < length; ++i) w += stroke_glyph(dev, static_cast<uint8_t>(text[i]), nullptr);
    return sf_within(static_cast<double>(w));
}

// Turns the pair in place about the origin, toward positive y for a positive angle: at angle 900
// the point (10, 0) becomes (0, 10).
void stroke_rotate(int32_t *x, int32_t *y)
{
    const double t = stroke_text.angle * 2 * 3.14159265358979323846 / 3600;
    const double c = std::cos(t), s = std::sin(t);
    // Both results are formed before either is stored, because the new y still needs the old x.
    const double nx = *x * c - *y * s, ny = *y * c + *x * s;
    *x = sf_round(nx);
    *y = sf_round(ny);
}

// Needs the width before the first point goes out, so the string is walked twice, once to measure
// and once to draw. Each point sent is the glyph point plus the alignment origin plus the advance
// so far, with each part rotated on its own when the text is angled.
void gr_text_aligned(gr_device *dev, int32_t x, int32_t y, int length, const char *text, void *ctx,
                     gr_entry_fn entry)
{
    if (length <= 0 || !entry) return;
    // Offsets and sums in 64 bits: the tallest text's glyphs run far off the
    // page, not around int.
    const int64_t h = stroke_text.height;
    // This width is unrotated; the alignment shift is worked out along a horizontal baseline and
    // turned afterwards.
    const int32_t width = stroke_text_width(dev, text, length);
    // Centering halves toward zero, so a width of 101 shifts by -50. An alignment other than 1 or
    // 2 starts at x.
    int32_t e = stroke_text.halign == 1 ? -(width / 2) : stroke_text.halign == 2 ? sf_within(-double(width)) : 0;
    int64_t f = 0;
    // Glyph tops lie at about 200 * h / 255 above the baseline. At h = 255 the top case shifts by
    // -(401 / 2) = -200, the middle case by -(401 / 4) = -100, and the bottom case by 111 / 2 =
    // 55, which lifts the lowest table points, at y 250, above the anchor. Other values keep y on
    // the baseline.
    switch (stroke_text.valign) {
    case 0: f = -((400 * h / 255 + 1) / 2); break;
    case 1: f = -((400 * h / 255 + 1) / 4); break;
    case 3: f = (110 * h / 255 + 1) / 2; break;
    default: break;
    }
    const bool angled = stroke_text.angle != 0;
    int32_t f32 = sf_within(static_cast<double>(f));
    // The two shifts are turned as one vector, so that centered or top-aligned text moves along
    // and across its own direction and not along the page axes.
    if (angled) stroke_rotate(&e, &f32);
    const int64_t ox = int64_t{x} + e, oy = int64_t{y} + f32;
    int64_t a = 0, ax = 0, ay = 0;
    std::vector<stroke_point> pts;
    gr_pending &p = dev->pend;
    for (int i = 0; i < length; ++i) {
        // The same vector serves each glyph, as stroke_glyph clears it first. A space leaves it
        // empty and only advances.
        const int32_t adv = stroke_glyph(dev, static_cast<uint8_t>(text[i]), &pts);
        for (const stroke_point &q : pts) {
            int32_t px = q.x, py = q.y;
            // Points are turned about the glyph's own origin on the baseline; the origin and the
            // advance added next are already rotated.
            if (angled) stroke_rotate(&px, &py);
            px = sf_within(static_cast<double>(px + ox + ax));
            py = sf_within(static_cast<double>(py + oy + ay));
            // The entry receives just the opcode and takes the point from the pending fields, so
            // these must be filled before the call. Moves and lines use different fields, as
            // scr_entry does: code 50 reads x1, y1 and code 49 reads x2, y2.
            if (q.move) {
                p.op = GR_OP_MOVETO;
                p.x1 = px;
                p.y1 = py;
                entry(ctx, dev, GR_OP_MOVETO);
            } else {
                p.op = GR_OP_LINETO;
                p.x2 = px;
                p.y2 = py;
                entry(ctx, dev, GR_OP_LINETO);
            }
        }
        // The unrotated total is kept apart from ax and ay, which are worked out anew from it, so
        // rounding does not build up. At 45 degrees ten advances of 10 give 70.71, rounded to 71,
        // where adding ten rounded steps of 7 would give 70.
        a += adv;
        ax = a;
        ay = 0;
        if (angled) {
            const double t = stroke_text.angle * 2 * 3.14159265358979323846 / 3600;
            // Rounded by floor in 64 bits and not through sf_round, whose result is 32-bit, since
            // a long text's total can exceed int.
            ax = static_cast<int64_t>(std::floor(static_cast<double>(a) * std::cos(t) + 0.5));
            ay = static_cast<int64_t>(std::floor(static_cast<double>(a) * std::sin(t) + 0.5));
        }
    }
}

namespace {

// Indexed by letter minus 'A' in the symbol font's order, not the Greek alphabet's: 'C' gives chi,
// and 'J' and 'V' give the theta symbol and the final sigma.
const uint16_t SYM_UPPER[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
                                0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
                                0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
// Indexed by letter minus 'a'. As with the capitals, 'j' and 'v' hold variants, here the phi and
// pi symbols.
const uint16_t SYM_LOWER[26] = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
                                0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
                                0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
const uint16_t SYM_160[16] = {0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
                              0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193};
// Starts at byte 178 because 176 and 177 keep their own values, and ends at 225. The entry count
// has to match the range tested in sym_code.
const uint16_t SYM_178[48] = {0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
                              0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295,
                              0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
                              0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227,
                              0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x3008};
// Covers bytes 229 to 254; the bracket and brace pieces are separate codes for the upper, middle
// and lower parts.
const uint16_t SYM_229[26] = {0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8,
                              0x23A9, 0x23AA, 0xF8FF, 0x3009, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E,
                              0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD};

// Tries the single exceptions, then the table ranges, and lets what is left fall through. The
// ranges do not overlap, so their order does not matter.
uint16_t sym_code(uint8_t b)
{
    switch (b) {
    case 34: return 0x2200;
    case 36: return 0x2203;
    case 39: return 0x220D;
    case 42: return 0x2217;
    case 45: return 0x2212;
    case 64: return 0x2245;
    case 92: return 0x2234;
    case 94: return 0x22A5;
    case 96: return 0xF8E5;
    case 126: return 0x223C;
    default: break;
    }
    // These must leave before the signed conversion at the end, which would turn 176 into 0xFFB0
    // and not the degree sign 0x00B0.
    if (b == 176 || b == 177) return b;
    if (b >= 65 && b <= 90) return SYM_UPPER[b - 65];
    if (b >= 97 && b <= 122) return SYM_LOWER[b - 97];
    if (b >= 160 && b <= 175) return SYM_160[b - 160];
    if (b >= 178 && b <= 225) return SYM_178[b - 178];
    if (b >= 229 && b <= 254) return SYM_229[b - 229];
    // The byte itself for the rest of the printable range and 176, 177;
    // bytes without a symbol give their value read as a signed byte.
    return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(b)));
}

}  // namespace

// Writes one code for each byte, so out needs room for the text's length plus one. No byte other
// than the end maps to 0, so the first 0 in out marks the end. The return value is 0 for any text.
int text_glyph_codes(uint16_t *out, const char *text)
{
    size_t i = 0;
    for (; text[i]; ++i) out[i] = sym_code(static_cast<uint8_t>(text[i]));
    out[i] = 0;
    return 0;
}
