// The estimators' header block and coefficient table; see est_table.h.
#include "kernel/estimation/table/est_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/dist_old.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_rowlabel.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

// Prints the estimation header and the coefficient table piece by piece, counting characters by
// hand so that the right header block starts after 50 characters and the table's bar stands in
// column 14. A table is built in order: reset, pending labels, column heads, rows. Between these
// calls est_table carries the newest label and whether a stub line is still open. Rows take their
// numbers from _b and VCE and their labels from the colnames stripe, and neighbouring columns with
// the same name are grouped under one header. Confidence level and factor layout are read from
// global settings, which must be in place before printing.
est_table_state est_table;

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr double MISS = MATH_MISSING;
constexpr int STRIPE_KIND = 49;
const char *const RULE_PLUS = "{hline 13}{c +}{hline 64}\n";

void style(uint8_t level)
{
    // The level is global and stays in force after the call, so raw() prints in whatever style was
    // set last.
    interp.output_level = level;
    disp_set_style();
}

// Text in a style, braces shown as characters.
int text_at(uint8_t level, const std::string &s)
{
    style(level);
    return disp_text(s.c_str());
}

// Raw KMCL in the style in force.
int raw(const char *s) { return disp_text_mode(s, 1); }

std::string num(const char *format, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    return dfmt_number_to(buf, format, x);
}

// A statistic in the header by format: a negative value that the format
// rounds to zero (2(ll - ll0) of a fit that did not move from its start
// values, say) is shown as 0, without a sign that only rounding put there.
std::string stat_num(const char *format, double x)
{
    // For example -0.001 under %10.2f comes out as -0.00, which holds nothing but blanks, signs,
    // zeros and points, so zero is formatted instead.
    std::string t = num(format, x);
    if (x < 0 && t.find_first_not_of(" -0.") == std::string::npos) t = num(format, 0.0);
    return t;
}

// A zero or negative count gives an empty string, so callers can subtract widths without checking
// that the text fitted.
std::string blanks(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

std::string right(const std::string &s, int width) { return blanks(width - static_cast<int>(s.size())) + s; }

std::string abbrev12(const std::string &s) { return s.empty() ? s : std::string(name_abbrev_display(s.c_str(), 12)); }

// Rounded to the nearest integer and clamped to the 32-bit range; a
// missing value gives the largest.
int32_t clamp_df(double x)
{
    // Written as a negated comparison so that a NaN is caught along with the missing values.
    if (!(x < MISS)) return 2147483647;
    const double r = std::floor(x + 0.5);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483647.0) return -2147483647;
    return static_cast<int32_t>(r);
}

bool eret_number(const char *name, double *out)
{
    // On failure the output is left untouched, which is why callers preset it to missing. The
    // value belongs to the latest lookup, so it has to be read before another one is made.
    if (eret_lookup(name) != RESULT_NUMERIC) return false;
    *out = result_found_value();
    return true;
}

bool eret_text(const char *name, std::string *out)
{
    if (eret_lookup(name) != RESULT_STRING) return false;
    char buf[1024] = {};
    result_found_text(buf, sizeof buf);
    *out = buf;
    return true;
}

// Splits "eq.name" at its first period.
void split_label(const char *label, std::string *eq, std::string *name)
{
    // Only the first period splits: "a.b.c" gives equation "a" and name "b.c". Without a period
    // the equation is empty, and a null label makes both empty.
    const char *dot = label ? std::strchr(label, '.') : nullptr;
    if (!dot) {
        eq->clear();
        *name = label ? label : "";
        return;
    }
    eq->assign(label, static_cast<size_t>(dot - label));
    *name = dot + 1;
}

bool fv_layout() { return est.est_fv_stripe_flag != 0; }

}  // namespace

void est_table_reset()
{
    est_table.pending_label = nullptr;
    est_table.stub_open = false;
}

bool est_stripe_fv_layout(const char *depname)
{
    // Factor terms, interactions, operators, omitted columns or a base level each call for the
    // wide layout. Failing those, a period in the dependent variable's name is enough.
    const ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
    if (cn && (cn->nfterms || cn->niterms || cn->nops || cn->nomit)) return true;
    if (cn)
        for (int i = 0; i < cn->nel; ++i)
            if (ms_is_base(cn, i)) return true;
    return depname && std::strchr(depname, '.');
}

