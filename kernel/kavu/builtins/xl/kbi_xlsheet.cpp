// The sheet built-ins: name and used area, clearing and removing rows and
// columns, gridlines, merged ranges, column widths and row heights; and the
// column letters and cell labels that need no workbook.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>

#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/interp/core/names.h"
#include "kernel/kavu/builtins/xl/kbi_xl.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Reads arguments 1..k as integers.
int ints(int32_t n, int32_t k, int32_t *out)
{
    // Stops at the first argument that cannot be read and returns its code. The rest of out is
    // then unset, so callers leave at once.
    for (int32_t i = 0; i < k; ++i)
        if (int rc = kbi_xl_int(kv_arg(n, i + 1), &out[i])) return rc;
    return 0;
}

void kbi_xlshname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshname()";
    int32_t a[2];
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = ints(n, 2, a)) return kbi_fail(rc);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    // A sheet that is not found is an error here, while the used-area queries below answer -1.
    if (!s) return kbi_fail(9901);
    kbi_xl_return_text(n, s->name);
}

// The four used-area queries: which 0 first row, 1 last row, 2 first
// column, 3 last column.
void used_area(int32_t n, int which)
{
    int32_t a[2];
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = ints(n, 2, a)) return kbi_fail(rc);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!s) return kbi_return_real(n, -1);
    int32_t v[4];
    // One call fills all four bounds, and their order here must match the numbers of which;
    // swapping two would swap the answers of two built-ins.
    xl_used_area(s, &v[0], &v[1], &v[2], &v[3]);
    kbi_return_real(n, v[which]);
}

// The name is set before used_area runs, so it is in place when an argument check in there fails.
// The number passed must fit the position of the wanted bound in v.
void kbi_xlshfirstrow(int32_t n, int32_t) { kv_vm.running_builtin = "_xlshfirstrow()"; used_area(n, 0); }
void kbi_xlshlastrow(int32_t n, int32_t) { kv_vm.running_builtin = "_xlshlastrow()"; used_area(n, 1); }
void kbi_xlshfirstcol(int32_t n, int32_t) { kv_vm.running_builtin = "_xlshfirstcol()"; used_area(n, 2); }
void kbi_xlshlastcol(int32_t n, int32_t) { kv_vm.running_builtin = "_xlshlastcol()"; used_area(n, 3); }

// The four numbers after handle and sheet go to xl_clear_rect in the order given. Only their sign
// is tested here; a reversed range or one past the sheet's edge is left to that function.
void kbi_xlshclear(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshclear()";
    int32_t a[6];
    if (int rc = kbi_xl_count(n, 6, 6)) return kbi_fail(rc);
    if (int rc = ints(n, 6, a)) return kbi_fail(rc);
    if (a[2] < 0 || a[3] < 0 || a[4] < 0 || a[5] < 0) return kbi_fail(3001);
    xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!s) return kbi_fail(9901);
    xl_clear_rect(s, a[2], a[3], a[4], a[5]);
    kbi_return_empty(n);
}

// The shared body of row and column removal, with a[2] and a[3] as the two range arguments. Their
// order is not tested here.
void remove_range(int32_t n, bool rows)
{
    int32_t a[4];
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = ints(n, 4, a)) return kbi_fail(rc);
    if (a[2] < 0 || a[3] < 0) return kbi_fail(3001);
    xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!s) return kbi_fail(9901);
    // A refusal by the removal function gives the same code, 9901, as a sheet that is not found.
    if (!(rows ? xl_remove_rows(s, a[2], a[3]) : xl_remove_cols(s, a[2], a[3]))) return kbi_fail(9901);
    kbi_return_empty(n);
}

void kbi_xlshremoverow(int32_t n, int32_t) { kv_vm.running_builtin = "_xlshremoverow()"; remove_range(n, true); }
void kbi_xlshremovecol(int32_t n, int32_t) { kv_vm.running_builtin = "_xlshremovecol()"; remove_range(n, false); }

