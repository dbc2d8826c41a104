// Dropping and keeping variables and observations from Kavu:
// kr_dropvar(), kr_keepvar(), kr_dropobsin(), kr_keepobsin(),
// kr_dropobsif() and kr_keepobsif(). Every argument is checked in full
// before anything is dropped; the hidden estimation-sample variable is
// never dropped by name or number.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

constexpr double OBS_LIMIT = 1099511627775.0;

int64_t nvars() { return dsa_sys.cur ? static_cast<int64_t>(dsa_sys.cur->K) : 0; }
int64_t nobs() { return dsa_sys.cur ? static_cast<int64_t>(dsa_nobs(dsa_sys.cur)) : 0; }

bool all_missing_scalar(const KavuValue *v)
{
    return v->eltype == KV_REAL && v->rows == 1 && v->cols == 1 && kbi_missing(kbi_real_flat(v, 0));
}

// ---- variables ---------------------------------------------------------------------------------

// The variable numbers of a list: names exactly as stored, or numbers
// rounded half up in 1..K and not the estimation sample's. False (3300)
// for an element that names no variable.
bool var_numbers(const KavuValue *vars, std::vector<int32_t> *out)
{
    const int64_t K = nvars();
    const int e = varname_find_exact("(e)");
    for (int64_t k = 0; k < vars->cols; ++k) {
        int v;
        if (vars->eltype == KV_STRING) {
            const kbi_text t = kbi_text_at(vars, k);
            const std::string name(t.p, static_cast<size_t>(t.n));
            if (name.size() != std::strlen(name.c_str()) || name.size() > 128) return false;
            v = varname_find_checked(name.c_str(), false);
            if (v <= 0) return false;
        } else {
            const double x = std::floor(kbi_real_flat(vars, k) + 0.5);
            if (!(x >= 1 && x <= static_cast<double>(K))) return false;
            v = static_cast<int>(x);
        }
        if (v == e) return false;
        out->push_back(v);
    }
    return true;
}

void drop_or_keep_vars(int32_t n, bool keep)
{
    const KavuValue *vars = kv_arg(n, 1);
    if (int rc = kbi_need_value(vars)) return kbi_fail(rc);
    if (int rc = kbi_need_array(vars)) return kbi_fail(rc);
    if (vars->eltype != KV_REAL && vars->eltype != KV_STRING) return kbi_fail(3255);
    if (vars->rows != 1) return kbi_fail(3202);
    if (vars->cols == 0 || all_missing_scalar(vars)) {
        // No list keeps nothing (keep) or drops nothing (drop); the missing
        // value stands for every variable.
        if (keep == (vars->cols == 0)) dataset_clear(0);
        return kbi_return_empty(n);
    }
    if (vars->cols > ksettings.maxvar) return kbi_fail(3300);
    std::vector<int32_t> list;
    if (!var_numbers(vars, &list)) return kbi_fail(3300);
    syntax_ctx *ctx = &syntax_global;
    if (syntax_ctx_ensure(ctx)) return kbi_fail(3900);
    ctx->var_count = static_cast<int32_t>(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        ctx->varlist[k] = list[k];
        ctx->var_refs[k] = syntax_var_ref{nullptr, list[k]};
    }
    if (int rc = dsa_drop_or_keep_vars(ctx->varlist, ctx->var_count, keep ? 1 : 0, 0)) return kbi_fail(rc);
    kbi_return_empty(n);
}

void kbi_dropvar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_dropvar()";
    drop_or_keep_vars(n, false);
}

void kbi_keepvar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_keepvar()";
    drop_or_keep_vars(n, true);
}

// ---- observations ------------------------------------------------------------------------------

void drop_all_obs()
{
    dsa_store *s = dsa_sys.cur;
    if (s) dsa_truncate_obs(s, 0);
    data_changed_advance();
}

// The marker variable: a new byte variable under a fresh temporary name
// (so that a variable the user named "_delete" stays untouched), every
// observation marked `mark`. Its number, or minus the creation's code.
int marker_new(int8_t mark)
{
    char name[16];
    temp_name_new(name);
    const uint8_t saved = interp.varname_internal;
    interp.varname_internal = 1;
    const int rc = varname_check_new(name, ST_BYTE);
    interp.varname_internal = saved;
    if (rc) return -rc;
    dsa_store *s = dsa_sys.cur;
    const int v = static_cast<int>(s->K);
    for (uint64_t r = 1, N = dsa_nobs(s); r <= N; ++r) dsa_put_byte(s, v, r, mark);
    return v;
}

