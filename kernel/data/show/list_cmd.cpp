// list and flist: option resolution, column widths, the constant block,
// summaries and the table form. The display form is in list_display.cpp.
#include "kernel/data/show/list_cmd.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/show/str_display.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/compile/expr_names.h"
#include "kernel/data/store/strval.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Output styles for interp.output_level. In the table, cell values go out as results, frames and
// row labels as text, and messages as errors.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// These accessors take a 1-based variable number and index fixed-size slots, so variable 1 sits at
// offset 0. None of them checks v; a 0 would read before the array.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
const char *var_format(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
const char *var_label_name(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }
storage_type var_type(int v) { return dsa_sys.mirror.typ[v - 1]; }
bool var_is_string(int v) { return !storage_type_is_numeric(var_type(v)); }

// Leaves the output level at error. The level in force before the command comes back only when
// list() ends with rc 0.
int error_text(const std::string &s)
{
    interp.output_level = LEVEL_ERROR;
    return disp_text(s.c_str());
}

// Tests for a "%-" prefix, the left-justify mark of a display format. A format without it puts its
// column flush right, strings included, unless the column was cut.
bool format_left(int v)
{
    const char *f = var_format(v);
    return f[0] == '%' && f[1] == '-';
}

// Width of a display format, 9 when it does not parse.
int format_width(const char *f)
{
    // A nonzero result from fmt_parse means the format was rejected, and sp.width is then not
    // used.
    fmt_spec sp{};
    if (fmt_parse(f, 0, &sp)) return 9;
    return sp.width;
}

// Counts display columns, not bytes. Widths in this code are in columns, so text containing
// multibyte characters must be measured here rather than with size().
int64_t text_width(const std::string &s)
{
    return ustr_display_width(s.data(), static_cast<int64_t>(s.size()), 0);
}

// Text of at most w display columns: cut to w - 2 columns and ".." when wider.
std::string fit_columns(const std::string &s, int64_t w)
{
    // With w = 8, a ten-column "Washington" keeps 6 columns and becomes "Washin..". Text of
    // exactly w columns is returned whole.
    if (text_width(s) <= w) return s;
    int64_t keep = w - 2;
    if (keep < 0) keep = 0;
    int64_t bytes = ustr_bytes_for_columns(s.data(), static_cast<int64_t>(s.size()), keep, 0);
    return s.substr(0, static_cast<size_t>(bytes)) + "..";
}

// Pads with blanks to w display columns on the side opposite the alignment. It never shortens, so
// callers cut with fit_columns first where the text may be too wide.
std::string align(const std::string &s, int64_t w, bool left)
{
    int64_t pad = w - text_width(s);
    if (pad <= 0) return s;
    return left ? s + std::string(static_cast<size_t>(pad), ' ') : std::string(static_cast<size_t>(pad), ' ') + s;
}

// The untrimmed text of a value as the column shows it.
std::string raw_cell(const list_job &job, int col, int64_t obs)
{
    const list_columns &c = *job.cols;
    const int v = c.var[col];
    const storage_type t = var_type(v);
    if (storage_type_is_numeric(t)) {
        const double x = expr_cell_number(v, obs);
        // With nodotz the missing value of code 26 is shown as an empty cell. Other missing values
        // still go through the format.
        if (!job.opt.dotz && x == missing_double(26)) return std::string();
        char buf[DISPLAY_BUFFER_SIZE];
        // c.labels[col] is null when labels are off, when the variable is a string, or when no
        // label name is attached.
        dfmt_value_labeled_to(buf, var_format(v), x, c.labels[col]);
        return buf;
    }
    if (t == ST_STRL) {
        int rc = 0;
        // Only the column width plus 4 is asked for, which avoids pulling a very long strL whole.
        // The extra columns let fit_columns still see that the text is too wide and add "..".
        strval sv = dsa_get_str_for_columns(v, static_cast<uint64_t>(obs), c.width[col] + 4, &rc);
        strval shown = nullptr;
        std::string out;
        // The text is copied into a std::string before both handles are released. If the fit
        // fails, the cell stays empty.
        if (!strval_fit_width(&shown, sv, c.width[col] + 4, 0)) out = strval_data(shown);
        strval_free(-1, shown);
        strval_free(-1, sv);
        return out;
    }
    std::vector<char> buf(ST_STR_MAX + 8);
    dsa_get_str(dsa_sys.cur, v, static_cast<uint64_t>(obs), buf.data());
    return buf.data();
}


// Equal values of variable v in observations a and b: strings as text,
// numbers as values, missing values by their codes.
bool values_equal(int v, int64_t a, int64_t b)
{
    // Strings compare by length first and then byte for byte, so embedded zero bytes count and no
    // collation or trimming is applied.
    if (var_is_string(v)) {
        int rc = 0;
        strval x = dsa_get_str_tmp(-1, v, static_cast<uint64_t>(a), &rc);
        strval y = dsa_get_str_tmp(-1, v, static_cast<uint64_t>(b), &rc);
        const int64_t nx = strval_length(x), ny = strval_length(y);
        const bool eq = nx == ny && std::memcmp(strval_data(x), strval_data(y), static_cast<size_t>(nx)) == 0;
        strval_free(-1, x);
        strval_free(-1, y);
        return eq;
    }
    const double x = expr_cell_number(v, a), y = expr_cell_number(v, b);
    // A missing value equals another one when the bits match or when both carry the same missing
    // code. A missing value against a number gives false, because neither test can hold.
    if (double_is_missing(x) || double_is_missing(y))
        return std::memcmp(&x, &y, sizeof x) == 0 || (double_is_missing(x) && double_is_missing(y) &&
                                                      double_missing_code(x) == double_missing_code(y));
    return x == y;
}

// The per-command area keeper: at most three work areas.
int areas_used = 0;

}  // namespace

