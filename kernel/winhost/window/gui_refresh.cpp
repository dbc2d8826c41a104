// The comparison behind the refresh after each command.
#include "kernel/winhost/window/gui_refresh.h"

#include "kernel/interp/core/interp_state.h"

// Decides which views to refresh by comparing the kernel's change counters with the copies kept
// here. gui_refresh_compare uses up what it reports: it stores the counters as seen and clears the
// three flags, so a second call straight after it can find a change only through interp.last_rc.
gui_refresh_state_t gui_refresh_state = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};

void gui_refresh_reset()
{
    for (int32_t &c : gui_refresh_state.seen)
        c = 1;
}

gui_refresh_plan gui_refresh_compare()
{
    const data_change_counters_t &now = data_change_counters;
    // Any difference counts, so a counter that went down is a change too.
    auto moved = [&](int slot) { return now.counter[slot] != gui_refresh_state.seen[slot]; };
    gui_refresh_plan plan;
    bool any_counter = false;
    for (int slot = 0; slot < DATA_CHANGE_SLOTS; ++slot)
        any_counter = any_counter || moved(slot);
    const bool replaced = now.replaced != 0, rebuild = now.rebuild != 0, saved = now.saved != 0;
    plan.rebuild_variables = replaced;
    // A nonzero return code alone sets changed, and with it data_editor, even when no counter
    // moved.
    plan.changed = interp.last_rc != 0 || any_counter || saved || replaced || rebuild;
    if (plan.changed || rebuild) {
        plan.data_editor = true;
        plan.structure_changed = moved(DATA_CHANGED_COUNTER) || moved(VARS_CHANGE_COUNTER) ||
                                 moved(OBS_CHANGE_COUNTER) || moved(SORT_CHANGE_COUNTER);
        plan.values_changed = rebuild || moved(FORMAT_CHANGE_COUNTER) || moved(VARNAME_CHANGE_COUNTER) ||
                              moved(VLNAME_COUNTER) || moved(LABEL_COUNTER);
    }
    plan.variables_manager = replaced || rebuild || moved(LABEL_COUNTER) || moved(VLNAME_COUNTER) ||
                             moved(FORMAT_CHANGE_COUNTER) || moved(CHAR_CHANGE_COUNTER) ||
                             moved(VARNAME_CHANGE_COUNTER);
    plan.value_label_manager = moved(VLNAME_COUNTER) || moved(LABEL_COUNTER);
    plan.notes_dialog = moved(CHAR_CHANGE_COUNTER);
    // The copies are updated only after the last moved() test; done earlier, every test would come
    // out false.
    for (int slot = 0; slot < DATA_CHANGE_SLOTS; ++slot)
        gui_refresh_state.seen[slot] = now.counter[slot];
    data_change_counters.saved = 0;
    data_change_counters.replaced = 0;
    data_change_counters.rebuild = 0;
    return plan;
}
