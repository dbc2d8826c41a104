// The fvrevar command and the temporaries it makes; see fvrevar.h.
#include "kernel/matrix/fv/fvrevar.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/commands.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Turns the design columns of a parsed varlist into variables and leaves their names, joined by
// blanks, in r(varlist). For each column the command builds the column's text, looks for a
// variable already marked with that text, and otherwise creates one, queues its fill and marks it.
// The queue, reached through pending_fills, is run after the last column, so the new variables
// hold no values until then. Calls made outside the command find pending_fills null and fill each
// variable at once. The in range comes from syntax_global, the counts of observations and
// variables from dsa_sys.mirror.
constexpr double MISS = 0x1p1023;
constexpr int STUB_MAX = 16;

// Variable numbers count from 1, so variable 1 has slot 0. The result points into the name table
// and is not a copy.
const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// The parallel plan of a fill, decided before anything else of a column.
struct fill_plan {
    bool parallel = false;
    int threads = 1;
    int64_t chunk = 0;
};

// A parallel plan leaves par.threads at the planned number, and whoever runs the region puts it
// back to par_processors(). A serial plan restores it here. With no observations or one processor
// the default plan, serial with one thread, is returned.
fill_plan plan_fill()
{
    fill_plan p;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    if (par_processors() > 1 && N > 0) {
        par_partition(N, par_thresholds.MIN_RECIPE, &p.chunk, &p.parallel);
        p.threads = par.threads;
        if (!p.parallel || p.threads <= 1) {
            p.parallel = false;
            par.threads = par_processors();
        }
    }
    return p;
}

// What one fill writes: the newest variable, over observations inside the
// command's in range ("." outside it).
struct fill_job {
    // Null for an operated variable, which uses op and var instead. A queued job keeps these
    // pointers, so the list and the operator must live until the fill has run.
    const fvlist *fv;
    int col;                 // design column, or -1 for an operated variable
    const ts_operator *op;
    int var;
    int target;
    storage_type type;
    int64_t first, last;     // the in range
};

void fill_range(const fill_job &j, int64_t lo, int64_t hi)
{
    constexpr int64_t PIECE = 4096;
    std::vector<double> values(PIECE);
    dsa_store *s = dsa_sys.cur;
    for (int64_t p0 = lo; p0 <= hi; p0 += PIECE) {
        const int64_t p1 = p0 + PIECE - 1 < hi ? p0 + PIECE - 1 : hi;
        // a..b is the part of the piece inside the in range. With first = 10, last = 20 and N = 50
        // the piece 1..50 gives a = 10 and b = 20, and the values go to v[9] through v[19], since
        // v[0] belongs to observation p0.
        const int64_t a = p0 < j.first ? j.first : p0, b = p1 > j.last ? j.last : p1;
        double *v = values.data();
        if (a <= b) {
            if (j.col >= 0) fvlist_column_values(j.fv, j.col, a, b, v + (a - p0), false);
            else ts_op_fill(j.op, j.var, a, b, v + (a - p0));
        }
        // The bounds also cover a piece wholly outside the range: before it a exceeds p1 and the
        // first loop ends at p1; after it b is below p0 and the second loop starts at p0. Without
        // them the loops would index outside the buffer.
        for (int64_t o = p0; o < a && o <= p1; ++o) v[o - p0] = MISS;
        for (int64_t o = b < p0 ? p0 : b + 1; o <= p1; ++o) v[o - p0] = MISS;
        dsa_put_number_run(s, j.target, p0, j.type, v, p1 - p0 + 1);
    }
}

// Chunks are 0-based and half-open, so lo = 0 and hi = 4096 become observations 1 to 4096.
void fill_chunk(int64_t lo, int64_t hi, int32_t, void *data) { fill_range(*static_cast<fill_job *>(data), lo + 1, hi); }

// The fills the fvrevar command has put off, made together at its end (a
// parallel region for all its variables a block of observations at a time,
// not one a variable); null outside the command.
std::vector<fill_job> *pending_fills = nullptr;

