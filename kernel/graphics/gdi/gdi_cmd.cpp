// The gdi command: dispatch, device opening, register reset, update and end.
#include "kernel/graphics/gdi/gdi_cmd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_args.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/gdi/gdi_serset.h"
#include "kernel/graphics/gdi/gdi_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// Reads xsize, ysize, red, green and blue, then opacity for init2 alone; plain init keeps opacity
// at 100. A number that can't be read gives 198. The device is opened after the last check, so a
// rejected command leaves the graph in progress as it was.
int gdi_init(int init2)
{
    parse_ctx *pc = &interp.parse;
    double xsize = 0, ysize = 0;
    int red = 0, green = 0, blue = 0, opacity = 100;
    if (gdi_number(pc, &xsize) || gdi_number(pc, &ysize)) return 198;
    if (gdi_int(pc, &red) || gdi_int(pc, &green) || gdi_int(pc, &blue)) return 198;
    if (init2 && gdi_int(pc, &opacity)) return 198;
    syntax_ctx *sc = &syntax_global;
    // syntax_global is shared, so the settings this command depends on are written before
    // syntax_parse runs. After the numbers, options are the one thing still allowed on the line.
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    const int usepens = opt_switch(&tok, sc, "usepens", 7, 0) == 1;
    const bool live = opt_switch(&tok, sc, "live", 4, 0) == 1;
    const bool sem = opt_switch(&tok, sc, "sem", 3, 0) == 1;
    char name[GR_FONT_SLOT] = "";
    // name() is claimed along with sem and not otherwise, so without sem it is still unclaimed
    // when opt_report_leftover runs. That call must stay after the last option lookup, or valid
    // options would count as leftovers.
    if (sem) opt_string_arg_raw(&tok, sc, "name", 4, name, sizeof name);
    // live and sem select different kinds below (2 and 3), so giving both is an error instead of
    // one silently winning.
    if (live && sem) return 198;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (int rc = range_check_double("xsize", xsize, 1, 20)) return rc;
    if (int rc = range_check_double("ysize", ysize, 1, 20)) return rc;
    const int kind = live ? 2 : sem ? 3 : 1;
    gr_open_device(init2, xsize, ysize, red, green, blue, opacity, usepens, kind, name);
    return 0;
}

int gdi_resetregs()
{
    if (int rc = gdi_end_of_line(&interp.parse)) return rc;
    if (!gr_current) return 0;
    // gr_reset_registers doesn't raise this flag itself and lowers it when done, so it has to be
    // raised before each full reset. Without it a pen that is already 1 would be skipped.
    gr_current->st.force_attrs = 1;
    gr_reset_registers();
    return 0;
}

int gdi_update()
{
    if (int rc = gdi_end_of_line(&interp.parse)) return rc;
    if (gr_current) gr_simple_op(gr_current, GR_OP_UPDATE);
    return 0;
}

// The rest of the line is checked first, so end followed by stray text returns an error and leaves
// the graph open. With no current device it still returns 0.
int gdi_end()
{
    if (int rc = gdi_end_of_line(&interp.parse)) return rc;
    gr_close_current();
    return 0;
}

}  // namespace

// The scheme value may be a string or a number; both are turned into text before the first
// character decides. A string counts by its first character, while a number must equal 1 or 0
// exactly: the string "10" gives 1, but the number 10 leaves text empty and gives 0. No scheme, no
// such item or another kind of item also gives 0.
int gr_naturally_white()
{
    if (setv.curscm.empty()) return 0;
    const std::string ref = setv.curscm + ".system.naturally_white";
    cls_item *it = cls_find_followed(ref.c_str());
    if (!it) return 0;
    const int kind = cls_kind_of(it);
    std::string text;
    if (kind == CLS_STRING) {
        const char *s = cls_get_string(it);
        text = s ? s : "";
    } else if (kind == CLS_DOUBLE) {
        const double v = cls_get_double(it);
        if (v == 1) text = "1";
        else if (v == 0) text = "0";
    }
    if (!text.empty() && text[0] == '1') return 1;
    if (!text.empty() && text[0] == '0') return 2;
    return 0;
}

// Hands on the pointer from cls_get_string without making its own copy; gr_open_device puts it
// into a std::string at once.
const char *current_graph_name()
{
    cls_item *it = cls_find_followed("._Gr_Global.current_graph");
    if (cls_kind_of(it) != CLS_STRING) return "";
    const char *s = cls_get_string(it);
    return s ? s : "";
}

