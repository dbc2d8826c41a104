// The sort command, sorting by an index variable and the sortpreserve
// records. Keys and range go to the sort engine in syntax_global.
#include "kernel/data/sort/sort_cmd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/data/vars/var_order_cmds.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// Bytes per name in a sortpreserve record, the closing NUL included, so a name keeps at most 128
// bytes.
constexpr int NAME_SLOT = 129;

// True when v (double or long) holds 1, 2, ..., _N in observation order.
bool holds_obs_numbers(dsa_store *s, int v)
{
    const storage_type t = s->typ[v - 1];
    // These are the two types sortpreserve_begin creates; a variable of another type gives false
    // whatever its values.
    if (t != ST_DOUBLE && t != ST_LONG) return false;
    const uint64_t N = dsa_nobs(s);
    for (uint64_t r = 1; r <= N; ++r) {
        const double x = t == ST_LONG ? dsa_get_long(s, v, r) : dsa_get_double(s, v, r);
        if (x != static_cast<double>(r)) return false;
    }
    return true;
}

// The key list and range of the global context, saved around a sort that
// a program runner or a command makes on the side.
struct keys_saved {
    // A copy, because ctx->varlist is overwritten in place. Only the first count entries are kept,
    // so entries beyond them are not restored.
    std::vector<int32_t> vars;
    int32_t count;
    int64_t first, last;
    explicit keys_saved(const syntax_ctx *ctx)
        : vars(ctx->varlist, ctx->varlist + ctx->var_count), count(ctx->var_count), first(ctx->first),
          last(ctx->last)
    {
    }
    void put_back(syntax_ctx *ctx) const
    {
        std::copy(vars.begin(), vars.end(), ctx->varlist);
        ctx->var_count = count;
        ctx->first = first;
        ctx->last = last;
    }
};

}  // namespace

// Takes the short way when the recorded sort list starts with the keys and the index variable runs
// from 1 to _N: then only the list is cut back to the keys. Otherwise it sorts by the keys plus
// the index, which needs a free varlist entry after the last key. An unknown index name returns
// its error code with the data unmoved.
int sort_by_varlist_if_needed(const char *index_name, int hold)
{
    // -1 means Break was left alone, so the restore at the end runs only if this call switched it
    // off.
    int enabled_before = -1;
    if (hold == 0 && interp.breaks_enabled) enabled_before = break_enable(0);

    syntax_ctx *ctx = &syntax_global;
    dsa_store *s = dsa_sys.cur;
    int rc = 0;
    const int v = varname_find_exact(index_name);
    if (v == 0) {
        rc = err_variable_not_found(index_name);
    } else {
        const int32_t k = ctx->var_count;
        bool keys_first = true;
        for (int32_t j = 0; j < k && keys_first; ++j) keys_first = s->srt[j] == ctx->varlist[j];
        if (keys_first && holds_obs_numbers(s, v)) {
            // With keys a b, a list a b x becomes a b, which is also what the sorting branch
            // leaves behind.
            s->srt[k] = 0;
        } else {
            // Undo the permutation first, so that the sort finds the data
            // (nearly) in order.
            sort_var_is_permutation(v);
            // Records may have moved even when the variable turned out not to be a permutation, so
            // the old list must not stand.
            s->srt[0] = 0;
            keys_saved saved(ctx);
            ctx->varlist[k] = v;
            ctx->var_count = k + 1;
            ctx->first = 1;
            ctx->last = static_cast<int64_t>(dsa_nobs(s));
            rc = sort_dataset(0, SORT_METHOD_AUTO);
            saved.put_back(ctx);
            // The index variable served only as the last key. The test covers a list that ended
            // before it for want of room.
            if (rc == 0 && s->srt[k] == v) s->srt[k] = 0;
        }
    }

    if (enabled_before >= 0) break_enable(enabled_before);
    if (rc == 0) data_change_count(SORT_CHANGE_COUNTER);
    return rc;
}

int cmd_sort(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;

    const bool stable = opt_switch(pc, ctx, "stable", 5, 0) == 1;
    const bool noparallel = opt_switch(pc, ctx, "noparallel", 9, 0) == 1;
    char index[NAME_SLOT] = {};
    if (!opt_string_arg(pc, ctx, "index", 5, index, sizeof index, 1)) return 9710;
    int method = SORT_METHOD_AUTO;
    // The switches are tested in turn, so a later one wins: _ivec together with _swap gives the
    // swap method.
    if (opt_switch(pc, ctx, "_ivec", 5, 0) == 1) method = SORT_METHOD_PERM;
    if (opt_switch(pc, ctx, "_ivar", 5, 0) == 1) method = SORT_METHOD_TEMPVAR;
    if (opt_switch(pc, ctx, "_swap", 5, 0) == 1) method = SORT_METHOD_SWAP;
    sort_parallel_allowed = interp.version >= 700 && !noparallel ? 1 : 0;
    if (index[0] && (ctx->has_in || stable)) return err_report(198);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;

    if (index[0]) return sort_by_varlist_if_needed(index, 1);
    return sort_dataset(stable ? 1 : 0, method);
}

