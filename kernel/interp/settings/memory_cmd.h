// The memory command: how much memory the objects in memory use and how
// much is allocated for them, by category, from the dataset store's tables,
// the named-object store's kind lists and the named buffers' tracking
// table; the figures are also left in r(). With the two number texts with
// thousands separators that other reports share.
#pragma once
#include <cstdint>

// The 32 counters of one report: used and allocated per category.
struct memory_report_rec {
    uint64_t data_u, data_a;
    uint64_t strl_u, strl_a;
    uint64_t etc_u, etc_a;          // variable names, formats, labels ...
    uint64_t oh_u, oh_a;            // overhead
    uint64_t matrices_u, matrices_a;
    uint64_t ado_u, ado_a;
    uint64_t sr_u, sr_a;            // stored results
    uint64_t kavu_matrices_u, kavu_matrices_a;
    uint64_t kavu_functions_u, kavu_functions_a;
    uint64_t maxvar_u, maxvar_a;    // the named buffers sized by maxvar
    uint64_t other_u, other_a;
    uint64_t total_u, total_a;
    uint64_t spare[10];
};

// Fills the data, strL, variable-table and overhead counters; 0.
int memory_report(memory_report_rec *r);
// Sums of the named objects of kinds first .. last: used (min(capacity,
// length) + 4 each) and allocated (+ 216, the object's record).
void memory_nobj_sum(int first, int last, uint64_t *used, uint64_t *allocated);
