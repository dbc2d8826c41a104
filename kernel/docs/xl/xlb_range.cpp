/*
 * Turns the letters and digits of a cell range into numbers and answers with the first rule they
 * break. xlb_range_check runs the two converters on cut copies of the fields, and their saturated
 * results feed the order and bounds comparisons. Nothing here keeps state between calls.
 */
#include "kernel/docs/xl/xlb_range.h"

#include <climits>

#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/interp/core/names.h"

int32_t xlb_range_col_number(const std::string &text)
{
    if (text.empty())
        return -1;
    int64_t n = 0;
    for (const char ch : text) {
        int v = 0;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A' + 1;
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 1;
        else
            return -1;
        // There is no zero digit in this base 26, so "AB" gives 1 * 26 + 2 = 28.
        n = n * 26 + v;
        if (n > INT32_MAX)
            n = INT32_MAX;   // stays saturated: INT32_MAX * 26 fits in 64 bits
    }
    return static_cast<int32_t>(n);
}

bool xlb_range_row_number(const std::string &text, int32_t *value)
{
    if (int_text_check(text.c_str()) != 0)
        return false;
    size_t i = 0;
    while (i < text.size() && (text[i] < '0' || text[i] > '9') && text[i] != '+' && text[i] != '-')
        ++i;   // the leading blanks int_text_check allowed
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // The cap is one past INT32_MAX so that "-2147483648" keeps its exact value once the sign
        // is applied; without a minus the cap comes down to INT32_MAX below.
        if (n > static_cast<int64_t>(INT32_MAX) + 1)
            n = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        n = -n;
    if (n > INT32_MAX)
        n = INT32_MAX;
    if (n < INT32_MIN)
        n = INT32_MIN;
    *value = static_cast<int32_t>(n);
    return true;
}

int xlb_range_check(const xlb_range_fields &in, const xlb_range_bounds &b)
{
    xlb_range_fields f = in;
    xlb_utf8_cut(&f.col1, 32);
    xlb_utf8_cut(&f.col2, 32);
    xlb_utf8_cut(&f.row1, 32);
    xlb_utf8_cut(&f.row2, 32);
    const int32_t c1 = xlb_range_col_number(f.col1);
    if (c1 < 0)
        return 1;
    const int32_t c2 = xlb_range_col_number(f.col2);
    if (c2 < 0)
        return 2;
    int32_t r1 = 0, r2 = 0;
    if (!xlb_range_row_number(f.row1, &r1))
        return 3;
    if (!xlb_range_row_number(f.row2, &r2))
        return 4;
    // Order comes before bounds, so a reversed range gives 5 or 6 even when it also lies outside
    // the sheet.
    if (c1 > c2)
        return 5;
    if (r1 > r2)
        return 6;
    if (c1 < b.col_min || c1 > b.col_max)
        return 7;
    if (c2 < b.col_min || c2 > b.col_max)
        return 8;
    if (r1 < b.row_min || r1 > b.row_max)
        return 9;
    if (r2 < b.row_min || r2 > b.row_max)
        return 10;
    return 0;
}
