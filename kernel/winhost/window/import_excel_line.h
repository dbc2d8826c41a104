// The `import excel` line that the Excel import dialog types into the
// keyboard ring: the quoted file name and sheet, and the options the
// dialog's fields ask for.
#pragma once
#include <cstdint>
#include <string>

#include "include/korva/host/excel_types.h"
#include "kernel/docs/xl/xlb_import_cmd.h"

// The `import excel` line of the request. 198 (out empty) when the file
// name is one the path rule refuses (cmd_quote_path) or the sheet's name
// one that no string token holds (cmd_quote_text); else 0.
int xlb_import_command(const xlb_import_request &r, std::string *out);
