// The PostScript and EPS export device: document head with its procedure
// set, style commits with tiling patterns, lines (dashed through the line
// stroker), curves, polygons, shapes with stroke alignment, markers, pies,
// serset kinds, plain and KMCL text in the standard PostScript fonts (or
// the stroke font), and the trailer.
#include "kernel/graphics/export/ps_device.h"

#include "kernel/graphics/export/ps_type42.h"
#include "platform/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/export/gr_serset_walk.h"
#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/ps_page.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/geometry/geo_plane.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_ref.h"

ps_device ps_dev;
// The two devices differ at construction in the eps flag alone. ps_device_setup reads it to pick
// the preferences, and ps_graph_prolog and ps_trailer read it to pick the head, the page placement
// and the logo, so it has to be set before any of them runs.
ps_device eps_dev = [] {
    ps_device d;
    d.eps = true;
    return d;
}();

namespace {

constexpr double PS_PI = 3.14159265358979323846;
// A threshold, not a capacity: ps_put appends first and tests afterwards, so the buffer can grow
// past it by the length of one piece. What lies below the threshold after the trailer stays in
// memory until ps_flush is called.
constexpr size_t PS_OUT_BUFFER = 65536;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double ps_round(double v) { return std::floor(v + 0.5); }
// Rounded into the 32-bit range (a size scaled from an extreme page of a
// graph file can lie beyond it; NaN gives 0).
int32_t ps_iround(double v)
{
    const double r = ps_round(v);
    // NaN is the one value that differs from itself. The test must come before the conversion,
    // because converting NaN to an integer is undefined in C++.
    if (!(r == r)) return 0;
    // The limits are applied while the value is still a double, since converting an out-of-range
    // double is undefined as well: 3e9 becomes 2147483647.
    return r <= INT32_MIN ? INT32_MIN : r >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
}

std::string ps_fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string ps_fmt(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // Most lines fit the stack buffer. A result of 512 bytes or more is formatted a second time
    // into a string of the exact length plus one byte for the terminating null, which is then
    // trimmed off. The second pass needs its own argument list, because the first vsnprintf uses
    // up ap. A formatting error (negative n) gives an empty string.
    char small[512];
    va_list ap2;
    va_copy(ap2, ap);
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    std::string s;
    if (n < static_cast<int>(sizeof small)) {
        s.assign(small, static_cast<size_t>(std::max(n, 0)));
    } else {
        s.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(s.data(), s.size(), fmt, ap2);
        s.resize(static_cast<size_t>(n));
    }
    va_end(ap2);
    return s;
}

// After a failed write all further output is dropped here, which is why the drawing code above it
// never tests for errors. The failure stays visible in write_failed and in the result of ps_flush.
void ps_put(ps_device *d, const std::string &s)
{
    if (d->write_failed) return;
    d->out += s;
    if (d->out.size() >= PS_OUT_BUFFER) ps_flush(d);
}

// One line, as given, and the export's line end.
void ps_line_out(ps_device *d, const std::string &s) { ps_put(d, s + d->eol); }

// Lines of the device's own procedures. Their colour procedures are named
// in the CMYK form and turned into the RGB form when cmyk is off; lines
// that carry outside text (labels, font names) go through ps_line_out, so
// that a text naming a procedure is written as typed.
void ps_lines(ps_device *d, std::initializer_list<const char *> lines)
{
    // Pairs by position. The search in the loop below starts again from the front after each
    // replacement and still ends, because no replacement contains the name it was found by. Only
    // the exact form "name setcmykcolor" is matched, so the setpattern line in ps_fill_commit has
    // to choose its colour form itself.
    static const char *const from[] = {"Slcmyk setcmykcolor", "Stcmyk setcmykcolor", "Sscmyk setcmykcolor"};
    static const char *const to[] = {"Slrgb setrgbcolor", "Strgb setrgbcolor", "Ssrgb setrgbcolor"};
    for (const char *l : lines) {
        std::string s = l;
        if (!d->cmyk)
            for (int i = 0; i < 3; ++i)
                for (size_t at; (at = s.find(from[i])) != std::string::npos;)
                    s.replace(at, std::strlen(from[i]), to[i]);
        ps_line_out(d, s);
    }
}

// The current point is held twice: in the graph device, where shared drawing code reads it, and in
// cur_xf and cur_yf, from which ps_lineto, ps_curveto and ps_poly_begin write an explicit start
// point.
void ps_set_current(ps_device *d, int32_t x, int32_t y)
{
    d->device->pend.cur_x = x;
    d->device->pend.cur_y = y;
    d->cur_xf = x;
    d->cur_yf = y;
}

// ---- colours and widths ----

void ps_pen_color(const ps_device *d, const gr_device *dev, int32_t pen, const int32_t in[3], int32_t out[3])
{
    // With pens in use the pen table decides, and the colour passed in is ignored: columns 0 to 2
    // hold red, green and blue, column 3 the width used by ps_pen_width. A pen number outside 0 to
    // 9 takes the nearest end of the table. Pen colours are not passed through the print colour
    // mode that is applied below.
    if (dev->st.usepens) {
        const int p = std::clamp(pen, 0, 9);
        for (int i = 0; i < 3; ++i) out[i] = d->pens[p][i];
        return;
    }
    for (int i = 0; i < 3; ++i) out[i] = in[i];
    gr_color_for_mode(dev, &out[0], &out[1], &out[2], perm_settings.printcolor);
}

double ps_pen_width(const ps_device *d, const gr_device *dev, int32_t pen, double linewidth)
{
    if (dev->st.usepens) {
        const int p = std::clamp(pen, 0, 9);
        // Pen width 1 gives 0.1 point and each further step adds 0.05, so 5 gives 0.3 point.
        return (d->pens[p][3] - 1) * 0.05 + 0.1;
    }
    if (dev->st.y_extent <= 0) return 0;
    // From device units to points by the graph's height. With 4 inches over 2880 units one unit is
    // 4 * 72 / 2880 = 0.1 point, so a line of width 1 comes to 0.1 and is raised to 0.12 below. A
    // width of exactly 0 is left alone, because the S procedure takes 0.000 as "draw no line"; the
    // lower limit also keeps a thin line from being printed as 0.000.
    double w = dev->st.ysize * 72 / dev->st.y_extent * linewidth;
    if (w > 0 && w < 0.12) w = 0.12;
    return w;
}

std::string ps_colour_def(const ps_device *d, const char *name, const double rgb[3])
{
    // Writes a small procedure that pushes the colour components, such as /Slcmyk or /Slrgb. The
    // drawing procedures call it by name each time they run, so defining it anew changes the
    // colour of everything drawn later without touching those procedures. The form must agree with
    // the one ps_lines chose, which depends on the same cmyk flag.
    if (d->cmyk) {
        double k[4];
        rgb_to_cmyk(rgb[0], rgb[1], rgb[2], k);
        return ps_fmt("/%scmyk {%.3f %.3f %.3f %.3f} def", name, k[0], k[1], k[2], k[3]);
    }
    return ps_fmt("/%srgb {%.3f %.3f %.3f} def", name, rgb[0], rgb[1], rgb[2]);
}

// Exact comparison is enough, since it only decides whether a definition has to be written again.
// The prolog sets the remembered colours to -1, which no component between 0 and 1 equals, so the
// first commit of a page writes its colour.
bool ps_same(const double a[3], const double b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// ---- fonts ----

struct ps_font {
    const char *name, *encoding;
};

// The order is fixed: the numbers in ps_font_aliases, the fallback 12 in ps_base_font and the
// font_defined flags are all positions in this table. Inserting or moving a row means renumbering
// them, along with the count of 35 in ps_font_index.
const ps_font ps_font_table[35] = {
    {"AvantGarde-Book", "ISOLatin1Encoding"},        {"AvantGarde-Demi", "ISOLatin1Encoding"},
    {"AvantGarde-BookOblique", "ISOLatin1Encoding"}, {"AvantGarde-DemiOblique", "ISOLatin1Encoding"},
    {"Bookman-Light", "ISOLatin1Encoding"},          {"Bookman-Demi", "ISOLatin1Encoding"},
    {"Bookman-LightItalic", "ISOLatin1Encoding"},    {"Bookman-DemiItalic", "ISOLatin1Encoding"},
    {"Courier", "ISOLatin1Encoding"},                {"Courier-Bold", "ISOLatin1Encoding"},
    {"Courier-Oblique", "ISOLatin1Encoding"},        {"Courier-BoldOblique", "ISOLatin1Encoding"},
    {"Helvetica", "ISOLatin1Encoding"},              {"Helvetica-Bold", "ISOLatin1Encoding"},
    {"Helvetica-Oblique", "ISOLatin1Encoding"},      {"Helvetica-BoldOblique", "ISOLatin1Encoding"},
    {"Helvetica-Narrow", "ISOLatin1Encoding"},       {"Helvetica-NarrowBold", "ISOLatin1Encoding"},
    {"Helvetica-NarrowOblique", "ISOLatin1Encoding"}, {"Helvetica-NarrowBoldOblique", "ISOLatin1Encoding"},
    {"NewCenturySchlbk-Roman", "ISOLatin1Encoding"}, {"NewCenturySchlbk-Bold", "ISOLatin1Encoding"},
    {"NewCenturySchlbk-Italic", "ISOLatin1Encoding"}, {"NewCenturySchlbk-BoldItalic", "ISOLatin1Encoding"},
    {"Palatino-Roman", "ISOLatin1Encoding"},         {"Palatino-Bold", "ISOLatin1Encoding"},
    {"Palatino-Italic", "ISOLatin1Encoding"},        {"Palatino-BoldItalic", "ISOLatin1Encoding"},
    {"Symbol", "SymbolEncoding"},                    {"Times-Roman", "ISOLatin1Encoding"},
    {"Times-Bold", "ISOLatin1Encoding"},             {"Times-Italic", "ISOLatin1Encoding"},
    {"Times-BoldItalic", "ISOLatin1Encoding"},       {"ZapfChancery-MediumItalic", "ISOLatin1Encoding"},
    {"ZapfDingbats", "DingbatsEncoding"},
};

struct ps_alias {
    const char *family;
    // Positions in ps_font_table. A family with a single face repeats its number, as Symbol does
    // with 28, so that each style finds something.
    int faces[4];   // regular, bold, italic, bold italic
};

const ps_alias ps_font_aliases[24] = {
    {"Arial", {12, 13, 14, 15}},
    {"Arial Narrow", {16, 17, 18, 19}},
    {"AvantGarde", {0, 1, 2, 3}},
    {"Bookman", {4, 5, 6, 7}},
    {"Century Schoolbook", {20, 21, 22, 23}},
    {"Century Schoolbook Roman", {20, 21, 22, 23}},
    {"Courier", {8, 9, 10, 11}},
    {"Courier New", {8, 9, 10, 11}},
    {"Helvetica", {12, 13, 14, 15}},
    {"Helvetica Narrow", {16, 17, 18, 19}},
    {"New Century Schoolbook", {20, 21, 22, 23}},
    {"New Century Schoolbook Roman", {20, 21, 22, 23}},
    {"NewCenturySchlbk", {20, 21, 22, 23}},
    {"NewCenturySchlbk Roman", {20, 21, 22, 23}},
    {"Palatino", {24, 25, 26, 27}},
    {"Palatino Linotype", {24, 25, 26, 27}},
    {"Palatino Roman", {24, 25, 26, 27}},
    {"Symbol", {28, 28, 28, 28}},
    {"Times", {29, 30, 31, 32}},
    {"Times New", {29, 30, 31, 32}},
    {"Times New Roman", {29, 30, 31, 32}},
    {"Times Roman", {29, 30, 31, 32}},
    {"ZapfChancery", {33, 33, 33, 33}},
    {"ZapfDingbats", {34, 34, 34, 34}},
};

bool same_ci(const std::string &a, const char *b)
{
    // Lengths are compared first, so "Times" does not match "Times New". The casts to unsigned
    // char below are needed because tolower is undefined for negative values, which a plain char
    // above 127 can have.
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

int ps_base_font(const ps_device *d)
{
    // Style 0 asks for the regular face, but a full face name is honoured: "Times-Bold" gives 30.
    // A name outside both tables falls back to 12, Helvetica. Plain text is set in this font, so
    // TrueType faces are reached only through the runs of ps_kmcl_text.
    const int i = ps_font_index(d->fontface, 0);
    return i >= 0 ? i : 12;
}

void ps_define_font(ps_device *d, int index, bool head)
{
    const ps_font &f = ps_font_table[index];
    if (!head) {
        ps_line_out(d, ps_fmt("/%s findfont", f.name));
        ps_lines(d, {"\t\tdup length dict begin", "\t\t{1 index /FID ne {def} {pop pop} ifelse} forall"});
        if (std::strcmp(f.encoding, "SymbolEncoding") != 0) ps_line_out(d, ps_fmt("\t\t/Encoding %s def", f.encoding));
        ps_lines(d, {"\t\tcurrentdict", "end"});
    }
    // The MF- procedure takes the old and the new font name, copies every entry of the font
    // dictionary except FID, which definefont has to create itself, puts in the encoding and
    // registers the result. The call written after it names the copy with "-0" at the end, the
    // name all text code here looks up.
    ps_line_out(d, ps_fmt("/MF-%s {", f.name));
    ps_lines(d, {"  /newfontname exch def", "  /fontname exch def", "  /fontdict fontname findfont def",
                 "  /newfont fontdict maxlength dict def", "  fontdict {",
                 "  exch dup /FID eq {pop pop} {exch newfont 3 1 roll put} ifelse", "  } forall",
                 "  newfont /FontName newfontname put"});
    // Symbol keeps the encoding built into the font; the Latin one would map its bytes to glyphs
    // it does not have.
    if (std::strcmp(f.encoding, "SymbolEncoding") != 0) ps_line_out(d, ps_fmt("  newfont /Encoding %s put", f.encoding));
    ps_lines(d, {"  newfontname newfont definefont pop", "} def"});
    ps_line_out(d, ps_fmt("/%s /%s-0 MF-%s", f.name, f.name, f.name));
    // Lets ps_kmcl_text define each further table font once per page. The prolog clears the flags,
    // because each page starts a document head of its own.
    d->font_defined[index] = true;
}

// ---- document head ----

void ps_procedures(ps_device *d)
{
    // PostScript passes arguments on a stack, so each procedure here takes its last argument
    // first. Most take device units and multiply them by xratio and yratio to get points. Sbgfill
    // does not: its caller passes the page size already in points.
    ps_lines(d, {"/Sbgfill {", "\t/y1 exch def", "\t/x1 exch def", "\t/y0 exch def", "\t/x0 exch def", "\tx0 y0 moveto",
                 "\tx0 y1 lineto x1 y1 lineto x1 y0 lineto x0 y0 lineto", "\tfill", "} def"});
    // The dot has a fixed radius of half a point; only its position follows the magnification.
    ps_lines(d, {"/Spt {", "\tyratio mul", "\t/yp exch def", "\txratio mul", "\t/xp exch def", "\tSlcmyk setcmykcolor",
                 "\txp yp .5 0 360 arc fill", "} def"});
    ps_lines(d, {"/Sln {", "\tyratio mul", "\t/y1p exch def", "\txratio mul", "\t/x1p exch def", "\tyratio mul",
                 "\t/y0p exch def", "\txratio mul", "\t/x0p exch def", "\tSlw setlinewidth", "\tSlcmyk setcmykcolor",
                 "\tx0p y0p M x1p y1p lineto S", "} def"});
    ps_lines(d, {"/Scrv {", "\tyratio mul", "\t/y3p exch def", "\txratio mul", "\t/x3p exch def", "\tyratio mul",
                 "\t/y2p exch def", "\txratio mul", "\t/x2p exch def", "\tyratio mul", "\t/y1p exch def", "\txratio mul",
                 "\t/x1p exch def", "\tSlw setlinewidth", "\tSlcmyk setcmykcolor", "\tx1p y1p x2p y2p x3p y3p curveto",
                 "\tS", "} def"});
    // Left, centred and right text, by index. Centring moves back by half the string's width and
    // right alignment by the whole width before the show. Size and angle are applied through
    // fntsize, which each text must define beforehand with its own font, and the last rotate turns
    // the axes back by the opposite angle.
    const char *txt_tail[] = {
        "\tx0p y0p M anglep rotate sizep fntsize sp show stroke angle2p rotate",
        "\tx0p y0p M anglep rotate sizep fntsize sp stringwidth exch -2 div exch rm sp show stroke angle2p rotate",
        "\tx0p y0p M anglep rotate sizep fntsize sp stringwidth 1 index -1 mul exch rm pop sp show stroke angle2p rotate",
    };
    const char *txt_name[] = {"/Stxtl {", "/Stxtc {", "/Stxtr {"};
    for (int i = 0; i < 3; ++i) {
        ps_line_out(d, txt_name[i]);
        ps_lines(d, {"\t/sp exch def", "\tyratio mul", "\t/sizep exch def", "\tdup", "\t/anglep exch def",
                     "\t0 exch sub", "\t/angle2p exch def", "\tyratio mul", "\t/y0p exch def", "\txratio mul",
                     "\t/x0p exch def", "\tStcmyk setcmykcolor"});
        ps_line_out(d, txt_tail[i]);
        ps_line_out(d, "} def");
    }
    // The fill comes before the stroke so that the outline lies on top. Sfill keeps the path for
    // the stroke by painting between gsave and grestore, and Sstroke ends with newpath, so a shape
    // that is only filled leaves no path behind. Both are defined after these procedures; that
    // works because PostScript looks names up when a procedure runs, and it lets ps_fill_commit
    // replace Sfill later.
    ps_lines(d, {"/Srect {", "\t/sfill exch def", "\t/sstroke exch def", "\tyratio mul", "\t/y1 exch def",
                 "\txratio mul", "\t/x1 exch def", "\tyratio mul", "\t/y0 exch def", "\txratio mul", "\t/x0 exch def",
                 "\tnewpath x0 y0 moveto x0 y1 lineto x1 y1 lineto x1 y0 lineto x0 y0 lineto closepath",
                 "\tsfill Sfill", "\tsstroke Sstroke", "} def"});
    // The path is a unit circle drawn under a scaled matrix. The old matrix is put back before
    // painting; otherwise the line would be stretched along with the circle and be thicker along
    // the longer axis.
    ps_lines(d, {"/Sellipse {", "\t/sfill exch def", "\t/sstroke exch def", "\tyratio mul", "\t/yrad exch def",
                 "\txratio mul", "\t/xrad exch def", "\tyratio mul", "\t/y exch def", "\txratio mul", "\t/x exch def",
                 "\t/savematrix matrix currentmatrix def", "\tx y translate", "\txrad yrad scale", "\t0 0 1 0 360 arc",
                 "\tsavematrix setmatrix", "\tsfill Sfill", "\tsstroke Sstroke", "} def"});
    // The radius runs from the centre to the top vertex. For r = 100 the base lies 50 below the
    // centre and reaches 86.6 to either side, which makes the triangle equilateral.
    ps_lines(d, {"/Stri {", "\t/sfill exch def", "\t/sstroke exch def", "\txratio mul", "\t/r exch def",
                 "\tyratio mul", "\t/y0 exch def", "\txratio mul", "\t/x0 exch def", "\t/xcen x0 def", "\ty0 r add",
                 "\t/ytop exch def", "\tr 2 div", "\ty0 exch sub", "\t/ybot exch def", "\tr 3 sqrt 2 div mul dup",
                 "\txcen exch sub", "\t/xleft exch def", "\txcen add", "\t/xright exch def",
                 "\tnewpath xcen ytop moveto xright ybot lineto xleft ybot lineto xcen ytop lineto closepath",
                 "\tsfill Sfill", "\tsstroke Sstroke", "} def"});
    // A triangle that fills the square from -r to +r around its centre, so it is not equilateral.
    // It sets the fill colour itself instead of calling Sfill, so a current tiling pattern does
    // not show in it, and its outline is drawn whatever the fill flag says.
    ps_lines(d, {"/Soldtri {", "\t/sfill exch def", "\txratio mul", "\t/r exch def", "\tyratio mul", "\t/y0 exch def",
                 "\txratio mul", "\t/x0 exch def", "\tx0 r sub", "\t/x1 exch def", "\ty0 r sub", "\t/y1 exch def",
                 "\tx0 r add", "\t/x2 exch def", "\ty0 r sub", "\t/y2 exch def", "\t/x3 x0 def", "\ty0 r add",
                 "\t/y3 exch def", "\tnewpath x1 y1 moveto x2 y2 lineto x3 y3 lineto x1 y1 lineto closepath",
                 "\tsfill 1 eq {", "\t\tSscmyk setcmykcolor", "\t\tgsave", "\t\tfill", "\t\tgrestore", "\t} if",
                 "\tSlw setlinewidth", "\tSlcmyk setcmykcolor", "\tS", "} def"});
    ps_lines(d, {"/Sdia {", "\t/sfill exch def", "\t/sstroke exch def", "\txratio mul", "\t/r exch def",
                 "\tyratio mul", "\t/y exch def", "\txratio mul", "\t/x exch def", "\tx r sub", "\t/x0 exch def",
                 "\t/y0 y def", "\t/x1 x def", "\ty r sub", "\t/y1 exch def", "\tx r add", "\t/x2 exch def",
                 "\t/y2 y def", "\t/x3 x def", "\ty r add", "\t/y3 exch def",
                 "\tnewpath x0 y0 moveto x1 y1 lineto x2 y2 lineto x3 y3 lineto closepath", "\tsfill Sfill",
                 "\tsstroke Sstroke", "} def"});
    ps_lines(d, {"/Scc {", "\t/sfill exch def", "\t/sstroke exch def", "\txratio mul", "\t/r0 exch def", "\tyratio mul",
                 "\t/y0 exch def", "\txratio mul", "\t/x0 exch def", "\tx0 y0 r0 0 360 arc closepath", "\tsfill Sfill",
                 "\tsstroke Sstroke", "} def"});
    // Alignment 0 strokes at double width and clips to the pie, so only the inner half is left.
    // Alignment 1 is a plain centred stroke. For alignment 2 the clip is a box around the stroke
    // together with the pie itself: under the even-odd rule the inside of the pie is then
    // excluded, and the outer half of the doubled stroke remains.
    ps_lines(d, {"/Spie {", "\t/sfill exch def", "\t/salign exch def", "\t/a1 exch def", "\t/a0 exch def",
                 "\txratio mul", "\t/r exch def", "\tyratio mul", "\t/y exch def", "\txratio mul", "\t/x exch def",
                 "\t/Pie {", "\t\tx y moveto x y r a0 a1 arc closepath", "\t} def", "\tnewpath Pie", "\tsfill Sfill",
                 "\tSlcmyk setcmykcolor", "\tsalign 0 eq {", "\t\tgsave", "\t\tSlw 2 mul setlinewidth", "\t\tclip",
                 "\t\tS", "\t\tgrestore", "\t} if", "\tsalign 1 eq {", "\t\tSlw setlinewidth", "\t\tS", "\t} if",
                 "\tsalign 2 eq {", "\t\tgsave", "\t\tSlw 2 mul setlinewidth", "\t\tstrokepath", "\t\tpathbbox",
                 "\t\t/ury exch def", "\t\t/urx exch def", "\t\t/lly exch def", "\t\t/llx exch def",
                 "\t\tnewpath llx lly moveto llx ury lineto urx ury lineto urx lly lineto closepath", "\t\tPie",
                 "\t\teoclip", "\t\tnewpath Pie", "\t\tS", "\t\tgrestore", "\t} if", "\tnewpath", "} def"});
    ps_lines(d, {"/Splu {", "\txratio mul", "\t/r exch def", "\tyratio mul", "\t/y exch def", "\txratio mul",
                 "\t/x exch def", "\tx r sub", "\t/x0 exch def", "\tx r add", "\t/x1 exch def", "\tx0 y M x1 y L",
                 "\ty r sub", "\t/y0 exch def", "\ty r add", "\t/y1 exch def", "\tx y0 M x y1 L", "} def"});
    ps_lines(d, {"/Scro {", "\txratio mul", "\t/r exch def", "\tyratio mul", "\t/y exch def", "\txratio mul",
                 "\t/x exch def", "\tx r sub", "\t/x0 exch def", "\ty r sub", "\t/y0 exch def", "\tx r add",
                 "\t/x1 exch def", "\ty r add", "\t/y1 exch def", "\tx0 y0 M x1 y1 L", "\tx r add", "\t/x0 exch def",
                 "\ty r sub", "\t/y0 exch def", "\tx r sub", "\t/x1 exch def", "\ty r add", "\t/y1 exch def",
                 "\tx0 y0 M x1 y1 L", "} def"});
    ps_lines(d, {"/Sm {", "\tyratio mul", "\t/y exch def", "\txratio mul", "\t/x exch def", "\tx y M", "} def"});
    ps_lines(d, {"/Sl {", "\tyratio mul", "\t/y exch def", "\txratio mul", "\t/x exch def", "\tx y L", "} def"});
    ps_lines(d, {"/SPl {", "\tyratio mul", "\t/y exch def", "\txratio mul", "\t/x exch def", "\tx y PL", "} def"});
    // The flag chooses the head: 0 draws two open strokes with round caps and joins, anything else
    // a narrower closed head that is filled in the line colour. The shaft is part of the same path
    // in both cases.
    ps_lines(d, {"/Sarr {", "\t/sfill exch def", "\txratio mul", "\t/r exch def", "\tyratio mul", "\t/y exch def",
                 "\txratio mul", "\t/x exch def", "\ty r add", "\t/ytop exch def", "\ty r sub", "\t/ybot exch def",
                 "\tgsave", "\tSlcmyk setcmykcolor", "\tsfill 0 eq {", "\t\tr 2 mul 3 div dup", "\t\tx exch sub",
                 "\t\t/xleft exch def", "\t\tx add", "\t\t/xright exch def",
                 "\t\tnewpath xleft y moveto x ytop lineto xright y lineto x ytop moveto x ybot lineto", "\t\tLcs",
                 "\t\t1 setlinejoin", "\t} {", "\t\tr 2 div dup", "\t\tx exch sub", "\t\t/xleft exch def", "\t\tx add",
                 "\t\t/xright exch def",
                 "\t\tnewpath xleft y moveto x ytop lineto xright y lineto x ytop closepath moveto x ybot lineto",
                 "\t\tgsave", "\t\tfill", "\t\tgrestore", "\t} ifelse", "\tSlw setlinewidth", "\tS", "\tgrestore",
                 "} def"});
    ps_lines(d, {"/Spipe {", "\txratio mul", "\t/r exch def", "\tyratio mul", "\t/y exch def", "\txratio mul",
                 "\t/x exch def", "\ty r sub", "\t/y0 exch def", "\ty r add", "\t/y1 exch def", "\tx y0 M x y1 L",
                 "} def"});
    ps_lines(d, {"/Sv {", "\txratio mul", "\t/r exch def", "\tyratio mul", "\t/y0 exch def", "\txratio mul",
                 "\t/x0 exch def", "\t/xcen x0 def", "\ty0 r add", "\t/ytop exch def", "\tr 2 div", "\ty0 exch sub",
                 "\t/ybot exch def", "\tr 3 sqrt 2 div mul dup", "\txcen exch sub", "\t/xleft exch def", "\txcen add",
                 "\t/xright exch def", "\tnewpath xleft ytop moveto xcen ybot lineto xright ytop lineto",
                 "\tSlw setlinewidth", "\tSlcmyk setcmykcolor", "\tS", "} def"});
    // Lcs leaves the previous line cap on the operand stack and sets round caps; Lcr takes that
    // value back. Code that runs between the two, as in L and Sep, must leave the stack as it
    // found it.
    ps_lines(d, {"/Lcs {", "\tcurrentlinecap", "\t1 setlinecap", "} def"});
    ps_lines(d, {"/Lcr {", "\tsetlinecap", "} def"});
    ps_lines(d, {"/Sbp {", "\tnewpath", "} def"});
    // Closes and paints the polygon gathered since Sbp. Alignment 0 fills, then clips to the shape
    // and strokes at double width, which keeps the inner half. Alignment 2 strokes at double width
    // first, so that the fill painted afterwards covers the inner half.
    ps_lines(d, {"/Sep {", "\t/sfill exch def", "\tclosepath", "\t/salign exch def", "\tLcs", "\tsalign 0 eq {",
                 "\t\tsfill Sfill", "\t\tgsave", "\t\tSlw 2 mul setlinewidth", "\t\tclip", "\t\tSlcmyk setcmykcolor",
                 "\t\tS", "\t\tgrestore", "\t} if", "\tsalign 1 eq {", "\t\tsfill Sfill", "\t\tSlw setlinewidth",
                 "\t\tSlcmyk setcmykcolor", "\t\tS", "\t} if", "\tsalign 2 eq {", "\t\tgsave",
                 "\t\tSlw 2 mul setlinewidth", "\t\tSlcmyk setcmykcolor", "\t\tS", "\t\tgrestore", "\t\tsfill Sfill",
                 "\t} if", "\tnewpath", "\tLcr", "} def"});
    // Moves the origin to the point, turns, and moves back, so that later coordinates stay as they
    // were and the point itself does not shift. The change lasts until the caller's grestore.
    ps_lines(d, {"/Stransrot {", "\t/anglep exch def", "\tyratio mul", "\t/y exch def", "\txratio mul",
                 "\t/x exch def", "\tx y translate", "\tanglep rotate", "\tx neg y neg translate", "} def"});
    ps_lines(d, {"/cp {currentpoint} def ", "/M {moveto} def ", "/rm {rmoveto} def "});
    // In PostScript a line width of 0 means the thinnest line the output can show, not no line. A
    // zero width therefore drops the path instead of stroking it.
    ps_lines(d, {"/S {", "\tSlw 0.000 eq {", "\t\tnewpath", "\t} if", "\tSlw 0.000 ne {", "\t\tstroke", "\t} if",
                 "} def"});
    // L strokes each segment at once and so ends the path, while PL only adds to it. Inside a
    // polygon PL has to be used, since a stroke would throw away the points gathered for the fill.
    ps_lines(d, {"/L {Slw setlinewidth Slcmyk setcmykcolor lineto Lcs S Lcr} def ",
                 "/PL {Slw setlinewidth Slcmyk setcmykcolor lineto} def "});
}

void ps_graph_prolog(ps_device *d, gr_device *dev)
{
    // From here to the dash reset, everything remembered about what has already been written is
    // forgotten, because the new document head defines nothing but what follows. Remembered state
    // that survived would make a commit skip a colour, font or pattern that this head lacks.
    std::fill(std::begin(d->font_defined), std::end(d->font_defined), false);
    d->tt_scanned = false;
    d->tt_fonts.clear();
    d->in_polygon = false;
    d->patterns_ready = false;
    std::fill(std::begin(d->pattern_defined), std::end(d->pattern_defined), false);
    for (int i = 0; i < 3; ++i) d->text_rgb[i] = d->fill_rgb[i] = d->line_rgb[i] = -1;
    d->current_pattern = -1;
    d->sfill = 1;
    d->dash[0] = 0;
    d->align_stroke = dev->st.line.alignstroke;
    // The size comes from the graph itself or from the preferences. The ratios, the bounding box,
    // the page placement and the logo below all use the size chosen here.
    if (d->usegphsize) {
        d->xsize_in = dev->st.xsize;
        d->ysize_in = dev->st.ysize;
    } else {
        d->xsize_in = d->xsize;
        d->ysize_in = d->ysize;
    }
    d->line_width_pt = ps_pen_width(d, dev, 0, dev->st.line.linewidth);
    // At least 1, so that an empty graph does not divide by zero in the ratios.
    const int32_t width = std::max(1, dev->pend.x_extent), height = std::max(1, dev->pend.y_extent);
    // Points per device unit. A graph 6 inches wide over 8640 units gives 6 * 72 / 8640 = 0.05 at
    // full magnification, and 0.025 with mag at 50.
    d->xratio = d->xsize_in * 72 / width * d->mag / 100.0 * d->xmag / 100.0;
    d->yratio = d->ysize_in * 72 / height * d->mag / 100.0 * d->ymag / 100.0;
    const double W = d->xmag / 100.0 * d->xsize_in * 72 * d->mag / 100.0;
    const double H = d->ymag / 100.0 * d->ysize_in * 72 * d->mag / 100.0;
    const bool land = d->orientation == 1;
    if (d->eps) {
        ps_line_out(d, "%!PS-Adobe-2.0 EPSF-2.0");
        ps_line_out(d, "%% This is a Korva generated postscript file");
        // A landscape graph is turned by 90 degrees, so its height becomes the width of the box.
        ps_line_out(d, land ? eps_bounding_box(H, W) : eps_bounding_box(W, H));
        ps_line_out(d, ps_fmt("%%%%HiResBoundingBox: %.3f %.3f %.3f %.3f", 0.0, 0.0, land ? H : W, land ? W : H));
        // The face name is outside text: a line break in it would end the
        // comment and leave the rest to run as PostScript, so control
        // characters go out as blanks.
        std::string face = d->fontface;
        for (char &c : face)
            if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
        ps_line_out(d, ps_fmt("%%%%DocumentNeededResources: font %s", face.c_str()));
    } else {
        ps_line_out(d, "%!PS-Adobe-2.0");
        ps_line_out(d, "%% This is a Korva generated postscript file");
    }
    if (d->prlogo && !d->eps) {
        std::string prolog = ps_prolog_text();
        // CR LF pairs in the prolog text become the export's own line end. The test is needed: if
        // that line end is CR LF too, the search would keep finding its own replacement and never
        // finish.
        if (std::strcmp(d->eol, "\r\n") != 0)
            for (size_t at; (at = prolog.find("\r\n")) != std::string::npos;) prolog.replace(at, 2, d->eol);
        ps_put(d, prolog);
    }
    ps_line_out(d, ps_fmt("/xratio %.6f def", d->xratio));
    ps_line_out(d, ps_fmt("/yratio %.6f def", d->yratio));
    ps_procedures(d);
    ps_define_font(d, ps_base_font(d), true);
    const double mh = d->ysize_in * d->mag / 100.0 * d->ymag / 100.0;
    if (!d->eps && !land) {
        // Moves the origin from the corner of the page to the lower left corner of the graph. On a
        // page 11 inches high, a graph of 4 inches with a top margin of 0.5 starts at (11 - 4.5) *
        // 72 = 468 points.
        ps_line_out(d, ps_fmt("%.4f %.4f translate", d->lmargin * 72, (d->pageheight - (mh + d->tmargin)) * 72));
    } else if (!d->eps) {
        // After the turn the x axis runs down the page and the y axis to the right, so the graph's
        // top faces the right edge. On a page 8.5 inches wide, a height of 4 and a top margin of
        // 0.5 put the origin at 288 points; the graph ends at 576, half an inch before the edge at
        // 612.
        ps_line_out(d, ps_fmt("%.4f %.4f translate", (d->pagewidth - (mh + d->tmargin)) * 72,
                              (d->pageheight - d->lmargin) * 72));
        ps_line_out(d, "-90 rotate");
    } else if (land) {
        // The turned graph would lie below the origin, so it is first raised by its own width. It
        // then covers 0 to H across and 0 to W upwards, as the bounding box says.
        ps_line_out(d, ps_fmt("%.4f %.4f translate", 0.0, W));
        ps_line_out(d, "-90 rotate");
    }
    ps_line_out(d, ps_fmt("/Slw %.3f def", d->line_width_pt));
    const int32_t bg_in[3] = {dev->pend.red, dev->pend.green, dev->pend.blue};
    int32_t bg[3];
    ps_pen_color(d, dev, 0, bg_in, bg);
    const double f[3] = {bg[0] / 255.0, bg[1] / 255.0, bg[2] / 255.0};
    if (d->cmyk) {
        double k[4];
        rgb_to_cmyk(f[0], f[1], f[2], k);
        ps_line_out(d, ps_fmt("%.3f %.3f %.3f %.3f setcmykcolor", k[0], k[1], k[2], k[3]));
    } else {
        ps_line_out(d, ps_fmt("%.3f %.3f %.3f setrgbcolor", f[0], f[1], f[2]));
    }
    // The background is painted with the colour set just above and covers the whole graph, so it
    // has to come before any drawing.
    ps_line_out(d, ps_fmt("%d %d %.3f %.3f Sbgfill", 0, 0, W, H));
    // The plain forms: Sfill paints the fill colour and knows nothing of patterns. The first
    // commit with a tiling pattern replaces Sfill with a form that chooses between the two.
    ps_lines(d, {"/Sfill {", "\t/sfill exch def", "\tsfill 1 eq {", "\t\tSscmyk setcmykcolor", "\t\tgsave", "\t\tfill",
                 "\t\tgrestore", "\t} if", "} def", "/Sstroke {", "\t/sstroke exch def", "\tsstroke 1 eq {",
                 "\t\tSlw setlinewidth", "\t\tSlcmyk setcmykcolor", "\t\tS", "\t} if", "\tnewpath", "} def"});
}

void ps_trailer(ps_device *d)
{
    d->in_polygon = false;
    if (d->prlogo && !d->eps) {
        // The logo is placed relative to the size of the graph in inches, so it keeps its place at
        // each magnification. fntsize is set again because the last text may have left another
        // font in it.
        ps_line_out(d, ps_fmt("/fntsize {/%s-0 findfont exch scalefont setfont } def ",
                              ps_font_table[ps_base_font(d)].name));
        const double s = d->xsize_in * d->mag / 100.0 * d->xmag / 100.0;
        ps_line_out(d, ps_fmt("%.5f %.5f %.3f Zizad", s * 72 - s * 4.79 * 7 / 5, -1.96 * s, s));
    }
    ps_line_out(d, "S showpage");
    ps_line_out(d, "%%EOF");
    // The names under which TrueType faces were embedded hold for this document only. The next
    // prolog also clears tt_scanned, so the folders are read again if a face is needed.
    d->tt_fonts.clear();
}

// ---- lines ----

bool ps_dashed(const ps_device *d) { return d->dash[0] > 0; }

void ps_moveto(ps_device *d, int32_t x, int32_t y, bool dashed);
void ps_lineto(ps_device *d, int32_t x, int32_t y, bool dashed);
void ps_line(ps_device *d, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool dashed);

// The stroker cuts a dashed line into pieces and hands them back through these three callbacks.
// They pass dashed as false; with true each piece would go into the stroker again and the calls
// would never end.
void ps_stroke_move(void *ctx, double x, double y)
{
    ps_moveto(static_cast<ps_device *>(ctx), static_cast<int32_t>(x), static_cast<int32_t>(y), false);
}
void ps_stroke_line(void *ctx, double x, double y)
{
    ps_lineto(static_cast<ps_device *>(ctx), static_cast<int32_t>(x), static_cast<int32_t>(y), false);
}
void ps_stroke_seg(void *ctx, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ps_line(static_cast<ps_device *>(ctx), x1, y1, x2, y2, false);
}

// Sets the stroker up afresh, so the dash pattern starts from its beginning at each move and each
// single line. The calls from ps_lineto that follow go on with the same stroker, and so the
// pattern runs on around the corners of a connected line.
void ps_dash_reset(ps_device *d)
{
    const gr_state &st = d->device->st;
    const double m = std::max(st.x_extent, st.y_extent);
    axis_scale_init(&d->stroker, d->dash, 0, m, m);
    d->stroker.move_cb = ps_stroke_move;
    d->stroker.line_cb = ps_stroke_line;
    d->stroker.seg_cb = ps_stroke_seg;
    d->stroker.ctx = d;
}

void ps_moveto(ps_device *d, int32_t x, int32_t y, bool dashed)
{
    if (dashed && ps_dashed(d)) {
        ps_dash_reset(d);
        // The stroker takes y before x. The first point after a reset is where the line starts.
        dash_lineto(&d->stroker, y, x);
    } else if (d->in_polygon) {
        ps_line_out(d, ps_fmt("%d %d Sm", x, y));
    }
    ps_set_current(d, x, y);
}

void ps_lineto(ps_device *d, int32_t x, int32_t y, bool dashed)
{
    if (dashed && ps_dashed(d)) {
        dash_lineto(&d->stroker, y, x);
    } else if (d->in_polygon) {
        ps_line_out(d, ps_fmt("%d %d SPl", x, y));
    } else {
        // Sl strokes at once, and a stroke clears the PostScript path together with its current
        // point. Each segment therefore has to state its start again.
        ps_line_out(d, ps_fmt("%d %d Sm", ps_iround(d->cur_xf), ps_iround(d->cur_yf)));
        ps_line_out(d, ps_fmt("%d %d Sl", x, y));
    }
    // Needed after a dashed line above all: the pieces coming back through the callbacks have
    // moved the current point to the end of the last dash, which may lie short of the real end.
    ps_set_current(d, x, y);
}

void ps_line(ps_device *d, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool dashed)
{
    if (dashed && ps_dashed(d)) {
        ps_dash_reset(d);
        dash_lineto(&d->stroker, y0, x0);
        dash_lineto(&d->stroker, y1, x1);
    } else {
        ps_line_out(d, ps_fmt("%d %d %d %d Sln", x0, y0, x1, y1));
    }
    ps_set_current(d, x1, y1);
}

void ps_curveto(ps_device *d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    // Scrv gives two control points and an end, and relies on a current point for its start. In a
    // polygon the path already has one.
    if (!d->in_polygon) ps_line_out(d, ps_fmt("%d %d Sm", ps_iround(d->cur_xf), ps_iround(d->cur_yf)));
    ps_line_out(d, ps_fmt("%d %d %d %d %d %d Scrv", x1, y1, x2, y2, x3, y3));
    ps_set_current(d, x3, y3);
}

// ---- shapes ----

int32_t ps_half_width(const ps_device *d) { return ps_iround(d->device->st.line.linewidth / 2); }

void ps_rect(ps_device *d, int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    const int32_t x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
    // Any alignment other than 0 and 2 is drawn centred, with fill and stroke in one call. For the
    // others the fill keeps the given corners, and a second rectangle, stroke only, is moved by
    // half the line width. With corners 100 and 300 and a width of 10, alignment 0 strokes along
    // 105 and 295, so the line ends exactly at the corners; alignment 2 strokes along 95 and 305.
    if (d->align_stroke != 0 && d->align_stroke != 2) {
        ps_line_out(d, ps_fmt("%d %d %d %d %d %d Srect", x0, y0, x1, y1, 1, d->sfill));
    } else {
        const int32_t e = d->align_stroke == 2 ? ps_half_width(d) : -ps_half_width(d);
        ps_line_out(d, ps_fmt("%d %d %d %d %d %d Srect", x0, y0, x1, y1, 0, d->sfill));
        ps_line_out(d, ps_fmt("%d %d %d %d %d %d Srect", x0 - e, y0 - e, x1 + e, y1 + e, 1, 0));
    }
    d->device->pend.cur_x = bx;
    d->device->pend.cur_y = by;
}

void ps_ellipse(ps_device *d, int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    const int32_t x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
    // Halves are cut to whole units, so a box from 0 to 101 has its centre at 50 and a radius of
    // 50. Stroke alignment then works as in ps_rect, with the radii changed instead of the
    // corners.
    const int32_t cx = x0 + (x1 - x0) / 2, cy = y0 + (y1 - y0) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    if (d->align_stroke != 0 && d->align_stroke != 2) {
        ps_line_out(d, ps_fmt("%d %d %d %d %d %d Sellipse", cx, cy, rx, ry, 1, d->sfill));
    } else {
        const int32_t e = d->align_stroke == 2 ? ps_half_width(d) : -ps_half_width(d);
        ps_line_out(d, ps_fmt("%d %d %d %d %d %d Sellipse", cx, cy, rx, ry, 0, d->sfill));
        ps_line_out(d, ps_fmt("%d %d %d %d %d %d Sellipse", cx, cy, rx + e, ry + e, 1, 0));
    }
    d->device->pend.cur_x = bx;
    d->device->pend.cur_y = by;
}

// Height of the triangle whose edges are those of the triangle of
// circumradius c at (x, y) moved by w / 2 (outward or inward), and the
// new vertices.
double ps_triangle_moved(const double v[6], double w, int outward, double out[6])
{
    geo_offset_triangle(v[0], v[1], v[2], v[3], v[4], v[5], w / 2, outward, out);
    // The top vertex less a base vertex, in y. The callers multiply by 2/3, because the
    // circumradius of an equilateral triangle is two thirds of its height, and the radius is what
    // Stri expects.
    return out[1] - out[3];
}

void ps_marker(ps_device *d, int32_t x, int32_t y, int32_t n, int32_t a, int kind)
{
    ps_set_current(d, x, y);
    // These kinds are drawn at two thirds of the given size, in whole units: 100 becomes 66. The
    // lower limit of 2 below keeps a tiny or negative size visible.
    if (kind >= 4 && kind <= 7) n = 2 * n / 3;
    n = std::max(n, 2);
    // The angle comes in tenths of a degree and is turned the other way for PostScript: 450 is
    // written as -45.000. The gsave limits the turn to this marker and is matched by the grestore
    // at the end, so no case of the switch may return early.
    if (a != 0) {
        ps_line_out(d, "gsave");
        ps_line_out(d, ps_fmt("%d %d %.3f Stransrot ", x, y, -a / 10.0));
    }
    const double w = d->device->st.line.linewidth;
    const int32_t h = ps_iround(w / 2);
    // Four thirds of the size, rounded: 100 gives 266 + 1 = 267, halved to 133.
    const int32_t u = (8 * n / 3 + 1) / 2;
    // The size scaled by the scheme's percentage for one symbol. The index is a position in
    // symmag, not the marker's kind.
    auto M = [&](int letter) { return ps_iround(static_cast<double>(n) * d->symmag[letter] / 100.0); };
    // Half the side of the square inscribed in a circle of radius n: 100 gives 71.
    const int32_t small = ps_iround(n * std::sqrt(2.0) / 2);
    const bool centred = d->align_stroke != 0 && d->align_stroke != 2;
    const bool outside = d->align_stroke == 2;
    auto circle = [&](int32_t r, bool always_centred) {
        // The edge of the fill is moved outward by half the line width, and the stroke is then
        // placed around that edge. For a radius of 100 and a width of 10 the edge is at 105: a
        // centred line covers 100 to 110, an inner one runs at 100 and covers 95 to 105, an outer
        // one runs at 110 and covers 105 to 115.
        r += h;
        if (centred || always_centred) {
            ps_line_out(d, ps_fmt("%d %d %d %d %d Scc ", x, y, r, 1, d->sfill));
        } else {
            ps_line_out(d, ps_fmt("%d %d %d %d %d Scc ", x, y, r, 0, d->sfill));
            ps_line_out(d, ps_fmt("%d %d %d %d %d Scc ", x, y, outside ? r + h : r - h, 1, 0));
        }
    };
    auto diamond = [&](int32_t g) {
        // Moving a 45 degree side by half the line width moves the vertex by that distance times
        // the square root of 2, which is the root of w * w / 2. A width of 10 gives 7, not 5.
        const int32_t s = ps_iround(std::sqrt(w * w / 2));
        g += s;
        if (centred) {
            ps_line_out(d, ps_fmt("%d %d %d %d %d Sdia", x, y, g, 1, d->sfill));
        } else {
            ps_line_out(d, ps_fmt("%d %d %d %d %d Sdia ", x, y, g, 0, d->sfill));
            ps_line_out(d, ps_fmt("%d %d %d %d %d Sdia ", x, y, outside ? g + s : g - s, 1, 0));
        }
    };
    auto triangle = [&](double c) {
        // Top, right and left vertex of an equilateral triangle with circumradius c. Its sides are
        // moved outward by half the line width for the fill; for an aligned stroke the moved
        // triangle is moved once more, outward or back inward.
        const double v[6] = {static_cast<double>(x), y + c, x + std::sqrt(3.0) / 2 * c, y - c / 2,
                             x - std::sqrt(3.0) / 2 * c, y - c / 2};
        double t1[6], t2[6];
        const double H1 = ps_triangle_moved(v, w, 1, t1);
        if (centred) {
            ps_line_out(d, ps_fmt("%d %d %d %d %d Stri", x, y, ps_iround(H1 * 2 / 3), 1, d->sfill));
        } else {
            ps_line_out(d, ps_fmt("%d %d %d %d %d Stri", x, y, ps_iround(H1 * 2 / 3), 0, d->sfill));
            const double H2 = ps_triangle_moved(t1, w, outside ? 1 : 0, t2);
            ps_line_out(d, ps_fmt("%d %d %d %d %d Stri", x, y, ps_iround(H2 * 2 / 3), 1, 0));
        }
    };
    auto square = [&](int32_t s) {
        s += h;
        // ps_rect leaves the current point at a corner, so it is put back to the centre
        // afterwards, where the other markers leave it.
        ps_rect(d, x - s, y - s, x + s, y + s);
        d->device->pend.cur_x = x;
        d->device->pend.cur_y = y;
    };
    // The kinds are fixed numbers from the graph's style. Some shapes appear twice or more, once
    // scaled by the scheme's percentage and otherwise by fixed proportions of n. An unknown kind
    // draws nothing, but the gsave and grestore around it still match.
    switch (kind) {
    case 0: ps_line_out(d, ps_fmt("%d %d Spt", x, y)); break;
    case 1: circle(M(0), false); break;
    case 4: circle(M(1), true); break;
    case 14: circle(small, false); break;
    case 2: square(M(2)); break;
    case 13: square(small); break;
    case 3: ps_line_out(d, ps_fmt("%d %d %d %d Soldtri", x, y, M(3), d->sfill)); break;
    case 5: diamond(M(4)); break;
    case 8: diamond(ps_iround(n * std::sqrt(2.0))); break;
    case 12: diamond(n); break;
    case 6: ps_line_out(d, ps_fmt("%d %d %d Splu", x, y, M(5))); break;
    case 10: ps_line_out(d, ps_fmt("%d %d %d Splu", x, y, n)); break;
    case 16: ps_line_out(d, ps_fmt("%d %d %d Splu", x, y, small)); break;
    case 7: ps_line_out(d, ps_fmt("%d %d %d Scro", x, y, M(6))); break;
    case 18: ps_line_out(d, ps_fmt("%d %d %d Scro", x, y, n)); break;
    case 11: ps_line_out(d, ps_fmt("%d %d %d Scro", x, y, small)); break;
    case 17: ps_line_out(d, ps_fmt("%d %d %d Scro", x, y, ps_iround(small * std::sqrt(2.0) / 2))); break;
    case 9: triangle(u); break;
    case 15: triangle(n); break;
    case 19: case 20: ps_line_out(d, ps_fmt("%d %d %d %d Sarr", x, y, n, kind == 20 ? 1 : 0)); break;
    case 21: ps_line_out(d, ps_fmt("%d %d %d Spipe", x, y, n)); break;
    case 22: ps_line_out(d, ps_fmt("%d %d %d Sv", x, y, u)); break;
    case 23: ps_line_out(d, ps_fmt("%d %d %d Sv", x, y, n)); break;
    default: break;
    }
    if (a != 0) ps_line_out(d, "grestore");
}

void ps_pie(ps_device *d, int32_t x, int32_t y, int32_t r, double start, double end)
{
    // Angles are taken to whole degrees first, so a pie from 0 to 359.6 has a sweep of 360 and
    // counts as a full disc below.
    const double s = ps_round(start), e = ps_round(end);
    // A non-zero sweep of whole turns is a full disc, whatever the angles
    // reduce to.
    const double sweep = e - s;
    if (sweep != 0 && std::fmod(sweep, 360.0) == 0) {
        ps_ellipse(d, x - r, y - r, x + r, y + r);
        return;
    }
    // Reducing the angles keeps a slice that crosses zero intact: 350 to 370 becomes 350 to 10,
    // and the PostScript arc runs on past 360 to reach the smaller end angle. A full turn would
    // become two equal angles here, which is why it was handled above.
    const double a0 = std::fmod(s, 360.0), a1 = std::fmod(e, 360.0);
    ps_line_out(d, ps_fmt("%d %d %d %.3f %.3f %d %d Spie", x, y, r, a0, a1, d->align_stroke, d->sfill));
}

// ---- style commits ----

void ps_pen_commit(ps_device *d, gr_device *dev)
{
    int32_t rgb[3];
    ps_pen_color(d, dev, dev->st.pen, dev->st.line.linergb, rgb);
    const double f[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
    const double w = ps_pen_width(d, dev, dev->st.pen, dev->st.line.linewidth);
    // Alignment and dashes are taken over on each commit without writing anything, since only the
    // code here uses them. Width and colour live in the PostScript program and are written only
    // when they differ from the last ones.
    d->align_stroke = dev->st.line.alignstroke;
    std::memcpy(d->dash, dev->st.line.linedash, sizeof d->dash);
    if (w != d->line_width_pt) {
        d->line_width_pt = w;
        ps_line_out(d, ps_fmt("/Slw %.3f def", w));
    }
    if (!ps_same(f, d->line_rgb)) {
        std::copy(f, f + 3, d->line_rgb);
        ps_line_out(d, ps_colour_def(d, "Sl", f));
    }
}

void ps_define_pattern(ps_device *d, int p)
{
    // PaintType 2 makes an uncoloured pattern: the colour is given when the pattern is set, so one
    // definition serves every fill colour. The cell measures 8 by 8.
    ps_line_out(d, "<</PatternType 1 /PaintType 2 /TilingType 1");
    ps_line_out(d, ps_fmt("\t/BBox [0 0 %.3f %.3f] /XStep %.3f /YStep %.3f", 8.0, 8.0, 8.0, 8.0));
    ps_line_out(d, "\t/PaintProc { pop");
    // The two lines together map y to 8 - y, so the coordinates below count from the top of the
    // cell.
    ps_line_out(d, "\t\t1 -1 scale");
    ps_line_out(d, ps_fmt("\t\t0 %.3f translate", -8.0));
    auto sq = [&](double x, double y) { ps_line_out(d, ps_fmt("\t\t%.3f %.3f %.3f %.3f rectfill", x, y, 1.0, 1.0)); };
    auto ln = [&](double a, double b, double c, double e) {
        ps_line_out(d, ps_fmt("\t\t%.3f %.3f moveto %.3f %.3f lineto", a, b, c, e));
    };
    auto lines3 = [&] {
        // A diagonal through the cell, and two short pieces across the other corners. The
        // diagonals of neighbouring cells have a width that reaches over those corners; since each
        // cell is clipped to its own square, the pieces supply the missing tips and the lines join
        // without notches.
        ln(0, 0, 8, 8);
        ln(-0.5, 7.5, 0.5, 8.5);
        ln(7.5, -0.5, 8.5, 0.5);
    };
    auto lines4 = [&] {
        ln(8, 0, 0, 8);
        ln(-0.5, 0.5, 0.5, -0.5);
        ln(7.5, 8.5, 8.5, 7.5);
    };
    auto lines6 = [&] {
        lines3();
        ln(0, 4, 4, 8);
        ln(4, 0, 8, 4);
    };
    auto lines7 = [&] {
        lines4();
        ln(4, 0, 0, 4);
        ln(8, 4, 4, 8);
    };
    bool stroke = true;
    switch (p) {
    case 0: sq(0, 0); sq(4, 4); stroke = false; break;
    case 1: sq(0, 0); sq(4, 2); sq(0, 4); sq(4, 6); stroke = false; break;
    case 2:
        for (const auto &c : {std::pair{0, 0}, {4, 0}, {2, 2}, {6, 2}, {0, 4}, {4, 4}, {2, 6}, {6, 6}}) sq(c.first, c.second);
        stroke = false;
        break;
    case 3: lines3(); break;
    case 4: lines4(); break;
    case 5: ln(0, 0, 8, 8); ln(8, 0, 0, 8); break;
    case 6: lines6(); break;
    case 7: lines7(); break;
    default: lines6(); lines7(); break;
    }
    // All lines of the pattern form one path and are stroked once. The patterns made of squares
    // paint as they go and need no stroke.
    if (stroke) ps_line_out(d, ps_fmt("\t\t%.3f setlinewidth 2 setlinecap stroke", 0.5));
    ps_line_out(d, "\t} bind");
    // Numbers are one higher than the pattern's, because Spattern0 is kept as the mark for a solid
    // fill.
    ps_line_out(d, ps_fmt(">> matrix makepattern /Spattern%d exch def", p + 1));
}

void ps_fill_commit(ps_device *d, gr_device *dev)
{
    const gr_shade_attrs &sa = dev->st.shade;
    d->shade_pattern = sa.shadepattern;
    // Patterns up to 9 and 100 are filled and 99 is left empty. Any other value keeps the choice
    // made by the previous commit.
    if (d->shade_pattern <= 9 || d->shade_pattern == 100) d->sfill = 1;
    else if (d->shade_pattern == 99) d->sfill = 0;
    int p = -1;
    if (d->shade_pattern <= 8) {
        // Pattern support is written on the first use in a page, so a graph with solid fills only
        // does without it. Until then current_pattern is -1, and Spattern0 is therefore defined as
        // the number -1, which no pattern dictionary equals. The new Sfill compares Sspattern with
        // it to choose between the plain colour and setpattern.
        if (!d->patterns_ready) {
            ps_line_out(d, ps_fmt("/Spattern0 %d def", d->current_pattern));
            ps_line_out(d, "/Sspattern Spattern0 def");
            ps_line_out(d, d->cmyk ? "[/Pattern /DeviceCMYK] setcolorspace" : "[/Pattern /DeviceRGB] setcolorspace");
            ps_lines(d, {"/Sfill {", "\t/sfill exch def", "\tsfill 1 eq {", "\t\tSspattern Spattern0 eq {",
                         "\t\t\tSscmyk setcmykcolor", "\t\t}", "\t\t{"});
            // Chosen by hand: ps_lines only turns names followed by setcmykcolor into the RGB
            // form.
            ps_line_out(d, d->cmyk ? "\t\t\tSscmyk Sspattern setpattern" : "\t\t\tSsrgb Sspattern setpattern");
            ps_lines(d, {"\t\t} ifelse", "\t\tgsave", "\t\tfill", "\t\tgrestore", "\t} if", "} def"});
            d->patterns_ready = true;
        }
        p = d->shade_pattern;
        if (!d->pattern_defined[p]) {
            ps_define_pattern(d, p);
            d->pattern_defined[p] = true;
        }
    }
    // Going back to a solid fill has to be written too, once patterns are in use; otherwise Sfill
    // would go on painting the last pattern. On a page that never had one, p and current_pattern
    // are both -1.
    if (p != d->current_pattern && d->patterns_ready) {
        ps_line_out(d, p >= 0 ? ps_fmt("/Sspattern Spattern%d def", p + 1) : std::string("/Sspattern Spattern0 def"));
        d->current_pattern = p;
    }
    int32_t rgb[3];
    ps_pen_color(d, dev, dev->st.pen, sa.shadergb, rgb);
    double f[3];
    // The shade level mixes the colour with white: black at level 25 gives 0.75, level 100 the
    // colour itself and level 0 pure white.
    for (int i = 0; i < 3; ++i) f[i] = 1 - (1 - rgb[i] / 255.0) * sa.shadelevel / 100;
    if (!ps_same(f, d->fill_rgb)) {
        std::copy(f, f + 3, d->fill_rgb);
        ps_line_out(d, ps_colour_def(d, "Ss", f));
    }
}

void ps_text_commit(ps_device *d, gr_device *dev)
{
    const gr_text_attrs &ta = dev->st.text;
    int32_t rgb[3];
    ps_pen_color(d, dev, dev->st.pen, ta.textrgb, rgb);
    // With the stroke font the letters are drawn as lines, so size, angle and alignment go to the
    // shared text code, and no text colour is written.
    if (d->korvafonts) {
        gr_text_size_device(dev, ta.textsize, ta.textangle, ta.texthalign, ta.textvalign);
        return;
    }
    d->text_size = ta.textsize;
    // From tenths of a degree to whole degrees with full turns removed: 3700 gives 370 - 360 = 10,
    // and 455 gives 45.
    d->text_angle = ta.textangle / 10 - (ta.textangle / 3600) * 360;
    d->text_halign = ta.texthalign;
    d->text_valign = ta.textvalign;
    const double f[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
    if (!ps_same(f, d->text_rgb)) {
        std::copy(f, f + 3, d->text_rgb);
        ps_line_out(d, ps_colour_def(d, "St", f));
    }
}

// ---- text ----

// The text height in device units before rounding.
double ps_text_device_size(const ps_device *d, const gr_device *dev)
{
    if (dev->st.ysize <= 0) return 0;
    // From points to device units by the graph's height: 12 points on 4 inches over 2880 units
    // give 2880 * 12 / 288 = 120. A graph without height gives 0, and the text routines then draw
    // nothing.
    return dev->st.y_extent * d->text_size / (dev->st.ysize * 72);
}

void ps_text_offset(const ps_device *d, int32_t m, int32_t *dx, int32_t *dy)
{
    // In 64 bits: a text size from an extreme page reaches the 32-bit limit.
    const int64_t M = m;
    double v = 0;
    // The distance from the anchor to the baseline, as a part of the text height. For a height of
    // 100, case 0 puts the baseline 70 below the anchor, case 1 puts it 35 below, and case 3 puts
    // it 30 above; otherwise the baseline runs through the anchor.
    switch (d->text_valign) {
    case 0: v = static_cast<double>((M * 6 / 10 + 1) / 2 - M); break;
    case 1: v = -static_cast<double>((M * 14 / 10 + 1) / 2) * 0.5; break;
    case 3: v = static_cast<double>((M * 6 / 10 + 1) / 2); break;
    default: v = 0;
    }
    // The shift is at right angles to the baseline, so it is turned with the text. At 90 degrees a
    // shift of -70 becomes dx = 70 and dy = 0.
    const double t = d->text_angle * PS_PI / 180;
    *dx = ps_iround(-std::sin(t) * v);
    *dy = ps_iround(std::cos(t) * v);
}

// The stroke font: the glyph strokes come back through the entry as moves
// and lines in the drawing's line style; the dash pattern in force before
// is put back afterwards.
void ps_stroke_text(ps_device *d, gr_device *dev, int32_t x, int32_t y, const std::string &text)
{
    // The dash count and its 20 lengths; the size must match the device's dash array, since both
    // copies use it.
    int32_t keep[1 + 20];
    std::memcpy(keep, d->dash, sizeof keep);
    ps_pen_commit(d, dev);
    gr_text_aligned(dev, x, y, static_cast<int>(text.size()), text.c_str(), d, ps_device_entry);
    std::memcpy(d->dash, keep, sizeof keep);
    ps_set_current(d, x, y);
}

void ps_text(ps_device *d, gr_device *dev, int32_t x, int32_t y, const std::string &text)
{
    if (d->korvafonts) {
        ps_stroke_text(d, dev, x, y, text);
        return;
    }
    ps_set_current(d, x, y);
    const double s = ps_text_device_size(d, dev);
    // Written this way round so that NaN is caught as well as zero and negative sizes.
    if (!(s > 0)) return;
    const int32_t m = std::max<int32_t>(1, ps_iround(s));
    int32_t dx, dy;
    ps_text_offset(d, m, &dx, &dy);
    ps_line_out(d, ps_fmt("/fntsize {/%s-0 findfont exch scalefont setfont } def ", ps_font_table[ps_base_font(d)].name));
    static const char *const procs[] = {" Stxtl", " Stxtc", " Stxtr"};
    // Must stand before the lookup, as procs has three entries.
    if (d->text_halign > 2) return;
    ps_line_out(d, ps_fmt("%d %d %.3f %d ", x + dx, y + dy, static_cast<double>(d->text_angle), m) +
                       ps_string_literal(text, true) + procs[d->text_halign]);
}

std::string ps_face_alias(const ps_device *d, const std::string &f)
{
    // Generic names are replaced by the faces chosen in the preferences. Any other name is
    // returned unchanged.
    if (f == "default") return d->fontface;
    if (f == "krSans") return d->fontfacesans;
    if (f == "krSerif") return d->fontfaceserif;
    if (f == "krMono") return d->fontfacemono;
    if (f == "krSymbol") return d->fontfacesymbol;
    return f;
}

// Printable characters only, runs of blanks between words as one blank.
std::string ps_tidy_name(const std::string &s)
{
    std::string out;
    bool blank = false;
    // Leading and trailing blanks vanish, because a blank is only written when another printable
    // character follows text that is already there. Control characters and bytes above 126 are
    // dropped without separating words.
    for (unsigned char c : s) {
        if (c >= 33 && c <= 126) {
            if (blank && !out.empty()) out += ' ';
            blank = false;
            out += static_cast<char>(c);
        } else if (c == ' ' || c == '\t' || c == '\n') {
            blank = true;
        }
    }
    return out;
}

std::string ps_tt_key(const std::string &family, bool bold, bool italic)
{
    // Family, bold and italic in one string, such as "Arial:1:0" for the bold face. The lookup is
    // exact, so unlike the table fonts the family's upper and lower case matter.
    return family + ":" + (bold ? "1" : "0") + ":" + (italic ? "1" : "0");
}

// The name a TrueType family is shown under in this document, embedding
// the face on its first use when emit is set; empty when the folders hold
// no such face (the regular face standing in for a missing style) or it
// cannot be embedded.
std::string ps_truetype_font(ps_device *d, const std::string &family, uint16_t style, bool emit)
{
    // The folders are read only when a run first asks for a face outside the font table, since
    // every file has to be opened for its names. Both ';' and a blank separate folders, and the
    // ';' added at the end closes the last one.
    if (!d->tt_scanned) {
        std::string folder;
        std::vector<std::string> folders;
        for (char c : d->fontdir + ";") {
            if (c == ';' || c == ' ') {
                if (!folder.empty()) folders.push_back(folder);
                folder.clear();
            } else {
                folder += c;
            }
        }
        for (const std::string &dir : folders)
            for (const std::string &file : font_folder_files(dir, ".ttf")) {
                std::string fam;
                bool b = false, it = false;
                // emplace keeps an entry that is already there, so when two files hold the same
                // face, the one found first is used. The empty second field means not yet
                // embedded.
                if (ttf_read_names(file, 0, &fam, &b, &it)) d->tt_fonts.emplace(ps_tt_key(fam, b, it), ps_device::truetype{file, ""});
            }
        d->tt_scanned = true;
    }
    bool bold = style & 0x10, italic = style & 0x08;
    // The first round looks for the face in the wanted style, the second for the regular one. A
    // styled face that was found but could not be embedded also leads to the second round. When
    // the regular face was wanted from the start, one round is enough.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = d->tt_fonts.find(ps_tt_key(family, bold, italic));
        if (it != d->tt_fonts.end()) {
            // A face goes into the document once; later runs use the name it got then, even when
            // emit is off.
            if (!it->second.embedded.empty()) return it->second.embedded;
            std::string name, program;
            if (emit && ps_type42_font(it->second.path, -1, &name, &program, d->eol) == 0) {
                ps_put(d, program);
                it->second.embedded = name;
                return name;
            }
        }
        if (!bold && !italic) break;
        bold = italic = false;
    }
    return "";
}

// The font of a run: a table font by its name, a TrueType family by the
// name it is embedded under, else the base face in the run's style, else
// Helvetica in that style.
struct ps_run_face {
    std::string name;   // the PostScript name, "-0" is appended where used
    int index;          // the table font, -1 for an embedded TrueType face
};

ps_run_face ps_run_font(ps_device *d, const std::string &face, uint16_t style, bool nonempty)
{
    int i = ps_font_index(face, style);
    // An empty run draws nothing, so it neither starts a scan of the folders nor embeds a font.
    if (i < 0 && nonempty) {
        const std::string tt = ps_truetype_font(d, face, style, true);
        if (!tt.empty()) return {tt, -1};
    }
    if (i < 0) i = ps_font_index(d->fontface, style);
    // Cannot fail, as Helvetica is in the alias table; the index used below is therefore valid.
    if (i < 0) i = ps_font_index("Helvetica", style);
    return {ps_font_table[i].name, i};
}

void ps_kmcl_text(ps_device *d, gr_device *dev, int32_t x, int32_t y, const char *text, int length)
{
    kmcl_capture cap;
    kmcl_stream *ks = kmcl_capture_stream(&cap, 254, 1, 0);
    if (!ks) return;
    uint8_t crs = 0;
    kmcl_write_lines(&crs, ks, text, length);
    // The line end makes the stream finish its line, so that the record is complete before the
    // flush.
    kmcl_write_lines(&crs, ks, "\n", 1);
    kmcl_flush(ks);
    kmcl_stream_free(ks);
    if (cap.records.empty()) {
        ps_set_current(d, x, y);
        return;
    }
    // The line record is held by value: nothing is copied past its end.
    const std::vector<uint8_t> &recv = cap.records.back();
    const uint8_t *rec = recv.data();
    const std::string plain(kmcl_line_text(rec), static_cast<size_t>(std::max(0, kmcl_line_text_length(rec))));
    if (d->korvafonts) {
        ps_stroke_text(d, dev, x, y, plain);
        return;
    }
    const uint8_t *runs = kmcl_line_runs(rec);
    std::vector<std::string> faces;
    {
        const char *f = kmcl_line_faces(rec);
        // The face names follow one another, each ended by a null, and an empty name ends the
        // list. Reading stops at the smaller of the size stated in the record and the bytes
        // actually held, and strnlen keeps a last name without its null inside that limit.
        const char *end = reinterpret_cast<const char *>(rec) + std::min<size_t>(kmcl_line_size(rec), recv.size());
        while (f < end && *f) {
            const size_t n = strnlen(f, static_cast<size_t>(end - f));
            faces.emplace_back(f, n);
            f += n + 1;
        }
    }
    struct run {
        std::string text;
        ps_run_face font;
        uint16_t style;
    };
    std::vector<run> rs;
    {
        size_t next_face = 0;
        std::string face = d->fontface;
        uint16_t prev = 0;
        int pos = 0;
        const int plen = static_cast<int>(plain.size());
        while (pos < plen) {
            uint16_t style = 0;
            // Gives the end of the run that covers pos, together with its style. 0 means there is
            // no run. An end that does not lie beyond pos is taken as the end of the text, without
            // which the loop would never move on.
            int end = xlit_lookup(runs, pos, &style);
            if (end == 0) break;
            if (end <= pos) end = plen;
            end = std::min(end, plen);
            // The face bits change wherever a new face begins, and each change uses up the next
            // name of the list. If the list runs out, the name is empty and ps_run_font falls back
            // to the base face.
            if ((style ^ prev) & KMCL_ST_FACE)
                face = ps_tidy_name(ps_face_alias(d, next_face < faces.size() ? faces[next_face++] : ""));
            prev = style;
            rs.push_back({plain.substr(pos, end - pos), {face, -1}, style});
            pos = end;
        }
    }
    ps_set_current(d, x, y);
    const int32_t F = ps_iround(ps_text_device_size(d, dev));
    if (F < 1) return;
    int32_t dx, dy;
    ps_text_offset(d, F, &dx, &dy);
    const double H = d->text_angle;
    auto size_of = [&](const run &r) {
        // Raised and lowered text is set at 0.583 of the size, cut to whole units: 120 gives 69.
        return (r.style & (KMCL_ST_SUP | KMCL_ST_SUB)) ? static_cast<int32_t>(F * 0.583) : F;
    };
    auto latin1 = [&](const run &r) {
        // Text for Latin fonts and embedded TrueType faces is converted to Latin-1. Symbol and
        // dingbat fonts get their bytes as they are, since these pick glyphs by position.
        return r.font.index < 0 || std::strcmp(ps_font_table[r.font.index].encoding, "ISOLatin1Encoding") == 0;
    };
    // Pass 1: every run's font defined (table fonts re-encoded, TrueType
    // faces embedded) before the text uses it.
    for (run &r : rs) {
        r.font = ps_run_font(d, r.font.name, r.style, !r.text.empty());
        if (r.font.index >= 0 && !d->font_defined[r.font.index]) ps_define_font(d, r.font.index, false);
    }
    if (d->text_halign == 1 || d->text_halign == 2) {
        // The width of the whole text is known only to the interpreter, which has the fonts. The
        // code written here therefore adds up the string widths of all runs in PostScript, each in
        // its own font and size, starting from the 0 on top of the anchor.
        ps_line_out(d, ps_fmt("%d %d 0", x + dx, y + dy));
        for (const run &r : rs) {
            if (r.text.empty()) continue;
            ps_line_out(d, ps_fmt("/%s-0 findfont %d yratio mul scalefont setfont", r.font.name.c_str(), size_of(r)));
            ps_line_out(d, ps_string_literal(r.text, latin1(r)) + " stringwidth pop add");
        }
        ps_line_out(d, d->text_halign == 2 ? "xratio div" : "2 div xratio div");
        // Turns "x y width" into the start point: x less width times the cosine and y less width
        // times the sine of the angle. The width was divided by xratio before, because Stxtl
        // expects device units and multiplies by the ratio itself.
        ps_line_out(d, ps_fmt("dup 4 3 roll exch %.3f cos mul sub 3 1 roll %.3f sin mul sub 2 copy", H, H));
    } else {
        ps_line_out(d, ps_fmt("%d %d 2 copy", x + dx, y + dy));
    }
    // On entry to each round the operand stack holds the pen position twice. The upper copy is
    // used up by Stxtl, the lower one is kept to work out where the next run starts. Every round
    // must leave two copies again.
    for (const run &r : rs) {
        if (r.text.empty()) continue;
        ps_line_out(d, ps_fmt("/fntsize {/%s-0 findfont exch scalefont setfont } def", r.font.name.c_str()));
        // Only the upper copy is moved, at right angles to the baseline, so the next run returns
        // to the line by itself. For a size of 120 a superscript is raised by 120 * 11 / 21 = 62
        // and a subscript lowered by 17.
        if (r.style & KMCL_ST_SUP)
            ps_line_out(d, ps_fmt("%d dup 4 3 roll exch %.3f sin mul sub 3 1 roll %.3f cos mul add", F * 11 / 21, H, H));
        else if (r.style & KMCL_ST_SUB)
            ps_line_out(d, ps_fmt("%d dup 4 3 roll exch %.3f sin mul sub 3 1 roll %.3f cos mul add", -F / 7, H, H));
        ps_line_out(d, ps_fmt("%.3f %d", H, size_of(r)));
        ps_line_out(d, ps_string_literal(r.text, latin1(r)) + " Stxtl");
        // Stxtl has left the run's font set, so the width can be measured without choosing it
        // again. The pen then advances by that width along the angle and is doubled for the next
        // round.
        ps_line_out(d, ps_string_literal(r.text, latin1(r)) + " stringwidth pop xratio div");
        ps_line_out(d, ps_fmt("dup 4 3 roll exch %.3f cos mul add 3 1 roll %.3f sin mul add 2 copy", H, H));
    }
    // Clears the two copies of the pen position, two numbers each. They are there even when every
    // run was empty.
    ps_line_out(d, "pop pop pop pop");
}

// ---- serset kinds ----

void ps_pointcloud(ps_device *d, gr_device *dev, int serset, int v1, int v2, const int32_t box[4])
{
    const gr_state &st = dev->st;
    gr_walk_pointcloud(serset, v1, v2, box,
                       [&](int32_t X, int32_t Y) { ps_marker(d, X, Y, st.symbolsize, st.symbolangle, st.symbol); });
}

void ps_scatter(ps_device *d, gr_device *dev, int serset, int xv, int yv, int wv, double scale)
{
    // The walker works out positions and sizes, and a weight variable of -1 with scale 0 stands
    // for an unweighted plot. Angle and symbol are the same for the whole plot.
    const gr_state &st = dev->st;
    gr_walk_scatter(dev, serset, xv, yv, wv, scale,
                    [&](int32_t X, int32_t Y, int32_t size) { ps_marker(d, X, Y, size, st.symbolangle, st.symbol); });
}

void ps_scatter_line(ps_device *d, gr_device *dev, int serset, int xv, int yv)
{
    if (!gr_serset_ready(serset)) return;
    const int type = dev->st.scatterline_connect_type;
    bool restart = true;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(xv, i), y = serset_value(yv, i);
        if (gr_serset_missing(x) || gr_serset_missing(y)) {
            // A missing value breaks the line, unless missing values are to be bridged; then the
            // next valid point is joined to the last one drawn.
            if (!dev->st.scatterline_connect_missing) restart = true;
            continue;
        }
        const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
        // Type 4 also starts a new line when x runs backwards. The move passes dashed as true, so
        // the dash pattern begins anew with each piece.
        if (restart || (type == 4 && X < dev->pend.cur_x)) {
            ps_moveto(d, X, Y, true);
            restart = false;
            continue;
        }
        // The stepped lines go through a corner first. From (10, 10) to (30, 40), type 2 goes by
        // way of (30, 10) and type 3 by way of (10, 40). This relies on ps_lineto updating the
        // device's current point with each call.
        if (type == 2) ps_lineto(d, X, dev->pend.cur_y, true);
        else if (type == 3) ps_lineto(d, dev->pend.cur_x, Y, true);
        ps_lineto(d, X, Y, true);
    }
}

void ps_serset_values(ps_device *d, gr_device *dev, int serset, int xv, int yv, int zv, const char *fmt, bool ext)
{
    gr_walk_values(dev, serset, xv, yv, zv, fmt, [&](int32_t X, int32_t Y, const std::string &label) {
        if (ext) ps_kmcl_text(d, dev, X, Y, label.c_str(), static_cast<int>(label.size()));
        else ps_text(d, dev, X, Y, label);
    });
}

void ps_serset_labels(ps_device *d, gr_device *dev, int serset, int xv, int yv, int zv, int64_t handle, bool ext)
{
    gr_walk_labels(dev, serset, xv, yv, zv, handle, [&](int32_t X, int32_t Y, const std::string &label) {
        if (ext) ps_kmcl_text(d, dev, X, Y, label.c_str(), static_cast<int>(label.size()));
        else ps_text(d, dev, X, Y, label);
    });
}

}  // namespace

int ps_font_index(const std::string &name_in, uint16_t style)
{
    const std::string name = name_in == "default" ? std::string("Helvetica") : name_in;
    // Bold adds 1 and italic 2 to the position in the alias's faces. Families must be searched
    // before full face names: "Courier" and "Helvetica" stand in both tables, and a match in the
    // font table ignores the style.
    const bool bold = style & 0x10, italic = style & 0x08;
    for (const ps_alias &a : ps_font_aliases)
        if (same_ci(name, a.family)) return a.faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
    for (int i = 0; i < 35; ++i)
        if (same_ci(name, ps_font_table[i].name)) return i;
    return -1;
}

std::string ps_string_literal(const std::string &text, bool latin1)
{
    std::string bytes = text;
    // Plain ASCII is the same in both encodings and skips the conversion. If the conversion gives
    // null, the original bytes are written.
    if (latin1 && std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        char *conv = ustr_to_latin1_new(text.c_str(), static_cast<int64_t>(text.size()));
        if (conv) {
            bytes = conv;
            xfree(conv);
        }
    }
    std::string out = "(";
    for (unsigned char b : bytes) {
        // Always three octal digits, such as \351 for byte 233, so that a digit following in the
        // text is not read as part of the code.
        if (b < 32 || b > 126) {
            char o[8];
            std::snprintf(o, sizeof o, "\\%03o", b);
            out += o;
        } else if (b == '\\' || b == '(' || b == ')') {
            out += '\\';
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(b);
        }
    }
    return out + ")";
}

void rgb_to_cmyk(double r, double g, double b, double out[4])
{
    const double c = 1 - r, m = 1 - g, y = 1 - b;
    // The part common to all three inks is printed as black and taken out of each. Red 0.2, green
    // 0.4, blue 0.6 gives 0.8, 0.6 and 0.4, hence k = 0.4 and the result 0.4, 0.2, 0, 0.4. At
    // least one of the first three is 0.
    const double k = std::min({c, m, y});
    out[0] = c - k;
    out[1] = m - k;
    out[2] = y - k;
    out[3] = k;
}

std::string eps_bounding_box(double w, double h)
{
    // The magnifications have no range: a page can lie beyond the 32-bit
    // integers, so the rounded-up sizes are written as whole numbers of
    // any size (adding 0 makes a page just below zero "0", not "-0").
    return ps_fmt("%%%%BoundingBox: %d %d %.0f %.0f", 0, 0, std::ceil(w) + 0.0, std::ceil(h) + 0.0);
}

std::string eps_dos_header(uint32_t eps_len, uint32_t tiff_len)
{
    std::string h(32, '\0');
    auto put = [&](size_t at, uint32_t v) {
        // Low byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, 0xC6D3D0C5u);
    put(4, 32);
    // The PostScript part follows directly on the 32 bytes of the header, and the TIFF preview
    // follows directly on it: with 1000 bytes of PostScript the preview starts at 1032. The file
    // has to be put together in that order, without gaps.
    put(8, eps_len);
    put(12, 0);
    put(16, 0);
    put(20, 32 + eps_len);
    put(24, tiff_len);
    put(28, 0x0000FFFFu);
    return h;
}

bool ps_flush(ps_device *d)
{
    if (d->write_failed) return false;
    size_t at = 0;
    while (at < d->out.size()) {
        // Pieces of at most 1 MiB, because the length is passed as an int and the buffer's size
        // may not fit one.
        const int n = static_cast<int>(std::min<size_t>(d->out.size() - at, 1 << 20));
        const int w = fd_write_all(d->fd, d->out.data() + at, n);
        // A short write counts as a failure of the whole export. The buffer is emptied, and from
        // then on ps_put and this function refuse at once, so nothing is written after a gap.
        if (w != n) {
            d->write_failed = true;
            d->out.clear();
            return false;
        }
        at += static_cast<size_t>(n);
    }
    d->out.clear();
    return true;
}

void ps_device_setup(ps_device *d)
{
    // The eps flag picks one of two sets of preferences. Setup copies them into the device, so a
    // change to the preferences takes effect with the next setup only.
    const gr_ps_settings &g = d->eps ? gr_eps_prefs : gr_ps_prefs;
    d->xsize = g.head.xsize;
    d->ysize = g.head.ysize;
    d->usegphsize = g.head.usegphsize;
    d->mag = g.head.mag;
    d->xmag = g.head.xmag;
    d->ymag = g.head.ymag;
    d->korvafonts = g.head.korvafonts;
    d->prlogo = g.head.prlogo;
    d->preview = d->eps ? g.head.preview : 0;
    d->cmyk = g.prcmyk;
    d->orientation = g.orientation;
    d->fontdir = g.fontdir;
    d->fontface = g.faces.fontface;
    d->fontfacemono = g.faces.fontfacemono;
    d->fontfacesans = g.faces.fontfacesans;
    d->fontfaceserif = g.faces.fontfaceserif;
    d->fontfacesymbol = g.faces.fontfacesymbol;
    if (!d->eps) {
        // PostScript takes its TrueType faces from the system font folders.
        const std::vector<std::string> folders = font_folders();
        // If the system names no folders, the folder from the preferences stays in force. The
        // folders are joined with ';', one of the separators ps_truetype_font splits at.
        if (!folders.empty()) {
            d->fontdir.clear();
            for (const std::string &f : folders) d->fontdir += (d->fontdir.empty() ? "" : ";") + f;
        }
        // Margins and page size matter only for a full page; the prolog does not use them when it
        // places an EPS graph.
        d->lmargin = g.head.lmargin;
        d->tmargin = g.head.tmargin;
        d->pagesize = g.pagesize;
        d->pageheight = g.pageheight;
        d->pagewidth = g.pagewidth;
    }
    // A scheme number outside the table falls back to the first scheme instead of reading past its
    // end.
    const int sc = g.head.scheme >= 0 && g.head.scheme < GR_SCHEMES ? g.head.scheme : 0;
    const gr_scheme &s = gr_schemes[sc];
    gr_scheme_pens(s, d->pens, &d->symmag_all, d->symmag);
    d->usepens = s.usepens;
}

namespace {

ps_device *ps_of(void *ctx) { return static_cast<ps_device *>(ctx); }

// Opens the fill path at the current point.
void ps_poly_begin(ps_device *d)
{
    // Set before any path is written: it makes ps_moveto and ps_lineto add points to the path
    // instead of stroking segments. The first point has to be written here, since the move that
    // led to it wrote nothing.
    d->in_polygon = true;
    ps_line_out(d, "Sbp");
    ps_line_out(d, ps_fmt("%d %d Sm", ps_iround(d->cur_xf), ps_iround(d->cur_yf)));
}

void ps_poly_end(ps_device *d)
{
    // Alignment first, then fill, the reverse of the order in which Sep takes them off the stack.
    ps_line_out(d, ps_fmt("%d %d Sep", d->align_stroke, d->sfill));
    d->in_polygon = false;
}

void ps_bezier(ps_device *d, const int32_t p[8])
{
    // The curve brings its own start point, so the current point from before does not matter.
    ps_line_out(d, ps_fmt("%d %d Sm", p[0], p[1]));
    ps_line_out(d, ps_fmt("%d %d %d %d %d %d Scrv", p[2], p[3], p[4], p[5], p[6], p[7]));
    ps_set_current(d, p[6], p[7]);
}

// The PostScript device's drawing: the open paths of lines are drawn line
// by line, so their begin and end draw nothing.
const gr_device_ops ps_ops = {
    .ready = [](void *c, gr_device *dev) {
        // Runs first: ps_set_current, the dash setup and the half line width all reach the graph
        // device through this pointer. Without a context the call reports that the device is not
        // ready.
        if (!c) return false;
        ps_of(c)->device = dev;
        return true;
    },
    .begin = [](void *c, gr_device *) { ps_of(c)->finished = false; },
    .end = [](void *c, gr_device *) {
        ps_device *d = ps_of(c);
        // The flag makes sure that a drawing gets one trailer, whether close has already written
        // it or only end is called. begin clears it for the next drawing.
        if (!d->finished) {
            d->finished = true;
            ps_trailer(d);
        }
    },
    .page = [](void *c, gr_device *dev, int) { ps_graph_prolog(ps_of(c), dev); },
    .close = [](void *c, gr_device *) {
        ps_trailer(ps_of(c));
        ps_of(c)->finished = true;
    },
    .pen = [](void *c, gr_device *dev) { ps_pen_commit(ps_of(c), dev); },
    .fill = [](void *c, gr_device *dev) { ps_fill_commit(ps_of(c), dev); },
    .font = [](void *c, gr_device *dev) { ps_text_commit(ps_of(c), dev); },
    .antialias = nullptr,
    .line = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        // Lines, line steps and moves that come from the drawing pass dashed as true; only the
        // stroker's own pieces pass false.
        ps_line(ps_of(c), x1, y1, x2, y2, true);
    },
    .lineto = [](void *c, gr_device *, int32_t x, int32_t y) { ps_lineto(ps_of(c), x, y, true); },
    .moveto = [](void *c, gr_device *, int32_t x, int32_t y) { ps_moveto(ps_of(c), x, y, true); },
    .rect = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ps_rect(ps_of(c), x1, y1, x2, y2);
    },
    .oval = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ps_ellipse(ps_of(c), x1, y1, x2, y2);
    },
    .marker = [](void *c, gr_device *, int32_t x, int32_t y, int32_t size, int32_t angle, int symbol) {
        ps_marker(ps_of(c), x, y, size, angle, symbol);
    },
    .text = [](void *c, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        // The text is copied by its length, so it need not end with a null.
        ps_text(ps_of(c), dev, x, y, std::string(text, static_cast<size_t>(len)));
    },
    .kmcl_text = [](void *c, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        ps_kmcl_text(ps_of(c), dev, x, y, text, len);
    },
    .pie = [](void *c, gr_device *, int32_t x, int32_t y, int32_t r, double a1, double a2) {
        ps_pie(ps_of(c), x, y, r, a1, a2);
    },
    .poly_begin = [](void *c, gr_device *) { ps_poly_begin(ps_of(c)); },
    .poly_end = [](void *c, gr_device *) { ps_poly_end(ps_of(c)); },
    .path_begin = nullptr,
    .path_end = nullptr,
    .bezier = [](void *c, gr_device *, const int32_t pts[8]) { ps_bezier(ps_of(c), pts); },
    .curveto = [](void *c, gr_device *, const int32_t p[8]) {
        // The first pair of the points is left out, because ps_curveto starts from the current
        // point; .bezier above uses all four pairs.
        ps_curveto(ps_of(c), p[2], p[3], p[4], p[5], p[6], p[7]);
    },
    .sleep = nullptr,
    .update = nullptr,
    .object_begin = nullptr,
    .object_end = nullptr,
    .pointcloud = [](void *c, gr_device *dev, int s, int xv, int yv, const int32_t box[4]) {
        ps_pointcloud(ps_of(c), dev, s, xv, yv, box);
    },
    .scatter = [](void *c, gr_device *dev, int s, int xv, int yv) { ps_scatter(ps_of(c), dev, s, xv, yv, -1, 0); },
    .scatter_weighted = [](void *c, gr_device *dev, int s, int xv, int yv, int wv, double scale) {
        ps_scatter(ps_of(c), dev, s, xv, yv, wv, scale);
    },
    .scatter_line = [](void *c, gr_device *dev, int s, int xv, int yv) { ps_scatter_line(ps_of(c), dev, s, xv, yv); },
    .values = [](void *c, gr_device *dev, int s, int xv, int yv, int zv, const char *fmt, bool kmcl) {
        ps_serset_values(ps_of(c), dev, s, xv, yv, zv, fmt, kmcl);
    },
    .labels = [](void *c, gr_device *dev, int s, int xv, int yv, int zv, int64_t handle, bool kmcl) {
        ps_serset_labels(ps_of(c), dev, s, xv, yv, zv, handle, kmcl);
    },
    .after = nullptr,
    .lines_keep_serset = true,
};

}  // namespace

// Besides serving the replay, this is the function ps_stroke_text hands to the shared text code,
// so the strokes of the letters pass through the same table as any other line.
bool ps_device_entry(void *ctx, gr_device *dev, int code) { return gr_device_call(ps_ops, ctx, dev, code); }
