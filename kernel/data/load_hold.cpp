/*
 * Brackets a load: with no data or no `clear` nothing is held, yet the end step still restores or
 * commits.
 */
#include "kernel/data/load_hold.h"

#include "kernel/data/store/dsa_store.h"

int load_hold_begin(parse_ctx *pc, load_hold *h)
{
    if (dsa_sys.mirror.K == 0 && dsa_sys.mirror.N == 0) return 0;
    if (!opt_clear_given(pc)) return 0;
    return dsa_hold_begin(&h->held, DSA_HOLD_EMPTY);
}

int load_hold_end(load_hold *h, int rc)
{
    if (rc) dsa_hold_restore(&h->held);
    else dsa_hold_commit(&h->held);
    return rc;
}
