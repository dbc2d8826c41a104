// The longest and shortest completions of a node of the network; see
// fisher_network.h.
//
// The longest path is the most probable completion: an exhaustive search
// over tables whose cells lie near their expectations and are ordered like
// their margins, with an approximation from balanced rows when the search
// would be long or gives up. The shortest path is the least probable
// completion, searched over the tables that place whole remainders of rows
// and columns, after whole columns of the largest size are taken out.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "kernel/estimation/fisher/fisher_network.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Allowance of both searches. The longest-path search pays 1 for a table that improves on the best
// and 2 for another, so it gives up after roughly 500 to 1,000 scored tables; the shortest-path
// search pays only for improvements.
constexpr int BUDGET = 1000;

// ln(n!) from the shared table, which reaches ten past the largest margin; anything outside it,
// negative n included, goes to lgamma.
double lf(int64_t n)
{
    const std::vector<double> &t = fisher_sys.lf;
    if (n >= 0 && static_cast<size_t>(n) < t.size()) return t[static_cast<size_t>(n)];
    return std::lgamma(static_cast<double>(n) + 1);
}

bool all_equal(const std::vector<int32_t> &y)
{
    return std::all_of(y.begin(), y.end(), [&](int32_t v) { return v == y.front(); });
}

// ---- longest path ---------------------------------------------------------------------

// The penalties of balanced rows: the smallest sum of lf over k cells
// holding v.
double balanced(int64_t v, int64_t k)
{
    // The sum is smallest when s cells hold q + 1 and the other k - s hold q. For v = 7 and k = 3,
    // q = 2 and s = 1, giving 3 ln 2! + ln 3, which is ln 2! + ln 2! + ln 3!.
    const int64_t q = v / k, s = v % k;
    return static_cast<double>(k) * lf(q) + (q > 0 && s > 0 ? static_cast<double>(s) * std::log(static_cast<double>(q + 1)) : 0);
}

// Balances each row by itself and ignores whether the columns then add up, so apart from rounding
// the value is never below that of a real completion. The column terms are already in s, so the
// caller must not add K.
double fisher_lp_approx(const std::vector<int32_t> &x, const std::vector<int32_t> &y)
{
    const int64_t k = static_cast<int64_t>(y.size());
    const int64_t ymax = *std::max_element(y.begin(), y.end());
    double pen = 0;
    int64_t sx = 0;
    for (int32_t v : x) {
        pen += balanced(v, k);
        sx += v;
    }
    // Unequal columns are padded to ymax by one extra row holding ymax - v in each column. Its
    // real cells are added back below, while its balanced form is charged here.
    if (!all_equal(y)) pen += balanced(k * ymax - sx, k);
    double s = 0;
    for (int32_t v : y) s += lf(ymax - v) + lf(v);
    return s - pen;
}

// State shared by the whole recursion. cells is R by k in row order, and ycur is what each column
// still needs after the completed rows. x and y are references, so the caller's vectors must
// outlive the search; both are expected in ascending order.
struct lp_search_state {
    const std::vector<int32_t> &x, &y;
    int R, k;
    std::vector<int32_t> cells, ycur;
    double best = -DBL_MAX;
    int budget = BUDGET;
    bool stop = false, gave_up = false;
    int32_t &at(int a, int j) { return cells[static_cast<size_t>(a) * k + j]; }
};

