// Decoding the display-list stream into the pending command.
#include "kernel/graphics/dlist/dl_decode.h"

#include <cmath>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/output/text/disp.h"

namespace {

// Reads a text operand into slot (size bytes with the NUL). Its length
// counts the text and the NUL after it, as the recorder writes them; the
// text is the bytes before that last one. False when the length is
// negative or larger than the slot.
bool gr_read_text(dl_buffer *in, char *slot, int size, int32_t *text_len)
{
    // The length comes first in the stream, as gr_text_op and gr_set_textfont write it: the text
    // abc arrives as 4, a, b, c, 0. It has to pass the range test before anything is copied, since
    // it alone decides how many bytes land in slot.
    const int n = dl_read_i16(in);
    // After a failed read n means nothing, so it is not judged as a bad length. The true returned
    // here does not say that a text was read; gr_decode_op finds the failure in in->status.
    if (in->status != DL_STATUS_GOOD) return true;   // reported by the caller
    if (!gr_text_length_ok(n, size)) return false;
    // At most size - 1 bytes are copied, so even with n equal to size the last byte of slot is
    // left for the NUL. A length of 0 has no NUL in the stream either, so none is read.
    dl_read_bytes(in, slot, n > 0 ? n - 1 : 0);
    if (n > 0) dl_read_u8(in);
    if (text_len) *text_len = n > 0 ? n - 1 : 0;
    return true;
}

// Reads the operand of attribute sub-code sub. False on a malformed
// operand.
bool gr_read_attr(gr_pending &p, dl_buffer *in, int sub)
{
    // Each case must take exactly the bytes its setter in dl_record.cpp puts: a read of another
    // width would shift every command after it. Apart from the dash pattern and the text face, the
    // cases do not look at in->status, because gr_decode_op tests it before the values are used.
    switch (sub) {
    case GR_ATTR_SYMBOL: p.symbol = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_SYMBOLSIZE: p.symbolsize = dl_read_i16(in); break;
    case GR_ATTR_PEN: p.pen = dl_read_u8(in); break;
    // Line, fill and text colour share one red, green and blue in p, and the page command uses the
    // same three; only p.attr tells which colour is meant.
    case GR_ATTR_LINERGB: case GR_ATTR_SHADERGB: case GR_ATTR_TEXTRGB:
        p.red = dl_read_u8(in);
        p.green = dl_read_u8(in);
        p.blue = dl_read_u8(in);
        break;
    case GR_ATTR_SHADELEVEL: p.shadelevel = dl_read_double(in); break;
    case GR_ATTR_SHADEPATTERN: p.shadepattern = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_TEXTSIZE: p.textsize = dl_read_double(in); break;
    case GR_ATTR_TEXTANGLE: p.textangle = dl_read_i16(in); break;
    case GR_ATTR_TEXTHALIGN: p.texthalign = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_TEXTVALIGN: p.textvalign = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_XALPHA: p.xalpha = dl_read_double(in); break;
    case GR_ATTR_XBETA: p.xbeta = dl_read_double(in); break;
    case GR_ATTR_YALPHA: p.yalpha = dl_read_double(in); break;
    case GR_ATTR_YBETA: p.ybeta = dl_read_double(in); break;
    case GR_ATTR_LINEDASH: {
        // n is the index of the last entry, not a count, so n + 1 entries follow: n = 2 stores 2
        // in linedash[0] and three entries in linedash[1] to linedash[3]. A negative n is kept as
        // 0 and reads no entries.
        const int n = dl_read_i16(in);
        // The status is tested first because n bounds the loop below; a failed read must not
        // choose how many slots are written.
        if (in->status != DL_STATUS_GOOD) break;
        if (n > GR_DASH_SLOTS - 1) return false;
        p.linedash[0] = n < 0 ? 0 : n;
        for (int i = 0; i <= n; ++i) p.linedash[1 + i] = dl_read_i32(in);
        break;
    }
    case GR_ATTR_CONNECT_TYPE: p.scatterline_connect_type = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_CONNECT_MISSING: p.scatterline_connect_missing = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_LINEWIDTH: p.linewidth = dl_read_double(in); break;
    case GR_ATTR_GBETA: p.gbeta = dl_read_double(in); break;
    case GR_ATTR_JITTER: p.jitter = dl_read_double(in); break;
    case GR_ATTR_JITTERSEED: p.jitterseed = dl_read_double(in); break;
    case GR_ATTR_XBOUNDS: p.xbounds[0] = dl_read_double(in); p.xbounds[1] = dl_read_double(in); break;
    case GR_ATTR_YBOUNDS: p.ybounds[0] = dl_read_double(in); p.ybounds[1] = dl_read_double(in); break;
    case GR_ATTR_XTRANSFORM: p.xtransform = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_YTRANSFORM: p.ytransform = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_TEXTFONT: return gr_read_text(in, p.textfont, GR_FONT_SLOT, nullptr);
    case GR_ATTR_NATURALLY_WHITE: p.naturally_white = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_USEPENS: p.usepens = static_cast<uint8_t>(dl_read_u8(in)); break;
    // The operand is 16 bits wide but one byte is kept, as in gr_set_i16_attr, so 256 becomes 0 in
    // both places. Reading a single byte here would leave the second one to be taken as the next
    // opcode.
    case GR_ATTR_TEXTTANGENT: p.texttangent = static_cast<uint8_t>(dl_read_i16(in)); break;
    case GR_ATTR_ARROWLENGTH: p.arrowlength = dl_read_double(in); break;
    case GR_ATTR_ARROWBLENGTH: p.arrowblength = dl_read_double(in); break;
    case GR_ATTR_ARROWWIDTH: p.arrowwidth = dl_read_double(in); break;
    case GR_ATTR_ARROWFILL: p.arrowfill = static_cast<uint8_t>(dl_read_i16(in)); break;
    case GR_ATTR_ARROWCURVE: p.arrowcurve = dl_read_i16(in); break;
    case GR_ATTR_ARROWLINE: p.arrowline = dl_read_i16(in); break;
    case GR_ATTR_TEXTORIENT: p.textorient = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_SHADEOPACITY: p.shadeopacity = dl_read_u8(in); break;
    case GR_ATTR_LINEOPACITY: p.lineopacity = dl_read_u8(in); break;
    case GR_ATTR_TEXTOPACITY: p.textopacity = dl_read_u8(in); break;
    case GR_ATTR_ANTIALIAS: p.antialias = static_cast<uint8_t>(dl_read_u8(in)); break;
    case GR_ATTR_ALIGNSTROKE: p.alignstroke = dl_read_u8(in); break;
    case GR_ATTR_SYMBOLANGLE: p.symbolangle = dl_read_i16(in); break;
    default: break;   // no operand
    }
    return true;
}

// The numbers a command read from a stream must hold before a device
// sees them (the rules of dl_decode.h).
bool gr_operands_ok(const gr_pending &p, int op)
{
    // This switch settles every command except GR_OP_ATTR, which breaks out to the switch on the
    // sub-code. A command without a case is accepted as it is, so a new one with real or 32-bit
    // operands needs its own case here.
    switch (op) {
    case GR_OP_PAGE: case GR_OP_PAGE_OPACITY:
        // The stream carries extents and sides separately, so both are tested. An extent is read
        // as a signed 16-bit number: 40000 would arrive as -25536 and be refused, as 0 is.
        return gr_page_side_ok(p.xsize) && gr_page_side_ok(p.ysize) && p.x_extent > 0 && p.y_extent > 0;
    case GR_OP_BEZIER: case GR_OP_CURVETO: case GR_OP_RCURVETO: {
        const int32_t pts[8] = {p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4};
        for (int32_t v : pts)
            if (!gr_curve_point_ok(v)) return false;
        return true;
    }
    case GR_OP_POINTCLOUD:
        for (int32_t v : p.box)
            if (!gr_curve_point_ok(v)) return false;
        return true;
    case GR_OP_PIE: return gr_pie_angle_ok(p.angle1) && gr_pie_angle_ok(p.angle2);
    case GR_OP_SLEEP: return gr_sleep_ok(p.sleep_ms);
    case GR_OP_SERSET_WEIGHTED: return std::isfinite(p.scale);
    case GR_OP_ATTR: break;
    default: return true;
    }
    // The field tested is the one that belongs to the sub-code just read; the others in p may
    // still hold values of earlier commands. Sub-codes with byte or integer operands fall to the
    // default and pass.
    switch (p.attr) {
    case GR_ATTR_SHADELEVEL: return gr_attr_double_ok(p.attr, p.shadelevel);
    case GR_ATTR_TEXTSIZE: return gr_attr_double_ok(p.attr, p.textsize);
    case GR_ATTR_XALPHA: return gr_attr_double_ok(p.attr, p.xalpha);
    case GR_ATTR_XBETA: return gr_attr_double_ok(p.attr, p.xbeta);
    case GR_ATTR_YALPHA: return gr_attr_double_ok(p.attr, p.yalpha);
    case GR_ATTR_YBETA: return gr_attr_double_ok(p.attr, p.ybeta);
    case GR_ATTR_LINEWIDTH: return gr_attr_double_ok(p.attr, p.linewidth);
    case GR_ATTR_GBETA: return gr_attr_double_ok(p.attr, p.gbeta);
    case GR_ATTR_JITTER: return gr_attr_double_ok(p.attr, p.jitter);
    case GR_ATTR_JITTERSEED: return gr_attr_double_ok(p.attr, p.jitterseed);
    case GR_ATTR_XBOUNDS: return gr_attr_double_ok(p.attr, p.xbounds[0]) && gr_attr_double_ok(p.attr, p.xbounds[1]);
    case GR_ATTR_YBOUNDS: return gr_attr_double_ok(p.attr, p.ybounds[0]) && gr_attr_double_ok(p.attr, p.ybounds[1]);
    case GR_ATTR_ARROWLENGTH: return gr_attr_double_ok(p.attr, p.arrowlength);
    case GR_ATTR_ARROWBLENGTH: return gr_attr_double_ok(p.attr, p.arrowblength);
    case GR_ATTR_ARROWWIDTH: return gr_attr_double_ok(p.attr, p.arrowwidth);
    default: return true;
    }
}

}  // namespace

