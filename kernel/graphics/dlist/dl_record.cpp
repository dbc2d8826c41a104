// Recorders of the display-list stream.
#include "kernel/graphics/dlist/dl_record.h"

#include <cmath>
#include <cstring>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/interp/core/utilities.h"

gr_device *gr_current = nullptr;
gr_save_mirror gr_mirror;

namespace {

void gr_mirror_write_out()
{
    if (gr_mirror.fill > 0 && fd_write_all(gr_mirror.fd, gr_mirror.buf, gr_mirror.fill) != gr_mirror.fill)
        gr_mirror.failed = 1;
    gr_mirror.fill = 0;
}

void gr_mirror_put(const uint8_t *bytes, int n)
{
    if (n == 1 ? gr_mirror.fill >= 512 : gr_mirror.fill + n >= 512) gr_mirror_write_out();
    std::memcpy(gr_mirror.buf + gr_mirror.fill, bytes, static_cast<size_t>(n));
    gr_mirror.fill += n;
}

void gr_put_le(gr_device *dev, uint64_t v, int n)
{
    if (!dev || dev->st.no_record) return;
    uint8_t bytes[8];
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    if (gr_mirror.active) gr_mirror_put(bytes, n);
    dl_append(&dev->dl, bytes, n);
}

bool gr_op4(gr_device *dev, int op, int x1, int y1, int x2, int y2)
{
    if (!dev) return false;
    gr_put_u8(dev, op);
    gr_put_i16(dev, x1);
    gr_put_i16(dev, y1);
    gr_put_i16(dev, x2);
    gr_put_i16(dev, y2);
    gr_pending &p = dev->pend;
    p.op = op;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    return gr_exec_op(dev);
}

// Opcodes with one point: 49 lineto and 57 rlineto fill (x2, y2), the
// others (x1, y1).
bool gr_op2(gr_device *dev, int op, int x, int y)
{
    if (!dev) return false;
    dl_buffer &b = dev->dl;
    if (!dev->st.no_record && !gr_mirror.active && b.mode == DL_MODE_RECORD && b.len + 5 < DL_BLOCK_SIZE) {
        // Opcode and both values end inside the block: the layout of the
        // three appends, without their checks.
        uint8_t *q = b.block + b.len;
        q[0] = static_cast<uint8_t>(op);
        q[1] = static_cast<uint8_t>(x);
        q[2] = static_cast<uint8_t>(x >> 8);
        q[3] = static_cast<uint8_t>(y);
        q[4] = static_cast<uint8_t>(y >> 8);
        b.len += 5;
        b.total += 5;
    } else {
        gr_put_u8(dev, op);
        gr_put_i16(dev, x);
        gr_put_i16(dev, y);
    }
    gr_pending &p = dev->pend;
    p.op = op;
    if (op == 49 || op == 57) {
        p.x2 = x;
        p.y2 = y;
    } else {
        p.x1 = x;
        p.y1 = y;
    }
    return gr_exec_op(dev);
}

void gr_attr_head(gr_device *dev, int sub)
{
    gr_put_u8(dev, 148);
    gr_put_u8(dev, sub);
    dev->pend.op = 148;
    dev->pend.attr = sub;
}

int gr_state_u8(const gr_state &st, int sub)
{
    switch (sub) {
    case 1: return st.symbol;
    case 3: return st.pen & 0xff;
    case 8: return st.shade.shadepattern;
    case 13: return st.text.texthalign;
    case 14: return st.text.textvalign;
    case 21: return st.scatterline_connect_type;
    case 22: return st.scatterline_connect_missing;
    case 29: return st.xtransform;
    case 30: return st.ytransform;
    case 32: return st.naturally_white;
    case 33: return st.usepens;
    case 43: return st.textorient;
    case 44: return st.shade.shadeopacity & 0xff;
    case 45: return st.line.lineopacity & 0xff;
    case 46: return st.text.textopacity & 0xff;
    case 192: return st.antialias;
    case 194: return st.line.alignstroke & 0xff;
    default: return -1;
    }
}

void gr_pend_u8(gr_pending &p, int sub, uint8_t v)
{
    switch (sub) {
    case 1: p.symbol = v; break;
    case 3: p.pen = v; break;
    case 8: p.shadepattern = v; break;
    case 13: p.texthalign = v; break;
    case 14: p.textvalign = v; break;
    case 21: p.scatterline_connect_type = v; break;
    case 22: p.scatterline_connect_missing = v; break;
    case 29: p.xtransform = v; break;
    case 30: p.ytransform = v; break;
    case 32: p.naturally_white = v; break;
    case 33: p.usepens = v; break;
    case 43: p.textorient = v; break;
    case 44: p.shadeopacity = v; break;
    case 45: p.lineopacity = v; break;
    case 46: p.textopacity = v; break;
    case 192: p.antialias = v; break;
    case 194: p.alignstroke = v; break;
    default: break;
    }
}

int gr_state_i16(const gr_state &st, int sub)
{
    switch (sub) {
    case 2: return st.symbolsize;
    case 12: return st.text.textangle;
    case 36: return st.texttangent;
    case 40: return st.arrowfill;
    case 41: return st.arrowcurve;
    case 42: return st.arrowline;
    case 195: return st.symbolangle;
    default: return -1;
    }
}

void gr_pend_i16(gr_pending &p, int sub, int v)
{
    switch (sub) {
    case 2: p.symbolsize = v; break;
    case 12: p.textangle = v; break;
    case 36: p.texttangent = static_cast<uint8_t>(v); break;
    case 40: p.arrowfill = static_cast<uint8_t>(v); break;
    case 41: p.arrowcurve = v; break;
    case 42: p.arrowline = v; break;
    case 195: p.symbolangle = v; break;
    default: break;
    }
}

double *gr_state_double(gr_state &st, int sub)
{
    switch (sub) {
    case 7: return &st.shade.shadelevel;
    case 11: return &st.text.textsize;
    case 16: return &st.xalpha;
    case 17: return &st.xbeta;
    case 18: return &st.yalpha;
    case 19: return &st.ybeta;
    case 23: return &st.line.linewidth;
    case 24: return &st.gbeta;
    case 25: return &st.jitter;
    case 26: return &st.jitterseed;
    case 37: return &st.arrowlength;
    case 38: return &st.arrowblength;
    case 39: return &st.arrowwidth;
    default: return nullptr;
    }
}

double *gr_pend_double(gr_pending &p, int sub)
{
    switch (sub) {
    case 7: return &p.shadelevel;
    case 11: return &p.textsize;
    case 16: return &p.xalpha;
    case 17: return &p.xbeta;
    case 18: return &p.yalpha;
    case 19: return &p.ybeta;
    case 23: return &p.linewidth;
    case 24: return &p.gbeta;
    case 25: return &p.jitter;
    case 26: return &p.jitterseed;
    case 37: return &p.arrowlength;
    case 38: return &p.arrowblength;
    case 39: return &p.arrowwidth;
    default: return nullptr;
    }
}

const int32_t *gr_state_rgb(const gr_state &st, int sub)
{
    switch (sub) {
    case 4: return st.line.linergb;
    case 6: return st.shade.shadergb;
    case 10: return st.text.textrgb;
    default: return nullptr;
    }
}

}  // namespace

