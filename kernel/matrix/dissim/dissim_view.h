// The values the measure routines compare, read from the dataset in blocks
// of positions: for every item, its values at positions b0 .. b1-1 side by
// side. A cell's sum over the positions is taken block after block in
// position order, so blocking changes no result; it lets the pair loops
// read contiguous memory instead of locating each cell of the dataset.
#pragma once
#include <algorithm>
#include <cstdint>

#include "kernel/interp/err_msg.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/mem_block.h"

struct dissim_view {
    bool obsmode = true;
    int64_t m = 0;             // items
    int64_t p = 0;             // positions
    int64_t block = 0;         // positions per block
    int64_t b0 = 0, b1 = 0;    // the block loaded
    int64_t *obs = nullptr;    // data observation of mapped k at obs[k-1]
    const int32_t *vars = nullptr;
    double *x = nullptr;       // m x block values, item after item
};

// Items and positions of the current varlist and observation map; the
// value buffer for blocks of positions. 0, or 909 after its message.
int dissim_view_open(dissim_view *v, int obsmap, int64_t n, bool obsmode);
void dissim_view_close(dissim_view *v);
// Reads positions b0 .. b1-1 (0-based) of every item into the buffer.
void dissim_view_load(dissim_view *v, int64_t b0, int64_t b1);
// Item i's (0-based) values of the loaded block.
inline const double *dissim_item(const dissim_view *v, int64_t i) { return v->x + i * v->block; }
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
// Polls once per pair, or once per position of a pair with poll_positions.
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
            for (int64_t j = with_diag ? i : i + 1; j < m; ++j) {
                if (dissim_poll(poll_positions ? std::max<int64_t>(p, 1) : 1)) return 1;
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
                for (int64_t j = with_diag ? i : i + 1; j < m; ++j) {
                    if (dissim_poll(poll_positions ? b1 - b0 : 1)) {
                        rc = 1;
                        break;
                    }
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

// Runs f(i, x, len) over every item's values block by block, positions in
// order (the per-item passes of the correlation and angular measures).
template <class F>
void dissim_items_pass(dissim_view *v, F f)
{
    for (int64_t b0 = 0; b0 < v->p; b0 += v->block) {
        const int64_t b1 = std::min(v->p, b0 + v->block);
        dissim_view_load(v, b0, b1);
        for (int64_t i = 0; i < v->m; ++i) f(i, dissim_item(v, i), b1 - b0);
    }
}