// ---- header ------------------------------------------------------------------------------

int est_header_top(const mlk_context *ctx, const char *title)
{
    text_at(LEVEL_TEXT, "\n");
    int count = 0;
    // For these two statuses the title gets a line of its own, and the notice takes its place
    // beside the number of observations.
    if (ctx->status == 3 || ctx->status == 4) {
        if (title && title[0]) text_at(LEVEL_TEXT, title);
        text_at(LEVEL_TEXT, "\n");
        raw("{bf:convergence not achieved}");
        // The visible length of the notice; the bf directive around it takes no room on the line
        // and must not be counted.
        count = 24;
    } else if (title) {
        text_at(LEVEL_TEXT, title);
        count = static_cast<int>(std::strlen(title));
    }
    text_at(LEVEL_TEXT, blanks(50 - count) + "Number of obs   = ");
    char digits[32];
    std::snprintf(digits, sizeof digits, "%10lld", static_cast<long long>(ctx->N));
    text_at(LEVEL_RESULT, digits);
    return text_at(LEVEL_TEXT, "\n");
}

int est_header_tol(double value)
{
    const std::string v = text_trim(num("%9.0g", value));
    text_at(LEVEL_TEXT, " " + v + ")");
    // Returns the characters printed, the leading blank and closing parenthesis included, so that
    // the caller can pad to column 50.
    return static_cast<int>(v.size()) + 2;
}

int est_header_crit(const char *label, double value)
{
    std::string l = label ? label : "";
    if (!l.empty() && l[0] >= 'a' && l[0] <= 'z') l[0] = static_cast<char>(l[0] - 'a' + 'A');
    text_at(LEVEL_TEXT, l + " = ");
    const std::string v = num("%10.0g", value);
    text_at(LEVEL_RESULT, v);
    // The width returned covers label, " = " and number: a 14-letter label with a 10-character
    // number gives 27, leaving 23 blanks before the right block.
    return static_cast<int>(l.size() + 3 + v.size());
}

int est_header_stats(const mlk_context *ctx)
{
    double chi2 = MISS;
    if (!eret_number("chi2", &chi2) || !(chi2 < MISS))
        if (!eret_number("F", &chi2)) chi2 = MISS;
    double dfm = MISS;
    eret_number("df_m", &dfm);
    const int32_t df = clamp_df(dfm);
    double r2p = MISS;
    const bool has_r2p = eret_number("r2_p", &r2p);
    std::string prefix;
    eret_text("chi2type", &prefix);
    if (prefix.size() > 4) prefix.resize(4);
    // The label becomes a help link only when a Wald statistic is missing.
    const bool link = prefix == "Wald" && !(chi2 < MISS);

    // The left block.
    int used = 0;
    if (ctx->status == 1 && ctx->tolerance_set) {
        text_at(LEVEL_TEXT, "(coefficient tolerance");
        // 22 is the length of the text just printed; the 25 and 37 further down are counted the
        // same way and must change with their texts.
        used = 22 + est_header_tol(ctx->tolerance);
    } else if (ctx->status == 2 && ctx->ltolerance_set) {
        text_at(LEVEL_TEXT, "(log-likelihood tolerance");
        used = 25 + est_header_tol(ctx->ltolerance);
    } else if (ctx->status == 3) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(stopped after %d iterations)", ctx->iterations);
        text_at(LEVEL_TEXT, buf);
        used = static_cast<int>(std::strlen(buf));
    } else if (ctx->status == 4) {
        text_at(LEVEL_TEXT, "(estimated coefficients questionable)");
        used = 37;
    }
    text_at(LEVEL_TEXT, blanks(50 - used));

    // The right block.
    char dftext[16];
    std::snprintf(dftext, sizeof dftext, "%d", df);
    style(LEVEL_TEXT);
    // The link directive is opened here and closed after the degrees of freedom, so everything
    // between has to go out through raw() for the pieces to form one directive.
    if (link) raw("{help j_robustsingular:");
    if (!prefix.empty()) raw((prefix + " ").c_str());
    raw("chi2(");
    if (link) {
        raw(dftext);
        raw(")}");
    } else {
        text_at(LEVEL_RESULT, dftext);
        text_at(LEVEL_TEXT, ")");
    }
    // The 6 stands for "chi2(" and ")". "Wald chi2(3)" makes 6 + 1 + 5 = 12, so 4 blanks follow
    // and the equals sign lines up with the one after "Number of obs".
    int width = 6 + static_cast<int>(std::strlen(dftext));
    if (!prefix.empty()) width += static_cast<int>(prefix.size()) + 1;
    text_at(LEVEL_TEXT, blanks(16 - width) + "= ");
    text_at(LEVEL_RESULT, stat_num(std::fabs(chi2) > 10000000 && chi2 < MISS ? "%10.0e" : "%10.2f", chi2));
    text_at(LEVEL_TEXT, "\n");

    // The criterion shares this line only when there is no pseudo R2; otherwise it moves down to
    // stand beside that statistic.
    used = has_r2p ? 0 : est_header_crit(ctx->crittype, ctx->ll);
    text_at(LEVEL_TEXT, blanks(50 - used) + "Prob > chi2     = ");
    text_at(LEVEL_RESULT, num("%10.4f", bif_chi2tail(chi2, df)));
    text_at(LEVEL_TEXT, "\n");
    if (has_r2p) {
        used = est_header_crit(ctx->crittype, ctx->ll);
        text_at(LEVEL_TEXT, blanks(50 - used) + "Pseudo R2       = ");
        text_at(LEVEL_RESULT, stat_num(std::fabs(r2p) > 1000 && r2p < MISS ? "%10.0e" : "%10.4f", r2p));
        text_at(LEVEL_TEXT, "\n");
    }
    return text_at(LEVEL_TEXT, "\n");
}

