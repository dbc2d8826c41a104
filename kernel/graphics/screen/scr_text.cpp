// The screen device's text: fonts through the drawing library with face
// fall-backs, measurement and metrics, plain text with its box, styled
// text, the stroke-font case, and serset values and labels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr double SCR_PI = 3.14159265358979323846;
// The last face tried when neither the requested face nor the window's own face gives a usable
// format or metrics.
constexpr char SCR_LAST_FACE[] = "DejaVu Sans";

// Drawing needs both the factory and the target, while scr_text_extent asks for the factory alone,
// so text can be measured when it can't be drawn.
bool scr_ready(const scr_device *s) { return s->wfactory && s->target; }

// The font height in device units from the ascent and internal leading.
int32_t scr_font_height_units(const gr_device *dev, float a, float l)
{
    const int32_t *r = dev->scr_draw_rect;
    const double H = r[3] - r[1];
    // Doubling, adding 1 and halving rounds to the nearest unit. With a ceiling of 15 pixels, H =
    // 401 and y_extent = 1000, the sum is (75 + 1) * 0.5 = 38, where the plain ratio is 37.5.
    return gr_whole_units(std::trunc(((2 * std::ceil(a + l)) * dev->st.y_extent / (H - 1) + 1) * 0.5));
}

// The stroke-font case: text in the text colour with a solid pen, the pen
// in force before put back afterwards.
void scr_stroke_text(gr_device *dev, int32_t x, int32_t y, int length, const char *text)
{
    scr_device *s = scr_get(dev);
    gr_line_attrs &la = dev->st.line;
    // Two states are saved because they can differ: the line attributes held in dev->st.line, and
    // the pen the screen device last had applied (s->line and s->dash). scr_apply_pen works from
    // the attributes, so the old pen has to pass through them on its way back.
    int32_t kept_rgb[3] = {la.linergb[0], la.linergb[1], la.linergb[2]};
    const int32_t kept_opacity = la.lineopacity;
    int32_t kept_dash[1 + GR_DASH_SLOTS];
    std::memcpy(kept_dash, la.linedash, sizeof kept_dash);
    const scr_colour pen = s->line;
    int32_t pen_dash[1 + GR_DASH_SLOTS];
    std::memcpy(pen_dash, s->dash, sizeof pen_dash);
    la.linergb[0] = s->text.r;
    la.linergb[1] = s->text.g;
    la.linergb[2] = s->text.b;
    la.lineopacity = s->text.opacity;
    la.linedash[0] = 0;
    scr_apply_pen(dev);
    gr_text_aligned(dev, x, y, length, text, dev, scr_device_entry);
    // First the old pen goes into the attributes and is applied, then the attributes get their own
    // saved values back. Swapping these two steps would apply the attribute values as the pen.
    la.linergb[0] = pen.r;
    la.linergb[1] = pen.g;
    la.linergb[2] = pen.b;
    la.lineopacity = pen.opacity;
    std::memcpy(la.linedash, pen_dash, sizeof pen_dash);
    scr_apply_pen(dev);
    std::memcpy(la.linergb, kept_rgb, sizeof kept_rgb);
    la.lineopacity = kept_opacity;
    std::memcpy(la.linedash, kept_dash, sizeof kept_dash);
    // Set after the strokes, so the current point ends at the text's anchor whatever the line
    // drawing did to it.
    dev->pend.cur_x = x;
    dev->pend.cur_y = y;
    s->cur_px = scr_px(dev, x);
    s->cur_py = scr_py(dev, y);
}

// Draws UTF-16 text in the font at a pixel point, turned by angle degrees
// (clockwise on the screen), anchored by flags.
void scr_draw_run(gr_device *dev, d2d_logfont *lf, const std::u16string &text, float px, float py, float angle,
                  int32_t flags, bool device_font)
{
    scr_device *s = dev->scr;
    // The device font can use the format cached in s->text_format. A styled run, or a device font
    // with no cached format, gets one built from lf, and if that fails nothing is drawn.
    void *fmt = device_font ? s->text_format : nullptr;
    if (!fmt && scr_d2d_text_format(dev, lf, &fmt) < 0) return;
    const int32_t *r = dev->scr_draw_rect;
    void *layout = nullptr;
    if (d2d_create_text_layout(s->wfactory, fmt, text.data(), static_cast<int32_t>(text.size()),
                               static_cast<float>(r[2] - r[0]), static_cast<float>(r[3] - r[1]), &layout) >= 0)
        d2d_text_layout(s->target, layout, px, py, angle, flags, s->text_brush);
    d2d_safe_release(layout);
    if (!device_font) d2d_safe_release(fmt);
}