// Inside the command the job is copied to the queue and the plan passed in is not used, because
// the queue makes its own. Otherwise all N observations are written before the return.
void fill(const fill_job &job, const fill_plan &plan)
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    if (N <= 0) return;
    if (pending_fills) {
        pending_fills->push_back(job);
        return;
    }
    if (plan.parallel) {
        fill_job copy = job;
        par_for_chunks(N, plan.chunk, plan.threads, fill_chunk, &copy);
        par.threads = par_processors();
        return;
    }
    fill_range(job, 1, N);
}

// A new variable for a temporary: the next temporary name, or stub and the
// call's counter until the name is free. 0, 1 (Break) or the creation's code.
int new_temp(const char *stub, int *counter, storage_type type, std::string *name)
{
    if (!stub || !*stub) {
        char tmp[16];
        temp_name_new(tmp);
        *name = tmp;
    } else {
        // The counter belongs to the caller and is raised before each try, so the numbers go on
        // across columns: with stub z and an existing z1, the first new variable is z2 and the
        // next try is z3.
        for (;;) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            ++*counter;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s%d", stub, *counter);
            if (varname_find_exact(buf) == 0) {
                *name = buf;
                break;
            }
        }
    }
    // A fill put off writes every cell itself: only the missing value of
    // the new variable's template record is set now.
    const uint32_t before = dsa_sys.cur->K;
    interp.defer_var_fill = pending_fills != nullptr;
    const int rc = varname_check_new(name->c_str(), type);
    interp.defer_var_fill = 0;
    // A rise in K shows that a variable was really added, so nothing is touched when the creation
    // failed before that.
    if (pending_fills && dsa_sys.cur->K > before) {
        dsa_fill_new_var_range(dsa_sys.cur, static_cast<int>(dsa_sys.cur->K), 0, 0);
        interp.unfilled_var = 0;
    }
    return rc;
}

// Cells of all the variables in one block of the put-off fill: the block
// is short enough that Break, polled between blocks, is seen at once.
constexpr int64_t FILL_BLOCK_CELLS = int64_t{1} << 22;
// Ten variables give blocks of 4194304 / 10 = 419430 observations; 2000 would give 2097, which is
// raised to this minimum.
constexpr int64_t FILL_BLOCK_MIN_OBS = 4096;

struct fill_block {
    const std::vector<fill_job> *jobs;
    int64_t off;
};

// lo and hi count within the block: with off = 8192, lo = 0 and hi = 1000 the observations written
// are 8193 to 9192.
void fill_many_block(int64_t lo, int64_t hi, int32_t, void *data)
{
    const fill_block &b = *static_cast<const fill_block *>(data);
    for (const fill_job &j : *b.jobs) fill_range(j, b.off + lo + 1, b.off + hi);
}