int est_display_top(const mlk_context *ctx, const char *title)
{
    est_header_top(ctx, title);
    est_header_stats(ctx);
    if (interp.break_flag) return interp.break_flag;
    vce_note_print();
    // Clears the label and open-stub state of an earlier table before the caller hands in its
    // first label.
    est_table_reset();
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c TT}{hline 64}\n");
    return 0;
}

// ---- headings ----------------------------------------------------------------------------

int32_t est_df_from_eret()
{
    double v = MISS;
    // Absent or missing df_r gives -1, which the heading and the rows take as the sign to use the
    // normal distribution instead of t.
    if (!eret_number("df_r", &v) || !(v < MISS)) return -1;
    return clamp_df(v);
}

int est_table_stub(const char *name, const char *eq, bool no_bar)
{
    // A finished stub fills 14 columns: 12 for the name, a blank, and the bar or a blank in its
    // place. The line is left open for the caller to continue.
    const std::string nm = abbrev12(name ? name : "");
    style(LEVEL_TEXT);
    if (!fv_layout()) {
        text_at(LEVEL_TEXT, right(nm, 12) + " ");
        return no_bar ? text_at(LEVEL_TEXT, " ") : raw("{c |}");
    }
    if (eq && eq[0]) {
        std::string e = eq;
        // "eq1" and "mpg" need 7 characters and go out as "eq1.mpg" on one line. A pair longer
        // than 12 puts the equation above the name.
        if (e.size() + 1 + nm.size() <= 12) {
            text_at(LEVEL_TEXT, right(e + "." + nm, 12));
            return no_bar ? text_at(LEVEL_TEXT, "  ") : (text_at(LEVEL_TEXT, " "), raw("{c |}"));
        }
        // The equation on lines of its own, 12 characters a piece.
        while (e.size() > 12) {
            text_at(LEVEL_TEXT, e.substr(0, 12) + " ");
            if (no_bar) text_at(LEVEL_TEXT, " ");
            else raw("{c |}");
            text_at(LEVEL_TEXT, "\n");
            e = e.substr(12);
        }
        // A last piece of exactly 12 characters has no room left for the period and goes without
        // it.
        if (e.size() + 1 <= 12) e += ".";
        text_at(LEVEL_TEXT, e);
        if (!no_bar) {
            text_at(LEVEL_TEXT, blanks(13 - static_cast<int>(e.size())));
            raw("{c |}");
        }
        text_at(LEVEL_TEXT, "\n");
        text_at(LEVEL_TEXT, right(nm, 12) + " ");
        return no_bar ? text_at(LEVEL_TEXT, " ") : raw("{c |}");
    }
    text_at(LEVEL_TEXT, right(nm, 12));
    return no_bar ? text_at(LEVEL_TEXT, "  ") : (text_at(LEVEL_TEXT, " "), raw("{c |}"));
}

