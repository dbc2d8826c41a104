// The conditional logit evaluation over the groups of a layout: the log
// likelihood, its gradient and minus its Hessian (the information), and on
// request each member's score, at coefficients b.
//
// The groups are shared among threads in contiguous blocks: when every
// group has one positive outcome in blocks of equal count; otherwise by
// an estimate of each group's cost (its size with one positive, C(n, k)
// with k), falling back to equal counts when the groups are all alike or a
// cost cannot be represented. Each thread sums its groups into its own
// slots, and the slots are added in thread order after the join, so the
// result at a given thread count does not depend on the scheduling. A
// thread's first non-zero code ends its groups; the first such code in
// thread order is the evaluation's, and an overflow of the combination
// count (1400) is reported once, for that thread's group. On any failure
// nothing of the caller's is written.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/clogit/clogit_groups.h"

struct syntax_ctx;

// Where the members' values come from: covariate j (0-based) is column
// j + 1 of sc (syn_value) when sc is set, else variable vars[j].
struct clogit_source {
    int K = 0;
    const syntax_ctx *sc = nullptr;
    std::vector<int32_t> vars;
    int32_t y_var = 0;
    int32_t offset_var = 0;
};

// The thread plan of one evaluation: T threads, thread t taking the groups
// start[t] .. start[t + 1] - 1.
struct clogit_plan {
    int32_t T = 1;
    std::vector<int64_t> start;
};

// The serial plan over every group.
void clogit_plan_serial(const clogit_layout *lay, clogit_plan *plan);
// The plan of the parallel evaluation: serial with processors 1 or when
// the partitioner (threshold MIN_CLOGIT) answers serial. 0 or 909.
int clogit_plan_groups(const clogit_layout *lay, clogit_plan *plan);
// The cost split of G groups among T threads into counts (T entries).
void clogit_split_groups(int32_t T, const clogit_group_rec *groups, int64_t G, int64_t *counts);

// order 0: lnf; 1: also g; 2: also H. On success lnf is assigned and the
// gradient is added into g (K doubles) and the information into the
// diagonal and lower triangle of H (row stride hs; the strict upper
// triangle receives scratch); with scores (one double per position) and
// order >= 1 each member's score is written at its position. 0, 1
// (Break), 909 or 1400 (after its message).
int clogit_evaluate(const clogit_source *src, const clogit_layout *lay, const clogit_plan *plan, const double *b,
                    int order, double *lnf, double *g, double *H, int64_t hs, double *scores);

// The message of an overflowing group of n members with k positives.
void clogit_overflow_msg(int64_t n, int64_t k);
