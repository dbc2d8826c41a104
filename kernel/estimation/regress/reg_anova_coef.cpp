// The version-10 anova coefficient table; see reg_anova_coef.h.
#include "kernel/estimation/regress/reg_anova_coef.h"

#include <cstring>
#include <string>

#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_view.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/expr/mathfn/dist_old.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int STRIPE_KIND = 49;

int text(const std::string &s) { return disp_kmcl_at(1, s); }
int result(const std::string &s) { return disp_kmcl_at(0, s); }
std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }
std::string blanks(int n) { return n > 0 ? std::string((size_t)n, ' ') : std::string(); }

// The label of design column i: its pieces on lines of their own, the
// last padded to 16 columns (or, from 16 characters on, followed by a new
// line of 16 blanks).
void row_label(const anova10_model *m, int i, const ms_stripe *vn)
{
    std::string lines[3];
    if (m) anova10_column_label(m, i, vn, lines);
    std::string last = lines[0];
    text(kmcl_escape(lines[0]));
    for (int j = 1; j < 3; ++j) {
        if (lines[j].empty()) continue;
        text("\n");
        text(kmcl_escape(lines[j]));
        last = lines[j];
    }
    if (last.size() > 15) {
        text("\n");
        text(blanks(16));
    }
    else {
        text(blanks(16 - (int)last.size()));
    }
}

}  // namespace

int reg_anova_coef_table(const anova10_view *model, int k, const double *V, const double *b, const char *title)
{
    reg_results r{};
    reg_results_get(&r);
    const int64_t ms = ksettings.matsize;
    const bool eform = title && *title;
    vce_note_print();
    est_table_reset();
    text("{hline 78}\n");
    const std::string op(r.depop, strnlen(r.depop, sizeof r.depop));
    est_table_colheads(1, eform ? title : "Coef.", r.depvar, op.c_str(), true);
    text("{hline 13}{char -}{hline 64}\n");
    if (interp_poll_break(winpoll.pollrate[1])) return 1;
    const double level = perm_settings.cilevel / 100.0;
    est_row_stats st{};
    st.df = r.df_r > 0x7fffffff ? 0x7fffffff : (int32_t)r.df_r;
    st.mult = r.df_r > 0 ? bif_invt_old(level, (double)r.df_r) : MISS;
    const ms_stripe *vn = ms_find_stripe("vn", STRIPE_KIND);
    const anova10_model *m = model ? model->model : nullptr;
    for (int i = 0; i < k; ++i) {
        row_label(m, i, vn);
        const double v = V[(int64_t)i * ms + i];
        if (v == 0 && b[i] == 0) {
            text("(dropped)");
        } else {
            est_row_compute(eform, b[i], r.mse * v, &st);
            result(num("%9.0g", st.b) + "  " + num("%9.0g", st.se) + " " + num("%8.2f", st.stat) + "   " +
                   num("%5.3f", st.p) + "    " + num("%9.0g", st.lower) + "   " + num("%9.0g", st.upper));
        }
        text("\n");
        if (interp_poll_break(winpoll.pollrate[1])) return 1;
    }
    text("{hline 78}\n");
    return interp.break_flag ? 1 : 0;
}
