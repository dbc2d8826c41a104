/*
 * Answers questions about the current by-group from one shared record, which the functions here
 * only read. State 1 counts as active but not as running, so the fallback values still apply then.
 */
#include "kernel/data/by_group.h"

#include "kernel/data/dsa_store.h"

by_group_state by_group;

namespace {
bool groups_running() { return by_group.state == 2 || by_group.state == 3; }
}  // namespace

bool by_group_active() { return by_group.state != 0; }

int by_rc0_mode() { return groups_running() ? by_group.last_call : 1; }

int64_t by_group_count() { return groups_running() ? by_group.index : 1; }

int64_t by_group_bound(int first)
{
    if (!groups_running()) return 1;
    return first ? by_group.first : by_group.last;
}

void by_group_window(int64_t *first, int64_t *last)
{
    if (groups_running()) {
        *first = by_group.first;
        *last = by_group.last;
        return;
    }
    // _No_ is one more than the last observation: 11 gives the window 1 to 10, and no dataset
    // gives the empty window 1 to 0.
    const dsa_store *s = dsa_sys.cur;
    *first = 1;
    *last = s && s->_No_ > 0 ? static_cast<int64_t>(s->_No_) - 1 : 0;
}
