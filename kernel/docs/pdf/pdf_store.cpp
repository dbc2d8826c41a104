// The PDF paragraph and table store: records, ids, release, growth and
// the layout's progress fields.
#include "kernel/docs/pdf/pdf_store.h"

#include <new>

// A std::map keeps its nodes in place, so a pointer from the find functions stays good while other
// ids are added or released, and dies when its own record is erased. Pointers to a table's cells
// or rows are shorter-lived, since growing the table replaces those vectors.
std::map<int32_t, pdft_paragraph> pdft_paragraphs;
std::map<int32_t, pdft_table> pdft_tables;

namespace {

// The map is ordered by key, so its last entry holds the largest id. Gaps are not refilled: ids 0,
// 1 and 5 give 6. Once 5 is released the next id is 2, so the id of a released record can come
// back for a new one.
template <class M>
int32_t next_id(const M &m)
{
    return m.empty() ? 0 : m.rbegin()->first + 1;
}

}  // namespace

pdft_paragraph *pdft_paragraph_find(int32_t id)
{
    auto it = pdft_paragraphs.find(id);
    return it == pdft_paragraphs.end() ? nullptr : &it->second;
}

pdft_table *pdft_table_find(int32_t id)
{
    auto it = pdft_tables.find(id);
    return it == pdft_tables.end() ? nullptr : &it->second;
}

int32_t pdft_paragraph_new()
{
    const int32_t id = next_id(pdft_paragraphs);
    try {
        pdft_paragraphs.emplace(id, pdft_paragraph{});
    } catch (const std::bad_alloc &) {
        return -4;
    }
    return id;
}

void pdft_paragraph_release(int32_t id)
{
    if (id < 0)
        pdft_paragraphs.clear();
    else
        pdft_paragraphs.erase(id);
}

// Zero rows or columns are accepted and give a table without cells; a negative count gets the
// out-of-memory code before anything is built.
int32_t pdft_table_new(int32_t rows, int32_t cols)
{
    if (rows < 0 || cols < 0) return -4;
    const int32_t id = next_id(pdft_tables);
    try {
        // The record is filled as a local and enters the map last, so a failed allocation leaves
        // no half-built table behind.
        pdft_table t;
        t.rows = rows;
        t.cols = cols;
        t.row_records.resize(static_cast<size_t>(rows));
        // Widths are fractions that share 1 equally: four columns get 0.25 each. The test on cols
        // keeps the division from seeing zero.
        t.col_widths.assign(static_cast<size_t>(cols), cols > 0 ? 1.0 / cols : 0.0);
        t.cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        pdft_tables.emplace(id, std::move(t));
    } catch (const std::bad_alloc &) {
        return -4;
    }
    return id;
}

// The type matters only for a negative id; with an id of 0 or more that table goes whatever its
// type.
void pdft_table_release(int32_t id, int32_t type)
{
    if (id >= 0) {
        pdft_tables.erase(id);
        return;
    }
    // erase returns the iterator after the removed entry, so the loop steps forward itself only
    // when it keeps a table.
    for (auto it = pdft_tables.begin(); it != pdft_tables.end();)
        it = it->second.type == type ? pdft_tables.erase(it) : std::next(it);
}

// The cell count passed as the second argument is ignored; the new extent comes from the added
// rows and columns alone. A negative addition is refused with the missing-table code.
int32_t pdft_table_extend(int32_t id, int64_t, int32_t added_rows, int32_t added_cols)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return -1;
    if (added_rows < 0 || added_cols < 0) return -1;
    const int32_t nr = t->rows + added_rows, nc = t->cols + added_cols;
    try {
        // The old cells are moved to their row and column in the new extent.
        std::vector<pdft_cell> cells(static_cast<size_t>(nr) * static_cast<size_t>(nc));
        // Cells are stored row by row, so a wider table changes the index of each cell below the
        // first row. Going from 2 x 2 to 3 x 3, the cell at row 1, column 0 moves from index 2 to
        // index 3.
        for (int32_t r = 0; r < t->rows; ++r)
            for (int32_t c = 0; c < t->cols; ++c)
                cells[static_cast<size_t>(r) * nc + c] = std::move(t->cells[static_cast<size_t>(r) * t->cols + c]);
        std::vector<double> widths = t->col_widths;
        if (added_cols > 0) widths.assign(static_cast<size_t>(nc), 1.0 / nc);
        std::vector<pdft_row> rows = t->row_records;
        rows.resize(static_cast<size_t>(nr));
        t->cells = std::move(cells);
        t->col_widths = std::move(widths);
        t->row_records = std::move(rows);
    } catch (const std::bad_alloc &) {
        return -4;
    }
    // The loops above index by the old counts, so these change only after the cells are in their
    // new places.
    t->rows = nr;
    t->cols = nc;
    return id;
}

