// plot y1 [y2 [y3]] x [if] [in] [, columns() lines() vlines() hlines()
// rescale encode]: the character-grid scatter plot. The grid has lines - 2
// rows (0 at the bottom) of columns + 1 characters; points fall in columns
// 0 to columns - 11, and each printed row carries an 11-character prefix
// with the axis numbers or one character of the y label.
#include "kernel/graphics/legacy/gr7_textplot.h"
#include "kernel/graphics/legacy/gr7_frame.h"

#include "kernel/graphics/legacy/graph7_cmd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Prints a scatter plot of one to three y variables against x as lines of characters. The data are
// read twice: the first pass finds the ranges, the second places the points in a grid held in
// memory, because rows are printed from the top while observations come in any order. Reference
// lines are added after the points, so that they never cover one. The range functions outside the
// anonymous namespace also serve the twoway graph, which likewise finds the data ranges first and
// then widens them.
constexpr uint8_t TP_RESULT = 0, TP_TEXT = 1;
const double TP_MISSING = 0x1p1023;

// v is a variable's position counted from 1, hence the v - 1 into the type table.
inline double tp_value(int32_t v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

// Without an if condition every observation passes; with one, any nonzero result does.
inline bool tp_passes_if(syntax_ctx *sc, int64_t obs)
{
    return !sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0.0;
}

bool gr7_obs_has_y(const int32_t *yvars, int ny, int64_t obs)
{
    for (int j = 0; j < ny; ++j)
        if (!double_is_missing(tp_value(yvars[j], obs))) return true;
    return false;
}

std::string tp_num(double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    return dfmt_number_to(buf, "%8.0g", x);
}

// A variable's label, or its name when it has none, cut to at most max
// characters at a character boundary.
std::string tp_label(int32_t v, int64_t max, bool name_only)
{
    char buf[VARLAB_BUF_SIZE];
    std::string t;
    if (!name_only) t = var_label_get(v, buf);
    // Names lie in slots of fixed size, so the position gives the address directly.
    if (t.empty()) t = dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    const int64_t len = static_cast<int64_t>(t.size());
    // max counts characters while resize counts bytes, so the limit is converted first; cutting at
    // max bytes could split a UTF-8 sequence.
    if (ustr_len(t.c_str(), len) > max) t.resize(static_cast<size_t>(ustr_char_offset(t.c_str(), len, max)));
    return t;
}

// The label split into its characters (one UTF-8 sequence each).
std::vector<std::string> tp_chars(const std::string &t)
{
    std::vector<std::string> out;
    const int64_t len = static_cast<int64_t>(t.size());
    const int64_t n = ustr_len(t.c_str(), len);
    for (int64_t k = 0; k < n; ++k) {
        const int64_t a = ustr_char_offset(t.c_str(), len, k), b = ustr_char_offset(t.c_str(), len, k + 1);
        out.push_back(t.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
    }
    return out;
}

// The character shows how many points share a cell: '*' is 1, '2' to '9' are themselves, '0' is
// 10, 'A' is 11 and so on up to 'Z' for 36, which then stays for any larger number.
char tp_encode_next(char c)
{
    if (c == ' ') return '*';
    if (c == '*') return '2';
    if (c >= '2' && c <= '8') return static_cast<char>(c + 1);
    if (c == '9') return '0';
    if (c == '0') return 'A';
    if (c >= 'A' && c <= 'Y') return static_cast<char>(c + 1);
    return c;
}

}  // namespace

int gr7_data_ranges(syntax_ctx *sc, const int32_t *yvars, int ny, int32_t xvar, int64_t first, int64_t last,
                    double *ylow, double *yhigh, double *xlow, double *xhigh)
{
    for (int j = 0; j < ny; ++j) {
        ylow[j] = TP_MISSING;
        yhigh[j] = -TP_MISSING;
    }
    *xlow = TP_MISSING;
    *xhigh = -TP_MISSING;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        const double x = tp_value(xvar, i);
        // An observation that would plot no point must not stretch the x range. The if expression
        // is evaluated last, just for observations that pass the missing value tests.
        if (double_is_missing(x) || !gr7_obs_has_y(yvars, ny, i) || !tp_passes_if(sc, i)) continue;
        *xlow = std::min(*xlow, x);
        *xhigh = std::max(*xhigh, x);
        for (int j = 0; j < ny; ++j) {
            const double y = tp_value(yvars[j], i);
            if (double_is_missing(y)) continue;
            ylow[j] = std::min(ylow[j], y);
            yhigh[j] = std::max(yhigh[j], y);
        }
    }
    return 0;
}

