// gph: the old page-drawing command of ado programs. "gph open [,
// saving(file[, replace]) xsize() ysize()]" starts a legacy page; then
// clear, pen, text, vtext, line, vpoly, vline, vseg, box, point, vpoint,
// arc and font draw on it in legacy units (rows 0 to 23063 down, columns
// 0 to 32000 across), and close ends it. A failing subcommand abandons the
// page. The codes 801 and 803 to 815 carry no message.
#include "kernel/graphics/legacy/gph_cmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_args.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// A number operand truncated to an integer; a missing value is refused.
bool gph_num(parse_ctx *pc, int64_t *out)
{
    // A missing value fails like an unreadable operand. Truncation goes toward zero, so 12.9 gives
    // 12 and -0.5 gives 0, which then passes gph_pos.
    double v;
    if (gdi_number(pc, &v) || double_is_missing(v)) return false;
    *out = static_cast<int64_t>(std::trunc(v));
    return true;
}

bool gph_nums(parse_ctx *pc, int64_t *out, int count)
{
    // Operands are taken from the line in order, so a caller can go on with gph_integer for the
    // next one. On failure the array is part filled, and the callers return their code without
    // using it.
    for (int k = 0; k < count; ++k)
        if (!gph_num(pc, &out[k])) return false;
    return true;
}

// gdi_int gives 0 for success; the sense is turned round here to match gph_num.
bool gph_integer(parse_ctx *pc, int *out) { return gdi_int(pc, out) == 0; }

// Range of a typed position, both ends included. The one limit serves rows and columns alike.
inline bool gph_pos(int64_t v) { return v >= 0 && v <= GR7_COLS; }

// The value of variable v at obs as a position: -1 when missing, negative
// or past the 32-bit range, else the value rounded to an integer.
int64_t gph_coord_value(int32_t v, int64_t obs)
{
    // Variables are numbered from 1, hence the v - 1 into the type table.
    const dsa_store *s = dsa_sys.cur;
    const double x = dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
    if (double_is_missing(x)) return -1;
    // Halves go up: 2.5 gives 3 and -0.5 gives 0, while -0.6 gives -1 and is refused. The range
    // test follows the rounding for that reason.
    const double r = std::floor(x + 0.5);
    if (r < 0 || r > 2147483647.0) return -1;
    return static_cast<int64_t>(r);
}

// Narrower than gph_pos: 0 and 32000 fail as well as the -1 of gph_coord_value. A data point that
// fails is left out of the drawing, whereas a typed operand out of range is an error.
inline bool gph_valid(int64_t p) { return p >= 1 && p <= 31999; }

int gph_clear(parse_ctx *pc)
{
    int64_t v[4];
    if (!gph_nums(pc, v, 4)) return 803;
    // The second corner may equal the first but not precede it. As the first is already known to
    // be at least 0, the second needs a test against the upper limit alone.
    if (!gph_pos(v[0]) || !gph_pos(v[1]) || v[2] < v[0] || v[2] > GR7_COLS || v[3] < v[1] || v[3] > GR7_COLS)
        return 803;
    gr7_plain_box(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
    return 0;
}

int gph_pen(parse_ctx *pc)
{
    int n;
    if (!gph_integer(pc, &n) || n < 0 || n > 9) return 804;
    gr_select_pen(n);
    return 0;
}

int gph_text(parse_ctx *pc)
{
    int64_t v[2];
    int s, a;
    if (!gph_nums(pc, v, 2) || !gph_integer(pc, &s) || !gph_integer(pc, &a)) return 805;
    // The two integers after the position are handed to gr7_text without a range check here.
    if (!gph_pos(v[0]) || !gph_pos(v[1])) return 805;
    // The rest of the line after the one character that follows the
    // fourth operand, as typed.
    std::string text;
    if (pc->position && *pc->position) text = pc->position + 1;
    // The text takes the rest of the line whatever it holds, commas and quotes included, so the
    // position moves to the terminator and nothing remains to be parsed.
    pc->position += std::strlen(pc->position);
    gr7_text(gr7_cut_utf8(text, 79), static_cast<int>(v[0]), static_cast<int>(v[1]), s, a);
    return 0;
}

int gph_line(parse_ctx *pc)
{
    int64_t v[4];
    if (!gph_nums(pc, v, 4)) return 807;
    for (int64_t x : v)
        if (!gph_pos(x)) return 807;
    gdi_line_xy(static_cast<double>(v[1]), static_cast<double>(v[0]), static_cast<double>(v[3]),
                static_cast<double>(v[2]));
    return 0;
}

int gph_box(parse_ctx *pc)
{
    int64_t v[4];
    int shade;
    if (!gph_nums(pc, v, 4) || !gph_integer(pc, &shade)) return 811;
    // Each coordinate is checked by itself; unlike in gph_clear, the order of the two corners is
    // not tested.
    for (int64_t x : v)
        if (!gph_pos(x)) return 811;
    if (shade < 0 || shade > 4) return 811;
    gr7_box(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]), shade);
    return 0;
}

