#pragma once
// Recorders: each writes one command of the display-list stream into a
// device's list (little-endian on every machine), stores its operands in
// the pending command and executes it at once through the device.
#include <cstdint>

#include "kernel/graphics/dlist/dl_opcodes.h"

struct gr_device;

// The device into which graph commands record; null while no graph is
// being drawn.
extern gr_device *gr_current;

// The save-file mirror: while a legacy graph is saved, every byte the
// writers append between the header and the end of the graph is also
// written to the save file through a 512-byte buffer. A failed write is
// remembered in failed, which the legacy page's finisher reads.
struct gr_save_mirror {
    int32_t fd = -1;          // the save file that the next header starts mirroring into
    uint8_t active = 0;
    uint8_t failed = 0;
    int32_t fill = 0;
    uint8_t buf[512];
};
extern gr_save_mirror gr_mirror;

// Writers: nothing when the device is null or no_record is set.
void gr_put_u8(gr_device *dev, int v);
void gr_put_i16(gr_device *dev, int v);
void gr_put_i32(gr_device *dev, int32_t v);
void gr_put_i64(gr_device *dev, int64_t v);
void gr_put_double(gr_device *dev, double v);

// The header, the naturally-white and use-pens attributes and the page
// begin of a new graph.
// kind: 0 legacy engine (version 8), else version 36. Returns 0, or 3 when
// the spill file cannot be created (nothing is then recorded, the page
// begin still executes).
int gr_write_header(gr_device *dev, int with_opacity, double xsize, double ysize, int red,
                    int green, int blue, int opacity, int usepens, int kind, int naturally_white);
bool gr_op_close(gr_device *dev);

bool gr_line(gr_device *dev, int x1, int y1, int x2, int y2);
bool gr_rectangle(gr_device *dev, int x1, int y1, int x2, int y2);
bool gr_oval(gr_device *dev, int x1, int y1, int x2, int y2);
bool gr_lineto(gr_device *dev, int x, int y);
bool gr_moveto(gr_device *dev, int x, int y);
bool gr_rlineto(gr_device *dev, int dx, int dy);
bool gr_rmoveto(gr_device *dev, int dx, int dy);
bool gr_point(gr_device *dev, int x, int y);
bool gr_sleep(gr_device *dev, int ms);
// Commands without operands: GR_OP_UPDATE, GR_OP_POINT_HERE,
// GR_OP_PATH_BEGIN, GR_OP_PATH_END.
bool gr_simple_op(gr_device *dev, int op);
bool gr_curveto(gr_device *dev, int op, const int32_t pts[6]);   // GR_OP_CURVETO or GR_OP_RCURVETO
bool gr_bezier(gr_device *dev, const int32_t pts[8]);
// Text at a point (GR_OP_TEXT, GR_OP_KMCL_TEXT) or at the current point
// (GR_OP_TEXT_HERE, GR_OP_KMCL_TEXT_HERE).
bool gr_text_op(gr_device *dev, int op, int x, int y, const char *text);
bool gr_pieslice(gr_device *dev, int x, int y, int radius, double a1, double a2);
bool gr_poly_begin(gr_device *dev);
bool gr_poly_end(gr_device *dev);
bool gr_object_begin(gr_device *dev, int id1, int id2, int id3);
bool gr_object_end(gr_device *dev);
bool gr_pointcloud(gr_device *dev, int serset, int xvar, int yvar, const int32_t box[4]);

// Attribute recorders (GR_OP_ATTR; sub is a gr_attr_code). An unchanged
// value is not recorded unless force_attrs is set; the commits only while
// their block is dirty.

// One-byte attributes: symbol, pen, shade pattern, text alignments,
// connect type and missing, transforms, naturally white, use pens, text
// orientation, the opacities, antialias and stroke alignment.
void gr_set_u8_attr(gr_device *dev, int sub, int v);
// Two-byte attributes: symbol size and angle, text angle and tangent, the
// arrow's fill, curve and line.
void gr_set_i16_attr(gr_device *dev, int sub, int v);
// Real attributes: shade level, text size, the x and y scales, line
// width, the size factor, jitter and its seed, the arrow's sizes.
void gr_set_double_attr(gr_device *dev, int sub, double v);
// The line, shade and text colours.
void gr_set_rgb(gr_device *dev, int sub, int r, int g, int b);
// GR_ATTR_XBOUNDS or GR_ATTR_YBOUNDS.
void gr_set_bounds(gr_device *dev, int sub, double lo, double hi);
// n is the index of the last entry; entries[0..n].
void gr_set_linedash(gr_device *dev, int n, const int32_t *entries);
void gr_set_textfont(gr_device *dev, const char *face);
void gr_line_commit(gr_device *dev);
void gr_shade_commit(gr_device *dev);
void gr_text_change(gr_device *dev);
