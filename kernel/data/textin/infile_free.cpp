// infile in free format, and the hand-over to the dictionary form.
#include "kernel/data/textin/infile_free.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/textin/infile_dict.h"
#include "kernel/data/load_hold.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"

namespace {

// Reads a text file of separated values into an empty dataset, or hands over to the dictionary
// form when the word using comes first. cmd_infile wraps infile_free in the hold on the previous
// data; infile_free parses the list and options, and infile_free_open opens the file and picks a
// loop: by variable, in chunks, or observation by observation. The serial loops share one
// infile_job, whose val holds only the latest value, so each value is stored before the next is
// read. End of file and Break go through a finishing routine that closes the file; other codes
// return to infile_free_open, which closes it there.
constexpr int MSG_NOT_ALLOWED = 25;

dsa_store *store() { return dsa_sys.cur; }

bool dataset_empty() { return dsa_sys.mirror.K == 0 && dsa_sys.mirror.N == 0; }

// The element settings of the free form.
void free_settings(syntax_ctx *sc)
{
    sc->varlist_existing = 0;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->skip_allowed = 1;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_IN_ALLOWED_WIDE;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
}

// Removes every variable again (a file that could not be opened).
void drop_all_vars()
{
    // The second argument is how many leading variables stay, so 0 removes them all. The committed
    // count has to follow, or it would speak of variables that are gone.
    if (store()) dsa_drop_vars_after(store(), 0, 1);
    interp.committed_vars = 0;
}

// Takes back an observation added ahead of its values. N is unsigned, so without the test an empty
// dataset would wrap round to a huge count.
void drop_last_obs()
{
    const uint64_t n = dsa_sys.mirror.N;
    if (n > 0) data_truncate_obs(n - 1);
}

// May be called again on the same reader: fd is -1 once closed. The finishing routines and
// reader_closer rely on this, since both run on the same reader.
void close_reader(text_reader *rd)
{
    if (rd->fd >= 0) {
        file_close(rd->fd);
        rd->fd = -1;
    }
}

// Break is polled before a value is begun, so it never leaves a half-read value in job->val. A
// keep of 0 still moves past the value in the file.
int read_one(infile_job *job, int64_t keep)
{
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    const int c = free_value_start(job->src, job->st);
    if (c < 0) return -1;
    free_value_take(job->src, job->st, c, job->val, keep);
    if (job->val.failed) return err_report(909);
    // A limit of 0 turns the note off. With a limit of 244, a val.full of 245 gives the note and
    // 244 does not.
    if (job->st.limit > 0 && job->val.full > job->st.limit) textin_truncation_note(job->st.limit);
    return 0;
}

// The variables of the list places (-1 for _skip).
int var_at(const infile_job *job, int j) { return job->sc->varlist[j]; }

}  // namespace

// The code of a fixed-width string type is its width, so a str10 variable keeps 10 bytes. A _skip
// place keeps none.
int64_t infile_keep_for(int var)
{
    if (var < 1) return 0;
    const storage_type t = store()->typ[var - 1];
    if (t == ST_STRL) return TEXTIN_STRL_MAX;
    if (storage_type_is_str(t)) return t;
    return TEXTIN_NUMBER_TEXT;
}

int free_value_read(infile_job *job, int64_t keep) { return read_one(job, keep); }

int free_value_read_stream(infile_job *job, int64_t keep) { return read_one(job, keep); }

// Numbers and strings part here: a string goes in with its length and its nul mark, a number is
// first converted from text. A _skip place returns at once, so callers need not test for it.
int infile_store_value(infile_job *job, int position, int var, int64_t obs)
{
    if (var < 1) return 0;
    dsa_store *s = store();
    const storage_type t = s->typ[var - 1];
    free_value &v = job->val;
    if (!storage_type_is_numeric(t))
        return textin_put_string(s, var, static_cast<uint64_t>(obs), v.raw(), v.len, v.nul);
    char dot[2] = ".";
    char *text = const_cast<char *>(v.text());
    // An empty value is read as ".", the missing value, instead of as an empty text.
    if (text[0] == '\0') text = dot;
    double x;
    // The label sets are found by list place, not by variable number, and the two differ once
    // _skip is used: in "a _skip b", b is variable 2 but place 2 counted from 0, while a is
    // variable 1 at place 0.
    input_read_number(&job->ictx, text, &x, job->labels->data(), position, job->automatic, obs);
    dsa_put_number(s, var, static_cast<uint64_t>(obs), t, x);
    return 0;
}

// ---- reading by observation -----------------------------------------------------

int infile_note_read(infile_job *job, bool unfinished)
{
    close_reader(job->rd);
    syntax_ctx *sc = job->sc;
    if (unfinished) {
        textin_text("(eof not at end of obs)\n");
        const int64_t obs = static_cast<int64_t>(dsa_sys.mirror.N);
        // The loop tests the condition only after a full record, so the unfinished one is tested
        // here; otherwise it would stay even where the condition is false.
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, obs) == 0) drop_last_obs();
    }
    textin_finish(false);
    note_obs_read();
    // End of file and Break both arrive here, and only break_flag tells them apart: an ordinary
    // end gives 0.
    return interp.break_flag ? 1 : 0;
}

