// _merge and _append: the commands and their options, the preparation of
// a job (the using file opened and its descriptors read into the using
// store, the variables classified, checked and promoted, the new variables
// made), the append loop, the finishing step and the rollback.
//
// A failed job leaves the master data as they were: the observations and
// variables it added go, the staged characteristics are dropped, the cells
// update changed get their old contents back and promoted variables their
// old storage types. Break, looked for once per observation and record,
// ends a job the same way with code 1.
#include "kernel/data/merge/merge_ctx.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/vars/notes_cmd.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/alloc_refusal.h"

namespace {

// Compared with the header's variable count before the types are read; a file with more variables
// ends the job with 900.
constexpr uint32_t USING_K_MAX = 120000;

int replace_without_update()
{
    err_print_kmcl("option {bf:replace} may not be specified without {bf:update}\n"
                   "{p 4 4 2}\nYou must specify options {bf:update} and {bf:replace}.\n{p_end}\n\n"
                   "{p 4 4 2}\n{bf:merge}'s {bf:update} option specifies that\n"
                   "missing and \"\" values in the master be updated\n"
                   "with corresponding values from the using data when such\n"
                   "corresponding values exist.\n"
                   "They exist for variables that appear in both the master\n"
                   "and using data where the observations match.\n{p_end}\n\n"
                   "{p 4 4 2}\nOption {bf:replace} removes the caveat that original\n"
                   "values are changed only when they contain missing\n"
                   "or \"\".\n"
                   "The only values not replaced are when the using data\n"
                   "themselves contain missing or \"\".\n{p_end}\n");
    return 198;
}

// The standard-syntax elements of both commands: using required, no if,
// in, weights or =exp; a varlist only for _merge.
void syntax_elements(syntax_ctx *sc, bool varlist)
{
    sc->varlist_setting = varlist ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
}

// The keep-list block: macrolen bytes from the interpreter's work buffers.
int take_keep_block(merge_ctx *job)
{
    // The block belongs to the job from here on; merge_ctx_free gives it back. The first byte is
    // cleared because merge_keep_vars takes an empty text to mean that no list was given.
    job->keep_text = workbuf_take();
    if (!job->keep_text) return 9710;
    job->keep_text[0] = '\0';
    return 0;
}

// ---- variable classification -----------------------------------------------------------

int merge_keep_vars(merge_ctx *job)
{
    dsa_store *us = job->using_;
    // One mark per using variable, indexed from 0: all 1 without a keep list, otherwise all 0
    // until the parsed list sets them.
    job->keep_mark.assign(us->K, job->keep_text[0] ? 0 : 1);
    if (job->keep_text[0] && us->K > 0) {
        // The list names using variables, so the using store has to be current while syntax_parse
        // looks them up.
        dsa_make_current(us);
        syntax_ctx sc{};
        int rc = syntax_ctx_init(&sc);
        if (!rc) {
            sc.varlist_setting = SYNTAX_REQUIRED;
            sc.tsops_setting = SYNTAX_NOT_ALLOWED;
            sc.if_setting = SYNTAX_NOT_ALLOWED;
            sc.in_setting = SYNTAX_NOT_ALLOWED;
            sc.weight_setting = SYNTAX_NOT_ALLOWED;
            sc.exp_setting = SYNTAX_NOT_ALLOWED;
            sc.using_setting = SYNTAX_NOT_ALLOWED;
            sc.options_setting = SYNTAX_NOT_ALLOWED;
            // The parser gets its own writable, zero-terminated copy, so keep_text itself is not
            // touched.
            std::string text = job->keep_text;
            std::vector<char> line(text.begin(), text.end());
            line.push_back(0);
            parse_ctx pc{};
            parse_ctx_point(&pc, line.data());
            rc = syntax_parse(&pc, &sc);
            if (rc) {
                err_print_kmcl("{p 4 4 2}\nYou specified the\n{bf:keep(}{it:varlist}{bf:)} option.\n"
                               "The above error was the result of\nparsing the list of variables you\n"
                               "supplied against the using data.\n{p_end}\n");
            } else {
                // Parsed variable numbers count from 1 and marks from 0: variable 3 sets
                // keep_mark[2].
                for (int i = 0; i < sc.var_count; ++i) {
                    const int v = sc.varlist[i];
                    if (v >= 1 && (uint32_t)v <= us->K) job->keep_mark[(size_t)v - 1] = 1;
                }
            }
            syntax_ctx_free(&sc);
        }
        // Switched back before rc is tested, so that a bad keep list does not leave the using
        // store current.
        dsa_make_current(job->master);
        if (rc) return rc;
    }
    // The hidden estimation-sample variable of the using data stays behind.
    for (uint32_t J = 0; J < us->K; ++J)
        if (std::strcmp(dsa_slot(us->nam, J), "(e)") == 0) job->keep_mark[J] = 0;
    return 0;
}

// Sorts the variables into three lists of 1-based positions. With master a b c (K0 = 3) and kept
// using variables b d e, common gets (1,2), using_only gets (2,4) and (3,5), and master_only gets
// 1 and 3. The name lookup takes no store argument, so the master must be current on entry.
int merge_map_vars(merge_ctx *job)
{
    dsa_store *us = job->using_;
    std::vector<uint8_t> named(job->K0 + 1, 0);
    int32_t next = (int32_t)job->K0;
    try {
        for (uint32_t J = 1; J <= us->K; ++J) {
            // A using variable left out by keep() is not matched at all, so a master variable of
            // the same name ends up in master_only.
            if (!job->keep_mark[J - 1]) continue;
            const int K = varname_find_exact(dsa_slot(us->nam, J - 1));
            if (K > 0 && (uint32_t)K <= job->K0) {
                job->common.emplace_back((int32_t)J, (int32_t)K);
                named[(size_t)K] = 1;
            } else {
                // New variables are numbered on from K0 in using order, before they exist; they
                // must later be made in this same order for the pairs to hold.
                job->using_only.emplace_back((int32_t)J, ++next);
            }
        }
        for (uint32_t K = 1; K <= job->K0; ++K)
            if (!named[K]) job->master_only.push_back((int32_t)K);
    } catch (...) {
        // A list that cannot grow throws; the exception stops here and becomes an ordinary return
        // code.
        return err_report(909);
    }
    return 0;
}

// ---- the preparation --------------------------------------------------------------------

// The file start, the types (as the using variables), names, sort order,
// formats and value-label names, with the using store current.
int read_using_descriptors(merge_ctx *job)
{
    dsa_store *us = job->using_;
    dta_header *h = &job->hdr;
    // The calls below follow the order in which a .dta file stores these sections, so they cannot
    // be rearranged.
    if (int rc = dta_read_open(job->io, h)) return rc;
    if ((int64_t)h->K > (int64_t)USING_K_MAX) return err_report(900);
    if (int rc = dta_read_vartypes_create(job->io, h, &job->urec)) return rc;
    if (int rc = dta_read_varnames(job->io, h, h->K > 0 ? us->nam.data : nullptr)) return rc;
    // The sort list has one entry more than there are variables, for the 0 that ends it: 3
    // variables need 4 entries.
    std::vector<int32_t> srt((size_t)h->K + 1, 0);
    if (int rc = dta_read_sortlist(job->io, h, srt.data())) return rc;
    // The store's own array may be shorter than the list just read, so it is grown before the
    // copy.
    if (us->srt_na < (uint32_t)h->K + 1)
        if (int rc = dsa_grow_srt(us, 0)) return rc;
    if (us->srt) std::memcpy(us->srt, srt.data(), srt.size() * sizeof(int32_t));
    if (int rc = dta_read_formats(job->io, h)) return rc;
    if (int rc = dta_read_vlnames(job->io, h)) return rc;
    dsa_mirror_load(us);
    return 0;
}

}  // namespace

