// The parallel path of generate and replace under the by prefix: the
// command's own parser prepares one job record, and all groups run at once
// on OpenMP threads, each group on the thread in whose chunk it starts.
// When the partitioner keeps the problem serial, or the job may not run on
// several threads, the path declines and by_run's loop runs the command
// group by group.
#include <cstring>
#include <memory>
#include <string>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/genrep/by_cmd.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/genrep/generate_cmd.h"
#include "kernel/data/genrep/genrep_parallel.h"
#include "kernel/data/genrep/replace_cmd.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/vars/var_undo.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/output/text/disp.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int NOBJ_KIND_SYMBOL = 3;

void cut_back_to(int32_t k)
{
    if (k < 0 || !dsa_sys.cur) return;
    if (static_cast<int64_t>(dsa_sys.mirror.K) > k) dsa_drop_vars_after(dsa_sys.cur, static_cast<uint32_t>(k), 0);
}

// The variable count a failed or declined run goes back to: the count the
// command recorded, else the count before its own variable.
int32_t count_before(int32_t vars_before)
{
    return interp.keep_var_count >= 0 ? interp.keep_var_count : vars_before;
}

// Step 1 of both paths: the command starts as the dispatcher starts one,
// in the first group's phase, over the whole dataset.
void start_command()
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    syntax_ctx_reset(&syntax_global);
    interp.output_level = 0;
    interp.keep_var_count = -1;
    interp.by_phase = 1;
    interp.obs_base_first = 1;
    interp.obs_base_last = N;
    interp.by_last_group = 1;
}

// The saved parse of the first group is not needed once the path ran or
// declined: by_run parses again when it runs its own loop.
void drop_saved_parse() { nobj_free(nobj_find("symbol", NOBJ_KIND_SYMBOL, nullptr)); }

// The region's thread count, or 0 when the partitioner keeps the problem
// serial; *chunk gets the chunk size.
int32_t plan_threads(int64_t *chunk)
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    bool parallel = false;
    par_partition(N, par_thresholds.MIN_BY, chunk, &parallel);
    if (!parallel) return 0;
    int32_t threads = par.threads;
    if (threads <= 1) return 0;
    genrep_fit_threads(N, &threads, chunk);
    return threads;
}

void set_region_threads(int32_t threads)
{
#if KORVA_PARALLEL
    if (threads > 1 && threads < par_processors()) omp_set_num_threads(threads);
#else
    (void)threads;
#endif
}

void reset_region_threads(int32_t threads)
{
#if KORVA_PARALLEL
    if (threads > 1 && threads < par_processors()) omp_set_num_threads(par_processors());
#else
    (void)threads;
#endif
}

// The first failing thread in thread order: its code, else the strL
// failure of its expression, else that of its if-condition; 0 when none.
int first_failure(const genrep_slots &slots, int32_t threads)
{
    for (int32_t t = 0; t < threads; ++t) {
        if (slots.rc[t]) return slots.rc[t];
        if (slots.exp_kind[t]) return strl_memory_error(slots.exp_kind[t]);
        if (slots.if_kind[t]) return strl_memory_error(slots.if_kind[t]);
    }
    return 0;
}

// The path declines: the variables the parse made are cut back to keep, the
// saved parse is dropped and the line goes back to where the command
// started, so that the serial loop runs it (*handled becomes 0).
int decline_region(parse_ctx *pc, const parse_save *saved, int32_t keep, uint8_t *handled)
{
    cut_back_to(keep);
    drop_saved_parse();
    parse_ctx_restore(pc, saved);
    *handled = 0;
    return 0;
}

// The outcome of a region that ran: the first thread failure, else 1 after
// a Break, with the variables cut back to keep; 0 when it ran through.
int region_outcome(const genrep_slots &slots, int32_t threads, int32_t keep)
{
    int rc = first_failure(slots, threads);
    if (!rc && interp.break_flag) rc = 1;
    if (rc) cut_back_to(keep);
    return rc;
}

by_group_split group_split() { return by_group_split{by_same_group, interp.by_vars, interp.by_nvars}; }

}  // namespace