void marker_drop(int v)
{
    dsa_store *s = dsa_sys.cur;
    if (static_cast<int>(s->K) == v) dsa_drop_vars_after(s, static_cast<uint32_t>(v - 1), 0);
}

// Drops the observations the marker holds 1 for, then the marker.
void drop_marked(int v)
{
    var_mark_nonzero(v);
    marker_drop(v);
}

// An observation number rounded half up; 0 when it is missing or outside
// 1..N.
int64_t obs_number(double x)
{
    const double r = std::floor(x + 0.5);
    if (!(r >= 1 && r <= OBS_LIMIT && r <= static_cast<double>(nobs()))) return 0;
    return static_cast<int64_t>(r);
}

void drop_or_keep_in(int32_t n, bool keep)
{
    const KavuValue *obs = kv_arg(n, 1);
    if (int rc = kbi_need_value(obs)) return kbi_fail(rc);
    if (int rc = kbi_need_array(obs)) return kbi_fail(rc);
    if (int rc = kbi_need_real(obs)) return kbi_fail(rc);
    if (obs->cols != 1 && obs->cols != 2) return kbi_fail(3200);
    if (obs->rows == 0 || all_missing_scalar(obs)) {
        if (keep == (obs->rows == 0)) drop_all_obs();
        return kbi_return_empty(n);
    }
    const int8_t listed = keep ? 0 : 1;
    const int v = marker_new(keep ? 1 : 0);
    if (v < 0) return kbi_fail(-v);
    dsa_store *s = dsa_sys.cur;
    for (int64_t r = 0; r < obs->rows; ++r) {
        const int64_t a = obs_number(kbi_real_at(obs, r, 0));
        const int64_t b = obs->cols == 2 ? obs_number(kbi_real_at(obs, r, 1)) : a;
        if (a == 0 || b == 0 || a > b) {
            marker_drop(v);
            return kbi_fail(3300);
        }
        for (int64_t o = a; o <= b; ++o) dsa_put_byte(s, v, static_cast<uint64_t>(o), listed);
    }
    drop_marked(v);
    kbi_return_empty(n);
}

void kbi_dropobsin(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_dropobsin()";
    drop_or_keep_in(n, false);
}

void kbi_keepobsin(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_keepobsin()";
    drop_or_keep_in(n, true);
}

void drop_or_keep_if(int32_t n, bool keep)
{
    const KavuValue *sel = kv_arg(n, 1);
    if (int rc = kbi_need_value(sel)) return kbi_fail(rc);
    if (int rc = kbi_need_array(sel)) return kbi_fail(rc);
    if (int rc = kbi_need_real(sel)) return kbi_fail(rc);
    if (sel->cols != 1) return kbi_fail(3203);
    if (sel->rows != nobs()) return kbi_fail(3200);
    const int v = marker_new(0);
    if (v < 0) return kbi_fail(-v);
    dsa_store *s = dsa_sys.cur;
    const double *x = static_cast<const double *>(sel->data);
    for (int64_t r = 0; r < sel->rows; ++r) {
        const bool nonzero = x[r] != 0.0;  // missing values count as not 0
        dsa_put_byte(s, v, static_cast<uint64_t>(r + 1), nonzero != keep ? 1 : 0);
    }
    drop_marked(v);
    kbi_return_empty(n);
}

void kbi_dropobsif(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_dropobsif()";
    drop_or_keep_if(n, false);
}

void kbi_keepobsif(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_keepobsif()";
    drop_or_keep_if(n, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_dropkeep[] = {
    {"kr_dropvar", kbi_dropvar, 1, 1},
    {"kr_keepvar", kbi_keepvar, 1, 1},
    {"kr_dropobsin", kbi_dropobsin, 1, 1},
    {"kr_keepobsin", kbi_keepobsin, 1, 1},
    {"kr_dropobsif", kbi_dropobsif, 1, 1},
    {"kr_keepobsif", kbi_keepobsif, 1, 1},
    {nullptr, nullptr},
};
