// The grid's geometry, scrolling and navigation.
#include "ui/dataeditor/grid_nav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/windows/grid_windows.h"

namespace {

int32_t width_of(const DataGrid *g, int64_t index)
{
    // index counts from 0. Columns beyond the table get 10, the same width dataed_col_widths gives
    // to entries without a column.
    return index >= 0 && index < DATAED_WIDTH_ENTRIES ? g->col_width[index] : 10;
}

// The grid's own text width rule: two columns from U+2E80 up except U+FFFD.
int char_columns(uint32_t cp) { return cp >= 0x2E80 && cp != 0xFFFD ? 2 : 1; }

bool point_selected_change(DataGrid *g)
{
    // Only the kind of selection is compared: a selection that moves or grows but keeps its kind
    // does not count as a change here.
    return (uint32_t)g->sel->cb.kind(g->sel) != g->sel_kind_seen;
}

void collapse_to_cursor(DataGrid *g)
{
    g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
}

}  // namespace

bool dataed_cursor_visible(const DataGrid *g)
{
    // visible_rows counts the header's line too, hence the 2 for rows against the 1 for columns:
    // with top_row 1 and visible_rows 10, rows 1 to 9 are in view.
    return g->cur_col >= g->left_col && g->cur_col <= g->left_col + g->visible_cols - 1 &&
           g->cur_row >= g->top_row && g->cur_row <= g->top_row + g->visible_rows - 2;
}

void dataed_set_cur_col(DataGrid *g, int32_t col)
{
    g->cur_col = col;
    dataed_cursor_moved(g, 0);
}

void dataed_set_cur_row(DataGrid *g, int64_t row)
{
    g->cur_row = row;
    dataed_cursor_moved(g, 0);
}

void dataed_layout(DataGrid *g)
{
    // 1.
    g->cell_pad = std::max(g->text_height / 4, 3);
    g->header_top = 0;
    // A text height of 16 gives a padding of 4, a row height of 24 and a pitch of 25, so a client
    // height of 500 holds 20 lines, header included.
    g->row_height = g->text_height + 2 * g->cell_pad;
    g->row_pitch = g->row_height + 1;
    g->visible_rows = g->row_pitch > 0 ? g->client_height / g->row_pitch : 0;
    g->text_offset = (uint32_t)g->cell_pad;
    // 2.
    if (g->n_rows > 0)
        g->rowhead_width = (dataed_digits(g, dataed_row_obs(g, g->n_rows)) + 3) * g->char_width;
    else
        g->rowhead_width = 4 * g->char_width;
    // 3.
    g->col_right[0] = g->rowhead_width;
    // col_right[i] is the right edge of the i-th column on screen and col_right[0] that of the row
    // numbers. A column counts as visible once its left edge lies inside the window, even if its
    // right part is cut. With a number area of 40, characters of 8 and widths of 10, the edges are
    // 40, 121, 202 and 283, so a client width of 250 shows 3 columns.
    g->visible_cols = 0;
    for (int i = 1; i <= DATAED_VISIBLE_COLS_MAX; ++i) {
        g->col_right[i] = g->col_right[i - 1] + width_of(g, (int64_t)g->left_col + i - 2) * g->char_width + 1;
        if (g->col_right[i - 1] + 1 < g->client_width) g->visible_cols = i;
    }
    // 4.
    dataed_show_editor(g, g->editing && dataed_cursor_visible(g));
    // dataed_thumb_scroll and dataed_scroll_from scale the scroll bar by this count.
    g->laid_out_rows = g->n_rows;
}

// Returns a length in bytes: that of the longest beginning of the name that fits in 12 text
// columns. Fifteen ASCII letters give 12; seven double-width characters of three bytes each give
// 18, as six of them fill the 12 columns.
int dataed_name_width(const char *name)
{
    int cols = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name);
    const unsigned char *start = p;
    while (*p) {
        const unsigned char *q = p;
        const uint32_t cp = grid_utf8_next(&q);
        cols += char_columns(cp);
        // Left before p moves on, so the character that would pass column 12 is not counted.
        if (cols > 12) break;
        p = q;
    }
    return (int)(p - start);
}