int gph_point(parse_ctx *pc)
{
    int64_t v[2];
    int size, symbol;
    if (!gph_nums(pc, v, 2) || !gph_integer(pc, &size) || !gph_integer(pc, &symbol)) return 812;
    // The size is held to the same range as a position, so 0 is accepted.
    if (!gph_pos(v[0]) || !gph_pos(v[1]) || !gph_pos(size) || symbol < 0 || symbol > 7) return 812;
    gr7_marker(static_cast<int>(v[0]), static_cast<int>(v[1]), size, symbol);
    return 0;
}

int gph_arc(parse_ctx *pc)
{
    int64_t v[5];
    int shade;
    if (!gph_nums(pc, v, 5) || !gph_integer(pc, &shade)) return 814;
    if (!gph_pos(v[0]) || !gph_pos(v[1])) return 814;
    // An end below the start is refused only when it is also above 32767: 40000 to 35000 fails,
    // 40000 to 1000 is drawn.
    if (v[4] < v[3] && v[4] > 32767) return 814;
    gr7_pie(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<double>(v[3]),
            static_cast<double>(v[4]), shade);
    return 0;
}

int gph_font(parse_ctx *pc)
{
    int64_t v[2];
    if (!gph_nums(pc, v, 2) || !gph_pos(v[0]) || !gph_pos(v[1])) return 815;
    // The size is kept in the state shared by the legacy page, where vtext reads font_h for its
    // text size. Both operands have been checked by now, so the pair changes together or not at
    // all.
    gr7_legacy.font_h = static_cast<int32_t>(v[0]);
    gr7_legacy.font_w = static_cast<int32_t>(v[1]);
    return 0;
}

// The dataset-driven subcommands. kind: 0 vtext, 1 vpoly, 2 vline, 3 vseg,
// 4 vpoint.
int gph_data(parse_ctx *pc, int kind, int code)
{
    // Draws one item or more per observation from the variables named on the line. Every failure
    // up to the drawing loop returns the caller's code in place of the parser's own, so each
    // subcommand fails with a single number.
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = kind == 4 ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    if (syntax_parse(pc, sc)) return code;
    const int n = sc->var_count;
    // vtext takes row, column and a string; vpoly takes row and column pairs; vline takes one
    // pair; vseg takes two pairs; vpoint takes row and column, then optionally size and symbol.
    const bool count_ok = kind == 0 ? n == 3 : kind == 1 ? n >= 2 && n % 2 == 0 : kind == 2 ? n == 2
                          : kind == 3 ? n == 4 : n >= 2 && n <= 4;
    if (!count_ok) return code;
    const int32_t *vars = sc->varlist;
    for (int k = 0; k < n; ++k) {
        const bool is_text = kind == 0 && k == 2;
        // The two sides are equal exactly when the type is wrong: a string where a number is
        // needed, or a number as the third variable of vtext.
        if (storage_type_is_numeric(dsa_sys.cur->typ[vars[k] - 1]) == is_text) return code;
    }
    int symbol = 1, size = 100;
    if (kind == 4) {
        // An option is read only when no variable supplies the same thing. With four variables a
        // typed symbol() stays unread and is left to the leftover check below.
        if (n <= 3) symbol = opt_int_arg(pc, sc, "symbol", 2, 1);
        if (n == 2) size = opt_int_arg(pc, sc, "size", 2, 100);
        if (opt_report_leftover(pc, sc)) return code;
    }
    gr_device *dev = gr_current;
    int64_t count = 0;
    bool have_prev = false;
    int64_t prev_r = 0, prev_c = 0;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        // Just an exact zero excludes the observation; any other result of the condition, a
        // missing value included, lets it through.
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, i) == 0.0) continue;
        // vpoly starts a new path in each observation, while vline keeps the last point so that
        // its path runs on from one observation to the next.
        if (kind == 1) have_prev = false;
        if (kind == 0) {
            const int64_t r = gph_coord_value(vars[0], i), c = gph_coord_value(vars[1], i);
            if (!gph_valid(r) || !gph_valid(c) || !dev) continue;
            int64_t len = 0;
            bool binary = false;
            const char *bytes = dsa_str_cell_bytes(dsa_sys.cur, vars[2], static_cast<uint64_t>(i), &len, &binary);
            gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, 2);
            gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, 1);
            gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, 0);
            // Turns the font height from page rows into points, 72 to the inch, with a factor of
            // 1.2. A font_h of one tenth of GR7_ROWS on a page 4 high gives 0.1 * 1.2 * 4 * 72 =
            // 34.56.
            gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, gr7_legacy.font_h * 1.2 * dev->st.ysize * 72 / GR7_ROWS);
            gr_text_change(dev);
            gr_text_at(static_cast<double>(c), static_cast<double>(r), std::string(bytes, static_cast<size_t>(len)),
                       false);
            ++count;
        } else if (kind == 1 || kind == 2) {
            for (int k = 0; k + 1 < n; k += 2) {
                const int64_t r = gph_coord_value(vars[k], i), c = gph_coord_value(vars[k + 1], i);
                // A bad point is passed over without breaking the path: with points A, missing, C,
                // one line joins A to C. The path is not closed back to its first point.
                if (!gph_valid(r) || !gph_valid(c)) continue;
                if (have_prev) {
                    gdi_line_xy(static_cast<double>(prev_c), static_cast<double>(prev_r), static_cast<double>(c),
                                static_cast<double>(r));
                    // Segments are counted, not points, so three good points in a row add 2.
                    ++count;
                }
                have_prev = true;
                prev_r = r;
                prev_c = c;
            }
        } else if (kind == 3) {
            int64_t p[4];
            bool ok = true;
            // The check stands before "&& ok" so that all four cells are read even after one has
            // failed; one bad coordinate drops the whole segment.
            for (int k = 0; k < 4; ++k) ok = gph_valid(p[k] = gph_coord_value(vars[k], i)) && ok;
            if (!ok) continue;
            gdi_line_xy(static_cast<double>(p[1]), static_cast<double>(p[0]), static_cast<double>(p[3]),
                        static_cast<double>(p[2]));
            ++count;
        } else {
            const int64_t r = gph_coord_value(vars[0], i), c = gph_coord_value(vars[1], i);
            if (!gph_valid(r) || !gph_valid(c)) continue;
            // A third variable overrides the size and a fourth the symbol, capped at 32000 and
            // 255; a size of 40000 is drawn as 32000.
            const int sz = n >= 3 ? static_cast<int>(std::min<int64_t>(gph_coord_value(vars[2], i), 32000)) : size;
            const int sy = n == 4 ? static_cast<int>(std::min<int64_t>(gph_coord_value(vars[3], i), 255)) : symbol;
            gr7_marker(static_cast<int>(r), static_cast<int>(c), sz, sy);
            ++count;
        }
    }
    // Reached only when the drawing loop has run, so a refused command leaves earlier results
    // alone. The same three values are stored by number and by name, and the count is of items
    // drawn rather than observations used.
    result_clear_all();
    legacy_result_set(1, static_cast<double>(sc->first));
    legacy_result_set(2, static_cast<double>(sc->last));
    legacy_result_set(3, static_cast<double>(count));
    ret_set_scalar("nobs1", static_cast<double>(sc->first), RESULT_VISIBLE);
    ret_set_scalar("nobs2", static_cast<double>(sc->last), RESULT_VISIBLE);
    ret_set_scalar("N", static_cast<double>(count), RESULT_VISIBLE);
    return 0;
}

