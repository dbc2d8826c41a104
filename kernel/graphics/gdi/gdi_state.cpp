// gdi subcommands that set the drawing state by an integer, a colour or a
// keyword, the three commits and the two device modes.
#include "kernel/graphics/gdi/gdi_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/expr/expr_eval.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/opt_lookup.h"
#include "kernel/interp/parse/parse_ctx.h"
#include "kernel/matrix/std_syntax.h"

namespace {

const char GDI_SEP_NUMBER[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

int gdi_int(parse_ctx *pc, int *out)
{
    const char *t = tok_next(pc, GDI_SEP_NUMBER);
    if (*t == '\0' || int_text_check(t) != 0) return 198;
    *out = static_cast<int>(std::strtol(t, nullptr, 10));
    return 0;
}

int gdi_end_of_line(parse_ctx *pc)
{
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (*t == '\0') return 0;
    return err_msg_arg(t, 25, 101);
}

// The token must be exactly "=".
int gdi_equals_exact(parse_ctx *pc)
{
    return std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "=") == 0 ? 0 : 198;
}

// "= int", the end-of-line test, then the range check.
int gdi_eq_int(parse_ctx *pc, const char *name, int low, int high, int *out)
{
    if (gdi_equals_exact(pc) || gdi_int(pc, out)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    return int_range_check(name, *out, low, high);
}

int gdi_eq_rgb(parse_ctx *pc, int rgb[3])
{
    if (gdi_equals_exact(pc)) return 198;
    for (int i = 0; i < 3; ++i)
        if (gdi_int(pc, &rgb[i])) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    const char *names[3] = {"red value", "green value", "blue value"};
    for (int i = 0; i < 3; ++i)
        if (int rc = int_range_check(names[i], rgb[i], 0, 255)) return rc;
    return 0;
}

// A standard-syntax parse that allows nothing after the word.
int gdi_parse_nothing(parse_ctx *pc)
{
    syntax_ctx *sc = &interp.syntax;
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    return syntax_parse(pc, sc);
}

struct gdi_word {
    const char *word;
    int code;
};

// "= word": the first character of the token must be "="; the word is
// looked up in the table; then the end-of-line test or, with parse, the
// standard-syntax parse.
int gdi_eq_word(parse_ctx *pc, const gdi_word *table, int n, bool parse, int *code)
{
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '=') return 198;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty()) return 198;
    int i = 0;
    while (i < n && w != table[i].word) ++i;
    if (i == n) return err_msg_arg(w.c_str(), 25, 101);
    *code = table[i].code;
    return parse ? gdi_parse_nothing(pc) : gdi_end_of_line(pc);
}

const gdi_word GDI_ALIGN[] = {{"inside", 0}, {"center", 1}, {"outside", 2}, {"default", 0}};
const gdi_word GDI_CONNECT[] = {{"direct", 1}, {"stairstep", 2}, {"stairstep_up", 3}, {"ascending", 4}};
const gdi_word GDI_YESNO[] = {{"yes", 1}, {"no", 0}};
const gdi_word GDI_ONOFF[] = {{"on", 1}, {"off", 0}};
const gdi_word GDI_HALIGN[] = {{"left", 0}, {"center", 1}, {"right", 2}};
const gdi_word GDI_VALIGN[] = {{"top", 0}, {"middle", 1}, {"baseline", 2}, {"bottom", 3}};
const gdi_word GDI_TRANSFORM[] = {{"linear", 1}, {"ln", 2}};
const gdi_word GDI_PATTERN[] = {
    {"pattern1", 0}, {"pattern2", 1}, {"pattern3", 2}, {"pattern4", 3}, {"pattern5", 4},
    {"pattern6", 5}, {"pattern7", 6}, {"pattern8", 7}, {"pattern9", 8}, {"pattern10", 9},
    {"none", 99}, {"background", 100}};

#define GDI_WORDS(t) t, static_cast<int>(sizeof t / sizeof t[0])