void gr_put_u8(gr_device *dev, int v) { gr_put_le(dev, static_cast<uint8_t>(v), 1); }
void gr_put_i16(gr_device *dev, int v) { gr_put_le(dev, static_cast<uint16_t>(v), 2); }
void gr_put_i32(gr_device *dev, int32_t v) { gr_put_le(dev, static_cast<uint32_t>(v), 4); }
void gr_put_i64(gr_device *dev, int64_t v) { gr_put_le(dev, static_cast<uint64_t>(v), 8); }

void gr_put_double(gr_device *dev, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    gr_put_le(dev, bits, 8);
}

int gr_write_header(gr_device *dev, int with_opacity, double xsize, double ysize, int red,
                    int green, int blue, int opacity, int usepens, int kind, int naturally_white)
{
    if (!dev) return 0;
    if (gr_mirror.fd >= 0) {
        gr_mirror.active = 1;
        gr_mirror.fill = 0;
    }
    dev->dl.from_file = 0;
    long number = dev->scr_window_number < 0 ? 0 : dev->scr_window_number;
    const int rc = dl_begin_record(&dev->dl, number);
    int32_t xe, ye;
    gr_page_extents(xsize, ysize, &xe, &ye);
    gr_put_u8(dev, 129);
    gr_put_u8(dev, 132);
    gr_put_u8(dev, kind == 0 ? 8 : 36);
    gr_put_u8(dev, 2);
    gr_set_u8_attr(dev, 32, kind == 2 ? naturally_white : 0);
    gr_set_u8_attr(dev, 33, usepens);
    const int op = with_opacity ? 160 : 0;
    gr_put_u8(dev, op);
    gr_put_i16(dev, xe);
    gr_put_i16(dev, ye);
    gr_put_double(dev, xsize);
    gr_put_double(dev, ysize);
    gr_put_u8(dev, red);
    gr_put_u8(dev, green);
    gr_put_u8(dev, blue);
    if (with_opacity) gr_put_u8(dev, opacity);
    gr_pending &p = dev->pend;
    p.op = op;
    p.x_extent = xe;
    p.y_extent = ye;
    p.xsize = xsize;
    p.ysize = ysize;
    p.red = red & 0xff;
    p.green = green & 0xff;
    p.blue = blue & 0xff;
    p.bg_opacity = opacity & 0xff;
    dev->poly_open = 0;
    dev->object_open = 0;
    dev->object_ids[0] = 0;
    gr_exec_op(dev);
    return rc;
}

