// Sample marking: mark, markout, marksample and markin. A marker is a byte
// variable holding 1 for an observation in the sample and 0 otherwise.
// The observation loops split over threads (when the processors setting
// allows and the problem is large enough) into contiguous chunks, each
// observation written by one thread, so the results are the same for any
// thread count.
#include "kernel/interp/commands.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if KORVA_PARALLEL
#include <omp.h>
#endif

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr double MISSING_DOT = 0x1p1023;   // "."; .a to .z lie above it
constexpr int BREAK_RC = 1;

void error_text(const std::string &s)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(s.c_str());
}

int64_t n_obs() { return static_cast<int64_t>(dsa_sys.mirror.N); }
// Variables are numbered from 1 and their names sit in fixed slots of DSA_NAME_SLOT bytes, so
// variable 3 is read from slot 2.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// The by test: under a by-group replay (unless noby) only observations
// whose group number, read from the variable named by `_byindex', equals
// the current group can be in.
struct by_test {
    bool active = false;
    int var = 0;
    bool is_long = false;
    int64_t group = 0;

    // Must run before passes. It settles once, ahead of the observation loop, where the group
    // number of an observation is read and which group counts. Returns 111 when the macro or the
    // variable it names is not found, and 197 when the variable has another storage type.
    int setup(bool noby)
    {
        active = (interp.by_prog_current.mode == 2 || interp.by_prog_current.mode == 3) && !noby;
        if (!active) return 0;
        // Locals are stored under their name with an underscore in front, as cmd_marksample does
        // for the name it sets, so `_byindex' is looked up as __byindex.
        const char *name = mac_value("__byindex");
        if (!name) {
            error_text("local macro `_byindex' not found\n");
            return 111;
        }
        var = 0;
        for (int v = 1; v <= static_cast<int>(dsa_sys.mirror.K); ++v)
            if (std::strcmp(var_name(v), name) == 0) var = v;
        if (!var) {
            error_text(std::string("variable ") + name + " not found\n");
            return 111;
        }
        const storage_type t = dsa_sys.mirror.typ[var - 1];
        if (t != ST_LONG && t != ST_DOUBLE) {
            error_text(std::string("variable ") + name + " is not long or double\n");
            return 197;
        }
        is_long = t == ST_LONG;
        group = interp.by_prog_current.group_no;
        return 0;
    }
    // Without an active by test each observation passes. The group value of a double is cut toward
    // zero before the comparison, so 3.0 matches group 3.
    bool passes(int64_t obs) const
    {
        if (!active) return true;
        const dsa_store *s = dsa_sys.cur;
        const uint64_t r = static_cast<uint64_t>(obs);
        const int64_t g = is_long ? dsa_get_long(s, var, r)
                                  : static_cast<int64_t>(std::trunc(dsa_get_double(s, var, r)));
        return g == group;
    }
};

// A thread-private byte copy of a compiled record, evaluating with the
// string pool of the thread it runs on.
struct expr_copy {
    compiled_expr *e = nullptr;
    bool owned = false;
    int make(compiled_expr *src, bool private_copy)
    {
        // A null record stays null, which the loops read as no condition. Without a private copy
        // the caller's record is borrowed, and owned stays false so that the destructor leaves it
        // alone.
        if (!src || !private_copy) {
            e = src;
            return 0;
        }
        e = static_cast<compiled_expr *>(std::malloc(sizeof(compiled_expr)));
        if (!e) return 909;
        // The copy is byte for byte, so pointers inside the record still lead to memory of the
        // source. The source has to outlive the copy, and the destructor releases this block
        // alone.
        std::memcpy(e, src, sizeof(compiled_expr));
        owned = true;
        int pool = 0;
#if KORVA_PARALLEL
        pool = omp_get_thread_num();
#endif
        e->pool_id = pool < STRVAL_POOLS && strval_sys.pool[pool].active ? pool : -1;
        return 0;
    }
    ~expr_copy()
    {
        if (owned) std::free(e);
    }
};

// Window poll for the thread that may poll; every thread stops at Break.
int poll_break(bool may_poll)
{
    // The other threads skip the poll and just read break_flag, so they stop at their next test
    // once a Break has been seen.
    if (may_poll) win_poll(winpoll.pollrate[0]);
    return interp.break_flag ? BREAK_RC : 0;
}