void kbi_xlshdisplaygridlines(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshdisplaygridlines()";
    int32_t a[2];
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = ints(n, 2, a)) return kbi_fail(rc);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    // Asking also changes state: the sheet becomes the current one of the book, or -1 is stored
    // when it is not found. The setter below does the same.
    if (XlBook *b = xlb_slot(a[0])) b->cur_sheet = s ? a[1] : -1;
    // The answer is 1 or 0 for gridlines on or off, and -1 without a sheet.
    kbi_return_real(n, s ? (s->gridlines ? 1 : 0) : -1);
}

// The mixed built-ins check every argument, the status last, with errors;
// then report their own failure through the status.
int mixed_args(int32_t n, int32_t count, int32_t *a, KavuValue **st)
{
    // count includes the status. With count 4, arguments 1 to 3 go into a, which must have room
    // for them, and argument 4 is the status. st is set only on success, so it must not be used
    // after an error code.
    if (int rc = kbi_xl_count(n, count, count)) return rc;
    if (int rc = ints(n, count - 1, a)) return rc;
    if (int rc = kbi_xl_status_arg(kv_arg(n, count))) return rc;
    *st = kv_arg(n, count);
    return 0;
}

void kbi_xlshsetdisplaygridlines(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshsetdisplaygridlines()";
    int32_t a[3];
    KavuValue *st;
    if (int rc = mixed_args(n, 4, a, &st)) return kbi_fail(rc);
    xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (XlBook *b = xlb_slot(a[0])) b->cur_sheet = s ? a[1] : -1;
    // From here on failures no longer raise an error: the status takes 7 and the built-in returns
    // empty.
    if (!s) return kbi_xl_set(st, 7), kbi_return_empty(n);
    // Any non-zero value turns gridlines on, negative ones included.
    s->gridlines = a[2] != 0;
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

// Finds the merged range that holds a cell, with all bounds inclusive, or null. The pointer goes
// into the sheet's own vector and is good only until merges changes.
const xl_merge *merge_of(const xl_sheet *s, int32_t r, int32_t c)
{
    for (const auto &m : s->merges)
        if (r >= m.r1 && r <= m.r2 && c >= m.c1 && c <= m.c2) return &m;
    return nullptr;
}

// Returns labels and values as texts, two to a row. A cell outside every merged range gives 0 for
// all four values, and a missing sheet gives an empty 0 x 1 matrix.
void kbi_xlshgetmerge(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshgetmerge()";
    int32_t a[4];
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = ints(n, 4, a)) return kbi_fail(rc);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!s) {
        KavuValue *e = kv_new_matrix(KV_STRING, 0, 1);
        if (e) kv_builtin_return(n, e);
        return;
    }
    const xl_merge *m = merge_of(s, a[2], a[3]);
    // The order is rows first, then columns: for a range over rows 2 to 4 and columns 1 to 3, cell
    // (3, 2) gives 2, 4, 1, 3.
    const int32_t v[4] = {m ? m->r1 : 0, m ? m->r2 : 0, m ? m->c1 : 0, m ? m->c2 : 0};
    const std::string t[8] = {"first row", std::to_string(v[0]), "last row",  std::to_string(v[1]),
                              "first col", std::to_string(v[2]), "last col", std::to_string(v[3])};
    KavuValue *r = kbi_xl_strings(t, 8, 2);
    if (!r) return;
    kv_builtin_return(n, r);
}

