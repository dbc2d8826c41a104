// Plug-in slots for the dataset: sizes, the call's variable list, sample
// and range, numeric cells by the read and write rules of each storage
// type, and string and strL values. Cell addresses come from the store's
// segment arithmetic; nothing is allocated per call.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/programs/plugin/plugin_slots.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number_put.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"

namespace {

constexpr double MISS = 0x1p1023;

// ---- bounds ---------------------------------------------------------------------------

inline const dsa_store *store() { return dsa_sys.cur; }

inline int32_t saturate(int64_t n)
{
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int32_t)n;
}

inline bool var_ok(int var)
{
    const dsa_store *s = store();
    return s && var >= 1 && (uint32_t)var <= s->K;
}

inline bool obs_ok(int obs)
{
    const dsa_store *s = store();
    return s && obs >= 1 && (uint64_t)obs <= dsa_nobs(s);
}

// The dataset variable at position i of the call's list, or 0 when i lies
// outside the list (limit: the list's length) or the entry is no variable.
inline int list_var(int i, int32_t limit)
{
    const syntax_ctx &sc = syntax_global;
    if (!sc.varlist || i < 1 || i > limit || i > sc.var_count)
        return 0;
    const int v = sc.varlist[i - 1];
    return var_ok(v) ? v : 0;
}

// The checked slots accept the typed list only; the fast twins any entry
// of the list the parse left (the whole dataset when none was typed).
inline int32_t typed_count() { return syntax_global.has_varlist ? syntax_global.var_count : 0; }
inline int list_var_checked(int i) { return list_var(i, typed_count()); }
inline int list_var_any(int i) { return list_var(i, syntax_global.var_count); }

// ---- the read and write rules ------------------------------------------------------------

// The cell as a double, extended missing values kept; "." for a string.
inline double read_cell(int var, int obs) { return expr_cell_number(var, obs); }

// x into the cell by the write rule of its type; strings are left alone.
void write_cell(int var, int obs, double x)
{
    dsa_store *s = dsa_sys.cur;
    dsa_put_number(s, var, (uint64_t)obs, s->typ[var - 1], x);
}

// ---- sizes, the list and the sample ------------------------------------------------------

int nobs() { return store() ? saturate((int64_t)dsa_nobs(store())) : 0; }
int nvars_dataset() { return store() ? saturate(store()->K) : 0; }
int nvars() { return typed_count(); }
int in_first() { return saturate(syntax_global.first); }
int in_last() { return saturate(syntax_global.last); }

int if_true(int obs)
{
    syntax_ctx *sc = &syntax_global;
    if (!sc->has_if || !sc->if_expr)
        return 1;
    if (!obs_ok(obs))
        return 0;
    return expr_eval_obs(sc, sc->if_expr, obs) == 0.0 ? 0 : 1;
}

int var_lookup(const char *name, int mode)
{
    const dsa_store *s = store();
    if (!name || !s)
        return 0;
    const int found = varname_lookup(name, mode, !interp.varabbrev, dsa_sys.mirror.nam, (int)s->K);
    if (found < 1)
        return found;
    return (uint32_t)found <= s->K ? list_var_any(found) : 0;
}

int is_string(int i)
{
    const int v = list_var_any(i);
    if (!v)
        return 0;
    const storage_type t = store()->typ[v - 1];
    return storage_type_is_str(t) || t == ST_STRL ? 1 : 0;
}

int is_strl(int i)
{
    const int v = list_var_any(i);
    return v && store()->typ[v - 1] == ST_STRL ? 1 : 0;
}

void abbrev_name(char *name, double width)
{
    if (!name)
        return;
    size_t n = std::strlen(name);
    while (n > 0 && name[n - 1] == ' ')
        name[--n] = '\0';
    if (!(width < MISS))
        return;
    double w = std::floor(width + 0.5);
    w = std::clamp(w, -2147483647.0, 2147483647.0);
    const char *shown = ts_varname_lookup(name, (int)w);
    // The caller's buffer holds the name: a result never grows past it.
    if (shown && std::strlen(shown) <= n)
        std::memmove(name, shown, std::strlen(shown) + 1);
}

// ---- numeric cells --------------------------------------------------------------------------

// Slots 19 and 20 alike: "." outside the dataset.
double data_var(int var, int obs) { return var_ok(var) && obs_ok(obs) ? read_cell(var, obs) : MISS; }

int data(int i, int obs, double *value)
{
    const int v = list_var_checked(i);
    if (!v || !obs_ok(obs))
        return 498;
    if (value)
        *value = read_cell(v, obs);
    return 0;
}

int data_fast(int i, int obs, double *value)
{
    if (!value)
        return 0;
    const int v = list_var_any(i);
    *value = v && obs_ok(obs) ? read_cell(v, obs) : MISS;
    return 0;
}

int store_var_fast(int var, int obs, double x)
{
    if (var_ok(var) && obs_ok(obs))
        write_cell(var, obs, x);
    return 0;
}

