// Recorders of the display-list stream.
#include "kernel/graphics/dlist/dl_record.h"

#include <cmath>
#include <cstring>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/interp/core/utilities.h"

// Turns drawing calls into a byte stream and carries them out at the same time. A recorder appends
// the opcode and operands through the gr_put functions, places the same values in dev->pend and
// calls gr_exec_op, so that a replay through gr_decode_op meets the same command. The bytes go to
// dev->dl and, while gr_mirror is active, also to a file descriptor. gr_write_header has to come
// first and gr_op_close last. Attribute setters other than the dash pattern record nothing when
// dev->st already holds the value, unless force_attrs is set.
gr_device *gr_current = nullptr;
// One mirror serves all devices. Setting fd is not enough to start it: active is raised only by
// gr_write_header, so a mirrored stream begins with its header, and gr_op_close lowers it again.
gr_save_mirror gr_mirror;

namespace {

void gr_mirror_write_out()
{
    // A short or failed write is only noted in failed. The buffer is emptied all the same, so
    // drawing goes on and whoever set up the mirror has to look at failed afterwards.
    if (gr_mirror.fill > 0 && fd_write_all(gr_mirror.fd, gr_mirror.buf, gr_mirror.fill) != gr_mirror.fill)
        gr_mirror.failed = 1;
    gr_mirror.fill = 0;
}

void gr_mirror_put(const uint8_t *bytes, int n)
{
    // Keeps fill at 512 or less. A single byte may still take place 511 and bring fill to 512,
    // while a longer item that would reach 512 is preceded by a write: two bytes at fill 510 go to
    // the start of the emptied buffer. The order of the bytes is the same either way.
    if (n == 1 ? gr_mirror.fill >= 512 : gr_mirror.fill + n >= 512) gr_mirror_write_out();
    std::memcpy(gr_mirror.buf + gr_mirror.fill, bytes, static_cast<size_t>(n));
    gr_mirror.fill += n;
}

void gr_put_le(gr_device *dev, uint64_t v, int n)
{
    // With no_record set, neither the list nor the mirror gets the bytes, but the callers still
    // fill dev->pend and execute, so the command is drawn without being kept.
    if (!dev || dev->st.no_record) return;
    uint8_t bytes[8];
    // Shifting puts the lowest byte first whatever the machine's own order, which is the order
    // gr_write_header announces: 0x1234 in two bytes becomes 0x34, 0x12.
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    if (gr_mirror.active) gr_mirror_put(bytes, n);
    dl_append(&dev->dl, bytes, n);
}

bool gr_op4(gr_device *dev, int op, int x1, int y1, int x2, int y2)
{
    // The gr_put functions accept a null device, but dev->pend below does not, so the test is
    // needed here too.
    if (!dev) return false;
    gr_put_u8(dev, op);
    // The stream keeps 16 bits of each coordinate, while dev->pend gets the whole int. Values from
    // -16000 to 49535 come back unchanged from the coordinate reads; 45536, for example, is stored
    // with the bits of -20000 and read as 45536 again.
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

// Commands with one point: lineto and rlineto fill (x2, y2), the others
// (x1, y1).
bool gr_op2(gr_device *dev, int op, int x, int y)
{
    if (!dev) return false;
    dl_buffer &b = dev->dl;
    // The direct path goes around gr_put_le, so it has to repeat the no_record test and leave
    // mirrored streams to the other branch. The comparison is strict: a block that these five
    // bytes would exactly fill is left to dl_append.
    if (!dev->st.no_record && !gr_mirror.active && b.mode == DL_MODE_RECORD && b.len + 5 < DL_BLOCK_SIZE) {
        // Opcode and both values end inside the block: the layout of the
        // three appends, without their checks.
        uint8_t *q = b.block + b.len;
        q[0] = static_cast<uint8_t>(op);
        // Low byte first, as in gr_put_le: 300 is stored as 0x2c, 0x01.
        q[1] = static_cast<uint8_t>(x);
        q[2] = static_cast<uint8_t>(x >> 8);
        q[3] = static_cast<uint8_t>(y);
        q[4] = static_cast<uint8_t>(y >> 8);
        // Both counters must move together by the five bytes written, since dl_append is not there
        // to do it.
        b.len += 5;
        b.total += 5;
    } else {
        gr_put_u8(dev, op);
        gr_put_i16(dev, x);
        gr_put_i16(dev, y);
    }
    gr_pending &p = dev->pend;
    p.op = op;
    if (op == GR_OP_LINETO || op == GR_OP_RLINETO) {
        p.x2 = x;
        p.y2 = y;
    } else {
        p.x1 = x;
        p.y1 = y;
    }
    return gr_exec_op(dev);
}

// Starts an attribute command in both the stream and dev->pend. The caller has to add the operand
// to both and then call gr_exec_op; a commit has no operand and executes at once.
void gr_attr_head(gr_device *dev, int sub)
{
    gr_put_u8(dev, GR_OP_ATTR);
    gr_put_u8(dev, sub);
    dev->pend.op = GR_OP_ATTR;
    dev->pend.attr = sub;
}

// Gives the current value as the byte a stream would hold, so that it can be compared with a new
// operand. The -1 for other sub-codes equals no byte, so gr_set_u8_attr never takes such an
// attribute for unchanged.
int gr_state_u8(const gr_state &st, int sub)
{
    switch (sub) {
    case GR_ATTR_SYMBOL: return st.symbol;
    case GR_ATTR_PEN: return st.pen & 0xff;
    case GR_ATTR_SHADEPATTERN: return st.shade.shadepattern;
    case GR_ATTR_TEXTHALIGN: return st.text.texthalign;
    case GR_ATTR_TEXTVALIGN: return st.text.textvalign;
    case GR_ATTR_CONNECT_TYPE: return st.scatterline_connect_type;
    case GR_ATTR_CONNECT_MISSING: return st.scatterline_connect_missing;
    case GR_ATTR_XTRANSFORM: return st.xtransform;
    case GR_ATTR_YTRANSFORM: return st.ytransform;
    case GR_ATTR_NATURALLY_WHITE: return st.naturally_white;
    case GR_ATTR_USEPENS: return st.usepens;
    case GR_ATTR_TEXTORIENT: return st.textorient;
    case GR_ATTR_SHADEOPACITY: return st.shade.shadeopacity & 0xff;
    case GR_ATTR_LINEOPACITY: return st.line.lineopacity & 0xff;
    case GR_ATTR_TEXTOPACITY: return st.text.textopacity & 0xff;
    case GR_ATTR_ANTIALIAS: return st.antialias;
    case GR_ATTR_ALIGNSTROKE: return st.line.alignstroke & 0xff;
    default: return -1;
    }
}

void gr_pend_u8(gr_pending &p, int sub, uint8_t v)
{
    switch (sub) {
    case GR_ATTR_SYMBOL: p.symbol = v; break;
    case GR_ATTR_PEN: p.pen = v; break;
    case GR_ATTR_SHADEPATTERN: p.shadepattern = v; break;
    case GR_ATTR_TEXTHALIGN: p.texthalign = v; break;
    case GR_ATTR_TEXTVALIGN: p.textvalign = v; break;
    case GR_ATTR_CONNECT_TYPE: p.scatterline_connect_type = v; break;
    case GR_ATTR_CONNECT_MISSING: p.scatterline_connect_missing = v; break;
    case GR_ATTR_XTRANSFORM: p.xtransform = v; break;
    case GR_ATTR_YTRANSFORM: p.ytransform = v; break;
    case GR_ATTR_NATURALLY_WHITE: p.naturally_white = v; break;
    case GR_ATTR_USEPENS: p.usepens = v; break;
    case GR_ATTR_TEXTORIENT: p.textorient = v; break;
    case GR_ATTR_SHADEOPACITY: p.shadeopacity = v; break;
    case GR_ATTR_LINEOPACITY: p.lineopacity = v; break;
    case GR_ATTR_TEXTOPACITY: p.textopacity = v; break;
    case GR_ATTR_ANTIALIAS: p.antialias = v; break;
    case GR_ATTR_ALIGNSTROKE: p.alignstroke = v; break;
    default: break;
    }
}

int gr_state_i16(const gr_state &st, int sub)
{
    switch (sub) {
    case GR_ATTR_SYMBOLSIZE: return st.symbolsize;
    case GR_ATTR_TEXTANGLE: return st.text.textangle;
    case GR_ATTR_TEXTTANGENT: return st.texttangent;
    case GR_ATTR_ARROWFILL: return st.arrowfill;
    case GR_ATTR_ARROWCURVE: return st.arrowcurve;
    case GR_ATTR_ARROWLINE: return st.arrowline;
    case GR_ATTR_SYMBOLANGLE: return st.symbolangle;
    default: return -1;
    }
}

void gr_pend_i16(gr_pending &p, int sub, int v)
{
    switch (sub) {
    case GR_ATTR_SYMBOLSIZE: p.symbolsize = v; break;
    case GR_ATTR_TEXTANGLE: p.textangle = v; break;
    case GR_ATTR_TEXTTANGENT: p.texttangent = static_cast<uint8_t>(v); break;
    case GR_ATTR_ARROWFILL: p.arrowfill = static_cast<uint8_t>(v); break;
    case GR_ATTR_ARROWCURVE: p.arrowcurve = v; break;
    case GR_ATTR_ARROWLINE: p.arrowline = v; break;
    case GR_ATTR_SYMBOLANGLE: p.symbolangle = v; break;
    default: break;
    }
}

// This table and gr_pend_double must list the same sub-codes: gr_set_double_attr silently ignores
// an attribute that is missing from either one.
double *gr_state_double(gr_state &st, int sub)
{
    switch (sub) {
    case GR_ATTR_SHADELEVEL: return &st.shade.shadelevel;
    case GR_ATTR_TEXTSIZE: return &st.text.textsize;
    case GR_ATTR_XALPHA: return &st.xalpha;
    case GR_ATTR_XBETA: return &st.xbeta;
    case GR_ATTR_YALPHA: return &st.yalpha;
    case GR_ATTR_YBETA: return &st.ybeta;
    case GR_ATTR_LINEWIDTH: return &st.line.linewidth;
    case GR_ATTR_GBETA: return &st.gbeta;
    case GR_ATTR_JITTER: return &st.jitter;
    case GR_ATTR_JITTERSEED: return &st.jitterseed;
    case GR_ATTR_ARROWLENGTH: return &st.arrowlength;
    case GR_ATTR_ARROWBLENGTH: return &st.arrowblength;
    case GR_ATTR_ARROWWIDTH: return &st.arrowwidth;
    default: return nullptr;
    }
}

double *gr_pend_double(gr_pending &p, int sub)
{
    switch (sub) {
    case GR_ATTR_SHADELEVEL: return &p.shadelevel;
    case GR_ATTR_TEXTSIZE: return &p.textsize;
    case GR_ATTR_XALPHA: return &p.xalpha;
    case GR_ATTR_XBETA: return &p.xbeta;
    case GR_ATTR_YALPHA: return &p.yalpha;
    case GR_ATTR_YBETA: return &p.ybeta;
    case GR_ATTR_LINEWIDTH: return &p.linewidth;
    case GR_ATTR_GBETA: return &p.gbeta;
    case GR_ATTR_JITTER: return &p.jitter;
    case GR_ATTR_JITTERSEED: return &p.jitterseed;
    case GR_ATTR_ARROWLENGTH: return &p.arrowlength;
    case GR_ATTR_ARROWBLENGTH: return &p.arrowblength;
    case GR_ATTR_ARROWWIDTH: return &p.arrowwidth;
    default: return nullptr;
    }
}

const int32_t *gr_state_rgb(const gr_state &st, int sub)
{
    switch (sub) {
    case GR_ATTR_LINERGB: return st.line.linergb;
    case GR_ATTR_SHADERGB: return st.shade.shadergb;
    case GR_ATTR_TEXTRGB: return st.text.textrgb;
    default: return nullptr;
    }
}

}  // namespace

void gr_put_u8(gr_device *dev, int v) { gr_put_le(dev, static_cast<uint8_t>(v), 1); }
// The cast keeps the low 16 bits, so -1 is stored as 0xff, 0xff and a signed read gives -1 again.
void gr_put_i16(gr_device *dev, int v) { gr_put_le(dev, static_cast<uint16_t>(v), 2); }
void gr_put_i32(gr_device *dev, int32_t v) { gr_put_le(dev, static_cast<uint32_t>(v), 4); }
void gr_put_i64(gr_device *dev, int64_t v) { gr_put_le(dev, static_cast<uint64_t>(v), 8); }

void gr_put_double(gr_device *dev, double v)
{
    uint64_t bits;
    // The bit pattern is copied, not the value converted, so every double comes back exactly, NaN
    // and -0.0 included.
    std::memcpy(&bits, &v, 8);
    gr_put_le(dev, bits, 8);
}

int gr_write_header(gr_device *dev, int with_opacity, double xsize, double ysize, int red,
                    int green, int blue, int opacity, int usepens, int kind, int naturally_white)
{
    if (!dev) return 0;
    // The mirror is switched on before the first byte is put, or its file would lack the header.
    // Setting fill to 0 drops anything left from an earlier graph.
    if (gr_mirror.fd >= 0) {
        gr_mirror.active = 1;
        gr_mirror.fill = 0;
    }
    dev->dl.from_file = 0;
    long number = dev->scr_window_number < 0 ? 0 : dev->scr_window_number;
    // The list must be ready for recording before the gr_put calls below. This result is what the
    // function returns; those of gr_exec_op are not passed on.
    const int rc = dl_begin_record(&dev->dl, number);
    int32_t xe, ye;
    gr_page_extents(xsize, ysize, &xe, &ye);
    gr_put_u8(dev, GR_OP_HEADER);
    gr_put_u8(dev, GR_STREAM_MAGIC);
    // Kind 0 gives version 8 and any other kind 36. gr_decode_op accepts both, so a change here
    // has to keep clear of the ranges it refuses.
    gr_put_u8(dev, kind == 0 ? 8 : 36);
    // States the byte order that gr_put_le always uses; the decoder takes over this value for all
    // later operands.
    gr_put_u8(dev, 2);
    // Both attributes are recorded and executed before the page command, so they are already known
    // when the page begins. Only kind 2 passes naturally_white on; the other kinds set 0.
    gr_set_u8_attr(dev, GR_ATTR_NATURALLY_WHITE, kind == 2 ? naturally_white : 0);
    gr_set_u8_attr(dev, GR_ATTR_USEPENS, usepens);
    const int op = with_opacity ? GR_OP_PAGE_OPACITY : GR_OP_PAGE;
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
    // A graph that broke off may have left a polygon or an object open. Without this reset
    // gr_poly_begin and gr_object_begin would refuse to work on the new page.
    dev->poly_open = 0;
    dev->object_open = 0;
    dev->object_ids[0] = 0;
    gr_exec_op(dev);
    return rc;
}

bool gr_op_close(gr_device *dev)
{
    if (!dev) return false;
    gr_put_u8(dev, GR_OP_CLOSE);
    if (gr_mirror.active) {
        // The write comes after the close opcode has been put, so that the file ends with it, and
        // before active is cleared. The descriptor itself stays open here.
        gr_mirror_write_out();
        gr_mirror.active = 0;
    }
    dev->pend.op = GR_OP_CLOSE;
    return gr_exec_op(dev);
}

bool gr_line(gr_device *dev, int x1, int y1, int x2, int y2) { return gr_op4(dev, GR_OP_LINE, x1, y1, x2, y2); }
bool gr_rectangle(gr_device *dev, int x1, int y1, int x2, int y2) { return gr_op4(dev, GR_OP_RECT, x1, y1, x2, y2); }
bool gr_oval(gr_device *dev, int x1, int y1, int x2, int y2) { return gr_op4(dev, GR_OP_OVAL, x1, y1, x2, y2); }
bool gr_lineto(gr_device *dev, int x, int y) { return gr_op2(dev, GR_OP_LINETO, x, y); }
bool gr_moveto(gr_device *dev, int x, int y) { return gr_op2(dev, GR_OP_MOVETO, x, y); }
bool gr_rlineto(gr_device *dev, int dx, int dy) { return gr_op2(dev, GR_OP_RLINETO, dx, dy); }
bool gr_rmoveto(gr_device *dev, int dx, int dy) { return gr_op2(dev, GR_OP_RMOVETO, dx, dy); }
bool gr_point(gr_device *dev, int x, int y) { return gr_op2(dev, GR_OP_POINT, x, y); }

bool gr_sleep(gr_device *dev, int ms)
{
    if (!dev) return false;
    gr_put_u8(dev, GR_OP_SLEEP);
    gr_put_i32(dev, ms);
    dev->pend.op = GR_OP_SLEEP;
    dev->pend.sleep_ms = ms;
    return gr_exec_op(dev);
}

// Meant for commands without operands. An opcode that has some would make the decoder take the
// following commands for its operands.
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
    // The start is the current point, so only three points are recorded, and they go into the
    // second to fourth point of dev->pend, where gr_decode_op also puts them.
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
    gr_put_u8(dev, GR_OP_BEZIER);
    for (int i = 0; i < 8; ++i) gr_put_i32(dev, pts[i]);
    gr_pending &p = dev->pend;
    p.op = GR_OP_BEZIER;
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
    // The two commands that draw at the current point ignore x and y: nothing is put in the stream
    // for them, and x1 and y1 in dev->pend keep their values.
    const bool at_point = op == GR_OP_TEXT || op == GR_OP_KMCL_TEXT;
    if (at_point) {
        gr_put_i16(dev, x);
        gr_put_i16(dev, y);
    }
    // The length counts the NUL, so abc is recorded as 4 and its bytes, and gr_read_text turns
    // that back into a text_len of 3. The longest text gives exactly GR_TEXT_SLOT, the largest
    // length the reader accepts.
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
    gr_put_u8(dev, GR_OP_PIE);
    gr_put_i16(dev, x);
    gr_put_i16(dev, y);
    gr_put_i16(dev, radius);
    gr_put_double(dev, a1);
    gr_put_double(dev, a2);
    gr_pending &p = dev->pend;
    p.op = GR_OP_PIE;
    p.x1 = x;
    p.y1 = y;
    p.size = radius;
    p.angle1 = a1;
    p.angle2 = a2;
    return gr_exec_op(dev);
}