int est_table_pending_label(const char *label)
{
    // Labels run one call behind: a new label pushes the previous one out as a stub, and the
    // newest waits for the column heads. With labels A and B, A is printed when B arrives and B
    // ends up on the "Coef." line.
    if (est_table.pending_label) {
        if (est_table.stub_open) text_at(LEVEL_TEXT, "\n");
        std::string eq, name;
        split_label(est_table.pending_label, &eq, &name);
        est_table_stub(name.c_str(), eq.empty() ? nullptr : eq.c_str(), false);
        est_table.stub_open = true;
    }
    // Only the pointer is kept, so the text must stay alive until the column heads have been
    // printed.
    est_table.pending_label = label;
    return interp.break_flag;
}

int est_table_colheads(int32_t df, const char *coef_title, const char *name, const char *eq, bool no_bar)
{
    std::string vce;
    // The stored result has priority; the global macro is consulted only when vcetype is not a
    // string result.
    if (!eret_text("vcetype", &vce)) {
        const char *g = mac_value("S_E_vce");
        vce = g ? g : "";
    }
    if (vce.size() > 254) vce.resize(254);
    if (!vce.empty()) {
        // An open stub has already filled the 14 columns on this line, so the title can follow
        // directly; otherwise blank space and a bar are needed first.
        if (!est_table.stub_open) {
            text_at(LEVEL_TEXT, blanks(13));
            style(LEVEL_TEXT);
            if (no_bar) text_at(LEVEL_TEXT, " ");
            else raw("{c |}");
        }
        // Centred over the standard errors; a text of 38 bytes or more
        // starts right after the bar.
        text_at(LEVEL_TEXT, blanks(18 - static_cast<int>(vce.size()) / 2) + vce + "\n");
    } else if (est_table.stub_open) {
        text_at(LEVEL_TEXT, "\n");
    }
    est_table_stub(name, eq, no_bar);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%11s", coef_title ? coef_title : "");
    std::string line = buf;
    // Three cases are told apart: -2 prints the coefficient title alone, other negative values
    // give z headings, and zero or more gives t headings.
    if (df != -2) {
        const char letter = df >= 0 ? 't' : 'z';
        line += "   Std. Err.";
        line += blanks(6);
        line += letter;
        line += blanks(4);
        line += std::string("P>|") + letter + "|";
        char lev[LEVEL_TEXT_SIZE];
        fmt_level_text(lev, perm_settings.cilevel);
        std::string l = lev;
        if (numfmt.dp_comma && l.size() > 2 && l[2] == '.') l[2] = ',';
        // Padding and level text together take 7 characters, so "95" gets 5 blanks and "99.5" gets
        // 3, and the closing bracket stays in the same column.
        line += blanks(7 - static_cast<int>(l.size())) + "[" + l + "% Conf. Interval]";
    }
    return text_at(LEVEL_TEXT, line + "\n");
}

int est_table_header(const char *coef_title)
{
    std::string eq, name;
    // The label that is still pending becomes the name on the heading line, which ends the stub
    // phase.
    split_label(est_table.pending_label, &eq, &name);
    const int rc = est_table_colheads(est_df_from_eret(), coef_title, name.c_str(), eq.empty() ? nullptr : eq.c_str(),
                                      false);
    est_table.stub_open = false;
    return rc;
}

int est_table_eqline(const char *eq)
{
    style(LEVEL_TEXT);
    raw(RULE_PLUS);
    if (eq && eq[0]) {
        std::string e = abbrev12(eq);
        // Name and padding fill 13 characters, which puts the bar in line with those of the rows.
        text_at(LEVEL_RESULT, e + blanks(13 - static_cast<int>(e.size())));
        style(LEVEL_TEXT);
        raw("{c |}");
        return text_at(LEVEL_TEXT, "\n");
    }
    return interp.break_flag;
}

// ---- row labels --------------------------------------------------------------------------