// Fills an area with n zeros and counts it against the limit of three. The counter rises only
// after the allocation succeeded, so a failed one does not use up a place. It is never lowered
// here; list() sets it to zero before and after each run.
int list_area_alloc(std::vector<int32_t> *area, size_t n)
{
    if (areas_used >= 3) {
        error_text("(too few areas)\n");
        return 9710;
    }
    try {
        area->assign(n, 0);
    } catch (...) {
        return 9710;
    }
    ++areas_used;
    return 0;
}

// The single exit for the text of the table form. With kmcl set, directives such as {hline 10} are
// interpreted; cell contents are sent with it off, so braces in the data print as they are.
int list_put(const std::string &text, int level, bool kmcl)
{
    interp.output_level = static_cast<uint8_t>(level);
    return kmcl ? disp_kmcl(text.c_str()) : disp_text(text.c_str());
}

// True as soon as one of the n variables differs between the two observations. list_table uses it
// for sepby(), comparing each row with the one listed before it.
bool list_values_differ(const int32_t *vars, int n, int64_t a, int64_t b)
{
    for (int i = 0; i < n; ++i)
        if (!values_equal(vars[i], a, b)) return true;
    return false;
}

// Compares each row with the first one, which is enough because equality with rows[0] makes all of
// them equal. No rows or a single row counts as constant.
bool list_is_constant(int v, const std::vector<int64_t> &rows)
{
    for (size_t i = 1; i < rows.size(); ++i)
        if (!values_equal(v, rows[0], rows[i])) return false;
    return true;
}

// Used for constant(varlist), where a varying variable is an error with code 459. The plain
// constant option calls list_is_constant instead and leaves such a variable in the table.
int list_check_constant(int v, const std::vector<int64_t> &rows)
{
    if (list_is_constant(v, rows)) return 0;
    error_text(std::string(var_name(v)) + " not constant\n");
    return 459;
}

// Prints exactly rowlabel_width columns in each case, blanks when there is nothing to show, since
// the bar that follows must line up with the rules.
void list_row_label(const list_job &job, int kind, int64_t obs)
{
    const list_columns &c = *job.cols;
    const int L = c.rowlabel_width;
    std::string s;
    if (kind == LIST_ROW_OBS) {
        if (c.show_obs && obs > 0) {
            // Without absolute, numbering restarts in each by group: with group_first 41,
            // observation 43 is shown as 3. The number takes L - 1 columns and the period the
            // last, so L = 4 gives "  3.".
            const int64_t n = job.opt.absolute ? obs : obs - job.group_first + 1;
            char buf[40];
            int_text_rjust(buf, L - 1, n);
            s = std::string(buf) + ".";
        } else {
            s.assign(static_cast<size_t>(L), ' ');
        }
    } else if (c.labvar_col < 0 && !c.constant_block) {
        // Indexed by the row kind. The words appear here only when no labvar column carries them;
        // list_summary_text prints them in that column instead.
        static const char *const names[] = {"", "Mean", "Sum", "N"};
        s = align(names[kind], L, false);
    } else {
        s.assign(static_cast<size_t>(L), ' ');
    }
    list_put(s, LEVEL_TEXT, false);
}

// Takes the raw text, trims it, cuts it to the column width and pads it back to that width. A
// column marked as cut is set flush left whatever its format says, so shortened texts start at the
// same place.
std::string list_cell_text(const list_job &job, int col, int64_t obs)
{
    const list_columns &c = *job.cols;
    const int w = c.width[col];
    std::string s = fit_columns(text_trim(raw_cell(job, col, obs)), w);
    return align(s, w, c.cut[col] || format_left(c.var[col]));
}

// Returns text for one cell of a Mean, Sum or N row, padded to the column width. Columns without
// the matching bit give blanks, which trim to width 0 when list_column_widths measures them.
// text_style tells the caller that the cell holds a row name and not a value.
std::string list_summary_text(const list_job &job, int col, int kind, bool *text_style)
{
    const list_columns &c = *job.cols;
    const int w = c.width[col];
    *text_style = false;
    if (col == c.labvar_col) {
        static const char *const names[] = {"", "Mean", "Sum", "N"};
        *text_style = true;
        return align(names[kind], w, false);
    }
    // Maps a row kind to its option bit, so kind is the index and entry 0, the observation row,
    // has no bit.
    static const uint8_t bit[] = {0, LIST_SUM_MEAN, LIST_SUM_SUM, LIST_SUM_N};
    if (!(c.sum_bits[col] & bit[kind]) || !job.sums) return std::string(static_cast<size_t>(w), ' ');
    const list_sum &sm = (*job.sums)[static_cast<size_t>(col)];
    std::string t;
    if (kind == LIST_ROW_N) {
        // The count has its own format because the variable's format, for example a date, need not
        // suit a count.
        t = dfmt_number("%20.0gc", static_cast<double>(sm.count), 0);
    } else {
        // The mean is computed here from the stored sum and count. With no nonmissing values the
        // count is 0, so the mean shows as missing while the sum shows as 0.
        double x = kind == LIST_ROW_SUM ? sm.sum : (sm.count ? sm.sum / static_cast<double>(sm.count)
                                                             : missing_double(0));
        t = dfmt_number(var_format(c.var[col]), x, 0);
    }
    t = fit_columns(text_trim(t), w);
    return align(t, w, c.cut[col] || format_left(c.var[col]));
}