int gph_open(parse_ctx *pc)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    // A page can be opened from a program only; typed interactively the command is refused.
    if (!interp.from_program) return err_report(198);
    char file[SYNTAX_USING_SIZE] = {};
    const int saving = opt_file_arg(pc, sc, 2, file, "saving", true);
    double ysize = 4, xsize = 6;
    if (int rc = gr7_mag_option(pc, sc, "ysize", &ysize)) return rc;
    if (int rc = gr7_mag_option(pc, sc, "xsize", &xsize)) return rc;
    // Leftover options are refused before the save file is opened, so a misspelt option creates no
    // file and starts no page.
    if (int rc = opt_report_leftover(pc, sc)) return rc;
    if (saving)
        if (int rc = gr7_save_open(file, saving == 2)) return rc;
    bool already = false;
    gr7_begin(&already, xsize, ysize);
    // Remembers the program level that owns the page; gph_level_end compares against it.
    gr7_legacy.level = interp.do_depth;
    gr_select_pen(1);
    return 0;
}

}  // namespace

// A page opened at level 3 is finished when this runs with do_depth at 3 or less. With do_depth at
// 4 it stays open, so a program called by the page's owner can draw on it and return.
void gph_level_end()
{
    if (gr7_legacy.open && gr7_legacy.level >= interp.do_depth) gph_save_finish(false);
}

int cmd_gph(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    // Without a page, open is the one word accepted. With a page, open is not among the words
    // below, so a second open gives 198 and ends the page already there.
    if (!gr7_legacy.open) {
        if (w != "open") return 801;
        return gph_open(pc);
    }
    if (w == "close") return gph_save_finish(false);
    int rc;
    if (w == "clear") rc = gph_clear(pc);
    else if (w == "pen") rc = gph_pen(pc);
    else if (w == "text") rc = gph_text(pc);
    else if (w == "vtext") rc = gph_data(pc, 0, 806);
    else if (w == "line") rc = gph_line(pc);
    else if (w == "vpoly") rc = gph_data(pc, 1, 809);
    else if (w == "vline") rc = gph_data(pc, 2, 808);
    else if (w == "vseg") rc = gph_data(pc, 3, 810);
    else if (w == "box") rc = gph_box(pc);
    else if (w == "point") rc = gph_point(pc);
    else if (w == "vpoint") rc = gph_data(pc, 4, 813);
    else if (w == "arc") rc = gph_arc(pc);
    else if (w == "font") rc = gph_font(pc);
    else rc = 198;
    // A failing subcommand abandons the page; the save file is closed with
    // what was drawn up to the end of the page.
    if (rc) gph_save_finish(false);
    // The subcommand's own code is returned, and the result of finishing the page is dropped in
    // its favour.
    return rc;
}
