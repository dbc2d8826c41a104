// The legacy graph page and its drawing routines. Coordinates come row
// first, column second; the transforms recorded at the page start put
// column c at (c + 320) * x_extent / 32640 and row r at
// (23063 - r) * y_extent / (1.01 * 23063), so row 0 is the top.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/gr7_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/core/files/file_open.h"

// Keeps one shared legacy page and turns row and column calls into attribute settings and shapes
// on the current device. When the graph is saved, gr7_save_open comes first; gr7_begin then passes
// the file's descriptor to the mirror and opens the device, the drawing routines run, and
// gph_save_finish ends both. Pen and character size persist in gr7_legacy between calls, so a
// routine draws with whatever was set last. Plot commands wrap this sequence between
// gr7_command_open, which reads bbox(), and gr7_command_close, which stores the graph box.
gr7_legacy_state gr7_legacy;

namespace {

// An unknown scheme falls back to scheme 0 and an unknown pen to pen 0, the pen gr7_begin uses for
// the background, so both table indexes stay in range.
const gr_pen &gr7_pen_colour(int n)
{
    int scheme = gr_screen_prefs.scheme;
    if (scheme < 0 || scheme >= GR_SCHEMES) scheme = 0;
    return gr_schemes[scheme].pens[n < 0 || n >= GR_PENS ? 0 : n];
}

// Shading codes 0 to 4 as fill patterns; another code keeps the pattern.
void gr7_shade_pattern(gr_device *dev, int shading)
{
    static const int patterns[] = {0, 1, 2, 8, 9};
    if (shading >= 0 && shading <= 4) gr_set_u8_attr(dev, GR_ATTR_SHADEPATTERN, patterns[shading]);
}

// Shade attributes are set first and committed here, so pending changes take effect before the
// next shape is drawn.
void gr7_shade_commit(gr_device *dev)
{
    if (dev->st.shade.shade_dirty) gr_shade_commit(dev);
}

}  // namespace

std::string gr7_cut_utf8(const std::string &text, size_t max)
{
    if (text.size() <= max) return text;
    // text[n] is the first byte dropped; while it is a UTF-8 continuation byte the cut moves back.
    // With max 4, three ASCII letters and a two-byte letter give n = 3, so the split letter goes
    // entirely.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

void gr7_begin(bool *already, double xsize, double ysize)
{
    *already = gr7_legacy.open != 0;
    if (*already) return;
    // The descriptor is copied here once, so a save file has to be opened before the page begins;
    // it is -1 when there is none.
    gr_mirror.fd = gr7_legacy.save.fd;
    gr_mirror.failed = 0;
    const gr_pen &bg = gr7_pen_colour(0);
    gr_device *dev = gr_open_device(0, xsize, ysize, bg.red, bg.green, bg.blue, 100, 1, 0, nullptr);
    const double xbeta = dev->st.x_extent / (1.02 * GR7_COLS);
    // Negative because rows grow downward while device y grows upward. With YALPHA below, row
    // 23063 lands at 0 and row 0 at y_extent / 1.01, which leaves a margin at the top.
    const double ybeta = -dev->st.y_extent / (1.01 * GR7_ROWS);
    gr_set_double_attr(dev, GR_ATTR_XBETA, xbeta);
    gr_set_double_attr(dev, GR_ATTR_XALPHA, 0.01 * GR7_COLS * xbeta);
    gr_set_double_attr(dev, GR_ATTR_YBETA, ybeta);
    gr_set_double_attr(dev, GR_ATTR_YALPHA, -GR7_ROWS * ybeta);
    gr_set_double_attr(dev, GR_ATTR_SHADELEVEL, 100);
    gr_set_u8_attr(dev, GR_ATTR_SHADEOPACITY, 100);
    gr_set_u8_attr(dev, GR_ATTR_LINEOPACITY, 100);
    gr7_shade_commit(dev);
    gr7_legacy.open = 1;
}

int gr7_save_open(const char *name, bool replace)
{
    std::string path = name;
    const size_t slash = path.find_last_of('/');
    // The search for a dot starts after the last slash, so a dot in a directory name does not
    // count: a.b/c becomes a.b/c.gph.
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', base) == std::string::npos) path += ".gph";
    if (int rc = file_out_open(&gr7_legacy.save, path.c_str(), replace)) return rc;
    // Set only after the open succeeded, so a failed open leaves saving as it was.
    gr7_legacy.saving = replace ? 2 : 1;
    return 0;
}

int gr7_save_close(bool keep)
{
    int rc = 0;
    if (gr7_legacy.save.fd >= 0) {
        if (!keep) {
            // A dropped file and a failed commit both end in file_out_abandon; only the failed
            // commit is reported, since a caller passing keep as false already knows the reason.
            file_out_abandon(&gr7_legacy.save);
        } else if (file_out_commit(&gr7_legacy.save) != 0) {
            file_out_abandon(&gr7_legacy.save);
            err_print("insufficient disk space\n");
            rc = 699;
        }
    }
    // The state is reset on each path, so a second call finds no descriptor and returns 0.
    gr7_legacy.save = file_out{};
    gr7_legacy.saving = 0;
    return rc;
}

int gph_save_finish(bool failed)
{
    // The page ends even when the drawing failed, so that the next graph
    // does not draw onto a stale page without a header.
    gr_device *const drawn = gr_current;
    if (gr_current) gr_close_current();
    gr7_legacy.open = 0;
    // The drawing is kept in the device's display list, which spills to a
    // temporary file: ending the recording writes its last part, and a
    // spill file that could not be made or written (a full disk) has lost
    // the graph, which is an error, not a drawing.
    const bool unrecorded = drawn && (drawn->dl.status == DL_STATUS_NO_SPILL || dl_reopen(&drawn->dl));
    // Read before the mirror is reset below, since it decides whether the save file is kept.
    const bool lost = gr_mirror.failed != 0;
    gr_mirror.fd = -1;
    gr_mirror.active = 0;
    gr_mirror.failed = 0;
    // A save file that missed a write is dropped; the failure is reported
    // unless the drawing itself failed.
    int rc = gr7_save_close(!failed && !lost);
    // A nonzero rc means gr7_save_close has already printed the message, so the test on rc keeps
    // it from appearing twice.
    if (!failed && !rc && (lost || unrecorded)) {
        err_print("insufficient disk space\n");
        rc = 699;
    }
    return rc;
}

void gr_select_pen(int n)
{
    // Remembered even without a device, so that gr7_plain_box can restore it and later calls can
    // read it.
    gr7_legacy.pen = n;
    gr_device *dev = gr_current;
    if (!dev) return;
    if (dev->st.pen != n || dev->st.force_attrs) gr_set_u8_attr(dev, GR_ATTR_PEN, n);
    const gr_pen &p = gr7_pen_colour(n);
    // One legacy pen colours lines, shading and text alike, so all three attributes are set and
    // committed together.
    gr_set_rgb(dev, GR_ATTR_LINERGB, p.red, p.green, p.blue);
    if (dev->st.line.pen_dirty) gr_line_commit(dev);
    gr_set_rgb(dev, GR_ATTR_SHADERGB, p.red, p.green, p.blue);
    gr7_shade_commit(dev);
    gr_set_rgb(dev, GR_ATTR_TEXTRGB, p.red, p.green, p.blue);
    gr_text_change(dev);
}

void gr7_plain_box(int r1, int c1, int r2, int c2)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    gr_set_u8_attr(dev, GR_ATTR_SHADEPATTERN, 100);
    gr7_shade_commit(dev);
    // Pen 0 fills the box in the background colour; the caller's pen is put back afterwards. The
    // shade pattern is not restored, so a later gr7_box with a code outside 0 to 4 inherits it.
    const int pen = gr7_legacy.pen;
    gr_select_pen(0);
    gdi_rect_xy(c1, r1, c2, r2);
    gr_select_pen(pen);
}