// A styled run's font: faces by alias, bold, italic, the smaller height
// of super- and subscripts.
void scr_run_font(const scr_device *s, uint16_t style, const std::string &face, d2d_logfont *out)
{
    *out = s->logfont;
    // An empty face keeps the device font's face already copied into *out. The five aliases map to
    // the configured faces, and other names are passed on as they are.
    if (!face.empty()) {
        std::string f = face;
        if (f == "default") f = s->faces[0];
        else if (f == "krSans") f = s->faces[1];
        else if (f == "krSerif") f = s->faces[2];
        else if (f == "krMono") f = s->faces[3];
        else if (f == "krSymbol") f = s->faces[4];
        scr_set_face(out, f);
    }
    if (style & KMCL_ST_BOLD) out->weight = 700;
    if (style & KMCL_ST_ITALIC) out->italic = 1;
    if (style & (KMCL_ST_SUP | KMCL_ST_SUB)) {
        // The cast truncates toward zero and keeps the sign: a height of -20 gives -11.66 and so
        // -11. A height of 1 would give 0, which is replaced by -1 so that the run never gets a
        // zero height.
        const int32_t h = static_cast<int32_t>(s->logfont.height * 0.583);
        out->height = h == 0 ? -1 : h;
    }
}

}  // namespace

// Converts bytes from..to of a line to UTF-16. Ordinary text is decoded as UTF-8; symbol text is
// mapped byte by byte, one code for each byte, so codes[i] and bytes[i] stay in step.
std::u16string scr_run_text(const char *text, int from, int to, bool symbol)
{
    if (!symbol) return scr_utf16(text + from, to - from);
    // The copy supplies the terminating zero that the C-string call needs, since a run may end in
    // the middle of the line. The extra slot in codes leaves room for an end mark, and the loop
    // stops at the first zero code.
    std::string bytes(text + from, static_cast<size_t>(to - from));
    std::vector<uint16_t> codes(bytes.size() + 1);
    text_glyph_codes(codes.data(), bytes.c_str());
    std::u16string out;
    for (size_t i = 0; i < bytes.size() && codes[i]; ++i) {
        uint16_t c = codes[i];
        if (c >= 0xFF80) c = static_cast<uint8_t>(bytes[i]);   // no symbol: the byte as Latin-1
        out += static_cast<char16_t>(c);
    }
    return out;
}

bool scr_symbol_face(const std::string &name) { return name == "Symbol" || name == "krSymbol"; }

void scr_set_face(d2d_logfont *lf, const std::string &face, size_t units)
{
    const std::u16string u = scr_utf16(face.data(), static_cast<int>(face.size()));
    // The face is cut to the smallest of its own length, the caller's limit and one less than the
    // array's size, which leaves a slot for the terminator written after the loop.
    const size_t n = std::min<size_t>({u.size(), units, D2D_FACE_UNITS - 1});
    for (size_t i = 0; i < n; ++i) lf->face[i] = u[i];
    lf->face[n] = 0;
}

