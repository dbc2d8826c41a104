// Operated-variable temporaries of kernel commands and the tsrevar
// command.
//
// A kept copy carries two characteristics: "tsrevar", the operated text
// (L2D.gnp) that later calls look for, and REVAR_RANGE_CHAR, the first and
// last observation it was filled over. A copy filled over 3/5 holds "."
// elsewhere, so a later call over more observations makes a new copy
// instead of reusing that one.
#include "kernel/interp/parse/tsrevar.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"

const char REVAR_RANGE_CHAR[] = "revar_obs";

namespace {

constexpr double MISS = 0x1p1023;
constexpr size_t MARK_TEXT_MAX = 150;

const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }


// The copy of entry i fills observations lo..hi (1-based, inclusive);
// outside first..last it gets "." when asked.
struct fill_job {
    const syntax_ctx *ctx;
    int entry;
    int var;
    storage_type type;
    int64_t first, last;
};

void fill_range(const fill_job &j, int64_t lo, int64_t hi)
{
    constexpr int64_t PIECE = 4096;
    dsa_store *s = dsa_sys.cur;
    const syntax_var_ref &r = j.ctx->var_refs[j.entry];
    double values[PIECE];
    for (int64_t p0 = lo; p0 <= hi; p0 += PIECE) {
        const int64_t p1 = p0 + PIECE - 1 < hi ? p0 + PIECE - 1 : hi;
        // The values inside first..last, "." outside; a piece wholly before
        // or after the range is "." throughout.
        const int64_t a = p0 < j.first ? j.first : p0, b = p1 > j.last ? j.last : p1;
        if (a <= b) {
            ts_op_fill(r.op, r.var, a, b, values + (a - p0));
            for (int64_t obs = p0; obs < a; ++obs) values[obs - p0] = MISS;
            for (int64_t obs = b + 1; obs <= p1; ++obs) values[obs - p0] = MISS;
        } else {
            for (int64_t obs = p0; obs <= p1; ++obs) values[obs - p0] = MISS;
        }
        dsa_put_number_run(s, j.var, p0, j.type, values, p1 - p0 + 1);
    }
}

// The observations of one fill block, by thread: piece t of the block's
// partition, observations off + t*c + 1 up to but not including
// off + min((t+1)*c + 1, n + 1), every kept copy's cells, copy after copy.
struct fill_block {
    const std::vector<fill_job> *jobs;
    int64_t off;
};

void tsrevar_fill_many_chunk(int64_t lo, int64_t hi, int32_t, void *data)
{
    const fill_block &b = *static_cast<const fill_block *>(data);
    for (const fill_job &j : *b.jobs) fill_range(j, b.off + lo + 1, b.off + hi);
}

// Cells of all copies in one fill block: the block is short enough that
// Break, polled between blocks, is seen at once.
constexpr int64_t FILL_BLOCK_CELLS = int64_t{1} << 22;
constexpr int64_t FILL_BLOCK_MIN_OBS = 4096;

// The kept copies the tsrevar command makes are filled together when it
// ends (a parallel region for all of them, not one a copy: on a machine
// busier than its cores each region waits for its slowest thread), a block
// of observations at a time, with the Break poll between blocks, never
// inside a region. Each cell is written as a fill of its copy alone would
// write it. When the command stops part way the copies made are filled
// too, so that they keep their values. On Break the copies made by the
// command are dropped: their cells past the block reached were never
// written.
struct copies_filled_at_end {
    std::vector<fill_job> jobs;
    bool done = false;
    copies_filled_at_end() = default;
    ~copies_filled_at_end() { run(); }
    // 0, or 1 after Break.
    int run()
    {
        if (done) return 0;
        done = true;
        const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
        if (jobs.empty() || N <= 0) return 0;
        int32_t threads = 1;
        if (par_processors() != 1) {
            int64_t chunk = N;
            bool parallel = false;
            par_partition(N, par_thresholds.MIN_RECIPE, &chunk, &parallel);
            if (parallel && par.threads > 1) threads = par.threads;
            else par.threads = par_processors();
        }
        const int64_t per_cells = FILL_BLOCK_CELLS / static_cast<int64_t>(jobs.size());
        const int64_t block = per_cells > FILL_BLOCK_MIN_OBS ? per_cells : FILL_BLOCK_MIN_OBS;
        for (int64_t off = 0; off < N; off += block) {
            const int64_t n = N - off < block ? N - off : block;
            if (threads > 1) {
                fill_block b{&jobs, off};
                par_for_chunks(n, (n + threads - 1) / threads, threads, tsrevar_fill_many_chunk, &b);
            } else {
                for (const fill_job &j : jobs) fill_range(j, off + 1, off + n);
            }
            win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(n));
            if (interp.break_flag) {
                par.threads = par_processors();
                if (dsa_sys.mirror.K > static_cast<uint32_t>(interp.committed_vars))
                    dsa_drop_vars_after(dsa_sys.cur, static_cast<uint32_t>(interp.committed_vars), 0);
                return 1;
            }
        }
        if (threads > 1) par.threads = par_processors();
        return 0;
    }
    copies_filled_at_end(const copies_filled_at_end &) = delete;
    copies_filled_at_end &operator=(const copies_filled_at_end &) = delete;
};

