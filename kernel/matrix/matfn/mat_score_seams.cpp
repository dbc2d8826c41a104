// The factor-variable columns of matrix score as they answer without lists
// made from stripes.
#include "kernel/matrix/matfn/mat_score_seams.h"

#include "kernel/interp/err_msg.h"
#include "kernel/matrix/stripe/ms_types.h"

bool ms_has_fv_columns(const ms_stripe *ms, int first, int end)
{
    for (int i = first; i < end; ++i) {
        const ms_term *t = ms->heap[i].h_el->term;
        if (t && t->type != MS_TT_simple) return true;
    }
    return false;
}

int fvlist_from_stripe(const ms_stripe *ms, int first, int end)
{
    (void)ms;
    (void)first;
    (void)end;
    return err_report(198);
}
