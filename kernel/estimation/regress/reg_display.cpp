// The ANOVA table and title block of the regression output; see
// reg_display.h.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/regress/reg_display.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_view.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/estimation/regress/reg_anova_coef.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Missing values are stored as 2 to the power 1023 or above, so the tests here compare with < and
// >= rather than for equality.
constexpr double MISSING_VALUE = 0x1p1023;

void text(const std::string &s) { disp_kmcl_at(1, s); }
void result(const std::string &s) { disp_kmcl_at(0, s); }
std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }

// A zero or negative count gives an empty string, so callers may pass a field width less a text
// length unchecked; a label too long for its field shifts the rest of its line right.
std::string blanks(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

}  // namespace

std::string reg_count_text(int64_t n, int width, bool obs)
{
    char buf[96];
    int_text_signed_rjust(buf, width, n);
    // 12,345,678 fills a field of 10 exactly and would pass the length test, so the obs test is
    // what turns an N of that size into plain digits.
    if ((obs && n > 9999999) || static_cast<int>(std::strlen(buf)) > width) int_text_rjust(buf, width, n);
    return buf;
}

// Leaves the line open: the caller ends it with a statistic or a newline. After the bar come 1 +
// 11 + 1 + 9 + 1 + 11 = 34 columns, or 36 when wide, which must match the hline lengths in
// reg_anova_table.
void reg_source_row(const char *name, double ss, int64_t df, bool wide)
{
    const int len = static_cast<int>(std::strlen(name));
    text(blanks(12 - len) + name + " {c |} ");
    // Without degrees of freedom the mean square is shown as missing instead of dividing by 0.
    const double ms = df == 0 ? MISSING_VALUE : ss / static_cast<double>(df);
    result(num("%11.0g", ss) + " " + reg_count_text(df, wide ? 11 : 9, false) + " " + num("%11.0g", ms) + "   ");
}

void reg_f_line(int df_m, int64_t df_r, double F, const char *link, bool compact)
{
    // A missing F is not big: it keeps the equals sign and prints as missing, while 250000 prints
    // as > 99999.00.
    const bool big = F > 99999 && F < MISSING_VALUE;
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%d,", df_m);
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(df_r));
    const int numbers = static_cast<int>(std::strlen(a) + std::strlen(b));
    std::string s = link ? link : "";
    std::string shown = std::string("F(") + a + (numbers < 12 ? " " : "") + b + ") ";
    s += shown;
    if (link) s += "}";
    // The padding counts only the visible text, not the link markup. F(3, 70) with its trailing
    // blank has 9 characters and gets 7 blanks to reach 16; once the two numbers and the comma
    // take 12, the inner blank goes and the text fills 16 by itself.
    if (numbers < 12) s += blanks(16 - static_cast<int>(shown.size()));
    s += compact ? (big ? "> " : "= ") : (big ? "  >  " : "  =  ");
    text(s);
    result(num("%9.2f", big ? 99999 : F) + "\n");
}

// The statistic lines share one width so that their values end in the same column: 16 + 1 + 10 =
// 27 when compact, 16 + 4 + 10 = 30 otherwise. The F and Root MSE lines reach the same totals with
// other field widths.
void reg_stat_line(const char *label, double value, bool compact)
{
    text(std::string(label) + blanks(16 - static_cast<int>(std::strlen(label))) + (compact ? "=" : "  = "));
    result(num("%10.4f", value) + "\n");
}

void reg_root_mse_line(double mse, bool compact)
{
    text(std::string("Root MSE") + blanks(8) + (compact ? "=   " : "  =    "));
    // A negative mean square, the missing case included, must not reach the square root.
    result(num("%7.0g", mse < 0 ? MISSING_VALUE : std::sqrt(mse)) + "\n");
}

// In the compact layout each statistic printer supplies the newline that ends the table row to its
// left; in the wide one the else branches do.
void reg_anova_table(const reg_results *r, bool linear, bool compact, bool anova_mode)
{
    // The 68 blanks and the 10 characters of the note end at column 78, the right edge of the
    // compact table (13 + 1 + 34 + 3 + 27).
    if (r->stepwise >= 0) text(blanks(68) + "(stepwise)\n");
    else if (!linear && !anova_mode) text("Instrumental variables (2SLS) regression\n\n");
    text("      Source {c |}");
    text(compact ? "       SS           df       MS      " : "       SS             df       MS      ");
    if (compact) {
        text("Number of obs   =");
        const double N = r->N;
        result(reg_count_text(static_cast<int64_t>(N), 10, true));
    }
    text("\n");
    const std::string rule = compact ? "{hline 13}{c +}{hline 34}   " : "{hline 13}{c +}{hline 36}   ";
    text(rule);
    if (compact) reg_f_line(r->df_m, r->df_r, r->F, nullptr, true);
    else text("\n");
    reg_source_row("Model", r->mss, r->df_m, !compact);
    if (compact) reg_stat_line("Prob > F", bif_Ftail(r->F, r->df_m, static_cast<double>(r->df_r)), true);
    else text("\n");
    reg_source_row("Residual", r->rss, r->df_r, !compact);
    if (compact) reg_stat_line("R-squared", r->r2, true);
    else text("\n");
    text(rule);
    if (compact) reg_stat_line("Adj R-squared", r->r2_a, true);
    else text("\n");
    reg_source_row("Total", r->tss, r->df_t, !compact);
    if (compact) reg_root_mse_line(r->mse, true);
    else text("\n");
    text("\n");
}