bool gr_op_close(gr_device *dev)
{
    if (!dev) return false;
    gr_put_u8(dev, 15);
    if (gr_mirror.active) {
        gr_mirror_write_out();
        gr_mirror.active = 0;
    }
    dev->pend.op = 15;
    return gr_exec_op(dev);
}

bool gr_line(gr_device *dev, int x1, int y1, int x2, int y2) { return gr_op4(dev, 48, x1, y1, x2, y2); }
bool gr_rectangle(gr_device *dev, int x1, int y1, int x2, int y2) { return gr_op4(dev, 51, x1, y1, x2, y2); }
bool gr_oval(gr_device *dev, int x1, int y1, int x2, int y2) { return gr_op4(dev, 62, x1, y1, x2, y2); }
bool gr_lineto(gr_device *dev, int x, int y) { return gr_op2(dev, 49, x, y); }
bool gr_moveto(gr_device *dev, int x, int y) { return gr_op2(dev, 50, x, y); }
bool gr_rlineto(gr_device *dev, int dx, int dy) { return gr_op2(dev, 57, dx, dy); }
bool gr_rmoveto(gr_device *dev, int dx, int dy) { return gr_op2(dev, 58, dx, dy); }
bool gr_point(gr_device *dev, int x, int y) { return gr_op2(dev, 52, x, y); }

bool gr_sleep(gr_device *dev, int ms)
{
    if (!dev) return false;
    gr_put_u8(dev, 53);
    gr_put_i32(dev, ms);
    dev->pend.op = 53;
    dev->pend.sleep_ms = ms;
    return gr_exec_op(dev);
}

bool gr_simple_op(gr_device *dev, int op)
{
    if (!dev) return false;
    gr_put_u8(dev, op);
    dev->pend.op = op;
    return gr_exec_op(dev);
}

bool gr_curveto(gr_device *dev, int op, const int32_t pts[6])
{
    if (!dev) return false;
    gr_put_u8(dev, op);
    for (int i = 0; i < 6; ++i) gr_put_i32(dev, pts[i]);
    gr_pending &p = dev->pend;
    p.op = op;
    p.x2 = pts[0];
    p.y2 = pts[1];
    p.x3 = pts[2];
    p.y3 = pts[3];
    p.x4 = pts[4];
    p.y4 = pts[5];
    return gr_exec_op(dev);
}

bool gr_bezier(gr_device *dev, const int32_t pts[8])
{
    if (!dev) return false;
    gr_put_u8(dev, 66);
    for (int i = 0; i < 8; ++i) gr_put_i32(dev, pts[i]);
    gr_pending &p = dev->pend;
    p.op = 66;
    p.x1 = pts[0];
    p.y1 = pts[1];
    p.x2 = pts[2];
    p.y2 = pts[3];
    p.x3 = pts[4];
    p.y3 = pts[5];
    p.x4 = pts[6];
    p.y4 = pts[7];
    return gr_exec_op(dev);
}