bool gr_attr_double_ok(int sub, double v)
{
    // The largest text size, pen width or arrow size (in points or as a
    // multiple of the pen): a million keeps them, too, within 32-bit units.
    constexpr double GR_WIDTH_MAX = 1e6;
    // The limit depends on the sub-code: 2e6 is refused as a text size but accepted as a scale
    // offset, which only has to be finite. The shade level needs no isfinite, since a NaN or an
    // infinity fails its comparisons; 50 and -1 pass, -0.5 and 101 do not.
    switch (sub) {
    case GR_ATTR_TEXTSIZE: case GR_ATTR_LINEWIDTH: case GR_ATTR_ARROWLENGTH: case GR_ATTR_ARROWBLENGTH:
    case GR_ATTR_ARROWWIDTH:
        return std::isfinite(v) && std::fabs(v) <= GR_WIDTH_MAX;
    // A percent from 0 to 100 (gdi shadelevel's range), or -1 for unset.
    case GR_ATTR_SHADELEVEL: return v == -1 || (v >= 0 && v <= 100);
    default: return std::isfinite(v);
    }
}

bool gr_pie_angle_ok(double degrees)
{
    // A slice's angles lie within a few turns of zero; a million keeps the
    // devices' whole-degree arithmetic within 32 bits.
    constexpr double GR_ANGLE_MAX = 1e6;
    // Only the magnitude counts, so -450 passes just as 450 does, and the limit itself is
    // accepted.
    return std::isfinite(degrees) && std::fabs(degrees) <= GR_ANGLE_MAX;
}