// The processors setting asks for parallel loops and the partitioner
// agrees for n observations; the chunk size and thread count.
bool plan_parallel(int64_t n, int64_t *chunk, int32_t *threads)
{
    *chunk = n;
    *threads = 1;
    if (par.processors == 1 || n <= 0) return false;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_MARK, chunk, &parallel);
    *threads = par.threads;
    return parallel && par.threads > 1;
}

// ---- mark --------------------------------------------------------------------

struct mark_job {
    syntax_ctx *ctx;
    compiled_expr *if_e;
    compiled_expr *w_e;
    int kind;
    bool zeroweight;
    by_test by;
    int marker;
    bool private_copies;
    std::vector<int> *codes;
};

// Works on observations lo to hi - 1, counted from 1, and writes 0 or 1 for each. An observation
// has to pass the by test and the in range, then the if expression, then the weight test; a stage
// that fails skips the later ones, so a bad weight outside the if sample raises no error. A
// nonzero return leaves the rest of the chunk unwritten, which mark_run has to make good.
int mark_chunk(mark_job &job, int64_t lo, int64_t hi, int32_t thread, bool private_copies)
{
    expr_copy ife, we;
    if (int rc = ife.make(job.if_e, private_copies)) return rc;
    if (int rc = we.make(job.w_e, private_copies)) return rc;
    dsa_store *s = dsa_sys.cur;
    for (int64_t i = lo; i < hi; ++i) {
        bool in = job.by.passes(i) && i >= job.ctx->first && i <= job.ctx->last;
        if (in) {
            if (int rc = poll_break(thread == 0)) return rc;
            if (ife.e) {
                double v;
                if (int rc = expr_eval_obs_rc(job.ctx, ife.e, i, &v)) return rc;
                // Just zero is false. A missing result is a large nonzero number and so keeps the
                // observation in.
                if (v == 0) in = false;
            }
        }
        if (in && we.e) {
            double w;
            if (int rc = expr_eval_obs_rc(job.ctx, we.e, i, &w)) return rc;
            // Written as a negated less-than so that a NaN counts as missing too.
            const bool missing = !(w < MISSING_DOT);
            // The sign is tested before the fraction: an fweight of -1.5 gives 402 and one of 2.5
            // gives 401. A missing weight raises neither error and puts the observation out of the
            // sample.
            if (!missing && w < 0 && job.kind != WEIGHT_IW) return 402;
            if (!missing && job.kind == WEIGHT_FW && w != std::floor(w)) return 401;
            in = !missing && (job.zeroweight || w != 0);
        }
        dsa_put_byte(s, job.marker, static_cast<uint64_t>(i), in ? 1 : 0);
    }
    return 0;
}

// The chunked loop counts from 0 and observations count from 1, hence the shift: with chunks of
// 250, piece 1 gets [250, 500) and marks observations 251 to 500. The piece number also stands in
// for the thread number, so piece 0 does the polling.
void mark_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    mark_job &job = *static_cast<mark_job *>(data);
    (*job.codes)[static_cast<size_t>(piece)] = mark_chunk(job, lo + 1, hi + 1, piece, true);
}

// Prints the weight errors and the evaluation failures the workers return
// without a message.
int report_worker_rc(int rc)
{
    if (rc == 401 || rc == 402 || rc == 909) return err_report(rc);
    return expr_stop_error(rc);
}