// Takes the job to the point where the first using record has been asked for. A failing step
// simply returns its code: merge_ctx_free undoes the work according to job->rollback, so that
// stage must be kept in step with what has been added.
int ds3_merge_append(merge_ctx *job)
{
    job->v5 = 1;
    // Under versions below 1100 the job runs as if force had been given.
    if (interp.version < 1100) job->force = 1;
    dsa_store *ms = job->master;
    // Both counts are taken before anything is added. New variables are numbered from K0, and a
    // rollback cuts the master back to N0 and K0.
    job->N0 = (int64_t)dsa_nobs(ms);
    job->K0 = ms->K;
    if (job->is_merge)
        if (int rc = merge_check_keys(job)) return rc;

    int rc = 0;
    job->io = dtaio_open(job->path, FOPEN_UNUSED400, DTAIO_DEFAULT_CAP, 1, &rc);
    if (!job->io) return rc;
    job->using_ = dsa_create_aux(&rc, 1, 1u << 20, 0, "Korva's ds3 system for merging and appending data");
    if (!job->using_) return rc;
    job->hdr = dta_header{};
    job->hdr.filetype = 1;
    dsa_make_current(job->using_);
    rc = read_using_descriptors(job);
    // The master becomes current again before rc is tested, so the failure path and the steps
    // below start from the same state.
    dsa_make_current(ms);
    if (rc) return rc;

    dsa_store *us = job->using_;
    job->UK = (int32_t)us->K;
    job->UN = job->hdr.N;
    // Variables whose type is ST_FILEPOS are collected by 1-based number; the count decides
    // further down whether a reader for their contents is made.
    for (uint32_t J = 1; J <= us->K; ++J)
        if (us->typ[J - 1] == ST_FILEPOS) job->using_strls.push_back((int32_t)J);
    job->U_strl = (int32_t)job->using_strls.size();

    // The marks must be complete before merge_map_vars reads them, and the lists it builds must
    // exist before the checks and promotions that follow.
    if ((rc = merge_keep_vars(job))) return rc;
    if (job->is_merge)
        if ((rc = merge_find_using_keys(job))) return rc;
    if ((rc = merge_map_vars(job))) return rc;
    if ((rc = merge_check_sorted(job))) return rc;
    if ((rc = merge_key_types(job))) return rc;
    if ((rc = merge_promote_note(job))) return rc;
    ms = job->master;
    // The key types were recorded when the command line was parsed; promotion may have changed
    // them since, so type and numeric flag are read again.
    for (merge_key &k : job->keys) {
        k.mtype = ms->typ[k.mvar - 1];
        k.numeric = storage_type_is_numeric(k.mtype);
    }

    for (uint32_t v = 1; v <= job->K0; ++v)
        if (ms->typ[v - 1] == ST_STRL) job->master_strls.push_back((int32_t)v);
    // Record length before the new variables are added; the difference taken afterwards is their
    // share. A master of 20 bytes that grows to 32 gives new_width 12.
    job->width0 = ms->lrec;
    if ((rc = merge_missing_master_record(job))) return rc;

    rc = merge_make_new_vars(job);
    if (rc) {
        // The rollback stage does not cover variables yet, so a partly made set has to be dropped
        // here.
        dsa_drop_vars_after(ms, job->K0, 1);
        return rc;
    }
    job->rollback = MERGE_RB_VARS;
    job->new_width = ms->lrec - job->width0;
    if ((rc = merge_missing_new_record(job))) return rc;

    // Made after new_width was taken, so its byte is not counted there, and made last, so its
    // position is simply the new K.
    if (job->match_name[0]) {
        if ((rc = merge_new_var(job, job->match_name, ST_BYTE))) return rc;
        job->match_var = (int32_t)ms->K;
    }

    merge_copy_formats(job);
    if ((rc = merge_copy_varlabels(job))) return rc;

    // The stage is raised before the read, so that characteristics staged by a read that fails
    // midway are dropped too.
    job->rollback = MERGE_RB_CHARS;
    if ((rc = dta_read_chars(job->io, &job->hdr, 0, 1))) return rc;

    if (job->U_strl > 0) {
        if ((rc = dta_strl_reader_sdsr(&job->fetch, job->using_strls.data(), job->U_strl, job->io, &job->hdr)))
            return rc;
    }

    if ((rc = dta_read_data_open(job->io, &job->hdr))) return rc;
    // _append adds the using observations in one step: the file must hold
    // the records its header counts.
    if ((rc = dta_check_data_room(job->io, &job->hdr, job->urec))) return rc;
    // The using store gets just two observations, a current and a next slot; records pass through
    // them and the file is never held whole.
    if ((rc = dsa_add_obs(us, 2, 0))) return rc;
    job->slot_cur = 1;
    job->slot_next = 2;
    merge_layout_ready(job);
    job->nread = 0;
    job->next_past_end = job->cur_past_end = false;
    // The first read happens here, before either command's loop. Only a positive result is an
    // error code; any other lets the preparation succeed.
    rc = merge_read_using_obs(job);
    if (rc > 0) return rc;
    job->last_written = (int64_t)dsa_nobs(ms);
    return 0;
}

