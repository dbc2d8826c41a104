// The desktop's entries to the dataset in memory.
#include "include/korva/host/dataset.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/varlist_compact.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/varlist_parse.h"

int host_data_changed() { return data_changed_count() != 0; }

std::string host_data_sort_names()
{
    std::string names;
    const dsa_store *s = dsa_sys.cur;
    if (!s || !s->srt)
        return names;
    for (int k = 0; s->srt[k]; ++k) {
        names += dsa_slot(s->nam, (uint32_t)s->srt[k] - 1);
        names += ' ';
    }
    return names;
}

int host_data_varlist_compact(std::string &list)
{
    // varlist_compact works in place in a buffer with one name slot of 129
    // bytes for every variable the dataset may hold, and the terminator.
    const size_t size = (size_t)ksettings.maxvar * 129 + 1;
    if (list.size() >= size)
        return 1;
    char *buffer = static_cast<char *>(mem_alloc(size));
    if (!buffer)
        return 1;
    std::memcpy(buffer, list.c_str(), list.size() + 1);
    list = varlist_compact(buffer);
    mem_free(buffer);
    return 0;
}

std::string host_data_char(const char *owner, const char *name)
{
    int length = 0;
    const char *text = char_get(owner, name, &length);
    if (!text || length <= 0)
        return std::string();
    // At most size - 1 bytes, as a copy into a macro-sized buffer keeps.
    const int64_t size = (int64_t)std::min<uint64_t>(mac_capacity(), (uint64_t)char_text_limit());
    return std::string(text, (size_t)std::min<int64_t>(length, size - 1));
}

// ---- the variables and observations, by number ----------------------------

namespace {

// Slot v of one of the mirror's tables of fixed-width slots, "" out of range.
const char *slot(const char *table, size_t width, int32_t v)
{
    if (!table || v < 1 || (uint32_t)v > dsa_sys.mirror.K)
        return "";
    return table + (size_t)(v - 1) * width;
}

}  // namespace

uint32_t host_data_vars() { return dsa_sys.mirror.K; }

uint64_t host_data_obs() { return dsa_sys.mirror.N; }

const char *host_data_var_name(int32_t v) { return slot(dsa_sys.mirror.nam, DSA_NAME_SLOT, v); }

const char *host_data_var_format(int32_t v) { return slot(dsa_sys.mirror.fmt, DSA_FMT_SLOT, v); }

const char *host_data_var_vlabel(int32_t v) { return slot(dsa_sys.mirror.lbl, DSA_LBL_SLOT, v); }

std::string_view host_data_var_label(int32_t v) { return var_label_view(v); }

bool host_data_any_var_label() { return var_label_any(); }

const char *host_data_var_type_name(int32_t v)
{
    const dsa_mirror &m = dsa_sys.mirror;
    return m.typ && v >= 1 && (uint32_t)v <= m.K ? storage_type_name(m.typ[v - 1]) : "";
}

bool host_data_var_is_numeric(int32_t v)
{
    const dsa_mirror &m = dsa_sys.mirror;
    return m.typ && v >= 1 && (uint32_t)v <= m.K && storage_type_is_numeric(m.typ[v - 1]);
}

const char *host_data_name_abbrev(const char *name, int width) { return name_abbrev_display(name, width); }

bool host_data_name_resolve(char *text) { return name_check_short(text); }

const char *host_data_file_name()
{
    const char *fn = mac_value("S_FN");
    return fn ? fn : "";
}

int32_t host_data_counter_vars() { return data_change_counters.counter[VARS_CHANGE_COUNTER]; }

int32_t host_data_counter_varnames() { return data_change_counters.counter[VARNAME_CHANGE_COUNTER]; }

bool host_data_rebuild_pending() { return data_change_counters.rebuild != 0; }

storage_type host_data_var_type(int32_t v)
{
    const dsa_mirror &m = dsa_sys.mirror;
    return m.typ && v >= 1 && (uint32_t)v <= m.K ? m.typ[v - 1] : 0;
}

double host_data_num_cell(int32_t v, int64_t o)
{
    return dsa_cell_number(dsa_sys.mirror.typ[v - 1], dsa_cell(v, (uint64_t)o));
}

const char *host_data_str_cell(int32_t v, int64_t o, int64_t *n, bool *binary)
{
    return dsa_str_cell_bytes(dsa_sys.cur, v, (uint64_t)o, n, binary);
}

const vlab_set *host_data_vlab_find(const char *name) { return vlab_find(name); }

bool host_data_vlab_text(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size)
{
    return vlab_text_checked(set, x, buf, max_bytes, buf_size);
}

uint32_t host_data_vars_max() { return dsa_sys.mirror.K_max; }

double host_data_missing(int k) { return dsa_missing_k((uint64_t)k); }

bool host_data_is_missing(double x) { return double_is_missing(x); }

int host_data_var_lookup(const char *name)
{
    const dsa_mirror &m = dsa_sys.mirror;
    return varname_lookup(name, 11, interp.varabbrev == 0, m.nam, (int)m.K);
}

int host_data_var_name_free(const char *name, storage_type type) { return varname_check_new(name, type); }

bool host_data_replaced_take()
{
    const bool replaced = dataset_replaced_flag != 0;
    dataset_replaced_flag = 0;
    return replaced;
}