// The forced last row: checks it against the ordering rules and scores
// the complete table.
void fisher_lp_finish(lp_search_state &s, double value)
{
    // The last row has no freedom: each cell must be what its column still needs, so ycur is the
    // row itself.
    const int a = s.R - 1, k = s.k;
    const std::vector<int32_t> &last = s.ycur;
    for (int j = 0; j < k; ++j)
        for (int jp = 0; jp < j; ++jp) {
            // A column with a larger total may not hold a cell more than 1 below that of a smaller
            // column, and columns with equal totals may differ by at most 1.
            if (s.y[static_cast<size_t>(j)] < s.y[static_cast<size_t>(jp)]) continue;
            if (last[static_cast<size_t>(j)] < last[static_cast<size_t>(jp)] - 1) return;
            if (s.y[static_cast<size_t>(j)] == s.y[static_cast<size_t>(jp)] &&
                std::abs(last[static_cast<size_t>(j)] - last[static_cast<size_t>(jp)]) > 1)
                return;
        }
    for (int ap = 0; ap < a; ++ap) {
        const int32_t other = s.at(ap, k - 1), mine = last[static_cast<size_t>(k - 1)];
        if (mine < other - 1) return;
        if (s.x[static_cast<size_t>(ap)] == s.x[static_cast<size_t>(a)] && std::abs(mine - other) > 1) return;
    }
    for (int j = 0; j < k; ++j) {
        s.at(a, j) = last[static_cast<size_t>(j)];
        value -= lf(last[static_cast<size_t>(j)]);
    }
    if (value > s.best) {
        s.best = value;
        s.budget -= 1;
        // ln(n!) is convex, so when the cells of every column, or of every row, differ by at most
        // 1, no table with these margins has a smaller sum. The search can then end early with a
        // proven best.
        bool rows_close = true, cols_close = true;
        for (int j = 0; j < k && rows_close; ++j) {
            int32_t lo = s.at(0, j), hi = lo;
            for (int i = 1; i < s.R; ++i) lo = std::min(lo, s.at(i, j)), hi = std::max(hi, s.at(i, j));
            rows_close = hi - lo <= 1;
        }
        for (int i = 0; i < s.R && cols_close; ++i) {
            int32_t lo = s.at(i, 0), hi = lo;
            for (int j = 1; j < k; ++j) lo = std::min(lo, s.at(i, j)), hi = std::max(hi, s.at(i, j));
            cols_close = hi - lo <= 1;
        }
        if (rows_close || cols_close) s.stop = true;
    } else {
        s.budget -= 2;
    }
    // Giving up also raises stop to unwind the recursion; fisher_lp_search then rejects even a
    // best value already found.
    if (s.budget < 0) {
        s.gave_up = true;
        s.stop = true;
    }
}

// Row a from column j on, with b of the row total left to place.
void fisher_lp_search_row(lp_search_state &s, int a, int j, int32_t b, double value)
{
    // Places one cell per level and moves to the next row once the row total is used up. value
    // holds minus the lf sum of completed rows only, so the cells of the current row are not
    // charged until it is full.
    if (s.stop) return;
    if (a == s.R - 1) {
        fisher_lp_finish(s, value);
        return;
    }
    const int64_t Rr = s.R - a, Cr = s.k - j;
    int64_t T = 0;
    for (int l = j; l < s.k; ++l) T += s.ycur[static_cast<size_t>(l)];
    const int64_t yj = s.ycur[static_cast<size_t>(j)];
    // Keeps the cell near its expected share. With yj = 3, b = 4, T = 6 and two rows and two
    // columns left, lo = ceil(20 / 8 - 1) = 2 and hi = 20 / 8 = 2, so only 2 is tried. In the last
    // column both formulas reduce to b, which forces the cell.
    int64_t lo = static_cast<int64_t>(std::ceil(static_cast<double>((yj + 1) * (b + 1)) / static_cast<double>((Rr - 1) * (Cr - 1) + T + 1) - 1));
    const int64_t den = T + Rr + Cr - 2;
    int64_t hi = den > 0 ? (yj + Rr - 1) * (b + Cr - 1) / den : 0;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>({hi, yj, static_cast<int64_t>(b)});
    for (int64_t v = lo; v <= hi; ++v) {
        // The two failures differ: a value too small may pass once v grows, so it is skipped,
        // while one too large beside an equal margin stays too large, so the loop ends.
        bool ok = true, end = false;
        for (int jp = 0; jp < j; ++jp) {
            if (v < s.at(a, jp) - 1) ok = false;
            if (s.y[static_cast<size_t>(jp)] == s.y[static_cast<size_t>(j)] && v > s.at(a, jp) + 1) end = true;
        }
        for (int ap = 0; ap < a; ++ap) {
            if (v < s.at(ap, j) - 1) ok = false;
            if (s.x[static_cast<size_t>(ap)] == s.x[static_cast<size_t>(a)] && v > s.at(ap, j) + 1) end = true;
        }
        if (end) break;
        if (!ok) continue;
        s.at(a, j) = static_cast<int32_t>(v);
        if (j < s.k - 1) {
            fisher_lp_search_row(s, a, j + 1, static_cast<int32_t>(b - v), value);
        } else {
            if (b - v != 0) continue;
            double row = value;
            // The columns are charged for the finished row before descending and must be restored
            // afterwards, since ycur is shared by all levels.
            for (int l = 0; l < s.k; ++l) {
                s.ycur[static_cast<size_t>(l)] -= s.at(a, l);
                row -= lf(s.at(a, l));
            }
            // lf is never negative for a count, so further rows can only lower the value; a prefix
            // already below the best cannot win.
            const bool below = row < s.best;
            if (!below) fisher_lp_search_row(s, a + 1, 0, s.x[static_cast<size_t>(a + 1)], row);
            for (int l = 0; l < s.k; ++l) s.ycur[static_cast<size_t>(l)] += s.at(a, l);
            if (below) break;
        }
        if (s.stop) return;
    }
}

