/*
 * Turns cell positions into text and range text back into positions, and holds the tests and
 * trimming for the dialog's names. Both directions lean on the column letter functions of the
 * spreadsheet layer and use one-based columns and rows. The two ends of a range are read
 * independently, so one bad end does not spoil the other.
 */
#include "kernel/docs/xl/xlb_import_cmd.h"

#include <cstdio>

#include "kernel/docs/xl/xlb_layer.h"

std::string xlb_cell_ref(int64_t col, int64_t row)
{
    return xlb_col_letters(col) + std::to_string(row < 1 ? 0 : row);
}

void xlb_range_text_read(const std::string &text, const xlb_used_range &used, int64_t *col1, int64_t *row1,
                         int64_t *col2, int64_t *row2)
{
    const size_t colon = text.find(':');
    const std::string upper = colon == std::string::npos ? std::string() : text.substr(0, colon);
    // The lower part keeps its leading ":", which xlb_parse_cell skips. For "B2:" it is ":" alone,
    // which has no letter or digit, so the end comes from the used range.
    const std::string lower = colon == std::string::npos ? text : text.substr(colon);
    if (upper.empty() || xlb_parse_cell(upper.c_str(), col1, row1) != 0) {
        *col1 = int64_t(used.c0) + 1;
        *row1 = int64_t(used.r0) + 1;
    }
    if (lower.empty() || xlb_parse_cell(lower.c_str(), col2, row2) != 0) {
        *col2 = int64_t(used.c1) + 1;
        *row2 = int64_t(used.r1) + 1;
    }
}

bool xlb_sheet_name_listable(const std::string &name)
{
    return !name.empty() && name.find('\r') == std::string::npos && name.find('\n') == std::string::npos &&
           name.find("\"'") == std::string::npos;
}

std::string xlb_trim_blanks(const std::string &text)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return text.substr(a, b - a);
}