// Parses the whole command and sets up the by test before the variable is made, so a syntax error
// creates no marker. It then fills the marker in one serial loop or in chunks, and commits the new
// variable at the end. parallel_allowed is the one difference between cmd_mark and mark_parallel.
int mark_run(bool parallel_allowed)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    const std::string name = tok_next(pc, TOK_SEP_COMMAND);
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const bool zeroweight = opt_switch(pc, ctx, "zeroweight", 4, 0) == 1;
    const bool noby = opt_switch(pc, ctx, "by", 2, 1) == 0;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (ctx->has_weight) wgt_note_assumed(ctx, WEIGHT_AW);

    mark_job job{};
    job.ctx = ctx;
    job.if_e = ctx->has_if ? ctx->if_expr : nullptr;
    job.w_e = ctx->has_weight ? ctx->exp_expr : nullptr;
    job.kind = ctx->weight_kind;
    job.zeroweight = zeroweight;
    if (int rc = job.by.setup(noby)) return rc;
    if (name.empty()) return err_nothing_found_name("");
    // The marker is made unfilled: the loop writes each of its cells.
    interp.defer_var_fill = 1;
    // The flag covers this one call and is lowered before the result is looked at, so a refused
    // name does not leave later variables unfilled.
    const int made = varname_check_new(name.c_str(), ST_BYTE);
    interp.defer_var_fill = 0;
    if (made) return made;
    job.marker = static_cast<int>(dsa_sys.mirror.K);
    const bool unfilled = interp.unfilled_var == job.marker;
    if (unfilled) {
        interp.unfilled_var = 0;
        dsa_fill_new_var_range(dsa_sys.cur, job.marker, 0, 0);
    }

    const int64_t N = n_obs();
    int rc = 0;
    int64_t chunk;
    int32_t threads;
    const bool safe = (!job.if_e || job.if_e->parallel_safe) && (!job.w_e || job.w_e->parallel_safe);
    if (parallel_allowed && safe && plan_parallel(N, &chunk, &threads)) {
        std::vector<int> codes;
        try {
            // Rounded up so that a short last chunk gets a slot: 1000 observations in chunks of
            // 300 need (1000 + 299) / 300 = 4 codes.
            codes.assign(static_cast<size_t>((N + chunk - 1) / chunk), 0);
        } catch (...) {
            return err_report(909);
        }
        job.codes = &codes;
        par_for_chunks(N, chunk, threads, mark_piece, &job);
        // The codes are read in chunk order, so with several failures the one from the lowest
        // chunk is reported, whichever happened first.
        for (int c : codes)
            if (c) {
                rc = c;
                break;
            }
    } else {
        rc = mark_chunk(job, 1, N + 1, 0, false);
    }
    if (rc) {
        // A loop stopped early leaves cells unwritten: the variable (dropped
        // with the failed command) holds missing values instead.
        if (unfilled) dsa_fill_new_var(dsa_sys.cur, job.marker);
        return report_worker_rc(rc);
    }
    // Reached on success alone. Raising committed_vars to the variable count is what makes the new
    // marker stay; the error paths above leave it untouched.
    data_changed_var(job.marker);
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return 0;
}

// ---- markout ------------------------------------------------------------------

struct markout_job {
    syntax_ctx *ctx;
    int marker;
    bool strok;
    bool sysmissok;
    std::vector<int> *codes;
};

bool value_missing(const markout_job &job, int v, int64_t obs)
{
    const storage_type t = dsa_sys.mirror.typ[v - 1];
    const dsa_store *s = dsa_sys.cur;
    const uint64_t r = static_cast<uint64_t>(obs);
    if (storage_type_is_numeric(t)) {
        const double x = expr_cell_number(v, obs);
        // With sysmissok a plain . is accepted and just .a to .z count as missing, because .
        // equals MISSING_DOT and is not above it. Without the option . and whatever lies above it
        // count.
        return job.sysmissok ? x > MISSING_DOT : !(x < MISSING_DOT);
    }
    if (!job.strok) return true;
    if (t == ST_STRL) {
        Dsablob *node;
        gso_header *value;
        dsa_get_strl(&node, &value, s, v, r);
        if (!node || !value) return true;
        // Text values carry a closing zero byte that storlen counts, other values do not: the text
        // abc has storlen 4 and length 3, and an empty text has storlen 1 and length 0.
        const int64_t len = value->storlen - (value->type == GSO_TEXT ? 1 : 0);
        return len <= 0;
    }
    return *dsa_cell_at(s, v, r) == '\0';
}

// Can turn a 1 into a 0 but not the other way, so observations that are already out are skipped
// without a look at their values. varlist[0] is the marker itself, which is why the variables
// start at index 1.
int markout_chunk(markout_job &job, int64_t lo, int64_t hi, int32_t thread)
{
    dsa_store *s = dsa_sys.cur;
    for (int64_t i = lo; i < hi; ++i) {
        if (int rc = poll_break(thread == 0)) return rc;
        if (dsa_get_byte(s, job.marker, static_cast<uint64_t>(i)) == 0) continue;
        for (int k = 1; k < job.ctx->var_count; ++k) {
            if (value_missing(job, job.ctx->varlist[k], i)) {
                dsa_put_byte(s, job.marker, static_cast<uint64_t>(i), 0);
                break;
            }
        }
    }
    return 0;
}

