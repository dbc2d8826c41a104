// The undo of ereturn post and repost: see the header.
#include "kernel/estimation/results/eret_post_undo.h"

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/estimation/results/est_hold.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

constexpr int STRIPE_KIND = 49, ANNEX_KIND = 56, GLOBAL_COLUMNS = 11;

// The old "(e)" of a post with clear while the post runs: a name no
// variable a user makes can have, so that the new sample is the only
// "(e)".
constexpr const char *HIDDEN_SAMPLE = "(e) set aside";

bool is_one_of(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind) return true;
    return false;
}

// The kinds whose objects stay where they are and are copied (they may
// change), and those taken out of the store (they go).
bool copied(int mode, int kind)
{
    if (mode == ERET_UNDO_REPLACE) return is_one_of(kind, {25, 26, 60});
    if (mode == ERET_UNDO_REPOST) return is_one_of(kind, {5, 25, 26, 60});
    return false;
}

bool taken(int mode, int kind)
{
    if (mode == ERET_UNDO_CLEAR) return true;
    if (mode == ERET_UNDO_REPLACE) return is_one_of(kind, {5, STRIPE_KIND, ANNEX_KIND});
    return false;
}

// Stripes hold pointers to their records, so they are copied as stripes:
// each estimation stripe into a global column stripe of a name no matrix
// can have. 0, or the copy's code with every copy made so far dropped.
int copy_stripes(eret_post_undo *u)
{
    std::vector<std::string> names;
    for (nobj_rec *r = nobj_tables.kind_heads[STRIPE_KIND]; r; r = r->kind_next) names.emplace_back(r->name);
    for (const std::string &name : names) {
        const std::string copy = "<eret undo " + std::to_string(u->stripes.size()) + ">";
        if (int rc = ms_copy_named(copy.c_str(), GLOBAL_COLUMNS, name.c_str(), STRIPE_KIND, 0)) {
            ms_drop(copy.c_str(), GLOBAL_COLUMNS, 0);
            for (const auto &s : u->stripes) ms_drop(s.second.c_str(), GLOBAL_COLUMNS, 0);
            u->stripes.clear();
            return rc;
        }
        u->stripes.emplace_back(name, copy);
    }
    return 0;
}

void drop_variable_named(const char *name)
{
    if (const int v = varname_find_exact(name); v > 0) est_var_drop(v);
}

void drop_sample_variable()
{
    if (const int e = varname_find_last_e(); e > 0) est_var_drop(e);
}

// The esample() variable leaves the dataset's sort list: the list ends
// before it.
void leave_sort_list(int v)
{
    dsa_store *s = dsa_sys.cur;
    for (uint32_t k = 0; s->srt && s->srt[k]; ++k)
        if (s->srt[k] == v) {
            s->srt[k] = 0;
            break;
        }
}

}  // namespace

eret_post_undo::~eret_post_undo() { eret_undo_restore(this); }

int eret_undo_begin(eret_post_undo *u, int mode)
{
    u->mode = mode;
    u->e_fast = results.e_fast;
    u->est_state = est.est_state;
    u->fv_flag = est.est_fv_stripe_flag;
    // The copies first: they can fail, and nothing has changed yet.
    for (int i = 0; i < ERESULT_KIND_COUNT; ++i) {
        if (!copied(mode, ERESULT_KINDS[i])) continue;
        if (nobj_hold_copy_kind(&u->held[i], ERESULT_KINDS[i])) {
            for (nobj_held &h : u->held) nobj_held_free(&h);
            return err_report(909);
        }
    }
    if (mode == ERET_UNDO_REPOST) {
        if (int rc = copy_stripes(u)) {
            for (nobj_held &h : u->held) nobj_held_free(&h);
            return err_report(rc);
        }
    }
    for (int i = 0; i < ERESULT_KIND_COUNT; ++i)
        if (taken(mode, ERESULT_KINDS[i])) nobj_hold_kind(&u->held[i], ERESULT_KINDS[i]);
    if (mode != ERET_UNDO_REPOST) {
        est.est_state = 0;
        est.est_fv_stripe_flag = 0;
    }
    if (mode == ERET_UNDO_CLEAR) {
        results.e_fast.count = 0;
        if (const int e = varname_find_last_e(); e > 0) {
            est_var_set_name(e, HIDDEN_SAMPLE);
            u->sample_hidden = true;
        }
    }
    results.cursor = result_cursor{};
    u->active = true;
    return 0;
}

