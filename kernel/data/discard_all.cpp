// discard and discard_all.
#include "kernel/data/discard_all.h"

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/data/store/varname.h"
#include "kernel/programs/programs_hooks.h"
#include "kernel/data/data_hooks.h"
#include "kernel/data/store/dsa_views.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/output/text/disp.h"

namespace {

// Named-object kinds discard frees: saved parses for by replay, business
// calendars, kind 4, pooled string lists and postfile records.
constexpr int DISCARD_KINDS[] = {3, 61, 4, 57, 18};
constexpr int FV_SLOTS = 50;
constexpr int GLOBAL_MACRO_KIND = 2;

// The estimation-sample variable goes with the estimation results: when it
// is among the kept variables it moves to the last kept place and is
// dropped with whatever follows.
void drop_esample_var()
{
    dsa_store *s = dsa_sys.cur;
    if (!s) return;
    const int e = varname_find_last_e();
    const int cut = interp.committed_vars;
    if (e <= 0 || e > cut) return;
    if (e != cut) dsa_move_var(e, cut, syntax_global.varlist, syntax_global.var_count);
    dsa_views_drop_var(e);
    interp.committed_vars = cut - 1;
    dsa_drop_vars_after(s, (uint32_t)(cut - 1), 0);
}

}  // namespace

void discard_all()
{
    data_discard_piece(data_hook.discard_dialogs);

    cls_free_all();
    data_discard_piece(data_hook.discard_sersets);
    eret_clear(0);

    drop_esample_var();

    for (int kind : DISCARD_KINDS) nobj_free_kind(kind);
    for (int slot = 0; slot < FV_SLOTS; ++slot) fvlist_reset_slot(&syntax_global, slot);
    data_discard_piece(data_hook.discard_est_holds);

    drop_S_E_objects(GLOBAL_MACRO_KIND);

    result_clear_all();
    program_drop_unused();
    data_discard_piece(data_hook.discard_graphs);

    data_discard_piece(data_hook.discard_kavu);
    programs_java_discard();

    l10n_cache_clear();
    data_discard_piece(data_hook.discard_est_hold_file);
}

int cmd_discard(int)
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED, SYNTAX_NOT_ALLOWED)) return rc;
    // An open path-diagram builder draws from the class instances that
    // discard would free: it must be closed first.
    if (data_hook.sem_builder_open && data_hook.sem_builder_open()) {
        disp_error_kmcl("-discard- not allowed while an SEM Builder is open\n");
        return 1;
    }
    // The graphs' part of discard frees the kept graphs and repaints the
    // graph windows on the screen, whose graphs stay shown.
    discard_all();
    return 0;
}