bool gr_curve_point_ok(int32_t v)
{
    // The 32-bit points of curves lie within 2^24 of the page (the 16-bit
    // commands' whole range is far inside it).
    constexpr int32_t GR_CURVE_MAX = 1 << 24;
    // Both ends, -16777216 and 16777216, are accepted. Two comparisons are used because the
    // absolute value of the smallest int32_t does not fit in an int32_t.
    return v >= -GR_CURVE_MAX && v <= GR_CURVE_MAX;
}

bool gr_page_side_ok(double inches)
{
    // Far beyond any page the graph commands make, and small enough that
    // every device's units (tenths of a point, pixels at the largest
    // resolution) fit in 32 bits.
    constexpr double GR_PAGE_MAX = 1000;
    // A side shorter than a hundredth of an inch would be rounded to
    // nothing by the exports (SVG writes inches to two places, EPS whole
    // points): a page of no size is no page.
    constexpr double GR_PAGE_MIN = 0.01;
    // At 720 tenths of a point to the inch, the largest side gives 720000 units, well within 32
    // bits. Both limits are themselves accepted.
    return std::isfinite(inches) && inches >= GR_PAGE_MIN && inches <= GR_PAGE_MAX;
}

// The operands go into dev->pend, are tested by gr_operands_ok, and only then does gr_exec_op run.
// A command refused on the way is not executed, but it may leave dev->pend partly overwritten, and
// the bytes it read are not given back to in.
int gr_decode_op(gr_device *dev, dl_buffer *in, int op)
{
    gr_pending &p = dev->pend;
    p.op = op;
    int fast = 0;
    // The short path skips gr_operands_ok, which loses nothing: it takes only lineto and moveto,
    // and those have no rule there. When it answers false it has read nothing, so the switch below
    // starts at the first operand.
    if (gr_decode_fast(dev, in, op, &fast)) return fast;
    bool ok = true;
    switch (op) {
    // None of these has operands. The end of the data is listed with them so that it reaches the
    // status test below and gives GR_READ_FAILED, not the GR_READ_BAD_FORMAT of an unknown opcode.
    case GR_OP_NO_DATA: case GR_OP_CLOSE: case GR_OP_UPDATE: case GR_OP_POINT_HERE: case GR_OP_POLY_BEGIN:
    case GR_OP_POLY_END: case GR_OP_OBJECT_END: case GR_OP_PATH_BEGIN: case GR_OP_PATH_END:
        break;
    case GR_OP_PAGE: case GR_OP_PAGE_OPACITY:
        p.x_extent = dl_read_i16(in);
        p.y_extent = dl_read_i16(in);
        p.xsize = dl_read_double(in);
        p.ysize = dl_read_double(in);
        p.red = dl_read_u8(in);
        p.green = dl_read_u8(in);
        p.blue = dl_read_u8(in);
        // A plain page has no opacity byte, so reading one would swallow the next opcode.
        if (op == GR_OP_PAGE_OPACITY) p.bg_opacity = dl_read_u8(in);
        break;
    case GR_OP_LINE: case GR_OP_RECT: case GR_OP_OVAL:
        p.x1 = dl_read_coord(in);
        p.y1 = dl_read_coord(in);
        p.x2 = dl_read_coord(in);
        p.y2 = dl_read_coord(in);
        break;
    case GR_OP_LINETO:
        p.x2 = dl_read_coord(in);
        p.y2 = dl_read_coord(in);
        break;
    case GR_OP_MOVETO: case GR_OP_POINT:
        p.x1 = dl_read_coord(in);
        p.y1 = dl_read_coord(in);
        break;
    case GR_OP_SLEEP: p.sleep_ms = dl_read_i32(in); break;
    case GR_OP_TEXT_HERE: case GR_OP_KMCL_TEXT_HERE: ok = gr_read_text(in, p.text, GR_TEXT_SLOT, &p.text_len); break;
    case GR_OP_RLINETO:
        // Offsets are read as plain signed numbers, not as coordinates: the 16 bits that mean
        // 45536 as a coordinate mean -20000 here, and a large step to the left or down must keep
        // its sign.
        p.x2 = dl_read_i16(in);
        p.y2 = dl_read_i16(in);
        break;
    case GR_OP_RMOVETO:
        p.x1 = dl_read_i16(in);
        p.y1 = dl_read_i16(in);
        break;
    case GR_OP_POINT_SIZED:
        p.x1 = dl_read_coord(in);
        p.y1 = dl_read_coord(in);
        p.size = dl_read_i16(in);
        break;
    // Only this curve carries its own first point; the six numbers after it are the same in all
    // three commands, hence the fallthrough.
    case GR_OP_BEZIER:
        p.x1 = dl_read_i32(in);
        p.y1 = dl_read_i32(in);
        [[fallthrough]];
    case GR_OP_CURVETO: case GR_OP_RCURVETO:
        p.x2 = dl_read_i32(in);
        p.y2 = dl_read_i32(in);
        p.x3 = dl_read_i32(in);
        p.y3 = dl_read_i32(in);
        p.x4 = dl_read_i32(in);
        p.y4 = dl_read_i32(in);
        break;
    case GR_OP_OBJECT_BEGIN:
        p.x1 = dl_read_i16(in);
        p.y1 = dl_read_i16(in);
        p.x2 = dl_read_i16(in);
        break;
    case GR_OP_HEADER: {
        const int magic = dl_read_u8(in);
        // The magic and the version are judged only if they were really read. A stream that ends
        // inside the header therefore gives GR_READ_FAILED at the end, not a wrong verdict about
        // its format.
        if (in->status == DL_STATUS_GOOD && magic != GR_STREAM_MAGIC) return GR_READ_BAD_FORMAT;
        const int v = dl_read_u8(in);
        if (in->status == DL_STATUS_GOOD) {
            // Versions 8 and 36, the two that gr_write_header writes, lie outside all the refused
            // ranges. For example, 7 is old, 40 is updated and 70 is newer.
            if ((v >= 1 && v <= 7) || (v >= 9 && v <= 32)) return GR_READ_OLD;
            if (v >= 37 && v <= 64) return GR_READ_UPDATED;
            if (v >= 65) return GR_READ_NEWER;
        }
        const int order = dl_read_u8(in);
        p.magic2 = static_cast<uint8_t>(magic);
        p.version = static_cast<uint8_t>(v);
        p.byte_order = static_cast<uint8_t>(order);
        // The header's own operands are single bytes, so the order can be set this late and still
        // hold for every wider operand after it. The value 2 is also what gr_decode_fast requires.
        if (in->status == DL_STATUS_GOOD) in->byte_order = static_cast<uint8_t>(order);
        break;
    }
    case GR_OP_POINTCLOUD:
        p.serset = dl_read_i16(in);
        p.xvar = dl_read_i16(in);
        p.yvar = dl_read_i16(in);
        for (int i = 0; i < 4; ++i) p.box[i] = dl_read_i32(in);
        break;
    case GR_OP_SERSET_SCATTER: case GR_OP_SERSET_LINE:
        p.serset = dl_read_i16(in);
        p.xvar = dl_read_i16(in);
        p.yvar = dl_read_i16(in);
        break;
    case GR_OP_ATTR:
        p.attr = dl_read_u8(in);
        // Without a sub-code that was really read there is no way to tell which operand follows.
        if (in->status == DL_STATUS_GOOD) ok = gr_read_attr(p, in, p.attr);
        break;
    case GR_OP_TEXT: case GR_OP_KMCL_TEXT:
        p.x1 = dl_read_coord(in);
        p.y1 = dl_read_coord(in);
        ok = gr_read_text(in, p.text, GR_TEXT_SLOT, &p.text_len);
        break;
    case GR_OP_PIE:
        p.x1 = dl_read_coord(in);
        p.y1 = dl_read_coord(in);
        p.size = dl_read_i16(in);
        p.angle1 = dl_read_double(in);
        p.angle2 = dl_read_double(in);
        break;
    case GR_OP_SERSET_VALUES: case GR_OP_SERSET_KMCL_VALUES:
        p.serset = dl_read_i16(in);
        p.xvar = dl_read_i16(in);
        p.yvar = dl_read_i16(in);
        p.zvar = dl_read_i16(in);
        ok = gr_read_text(in, p.fmt, GR_FMT_SLOT, nullptr);
        break;
    case GR_OP_SERSET_LABELS: case GR_OP_SERSET_KMCL_LABELS:
        p.serset = dl_read_i16(in);
        p.xvar = dl_read_i16(in);
        p.yvar = dl_read_i16(in);
        p.zvar = dl_read_i16(in);
        p.handle = dl_read_i64(in);
        break;
    case GR_OP_SERSET_WEIGHTED:
        p.serset = dl_read_i16(in);
        p.xvar = dl_read_i16(in);
        p.yvar = dl_read_i16(in);
        p.wvar = dl_read_i16(in);
        p.scale = dl_read_double(in);
        break;
    default:
        return GR_READ_BAD_FORMAT;
    }
    // Failed reads are sorted out before the operands are checked, since values from a stream that
    // broke off say nothing about its format. A text length or a dash index out of range also ends
    // here, through ok.
    if (!ok || in->status != DL_STATUS_GOOD || op == GR_OP_NO_DATA) return GR_READ_FAILED;
    if (!gr_operands_ok(p, op)) return GR_READ_BAD_FORMAT;
    return gr_exec_op(dev) ? GR_READ_END : 0;
}