gr_device *gr_open_device(int init2, double xsize, double ysize, int red, int green, int blue,
                          int opacity, int usepens, int kind, const char *name)
{
    if (kind == 1) {
        // This write must come before current_graph_name() is called below, because the device
        // lookup for a plain graph reads the same item.
        if (cls_item *it = cls_find_simple("._Gr_Global.current_graph")) cls_set_string(it, "");
    }
    // Plain and live graphs share the window kind, so either can pick up a device the other made
    // under the same name. A SEM device is looked up by the name argument instead.
    const uint8_t dev_kind = kind == 3 ? GR_KIND_SEM : GR_KIND_WINDOW;
    const std::string graph = kind == 3 ? std::string(name ? name : "") : std::string(current_graph_name());
    gr_device *dev = gr_device_find(dev_kind, graph.c_str());
    if (!dev) {
        dev = gr_device_new(dev_kind);
        // strncpy adds no terminator when the name fills the field, so the last byte is set by
        // hand; longer names are cut to fit.
        std::strncpy(dev->name, graph.c_str(), sizeof dev->name - 1);
        dev->name[sizeof dev->name - 1] = '\0';
    }
    // gr_reset_registers takes its device from gr_current, so this has to be set before the reset
    // at the end.
    gr_current = dev;
    gr_new_graph_note(dev);
    // A device that was found, not made, may still carry the settings of its last graph, such as
    // recording turned off. These go back to their starting values before anything is written.
    dev->st.no_record = 0;
    dev->st.maybe_draw = 1;
    dev->live_cb = dev->default_cb;
    dev->live_ctx = dev->default_ctx;
    if (dev->live_cb) dev->live_cb(dev->live_ctx, dev, GR_CODE_BEGIN);
    // Raised before the header and left up through the reset, which lowers it again as its last
    // step.
    dev->st.force_attrs = 1;
    gr_write_header(dev, init2, xsize, ysize, red, green, blue, opacity, usepens, kind,
                    kind == 2 ? gr_naturally_white() : 0);
    gr_reset_registers();
    return dev;
}

// The order matters: xbeta and gbeta are set to 1 first, since the symbol size and line width
// below are worked out from the device state. The line, text and shade groups are each followed by
// the call that puts the group into effect.
void gr_reset_registers()
{
    gr_device *dev = gr_current;
    if (!dev) return;
    gr_set_double_attr(dev, GR_ATTR_XALPHA, 0);
    gr_set_double_attr(dev, GR_ATTR_XBETA, 1);
    gr_set_double_attr(dev, GR_ATTR_YALPHA, 0);
    gr_set_double_attr(dev, GR_ATTR_YBETA, 1);
    gr_set_double_attr(dev, GR_ATTR_GBETA, 1);
    gr_set_u8_attr(dev, GR_ATTR_XTRANSFORM, 1);
    gr_set_u8_attr(dev, GR_ATTR_YTRANSFORM, 1);
    gr_set_double_attr(dev, GR_ATTR_JITTER, 0 * dev->st.gbeta);
    gr_set_double_attr(dev, GR_ATTR_JITTERSEED, 0);
    gr_set_u8_attr(dev, GR_ATTR_ANTIALIAS, 1);
    gr_set_bounds(dev, GR_ATTR_XBOUNDS, 0, 1);
    gr_set_bounds(dev, GR_ATTR_YBOUNDS, 0, 1);
    gr_set_u8_attr(dev, GR_ATTR_SYMBOL, 255);
    // With xbeta at 1 this is floor(166.67 + 0.5) = 167; adding 0.5 before floor rounds to
    // nearest.
    gr_set_i16_attr(dev, GR_ATTR_SYMBOLSIZE, static_cast<int>(std::floor(500.0 / 3.0 * dev->st.xbeta + 0.5)));
    // The pen is written when it would change or when the flag forces it, so a forced reset
    // records pen 1 even if it is already set.
    if (dev->st.force_attrs || dev->st.pen != 1) gr_set_u8_attr(dev, GR_ATTR_PEN, 1);
    gr_set_rgb(dev, GR_ATTR_LINERGB, 255, 255, 255);
    gr_set_double_attr(dev, GR_ATTR_LINEWIDTH, dev->st.gbeta);
    gr_set_u8_attr(dev, GR_ATTR_ALIGNSTROKE, 0);
    gr_line_commit(dev);
    gr_set_u8_attr(dev, GR_ATTR_CONNECT_TYPE, 1);
    gr_set_u8_attr(dev, GR_ATTR_CONNECT_MISSING, 0);
    gr_set_rgb(dev, GR_ATTR_TEXTRGB, 255, 255, 255);
    gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, 12);
    gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, 0);
    gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, 0);
    gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, 0);
    gr_set_textfont(dev, "default");
    gr_text_change(dev);
    gr_set_rgb(dev, GR_ATTR_SHADERGB, 255, 255, 255);
    gr_set_double_attr(dev, GR_ATTR_SHADELEVEL, 100);
    gr_set_u8_attr(dev, GR_ATTR_SHADEOPACITY, 100);
    gr_set_u8_attr(dev, GR_ATTR_SHADEPATTERN, 99);
    gr_shade_commit(dev);
    gr_set_u8_attr(dev, GR_ATTR_LINEOPACITY, 100);
    // Lowered last, so the flag covers every attribute above and later settings are no longer
    // forced.
    dev->st.force_attrs = 0;
}