// Puts the fills of the variables made off until it runs (or goes), then
// makes them all: a block of observations at a time, every variable's
// cells of a block in turn, each cell as its own fill would write it, with
// the Break poll between blocks and never inside a parallel region. On
// Break the variables made since the command began (k0 of them before) are
// dropped: their cells past the block reached were never written.
struct fills_put_off {
    std::vector<fill_job> jobs;
    uint32_t k0;
    bool done = false;
    explicit fills_put_off(uint32_t vars_before) : k0(vars_before) { pending_fills = &jobs; }
    // When the command returns early, variables already made still have unwritten cells, and this
    // fills them. After an explicit run() it does nothing, because done is set.
    ~fills_put_off() { run(); }
    // 0, or 1 after Break.
    int run()
    {
        if (done) return 0;
        done = true;
        // Cleared before any of the returns below, so that a later fill cannot push into a vector
        // that is gone.
        pending_fills = nullptr;
        const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
        if (jobs.empty() || N <= 0) return 0;
        const fill_plan plan = plan_fill();
        const int64_t per_cells = FILL_BLOCK_CELLS / static_cast<int64_t>(jobs.size());
        const int64_t block = per_cells > FILL_BLOCK_MIN_OBS ? per_cells : FILL_BLOCK_MIN_OBS;
        for (int64_t off = 0; off < N; off += block) {
            const int64_t n = N - off < block ? N - off : block;
            if (plan.parallel) {
                fill_block fb{&jobs, off};
                // The block is split over the threads and rounded up: n = 10 and 4 threads give
                // chunks of 3, with 1 left for the last. plan.chunk was worked out for all N
                // observations, not for a block.
                par_for_chunks(n, (n + plan.threads - 1) / plan.threads, plan.threads, fill_many_block, &fb);
            } else {
                for (const fill_job &j : jobs) fill_range(j, off + 1, off + n);
            }
            win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(n));
            if (interp.break_flag) {
                par.threads = par_processors();
                if (dsa_sys.mirror.K > k0) dsa_drop_vars_after(dsa_sys.cur, k0, 0);
                // commit_vars raised this count as the columns were made; it must not count
                // variables that have just been dropped.
                if (interp.committed_vars > static_cast<int32_t>(k0)) interp.committed_vars = static_cast<int32_t>(k0);
                ret_clear();
                return 1;
            }
        }
        if (plan.parallel) par.threads = par_processors();
        return 0;
    }
    fills_put_off(const fills_put_off &) = delete;
    fills_put_off &operator=(const fills_put_off &) = delete;
};

// The start is raised to at least 1 and the end lowered to at most N. Lookup, fill and mark all
// take the range from these two functions, so they agree on it.
int64_t in_first() { return syntax_global.first < 1 ? 1 : syntax_global.first; }
int64_t in_last()
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    return syntax_global.last > N ? N : syntax_global.last;
}

void commit_vars() { interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K); }

}  // namespace

// The mark is set while *text still holds the operated name, such as L.x, and *text takes the
// temporary's name after that; in the other order the variable would be marked with its own name.
// The mark does not wait for a queued fill, so a repeated L.x in one command can find the first
// variable.
int tsrevar_make_temp(const ts_operator *op, int var, std::string *text, const char *stub, int *counter)
{
    const fill_plan plan = plan_fill();
    char found[DSA_NAME_SLOT];
    if (tsfv_find_revar(found, text->c_str(), in_first(), in_last(), true)) {
        *text = found;
        return 0;
    }
    const storage_type type = ts_op_storage_type(dsa_sys.mirror.typ[var - 1], op);
    std::string name;
    if (int rc = new_temp(stub, counter, type, &name)) return rc;
    // The variable just created is the last one, so its number is the new count.
    const int v = static_cast<int>(dsa_sys.mirror.K);
    revar_copy_format(v, var);
    fill(fill_job{nullptr, -1, op, var, v, type, in_first(), in_last()}, plan);
    if (int rc = revar_mark(v, "tsrevar", text->c_str(), in_first(), in_last())) return rc;
    *text = name;
    return 0;
}

int revar_operated_name(int var, const ts_operator *op, bool has_op, std::string *out, const char *stub,
                        int *counter)
{
    if (!has_op || !ts_op_is_active(op)) {
        *out = var >= 1 ? name_of(var) : "";
        return 0;
    }
    *out = std::string(ts_op_text(op, true)) + name_of(var);
    return tsrevar_make_temp(op, var, out, stub, counter);
}