int merge_run(merge_ctx *job) { return ds3_merge_append(job); }

// Closes a job whose records have all been handled. The steps that can fail on the file come
// before the characteristics are merged, so a bad file still leaves those merely staged.
int merge_finish(merge_ctx *job)
{
    dsa_make_current(job->master);
    dsa_store *ms = job->master;
    // Observations beyond the last one written are surplus and are cut off before the remaining
    // steps use the count.
    if ((int64_t)dsa_nobs(ms) > job->last_written) data_truncate_obs((uint64_t)job->last_written);
    if (int e = varname_find_last_e()) {
        // The estimation-sample variable is set to 0 where this job supplied no value. With K0 =
        // 5, N0 = 100 and 130 written, position 6 is a new variable and is filled from 1 to 130;
        // position 3 was there before and is filled from 101 to 130 only.
        const int64_t from = (uint32_t)e > job->K0 ? 1 : job->N0 + 1;
        for (int64_t r = from; r <= job->last_written; ++r) dsa_put_number(ms, e, (uint64_t)r, ms->typ[e - 1], 0);
    }
    // From release 117 the file carries a map of section offsets, so the value labels are reached
    // by seeking; for older files reading goes on from the current place.
    if (job->hdr.release >= 117)
        if (int rc = dta_seek_check(job->io, job->hdr.map[DTA_MAP_VLABS], 0)) return rc;
    if (job->label)
        if (int rc = dta_read_vlabs(job->io, &job->hdr, 0, 0)) return rc;
    int rc = dtaio_close(job->io);
    // Cleared before rc is tested, so that merge_ctx_free does not close the file a second time.
    job->io = nullptr;
    if (rc) return rc;
    char_merge_using(0, job->notes);
    job->rollback = MERGE_RB_FINISHED;
    if (job->tab_name[0]) {
        // Entries 1 to 5 are joined by single blanks, for example "3 0 10 0 0"; entry 0 is not
        // used.
        std::string t;
        for (int k = 1; k <= 5; ++k) t += (k > 1 ? " " : "") + std::to_string(job->counts[k]);
        if (mac_store(job->tab_name, t.c_str())) return 950;
    }
    return 0;
}

