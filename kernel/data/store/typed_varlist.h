// Lists of the variables of one storage type of the current dataset, with
// the address of each variable's cell in the first record.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"

struct typed_varlist {
    int32_t count;
    int32_t *vars;    // 1-based variable numbers, in variable order
    char **cells;     // address of each variable's cell in record 0, or null
    void *extra;      // left null here; released by typed_varlist_free
};
// Allocates room for n variables (and their cells); true on failure.
bool typed_varlist_alloc(typed_varlist *list, int n, bool with_cells);
// Frees the arrays; the record itself is freed by the caller (mem_free).
void typed_varlist_free(typed_varlist *list);
// An empty list record (mem_alloc); null when memory runs out.
typed_varlist *typed_varlist_record();
// The variables first..last (1-based) of the current dataset of the type;
// null when memory runs out.
typed_varlist *typed_varlist_new(storage_type type, int first, int last, bool with_cells);