// The exhaustive search: true with the best value (minus the smallest sum
// of lf of the cells) when it found a table and did not give up.
bool fisher_lp_search(const std::vector<int32_t> &x, const std::vector<int32_t> &y, double *best)
{
    lp_search_state s{x, y, static_cast<int>(x.size()), static_cast<int>(y.size()), {}, y};
    s.cells.assign(x.size() * y.size(), 0);
    fisher_lp_search_row(s, 0, 0, x[0], 0.0);
    // A best still at -DBL_MAX means the ordering rules and cell ranges let no table through; the
    // caller then uses the approximation.
    if (s.gave_up || s.best == -DBL_MAX) return false;
    *best = s.best;
    return true;
}

// ---- shortest path --------------------------------------------------------------------

struct sp_search_state {
    double best = DBL_MAX;
    int budget = BUDGET;
    bool gave_up = false;
};

// The tables that place whole remainders, each cell taking all of a row's
// or a column's remainder; best is the smallest value (minus the largest
// sum of lf of the cells).
void fisher_sp_search(sp_search_state &s, std::vector<int32_t> a, std::vector<int32_t> b, double value)
{
    // Takes both vectors by value because each branch consumes its own copy. Their sums must be
    // equal, and every step removes the same amount from both sides to keep them so.
    if (s.gave_up || interp.break_flag) return;
    // With one line left on either side the cells are forced to be the other side's remainders.
    if (a.size() == 1 || b.size() == 1) {
        const std::vector<int32_t> &other = a.size() == 1 ? b : a;
        for (int32_t e : other) value -= lf(e);
        if (value < s.best) {
            s.best = value;
            if (--s.budget < 0) s.gave_up = true;
        }
        return;
    }
    if (interp_poll_break(winpoll.pollrate[0])) return;
    // P becomes the side holding the largest remainder, so any single remainder of O fits into
    // that line.
    const bool swap = *std::max_element(a.begin(), a.end()) < *std::max_element(b.begin(), b.end());
    std::vector<int32_t> &P = swap ? b : a, &O = swap ? a : b;
    const size_t li = static_cast<size_t>(std::max_element(P.begin(), P.end()) - P.begin());
    auto recurse = [&](std::vector<int32_t> p2, std::vector<int32_t> o2, double v) {
        if (swap) fisher_sp_search(s, std::move(o2), std::move(p2), v);
        else fisher_sp_search(s, std::move(p2), std::move(o2), v);
    };
    // With fewer lines in O, each of them but the smallest is tried whole inside the largest line
    // of P. For P = {1, 2, 6} and O = {4, 5}, 5 goes into 6, leaving {1, 2, 1} against {4}.
    if (O.size() < P.size()) {
        const size_t mi = static_cast<size_t>(std::min_element(O.begin(), O.end()) - O.begin());
        for (size_t ei = 0; ei < O.size(); ++ei) {
            if (ei == mi) continue;
            const int32_t e = O[ei];
            std::vector<int32_t> p2 = P, o2 = O;
            p2[li] -= e;
            if (p2[li] == 0) p2.erase(p2.begin() + static_cast<std::ptrdiff_t>(li));
            o2.erase(o2.begin() + static_cast<std::ptrdiff_t>(ei));
            recurse(std::move(p2), std::move(o2), value - lf(e));
            if (s.gave_up) return;
        }
        return;
    }
    // Otherwise the largest line of O meets each line of P in turn. The smaller of the two is
    // placed and its line disappears; when they are equal both disappear.
    const size_t mi = static_cast<size_t>(std::max_element(O.begin(), O.end()) - O.begin());
    const int32_t M = O[mi];
    for (size_t vi = 0; vi < P.size(); ++vi) {
        std::vector<int32_t> p2 = P, o2 = O;
        const int32_t v = P[vi];
        int32_t c;
        if (M < v) {
            c = M;
            p2[vi] -= M;
            o2.erase(o2.begin() + static_cast<std::ptrdiff_t>(mi));
        } else {
            c = v;
            o2[mi] -= v;
            if (o2[mi] == 0) o2.erase(o2.begin() + static_cast<std::ptrdiff_t>(mi));
            p2.erase(p2.begin() + static_cast<std::ptrdiff_t>(vi));
        }
        recurse(std::move(p2), std::move(o2), value - lf(c));
        if (s.gave_up) return;
    }
}