void gr7_box(int r1, int c1, int r2, int c2, int shading)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    gr7_shade_pattern(dev, shading);
    gr7_shade_commit(dev);
    gdi_rect_xy(c1, r1, c2, r2);
}

void gr7_marker(int r, int c, int size, int symbol)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    gr_set_u8_attr(dev, GR_ATTR_SHADEPATTERN, 99);
    gr7_shade_commit(dev);
    gr_set_u8_attr(dev, GR_ATTR_SYMBOL, symbol);
    // size is a width in page columns, scaled to device units here and rounded to fit the integer
    // attribute.
    gr_set_i16_attr(dev, GR_ATTR_SYMBOLSIZE, gdi_round(gr_scale_x(dev, size)));
    gdi_point_xy(c, r);
}

void gr7_pie(int r, int c, int radius, double a1, double a2, int shading)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    gr7_shade_pattern(dev, shading);
    gr7_shade_commit(dev);
    // Legacy angles run opposite to the device's degrees, so the ends are swapped to keep the
    // start below the end. A half turn from 0 to 16383.5 becomes 270 to 450 degrees, and a full
    // turn 90 to 450.
    gdi_pieslice_xy(c, r, radius, (32767 - a2) * 360 / 32767 + 90, (32767 - a1) * 360 / 32767 + 90);
}

void gr7_text(const std::string &text, int r, int c, int orientation, int alignment)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, 2);
    if (alignment >= -1 && alignment <= 1) gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, alignment + 1);
    // Points per page row, with a factor of 1.2. On a page 4 inches high this is about 0.015, so a
    // font_h of 570 gives about 8.5 points.
    const double points = 1.2 * dev->st.ysize * 72 / GR7_ROWS;
    if (orientation == 0) {
        gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, 0);
        gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, gr7_legacy.font_h * points);
    } else if (orientation == 1) {
        gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, 900);
        gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, gr7_legacy.font_w * points);
    }
    gr_text_change(dev);
    gr_text_at(c, r, text, false);
}