int est_stub_level_row(const char *prefix, int width)
{
    std::string p = prefix ? prefix : "";
    if (p.empty()) p = "--";
    // A bare operator letter is shown with its order, so "L" becomes "L1".
    if (p == "D" || p == "F" || p == "L" || p == "S") p += "1";
    // Must be positive, so width has to be greater than 4; with zero the loop below would never
    // shorten the text. A width of 14 gives pieces of 10, framed by one blank before and two
    // after.
    const size_t piece = static_cast<size_t>(width - 4);
    while (p.size() > piece) {
        text_at(LEVEL_TEXT, " " + p.substr(0, piece) + "  ");
        style(LEVEL_TEXT);
        raw("{c |}");
        text_at(LEVEL_TEXT, "\n");
        p = p.substr(piece);
    }
    // Fills width - 1 characters before the bar: for width 14 and level "2" that is 10 blanks, "2"
    // and ". ", 13 in all.
    text_at(LEVEL_TEXT, blanks(width - static_cast<int>(p.size()) - 3) + p + ". ");
    style(LEVEL_TEXT);
    return raw("{c |}");
}

namespace {

// What the row stub prints and groups by: columns with equal eq and name share a header line, and
// prefix tells them apart beneath it.
struct column_label {
    std::string name, prefix, eq;
};

// An interaction (or product) element has no variable name and no level
// prefix of its own: its name is the row-label header of its term
// ("g#c.x", "g#h") and its prefix the level text of its cell ("2", "1 0"),
// so that the cells of one term stand under one header as a factor's levels
// do, and a term without factors ("c.x#c.x") is a name line of its own.
void interaction_label(const ms_stripe *ms, int j, column_label *out)
{
    ms_elinfo row;
    // If setup or the lookup below fails, the cleared label is left as it is and the row gets an
    // empty name.
    if (ms_elinfo_init(&row)) return;
    if (rowlabel_element(ms, 0, j, nullptr, &row, nullptr) == 0) {
        if (row.name && row.name->count > 0) out->name = row.name->items[0];
        if (row.level && row.level->count > 0) out->prefix = row.level->items[0];
    }
    ms_elinfo_free(&row);
}

// Describes column j from the stripe if there is one, otherwise from the parsed variable list. The
// label is cleared first, and false means that j is out of range, which the grouping test relies
// on at both ends.
bool label_of(const syntax_ctx *ctx, const ms_stripe *ms, int j, column_label *out)
{
    out->name.clear();
    out->prefix.clear();
    out->eq.clear();
    if (ms) {
        if (j < 0 || j >= ms->nel) return false;
        char buf[1400];
        const ms_term *term = ms->heap[j].h_el ? ms->heap[j].h_el->term : nullptr;
        if (term && (term->type == MS_TT_interaction || term->type == MS_TT_product)) {
            interaction_label(ms, j, out);
        } else {
            if (ms_element_varname(ms, j, buf) == 0) out->name = buf;
            buf[0] = 0;
            if (ms_level_prefix(ms, j, 0, buf) == 0) out->prefix = buf;
        }
        buf[0] = 0;
        if (ms_element_eqname(ms, j, buf) == 0) out->eq = buf;
        // The placeholder equation "_" counts as no equation.
        if (out->eq == "_") out->eq.clear();
        return true;
    }
    if (!ctx || j < 0 || j >= ctx->var_count) return false;
    int v = ctx->varlist[j];
    const ts_operator *op = ctx->var_refs ? ctx->var_refs[j].op : nullptr;
    if (op) {
        // The row takes the name of the variable behind the operator, so that several lags of one
        // variable fall under one header.
        v = ctx->var_refs[j].var;
        out->prefix = ts_op_text(op, false);
    }
    // Variable numbers start at 1, hence the v - 1 in the slot offset. A number outside the data
    // leaves the name empty but still counts as a column.
    if (v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K))
        out->name = dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    return true;
}

int name_line(const std::string &name)
{
    text_at(LEVEL_TEXT, right(abbrev12(name), 12) + " ");
    style(LEVEL_TEXT);
    return raw("{c |}");
}

}  // namespace