void dataed_col_widths(DataGrid *g)
{
    const int32_t count = dataed_col_count(g);
    const bool measured = g->client_width > 0 && g->char_width > 0;
    // The widest a column may be, in characters, so that it fits beside the row numbers with 12
    // characters to spare. A client width of 801, characters of 8 and a number area of 56 give 648
    // / 8 = 81. It reads rowhead_width, which dataed_layout sets. Before the window is measured
    // there is no limit, and the division by a zero char_width is avoided.
    const int a = measured ? (g->client_width - 1 - 12 * g->char_width - g->rowhead_width) / g->char_width : 0;
    int32_t c = 0;
    for (; c < count && c < DATAED_WIDTH_ENTRIES; ++c) {
        const int32_t v = dataed_col_var(g, c + 1);
        int w = 0;
        if (v > 0) {
            fmt_spec f{};
            // A format that cannot be parsed leaves w at 0, and the name alone then sets the
            // width.
            if (!host_fmt_parse(host_data_var_format_ref(v), 0, &f)) w = f.width;
            w = std::max(w, dataed_name_width(host_data_var_name_ref(v)));
        }
        if (measured) w = a > 8 ? std::min(w, a) : std::min(w, 8);
        // The lower bound comes after the cap, so even a very narrow window gives 8 characters
        // plus 2. A format of width 9 with the name "price" is stored as 11.
        w = std::max(w, 8);
        g->col_width[c] = w + 2;
    }
    for (; c < DATAED_WIDTH_ENTRIES; ++c) g->col_width[c] = 10;
}

// Finds the leftmost first column, not left of the present one unless t is, from which column t
// fits whole. With a number area of 40, columns of 81 and a client width of 300, three columns
// fit, so from left_col 1 column 5 gives 3. A column too wide for the window becomes the first
// itself. Starting no further back than t - 250 bounds the work of the nested loops.
int32_t dataed_first_col_for(DataGrid *g, int32_t t)
{
    int32_t f = std::min(std::max(g->left_col, t - 250), t);
    if (f < 1) f = 1;
    for (; f < t; ++f) {
        int64_t w = g->rowhead_width;
        for (int32_t c = f; c <= t; ++c) w += (int64_t)width_of(g, c - 1) * g->char_width + 1;
        if (w <= g->client_width) break;
    }
    return f;
}

bool dataed_hit_test(DataGrid *g, int x, int y, int *screen_col, int *screen_row)
{
    if (x < 0 || y < g->header_top) return false;
    int i = 1;
    // A point over the row numbers keeps i at 1. dataed_click handles that area itself and asks
    // here only for the row.
    if (x >= g->rowhead_width) {
        while (i <= DATAED_VISIBLE_COLS_MAX && x > g->col_right[i] - 1) ++i;
    }
    if (i > DATAED_VISIBLE_COLS_MAX || g->col_right[i - 1] > g->client_width) return false;
    if (g->visible_rows <= 0) return false;
    int j = 1;
    // The header and the first row together reach down to 2 * row_height + 1, and the division
    // rounds up from there. With a row height of 24 and a pitch of 25, y 49 is row 1, y 50 to 74
    // row 2 and y 75 row 3.
    if (y > g->header_top + 2 * g->row_height + 1)
        j = 1 + (y - (g->header_top + 2 * g->row_height + 1) + g->row_pitch - 1) / g->row_pitch;
    // One row more than dataed_cursor_visible accepts, so a last row cut by the window's lower
    // edge can still be hit.
    if (j > g->visible_rows) return false;
    *screen_col = i;
    *screen_row = j;
    return true;
}

void dataed_scroll_to_cursor(DataGrid *g)
{
    const int32_t count = dataed_col_count(g);
    // A cursor out of view becomes the left column or top row. The clamp matters because the
    // cursor may stand in the blank area past the data, where the view must not start.
    if (g->cur_col < g->left_col || g->cur_col > g->left_col + g->visible_cols - 1)
        g->left_col = count > 0 ? std::clamp(g->cur_col, 1, count) : 1;
    if (g->cur_row < g->top_row || g->cur_row > g->top_row + g->visible_rows - 1)
        g->top_row = g->n_rows > 0 ? std::clamp<int64_t>(g->cur_row, 1, g->n_rows) : 1;
}

void dataed_top_for_row(DataGrid *g, int64_t row)
{
    // Puts the row on the last fully visible line: with visible_rows 10, row 50 gives top row 42,
    // and 42 to 50 are the nine rows shown.
    g->top_row = std::min(std::max<int64_t>(1, row - g->visible_rows + 2), std::max<int64_t>(g->n_rows, 1));
}