// Header text of column col for the given label line, before alignment.
static std::string header_text(const list_job &job, int col, int line, int width)
{
    // The width passed in may still be provisional: list_column_widths calls this with the data
    // width to find out how far the header must widen the column.
    const list_columns &c = *job.cols;
    const int v = c.var[col];
    const int nh = c.header_lines;
    const auto &lines = c.header[static_cast<size_t>(col)];
    // Labels are bottom-aligned: line k of a label with fewer lines is empty.
    const int first = nh - static_cast<int>(lines.size());
    if (line < first) return std::string();
    const std::string &label = lines[static_cast<size_t>(line - first)];
    // subvarname replaces the name by the variable's "varname" characteristic, if it has one.
    // Factor-variable and time-series columns keep their stripe labels, as they stand on
    // temporaries.
    if (job.opt.subvarname && !(col < static_cast<int>(c.fv_col.size()) && c.fv_col[static_cast<size_t>(col)])) {
        int len = 0;
        const char *t = char_get(var_name(v), "varname", &len);
        if (t && len > 0) {
            std::string s(t, static_cast<size_t>(len));
            int64_t b = ustr_bytes_for_columns(s.data(), static_cast<int64_t>(s.size()),
                                               std::max(job.opt.abbrev, width), 0);
            return s.substr(0, static_cast<size_t>(b));
        }
    }
    // The limit is the larger of the abbreviation length and the column width. With abbrev 8, a
    // three-column variable may still show eight columns of its name, while a 12-column one may
    // show twelve.
    return name_abbrev_display(label.c_str(), std::max(job.opt.abbrev, width));
}

// Aligned by the same rule as the data cells, so a name stands over its values: flush left for cut
// or "%-" columns, otherwise flush right.
std::string list_header_cell(const list_job &job, int col, int line)
{
    const list_columns &c = *job.cols;
    const int w = c.width[col];
    std::string s = header_text(job, col, line, w);
    return align(s, w, c.cut[col] || format_left(c.var[col]));
}

