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
#include "kernel/data/vars/label_cmds.h"
#include "kernel/data/vars/varlist_compact.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/memory_cmd.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/names.h"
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

uint64_t host_data_nobs() { return dsa_sys.cur ? dsa_nobs(dsa_sys.cur) : 0; }

int64_t host_data_nvars() { return dsa_sys.cur ? dsa_sys.cur->K : 0; }

int64_t host_data_maxvar() { return ksettings.maxvar; }

namespace {

// The slot of variable v in one of the current store's tables of
// fixed-size texts, or null for a number out of range.
const char *var_slot(const char *table, size_t slot, int64_t v)
{
    if (!table || v < 1 || v > (int64_t)dsa_sys.mirror.K)
        return nullptr;
    return table + (size_t)(v - 1) * slot;
}

std::string text_or_empty(const char *text) { return text ? std::string(text) : std::string(); }

}  // namespace

std::string host_data_var_name(int64_t v) { return text_or_empty(var_slot(dsa_sys.mirror.nam, DSA_NAME_SLOT, v)); }

std::string host_data_var_label(int64_t v)
{
    if (v < 1 || v > (int64_t)dsa_sys.mirror.K)
        return std::string();
    char buffer[VARLAB_BUF_SIZE] = "";
    var_label_get_n((int)v, buffer, (int)sizeof buffer);
    return buffer;
}

std::string host_data_var_type(int64_t v)
{
    if (v < 1 || v > (int64_t)dsa_sys.mirror.K)
        return std::string();
    return text_or_empty(storage_type_name(dsa_sys.mirror.typ[v - 1]));
}

std::string host_data_var_format(int64_t v) { return text_or_empty(var_slot(dsa_sys.mirror.fmt, DSA_FMT_SLOT, v)); }

std::string host_data_var_vallab(int64_t v) { return text_or_empty(var_slot(dsa_sys.mirror.lbl, DSA_LBL_SLOT, v)); }

bool host_data_var_is_string(int64_t v)
{
    if (v < 1 || v > (int64_t)dsa_sys.mirror.K)
        return false;
    const storage_type t = dsa_sys.mirror.typ[v - 1];
    return storage_type_is_str(t) || t == ST_STRL;
}

uint16_t host_data_var_storage(int64_t v)
{
    return v < 1 || v > (int64_t)dsa_sys.mirror.K ? 0 : (uint16_t)dsa_sys.mirror.typ[v - 1];
}

const char *host_data_type_name(uint16_t type) { return type ? storage_type_name((storage_type)type) : ""; }

int64_t host_data_var_find(const char *name) { return varname_find_exact(name); }

std::vector<std::string> host_data_vallab_sets()
{
    std::vector<std::string> names;
    char name[130];
    for (void *p = nobj_iterate(nullptr, name, VLAB_KIND, nullptr); p; p = nobj_iterate(p, name, VLAB_KIND, nullptr))
        names.emplace_back(name);
    return names;
}

std::string host_data_label() { return text_or_empty(data_label_text()); }

void host_data_memory(double *used, double *allocated)
{
    memory_report_rec r{};
    if (dsa_sys.cur)
        memory_report(&r);
    *used = (double)(r.data_u + r.strl_u);
    *allocated = (double)(r.data_a + r.strl_a);
}

int host_data_varlist_kind(std::string_view list, bool *strings) { return varname_list_kind(list, strings); }

static_assert(HOST_VALLAB_CODE_DOT == VLAB_CODE_DOT);

bool host_data_vallab(const char *name, std::vector<host_vallab_entry> *entries)
{
    entries->clear();
    const vlab_set *set = vlab_find(name);
    if (!set)
        return false;
    entries->reserve((size_t)set->n);
    for (int i = 0; i < set->n; ++i)
        entries->push_back({vlab_val(set)[i], vlab_entry_text(set, i)});
    return true;
}

double host_data_vallab_code_value(int32_t code) { return vlab_code_value(code); }
std::string host_data_filename()
{
    const char *name = mac_value("S_FN");
    return name ? name : "";
}

const char *host_data_cur_var_name(int v) { return dsa_slot(dsa_sys.cur->nam, (uint32_t)v - 1); }

uint16_t host_data_cur_var_type(int v) { return dsa_sys.cur->typ[v - 1]; }

std::string host_data_cur_var_label(int v)
{
    char buf[VARLAB_BUF_SIZE];
    const char *label = var_label_get(v, buf);
    return label ? label : "";
}

