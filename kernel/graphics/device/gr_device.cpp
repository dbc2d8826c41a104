// The graphics device record: page defaults and the execution of the
// pending command on the drawing state.
#include "kernel/graphics/device/gr_device.h"

#include <cstring>

#include "kernel/graphics/dlist/dl_opcodes.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/screen/scr_device.h"

namespace {

// Sets up device records, resets the drawing state to page defaults and applies the pending
// command to it. Operands travel from dev->pend to dev->st: a page command resets the state and
// then copies its sizes and background, while an attribute command goes through gr_exec_attr. The
// live entry is called last, so it sees the state already changed. Line, shade and text attributes
// also raise a dirty flag, which the matching commit sub-code lowers.
void gr_rgb(int32_t *dst, int32_t r, int32_t g, int32_t b)
{
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
}

// Serves the page's line and the contour pens alike. The contour pens pass -1 as width, which
// gr_line_contour takes as a sign to use the line width in force when it was called.
void gr_line_defaults(gr_line_attrs *l, double width)
{
    l->linewidth = width;
    l->alignstroke = 0;
    gr_rgb(l->linergb, 128, 128, 128);
    // Index 0 holds the index of the last entry, so 0 means no dashes and the slots further on may
    // keep old values.
    l->linedash[0] = 0;
    l->linedash[1] = 0;
    l->lineopacity = 100;
    l->pen_dirty = 1;
}

void gr_shade_defaults(gr_shade_attrs *s)
{
    gr_rgb(s->shadergb, 128, 128, 128);
    s->shadelevel = -1;
    s->shadepattern = 0;
    s->shade_dirty = 1;
    s->shadeopacity = 100;
}

// Copies the operand of attribute sub-code attr into the state.
void gr_exec_attr(gr_state &st, const gr_pending &p)
{
    // An unknown sub-code changes nothing here, but gr_exec_op_state still passes the opcode to
    // the live entry.
    switch (p.attr) {
    case GR_ATTR_SYMBOL: st.symbol = p.symbol; break;
    case GR_ATTR_SYMBOLSIZE: st.symbolsize = p.symbolsize; break;
    case GR_ATTR_SYMBOLANGLE: st.symbolangle = p.symbolangle; break;
    case GR_ATTR_PEN: st.pen = p.pen; st.line.pen_dirty = 1; break;
    case GR_ATTR_LINERGB: gr_rgb(st.line.linergb, p.red, p.green, p.blue); st.line.pen_dirty = 1; break;
    case GR_ATTR_LINEWIDTH: st.line.linewidth = p.linewidth; st.line.pen_dirty = 1; break;
    case GR_ATTR_LINEOPACITY: st.line.lineopacity = p.lineopacity; st.line.pen_dirty = 1; break;
    case GR_ATTR_ALIGNSTROKE: st.line.alignstroke = p.alignstroke; st.line.pen_dirty = 1; break;
    case GR_ATTR_LINEDASH:
        std::memcpy(st.line.linedash, p.linedash, sizeof st.line.linedash);
        st.line.pen_dirty = 1;
        break;
    // The commit touches no attribute: setting a linewidth of 2 raises pen_dirty to 1, the commit
    // lowers it to 0 and the width stays 2.
    case GR_ATTR_PEN_COMMIT: st.line.pen_dirty = 0; break;
    case GR_ATTR_SHADERGB: gr_rgb(st.shade.shadergb, p.red, p.green, p.blue); st.shade.shade_dirty = 1; break;
    case GR_ATTR_SHADELEVEL: st.shade.shadelevel = p.shadelevel; st.shade.shade_dirty = 1; break;
    case GR_ATTR_SHADEPATTERN: st.shade.shadepattern = p.shadepattern; st.shade.shade_dirty = 1; break;
    case GR_ATTR_SHADEOPACITY: st.shade.shadeopacity = p.shadeopacity; st.shade.shade_dirty = 1; break;
    case GR_ATTR_SHADE_COMMIT: st.shade.shade_dirty = 0; break;
    case GR_ATTR_TEXTRGB: gr_rgb(st.text.textrgb, p.red, p.green, p.blue); st.text.text_dirty = 1; break;
    case GR_ATTR_TEXTSIZE: st.text.textsize = p.textsize; st.text.text_dirty = 1; break;
    case GR_ATTR_TEXTANGLE: st.text.textangle = p.textangle; st.text.text_dirty = 1; break;
    case GR_ATTR_TEXTHALIGN: st.text.texthalign = p.texthalign; st.text.text_dirty = 1; break;
    case GR_ATTR_TEXTVALIGN: st.text.textvalign = p.textvalign; st.text.text_dirty = 1; break;
    case GR_ATTR_TEXTFONT:
        std::memcpy(st.text.textfont, p.textfont, sizeof st.text.textfont);
        // The operand may fill the whole slot without a terminator, so the last byte is forced to
        // zero and a name keeps at most 127 bytes.
        st.text.textfont[GR_FONT_SLOT - 1] = '\0';
        st.text.text_dirty = 1;
        break;
    case GR_ATTR_TEXTOPACITY: st.text.textopacity = p.textopacity; st.text.text_dirty = 1; break;
    case GR_ATTR_TEXT_COMMIT: st.text.text_dirty = 0; break;
    case GR_ATTR_XALPHA: st.xalpha = p.xalpha; break;
    case GR_ATTR_XBETA: st.xbeta = p.xbeta; break;
    case GR_ATTR_YALPHA: st.yalpha = p.yalpha; break;
    case GR_ATTR_YBETA: st.ybeta = p.ybeta; break;
    case GR_ATTR_GBETA: st.gbeta = p.gbeta; break;
    case GR_ATTR_CONNECT_TYPE: st.scatterline_connect_type = p.scatterline_connect_type; break;
    case GR_ATTR_CONNECT_MISSING: st.scatterline_connect_missing = p.scatterline_connect_missing; break;
    case GR_ATTR_JITTER: st.jitter = p.jitter; break;
    case GR_ATTR_JITTERSEED: st.jitterseed = p.jitterseed; break;
    case GR_ATTR_XBOUNDS: st.xbounds[0] = p.xbounds[0]; st.xbounds[1] = p.xbounds[1]; break;
    case GR_ATTR_YBOUNDS: st.ybounds[0] = p.ybounds[0]; st.ybounds[1] = p.ybounds[1]; break;
    case GR_ATTR_XTRANSFORM: st.xtransform = p.xtransform; break;
    case GR_ATTR_YTRANSFORM: st.ytransform = p.ytransform; break;
    case GR_ATTR_NATURALLY_WHITE: st.naturally_white = p.naturally_white; break;
    case GR_ATTR_USEPENS: st.usepens = p.usepens; break;
    case GR_ATTR_TEXTTANGENT: st.texttangent = p.texttangent; break;
    case GR_ATTR_ARROWLENGTH: st.arrowlength = p.arrowlength; break;
    case GR_ATTR_ARROWBLENGTH: st.arrowblength = p.arrowblength; break;
    case GR_ATTR_ARROWWIDTH: st.arrowwidth = p.arrowwidth; break;
    case GR_ATTR_ARROWFILL: st.arrowfill = p.arrowfill; break;
    case GR_ATTR_ARROWCURVE: st.arrowcurve = p.arrowcurve; break;
    case GR_ATTR_ARROWLINE: st.arrowline = p.arrowline; break;
    case GR_ATTR_TEXTORIENT: st.textorient = p.textorient; break;
    case GR_ATTR_ANTIALIAS: st.antialias = p.antialias; break;
    default: break;
    }
}

}  // namespace

