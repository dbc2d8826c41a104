// The SVG export device: a replayed display list becomes one SVG 1.1
// document. The record holds the output, the picture geometry, the styles
// of the last commits and the settings that the front end fills before
// each export; svg_device_entry is bound as the graph device's entry.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/graphics/device/line_stroker.h"

struct gr_device;

constexpr int SVG_PATH_LIMIT = 32000;      // bytes of path data held in memory
constexpr int SVG_PREFIX_MAX = 32;         // characters of a path prefix
constexpr int SVG_OUT_BUFFER = 65536;

struct svg_device {
    gr_device *device = nullptr;
    int output = -1;
    bool write_failed = false;             // a write failed: nothing more is written
    std::string out;                       // pending output, written in 64 KiB pieces
    double pic_w = 0, pic_h = 0;           // picture size in inches
    int32_t text_rgb[3] = {-1, -1, -1};
    double text_size = 0;
    int32_t text_angle = 0;
    uint8_t text_halign = 0, text_valign = 0;
    int32_t text_opacity = 100;
    int32_t fill_rgb[3] = {-1, -1, -1};
    uint8_t fill_pattern = 9;
    int32_t fill_opacity = 100;
    int32_t line_rgb[3] = {-1, -1, -1};
    double line_width = 0;
    int32_t stroke_align = 1;
    line_stroker stroker{};
    int32_t dash[1 + 20] = {0};
    int32_t line_opacity = 100;
    int32_t dev_w = 1, dev_h = 1;          // the drawing's size in device units
    int32_t vw = 1, vh = 1;                // viewBox width and height
    double cur_x = 0, cur_y = 0;           // last point in viewBox units
    uint8_t finished = 0;
    int32_t pens[10][4] = {};              // red, green, blue, width class; 0 the background
    int32_t color_mode = 0;                // the colour mode colours go through (gr_color_for_mode)
    int32_t symmag_all = 100;
    int32_t symmag[7] = {100, 100, 100, 100, 100, 100, 100};   // O o S T d p x
    std::string fontface, fontfacemono, fontfacesans, fontfaceserif, fontfacesymbol;
    double xsize = 6, ysize = 4;
    uint8_t usegphsize = 1, ignorefont = 0, bgfill = 1, scalestrokewidth = 0, baselineshift = 0, nbsp = 1,
            clipstroke = 1, verbose = 0;
    std::string pathprefix;
    double width_opt = -1, height_opt = -1;
    int32_t width_unit = 0, height_unit = 0;   // 0 not given, 1 pixels, 2 inches
    uint8_t free_aspect = 0;
    uint8_t fill_on = 0;
    uint8_t path_mode = 0;
    bool path_buffered = false;            // path data is held in path (false after an overflow)
    std::string path;
    uint8_t clip_mode = 0;
    int32_t clip_count = 0, path_count = 0, pattern_count = 0;
    std::string path_id;
    std::string pattern_id;
};

// The one record of the SVG exports.
extern svg_device svg_dev;

// Fills the record from the saved SVG export settings and the colour
// scheme they name; the size options unset, verbose off, no path prefix.
void svg_settings_copy();

// The device entry: executes one opcode or the replay codes around it.
// True at the end of the drawing.
bool svg_device_entry(void *ctx, gr_device *dev, int code);

// Writes what is pending to the output; false once a write has failed.
bool svg_flush(svg_device *d);