void markout_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    markout_job &job = *static_cast<markout_job *>(data);
    (*job.codes)[static_cast<size_t>(piece)] = markout_chunk(job, lo + 1, hi + 1, piece);
}

int markout_body(syntax_ctx *ctx, bool strok, bool sysmissok)
{
    const int marker = ctx->varlist[0];
    if (dsa_sys.mirror.typ[marker - 1] != ST_BYTE) {
        error_text(std::string(var_name(marker)) + " not byte\n");
        return 198;
    }
    if (ctx->var_refs[0].op) {
        error_text(std::string(var_name(marker)) + "\n");
        error_text("time-series operators not allowed\n");
        return 101;
    }
    // A marker with no further variables is accepted and left unchanged; cmd_marksample relies on
    // this when `_varlist' is empty.
    if (ctx->var_count < 2) return 0;
    // Time-series operators are turned into temporary variables first, since the loops read the
    // varlist entries as plain variable numbers.
    if (int rc = syntax_tsop_to_temp(ctx)) return rc;
    // Reported before the loop because a Break halfway through leaves some cells already changed.
    data_changed_var(marker);
    markout_job job{ctx, marker, strok, sysmissok, nullptr};
    const int64_t N = n_obs();
    int64_t chunk;
    int32_t threads;
    if (plan_parallel(N, &chunk, &threads)) {
        std::vector<int> codes;
        try {
            codes.assign(static_cast<size_t>((N + chunk - 1) / chunk), 0);
        } catch (...) {
            return err_report(909);
        }
        job.codes = &codes;
        par_for_chunks(N, chunk, threads, markout_piece, &job);
        for (int c : codes)
            if (c) return c;
        return 0;
    }
    return markout_chunk(job, 1, N + 1, 0);
}

// ---- markin -------------------------------------------------------------------

struct markin_job {
    syntax_ctx *ctx;
    compiled_expr *if_e;
    by_test by;
    int temp;
    std::vector<int> *codes;
    std::vector<int64_t> *firsts;
    std::vector<int64_t> *lasts;
};

// Marks qualifying observations of [lo, hi) in the temporary variable and
// reports the first (0 none) and last (-1 none) of them.
int markin_chunk(markin_job &job, int64_t lo, int64_t hi, int32_t thread, bool private_copies, int64_t *first,
                 int64_t *last)
{
    *first = 0;
    *last = -1;
    expr_copy ife;
    if (int rc = ife.make(job.if_e, private_copies)) return rc;
    dsa_store *s = dsa_sys.cur;
    for (int64_t i = lo; i < hi; ++i) {
        if (int rc = poll_break(thread == 0)) return rc;
        bool q = job.by.passes(i);
        if (q && ife.e) {
            double v;
            if (int rc = expr_eval_obs_rc(job.ctx, ife.e, i, &v)) return rc;
            q = v != 0;
        }
        dsa_put_byte(s, job.temp, static_cast<uint64_t>(i), q ? 1 : 0);
        if (q) {
            if (!*first) *first = i;
            *last = i;
        }
    }
    return 0;
}

// Chunks count from 0 within the in range, so ctx->first is added: with in 11/200, the chunk [0,
// 50) becomes observations 11 to 60.
void markin_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    markin_job &job = *static_cast<markin_job *>(data);
    const int64_t s = job.ctx->first;
    const size_t p = static_cast<size_t>(piece);
    (*job.codes)[p] = markin_chunk(job, s + lo, s + hi, piece, true, &(*job.firsts)[p], &(*job.lasts)[p]);
}