int gdi_rgb_attr(parse_ctx *pc, int sub)
{
    int rgb[3];
    if (int rc = gdi_eq_rgb(pc, rgb)) return rc;
    gr_set_rgb(gr_current, sub, rgb[0], rgb[1], rgb[2]);
    return 0;
}

int gdi_opacity_attr(parse_ctx *pc, int sub)
{
    int v = 0;
    if (int rc = gdi_eq_int(pc, "opacity value", 0, 100, &v)) return rc;
    gr_set_u8_attr(gr_current, sub, v);
    return 0;
}

int gdi_word_attr(parse_ctx *pc, const gdi_word *table, int n, bool parse, int sub)
{
    int code = 0;
    if (int rc = gdi_eq_word(pc, table, n, parse, &code)) return rc;
    gr_set_u8_attr(gr_current, sub, code);
    return 0;
}

// "= exp": the token must begin with "="; it is given back to the standard
// syntax parser, which requires an =exp and allows nothing else. The
// expression is evaluated once.
int gdi_eq_exp(parse_ctx *pc, double *out)
{
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '=') return 198;
    pc->pushed_back = 1;
    syntax_ctx *sc = &interp.syntax;
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_REQUIRED;
    const int rc = syntax_parse(pc, sc);
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    if (rc) return rc;
    return expr_eval_obs_rc(sc, sc->exp_expr, 1, out);
}

// Rounds to the nearest integer, halves upward.
int gdi_round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// An "= exp" attribute recorded as a double: checked (when name is given)
// on the value typed, then multiplied by scale.
int gdi_exp_attr(parse_ctx *pc, int sub, const char *name, double low, double high, bool by_gbeta)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    if (name)
        if (int rc = range_check_double(name, v, low, high)) return rc;
    if (!gr_current) return 0;
    gr_set_double_attr(gr_current, sub, by_gbeta ? v * gr_current->st.gbeta : v);
    return 0;
}

// An "= exp" angle in degrees recorded as tenths (attribute 12 or 195).
int gdi_angle_attr(parse_ctx *pc, int sub, const char *name)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    if (int rc = range_check_double(name, v, -360, 360)) return rc;
    gr_set_i16_attr(gr_current, sub, gdi_round(v * 10));
    return 0;
}

int gdi_symbolsize(parse_ctx *pc, bool gm)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    gr_device *dev = gr_current;
    if (!dev) return 0;
    double scaled = 0;
    if (gm) scaled = v * 0.5 * dev->st.gbeta;
    else scaled = (dev->st.xtransform == 2 ? std::log(v) : v) * dev->st.xbeta;
    gr_set_i16_attr(dev, 2, gdi_round(scaled));
    return 0;
}

int gdi_shadeopacity(parse_ctx *pc)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    if (int rc = range_check_double("opacity", v, 0, 100)) return rc;
    gr_set_u8_attr(gr_current, 44, static_cast<int>(std::trunc(v)));
    return 0;
}

int gdi_pen()
{
    parse_ctx *pc = &interp.parse;
    int v = 0;
    if (gdi_equals_exact(pc) || gdi_int(pc, &v)) return 198;
    if (int rc = int_range_check("pen", v, 1, 9)) return rc;
    gr_device *dev = gr_current;
    if (dev && (dev->st.force_attrs || dev->st.pen != v)) {
        // Recorded directly: the unchanged test is the one just made.
        const uint8_t saved = dev->st.force_attrs;
        dev->st.force_attrs = 1;
        gr_set_u8_attr(dev, 3, v);
        dev->st.force_attrs = saved;
    }
    return 0;
}

int gdi_commit(void (*commit)(gr_device *))
{
    if (int rc = gdi_end_of_line(&interp.parse)) return rc;
    commit(gr_current);
    return 0;
}

int gdi_mode(bool record)
{
    int code = 0;
    if (int rc = gdi_eq_word(&interp.parse, GDI_WORDS(GDI_YESNO), true, &code)) return rc;
    if (!gr_current) return 0;
    if (record) gr_current->st.no_record = code ? 0 : 1;
    else gr_current->st.maybe_draw = static_cast<uint8_t>(code);
    return 0;
}

}  // namespace