// Chooses the label lines by looking at both neighbours. For levels 1 and 2 of g, the first column
// prints a "g" line and then "1.", and the second finds its group already open and prints only
// "2.". The current line is left open after the bar for the numbers.
int est_print_row_stub(const syntax_ctx *ctx, const ms_stripe *ms, int j, int end)
{
    if (!ms && end == -1 && ctx) end = ctx->var_count;
    column_label cur;
    label_of(ctx, ms, j, &cur);
    const bool plain = ms ? !fv_layout() : cur.prefix.empty();
    if (plain) return name_line(cur.name);
    auto same_group = [&](int other) {
        column_label o;
        if (other < 0 || other >= end || !label_of(ctx, ms, other, &o)) return false;
        // Comparing the equation as well keeps a variable that ends one equation from merging with
        // the same variable at the start of the next.
        return o.eq == cur.eq && o.name == cur.name;
    };
    if (same_group(j - 1)) return est_stub_level_row(cur.prefix.c_str(), 14);
    if (same_group(j + 1)) {
        name_line(cur.name);
        text_at(LEVEL_TEXT, "\n");
        return est_stub_level_row(cur.prefix.c_str(), 14);
    }
    if (cur.prefix.empty()) return name_line(cur.name);
    name_line(cur.name);
    text_at(LEVEL_TEXT, "\n");
    return est_stub_level_row(cur.prefix.c_str(), 14);
}

// ---- rows --------------------------------------------------------------------------------

void est_row_compute(bool eform, double b, double variance, est_row_stats *out)
{
    out->se = out->stat = out->p = out->lower = out->upper = MISS;
    // Past 709 the exponential nears the limit of a double, so the result is set to missing
    // instead of infinity; below -709 it is taken as zero.
    auto expo = [](double x) { return x > 709 ? MISS : x < -709 ? 0.0 : std::exp(x); };
    out->b = eform ? expo(b) : b;
    if (variance > 0 && variance < MISS && b < MISS) {
        const double se = std::sqrt(variance);
        const double stat = b / se;
        out->p = out->df < 0 ? 2 * normal_cdf(-std::fabs(stat)) : bif_tprob(stat, out->df);
        // Only the displayed statistic is suppressed beyond 9999; the p-value above was worked out
        // from the real one.
        out->stat = std::fabs(stat) > 9999 ? MISS : stat;
        if (out->mult < MISS) {
            out->lower = b - out->mult * se;
            out->upper = b + out->mult * se;
        }
        if (!eform) {
            out->se = se;
        } else if (out->b < MISS) {
            // The standard error is scaled by exp(b), while the limits are computed on the
            // coefficient scale and then exponentiated. With b = 0.6931, se = 0.1 and mult = 1.96
            // the row shows 2, 0.2 and about 1.64 to 2.43. The statistic and p-value still refer
            // to b.
            out->se = out->b * se;
            if (out->lower < MISS) out->lower = expo(out->lower);
            if (out->upper < MISS) out->upper = expo(out->upper);
        } else {
            out->lower = out->upper = MISS;
        }
    }
}

// Needs room for 129 bytes in name. Equations count from 0 but the result names from 1, so eq 0
// reads "offset1", as does a negative eq.
bool est_offset_name(char *name, bool *exposure, int eq)
{
    std::string text;
    if (!eret_text("offset", &text)) {
        char key[32];
        std::snprintf(key, sizeof key, "offset%d", eq < 0 ? 1 : eq + 1);
        if (!eret_text(key, &text)) return false;
    }
    text = text_trim(text);
    *exposure = false;
    if (text.compare(0, 3, "ln(") == 0) {
        *exposure = true;
        const size_t close = text.rfind(')');
        // "ln(pop)" gives "pop"; if the closing parenthesis is absent, the rest of the text is
        // taken.
        text = text_trim(text.substr(3, close == std::string::npos || close < 3 ? std::string::npos : close - 3));
    }
    std::snprintf(name, 129, "%s", text.c_str());
    return true;
}

int est_table_offset_rows(int eq)
{
    char name[129];
    bool exposure = false;
    if (!est_offset_name(name, &exposure, eq)) return interp.break_flag;
    const std::string nm = abbrev12(name);
    // The name is flush left in the factor layout and flush right otherwise; both fill 12
    // characters.
    const std::string cell = fv_layout() ? nm + blanks(12 - static_cast<int>(nm.size())) : right(nm, 12);
    text_at(LEVEL_TEXT, cell + " ");
    style(LEVEL_TEXT);
    raw("{c |}");
    return text_at(LEVEL_TEXT, exposure ? " (exposure)\n" : "   (offset)\n");
}

