// gdi subcommands that set the drawing state: line, shade and text
// attributes, transforms, bounds, markers, arrowheads, the commits, the two
// device modes and the contour tables.
#include "kernel/graphics/gdi/gdi_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_args.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// The token must be exactly "=".
int gdi_equals_exact(parse_ctx *pc)
{
    // Returns 0 on a match, so callers can chain it with || in front of the reads that follow; the
    // order matters because each call consumes a token.
    return std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "=") == 0 ? 0 : 198;
}

// "= int", the end-of-line test, then the range check.
int gdi_eq_int(parse_ctx *pc, const char *name, int low, int high, int *out)
{
    // *out is written before the range is tested, so callers must use it after a return of 0 only.
    if (gdi_equals_exact(pc) || gdi_int(pc, out)) return 198;
    // Extra text on the line is reported before a value out of range.
    if (int rc = gdi_end_of_line(pc)) return rc;
    return int_range_check(name, *out, low, high);
}

int gdi_eq_rgb(parse_ctx *pc, int rgb[3])
{
    if (gdi_equals_exact(pc)) return 198;
    for (int i = 0; i < 3; ++i)
        if (gdi_int(pc, &rgb[i])) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    // Checked in this order after all three are read, so for 300 -1 0 the message names the red
    // value.
    const char *names[3] = {"red value", "green value", "blue value"};
    for (int i = 0; i < 3; ++i)
        if (int rc = int_range_check(names[i], rgb[i], 0, 255)) return rc;
    return 0;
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
    // The match is exact, with no abbreviations. Reaching n means the word is unknown, which is
    // reported with the word itself as error 101.
    int i = 0;
    while (i < n && w != table[i].word) ++i;
    if (i == n) return err_msg_arg(w.c_str(), 25, 101);
    *code = table[i].code;
    // Both ways consume the rest of the line; *code is already set, so callers must test the
    // return value before recording it.
    return parse ? gdi_parse_nothing(pc) : gdi_end_of_line(pc);
}

// "inside" and "default" share code 0, which gr_query_param reports as "default".
const gdi_word GDI_ALIGN[] = {{"inside", 0}, {"center", 1}, {"outside", 2}, {"default", 0}};
const gdi_word GDI_CONNECT[] = {{"direct", 1}, {"stairstep", 2}, {"stairstep_up", 3}, {"ascending", 4}};
const gdi_word GDI_YESNO[] = {{"yes", 1}, {"no", 0}};
const gdi_word GDI_ONOFF[] = {{"on", 1}, {"off", 0}};
const gdi_word GDI_HALIGN[] = {{"left", 0}, {"center", 1}, {"right", 2}};
const gdi_word GDI_VALIGN[] = {{"top", 0}, {"middle", 1}, {"baseline", 2}, {"bottom", 3}};
const gdi_word GDI_TRANSFORM[] = {{"linear", 1}, {"ln", 2}};
// A numbered pattern is stored as its number less one: pattern1 is 0 and pattern10 is 9. The two
// named entries lie outside that run.
const gdi_word GDI_PATTERN[] = {
    {"pattern1", 0}, {"pattern2", 1}, {"pattern3", 2}, {"pattern4", 3}, {"pattern5", 4},
    {"pattern6", 5}, {"pattern7", 6}, {"pattern8", 7}, {"pattern9", 8}, {"pattern10", 9},
    {"none", 99}, {"background", 100}};

// Expands to two arguments, the table and its length. It needs the array itself: with a pointer
// the division would not give the number of entries.
#define GDI_WORDS(t) t, static_cast<int>(sizeof t / sizeof t[0])

int gdi_rgb_attr(parse_ctx *pc, int sub)
{
    int rgb[3];
    // Nothing is recorded unless all three components were read and lie in 0 to 255, so a colour
    // is never half changed.
    if (int rc = gdi_eq_rgb(pc, rgb)) return rc;
    gr_set_rgb(gr_current, sub, rgb[0], rgb[1], rgb[2]);
    return 0;
}

int gdi_opacity_attr(parse_ctx *pc, int sub)
{
    int v = 0;
    // Whole percentages only; shadeopacity has its own routine because it takes an expression.
    if (int rc = gdi_eq_int(pc, "opacity value", 0, 100, &v)) return rc;
    gr_set_u8_attr(gr_current, sub, v);
    return 0;
}

