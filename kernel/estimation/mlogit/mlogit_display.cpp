// The output of _mlogit, after a fit and on a replay: the title and the
// estimation header, the constraints, the cluster note, one block of the
// coefficient table per equation (or relative-risk ratios with rrr) and
// the line that names the base outcome. Everything is read from the saved
// context "probit", the saved outcome table "mlogit", "_bv", "_bn" and e().
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/estimation/wald/cns_cmds.h"
#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int EST_KIND = 5;

// Restores the matrix class on every path.
struct class_scope {
    int saved = matst.matrix_class;
    class_scope() { matst.matrix_class = MAT_CLASS_EST; }
    ~class_scope() { matst.matrix_class = saved; }
};

}  // namespace

int mlogit_display(bool rrr)
{
    if (est.est_state != MLOGIT_KIND) return err_report(301);
    int32_t K = 0, k_out = 0;
    const void *saved_ctx = nobj_find("probit", EST_KIND, &K);
    const void *saved_out = nobj_find("mlogit", EST_KIND, &k_out);
    if (!saved_ctx || !saved_out) return err_report(301);
    // The saved records may have been remade from Kavu vectors, whose layouts
    // can be shorter than the structures: only what they hold is copied.
    mlk_context ctx{};
    std::memcpy(&ctx, saved_ctx, std::min<uint64_t>(sizeof ctx, nobj_record(const_cast<void *>(saved_ctx))->length));
    mlogit_outcomes out{};
    std::memcpy(&out, saved_out, std::min<uint64_t>(sizeof out, nobj_record(const_cast<void *>(saved_out))->length));
    est_results_to_legacy();
    if (interp.quiet_level >= 3) return interp.break_flag;
    class_scope cls;
    est_header_top(&ctx, "Multinomial logistic regression");
    est_header_stats(&ctx);
    if (interp.break_flag) return interp.break_flag;
    if (int rc = cns_dispcns(MLOGIT_KIND, nullptr)) return rc;
    matst.matrix_class = MAT_CLASS_EST;
    vce_note_print();
    est_table_reset();
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c TT}{hline 64}\n");
    est_table_pending_label(ctx.depvar);
    est_table_header(rrr ? "RRR" : "Coef.");
    const int neq = out.k_out - 1;
    const int keq = neq > 0 ? K / neq : 0;
    // Equation e is row e of "_b"; its stubs are the labels of the first
    // equation's elements, which every equation shares.
    const int32_t df = est_df_from_eret();
    for (int e = 0; e < neq; ++e) {
        char name[EQ_NAME_SIZE];
        mlogit_eq_name(e, name);
        est_table_eqline(name);
        if (int rc = est_table_row_values(rrr, 0, df, e, 0, keq, e, true)) return rc;
    }
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c BT}{hline 64}\n");
    char base[EQ_NAME_SIZE];
    mlogit_eq_name(neq, base);
    const std::string line = std::string("(") + ctx.depvar + "==" + base + " is the base outcome)\n";
    disp_text_at(LEVEL_TEXT, line);
    return interp.break_flag;
}