// Decodes UTF-8 by length, not by a terminator, so the text need not end in a zero byte. Malformed
// input never fails: it leaves replacement characters in the result.
std::u16string scr_utf16(const char *text, int length)
{
    std::u16string out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    int i = 0;
    while (i < length) {
        uint32_t c = p[i];
        // The lead byte's top bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte matches no pattern and gives 0. The test against length comes before
        // the continuation bytes are read, so a sequence cut off at the end isn't read past.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= length;
        if (ok && n > 1) {
            // Strips the length bits from the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3
            // or 4 bytes. For C3 A9 this leaves 3, and (3 << 6) | 0x29 gives 0xE9.
            c &= 0x3F >> (n - 1);
            for (int k = 1; k < n; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) ok = false;
                c = (c << 6) | (p[i + k] & 0x3F);
            }
        }
        if (!ok) {
            // One replacement character stands for one bad byte, and decoding resumes at the very
            // next byte, so valid text after a broken sequence is kept.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // Code points above 0xFFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600;
            // its upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return out;
}

// Tries the face in lf, then the window's face, then the last-resort face, and returns the code of
// the last attempt, negative on failure. Each fall-back overwrites the face in lf itself, so the
// caller's font afterwards names the face that was tried last.
int32_t scr_text_format_in(void *write_factory, d2d_logfont *lf, const std::string &window_face, void **format)
{
    int32_t rc = d2d_textformat_fromlogfont(write_factory, lf, 0, format);
    if (rc >= 0) return rc;
    scr_set_face(lf, window_face);
    rc = d2d_textformat_fromlogfont(write_factory, lf, 0, format);
    if (rc >= 0) return rc;
    scr_set_face(lf, SCR_LAST_FACE);
    return d2d_textformat_fromlogfont(write_factory, lf, 0, format);
}

int32_t scr_d2d_text_format(gr_device *dev, d2d_logfont *lf, void **format)
{
    scr_device *s = scr_get(dev);
    return scr_text_format_in(s->wfactory, lf, s->faces[0], format);
}

// Reads the zero-separated face names stored in a line record. An empty name or the end of the
// record stops the walk, and a last name without its terminator runs to the record's end. The
// order matters: scr_text hands the names out one after another.
std::vector<std::string> scr_line_faces(const uint8_t *line)
{
    std::vector<std::string> faces;
    const char *f = kmcl_line_faces(line);
    const char *end = reinterpret_cast<const char *>(line) + kmcl_line_size(line);
    while (f < end && *f) {
        const char *stop = static_cast<const char *>(std::memchr(f, 0, static_cast<size_t>(end - f)));
        const size_t n = stop ? static_cast<size_t>(stop - f) : static_cast<size_t>(end - f);
        faces.emplace_back(f, n);
        f += n + 1;
    }
    return faces;
}

int32_t scr_text_extent(gr_device *dev, d2d_logfont *lf, const std::u16string &text, float *width, float *height)
{
    scr_device *s = scr_get(dev);
    *width = *height = 0;
    if (!s->wfactory) return D2D_E_POINTER;
    // Ownership is decided by address: only the device's own logfont may borrow the cached format.
    // An equal copy of it gets a format of its own, which is released below, while the cached one
    // must stay alive.
    const bool own = lf == &s->logfont && s->text_format;
    void *fmt = own ? s->text_format : nullptr;
    if (!fmt) {
        const int32_t rc = scr_d2d_text_format(dev, lf, &fmt);
        if (rc < 0) return rc;
    }
    const int32_t *r = dev->scr_draw_rect;
    const int32_t rc = d2d_text_extent(s->wfactory, fmt, text.data(), static_cast<int32_t>(text.size()),
                                       static_cast<float>(r[2] - r[0]), static_cast<float>(r[3] - r[1]), width, height);
    if (!own) d2d_safe_release(fmt);
    return rc;
}

int32_t scr_font_metrics(gr_device *dev, const d2d_logfont *lf, float *ascent, float *descent, float *leading)
{
    scr_device *s = scr_get(dev);
    float a = 0, d = 0, l = 0;
    // The fall-backs change a copy, so the caller's font keeps its face here, unlike in
    // scr_text_format_in. Null output pointers are allowed, and the others are written even when
    // the result is negative.
    d2d_logfont f = *lf;
    int32_t rc = d2d_font_metrics(s->wfactory, &f, 0, &a, &d, &l);
    if (rc < 0) {
        scr_set_face(&f, s->faces[0]);
        rc = d2d_font_metrics(s->wfactory, &f, 0, &a, &d, &l);
    }
    if (rc < 0) {
        scr_set_face(&f, SCR_LAST_FACE);
        rc = d2d_font_metrics(s->wfactory, &f, 0, &a, &d, &l);
    }
    if (ascent) *ascent = a;
    if (descent) *descent = d;
    if (leading) *leading = l;
    return rc;
}

double gr_text_height()
{
    gr_device *dev = gr_current;
    if (!dev) return 0;
    scr_device *s = scr_get(dev);
    float a = 0, l = 0;
    // With a usable font the height is measured by the same conversion the drawing code uses for
    // middle alignment. A missing factory, a zero font height or failed metrics lead to the
    // estimate below.
    if (s->wfactory && s->logfont.height != 0 && scr_font_metrics(dev, &s->logfont, &a, nullptr, &l) >= 0)
        return scr_font_height_units(dev, a, l);
    // No font was made (graphics off): the text size as a fraction of the
    // page height.
    if (!(dev->st.ysize > 0)) return 0;
    // Points over 72 are set against the page height: 12 points on a ysize of 4 with y_extent 1000
    // is 41.67, truncated to 41.
    return std::trunc(dev->st.text.textsize / 72.0 * dev->st.y_extent / dev->st.ysize);
}

void scr_rotate_point(double cx, double cy, double *x, double *y, double angle)
{
    // An angle this large gives no usable sine or cosine, so both coordinates become missing.
    if (std::fabs(angle) > 1e18) {
        *x = *y = MATH_MISSING;
        return;
    }
    // Both offsets are taken before *x is overwritten, because the formula for *y still needs the
    // old x.
    const double dx = *x - cx, dy = *y - cy;
    *x = std::cos(angle) * dx - std::sin(angle) * dy + cx;
    *y = std::sin(angle) * dx + std::cos(angle) * dy + cy;
}

// Turns the unrotated pixel box about its anchor and leaves the enclosing upright box, in device
// units, in dev->pend. Callers read it back from there to extend the current object.
void scr_text_bbox(gr_device *dev, float ax, float ay, float x0, float ybottom, float x1, float ytop, double angle)
{
    // All four corners are turned, since after a rotation any of them can be the outermost one.
    double cx[4] = {x0, x1, x0, x1}, cy[4] = {ybottom, ytop, ytop, ybottom};
    for (int i = 0; i < 4; ++i) scr_rotate_point(ax, ay, &cx[i], &cy[i], angle);
    const float minx = static_cast<float>(std::min(std::min(cx[0], cx[1]), std::min(cx[2], cx[3])));
    const float maxx = static_cast<float>(std::max(std::max(cx[0], cx[1]), std::max(cx[2], cx[3])));
    const float miny = static_cast<float>(std::min(std::min(cy[0], cy[1]), std::min(cy[2], cy[3])));
    const float maxy = static_cast<float>(std::max(std::max(cy[0], cy[1]), std::max(cy[2], cy[3])));
    const int32_t *r = dev->scr_draw_rect;
    const double W1 = r[2] - r[0] - 1, X = dev->st.x_extent;
    gr_pending &p = dev->pend;
    // Pixel y grows downward and device y upward, so the lowest pixel edge, maxy, gives y0text.
    // Both axes use the scale of the width. The x edges round outward and the y edges inward: with
    // W1 = 100 and X = 1000, a minx 10.25 pixels from the left becomes 102, and a maxy 10.75 above
    // the bottom becomes 108.
    p.x0text = gr_whole_units(std::floor((minx - r[0]) / W1 * X));
    p.y0text = gr_whole_units(std::ceil((r[3] - maxy) / W1 * X));
    p.x1text = gr_whole_units(std::ceil((maxx - r[0]) / W1 * X));
    p.y1text = gr_whole_units(std::floor((r[3] - miny) / W1 * X));
}

void scr_text_box(gr_device *dev, float px, float py, const char *text, int length)
{
    scr_device *s = scr_get(dev);
    float a = 0, w = 0, h = 0;
    scr_font_metrics(dev, &s->logfont, &a, nullptr, nullptr);
    const float A = std::ceil(a);
    scr_text_extent(dev, &s->logfont, scr_utf16(text, length), &w, &h);
    const float wd = std::ceil(w), ht = std::ceil(h);
    // The anchor is the box's centre for halign 1, its right edge for 2 and its left edge
    // otherwise. Vertically, valign 2 puts py on the baseline, 3 on the bottom, and the rest on
    // the top. Middle alignment falls under the rest because the caller has already moved the
    // point up by half the font height.
    const float x0 = s->halign == 1 ? px - wd * 0.5f : s->halign == 2 ? px - wd : px;
    float top = py, bottom = py + ht;
    if (s->valign == 2) {
        top = py - A;
        bottom = top + ht;
    } else if (s->valign == 3) {
        top = py - ht;
        bottom = py;
    }
    // text_angle is in tenths of a degree. The sign is turned because pixel y grows downward: 900
    // becomes -pi/2.
    scr_text_bbox(dev, px, py, x0, bottom, x0 + wd, top, -(s->text_angle / 10.0) * SCR_PI / 180);
}

void scr_text_simple(gr_device *dev, int32_t x, int32_t y, int length, const char *text)
{
    scr_device *s = scr_get(dev);
    // The stroke font is handled first because it draws lines and needs no text factory. It sets
    // the current point itself.
    if (s->builtin_font) {
        scr_stroke_text(dev, x, y, length, text);
        return;
    }
    // The current point is the caller's point, recorded before any alignment shift and before the
    // readiness test, so it moves even when nothing can be drawn.
    dev->pend.cur_x = x;
    dev->pend.cur_y = y;
    s->cur_px = scr_px(dev, x);
    s->cur_py = scr_py(dev, y);
    if (!scr_ready(s)) return;
    // Middle alignment moves the anchor half the font height at right angles to the baseline. With
    // t = 38, y rises by 19 at angle 0, and at 900 tenths x falls by 19 instead.
    if (s->valign == 1) {
        float a = 0, l = 0;
        scr_font_metrics(dev, &s->logfont, &a, nullptr, &l);
        const int32_t t = scr_font_height_units(dev, a, l);
        const double th = s->text_angle / 10.0 * SCR_PI / 180;
        x = gr_whole_units(std::floor(x - t * std::sin(th) * 0.5 + 0.5));
        y = gr_whole_units(std::floor(y + t * std::cos(th) * 0.5 + 0.5));
    }
    const float px = scr_px(dev, x), py = scr_py(dev, y);
    scr_draw_run(dev, &s->logfont, scr_utf16(text, length), px, py, static_cast<float>(s->text_angle / -10),
                 s->align_flags, true);
    scr_text_box(dev, std::trunc(px), std::trunc(py), text, length);
    // scr_text_box has just filled these fields, so the object must be extended after that call.
    const gr_pending &p = dev->pend;
    scr_object_extend(dev, scr_px(dev, p.x0text), scr_py(dev, p.y0text), scr_px(dev, p.x1text),
                      scr_py(dev, p.y1text), false);
}

// Draws one line of marked-up text. The markup is written to a scratch stream whose captured
// record holds the plain text, the style runs and the face names. The runs are then measured
// together for alignment and drawn one by one along the baseline.
void scr_text(gr_device *dev, int32_t x, int32_t y, int length, const char *text)
{
    scr_device *s = scr_get(dev);
    kmcl_capture cap;
    kmcl_stream *ks = kmcl_capture_stream(&cap, 254, 1, 0);  // the width of graph text's scratch streams
    if (!ks) return;
    uint8_t crs = 0;
    kmcl_write_lines(&crs, ks, text, length);
    // The newline ends the line so that it arrives as a record. Only the first record is drawn;
    // text that spills into further lines is dropped.
    kmcl_write_lines(&crs, ks, "\n", 1);
    kmcl_flush(ks);
    kmcl_stream_free(ks);
    if (cap.records.empty()) return;
    // rec, plain and runs point into the capture's own storage, so cap has to outlive their use.
    const uint8_t *rec = cap.records[0].data();
    const char *plain = kmcl_line_text(rec);
    const int plen = std::max(0, kmcl_line_text_length(rec));
    const uint8_t *runs = kmcl_line_runs(rec);
    if (s->builtin_font) {
        scr_stroke_text(dev, x, y, plen, plain);
        return;
    }
    dev->pend.cur_x = x;
    dev->pend.cur_y = y;
    s->cur_px = scr_px(dev, x);
    s->cur_py = scr_py(dev, y);
    if (!scr_ready(s)) return;
    const std::vector<std::string> faces = scr_line_faces(rec);
    float ascent = 0, descent = 0, leading = 0;
    scr_font_metrics(dev, &s->logfont, &ascent, &descent, &leading);
    const float A = std::ceil(ascent), D = std::ceil(descent);
    const double th = s->text_angle / 10.0 * SCR_PI / 180;
    if (s->valign == 1) {
        const int32_t h = scr_font_height_units(dev, ascent, leading);
        x = gr_whole_units(std::floor(x - std::sin(th) * h / 2 + 0.5));
        y = gr_whole_units(std::floor(y + std::cos(th) * h / 2 + 0.5));
    }
    const float x0 = scr_px(dev, x), y0 = scr_py(dev, y);
    struct run {
        int from, to;
        uint16_t style;
        d2d_logfont font;
        bool symbol;
    };
    std::vector<run> rs;
    {
        size_t next_face = 0;
        std::string face;
        uint16_t prev = 0;
        int pos = 0;
        while (pos < plen) {
            uint16_t style = 0;
            // The lookup yields the end of the run that covers pos, and its style. Zero ends the
            // splitting, an end that doesn't advance is taken as the rest of the line so the loop
            // can't stall, and a longer end is clipped to the text.
            int end = xlit_lookup(runs, pos, &style);
            if (end == 0) break;
            if (end <= pos) end = plen;
            end = std::min(end, plen);
            // The face bit works as a toggle: a flip in either direction takes the next name. Bits
            // 0, 1, 1, 0 with names X and Y give the device face, X, X and Y. When the names run
            // out, the device face returns.
            if ((style ^ prev) & KMCL_ST_FACE) face = next_face < faces.size() ? faces[next_face++] : "";
            prev = style;
            run r{pos, end, style, {}, scr_symbol_face(face)};
            scr_run_font(s, style, face, &r.font);
            rs.push_back(r);
            pos = end;
        }
    }
    float total = 0;
    std::vector<std::u16string> texts;
    // A first pass measures every run, because centred or right-aligned text needs the total width
    // before its first run is placed. Widths round up one at a time: 10.2 and 5.5 count as 11 + 6
    // = 17, so centred text starts at -8.5.
    for (run &r : rs) {
        texts.push_back(scr_run_text(plain, r.from, r.to, r.symbol));
        float w = 0, h = 0;
        scr_text_extent(dev, &r.font, texts.back(), &w, &h);
        total += std::ceil(w);
    }
    float advance = s->halign == 1 ? -total / 2 : s->halign == 2 ? -total : 0;
    // Horizontal alignment is already contained in advance, so only these bits of the flags are
    // passed on; otherwise each run would be aligned again by itself.
    const int32_t vflags = s->align_flags & 24;
    // The inner cast drops the fraction of a degree: 455 tenths are drawn at 45 degrees.
    const float angle = -static_cast<float>(static_cast<int32_t>(s->text_angle / 10));
    float drawn = 0, tallest = 0;
    for (size_t i = 0; i < rs.size(); ++i) {
        run &r = rs[i];
        float o = 0;
        // o is the run's shift in pixels, positive downward, and depends on which edge the anchor
        // stands for. A superscript's baseline ends 0.67 A above the line's; a subscript's bottom
        // meets the line's bottom. With A = 20, D = 5, a = 11 and d = 3, a baseline anchor gives
        // -13.4 and 2, a bottom anchor -15.4 and 0, a top anchor -4.4 and 11.
        if (r.style & (KMCL_ST_SUP | KMCL_ST_SUB)) {
            float a = 0, d = 0;
            scr_font_metrics(dev, &r.font, &a, &d, nullptr);
            const bool sup = r.style & KMCL_ST_SUP;
            if (s->valign == 2) o = sup ? -0.67f * A : D - d;
            else if (s->valign == 3) o = sup ? d - D - 0.67f * A : 0;
            else o = sup ? A - a - 0.67f * A : (A + D) - (a + d);
        }
        // The shift o goes at right angles to the baseline and advance goes along it. The sine is
        // subtracted for y because pixel y grows downward.
        const float bx = x0 + o * static_cast<float>(std::sin(th)), by = y0 + o * static_cast<float>(std::cos(th));
        const float rx = bx + static_cast<float>(std::cos(th)) * advance;
        const float ry = by - static_cast<float>(std::sin(th)) * advance;
        scr_draw_run(dev, &r.font, texts[i], rx, ry, angle, vflags, false);
        float w = 0, h = 0;
        scr_text_extent(dev, &r.font, texts[i], &w, &h);
        advance += std::ceil(w);
        drawn += std::ceil(w);
        tallest = std::max(tallest, std::ceil(h));
    }
    const float left = s->halign == 1 ? x0 - drawn / 2 : s->halign == 2 ? x0 - drawn : x0;
    float top = y0, bottom = y0 + tallest;
    if (s->valign == 2) {
        top = y0 - A;
        bottom = top + tallest;
    } else if (s->valign == 3) {
        top = y0 - tallest;
        bottom = y0;
    }
    scr_text_bbox(dev, x0, y0, left, bottom, left + drawn, top, -th);
    const gr_pending &p = dev->pend;
    scr_object_extend(dev, scr_px(dev, p.x0text), scr_py(dev, p.y0text), scr_px(dev, p.x1text),
                      scr_py(dev, p.y1text), false);
}

void scr_serset_values(gr_device *dev, int serset, int xvar, int yvar, int zvar, const char *fmt, bool ext)
{
    // serset_use makes the set current, and the calls below read the current set. A non-zero
    // result, or no current set, draws nothing.
    if (serset_use(serset) || serset_sys.current < 0) return;
    // A zvar outside the set's variables isn't an error: it counts as non-numeric and its label is
    // formatted from an empty string.
    const bool valid = zvar >= 0 && zvar < serset_sys.hdr.K;
    const storage_type t = valid ? serset_var_type(zvar) : static_cast<storage_type>(0);
    const bool numeric = valid && t >= ST_DOUBLE && t <= ST_BYTE;
    char buf[DISPLAY_BUFFER_SIZE];
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(xvar, i), y = serset_value(yvar, i);
        // Missing values sort at or above MATH_MISSING, so this one comparison skips points with
        // no position.
        if (x >= MATH_MISSING || y >= MATH_MISSING) continue;
        const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
        std::string label;
        if (numeric) {
            label = dfmt_number_to(buf, fmt, serset_value(zvar, i));
            // Padding from the number format would count as width and shift aligned text, so
            // blanks are cut at both ends: two blanks, 3.5 and a blank leave "3.5". An all-blank
            // result becomes empty.
            const size_t a = label.find_first_not_of(' ');
            label = a == std::string::npos ? "" : label.substr(a, label.find_last_not_of(' ') - a + 1);
        } else {
            label = gr_format_string_value(fmt, valid ? serset_string(zvar, i) : std::string());
        }
        if (ext) scr_text(dev, X, Y, static_cast<int>(label.size()), label.c_str());
        else scr_text_simple(dev, X, Y, static_cast<int>(label.size()), label.c_str());
    }
}