// After this no range has equal ends through lack of data or a constant variable, which matters
// because the callers divide by high minus low.
void gr7_widen_ranges(int ny, double *ylow, double *yhigh)
{
    for (int j = 0; j < ny; ++j) {
        if (double_is_missing(ylow[j])) {
            ylow[j] = -1.0;
            yhigh[j] = 1.0;
        } else if (ylow[j] == yhigh[j]) {
            ylow[j] -= 1.0;
            yhigh[j] += 1.0;
            // For large values the step of 1 is lost in rounding: 1e17 - 1 is again 1e17 as a
            // double. The ends may therefore still be equal when they reach this call.
            gr7_spread_ends(&ylow[j], &yhigh[j]);
        }
    }
}

// A variable without data still has its low at the missing value and its high at the negative of
// it, so it does not affect the common ends. If no variable has data, the widening turns the
// result into -1 to 1.
void gr7_common_range(int ny, double *ylow, double *yhigh)
{
    double lo = TP_MISSING, hi = -TP_MISSING;
    for (int j = 0; j < ny; ++j) {
        lo = std::min(lo, ylow[j]);
        hi = std::max(hi, yhigh[j]);
    }
    for (int j = 0; j < ny; ++j) {
        ylow[j] = lo;
        yhigh[j] = hi;
    }
    gr7_widen_ranges(ny, ylow, yhigh);
}