void dataed_move(DataGrid *g, int32_t code)
{
    // Brings the cursor into view first, so that the single-step scrolling below starts from a
    // view that holds it.
    dataed_scroll_to_cursor(g);
    const int32_t count = dataed_col_count(g);
    switch (code) {
    case DATAED_MOVE_LEFT:
        if (g->cur_col <= 1) {
            g->left_col = 1;
        } else {
            dataed_set_cur_col(g, g->cur_col - 1);
            if (g->left_col >= 2 && (g->cur_col < g->left_col || g->cur_col > g->left_col + g->visible_cols - 2))
                g->left_col -= 1;
        }
        break;
    case DATAED_MOVE_RIGHT:
        // The cursor may walk into the blank columns after the data, as far as the view reaches
        // when the last column stands leftmost: with 5 columns and visible_cols 8, up to column
        // 11. From there on only the view moves.
        if (g->cur_col >= count + g->visible_cols - 2) {
            g->left_col = std::max(count, 1);
        } else {
            dataed_set_cur_col(g, g->cur_col + 1);
            if (g->left_col < count && (g->cur_col < g->left_col || g->cur_col > g->left_col + g->visible_cols - 2))
                g->left_col = std::min(dataed_first_col_for(g, g->cur_col), count);
        }
        break;
    case DATAED_MOVE_UP:
        if (g->cur_row <= 1) {
            g->top_row = 1;
        } else {
            dataed_set_cur_row(g, g->cur_row - 1);
            if (g->top_row >= 2 && (g->cur_row < g->top_row || g->cur_row > g->top_row + g->visible_rows - 2))
                g->top_row -= 1;
        }
        break;
    case DATAED_MOVE_DOWN:
        // The same rule for rows: with 100 rows and visible_rows 10 the cursor can reach row 108,
        // the last one in view when row 100 is on top.
        if (g->cur_row < g->n_rows + g->visible_rows - 2) {
            dataed_set_cur_row(g, g->cur_row + 1);
            if (g->top_row < g->n_rows && (g->cur_row < g->top_row || g->cur_row > g->top_row + g->visible_rows - 2))
                g->top_row = std::min(g->top_row + 1, g->n_rows);
        } else {
            g->top_row = std::max<int64_t>(g->n_rows, 1);
        }
        break;
    default:
        return;
    }
    // A one-cell selection follows the cursor; a wider one is left alone. The arrow keys collapse
    // a wider one before they call this.
    if (g->sel->cb.kind(g->sel) == GSEL_CELL) collapse_to_cursor(g);
}

namespace {

void arrow(DataGrid *g, int32_t code)
{
    const int32_t old_left = g->left_col;
    const int64_t old_top = g->top_row;
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) {
        collapse_to_cursor(g);
        dataed_redraw(g);
    }
    dataed_move(g, code);
    dataed_layout(g);
    dataed_scroll_from(g, old_left, old_top);
    dataed_invalidate_change(g);
}

}  // namespace

void dataed_key_left(DataGrid *g) { arrow(g, DATAED_MOVE_LEFT); }
void dataed_key_right(DataGrid *g) { arrow(g, DATAED_MOVE_RIGHT); }
void dataed_key_up(DataGrid *g) { arrow(g, DATAED_MOVE_UP); }
void dataed_key_down(DataGrid *g) { arrow(g, DATAED_MOVE_DOWN); }

namespace {

// The caller changes left_col or top_row first and passes the old values, from which
// dataed_scroll_from works out how far the view moved.
void scrolled(DataGrid *g, int32_t old_left, int64_t old_top)
{
    dataed_layout(g);
    dataed_scroll_from(g, old_left, old_top);
}

}  // namespace

void dataed_scroll_up(DataGrid *g)
{
    const int64_t t = g->top_row;
    g->top_row = std::max<int64_t>(1, g->top_row - 1);
    scrolled(g, g->left_col, t);
}

void dataed_scroll_down(DataGrid *g)
{
    const int64_t t = g->top_row;
    // The last row may become the top one, with blank lines below it; a grid without rows stays at
    // row 1.
    g->top_row = std::min(g->top_row + 1, std::max<int64_t>(g->n_rows, 1));
    scrolled(g, g->left_col, t);
}

void dataed_scroll_left(DataGrid *g)
{
    const int32_t l = g->left_col;
    g->left_col = std::max(1, g->left_col - 1);
    scrolled(g, l, g->top_row);
}

void dataed_scroll_right(DataGrid *g)
{
    const int32_t l = g->left_col;
    g->left_col = std::min(g->left_col + 1, std::max(dataed_col_count(g), 1));
    scrolled(g, l, g->top_row);
}

