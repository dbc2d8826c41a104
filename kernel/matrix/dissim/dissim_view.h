// The values the measure routines compare, read from the dataset in blocks
// of positions: for every item, its values at positions b0 .. b1-1 side by
// side. A cell's sum over the positions is taken block after block in
// position order, so blocking changes no result; it lets the pair loops
// read contiguous memory instead of locating each cell of the dataset.
#pragma once
#include <algorithm>
#include <cstdint>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"

struct dissim_view {
    bool obsmode = true;
    // Layout of the block: item after item (each item's values side by
    // side), or with by_position position after position (each position's
    // m values side by side).
    bool by_position = false;
    int64_t m = 0;             // items
    int64_t p = 0;             // positions
    int64_t block = 0;         // positions per block
    int64_t b0 = 0, b1 = 0;    // the block loaded
    int64_t *obs = nullptr;    // data observation of mapped k at obs[k-1]
    const int32_t *vars = nullptr;
    double *x = nullptr;       // m x block values
};

// Items and positions of the current varlist and observation map; the
// value buffer for blocks of positions. 0, or 909 after its message.
int dissim_view_open(dissim_view *v, int obsmap, int64_t n, bool obsmode, bool by_position = false);
void dissim_view_close(dissim_view *v);
// Reads positions b0 .. b1-1 (0-based) of every item into the buffer.
void dissim_view_load(dissim_view *v, int64_t b0, int64_t b1);
// Item i's (0-based) values of the loaded block (item after item).
inline const double *dissim_item(const dissim_view *v, int64_t i) { return v->x + i * v->block; }
// The m values of position t (b0 <= t < b1) of the loaded block (position
// after position).
inline double *dissim_position(const dissim_view *v, int64_t t) { return v->x + (t - v->b0) * v->m; }
// The value of item i at position t (both 0-based), read from the dataset.
double dissim_value(const dissim_view *v, int64_t i, int64_t t);

// Cell (i, j) of the work array, 1-based.
inline double &dissim_cell(double *W, int64_t i, int64_t j) { return W[i * ksettings.matsize + j]; }

// The system missing value and the rule of the measures' sums: a sum that
// reaches "." (or overflows) is ".".
constexpr double DISSIM_MISSING = 0x1p1023;
inline double dissim_capped(double s) { return s < DISSIM_MISSING ? s : DISSIM_MISSING; }

// Polls once per pair and, when asked, once per position of the pair.
bool dissim_poll(int64_t polls);

// RAII for a view.
class dissim_view_scope {
public:
    explicit dissim_view_scope(dissim_view *v) : v_(v) {}
    ~dissim_view_scope() { dissim_view_close(v_); }
    dissim_view_scope(const dissim_view_scope &) = delete;
    dissim_view_scope &operator=(const dissim_view_scope &) = delete;

private:
    dissim_view *v_;
};

// Doubles a block of values or of pair sums may hold (32 MiB).
constexpr int64_t DISSIM_BUDGET = int64_t{1} << 22;

// The pair loop of the measures. For every pair of items i <= j (i < j
// unless with_diag), meas.add(acc, i, j, xi, xj, len) adds the positions of a
// block to the pair's ns sums (which start at 0), and after the last block
// meas.finish(i, j, acc) gives the value of cell (i + 1, j + 1). When the
// values fit one block, each pair is computed whole and written before the
// next; otherwise rows are taken in tiles whose sums stay in memory while
// the blocks pass. meas.prepare(v) is called after every block is loaded.
// Polls once per pair, or once per position of a pair with poll_positions
// (a row's polls in one call).
// 0, 1 after Break, or 909 after its message.
template <class M>
int dissim_pairs(dissim_view *v, double *W, M &meas, int ns, bool with_diag, bool poll_positions)
{
    const int64_t m = v->m, p = v->p;
    double acc[8];
    if (p <= v->block) {
        dissim_view_load(v, 0, p);
        meas.prepare(v);
        for (int64_t i = 0; i < m; ++i) {
            const double *xi = dissim_item(v, i);
            const int64_t j0 = with_diag ? i : i + 1;
            // The polls of the row's pairs in one call.
            if (dissim_poll((m - j0) * (poll_positions ? std::max<int64_t>(p, 1) : 1))) return 1;
            for (int64_t j = j0; j < m; ++j) {
                std::fill(acc, acc + ns, 0.0);
                meas.add(acc, i, j, xi, dissim_item(v, j), p);
                dissim_cell(W, i + 1, j + 1) = meas.finish(i, j, acc);
            }
        }
        return 0;
    }
    const int64_t tile = std::clamp<int64_t>(DISSIM_BUDGET / std::max<int64_t>(m * ns, 1), 1, m);
    double *sums = static_cast<double *>(mem_alloc(static_cast<size_t>(tile * m * ns) * sizeof(double)));
    if (!sums) return err_report(909);
    int rc = 0;
    for (int64_t r0 = 0; r0 < m && rc == 0; r0 += tile) {
        const int64_t r1 = std::min(m, r0 + tile);
        std::fill(sums, sums + (r1 - r0) * m * ns, 0.0);
        for (int64_t b0 = 0; b0 < p && rc == 0; b0 += v->block) {
            const int64_t b1 = std::min(p, b0 + v->block);
            dissim_view_load(v, b0, b1);
            meas.prepare(v);
            for (int64_t i = r0; i < r1 && rc == 0; ++i) {
                const double *xi = dissim_item(v, i);
                const int64_t j0 = with_diag ? i : i + 1;
                if (dissim_poll((m - j0) * (poll_positions ? b1 - b0 : 1))) {
                    rc = 1;
                    break;
                }
                for (int64_t j = j0; j < m; ++j) {
                    meas.add(sums + ((i - r0) * m + j) * ns, i, j, xi, dissim_item(v, j), b1 - b0);
                }
            }
        }
        for (int64_t i = r0; i < r1 && rc == 0; ++i)
            for (int64_t j = with_diag ? i : i + 1; j < m; ++j)
                dissim_cell(W, i + 1, j + 1) = meas.finish(i, j, sums + ((i - r0) * m + j) * ns);
    }
    mem_free(sums);
    return rc;
}

