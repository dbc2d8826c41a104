// The replace command: changes the values of one existing variable from an
// expression, counting real changes, promoting the storage type when a
// value does not fit, and reporting values the storage type altered; its
// group job for the parallel path of the by prefix.
#pragma once
#include <cstdint>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/parse_ctx.h"

// Group job of replace under by: replace_parse fills it, every thread of
// the by path works on its own byte copy.
struct rep_job {
    compiled_expr if_e;          // copy of the compiled if-condition (has_if)
    compiled_expr exp_e;         // copy of the compiled expression
    uint8_t has_if = 0;
    uint8_t report = 0;          // the notes are shown: count changes to missing
    uint8_t eligible = 0;
    int32_t var = 0;             // the variable replaced (1-based)
    int32_t count_var = 0;       // the variable whose change the counters record
};

// Eligibility test and set-up for the group-parallel by path; 0 with
// job->eligible set or cleared, or the parse's return code.
int replace_parse(parse_ctx *pc, rep_job *job);

// Runs observations first..last (one by-group) on job's records (a private
// copy per thread), without promotion, adding to the four counters. thread
// 0 polls, others never do. Returns the pending Break code when a program
// is running, else 0.
int replace_worker(rep_job *job, int64_t first, int64_t last, uint64_t *real_changes, uint64_t *to_missing,
                   uint64_t *truncated, uint64_t *changed_to_missing, int thread);

// "(n value[s] " in the current style; the caller completes the note.
void note_value_count(uint64_t n);
