#pragma once
// The decoder of the display-list stream: reads the operands of one
// command into a device's pending command and executes it.
#include <cstdint>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_opcodes.h"

constexpr int GR_READ_END = 1;          // the device entry answered true
constexpr int GR_READ_BAD_FORMAT = 6000;
constexpr int GR_READ_OLD = 6001;
constexpr int GR_READ_UPDATED = 6002;
constexpr int GR_READ_NEWER = 6003;
constexpr int GR_READ_FAILED = 691;
// A replay that polls for Break stopped because Break was pressed.
constexpr int GR_READ_BREAK = 6100;

// op has already been read from in (-1 at the end of data). 0 keep going,
// or one of the codes above. A dash index above 19 or a text longer than
// its slot is a read failure; nothing is written past a slot.
int gr_decode_op(gr_device *dev, dl_buffer *in, int op);
// The rules every reader of a stream applies to its operands before a
// device sees them (a NaN, an infinity or a value far outside the page
// would reach the devices' conversions to integer units): a real operand
// of attribute sub-code sub is finite, a text size, pen width or arrow
// size at most a million, and a shade level from 0 to 100 or -1 (unset); a pie angle finite and at most a million degrees
// either way; a 32-bit point (of a curve or a point cloud's box) within 2^24
// of the origin; a wait within
// the sleep command's range; a text
// operand's length (its bytes and the NUL after them, as recorded) from 0
// to its slot's size.
bool gr_attr_double_ok(int sub, double v);
bool gr_pie_angle_ok(double degrees);
// A wait of the sleep command: 0 to GR_SLEEP_MAX_MS milliseconds, the most
// a drawing asks for (gdi sleep's range).
constexpr int32_t GR_SLEEP_MAX_MS = 100000;
inline bool gr_sleep_ok(int32_t ms) { return ms >= 0 && ms <= GR_SLEEP_MAX_MS; }
bool gr_curve_point_ok(int32_t v);
inline bool gr_text_length_ok(int n, int slot) { return n >= 0 && n <= slot; }
// Whether a page side of a stream, in inches, may reach the devices: at
// least 0.01 (a shorter side rounds to nothing) and at most 1000. A page command with another side, or with an extent
// that is not above 0, is refused as not of the format.
bool gr_page_side_ok(double inches);
// Prints the message of a read result (file may be null) and returns the
// command's return code: 0 for 0 and 1, 1 without a message for Break,
// 610 for the format results, else 692.
int gph_read_error(int result, const char *file);

// A coordinate of a little-endian stream at b (below -16000 read
// unsigned).
inline int gr_coord_le(const uint8_t *b)
{
    const int16_t v = static_cast<int16_t>(b[0] | b[1] << 8);
    return v < -16000 ? static_cast<int>(static_cast<uint16_t>(v)) : v;
}

// The common one-point commands (lineto, moveto) decoded straight from
// the block when both operands lie in it, giving the values the typed
// reads give; true with the decoder's result in *rc, false when the
// general decoder must run.
inline bool gr_decode_fast(gr_device *dev, dl_buffer *in, int op, int *rc)
{
    if ((op != GR_OP_LINETO && op != GR_OP_MOVETO) || in->status != DL_STATUS_GOOD || in->mode != DL_MODE_READ ||
        in->byte_order != 2 || in->len - in->pos < 4)
        return false;
    gr_pending &p = dev->pend;
    p.op = op;
    const uint8_t *b = in->block + in->pos;
    in->pos += 4;
    in->total += 4;
    if (op == GR_OP_LINETO) {
        p.x2 = gr_coord_le(b);
        p.y2 = gr_coord_le(b + 2);
    } else {
        p.x1 = gr_coord_le(b);
        p.y1 = gr_coord_le(b + 2);
    }
    *rc = gr_exec_op(dev) ? GR_READ_END : 0;
    return true;
}