int infile_read_byobs(infile_job *job)
{
    syntax_ctx *sc = job->sc;
    const int n = sc->var_count;
    auto read = [&](int64_t keep) {
        return job->st.pipe ? free_value_read_stream(job, keep) : free_value_read(job, keep);
    };
    for (int64_t rec = 1;; ++rec) {
        // Records are not tied to lines, so one can be passed over only by reading its n values.
        // With two variables and in 3/5, four values are discarded and records 3 to 5 become
        // observations 1 to 3.
        if (rec < sc->first) {
            for (int j = 0; j < n; ++j) {
                const int rc = read(0);
                if (rc == -1 || rc == 1) return infile_note_read(job, false);
                if (rc) return rc;
            }
            continue;
        }
        if (rec > sc->last) break;
        if (int rc = dsa_add_obs(store(), 1, 1)) return rc;
        // Taken from N and not from rec, because skipped records and those dropped by the
        // condition leave the observation number behind the record number.
        const int64_t obs = static_cast<int64_t>(dsa_sys.mirror.N);
        for (int j = 0; j < n; ++j) {
            const int var = var_at(job, j);
            const int rc = read(infile_keep_for(var));
            if (rc == -1 || rc == 1) {
                // The observation was added before its first value was sought, so a file ending
                // exactly between records leaves an empty one to take back. From the second place
                // on, the record is unfinished and is kept.
                if (j == 0) {
                    drop_last_obs();
                    return infile_note_read(job, false);
                }
                return infile_note_read(job, true);
            }
            if (rc) return rc;
            if (int src = infile_store_value(job, j, var, obs)) return src;
        }
        // Tested once the whole record is stored, so the condition can use the variables of the
        // list. A dropped observation gives its number to the next record.
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, obs) == 0) drop_last_obs();
    }
    return infile_note_read(job, false);
}

// ---- reading by variable -----------------------------------------------------------

int infile_byvar_finish(infile_job *job, int64_t filled)
{
    close_reader(job->rd);
    // All the observations were added beforehand, so those beyond the longest column are cut off
    // here.
    if (static_cast<int64_t>(dsa_sys.mirror.N) > filled) data_truncate_obs(static_cast<uint64_t>(filled));
    textin_finish(false);
    note_obs_read();
    return interp.break_flag ? 1 : 0;
}

int infile_read_byvar(infile_job *job, int64_t count)
{
    syntax_ctx *sc = job->sc;
    // A whole column is read before the next variable starts, so all the rows must exist first.
    if (int rc = dsa_add_obs(store(), count, 1)) return rc;
    const int64_t lo = sc->has_in ? sc->first : 1;
    // The in range is cut to the count: byvariable(10) with in 3/20 gives 3 to 10, and those eight
    // values go to observations 1 to 8.
    const int64_t hi = sc->has_in && sc->last < count ? sc->last : count;
    int64_t most = 0;
    for (int j = 0; j < sc->var_count; ++j) {
        const int var = var_at(job, j);
        int64_t filled = 0;
        for (int64_t k = 1; k <= count; ++k) {
            const int rc = job->st.pipe ? free_value_read_stream(job, infile_keep_for(var))
                                        : free_value_read(job, infile_keep_for(var));
            if (rc == -1 || rc == 1) {
                textin_text("(eof not at end of obs)\n");
                if (filled > most) most = filled;
                return infile_byvar_finish(job, most);
            }
            if (rc) return rc;
            // An unquoted value starting with a semicolon ends this variable's column early and is
            // not stored; a quoted one is data.
            if (!job->val.quoted && job->val.raw()[0] == ';') break;
            // k counts the values in the file and filled those stored, so values outside the range
            // are used up without leaving gaps in the observations.
            if (var < 1 || k < lo || k > hi) continue;
            if (int src = infile_store_value(job, j, var, ++filled)) return src;
        }
        if (filled > most) most = filled;
    }
    return infile_byvar_finish(job, most);
}

// ---- the command --------------------------------------------------------------------