int store_value(int i, int obs, double x)
{
    const int v = list_var_checked(i);
    if (!v || !obs_ok(obs))
        return 498;
    write_cell(v, obs, x);
    return 0;
}

// ---- strings ------------------------------------------------------------------------------

// The text is cut at max bytes and copied into a str# cell: a shorter text
// keeps its NUL, one of the cell's width or more fills it without one.
int store_str_cut(int i, int obs, const char *text, size_t max)
{
    const int v = list_var_any(i);
    if (!text || !v || !obs_ok(obs))
        return 0;
    dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[v - 1];
    if (!storage_type_is_str(t))
        return 0;
    const size_t length = strnlen(text, max);
    char *cell = dsa_cell_at(s, v, (uint64_t)obs);
    const size_t n = std::min(length + 1, (size_t)t);
    std::memcpy(cell, text, std::min(n, length));
    if (n > length)
        cell[length] = '\0';
    return 0;
}

int store_str(int i, int obs, const char *text) { return store_str_cut(i, obs, text, KORVA_PG_STORE_STR_MAX_V2); }
int store_str_v3(int i, int obs, const char *text) { return store_str_cut(i, obs, text, KORVA_PG_STORE_STR_MAX); }

// The bytes of a string value in place: a str# cell up to its NUL, a strL
// value whole; null when (i, obs) lies outside the list or the dataset.
const char *value_bytes(int i, int obs, int64_t *length, bool *binary)
{
    *length = 0;
    *binary = false;
    const int v = list_var_any(i);
    if (!v || !obs_ok(obs))
        return nullptr;
    return dsa_str_cell_bytes(store(), v, (uint64_t)obs, length, binary);
}

// A string value with its NUL into buf: str# whole, strL up to 2,045 bytes
// (2,046 binary), numeric "", all cut at max bytes.
int str_cut(int i, int obs, char *buf, int64_t max)
{
    if (!buf)
        return 0;
    int64_t n = 0;
    bool binary = false;
    const char *p = value_bytes(i, obs, &n, &binary);
    if (!p) {
        buf[0] = '\0';
        return 0;
    }
    n = std::min({n, binary ? (int64_t)ST_STR_MAX + 1 : (int64_t)ST_STR_MAX, max});
    std::memcpy(buf, p, (size_t)n);
    buf[n] = '\0';
    return 0;
}

int str_value(int i, int obs, char *buf) { return str_cut(i, obs, buf, KORVA_PG_STR_BUF_V2 - 1); }
int str_value_v3(int i, int obs, char *buf) { return str_cut(i, obs, buf, KORVA_PG_STR_BUF - 1); }

int strl_is_binary(int i, int obs)
{
    int64_t n = 0;
    bool binary = false;
    return value_bytes(i, obs, &n, &binary) && binary ? 1 : 0;
}

int strl_length(int i, int obs)
{
    int64_t n = 0;
    bool binary = false;
    return value_bytes(i, obs, &n, &binary) ? saturate(n) : 0;
}

// Up to len bytes of the value into buf: a text keeps room for its NUL (a
// text cut to fit answers len - 1), a binary value does not; -1 with buf
// emptied when the value cannot be had, and -1 with nothing written when
// len leaves no room at all.
int strl_read(int i, int obs, char *buf, int len)
{
    if (!buf)
        return 0;
    if (len <= 0)
        return -1;
    int64_t n = 0;
    bool binary = false;
    const char *p = value_bytes(i, obs, &n, &binary);
    if (!p) {
        buf[0] = '\0';
        return -1;
    }
    if (binary) {
        const int64_t m = std::min<int64_t>(n, len);
        std::memcpy(buf, p, (size_t)m);
        return (int)m;
    }
    const int64_t m = std::min<int64_t>(n, (int64_t)len - 1);
    std::memcpy(buf, p, (size_t)m);
    buf[m] = '\0';
    return (int)m;
}

}  // namespace

void pg_fill_data_slots(pg_callbacks *t, int major)
{
    t->pg_data_var_fast = data_var;
    t->pg_data_var = data_var;
    t->pg_nobs = nobs;
    t->pg_nvars_dataset = nvars_dataset;
    t->pg_var_lookup = var_lookup;
    t->pg_is_string = is_string;
    t->pg_abbrev_name = abbrev_name;
    t->pg_store_var_fast = store_var_fast;
    t->pg_store = store_value;
    t->pg_store_str = major == 3 ? store_str_v3 : store_str;
    t->pg_if_true = if_true;
    t->pg_in_first = in_first;
    t->pg_in_last = in_last;
    t->pg_nvars = nvars;
    t->pg_data = data;
    t->pg_data_fast = data_fast;
    t->pg_str = major == 3 ? str_value_v3 : str_value;
    t->pg_is_strl = is_strl;
    t->pg_strl_is_binary = strl_is_binary;
    t->pg_strl_length = strl_length;
    t->pg_strl_read = strl_read;
}