void gr_page_extents(double xsize, double ysize, int32_t *x_extent, int32_t *y_extent)
{
    // A page of 6 by 4 gives 32000 and 4 * 32000 / 6 = 21333.3, cut to 21333. Equal sizes take the
    // second branch and give 32000 twice. The larger size is the divisor, so it must not be zero.
    if (xsize > ysize) {
        *x_extent = 32000;
        *y_extent = static_cast<int32_t>(ysize * 32000.0 / xsize);
    } else {
        *y_extent = 32000;
        *x_extent = static_cast<int32_t>(xsize * 32000.0 / ysize);
    }
}

// Besides the text face, the axis transforms, usepens, naturally_white and force_attrs are not
// written here and carry over from before.
void gr_page_reset(gr_device *dev)
{
    gr_state &st = dev->st;
    st.xalpha = 0;
    st.xbeta = 1;
    st.yalpha = 0;
    st.ybeta = 1;
    st.gbeta = 1;
    st.jitter = 0;
    st.jitterseed = 0;
    st.xbounds[0] = 0;
    st.xbounds[1] = 1;
    st.ybounds[0] = 0;
    st.ybounds[1] = 1;
    st.xsize = 6;
    st.ysize = 4;
    // The extents are zero just until gr_exec_op_state copies those of the page command, right
    // after this reset.
    st.x_extent = 0;
    st.y_extent = 0;
    st.symbol = 255;
    st.symbolsize = 166;
    st.symbolangle = 0;
    st.pen = 0;
    st.scatterline_connect_type = 1;
    st.scatterline_connect_missing = 0;
    gr_line_defaults(&st.line, 1);
    gr_shade_defaults(&st.shade);
    gr_rgb(st.text.textrgb, 128, 128, 128);
    st.text.textsize = 12;
    st.text.textangle = 0;
    st.text.texthalign = 0;
    st.text.textvalign = 0;
    st.text.textopacity = 100;
    st.text.text_dirty = 1;
    st.bg_red = st.bg_green = st.bg_blue = 0;
    st.bg_opacity = 0;
    st.no_record = 0;
    st.maybe_draw = 1;
    st.texttangent = 0;
    st.arrowlength = 800;
    st.arrowblength = 800;
    st.arrowwidth = 200;
    st.arrowfill = 1;
    st.arrowcurve = 3;
    st.arrowline = 3;
    // Filling all the levels lets the contour routines index any level from 0 to 499 once a page
    // has begun.
    for (int i = 0; i < GR_CONTOUR_LEVELS; ++i) {
        gr_line_defaults(&st.contour_pens[i], -1);
        gr_shade_defaults(&st.contour_shades[i]);
    }
    st.textorient = 0;
    st.antialias = 1;
}