// ---- sortpreserve ---------------------------------------------------------------------

int sortpreserve_begin(const char *nesting, char *index_out)
{
    dsa_store *s = dsa_sys.cur;
    const uint64_t N = dsa_nobs(s);
    char name[NAME_SLOT];
    temp_name_new(name);
    const storage_type type = N > 2147483620ULL ? ST_DOUBLE : ST_LONG;
    if (int rc = varname_check_new(name, type)) return rc;
    const int v = static_cast<int>(s->K);
    for (uint64_t r = 1; r <= N; ++r) {
        if (type == ST_LONG) dsa_put_long(s, v, r, static_cast<int32_t>(r));
        else dsa_put_double(s, v, r, static_cast<double>(r));
    }

    int32_t c = 0;
    while (s->srt[c]) ++c;
    // One slot per sort key and one more for the index variable: with two keys the record is 3 *
    // 129 = 387 bytes and the index name starts at byte 258. Names are kept because variable
    // numbers can shift before sortpreserve_end looks them up.
    const uint64_t size = static_cast<uint64_t>(c + 1) * NAME_SLOT;
    auto *rec = static_cast<char *>(nobj_alloc(nesting, NOBJ_SORTPRESERVE, c, size));
    if (!rec) {
        // Without a record sortpreserve_end could not find the variable, so it goes now, and the
        // committed count is held to the variables left.
        dsa_drop_var(s, v);
        if (interp.committed_vars > static_cast<int32_t>(s->K)) interp.committed_vars = static_cast<int32_t>(s->K);
        return 950;
    }
    // The zeros end each name, since strncpy copies at most 128 bytes and adds no NUL to a name
    // that long.
    std::memset(rec, 0, size);
    for (int32_t j = 0; j < c; ++j)
        std::strncpy(rec + j * NAME_SLOT, dsa_slot(s->nam, static_cast<uint32_t>(s->srt[j] - 1)), NAME_SLOT - 1);
    std::memcpy(rec + c * NAME_SLOT, name, std::strlen(name) + 1);
    std::strcpy(index_out, name);
    return 0;
}

// Works in two stages: the optional restore, then the clean-up, which still runs when a sort or a
// lookup in the first stage fails. Without a record, restore returns 9196, while a call without
// restore does nothing and returns 0.
int sortpreserve_end(const char *nesting, int restore)
{
    dsa_store *s = dsa_sys.cur;
    int32_t c = 0;
    auto *rec = static_cast<const char *>(nobj_find(nesting, NOBJ_SORTPRESERVE, &c));
    int rc = 0;
    if (restore) {
        if (!rec) return 9196;
        syntax_ctx *ctx = &syntax_global;
        rc = syntax_ctx_ensure(ctx);
        // sort_by_varlist_if_needed puts the index variable after the c keys, so the list must
        // have room for it.
        if (rc == 0 && c + 1 >= ctx->var_capacity) rc = err_report(196);
        std::vector<int32_t> keys;
        for (int32_t j = 0; rc == 0 && j < c; ++j) {
            const int v = varname_find_exact(rec + j * NAME_SLOT);
            if (v == 0) rc = err_report(196);
            keys.push_back(v);
        }
        if (rc == 0 && varname_find_exact(rec + c * NAME_SLOT) == 0) rc = err_report(196);
        if (rc == 0) {
            // Saved before the recorded keys overwrite the list, so that the caller's own keys and
            // range come back whether or not the sort succeeds.
            keys_saved saved(ctx);
            std::copy(keys.begin(), keys.end(), ctx->varlist);
            ctx->var_count = c;
            rc = sort_by_varlist_if_needed(rec + c * NAME_SLOT, 0);
            saved.put_back(ctx);
        }
    }
    if (rec) {
        if (int v = varname_find_exact(rec + c * NAME_SLOT)) {
            // A sort order that names the index variable ends before it.
            for (uint32_t i = 0; s->srt[i]; ++i)
                if (s->srt[i] == v) {
                    s->srt[i] = 0;
                    break;
                }
            dsa_drop_var(s, v);
            if (interp.committed_vars > static_cast<int32_t>(s->K))
                interp.committed_vars = static_cast<int32_t>(s->K);
        }
        nobj_free(const_cast<char *>(rec));
    }
    return rc;
}