void kbi_xlshsetmerge(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshsetmerge()";
    int32_t a[6];
    KavuValue *st;
    if (int rc = mixed_args(n, 7, a, &st)) return kbi_fail(rc);
    xl_sheet *s = xlb_sheet(a[0], a[1]);
    const xl_book *b = xlb_book(a[0]);
    // Positions count from 0, so the last row and column must be below the sheet's limits. A
    // single cell is accepted, since first and last may be equal. s is tested first, which keeps
    // the limits from being asked for when there is no sheet.
    const bool ok = s && a[2] >= 0 && a[3] >= a[2] && a[4] >= 0 && a[5] >= a[4] && a[3] < xl_max_rows(b) &&
                    a[5] < xl_max_cols(b);
    if (!ok) return kbi_xl_set(st, 7), kbi_return_empty(n);
    // Merged ranges may not overlap.
    for (const auto &m : s->merges)
        if (!(a[3] < m.r1 || a[2] > m.r2 || a[5] < m.c1 || a[4] > m.c2)) return kbi_xl_set(st, 7), kbi_return_empty(n);
    // Each existing range now lies wholly above, below, left or right of the new one. Next to a
    // merge over rows 1 to 3, rows 4 to 5 of the same columns pass because 4 > 3, while rows 3 to
    // 5 are refused.
    s->merges.push_back(xl_merge{a[2], a[3], a[4], a[5]});
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

// Any cell inside the range identifies it, not just its first one. The whole range goes, and a
// cell that is not merged gives status 7.
void kbi_xlshdeletemerge(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshdeletemerge()";
    int32_t a[4];
    KavuValue *st;
    if (int rc = mixed_args(n, 5, a, &st)) return kbi_fail(rc);
    xl_sheet *s = xlb_sheet(a[0], a[1]);
    const xl_merge *m = s ? merge_of(s, a[2], a[3]) : nullptr;
    if (!m) return kbi_xl_set(st, 7), kbi_return_empty(n);
    // m points into the vector's storage, so its distance from data() is the index to erase.
    // Nothing may change merges between the search and this line.
    s->merges.erase(s->merges.begin() + (m - s->merges.data()));
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

// The arguments of a column or row setting: `count` integers (handle,
// sheet, format, then the column range or the row), the size (real), the
// hidden flag and the status argument; 0 or the error code.
int size_args(int32_t n, int32_t count, int32_t *a, double *size, int32_t *hidden, KavuValue **st)
{
    // Three arguments follow the integers. For a column count is 5, so size, hidden flag and
    // status are arguments 6, 7 and 8; for a row count is 4 and they are 5, 6 and 7.
    if (int rc = kbi_xl_count(n, count + 3, count + 3)) return rc;
    if (int rc = ints(n, count, a)) return rc;
    if (int rc = kbi_xl_real(kv_arg(n, count + 1), size)) return rc;
    if (int rc = kbi_xl_int(kv_arg(n, count + 2), hidden)) return rc;
    if (int rc = kbi_xl_status_arg(kv_arg(n, count + 3))) return rc;
    *st = kv_arg(n, count + 3);
    return 0;
}

void kbi_xlshsetcol(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshsetcol()";
    // handle, sheet, format, first, last, width (real), hidden, status
    int32_t a[5], hidden;
    double width;
    KavuValue *st;
    if (int rc = size_args(n, 5, a, &width, &hidden, &st)) return kbi_fail(rc);
    XlBook *b = xlb_slot(a[0]);
    xl_sheet *s = xlb_sheet(a[0], a[1]);
    // s has to be tested first, because b is dereferenced next and has no test of its own. The
    // format must be an index into the book's table. Any failure gives status 10 and leaves the
    // columns and the current format as they were.
    if (!s || a[2] < 0 || a[2] >= static_cast<int32_t>(b->book->formats.size()) || a[3] < 0 || a[4] < a[3] ||
        a[4] >= xl_max_cols(b->book) || kbi_missing(width))
        return kbi_xl_set(st, 10), kbi_return_empty(n);
    // Setting a column also makes its format the current one of the book; setting a row does not.
    b->cur_format = a[2];
    // The new range replaces what it covers of earlier ranges.
    std::vector<xl_colinfo> kept;
    for (const auto &c : s->cols) {
        if (c.last < a[3] || c.first > a[4]) {
            kept.push_back(c);
            continue;
        }
        // A partly covered range keeps what sticks out, with its old settings, and may split in
        // two: 2 to 9 cut by 4 to 6 leaves 2 to 3 and 7 to 9. A range wholly inside the new one
        // leaves nothing.
        if (c.first < a[3]) kept.push_back({c.first, a[3] - 1, c.width, c.fmt, c.hidden});
        if (c.last > a[4]) kept.push_back({a[4] + 1, c.last, c.width, c.fmt, c.hidden});
    }
    // The new range goes last, so the list is not sorted by column. It overlaps none of the kept
    // ranges.
    kept.push_back({a[3], a[4], width, a[2], hidden != 0});
    s->cols = std::move(kept);
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

void kbi_xlshcolwidth(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshcolwidth()";
    int32_t a[3];
    KavuValue *st;
    if (int rc = mixed_args(n, 4, a, &st)) return kbi_fail(rc);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!s) return kbi_xl_set(st, 10), kbi_return_real(n, -1);
    double w = 8.43;   // the default column width
    // The loop does not stop at a match, so a later range wins over an earlier one. A negative
    // stored width is passed over and the default stays.
    for (const auto &c : s->cols)
        if (a[2] >= c.first && a[2] <= c.last && c.width >= 0) w = c.width;
    kbi_xl_set(st, w < 0 ? 10 : 0);
    kbi_return_real(n, w);
}

void kbi_xlshsetrow(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshsetrow()";
    // handle, sheet, format, row, height (real), hidden, status
    int32_t a[4], hidden;
    double height;
    KavuValue *st;
    if (int rc = size_args(n, 4, a, &height, &hidden, &st)) return kbi_fail(rc);
    XlBook *b = xlb_slot(a[0]);
    xl_sheet *s = xlb_sheet(a[0], a[1]);
    // The same tests as for a column, made before the row is touched.
    if (!s || a[2] < 0 || a[2] >= static_cast<int32_t>(b->book->formats.size()) || a[3] < 0 ||
        a[3] >= xl_max_rows(b->book) || kbi_missing(height))
        return kbi_xl_set(st, 10), kbi_return_empty(n);
    // The index operator creates the row's entry when there is none, so this must stay below the
    // checks or a refused call would leave an empty row behind.
    xl_row &row = s->rows[a[3]];
    row.height = height;
    // Format 0 is stored as -1 for a row, whereas kbi_xlshsetcol stores 0 as it is.
    row.fmt = a[2] > 0 ? a[2] : -1;
    row.hidden = hidden != 0;
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

void kbi_xlshrowheight(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshrowheight()";
    int32_t a[3];
    KavuValue *st;
    if (int rc = mixed_args(n, 4, a, &st)) return kbi_fail(rc);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!s) return kbi_xl_set(st, 10), kbi_return_real(n, -1);
    double h = 15;   // the default row height
    // find is used so that asking for a height adds no entry. A row without an entry, or with a
    // negative height, which kbi_xlshsetrow accepts, reads as the default.
    auto it = s->rows.find(a[2]);
    if (it != s->rows.end() && it->second.height >= 0) h = it->second.height;
    kbi_xl_set(st, 0);
    kbi_return_real(n, h);
}

// ---- column letters and labels ----

void kbi_numtobase26(int32_t n, int32_t)
{
    kv_vm.running_builtin = "numtobase26()";
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    const KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_real(x)) return kbi_fail(rc);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    const int64_t count = x->rows * x->cols;
    KavuValue *r = kv_new_matrix(KV_STRING, static_cast<uint64_t>(x->rows), static_cast<uint64_t>(x->cols));
    if (!r) return;
    // Source and result are walked by the same flat index, so the letters keep the shape of the
    // input matrix.
    void **el = static_cast<void **>(r->data);
    for (int64_t k = 0; k < count; ++k) {
        // Fractions are cut off, so 27.9 is treated as 27. A value that comes back as INT32_MIN is
        // passed on as 0.
        const int32_t v = kbi_xl_trunc(kbi_real_flat(x, k));
        const std::string t = xlb_col_letters(v == INT32_MIN ? 0 : v);
        if (kv_str_set(el, k, t.data(), static_cast<int32_t>(t.size()))) {
            // r has not been handed over yet, so it has to be freed here before the error is
            // raised.
            kv_free_value(r);
            return kbi_fail(3900);
        }
    }
    kv_builtin_return(n, r);
}

void kbi_xlformcolrowlbl(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlformcolrowlbl()";
    int32_t col, row;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    // The row, argument 2, is read before the column, so when both are unusable the row's error is
    // the one reported.
    if (int rc = kbi_xl_int(kv_arg(n, 2), &row)) return kbi_fail(rc);
    if (int rc = kbi_xl_int(kv_arg(n, 1), &col)) return kbi_fail(rc);
    if (col < 0 || row < 0) return kbi_fail(3001);
    // The row number is written as given, without a shift between counting from 0 and from 1: row
    // 5 gives a label ending in 5.
    const std::string t = xlb_col_letters(col) + std::to_string(row);
    kbi_return_text(n, t.data(), t.size());
}

void kbi_xlgetcolrowfromlbl(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlgetcolrowfromlbl()";
    std::string t;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = kbi_xl_text(kv_arg(n, 1), &t)) return kbi_fail(rc);
    KavuValue *r = kv_new_matrix(KV_REAL, 2, 1);
    if (!r) return;
    int64_t col, row;
    // A zero result means the label was read; only then are col and row used. Otherwise both
    // elements become missing and no error is raised. The column comes first, the row second.
    const bool ok = xlb_parse_cell(t.c_str(), &col, &row) == 0;
    kv_real(r)[0] = ok ? static_cast<double>(col) : MATH_MISSING;
    kv_real(r)[1] = ok ? static_cast<double>(row) : MATH_MISSING;
    kv_builtin_return(n, r);
}