void dataed_page_up(DataGrid *g, int move_cursor)
{
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    const int64_t page = std::max(g->visible_rows - 1, 1);
    // A cursor out of view is first taken to the top row, so paging starts from what is shown. It
    // must happen before top_row changes, as visibility is judged by the old view.
    if (move_cursor && !dataed_cursor_visible(g)) g->cur_row = g->top_row;
    g->top_row = std::max<int64_t>(1, g->top_row - page);
    if (move_cursor) {
        dataed_set_cur_row(g, std::max<int64_t>(1, g->cur_row - page));
        if (g->sel->cb.kind(g->sel) == GSEL_CELL) collapse_to_cursor(g);
    }
    scrolled(g, l, t);
    dataed_invalidate_change(g);
}

void dataed_page_down(DataGrid *g, int move_cursor)
{
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    const int64_t page = std::max(g->visible_rows - 1, 1);
    const int64_t last = std::max<int64_t>(g->n_rows, 1);
    if (move_cursor && !dataed_cursor_visible(g)) g->cur_row = g->top_row;
    g->top_row = std::min(last, g->top_row + page);
    if (move_cursor) {
        // Unlike the down arrow, paging keeps the cursor within the data: from a blank line below
        // the last row it goes back to that row.
        dataed_set_cur_row(g, std::min(last, g->cur_row + page));
        if (g->sel->cb.kind(g->sel) == GSEL_CELL) collapse_to_cursor(g);
    }
    scrolled(g, l, t);
    dataed_invalidate_change(g);
}

void dataed_thumb_scroll(DataGrid *g, int64_t pos)
{
    // With no rows there is no range to divide: the grid shows row 1.
    if (g->laid_out_rows <= 0 || g->n_rows <= 0) {
        const int64_t t = g->top_row;
        g->top_row = 1;
        scrolled(g, g->left_col, t);
        return;
    }
    const double units = (double)pos * g->vscroll_scale;
    // Maps the scroll bar's 0 to laid_out_rows onto rows 1 to n_rows, the reverse of
    // dataed_scroll_from. With 1000 rows and a scale of 1, position 0 gives row 1 and position
    // 1000 gives row 1000.
    int64_t row = (int64_t)std::llround(units * (double)(g->n_rows - 1) / (double)g->laid_out_rows) + 1;
    row = std::clamp<int64_t>(row, 1, g->n_rows);
    const int64_t t = g->top_row;
    g->top_row = row;
    scrolled(g, g->left_col, t);
}

void dataed_goto_row(DataGrid *g, int64_t row)
{
    // When the pending edit cannot be settled the cursor stays where it is.
    if (!dataed_settle_edit(g)) return;
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    dataed_set_cur_row(g, std::clamp<int64_t>(row, 1, std::max<int64_t>(g->n_rows, 1)));
    dataed_top_for_row(g, g->cur_row);
    const int32_t k = g->sel->cb.kind(g->sel);
    // A selection of whole columns is kept, since it does not depend on the row jumped to.
    if (k == GSEL_BLOCK || k == GSEL_ROWS || k == GSEL_CELL) collapse_to_cursor(g);
    dataed_layout(g);
    dataed_scroll_from(g, l, t);
    dataed_redraw(g);
}

void dataed_goto_obs(DataGrid *g, int64_t obs)
{
    int64_t row = obs;
    if (g->obs_filtered && g->row_obs) {
        const int64_t *b = g->row_obs, *e = g->row_obs + g->n_rows;
        const int64_t *it = std::lower_bound(b, e, obs);
        // An observation the filter left out leads to the next one kept: with rows for 2, 5 and 9,
        // observation 6 goes to row 3. Past the last one kept, as with 10, it goes to row 1.
        row = it == e ? 1 : (it - b) + 1;
    }
    dataed_goto_row(g, row);
}

bool dataed_goto_var(DataGrid *g, const char *name)
{
    const int32_t count = dataed_col_count(g);
    int32_t col = 0;
    for (int32_t c = 1; c <= count; ++c) {
        if (std::strcmp(gcm_name(g->colmap, c - 1), name) == 0) {
            col = c;
            break;
        }
    }
    // The name is looked up before the edit is settled, so an unknown name leaves a typed change
    // as it was.
    if (col == 0 || !dataed_settle_edit(g)) return false;
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    dataed_set_editing(g, 0);
    dataed_set_cur_col(g, std::min(col, count));
    g->left_col = std::min(dataed_first_col_for(g, g->cur_col), std::max(count, 1));
    collapse_to_cursor(g);
    dataed_layout(g);
    dataed_scroll_from(g, l, t);
    dataed_redraw(g);
    return true;
}