int gdi_word_attr(parse_ctx *pc, const gdi_word *table, int n, bool parse, int sub)
{
    int code = 0;
    // The caller supplies both the word table and the attribute, so the table's codes must be the
    // values that attribute expects.
    if (int rc = gdi_eq_word(pc, table, n, parse, &code)) return rc;
    gr_set_u8_attr(gr_current, sub, code);
    return 0;
}

// An "= exp" attribute recorded as a double: checked (when name is given)
// on the value typed, then multiplied by scale.
int gdi_exp_attr(parse_ctx *pc, int sub, const char *name, double low, double high, bool by_gbeta)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    // A null name switches the range check off, and low and high are then unused.
    if (name)
        if (int rc = range_check_double(name, v, low, high)) return rc;
    if (!gr_current) return 0;
    // Values relative to the graph size follow gbeta: 2 typed with gbeta 0.5 is recorded as 1. The
    // range check above saw the 2.
    const double recorded = by_gbeta ? v * gr_current->st.gbeta : v;
    // Tested on the scaled value, since that is what gets recorded; a value within its typed range
    // can still be refused here.
    if (!gr_attr_double_ok(sub, recorded)) return 198;
    gr_set_double_attr(gr_current, sub, recorded);
    return 0;
}

// An "= exp" angle in degrees recorded as tenths (attribute 12 or 195).
int gdi_angle_attr(parse_ctx *pc, int sub, const char *name)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    if (int rc = range_check_double(name, v, -360, 360)) return rc;
    // Tenths keep one decimal in an integer: 45.25 becomes 452.5 and is recorded as 453. The range
    // check bounds the result to -3600 to 3600, which fits in 16 bits.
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
    // The gm form takes half the value and scales it by gbeta: 10 with gbeta 2 gives 10. The plain
    // form is a length in user x units and follows the x scale instead.
    if (gm) scaled = v * 0.5 * dev->st.gbeta;
    else scaled = gr_scale_x(dev, v);
    gr_set_i16_attr(dev, GR_ATTR_SYMBOLSIZE, gdi_round(scaled));
    return 0;
}

int gdi_shadeopacity(parse_ctx *pc)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    if (int rc = range_check_double("opacity", v, 0, 100)) return rc;
    // The fraction is dropped, not rounded: 49.9 is recorded as 49.
    gr_set_u8_attr(gr_current, GR_ATTR_SHADEOPACITY, static_cast<int>(std::trunc(v)));
    return 0;
}

int gdi_pen()
{
    parse_ctx *pc = &interp.parse;
    int v = 0;
    if (gdi_equals_exact(pc) || gdi_int(pc, &v)) return 198;
    if (int rc = int_range_check("pen", v, 1, 9)) return rc;
    gr_device *dev = gr_current;
    // Choosing the pen already in use records nothing, unless force_attrs asks for attributes to
    // be recorded regardless.
    if (dev && (dev->st.force_attrs || dev->st.pen != v)) {
        // Recorded directly: the unchanged test is the one just made.
        const uint8_t saved = dev->st.force_attrs;
        dev->st.force_attrs = 1;
        gr_set_u8_attr(dev, GR_ATTR_PEN, v);
        // Put back to its former value rather than to 0, so a force that was already on stays on.
        dev->st.force_attrs = saved;
    }
    return 0;
}

int gdi_commit(void (*commit)(gr_device *))
{
    // The commit does not run when extra text follows the word. The same routine serves lines,
    // shades and text through the function passed in.
    if (int rc = gdi_end_of_line(&interp.parse)) return rc;
    commit(gr_current);
    return 0;
}

int gdi_mode(bool record)
{
    int code = 0;
    if (int rc = gdi_eq_word(&interp.parse, GDI_WORDS(GDI_YESNO), true, &code)) return rc;
    if (!gr_current) return 0;
    // Stored inverted: "yes" clears no_record. Both modes are written straight into the device
    // state, without a call to an attribute setter, and gr_query_param reads them back.
    if (record) gr_current->st.no_record = code ? 0 : 1;
    else gr_current->st.maybe_draw = static_cast<uint8_t>(code);
    return 0;
}


