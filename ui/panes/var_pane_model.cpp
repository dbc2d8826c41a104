// The Variables pane's list model.
#include "ui/panes/var_pane_model.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "include/korva/host/dataset.h"
#include "include/korva/host/memory.h"
#include "ui/panes/list_match.h"
#include "ui/panes/list_sort.h"
#include "ui/panes/varlist_fill.h"

namespace {

// Cuts text to width - 1 bytes, so a 129-byte field keeps at most 128, and terminates it. A null
// text leaves the field empty. The bytes after the terminator keep what they held.
void copy_field(char *field, size_t width, const char *text)
{
    const size_t n = text ? strnlen(text, width - 1) : 0;
    if (n)
        std::memcpy(field, text, n);
    field[n] = '\0';
}

// A view need not end in a zero byte, so its own length sets the limit instead of a scan for the
// terminator.
void copy_view(char *field, size_t width, std::string_view text)
{
    const size_t n = text.size() < width - 1 ? text.size() : width - 1;
    if (n)
        std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Goes through the entry's text index and not the row number. Sorting and moving shift the small
// entries while the wide text records stay where they are, so row 0 may well name texts[7].
vpm_row &texts_of(VarPaneModel *m, int row) { return m->texts[m->rows[row].text]; }

// A row filled from the dataset takes its own copy of its texts, read from
// its variable as the dataset holds it now.
void own_texts(VarPaneModel *m, int row)
{
    // Does nothing for a row that already has its own copy, which is what keeps texts put in by
    // the setters from being overwritten here. Once copied, the row no longer follows the dataset
    // until the next fill.
    vpm_entry &e = m->rows[row];
    if (!e.in_store)
        return;
    vpm_row &t = m->texts[e.text];
    copy_view(t.name, sizeof t.name, varlist_name(e.varnum));
    copy_view(t.label, sizeof t.label, varlist_label(e.varnum));
    copy_view(t.type, sizeof t.type, varlist_type(e.varnum));
    copy_view(t.format, sizeof t.format, varlist_format(e.varnum));
    copy_view(t.vallab, sizeof t.vallab, varlist_vallab(e.varnum));
    e.in_store = 0;
}

// The fields the text filter searches, in place: the row's own texts, or
// its variable's in the dataset (the label looked up only when some
// variable has one). Returns how many were written.
int search_fields(VarPaneModel *m, int32_t row, bool any_label, std::string_view *out)
{
    // The name comes first and is not optional, so a row gives one to five fields, the size of the
    // caller's array. With any_label false the label still takes its place as an empty view, which
    // keeps the field count the same for each row.
    const vpm_entry &e = m->rows[row];
    int n = 0;
    if (e.in_store) {
        out[n++] = varlist_name(e.varnum);
        if (m->search_label) out[n++] = any_label ? varlist_label(e.varnum) : std::string_view();
        if (m->search_type) out[n++] = varlist_type(e.varnum);
        if (m->search_format) out[n++] = varlist_format(e.varnum);
        if (m->search_vallab) out[n++] = varlist_vallab(e.varnum);
        return n;
    }
    const vpm_row &t = m->texts[e.text];
    out[n++] = t.name;
    if (m->search_label) out[n++] = t.label;
    if (m->search_type) out[n++] = t.type;
    if (m->search_format) out[n++] = t.format;
    if (m->search_vallab) out[n++] = t.vallab;
    return n;
}

// rows_used is the high-water mark of rows ever written since the last clear. vpm_clear_rows wipes
// only that far, so a setter that skipped this could leave old texts behind.
void note_row(VarPaneModel *m, int row)
{
    if (row + 1 > m->rows_used)
        m->rows_used = row + 1;
}

// The bits add up: a variable passes when one of the set bits accepts its storage type, and no
// bits at all lets everything through. Storage type 0 fails whenever a filter is set. The test for
// any numeric type relies on the numeric codes starting at ST_DOUBLE, above the string codes.
bool type_passes(int32_t bits, int32_t varnum)
{
    if (!bits)
        return true;
    const storage_type t = host_data_var_storage(varnum);
    if (t == 0)
        return false;
    const bool fixed = t >= 1 && t <= ST_STR_MAX;
    const bool strl = t == ST_STRL;
    return ((bits & VPM_TYPE_STR) && fixed) || ((bits & VPM_TYPE_STRL) && strl) ||
           ((bits & VPM_TYPE_ANY_STRING) && (fixed || strl)) ||
           ((bits & VPM_TYPE_DOUBLE) && (t == ST_DOUBLE || t == ST_OLD_DOUBLE)) ||
           ((bits & VPM_TYPE_FLOAT) && (t == ST_FLOAT || t == ST_OLD_FLOAT)) ||
           ((bits & VPM_TYPE_LONG) && (t == ST_LONG || t == ST_OLD_LONG)) ||
           ((bits & VPM_TYPE_INT) && (t == ST_INT || t == ST_OLD_INT)) ||
           ((bits & VPM_TYPE_BYTE) && (t == ST_BYTE || t == ST_OLD_BYTE)) ||
           ((bits & VPM_TYPE_ANY_NUMERIC) && t >= ST_DOUBLE);
}

// Rebuilds the visible index from the rows, the text filter and the type
// filter, in one pass over the rows.
void refilter(VarPaneModel *m)
{
    list_filter f;
    const int32_t mode = m->match_mode;
    // Modes 1 to 4 pick a kind; 0 and any other number fall back to matching anywhere in the text.
    const list_match_kind kind = mode == 1 ? LM_BEGINS : mode == 2 ? LM_ENDS : mode == 3 ? LM_EQUALS
                                 : mode == 4 ? LM_WORD : LM_CONTAINS;
    list_filter_prepare(f, m->filter_text, kind, m->match_case, m->match_all);
    const bool no_text = list_filter_empty(f);
    int32_t count = 0;
    if (no_text && !m->type_filter) {   // every row passes
        for (int32_t r = 0; r < m->row_count; ++r)
            m->visible[r] = r;
        m->visible_count = m->row_count;
        return;
    }
    // Asked once before the loop, since the answer is about the whole dataset and would otherwise
    // be looked up again for each row.
    const bool any_label = !no_text && m->search_label && varlist_any_label();
    std::string search, scratch[5];
    std::string_view fields[5];
    for (int32_t r = 0; r < m->row_count; ++r) {
        bool pass = true;
        if (!no_text) {
            const int n = search_fields(m, r, any_label, fields);
            if (kind == LM_CONTAINS) {
                pass = list_filter_contains_fields(f, fields, n);
            } else if (kind == LM_WORD) {
                // Word matching runs over one string with a blank after each field, so the last
                // word of the name and the first of the label do not run together: "mpg" and
                // "Mileage" become "mpg Mileage " before folding.
                search.clear();
                for (int k = 0; k < n; ++k)
                    (search += fields[k]) += ' ';
                if (!m->match_case)
                    list_fold(search);
                pass = list_filter_search_text(f, search);
            } else {
                pass = list_filter_fields(f, fields, n, scratch);
            }
        }
        // The type is looked up in the dataset by variable number, not taken from the row's type
        // text, so vpm_set_type has no effect on this filter. Rows are taken in list order, which
        // keeps the visible index ascending.
        if (pass && type_passes(m->type_filter, m->rows[r].varnum))
            m->visible[count++] = r;
    }
    m->visible_count = count;
}

// Compares instead of subtracting, so values far apart cannot overflow into the wrong sign.
int compare_int(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int compare_bytes(const char *a, const char *b)
{
    const int c = std::strcmp(a, b);   // strcmp compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares two rows on a column; the rows' texts are their own by then.
int compare_column(const VarPaneModel *m, const vpm_entry &a, const vpm_entry &b, int32_t col)
{
    // These are read only for the text columns. A row still marked in_store would show stale or
    // empty texts here, which is why sort_rows copies them first.
    const vpm_row &x = m->texts[a.text], &y = m->texts[b.text];
    switch (col) {
    case VPM_COL_TICK: return compare_int(a.tick, b.tick);
    case VPM_COL_VARNUM: return compare_int(a.varnum, b.varnum);
    case VPM_COL_NAME: return compare_bytes(x.name, y.name);
    case VPM_COL_LABEL: return compare_bytes(x.label, y.label);
    case VPM_COL_TYPE: return list_compare_type(x.type, y.type);
    case VPM_COL_FORMAT: return compare_bytes(x.format, y.format);
    case VPM_COL_VALLAB: return compare_bytes(x.vallab, y.vallab);
    default: return 0;
    }
}

void sort_rows(VarPaneModel *m)
{
    // A key on a text column compares the rows' own copies.
    bool texts = false;
    for (int k = 0; k < m->sort_key_count; ++k)
        texts |= m->sort_keys[k].column >= VPM_COL_NAME && m->sort_keys[k].column <= VPM_COL_VALLAB;
    // A sort on the tick or the variable number alone skips this pass and leaves the texts in the
    // dataset.
    if (texts)
        for (int32_t r = 0; r < m->row_count; ++r)
            own_texts(m, r);
    // m->order is lent to the sort here, as it is to the row move and the fill, so nothing should
    // expect its contents to last between calls.
    list_sort_rows(m->rows, m->row_count, m->sort_keys, m->sort_key_count, m->order,
                   [m](const vpm_entry &a, const vpm_entry &b, int32_t col) { return compare_column(m, a, b, col); },
                   [](int32_t col) { return col >= VPM_COL_TICK && col <= VPM_COL_VALLAB; });
}

// Every entry below `end` names the texts of its own index, unfilled.
void reset_entries(VarPaneModel *m, int32_t end)
{
    for (int32_t r = 0; r < end; ++r)
        m->rows[r] = vpm_entry{0, r, 0, 0, 0, 0, 0};
}

// Expects the caller to have checked the "str" prefix. "str12" gives 12, while "strL", "str" and
// "str12x" give INT32_MAX and so sort after the numbered ones. Reading at most four digits keeps v
// within 9999.
int32_t str_number(const char *type)
{
    // Up to four characters after "str"; anything but an integer counts as
    // the largest.
    const char *p = type + 3;
    int32_t v = 0;
    int n = 0;
    while (n < 4 && p[n] >= '0' && p[n] <= '9') {
        v = v * 10 + (p[n] - '0');
        ++n;
    }
    // After four digits the next character is not looked at, so whatever follows them is ignored.
    if (n == 0 || (p[n] != '\0' && n < 4))
        return INT32_MAX;
    return v;
}

// The entries are matched to the members of vpm_callbacks by position. Several share a signature,
// such as the ascending and descending key tests, so two swapped entries would still compile.
constexpr vpm_callbacks vpm_table = {
    vpm_destroy, vpm_fill_from_dataset, vpm_set_name, vpm_name, vpm_set_varnum, vpm_varnum,
    vpm_set_label, vpm_label, vpm_set_type, vpm_type, vpm_set_format, vpm_format,
    vpm_set_vallab, vpm_vallab, vpm_set_tick, vpm_tick, vpm_clear_marks, vpm_set_mark, vpm_mark,
    vpm_set_filter_text, vpm_set_match_mode, vpm_match_mode, vpm_set_match_case, vpm_set_match_all,
    vpm_set_type_filter, vpm_set_search_columns, vpm_move_rows, vpm_set_sort_keys,
    vpm_clear_sort_keys, vpm_reset_order, vpm_is_sorted, vpm_has_sort_key, vpm_has_ascending_key,
    vpm_has_descending_key, vpm_row_of_visible, vpm_find_varnum, vpm_find_name, vpm_row_count,
    vpm_set_row_count, vpm_visible_count, vpm_in_dataset_order, vpm_clear_rows,
};

}  // namespace

// Two string types compare by number, so str9 comes before str10, which a byte comparison would
// reverse. If either one is not a string type, both compare as bytes, and "byte" comes before
// "str5".
int list_compare_type(const char *a, const char *b)
{
    if (std::strncmp(a, "str", 3) == 0 && std::strncmp(b, "str", 3) == 0)
        return compare_int(str_number(a), str_number(b));
    return compare_bytes(a, b);
}

VarPaneModel *varpane_model_create()
{
    // A block this size comes from fresh pages, zero-filled and taken up
    // only as rows are written.
    void *p = host_mem_alloc(sizeof(VarPaneModel));
    if (!p)
        return nullptr;
    // Heap memory may hold old data and has to be cleared; for other blocks the zero fill is
    // relied on, and clearing them would touch every page.
    if (host_mem_from_heap(p) == 1)
        std::memset(p, 0, sizeof(VarPaneModel));
    VarPaneModel *m = static_cast<VarPaneModel *>(p);
    // Zeroed entries would all name texts[0], and a text set in one row would show in the others.
    // Giving each entry its own index starts the one-to-one pairing that sorts and moves then only
    // permute.
    reset_entries(m, VPM_MAX_ROWS);
    m->cb = vpm_table;
    return m;
}

// Takes the address of the caller's pointer and nulls it, so a second call does nothing.
void vpm_destroy(VarPaneModel **model)
{
    if (!model || !*model)
        return;
    host_mem_free(*model);
    *model = nullptr;
}

void vpm_fill_from_dataset(VarPaneModel *m)
{
    // The rows name their variables; their texts stay in the dataset until
    // a row is read, set or sorted on.
    const int32_t n = varlist_numbers(m->order, VPM_MAX_ROWS);
    // Earlier sorts may have left the text indexes permuted. Say three rows name texts 2, 0, 1 and
    // two variables are filled: rows 0 and 1 now name 0 and 1, and row 2, still naming 1, would
    // share a record with row 1 unless it too were set back.
    for (int32_t r = 0; r < n; ++r)
        m->rows[r] = vpm_entry{m->order[r], r, 0, 1, 0, 0, 1};
    // The entries above keep naming the texts of their own index.
    for (int32_t r = n; r < m->rows_used; ++r)
        m->rows[r].text = r;
    // Only ever raised here, so that after a shorter fill the texts of the longer one before it
    // are still wiped by vpm_clear_rows.
    if (n > m->rows_used)
        m->rows_used = n;
    // Without a pending rebuild the keys stay, and the refilled rows are sorted by them again
    // below.
    if (host_data_rebuild_pending())   // the variables or their order changed
        vpm_clear_sort_keys(m);
    // Comes last because it sorts and filters, which needs the new entries and the final set of
    // keys in place.
    vpm_set_row_count(m, n);
}

// Setters take a row index, not a visible position, and neither sort nor filter; vpm_set_row_count
// does both once the rows are written.
void vpm_set_name(VarPaneModel *m, const char *text, int row)
{
    // The copy must come before the write. A row left in_store would be read from the dataset
    // later, and that would replace the text set here.
    own_texts(m, row);
    copy_field(texts_of(m, row).name, 129, text);
    note_row(m, row);
}
// Reading a text may write to the model, as the first read copies all five texts of the row. The
// pointer leads into the model's own record and shows any later change to it.
const char *vpm_name(VarPaneModel *m, int row) { own_texts(m, row); return texts_of(m, row).name; }
void vpm_set_varnum(VarPaneModel *m, int32_t number, int row)
{
    own_texts(m, row);   // the texts stay those of the variable they were read from
    m->rows[row].varnum = number;
    note_row(m, row);
}
int32_t vpm_varnum(VarPaneModel *m, int row) { return m->rows[row].varnum; }
void vpm_set_label(VarPaneModel *m, const char *text, int row)
{
    own_texts(m, row);
    copy_field(texts_of(m, row).label, 321, text);
    note_row(m, row);
}
const char *vpm_label(VarPaneModel *m, int row) { own_texts(m, row); return texts_of(m, row).label; }
void vpm_set_type(VarPaneModel *m, const char *text, int row)
{
    own_texts(m, row);
    copy_field(texts_of(m, row).type, 32, text);
    note_row(m, row);
}
const char *vpm_type(VarPaneModel *m, int row) { own_texts(m, row); return texts_of(m, row).type; }
void vpm_set_format(VarPaneModel *m, const char *text, int row)
{
    own_texts(m, row);
    copy_field(texts_of(m, row).format, 57, text);
    note_row(m, row);
}
const char *vpm_format(VarPaneModel *m, int row) { own_texts(m, row); return texts_of(m, row).format; }
void vpm_set_vallab(VarPaneModel *m, const char *text, int row)
{
    own_texts(m, row);
    copy_field(texts_of(m, row).vallab, 129, text);
    note_row(m, row);
}
const char *vpm_vallab(VarPaneModel *m, int row) { own_texts(m, row); return texts_of(m, row).vallab; }
void vpm_set_tick(VarPaneModel *m, int value, int row) { m->rows[row].tick = value ? 1 : 0; note_row(m, row); }
int vpm_tick(VarPaneModel *m, int row) { return m->rows[row].tick ? 1 : 0; }

// Covers rows hidden by the filter as well, so no selection is left behind out of view. Marks sit
// in the entries and travel with them through a sort.
void vpm_clear_marks(VarPaneModel *m)
{
    for (int32_t r = 0; r < m->row_count; ++r)
        m->rows[r].mark = 0;
}

void vpm_set_mark(VarPaneModel *m, int row) { m->rows[row].mark = 1; }
int vpm_mark(VarPaneModel *m, int row) { return m->rows[row].mark; }

// Stores the text, cut to fit, and filters at once. The match options set before this call are the
// ones it uses.
int32_t vpm_set_filter_text(VarPaneModel *m, const char *text)
{
    copy_field(m->filter_text, sizeof m->filter_text, text);
    refilter(m);
    return m->visible_count;
}

// The match settings and search columns are only stored. The visible rows change at the next call
// that filters, so set these before the filter text.
void vpm_set_match_mode(VarPaneModel *m, int32_t mode) { m->match_mode = mode; }
int32_t vpm_match_mode(VarPaneModel *m) { return m->match_mode; }
void vpm_set_match_case(VarPaneModel *m, int flag) { m->match_case = flag ? 1 : 0; }
void vpm_set_match_all(VarPaneModel *m, int flag) { m->match_all = flag ? 1 : 0; }

int32_t vpm_set_type_filter(VarPaneModel *m, int32_t bits)
{
    m->type_filter = bits;
    refilter(m);
    return m->visible_count;
}

void vpm_set_search_columns(VarPaneModel *m, int label, int type, int format, int vallab)
{
    m->search_label = label ? 1 : 0;
    m->search_type = type ? 1 : 0;
    m->search_format = format ? 1 : 0;
    m->search_vallab = vallab ? 1 : 0;
}

void vpm_move_rows(VarPaneModel *m, const int32_t *positions, int count, int target)
{
    // When the move reports no change, the sort keys and the visible index stay as they are.
    if (!list_move_rows(m->rows, m->row_count, m->visible, m->visible_count, positions, count, target, m->order))
        return;
    // A key left in force would sort the rows again at the next vpm_set_row_count and undo the
    // move.
    m->sort_key_count = 0;
    refilter(m);
}

void vpm_set_sort_keys(VarPaneModel *m, const list_sort_key *keys, int count)
{
    if (count < 0)
        count = 0;
    if (count > VPM_MAX_KEYS)
        count = VPM_MAX_KEYS;
    for (int k = 0; k < count; ++k)
        m->sort_keys[k] = keys[k];
    m->sort_key_count = count;
    sort_rows(m);
    refilter(m);
}

// Forgets the keys but leaves the rows where they are; vpm_reset_order is what brings back the
// dataset's order.
void vpm_clear_sort_keys(VarPaneModel *m)
{
    m->sort_key_count = 0;
    refilter(m);
}

// Works by sorting on the variable number, and that key stays in force, so vpm_is_sorted still
// answers 1 afterwards.
void vpm_reset_order(VarPaneModel *m)
{
    const list_sort_key by_number = {VPM_COL_VARNUM, 1};
    vpm_set_sort_keys(m, &by_number, 1);
}

int vpm_is_sorted(VarPaneModel *m) { return m->sort_key_count != 0; }

namespace {
int key_on(VarPaneModel *m, int32_t column, int want)   // want: -1 any, 1 ascending, 0 descending
{
    for (int k = 0; k < m->sort_key_count; ++k)
        if (m->sort_keys[k].column == column && (want < 0 || (m->sort_keys[k].ascending != 0) == (want == 1)))
            return 1;
    return 0;
}
}  // namespace

int vpm_has_sort_key(VarPaneModel *m, int32_t column) { return key_on(m, column, -1); }
int vpm_has_ascending_key(VarPaneModel *m, int32_t column) { return key_on(m, column, 1); }
int vpm_has_descending_key(VarPaneModel *m, int32_t column) { return key_on(m, column, 0); }
// The position is not checked and must be from 0 to below vpm_visible_count.
int32_t vpm_row_of_visible(VarPaneModel *m, int position) { return m->visible[position]; }

// Returns a visible position, not a row, and -1 for a variable the filter hides. With visible rows
// 4 and 7, the variable of row 7 is found at 1, and vpm_row_of_visible turns 1 back into 7.
int32_t vpm_find_varnum(VarPaneModel *m, int32_t number)
{
    for (int32_t p = 0; p < m->visible_count; ++p)
        if (m->rows[m->visible[p]].varnum == number)
            return p;
    return -1;
}

int32_t vpm_find_name(VarPaneModel *m, const char *name)
{
    const std::string_view want(name ? name : "");
    for (int32_t p = 0; p < m->visible_count; ++p) {
        const int32_t r = m->visible[p];
        const vpm_entry &e = m->rows[r];
        // Reads the name in place; going through vpm_name would copy the texts of each row passed
        // on the way.
        const std::string_view have = e.in_store ? varlist_name(e.varnum) : std::string_view(m->texts[e.text].name);
        if (have == want)
            return p;
    }
    return -1;
}

int32_t vpm_row_count(VarPaneModel *m) { return m->row_count; }

void vpm_set_row_count(VarPaneModel *m, int32_t n)
{
    m->row_count = n < 0 ? 0 : (n > VPM_MAX_ROWS ? VPM_MAX_ROWS : n);
    if (m->row_count > m->rows_used)
        m->rows_used = m->row_count;
    // Sorting has to come before filtering, because the visible index holds row numbers that a
    // sort gives to other variables.
    sort_rows(m);
    refilter(m);
}

int32_t vpm_visible_count(VarPaneModel *m) { return m->visible_count; }

// Looks at all rows, hidden ones included, and wants strictly rising numbers: 1, 3, 7 is in order
// despite the gaps, 1, 3, 3 is not. An empty list or a single row counts as in order.
int vpm_in_dataset_order(VarPaneModel *m)
{
    for (int32_t r = 1; r < m->row_count; ++r)
        if (m->rows[r].varnum <= m->rows[r - 1].varnum)
            return 0;
    return 1;
}

void vpm_clear_rows(VarPaneModel *m)
{
    // Both resets are bounded by rows_used, so it may be zeroed only after them. The filter and
    // the sort keys are left in force for the rows written next.
    std::memset(m->texts, 0, sizeof(vpm_row) * (size_t)m->rows_used);
    reset_entries(m, m->rows_used);
    m->rows_used = 0;
    m->row_count = 0;
    m->visible_count = 0;
}
