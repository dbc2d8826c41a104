/*
 * Builds one `import excel` command line from a request, working in local strings and writing the
 * result out only once the file name and any sheet name have been quoted.
 */
#include "kernel/winhost/window/import_excel_line.h"

#include "kernel/interp/core/cmd_quote.h"

int xlb_import_command(const xlb_import_request &r, std::string *out)
{
    out->clear();
    const std::string file = xlb_trim_blanks(r.file);
    if (cmd_path_unquotable(file))
        return 198;
    // A name the path rule takes goes between plain quotes when it holds
    // no double quote.
    std::string quoted;
    if (int rc = file.find('"') == std::string::npos ? cmd_quote_text(file, quoted) : cmd_quote_path(file, quoted))
        return rc;
    std::string cmd = "import excel " + quoted;
    std::string opts;
    if (r.has_sheet) {
        std::string sheet;
        if (int rc = cmd_quote_text(r.sheet, sheet))
            return rc;
        opts += " sheet(" + sheet + ")";
    }
    // The used range counts from 0 and the request from 1, so used columns 0 to 3 and rows 0 to 9
    // match a request of columns 1 to 4 and rows 1 to 10 and add no option; row1 = 2 would add
    // one. Widening to int64_t comes before the + 1.
    if (r.col1 != int64_t(r.used.c0) + 1 || r.row1 != int64_t(r.used.r0) + 1 || r.col2 != int64_t(r.used.c1) + 1 ||
        r.row2 != int64_t(r.used.r1) + 1)
        opts += " cellrange(" + xlb_cell_ref(r.col1, r.row1) + ":" + xlb_cell_ref(r.col2, r.row2) + ")";
    if (r.firstrow) {
        opts += " firstrow";
        if (r.case_sel != r.importcase) {
            if (r.case_sel == 0 && r.importcase < 3)
                opts += " case(preserve)";
            else if (r.case_sel == 1)
                opts += " case(lower)";
            else if (r.case_sel == 2)
                opts += " case(upper)";
        }
    }
    if (r.allstring)
        opts += " allstring";
    if (r.clear)
        opts += " clear";
    if (!opts.empty())
        cmd += "," + opts;
    *out = cmd;
    return 0;
}
