// The screen device's pen, brush and font, rebuilt at the attribute
// commits, and the output colour modes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

// A legacy pen: while printing, writing a metafile or drawing a bitmap
// export the pen of the job's output settings (the preferences' scheme
// with the options of this job), else the pen of the graph window's
// scheme as it stands now.
gr_pen scr_legacy_pen(const gr_device *dev, int pen)
{
    const scr_device *s = dev->scr;
    // A pen number out of range counts as pen 0, the background pen, so the table lookups below
    // stay in bounds.
    if (pen < 0 || pen >= GR_PENS) pen = 0;
    if (s && (s->printing || s->to_metafile || s->capturing)) {
        const int32_t *p = s->out.pens[pen];
        return gr_pen{p[0], p[1], p[2], p[3]};
    }
    int scheme = gr_screen_prefs.scheme;
    if (scheme < 0 || scheme >= GR_SCHEMES) scheme = 0;
    return gr_schemes[scheme].pens[pen];
}

// The colour overrides of the highlight modes; false in mode 0.
bool scr_highlight_colour(int mode, int32_t rgb[3])
{
    switch (mode) {
    case 1: rgb[0] = rgb[1] = rgb[2] = 255; return true;
    case 2: case 4: rgb[0] = 79; rgb[1] = 128; rgb[2] = 255; return true;
    case 3: rgb[0] = 0; rgb[1] = 255; rgb[2] = 0; return true;
    default: return false;
    }
}

// An attribute colour as drawn: the legacy pen's under legacy pens, then
// the colour mode of the print or the copy being drawn.
void scr_output_colour(const gr_device *dev, const int32_t in[3], int32_t out[3])
{
    if (dev->st.usepens) {
        const gr_pen p = scr_legacy_pen(dev, dev->st.pen);
        out[0] = p.red;
        out[1] = p.green;
        out[2] = p.blue;
    } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
    // The mode comes after the pen's colour is chosen, so legacy pens are greyed like plain
    // attribute colours. Mode 0 must pass the test, since it may still turn the colour grey.
    if (const int mode = dev->scr ? scr_colour_mode(dev->scr) : -1; mode >= 0)
        gr_color_for_mode(dev, &out[0], &out[1], &out[2], mode);
}

// Writes the face as UTF-16 into a buffer of D2D_FACE_UNITS units, cutting a long name so that the
// closing zero fits.
void scr_face_units(const std::string &face, char16_t *out)
{
    const std::u16string u = scr_utf16(face.data(), static_cast<int>(face.size()));
    size_t n = std::min<size_t>(u.size(), D2D_FACE_UNITS - 1);
    for (size_t i = 0; i < n; ++i) out[i] = u[i];
    out[n] = 0;
}

}  // namespace

int scr_colour_mode(const scr_device *s)
{
    if (s->printing) return perm_settings.printcolor;
    if (s->copying) return perm_settings.copycolor;
    return -1;
}

void gr_color_for_mode(const gr_device *dev, int32_t *r, int32_t *g, int32_t *b, int mode)
{
    const bool inverted = dev->st.naturally_white == 2;
    // Automatic mode changes a colour only in an inverted scheme. There pure yellow (255, 255, 0)
    // averages to 170 and comes out as 85.
    if (mode == 1 || (mode == 0 && !inverted)) return;
    int32_t grey;
    // Pure red (255, 0, 0) gives 76 in mode 3 by weighted brightness, 255 in mode 4 by its largest
    // part and 85 by the plain mean.
    if (mode == 3) grey = std::min(gdi_round(0.299 * *r + 0.587 * *g + 0.114 * *b), 255);
    else if (mode == 4) grey = std::max(*r, std::max(*g, *b));
    else grey = gdi_round((*r + *g + *b) / 3.0);
    if (inverted) grey = 255 - grey;
    *r = *g = *b = grey;
}

void scr_apply_pen(gr_device *dev)
{
    if (!set_shared.graphics) return;
    scr_device *s = scr_get(dev);
    const gr_line_attrs &la = dev->st.line;
    int32_t rgb[3];
    int32_t opacity = 100;
    // A highlight replaces the attribute colour and its opacity; without one, rgb is still unset
    // here and must be filled in the branch.
    if (!scr_highlight_colour(s->highlight_mode, rgb)) {
        scr_output_colour(dev, la.linergb, rgb);
        opacity = la.lineopacity;
    }
    s->line = scr_colour{rgb[0], rgb[1], rgb[2], opacity};
    // Highlight modes from 2 up draw one pixel wide, while mode 1 keeps the line's own width. A
    // plain width scales from device units: width 10 on a 576-pixel page with x_extent 5750 gives
    // 575 * 10 / 5750 = 1 pixel.
    if (s->highlight_mode >= 2) s->pen_width = 1;
    else if (dev->st.usepens) s->pen_width = s->thick_lines ? scr_legacy_pen(dev, dev->st.pen).thick : 1;
    else
        s->pen_width = (dev->scr_draw_rect[2] - dev->scr_draw_rect[0] - 1) * la.linewidth /
                       std::max(1, dev->st.x_extent);
    std::memcpy(s->dash, la.linedash, sizeof s->dash);
    s->alignstroke = la.alignstroke;
    d2d_set_brush_rgba(s->line_brush, rgb[0], rgb[1], rgb[2], opacity / 100.0f);
}

