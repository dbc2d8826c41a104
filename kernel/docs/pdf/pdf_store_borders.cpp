// Table and cell borders, cell margins and spans. An edge between two
// cells is kept in both, so the cell operations write both copies.
#include "kernel/docs/pdf/pdf_store.h"

namespace {

enum side_code { S_ALL, S_TOP, S_LEFT, S_BOTTOM, S_INSIDEH, S_INSIDEV, S_RIGHT };

// The match is exact and cannot fail: "right", "Top" and an empty word all come out as the right
// side.
side_code side_of(const std::string &w)
{
    if (w == "all") return S_ALL;
    if (w == "top") return S_TOP;
    if (w == "left") return S_LEFT;
    if (w == "bottom") return S_BOTTOM;
    if (w == "insideh") return S_INSIDEH;
    if (w == "insidev") return S_INSIDEV;
    return S_RIGHT;
}

// What a border operation writes into one side: a width or a colour.
struct border_value {
    bool is_width;
    double width;
    int32_t r, g, b;
    // Touches either the width or the three channels, so setting a border's colour keeps its width
    // and the other way round.
    void put(pdft_border &s) const
    {
        if (is_width) {
            s.width = width;
        } else {
            s.r = r;
            s.g = g;
            s.b = b;
        }
    }
};

// Writes the value into the cells along the named side and also into the table's own record of
// that side. The second copy matters later: added rows and columns take borders from these
// records, so a side set only in the cells would be lost on new ones.
int table_border(int32_t id, const std::string &word, const border_value &v)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t R = t->rows, C = t->cols;
    auto cell = [&](int32_t r, int32_t c) { return t->at(r, c); };  // 0-based
    switch (side_of(word)) {
    case S_ALL:
        for (pdft_cell &c : t->cells) {
            v.put(c.left);
            v.put(c.right);
            v.put(c.top);
            v.put(c.bottom);
        }
        for (pdft_border *s : {&t->side_left, &t->side_right, &t->side_top, &t->side_bottom, &t->inside_h, &t->inside_v})
            v.put(*s);
        break;
    case S_TOP:
        // In a table without rows, at() gives null here and just the table's record is set. The
        // bottom and right cases rely on the same check when R - 1 or C - 1 is -1.
        for (int32_t c = 0; c < C; ++c)
            if (pdft_cell *x = cell(0, c)) v.put(x->top);
        v.put(t->side_top);
        break;
    case S_LEFT:
        for (int32_t r = 0; r < R; ++r)
            if (pdft_cell *x = cell(r, 0)) v.put(x->left);
        v.put(t->side_left);
        break;
    case S_BOTTOM:
        for (int32_t c = 0; c < C; ++c)
            if (pdft_cell *x = cell(R - 1, c)) v.put(x->bottom);
        v.put(t->side_bottom);
        break;
    case S_RIGHT:
        for (int32_t r = 0; r < R; ++r)
            if (pdft_cell *x = cell(r, C - 1)) v.put(x->right);
        v.put(t->side_right);
        break;
    case S_INSIDEH:
        // A width goes to both copies of each inner edge. With four rows, the first gets its
        // bottom, the second and third both edges, and the last its top, so the outer top and
        // bottom stay as they were.
        if (v.is_width) {
            for (int32_t c = 0; c < C; ++c)
                if (pdft_cell *x = cell(0, c)) v.put(x->bottom);
            for (int32_t r = 1; r < R; ++r)
                for (int32_t c = 0; c < C; ++c) {
                    pdft_cell *x = cell(r, c);
                    v.put(x->top);
                    if (r < R - 1) v.put(x->bottom);
                }
        } else {
            // Rows 2 to R: the first and last of them only their top.
            for (int32_t r = 1; r < R; ++r)
                for (int32_t c = 0; c < C; ++c) {
                    pdft_cell *x = cell(r, c);
                    v.put(x->top);
                    if (r > 1 && r < R - 1) v.put(x->bottom);
                }
        }
        v.put(t->inside_h);
        break;
    case S_INSIDEV:
        // With four columns a width reaches the right edge of 0-based columns 0 to 2, and a colour
        // that of column 2; both reach the left edge of columns 1 to 3. The right edge of the last
        // column is left to the right-side case.
        for (int32_t r = 0; r < R; ++r) {
            if (v.is_width)
                if (pdft_cell *x = cell(r, 0)) v.put(x->right);
            for (int32_t c = 1; c < C; ++c) {
                pdft_cell *x = cell(r, c);
                v.put(x->left);
                if (v.is_width ? c < C - 1 : c > 1 && c < C - 1) v.put(x->right);
            }
        }
        v.put(t->inside_v);
        break;
    }
    return 0;
}

