// Held estimation results and the clearing of the current results: see the
// header.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/results/est_hold.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/vars/var_order_cmds.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/dsa_views.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/temp_names.h"

est_hold_state est_holds;

namespace {

bool is_S_E(const char *name) { return std::strncmp(name, "S_E_", 4) == 0; }

// The names of the kind's objects that a walk acts on, taken first: the
// actions change the kind's list.
std::vector<std::string> names_of(int kind, bool S_E_only)
{
    std::vector<std::string> out;
    if (kind < 0 || kind >= NOBJ_KINDS) return out;
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next)
        if (!S_E_only || is_S_E(r->name)) out.emplace_back(r->name);
    return out;
}

// The same names oldest first, for the walks that make new objects: each
// new object goes to the front of its kind, so the copies end up listed in
// the order of the originals.
std::vector<std::string> names_oldest_first(int kind, bool S_E_only)
{
    std::vector<std::string> out = names_of(kind, S_E_only);
    return std::vector<std::string>(out.rbegin(), out.rend());
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Copies the objects of a kind (or only its S_E_ objects) into kind
// target with their attribute words and payloads; on a failure the slot is
// released and the answer is true.
bool copy_objects(int kind, int target, int slot, bool S_E_only)
{
    for (const std::string &n : names_oldest_first(kind, S_E_only)) {
        void *src = nobj_find_payload(n.c_str(), kind);
        if (!src) continue;
        const nobj_rec *s = nobj_record(src);
        void *dst = nobj_realloc(n.c_str(), target, s->attribute, s->short1, s->short2, s->length);
        if (!dst) {
            est_hold_drop(slot);
            return true;
        }
        if (s->length) std::memcpy(dst, src, s->length);
    }
    return false;
}

}  // namespace

void est_results_swap(int kind, int target)
{
    for (const std::string &n : names_of(kind, true)) {
        void *p = nobj_find_payload(n.c_str(), kind);
        if (!p) continue;
        if (target == -1) nobj_free(p);
        else nobj_set_kind(p, target);
    }
}

void est_matrices_swap(int stripe_kind, int target)
{
    for (const std::string &n : names_of(stripe_kind, true)) {
        ms_stripe *ms = ms_find_stripe(n.c_str(), stripe_kind);
        if (!ms) continue;
        if (target == -1) ms_drop(n.c_str(), stripe_kind, 0);
        else ms_move_kind(ms, target);
    }
}

bool est_results_swap_scalars(int kind, int target, int slot) { return copy_objects(kind, target, slot, true); }

bool est_results_swap_macros(int stripe_kind, int target, int slot)
{
    if (target == stripe_kind) return false;
    for (const std::string &n : names_oldest_first(stripe_kind, true)) {
        if (ms_copy_named(n.c_str(), target, n.c_str(), stripe_kind, 0)) {
            est_hold_drop(slot);
            return true;
        }
    }
    return false;
}

bool est_copy_kind(int kind, int held_kind, int slot) { return copy_objects(kind, held_kind, slot, false); }

bool est_copy_stripes(int kind, int held_kind, int slot)
{
    for (const std::string &n : names_oldest_first(kind, false)) {
        if (!ms_find_stripe(n.c_str(), kind)) continue;
        ms_drop(n.c_str(), held_kind, 0);
        if (ms_copy_named(n.c_str(), held_kind, n.c_str(), kind, 0)) {
            err_report(950);
            est_hold_drop(slot);
            return true;
        }
    }
    return false;
}

bool est_simfile_is_ours() { return !est.simfile.empty() && temp_file_is_issued(est.simfile.c_str()); }

void est_simfile_slot_path(char *dst, int size, int slot)
{
    std::snprintf(dst, (size_t)size, "%s.%d", est.simfile.c_str(), slot);
}

void est_var_drop(int v)
{
    dsa_store *s = dsa_sys.cur;
    if (!s || v < 1 || v > (int)s->K) return;
    const int K = (int)s->K;
    if (v != K) dsa_move_var(v, K, syntax_global.varlist, syntax_global.var_count);
    dsa_views_drop_var(v);
    if (v <= interp.committed_vars) --interp.committed_vars;
    dsa_drop_vars_after(s, (uint32_t)(K - 1), 0);
}

void est_var_set_name(int v, const char *name)
{
    dsa_store *s = dsa_sys.cur;
    if (!s || v < 1 || v > (int)s->K) return;
    data_changed_var(v);
    char *slot = dsa_slot(s->nam, (uint32_t)(v - 1));
    std::strncpy(slot, name, s->nam.size - 1);
    slot[s->nam.size - 1] = '\0';
    data_change_count(VARNAME_CHANGE_COUNTER);
    data_change_counters.rebuild = 1;
}

void est_hold_drop(int slot)
{
    if (slot < 0 || slot >= EST_HOLD_SLOTS) return;
    est_hold_slot &h = est_holds.slot[slot];
    if (est_holds.restore_slot == slot + 1) est_holds.restore_slot = 0;
    if (h.state != -1) {
        for (int t = 0; t <= 14; ++t) nobj_free_kind(est_held_kind(t, slot));
        nobj_free_kind(est_held_kind(16, slot));
        nobj_free_kind(est_held_kind(15, slot));
    }
    if (h.state != 0) {
        const int v = h.sample_varname[0] ? varname_find_exact(h.sample_varname) : 0;
        if (v > 0) {
            char_drop_all(h.sample_varname);
            var_label_set(v, "", nullptr);
            est_var_drop(v);
        }
        // The held copy of the simulation file is removed only when the
        // file it was made from is this session's own temporary file.
        if (est_simfile_is_ours()) {
            char path[5400];
            est_simfile_slot_path(path, sizeof path, slot);
            if (file_exists(path)) file_unlink(path);
        }
    }
    h = est_hold_slot{};
}

int est_results_clear(syntax_ctx *syntax, int drop_sample, int keep_file)
{
    (void)syntax;
    eret_clear(keep_file);
    if (drop_sample) {
        const int v = varname_find_last_e();
        if (v > 0) est_var_drop(v);
    }
    return interp.break_flag ? 1 : 950;
}

const char *est_hold_basename() { return est.simfile.c_str(); }