int gr7_textplot(parse_ctx *tok, syntax_ctx *sc)
{
    for (int k = 0; k < sc->var_count; ++k)
        if (sc->var_refs[k].op) {
            err_print("time-series operators not allowed\n");
            return 101;
        }
    if (sc->var_count < 2) return err_report(102);
    if (sc->var_count > 4) return err_report(103);
    for (int k = 0; k < sc->var_count; ++k)
        if (!storage_type_is_numeric(dsa_sys.cur->typ[sc->varlist[k] - 1])) return err_report(109);
    const int ny = sc->var_count - 1;
    const int32_t *yvars = sc->varlist;
    const int32_t xvar = sc->varlist[ny];

    if (disp_text_at(TP_TEXT, "\n")) return interp.break_flag;

    const bool rescale = opt_switch(tok, sc, "rescale", 1, 0) == 1;
    const int B = opt_int_arg(tok, sc, "columns", 1, 75);
    if (int rc = int_range_check("columns", B, 30, 133)) return rc;
    const int lines = opt_int_arg(tok, sc, "lines", 1, 23);
    if (int rc = int_range_check("lines", lines, 13, 83)) return rc;
    const int vl = opt_int_arg(tok, sc, "vlines", 2, 0);
    if (int rc = int_range_check("vlines", vl, 0, B)) return rc;
    const int hl = opt_int_arg(tok, sc, "hlines", 2, 0);
    if (int rc = int_range_check("hlines", hl, 0, lines - 3)) return rc;
    // encode is read just for a single y variable. With more, the option is still unread when
    // opt_report_leftover runs.
    const bool encode = ny == 1 && opt_switch(tok, sc, "encode", 1, 0) == 1;
    if (int rc = opt_report_leftover(tok, sc)) return rc;

    double ylow[3], yhigh[3], xlow, xhigh;
    if (int rc = gr7_data_ranges(sc, yvars, ny, xvar, sc->first, sc->last, ylow, yhigh, &xlow, &xhigh)) return rc;
    if (rescale)
        gr7_widen_ranges(ny, ylow, yhigh);
    else
        gr7_common_range(ny, ylow, yhigh);

    // w is the index of the top row. With the default 23 lines it is 20, and the grid has rows 0
    // to 20.
    const int w = lines - 3;
    std::vector<std::string> grid(static_cast<size_t>(w + 1), std::string(static_cast<size_t>(B + 1), ' '));
    // Without any usable observation this is minus infinity, so the test for a positive span below
    // covers that case as well as equal x values.
    const double xspan = xhigh - xlow;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        const double x = tp_value(xvar, i);
        if (double_is_missing(x) || !tp_passes_if(sc, i)) continue;
        // All plotted x equal: the points go to column 0.
        const int col = xspan > 0 ? static_cast<int>((B - 11) * (x - xlow) / xspan) : 0;
        for (int j = 0; j < ny; ++j) {
            const double y = tp_value(yvars[j], i);
            if (double_is_missing(y)) continue;
            // Points use rows 0 to w - 1, and the top row stays free of them. With w = 20 and a
            // range of 0 to 10, y = 5 gives 9.5 and lands in row 9, while y = 10 lands in row 19.
            const int row = static_cast<int>((w - 1) * (y - ylow[j]) / (yhigh[j] - ylow[j]));
            char &cell = grid[static_cast<size_t>(row)][static_cast<size_t>(col)];
            // With several y variables the letter tells which one a point belongs to. A second
            // point in the same cell makes it '*', even when both come from the same variable.
            if (ny > 1)
                cell = cell == ' ' ? static_cast<char>('A' + j) : '*';
            else if (encode)
                cell = tp_encode_next(cell);
            else
                cell = '*';
        }
    }
    // Rows are counted from 1 at the bottom, so hlines(5) fills rows 4, 9, 14 and so on.
    if (hl > 0)
        for (int r = hl - 1; r <= w; r += hl)
            for (int c = 0; c <= B - 12; ++c)
                if (grid[static_cast<size_t>(r)][static_cast<size_t>(c)] == ' ')
                    grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = '-';
    // This must follow the horizontal lines, because a '-' found here marks a crossing and becomes
    // '+'.
    if (vl > 0)
        for (int c = vl; c <= B - 11; c += vl)
            for (int r = 0; r <= w; ++r) {
                char &cell = grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
                if (cell == ' ')
                    cell = '|';
                else if (cell == '-')
                    cell = '+';
            }

    std::vector<std::string> label;
    int label_skip = 0;
    if (ny == 1) {
        label = tp_chars(tp_label(yvars[0], w, false));
        const int len = static_cast<int>(label.size());
        // Centres the label on the w - 1 rows between the two axis numbers. With w = 20 and 5
        // characters, 7 rows stay blank above the label and 7 below.
        if (len < w - 1) label_skip = (w - len - 1) / 2;
    }
    size_t label_next = 0;
    for (int r = w; r >= 0; --r) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (r == w || r == 0) {
            // With rescale each variable may have its own range, so no number is printed.
            // Otherwise all share one range and the entry of the first variable serves for all.
            if (rescale)
                disp_text_at(TP_TEXT, std::string(9, ' '));
            else
                disp_text_at(TP_RESULT, tp_num(r == w ? yhigh[0] : ylow[0]) + " ");
            disp_text_at(TP_TEXT, "+ ");
        } else {
            // The blank rows above the label are used up first, then one character goes on each
            // row, then blanks follow until the bottom row.
            if (label_skip > 0 || label_next >= label.size()) {
                if (label_skip > 0) --label_skip;
                disp_text_at(TP_TEXT, std::string(9, ' '));
            } else {
                disp_text_at(TP_TEXT, "    ");
                disp_text_at(TP_RESULT, label[label_next++]);
                disp_text_at(TP_TEXT, "    ");
            }
            disp_text_at(TP_TEXT, "| ");
        }
        const std::string &g = grid[static_cast<size_t>(r)];
        // Trailing blanks are dropped. In an empty row the search returns npos, which wraps to 0
        // when 1 is added, and the lower limit keeps one blank.
        const size_t end = std::max<size_t>(1, g.find_last_not_of(' ') + 1);
        disp_text_at(TP_TEXT, g.substr(0, end) + "\n");
    }
    disp_text_at(TP_TEXT, std::string(9, ' ') + "+" + std::string(static_cast<size_t>(B - 11), '-') + "+\n");

    std::string xl = tp_label(xvar, 40, false);
    // n is the blank space on each side of the x label. With 75 columns and a label of 9
    // characters it is 20. If the label leaves less than one blank, the variable name takes its
    // place.
    int n = (B - static_cast<int>(tp_chars(xl).size()) - 26) / 2;
    if (n < 1) {
        xl = tp_label(xvar, 40, true);
        n = (B - static_cast<int>(tp_chars(xl).size()) - 26) / 2;
    }
    const std::string pad(static_cast<size_t>(std::max(n, 0)), ' ');
    disp_text_at(TP_TEXT, std::string(9, ' '));
    disp_text_at(TP_RESULT, tp_num(xlow));
    disp_text_at(TP_TEXT, pad + xl + pad);
    disp_text_at(TP_RESULT, tp_num(xhigh));
    disp_text_at(TP_TEXT, "\n\n");
    return interp.break_flag;
}

// The settings for the parser must be in place before syntax_parse, and the options are read
// later, inside gr7_textplot.
int cmd_plot(int)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    // With the plot setting off the command draws its graph.
    if (!settings_bound.plot) return cmd_graph7(0);
    sc->varlist_setting = SYNTAX_ALLOWED;
    // Operated names pass the parse, as for the graph, so that the plot
    // refuses them with its own message.
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    // Byable: under by the plot is printed once per group.
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    return gr7_textplot(tok, sc);
}
