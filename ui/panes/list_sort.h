// Multi-key sorting of the list models' rows. Keys apply one after another,
// each as a stable sort of the order the previous key left (the tie field
// holds a row's position, or its mirror for a descending key, and a
// descending key negates the whole comparison), so the last key given is
// the primary order. The passes work on an index array; the rows move once,
// at the end.
#pragma once
#include <algorithm>
#include <cstdint>

#include "ui/panes/var_pane_model.h"

// Puts the rows in the order given: position p takes the row that was at
// order[p] (a permutation of 0 to n - 1); each cycle is followed once, and
// order ends as the identity.
template <class Row>
void list_apply_order(Row *rows, int32_t n, int32_t *order)
{
    for (int32_t i = 0; i < n; ++i) {
        if (order[i] == i)
            continue;
        Row tmp = rows[i];
        int32_t j = i;
        for (;;) {
            const int32_t from = order[j];
            order[j] = j;
            if (from == i) {
                rows[j] = tmp;
                break;
            }
            rows[j] = rows[from];
            j = from;
        }
    }
}

// cmp(a, b, column) compares two rows on a column (<0, 0, >0); valid(column)
// says whether a column can be sorted on (other keys are skipped).
template <class Row, class Cmp, class Valid>
void list_sort_rows(Row *rows, int32_t n, const list_sort_key *keys, int nkeys, int32_t *order, Cmp cmp, Valid valid)
{
    if (n <= 1 || nkeys <= 0)
        return;
    for (int32_t i = 0; i < n; ++i)
        order[i] = i;
    bool moved = false;
    for (int k = 0; k < nkeys; ++k) {
        const int32_t col = keys[k].column;
        if (!valid(col))
            continue;
        const bool asc = keys[k].ascending != 0;
        for (int32_t p = 0; p < n; ++p)
            rows[order[p]].tie = asc ? p : n - 1 - p;
        std::sort(order, order + n, [&](int32_t a, int32_t b) {
            int c = cmp(rows[a], rows[b], col);
            if (c == 0)
                c = rows[a].tie < rows[b].tie ? -1 : (rows[a].tie > rows[b].tie ? 1 : 0);
            return asc ? c < 0 : c > 0;
        });
        moved = true;
    }
    if (!moved)
        return;
    list_apply_order(rows, n, order);
}

// Drag and drop: the rows at the given visible positions move, in the order
// given, before the insertion point; every other row keeps its order. The
// moving field marks them. Nothing happens for no rows or all of them.
template <class Row>
bool list_move_rows(Row *rows, int32_t n, const int32_t *visible, int32_t visible_count,
                    const int32_t *positions, int count, int target, int32_t *order)
{
    if (count <= 0 || count == visible_count)
        return false;
    for (int32_t r = 0; r < n; ++r)
        rows[r].moving = 0;
    for (int k = 0; k < count; ++k)
        if (positions[k] >= 0 && positions[k] < visible_count)
            rows[visible[positions[k]]].moving = 1;
    int32_t insert;
    if (positions[0] < target)
        insert = target - 1 < visible_count && target >= 1 ? visible[target - 1] + 1 : n;
    else
        insert = target >= 0 && target < visible_count ? visible[target] : n;
    int32_t m = 0;
    for (int32_t r = 0; r < insert && r < n; ++r)
        if (!rows[r].moving) order[m++] = r;
    for (int k = 0; k < count; ++k)
        if (positions[k] >= 0 && positions[k] < visible_count && rows[visible[positions[k]]].moving == 1) {
            rows[visible[positions[k]]].moving = 2;   // a position given twice moves once
            order[m++] = visible[positions[k]];
        }
    for (int32_t r = insert; r < n; ++r)
        if (!rows[r].moving) order[m++] = r;
    list_apply_order(rows, n, order);
    for (int32_t r = 0; r < n; ++r)
        rows[r].moving = 0;
    return true;
}
