// The loop that every measure kernel of computemeasures runs over its
// slice of positions, and the comparison observation's values, read once
// per call.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

// The varlist of the running command.
struct cl_varlist {
    const int32_t *var;
    int p;
};
inline cl_varlist cl_current_varlist() { return {syntax_global.varlist, syntax_global.var_count}; }

// The comparison observation's values in varlist order.
inline std::vector<double> cl_compare_values(const cl_varlist &vl, int64_t compare)
{
    std::vector<double> y(static_cast<size_t>(vl.p));
    for (int j = 0; j < vl.p; ++j) y[static_cast<size_t>(j)] = cl_value(vl.var[j], compare);
    return y;
}

// For k = first .. end-1: thread 0 polls with its own counter, Break ends
// the loop, and body(obs, rec) handles the observation of position k (rec
// its record). Returns the Break flag.
template <class F>
int cl_measure_loop(int32_t posvar, int64_t first, int64_t end, int32_t thread, F &&body)
{
    const dsa_store *s = dsa_sys.cur;
    int32_t counter = 0;
    for (int64_t k = first; k < end; ++k) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) break;
        const int64_t obs = cl_row(posvar, k);
        body(obs, static_cast<const char *>(dsa_record(s, static_cast<uint64_t>(obs))));
    }
    return interp.break_flag;
}