const char *host_data_var_value_labels(int v) { return dsa_slot(dsa_sys.cur->lbl, (uint32_t)v - 1); }

int host_data_hidden_var() { return varname_find_last_e(); }

const char *host_data_str_cell(int v, uint64_t obs, int64_t *length, bool *binary)
{
    return dsa_str_cell_bytes(dsa_sys.cur, v, obs, length, binary);
}

void host_data_read_numbers(int v, int64_t first, int64_t last, double *out)
{
    dsa_read_numbers(dsa_sys.cur, v, first, last, out);
}

double host_data_missing() { return missing_double(0); }

static_assert(HOST_VLAB_MAX_ENTRIES == VLAB_MAX_ENTRIES, "the door's sets are the kernel's");

int32_t host_vlab_count(const char *name)
{
    const vlab_set *set = name && *name ? vlab_find(name) : nullptr;
    return set ? set->n : -1;
}

int host_vlab_arrays(const char *name, int32_t **values, char **texts, int32_t **offsets, int min_count)
{
    return vlab_arrays(name, values, texts, offsets, min_count);
}

int host_vlab_text(const char *name, double x, char *buf, int max_bytes, int size)
{
    const vlab_set *set = name && *name ? vlab_find(name) : nullptr;
    return set ? vlab_text(set, x, buf, max_bytes, size) : -1;
}


int64_t host_data_shown_nvars() { return dsa_sys.mirror.K; }
int32_t host_data_var_count() { return (int32_t)dsa_sys.mirror.K; }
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

uint64_t host_data_shown_nobs() { return dsa_sys.mirror.N; }

const char *host_data_var_name_ref(int32_t v) { return slot(dsa_sys.mirror.nam, DSA_NAME_SLOT, v); }

const char *host_data_var_format_ref(int32_t v) { return slot(dsa_sys.mirror.fmt, DSA_FMT_SLOT, v); }

const char *host_data_var_vallab_ref(int32_t v) { return slot(dsa_sys.mirror.lbl, DSA_LBL_SLOT, v); }

std::string_view host_data_var_label_view(int32_t v) { return var_label_view(v); }

bool host_data_any_var_label() { return var_label_any(); }

bool host_data_var_is_numeric(int32_t v)
{
    const dsa_mirror &m = dsa_sys.mirror;
    return m.typ && v >= 1 && (uint32_t)v <= m.K && storage_type_is_numeric(m.typ[v - 1]);
}

const char *host_data_name_abbrev(const char *name, int width) { return name_abbrev_display(name, width); }

bool host_data_name_resolve(char *text) { return name_check_short(text); }

int32_t host_data_counter_vars() { return data_change_counters.counter[VARS_CHANGE_COUNTER]; }

int32_t host_data_counter_varnames() { return data_change_counters.counter[VARNAME_CHANGE_COUNTER]; }

bool host_data_rebuild_pending() { return data_change_counters.rebuild != 0; }

double host_data_num_cell(int32_t v, int64_t o)
{
    return dsa_cell_number(dsa_sys.mirror.typ[v - 1], dsa_cell(v, (uint64_t)o));
}

const vlab_set *host_data_vlab_find(const char *name) { return vlab_find(name); }

bool host_data_vlab_text(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size)
{
    return vlab_text_checked(set, x, buf, max_bytes, buf_size);
}

double host_data_missing_k(int k) { return dsa_missing_k((uint64_t)k); }

bool host_data_is_missing(double x) { return double_is_missing(x); }

int host_data_var_lookup(const char *name)
{
    const dsa_mirror &m = dsa_sys.mirror;
    return varname_lookup(name, 11, interp.varabbrev == 0, m.nam, (int)m.K);
}

int host_data_var_new(const char *name, storage_type type) { return varname_check_new(name, type); }

bool host_data_replaced_take()
{
    const bool replaced = dataset_replaced_flag != 0;
    dataset_replaced_flag = 0;
    return replaced;
}

// ---- the Data Editor's clipboard and menus --------------------------------

int host_data_type_width(uint16_t type) { return storage_type_width((storage_type)type); }

int32_t host_data_vallab_code(double x) { return vlab_code(x); }

void host_data_num_cells(int32_t v, const int64_t *obs, int n, double *out)
{
    const storage_type t = dsa_sys.mirror.typ[v - 1];
    for (int k = 0; k < n; ++k) out[k] = dsa_cell_number(t, dsa_cell(v, (uint64_t)obs[k]));
}