// The loop of the measures whose cell is one sum, on a view laid out by
// position: for every row item i, every later item k adds the terms of the
// positions in order to cell (i, k), meas.add(cell, x, y) -> cell, x being
// item i's value and y item k's (the cells start as the initialiser left
// them). meas.prepare(v) runs after every block is loaded;
// then every upper cell is finished, meas.finish(i, k, cell) -> value (0-based
// items). Polls for every pair (obsmode) or every position of a row
// (comparing variables) and in the finishing loop for every cell or row.
template <class M>
int dissim_row_sums(dissim_view *v, double *W, M &meas)
{
    const int64_t m = v->m, p = v->p;
    double *xs = static_cast<double *>(mem_alloc(static_cast<size_t>(std::max<int64_t>(v->block, 1)) * sizeof(double)));
    if (!xs) return err_report(909);
    for (int64_t b0 = 0; b0 < p; b0 += v->block) {
        const int64_t b1 = std::min(p, b0 + v->block), len = b1 - b0;
        dissim_view_load(v, b0, b1);
        meas.prepare(v);
        const double *base = v->x;
        for (int64_t i = 0; i + 1 < m; ++i) {
            if (dissim_poll(v->obsmode ? m - i - 1 : len)) {
                mem_free(xs);
                return 1;
            }
            for (int64_t t = 0; t < len; ++t) xs[t] = base[t * m + i];
            double *__restrict row = &dissim_cell(W, i + 1, 1);
            // Eight cells at a time kept in registers while the positions
            // pass; each cell still takes its terms in position order.
            int64_t k = i + 1;
            for (; k + 8 <= m; k += 8) {
                double a0 = row[k], a1 = row[k + 1], a2 = row[k + 2], a3 = row[k + 3];
                double a4 = row[k + 4], a5 = row[k + 5], a6 = row[k + 6], a7 = row[k + 7];
                for (int64_t t = 0; t < len; ++t) {
                    const double *__restrict y = base + t * m + k;
                    const double x = xs[t];
                    a0 = meas.add(a0, x, y[0]);
                    a1 = meas.add(a1, x, y[1]);
                    a2 = meas.add(a2, x, y[2]);
                    a3 = meas.add(a3, x, y[3]);
                    a4 = meas.add(a4, x, y[4]);
                    a5 = meas.add(a5, x, y[5]);
                    a6 = meas.add(a6, x, y[6]);
                    a7 = meas.add(a7, x, y[7]);
                }
                row[k] = a0;
                row[k + 1] = a1;
                row[k + 2] = a2;
                row[k + 3] = a3;
                row[k + 4] = a4;
                row[k + 5] = a5;
                row[k + 6] = a6;
                row[k + 7] = a7;
            }
            for (; k < m; ++k) {
                double acc = row[k];
                for (int64_t t = 0; t < len; ++t) acc = meas.add(acc, xs[t], base[t * m + k]);
                row[k] = acc;
            }
        }
    }
    mem_free(xs);
    for (int64_t i = 0; i + 1 < m; ++i) {
        if (dissim_poll(v->obsmode ? m - i - 1 : 1)) return 1;
        double *row = &dissim_cell(W, i + 1, 1);
        for (int64_t k = i + 1; k < m; ++k) row[k] = meas.finish(i, k, row[k]);
    }
    return 0;
}

// Runs f(i, x) over every value of every item block by block, positions in
// order, on a view laid out by position (the per-item passes of the
// correlation and angular measures).
template <class F>
void dissim_items_pass(dissim_view *v, F f)
{
    for (int64_t b0 = 0; b0 < v->p; b0 += v->block) {
        const int64_t b1 = std::min(v->p, b0 + v->block);
        dissim_view_load(v, b0, b1);
        for (int64_t t = b0; t < b1; ++t) {
            const double *y = dissim_position(v, t);
            for (int64_t i = 0; i < v->m; ++i) f(i, y[i]);
        }
    }
}
