// The Data Editor's column map and selection.
#include "ui/dataeditor/grid_colmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "include/korva/host/dataset.h"
#include "include/korva/host/memory.h"
#include "ui/panes/var_pane_model.h"

namespace {

// Keeps two things for the grid: which variables are its columns, and what is selected. The column
// map goes through build_columns, which turns a list of names into the shown columns and a sorted
// list of hidden names. The pane is then written from that, with its ticks read from the hidden
// list, and gcm_set_from_pane derives the columns again from the ticked rows, so the grid follows
// the pane's order. A selection is a kind with bounds, plus a linked list of column numbers for
// blocks and columns, walked through cursors. Each name takes one fixed-size slot in a single
// block.
constexpr size_t NAMES_BYTES = (size_t)GCM_MAX_VARS * GCM_NAME_SLOT;

const char *ds_name(uint32_t v) { return host_data_var_name_ref((int32_t)v); }
bool is_esample(const char *name) { return std::strcmp(name, "(e)") == 0; }

// A name too long for its slot is cut to GCM_NAME_SLOT - 1 bytes, so a terminator always fits.
void copy_slot(char *slot, const char *text)
{
    size_t n = std::strlen(text);
    if (n > GCM_NAME_SLOT - 1) n = GCM_NAME_SLOT - 1;
    std::memcpy(slot, text, n);
    slot[n] = '\0';
}

// The dataset's variables sorted by name, with their numbers: the lookup
// table of one rebuild.
struct name_index {
    // The views point at the dataset's own names and copy nothing, so an index must not outlive
    // the rebuild it was made for.
    std::vector<std::pair<std::string_view, int32_t>> rows;

    void build()
    {
        const uint32_t k = (uint32_t)host_data_var_count();
        rows.reserve(k);
        for (uint32_t v = 1; v <= k; ++v) rows.emplace_back(ds_name(v), (int32_t)v);
        std::sort(rows.begin(), rows.end());
    }
    int32_t find(std::string_view name) const
    {
        // Variable numbers start at 1, so searching with 0 lands on the first row of that name if
        // there is one.
        auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(name, (int32_t)0));
        // 0 stands for "no such variable", which no real number can be.
        return it != rows.end() && it->first == name ? it->second : 0;
    }
};