int gdi_gm_textsize(parse_ctx *pc)
{
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    gr_device *dev = gr_current;
    if (!dev) return 0;
    // Turns a size in graph units into points, at 72 to each unit of ysize: 500 with gbeta 1,
    // ysize 4 and y_extent 20000 gives 500 * 72 * 4 / 20000 = 7.2.
    const double points = v * dev->st.gbeta * 72 * dev->st.ysize / dev->st.y_extent;
    // The result depends on the device's dimensions as well as on the typed value, so it is tested
    // after the conversion.
    if (!gr_attr_double_ok(GR_ATTR_TEXTSIZE, points)) return 198;
    gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, points);
    return 0;
}

// Cumulative dash boundaries: 65000 stroker units span the longer side.
int gdi_linedash(parse_ctx *pc)
{
    if (gdi_equals_exact(pc)) return 198;
    std::vector<double> d;
    // At most 18 lengths are taken; a further one is left for the end-of-line test. The limit also
    // bounds the writes to entries, whose highest index is then 19.
    while (d.size() < 18) {
        const char *t = tok_next(pc, GDI_SEP_NUMBER);
        if (*t == '\0') break;
        double v = 0;
        if (num_text_to_double_opt(t, &v, false)) {
            // A token that is not a number goes back to the parser, so the end-of-line test below
            // decides whether it may stand there.
            pc->pushed_back = 1;
            break;
        }
        d.push_back(v);
    }
    if (int rc = gdi_end_of_line(pc)) return rc;
    gr_device *dev = gr_current;
    if (!dev) return 0;
    int32_t entries[GR_DASH_SLOTS] = {0};
    // "linedash =" with no lengths is valid and records a pattern of no entries.
    if (d.empty()) {
        gr_set_linedash(dev, 0, entries);
        return 0;
    }
    const double longer = std::max(dev->st.x_extent, dev->st.y_extent);
    double t = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        // The running sum is kept unrounded and each boundary is rounded from it, so rounding
        // errors do not build up along the pattern.
        t += d[i] / longer * 65000;
        // Slot 0 stays 0 as the start. With a longer side of 100 and gbeta 1, the lengths 1 and 1
        // give boundaries 650 and 1300, so entries begins 0, 650, 1300.
        entries[i + 1] = gdi_round(t * dev->st.gbeta);
    }
    entries[d.size() + 1] = 0;
    // The count includes the leading zero: two lengths are passed as three entries.
    gr_set_linedash(dev, static_cast<int>(d.size()) + 1, entries);
    return 0;
}

// The face is the next token; a quoted face is recorded without its
// quotes, so that a face with blanks can be named.
int gdi_textfont(parse_ctx *pc)
{
    if (gdi_equals_exact(pc)) return 198;
    std::string face = tok_next(pc, TOK_SEP_COMMAND);
    if (face.empty()) return 198;
    // The compound opening quote is two characters and is tested first; a plain opening quote is
    // one.
    if (face.compare(0, 2, "`\"") == 0) face.erase(0, 2);
    else if (face[0] == '"') face.erase(0, 1);
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (gr_current) gr_set_textfont(gr_current, face.c_str());
    return 0;
}

// "number" forms: a missing value does nothing.
int gdi_number_attr(parse_ctx *pc, int sub, bool end_test)
{
    double v = 0;
    if (gdi_number(pc, &v)) return 198;
    if (end_test)
        if (int rc = gdi_end_of_line(pc)) return rc;
    // Missing values sort at or above MATH_MISSING, so one comparison catches them all. The
    // command then succeeds and the attribute keeps its value.
    if (!gr_current || v >= MATH_MISSING) return 0;
    // Reduced to 0 or 1 before the cast below, which would otherwise turn 0.5 into 0 instead of 1.
    if (sub == GR_ATTR_TEXTTANGENT) v = v != 0 ? 1 : 0;
    gr_set_i16_attr(gr_current, sub, static_cast<int>(v));
    return 0;
}

int gdi_textorient(parse_ctx *pc)
{
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '=') return 198;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty()) return 198;
    // -1 marks a word that matched nothing, because 0 is a valid code here.
    int code = -1;
    if (w == "left") code = 1;
    else if (w == "right") code = 2;
    else if (w == "above") code = 3;
    else if (w == "below") code = 4;
    else if (w == "simpl" || w == "simple") code = 0;
    if (code < 0) return err_msg_arg(w.c_str(), 25, 101);
    if (int rc = gdi_end_of_line(pc)) return rc;
    gr_set_u8_attr(gr_current, GR_ATTR_TEXTORIENT, code);
    return 0;
}

