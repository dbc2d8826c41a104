#include "kernel/winhost/window/import_excel_line.h"

#include "kernel/winhost/window/cmd_quote.h"

int xlb_import_command(const xlb_import_request &r, std::string *out)
{
    out->clear();
    const std::string file = xlb_trim_blanks(r.file);
    if (cmd_path_unquotable(file))
        return 198;
    std::string quoted;
    if (file.find('"') == std::string::npos)
        quoted = "\"" + file + "\"";
    else if (cmd_quote_path(file, quoted) != 0)
        return 198;
    std::string cmd = "import excel " + quoted;
    std::string opts;
    if (r.has_sheet)
        opts += " sheet(" + cmd_quote_text(r.sheet) + ")";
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