// Finds the first and last qualifying observation and stores them as an in range, such as in
// 120/260, under the local name given in name(), or "in" by default. A command can then run over
// that shorter range. The if condition is still needed there, since observations between the two
// ends may fail it.
int markin_run(bool parallel_allowed)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    char name[129] = "in";
    char typed[129] = {};
    if (!opt_string_arg(pc, ctx, "name", 1, typed, sizeof typed, 1)) return 9710;
    if (typed[0]) std::strcpy(name, typed);
    const bool noby = opt_switch(pc, ctx, "by", 2, 1) == 0;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    char stored[130];
    if (int rc = name_check_local(stored, name)) return rc;

    markin_job job{};
    job.ctx = ctx;
    job.if_e = ctx->has_if ? ctx->if_expr : nullptr;
    if (int rc = job.by.setup(noby)) return rc;
    const int temp = varname_error_pending(ST_BYTE, true);
    if (temp < 0) return -temp;
    job.temp = temp;

    const int64_t s = ctx->first, e = ctx->last;
    const int64_t n = e - s + 1;
    int64_t f = 0, l = e;
    int64_t chunk;
    int32_t threads;
    if (n > 0 && parallel_allowed && (!job.if_e || job.if_e->parallel_safe) && plan_parallel(n, &chunk, &threads)) {
        const size_t pieces = static_cast<size_t>((n + chunk - 1) / chunk);
        std::vector<int> codes;
        std::vector<int64_t> firsts, lasts;
        try {
            codes.assign(pieces, 0);
            firsts.assign(pieces, 0);
            lasts.assign(pieces, -1);
        } catch (...) {
            return err_report(909);
        }
        job.codes = &codes;
        job.firsts = &firsts;
        job.lasts = &lasts;
        par_for_chunks(n, chunk, threads, markin_piece, &job);
        for (int c : codes)
            if (c) return c;
        // Chunks lie in observation order, so the first positive entry is the lowest and the last
        // non-negative entry the highest. firsts {0, 120, 210} and lasts {-1, 180, 260} give 120
        // and 260.
        for (int64_t v : firsts)
            if (v > 0) {
                f = v;
                break;
            }
        for (int64_t v : lasts)
            if (v >= 0) l = v;
    } else if (n > 0) {
        int64_t first, last;
        if (int rc = markin_chunk(job, s, e + 1, 0, false, &first, &last)) return rc;
        f = first;
        l = last >= 0 ? last : e;
    }
    std::string text = "in 1/1";
    if (f > 0) {
        // With x equal to 1 throughout, sum(x) > 3 is first true at observation 4 of a range that
        // starts at 1. Restarted at 4 the sum is 1 there and the condition is false, so the marks
        // differ and the range goes back to its own start.
        if (f != s && job.if_e) {
            // A condition whose values depend on where the range starts
            // (running sums) must give the same marks from f on, or the
            // range keeps its own start.
            for (double &acc : job.if_e->sum_acc) acc = 0;
            // The evaluator is given ctx, so the shortened range is put there for the check, and
            // the old one comes back on both ways out.
            const int64_t saved_first = ctx->first, saved_last = ctx->last;
            ctx->first = f;
            ctx->last = l;
            bool differs = false;
            for (int64_t i = f; i <= l && !differs; ++i) {
                double v;
                if (int rc = expr_eval_obs_rc(ctx, job.if_e, i, &v)) {
                    ctx->first = saved_first;
                    ctx->last = saved_last;
                    return rc;
                }
                const bool q = job.by.passes(i) && v != 0;
                differs = q != (dsa_get_byte(dsa_sys.cur, temp, static_cast<uint64_t>(i)) == 1);
            }
            ctx->first = saved_first;
            ctx->last = saved_last;
            if (differs) f = s;
        }
        text = "in " + std::to_string(f) + "/" + std::to_string(l);
    }
    return mac_store(stored, text.c_str());
}

// Skips leading blanks.
const char *skip_blanks(const char *s)
{
    while (*s == ' ') ++s;
    return s;
}

// The text begins with the word w (followed by a blank or the end).
bool begins_with_word(const char *s, const char *w)
{
    const size_t n = std::strlen(w);
    return std::strncmp(s, w, n) == 0 && (s[n] == ' ' || s[n] == '\0');
}

// Runs handler on line as the rest of the command line, the global parse
// context saved and restored around it.
int run_on_line(char *line, int (*handler)(int), int arg)
{
    // The parse context is saved, but the syntax context is just reset: after the call
    // syntax_global holds the handler's results, so a caller must have taken what it needs from it
    // beforehand. The line has to stay in place until the handler returns, since the parsed
    // options point into it.
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    parse_ctx_point(&interp.parse, line);
    syntax_ctx_reset(&syntax_global);
    const int rc = handler(arg);
    parse_ctx_restore(&interp.parse, &saved);
    return rc;
}

// A lmacname of marksample: at most 32 characters, no special characters,
// a letter or underscore first.
int check_marksample_name(const std::string &name)
{
    if (name.empty()) return err_nothing_found_name("");
    if (name.size() >= 128) return err_report(198);
    // UTF-8 continuation bytes are not counted, so the limit of 32 is in characters: a letter
    // stored in two bytes counts once.
    int chars = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) ++chars;
    const bool first_ok =
        name[0] == '_' || ustr_starts_with_letter(name.c_str(), static_cast<int64_t>(name.size())) == 1;
    if (chars > 32 || !first_ok || name.find_first_of("\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") != std::string::npos)
        return err_name_msg(1, name.c_str());
    return 0;
}

}  // namespace