int gph_read_error(int result, const char *file)
{
    if (result == 0 || result == GR_READ_END) return 0;
    if (result == GR_READ_BREAK) return 1;
    // The name goes into messages that are printed as KMCL, so it is escaped first. A null file
    // gives an empty name, and each message then uses its own general word.
    const std::string name = file ? kmcl_escape(file) : std::string();
    switch (result) {
    case GR_READ_BAD_FORMAT:
        err_print_kmcl((file ? name : std::string("graph")) + " not Korva gph as-is format\n");
        return 610;
    case GR_READ_OLD:
        err_print_kmcl("{p}" + (file ? name : std::string("file")) +
                       " old gph format; type {cmd:graph using {it:oldfile}, saving({it:newfile})} "
                       "to convert to modern format{p_end}\n");
        return 610;
    case GR_READ_UPDATED:
        err_print_kmcl("{p}" + (file ? name : std::string("gph file")) +
                       " is from an updated version of Korva 15; type {korva update all} to "
                       "obtain the latest updates{p_end}\n");
        return 610;
    case GR_READ_NEWER:
        err_print_kmcl("{p}" + (file ? name : std::string("gph file")) +
                       " is from a newer release of Korva{p_end}\n");
        return 610;
    // GR_READ_FAILED and any result not listed above come here; note that 691 goes in and 692
    // comes out.
    default:
        err_print("error reading gph file\n");
        return 692;
    }
}
