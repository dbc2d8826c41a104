// The coefficient table of matrix mlout: the results posted by ereturn post
// (or a kernel estimator) shown through the shared table printer, one
// block of rows or one block per equation.
#include <cstring>
#include <string>

#include "kernel/estimation/results/eret_post.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/ml/ml_mlout.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/output/text/disp.h"

namespace {

// Turns the stored estimation results into a printed table by driving the shared printer in a
// fixed order: reset, pending label, column heads, rows, closing rule. The header record decides
// the shape: whether standard errors appear, and whether rows form one block or one per equation.
// The entry point also refreshes a few legacy results and swaps in the confidence level and matrix
// class for the duration of the printing.
constexpr int STRIPE_KIND = 49;

int rule(const char *text)
{
    interp.output_level = 1;
    disp_set_style();
    return disp_text_mode(text, 1);
}

// The runs of equal equation names of the stripe: first index of each.
void equation_starts(const ms_stripe *cn, std::string *names, int *starts, int cap, int *count)
{
    *count = 0;
    for (int i = 0; i < cn->nel && *count < cap; ++i) {
        // Only neighbours are compared, so an equation that comes back after another one opens a
        // second block.
        const bool fresh = i == 0 || cn->heap[i].h_el->eq != cn->heap[i - 1].h_el->eq;
        if (!fresh) continue;
        char buf[1400] = {};
        ms_element_eqname(cn, i, buf);
        names[*count] = buf;
        starts[(*count)++] = i;
    }
}

int table(const char *eform, bool first, bool plus, int neq, const est_header &g)
{
    const bool ef = eform && eform[0];
    const bool use_vce = g.has_V != 0;
    vce_note_print();
    // Must come before the pending label: a label left over from an earlier table would otherwise
    // be printed as a stub here.
    est_table_reset();
    rule("{hline 13}{c TT}{hline 64}\n");
    est_table_pending_label(g.depname[0] ? g.depname : nullptr);
    const char *title = ef ? eform : "Coef.";
    if (use_vce) {
        if (est_table_header(title)) return 1;
    } else {
        std::string eq, name;
        const char *label = est_table.pending_label ? est_table.pending_label : "";
        const char *dot = std::strchr(label, '.');
        if (dot) eq.assign(label, static_cast<size_t>(dot - label)), name = dot + 1;
        else name = label;
        // A df of -2 asks for the coefficient title alone, without the headings for standard
        // errors, tests and limits.
        if (est_table_colheads(-2, title, name.c_str(), eq.empty() ? nullptr : eq.c_str(), false)) return 1;
        est_table.stub_open = false;
    }
    const ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
    if (!cn) return 950;
    int rc = 0;
    if (!g.has_equations) {
        rule("{hline 13}{c +}{hline 64}\n");
        rc = est_table_row(ef, 0, -1, cn->nel, -1, use_vce);
    } else {
        constexpr int CAP = 10000;
        static std::string names[CAP];
        // The extra slot holds the end sentinel, so block e is always starts[e] up to starts[e +
        // 1]. With starts 0 and 3 and 5 columns, the blocks are 0-2 and 3-4.
        static int starts[CAP + 1];
        int count = 0;
        equation_starts(cn, names, starts, CAP, &count);
        starts[count] = cn->nel;
        const int shown = first ? 1 : count < neq ? count : neq;
        const int32_t df = use_vce ? est_df_from_eret() : -1;
        for (int e = 0; e < shown && !rc; ++e) {
            // With first set, the single block goes under a plain rule and its equation name is
            // left out.
            if (first) rule("{hline 13}{c +}{hline 64}\n");
            else est_table_eqline(names[e].c_str());
            rc = est_table_row_values(ef, 0, df, 0, starts[e], starts[e + 1], e, use_vce);
        }
    }
    if (rc) return rc;
    // With plus the rule keeps the vertical bar going, so that more rows can follow below the
    // table.
    rule(plus ? "{hline 13}{c +}{hline 64}\n" : "{hline 13}{c BT}{hline 64}\n");
    return interp.break_flag ? 1 : 0;
}

}  // namespace

int ml_coef_table(const char *eform, int first, int plus, int neq, double level)
{
    est_header g{};
    int32_t attr = 0;
    // If no record is found, g stays zeroed: has_b is 0 and the call ends without a table, though
    // legacy result 5 has still been set.
    if (const void *p = nobj_find("gamma", 5, &attr)) std::memcpy(&g, p, sizeof g);
    if (g.n_obs > 0) legacy_result_set(1, static_cast<double>(g.n_obs));
    if (g.k > 0) legacy_result_set(3, g.k);
    legacy_result_set(5, eret_lookup("df_r") == RESULT_NUMERIC ? result_found_value() : MATH_MISSING);
    if (!g.has_b) return 0;
    const double saved = perm_settings.cilevel;
    const int saved_class = matst.matrix_class;
    perm_settings.cilevel = level;
    matst.matrix_class = MAT_CLASS_EST;
    // Every early exit of table() comes back through here, so the two saved globals are restored
    // on errors and breaks too.
    const int rc = table(eform, first != 0, plus != 0, neq, g);
    matst.matrix_class = saved_class;
    perm_settings.cilevel = saved;
    return rc;
}