int by_generate(uint8_t *handled)
{
    // The partitioner's answer depends on _N and the settings only: when it
    // keeps the problem serial, the path declines before the command is
    // parsed, and so before its variable is made only to be dropped again.
    int64_t chunk = 0;
    if (!plan_threads(&chunk)) {
        *handled = 0;
        return 0;
    }
    *handled = 1;
    parse_ctx *pc = &interp.parse;
    parse_save saved;
    parse_ctx_save(pc, &saved);
    start_command();

    auto job = std::make_unique<gen_job>();
    if (int rc = generate_parse(pc, job.get())) return rc;
    const int32_t threads = job->eligible ? plan_threads(&chunk) : 0;
    if (!threads) return decline_region(pc, &saved, count_before(job->vars_before), handled);

    genrep_slots slots;
    std::memset(&slots, 0, sizeof slots);
    const by_group_split split = group_split();
    set_region_threads(threads);
    const uint64_t missing = by_generate_body(chunk, threads, job.get(), &split, &slots);
    reset_region_threads(threads);
    drop_saved_parse();

    if (int rc = region_outcome(slots, threads, count_before(job->vars_before))) return rc;
    interp.keep_var_count = static_cast<int32_t>(dsa_sys.mirror.K);
    interp.committed_vars = interp.keep_var_count;
    if (job->count_missing) report_missing_generated(missing, 1);
    return 0;
}

int by_replace(uint8_t *handled)
{
    int64_t chunk = 0;
    if (!plan_threads(&chunk)) {
        *handled = 0;
        return 0;
    }
    *handled = 1;
    parse_ctx *pc = &interp.parse;
    parse_save saved;
    parse_ctx_save(pc, &saved);
    start_command();

    auto job = std::make_unique<rep_job>();
    if (int rc = replace_parse(pc, job.get())) return rc;
    const int32_t threads = job->eligible ? plan_threads(&chunk) : 0;
    if (!threads) return decline_region(pc, &saved, interp.keep_var_count, handled);

    genrep_slots slots;
    std::memset(&slots, 0, sizeof slots);
    const by_group_split split = group_split();
    std::unique_ptr<int64_t[]> starts(new int64_t[GENREP_MAX_THREADS]());
    uint64_t sums[4] = {0, 0, 0, 0};
    // The variable as it was, put back when Break stops the groups part-way
    // (without the memory for the copy Break leaves the changes made).
    var_undo before;
    var_undo_take(&before, job->var, 1, static_cast<int64_t>(dsa_nobs(dsa_sys.cur)));
    set_region_threads(threads);
    by_replace_starts(chunk, threads, &split, starts.get());
    by_replace_body(chunk, threads, starts.get(), job.get(), &split, sums, &slots);
    reset_region_threads(threads);
    drop_saved_parse();

    if (int rc = region_outcome(slots, threads, interp.keep_var_count)) {
        if (interp.break_flag)
            if (int undo_rc = var_undo_restore(&before)) return undo_rc;
        var_undo_release(&before);
        return rc;
    }
    var_undo_release(&before);
    const uint64_t changes = sums[0], to_missing = sums[1], truncated = sums[2], type_missing = sums[3];
    if (changes > 0) {
        data_changed_var(job->count_var);
        const int32_t var = job->var;
        sortlist_cut_vars(&var, 1);
    }
    interp.keep_var_count = static_cast<int32_t>(dsa_sys.mirror.K);
    interp.committed_vars = interp.keep_var_count;
    if (job->report) {
        interp.output_level = LEVEL_TEXT;
        std::string note = "(" + std::to_string(changes) + " real change" + (changes == 1 ? "" : "s") + " made";
        if (to_missing) note += ", " + std::to_string(to_missing) + " to missing";
        note += ")\n";
        disp_text(note.c_str());
        if (truncated) {
            note_value_count(truncated);
            disp_text("truncated because of storage type)\n");
        }
        if (type_missing) {
            note_value_count(type_missing);
            disp_text("changed to missing because of storage type)\n");
        }
    }
    return 0;
}
