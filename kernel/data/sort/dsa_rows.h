// Sorting and filtering the observations of any dataset store, for the
// lists that windows keep in a private store of their own (one observation
// per listed item, one variable per column): a click on a column header
// sorts the list, typing in a search box filters it.
#pragma once
#include <cstdint>

struct dsa_store;

// Search modes of a filter request.
enum : int32_t {
    DSA_FILTER_CONTAINS = 0,
    DSA_FILTER_BEGINS = 1,
    DSA_FILTER_ENDS = 2,
    DSA_FILTER_EQUALS = 3,
    DSA_FILTER_WORD = 4,
};

constexpr int DSA_FILTER_COLUMNS = 120000;

// A filter request, filled by the caller. The column list ends at the
// first entry that is not between 1 and the store's variable count minus 1,
// so the store's last variable is never searched.
struct dsa_filter_request {
    uint8_t match_case = 0;      // non-zero: case-sensitive
    uint8_t match_all = 0;       // non-zero: every word must match
    char text[256] = {};         // the search text, at most 255 bytes
    int32_t mode = DSA_FILTER_CONTAINS;
    int32_t found = 0;           // out: the number of matching observations
    int32_t columns[DSA_FILTER_COLUMNS] = {};
};

// Sorts observations 1 to n of the store by variable var (1-based),
// ascending or descending; equal values keep their earlier order ascending
// and come in reverse order descending. Numbers sort below ".", "." below
// ".a" to ".z"; strings as unsigned bytes (a strL by its first 2,045).
// False when n is negative or exceeds the store's observations, var is no
// variable, or the temporary variable "_delete" cannot be added; true
// otherwise, also when Break stopped the sort (rows then partly sorted).
bool dsa_sort_rows(dsa_store *s, int64_t n, int var, bool ascending);

// Writes to rows, in ascending order, the observation numbers whose text
// matches the request, and sets req->found. False (found not set) when a
// row's text outgrows the working buffer of four times the record length
// or that buffer cannot be had.
bool dsa_filter_rows(const dsa_store *s, int64_t *rows, dsa_filter_request *req);
