// Dropping everything loaded: the steps run in a fixed order, so that what
// a later step frees no longer refers to what an earlier one dropped.
#include "kernel/data/discard_all.h"

#include "kernel/data/discard_neighbours.h"
#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_vars.h"
#include "kernel/estimation/est_neighbours.h"
#include "kernel/estimation/stored_results.h"
#include "kernel/interp/ado_autoload.h"
#include "kernel/interp/creturn_neighbours.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/nobj_store.h"
#include "kernel/interp/shutdown_neighbours.h"
#include "kernel/interp/varname.h"
#include "kernel/winhost/l10n_texts.h"

namespace {

constexpr int SERSETS = 2000;
// Named objects freed by step 4, in this order: the by prefix's saved
// parse, business calendars, kind 4, pooled string lists, postfile records.
constexpr int DROPPED_KINDS[] = {3, NOBJ_BCAL, 4, NOBJ_STRPOOL, 18};

// Step 3: the estimation-sample variable "(e)" goes with e(). It is moved
// to the temporary cut point, which then moves down past it, so that it
// and every temporary variable beyond the cut are dropped.
void drop_esample_var()
{
    dsa_store *s = dsa_sys.cur;
    if (!s)
        return;
    const int v = varname_find_last_e();
    const int cut = interp.committed_vars;
    if (v <= 0 || v > cut || cut > static_cast<int>(s->K))
        return;
    if (v != cut)
        dsa_move_var(v, cut, &interp.syntax, 1);
    kv_views_drop_var(v);
    interp.committed_vars = cut - 1;
    dsa_drop_vars_after(s, static_cast<uint32_t>(interp.committed_vars), 0);
}

}  // namespace

void discard_all()
{
    // 1. Dialogs.
    dlg_close_all();
    // 2. Class items, sersets and the estimation results.
    cls_free_all();
    serset_drop_current();
    for (int n = 0; n < SERSETS; ++n)
        serset_drop(n);
    eret_clear(0);
    // 3.
    drop_esample_var();
    // 4.
    for (int kind : DROPPED_KINDS)
        nobj_free_kind(kind);
    fv_slots_reset();
    est_hold_release_all();
    // 5. Globals of the estimation results that clearing e() keeps.
    drop_S_E_objects(NOBJ_GLOBAL_MACRO);
    // 6. r(), the legacy result slots, programs loaded from files, graphs.
    result_clear_all();
    program_drop_unused();
    gr_close_all();
    // 7., 8.
    gr_tmpfile_close();
    kavu_free_autoloaded();
    java_discard();
    // 9.
    l10n_cache_clear();
    est_hold_tmpfile_erase();
}