// Takes 1-based positions and writes the matching copy in the neighbour too. The left border of
// row 2, column 3 is also written as the right border of row 2, column 2. At the table's rim there
// is no neighbour, so one copy is written, and the table's own side records do not change.
int cell_border(int32_t id, int32_t row, int32_t col, const std::string &word, const border_value &v)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t r = row - 1, c = col - 1;
    pdft_cell *x = t->at(r, c);
    if (!x) return 1;
    const side_code s = side_of(word);
    const bool all = s == S_ALL;
    // These are separate tests rather than a switch so that "all" passes through each of them.
    if (all || s == S_TOP) {
        v.put(x->top);
        if (pdft_cell *n = t->at(r - 1, c)) v.put(n->bottom);
    }
    if (all || s == S_LEFT) {
        v.put(x->left);
        if (pdft_cell *n = t->at(r, c - 1)) v.put(n->right);
    }
    if (all || s == S_BOTTOM) {
        v.put(x->bottom);
        if (pdft_cell *n = t->at(r + 1, c)) v.put(n->top);
    }
    // A single cell has no inside edges, so the two inside words act on its right side.
    if (all || s == S_RIGHT || s == S_INSIDEH || s == S_INSIDEV) {
        v.put(x->right);
        if (pdft_cell *n = t->at(r, c + 1)) v.put(n->left);
    }
    return 0;
}

// Returns a cell to an unspanned state; its borders, margins and runs are kept.
void plain(pdft_cell &c)
{
    c.rowspan = 1;
    c.colspan = 1;
    c.content_start = c.top_switch = c.left_switch = c.right_switch = c.bottom_switch = 1;
}

// Whether every cell of the n x m block from 0-based (r, c) lies in the
// table and is not covered.
bool block_open(pdft_table &t, int32_t r, int32_t c, int32_t n, int32_t m)
{
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j) {
            pdft_cell *x = t.at(r + i, c + j);
            if (!x || x->rowspan == 0 || x->colspan == 0) return false;
        }
    return true;
}

// Clears the block the origin spans now (cells outside the table skipped).
void clear_block(pdft_table &t, int32_t r, int32_t c)
{
    pdft_cell *o = t.at(r, c);
    // The spans are copied first because the first pass of the loop resets the origin itself to 1
    // x 1; reading them live would end the loops early and leave covered cells behind.
    const int32_t n = o->rowspan, m = o->colspan;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j)
            if (pdft_cell *x = t.at(r + i, c + j)) plain(*x);
}

}  // namespace

int pdft_table_set_borderwidth(int32_t id, const std::string &side, double width)
{
    // The zeros fill the channels, which put() does not read for a width; the colour form likewise
    // passes an unread width.
    return table_border(id, side, {true, width, 0, 0, 0});
}

int pdft_table_set_bordercolor(int32_t id, const std::string &side, int32_t r, int32_t g, int32_t b)
{
    return table_border(id, side, {false, 0.0, r, g, b});
}

int pdft_cell_set_borderwidth(int32_t id, int32_t row, int32_t col, const std::string &side, double width)
{
    return cell_border(id, row, col, side, {true, width, 0, 0, 0});
}

int pdft_cell_set_bordercolor(int32_t id, int32_t row, int32_t col, const std::string &side, int32_t r, int32_t g, int32_t b)
{
    return cell_border(id, row, col, side, {false, 0.0, r, g, b});
}