// Releases what the job holds and, when rc is not 0, first undoes its changes in reverse: cells,
// observations, characteristics, variables, and last the storage types, newest promotion first.
// Pointers are cleared once released.
void merge_ctx_free(merge_ctx *job, int rc)
{
    // A job may end while the using store is current, and the calls below that take no store must
    // act on the master.
    dsa_make_current(job->master);
    dsa_store *ms = job->master;
    if (rc) {
        merge_undo_release(job, true);
        // Stages are compared with >=, so a later stage also undoes the earlier ones. A job that
        // stopped at MERGE_RB_CHARS drops the characteristics and the new variables but has no
        // observations to cut.
        if (job->rollback >= MERGE_RB_OBS) data_truncate_obs((uint64_t)job->N0);
        if (job->rollback >= MERGE_RB_CHARS) char_merge_using(1, 0);
        if (job->rollback >= MERGE_RB_VARS) dsa_drop_vars_after(ms, job->K0, 1);
        job->rollback = MERGE_RB_NONE;
        // Promoted variables get their old storage types back.
        for (auto it = job->promoted.rbegin(); it != job->promoted.rend(); ++it)
            var_recast(it->first, it->second, (int64_t)dsa_nobs(ms));
    } else {
        merge_undo_release(job, false);
    }
    if (job->using_) {
        dsa_destroy(job->using_);
        job->using_ = nullptr;
    }
    // The reader was made on job->io, so it goes before the file is closed.
    merge_using_free(job->fetch);
    job->fetch = nullptr;
    if (job->io) {
        // Reached when no earlier step closed the file. The result of this close is ignored, since
        // the job's return code is already settled.
        job->io->noisy = 0;
        dtaio_close(job->io);
        job->io = nullptr;
    }
    if (job->keep_text) {
        workbuf_release(job->keep_text);
        job->keep_text = nullptr;
    }
}