void reg_header_side(const reg_results *r, bool linear, bool absorbed)
{
    std::string title = linear ? "Linear regression" : "Instrumental variables (2SLS) regression";
    if (absorbed) title += ", absorbing indicators";
    text(title + blanks(48 - static_cast<int>(title.size())) + "Number of obs     = ");
    result(reg_count_text(static_cast<int64_t>(r->N), 10, true) + "\n");
    const std::string pad = blanks(48);
    text(pad);
    // A missing F becomes a link to the help that explains it; reg_f_line adds the closing brace.
    reg_f_line(r->df_m, r->df_r, r->F, r->F >= MISSING_VALUE ? "{help j_robustsingular:" : nullptr, false);
    text(pad);
    reg_stat_line("Prob > F", bif_Ftail(r->F, r->df_m, static_cast<double>(r->df_r)), false);
    text(pad);
    reg_stat_line("R-squared", r->r2, false);
    if (absorbed) {
        text(pad);
        reg_stat_line("Adj R-squared", r->r2_a, false);
    }
    text(pad);
    reg_root_mse_line(r->mse, false);
    text("\n");
}

int reg_display(syntax_ctx *ctx, bool beta, bool header, const char *title, double *V, double *b, double *v2,
                anova10_view *model, anova10_view **loaded)
{
    (void)ctx;
    // 1. The kind of results.
    const int cls = _check_eclass();
    bool absorbed = false, robust = false, anova_mode = false, linear = true;
    if (cls == 1 || cls == 8) {
        // The lookup must come first, since result_found_value reads what it found; a missing df_a
        // counts as not absorbed.
        absorbed = eret_lookup("df_a") == RESULT_NUMERIC && result_found_value() < MISSING_VALUE;
        robust = cls == 8;
    } else if (cls == 10) {
    } else if (cls == 2) {
        anova_mode = true;
        if (!model) {
            // A model loaded here is handed back through loaded for the caller to free; one passed
            // in is left to its owner.
            model = anova10_view_load(nobj_find_payload("anova", MAT_CLASS_EST));
            if (!model) return err_report(909);
            *loaded = model;
        }
    } else {
        return err_report(301);
    }
    // The two-stage fit stores xrx among its estimation matrices, so finding it marks the results
    // as instrumental variables.
    if (!anova_mode) linear = nobj_find("xrx", MAT_CLASS_EST, nullptr) == nullptr;
    // 2.
    reg_results r{};
    const bool have = reg_results_get(&r);
    if (!have) return err_report(301);
    int32_t k = 0;
    nobj_find("regress", MAT_CLASS_EST, &k);
    const int64_t ms = ksettings.matsize;
    const int32_t saved = matst.matrix_class;
    // The class is switched only for the three copies and restored before the error return, so a
    // failed copy does not leave it changed.
    matst.matrix_class = MAT_CLASS_EST;
    const bool bad = mat_copy_out("VCE", V, ms) || mat_copy_out("_b", b, ms) ||
                     mat_copy_out(beta ? "s2" : "mns", v2, ms);
    matst.matrix_class = saved;
    if (bad) return err_report(908);
    // 3. The constant check of hascons fits.
    if (r.hascons && k > 0) {
        // A zero variance in the last column means that _cons was dropped in favour of the user's
        // own constant. With k = 4 the element tested is row 3, column 3; k then becomes 3. Only
        // the local record changes, and it must do so before the legacy results are filled from
        // it.
        if (V[(k - 1) * ms + (k - 1)] == 0.0) {
            --k;
            r.constant = 0;
        } else {
            text("(note: hascons false)\n");
        }
    }
    // 4.
    reg_results_to_legacy(&r);
    // 5.
    if (interp.quiet_level >= 2) return interp.break_flag ? 1 : 0;
    // 6.
    if (header) {
        // The legacy results are filled by this point, so callers get them even when the header is
        // switched off or output is quiet.
        text("\n");
        if (robust || absorbed) {
            reg_header_side(&r, linear, absorbed);
        } else if (r.N >= 1e9) {
            // From a billion observations the table has no statistics beside it, so the title
            // block follows to show them.
            reg_anova_table(&r, linear, false, anova_mode);
            text("\n");
            reg_header_side(&r, linear, false);
        } else {
            reg_anova_table(&r, linear, true, anova_mode);
        }
        if (interp.break_flag) return 1;
    }
    // 13. The coefficient table of version-10 anova results.
    if (!anova_mode) return interp.break_flag ? 1 : 0;
    return reg_anova_coef_table(model, k, V, b, title);
}

// The buffers take the full matsize because the matrices are copied with that row stride: at 400,
// V alone holds 160,000 doubles.
int reg_replay(syntax_ctx *ctx, bool beta, bool header, const char *title, anova10_view *model)
{
    const size_t ms = static_cast<size_t>(ksettings.matsize);
    std::vector<double> V, b, v2;
    try {
        V.resize(ms * ms);
        b.resize(ms);
        v2.resize(ms);
    } catch (...) {
        return err_report(909);
    }
    anova10_view *loaded = nullptr;
    const int rc = reg_display(ctx, beta, header, title, V.data(), b.data(), v2.data(), model, &loaded);
    // reg_display never frees a model it loaded, even when it fails later, so this runs whatever
    // rc is.
    if (loaded) anova10_view_free(loaded);
    return rc;
}
