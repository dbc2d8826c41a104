// The `import excel` line that the Excel import dialog types into the
// keyboard ring: the quoted file name and sheet, and the options the
// dialog's fields ask for.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/docs/xl/xlb_import_cmd.h"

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

// The `import excel` line of the request. 198 (out empty) when the file
// name is one the path rule refuses (cmd_quote_path) or the sheet's name
// one that no string token holds (cmd_quote_text); else 0.
int xlb_import_command(const xlb_import_request &r, std::string *out);
