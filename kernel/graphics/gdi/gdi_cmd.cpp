// The gdi command: dispatch, device opening, register reset, update and end.
#include "kernel/graphics/gdi/gdi_cmd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kernel/expr/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/opt_lookup.h"
#include "kernel/interp/parse/parse_ctx.h"
#include "kernel/matrix/std_syntax.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The number set: the command set without minus and plus, so that a signed
// number stays one token.
const char GDI_SEP_NUMBER[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

// A number (missing values allowed); 0, or 198 without a message.
int gdi_read_number(parse_ctx *pc, double *out)
{
    const char *t = tok_next(pc, GDI_SEP_NUMBER);
    if (*t == '\0') return 198;
    if (num_text_to_double_opt(t, out, true)) return 198;
    return 0;
}

// An integer: optional blanks and sign, then digits. 0, or 198.
int gdi_read_int(parse_ctx *pc, int *out)
{
    const char *t = tok_next(pc, GDI_SEP_NUMBER);
    if (*t == '\0' || int_text_check(t) != 0) return 198;
    *out = static_cast<int>(std::strtol(t, nullptr, 10));
    return 0;
}

// 0 when nothing follows; else "<token> not allowed" and 101.
int gdi_rest_empty(parse_ctx *pc)
{
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (*t == '\0') return 0;
    return err_msg_arg(t, 25, 101);
}

int gdi_init(int init2)
{
    parse_ctx *pc = &interp.parse;
    double xsize = 0, ysize = 0;
    int red = 0, green = 0, blue = 0, opacity = 100;
    if (gdi_read_number(pc, &xsize) || gdi_read_number(pc, &ysize)) return 198;
    if (gdi_read_int(pc, &red) || gdi_read_int(pc, &green) || gdi_read_int(pc, &blue)) return 198;
    if (init2 && gdi_read_int(pc, &opacity)) return 198;
    syntax_ctx *sc = &interp.syntax;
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
    if (sem) opt_string_arg_raw(&tok, sc, "name", 4, name, sizeof name);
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
    if (int rc = gdi_rest_empty(&interp.parse)) return rc;
    if (!gr_current) return 0;
    gr_current->st.force_attrs = 1;
    gr_reset_registers();
    return 0;
}

int gdi_update()
{
    if (int rc = gdi_rest_empty(&interp.parse)) return rc;
    if (gr_current) gr_simple_op(gr_current, 54);
    return 0;
}

int gdi_end()
{
    if (int rc = gdi_rest_empty(&interp.parse)) return rc;
    gr_close_current();
    return 0;
}

}  // namespace

const char *current_graph_name()
{
    cls_item *it = cls_find_simple("._Gr_Global.current_graph");
    if (!it) return "";
    it = cls_follow_quiet(it);
    int kind = 0;
    uint32_t length = 0;
    const char *nm = nullptr;
    if (!it) return "";
    cls_item_info_raw(it, &kind, &length, &nm);
    if (kind != CLS_STRING) return "";
    const char *s = cls_get_string(it);
    return s ? s : "";
}

gr_device *gr_open_device(int init2, double xsize, double ysize, int red, int green, int blue,
                          int opacity, int usepens, int kind, const char *name)
{
    if (kind == 1) {
        if (cls_item *it = cls_find_simple("._Gr_Global.current_graph")) cls_set_string(it, "");
    }
    const uint8_t dev_kind = kind == 3 ? GR_KIND_SEM : GR_KIND_WINDOW;
    const std::string graph = kind == 3 ? std::string(name ? name : "") : std::string(current_graph_name());
    gr_device *dev = gr_device_find(dev_kind, graph.c_str());
    if (!dev) {
        dev = gr_device_new(dev_kind);
        std::strncpy(dev->name, graph.c_str(), sizeof dev->name - 1);
        dev->name[sizeof dev->name - 1] = '\0';
    }
    gr_current = dev;
    dev->st.no_record = 0;
    dev->st.maybe_draw = 1;
    dev->live_cb = dev->default_cb;
    dev->live_ctx = dev->default_ctx;
    if (dev->live_cb) dev->live_cb(dev->live_ctx, dev, GR_CODE_BEGIN);
    dev->st.force_attrs = 1;
    gr_write_header(dev, init2, xsize, ysize, red, green, blue, opacity, usepens, kind, 0);
    gr_reset_registers();
    return dev;
}

void gr_reset_registers()
{
    gr_device *dev = gr_current;
    if (!dev) return;
    gr_set_double_attr(dev, 16, 0);
    gr_set_double_attr(dev, 17, 1);
    gr_set_double_attr(dev, 18, 0);
    gr_set_double_attr(dev, 19, 1);
    gr_set_double_attr(dev, 24, 1);
    gr_set_u8_attr(dev, 29, 1);
    gr_set_u8_attr(dev, 30, 1);
    gr_set_double_attr(dev, 25, 0 * dev->st.gbeta);
    gr_set_double_attr(dev, 26, 0);
    gr_set_u8_attr(dev, 192, 1);
    gr_set_bounds(dev, 27, 0, 1);
    gr_set_bounds(dev, 28, 0, 1);
    gr_set_u8_attr(dev, 1, 255);
    gr_set_i16_attr(dev, 2, static_cast<int>(std::floor(500.0 / 3.0 * dev->st.xbeta + 0.5)));
    if (dev->st.force_attrs || dev->st.pen != 1) gr_set_u8_attr(dev, 3, 1);
    gr_set_rgb(dev, 4, 255, 255, 255);
    gr_set_double_attr(dev, 23, dev->st.gbeta);
    gr_set_u8_attr(dev, 194, 0);
    gr_line_commit(dev);
    gr_set_u8_attr(dev, 21, 1);
    gr_set_u8_attr(dev, 22, 0);
    gr_set_rgb(dev, 10, 255, 255, 255);
    gr_set_double_attr(dev, 11, 12);
    gr_set_i16_attr(dev, 12, 0);
    gr_set_u8_attr(dev, 13, 0);
    gr_set_u8_attr(dev, 14, 0);
    gr_set_textfont(dev, "default");
    gr_text_change(dev);
    gr_set_rgb(dev, 6, 255, 255, 255);
    gr_set_double_attr(dev, 7, 100);
    gr_set_u8_attr(dev, 44, 100);
    gr_set_u8_attr(dev, 8, 99);
    gr_shade_commit(dev);
    gr_set_u8_attr(dev, 45, 100);
    dev->st.force_attrs = 0;
}

void gr_close_current()
{
    gr_device *dev = gr_current;
    if (!dev) return;
    dev->st.no_record = 0;
    dev->st.maybe_draw = 1;
    gr_simple_op(dev, 54);
    gr_op_close(dev);
    if (dev->live_cb) dev->live_cb(dev->live_ctx, dev, GR_CODE_END);
    gr_current = nullptr;
}

int cmd_gdi(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w == "init") return gdi_init(0);
    if (w == "init2") return gdi_init(1);
    if (w == "resetregs") return gdi_resetregs();
    if (w == "update") return gdi_update();
    if (w == "end") return gdi_end();
    bool handled = false;
    const int rc = gdi_state_cmd(w, &handled);
    if (handled) return rc;
    return 199;
}
