// inspect.
#include "kernel/data/show/var_profile_cmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Prints for each variable a small histogram beside a table of counts by sign and integer status,
// and stores the figures as results. A pass over the observations fills a summary record and marks
// the usable ones in a scratch variable. A second pass reads these marks to fill the bins, and the
// output step prints the record. The order is fixed: the bins need the extremes and the number of
// distinct values from the first pass. The record and the scratch variable are the only links
// between the passes, and the scratch variable is reused from one variable to the next.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
// Reaching this number means "more than 99": the exact count is then no longer known.
constexpr int DISTINCT_MAX = 100;

// An integer value: its own nearest integer, within the 32-bit range.
bool is_integer(double x) { return x == std::nearbyint(x) && x >= -2147483648.0 && x <= 2147483647.0; }

// The output line is assembled in pieces of two styles; col counts the
// display columns written so far.
struct report_line {
    // Counts screen columns, not bytes, so padding stays right after names with multibyte
    // characters.
    int64_t col = 0;
    void put(uint8_t level, const std::string &s)
    {
        disp_text_at(level, s);
        col += ustr_display_width(s.data(), (int64_t)s.size(), 0);
    }
    // The caller states the width, because the length of the directive text says nothing about the
    // columns it draws.
    void kmcl(const std::string &k, int64_t width)
    {
        disp_kmcl_at(LEVEL_TEXT, k);
        col += width;
    }
    // Pads forward only; a line already at or past the target is left as it is.
    void to(int64_t target, uint8_t level = LEVEL_TEXT)
    {
        if (col < target) put(level, std::string((size_t)(target - col), ' '));
    }
    void end()
    {
        disp_text_at(LEVEL_TEXT, "\n");
        col = 0;
    }
};

// A count in an 11-column number field: 0 shows as "-".
std::string count_field(int64_t n)
{
    char buf[32];
    if (n == 0)
        std::snprintf(buf, sizeof buf, "%10s-", "");
    else
        std::snprintf(buf, sizeof buf, "%11lld", (long long)n);
    return buf;
}

// Three fields of 11 with two gaps of 3 make 39 columns, the width of the rules drawn over and
// inside the table. The noninteger count is derived, so ints must not exceed all.
void three_counts(report_line &ln, int64_t all, int64_t ints)
{
    ln.put(LEVEL_RESULT, count_field(all));
    ln.put(LEVEL_RESULT, "   " + count_field(ints));
    ln.put(LEVEL_RESULT, "   " + count_field(all - ints));
}

// Without the leading blanks the minimum starts at the left edge under the histogram.
std::string trimmed_g9(double x)
{
    std::string s = dfmt_number("%9.0g", x, 0);
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

}  // namespace

// Returns 1 on Break, else 0. The counters are added to, not reset, so the record must come in
// fresh.
int inspect_counts(int var, int scratch, inspect_summary *rec)
{
    syntax_ctx *sc = &syntax_global;
    dsa_store *s = dsa_sys.cur;
    const bool numeric = storage_type_is_numeric(s->typ[var - 1]);
    float seen[DISTINCT_MAX];
    // Both extremes start at the opposite end, so the first number counted replaces them. With no
    // such number they stay as they are, and inspect_output skips them when N is 0.
    rec->minimum = missing_double(0);
    rec->maximum = -missing_double(0);
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break()) return 1;
        // The condition is tested before the value is read, so an excluded observation does not
        // count as missing. Its 0 still has to be written, as the scratch variable may hold a 1
        // from the previous variable.
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, i) == 0) {
            dsa_put_long(s, scratch, (uint64_t)i, 0);
            continue;
        }
        // A string variable is treated as missing throughout, so its observations all end up in
        // the Missing line.
        const double x = numeric ? expr_cell_number(var, i) : missing_double(0);
        if (double_is_missing(x)) {
            dsa_put_long(s, scratch, (uint64_t)i, 0);
            ++rec->missing;
            continue;
        }
        dsa_put_long(s, scratch, (uint64_t)i, 1);
        const bool integer = is_integer(x);
        if (x < 0) {
            ++rec->negative;
            rec->negative_int += integer;
        } else if (x == 0) {
            ++rec->zero;
            rec->zero_int += integer;
        } else {
            ++rec->positive;
            rec->positive_int += integer;
        }
        // Nonintegers never count as labelled; inspect_output therefore reports them among the
        // undocumented values.
        if (integer && rec->labels && vlab_check_value(x, false) == 0 &&
            vlab_text(rec->labels, x, nullptr, 0, 0) >= 0)
            ++rec->labelled;
        rec->minimum = std::min(rec->minimum, x);
        rec->maximum = std::max(rec->maximum, x);
        // The search stops growing at 100 entries, which bounds both the array and the cost per
        // observation.
        if (rec->distinct < DISTINCT_MAX) {
            // Values are told apart as floats, so 16777216 and 16777217 in a double count as one.
            const float f = (float)x;
            if (std::find(seen, seen + rec->distinct, f) == seen + rec->distinct) seen[rec->distinct++] = f;
        }
    }
    return 0;
}

