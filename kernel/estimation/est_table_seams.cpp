// The row label of a table row as it prints without the estimator tables;
// see est_table_seams.h.
#include "kernel/estimation/est_table_seams.h"

#include <cstdio>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/varlist_parse.h"
#include "kernel/matrix/syntax_ctx.h"
#include "kernel/matrix/tsop.h"
#include "kernel/output/disp.h"

int est_print_row_stub(const syntax_ctx *ctx, int j)
{
    std::string name;
    // A column outside the varlist leaves the name empty, and the row still prints with 12 blanks.
    if (j >= 0 && j < ctx->var_count) {
        int v = ctx->varlist[j];
        const ts_operator *op = ctx->var_refs ? ctx->var_refs[j].op : nullptr;
        // With a time-series operator the variable number comes from var_refs, not from varlist.
        if (op) v = ctx->var_refs[j].var;
        if (v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K)) {
            if (op) name = ts_op_text(op, true);
            // Names lie in fixed-size slots and variables count from 1, so variable 3 starts two
            // slots in.
            name += dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
        }
    }
    char cell[64];
    // Shortening to 12 keeps the column bar aligned.
    std::snprintf(cell, sizeof cell, "%12s", name.empty() ? "" : name_abbrev_display(name.c_str(), 12));
    interp.output_level = 1;
    disp_set_style();
    disp_text(cell);
    return disp_text_mode(" {c |}", 1);
}
