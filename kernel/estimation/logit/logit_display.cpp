// The output of _logit and _probit, after a fit and on a replay, read from
// the saved fit context "probit" and from e().
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/estimation/logit/logit_cmd.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int EST_KIND = 5;
const char WORD_FAILURE[] = "failure";
const char WORD_SUCCESS[] = "success";

// Changes only an ASCII a to z first letter; an empty word comes back as it is.
std::string capitalised(const char *word)
{
    std::string s = word;
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Pads on the left and never cuts, so right("7", 3) is two spaces and 7, while text longer than
// the width pushes the rest of the line to the right.
std::string right(const std::string &s, size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string count_text(int64_t n, size_t width) { return right(std::to_string(n), width); }

std::string gfmt(double v)
{
    char buf[DISPLAY_BUFFER_SIZE];
    return dfmt_number_to(buf, "%10.0g", v);
}

// Grouped data adds a suffix to either title: a grouped probit reads "Probit regression for
// grouped data".
std::string title_of(bool logit, bool alttitle, bool grouped)
{
    std::string t = alttitle || (grouped && logit) ? "Logistic regression"
                                                   : std::string(logit ? "Logistic" : "Probit") + " regression";
    if (grouped) t += " for grouped data";
    return t;
}

// The two cells are those fetch_obs counts for observations left out of the likelihood, negative
// predictor first. Counts of 1 and 3 print "1 failure and 3 successes"; when both are zero nothing
// is printed.
int determined_note(const mlk_context &ctx)
{
    const int64_t f = ctx.est_counts[MLK_DETERMINED], s = ctx.est_counts[MLK_DETERMINED + 1];
    if (f + s <= 0) return 0;
    std::string t = "Note: " + std::to_string(f) + " " + WORD_FAILURE + (f != 1 ? "s" : "") + " and " +
                    std::to_string(s) + " " + WORD_SUCCESS + (s != 1 ? "es" : "") + " completely determined.\n";
    return disp_text_at(LEVEL_TEXT, t);
}

// Cells follow the index 2 * outcome + side used by fetch_obs: 0 and 1 are failures below and at
// or above .5, 2 and 3 the successes. With weights and est_flag set, counts and weighted sums are
// shown on separate rows.
int class_table(const mlk_context &ctx)
{
    logit_class_header();
    int64_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = ctx.est_counts[MLK_CLASS + i];
    const bool other = ctx.weighted && ctx.est_flag;
    // Weighted without est_flag: the weighted sums take the place of the counts, and the cast
    // drops any fraction, so 12.7 shows as 12.
    if (ctx.weighted && !ctx.est_flag)
        for (int i = 0; i < 4; ++i) c[i] = static_cast<int64_t>(ctx.est_values[MLK_WCLASS + i]);
    const double *w = ctx.est_values + MLK_WCLASS;
    logit_class_row(capitalised(WORD_FAILURE).c_str(), c[0], c[1]);
    if (other) logit_class_wrow(w[0], w[1], true);
    logit_class_row(capitalised(WORD_SUCCESS).c_str(), c[2], c[3]);
    if (other) logit_class_wrow(w[2], w[3], false);
    char sep[64];
    // The 24 dashes span the two count columns of logit_class_row, 11 + 1 + 11 + 1 characters.
    std::snprintf(sep, sizeof sep, "{hline 13}{c +}{hline %d}", 24);
    disp_kmcl_at(LEVEL_TEXT, std::string(sep) + "{c +}{hline 11}\n");
    // Totals run down the columns; logit_class_row itself adds the two cells for the row total.
    logit_class_row("Total", c[0] + c[2], c[1] + c[3]);
    if (other) logit_class_wrow(w[0] + w[2], w[1] + w[3], false);
    return disp_text_at(LEVEL_TEXT, "\n");
}

}  // namespace

int logit_class_header()
{
    disp_text_at(LEVEL_TEXT, "\n");
    disp_kmcl_at(LEVEL_TEXT, "    Comparison of Outcomes and Probabilities\n");
    disp_kmcl_at(LEVEL_TEXT, "\n");
    disp_text_at(LEVEL_TEXT, "     Outcome ");
    disp_kmcl_at(LEVEL_TEXT, "{c |}    Pr < .5    Pr >= .5 {c |}      Total\n");
    char sep[64];
    std::snprintf(sep, sizeof sep, "{hline 13}{c +}{hline %d}", 24);
    return disp_kmcl_at(LEVEL_TEXT, std::string(sep) + "{c +}{hline 11}\n");
}

// The label takes 12 characters and a blank, matching the 13 dashes of the rules. A longer label
// or count is not cut and shifts the columns after it.
int logit_class_row(const char *label, int64_t below, int64_t above)
{
    disp_text_at(LEVEL_TEXT, right(label, 12) + " ");
    disp_kmcl_at(LEVEL_TEXT, "{c |}");
    disp_text_at(LEVEL_RESULT, count_text(below, 11) + " " + count_text(above, 11) + " ");
    disp_kmcl_at(LEVEL_TEXT, "{c |}");
    return disp_text_at(LEVEL_RESULT, count_text(below + above, 11) + "\n");
}

// class_table asks for the spacer only after the failure row, to set it apart from the success
// row. The returned code is that of the last piece printed.
int logit_class_wrow(double below, double above, bool spacer)
{
    disp_text_at(LEVEL_TEXT, "   (wgt) | ");
    disp_text_at(LEVEL_RESULT, gfmt(below) + "  " + gfmt(above) + " ");
    disp_kmcl_at(LEVEL_TEXT, "{c |} ");
    int rc = disp_text_at(LEVEL_RESULT, gfmt(below + above) + "\n");
    if (spacer) {
        disp_text_at(LEVEL_TEXT, std::string(9, ' '));
        disp_kmcl_at(LEVEL_TEXT, "{c |}");
        disp_text_at(LEVEL_TEXT, std::string(24, ' '));
        rc = disp_kmcl_at(LEVEL_TEXT, "{c |}\n");
    }
    return rc;
}

// Works from saved results alone, so it serves a replay as well as a fresh fit. Results of another
// estimator, or a missing saved context, give 301.
int logit_display(bool coef, bool tabulate, bool odds_ratios, bool alttitle, bool grouped)
{
    const int32_t kind = est.est_state;
    if (kind != LOGIT_KIND_PROBIT && kind != LOGIT_KIND_LOGIT) return err_report(301);
    int32_t k = 0;
    const void *saved = nobj_find("probit", EST_KIND, &k);
    if (!saved) return err_report(301);
    mlk_context ctx{};
    // The context is copied out, so the calls below work on a private copy rather than on the
    // stored object.
    std::memcpy(&ctx, saved, sizeof ctx);
    if (k > setting_matsize()) return err_report(908);
    est_results_to_legacy();
    // Tested after est_results_to_legacy, so that step takes place even when nothing is displayed.
    if (interp.quiet_level >= 3) return interp.break_flag;
    // The matrix class is global state: each return below this point has to put the saved value
    // back, as the early one in the header branch does.
    const int saved_class = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    int rc = 0;
    if (coef) {
        const bool logit = kind == LOGIT_KIND_LOGIT;
        // A nonzero result here stops the display, but the caller gets the Break flag, not this
        // call's own code.
        if (est_display_top(&ctx, title_of(logit, alttitle, grouped).c_str())) {
            matst.matrix_class = saved_class;
            return interp.break_flag;
        }
        est_table_colheads(-1, odds_ratios ? "Odds Ratio" : "Coef.", ctx.depvar, nullptr, false);
        disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c +}{hline 64}\n");
        rc = est_table_row(odds_ratios, 0, -1, -1, 0, true);
        // If the rows failed, the closing rule, the note and the classification table are all left
        // out, and rc goes to the caller ahead of the Break flag.
        if (!rc) disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c BT}{hline 64}\n");
        if (!rc) determined_note(ctx);
    }
    if (!rc && tabulate) class_table(ctx);
    matst.matrix_class = saved_class;
    return rc ? rc : interp.break_flag;
}