// ---- row cells as variable names ----

int names_args(int32_t n, int32_t *a)
{
    // The five integers are handle, sheet, row, first column and last column. Equal columns are
    // allowed, a last one before the first is not.
    if (int rc = kbi_xl_count(n, 5, 5)) return rc;
    if (int rc = ints(n, 5, a)) return rc;
    if (a[2] < 0 || a[3] < 0 || a[4] < 0 || a[4] < a[3]) return 3001;
    return 0;
}

void kbi_xlshvarnamesforrow(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshvarnamesforrow()";
    int32_t a[5];
    if (int rc = names_args(n, a)) return kbi_fail(rc);
    // Both ends are included: columns 2 to 5 give 5 - 2 + 1 = 4 names. This relies on names_args
    // having refused a reversed range.
    std::vector<std::string> names(static_cast<size_t>(a[4] - a[3] + 1));
    // Without a sheet the names stay empty texts, and the result has the same length as it would
    // with one.
    if (const xl_sheet *s = xlb_sheet(a[0], a[1])) xlb_cells_to_varnames(xlb_book(a[0]), s, a[2], a[3], a[4], &names);
    KavuValue *r = kbi_xl_strings(names.data(), static_cast<int64_t>(names.size()));
    if (!r) return;
    kv_builtin_return(n, r);
}