int fvrevar_create(fvlist *fv, int j, std::string *out, const char *stub, int *counter)
{
    const fill_plan plan = plan_fill();
    // Forced to 1 for this one call, so that the text used for lookup and mark does not depend on
    // the session's setting. It is put back before the return code is tested, so a failure does
    // not leave it changed.
    const uint8_t saved = perm_settings.emptycells;
    perm_settings.emptycells = 1;
    const int trc = fvlist_text_range(fv, out, j, j + 1);
    perm_settings.emptycells = saved;
    if (trc) return trc;
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    const storage_type type = t->kind == FVT_LATENT ? ST_DOUBLE : fvcol_storage_type(col);
    if (t->kind == FVT_VAR) {
        const auto *s = static_cast<const fv_svar *>(t->record);
        // A plain variable needs no temporary: *out already holds its text, and that is the name
        // returned.
        if (!s->has_tsop && !col->omitted && !t->flag) {
            commit_vars();
            return 0;
        }
    }
    char found[DSA_NAME_SLOT];
    if (tsfv_find_revar(found, out->c_str(), in_first(), in_last(), true)) {
        *out = found;
        commit_vars();
        return 0;
    }
    std::string name;
    if (int rc = new_temp(stub, counter, type, &name)) return rc;
    const int v = static_cast<int>(dsa_sys.mirror.K);
    if (t->kind == FVT_VAR) {
        const int src = static_cast<const fv_svar *>(t->record)->var_base;
        if (src >= 1) revar_copy_format(v, src);
    }
    fill(fill_job{fv, j, nullptr, 0, v, type, in_first(), in_last()}, plan);
    const char *mark = t->kind == FVT_VAR ? "tsrevar" : "fvrevar";
    if (int rc = revar_mark(v, mark, out->c_str(), in_first(), in_last())) return rc;
    *out = name;
    commit_vars();
    return 0;
}

// Temporaries are made for parts with a time-series operator and not for the column as a whole:
// level 2 of an operated factor becomes 2. followed by the temporary's name.
int fvname_with_levelops(fvlist *fv, int j, std::string *out, const char *stub, int *counter)
{
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    const bool omitted = col->omitted != 0;
    out->clear();
    auto level_marks = [&](const fv_fvar *f, int32_t level, int index, bool base_marks) {
        std::string r = std::to_string(level);
        // The order of the tests decides the mark. With levels 1, 2 and 3 and no base, the first
        // reads 1bn. or, if omitted, 1bno. With base level 1 it reads 1b. even when omitted, while
        // level 2 reads 2o. when omitted and 2. when not.
        if (index == 0 && f->nlevels >= 2 && f->base_level < 0) r += omitted ? "bno" : "bn";
        else if (level == f->base_level && base_marks) r += "b";
        else if (omitted) r += "o";
        return r + ".";
    };
    std::string name;
    switch (t->kind) {
    case FVT_VAR: {
        const auto *s = static_cast<const fv_svar *>(t->record);
        if (int rc = revar_operated_name(s->var_base, &s->tsop, s->has_tsop, &name, stub, counter)) return rc;
        *out = (omitted ? "o." : "") + name;
        break;
    }
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        if (int rc = revar_operated_name(f->var_base, &f->tsop, f->has_tsop, &name, stub, counter)) return rc;
        *out = level_marks(f, f->levels[col->level], col->level, true) + name;
        break;
    }
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        // With explicitly given cells, a factor that has a single distinct level gets no b mark,
        // even at its base level.
        const bool explicit_table = it->explicit_cells[0] || it->explicit_cells[1];
        for (int k = 0; k < it->nfactor; ++k) {
            const fv_fvar *f = it->fvar[k];
            if (int rc = revar_operated_name(f->var_base, &f->tsop, f->has_tsop, &name, stub, counter)) return rc;
            // The table has a row of FV_PARTS_MAX entries for each combination, so the second
            // factor of combination 2 is at 2 * FV_PARTS_MAX + 1.
            const int32_t level = it->levels[static_cast<size_t>(col->level) * FV_PARTS_MAX + k];
            // An index of -1 rules out the bn form, which needs index 0.
            const int index = it->level_index ? it->level_index[static_cast<size_t>(col->level) * FV_PARTS_MAX + k] : -1;
            if (!out->empty()) *out += '#';
            *out += level_marks(f, level, index, it->distinct[k] > 1 || !explicit_table) + name;
        }
        for (int c = 0; c < it->ncont; ++c) {
            const fv_svar *s = it->svar[c];
            if (int rc = revar_operated_name(s->var_base, &s->tsop, s->has_tsop, &name, stub, counter)) return rc;
            if (!out->empty()) *out += '#';
            *out += (omitted ? "co." : "c.") + name;
        }
        break;
    }
    default: break;
    }
    commit_vars();
    return 0;
}