// An offset of zero or less leaves the stored one alone, so one coordinate can be set by passing 0
// for the other.
int pdft_table_set_offset(int32_t id, double x, double y)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    if (x > 0) t->x_offset = x;
    if (y > 0) t->y_offset = y;
    return 0;
}

// A negative value means leave this field as it is: (-1, 12.5, -1) changes only the remaining
// height. Zero is stored.
int pdft_row_set(int32_t id, int32_t row, double natural, double remaining, double split)
{
    pdft_table *t = pdft_table_find(id);
    if (!t || row < 0 || row >= static_cast<int32_t>(t->row_records.size())) return 1;
    pdft_row &r = t->row_records[static_cast<size_t>(row)];
    if (natural >= 0) r.natural = natural;
    if (remaining >= 0) r.remaining = remaining;
    if (split >= 0) r.split = split;
    return 0;
}

// Any output pointer may be null when the caller does not want that field. When 1 is returned no
// output is written.
int pdft_row_get(int32_t id, int32_t row, double *natural, double *remaining, double *split, int32_t *keep)
{
    pdft_table *t = pdft_table_find(id);
    if (!t || row < 0 || row >= static_cast<int32_t>(t->row_records.size())) return 1;
    const pdft_row &r = t->row_records[static_cast<size_t>(row)];
    if (natural) *natural = r.natural;
    if (remaining) *remaining = r.remaining;
    if (split) *split = r.split;
    if (keep) *keep = r.keep;
    return 0;
}

namespace {

// Folds a missing table and a position outside it into one null, which is why the layout's cell
// operations answer 1 for both.
pdft_cell *cell0(int32_t id, int32_t row, int32_t col)
{
    pdft_table *t = pdft_table_find(id);
    return t ? t->at(row, col) : nullptr;
}

// A channel of -1, the mark of a colour not given, passes through as -1.0.
void rgb_to(const pdft_rgb &c, double *out)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
}

void border_rgb(const pdft_border &b, double *out)
{
    out[0] = b.r;
    out[1] = b.g;
    out[2] = b.b;
}

}  // namespace

int pdft_cell_set_done(int32_t id, int32_t row, int32_t col, int32_t value)
{
    pdft_cell *c = cell0(id, row, col);
    if (!c) return 1;
    c->layout_done = value;
    return 0;
}

int pdft_cell_set_drawn_chars(int32_t id, int32_t row, int32_t col, int32_t count)
{
    pdft_cell *c = cell0(id, row, col);
    if (!c) return 1;
    c->drawn_chars = count;
    return 0;
}

int pdft_cell_set_resume(int32_t id, int32_t row, int32_t col, int32_t run, int32_t pos)
{
    pdft_cell *c = cell0(id, row, col);
    if (!c) return 1;
    c->resume_run = run;
    c->resume_pos = pos;
    return 0;
}

// Copies the values out, so the snapshot does not follow later edits of the cell. On a result of 1
// the caller's snapshot is left untouched.
int pdft_cell_get(int32_t id, int32_t row, int32_t col, pdft_cell_snapshot *o)
{
    pdft_cell *c = cell0(id, row, col);
    if (!c) return 1;
    o->kind = c->kind;
    o->halign = c->halign;
    o->valign = c->valign;
    o->rowspan = c->rowspan;
    o->colspan = c->colspan;
    o->margin_top = c->margin_top;
    o->margin_bottom = c->margin_bottom;
    o->margin_left = c->margin_left;
    o->margin_right = c->margin_right;
    o->border_left = c->left.width;
    o->border_right = c->right.width;
    o->border_top = c->top.width;
    o->border_bottom = c->bottom.width;
    rgb_to(c->background, o->bg);
    border_rgb(c->left, o->color_left);
    border_rgb(c->right, o->color_right);
    border_rgb(c->top, o->color_top);
    border_rgb(c->bottom, o->color_bottom);
    o->nested = c->nested;
    o->drawn_chars = c->drawn_chars;
    o->resume_run = c->resume_run;
    o->resume_pos = c->resume_pos;
    o->height = c->height;
    // Text and image size come from the cell only when it has exactly one run. With none or
    // several the text is empty and both sizes are -1, the values that mark a text run.
    if (c->runs.size() == 1) {
        o->text = c->runs[0].text;
        o->image_height = c->runs[0].image_height;
        o->image_width = c->runs[0].image_width;
    } else {
        o->text.clear();
        o->image_height = -1.0;
        o->image_width = -1.0;
    }
    o->layout_done = c->layout_done;
    o->content_start = c->content_start;
    o->top_switch = c->top_switch;
    o->left_switch = c->left_switch;
    o->bottom_switch = c->bottom_switch;
    o->right_switch = c->right_switch;
    return 0;
}