// Makes a kept copy's variable without writing missing values into its
// cells (its fill at the end writes every one): only the missing value of
// the template record is set now.
int new_copy_var(const char *name, storage_type type)
{
    const uint32_t before = dsa_sys.cur->K;
    interp.defer_var_fill = 1;
    const int rc = varname_check_new(name, type);
    interp.defer_var_fill = 0;
    if (dsa_sys.cur->K > before) {
        dsa_fill_new_var_range(dsa_sys.cur, static_cast<int>(dsa_sys.cur->K), 0, 0);
        interp.unfilled_var = 0;
    }
    return rc;
}

int make_temp(syntax_ctx *ctx, int i)
{
    const syntax_var_ref &r = ctx->var_refs[i];
    // The "_delete" creators share one stored failure: after a refused
    // creation every later one gives the same code until the next command.
    const int v = varname_error_pending(ts_op_storage_type(dsa_sys.mirror.typ[r.var - 1], r.op), false);
    if (v < 0) return -v;
    revar_copy_format(v, r.var);
    fill_job job{ctx, i, v, dsa_sys.cur->typ[v - 1], ctx->first, ctx->last};
    if (ctx->first <= ctx->last) fill_range(job, ctx->first, ctx->last);
    ctx->varlist[i] = v;
    return 0;
}

bool covers(const char *owner, int64_t first, int64_t last)
{
    int len = 0;
    const char *t = char_get(owner, REVAR_RANGE_CHAR, &len);
    long long a = 0, b = 0;
    if (!t || std::sscanf(t, "%lld %lld", &a, &b) != 2) return false;
    return a <= first && b >= last;
}

}  // namespace

void revar_copy_format(int to, int from)
{
    dsa_store *s = dsa_sys.cur;
    const std::string fmt = dsa_slot(s->fmt, static_cast<uint32_t>(from - 1));
    std::snprintf(dsa_slot(s->fmt, static_cast<uint32_t>(to - 1)), DSA_FMT_SLOT, "%s", fmt.c_str());
}

int revar_mark(int v, const char *mark, const char *text, int64_t first, int64_t last)
{
    if (int rc = char_set(name_of(v), mark, text)) return rc;
    char range[64];
    std::snprintf(range, sizeof range, "%" PRId64 " %" PRId64, first, last);
    return char_set(name_of(v), REVAR_RANGE_CHAR, range);
}