int cmd_mark(int) { return mark_run(false); }
int mark_parallel(int) { return mark_run(true); }

int cmd_markout(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    int rc = syntax_parse(pc, ctx);
    if (rc == 0) {
        const bool strok = opt_switch(pc, ctx, "strok", 1, 0) == 1;
        const bool sysmissok = opt_switch(pc, ctx, "sysmissok", 6, 0) == 1;
        rc = opt_report_leftover(pc, ctx);
        if (rc == 0) rc = markout_body(ctx, strok, sysmissok);
    }
    fvlist_reset_slot(ctx, 0);
    return rc;
}

// Builds two command lines, mark and then markout, from the locals `_weight', `_exp', `_if', `_in'
// and `_varlist', and runs them through run_on_line. A local that is not set counts as empty and
// its part is left out. The marker gets a temporary name, and the local named on the command line
// receives that name.
int cmd_marksample(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    const std::string name = tok_next(pc, " ,");
    if (int rc = check_marksample_name(name)) return rc;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    // The options are taken into local values now because run_on_line resets syntax_global further
    // down.
    const bool zeroweight = opt_switch(pc, ctx, "zeroweight", 4, 0) == 1;
    const bool strok = opt_switch(pc, ctx, "strok", 1, 0) == 1;
    const bool novarlist = opt_switch(pc, ctx, "varlist", 1, 1) == 0;
    const bool noby = opt_switch(pc, ctx, "by", 2, 1) == 0;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;

    char temp[16];
    temp_name_new(temp);
    // Set before mark runs, so the local holds the temporary name even if mark then fails.
    if (int rc = mac_store(("_" + name).c_str(), temp)) return rc;

    // Two command lines and the copies of the caller's locals.
    workbuf_scope line(mac_capacity());
    if (!line.p) return 9710;
    workbuf_scope line2(mac_capacity());
    if (!line2.p) return 9710;
    workbuf_scope locals(mac_capacity());
    if (!locals.p) return 9710;
    const uint64_t cap = mac_capacity();
    auto local = [](const char *n) {
        const char *v = mac_value(n);
        return std::string(v ? v : "");
    };
    const std::string weight = local("_weight"), exp = local("_exp"), ifc = local("_if"), inr = local("_in");
    const std::string vars = local("_varlist");

    // With `_weight' fweight, `_exp' "= pop", `_if' "if x > 1" and the temporary name T, the line
    // becomes T [fweight= pop] if x > 1. The equals sign and the words if and in are added where
    // the local lacks them.
    std::string mark = temp;
    if (!weight.empty()) {
        const char *e = skip_blanks(exp.c_str());
        mark += " [" + weight + (*e == '=' ? "" : "=") + e + "]";
    }
    if (!ifc.empty()) mark += std::string(" ") + (begins_with_word(skip_blanks(ifc.c_str()), "if") ? "" : "if ") + ifc;
    if (!inr.empty()) mark += std::string(" ") + (begins_with_word(skip_blanks(inr.c_str()), "in") ? "" : "in ") + inr;
    if (zeroweight || noby) mark += std::string(", ") + (zeroweight ? "zeroweight" : "") + (noby ? " noby" : "");
    if (mark.size() + 1 >= cap) return err_report(198);
    std::memcpy(line.p, mark.c_str(), mark.size() + 1);
    int rc = run_on_line(line.p, par.processors != 1 ? mark_parallel : cmd_mark, 0);
    // markout needs the marker that mark has just made, so an error ends the command here, as
    // novarlist does.
    if (rc || novarlist) return rc;

    std::string markout = temp;
    const char *v = skip_blanks(vars.c_str());
    if (*v) markout += std::string(" ") + v;
    if (strok) markout += ", strok";
    if (markout.size() + 1 >= cap) return err_report(198);
    std::memcpy(line2.p, markout.c_str(), markout.size() + 1);
    return run_on_line(line2.p, cmd_markout, 0);
}

int cmd_markin(int) { return markin_run(false); }
int markin_parallel(int) { return markin_run(true); }
