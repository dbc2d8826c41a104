// Tiling patterns of the PDF pages.
#include "kernel/graphics/export/pdf_pattern.h"

#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <cstdio>
#include <string>

namespace {

// The tile of pattern p in a cell of 96 units (one unit a tenth of a
// point): squares of 8 units and lines 8 units wide.
std::string pdf_tile(int p)
{
    std::string s;
    // Appends a filled rectangle whose corner is (x, y), so square(48, 24) covers 48 to 56 across
    // and 24 to 32 along y.
    auto square = [&](int x, int y) {
        char b[64];
        std::snprintf(b, sizeof b, "%d %d 8 8 re f\n", x, y);
        s += b;
    };
    auto line = [&](int x1, int y1, int x2, int y2) {
        char b[80];
        std::snprintf(b, sizeof b, "%d %d m %d %d l S\n", x1, y1, x2, y2);
        s += b;
    };
    // One diagonal through the cell, plus short pieces across the two corners it misses. The box
    // clips each tile to its own cell, so the half stroke width that a neighbour's diagonal would
    // spill over those corners has to be drawn here.
    auto lines3 = [&] {
        line(0, 0, 96, 96);
        line(-8, 88, 8, 104);
        line(88, -8, 104, 8);
    };
    // The opposite diagonal with its corner pieces, and two more lines half a cell away, which
    // doubles the density.
    auto lines7 = [&] {
        line(96, 0, 0, 96);
        line(-8, 8, 8, -8);
        line(88, 104, 104, 88);
        line(48, 0, 0, 48);
        line(96, 48, 48, 96);
    };
    auto lines6 = [&] {
        lines3();
        line(0, 48, 48, 96);
        line(48, 0, 96, 48);
    };
    // Cap style 2 extends each stroke by half its width, here 4 units, past its ends, so lines
    // that end on the cell's edge are cut by the box without leaving notches.
    s = "8 w 2 J\n";
    switch (p) {
    case 0: square(0, 0); square(48, 48); break;
    case 1: square(0, 0); square(48, 24); square(0, 48); square(48, 72); break;
    case 2: {
        // Rows 24 units apart, every other one shifted by 24. Eight squares of 64 units cover 512
        // of 9216, about 5.6 %; case 1 covers half of that and case 0 a quarter.
        const int pts[8][2] = {{0, 0}, {48, 0}, {24, 24}, {72, 24}, {0, 48}, {48, 48}, {24, 72}, {72, 72}};
        for (const auto &q : pts) square(q[0], q[1]);
        break;
    }
    case 3: lines3(); break;
    case 4:
        line(96, 0, 0, 96);
        line(-8, 8, 8, -8);
        line(88, 104, 104, 88);
        break;
    case 5: line(0, 0, 96, 96); line(96, 0, 0, 96); break;
    case 6: lines6(); break;
    case 7: lines7(); break;
    case 8: lines6(); lines7(); break;
    default: break;
    }
    return s;
}

const char *space_name(bool cmyk) { return cmyk ? "KrPatCMYK" : "KrPatRGB"; }

// The name depends on p alone: the tile carries no colour, so one object serves RGB and CMYK fills
// alike.
std::string pattern_name(int p) { return "KrHatch" + std::to_string(p); }

// Returns the dictionary under key, creating and attaching an empty one when there is none; null
// means that it could not be made.
HPDF_Dict sub_dict(HPDF_Doc doc, HPDF_Dict res, const char *key)
{
    auto *d = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(res, key, HPDF_OCLASS_DICT));
    if (d) return d;
    d = HPDF_Dict_New(doc->mmgr);
    if (!d || HPDF_Dict_Add(res, key, d) != HPDF_OK) return nullptr;
    return d;
}

}  // namespace