void scr_apply_brush(gr_device *dev)
{
    if (!set_shared.graphics) return;
    scr_device *s = scr_get(dev);
    const gr_shade_attrs &sa = dev->st.shade;
    int32_t shade[3];
    int pattern = sa.shadepattern;
    // Mode 1 fills solid white. The other highlight modes choose pattern 99, which ends with
    // opacity 0, so shapes show just their outlines.
    switch (s->highlight_mode) {
    case 1: shade[0] = shade[1] = shade[2] = 255; pattern = 9; break;
    case 2: case 4: shade[0] = 79; shade[1] = 128; shade[2] = 255; pattern = 99; break;
    case 3: shade[0] = 0; shade[1] = 255; shade[2] = 0; pattern = 99; break;
    default: scr_output_colour(dev, sa.shadergb, shade); break;
    }
    // The old pattern brush goes first in every case, so a change to a solid fill leaves none
    // behind.
    d2d_safe_release(s->pattern_brush);
    s->pattern_brush = nullptr;
    // An unset level (below 0) is full intensity, as is one above 100.
    const double level = sa.shadelevel < 0 ? 100 : std::min(sa.shadelevel, 100.0);
    // A lower level darkens the colour: 200 at level 50 becomes 100.
    for (int i = 0; i < 3; ++i) s->fill_rgb[i] = gdi_round(shade[i] * level / 100);
    s->fill_opacity = s->highlight_mode ? 100 : sa.shadeopacity;
    if (pattern <= 8) {
        // A print gets a solid tint instead of a pattern, lighter for lower pattern numbers: black
        // in pattern 1 at level 100 gives 255 - 255 * 0.2 = 204.
        if (s->printing) {
            for (int i = 0; i < 3; ++i) {
                s->fill_rgb[i] = gdi_round(255 - (255 - shade[i]) * level * (0.1 * pattern + 0.1) / 100);
                s->solid_rgb[i] = s->fill_rgb[i];
            }
        } else if (s->target) {
            // The pattern in the current fill colour.
            d2d_create_pattern_brush(s->target, pattern, s->fill_rgb[0], s->fill_rgb[1], s->fill_rgb[2],
                                     s->fill_opacity / 100.0f, s->bg_rgb[0], s->bg_rgb[1], s->bg_rgb[2],
                                     &s->pattern_brush);
        }
    } else if (pattern == 9) {
        for (int i = 0; i < 3; ++i) s->solid_rgb[i] = s->fill_rgb[i];
    } else if (pattern == 99) {
        s->fill_opacity = 0;
    } else if (pattern == 100) {
        for (int i = 0; i < 3; ++i) s->solid_rgb[i] = s->bg_rgb[i];
    }
    d2d_set_brush_rgba(s->fill_brush, s->solid_rgb[0], s->solid_rgb[1], s->solid_rgb[2], s->fill_opacity / 100.0f);
}

void scr_apply_font(gr_device *dev)
{
    if (!set_shared.graphics) return;
    scr_device *s = scr_get(dev);
    const gr_text_attrs &ta = dev->st.text;
    int32_t rgb[3];
    int32_t opacity = 100;
    if (!scr_highlight_colour(s->highlight_mode, rgb)) {
        scr_output_colour(dev, ta.textrgb, rgb);
        opacity = ta.textopacity;
    }
    s->text = scr_colour{rgb[0], rgb[1], rgb[2], opacity};
    s->text_angle = ta.textangle;
    s->halign = ta.texthalign;
    s->valign = ta.textvalign;
    d2d_set_brush_rgba(s->text_brush, rgb[0], rgb[1], rgb[2], opacity / 100.0f);
    // The built-in font is sized in device units and needs no library font, so the format is left
    // as it was.
    if (s->builtin_font) {
        gr_text_size_device(dev, ta.textsize, ta.textangle, ta.texthalign, ta.textvalign);
        return;
    }
    // The two alignments use separate bits and can be joined: texthalign 1 with textvalign 3 gives
    // 6 | 8 = 14.
    s->align_flags = (ta.texthalign == 1 ? 6 : ta.texthalign == 2 ? 2 : 0) |
                     (ta.textvalign == 2 ? 24 : ta.textvalign == 3 ? 8 : 0);
    d2d_logfont &lf = s->logfont;
    std::memset(&lf, 0, sizeof lf);
    // Points become pixels through the page height: 12 points on a 4-inch page 384 pixels high
    // give 384 * 12 / 4 / 72 = 16, stored as -16. A height that rounds to 0 becomes -1.
    int32_t h = dev->st.ysize > 0
                    ? -gdi_round((dev->scr_draw_rect[3] - dev->scr_draw_rect[1]) * ta.textsize / dev->st.ysize / 72)
                    : 0;
    lf.height = h == 0 ? -1 : h;
    lf.escapement = lf.orientation = ta.textangle;
    lf.weight = 400;
    lf.charset = 1;
    lf.quality = 1;
    scr_face_units(s->faces[0], lf.face);
    d2d_safe_release(s->text_format);
    // Cleared before the new format is asked for, so a failure leaves null and not a released
    // pointer.
    s->text_format = nullptr;
    if (s->wfactory && scr_d2d_text_format(dev, &lf, &s->text_format) < 0) s->renderer = 0;
}