namespace {

// ---- option resolution ------------------------------------------------------------

// The plain and varlist forms of one summary option: marks columns.
int summary_option(parse_ctx *pc, syntax_ctx *ctx, const char *name, int min, uint8_t bit,
                   const std::vector<int32_t> &listed, std::vector<uint8_t> *bits, uint8_t *given)
{
    // The varlist form is tried first and the bare switch only when no variables were given.
    // p->listed must already be complete, because bits is parallel to it and names are matched by
    // variable number.
    std::vector<int32_t> named;
    if (opt_varlist_arg(pc, ctx, name, min, &named, 0) > 0) {
        *given = 1;
        for (int32_t v : named) {
            // Stops at the first match, so a variable that is listed twice gets the mark on its
            // first column only.
            size_t k = 0;
            while (k < listed.size() && listed[k] != v) ++k;
            if (k == listed.size()) {
                error_text(std::string(name) + "() variable " + var_name(v) + " not in varlist\n");
                return 111;
            }
            // A string variable named outright is an error, whereas the bare option below silently
            // passes over string columns.
            if (var_is_string(v)) {
                error_text(std::string("may not specify ") + name + "() for string variable " + var_name(v) + "\n");
                return 109;
            }
            (*bits)[k] |= bit;
        }
        return 0;
    }
    if (opt_switch(pc, ctx, name, min, 0) == 1) {
        *given = 1;
        for (size_t k = 0; k < listed.size(); ++k)
            if (!var_is_string(listed[k])) (*bits)[k] |= bit;
    }
    return 0;
}

// Tells an omitted numeric option from a typed one. Zero or a negative number must remain
// distinguishable, since the range checks below have to accept or reject them.
constexpr int UNSET = INT_MIN;

// What parsing hands to list_run. bits[k] belongs to listed[k], and opt.labvar_col is at first an
// index into listed; list_run later converts it to an index into the table's columns.
struct parsed {
    list_options opt;
    std::vector<int32_t> listed;
    std::vector<uint8_t> bits;
    std::vector<int32_t> constant_named;
    bool constant_all = false;
    bool fvall = false;
    // Columns of factor-variable and time-series elements: temporaries
    // holding their values, with the header lines of their labels.
    std::unordered_map<int32_t, std::vector<std::string>> labels;
    // Temporaries made by list_fv_columns. The plain constant option keeps these columns in the
    // table even if they do not vary.
    std::unordered_set<int32_t> virtual_vars;
};

// Works in three stages: claim each option, report what is left over, then check ranges and fill
// in defaults. The order decides which error is shown, so an unknown option is reported before a
// number out of range. fvall is claimed earlier, in list_run.
int list_parse_options(parse_ctx *pc, syntax_ctx *ctx, bool is_flist, parsed *p)
{
    list_options &o = p->opt;
    // Both switches have three states: 1 given, 0 given in the "no" form, -1 omitted. The rules
    // below need to tell the last two apart.
    const int fast = opt_switch(pc, ctx, "fast", 1, -1);
    const int compress = opt_switch(pc, ctx, "compress", 1, -1);
    if (fast == 1 && compress != -1) {
        error_text("may not combine -fast- and -compress- options\n");
        return 198;
    }
    // flist is fast unless fast or compress was given in some form. So flist with nofast measures
    // its columns like list, while flist with nocompress reads the formats but does not count as
    // fast here.
    const bool is_fast = fast == 1 || (fast == -1 && is_flist && compress == -1);
    // fast is -1 at this point if it is not 0, as a typed fast with compress has already failed.
    // flist therefore accepts compress only together with nofast.
    if (is_flist && compress == 1 && fast != 0) {
        error_text("may not combine -fast- and -compress- options\n");
        return 198;
    }
    int abbrev_default = 8;
    if (is_fast) {
        o.compress = 0;
    } else if (compress == -1) {
        o.compress = 1;
    } else if (compress == 1) {
        o.compress = 1;
        // A typed compress also lets names shrink: with abbrev 1 the data width alone sets the
        // name limit, where the default keeps at least 8 columns.
        abbrev_default = 1;
    } else {
        o.compress = 0;
    }

    o.label = static_cast<uint8_t>(opt_switch(pc, ctx, "label", 1, 1));
    o.obs = static_cast<uint8_t>(opt_switch(pc, ctx, "obs", 1, 1));
    o.dotz = static_cast<uint8_t>(opt_switch(pc, ctx, "dotz", 4, 1));
    o.divider = static_cast<uint8_t>(opt_switch(pc, ctx, "divider", 3, 0));
    o.clean = static_cast<uint8_t>(opt_switch(pc, ctx, "clean", 5, 0));
    o.subvarname = static_cast<uint8_t>(opt_switch(pc, ctx, "subvarname", 6, 0));
    o.absolute = static_cast<uint8_t>(opt_switch(pc, ctx, "absolute", 3, 0));
    o.debug = static_cast<uint8_t>(opt_switch(pc, ctx, "debug", 5, 0));
    const int trim_on = opt_switch(pc, ctx, "trim", 2, 1);
    o.alloc2 = opt_int_arg(pc, ctx, "alloc2", 6, 0);
    o.textheader = static_cast<uint8_t>(opt_switch(pc, ctx, "textheader", 5, 0));

    // header is looked up twice, first as header(#) and then as a plain switch. The number wins; a
    // plain header sets the interval to -1, which list_table takes as no repetition.
    const int header_n = opt_int_arg(pc, ctx, "header", 1, UNSET);
    const int header_sw = opt_switch(pc, ctx, "header", 1, -1);
    if (header_n != UNSET) {
        o.header_interval = header_n;
        o.header = 1;
    } else if (header_sw != -1) {
        o.header_interval = -1;
        o.header = static_cast<uint8_t>(header_sw);
    }

    const int display = opt_switch(pc, ctx, "display", 1, -1);
    const int table = opt_switch(pc, ctx, "table", 1, -1);
    if (o.clean && display != -1) {
        error_text("may not specify both -clean- and -display- options\n");
        return 198;
    }
    if (!o.clean) {
        if (display != -1 && table != -1) {
            error_text("may not specify both -table- and -display- options\n");
            return 198;
        }
        // Each switch and its "no" form choose opposite layouts: nodisplay means the table and
        // notable means the display form. If neither was given, layout keeps its initial value,
        // and choose_table decides by width for anything but 0 and 1.
        if (display != -1) o.layout = display == 1 ? 1 : 0;
        else if (table != -1) o.layout = table == 1 ? 0 : 1;
    }

    const int sep = opt_int_arg(pc, ctx, "separator", 3, UNSET);
    std::vector<int32_t> sepby;
    const int nsepby = opt_varlist_arg(pc, ctx, "sepby", 5, &sepby, 0);
    if (nsepby > 0 && sep != UNSET) {
        error_text("options sep() and sepby() may not be combined\n");
        return 198;
    }
    // More than ten variables are refused before the loop copies them into the option block's
    // fixed sepby list.
    if (nsepby > 10) return err_report(103);
    o.sepby_count = nsepby;
    for (int i = 0; i < nsepby; ++i) o.sepby[i] = sepby[static_cast<size_t>(i)];
    const int string_n = opt_int_arg(pc, ctx, "string", 3, UNSET);
    const int ls = opt_int_arg(pc, ctx, "linesize", 4, UNSET);
    const int ab = opt_int_arg(pc, ctx, "abbreviate", 2, UNSET);
    // doublespace is looked up only under versions before 8.0. Later versions do not claim it, so
    // it ends up among the leftover options.
    const int dbl = interp.version < 800 ? opt_switch(pc, ctx, "doublespace", 2, 0) : 0;

    p->bits.assign(p->listed.size(), 0);
    if (int rc = summary_option(pc, ctx, "sum", 3, LIST_SUM_SUM, p->listed, &p->bits, &o.sum)) return rc;
    if (int rc = summary_option(pc, ctx, "mean", 4, LIST_SUM_MEAN, p->listed, &p->bits, &o.mean)) return rc;
    if (int rc = summary_option(pc, ctx, "N", 1, LIST_SUM_N, p->listed, &p->bits, &o.count)) return rc;
    o.any_summary = o.sum || o.mean || o.count;
    std::vector<int32_t> labvar;
    const int nlabvar = opt_varlist_arg(pc, ctx, "labvar", 4, &labvar, 0);

    // The bare switch is consulted only when no variables were named, so constant_all and a filled
    // constant_named exclude each other.
    if (opt_varlist_arg(pc, ctx, "constant", 3, &p->constant_named, 0) == 0)
        p->constant_all = opt_switch(pc, ctx, "constant", 3, 0) == 1;
    // Must follow the last option lookup, since anything not yet claimed at this point is reported
    // as an error.
    if (int rc = opt_report_leftover(pc, ctx)) return rc;

    // ranges
    if (ab != UNSET) {
        if (int rc = int_range_check("abbreviate()", ab, 1, 129)) return rc;
        o.abbrev = ab;
    } else {
        o.abbrev = abbrev_default;
    }
    o.linesize = interp.linesize > 255 ? 255 : interp.linesize;
    if (ls != UNSET) {
        if (int rc = int_range_check("linesize()", ls, 30, 255)) return rc;
        o.linesize = ls;
    }
    if (sep != UNSET) {
        if (int rc = int_range_check("separator()", sep, 0, 100000)) return rc;
        o.separator = sep;
    } else {
        o.separator = dbl == 1 ? 1 : 5;
    }
    if (string_n != UNSET) {
        if (int rc = int_range_check("string()", string_n, 1, 100000)) return rc;
        // Two columns are added for the "..": string(10) gives a limit of 12, and fit_columns then
        // shows 10 columns of text plus the dots. From 2043 on the value is 0, which means no
        // limit from this option.
        o.string_width = string_n >= 2043 ? 0 : string_n + 2;
    }
    if (header_n != UNSET)
        if (int rc = int_range_check("header()", header_n, 0, 100000)) return rc;
    // notrim turns on the clean layout, so the block below must come after this line. It also
    // overrides any separator and layout chosen above.
    if (trim_on == 0) o.clean = 1;
    if (o.clean) {
        o.divider = 0;
        o.separator = 0;
        o.layout = 0;
    }

    // labvar() matters only with a summary row; without one it is accepted and has no effect. Only
    // its first variable is used, and it must be among the listed ones.
    if (o.any_summary && nlabvar > 0) {
        size_t k = 0;
        while (k < p->listed.size() && p->listed[k] != labvar[0]) ++k;
        if (k == p->listed.size()) {
            error_text("labvar() not found in varlist\n");
            return 111;
        }
        o.labvar_col = static_cast<int32_t>(k);
    }
    return 0;
}

// ---- widths -----------------------------------------------------------------------

// Widest trimmed cell text of column col over the rows (display columns).
int data_width(const list_job &job, int col, const std::vector<int64_t> &rows)
{
    int64_t w = 1;
    for (int64_t r : rows) {
        if (interp.break_flag) break;
        w = std::max(w, text_width(text_trim(raw_cell(job, col, r))));
    }
    return static_cast<int>(std::min<int64_t>(w, 2045));
}

// Settles the width of each column in order: the format's width, then with compress the widest
// text found, then the string limit, and last the header. job.cols need not be set, as a copy of
// the job pointing at c is used for measuring. Header labels must already be filled in.
void list_column_widths(list_job &job, list_columns &c, const std::vector<int64_t> &rows)
{
    const list_options &o = job.opt;
    const size_t n = c.var.size();
    c.width.assign(n, 0);
    c.cut.assign(n, 0);
    c.labels.assign(n, nullptr);
    // The constant block has no summary rows, so it reserves no room for their names and has no
    // labvar column.
    const bool summaries_here = o.any_summary && !c.constant_block;
    c.rowlabel_width = (c.show_obs || (summaries_here && o.labvar_col < 0)) ? o.rowlabel_width : 1;
    c.labvar_col = c.constant_block ? -1 : o.labvar_col;

    int64_t strlimit = o.string_width;
    if (!o.clean) {
        // The widest string that still fits alone on a line. With linesize 80 and row labels of 4
        // this is 71, and 4 + 2 + 71 + 3 is 80, the sum choose_table makes. The clean layout skips
        // this limit.
        int64_t sl = std::max<int64_t>(3, o.linesize - c.rowlabel_width - 5);
        if (sl < 2047 && (strlimit == 0 || sl < strlimit)) strlimit = sl;
    }
    // Labels are resolved before any measuring, because data_width formats cells through c.labels
    // and must see the labelled text.
    for (size_t i = 0; i < n; ++i) {
        const int v = c.var[i];
        if (o.label && !var_is_string(v) && var_label_name(v)[0]) c.labels[i] = vlab_find(var_label_name(v));
    }
    list_job tmp = job;
    tmp.cols = &c;
    for (size_t i = 0; i < n; ++i) {
        const int v = c.var[i];
        int w = format_width(var_format(v));
        // "Mean" needs four columns, and the labvar column has to hold it even if its own values
        // are narrower.
        if (static_cast<int>(i) == c.labvar_col && w < 4) w = 4;
        if (var_is_string(v) && strlimit > 0 && w > strlimit) {
            w = static_cast<int>(strlimit);
            c.cut[i] = 1;
        }
        c.width[i] = w;
        if (o.compress) {
            // Room enough for the widest text before it is measured.
            c.width[i] = 2045;
            int dw = data_width(tmp, static_cast<int>(i), rows);
            if (summaries_here && job.sums) {
                bool ts = false;
                for (int k = LIST_ROW_MEAN; k <= LIST_ROW_N; ++k)
                    dw = std::max<int>(dw, static_cast<int>(text_width(text_trim(list_summary_text(tmp, static_cast<int>(i), k, &ts)))));
            }
            if (static_cast<int>(i) == c.labvar_col) dw = std::max(dw, 4);
            w = std::max(dw, 1);
            // Drops the mark set from the format's width: a %20s column whose longest text has 6
            // columns is not cut after all. The mark returns below if the measured width exceeds
            // the limit, for labelled numbers as well as strings.
            c.cut[i] = 0;
            if ((var_is_string(v) || c.labels[i]) && strlimit > 0 && w > strlimit) {
                w = static_cast<int>(strlimit);
                c.cut[i] = 1;
            }
            c.width[i] = w;
        }
    }
    // Header lines widen their columns.
    for (size_t i = 0; i < n; ++i) {
        int hw = 1;
        for (int line = 0; line < c.header_lines; ++line)
            hw = std::max<int>(hw, static_cast<int>(text_width(header_text(tmp, static_cast<int>(i), line, c.width[i]))));
        c.width[i] = std::max(std::max(c.width[i], hw), 1);
    }
}

// Header labels: one line per plain variable, its name.
// Header labels: one line per plain variable, its name; the lines of its
// stripe label for a factor-variable or time-series element.
void list_header_labels(list_columns &c, const parsed &p)
{
    c.header.assign(c.var.size(), {});
    c.fv_col.assign(c.var.size(), 0);
    c.header_lines = 1;
    for (size_t i = 0; i < c.var.size(); ++i) {
        const auto at = p.labels.find(c.var[i]);
        if (at == p.labels.end() || at->second.empty()) {
            c.header[i].push_back(var_name(c.var[i]));
            continue;
        }
        c.header[i] = at->second;
        c.fv_col[i] = 1;
        c.header_lines = std::max<int32_t>(c.header_lines, static_cast<int32_t>(at->second.size()));
    }
}

// The design columns of a varlist with factor-variable or time-series
// elements: each column that is not a plain variable gets a temporary
// holding its values over the command's range (fvall: levels over every
// observation rather than the listed ones), labelled by its stripe text.
int list_fv_columns(syntax_ctx *ctx, parsed *p)
{
    // Fills p->listed in the order of the varlist. A list without operators or factor variables is
    // copied as it is, and nothing is created for it.
    fvlist *fv = ctx->fvlist;
    const bool operators = fv->has_tsop || ctx->tsop_count > 0;
    if (!fvlist_has_fv_features(fv) && !operators) {
        for (int i = 0; i < ctx->var_count; ++i) p->listed.push_back(ctx->varlist[i]);
        return 0;
    }
    // The time-series settings are loaded before levels are found and columns are computed, so an
    // lag or similar operator has them at hand.
    if (operators)
        if (int rc = ts_load_tsset()) return rc;
    if (int rc = syn_fv_levels(ctx, fv, p->fvall ? -1 : 0, 0)) return rc;
    if (int rc = fvlist_finish(fv)) return rc;
    // A base or omitted level is listed with its values.
    fv->ignore_omitted = 1;
    const int n = fv->n_ivars;
    // Clears any stripe left under this name before creating a new one. The small struct below
    // drops it again on each way out of the function, errors included.
    ms_drop("list", 11, 0);
    ms_stripe *ms = ms_create("list", 11, n);
    if (!ms) return err_report(950);
    struct drop_stripe {
        ~drop_stripe() { ms_drop("list", 11, 0); }
    } drop;
    // Code 1, which this code also returns for a break, is passed on; any other failure becomes
    // 950.
    if (int rc = ms_append_fvlist(ms, nullptr, fv, 0, n, 1, 0)) return err_report(rc == 1 ? 1 : 950);
    strpool **pools = ms_element_label_pools(ms, 8, 0, 0, 0);
    if (!pools) return err_report(950);
    int rc = 0;
    for (int j = 0; j < n && rc == 0; ++j) {
        const fv_ivar *col = fv->ivars[j];
        int var = 0;
        const fv_term *t = col->term;
        const auto *s = t && t->kind == FVT_VAR ? static_cast<const fv_svar *>(t->record) : nullptr;
        // A plain variable without an operator is listed directly, with its own name and format.
        // Anything else gets a temporary as its source.
        if (s && !s->has_tsop && !col->omitted && s->var > 0) {
            var = s->var;
        } else {
            if ((rc = fvlist_column_source(ctx, fv, j, &var))) break;
            // The temporary takes over the format of the underlying variable, so that a lagged
            // date, for instance, is still displayed as a date.
            if (s && s->var_base > 0) revar_copy_format(var, s->var_base);
            p->virtual_vars.insert(var);
            std::vector<std::string> lines;
            const strpool *pool = pools[j];
            // Entry 0 is the equation; the label follows it, in one piece
            // when it fits, else as its lines.
            for (int q = 1; pool && q < pool->count; ++q)
                if (pool->items[q] && pool->items[q][0]) lines.emplace_back(pool->items[q]);
            p->labels[var] = lines;
        }
        p->listed.push_back(var);
    }
    // Reached after an error in the loop too, since the loop ends by its condition or by break and
    // not by a return. The stripe itself is dropped only afterwards.
    ms_element_label_pools_free(ms, pools);
    return rc;
}

// ---- the table ----------------------------------------------------------------------

int rule_line(const list_job &job, int kind)  // 0 top, 1 middle, 2 bottom
{
    if (job.opt.clean) return 0;
    const list_columns &c = *job.cols;
    static const char *const left[] = {"{c TLC}", "{c LT}", "{c BLC}"};
    static const char *const right[] = {"{c TRC}", "{c RT}", "{c BRC}"};
    static const char *const joint[] = {"{c TT}", "{c +}", "{c BT}"};
    std::string s(static_cast<size_t>(c.rowlabel_width + 1), ' ');
    s += left[kind];
    for (size_t i = 0; i < c.var.size(); ++i) {
        s += "{hline " + std::to_string(c.width[i] + 2) + "}";
        if (i + 1 < c.var.size()) s += job.opt.divider ? joint[kind] : "{c -}";
        else s += right[kind];
    }
    s += "\n";
    return list_put(s, LEVEL_TEXT, true);
}

// Prints a blank in the clean layout, which keeps the bar's one column so that positions do not
// shift.
int bar(const list_job &job)
{
    return job.opt.clean ? list_put(" ", LEVEL_TEXT, false) : list_put("{c |}", LEVEL_TEXT, true);
}

// Ends cell i. Between columns it takes one place, a bar or a blank; after the last column it
// closes the frame and ends the line.
int between(const list_job &job, size_t i)
{
    const list_columns &c = *job.cols;
    if (i + 1 < c.var.size()) return job.opt.divider ? bar(job) : list_put(" ", LEVEL_TEXT, false);
    bar(job);
    return list_put("\n", LEVEL_TEXT, false);
}

int header_lines(const list_job &job)
{
    const list_columns &c = *job.cols;
    const int level = job.opt.textheader ? LEVEL_TEXT : LEVEL_RESULT;
    for (int line = 0; line < c.header_lines; ++line) {
        list_put(std::string(static_cast<size_t>(c.rowlabel_width), ' '), LEVEL_TEXT, false);
        list_put(" ", LEVEL_TEXT, false);
        bar(job);
        for (size_t i = 0; i < c.var.size(); ++i) {
            const std::string cell = list_header_cell(job, static_cast<int>(i), line);
            const std::string t = text_trim(cell);
            // A label line that ends a prefix ("1b.", "L.") or an
            // interaction part stands one column further right.
            const bool prefix = i < c.fv_col.size() && c.fv_col[i] && !t.empty() && (t.back() == '.' || t.back() == '#');
            // The second leading blank stands in for the trailing one omitted below, so the cell
            // still takes width + 2 places and the bars stay aligned.
            list_put(prefix ? "  " : " ", LEVEL_TEXT, false);
            list_put(cell, level, false);
            if (!prefix) list_put(" ", LEVEL_TEXT, false);
            if (int rc = between(job, i)) return rc;
        }
    }
    return 0;
}

// Starts a table or, with header(#), a new section of it. Without a header only the top rule is
// drawn.
int table_header(const list_job &job)
{
    if (job.opt.header) {
        list_put("\n", LEVEL_TEXT, false);
        rule_line(job, 0);
        if (int rc = header_lines(job)) return rc;
        return rule_line(job, 1);
    }
    return rule_line(job, 0);
}

// Prints a data row or a summary row with the same spacing; only the source of the cell text and
// the style differ. It returns the break flag, so a pending break stops list_table after the
// current row.
int table_row(const list_job &job, int kind, int64_t obs)
{
    const list_columns &c = *job.cols;
    list_row_label(job, kind, obs);
    list_put(" ", LEVEL_TEXT, false);
    bar(job);
    for (size_t i = 0; i < c.var.size(); ++i) {
        list_put(" ", LEVEL_TEXT, false);
        if (kind == LIST_ROW_OBS) {
            list_put(list_cell_text(job, static_cast<int>(i), obs), LEVEL_RESULT, false);
        } else {
            bool ts = false;
            std::string t = list_summary_text(job, static_cast<int>(i), kind, &ts);
            list_put(t, ts ? LEVEL_TEXT : LEVEL_RESULT, false);
        }
        list_put(" ", LEVEL_TEXT, false);
        if (int rc = between(job, i)) return rc;
    }
    return interp.break_flag;
}

int list_table(const list_job &job, const std::vector<int64_t> &rows, int summary_lines)
{
    const list_options &o = job.opt;
    const list_columns &c = *job.cols;
    if (int rc = table_header(job)) return rc;
    int64_t since_header = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // Closes the current section and opens a new one with its own header. Resetting the
        // counter also restarts the separator count: with header(7) and separator(5), a rule comes
        // after row 5, a header after row 7, and the next rule after row 12.
        if (o.header_interval > 0 && since_header == o.header_interval) {
            rule_line(job, 2);
            if (int rc = table_header(job)) return rc;
            since_header = 0;
        }
        if (!c.constant_block) {
            // sepby() takes precedence, and this test must stay first because separator still
            // holds its default of 5 when sepby() is used.
            if (o.sepby_count > 0) {
                if (k > 0 && list_values_differ(o.sepby, o.sepby_count, rows[k - 1], rows[k])) rule_line(job, 1);
            } else if (o.separator > 0 && since_header > 0 && since_header % o.separator == 0) {
                rule_line(job, 1);
            }
        }
        if (int rc = table_row(job, LIST_ROW_OBS, rows[k])) return rc;
        ++since_header;
        // One row stands for all of them, since the variables in this block have the same value in
        // each.
        if (c.constant_block) break;
    }
    // summary_lines combines the bits of all columns, so a row appears if at least one column
    // asked for it. The order is Mean, Sum, N whatever the order of the options.
    if (summary_lines) {
        rule_line(job, 1);
        if (summary_lines & LIST_SUM_MEAN) table_row(job, LIST_ROW_MEAN, 0);
        if (summary_lines & LIST_SUM_SUM) table_row(job, LIST_ROW_SUM, 0);
        if (summary_lines & LIST_SUM_N) table_row(job, LIST_ROW_N, 0);
    }
    rule_line(job, 2);
    return interp.break_flag ? 1 : 0;
}

