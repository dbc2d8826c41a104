// The plan of one accumulation (its size taken in 64 bits), the small
// operations on result matrices (clearing, filling the upper triangle,
// clearing omitted columns) and the writing of column sums into results.
#include <cstring>

#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"

// Only the first member is named here, so until code assigns another getter, values are read
// through syn_value_ts. The remaining members start zeroed.
xaccum_state xacc = {syn_value_ts};

namespace {

// a * b and a + b in 64 bits, false when they do not fit.
bool mul(int64_t a, int64_t b, int64_t *out) { return !__builtin_mul_overflow(a, b, out); }
bool add(int64_t a, int64_t b, int64_t *out) { return !__builtin_add_overflow(a, b, out); }

// Doubles kept per block: the block rounded up to whole cache lines, so
// that every block and vector starts on a line of its own.
int64_t rounded(int64_t n) { return (n + 7) / 8 * 8; }

// Sizes in doubles before rounding. The zero defaults matter: a block this layout does not use
// keeps size 0 and later gets a null pointer.
struct plan_sizes {
    int64_t a = 0, b = 0, c = 0, d = 0, m = 0;
};

// False means a size overflowed 64 bits, and z may then be half filled. The vector length m is set
// even without blocks: 5 levels, 3 dense columns and one constant give m = 9.
bool plan_sizes_of(const xaccum_opts *opts, const fvcol_list *list, int with_blocks, plan_sizes *z)
{
    const int64_t L = list->n_levels, D = list->n_dense;
    if (!add(L, D, &z->m) || !add(z->m, opts->constant ? 1 : 0, &z->m) ||
        !add(z->m, opts->constant2 ? 1 : 0, &z->m))
        return false;
    if (!with_blocks) return true;
    // Rows and columns come from different column sets here, so there is no symmetry to exploit
    // and all four blocks are full rectangles. With D1 = 2, L1 = 4, D2 = 3 and L2 = 5 the sizes
    // are a = 6, b = 10, c = 12 and d = 20.
    if (opts->split > 0) {
        const int64_t D1 = list->n_dense1, D2 = list->n_dense2, L1 = list->n_levels1, L2 = list->n_levels2;
        return mul(D1, D2, &z->a) && mul(D1, L2, &z->b) && mul(L1, D2, &z->c) && mul(L1, L2, &z->d);
    }
    // With a single block the constant counts as one more dense column. Three dense columns and a
    // constant give g = 4, and the packed triangle a holds 4 * 5 / 2 = 10 doubles.
    const int64_t g = D + (opts->constant ? 1 : 0);
    int64_t t;
    if (!mul(g, g + 1, &t)) return false;
    z->a = t / 2;
    // Level by dense products need only b, since the mirrored block would repeat them, so c stays
    // 0.
    if (list->n_blocks > 0) {
        if (!mul(L, g, &z->b)) return false;
        if (!mul(L, L + 1, &t)) return false;
        z->d = t / 2;
    }
    return true;
}

// Adds the four blocks and six vectors of length m, each rounded separately, just as the plan
// hands them out. The bounds tested before rounded() keep its n + 7 from overflowing. For m = 10
// the vectors take 6 * 16 = 96 doubles.
int64_t total_doubles(const plan_sizes &z)
{
    int64_t n = 0, v;
    for (int64_t part : {z.a, z.b, z.c, z.d}) {
        if (part > INT64_MAX - 8) return -1;
        if (!add(n, rounded(part), &n)) return -1;
    }
    if (z.m > INT64_MAX / 8 - 8) return -1;
    if (!mul(rounded(z.m), 6, &v) || !add(n, v, &n)) return -1;
    return n;
}

}  // namespace

// Gives the count of doubles without the header, or -1 on overflow. Both pointers must be
// non-null, as they are read unchecked.
int64_t xaccum_plan_doubles(const xaccum_opts *opts, const fvcol_list *list, int with_blocks)
{
    plan_sizes z;
    if (!plan_sizes_of(opts, list, with_blocks, &z)) return -1;
    return total_doubles(z);
}