void gr_close_current()
{
    gr_device *dev = gr_current;
    if (!dev) return;
    // The graph may have switched recording or drawing off; both return to the values used at
    // opening before the closing update and close are issued.
    dev->st.no_record = 0;
    dev->st.maybe_draw = 1;
    gr_simple_op(dev, GR_OP_UPDATE);
    gr_op_close(dev);
    if (dev->live_cb) dev->live_cb(dev->live_ctx, dev, GR_CODE_END);
    // Detached after the end callback, which therefore still runs with this device current. From
    // here on the drawing subcommands find no device and do nothing.
    gr_current = nullptr;
}

namespace {

// Selects the handler that gets the word: gdi_open_cmd here, or gdi_state_cmd, gdi_draw_cmd or
// gdi_serset_cmd.
enum gdi_group { GDI_OPEN, GDI_STATE, GDI_DRAW, GDI_SERSET };

// One subcommand: its full word, how far it may be shortened, and its handler group.
struct gdi_row {
    const char *word;
    size_t min;   // minimum typed length; 0: typed whole
    gdi_group group;
};

// Every subcommand in the order the words are tried.
const gdi_row GDI_WORDS[] = {
    {"init", 0, GDI_OPEN}, {"init2", 0, GDI_OPEN}, {"resetregs", 0, GDI_OPEN}, {"update", 0, GDI_OPEN},
    {"end", 0, GDI_OPEN},
    {"pen", 0, GDI_STATE}, {"linergb", 0, GDI_STATE}, {"lineopacity", 0, GDI_STATE},
    {"gm_linewidth", 0, GDI_STATE}, {"linedash", 0, GDI_STATE}, {"alignstroke", 8, GDI_STATE},
    {"penchange", 0, GDI_STATE}, {"scatterline_connect_type", 0, GDI_STATE},
    {"scatterline_connect_missing", 0, GDI_STATE}, {"record", 0, GDI_STATE}, {"maybedraw", 0, GDI_STATE},
    {"shadergb", 0, GDI_STATE}, {"shadelevel", 0, GDI_STATE}, {"shadeopacity", 0, GDI_STATE},
    {"shadepattern", 0, GDI_STATE}, {"shadechange", 0, GDI_STATE}, {"textrgb", 0, GDI_STATE},
    {"textopacity", 0, GDI_STATE}, {"textsize", 0, GDI_STATE}, {"gm_textsize", 0, GDI_STATE},
    {"textangle", 0, GDI_STATE}, {"texthalign", 0, GDI_STATE}, {"textvalign", 0, GDI_STATE},
    {"textfont", 0, GDI_STATE}, {"textchange", 0, GDI_STATE}, {"xalpha", 0, GDI_STATE},
    {"xbeta", 0, GDI_STATE}, {"yalpha", 0, GDI_STATE}, {"ybeta", 0, GDI_STATE}, {"gbeta", 0, GDI_STATE},
    {"xtransform", 0, GDI_STATE}, {"ytransform", 0, GDI_STATE}, {"gm_jitter", 0, GDI_STATE},
    {"jitterseed", 0, GDI_STATE}, {"antialias", 0, GDI_STATE}, {"xbounds", 0, GDI_STATE},
    {"ybounds", 0, GDI_STATE},
    {"moveto", 0, GDI_DRAW}, {"lineto", 0, GDI_DRAW}, {"rmoveto", 0, GDI_DRAW}, {"rlineto", 0, GDI_DRAW},
    {"gm_rmoveto", 0, GDI_DRAW}, {"gm_rlineto", 0, GDI_DRAW}, {"line", 0, GDI_DRAW},
    {"curveto", 0, GDI_DRAW}, {"rcurveto", 0, GDI_DRAW}, {"curve", 0, GDI_DRAW},
    {"rectangle", 0, GDI_DRAW}, {"oval", 0, GDI_DRAW}, {"point", 0, GDI_DRAW}, {"cpoint", 0, GDI_DRAW},
    {"sleep", 0, GDI_DRAW}, {"text", 0, GDI_DRAW}, {"area", 0, GDI_DRAW}, {"ctext", 0, GDI_DRAW},
    {"exttext", 0, GDI_DRAW}, {"extctext", 0, GDI_DRAW},
    {"symbol", 0, GDI_STATE}, {"symbolsize", 0, GDI_STATE}, {"symbolangle", 0, GDI_STATE},
    {"gm_symbolsize", 0, GDI_STATE},
    {"pointcloud", 0, GDI_SERSET}, {"scatter", 0, GDI_SERSET}, {"scattervalue", 8, GDI_SERSET},
    {"scatterlabel", 10, GDI_SERSET}, {"extscattervalue", 11, GDI_SERSET},
    {"extscatterlabel", 13, GDI_SERSET}, {"scatterweight", 10, GDI_SERSET},
    {"scatterline", 8, GDI_SERSET},
    {"pieslice", 0, GDI_DRAW}, {"polybegin", 0, GDI_DRAW}, {"polyend", 0, GDI_DRAW},
    {"objectbgn", 0, GDI_DRAW}, {"objectend", 0, GDI_DRAW},
    {"natscale", 0, GDI_SERSET}, {"tsnatscale", 0, GDI_SERSET},
    {"cshadeclear", 0, GDI_STATE}, {"cshadeset", 0, GDI_STATE}, {"clinepenclear", 0, GDI_STATE},
    {"clinepenset", 0, GDI_STATE}, {"clinepenwidth", 0, GDI_STATE},
    {"filledcontour", 0, GDI_SERSET}, {"linecontour", 0, GDI_SERSET},
    {"linetext", 0, GDI_DRAW}, {"curvetext", 0, GDI_DRAW}, {"beziertext", 0, GDI_DRAW},
    {"curvemove", 0, GDI_DRAW}, {"curvescale", 0, GDI_DRAW}, {"curverotate", 0, GDI_DRAW},
    {"curvetrans", 0, GDI_DRAW}, {"bezier", 0, GDI_DRAW}, {"beziertrans", 0, GDI_DRAW},
    {"texttangent", 0, GDI_STATE}, {"textorient", 0, GDI_STATE}, {"arrowlength", 0, GDI_STATE},
    {"arrowblength", 0, GDI_STATE}, {"arrowwidth", 0, GDI_STATE}, {"arrowfill", 0, GDI_STATE},
    {"arrowcurve", 0, GDI_STATE}, {"arrowline", 0, GDI_STATE},
    {"linewitharrow", 0, GDI_DRAW}, {"bezierwitharrow", 0, GDI_DRAW},
    {"areas", 0, GDI_SERSET},
};

// Shortened words depend on these minimums to stay distinct. "scatterl" has 8 letters, too few for
// scatterlabel (10), so it reaches scatterline (8); "scatterla" fits neither and is unknown.
bool gdi_row_matches(const gdi_row &r, const std::string &w)
{
    if (r.min == 0) return w == r.word;
    return w.size() >= r.min && w.size() <= std::strlen(r.word) && std::strncmp(r.word, w.c_str(), w.size()) == 0;
}

// With graphexttext off the extended-text words run their plain forms.
const char *gdi_plain_form(const char *word)
{
    // The swap happens after the group is chosen, so an extended word and its plain form must sit
    // in the same group.
    if (interp.graphexttext) return word;
    if (std::strcmp(word, "exttext") == 0) return "text";
    if (std::strcmp(word, "extctext") == 0) return "ctext";
    if (std::strcmp(word, "extscattervalue") == 0) return "scattervalue";
    if (std::strcmp(word, "extscatterlabel") == 0) return "scatterlabel";
    return word;
}

// Whatever isn't matched above runs end, so a new word in this group needs its own test here or it
// would close the graph.
int gdi_open_cmd(const std::string &w)
{
    if (w == "init") return gdi_init(0);
    if (w == "init2") return gdi_init(1);
    if (w == "resetregs") return gdi_resetregs();
    if (w == "update") return gdi_update();
    return gdi_end();
}

}  // namespace

// The first row that matches decides; later rows are not tried even if the handler declines the
// word. An empty or unknown word gives 199.
int cmd_gdi(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string typed = tok_next(pc, TOK_SEP_COMMAND);
    if (typed.empty()) return 199;
    for (const gdi_row &r : GDI_WORDS) {
        if (!gdi_row_matches(r, typed)) continue;
        // Built from the table's word, not the typed one, so handlers compare against full names
        // even when a short form was typed.
        const std::string w = gdi_plain_form(r.word);
        bool handled = false;
        int rc = 199;
        switch (r.group) {
        case GDI_OPEN: return gdi_open_cmd(w);
        case GDI_STATE: rc = gdi_state_cmd(w, &handled); break;
        case GDI_DRAW: rc = gdi_draw_cmd(w, &handled); break;
        case GDI_SERSET: rc = gdi_serset_cmd(w, &handled); break;
        }
        // A word listed in the table but not known to its handler ends as 199, so the table and
        // the handlers must be kept in step.
        return handled ? rc : 199;
    }
    return 199;
}