bool gr_poly_begin(gr_device *dev)
{
    // Polygons do not nest: a second begin records nothing. The false for this refusal looks the
    // same as a false from gr_exec_op, so callers cannot tell them apart.
    if (!dev || dev->poly_open) return false;
    dev->poly_open = 1;
    return gr_simple_op(dev, GR_OP_POLY_BEGIN);
}

bool gr_poly_end(gr_device *dev)
{
    if (!dev || !dev->poly_open) return false;
    dev->poly_open = 0;
    return gr_simple_op(dev, GR_OP_POLY_END);
}

bool gr_object_begin(gr_device *dev, int id1, int id2, int id3)
{
    if (!dev || dev->object_open) return false;
    gr_put_u8(dev, GR_OP_OBJECT_BEGIN);
    gr_put_i16(dev, id1);
    gr_put_i16(dev, id2);
    gr_put_i16(dev, id3);
    dev->object_open = 1;
    // The device keeps the ids as whole ints, but the stream holds 16 bits of each, so larger ids
    // would differ on replay.
    dev->object_ids[0] = id1;
    dev->object_ids[1] = id2;
    dev->object_ids[2] = id3;
    gr_pending &p = dev->pend;
    p.op = GR_OP_OBJECT_BEGIN;
    p.x1 = id1;
    p.y1 = id2;
    p.x2 = id3;
    return gr_exec_op(dev);
}