int gdi_state_cmd(const std::string &w, bool *handled)
{
    parse_ctx *pc = &interp.parse;
    *handled = true;
    const auto abbrev = [&](const char *full, size_t min) {
        return w.size() >= min && w.size() <= std::strlen(full) &&
               std::strncmp(full, w.c_str(), w.size()) == 0;
    };
    if (w == "pen") return gdi_pen();
    if (w == "linergb") return gdi_rgb_attr(pc, 4);
    if (w == "lineopacity") return gdi_opacity_attr(pc, 45);
    if (abbrev("alignstroke", 8)) return gdi_word_attr(pc, GDI_WORDS(GDI_ALIGN), true, 194);
    if (w == "penchange") return gdi_commit(gr_line_commit);
    if (w == "scatterline_connect_type") return gdi_word_attr(pc, GDI_WORDS(GDI_CONNECT), true, 21);
    if (w == "scatterline_connect_missing") return gdi_word_attr(pc, GDI_WORDS(GDI_YESNO), true, 22);
    if (w == "record") return gdi_mode(true);
    if (w == "maybedraw") return gdi_mode(false);
    if (w == "shadergb") return gdi_rgb_attr(pc, 6);
    if (w == "shadepattern") return gdi_word_attr(pc, GDI_WORDS(GDI_PATTERN), false, 8);
    if (w == "shadechange") return gdi_commit(gr_shade_commit);
    if (w == "textrgb") return gdi_rgb_attr(pc, 10);
    if (w == "textopacity") return gdi_opacity_attr(pc, 46);
    if (w == "texthalign") return gdi_word_attr(pc, GDI_WORDS(GDI_HALIGN), false, 13);
    if (w == "textvalign") return gdi_word_attr(pc, GDI_WORDS(GDI_VALIGN), false, 14);
    if (w == "textchange") return gdi_commit(gr_text_change);
    if (w == "xtransform") return gdi_word_attr(pc, GDI_WORDS(GDI_TRANSFORM), true, 29);
    if (w == "ytransform") return gdi_word_attr(pc, GDI_WORDS(GDI_TRANSFORM), true, 30);
    if (w == "gm_linewidth") return gdi_exp_attr(pc, 23, "gm_linewidth", 0, 10000, true);
    if (w == "shadelevel") return gdi_exp_attr(pc, 7, "level", 0, 100, false);
    if (w == "shadeopacity") return gdi_shadeopacity(pc);
    if (w == "textsize") return gdi_exp_attr(pc, 11, nullptr, 0, 0, false);
    if (w == "textangle") return gdi_angle_attr(pc, 12, "textangle");
    if (w == "xalpha") return gdi_exp_attr(pc, 16, nullptr, 0, 0, false);
    if (w == "xbeta") return gdi_exp_attr(pc, 17, nullptr, 0, 0, false);
    if (w == "yalpha") return gdi_exp_attr(pc, 18, nullptr, 0, 0, false);
    if (w == "ybeta") return gdi_exp_attr(pc, 19, nullptr, 0, 0, false);
    if (w == "gbeta") return gdi_exp_attr(pc, 24, nullptr, 0, 0, false);
    if (w == "gm_jitter") return gdi_exp_attr(pc, 25, nullptr, 0, 0, true);
    if (w == "jitterseed") return gdi_exp_attr(pc, 26, nullptr, 0, 0, false);
    if (w == "symbolsize") return gdi_symbolsize(pc, false);
    if (w == "gm_symbolsize") return gdi_symbolsize(pc, true);
    if (w == "symbolangle") return gdi_angle_attr(pc, 195, "symbolangle");
    if (w == "arrowlength") return gdi_exp_attr(pc, 37, "arrowlength", 0, 30000, true);
    if (w == "arrowblength") return gdi_exp_attr(pc, 38, "arrowblength", 0, 30000, true);
    if (w == "arrowwidth") return gdi_exp_attr(pc, 39, "arrowwidth", 0, 30000, true);
    if (w == "antialias") return gdi_word_attr(pc, GDI_WORDS(GDI_ONOFF), true, 192);
    *handled = false;
    return 0;
}