bool gr_text_op(gr_device *dev, int op, int x, int y, const char *text)
{
    if (!dev) return false;
    size_t n = std::strlen(text);
    // The pending slot holds GR_TEXT_SLOT bytes with the NUL; a longer text
    // is cut so that what is recorded is what is executed.
    if (n > GR_TEXT_SLOT - 1) n = GR_TEXT_SLOT - 1;
    gr_put_u8(dev, op);
    const bool at_point = op == 150 || op == 155;
    if (at_point) {
        gr_put_i16(dev, x);
        gr_put_i16(dev, y);
    }
    gr_put_i16(dev, static_cast<int>(n + 1));
    for (size_t i = 0; i < n; ++i) gr_put_u8(dev, static_cast<unsigned char>(text[i]));
    gr_put_u8(dev, 0);
    gr_pending &p = dev->pend;
    p.op = op;
    if (at_point) {
        p.x1 = x;
        p.y1 = y;
    }
    std::memcpy(p.text, text, n);
    p.text[n] = '\0';
    p.text_len = static_cast<int32_t>(n);
    return gr_exec_op(dev);
}

bool gr_pieslice(gr_device *dev, int x, int y, int radius, double a1, double a2)
{
    if (!dev) return false;
    gr_put_u8(dev, 151);
    gr_put_i16(dev, x);
    gr_put_i16(dev, y);
    gr_put_i16(dev, radius);
    gr_put_double(dev, a1);
    gr_put_double(dev, a2);
    gr_pending &p = dev->pend;
    p.op = 151;
    p.x1 = x;
    p.y1 = y;
    p.size = radius;
    p.angle1 = a1;
    p.angle2 = a2;
    return gr_exec_op(dev);
}

bool gr_poly_begin(gr_device *dev)
{
    if (!dev || dev->poly_open) return false;
    dev->poly_open = 1;
    return gr_simple_op(dev, 59);
}

bool gr_poly_end(gr_device *dev)
{
    if (!dev || !dev->poly_open) return false;
    dev->poly_open = 0;
    return gr_simple_op(dev, 60);
}

bool gr_object_begin(gr_device *dev, int id1, int id2, int id3)
{
    if (!dev || dev->object_open) return false;
    gr_put_u8(dev, 69);
    gr_put_i16(dev, id1);
    gr_put_i16(dev, id2);
    gr_put_i16(dev, id3);
    dev->object_open = 1;
    dev->object_ids[0] = id1;
    dev->object_ids[1] = id2;
    dev->object_ids[2] = id3;
    gr_pending &p = dev->pend;
    p.op = 69;
    p.x1 = id1;
    p.y1 = id2;
    p.x2 = id3;
    return gr_exec_op(dev);
}

bool gr_object_end(gr_device *dev)
{
    if (!dev || !dev->object_open) return false;
    dev->object_open = 0;
    dev->object_ids[0] = 0;
    return gr_simple_op(dev, 70);
}

bool gr_pointcloud(gr_device *dev, int serset, int xvar, int yvar, const int32_t box[4])
{
    if (!dev) return false;
    gr_put_u8(dev, 146);
    gr_put_i16(dev, serset);
    gr_put_i16(dev, xvar);
    gr_put_i16(dev, yvar);
    for (int i = 0; i < 4; ++i) gr_put_i32(dev, box[i]);
    gr_pending &p = dev->pend;
    p.op = 146;
    p.serset = serset;
    p.xvar = xvar;
    p.yvar = yvar;
    for (int i = 0; i < 4; ++i) p.box[i] = box[i];
    return gr_exec_op(dev);
}

void gr_set_u8_attr(gr_device *dev, int sub, int v)
{
    if (!dev) return;
    const uint8_t b = static_cast<uint8_t>(v);
    if (!dev->st.force_attrs && gr_state_u8(dev->st, sub) == b) return;
    gr_attr_head(dev, sub);
    gr_put_u8(dev, b);
    gr_pend_u8(dev->pend, sub, b);
    gr_exec_op(dev);
}