bool gr_object_end(gr_device *dev)
{
    if (!dev || !dev->object_open) return false;
    dev->object_open = 0;
    // Only the first id is cleared, as gr_write_header does too; the other two keep their last
    // values, so object_open is what tells whether an object is open.
    dev->object_ids[0] = 0;
    return gr_simple_op(dev, GR_OP_OBJECT_END);
}

bool gr_pointcloud(gr_device *dev, int serset, int xvar, int yvar, const int32_t box[4])
{
    if (!dev) return false;
    gr_put_u8(dev, GR_OP_POINTCLOUD);
    gr_put_i16(dev, serset);
    gr_put_i16(dev, xvar);
    gr_put_i16(dev, yvar);
    for (int i = 0; i < 4; ++i) gr_put_i32(dev, box[i]);
    gr_pending &p = dev->pend;
    p.op = GR_OP_POINTCLOUD;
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
    // The comparison uses the byte that would be recorded, not v: 256 becomes 0 and counts as
    // unchanged when the state holds 0.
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
    // The text tangent and the arrow fill keep only the low byte of the
    // operand.
    if (sub == GR_ATTR_TEXTTANGENT || sub == GR_ATTR_ARROWFILL) kept = static_cast<uint8_t>(w);
    if (!dev->st.force_attrs && gr_state_i16(dev->st, sub) == kept) return;
    gr_attr_head(dev, sub);
    // The stream gets the full 16 bits, while dev->pend gets the value that is kept. An arrow fill
    // of 256 is recorded as 256 but executed as 0, and gr_read_attr narrows it to 0 in the same
    // way.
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
    // A NaN never counts as unchanged and is recorded each time. 0.0 and -0.0 compare equal, so a
    // change between them is not recorded.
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
    // Masking comes before the comparison so that state, stream and dev->pend all deal with the
    // same value: 300 becomes 44 everywhere.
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
    if (!dev || (sub != GR_ATTR_XBOUNDS && sub != GR_ATTR_YBOUNDS)) return;
    double *cur = sub == GR_ATTR_XBOUNDS ? dev->st.xbounds : dev->st.ybounds;
    double *slot = sub == GR_ATTR_XBOUNDS ? dev->pend.xbounds : dev->pend.ybounds;
    // The two ends form one operand: if either differs, both are recorded, because the decoder
    // always reads two numbers.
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
    // n is the last index, so entries must hold n + 1 numbers, at least one even for n = 0 or
    // less. With n = 3, the stream gets 3 and entries[0] to entries[3], which fill linedash[1] to
    // linedash[4]. The upper limit is the largest index gr_read_attr accepts. There is no test for
    // an unchanged pattern, so each call records.
    if (n > GR_DASH_SLOTS - 1) n = GR_DASH_SLOTS - 1;
    gr_attr_head(dev, GR_ATTR_LINEDASH);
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
    // The face is compared at the length it would be cut to, so a long name set twice is recorded
    // once. The length test comes first because memcmp alone would take Sans for Sans Bold.
    if (!dev->st.force_attrs && std::strlen(dev->st.text.textfont) == n &&
        std::memcmp(dev->st.text.textfont, face, n) == 0)
        return;
    gr_attr_head(dev, GR_ATTR_TEXTFONT);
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
    // A commit with nothing changed leaves no bytes in the stream. The flag arrives by value and
    // is not cleared here.
    if (!dev || !dirty) return;
    gr_attr_head(dev, sub);
    gr_exec_op(dev);
}

}  // namespace

// The null test cannot be left to gr_commit, because the flag passed to it is already read through
// dev. The same holds for the two functions below.
void gr_line_commit(gr_device *dev) { if (dev) gr_commit(dev, GR_ATTR_PEN_COMMIT, dev->st.line.pen_dirty); }
void gr_shade_commit(gr_device *dev) { if (dev) gr_commit(dev, GR_ATTR_SHADE_COMMIT, dev->st.shade.shade_dirty); }
void gr_text_change(gr_device *dev) { if (dev) gr_commit(dev, GR_ATTR_TEXT_COMMIT, dev->st.text.text_dirty); }