// Header, blocks and vectors share one allocation, so the pointers set here live exactly as long
// as the plan. Null arguments, an overflowing size and a failed allocation all return null.
xaccum_plan *xaccum_plan_create(const xaccum_opts *opts, const fvcol_list *list, int with_blocks)
{
    if (!opts || !list) return nullptr;
    plan_sizes z;
    if (!plan_sizes_of(opts, list, with_blocks, &z)) return nullptr;
    const int64_t doubles = total_doubles(z);
    // The header, padded to a cache line, and the doubles; the byte count
    // must fit as well.
    constexpr int64_t head = (static_cast<int64_t>(sizeof(xaccum_plan)) + 63) / 64 * 64;
    // The extra 64 bytes cover what is lost when the start of the doubles is moved up to a 64-byte
    // boundary, at most 63 bytes.
    int64_t bytes;
    if (doubles < 0 || !mul(doubles, 8, &bytes) || !add(bytes, head + 64, &bytes)) return nullptr;
    if (static_cast<uint64_t>(bytes) > SIZE_MAX / 2) return nullptr;
    char *raw = static_cast<char *>(mem_alloc(static_cast<size_t>(bytes)));
    if (!raw) return nullptr;
    // Zeroing gives the sums their starting value and leaves the pointers not set below, such as
    // sample and saved_weights, null until someone fills them.
    std::memset(raw, 0, static_cast<size_t>(bytes));
    auto *plan = reinterpret_cast<xaccum_plan *>(raw);
    // The doubles start on a 64-byte boundary after the header.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(raw) + head + 63) & ~static_cast<uintptr_t>(63);
    double *p = reinterpret_cast<double *>(base);
    auto take = [&](int64_t n) -> double * {
        // An empty block gets null and uses no space. Otherwise p moves by the rounded size, so a
        // block of 10 doubles advances it by 16.
        if (n <= 0) return nullptr;
        double *q = p;
        p += rounded(n);
        return q;
    };
    plan->block_a = take(z.a);
    plan->block_b = take(z.b);
    plan->block_c = take(z.c);
    plan->block_d = take(z.d);
    const int64_t m = z.m > 0 ? z.m : 1;
    plan->values = take(m);
    plan->comps = take(m);
    plan->level_sums = take(m);
    plan->dense_sums = take(m);
    plan->saved_level_sums = take(m);
    plan->saved_dense_sums = take(m);
    // The recorded sizes are the true element counts, without the padding.
    plan->size_a = z.a;
    plan->size_b = z.b;
    plan->size_c = z.c;
    plan->size_d = z.d;
    plan->m = static_cast<int32_t>(z.m);
    plan->with_blocks = with_blocks ? 1 : 0;
    return plan;
}

// The sample and weights are released only when the plan owns them; with caller_sample set they
// stay with the caller. The plan goes last because its fields are read first.
void xaccum_plan_free(xaccum_plan *plan)
{
    if (!plan) return;
    if (!plan->caller_sample) {
        mem_free(plan->sample);
        mem_free(plan->weights);
    }
    mem_free(plan->saved_weights);
    mem_free(plan);
}

// ---- result matrices ----------------------------------------------------------------------

void xaccum_zero_lower(double *m, int64_t k, int64_t stride)
{
    // Row i clears i + 1 entries, up to the diagonal; entries to its right keep their old
    // contents.
    for (int64_t i = 0; i < k; ++i) std::memset(m + i * stride, 0, sizeof(double) * static_cast<size_t>(i + 1));
}

void xaccum_zero_block(double *m, int64_t rows, int64_t cols, int64_t stride)
{
    // A negative count cast to size_t would become a huge length.
    if (cols <= 0) return;
    for (int64_t i = 0; i < rows; ++i) std::memset(m + i * stride, 0, sizeof(double) * static_cast<size_t>(cols));
}

// Run this once the lower triangle is final, since later changes there are not mirrored.
void xaccum_fill_upper(double *m, int64_t k, int64_t stride)
{
    for (int64_t i = 0; i < k; ++i)
        for (int64_t j = 0; j < i; ++j) m[j * stride + i] = m[i * stride + j];
}

// Variable j belongs to element j - skip_first: with skip_first = 1, an omitted variable 3 clears
// v[2].
void fvlist_zero_omitted_vec(const fvlist *fv, int skip_first, double *v, int64_t k)
{
    if (!fv) return;
    for (int j = skip_first; j < fv->n_ivars; ++j) {
        const int64_t e = j - skip_first;
        if (e >= 0 && e < k && fv->ivars[j]->omitted) v[e] = 0;
    }
}

// Clears both the row and the column of each omitted variable, so a symmetric matrix stays
// symmetric.
void fvlist_zero_omitted_sq(const fvlist *fv, double *v, bool constant, int64_t k, int64_t stride)
{
    if (!fv) return;
    for (int j = 0; j < fv->n_ivars && j < k; ++j) {
        if (!fv->ivars[j]->omitted) continue;
        for (int64_t c = 0; c < k; ++c) {
            v[j * stride + c] = 0;
            v[c * stride + j] = 0;
        }
        if (constant && k > 0) {
            v[(k - 1) * stride + j] = 0;
            v[j * stride + (k - 1)] = 0;
        }
    }
}

