// An undo copy of one variable over a range of observations: taken before a
// command changes the variable in place, put back when Break interrupts the
// command, so that an interrupted change leaves the variable as it was
// (type and values) instead of half changed. Numeric and str# cells are
// copied as bytes (one column at most); strL cells keep a reference to their
// value records, so that the values themselves are not copied.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"

struct Dsaigso;

struct var_undo {
    bool held = false;
    int var = 0;                   // 1-based
    storage_type type = 0;         // the type when the copy was taken
    std::string format;            // its display format then (a type change back may alter it)
    int64_t first = 1, last = 0;   // observations copied
    char *cells = nullptr;         // numeric and str#: the cells' bytes in observation order (fresh pages)
    size_t cells_len = 0;
    std::vector<Dsaigso *> refs;   // strL: the held value record of each cell (null: empty)

    var_undo() = default;
    var_undo(const var_undo &) = delete;
    var_undo &operator=(const var_undo &) = delete;
    ~var_undo();  // returns the pages of the copy (strL holds are dropped by var_undo_release)
};

// Copies variable var's cells first..last of the current dataset into u
// (releasing what u held before). 0, or 909 when the memory for the copy
// cannot be had (u then holds nothing; nothing is printed).
int var_undo_take(var_undo *u, int var, int64_t first, int64_t last);

// Puts the variable back as the copy has it: its old storage type (when a
// promotion changed it) and the cells of the range; then releases the
// copy. Break is held off while it runs and stays pending afterwards. 0, or
// the code of a type change or strL store that failed (the values are
// then put back in the current type as far as they fit).
int var_undo_restore(var_undo *u);

// Drops the copy; the variable keeps its changes.
void var_undo_release(var_undo *u);