void dataed_select_all(DataGrid *g)
{
    dataed_scroll_to_cursor(g);
    // Only the selection changes; the cursor keeps its cell.
    g->sel->cb.set(g->sel, GSEL_BLOCK, 1, 1, dataed_col_count(g), g->n_rows);
    dataed_layout(g);
    dataed_redraw(g);
    dataed_status_size(g);
    if (dataed_frame.select_all_notice) dataed_frame.select_all_notice(g);
}

void dataed_show_current(DataGrid *g)
{
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    // The view moves only when the cursor is out of it, so a refresh does not shift what the user
    // is looking at.
    if (!dataed_cursor_visible(g)) {
        g->left_col = std::max(1, std::min(dataed_first_col_for(g, g->cur_col), std::max(dataed_col_count(g), 1)));
        dataed_top_for_row(g, g->cur_row);
    }
    dataed_layout(g);
    dataed_invalidate(g);
    dataed_scroll_from(g, l, t);
    dataed_redraw(g);
}

bool dataed_click(DataGrid *g, int x, int y, int extend, int toggle, bool *moved)
{
    if (moved) *moved = true;
    const int32_t count = dataed_col_count(g);
    const bool in_header = y >= g->header_top && y < g->header_top + g->row_pitch;
    const bool in_numbers = x >= 0 && x < g->rowhead_width;
    int i = 0, j = 0;
    // i and j are the column and row on screen, counted from 1; below, 0 stands for the row
    // numbers and for the header.
    if (!in_header && !in_numbers && !dataed_hit_test(g, x, y, &i, &j)) return false;
    if (in_header || in_numbers) {
        if (in_header && in_numbers) {
            i = 0;
            j = 0;
        } else if (in_header) {
            // dataed_hit_test does not know the header as a place of its own, so the column is
            // found with a y just inside the first row. A click on the numbers likewise borrows
            // the x where the first column begins.
            if (x < 0 || !dataed_hit_test(g, x, g->header_top + g->row_pitch + 1, &i, &j)) return false;
            j = 0;
        } else {
            if (!dataed_hit_test(g, g->rowhead_width, y, &i, &j)) return false;
            i = 0;
        }
    }
    // 1. A typed change not yet entered is applied or dropped first.
    if (dataed_typed_change(g)) {
        // Reported as soon as a typed change was pending, even when it is then settled and the
        // click goes on to select.
        if (moved) *moved = false;
        if (!dataed_settle_edit(g)) return false;
    }
    // Worked out after the edit is settled, from the view as it then stands: with left_col 4, the
    // second column on screen is column 5.
    const int32_t col = g->left_col + i - 1;
    const int64_t row = g->top_row + j - 1;
    const int64_t last_row = std::max<int64_t>(g->n_rows, 1);
    GridSelection *s = g->sel;
    // 2.
    dataed_set_editing(g, 0);
    if (i == 0 && j == 0) {
        // 3.
        g->cur_row = 1;
        dataed_set_cur_col(g, 1);
        dataed_select_all(g);
    } else if (j == 0) {
        // 4.
        if (extend) {
            // Extending spans from the cursor to the clicked column in either direction and leaves
            // the cursor in place, so the next extending click starts from the same cell.
            s->cb.set(s, GSEL_COLUMNS, std::min(g->cur_col, col), 1, std::max(g->cur_col, col), last_row);
        } else if (toggle) {
            const int32_t k = s->cb.kind(s);
            // A single cell or a row selection has no columns to add to, so the cursor's column is
            // selected first and the clicked one toggled after it. A block keeps its columns and
            // is only widened to all rows.
            if (k != GSEL_BLOCK && k != GSEL_COLUMNS) s->cb.set(s, GSEL_COLUMNS, g->cur_col, 1, g->cur_col, last_row);
            s->cb.set_kind(s, GSEL_COLUMNS);
            s->cb.toggle_column(s, col);
            s->first_row = 1;
            s->last_row = last_row;
        } else {
            dataed_set_cur_col(g, col);
            s->cb.set(s, GSEL_COLUMNS, col, 1, col, last_row);
        }
    } else if (i == 0) {
        // 5.
        if (extend) {
            s->cb.set(s, GSEL_ROWS, 1, std::min(g->cur_row, row), std::max(count, 1), std::max(g->cur_row, row));
        } else {
            dataed_set_cur_row(g, row);
            s->cb.set(s, GSEL_ROWS, 1, row, std::max(count, 1), row);
        }
    } else {
        // 6.
        if (extend) {
            s->cb.set(s, GSEL_BLOCK, std::min(g->cur_col, col), std::min(g->cur_row, row), std::max(g->cur_col, col),
                      std::max(g->cur_row, row));
        } else if (toggle) {
            const int32_t k = s->cb.kind(s);
            if (k == GSEL_CELL || k == GSEL_ROWS) {
                gsel_rect_t r;
                s->cb.rect(&r, s);
                s->cb.set(s, GSEL_BLOCK, r.first_col, r.first_row, r.last_col, r.last_row);
            }
            s->cb.toggle_column(s, col);
            // A block has one row range for all its columns, so the range grows to take in the
            // clicked row and never shrinks here.
            s->first_row = std::min(s->first_row, row);
            s->last_row = std::max(s->last_row, row);
        } else {
            // Set directly, so that dataed_cursor_moved runs once, with both coordinates already
            // new.
            g->cur_row = row;
            dataed_set_cur_col(g, col);
            collapse_to_cursor(g);
        }
    }
    // 7.
    g->anchor_col = i == 0 ? 1 : col;
    // A click in the header has no row and one on the numbers no column, so the anchor takes 1 in
    // that direction.
    g->anchor_row = j == 0 ? 1 : row;
    // The status once the selection is made (the cursor's update above ran
    // while the old selection stood).
    if (s->cb.kind(s) != GSEL_CELL) dataed_status_size(g);
    else dataed_status_cell(g);
    dataed_invalidate_change(g);
    dataed_layout(g);
    return true;
}

