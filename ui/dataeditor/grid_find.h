// Find in the grid: the next or previous cell whose text as shown matches a
// text, by an ICU string search in the kernel's collation locale at the
// strength the find options ask for (ignoring diacritics: primary, which
// ignores case too; match case: tertiary; else secondary). The search runs
// along rows over the selection or the whole grid, wraps once and polls
// the message queue between cells.
#pragma once
#include <cstdint>

struct DataGrid;
struct UStringSearch;

// UTF-16 code units of a pattern or a cell text searched.
constexpr int DATAED_FIND_UNITS = 10000;

// One search: the search object (null for an empty pattern), the pattern
// and the one reused buffer the cell texts are formatted into.
struct dataed_search {
    UStringSearch *search;
    const char16_t *pattern;
    int32_t pattern_len;
    char16_t units[DATAED_FIND_UNITS + 1];
    char text[DATAED_FIND_UNITS * 2 + 2];
};

// Find Next (forward 1) or Find Previous (forward 0) from the current cell;
// true when a cell was found, the cursor then standing on it. find_result
// is -1 while a search runs, then 1 or 0; find_option is 1 when the search
// wrapped. A search stopped on the way gives both back as they were before
// it.
bool dataed_find(DataGrid *g, const char *text, int forward, int whole_cell, int match_case, int ignore_diacritics);
// The loop over the area's cells from the cell after the start cell: true
// when a cell matched (its variable and observation returned).
bool dataed_find_loop(DataGrid *g, dataed_search *s, int forward, int whole_cell, int32_t *var, int64_t *obs,
                      int32_t start_col, int64_t start_row, int32_t first_col, int32_t last_col, int64_t first_row,
                      int64_t last_row, uint8_t *stop, uint8_t *wrapped);
// One cell: 0 stop, 1 match (variable and observation returned), 2 no match.
int dataed_find_cell(DataGrid *g, dataed_search *s, int whole_cell, int32_t col, int64_t row, int32_t *var,
                     int64_t *obs, const uint8_t *stop);
// Makes the cell of the observation and variable current and shows it;
// false when no column shows the variable.
bool dataed_goto_cell(DataGrid *g, int64_t obs, int32_t var);