// The sheet pointer is passed on without a test for null here, so xlb_row_as_varnames has to deal
// with a sheet that was not found.
void kbi_xlshrowasvars(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshrowasvars()";
    int32_t a[5];
    if (int rc = names_args(n, a)) return kbi_fail(rc);
    // The range is first clipped to the used columns, so a column past the
    // last used one does not lend its letters to the comparison.
    kbi_return_real(n, xlb_row_as_varnames(xlb_book(a[0]), xlb_sheet(a[0], a[1]), a[2], a[3], a[4]));
}

}  // namespace

// The null pair ends the table, which has no count of its own, so further entries belong before
// it.
const KavuBuiltinImpl kbi_family_xlsheet[] = {
    {"_xlshname", kbi_xlshname},
    {"_xlshfirstrow", kbi_xlshfirstrow},
    {"_xlshlastrow", kbi_xlshlastrow},
    {"_xlshfirstcol", kbi_xlshfirstcol},
    {"_xlshlastcol", kbi_xlshlastcol},
    {"_xlshclear", kbi_xlshclear},
    {"_xlshremoverow", kbi_xlshremoverow},
    {"_xlshremovecol", kbi_xlshremovecol},
    {"_xlshdisplaygridlines", kbi_xlshdisplaygridlines},
    {"_xlshsetdisplaygridlines", kbi_xlshsetdisplaygridlines},
    {"_xlshgetmerge", kbi_xlshgetmerge},
    {"_xlshsetmerge", kbi_xlshsetmerge},
    {"_xlshdeletemerge", kbi_xlshdeletemerge},
    {"_xlshsetcol", kbi_xlshsetcol},
    {"_xlshcolwidth", kbi_xlshcolwidth},
    {"_xlshsetrow", kbi_xlshsetrow},
    {"_xlshrowheight", kbi_xlshrowheight},
    {"_xlshvarnamesforrow", kbi_xlshvarnamesforrow},
    {"_xlshrowasvars", kbi_xlshrowasvars},
    {"numtobase26", kbi_numtobase26},
    {"_xlformcolrowlbl", kbi_xlformcolrowlbl},
    {"_xlgetcolrowfromlbl", kbi_xlgetcolrowfromlbl},
    {nullptr, nullptr},
};