// The drawing state is left alone here. As long as maybe_draw is zero, executed commands change
// the state without reaching a live entry; gr_page_reset is what turns it on.
void gr_device_init(gr_device *dev)
{
    dl_init(&dev->dl);
    dev->kind = GR_KIND_WINDOW;
    dev->name[0] = '\0';
    dev->live_cb = nullptr;
    dev->live_ctx = nullptr;
    // The default context is the record's own address, so a device must stay where it is after
    // this call and must not be copied.
    dev->default_ctx = dev;
    // Number 0 belongs to the static device and windows count from 1, so -1 marks a device that
    // has no number yet.
    dev->scr_window_number = -1;
    dev->ged_mode = 1;
    dev->ged_dragable = 0;
    dev->ged_dragging = dev->ged_recording = dev->ged_pending = 0;
    dev->ged_extent_kind = 0;
    dev->ged_toolbar_index = -1;
    gedi_extent_reset(dev);
    dev->default_cb = scr_device_entry;
    dev->sem.tool = 100;
    dev->sem.group = -1;
    dev->sem.path_start = dev->sem.path_target = dev->sem.hover = -1;
    dev->sem.sizing_handle = dev->sem.connector_handle = -1;
}

bool gr_exec_op_state(gr_device *dev)
{
    gr_state &st = dev->st;
    const gr_pending &p = dev->pend;
    if (p.op == GR_OP_PAGE || p.op == GR_OP_PAGE_OPACITY) {
        // The reset has to come first: it writes default sizes, zero extents and a zero background
        // over the very fields filled below.
        gr_page_reset(dev);
        st.x_extent = p.x_extent;
        st.y_extent = p.y_extent;
        st.xsize = p.xsize;
        st.ysize = p.ysize;
        st.bg_red = p.red;
        st.bg_green = p.green;
        st.bg_blue = p.blue;
        // With the plain page command the background opacity stays at the 0 that the reset gave
        // it.
        if (p.op == GR_OP_PAGE_OPACITY) st.bg_opacity = p.bg_opacity;
    } else if (p.op == GR_OP_ATTR) {
        gr_exec_attr(st, p);
    }
    // The flag is read after the command has run, so a page command that found it off has just
    // switched it on and still reaches the entry.
    if (st.maybe_draw && dev->live_cb) return dev->live_cb(dev->live_ctx, dev, p.op);
    return false;
}
