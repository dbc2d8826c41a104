// graph7 using and the replay of version-7 graph files.
#include "kernel/graphics/legacy/gr7_files.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/asis_cmd.h"
#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Replays stored graph files by decoding their bytes and calling the drawing functions again.
// gph_open_check loads a file, judges its version and leaves the bytes after the four-byte header
// in a replay context; gph_replay then picks the decoder for version 1 or for the later command
// streams. Both decoders read through gph_in, which shares the context's position and byte order,
// and scale coordinates into the context's window unless the replay is as-is. graph7_using runs
// through its file names twice, first to check and count them and then to draw them in a square
// grid.
constexpr int GPH_BAD = 692;
// A command byte outside the format: the file is not one of its graphs.
constexpr int GPH_NOT_FORMAT = 610;

// Reads operands in the file's byte order; a read past the end marks the
// file damaged.
struct gph_in {
    // Position and byte order live in the context, so a skip or a change of order made there holds
    // for the next read.
    gph_replay_ctx *c;
    // Stays set once a read has failed, so a command can read its operands in a row and test once
    // before drawing.
    bool bad = false;
    // Answers -1 at the end of the data, which no byte from 0 to 255 can be mistaken for.
    int u8()
    {
        if (c->pos >= c->bytes.size()) {
            bad = true;
            return -1;
        }
        return c->bytes[c->pos++];
    }
    uint64_t raw(int n)
    {
        if (c->pos + size_t(n) > c->bytes.size()) {
            bad = true;
            // Moving to the end makes the reads that follow fail too, instead of picking up the
            // leftover bytes of a cut-off operand.
            c->pos = c->bytes.size();
            return 0;
        }
        uint64_t v = 0;
        const uint8_t *b = c->bytes.data() + c->pos;
        // Order 2 puts the low byte first, and other values put it last: bytes 34 12 in
        // hexadecimal give 1234 under order 2 and 3412 otherwise.
        for (int k = 0; k < n; ++k) v |= uint64_t(c->byte_order == 2 ? b[k] : b[n - 1 - k]) << (8 * k);
        c->pos += size_t(n);
        return v;
    }
    int i16() { return static_cast<int16_t>(raw(2)); }
    // Widens the 16-bit range upwards at the cost of far negative values: -100 stays -100, but
    // -20000 is read as 45536. Results therefore run from -16000 to 49535.
    int coord()
    {
        const int v = i16();
        return v < -16000 ? static_cast<int>(static_cast<uint16_t>(v)) : v;
    }
    int32_t i32() { return static_cast<int32_t>(raw(4)); }
    int64_t i64() { return static_cast<int64_t>(raw(8)); }
    double dbl()
    {
        const uint64_t v = raw(8);
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    // A text operand of n bytes (the text and its NUL), at most a slot of
    // that size, as the stream decoder reads it.
    bool text(int n, int slot, std::string *out)
    {
        // The length is checked before a byte is consumed. Trailing NULs are dropped afterwards,
        // so the text can be shorter than n, while a NUL in the middle is kept.
        if (!gr_text_length_ok(n, slot)) {
            bad = true;
            return false;
        }
        out->clear();
        for (int k = 0; k < n; ++k) {
            const int b = u8();
            if (b < 0) return false;
            out->push_back(static_cast<char>(b));
        }
        while (!out->empty() && out->back() == '\0') out->pop_back();
        return true;
    }
};

// A command written little-endian, recorded into the current graph and
// executed there through the stream decoder.
struct gph_cmd {
    // Holds the opcode first and then its operands, an order emit relies on.
    std::vector<uint8_t> b;
    void u8(int v) { b.push_back(static_cast<uint8_t>(v)); }
    void i16(int v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void i32(int32_t v)
    {
        for (int k = 0; k < 4; ++k) u8((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
    }
    void i64(int64_t v)
    {
        for (int k = 0; k < 8; ++k) u8(static_cast<int>((static_cast<uint64_t>(v) >> (8 * k)) & 0xFF));
    }
    void dbl(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        i64(static_cast<int64_t>(v));
    }
    // The decoder's answer: 0, or the result of a command it refused.
    int emit(gr_device *dev)
    {
        // Without a device the command is dropped and counts as accepted, which lets the reading
        // pass without drawing use the same code.
        if (!dev || b.empty()) return 0;
        for (uint8_t x : b) gr_put_u8(dev, x);
        // One buffer is kept between calls and set up afresh for each command.
        static std::unique_ptr<dl_buffer> mem;
        if (!mem) mem.reset(new dl_buffer());
        dl_init(mem.get());
        mem->mode = DL_MODE_READ;
        mem->status = DL_STATUS_GOOD;
        // Matches the low-byte-first order in which i16, i32 and i64 write, whatever order the
        // file itself uses.
        mem->byte_order = 2;
        // The opcode goes to the decoder as an argument, so the block starts at the first operand
        // and holds one byte less than the command.
        const size_t n = std::min<size_t>(b.size() - 1, DL_BLOCK_SIZE);
        std::memcpy(mem->block, b.data() + 1, n);
        mem->len = static_cast<int32_t>(n);
        mem->pos = 0;
        const int rc = gr_decode_op(dev, mem.get(), b[0]);
        // Running out of input is expected after a single command and counts as success.
        return rc == GR_READ_END ? 0 : rc;
    }
};

// Scales a by b / c in 64 bits, with halves of a positive result going up: 3 * 5 / 2 is 7.5, the
// doubled quotient is 15, and (15 + 1) / 2 gives 8.
inline int32_t gph_near(int64_t a, int64_t b, int64_t c) { return static_cast<int32_t>((2 * a * b / c + 1) / 2); }

// Halves a doubled value and rounds to the nearest integer, halves upwards, for both signs: 5
// gives 3, -5 gives -2 and -4 gives -2. Plain integer division would give -1 for -4, because it
// cuts towards zero.
int64_t gph_floor_half(int64_t t) { return t + 1 >= 0 ? (t + 1) / 2 : -((-(t + 1) + 1) / 2); }

// Maps a source point into the window and then onto the device. The window is measured from the
// top of a 32000 by 23063 page but the source's y runs upwards, hence the subtraction of top and
// H. On a device of that size, x = 8000 of 32000 in a window 16000 wide at left 1000 becomes 5000;
// y = 0 in a window with top 3000 and height 10000 becomes 23063 - 13000 = 10063.
void gph_point(const gph_replay_ctx *c, int x, int y, int *ox, int *oy)
{
    if (c->asis) {
        *ox = x;
        *oy = y;
        return;
    }
    const gr_device *dev = gr_current;
    const int64_t devW = dev ? dev->st.x_extent : 32000, devH = dev ? dev->st.y_extent : 23063;
    const int64_t tx = 2 * (int64_t(gph_near(c->W, x, c->src_w)) + c->left) * devW / 32000;
    const int64_t ty = 2 * devH * (int64_t(gph_near(c->H, y, c->src_h)) - c->top - c->H) / 23063;
    *ox = static_cast<int>(gph_floor_half(tx));
    *oy = static_cast<int>(devH + gph_floor_half(ty));
}

// Lengths follow the horizontal scale alone, so a symbol or a pie keeps its shape in a window of
// other proportions. A length of 300 from a source 32000 wide is 150 in a window of 16000.
int gph_length(const gph_replay_ctx *c, int l)
{
    if (c->asis) return l;
    const gr_device *dev = gr_current;
    const int64_t devW = dev ? dev->st.x_extent : 32000;
    return gph_near(gph_near(c->W, l, c->src_w), devW, 32000);
}

// Text sizes and line widths follow the vertical scale and stay real numbers, unlike the lengths
// above.
double gph_scaled(const gph_replay_ctx *c, double v)
{
    if (c->asis) return v;
    const gr_device *dev = gr_current;
    const double devH = dev ? dev->st.y_extent : 23063;
    return v * c->H / c->src_h * devH / 23063;
}

int gph_replay_v1(gph_replay_ctx *c)
{
    gph_in in{c};
    // A version-1 point stores its row before its column, and rows grow downwards, so it is placed
    // from the window's top without the flip of gph_point.
    auto point = [&](int *y, int *x) {
        const int r = in.i16(), col = in.i16();
        *y = c->top + gph_near(c->H, r, c->src_h);
        *x = c->left + gph_near(c->W, col, c->src_w);
        c->cur_y = *y;
        c->cur_x = *x;
    };
    for (;;) {
        const int op = in.u8();
        if (op < 0) return GPH_BAD;
        // Opcode 15 ends the graph. The break flag is returned so that a break raised by the last
        // command is still reported.
        if (op == 15) return interp.break_flag;
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        int y = 0, x = 0, y2 = 0, x2 = 0;
        if (op == 0) {
            c->src_h = in.i16();
            c->src_w = in.i16();
            // The source size divides the later coordinates, so zero or negative sizes end the
            // replay here.
            if (c->src_h <= 0 || c->src_w <= 0) return GPH_BAD;
        } else if (op >= 32 && op <= 47) {
            point(&y, &x);
            if (!in.bad) gr7_marker(y, x, 166, op - 32);
        } else if (op == 48) {
            point(&y, &x);
            point(&y2, &x2);
            // The byte is read and dropped, because the next opcode starts after it.
            in.u8();
            if (!in.bad) gdi_line_xy(x, y, x2, y2);
        } else if (op == 64) {
            point(&y, &x);
            const int orient = in.u8(), al = in.u8(), n = in.u8();
            std::string t;
            // 255 stands for -1, which a single unsigned byte cannot hold.
            if (in.text(n, GR_TEXT_SLOT, &t)) gr7_text(t, y, x, orient, al == 255 ? -1 : al);
        } else if (op == 65) {
            const int h = in.i16(), w = in.i16();
            // The font is scaled by height and width separately, so later texts follow the
            // window's proportions.
            gr7_legacy.font_h = gph_near(c->H, h, c->src_h);
            gr7_legacy.font_w = gph_near(c->W, w, c->src_w);
        } else if (op >= 80 && op <= 95) {
            point(&y, &x);
            const int size = in.i16();
            if (!in.bad) gr7_marker(y, x, gph_near(c->W, size, c->src_w), op - 80);
        } else if (op == 96) {
            point(&y, &x);
            point(&y2, &x2);
            const int sh = in.u8();
            if (!in.bad) gr7_box(y, x, y2, x2, sh);
        } else if (op == 104) {
            point(&y, &x);
            const int r = in.i16(), a1 = in.i16(), a2 = in.i16(), sh = in.u8();
            if (!in.bad) gr7_pie(y, x, gph_near(c->W, r, c->src_w), a1, a2, sh);
        } else if (op == 112) {
            const int pen = in.u8();
            if (!in.bad) gr_select_pen(pen);
        } else if (op == 113) {
            point(&y, &x);
            point(&y2, &x2);
            if (!in.bad) gr7_plain_box(y, x, y2, x2);
        } else {
            // A byte outside the command set: the file is damaged, which
            // is a read error and not an interruption.
            return GPH_BAD;
        }
        // One test here covers the operands of whichever command was read; the drawing calls above
        // have already been held back.
        if (in.bad) return GPH_BAD;
    }
}

// Reads one attribute and its operands, and answers false when the file must be treated as
// damaged. Operands are consumed even without a device, since the position has to reach the next
// command in the reading pass too.
bool gph_attr(gph_replay_ctx *c, gph_in &in, gr_device *dev)
{
    const int sub = in.u8();
    if (sub < 0) return false;
    switch (sub) {
    case GR_ATTR_NATURALLY_WHITE: case GR_ATTR_USEPENS: {
        // As-is, the device the header opens records its own settings.
        const int v = in.u8();
        if (in.bad) break;
        if (!c->asis) {
            if (dev) gr_set_u8_attr(dev, sub, v);
        } else if (sub == GR_ATTR_NATURALLY_WHITE) {
            // The device does not exist yet when these arrive in an as-is file, so the values wait
            // in the context until the page command opens it.
            c->file_attr32 = v;
        } else {
            c->file_attr33 = v;
        }
        break;
    }
    case GR_ATTR_SYMBOL: case GR_ATTR_SHADEPATTERN: case GR_ATTR_TEXTHALIGN: case GR_ATTR_TEXTVALIGN:
    case GR_ATTR_CONNECT_TYPE: case GR_ATTR_CONNECT_MISSING: case GR_ATTR_XTRANSFORM: case GR_ATTR_YTRANSFORM:
    case GR_ATTR_TEXTORIENT: case GR_ATTR_SHADEOPACITY: case GR_ATTR_LINEOPACITY: case GR_ATTR_TEXTOPACITY:
    case GR_ATTR_ANTIALIAS: case GR_ATTR_ALIGNSTROKE: {
        const int v = in.u8();
        if (!in.bad && dev) gr_set_u8_attr(dev, sub, v);
        break;
    }
    case GR_ATTR_PEN: {
        // As-is files carry their colours: the pen number is recorded as
        // it stands and the legacy pen (with its colours) is not selected.
        const int v = in.u8();
        if (in.bad) break;
        if (!c->asis) gr_select_pen(v);
        else if (dev) gr_set_u8_attr(dev, GR_ATTR_PEN, v);
        break;
    }
    case GR_ATTR_SYMBOLSIZE: {
        // A symbol size is a length on the page and is scaled; the angles and shape settings in
        // the next case are passed on unchanged.
        const int v = in.i16();
        if (!in.bad && dev) gr_set_i16_attr(dev, GR_ATTR_SYMBOLSIZE, gph_length(c, v));
        break;
    }
    case GR_ATTR_TEXTANGLE: case GR_ATTR_TEXTTANGENT: case GR_ATTR_ARROWFILL: case GR_ATTR_ARROWCURVE:
    case GR_ATTR_ARROWLINE: case GR_ATTR_SYMBOLANGLE: {
        const int v = in.i16();
        if (!in.bad && dev) gr_set_i16_attr(dev, sub, v);
        break;
    }
    case GR_ATTR_LINERGB: case GR_ATTR_SHADERGB: case GR_ATTR_TEXTRGB: {
        const int r = in.u8(), g = in.u8(), b = in.u8();
        if (!in.bad && dev) gr_set_rgb(dev, sub, r, g, b);
        break;
    }
    case GR_ATTR_PEN_COMMIT: case GR_ATTR_SHADE_COMMIT: {
        // The two commits are written as raw commands, so the stream decoder both records and
        // executes them.
        gph_cmd cmd;
        cmd.u8(GR_OP_ATTR);
        cmd.u8(sub);
        if (cmd.emit(dev)) in.bad = true;
        break;
    }
    case GR_ATTR_TEXT_COMMIT:
        if (dev) gr_text_change(dev);
        break;
    // Real operands keep to the stream decoder's rules: the value that
    // would be recorded is checked, a refused one is a damaged file.
    case GR_ATTR_SHADELEVEL: case GR_ATTR_JITTER: case GR_ATTR_JITTERSEED: case GR_ATTR_ARROWLENGTH:
    case GR_ATTR_ARROWBLENGTH: case GR_ATTR_ARROWWIDTH: {
        const double v = in.dbl();
        if (!in.bad && !gr_attr_double_ok(sub, v)) return false;
        if (!in.bad && dev) gr_set_double_attr(dev, sub, v);
        break;
    }
    case GR_ATTR_TEXTSIZE: case GR_ATTR_LINEWIDTH: {
        // Scaled before the check, so the value tested is the one for this window and not the one
        // in the file.
        const double v = gph_scaled(c, in.dbl());
        if (!in.bad && !gr_attr_double_ok(sub, v)) return false;
        if (!in.bad && dev) gr_set_double_attr(dev, sub, v);
        break;
    }
    case GR_ATTR_XALPHA: case GR_ATTR_XBETA: case GR_ATTR_YALPHA: case GR_ATTR_YBETA: case GR_ATTR_GBETA: {
        // The source's own mapping carries over only to an as-is replay.
        const double v = in.dbl();
        if (!in.bad && !gr_attr_double_ok(sub, v)) return false;
        if (!in.bad && dev && c->asis) gr_set_double_attr(dev, sub, v);
        break;
    }
    case GR_ATTR_LINEDASH: {
        // A negative index holds no entries: a solid line, as index 0.
        const int k = in.i16();
        // The array has 20 entries and the loop reads k + 1 of them, so 19 is the largest index
        // that fits.
        if (in.bad || k > 19) return false;
        int32_t e[20] = {0};
        for (int j = 0; j <= k; ++j) e[j] = in.i32();
        if (!in.bad && dev) gr_set_linedash(dev, k, e);
        break;
    }
    case GR_ATTR_XBOUNDS: case GR_ATTR_YBOUNDS: {
        const double lo = in.dbl(), hi = in.dbl();
        if (!in.bad && !(gr_attr_double_ok(sub, lo) && gr_attr_double_ok(sub, hi))) return false;
        if (!in.bad && dev) gr_set_bounds(dev, sub, lo, hi);
        break;
    }
    case GR_ATTR_TEXTFONT: {
        std::string t;
        if (!in.text(in.i16(), GR_FONT_SLOT, &t)) return false;
        if (dev) gr_set_textfont(dev, t.c_str());
        break;
    }
    // An attribute not listed is taken to have no operands, and reading goes on with the next
    // byte.
    default: break;
    }
    return !in.bad;
}

// Opening a device records its header and then sets every register to its
// default. A file saved from such a device holds those same commands after
// its header: they are already recorded and in force, so they are passed
// over rather than recorded again (the line and shade commits among them
// would be, as they are not skipped when unchanged). Only an exact match
// is passed over; the list before the header must match too.
void gph_skip_opening(gph_replay_ctx *c, gr_device *dev)
{
    std::vector<uint8_t> rec;
    // The recorded list still has its four header bytes while the context's bytes start after
    // them. The size test also keeps the subtraction below from wrapping around.
    if (!asis_list_bytes(dev, &rec) || rec.size() < 4 + c->pos) return;
    const size_t head = 4, n = rec.size() - head - c->pos;
    if (c->pos + n > c->bytes.size()) return;
    // Compares from the start of the list, the page command included. If that command ended at
    // position 24 and the record holds 128 bytes, a full match moves the position on by the
    // remaining 100.
    if (!std::equal(rec.begin() + head, rec.end(), c->bytes.begin())) return;
    c->pos += n;
}

// Runs the command stream until a close, a break or an error. A null device means that operands
// are read and checked but nothing is drawn, which is the state before an as-is page and
// throughout the dry pass.
int gph_replay_dl(gph_replay_ctx *c)
{
    gph_in in{c};
    // As-is, nothing is drawn before the file's header opens its device.
    gr_device *dev = c->asis ? nullptr : gr_current;
    auto pt = [&](int *x, int *y) {
        const int a = in.coord(), b = in.coord();
        gph_point(c, a, b, x, y);
    };
    // Curve and cloud points are stored in 32 bits and go through the same mapping as the 16-bit
    // ones.
    auto pt32 = [&](int32_t *x, int32_t *y) {
        const int32_t a = in.i32(), b = in.i32();
        int ox, oy;
        gph_point(c, a, b, &ox, &oy);
        *x = ox;
        *y = oy;
    };
    for (;;) {
        const int op = in.u8();
        if (op < 0) return GPH_BAD;
        if (op == GR_OP_CLOSE) {
            // A file replayed into a window does not close the device, because other files and the
            // caller's page may still need it.
            if (!interp.break_flag && c->asis && dev) {
                // The graph ends as drawn and the device is detached.
                gr_op_close(dev);
                if (dev->live_cb) dev->live_cb(dev->live_ctx, dev, GR_CODE_END);
                if (gr_current == dev) gr_current = nullptr;
            }
            return interp.break_flag;
        }
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::string t;
        switch (op) {
        case GR_OP_PAGE:
        case GR_OP_PAGE_OPACITY: {
            c->src_w = in.i16();
            c->src_h = in.i16();
            const double xs = in.dbl(), ys = in.dbl();
            int set[4] = {0, 0, 0, 100};
            // The plain page command has three setting bytes and the opacity form a fourth;
            // without it the fourth stays at 100.
            for (int k = 0; k < (op == GR_OP_PAGE ? 3 : 4); ++k) set[k] = in.u8();
            if (in.bad) break;
            // The source size is the divisor in the window mapping, so it must be positive before
            // a point is read.
            if (c->src_w <= 0 || c->src_h <= 0) return GPH_BAD;
            // An as-is page opens a device of its own size.
            if (c->asis && !(gr_page_side_ok(xs) && gr_page_side_ok(ys))) return GPH_BAD;
            // The dry pass stops short of opening a device, so dev stays null and the graph
            // already there is left alone.
            if (c->asis && !c->dry) {
                dev = gr_open_device(op == GR_OP_PAGE_OPACITY, xs, ys, set[0], set[1], set[2], set[3], c->file_attr33,
                                     2, nullptr);
                // gr_open_device has no argument for this setting, so the value kept from the file
                // is applied once the device is open.
                if (dev && dev->st.naturally_white != c->file_attr32)
                    gr_set_u8_attr(dev, GR_ATTR_NATURALLY_WHITE, c->file_attr32);
                if (dev) gph_skip_opening(c, dev);
            }
            break;
        }
        case GR_OP_LINE: case GR_OP_RECT: case GR_OP_OVAL:
            pt(&x1, &y1);
            pt(&x2, &y2);
            // Both points are read before this test, so the position is right whether or not there
            // is a device.
            if (in.bad || !dev) break;
            if (op == GR_OP_LINE) gr_line(dev, x1, y1, x2, y2);
            else if (op == GR_OP_RECT) gr_rectangle(dev, x1, y1, x2, y2);
            else gr_oval(dev, x1, y1, x2, y2);
            break;
        case GR_OP_LINETO: case GR_OP_MOVETO: case GR_OP_POINT: case GR_OP_RLINETO: case GR_OP_RMOVETO:
            pt(&x1, &y1);
            if (in.bad || !dev) break;
            if (op == GR_OP_LINETO) gr_lineto(dev, x1, y1);
            else if (op == GR_OP_MOVETO) gr_moveto(dev, x1, y1);
            else if (op == GR_OP_POINT) gr_point(dev, x1, y1);
            else if (op == GR_OP_RLINETO) gr_rlineto(dev, x1, y1);
            else gr_rmoveto(dev, x1, y1);
            break;
        case GR_OP_SLEEP: {
            const int32_t v = in.i32();
            if (!in.bad && !gr_sleep_ok(v)) in.bad = true;
            if (!in.bad && dev) gr_sleep(dev, v);
            break;
        }
        case GR_OP_UPDATE: case GR_OP_POINT_HERE: case GR_OP_PATH_BEGIN: case GR_OP_PATH_END:
            if (dev) gr_simple_op(dev, op);
            break;
        case GR_OP_TEXT_HERE: case GR_OP_KMCL_TEXT_HERE:
            // A failed text sets the bad flag, and the test after the switch turns that into the
            // error code.
            if (!in.text(in.i16(), GR_TEXT_SLOT, &t)) break;
            if (dev) gr_text_op(dev, op, 0, 0, t.c_str());
            break;
        case GR_OP_POLY_BEGIN:
            if (dev) gr_poly_begin(dev);
            break;
        case GR_OP_POLY_END:
            if (dev) gr_poly_end(dev);
            break;
        case GR_OP_POINT_SIZED: {
            pt(&x1, &y1);
            const int l = in.i16();
            if (in.bad) break;
            // Written as a raw command with the point and size already mapped, so the list records
            // the new coordinates and not the file's.
            gph_cmd cmd;
            cmd.u8(GR_OP_POINT_SIZED);
            cmd.i16(x1);
            cmd.i16(y1);
            cmd.i16(gph_length(c, l));
            if (cmd.emit(dev)) in.bad = true;
            break;
        }
        case GR_OP_BEZIER: case GR_OP_CURVETO: case GR_OP_RCURVETO: {
            // Four points for a Bezier curve fill the array; the curve-to commands use the first
            // six numbers.
            int32_t p[8];
            const int n = op == GR_OP_BEZIER ? 4 : 3;
            for (int k = 0; k < n; ++k) pt32(&p[2 * k], &p[2 * k + 1]);
            if (in.bad) break;
            // The check is on mapped coordinates, because scaling and shifting can take a value
            // outside the range the recorder accepts.
            for (int k = 0; k < 2 * n; ++k)
                if (!gr_curve_point_ok(p[k])) in.bad = true;
            if (in.bad || !dev) break;
            if (op == GR_OP_BEZIER) gr_bezier(dev, p);
            else gr_curveto(dev, op, p);
            break;
        }
        case GR_OP_OBJECT_BEGIN: {
            const int a = in.i16(), b = in.i16(), d = in.i16();
            if (!in.bad && dev) gr_object_begin(dev, a, b, d);
            break;
        }
        case GR_OP_OBJECT_END:
            if (dev) gr_object_end(dev);
            break;
        case GR_OP_POINTCLOUD: {
            const int a = in.i16(), b = in.i16(), d = in.i16();
            int32_t box[4];
            pt32(&box[0], &box[1]);
            pt32(&box[2], &box[3]);
            for (const int32_t v : box)
                if (!in.bad && !gr_curve_point_ok(v)) in.bad = true;
            if (!in.bad && dev) gr_pointcloud(dev, a, b, d, box);
            break;
        }
        case GR_OP_SERSET_SCATTER: case GR_OP_SERSET_LINE: case GR_OP_SERSET_VALUES: case GR_OP_SERSET_LABELS:
        case GR_OP_SERSET_WEIGHTED: case GR_OP_SERSET_KMCL_VALUES: case GR_OP_SERSET_KMCL_LABELS: {
            gph_cmd cmd;
            cmd.u8(op);
            // The scatter and line forms carry three 16-bit operands and the other serset commands
            // four; they are copied unscaled.
            const int n16 = op == GR_OP_SERSET_SCATTER || op == GR_OP_SERSET_LINE ? 3 : 4;
            for (int k = 0; k < n16; ++k) cmd.i16(in.i16());
            if (op == GR_OP_SERSET_VALUES || op == GR_OP_SERSET_KMCL_VALUES) {
                const int n = in.i16();
                if (!in.text(n, GR_FMT_SLOT, &t)) break;
                cmd.i16(n);
                // Reading has stripped the trailing NULs, so they are put back to make up the
                // announced length: a format of five characters with n = 6 gets one zero byte.
                for (int k = 0; k < n; ++k) cmd.u8(k < int(t.size()) ? static_cast<uint8_t>(t[size_t(k)]) : 0);
            } else if (op == GR_OP_SERSET_LABELS || op == GR_OP_SERSET_KMCL_LABELS) {
                cmd.i64(in.i64());
            } else if (op == GR_OP_SERSET_WEIGHTED) {
                const double scale = in.dbl();
                // An infinite or not-a-number scale is turned away before the command is recorded.
                if (!in.bad && !std::isfinite(scale)) in.bad = true;
                cmd.dbl(scale);
            }
            if (in.bad) break;
            // A serset the replay makes current is released afterwards; one
            // current before stays so.
            const bool had_serset = serset_sys.in_use;
            if (cmd.emit(dev)) in.bad = true;
            if ((op == GR_OP_SERSET_VALUES || op == GR_OP_SERSET_KMCL_VALUES) && !had_serset) serset_release();
            break;
        }
        case GR_OP_ATTR:
            if (!gph_attr(c, in, dev)) in.bad = true;
            break;
        case GR_OP_TEXT: case GR_OP_KMCL_TEXT:
            pt(&x1, &y1);
            if (!in.text(in.i16(), GR_TEXT_SLOT, &t)) break;
            if (dev) gr_text_op(dev, op, x1, y1, t.c_str());
            break;
        case GR_OP_PIE: {
            pt(&x1, &y1);
            const int r = in.i16();
            const double a1 = in.dbl(), a2 = in.dbl();
            if (!in.bad && !(gr_pie_angle_ok(a1) && gr_pie_angle_ok(a2))) in.bad = true;
            // The radius follows the window's scale, while the angles are independent of it.
            if (!in.bad && dev) gr_pieslice(dev, x1, y1, gph_length(c, r), a1, a2);
            break;
        }
        case GR_OP_HEADER: {
            // A header within the list: its versions are those a file may
            // begin with, and its byte order holds from here on.
            const int magic = in.u8(), v = in.u8(), order = in.u8();
            if (in.bad) break;
            // A wrong mark or version here means another kind of file, so it gets its own code and
            // message, unlike data that is cut short.
            if (magic != GR_STREAM_MAGIC || !(v == 0 || v == 8 || (v >= 33 && v <= 36))) return GPH_NOT_FORMAT;
            c->byte_order = order;
            break;
        }
        default:
            // Its operands are unknown, so nothing after it can be read.
            return GPH_NOT_FORMAT;
        }
        // Catches the failures that merely left the switch, so a command that could not be read in
        // full ends the replay.
        if (in.bad) return GPH_BAD;
    }
}

}  // namespace

int gph_read_file(const std::string &shown, std::vector<uint8_t> *bytes)
{
    std::vector<char> name(shown.begin(), shown.end());
    // file_open is handed a writable buffer, so the name is copied and padded to at least
    // PATH_BUF_SIZE with a closing NUL.
    name.resize(std::max<size_t>(name.size() + 1, PATH_BUF_SIZE), '\0');
    const int fd = file_open(name.data(), FOPEN_REGULAR);
    // A negative descriptor carries the error code with its sign turned.
    if (fd < 0) return -fd;
    textin_bytes in;
    int rc = textin_bytes_load(fd, &in);
    // The bytes are copied before the loaded data is released; release and close run on failure
    // too.
    if (rc == 0) bytes->assign(in.data, in.data + in.size);
    textin_bytes_release(&in);
    file_close(fd);
    if (rc == 691) rc = file_error_rc(692, shown.c_str());
    return rc;
}

// Answers -1 when no file name is left before the comma or the end, 0 with the context filled, or
// a positive error code after a failure. It moves the parser past the name, so repeated calls walk
// through the list.
int gph_open_check(gph_replay_ctx *ctx, std::string *shown)
{
    parse_ctx *tok = &interp.parse;
    char name[PARSE_TOKEN_SIZE];
    const char *p = tok->position ? tok->position : "";
    while (*p == ' ') ++p;
    if (!*p || *p == ',') return -1;
    if (tok_next_string(tok, name) != 0) return -1;
    std::string path = name;
    const size_t slash = path.find_last_of('/');
    // The search for a dot starts after the last slash: dir.d/plot becomes dir.d/plot.gph, while
    // plot.v2 is left as it is.
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".gph";
    *shown = path;
    std::vector<uint8_t> bytes;
    if (const int rc = gph_read_file(path, &bytes)) return rc;
    // A file too short for the header counts as version 0, which the format test below turns away.
    const int version = bytes.size() >= 4 ? bytes[2] : 0;
    const std::string who = kmcl_escape(path);
    if (bytes.size() < 4 || bytes[0] != GR_OP_HEADER || bytes[1] != GR_STREAM_MAGIC || version == 0 || (version >= 5 && version <= 7)) {
        file_error_msg(path.c_str(), "not Korva format");
        return 610;
    }
    // Versions 1 to 4 and 8 pass the tests from here on. As-is versions are refused in this
    // function, although gph_replay can play them for a caller that fills the context itself.
    if (version >= 33 && version <= 36) {
        err_print_kmcl("{p}" + who + " is an as-is file; use -graph use- to open it{p_end}\n");
        return 610;
    }
    if (version >= 65) {
        err_print_kmcl("{p}" + who + " is from a newer release of Korva{p_end}\n");
        return 610;
    }
    if ((version >= 9 && version <= 32) || (version >= 37 && version <= 64)) {
        err_print_kmcl("{p}" + who +
                       " is from an updated version of Korva 15; type {korva update all} to obtain the latest "
                       "updates{p_end}\n");
        return 610;
    }
    ctx->version = version;
    ctx->file = path;
    ctx->byte_order = bytes[3];
    // The header is cut off, so position 0 is the first command, which gph_skip_opening relies on.
    ctx->bytes.assign(bytes.begin() + 4, bytes.end());
    ctx->pos = 0;
    return 0;
}

// Chooses the decoder by version and turns its two format codes into messages; a version outside
// the known ones gives 1. A replay into a window draws as it reads and has no checking pass.
int gph_replay(gph_replay_ctx *ctx)
{
    int rc;
    if (ctx->version == 1) {
        rc = gph_replay_v1(ctx);
    } else if ((ctx->version >= 2 && ctx->version <= 4) || ctx->version == 8 ||
               (ctx->version >= 33 && ctx->version <= 36)) {
        rc = 0;
        if (ctx->asis) {
            // The whole file is read once without drawing: the device its
            // header opens replaces the graph of that name, which a file
            // found damaged halfway must leave as it was.
            const size_t at = ctx->pos;
            const int32_t order = ctx->byte_order;
            ctx->dry = true;
            rc = gph_replay_dl(ctx);
            ctx->dry = false;
            ctx->pos = at;
            // A header inside the stream may have changed the byte order during the dry pass, so
            // it goes back along with the position before the file is read again.
            ctx->byte_order = order;
        }
        if (rc == 0) rc = gph_replay_dl(ctx);
    } else {
        return 1;
    }
    if (rc == GPH_BAD) err_print("error reading gph file\n");
    if (rc == GPH_NOT_FORMAT)
        err_print_kmcl((ctx->file.empty() ? std::string("graph") : kmcl_escape(ctx->file)) +
                       " not Korva gph as-is format\n");
    return rc;
}

int graph7_using()
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    tok_next(tok, TOK_SEP_COMMAND);   // the word using
    // Remembered so that the second run can start again at the first file name.
    char *files_start = tok->position;
    int n = 0;
    for (;;) {
        gph_replay_ctx c;
        std::string shown;
        // Opening the files here checks their headers before a page or a save file exists, so a
        // wrong name ends the command with nothing drawn.
        const int r = gph_open_check(&c, &shown);
        if (r < 0) break;
        if (r > 0) return r;
        ++n;
    }
    if (int rc = syntax_parse_options(tok, SYNTAX_NOT_ALLOWED)) return rc;
    double ysize = 4, xsize = 6;
    if (int rc = gr7_mag_option(tok, sc, "ysize", &ysize)) return rc;
    if (int rc = gr7_mag_option(tok, sc, "xsize", &xsize)) return rc;
    gr7_titles titles;
    gr7_title_options(&titles);
    int32_t margin = 0;
    if (int rc = gr7_int_option(&margin, "margin", 1, 0, 0, 50)) return rc;
    char file[SYNTAX_USING_SIZE] = {};
    int saving = 0;
    // Saving belongs to the outermost graph; while one is already open, the option is not looked
    // up here.
    if (!gr7_legacy.open) {
        saving = opt_file_arg(tok, sc, 2, file, "saving", true);
        if (saving && interp.by_phase) return err_report(190);
    }
    // Comes before the save file is opened, so a mistyped option does not leave one behind.
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    if (saving)
        if (int rc = gr7_save_open(file, saving == 2)) return rc;
    gr7_frame f;
    gr7_frame_reset(&f);
    static const int sides[4] = {GR7_TOP, GR7_LEFT, GR7_BOTTOM, GR7_RIGHT};
    // Titles are stored in pairs in the order of sides, so slot 5 is the second band at the
    // bottom. The bands must be marked before the layout, which reserves room for them.
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < 2; ++b)
            if (!titles.slot[2 * s + b].empty()) f.present[sides[s]][b] = 1;
    gr7_frame_layout(gr7_standard_region(), &f);
    bool already = false;
    gr7_begin(&already, xsize, ysize);
    gr_select_pen(1);
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < 2; ++b)
            if (!titles.slot[2 * s + b].empty())
                gr7_band_text(f.band[sides[s]][b], titles.slot[2 * s + b], sides[s] == GR7_TOP ? -1 : 0);
    // Finds the smallest square grid that holds the files: four files give 2 by 2, and five give 3
    // by 3 with four cells left empty.
    int e = 1;
    while (e * e < n) ++e;
    const gr7_region &in = f.inner;
    const int64_t H = in.bottom - in.top, W = in.right - in.left;
    // Goes back to the names; parsing the options has moved the parser beyond them.
    parse_ctx_point(tok, files_start);
    int rc = 0;
    for (int j = 0; j < n && rc == 0; ++j) {
        gph_replay_ctx c;
        std::string shown;
        if ((rc = gph_open_check(&c, &shown)) != 0) {
            // -1 is the end of the list and not an error.
            if (rc < 0) rc = 0;
            break;
        }
        // Cells fill row by row: in a grid of 3 the fifth file, j = 4, goes to the middle cell.
        const int row = j / e, col = j % e;
        // Each edge is a rounded fraction of the full size, so neighbours share it and the last
        // one meets the border: a width of 1000 in three columns splits at 333 and 667.
        const int32_t l = in.left + gph_near(col, W, e), r = in.left + gph_near(col + 1, W, e);
        const int32_t t = in.top + gph_near(row, H, e), b = in.top + gph_near(row + 1, H, e);
        // The margin is a percentage of the cell taken off on both sides: 10 percent of a cell
        // 1000 wide leaves 800 for the graph.
        const int32_t mx = gph_near(r - l, margin, 100), my = gph_near(b - t, margin, 100);
        c.left = l + mx;
        c.top = t + my;
        c.W = (r - mx) - c.left;
        c.H = (b - my) - c.top;
        rc = gph_replay(&c);
    }
    // Skipped when gr7_begin found a page already begun, which is then left for its owner to
    // finish. When both the replay and the finish fail, the replay's code is the one returned.
    if (!already) {
        // A failed replay's save file is deleted with the page.
        if (int frc = gph_save_finish(rc != 0)) return rc ? rc : frc;
    }
    return rc;
}