// Whole columns of the largest size taken out first.
int fisher_sp_reduce(const std::vector<int32_t> &x, const std::vector<int32_t> &y, double *sp)
{
    // A cell filling a whole column of size b cancels that column's lf(b), so such columns drop
    // out and only the remainders are searched. For x = {3, 5} and y = {4, 4}, one column goes,
    // {3, 1} remains against {4}, and the result is ln 4! - ln 3! = ln 4.
    const int64_t d = static_cast<int64_t>(y.size());
    const int32_t b = *std::max_element(y.begin(), y.end());
    const bool equal = all_equal(y);
    std::vector<int64_t> values(x.begin(), x.end());
    if (!equal) {
        int64_t sx = 0;
        for (int32_t v : x) sx += v;
        // Unequal columns are padded to size b by an extra row; the constant below adds back the
        // lf of its real cells.
        values.push_back(d * b - sx);
    }
    int64_t n = d;
    std::vector<int32_t> rest;
    for (int64_t v : values) {
        n -= v / b;
        if (v % b) rest.push_back(static_cast<int32_t>(v % b));
    }
    if (n <= 0) {
        *sp = 0;
        return 0;
    }
    double constant = equal ? static_cast<double>(n) * lf(b) : static_cast<double>(n - d) * lf(b);
    if (!equal)
        for (int32_t v : y) constant += lf(b - v) + lf(v);
    double best = 0;
    if (!rest.empty()) {
        sp_search_state s;
        fisher_sp_search(s, rest, std::vector<int32_t>(static_cast<size_t>(n), b), 0.0);
        if (interp.break_flag) return 1;
        // An unfinished search has no usable minimum, so the very low no_bound is returned and the
        // caller never drops a node on it.
        if (s.gave_up) {
            *sp = fisher_sys.no_bound;
            return 0;
        }
        best = s.best;
    }
    *sp = constant + best;
    return 0;
}

}  // namespace

// K is the sum of lf over y. The search returns only the cell part and needs K added, while the
// approximation includes it. The tests on front and back rely on y being ascending.
double fisher_longest_path(const std::vector<int32_t> &x, const std::vector<int32_t> &y, double K)
{
    const size_t k = y.size();
    const bool search = !all_equal(y) && (k <= 4 || y.front() <= 5 || y.back() - y.front() >= 3) && x.size() * k <= 50;
    double best;
    if (search && fisher_lp_search(x, y, &best)) return K + best;
    return fisher_lp_approx(x, y);
}

// Returns 1 only for a Break; giving up is not an error and merely yields no_bound. The reduction
// accounts for the column terms itself, so K is added only on the direct path.
int fisher_shortest_path(const std::vector<int32_t> &x, const std::vector<int32_t> &y, double K, double *sp)
{
    if (all_equal(y) || x.size() * y.size() > 25) return fisher_sp_reduce(x, y, sp);
    sp_search_state s;
    fisher_sp_search(s, x, y, 0.0);
    if (interp.break_flag) return 1;
    *sp = s.gave_up ? fisher_sys.no_bound : K + s.best;
    return 0;
}