int gdi_bounds(parse_ctx *pc, int sub)
{
    if (gdi_equals_exact(pc)) return 198;
    // The two bounds are passed on in the order typed and are not sorted; a first bound above the
    // second is how a reversed axis is told in gr_query_param.
    double v[2];
    if (gdi_numbers(pc, v, 2)) return 198;
    if (int rc = gdi_parse_nothing(pc)) return rc;
    gr_set_bounds(gr_current, sub, v[0], v[1]);
    return 0;
}

// One marker name: min is the fewest letters an abbreviation of word may have, and code is the
// value recorded for it.
struct gdi_symbol_row {
    const char *word;
    size_t min;
    int code;
};

// Searched from the top, so where an abbreviation could fit two rows the earlier one wins; a new
// row's place and min decide which short forms it takes.
const gdi_symbol_row GDI_SYMBOLS[] = {
    {"none", 2, 255},      {"point", 2, 0},         {"circle", 2, 1},      {"square", 2, 2},
    {"diamond", 3, 8},     {"triangle", 3, 9},      {"plus", 2, 10},       {"x", 1, 11},
    {"smdiamond", 5, 12},  {"smsquare", 4, 13},     {"smcircle", 4, 14},   {"smtriangle", 5, 15},
    {"smplus", 4, 16},     {"smx", 3, 17},          {"lgx", 3, 18},        {"oldtriangle", 5, 3},
    {"oldsmcircle", 6, 4}, {"olddiamond", 5, 5},    {"oldplus", 5, 6},     {"oldcross", 5, 7},
    {"arrow", 3, 19},      {"arrowf", 3, 20},       {"pipe", 3, 21},       {"v", 1, 22},
    {"smv", 1, 23},
};

int gdi_symbol(parse_ctx *pc)
{
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '=') return 198;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty()) return 198;
    int code = -1;
    for (const gdi_symbol_row &r : GDI_SYMBOLS) {
        const size_t len = std::strlen(r.word);
        // The typed word must be a prefix of the name, at least min and at most len letters long.
        // "tri" gives triangle, code 9; "arrow" stops at its own row with 19, while "arrowf" is
        // too long for that row and goes on to 20.
        if (w[0] == r.word[0] && w.size() >= r.min && w.size() <= len &&
            std::strncmp(r.word, w.c_str(), w.size()) == 0) {
            code = r.code;
            break;
        }
    }
    if (code < 0) return err_msg_arg(w.c_str(), 25, 101);
    if (int rc = gdi_end_of_line(pc)) return rc;
    gr_set_u8_attr(gr_current, GR_ATTR_SYMBOL, code);
    return 0;
}

void gdi_shade_clear(gr_shade_attrs *s)
{
    // Puts one contour shade back to its starting values: mid grey at full opacity, with a level
    // of -1 and pattern 255, both outside what the shadelevel and shadepattern subcommands accept.
    s->shadergb[0] = s->shadergb[1] = s->shadergb[2] = 128;
    s->shadelevel = -1;
    s->shadepattern = 255;
    s->shade_dirty = 1;
    s->shadeopacity = 100;
}

void gdi_pen_clear(gr_line_attrs *l)
{
    // A negative width is the same mark that gdi_clinepenwidth stores for negative input, so a
    // cleared pen and one reset by -1 have equal widths.
    l->linewidth = -1;
    l->linergb[0] = l->linergb[1] = l->linergb[2] = 128;
    l->linedash[0] = -1;
    l->linedash[1] = -1;
    l->lineopacity = 100;
}

int gdi_contour_clear(parse_ctx *pc, bool shades)
{
    if (int rc = gdi_end_of_line(pc)) return rc;
    gr_device *dev = gr_current;
    if (!dev) return 0;
    // Resets the whole table, one entry per level, in the current device alone; each device has
    // its own contour tables.
    for (int i = 0; i < GR_CONTOUR_LEVELS; ++i) {
        if (shades) gdi_shade_clear(&dev->st.contour_shades[i]);
        else gdi_pen_clear(&dev->st.contour_pens[i]);
    }
    return 0;
}