int32_t gr7_text_width(const std::string &text)
{
    const int64_t s = gr7_legacy.font_w;
    // Also keeps the division below from dividing by zero.
    if (s <= 0) return 0;
    const int64_t d = 32000 / s;
    const int64_t e = (144 * d / 100 + 1) / 2;
    // The small values of e are caught before 4331 / e, including the 0 that arises when font_w
    // exceeds 32000. For font_w 290, d is 110, e is 79, c is 146 and spacing is 131.
    const int64_t c = e >= 1600 ? 194 : e <= 30 ? 55 : 200 - 4331 / e;
    const int64_t spacing = (180 * c / 100 + 1) / 2;
    int64_t sum = 0;
    // Counted by bytes, as is the spacing, so a character of several bytes adds several widths.
    for (unsigned char ch : text) sum += stroke_glyph_width_byte(ch);
    const int64_t n = static_cast<int64_t>(text.size());
    return static_cast<int32_t>((2 * (sum + spacing * n) * s / 255 + 1) / 2);
}

int gr7_mag_option(parse_ctx *tok, syntax_ctx *opts, const char *name, double *value)
{
    double v[1];
    if (opt_number_args(tok, opts, name, 4, v, 1, false) != 1) return 0;
    // Written as a negated range so that a NaN is refused too.
    if (!(v[0] >= 0.5 && v[0] <= 20.0)) {
        err_print(std::string(name) + "() must be between .5 and 20.0\n");
        return 198;
    }
    *value = v[0];
    return 0;
}

int gr7_bbox_option(parse_ctx *tok, syntax_ctx *opts, gr7_box_rec *first, gr7_box_rec *second, bool *given)
{
    *given = false;
    if (opt_switch(tok, opts, "bbox", 4, 0) == 1) return 0;
    const int idx = opt_find(tok, opts, "bbox", 4, true);
    if (!idx) return 0;
    double v[7];
    const int n = numlist_parse_tokens(tok, v, 0, 7, 0, -HUGE_VAL, HUGE_VAL, ")");
    if (n < 0) {
        opts->option_flags[idx - 1] = OPT_SEEN;
        return 0;
    }
    if (n == 0) return 0;
    if (n < 7) return 198;
    // The seven numbers are stored by position, so the members of gr7_box_rec must stay in the
    // order in which bbox() lists them.
    int32_t *f = &first->top;
    for (int k = 0; k < 7; ++k) f[k] = gr7_unit(v[k]);
    *given = true;
    *second = *first;
    // The bottom strip is split off at about 3 percent of the height. For top 0 and bottom 23063,
    // h is 1374 and s is 22376; first ends there and second runs from there to 23063.
    const int32_t h = static_cast<int32_t>(static_cast<int64_t>(first->bottom - first->top) * 596 / 10000);
    const int32_t s = first->bottom - (h + 1) / 2;
    first->bottom = s;
    second->top = s;
    const bool ok = first->top >= 0 && first->top <= GR7_ROWS && first->left >= 0 && first->left <= GR7_COLS &&
                    first->top <= s && s <= GR7_ROWS && first->left <= first->right && first->right <= GR7_COLS &&
                    first->size1 > 0 && first->size1 <= 32000 && first->size2 > 0 && first->size2 <= 32000 &&
                    (first->flag == 0 || first->flag == 1);
    // Both boxes and *given are already set when 198 is returned, so a caller must test the code
    // first.
    return ok ? 0 : 198;
}

namespace {

void gr7_store_box(const gr7_box_rec &b, const char *ret_name, const char *global)
{
    // Seven 32-bit numbers of at most 11 characters and six commas need 83 characters, so the
    // buffer holds them.
    char text[128];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d", b.top, b.left, b.bottom, b.right, b.size1, b.size2,
                  b.flag);
    ret_set_macro(ret_name, text, RESULT_VISIBLE);
    mac_store(global, text);
}

}  // namespace

void gr7_store_gbox(const gr7_box_rec &b) { gr7_store_box(b, "gbox", "S_G1"); }

int gr7_command_open(const char *name, gr7_box_rec *gbox, gr7_box_rec *dbox, bool *bbox)
{
    if (int rc = limit_note_outdated(name)) return rc;
    *bbox = false;
    return gr7_bbox_option(&interp.parse, &syntax_global, gbox, dbox, bbox);
}

int gr7_command_close(int rc, bool already, const gr7_box_rec &gbox)
{
    if (rc) {
        // The finisher's own code is ignored here so that the first error is the one returned.
        if (!already) gph_save_finish(true);
        return rc;
    }
    if (!already)
        if (int frc = gph_save_finish(false)) return frc;
    // Clearing comes before storing, or r(gbox) would be wiped at once. A caller that wants
    // r(dbox) has to store it after this call for the same reason.
    result_clear_all();
    gr7_store_gbox(gbox);
    return 0;
}
void gr7_store_dbox(const gr7_box_rec &b) { gr7_store_box(b, "dbox", "S_G2"); }