void gr_set_i16_attr(gr_device *dev, int sub, int v)
{
    if (!dev) return;
    const int16_t w = static_cast<int16_t>(v);
    int kept = w;
    // 36 and 40 keep only the low byte of the operand.
    if (sub == 36 || sub == 40) kept = static_cast<uint8_t>(w);
    if (!dev->st.force_attrs && gr_state_i16(dev->st, sub) == kept) return;
    gr_attr_head(dev, sub);
    gr_put_i16(dev, w);
    gr_pend_i16(dev->pend, sub, kept);
    gr_exec_op(dev);
}

void gr_set_double_attr(gr_device *dev, int sub, double v)
{
    if (!dev) return;
    double *cur = gr_state_double(dev->st, sub);
    double *slot = gr_pend_double(dev->pend, sub);
    if (!cur || !slot) return;
    if (!dev->st.force_attrs && !std::isnan(v) && *cur == v) return;
    gr_attr_head(dev, sub);
    gr_put_double(dev, v);
    *slot = v;
    gr_exec_op(dev);
}

void gr_set_rgb(gr_device *dev, int sub, int r, int g, int b)
{
    if (!dev) return;
    const int32_t *cur = gr_state_rgb(dev->st, sub);
    if (!cur) return;
    r &= 0xff;
    g &= 0xff;
    b &= 0xff;
    if (!dev->st.force_attrs && cur[0] == r && cur[1] == g && cur[2] == b) return;
    gr_attr_head(dev, sub);
    gr_put_u8(dev, r);
    gr_put_u8(dev, g);
    gr_put_u8(dev, b);
    dev->pend.red = r;
    dev->pend.green = g;
    dev->pend.blue = b;
    gr_exec_op(dev);
}

void gr_set_bounds(gr_device *dev, int sub, double lo, double hi)
{
    if (!dev || (sub != 27 && sub != 28)) return;
    double *cur = sub == 27 ? dev->st.xbounds : dev->st.ybounds;
    double *slot = sub == 27 ? dev->pend.xbounds : dev->pend.ybounds;
    if (!dev->st.force_attrs && cur[0] == lo && cur[1] == hi) return;
    gr_attr_head(dev, sub);
    gr_put_double(dev, lo);
    gr_put_double(dev, hi);
    slot[0] = lo;
    slot[1] = hi;
    gr_exec_op(dev);
}

void gr_set_linedash(gr_device *dev, int n, const int32_t *entries)
{
    if (!dev) return;
    if (n < 0) n = 0;
    if (n > GR_DASH_SLOTS - 1) n = GR_DASH_SLOTS - 1;
    gr_attr_head(dev, 20);
    gr_put_i16(dev, n);
    gr_pending &p = dev->pend;
    p.linedash[0] = n;
    for (int i = 0; i <= n; ++i) {
        gr_put_i32(dev, entries[i]);
        p.linedash[1 + i] = entries[i];
    }
    gr_exec_op(dev);
}

void gr_set_textfont(gr_device *dev, const char *face)
{
    if (!dev) return;
    size_t n = std::strlen(face);
    if (n > GR_FONT_SLOT - 1) n = GR_FONT_SLOT - 1;
    if (!dev->st.force_attrs && std::strlen(dev->st.text.textfont) == n &&
        std::memcmp(dev->st.text.textfont, face, n) == 0)
        return;
    gr_attr_head(dev, 31);
    gr_put_i16(dev, static_cast<int>(n + 1));
    for (size_t i = 0; i < n; ++i) gr_put_u8(dev, static_cast<unsigned char>(face[i]));
    gr_put_u8(dev, 0);
    std::memcpy(dev->pend.textfont, face, n);
    dev->pend.textfont[n] = '\0';
    gr_exec_op(dev);
}

namespace {

void gr_commit(gr_device *dev, int sub, uint8_t dirty)
{
    if (!dev || !dirty) return;
    gr_attr_head(dev, sub);
    gr_exec_op(dev);
}

}  // namespace

void gr_line_commit(gr_device *dev) { if (dev) gr_commit(dev, 5, dev->st.line.pen_dirty); }
void gr_shade_commit(gr_device *dev) { if (dev) gr_commit(dev, 9, dev->st.shade.shade_dirty); }
void gr_text_change(gr_device *dev) { if (dev) gr_commit(dev, 15, dev->st.text.text_dirty); }