bool pdf_page_add_pattern(HPDF_Doc doc, HPDF_Page page, int p, bool cmyk)
{
    if (!doc || !page || p < 0 || p >= PDF_PATTERNS) return false;
    auto *res = static_cast<HPDF_Dict>(HPDF_Page_GetInheritableItem(page, "Resources", HPDF_OCLASS_DICT));
    if (!res) return false;
    HPDF_Dict spaces = sub_dict(doc, res, "ColorSpace");
    HPDF_Dict patterns = sub_dict(doc, res, "Pattern");
    if (!spaces || !patterns) return false;
    // An existing entry is kept, so repeated calls add nothing. A new one becomes [/Pattern
    // /DeviceRGB] or its CMYK counterpart, the second name being the space of the colour
    // components given to scn.
    if (!HPDF_Dict_GetItem(spaces, space_name(cmyk), HPDF_OCLASS_ARRAY)) {
        HPDF_Array a = HPDF_Array_New(doc->mmgr);
        if (!a || HPDF_Dict_Add(spaces, space_name(cmyk), a) != HPDF_OK) return false;
        HPDF_Array_AddName(a, "Pattern");
        HPDF_Array_AddName(a, cmyk ? "DeviceCMYK" : "DeviceRGB");
    }
    const std::string name = pattern_name(p);
    if (HPDF_Dict_GetItem(patterns, name.c_str(), HPDF_OCLASS_DICT)) return true;
    HPDF_Dict pat = HPDF_DictStream_New(doc->mmgr, doc->xref);
    if (!pat) return false;
    if (doc->compression_mode & HPDF_COMP_TEXT) pat->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    HPDF_Dict_AddName(pat, "Type", "Pattern");
    HPDF_Dict_AddNumber(pat, "PatternType", 1);
    // Paint type 2 means that the tile's stream sets no colour itself, which is why pdf_tile
    // writes only width, cap, path and paint operators.
    HPDF_Dict_AddNumber(pat, "PaintType", 2);
    HPDF_Dict_AddNumber(pat, "TilingType", 1);
    HPDF_Array box = HPDF_Array_New(doc->mmgr);
    HPDF_Dict_Add(pat, "BBox", box);
    for (int v : {0, 0, 96, 96}) HPDF_Array_AddNumber(box, v);
    // Steps equal to the box make the tiles abut, one every 9.6 points.
    HPDF_Dict_AddNumber(pat, "XStep", 96);
    HPDF_Dict_AddNumber(pat, "YStep", 96);
    // A tenth of a point a unit, y downwards as the tiles are drawn.
    HPDF_Array m = HPDF_Array_New(doc->mmgr);
    HPDF_Dict_Add(pat, "Matrix", m);
    // The matrix leads to the page's initial space, not to the current transformation, so later
    // scaling of the drawing leaves the hatch unchanged. The point (48, 24) lands at (4.8, -2.4).
    for (double v : {0.1, 0.0, 0.0, -0.1, 0.0, 0.0}) HPDF_Array_AddReal(m, static_cast<HPDF_REAL>(v));
    HPDF_Dict_Add(pat, "Resources", HPDF_Dict_New(doc->mmgr));
    // The tile is written before the pattern gets its name, so after a failure here the next call
    // does not find a half-made pattern.
    if (HPDF_Stream_WriteStr(pat->stream, pdf_tile(p).c_str()) != HPDF_OK) return false;
    return HPDF_Dict_Add(patterns, name.c_str(), pat) == HPDF_OK;
}

bool pdf_page_set_pattern_fill(HPDF_Doc doc, HPDF_Page page, int p, bool cmyk, const double *c)
{
    if (!pdf_page_add_pattern(doc, page, p, cmyk)) return false;
    auto *attr = static_cast<HPDF_PageAttr>(page->attr);
    char buf[160];
    if (cmyk)
        std::snprintf(buf, sizeof buf, "/%s cs %.4f %.4f %.4f %.4f /%s scn\n", space_name(true), c[0], c[1], c[2], c[3],
                      pattern_name(p).c_str());
    else
        std::snprintf(buf, sizeof buf, "/%s cs %.4f %.4f %.4f /%s scn\n", space_name(false), c[0], c[1], c[2],
                      pattern_name(p).c_str());
    if (HPDF_Stream_WriteStr(attr->stream, buf) != HPDF_OK) return false;
    // The library's record of the fill colour no longer holds: the next
    // solid fill must be written again.
    attr->gstate->cs_fill = HPDF_CS_DEVICE_RGB;
    // Components run from 0 to 1, so -1 matches no real colour.
    attr->gstate->rgb_fill.r = attr->gstate->rgb_fill.g = attr->gstate->rgb_fill.b = -1;
    return true;
}
