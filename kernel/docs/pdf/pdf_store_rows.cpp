// Adding and deleting table rows and columns: the row records, the
// relative column widths and the row-major cells are kept in step; new
// cells take their borders from their neighbours and the table's sides.
#include <cstddef>
#include <new>

#include "kernel/docs/pdf/pdf_store.h"

int pdft_table_add_row(int32_t id, int32_t p)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t R = t->rows, C = t->cols;
    if (p < 0 || p > R) return 1;
    try {
        std::vector<pdft_cell> fresh(static_cast<size_t>(C));
        for (int32_t i = 0; i < C; ++i) {
            pdft_cell &c = fresh[static_cast<size_t>(i)];
            // The new row copies the edges it will touch, so both copies of a shared edge agree.
            // With p = 1, its top is the bottom of the first row and its bottom is the top of the
            // old second row. At either end the table's side record stands in for the absent
            // neighbour.
            c.top = p == 0 ? t->side_top : t->at(p - 1, i)->bottom;
            c.bottom = p == R ? t->side_bottom : t->at(p, i)->top;
            c.left = i == 0 ? t->side_left : t->inside_v;
            c.right = i == C - 1 ? t->side_right : t->inside_v;
        }
        std::vector<pdft_row> rows = t->row_records;
        rows.insert(rows.begin() + p, pdft_row{});
        t->row_records = std::move(rows);
        std::vector<pdft_cell> cells = t->cells;
        // The new cells start at p rows of C cells: index 6 for p = 2 and three columns. The cast
        // comes first so that the product is not computed in 32 bits.
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(p) * C, fresh.begin(), fresh.end());
        t->cells = std::move(cells);
    } catch (const std::bad_alloc &) {
        return -4;
    }
    t->rows = R + 1;
    return 0;
}

int pdft_table_del_row(int32_t id, int32_t row)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t R = t->rows, C = t->cols;
    if (row < 1 || row > R) return 1;
    t->row_records.erase(t->row_records.begin() + (row - 1));
    auto first = t->cells.begin() + static_cast<std::ptrdiff_t>(row - 1) * C;
    // C cells in one stretch make up the row, so a single erase removes it. Neighbouring rows keep
    // their borders, and deleting the last remaining row leaves a table with no rows.
    t->cells.erase(first, first + C);
    t->rows = R - 1;
    return 0;
}

int pdft_table_add_col(int32_t id, int32_t p)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t R = t->rows, C = t->cols;
    if (p < 0 || p > C) return 1;
    try {
        std::vector<double> w = t->col_widths;
        // The new column gets an average share, paid for by the columns wider than average. Widths
        // 0.5, 0.25 and 0.25 have one such column, so 0.5 drops by 1/3 to about 0.167 and the new
        // column gets 1/3; the sum stays 1. If none is wider, all become equal: four of 0.25 turn
        // into five of 0.2.
        const double d = C > 0 ? 1.0 / C : 1.0;
        int32_t n = 0;
        for (double x : w)
            if (x > d) ++n;
        if (n == 0) {
            for (double &x : w) x = 1.0 / (C + 1);
            w.insert(w.begin() + p, 1.0 / (C + 1));
        } else {
            for (double &x : w)
                if (x > d) x -= d / n;
            w.insert(w.begin() + p, d);
        }
        t->col_widths = std::move(w);
        std::vector<pdft_cell> cells = t->cells;
        // Going from the last row up keeps the offsets, computed with the old C, right for the
        // rows still to come. With two rows of three columns and p = 1, the insertions fall at 4
        // and then at 1.
        for (int32_t j = R - 1; j >= 0; --j) {
            pdft_cell c;
            const pdft_cell *row0 = &t->cells[static_cast<size_t>(j) * C];  // the row before insertion
            if (p == 0)
                c.left = t->side_left;
            else if (p < C)
                c.left = row0[p - 1].right;
            else
                c.left = row0[C - 1].left;
            if (p == 0)
                c.right = C > 0 ? row0[0].right : t->side_right;
            else if (p < C)
                c.right = row0[p].left;
            else
                c.right = t->side_right;
            c.top = j == 0 ? t->side_top : t->inside_h;
            c.bottom = j == R - 1 ? t->side_bottom : t->inside_h;
            cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(j) * C + p, c);
        }
        t->cells = std::move(cells);
    } catch (const std::bad_alloc &) {
        return -4;
    }
    t->cols = C + 1;
    return 0;
}

int pdft_table_del_col(int32_t id, int32_t col)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    const int32_t R = t->rows, C = t->cols;
    if (col < 1 || col > C) return 1;
    // Read before the erase, as the remaining widths are scaled by it.
    const double d = t->col_widths[static_cast<size_t>(col - 1)];
    t->col_widths.erase(t->col_widths.begin() + (col - 1));
    // Each remaining width grows to w / (1 - d), which keeps a sum of 1: deleting 0.2 beside 0.4
    // and 0.4 leaves 0.5 and 0.5. The test on d avoids dividing by zero when a sole column of
    // width 1 goes. Without a width fraction the others keep their widths.
    if (t->width_fraction > 0 && d < 1.0)
        for (double &w : t->col_widths) w += w * d / (1.0 - d);
    // Last row first, so that each erase leaves the offsets of the rows above it unchanged.
    for (int32_t j = R - 1; j >= 0; --j) t->cells.erase(t->cells.begin() + static_cast<std::ptrdiff_t>(j) * C + (col - 1));
    t->cols = C - 1;
    return 0;
}