// The first k1 variables are rows and the next k2 are columns: with k1 = 2, variable 3 is column
// 1. row_len and col_len are separate from k2 and k1, so the clearing can reach an added constant
// column or row.
void fvlist_zero_omitted_block(const fvlist *fv, double *m, int k1, int64_t row_len, int k2, int64_t col_len,
                               int64_t stride)
{
    if (!fv) return;
    for (int j = 0; j < k1 && j < fv->n_ivars; ++j)
        if (fv->ivars[j]->omitted) std::memset(m + j * stride, 0, sizeof(double) * static_cast<size_t>(row_len));
    for (int j = 0; j < k2 && k1 + j < fv->n_ivars; ++j)
        if (fv->ivars[k1 + j]->omitted)
            for (int64_t r = 0; r < col_len; ++r) m[r * stride + j] = 0;
}

// The offset is 1-based. With counts {3, 4, 2}, i = 2 and j = 1 give 2 + 3 + 4 = 9.
int64_t xaccum_packed_offset(const int32_t *counts, int i, int j)
{
    int64_t o = j + 1;
    for (int k = 0; k < i; ++k) o += counts[k];
    return o;
}

// ---- column sums into results ----------------------------------------------------------------

namespace {

// Calls put(design column, sum) for every level column and dense column of
// the range of blocks and dense positions.
template <class F>
void each_sum(const xaccum_plan *plan, const int32_t *first, const int32_t *levels, int32_t nblocks,
              int64_t level_off, const int32_t *dense, int32_t ndense, int64_t dense_off, F put)
{
    // Level sums lie end to end across blocks, while design columns may jump. Blocks starting at 4
    // and 10 with 3 and 2 levels send five consecutive sums to columns 4, 5, 6, 10 and 11.
    int64_t o = level_off;
    for (int b = 0; b < nblocks; ++b)
        for (int k = 0; k < levels[b]; ++k) put(static_cast<int64_t>(first[b]) + k, plan->level_sums[o++]);
    for (int i = 0; i < ndense; ++i) put(dense[i], plan->dense_sums[dense_off + i]);
}

}  // namespace

// Columns below skip are dropped and the rest shift down by it. A negative total_at means no total
// is written.
void xaccum_put_vector(const xaccum_opts *, const fvcol_list *list, const xaccum_plan *plan, double *v, int skip,
                       int64_t total_at, double total)
{
    each_sum(plan, list->block_first, list->block_levels, list->n_blocks, 0, list->dense, list->n_dense, 0,
             [&](int64_t j, double x) {
                 if (j - skip >= 0) v[j - skip] = x;
             });
    if (total_at >= 0) v[total_at] = total;
}

// Row 0 holds the weight total, so design column j lands in row j + 1. opts->sum_w must be set
// before this call.
void xaccum_put_first_col(const xaccum_opts *opts, const fvcol_list *list, const xaccum_plan *plan, double *m,
                          int64_t stride)
{
    each_sum(plan, list->block_first, list->block_levels, list->n_blocks, 0, list->dense, list->n_dense, 0,
             [&](int64_t j, double x) { m[(j + 1) * stride] = x; });
    m[0] = opts->sum_w;
}

// Only this one row is written; the matching column has to come from filling the upper triangle.
void xaccum_put_const_row(const xaccum_opts *, const fvcol_list *list, const xaccum_plan *plan, double *m,
                          int64_t row, int64_t stride, double total)
{
    each_sum(plan, list->block_first, list->block_levels, list->n_blocks, 0, list->dense, list->n_dense, 0,
             [&](int64_t j, double x) { m[row * stride + j] = x; });
    m[row * stride + row] = total;
}

void xaccum_put_const_block(const xaccum_opts *opts, const fvcol_list *list, const xaccum_plan *plan, double *m,
                            int64_t first_cols, int64_t second_cols, int64_t stride, double total)
{
    // Design columns are numbered across both blocks, so subtracting split gives the column within
    // the second: with split = 3, design column 5 becomes column 2. Its sums start after the first
    // block's, at n_levels1 and n_dense1.
    const int64_t split = opts->split;
    // First-block columns: their sums in the second block's constant column.
    if (opts->constant2)
        each_sum(plan, list->block_first, list->block_levels, list->n_blocks1, 0, list->dense, list->n_dense1, 0,
                 [&](int64_t j, double x) { m[j * stride + second_cols] = x; });
    // Second-block columns: their sums in the first block's constant row.
    if (opts->constant)
        each_sum(plan, list->block_first2, list->block_levels2, list->n_blocks2, list->n_levels1, list->dense2,
                 list->n_dense2, list->n_dense1,
                 [&](int64_t j, double x) { m[first_cols * stride + (j - split)] = x; });
    // The corner where the two constants meet exists only when both blocks have one.
    if (opts->constant && opts->constant2) m[first_cols * stride + second_cols] = total;
}