int syntax_tsop_to_temp_one(syntax_ctx *ctx, int i)
{
    if (int rc = make_temp(ctx, i)) return rc;
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

int syntax_tsop_to_temp(syntax_ctx *ctx)
{
    if (ctx->tsop_count == 0) return 0;
    for (int i = 0; i < ctx->var_count; ++i) {
        if (!ctx->var_refs[i].op) continue;
        if (int rc = make_temp(ctx, i)) return rc;
        if (interp_poll_break(winpoll.pollrate[0])) break;
    }
    return interp.break_flag ? 1 : 0;
}

const char *tsfv_find_revar(char *name_out, const char *text, int64_t first, int64_t last, bool any_revar)
{
    if (!text || std::strlen(text) >= MARK_TEXT_MAX) return nullptr;
    const int K = static_cast<int>(dsa_sys.mirror.K);
    for (int v = 1; v <= K; ++v) {
        const char *owner = name_of(v);
        bool hit = false;
        for (const char *mark : {"tsrevar", "fvrevar"}) {
            if (!any_revar && mark[0] == 'f') break;
            int len = 0;
            const char *t = char_get(owner, mark, &len);
            if (t && static_cast<size_t>(len) < MARK_TEXT_MAX && std::strcmp(t, text) == 0) hit = true;
        }
        if (hit && covers(owner, first, last)) {
            std::snprintf(name_out, DSA_NAME_SLOT, "%s", owner);
            return name_out;
        }
    }
    return nullptr;
}

const char *tsrevar_temp_lookup(char *name_out, const char *text, int64_t first, int64_t last)
{
    return tsfv_find_revar(name_out, text, first, last, false);
}

int tsrevar_unmark(int code)
{
    const int K = static_cast<int>(dsa_sys.mirror.K);
    for (int v = interp.committed_vars + 1; v <= K; ++v) {
        char_set(name_of(v), "tsrevar", nullptr);
        char_set(name_of(v), REVAR_RANGE_CHAR, nullptr);
    }
    return code;
}

int cmd_tsrevar(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const int list = opt_switch(pc, ctx, "list", 1, 0);
    const int substitute = opt_switch(pc, ctx, "substitute", 3, 0);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (list == 1 && substitute == 1) return err_report(198);
    ret_clear();
    if (!ctx->has_varlist || ctx->var_count == 0) return 0;

    workbuf_scope scratch(mac_capacity());
    if (!scratch.p) return 9710;
    const uint64_t cap = mac_capacity();
    std::string text;

    if (list == 1) {
        const int K = static_cast<int>(dsa_sys.mirror.K);
        std::vector<uint8_t> marks;
        try {
            marks.assign(static_cast<size_t>(K) + 1, 0);
        } catch (...) {
            return err_report(909);
        }
        for (int i = 0; i < ctx->var_count; ++i) {
            const int v = ctx->var_refs[i].op ? ctx->var_refs[i].var : ctx->varlist[i];
            if (v >= 1 && v <= K) marks[static_cast<size_t>(v)] = 1;
        }
        for (int v = 1; v <= K; ++v) {
            if (!marks[static_cast<size_t>(v)]) continue;
            const size_t add = std::strlen(name_of(v)) + (text.empty() ? 0 : 1);
            if (text.size() + add >= cap) return err_report(1000);
            if (!text.empty()) text += ' ';
            text += name_of(v);
        }
        if (!text.empty()) ret_set_macro("varlist", text.c_str(), -1);
        return 0;
    }

    copies_filled_at_end fills;
    try {
        fills.jobs.reserve(static_cast<size_t>(ctx->var_count));
    } catch (...) {
        return err_report(909);
    }
    for (int i = 0; i < ctx->var_count; ++i) {
        const syntax_var_ref r = ctx->var_refs[i];
        std::string name = name_of(ctx->varlist[i]);
        if (r.op) {
            const std::string t = ts_op_varname(r.op, r.var);
            char found[DSA_NAME_SLOT];
            if (tsrevar_temp_lookup(found, t.c_str(), ctx->first, ctx->last)) {
                name = found;
            } else {
                char tmp[16];
                temp_name_new(tmp);
                const storage_type type = ts_op_storage_type(dsa_sys.mirror.typ[r.var - 1], r.op);
                if (int rc = new_copy_var(tmp, type)) return rc;
                const int v = static_cast<int>(dsa_sys.cur->K);
                revar_copy_format(v, r.var);
                fills.jobs.push_back(fill_job{ctx, i, v, type, ctx->first, ctx->last});
                if (int rc = revar_mark(v, "tsrevar", t.c_str(), ctx->first, ctx->last)) return tsrevar_unmark(rc);
                name = tmp;
            }
        }
        const size_t add = name.size() + (text.empty() ? 0 : 1);
        if (text.size() + add >= cap) return tsrevar_unmark(err_report(1000));
        if (!text.empty()) text += ' ';
        text += name;
        if (interp_poll_break(winpoll.pollrate[0])) return tsrevar_unmark(1);
    }
    if (fills.run()) return 1;
    if (!text.empty()) ret_set_macro("varlist", text.c_str(), -1);
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return 0;
}
