// Free names, the log line and the single-cell test of the grid's paste.
#include "ui/dataeditor/clip_paste.h"

#include <cstdio>

#include "kernel/data/store/varname.h"
#include "kernel/interp/core/names.h"

namespace {

bool taken(const std::string &name) { return varname_find_checked(name.c_str(), false) > 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool dataed_next_name(std::string *name)
{
    std::string &s = *name;
    const size_t n = s.size();
    if (n >= 4 && s[n - 3] == '_' && digit(s[n - 2]) && digit(s[n - 1])) {
        const int k = (s[n - 2] - '0') * 10 + (s[n - 1] - '0') + 1;
        if (k > 99) return true;
        char two[3];
        std::snprintf(two, sizeof two, "%02d", k);
        s.replace(n - 2, 2, two);
        return !taken(s);
    }
    if (n > 126) s.resize(n - 3);
    s += "_01";
    return name_check(s.c_str(), false) != 0 || !taken(s);
}

std::string dataed_paste_log_text(int64_t rows, int64_t columns)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "*(%lld %s, %lld %s pasted into data editor)\n", (long long)columns,
                  columns >= 2 ? "variables" : "variable", (long long)rows, rows >= 2 ? "observations" : "observation");
    return buf;
}

bool dataed_paste_single_cell(int64_t columns, int64_t data_rows, bool first_row_names, const std::string &cell)
{
    return columns == 1 && data_rows == 1 && !first_row_names && cell.size() <= 2045 &&
           cell.find_first_of("\r\n") == std::string::npos;
}