void scr_serset_labels(gr_device *dev, int serset, int xvar, int yvar, int zvar, int64_t handle, bool ext)
{
    if (serset_use(serset) || serset_sys.current < 0) return;
    // The handle is the labels object's key: an object no longer registered
    // draws nothing.
    char key[48];
    // The handle is written in hexadecimal, so 255 gives "__key(ff)". Even a full 64-bit handle
    // takes 24 bytes with the terminator, well inside the buffer.
    std::snprintf(key, sizeof key, "__key(%llx)", static_cast<unsigned long long>(handle));
    cls_item *labels = nullptr;
    if (cls_parse_key(&labels, key) != 0 || !labels) return;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(xvar, i), y = serset_value(yvar, i);
        if (x >= MATH_MISSING || y >= MATH_MISSING) continue;
        // The value in zvar picks the label by member name. A member may refer to another object,
        // so it is followed first, and points whose target isn't a non-empty string get no text.
        cls_item *it = cls_member(labels, gr_label_member(serset_value(zvar, i)).c_str());
        if (it) it = cls_follow_quiet(it);
        if (cls_kind_of(it) != CLS_STRING) continue;
        const char *txt = cls_get_string(it);
        if (!txt || !*txt) continue;
        const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
        if (ext) scr_text(dev, X, Y, static_cast<int>(std::strlen(txt)), txt);
        else scr_text_simple(dev, X, Y, static_cast<int>(std::strlen(txt)), txt);
    }
}
