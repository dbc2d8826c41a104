// The dataset's change counts.
#include "kernel/data/store/dsa_changes.h"

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"

data_change_counters_t data_change_counters = {};
uint8_t dataset_replaced_flag = 0;
char dataset_file_name[5287] = {};

// Only a counter's moving counts, so it may run past the largest int and
// go on from the smallest.
void data_change_count(int slot)
{
    if (slot >= 0 && slot < DATA_CHANGE_SLOTS) {
        int32_t &c = data_change_counters.counter[slot];
        c = (int32_t)((uint32_t)c + 1u);
    }
}

void data_change_new_dataset()
{
    for (int slot = 0; slot < DATA_CHANGE_SLOTS; ++slot)
        if (slot != DATA_CHANGED_COUNTER) data_change_count(slot);
    data_change_counters.replaced = 1;
    data_change_counters.rebuild = 1;
    dataset_replaced_flag = 1;
}

void label_counter_advance() { data_change_count(LABEL_COUNTER); }
void vlname_counter_advance() { data_change_count(VLNAME_COUNTER); }

namespace {
// The variable number up to which data_changed_vars_from has counted.
int32_t changed_vars_mark = 0;

// Advances the dataset-changed counter for variable v unless its name
// marks it as internal.
void count_dataset_change(int v)
{
    const dsa_store *s = dsa_sys.cur;
    if (!s || v < 1 || static_cast<uint32_t>(v) > s->K) return;
    const char *name = dsa_slot(s->nam, static_cast<uint32_t>(v - 1));
    if ((name[0] == '_' && name[1] == '_') || name[0] == '(') return;
    if (name[0] == '_' && interp.version < 1110) return;
    data_changed_advance();
}

}  // namespace

void data_changed_var(int v)
{
    data_change_count(VARS_CHANGE_COUNTER);
    count_dataset_change(v);
}

namespace {

// The counter's one rule: 1 to 32,766, wrapping back to 1.
inline void advance(int32_t &c) { c = (c >= 32766) ? 1 : c + 1; }

}  // namespace

void data_changed_advance() { advance(data_changed_count()); }

void data_changed_advance_times(int64_t n)
{
    int32_t &c = data_changed_count();
    for (int64_t k = 0; k < n; ++k) advance(c);
}

void data_changed_vars_from(int32_t n)
{
    if (data_changed_count() == 0 && changed_vars_mark <= n) {
        int32_t from = changed_vars_mark < 1 ? 1 : changed_vars_mark;
        for (int32_t v = from; v <= n; ++v)
            data_changed_var(v);
    }
    changed_vars_mark = n;
}
