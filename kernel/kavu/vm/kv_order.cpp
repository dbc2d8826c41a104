// Storage order conversions and the in-place transpose: see the header.
#include "kernel/kavu/vm/kv_order.h"

#include <cstring>
#include <utility>

#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

constexpr int64_t LOCAL_BITS = 2040;  // bitmaps below this many bits live on the stack

// Returns true so that a function whose true means failure can set the code and leave in one step;
// checked, where true means usable, negates it.
bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}

// Tests for a function first, so the element type and view flag are read only for a matrix value.
bool checked(const KavuValue *v)
{
    if (kv_is_function(v)) return !fail(3102);
    if (v->eltype != KV_REAL && v->eltype != KV_COMPLEX) return !fail(3251);
    if (v->view) return !fail(3103);
    return true;
}

bool speed() { return perm_settings.kavufavor != 0; }

// The cycle-following transpose of an r x c row-major block of n doubles
// per plane (planes: 1 real, 2 complex).
bool transpose_cycles(double *x, int64_t r, int64_t c, int planes)
{
    // Slot n - 1 is the last element of one plane; the imaginary plane, when present, starts at
    // x[n].
    const int64_t n = r * c;
    uint8_t local[LOCAL_BITS / 8 + 1] = {};
    uint8_t *bits = local;
    if (n >= LOCAL_BITS) {
        // A refused bitmap leaves here before any element has moved, so the data stays as it was.
        bits = static_cast<uint8_t *>(kv_work_alloc(static_cast<uint64_t>(n / 8 + 1)));
        if (!bits) return true;
        std::memset(bits, 0, static_cast<size_t>(n / 8 + 1));
    }
    // The first and last elements keep their places, so the walk skips both. For 2 x 3, starting
    // at 1 visits 2, 4, 3 and 1 again, which covers every other slot.
    for (int64_t k = 1; k < n - 1; ++k) {
        // A set bit means an earlier cycle already filled this slot; walking that cycle again
        // would move its elements a second time.
        if (bits[k >> 3] & (1u << (k & 7))) continue;
        int64_t cur = k;
        // Both planes follow the same permutation, so one bitmap and one walk serve them together.
        double carry = x[k], carry_im = planes == 2 ? x[n + k] : 0;
        do {
            // Row cur / c, column cur % c becomes row cur % c, column cur / c of a block with r
            // columns.
            const int64_t next = (cur % c) * r + cur / c;
            std::swap(carry, x[next]);
            if (planes == 2) std::swap(carry_im, x[n + next]);
            bits[next >> 3] |= static_cast<uint8_t>(1u << (next & 7));
            cur = next;
        } while (cur != k);
    }
    if (bits != local) mem_free(bits);
    return false;
}

void transpose_square(double *x, int64_t n)
{
    for (int64_t i = 1; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) std::swap(x[i * n + j], x[j * n + i]);
}

// Complex through a scratch copy: planar row-major <-> interleaved
// column-major.
bool complex_convert(KavuValue *v, bool in)
{
    const int64_t r = v->rows, c = v->cols, n = r * c;
    double *x = kv_real(v);
    double *s = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(n) * 16));
    if (!s) return true;
    std::memcpy(s, x, static_cast<size_t>(n) * 16);
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            // In a 2 x 3 value, row 1, column 0 has planar 3 and pair 2: its real part moves
            // between slots 3 and 2, its imaginary part between 9 and 3.
            const int64_t planar = i * c + j, pair = 2 * (i + r * j);
            if (in) {
                x[pair] = s[planar];
                x[pair + 1] = s[n + planar];
            } else {
                x[planar] = s[pair];
                x[n + planar] = s[pair + 1];
            }
        }
    mem_free(s);
    return false;
}

// Real through a scratch copy.
bool real_convert(KavuValue *v, bool in)
{
    const int64_t r = v->rows, c = v->cols, n = r * c;
    double *x = kv_real(v);
    double *s = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(n) * 8));
    if (!s) return true;
    std::memcpy(s, x, static_cast<size_t>(n) * 8);
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            if (in)
                x[i + r * j] = s[i * c + j];
            else
                x[i * c + j] = s[i + r * j];
        }
    mem_free(s);
    return false;
}

bool convert(KavuValue *v, bool in)
{
    if (!checked(v)) return true;
    if (v->rows == 0 || v->cols == 0) return false;
    // Complex goes before the vector shortcut, because even a vector must change between planes
    // and pairs.
    if (v->eltype == KV_COMPLEX) return complex_convert(v, in);
    if (v->rows == 1 || v->cols == 1) return false;
    if (speed()) return real_convert(v, in);
    if (in) return kv_transpose_inplace(v);
    // The block is column-major r x c, which is the same as row-major c x r, so the transpose must
    // see the dimensions swapped. They are swapped back even on failure.
    std::swap(v->rows, v->cols);
    const bool failed = kv_transpose_inplace(v);
    std::swap(v->rows, v->cols);
    return failed;
}

}  // namespace

bool kv_flopin(KavuValue *v) { return convert(v, true); }
bool kv_flopout(KavuValue *v) { return convert(v, false); }

bool kv_transpose_inplace(KavuValue *v)
{
    if (!checked(v)) return true;
    const int64_t r = v->rows, c = v->cols;
    // A single row or column has the same element sequence either way.
    if (r < 2 || c < 2) return false;
    const int planes = v->eltype == KV_COMPLEX ? 2 : 1;
    double *x = kv_real(v);
    // Square blocks swap pairs across the diagonal and need no bitmap, so this path cannot run out
    // of memory.
    if (r == c) {
        transpose_square(x, r);
        if (planes == 2) transpose_square(x + r * c, r);
        return false;
    }
    return transpose_cycles(x, r, c, planes);
}
