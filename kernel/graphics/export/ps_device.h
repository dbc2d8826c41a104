// The PostScript and EPS export device: a replayed display list becomes
// one PostScript document whose head defines a set of drawing procedures
// (points, lines, curves, texts, shapes, markers, pies, polygons) that the
// body calls with coordinates in device units, scaled to points by xratio
// and yratio. One record serves PostScript export and one EPS export.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "kernel/graphics/device/line_stroker.h"

struct gr_device;

struct ps_device {
    gr_device *device = nullptr;
    int fd = -1;
    const char *eol = "\r\n";              // line end of this export
    bool write_failed = false;             // a write failed: nothing more is written
    std::string out;                       // pending output, written in 64 KiB pieces
    double xsize_in = 6, ysize_in = 4;     // drawing size in inches for this page
    double text_rgb[3] = {-1, -1, -1};
    double text_size = 0;
    int32_t text_angle = 0;
    uint8_t text_halign = 0, text_valign = 0;
    double fill_rgb[3] = {-1, -1, -1};
    uint8_t shade_pattern = 0;
    double line_rgb[3] = {-1, -1, -1};
    double line_width_pt = 0;
    int32_t align_stroke = 1;              // 0 inside, 1 centre, 2 outside
    line_stroker stroker{};
    int32_t dash[1 + 20] = {0};
    double xratio = 1, yratio = 1;         // points per device unit
    bool finished = false;
    int32_t pens[10][4] = {};              // red, green, blue, thickness; 0 the background
    int32_t symmag_all = 100;
    int32_t symmag[7] = {100, 100, 100, 100, 100, 100, 100};   // O o S T d p x
    uint8_t usepens = 1;
    uint8_t korvafonts = 0;
    std::string fontdir, fontface, fontfacemono, fontfacesans, fontfaceserif, fontfacesymbol;
    double xsize = 6, ysize = 4;
    uint8_t usegphsize = 1;
    double lmargin = 1, tmargin = 1;
    int32_t mag = 100, xmag = 100, ymag = 100;
    uint8_t prlogo = 1, cmyk = 0, preview = 0;
    int32_t orientation = 0;               // 0 portrait, 1 landscape
    int32_t pagesize = 0;
    double pageheight = 11, pagewidth = 8.5;
    bool eps = false;
    uint8_t sfill = 1;
    bool in_polygon = false;
    int32_t current_pattern = -1;
    bool patterns_ready = false;
    bool pattern_defined[9] = {};
    bool font_defined[35] = {};
    double cur_xf = 0, cur_yf = 0;         // float copy of the current point
    // TrueType faces of the font folders by "family:bold:italic": the file
    // and the name it is embedded under in this document (empty until then).
    struct truetype {
        std::string path, embedded;
    };
    std::map<std::string, truetype> tt_fonts;
    bool tt_scanned = false;
};

// The records of PostScript and of EPS export.
extern ps_device ps_dev, eps_dev;

// Fills the record from the saved EPS settings (eps set) or PostScript
// settings and the colour scheme they name.
void ps_device_setup(ps_device *d);

// The device entry: executes one opcode or the replay codes around it.
// True at the end of the drawing.
bool ps_device_entry(void *ctx, gr_device *dev, int code);

// Writes what is pending to the output; false once a write has failed.
bool ps_flush(ps_device *d);

// "%%BoundingBox: 0 0 W H" with the sizes in points rounded up.
std::string eps_bounding_box(double width_pt, double height_pt);

// (c, m, y, k) of fractions r, g, b.
void rgb_to_cmyk(double r, double g, double b, double out[4]);

// The index of a font of the 35 standard PostScript fonts for a family or
// font name and a KMCL style word (0x10 bold, 0x08 italic); -1 when none.
int ps_font_index(const std::string &name, uint16_t style);
// The PostScript string literal of a text: "(", the bytes (those below 32
// or above 126 as a backslash and three octal digits; backslash and
// parentheses escaped), ")". latin1 converts UTF-8 to ISO-8859-1 first.
std::string ps_string_literal(const std::string &text, bool latin1);

// The 32-byte head of a DOS EPS file holding eps_len bytes of PostScript
// and tiff_len bytes of TIFF preview.
std::string eps_dos_header(uint32_t eps_len, uint32_t tiff_len);