int gdi_contour_set(parse_ctx *pc, bool shades)
{
    if (gdi_equals_exact(pc)) return 198;
    // Holds the level, then red, green and blue, which is why the colour checks and the copy below
    // start at index 1.
    int v[4];
    for (int &x : v)
        if (gdi_int(pc, &x)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (int rc = int_range_check("contour level", v[0], 0, 500)) return rc;
    const char *names[3] = {"red value", "green value", "blue value"};
    // Pens accept -1 as a colour component where shades start at 0.
    for (int i = 0; i < 3; ++i)
        if (int rc = int_range_check(names[i], v[1 + i], shades ? 0 : -1, 255)) return rc;
    gr_device *dev = gr_current;
    // A level equal to the table size can pass the range check but has no slot. It is accepted
    // without effect, which keeps the index below inside the table.
    if (!dev || v[0] == GR_CONTOUR_LEVELS) return 0;
    int32_t *rgb = shades ? dev->st.contour_shades[v[0]].shadergb : dev->st.contour_pens[v[0]].linergb;
    // Just the colour changes. The opacity, pattern, level or width of the entry stay as they
    // were, so a clear that should precede new colours has to be run first.
    for (int i = 0; i < 3; ++i) rgb[i] = v[1 + i];
    return 0;
}

int gdi_clinepenwidth(parse_ctx *pc)
{
    // The level stands before the equals sign, as in clinepenwidth 3 = 2, so it is read before
    // gdi_eq_exp takes the rest.
    int level = 0;
    if (gdi_int(pc, &level)) return 198;
    double v = 0;
    if (int rc = gdi_eq_exp(pc, &v)) return rc;
    if (int rc = range_check_double("clinepenwidth", v, -1, 10000)) return rc;
    gr_device *dev = gr_current;
    // A level outside the table is ignored without an error, after the width itself has been
    // checked.
    if (!dev || level < 0 || level >= GR_CONTOUR_LEVELS) return 0;
    // Negative widths all become exactly -1 and are not scaled, so the mark stays the same
    // whatever gbeta is. Others are scaled: 2 with gbeta 0.5 stores 1.
    dev->st.contour_pens[level].linewidth = v < 0 ? -1 : v * dev->st.gbeta;
    return 0;
}

}  // namespace