// Needs at least two distinct values; bins is then 2 to 5, which fits the arrays, and the bin
// width is above zero.
int inspect_histogram(int var, int scratch, inspect_summary *rec)
{
    syntax_ctx *sc = &syntax_global;
    const dsa_store *s = dsa_sys.cur;
    const int k = rec->bins;
    const double w = (rec->maximum - rec->minimum) / k;
    double edge[5];
    // An edge belongs to the bin above it. From 0 to 10 with five bins the inner edges are 2, 4, 6
    // and 8; the value 4 goes to the third bin and 10 to the last.
    for (int j = 0; j < k - 1; ++j) edge[j] = rec->minimum + w * (j + 1);
    edge[k - 1] = missing_double(0);
    int64_t counts[5] = {};
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break()) return 1;
        // The marks already combine the if condition and the missing test, so neither is repeated
        // here.
        if (dsa_get_long(s, scratch, (uint64_t)i) == 0) continue;
        const double x = expr_cell_number(var, i);
        int j = 0;
        while (j < k - 1 && !(x < edge[j])) ++j;
        ++counts[j];
    }
    const int64_t m = *std::max_element(counts, counts + k);
    // The fullest bin gets height 6 and the others are rounded down. Against a maximum of 50, a
    // count of 9 gives 54.5 / 50, height 1, and a count of 8 gives height 0. The 0.5 never lifts a
    // bar by a step, because 6 * count is a whole number.
    for (int j = 0; j < k; ++j) rec->heights[j] = m > 0 ? (int64_t)std::floor((6.0 * counts[j] + 0.5) / m) : 0;
    return 0;
}

