// The Excel import dialog's records, as the kernel's workbook readers and
// the desktop's dialog share them: a failed load's reason, a listed sheet,
// a used range, the range dialog's fields and bounds, and the request the
// dialog's `import excel` line is made from.
#pragma once
#include <cstdint>
#include <string>

// Why a workbook did not load.
struct xlb_load_error {
    std::string message;   // the kit's message of the last failed load
    int out_of_memory = 0;
    int too_large = 0;
};

// One listed sheet: its name (at most 257 bytes), its used range
// (zero-based, inclusive) and its index in the workbook.
struct xlb_sheet_entry {
    std::string name;
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    int32_t index = 0;
};

// A sheet's used range, zero-based and inclusive.
struct xlb_used_range {
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
};

// The range dialog's four fields and the bounds its cells must lie in.
struct xlb_range_fields {
    std::string col1, col2, row1, row2;   // upper-left, lower-right
};
struct xlb_range_bounds {
    int32_t col_min = 1, col_max = 1, row_min = 1, row_max = 1;   // one-based
};

// What the dialog's OK makes its line from.
struct xlb_import_request {
    std::string file;              // as the file edit holds it
    bool has_sheet = false;        // the workbook has the selected sheet
    std::string sheet;             // its name, in full
    int64_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;   // the range, one-based
    xlb_used_range used;           // of the selected sheet
    bool firstrow = false;         // the first-row box is enabled and checked
    int case_sel = 0;              // 0 preserve, 1 lower, 2 upper
    int importcase = 3;            // the setting: 0..2, 3 cmddefault
    bool allstring = false;        // the all-strings box is enabled and checked
    bool clear = false;            // the user agreed to replace the data
};