// A forced layout wins; otherwise the table is used when it fits the line. Widths 8 and 10 with
// row labels of 4 need 4 + 2 + 11 + 13 = 30 columns, each column adding two blanks and a boundary.
// Widths must be final before this is called.
bool choose_table(const list_job &job)
{
    if (job.opt.layout == 0) return true;
    if (job.opt.layout == 1) return false;
    const list_columns &c = *job.cols;
    int64_t need = c.rowlabel_width + 2;
    for (int w : c.width) need += w + 3;
    return need <= job.opt.linesize;
}

int run_listing(const list_job &job, const std::vector<int64_t> &rows, int summary_lines)
{
    if (choose_table(job)) return list_table(job, rows, summary_lines);
    return list_display_form(job, rows, summary_lines);
}

// Number of decimal digits, 1 for anything below 10. list_run adds one for the period after the
// observation number.
int digits(int64_t n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Runs the command from parsing to output: expand the varlist, read the options, collect the rows,
// split constants from table columns, sum, then size and print each block. Later steps use indexes
// and widths set by earlier ones, so the order matters.
int list_run(parse_ctx *pc, syntax_ctx *ctx, bool is_flist)
{
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;   // byable: runs once per group under by
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;

    parsed p;
    // Read ahead of the other options, because the expansion of factor variables just below needs
    // it.
    p.fvall = opt_switch(pc, ctx, "fvall", 5, 0) == 1;
    if (ctx->has_varlist && ctx->fvlist) {
        if (int rc = list_fv_columns(ctx, &p)) return rc;
    } else {
        // Typed or not: without a varlist the parse gives every variable
        // but the hidden estimation-sample variable.
        for (int i = 0; i < ctx->var_count; ++i) p.listed.push_back(ctx->varlist[i]);
    }
    // Comes after the varlist is expanded, since the summary options and labvar() are matched
    // against p.listed.
    if (int rc = list_parse_options(pc, ctx, is_flist, &p)) return rc;
    list_options &o = p.opt;

    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t first = ctx->first, last = std::min<int64_t>(ctx->last, N);
    // Sized by the last observation number, which is enough for both absolute and within-group
    // numbering: 1234 gives 4 digits plus the period, 5 in all.
    o.rowlabel_width = std::max(4, digits(last) + 1);
    if (o.any_summary && o.labvar_col < 0) o.rowlabel_width = std::max(o.rowlabel_width, 5);

    const bool want_constant = p.constant_all || !p.constant_named.empty();
    if ((p.listed.empty() && !want_constant) || N == 0) return 0;

    // The selected observations.
    std::vector<int64_t> rows;
    for (int64_t i = first; i <= last; ++i) {
        if (ctx->has_if) {
            double v = 0;
            if (int rc = expr_eval_obs_rc(ctx, ctx->if_expr, i, &v)) return expr_stop_error(rc);
            // Only a result of 0 excludes the observation, so a missing result selects it.
            if (v == 0) continue;
        }
        rows.push_back(i);
        if ((i & 1023) == 0) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
        }
    }
    // No selected observation is not an error and prints nothing. The code below relies on rows[0]
    // being there.
    if (rows.empty()) return 0;

    list_columns table, constants;
    table.show_obs = o.obs;
    constants.constant_block = 1;
    std::vector<uint8_t> bits;
    // With the bare option, a variable is moved out if it has one value over the rows, except
    // temporaries and the labvar column, which must remain to carry the row names.
    if (p.constant_all) {
        for (size_t k = 0; k < p.listed.size(); ++k) {
            if (!p.virtual_vars.count(p.listed[k]) && list_is_constant(p.listed[k], rows) &&
                static_cast<int>(k) != o.labvar_col) {
                constants.var.push_back(p.listed[k]);
            } else {
                table.var.push_back(p.listed[k]);
                // Bits are copied alongside the variables so that the two lists stay parallel. A
                // variable moved to the constant block loses its summary marks.
                bits.push_back(p.bits[k]);
            }
        }
    } else {
        // All named variables are checked before anything is printed, so a failure leaves no
        // partial listing.
        for (int32_t v : p.constant_named)
            if (int rc = list_check_constant(v, rows)) return rc;
        for (size_t k = 0; k < p.listed.size(); ++k) {
            bool named = false;
            for (int32_t v : p.constant_named) named = named || v == p.listed[k];
            if (named) {
                constants.var.push_back(p.listed[k]);
            } else {
                table.var.push_back(p.listed[k]);
                bits.push_back(p.bits[k]);
            }
        }
    }
    // The labvar column's position after constants moved out.
    if (o.labvar_col >= 0) {
        const int32_t lv = p.listed[static_cast<size_t>(o.labvar_col)];
        o.labvar_col = -1;
        for (size_t k = 0; k < table.var.size(); ++k)
            if (table.var[k] == lv) o.labvar_col = static_cast<int32_t>(k);
    }
    table.sum_bits = bits;
    constants.sum_bits.assign(constants.var.size(), 0);

    list_job job;
    // The options are copied here, so changes to o, such as the labvar position above, must be
    // made before this line.
    job.opt = o;
    job.group_first = interp.obs_base_first;

    // Summaries over the selected observations.
    std::vector<list_sum> sums(table.var.size());
    int summary_lines = 0;
    for (uint8_t b : table.sum_bits) summary_lines |= b;
    if (summary_lines) {
        for (int64_t r : rows) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            for (size_t k = 0; k < table.var.size(); ++k) {
                if (!table.sum_bits[k]) continue;
                const double x = expr_cell_number(table.var[k], r);
                // Missing values sort above all numbers, so this test leaves them out of both the
                // sum and the count.
                if (x < missing_double(0)) {
                    sums[k].sum += x;
                    ++sums[k].count;
                }
            }
        }
    }
    job.sums = &sums;

    if (!constants.var.empty()) {
        list_header_labels(constants, p);
        list_job cj = job;
        // sums is indexed by the table's columns, not by those of the constant block, so summaries
        // have to be off for this job.
        cj.opt.any_summary = 0;
        list_column_widths(cj, constants, rows);
        cj.cols = &constants;
        // The first selected row is enough to show the constant values.
        std::vector<int64_t> one{rows[0]};
        if (int rc = run_listing(cj, one, 0)) return rc;
    }
    // Reached when all listed variables went to the constant block. The count is that of the
    // selected observations, not of the dataset.
    if (table.var.empty()) {
        const int64_t n = static_cast<int64_t>(rows.size());
        std::string s(static_cast<size_t>(o.rowlabel_width + 1), ' ');
        s += "(no variables vary in " + std::to_string(n) + " observation" + (n == 1 ? "" : "s") + ")\n";
        return list_put(s, LEVEL_TEXT, false);
    }
    // Labels first, then widths, and only then the pointer to the finished columns, which the
    // printing code reads.
    list_header_labels(table, p);
    list_column_widths(job, table, rows);
    job.cols = &table;
    return run_listing(job, rows, summary_lines);
}

}  // namespace

// Wraps one run of list or flist on the interpreter's global parser and syntax record. The
// factor-variable slot and the area counter are reset whether or not the run succeeded. The output
// level is restored only on success; after an error it stays as the run left it.
int list(int is_flist)
{
    areas_used = 0;
    const uint8_t saved_level = interp.output_level;
    int rc = list_run(&interp.parse, &syntax_global, is_flist != 0);
    fvlist_reset_slot(&syntax_global, 0);
    areas_used = 0;
    if (rc == 0) interp.output_level = saved_level;
    return rc;
}

int cmd_list(int arg) { return list(arg); }