int infile_free_open(syntax_ctx *sc, std::vector<vlab_set *> *labels, int64_t byvar, bool automatic, bool pipe)
{
    dsa_store *s = store();
    for (int j = 0; j < sc->var_count; ++j) {
        const int v = sc->varlist[j];
        (*labels)[static_cast<size_t>(j)] =
            v > 0 ? vlab_find(dsa_slot(s->lbl, static_cast<uint32_t>(v - 1))) : nullptr;
    }
    if (path_default_ext(sc, "raw")) {
        drop_all_vars();
        return err_report(7197);
    }
    // Opened by the name as typed, which the messages then show.
    char typed[SYNTAX_USING_SIZE];
    str_copy_n(typed, path_typed_name(sc), sizeof typed);
    const int fd = textin_open(typed, 0, "infile");
    if (fd < 0) {
        drop_all_vars();
        return -fd;
    }
    auto rd = std::make_unique<text_reader>();
    text_reader_init(rd.get(), fd);
    rd->skip_mark = 1;
    // The file is closed however the reading ends, refused memory included.
    struct reader_closer {
        text_reader *r;
        ~reader_closer() { close_reader(r); }
    } closer{rd.get()};
    infile_job job;
    job.sc = sc;
    job.rd = rd.get();
    job.src.r = rd.get();
    job.labels = labels;
    job.automatic = automatic;
    job.ictx = input_read_ctx{sc->varlist, sc->var_count};
    job.st.pipe = pipe;
    // Below version 1300 the limit is 244, piped or not. From 1300 on it is 2046 for a pipe and
    // otherwise 0, no limit.
    job.st.limit = interp.version < 1300 ? 244 : pipe ? 2046 : 0;
    job.st.comma_mode = false;
    int rc = -1;
    if (byvar > 0) {
        rc = infile_read_byvar(&job, byvar);
    } else {
        bool strl = false;
        for (int j = 0; j < sc->var_count; ++j)
            if (sc->varlist[j] > 0 && s->typ[sc->varlist[j] - 1] == ST_STRL) strl = true;
        if (!pipe && !automatic && !sc->has_if && !strl) {
            rc = infile_read_chunks(&job, fd);
        }
        // Here -1 means either that the chunk reader was not tried or that it declined, leaving
        // the file at its start, so the serial loop can begin afresh.
        if (rc == -1) rc = infile_read_byobs(&job);
    }
    // A reading stopped by a failure (memory refused, a full store, a
    // failed read) ends as the others do: the file is closed, and the
    // variables go again when no observation was read.
    if (rc != 0 && rc != 1) {
        close_reader(rd.get());
        textin_finish(false);
    }
    return rc;
}

int infile_free(syntax_ctx *sc)
{
    parse_ctx *pc = &interp.parse;
    opt_clear_precheck(pc);
    if (!dataset_empty()) return err_report(18);
    free_settings(sc);
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), "using") == 0) {
        const int rc = infile_dict_run(sc);
        interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
        return rc;
    }
    // The token was only a look ahead; put back, it is the first name of the list for
    // syntax_parse.
    tok_push_back(pc);
    if (int rc = syntax_parse(pc, sc)) return rc;

    parse_ctx tok{};
    const bool automatic = opt_switch(&tok, sc, "automatic", 1, 0) != 0;
    // Cleared so that a position left by the automatic lookup is not taken for byvariable.
    // Positions count from 1, so 0 means no match.
    interp.opt_last_matched = 0;
    const int64_t byvar = opt_long_arg(&tok, sc, "byvariable", 1, 0);
    // Given with an integer (anything else is left over as incorrectly
    // specified).
    const int byvar_at = interp.opt_last_matched;
    const bool byvar_given = byvar_at > 0 && (sc->option_flags[byvar_at - 1] & OPT_USED);
    const bool pipe = opt_switch(&tok, sc, "pipe", 4, 0) != 0;
    // The result is not needed: the data were already found empty above, and the lookup keeps
    // clear from being reported as left over.
    opt_switch(&tok, sc, "clear", 5, 0);
    if (byvar_given) {
        const int64_t most = static_cast<int64_t>(store()->_N_max) - 1;
        if (int rc = obs_range_check("byvariable", byvar, 1, most)) return rc;
        // Reading by variable completes no observation until the last column, so there is no point
        // at which the condition could be tested row by row.
        if (sc->has_if) return err_msg_arg("if", MSG_NOT_ALLOWED, 101);
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    // A list of nothing but _skip would create no variable, and is refused with 102.
    bool any = false;
    for (int j = 0; j < sc->var_count; ++j)
        if (sc->varlist[j] > 0) any = true;
    if (!any) return err_report(102);

    std::vector<vlab_set *> labels(static_cast<size_t>(sc->var_count > 0 ? sc->var_count : 1), nullptr);
    const int rc = infile_free_open(sc, &labels, byvar_given ? byvar : 0, automatic, pipe);
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    // Only automatic adds labels while reading, so only then can the display formats have become
    // too narrow for them.
    if (data_changed_count() != 0 && automatic && dsa_sys.mirror.K > 0)
        dfmt_widen_for_labels(1, static_cast<int>(dsa_sys.mirror.K));
    return rc;
}

int cmd_infile(int)
{
    syntax_ctx sc;
    if (int rc = syntax_ctx_init(&sc)) return rc;
    load_hold hold;
    // When the hold cannot be made, load_hold_end is not called; only the syntax context is left
    // to free.
    if (int rc = load_hold_begin(&interp.parse, &hold)) {
        syntax_ctx_free(&sc);
        return rc;
    }
    // A refused allocation ends the reading with 909 here, so that the held
    // data come back and the syntax context is freed.
    const int rc = load_hold_end(&hold, alloc_guarded([&sc] { return infile_free(&sc); }));
    syntax_ctx_free(&sc);
    return rc;
}