int inspect_output(int var, inspect_summary *rec)
{
    // Runs for each variable, so after a list of variables the stored results are those of the
    // last one.
    result_clear_all();
    const dsa_store *s = dsa_sys.cur;
    const std::string full = dsa_slot(s->nam, (uint32_t)(var - 1));
    const std::string name = name_abbrev_display(full.c_str(), 32);
    const int64_t name_w = ustr_display_width(name.data(), (int64_t)name.size(), 0);
    char varlab[VARLAB_BUF_SIZE];
    std::string label = var_label_get(var, varlab);
    // Name, colon, two blanks and label share 40 columns: a name of 12 leaves 25 for the label.
    // The cut is then converted to bytes, which is what substr takes.
    const int64_t room = std::max<int64_t>(0, 37 - name_w);
    label = label.substr(0, (size_t)ustr_bytes_for_columns(label.data(), (int64_t)label.size(), room, 0));
    const int64_t label_w = ustr_display_width(label.data(), (int64_t)label.size(), 0);
    const int64_t N = rec->negative + rec->zero + rec->positive;
    const int64_t N_int = rec->negative_int + rec->zero_int + rec->positive_int;

    report_line ln;
    ln.end();
    ln.put(LEVEL_RESULT, name + ":  " + label);
    ln.to(48);
    ln.put(LEVEL_TEXT, "Number of Observations");
    ln.end();
    ln.kmcl("{hline " + std::to_string(name_w + label_w + 3) + "}", name_w + label_w + 3);
    ln.to(39);
    ln.kmcl("{hline 39}", 39);
    ln.end();
    ln.put(LEVEL_TEXT, std::string(45, ' ') + "Total" + std::string(6, ' ') + "Integers" + std::string(3, ' ') +
                           "Nonintegers");
    ln.end();
    // Each pass prints one level of the bars, from the top down, and one line of the table.
    // Border, bars, gap and line title take 3 + 20 + 6 + 10 = 39 columns, where the numbers start.
    for (int row = 6; row >= 1; --row) {
        ln.kmcl("{c |}", 1);
        ln.put(LEVEL_TEXT, "  ");
        std::string bars;
        for (int j = 0; j < 5; ++j) {
            char c = ' ';
            if (rec->heights[j] >= row && j < rec->bins)
                c = '#';
            else if (row == 1 && j < rec->bins && rec->heights[j] == 0)
                c = '.';
            bars += c;
            bars += "   ";
        }
        ln.put(LEVEL_RESULT, bars);
        ln.put(LEVEL_TEXT, std::string(6, ' '));
        switch (row) {
        case 6:
            ln.put(LEVEL_TEXT, "Negative  ");
            three_counts(ln, rec->negative, rec->negative_int);
            break;
        case 5:
            ln.put(LEVEL_TEXT, "Zero      ");
            three_counts(ln, rec->zero, rec->zero_int);
            break;
        case 4:
            ln.put(LEVEL_TEXT, "Positive  ");
            three_counts(ln, rec->positive, rec->positive_int);
            break;
        case 3:
            ln.put(LEVEL_TEXT, std::string(10, ' '));
            ln.kmcl("{hline 11}   {hline 11}   {hline 11}", 39);
            break;
        case 2:
            ln.put(LEVEL_TEXT, "Total     ");
            three_counts(ln, N, N_int);
            break;
        default:
            ln.put(LEVEL_TEXT, "Missing   ");
            ln.put(LEVEL_RESULT, count_field(rec->missing));
            break;
        }
        ln.end();
    }
    // The width can be given as 0 because the line ends right after and the column count is reset.
    ln.kmcl("{c +}{hline 22}{col 40}{hline 11}", 0);
    ln.end();
    if (N > 0) {
        ln.put(LEVEL_RESULT, trimmed_g9(rec->minimum));
        ln.to(14, LEVEL_RESULT);
        // When the extremes are equal the value is printed once, and nine blanks take the place of
        // the maximum.
        ln.put(LEVEL_RESULT, rec->maximum == rec->minimum ? std::string(9, ' ') : dfmt_number("%9.0g", rec->maximum, 0));
    }
    ln.to(39, LEVEL_RESULT);
    // The bottom figure includes the missing values, unlike the Total line above.
    ln.put(LEVEL_RESULT, count_field(N + rec->missing));
    ln.end();
    const bool full_list = rec->distinct >= DISTINCT_MAX;
    if (full_list) {
        ln.put(LEVEL_TEXT, "(More than 99 unique values)");
    } else {
        const std::string t = "(" + std::to_string(rec->distinct) + " unique value";
        // Centres the text in 21 columns: "(5 unique value" has 15 characters and gets 3 blanks.
        // The ending added later is not counted, and a negative lead is raised to 0.
        const int lead = (21 - (int)t.size()) / 2;
        ln.put(LEVEL_TEXT, std::string((size_t)std::max(lead, 0), ' ') + t + (rec->distinct > 1 ? "s" : "") + ")");
    }
    ln.end();
    // Missing values are not part of N, so they are never reported as undocumented.
    const int64_t undoc = N - rec->labelled;
    if (rec->labels) {
        ln.end();
        std::string t = std::string(6, ' ') + name + " is labeled ";
        if (undoc == 0)
            t += "and all values are";
        else
            t += "but " + std::to_string(undoc) + " value" + (undoc > 1 ? "s are" : " is") + " NOT";
        ln.put(LEVEL_TEXT, t + " documented in the label.");
        ln.end();
    }

    const double dot = missing_double(0);
    // Missing stands for "not known" once the list of distinct values is full, and below for "no
    // label to compare with".
    const double unique = full_list ? dot : (double)rec->distinct;
    const double undocumented = rec->labels ? (double)undoc : dot;
    ret_set_scalar("N_neg", (double)rec->negative, RESULT_VISIBLE);
    ret_set_scalar("N_negint", (double)rec->negative_int, RESULT_VISIBLE);
    ret_set_scalar("N_0", (double)rec->zero, RESULT_VISIBLE);
    ret_set_scalar("N_pos", (double)rec->positive, RESULT_VISIBLE);
    ret_set_scalar("N_posint", (double)rec->positive_int, RESULT_VISIBLE);
    ret_set_scalar("N", (double)N, RESULT_VISIBLE);
    ret_set_scalar("N_unique", unique, RESULT_VISIBLE);
    ret_set_scalar("N_undoc", undocumented, RESULT_VISIBLE);
    // The position decides the slot, from 2 to 9, and differs from the order of the named results
    // above; a new entry in the middle would shift the later ones.
    const double slots[8] = {(double)N, (double)rec->negative, (double)rec->zero, (double)rec->positive,
                             (double)rec->negative_int, (double)rec->positive_int, unique, undocumented};
    for (int i = 0; i < 8; ++i) legacy_result_set(2 + i, slots[i]);
    return interp_poll_break() ? 1 : 0;
}

int cmd_inspect(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->by_setting = SYNTAX_ALLOWED;   // byable: runs once per group under by
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    // The result is the number of the scratch variable, or an error code with its sign reversed.
    const int scratch = varname_error_pending(ST_LONG, true);
    if (scratch < 0) return -scratch;
    for (int k = 0; k < sc->var_count; ++k) {
        const int v = sc->varlist[k];
        // Declared inside the loop, so no count carries over to the next variable.
        inspect_summary rec;
        const char *set_name = dsa_sys.mirror.lbl + (size_t)(v - 1) * DSA_LBL_SLOT;
        // Without a label set, or for a string variable, the label paragraph is left out and
        // N_undoc is missing.
        if (set_name[0] && storage_type_is_numeric(dsa_sys.mirror.typ[v - 1])) rec.labels = vlab_find(set_name);
        if (inspect_counts(v, scratch, &rec)) return 1;
        // Three distinct values get three bins, and five or more get five.
        rec.bins = (int32_t)std::min<int64_t>(rec.distinct, 5);
        // A single value has no range to divide, so its one bar is set to full height directly.
        // With no values at all, bins is 0 and the histogram stays blank.
        if (rec.distinct == 1) {
            rec.heights[0] = 6;
        } else if (rec.distinct >= 2) {
            if (inspect_histogram(v, scratch, &rec)) return 1;
        }
        if (inspect_output(v, &rec)) return 1;
    }
    return 0;
}