int eret_undo_sample(eret_post_undo *u, int v)
{
    if (v == 0) return 0;
    dsa_store *s = dsa_sys.cur;
    u->esample_name = dsa_slot(s->nam, static_cast<uint32_t>(v - 1));
    const bool byte = s->typ[v - 1] == ST_BYTE;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    int e = varname_find_last_e();
    if (e > 0) {
        // The "(e)" that stays takes the variable's values; its own are
        // kept to be given back.
        try {
            u->sample_values.resize(static_cast<size_t>(N));
        } catch (...) {
            return err_report(909);
        }
        for (int64_t i = 1; i <= N; ++i) u->sample_values[static_cast<size_t>(i - 1)] = dsa_get_byte(s, e, static_cast<uint64_t>(i));
        u->sample_overwritten = true;
    } else {
        if (int rc = esample_ensure()) return rc;
        e = varname_find_last_e();
        if (e <= 0) return 0;
        u->sample_made = true;
    }
    for (int64_t i = 1; i <= N; ++i) {
        const auto o = static_cast<uint64_t>(i);
        const int8_t x = byte ? dsa_get_byte(s, v, o) : expr_cell_number(v, i) != 0 ? 1 : 0;
        dsa_put_byte(s, e, o, x);
    }
    return 0;
}

void eret_undo_restore(eret_post_undo *u)
{
    if (!u->active) return;
    u->active = false;
    dsa_store *s = dsa_sys.cur;
    if (u->sample_made) {
        drop_sample_variable();
    } else if (u->sample_overwritten) {
        if (const int e = varname_find_last_e(); e > 0)
            for (size_t i = 0; i < u->sample_values.size(); ++i) dsa_put_byte(s, e, i + 1, u->sample_values[i]);
    }
    if (u->sample_hidden)
        if (const int e = varname_find_exact(HIDDEN_SAMPLE); e > 0) est_var_set_name(e, ESAMPLE_NAME);
    for (nobj_held &h : u->held) nobj_unhold(&h);
    if (!u->stripes.empty()) {
        // What the repost left of the estimation stripes goes; the copies
        // take their places.
        nobj_free_kind(STRIPE_KIND);
        nobj_free_kind(ANNEX_KIND);
        for (const auto &[name, copy] : u->stripes)
            if (ms_stripe *ms = ms_find_stripe(copy.c_str(), GLOBAL_COLUMNS)) {
                ms_move_kind(ms, STRIPE_KIND);
                ms_rename(ms, name.c_str());
            }
        u->stripes.clear();
    }
    results.e_fast = u->e_fast;
    results.cursor = result_cursor{};
    est.est_state = u->est_state;
    est.est_fv_stripe_flag = u->fv_flag;
}

void eret_undo_commit(eret_post_undo *u, int keep_file)
{
    if (!u->active) return;
    u->active = false;
    for (nobj_held &h : u->held) nobj_held_free(&h);
    for (const auto &s : u->stripes) ms_drop(s.second.c_str(), GLOBAL_COLUMNS, 0);
    u->stripes.clear();
    if (u->mode == ERET_UNDO_CLEAR) {
        eret_clear_globals(keep_file);
        if (u->sample_hidden) drop_variable_named(HIDDEN_SAMPLE);
    }
    if (u->esample_name.empty()) return;
    // The esample() variable: a byte variable becomes "(e)" itself when
    // there was no "(e)" to take its values, any other goes.
    int v = varname_find_exact(u->esample_name.c_str());
    if (v <= 0) return;
    leave_sort_list(v);
    if (u->sample_made && dsa_sys.cur->typ[v - 1] == ST_BYTE) {
        drop_sample_variable();
        v = varname_find_exact(u->esample_name.c_str());
        est_var_set_name(v, ESAMPLE_NAME);
    } else {
        est_var_drop(v);
    }
}
