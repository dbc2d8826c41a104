// A string cell cut for display.
#include "kernel/data/show/str_display.h"

#include "kernel/data/store/dsa_cell.h"
#include "kernel/expr/unicode/ustr_funcs.h"

// Fetches the whole cell, cuts it by bytes and frees the whole before testing the cut, so the
// failure path frees it too; the column form only works out the byte limit.
strval dsa_get_str_display(int v, uint64_t r, int width, int *rc)
{
    strval whole = dsa_get_str_tmp(-1, v, r, rc);
    strval cut = bif_ubsubstr(0, whole, 1, width);
    strval_free(-1, whole);
    if (!cut) {
        if (rc && *rc == 0) *rc = 1;
        return strval_empty();
    }
    return cut;
}

strval dsa_get_str_for_columns(int v, uint64_t r, int64_t columns, int *rc)
{
    if (columns < 0) columns = 0;
    // Ten columns give 48 bytes. The product is kept in 64 bits and limited before it is narrowed.
    const int64_t bytes = 4 * (columns + 2);
    return dsa_get_str_display(v, r, bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes), rc);
}