// Builds the columns from names (each a NUL-terminated text) and the hidden
// list. A name that is not a dataset variable is dropped at once: a column
// must never show, nor an edit replace, a variable other than the one it
// names. False, with nothing changed, when the working tables cannot be had.
bool build_columns(GridColumnMap *m, const std::vector<std::string> &names)
{
    try {
        name_index idx;
        idx.build();
        std::vector<std::pair<std::string, int32_t>> cols;
        cols.reserve(names.size());
        // One element more than there are variables, so variable numbers index it directly.
        std::vector<uint8_t> used((size_t)host_data_var_count() + 1, 0);
        for (const std::string &n : names) {
            const int32_t v = idx.find(n);
            // A repeated name keeps its first place. With make, price, mpg as variables 1 to 3,
            // the names mpg, make, mpg give columns 3, 1 and leave price hidden.
            if (v == 0 || used[(size_t)v]) continue;
            used[(size_t)v] = 1;
            cols.emplace_back(n, v);
            // Variables past the column limit stay unused and so go into the hidden list.
            if ((int)cols.size() == GCM_MAX_VARS) break;
        }
        std::vector<std::string_view> hid;
        for (const auto &r : idx.rows)
            if (!used[(size_t)r.second]) hid.push_back(r.first);
        // idx.rows is sorted by name, so hid is too.
        m->shown_count = m->shown_count_copy = (int32_t)cols.size();
        for (size_t i = 0; i < cols.size(); ++i) {
            copy_slot(m->names + i * GCM_NAME_SLOT, cols[i].first.c_str());
            m->varnums[i] = cols[i].second;
        }
        // The sorted order carries over into the slots, and the binary searches in gcm_is_shown
        // and gcm_refresh depend on it.
        m->hidden_count = (int32_t)std::min<size_t>(hid.size(), GCM_MAX_VARS);
        for (int32_t i = 0; i < m->hidden_count; ++i) {
            std::string s(hid[(size_t)i]);
            copy_slot(m->hidden + (size_t)i * GCM_NAME_SLOT, s.c_str());
        }
        // In order means that the numbers strictly rise: 1, 3, 4 is in order, 3, 1 is not. No
        // column or a single one counts as in order.
        m->in_order = 1;
        for (int32_t i = 1; i < m->shown_count; ++i)
            if (m->varnums[i] <= m->varnums[i - 1]) m->in_order = 0;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void write_row(VarPaneModel *p, int row, uint32_t v, int tick)
{
    // Copied into a string because a view need not end in a NUL, and the setter is given a plain C
    // text.
    const std::string label(host_data_var_label_view((int32_t)v));
    p->cb.set_name(p, ds_name(v), row);
    p->cb.set_label(p, label.c_str(), row);
    p->cb.set_type(p, host_data_type_name(host_data_var_storage((int32_t)v)), row);
    p->cb.set_format(p, host_data_var_format_ref((int32_t)v), row);
    p->cb.set_vallab(p, host_data_var_vallab_ref((int32_t)v), row);
    p->cb.set_varnum(p, (int32_t)v, row);
    p->cb.set_tick(p, tick, row);
}

// Rewrites the pane: the variables in `first` (dataset numbers) in that
// order, then every other dataset variable except "(e)" in dataset order;
// each ticked when shown.
void write_pane(GridColumnMap *m, const std::vector<int32_t> &first, bool clear_keys)
{
    // The ticks come from the map's hidden list, so build_columns must have run before this.
    VarPaneModel *p = m->pane;
    const uint32_t k = (uint32_t)host_data_var_count();
    std::vector<uint8_t> done((size_t)k + 1, 0);
    int row = 0;
    auto put = [&](uint32_t v) {
        // Variables already placed are skipped, so `first` may hold repeats or overlap the loop
        // over the whole dataset.
        if (v < 1 || v > k || done[v] || is_esample(ds_name(v)) || row >= VPM_MAX_ROWS) return;
        done[v] = 1;
        write_row(p, row++, v, gcm_is_shown(m, ds_name(v)));
    };
    // With four variables and `first` holding 3, 1, the rows become 3, 1, 2, 4.
    for (int32_t v : first) put((uint32_t)v);
    for (uint32_t v = 1; v <= k; ++v) put(v);
    if (clear_keys) p->cb.clear_sort_keys(p);
    p->cb.set_row_count(p, row);
}

// Steps 2 and 3 of the refresh: the pane rebuilt (keeping the user's own
// order when the variables did not change), then the columns from it. The
// columns of `leading` (a filter's own order) come before the other rows
// of a pane in the dataset's order; `provisional` (the columns shown) only
// follow the user's rows, so that a pane in the dataset's order stays in
// it: a hidden variable keeps its row, not sent to the end.
bool pane_then_columns(GridColumnMap *m, const std::vector<int32_t> &provisional, bool leading)
{
    try {
        VarPaneModel *p = m->pane;
        std::vector<int32_t> first;
        const bool vars_changed = host_data_rebuild_pending();
        // When the variables have changed, the old row order is not used and the pane starts from
        // the dataset's order.
        const bool users_order = !vars_changed && !p->cb.in_dataset_order(p);
        if (users_order) {
            const uint32_t k = (uint32_t)host_data_var_count();
            name_index idx;
            idx.build();
            for (int32_t r = 0; r < p->cb.row_count(p); ++r) {
                // Rows are matched by name against the present dataset; a name that is gone gives
                // 0 and is dropped.
                const int32_t v = idx.find(p->cb.name(p, r));
                if (v > 0 && (uint32_t)v <= k) first.push_back(v);
            }
        }
        // The user's rows stay in front, and write_pane skips the numbers that come a second time.
        // With neither flag set, `first` stays empty and the result is plain dataset order.
        if (users_order || leading) first.insert(first.end(), provisional.begin(), provisional.end());
        write_pane(m, first, vars_changed);
        // Takes the columns from the pane just written, so their order is that of its ticked rows
        // and not the order build_columns was first given.
        gcm_set_from_pane(m);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

std::vector<std::string> slots_to_names(const char *names, int count)
{
    std::vector<std::string> out;
    out.reserve((size_t)std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        const char *s = names + (size_t)i * GCM_NAME_SLOT;
        // strnlen stops at the slot's end, so a slot filled to the last byte cannot run into the
        // next one.
        out.emplace_back(s, strnlen(s, GCM_NAME_SLOT));
    }
    return out;
}

// Filled by position, so the entries must stay in the order of the fields of gcm_callbacks.
const gcm_callbacks gcm_table = {
    gcm_destroy, gcm_from_command_varlist, gcm_show_all, gcm_refresh, gcm_prune_esample, gcm_set_names,
    gcm_set_from_pane, gcm_set_varnum, gcm_varnum, gcm_count, gcm_is_shown, gcm_in_order,
};

}  // namespace

GridColumnMap *gcm_create()
{
    auto *m = static_cast<GridColumnMap *>(host_mem_alloc(sizeof(GridColumnMap)));
    if (!m) return nullptr;
    // The memory comes raw from the host. Zeroing it makes a pointer that was not yet set null.
    std::memset(static_cast<void *>(m), 0, sizeof *m);
    m->names = static_cast<char *>(host_mem_alloc(NAMES_BYTES));
    m->hidden = static_cast<char *>(host_mem_alloc(NAMES_BYTES));
    m->varnums = static_cast<int32_t *>(host_mem_alloc(sizeof(int32_t) * GCM_MAX_VARS));
    m->pane = varpane_model_create();
    m->cb = gcm_table;
    m->in_order = 1;
    // One check covers all four allocations; gcm_destroy then releases whatever was obtained.
    if (!m->names || !m->hidden || !m->varnums || !m->pane) {
        gcm_destroy(&m);
        return nullptr;
    }
    return m;
}

void gcm_destroy(GridColumnMap **map)
{
    // Takes the address of the caller's pointer and clears it at the end, so a second call finds
    // null and does nothing.
    if (!map || !*map) return;
    GridColumnMap *m = *map;
    if (m->pane) vpm_destroy(&m->pane);
    host_mem_free(m->names);
    host_mem_free(m->hidden);
    host_mem_free(m->varnums);
    host_mem_free(m);
    *map = nullptr;
}

void gcm_from_command_varlist(GridColumnMap *m, const int32_t *varnums, int count)
{
    try {
        std::vector<std::string> names;
        std::vector<int32_t> order;
        const uint32_t k = (uint32_t)host_data_var_count();
        for (int i = 0; i < count; ++i) {
            const int32_t v = varnums[i];
            // Numbers outside 1 to the variable count are skipped, and the rest of the list still
            // counts.
            if (v < 1 || (uint32_t)v > k) continue;
            names.emplace_back(ds_name((uint32_t)v));
            order.push_back(v);
        }
        if (!build_columns(m, names)) return;
        // Read back from the map, where repeats are already gone, so that the pane begins with
        // exactly the columns shown.
        std::vector<int32_t> first(m->varnums, m->varnums + m->shown_count);
        // The command's order replaces the pane's sorting, so the sort keys are cleared too.
        write_pane(m, first, true);
    } catch (const std::bad_alloc &) {
    }
}

void gcm_show_all(GridColumnMap *m)
{
    m->hidden_count = 0;
    try {
        std::vector<std::string> names;
        for (uint32_t v = 1; v <= (uint32_t)host_data_var_count(); ++v)
            if (!is_esample(ds_name(v))) names.emplace_back(ds_name(v));
        // Rebuilds the hidden list from the names left out, so "(e)" ends up in it and has no
        // column. The refresh that follows reads that list.
        if (!build_columns(m, names)) return;
    } catch (const std::bad_alloc &) {
        return;
    }
    gcm_refresh(m);
}

// Keeps the user's choice across a change of the dataset, because hiding goes by name and not by
// number: a hidden variable stays hidden even if its number has moved.
void gcm_refresh(GridColumnMap *m)
{
    try {
        // 1. Every variable not hidden, except "(e)": new variables show.
        std::vector<std::string> names;
        std::vector<int32_t> provisional;
        for (uint32_t v = 1; v <= (uint32_t)host_data_var_count(); ++v) {
            const char *n = ds_name(v);
            if (is_esample(n)) continue;
            bool hidden = false;
            // The hidden list was built against the old dataset; a name
            // still in it stays hidden.
            const char *lo = m->hidden;
            // Searches the half-open range from a to b; the range shrinks at every step, and an
            // empty hidden list skips the loop.
            int32_t a = 0, b = m->hidden_count;
            while (a < b) {
                const int32_t mid = (a + b) / 2;
                const int c = std::strcmp(lo + (size_t)mid * GCM_NAME_SLOT, n);
                if (c == 0) {
                    hidden = true;
                    break;
                }
                if (c < 0) a = mid + 1;
                else b = mid;
            }
            if (hidden) continue;
            names.emplace_back(n);
            provisional.push_back((int32_t)v);
        }
        if (!build_columns(m, names)) return;
        // The shown columns do not lead here: they matter only behind the user's own row order.
        pane_then_columns(m, provisional, false);
    } catch (const std::bad_alloc &) {
    }
}

void gcm_prune_esample(GridColumnMap *m)
{
    try {
        std::vector<std::string> names = slots_to_names(m->names, m->shown_count);
        // The name left out of the list lands in the hidden names when the columns are rebuilt.
        names.erase(std::remove(names.begin(), names.end(), std::string("(e)")), names.end());
        if (!build_columns(m, names)) return;
    } catch (const std::bad_alloc &) {
        return;
    }
    gcm_refresh(m);
}

void gcm_set_names(GridColumnMap *m, const char *names, int count)
{
    try {
        if (!build_columns(m, slots_to_names(names, count))) return;
        // Passes the numbers that survived build_columns, so unknown and repeated names are gone.
        // If the pane holds the user's own order, those rows still come first.
        pane_then_columns(m, std::vector<int32_t>(m->varnums, m->varnums + m->shown_count), true);
    } catch (const std::bad_alloc &) {
    }
}

void gcm_set_shown_names(GridColumnMap *m, const char *names, int count)
{
    try {
        // The pane keeps its order (only the ticks follow the names): a
        // hidden variable stays in its row, and comes back to its column
        // when the filter goes.
        if (!build_columns(m, slots_to_names(names, count))) return;
        // Nothing is passed as leading, so the rows stay in the user's order or in the dataset's.
        pane_then_columns(m, {}, false);
    } catch (const std::bad_alloc &) {
    }
}

// Takes the ticked rows from top to bottom as the columns from left to right. It does not write
// the pane, so it can run after each change there without starting a circle.
void gcm_set_from_pane(GridColumnMap *m)
{
    try {
        VarPaneModel *p = m->pane;
        std::vector<std::string> names;
        for (int32_t r = 0; r < p->cb.row_count(p); ++r)
            if (p->cb.tick(p, r)) names.emplace_back(p->cb.name(p, r));
        build_columns(m, names);
    } catch (const std::bad_alloc &) {
    }
}

void gcm_set_varnum(GridColumnMap *m, int position, int32_t number)
{
    // Checked against the capacity and not the number of columns shown. Only the number changes;
    // the name and the in-order flag stay as they were.
    if (position >= 0 && position < GCM_MAX_VARS) m->varnums[position] = number;
}

int32_t gcm_count(const GridColumnMap *m) { return m->shown_count; }

// Answers whether the name is absent from the hidden list, so a name the dataset does not have
// also counts as shown.
int gcm_is_shown(const GridColumnMap *m, const char *name)
{
    int32_t a = 0, b = m->hidden_count;
    while (a < b) {
        const int32_t mid = a + (b - a) / 2;
        const int c = std::strcmp(m->hidden + (size_t)mid * GCM_NAME_SLOT, name);
        if (c == 0) return 0;
        if (c < 0) a = mid + 1;
        else b = mid;
    }
    return 1;
}

int gcm_in_order(const GridColumnMap *m) { return m->in_order; }

const char *gcm_name(const GridColumnMap *m, int position)
{
    // A position outside the columns gives an empty text and not null, so callers can use the
    // result directly.
    return position >= 0 && position < m->shown_count ? m->names + (size_t)position * GCM_NAME_SLOT : "";
}

// ---- selection ---------------------------------------------------------

namespace {

void list_clear(GridSelection *s)
{
    gsel_node *n = s->head;
    while (n) {
        // The link is read before the node is freed.
        gsel_node *next = n->next;
        host_mem_free(n);
        n = next;
    }
    // Both ends are reset, because list_append decides by the tail whether it is starting a new
    // list.
    s->head = s->tail = nullptr;
}

bool list_append(GridSelection *s, int64_t value)
{
    auto *n = static_cast<gsel_node *>(host_mem_alloc(sizeof(gsel_node)));
    if (!n) return false;
    n->value = value;
    n->next = nullptr;
    if (s->tail) s->tail->next = n;
    else s->head = n;
    s->tail = n;
    return true;
}

// Only these two kinds keep their columns in the linked list; the others are described by their
// bounds alone.
bool listed_kind(int32_t kind) { return kind == GSEL_BLOCK || kind == GSEL_COLUMNS; }

bool listed(const GridSelection *s, int64_t column)
{
    for (const gsel_node *n = s->head; n; n = n->next)
        if (n->value == column) return true;
    return false;
}

// Cursors over a range carry the next value itself; 0 ends the walk.
void *range_cursor(int64_t v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }

int64_t range_next(void **cursor, int64_t last)
{
    // For a range 3 to 5 the cursor holds 3, 4, 5 in turn. The call that returns 5 leaves null,
    // which ends the walk.
    const int64_t v = static_cast<int64_t>(reinterpret_cast<intptr_t>(*cursor));
    *cursor = v < last ? range_cursor(v + 1) : nullptr;
    return v;
}

int64_t list_next(void **cursor)
{
    // The cursor moves on before the value is returned, so it already points at the next node.
    // Toggling a column during a walk could free that node.
    auto *n = static_cast<gsel_node *>(*cursor);
    *cursor = n->next;
    return n->value;
}

// Filled by position as well; the entries must match the field order of gsel_callbacks.
const gsel_callbacks gsel_table = {
    gsel_destroy,   gsel_set,       gsel_set_cell,      gsel_toggle_column, gsel_first_col,
    gsel_next_col,  gsel_first_unit, gsel_next_unit,    gsel_col_count,     gsel_row_count,
    gsel_col_selected, gsel_row_selected, gsel_cell_selected, gsel_rect,    gsel_kind,
    gsel_set_kind,
};

}  // namespace

GridSelection *gridsel_create()
{
    auto *s = static_cast<GridSelection *>(host_mem_alloc(sizeof(GridSelection)));
    if (!s) return nullptr;
    std::memset(static_cast<void *>(s), 0, sizeof *s);
    s->cb = gsel_table;
    return s;
}

void gsel_destroy(GridSelection *s)
{
    // Null is accepted. Unlike gcm_destroy, this takes the pointer itself and cannot clear the
    // caller's copy.
    if (!s) return;
    list_clear(s);
    host_mem_free(s);
}

// Returns false if memory runs out part way; the kind and bounds are then set, but the list holds
// only the first columns.
bool gsel_set(GridSelection *s, int32_t kind, int64_t first_col, int64_t first_row, int64_t last_col,
              int64_t last_row)
{
    s->kind = kind;
    s->first_col = first_col;
    s->first_row = first_row;
    s->last_col = last_col;
    s->last_row = last_row;
    // Clears the old list for every kind, so a change from columns to rows leaves no columns
    // behind.
    list_clear(s);
    if (listed_kind(kind))
        for (int64_t c = first_col; c <= last_col; ++c)
            if (!list_append(s, c)) return false;
    return true;
}

// A single cell keeps only its bounds, with no listed columns. It needs no memory and so cannot
// fail.
void gsel_set_cell(GridSelection *s, int64_t row, int64_t column)
{
    list_clear(s);
    s->kind = GSEL_CELL;
    s->first_col = s->last_col = column;
    s->first_row = s->last_row = row;
}

bool gsel_toggle_column(GridSelection *s, int64_t column)
{
    // The other kinds have no list to toggle in, and the selection is left unchanged.
    if (!listed_kind(s->kind)) return false;
    gsel_node *prev = nullptr;
    for (gsel_node *n = s->head; n; prev = n, n = n->next) {
        if (n->value != column) continue;
        if (prev) prev->next = n->next;
        else s->head = n->next;
        // When the last node goes, the tail steps back to the one before, or to null if it was the
        // only one.
        if (s->tail == n) s->tail = prev;
        host_mem_free(n);
        // Toggling off the only column leaves an empty selection of the same kind with bounds 0,
        // and that counts as success.
        if (!s->head) {
            s->first_col = s->last_col = 0;
            return true;
        }
        // The removed column may have been an edge, so the bounds are worked out anew: 2, 5, 9
        // without 9 spans 2 to 5.
        s->first_col = s->last_col = s->head->value;
        for (const gsel_node *k = s->head; k; k = k->next) {
            s->first_col = std::min(s->first_col, k->value);
            s->last_col = std::max(s->last_col, k->value);
        }
        return true;
    }
    // Noted before the append. The bounds of an emptied list are 0, and taking the minimum with
    // them would keep 0 as the first column.
    const bool was_empty = s->head == nullptr;
    if (!list_append(s, column)) return false;
    if (was_empty) {
        s->first_col = s->last_col = column;
    } else {
        s->first_col = std::min(s->first_col, column);
        s->last_col = std::max(s->last_col, column);
    }
    return true;
}

void *gsel_first_col(const GridSelection *s)
{
    if (listed_kind(s->kind)) return s->head;
    // A range must start at 1 or above, because 0 in a cursor means the end; an empty or reversed
    // range gives null.
    return s->first_col >= 1 && s->first_col <= s->last_col ? range_cursor(s->first_col) : nullptr;
}

int64_t gsel_next_col(const GridSelection *s, void **cursor)
{
    // 0 is returned once the walk is over, as no column has that number.
    if (!*cursor) return 0;
    return listed_kind(s->kind) ? list_next(cursor) : range_next(cursor, s->last_col);
}

// The units are columns for the listed kinds and rows for a row selection. Other kinds, such as a
// single cell, have none.
void *gsel_first_unit(const GridSelection *s)
{
    if (listed_kind(s->kind)) return s->head;
    if (s->kind == GSEL_ROWS && s->first_row >= 1 && s->first_row <= s->last_row) return range_cursor(s->first_row);
    return nullptr;
}

int64_t gsel_next_unit(const GridSelection *s, void **cursor)
{
    if (!*cursor) return 0;
    return listed_kind(s->kind) ? list_next(cursor) : range_next(cursor, s->last_row);
}

// The bound applies to listed columns only, and a negative one counts the whole list. For the
// other kinds the count comes from the bounds alone.
int64_t gsel_col_count(const GridSelection *s, int64_t bound)
{
    if (!listed_kind(s->kind)) return s->last_col - s->first_col + 1;
    int64_t n = 0;
    for (const gsel_node *k = s->head; k; k = k->next) {
        if (bound >= 0 && k->value > bound) break;
        ++n;
    }
    return n;
}

// Both ends belong to the selection: rows 3 to 5 are three rows.
int64_t gsel_row_count(const GridSelection *s) { return s->last_row - s->first_row + 1; }

// False for a row or cell selection, even when the column lies within its bounds.
bool gsel_col_selected(const GridSelection *s, int64_t column) { return listed_kind(s->kind) && listed(s, column); }

bool gsel_row_selected(const GridSelection *s, int64_t row)
{
    // A selection of whole columns marks no row as selected, though it has row bounds.
    if (s->kind != GSEL_ROWS && s->kind != GSEL_BLOCK) return false;
    return row >= s->first_row && row <= s->last_row;
}

bool gsel_cell_selected(const GridSelection *s, int64_t row, int64_t column)
{
    switch (s->kind) {
    case GSEL_BLOCK:
    case GSEL_COLUMNS:
        // Whole columns are tested against the row bounds too, so those must span the rows that
        // are to show as selected.
        return row >= s->first_row && row <= s->last_row && listed(s, column);
    case GSEL_ROWS:
        return row >= s->first_row && row <= s->last_row && column <= s->last_col;
    default:
        // A single cell is not reported as selected here; its place is read from the bounds.
        return false;
    }
}

gsel_rect_t *gsel_rect(gsel_rect_t *out, const GridSelection *s)
{
    out->first_col = s->first_col;
    out->first_row = s->first_row;
    out->last_col = s->last_col;
    out->last_row = s->last_row;
    return out;
}

int32_t gsel_kind(const GridSelection *s) { return s->kind; }
// Changes the kind alone, leaving list and bounds as they are. gsel_set is the call that builds
// the list to match the kind.
void gsel_set_kind(GridSelection *s, int32_t kind) { s->kind = kind; }
