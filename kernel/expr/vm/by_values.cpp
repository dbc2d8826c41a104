// The by prefix's values for expressions, read from the by fields of
// `interp`.
#include "kernel/expr/vm/by_values.h"

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"

namespace {
// Expressions read the state of a by prefix here, straight from interp. The group values fall back
// to 1, as for a single group, unless the mode is 2 or 3, whereas by_active accepts any non-zero
// mode.
bool groups_running() { return interp.by_prog_current.mode == 2 || interp.by_prog_current.mode == 3; }
}  // namespace

int by_active() { return interp.by_prog_current.mode != 0 ? 1 : 0; }

int64_t by_last_call() { return groups_running() ? interp.by_prog_current.last_call : 1; }

int64_t by_group_index() { return groups_running() ? interp.by_prog_current.group_no : 1; }

int64_t by_group_bound(int first)
{
    if (!groups_running()) return 1;
    return first ? interp.by_prog_current.first_obs : interp.by_prog_current.last_obs;
}

void by_obs_window(int64_t *first, int64_t *last)
{
    // The window depends on by_phase, not on the mode that the group values test.
    if (interp.by_phase != 0) {
        *first = interp.obs_base_first;
        *last = interp.obs_base_last;
        return;
    }
    *first = 1;
    *last = static_cast<int64_t>(dsa_sys.mirror.N);
}