namespace {

// What both commands do after the job: the release, and on success the
// variables kept, the change counter and the lost sort order.
int end_job(merge_ctx *job, int rc)
{
    // Runs on success and failure alike; after a failure nothing below is touched, so the change
    // counter and sort order stay as they were.
    merge_ctx_free(job, rc);
    if (rc) return rc;
    dsa_store *s = dsa_sys.cur;
    interp.committed_vars = (int32_t)s->K;
    data_changed_advance();
    if (s->srt) s->srt[0] = 0;
    return 0;
}

// The command after its job's keep block is taken; its return code, the
// job released by the caller.
int merge_command(merge_ctx *job)
{
    syntax_ctx *sc = &syntax_global;
    syntax_elements(sc, true);
    int rc = syntax_parse(&interp.parse, sc);
    if (rc) return rc;
    if (sc->has_varlist)
        for (int i = 0; i < sc->var_count; ++i) {
            merge_key k;
            k.mvar = sc->varlist[i];
            k.mtype = job->master->typ[k.mvar - 1];
            k.numeric = storage_type_is_numeric(k.mtype);
            k.moff = job->master->off[k.mvar - 1];
            job->keys.push_back(k);
        }
    // One token context serves all the option calls. Each takes its option out, so
    // opt_report_leftover must come after the last of them or it would report valid options.
    parse_ctx tok{};
    job->label = (uint8_t)opt_switch(&tok, sc, "label", 1, 1);
    job->update = (uint8_t)opt_switch(&tok, sc, "update", 6, 0);
    job->keep = (uint8_t)opt_switch(&tok, sc, "keep", 1, 1);
    job->notes = (uint8_t)opt_switch(&tok, sc, "notes", 4, 1);
    job->msginit = (uint8_t)opt_switch(&tok, sc, "msginit", 7, 0);
    job->uniqmaster = (uint8_t)opt_switch(&tok, sc, "uniqmaster", 5, 0);
    job->uniqusing = (uint8_t)opt_switch(&tok, sc, "uniqusing", 6, 0);
    job->warn = (uint8_t)opt_switch(&tok, sc, "warn", 4, 1);
    job->force = (uint8_t)opt_switch(&tok, sc, "force", 5, 0);
    const int unique = opt_switch(&tok, sc, "unique", 4, 0);
    opt_string_arg(&tok, sc, "_merge", 2, job->match_name, sizeof job->match_name, 1);
    // The limit passed is the full macro capacity, which the work buffer taken by the caller can
    // hold.
    if (!opt_string_arg_raw(&tok, sc, "keep", 4, job->keep_text, (int)mac_capacity())) return 9710;
    char tab[129] = {};
    opt_string_arg(&tok, sc, "tabulate", 8, tab, sizeof tab, 1);
    // Copies all 129 bytes, so tab_name must be at least that large.
    std::memcpy(job->tab_name, tab, sizeof tab);
    job->replace = (uint8_t)opt_switch(&tok, sc, "replace", 7, 0);
    // unique is shorthand that turns on both uniqueness options, whatever was given for them
    // separately.
    if (unique) job->uniqmaster = job->uniqusing = 1;
    // Tested before the leftover options, so this message comes first when the line also has an
    // unknown option.
    if (!job->update && job->replace) return replace_without_update();
    if ((rc = opt_report_leftover(&tok, sc))) return rc;
    if (path_default_ext(sc, "dta")) return err_report(7197);
    str_copy_n(job->path, path_typed_name(sc), sizeof job->path);
    rc = merge_run(job);
    if (!rc) rc = merge_walk(job);
    return rc;
}

int append_command(merge_ctx *job)
{
    syntax_ctx *sc = &syntax_global;
    syntax_elements(sc, false);
    int rc = syntax_parse(&interp.parse, sc);
    if (rc) return rc;
    parse_ctx tok{};
    job->label = (uint8_t)opt_switch(&tok, sc, "label", 1, 1);
    job->notes = (uint8_t)opt_switch(&tok, sc, "notes", 4, 1);
    job->force = (uint8_t)opt_switch(&tok, sc, "force", 5, 0);
    if (!opt_string_arg_raw(&tok, sc, "keep", 4, job->keep_text, (int)mac_capacity())) return 9710;
    if ((rc = opt_report_leftover(&tok, sc))) return rc;
    // Under versions below 1100 appending to a dataset without variables is refused; later
    // versions go on.
    if (interp.version < 1100 && job->master->K == 0) return err_report(3);
    if (path_default_ext(sc, "dta")) return err_report(7197);
    str_copy_n(job->path, path_typed_name(sc), sizeof job->path);
    rc = merge_run(job);
    if (rc) return rc;

    // The new variables were made with missing values in every master
    // observation, so the master observations need nothing more.
    dsa_store *ms = job->master;
    // The room for every record the header counts is made in one step, and the stage is raised
    // only once that has succeeded. An empty using file adds nothing.
    if (job->UN > 0) {
        if ((rc = dsa_add_obs(ms, job->UN, 0))) return rc;
        job->rollback = MERGE_RB_OBS;
    }
    // With N0 = 100 and UN = 30 the records go to observations 101 to 130; a 31st record would
    // pass the end of the master and stops the job with 9039.
    int64_t target = job->N0;
    for (;;) {
        int r = merge_read_using_obs(job);
        // Tested before the error case: running out of records is the normal way out, and the only
        // one that finishes the job.
        if (r == MERGE_READ_NONE) {
            rc = merge_finish(job);
            break;
        }
        if (r > 0) {
            rc = r;
            break;
        }
        ++target;
        if (target > (int64_t)dsa_nobs(ms)) {
            rc = 9039;
            break;
        }
        if ((rc = merge_append_obs(job, target, MERGE_SRC_USING, MERGE_NO_UPDATE, 0))) break;
    }
    return rc;
}

}  // namespace

int cmd_merge(int)
{
    // The job lives outside the guarded call, so that it can still be rolled back and released
    // when memory is refused inside.
    merge_ctx job;
    job.master = dsa_sys.cur;
    job.is_merge = 1;
    // A refusal here returns at once: nothing has been changed or taken that end_job would have to
    // undo.
    if (int rc = take_keep_block(&job)) return rc;
    // Memory refused on the way fails the job with 909, which end_job
    // rolls back as any failure.
    return end_job(&job, alloc_guarded([&job] { return merge_command(&job); }));
}

int cmd_append(int)
{
    merge_ctx job;
    // is_merge is not set here; ds3_merge_append checks and looks up keys only when it is.
    job.master = dsa_sys.cur;
    if (int rc = take_keep_block(&job)) return rc;
    // Memory refused on the way fails the job with 909, which end_job
    // rolls back as any failure.
    return end_job(&job, alloc_guarded([&job] { return append_command(&job); }));
}