int est_table_row_values(bool eform, int n_aux, int32_t df, int row, int first, int end, int offset_eq,
                         bool use_vce)
{
    matrix_handle hb, hv;
    // Without a VCE matrix the rows fall back to coefficients alone.
    if (use_vce && !mat_lookup("VCE", &hv)) use_vce = false;
    const bool have_b = mat_lookup("_b", &hb) != nullptr;
    const ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
    if (!cn) return 950;
    const int n = cn->nel;
    int from = first, to = end, aux_start = -1;
    // A first of -1 means the whole stripe, and only then is n_aux looked at. With 5 columns and 2
    // ancillary ones, aux_start is 3; under eform the loop ends there, so ancillary rows are not
    // exponentiated or shown.
    if (first == -1) {
        from = 0;
        to = n;
        if (n_aux > 0) {
            aux_start = n - n_aux;
            if (eform) to = aux_start, aux_start = -1;
        }
    }
    est_row_stats st{};
    st.df = use_vce ? df : -1;
    st.mult = MISS;
    if (use_vce) {
        const double level = perm_settings.cilevel / 100.0;
        // The normal quantile takes a cumulative probability, so level 0.95 becomes 0.975 and mult
        // about 1.96, whereas the t function below is handed the level itself. Zero degrees of
        // freedom leave mult, and with it both limits, missing.
        if (df < 0) st.mult = bif_invnormal(1 - (1 - level) * 0.5);
        else st.mult = df < 2e-10 ? MISS : bif_invt_old(level, df);
    }
    bool offsets_done = false;
    for (int c = from; c < to; ++c) {
        if (c == aux_start) {
            // The offset belongs to the main coefficients, so it goes above the rule that opens
            // the ancillary block; the flag stops it from being printed again after the loop.
            est_table_offset_rows(offset_eq);
            offsets_done = true;
            style(LEVEL_TEXT);
            raw(RULE_PLUS);
        }
        char vname[1400];
        if (int rc = ms_element_varname(cn, c, vname)) return rc;
        // The constant is skipped before its stub is printed, so no empty line remains.
        if (eform && std::strcmp(vname, "_cons") == 0) continue;
        est_print_row_stub(nullptr, cn, c, to);
        text_at(LEVEL_TEXT, "  ");
        const double b = have_b && c < hb.cols ? mat_el(&hb, row, c) : MISS;
        // VCE runs through _b row by row: with 4 columns, row 1 and column 2 use diagonal element
        // 6. An index beyond the matrix gives variance 0 and so missing statistics.
        const int vc = row * (have_b ? hb.cols : 0) + c;
        const double var = use_vce && vc < hv.rows ? mat_el(&hv, vc, vc) : 0.0;
        est_row_compute(eform, b, var, &st);
        std::string line;
        if (!use_vce) {
            text_at(LEVEL_RESULT, num("%9.0g", st.b) + "  ");
        } else if (st.b == 0 && !(st.se < MISS)) {
            text_at(LEVEL_TEXT, ms_is_base(cn, c) ? "(base)" : "(dropped)");
        } else {
            text_at(LEVEL_RESULT, num("%9.0g", st.b) + "  " + num("%9.0g", st.se) + " ");
            // Ancillary rows stop after the standard error; the first of them carries the note
            // instead of a test and limits.
            if (aux_start < 0 || c < aux_start) {
                text_at(LEVEL_RESULT, num("%8.2f", st.stat) + "   " + num("%5.3f", st.p) + "    " +
                                          num("%9.0g", st.lower) + "   " + num("%9.0g", st.upper));
            } else if (c == aux_start) {
                text_at(LEVEL_TEXT, n_aux == 1 ? blanks(10) + "(Ancillary parameter)"
                                               : blanks(9) + "(Ancillary parameters)");
            }
        }
        if (text_at(LEVEL_TEXT, "\n")) return 1;
    }
    if (!offsets_done) est_table_offset_rows(offset_eq);
    return interp.break_flag ? 1 : 0;
}

int est_table_row(bool eform, int n_aux, int first, int end, int offset_eq, bool use_vce)
{
    // The degrees of freedom come from the stored results only when standard errors are wanted,
    // and row 0 of _b is the one printed.
    const int32_t df = use_vce ? est_df_from_eret() : -1;
    return est_table_row_values(eform, n_aux, df, 0, first, end, offset_eq, use_vce);
}