// Margins belong to one cell, so no neighbour is written. The inside words and unknown ones fall
// to the right margin.
int pdft_cell_set_margin(int32_t id, int32_t row, int32_t col, const std::string &side, double margin)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    pdft_cell *x = t->at(row - 1, col - 1);
    if (!x) return 1;
    switch (side_of(side)) {
    case S_ALL: x->margin_top = x->margin_left = x->margin_bottom = x->margin_right = margin; break;
    case S_TOP: x->margin_top = margin; break;
    case S_LEFT: x->margin_left = margin; break;
    case S_BOTTOM: x->margin_bottom = margin; break;
    default: x->margin_right = margin; break;
    }
    return 0;
}

// A span that does not fit, or that meets a covered cell, is refused without a change and still
// returns 0. This includes the cell's own covered cells: to turn a span of 3 into 2, first set it
// to 1, which clears the old block.
int pdft_cell_set_rowspan(int32_t id, int32_t row, int32_t col, int32_t n)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t r = row - 1, c = col - 1;
    if (!t->at(r, c)) return 1;
    if (n < 1) n = 1;
    if (!block_open(*t, r, c, n, 1)) return 0;
    // The old block is cleared before the new marks are set, since clearing puts spans and
    // switches back to 1.
    clear_block(*t, r, c);
    pdft_cell *o = t->at(r, c);
    o->rowspan = n;
    o->colspan = 1;
    // For n = 3 both covered cells lose their top switch and the middle one its bottom switch too.
    // The last keeps its bottom switch at 1, as the lower edge of the block.
    for (int32_t i = 1; i < n; ++i) {
        pdft_cell *x = t->at(r + i, c);
        x->rowspan = x->colspan = 0;
        x->top_switch = 0;
        if (i < n - 1) x->bottom_switch = 0;
    }
    return 0;
}

// Works along the row as the rowspan form does down the column, with the same refusals, and also
// sets content_start to 0 in the covered cells.
int pdft_cell_set_colspan(int32_t id, int32_t row, int32_t col, int32_t n)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t r = row - 1, c = col - 1;
    if (!t->at(r, c)) return 1;
    if (n < 1) n = 1;
    if (!block_open(*t, r, c, 1, n)) return 0;
    clear_block(*t, r, c);
    pdft_cell *o = t->at(r, c);
    o->rowspan = 1;
    o->colspan = n;
    for (int32_t j = 1; j < n; ++j) {
        pdft_cell *x = t->at(r, c + j);
        x->rowspan = x->colspan = 0;
        x->content_start = 0;
        x->left_switch = 0;
        if (j < n - 1) x->right_switch = 0;
    }
    return 0;
}

int pdft_cell_set_span(int32_t id, int32_t row, int32_t col, int32_t n, int32_t m)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t r = row - 1, c = col - 1;
    if (!t->at(r, c)) return 1;
    if (n < 1) n = 1;
    if (m < 1) m = 1;
    // A 1 x 1 request returns before anything is cleared, so it leaves an existing span standing;
    // the rowspan or colspan form with 1 removes it.
    if (n == 1 && m == 1) return 0;
    if (n == 1) return pdft_cell_set_colspan(id, row, col, m);
    if (m == 1) return pdft_cell_set_rowspan(id, row, col, n);
    if (!block_open(*t, r, c, n, m)) return 0;
    clear_block(*t, r, c);
    pdft_cell *o = t->at(r, c);
    o->rowspan = n;
    o->colspan = m;
    // Only the block's first row gets content_start 0, beyond the origin. The cells need no null
    // check here, because block_open has found the whole block inside the table.
    for (int32_t j = 1; j < m; ++j) t->at(r, c + j)->content_start = 0;
    // Switches go to 0 on edges inside the block and stay 1 on its rim. In a 2 x 2 block the lower
    // right cell loses top and left but keeps right and bottom. The origin is skipped so that its
    // spans are not zeroed.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j) {
            if (i == 0 && j == 0) continue;
            pdft_cell *x = t->at(r + i, c + j);
            if (i < n - 1) x->bottom_switch = 0;
            if (i > 0) x->top_switch = 0;
            if (j < m - 1) x->right_switch = 0;
            if (j > 0) x->left_switch = 0;
            x->rowspan = x->colspan = 0;
        }
    return 0;
}
