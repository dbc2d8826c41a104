// The memory Kavu's functions and globals take, by the categories of the
// kavu memory report: counts and bytes of autoloaded, ado and defined
// functions and of matrices and scalars, and the bytes of the records and
// name blocks that hold them.
#pragma once
#include <cstdint>

struct kv_memory_figures {
    uint64_t n_al = 0, n_ado = 0, n_def = 0, n_m = 0;
    uint64_t m_al = 0, m_ado = 0, m_def = 0, m_m = 0;
    uint64_t overhead = 0;
};

kv_memory_figures kv_memory_totals();