namespace {

bool stub_is_name(const std::string &s)
{
    if (s.empty()) return false;
    if (s.find_first_of("\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") != std::string::npos) return false;
    const auto c = static_cast<unsigned char>(s[0]);
    // The test against 0x80 limits the first character to ASCII letters and the underscore,
    // whatever the locale.
    return c == '_' || (c < 0x80 && std::isalpha(c));
}

}  // namespace

int cmd_fvrevar(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->fv_base = 1;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    // Declared before fills and so destroyed after it: queued jobs point into the list, which must
    // still exist when the destructor of fills runs them on an early return.
    struct release {
        syntax_ctx *ctx;
        ~release() { fvlist_reset_slot(ctx, 0); }
    } rel{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const bool substitute = opt_switch(pc, ctx, "substitute", 3, 0) == 1;
    const bool tsonly = opt_switch(pc, ctx, "tsonly", 2, 0) == 1;
    // The buffer is much longer than STUB_MAX, so that an overlong stub is reported below instead
    // of being cut to a valid one.
    char stub_buf[130] = "";
    opt_string_arg(pc, ctx, "stub", 4, stub_buf, 129, 1);
    const bool list = opt_switch(pc, ctx, "list", 1, 0) == 1;
    const bool debug = opt_switch(pc, ctx, "debug", 5, 0) == 1;
    const std::string stub = stub_buf;
    if (!stub.empty()) {
        if (stub.size() > STUB_MAX) {
            err_print("invalid stub() option;\n");
            err_print("stub name too long\n");
            return 198;
        }
        if (list) {
            err_print("only one of stub() or list is allowed\n");
            return 198;
        }
        if (!stub_is_name(stub)) {
            err_print("'" + stub + "' found where name expected\n");
            return 198;
        }
    } else if (list && (substitute || tsonly)) {
        return err_report(198);
    }
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    fvlist *fv = ctx->fvlist;
    if (!list) {
        if (!fv || fv->state < 2) return err_report(172);
        if (int rc = fvlist_build_levels(ctx, fv, true)) return rc;
        ctx->virtual_columns = 1;
        if (int rc = fvlist_finish(fv)) return rc;
    }
    if (debug) {
        fvlist_dump_all(fv);
        interp.output_level = 1;
        disp_text("\n");
    }
    ret_clear();
    // An empty varlist succeeds and leaves r() cleared, with no varlist in it.
    if (!ctx->has_varlist || !fv || fv->n_terms == 0) return 0;
    workbuf_scope work(mac_line_capacity());
    if (!work.p) return 9710;
    const uint64_t cap = mac_line_capacity();
    std::string text;
    if (list) {
        for (int i = 0; i < ctx->var_count; ++i) {
            const char *n = name_of(ctx->varlist[i]);
            const size_t add = std::strlen(n) + (text.empty() ? 0 : 1);
            // The joined text must stay shorter than cap: with cap = 10, five characters plus a
            // blank and a four-letter name make 10 and fail with 1000.
            if (text.size() + add >= cap) return err_report(1000);
            if (!text.empty()) text += ' ';
            text += n;
        }
        ret_set_macro("varlist", text.c_str(), -1);
        return 0;
    }
    int counter = 0;
    fills_put_off fills(dsa_sys.mirror.K);
    for (int j = 0; j < fv->n_ivars; ++j) {
        std::string element;
        const int rc = tsonly ? fvname_with_levelops(fv, j, &element, stub.c_str(), &counter)
                              : fvrevar_create(fv, j, &element, stub.c_str(), &counter);
        if (rc) return rc;
        const size_t add = element.size() + (text.empty() ? 0 : 1);
        if (text.size() + add >= cap) return err_report(1000);
        if (!text.empty()) text += ' ';
        text += element;
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    }
    // Must come before r(varlist) is stored: on Break the variables are dropped and r() is
    // cleared, and their names must not be returned.
    if (fills.run()) return 1;
    ret_set_macro("varlist", text.c_str(), -1);
    return 0;
}
