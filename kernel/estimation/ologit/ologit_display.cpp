// The output of _ologit and _oprobit, after a fit and on a replay, read
// from the saved fit context "probit", the saved table "oprobit" and e().
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/estimation/ologit/ologit.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_rowlabel.h"
#include "kernel/output/text/disp.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Prints the results of an ordered model from saved records, so a replay and a fresh fit take the
// same path. ologit_display copies the fit context and the outcome table into locals, prints the
// title block, the coefficients with the cut points and, when asked, the probability table, and
// then turns the fit's status into the return code. The global matrix class is switched for the
// header and the coefficient table and has to be put back on both ways out of that stretch. Break
// is reported through the flag that the functions return.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int EST_KIND = 5;

// "Note: # observation(s) completely determined. ..." as a paragraph.
void determined_note(int64_t count)
{
    // The opening directive sets a paragraph with its first line at column 0 and later lines
    // indented by 6; it stays open until {p_end}, so the pieces between the two flow as one text.
    disp_kmcl_at(LEVEL_TEXT, "{p 0 6}\n");
    disp_text_at(LEVEL_TEXT, "Note: ");
    disp_text_at(LEVEL_RESULT, std::to_string(count));
    disp_text_at(LEVEL_TEXT, std::string(" observation") + (count != 1 ? "s" : "") +
                                 " completely determined. Standard errors questionable.\n");
    disp_kmcl_at(LEVEL_TEXT, "{p_end}\n");
}

}  // namespace

int ologit_prob_table(const mlk_context *ctx, const ologit_cat_table *tab)
{
    // The outcome variable may be gone from the data by the time of a replay, so labels are looked
    // up only when its name is still found; otherwise labels is null.
    const vlab_set *labels = varname_find_exact(ctx->depvar) > 0 ? fv_vlabel_find(ctx->depvar, true) : nullptr;
    disp_kmcl_at(LEVEL_TEXT, "\n");
    char head[64];
    std::snprintf(head, sizeof head, "%12s", name_abbrev_display(ctx->depvar, 12));
    disp_text_at(LEVEL_TEXT, head);
    disp_kmcl_at(LEVEL_TEXT, " {c |}");
    disp_kmcl_at(LEVEL_TEXT, "      ");
    disp_text_at(LEVEL_TEXT, "Probability");
    disp_kmcl_at(LEVEL_TEXT, "            ");
    disp_text_at(LEVEL_TEXT, "Observed");
    disp_kmcl_at(LEVEL_TEXT, "\n");
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c +}{hline 37}\n");
    const int K = tab->count;
    for (int j = 1; j <= K; ++j) {
        char buf[DISPLAY_BUFFER_SIZE];
        disp_text_at(LEVEL_RESULT, dfmt_value_labeled_to(buf, "%12.0g", tab->value[j - 1], labels));
        disp_text_at(LEVEL_TEXT, " ");
        disp_kmcl_at(LEVEL_TEXT, "{c |}");
        std::string p;
        if (K == 1) {
            p = std::string(13, ' ') + "1";
        } else {
            char cut[32];
            p = "Pr(";
            if (j > 1) {
                std::snprintf(cut, sizeof cut, "_cut%d", j - 1);
                p += std::string(cut) + "<";
            } else {
                // Six blanks are the width of "_cut1<", so xb+u lines up under the rows below.
                // With K = 3 the rows read Pr(      xb+u<_cut1), Pr(_cut1<xb+u<_cut2) and
                // Pr(_cut2<xb+u).
                p += std::string(6, ' ');
            }
            p += "xb+u";
            if (j < K) {
                std::snprintf(cut, sizeof cut, "_cut%d", j);
                p += std::string("<") + cut;
            }
            p += ")";
        }
        disp_kmcl_at(LEVEL_TEXT, "   ");
        disp_text_at(LEVEL_TEXT, p);
        // The size is unsigned, so the test keeps 27 - p.size() from wrapping round. The first row
        // with K = 3 has 20 characters and gets 7 blanks.
        if (p.size() < 27) disp_kmcl_at(LEVEL_TEXT, std::string(27 - p.size(), ' '));
        disp_text_at(LEVEL_RESULT, dfmt_number_to(buf, "%7.4f", tab->proportion[j - 1]));
        disp_kmcl_at(LEVEL_TEXT, "\n");
    }
    return interp.break_flag;
}

int ologit_display(bool coef, bool table, bool odds_ratios)
{
    mlk_context ctx{};
    ologit_cat_table tab{};
    // A record that is not found leaves the zeroed local as it is: status 0, no determined
    // observations and an outcome table without rows.
    if (const void *p = nobj_find("probit", EST_KIND, nullptr)) std::memcpy(&ctx, p, sizeof ctx);
    if (const void *p = nobj_find("oprobit", EST_KIND, nullptr)) std::memcpy(&tab, p, sizeof tab);
    est_results_to_legacy();
    if (coef && interp.quiet_level < 3) {
        const int saved_class = matst.matrix_class;
        matst.matrix_class = MAT_CLASS_EST;
        const char *title = est.est_state == OLOGIT_KIND_PROBIT ? "Ordered probit estimates" : "Ordered logit estimates";
        // A nonzero return ends the display at once with the Break flag, ahead of the status test
        // that gives 430.
        if (est_display_top(&ctx, title)) {
            matst.matrix_class = saved_class;
            return interp.break_flag;
        }
        est_table_pending_label(ctx.depvar);
        est_table_header(odds_ratios ? "Odds Ratio" : "Coef.");
        disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c +}{hline 64}\n");
        // k_aux is the number of cut points, K - 1, which stand after the slopes in the
        // coefficient vector.
        const int rc = est_table_row(odds_ratios, ctx.k_aux, -1, -1, 0, true);
        matst.matrix_class = saved_class;
        if (rc) return rc;
        disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c BT}{hline 64}\n");
        if (ctx.est_counts[OLOGIT_DETERMINED] > 0) determined_note(ctx.est_counts[OLOGIT_DETERMINED]);
        // The return value can be dropped because it is the Break flag, which is read again at the
        // end.
        if (table) ologit_prob_table(&ctx, &tab);
    }
    // A fit stopped at its iteration limit (or with a ridged Hessian) is
    // shown with the header's note and reported as 430, with or without
    // the output.
    if (ctx.status == 3 || ctx.status == 4) return 430;
    return interp.break_flag;
}