void dataed_scroll_from(DataGrid *g, int32_t old_left, int64_t old_top)
{
    // Without a window nothing is scrolled on screen; a change the cells
    // cannot follow by scrolling counts as a full repaint.
    const bool rows_only = old_left == g->left_col && std::llabs(old_top - g->top_row) < g->visible_rows;
    const bool one_col = old_top == g->top_row && std::abs(old_left - g->left_col) == 1;
    if (!rows_only && !one_col) dataed_invalidate(g);
    const int64_t n = g->n_rows;
    // A scale not yet set would divide by zero, so 1 stands in for it.
    const double scale = g->vscroll_scale > 0 ? g->vscroll_scale : 1.0;
    double p;
    if (g->top_row < n) {
        // With 1000 rows and a scale of 1, top row 501 gives 1000 / 999 * 500, cut to 500, and
        // dataed_thumb_scroll turns 500 back into row 501. A single row is treated apart because n
        // - 1 would be 0.
        p = n == 1 ? 1.0 : (double)g->laid_out_rows / (double)(n - 1) * (double)(g->top_row - 1);
        p /= scale;
        p = std::clamp(p, 0.0, (double)g->laid_out_rows / scale);
    } else {
        p = std::ceil((double)g->laid_out_rows / scale);
    }
    g->vscroll_pos = (int64_t)p;
}

void dataed_invalidate_change(DataGrid *g)
{
    // A change of kind can alter cells anywhere in the grid, so everything is redrawn and the
    // bounds below are not recorded on this path.
    if (point_selected_change(g)) {
        dataed_redraw(g);
        return;
    }
    gsel_rect_t r;
    g->sel->cb.rect(&r, g->sel);
    g->sel_first_col = (int32_t)r.first_col;
    g->sel_first_row = r.first_row;
    g->sel_last_col = (int32_t)r.last_col;
    g->sel_last_row = r.last_row;
    g->prev_col = g->cur_col;
    g->prev_row = g->cur_row;
    // The picture is painted ahead and only the rows that changed go to
    // the screen, so one repaint covers the changed cells.
    dataed_invalidate(g);
}

void dataed_show_editor(DataGrid *g, int on)
{
    // Without windows (a grid laid out headless) there is no editor to place.
    dataed_windows_show_editor(g, on);
}

void dataed_place_editor(DataGrid *g)
{
    // This only shows the editor and never hides it; hiding it when the cursor leaves the view is
    // done by dataed_layout.
    if (g->editing && dataed_cursor_visible(g)) dataed_show_editor(g, 1);
}