int gdi_state_cmd(const std::string &w, bool *handled)
{
    // The routines below continue from this parse position, just after the subcommand word, and
    // most act on gr_current.
    parse_ctx *pc = &interp.parse;
    *handled = true;
    if (w == "pen") return gdi_pen();
    if (w == "linergb") return gdi_rgb_attr(pc, GR_ATTR_LINERGB);
    if (w == "lineopacity") return gdi_opacity_attr(pc, GR_ATTR_LINEOPACITY);
    // GDI_WORDS fills the table and length parameters together. The flag after it chooses the
    // standard-syntax parse (true) or the plain end-of-line test (false) for the rest of the line.
    if (w == "alignstroke") return gdi_word_attr(pc, GDI_WORDS(GDI_ALIGN), true, GR_ATTR_ALIGNSTROKE);
    if (w == "penchange") return gdi_commit(gr_line_commit);
    if (w == "scatterline_connect_type") return gdi_word_attr(pc, GDI_WORDS(GDI_CONNECT), true, GR_ATTR_CONNECT_TYPE);
    if (w == "scatterline_connect_missing") return gdi_word_attr(pc, GDI_WORDS(GDI_YESNO), true, GR_ATTR_CONNECT_MISSING);
    if (w == "record") return gdi_mode(true);
    if (w == "maybedraw") return gdi_mode(false);
    if (w == "shadergb") return gdi_rgb_attr(pc, GR_ATTR_SHADERGB);
    if (w == "shadepattern") return gdi_word_attr(pc, GDI_WORDS(GDI_PATTERN), false, GR_ATTR_SHADEPATTERN);
    if (w == "shadechange") return gdi_commit(gr_shade_commit);
    if (w == "textrgb") return gdi_rgb_attr(pc, GR_ATTR_TEXTRGB);
    if (w == "textopacity") return gdi_opacity_attr(pc, GR_ATTR_TEXTOPACITY);
    if (w == "texthalign") return gdi_word_attr(pc, GDI_WORDS(GDI_HALIGN), false, GR_ATTR_TEXTHALIGN);
    if (w == "textvalign") return gdi_word_attr(pc, GDI_WORDS(GDI_VALIGN), false, GR_ATTR_TEXTVALIGN);
    if (w == "textchange") return gdi_commit(gr_text_change);
    if (w == "xtransform") return gdi_word_attr(pc, GDI_WORDS(GDI_TRANSFORM), true, GR_ATTR_XTRANSFORM);
    if (w == "ytransform") return gdi_word_attr(pc, GDI_WORDS(GDI_TRANSFORM), true, GR_ATTR_YTRANSFORM);
    if (w == "gm_linewidth") return gdi_exp_attr(pc, GR_ATTR_LINEWIDTH, "gm_linewidth", 0, 10000, true);
    if (w == "shadelevel") return gdi_exp_attr(pc, GR_ATTR_SHADELEVEL, "level", 0, 100, false);
    if (w == "shadeopacity") return gdi_shadeopacity(pc);
    // Points are recorded as typed, without a range check by name; gm_textsize below arrives at
    // the same attribute after converting from graph units.
    if (w == "textsize") return gdi_exp_attr(pc, GR_ATTR_TEXTSIZE, nullptr, 0, 0, false);
    if (w == "textangle") return gdi_angle_attr(pc, GR_ATTR_TEXTANGLE, "textangle");
    if (w == "xalpha") return gdi_exp_attr(pc, GR_ATTR_XALPHA, nullptr, 0, 0, false);
    if (w == "xbeta") return gdi_exp_attr(pc, GR_ATTR_XBETA, nullptr, 0, 0, false);
    if (w == "yalpha") return gdi_exp_attr(pc, GR_ATTR_YALPHA, nullptr, 0, 0, false);
    if (w == "ybeta") return gdi_exp_attr(pc, GR_ATTR_YBETA, nullptr, 0, 0, false);
    if (w == "gbeta") return gdi_exp_attr(pc, GR_ATTR_GBETA, nullptr, 0, 0, false);
    // Scaled by gbeta but with no named range, so gr_attr_double_ok is the one limit applied to
    // the value.
    if (w == "gm_jitter") return gdi_exp_attr(pc, GR_ATTR_JITTER, nullptr, 0, 0, true);
    if (w == "jitterseed") return gdi_exp_attr(pc, GR_ATTR_JITTERSEED, nullptr, 0, 0, false);
    if (w == "symbolsize") return gdi_symbolsize(pc, false);
    if (w == "gm_symbolsize") return gdi_symbolsize(pc, true);
    if (w == "symbolangle") return gdi_angle_attr(pc, GR_ATTR_SYMBOLANGLE, "symbolangle");
    if (w == "arrowlength") return gdi_exp_attr(pc, GR_ATTR_ARROWLENGTH, "arrowlength", 0, 30000, true);
    if (w == "arrowblength") return gdi_exp_attr(pc, GR_ATTR_ARROWBLENGTH, "arrowblength", 0, 30000, true);
    if (w == "arrowwidth") return gdi_exp_attr(pc, GR_ATTR_ARROWWIDTH, "arrowwidth", 0, 30000, true);
    if (w == "antialias") return gdi_word_attr(pc, GDI_WORDS(GDI_ONOFF), true, GR_ATTR_ANTIALIAS);
    if (w == "gm_textsize") return gdi_gm_textsize(pc);
    if (w == "linedash") return gdi_linedash(pc);
    if (w == "textfont") return gdi_textfont(pc);
    // The one number attribute that skips the end-of-line test; the three arrow attributes further
    // down require the line to end after the number.
    if (w == "texttangent") return gdi_number_attr(pc, GR_ATTR_TEXTTANGENT, false);
    if (w == "textorient") return gdi_textorient(pc);
    if (w == "xbounds") return gdi_bounds(pc, GR_ATTR_XBOUNDS);
    if (w == "ybounds") return gdi_bounds(pc, GR_ATTR_YBOUNDS);
    if (w == "symbol") return gdi_symbol(pc);
    if (w == "arrowfill") return gdi_number_attr(pc, GR_ATTR_ARROWFILL, true);
    if (w == "arrowcurve") return gdi_number_attr(pc, GR_ATTR_ARROWCURVE, true);
    if (w == "arrowline") return gdi_number_attr(pc, GR_ATTR_ARROWLINE, true);
    if (w == "cshadeclear") return gdi_contour_clear(pc, true);
    // The flag picks the table: true works on contour_shades, false on contour_pens. The clear and
    // set commands must agree on it for each kind.
    if (w == "cshadeset") return gdi_contour_set(pc, true);
    if (w == "clinepenclear") return gdi_contour_clear(pc, false);
    if (w == "clinepenset") return gdi_contour_set(pc, false);
    if (w == "clinepenwidth") return gdi_clinepenwidth(pc);
    *handled = false;
    return 0;
}
