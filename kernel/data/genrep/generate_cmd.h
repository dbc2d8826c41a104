// The generate command: creates one new variable and fills it from an
// expression, observation by observation, with the storage type chosen
// from a type word or from the expression; its group job for the parallel
// path of the by prefix.
#pragma once
#include <cstdint>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/parse_ctx.h"

// Group job of generate under by: generate_parse fills it, every thread of
// the by path works on its own byte copy.
struct gen_job {
    compiled_expr if_e;          // copy of the compiled if-condition (has_if)
    compiled_expr exp_e;         // copy of the compiled expression
    uint8_t has_if = 0;
    uint8_t count_missing = 0;   // the notes are shown: count missing values
    uint8_t eligible = 0;        // the by prefix may run all groups at once
    int32_t var = 0;             // the new variable (1-based)
    int32_t vars_before = 0;     // variables before the command added its own
};

// Eligibility test and set-up for the group-parallel by path: parses the
// line (the by prefix has set by_phase 1), creates the variable and copies
// the compiled records into job. 0 with job->eligible set or cleared, or
// the parse's return code after its message. An ineligible job leaves the
// variable it may have made for the caller to drop (job->vars_before).
int generate_parse(parse_ctx *pc, gen_job *job);

// Fills observations first..last (one by-group) from job, whose records the
// caller owns (a private copy per thread); the records' windows are set to
// first..last and their running sums start at 0. Adds the group's missing
// values (when job->count_missing) to *missing_count. thread: 0 polls the
// window system, any other number never does. Returns the pending Break
// code (0 when none).
int generate_worker(gen_job *job, int64_t first, int64_t last, uint64_t *missing_count, int thread);

// "(N missing value[s] generated)" in the text style, and a line break when
// newline is set; nothing for N = 0.
void report_missing_generated(uint64_t n, int newline);
