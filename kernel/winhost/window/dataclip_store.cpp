// The Data Editor's paste into the dataset (see the header).
#include "kernel/winhost/window/dataclip_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_number_put.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strval.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

// Each put settles the variable's storage type first, then writes to the store and advances the
// dataset-changed counter, so a failed recast returns before any cell is touched. Types and the
// observation count are read from dsa_sys.mirror, while writes go through dsa_sys.cur. Variables
// are numbered from 1 but the mirror's types and the format and label slots from 0, hence the v -
// 1. dataclip_paste_end comes last and marks what the windows must refresh.
storage_type var_type(int32_t v) { return dsa_sys.mirror.typ[v - 1]; }

// The type x needs in a variable of type t: a float that set type double
// asks for becomes a double.
storage_type promoted(storage_type t, double x)
{
    storage_type k = type_promote_for_value(t, x);
    // A variable that is already float and stays float has k == t, so it is not raised to double
    // here.
    if (k != t && k == ST_FLOAT && (storage_type)perm_settings.type == ST_DOUBLE) k = ST_DOUBLE;
    return k;
}

storage_type string_type_for(int64_t n)
{
    if (n > ST_STR_MAX) return ST_STRL;
    // A str# type's value is its width in bytes: 12 bytes give type 12, and an empty text still
    // needs type 1.
    return (storage_type)std::max<int64_t>(n, 1);
}

int put_strl_text(int32_t v, int64_t obs, std::string_view text)
{
    std::string z(text);
    // The terminating zero is part of the stored length of a text strL, so "abc" goes in as 4
    // bytes.
    z.push_back('\0');
    return dsa_put_strl_bytes(dsa_sys.cur, v, (uint64_t)obs, STRVAL_TEXT, (int64_t)z.size(), z.data());
}

}  // namespace

int dataclip_recast(int32_t v, storage_type t)
{
    // An equal type returns before the format counter moves, so only a real recast counts as a
    // format change.
    if (var_type(v) == t) return 0;
    const int rc = var_recast(v, t, (int64_t)dsa_sys.mirror.N);
    if (rc == 0) data_change_count(FORMAT_CHANGE_COUNTER);
    return rc;
}

int dataclip_put_number(int32_t v, int64_t obs, double x)
{
    if (int rc = dataclip_recast(v, promoted(var_type(v), x))) return rc;
    // The type is read again because the recast above may have changed it.
    dsa_put_number(dsa_sys.cur, v, (uint64_t)obs, var_type(v), x);
    data_changed_advance();
    return 0;
}

int dataclip_put_numbers(int32_t v, int64_t first, const double *x, int64_t n)
{
    storage_type nt = var_type(v);
    // The type found for one value is the starting point for the next, and the scan stops at
    // double. With n of 0 the type stays as it is and no recast follows.
    for (int64_t k = 0; k < n && nt != ST_DOUBLE; ++k) nt = promoted(nt, x[k]);
    if (int rc = dataclip_recast(v, nt)) return rc;
    dsa_put_number_run(dsa_sys.cur, v, first, nt, x, n);
    data_changed_advance_times(n);
    return 0;
}

int dataclip_put_text(int32_t v, int64_t obs, std::string_view text, int64_t widen_to)
{
    const storage_type t = var_type(v);
    // A str5 with widen_to 8 is recast to str8. A width above ST_STR_MAX makes the variable a
    // strL, so the branch below tests the type afresh.
    if (t != ST_STRL && widen_to > (int64_t)t) {
        if (int rc = dataclip_recast(v, string_type_for(widen_to))) return rc;
    }
    int rc = 0;
    if (var_type(v) == ST_STRL) rc = put_strl_text(v, obs, text);
    else dsa_put_str(dsa_sys.cur, v, (uint64_t)obs, std::string(text).c_str());
    if (rc == 0) data_changed_advance();
    return rc;
}

int dataclip_put_strl(int32_t v, int64_t obs, const char *bytes, int64_t length, bool binary)
{
    if (int rc = dataclip_recast(v, ST_STRL)) return rc;
    // Binary bytes keep their exact length, with no terminating zero added.
    const int rc = binary ? dsa_put_strl_bytes(dsa_sys.cur, v, (uint64_t)obs, STRVAL_BINARY, length, bytes)
                          : put_strl_text(v, obs, std::string_view(bytes, (size_t)length));
    if (rc == 0) data_changed_advance();
    return rc;
}

void dataclip_var_added() { data_changed_advance(); }

int dataclip_add_obs(int64_t obs)
{
    const int64_t n = (int64_t)dsa_sys.mirror.N;
    if (obs <= n) return 0;
    // obs is the total wanted, not the number to add: with 10 observations, 13 adds 3.
    if (int rc = dsa_add_obs(dsa_sys.cur, obs - n, 1)) return rc;
    data_changed_advance();
    return 0;
}

int dataclip_extend_obs(int64_t count)
{
    const int64_t n = (int64_t)dsa_sys.mirror.N;
    if (n >= count) return 0;
    if (int rc = dsa_add_obs(dsa_sys.cur, count - n, 1)) return rc;
    dsa_mirror_load(dsa_sys.cur);
    return 0;
}

void dataclip_describe_var(int32_t v, std::string_view label, std::string_view format, std::string_view vlabel)
{
    bool cut = false;
    if (!label.empty()) var_label_set(v, std::string(label).c_str(), &cut);
    if (!format.empty())
        std::strncpy(dsa_slot(dsa_sys.cur->fmt, (uint32_t)(v - 1)), std::string(format).c_str(), DSA_FMT_SLOT - 1);
    if (!vlabel.empty())
        std::strncpy(dsa_slot(dsa_sys.cur->lbl, (uint32_t)(v - 1)), std::string(vlabel).c_str(), DSA_LBL_SLOT - 1);
}

void dataclip_paste_end()
{
    for (int slot : {VARS_CHANGE_COUNTER, OBS_CHANGE_COUNTER, FORMAT_CHANGE_COUNTER, VARNAME_CHANGE_COUNTER,
                     LABEL_COUNTER})
        data_change_count(slot);
    // gui_refresh_compare reads this flag and clears it at the next refresh.
    data_change_counters.rebuild = 1;
    data_changed_advance();
}
