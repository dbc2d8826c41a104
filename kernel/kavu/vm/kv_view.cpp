// Element access of dataset views, by storage type: see the header.
#include "kernel/kavu/vm/kv_view.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_number_put.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// Resolves each element of a view through the entries in its data block and the dataset that
// dsa_sys.cur points to at the time of the call, so a change of dataset changes what a view shows.
// Kinds 1 and 2 read stored cells, one at a time through locate or by row and block with shared
// lookups; kinds 3 and 4 ask the list in their shared descriptor for the value. Those descriptors
// are counted and linked from live_ops, so that their lists can be detached in one pass.
// Materialising a view moves its entries to a scratch value and reads them back through the same
// getters.
constexpr double M = MATH_MISSING;

const uint64_t *entries(const KavuValue *v) { return static_cast<const uint64_t *>(v->data); }

// Observation shown by row i (0 when the view lists none), from the entries
// after the c column entries (and the descriptor for kinds 3 and 4).
uint64_t obs_of(const KavuValue *v, int64_t i)
{
    // The row entries follow the column entries, so a kind-3 view of two columns has its first
    // observation in entry 3: one descriptor and two columns come before it. With 10 stored there,
    // row 4 shows observation 14. The sum is made in 64 bits and cannot wrap at 2^32.
    const uint64_t *e = entries(v) + (v->view >= 3 ? 1 : 0) + v->cols;
    const uint64_t o = (v->view == 1 || v->view == 3) ? static_cast<uint32_t>(e[0]) + static_cast<uint64_t>(i)
                                                      : static_cast<uint32_t>(e[i]);
    return o;
}

// The cell of element (i, j) of a kind-1 or kind-2 view: false when it lies
// outside the dataset.
bool locate(const KavuValue *v, int64_t i, int64_t j, int *var, uint64_t *obs)
{
    const dsa_store *s = dsa_sys.cur;
    if (!s) return false;
    const uint32_t k = static_cast<uint32_t>(entries(v)[j]);
    const uint64_t o = obs_of(v, i);
    // Both numbers are checked before anything is indexed, because callers use var - 1 as a
    // subscript into typ. The outputs are written only on success, so they must not be read after
    // false.
    if (k < 1 || k > s->K || o < 1 || o > dsa_nobs(s)) return false;
    *var = static_cast<int>(k);
    *obs = o;
    return true;
}

// The texts handed out by kv_sview_get_at: each call takes the next of a
// few buffers, so that the texts of the last calls stay valid side by side
// (two cells compared, a value and a mask read together).
constexpr int TEXT_BUFFERS = 4;
thread_local std::string text_buffers[TEXT_BUFFERS];
thread_local int text_buffer_next = 0;

}  // namespace

double kv_view_get(const KavuValue *v, int64_t i, int64_t j)
{
    if (v->view == 3 || v->view == 4) {
        const kv_view_ops *d = *reinterpret_cast<kv_view_ops *const *>(v->data);
        // The descriptor outlives its list when kv_view_ops_forget has run; the null fv is what
        // makes such a view read as missing.
        if (!d || !d->fv || !dsa_sys.cur) return M;
        const uint64_t o = obs_of(v, i);
        if (o < 1 || o > dsa_nobs(dsa_sys.cur)) return M;
        // Entry 0 holds the descriptor, so column j is at entry 1 + j here, where kinds 1 and 2
        // have it at j.
        const int c = static_cast<int>(static_cast<uint32_t>(entries(v)[1 + j]));
        return fvlist_column_value(d->fv, c, static_cast<int64_t>(o));
    }
    int var;
    uint64_t obs;
    if (!locate(v, i, j, &var, &obs)) return M;
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, obs));
}

void kv_view_get_row(const KavuValue *v, int64_t i, double *out)
{
    const int64_t cols = v->cols;
    const dsa_store *s = dsa_sys.cur;
    // Design columns have no stored cell to point at, so kinds 3 and 4 go element by element.
    if (v->view != 1 && v->view != 2) {
        for (int64_t j = 0; j < cols; ++j) out[j] = kv_view_get(v, i, j);
        return;
    }
    const uint64_t o = s ? obs_of(v, i) : 0;
    if (!s || o < 1 || o > dsa_nobs(s)) {
        for (int64_t j = 0; j < cols; ++j) out[j] = M;
        return;
    }
    const char *rec = dsa_record(s, o);
    const uint64_t *e = entries(v);
    for (int64_t j = 0; j < cols; ++j) {
        const uint32_t k = static_cast<uint32_t>(e[j]);
        // The range test comes first, since k - 1 would wrap for a zero entry. A bad column gives
        // missing for itself alone, and the rest of the row is still read.
        out[j] = k < 1 || k > s->K ? M : dsa_cell_number(s->typ[k - 1], rec + s->off[k - 1]);
    }
}

void kv_view_get_rows(const KavuValue *v, int64_t i0, int64_t n, double *out, int64_t ld)
{
    const int64_t cols = v->cols;
    const dsa_store *s = dsa_sys.cur;
    // Without a dataset the element reader supplies the missing values, so the code below can rely
    // on s.
    if ((v->view != 1 && v->view != 2) || !s) {
        for (int64_t r = 0; r < n; ++r)
            for (int64_t j = 0; j < cols; ++j) out[r * ld + j] = kv_view_get(v, i0 + r, j);
        return;
    }
    // Each column's offset in a record and storage type (offset -1: a
    // variable outside the dataset, read as missing).
    thread_local std::vector<int64_t> offs;
    thread_local std::vector<storage_type> types;
    // The vectors keep their capacity between calls on a thread, so repeated block reads seldom
    // allocate. The loop below rewrites all cols slots, and nothing from an earlier view remains.
    offs.resize(static_cast<size_t>(cols));
    types.resize(static_cast<size_t>(cols));
    const uint64_t *e = entries(v);
    bool doubles = true;
    for (int64_t j = 0; j < cols; ++j) {
        const uint32_t k = static_cast<uint32_t>(e[j]);
        const size_t u = static_cast<size_t>(j);
        if (k < 1 || k > s->K) {
            offs[u] = -1;
            types[u] = ST_DOUBLE;
            // One column outside the dataset sends the whole block to the last loop, the only one
            // that tests for offset -1. The copying loops would read from before the record.
            doubles = false;
            continue;
        }
        offs[u] = static_cast<int64_t>(s->off[k - 1]);
        types[u] = s->typ[k - 1];
        doubles = doubles && (types[u] == ST_DOUBLE || types[u] == ST_OLD_DOUBLE);
    }
    const int64_t *of = offs.data();
    const storage_type *ty = types.data();
    // Double columns lying side by side in the record are copied at once.
    bool run = doubles && cols > 0;
    // Offsets 16, 24, 32 form a run; 16, 32, 24 do not, because the view's order has to match the
    // record's. A single double column is a run by itself.
    for (int64_t j = 1; j < cols && run; ++j) run = of[j] == of[0] + j * 8;
    const uint64_t nobs = dsa_nobs(s), per = s->n_per_S, width = s->width;
    const dsa_fsa &fx = s->fsa;
    // The segment holding the last record found: observations [first, end).
    uint64_t first = 1, end = 0;
    const char *base = nullptr;
    for (int64_t r = 0; r < n; ++r) {
        double *o = out + r * ld;
        const uint64_t ob = obs_of(v, i0 + r);
        if (ob < 1 || ob > nobs) {
            for (int64_t j = 0; j < cols; ++j) o[j] = M;
            continue;
        }
        const char *rec;
        // Records covered by the observation index may lie in any segment, so their place cannot
        // be worked out from the number and dsa_record finds them. The test of per also keeps the
        // division below from dividing by zero.
        if ((fx.on && ob < fx.n) || per == 0) {
            rec = dsa_record(s, ob);
        } else {
            if (ob < first || ob >= end) {
                // With 1000 records per segment, observation 2500 is in segment 2, which covers
                // 2000 to 2999, and its record lies 500 widths after base. Later rows in that
                // range skip this step.
                const uint64_t seg = ob / per;
                first = seg * per;
                end = first + per;
                base = s->seg[seg];
            }
            rec = base + (ob - first) * width;
        }
        if (run) {
            std::memcpy(o, rec + of[0], static_cast<size_t>(cols) * sizeof(double));
        } else if (doubles) {
            // Copied with memcpy, since a record's offset and width need not put the value on a
            // double's boundary.
            for (int64_t j = 0; j < cols; ++j) std::memcpy(o + j, rec + of[j], sizeof(double));
        } else {
            for (int64_t j = 0; j < cols; ++j) o[j] = of[j] < 0 ? M : dsa_cell_number(ty[j], rec + of[j]);
        }
    }
}

const char *kv_view_rows_in_place(const KavuValue *v, int64_t i0, int64_t n, int64_t *stride)
{
    const dsa_store *s = dsa_sys.cur;
    const int64_t cols = v->cols;
    if (v->view != 1 || !s || n < 1 || cols < 1 || s->n_per_S == 0) return nullptr;
    const uint64_t *e = entries(v);
    uint64_t off0 = 0;
    for (int64_t j = 0; j < cols; ++j) {
        const uint32_t k = static_cast<uint32_t>(e[j]);
        if (k < 1 || k > s->K) return nullptr;
        const storage_type t = s->typ[k - 1];
        // Other storage types need converting, so their bytes cannot be handed out as doubles.
        if (t != ST_DOUBLE && t != ST_OLD_DOUBLE) return nullptr;
        const uint64_t off = s->off[k - 1];
        if (j == 0)
            off0 = off;
        else if (off != off0 + static_cast<uint64_t>(j) * sizeof(double))
            return nullptr;
    }
    const uint64_t first = obs_of(v, i0), last = first + static_cast<uint64_t>(n - 1);
    if (first < 1 || last > dsa_nobs(s)) return nullptr;
    const uint64_t per = s->n_per_S, seg = first / per;
    if (last / per != seg) return nullptr;
    *stride = static_cast<int64_t>(s->width);
    return s->seg[seg] + (first - seg * per) * s->width + off0;
}

void kv_view_put(KavuValue *v, int64_t i, int64_t j, double x)
{
    if (v->view != 1 && v->view != 2) return;
    int var;
    uint64_t obs;
    if (!locate(v, i, j, &var, &obs)) return;
    kv_cell_put_number(dsa_sys.cur, var, obs, x);
}

void kv_cell_put_number(dsa_store *s, int var, uint64_t obs, double x)
{
    dsa_put_number(s, var, obs, s->typ[var - 1], x);
}

const char *kv_sview_get_at(const KavuValue *v, int64_t i, int64_t j)
{
    int var;
    uint64_t obs;
    // The early return gives a literal and uses up no buffer, so texts handed out earlier last
    // longer.
    if ((v->view != 1 && v->view != 2) || !locate(v, i, j, &var, &obs)) return "";
    int64_t length = 0;
    bool binary = false;
    const char *bytes = dsa_str_cell_bytes(dsa_sys.cur, var, obs, &length, &binary);
    std::string &text = text_buffers[text_buffer_next];
    text_buffer_next = (text_buffer_next + 1) % TEXT_BUFFERS;
    // The text is copied out of the dataset, so the result does not depend on the cell staying
    // where it is. A null from the store becomes the empty text, whatever length says.
    text.assign(bytes ? bytes : "", bytes ? static_cast<size_t>(length) : 0);
    return text.c_str();
}

const char *kv_sview_get(const KavuValue *v, int64_t k)
{
    // Element 7 of a view with three columns is row 2, column 1. A view without columns is caught
    // before the division.
    return v->cols > 0 ? kv_sview_get_at(v, k / v->cols, k % v->cols) : "";
}

void kv_sview_put(KavuValue *v, int64_t i, int64_t j, const char *text)
{
    int var;
    uint64_t obs;
    if ((v->view != 1 && v->view != 2) || !locate(v, i, j, &var, &obs)) return;
    // The type is tested here because locate checks only the position, and a numeric cell must not
    // receive text.
    if (!storage_type_is_str(dsa_sys.cur->typ[var - 1])) return;
    dsa_put_str(dsa_sys.cur, var, obs, text);
}

namespace {

// Head of the doubly linked list of descriptors; new ones go in at the front.
kv_view_ops *live_ops = nullptr;

}  // namespace

kv_view_ops *kv_view_ops_new(fvlist *fv)
{
    kv_view_ops *d = static_cast<kv_view_ops *>(mem_alloc(sizeof(kv_view_ops)));
    // On failure fv has not been taken over, so the caller still has to free it.
    if (!d) return nullptr;
    d->refs = 1;
    d->fv = fv;
    d->prev = nullptr;
    d->next = live_ops;
    if (live_ops) live_ops->prev = d;
    live_ops = d;
    return d;
}

void kv_view_ops_drop(kv_view_ops *d)
{
    if (!d || --d->refs > 0) return;
    // A descriptor without a predecessor is the head, so live_ops has to move on to the next one
    // before the memory goes.
    if (d->prev) d->prev->next = d->next;
    else if (live_ops == d) live_ops = d->next;
    if (d->next) d->next->prev = d->prev;
    // fv is null once kv_view_ops_forget has run, which keeps a list freed by its slot's clean-up
    // from being freed again.
    if (d->fv) fvlist_free(d->fv, true);
    mem_free(d);
}

void kv_view_ops_forget()
{
    // Only the list pointers are cleared. The descriptors stay linked and counted, because views
    // still point to them and will drop their references later.
    for (kv_view_ops *d = live_ops; d; d = d->next) d->fv = nullptr;
}

void kv_view_release_ops(KavuValue *v)
{
    if ((v->view != 3 && v->view != 4) || !v->data) return;
    // A reference to the pointer inside the data block, so that setting it to null changes the
    // view itself and a second release finds nothing to drop.
    kv_view_ops *&d = *reinterpret_cast<kv_view_ops **>(v->data);
    kv_view_ops_drop(d);
    d = nullptr;
}

bool kv_view_prepare(KavuValue *v)
{
    if ((v->view != 3 && v->view != 4) || !v->data) return false;
    const kv_view_ops *d = *reinterpret_cast<kv_view_ops *const *>(v->data);
    // False also covers views that need no settings, so callers can ask about any value before
    // reading it.
    if (!d || !d->fv || !d->fv->has_tsop) return false;
    if (ts_load_tsset() != 0) {
        kv_vm.error_word = 3598;
        return true;
    }
    return false;
}

fvlist *kv_value_fvinfo(const KavuValue *v)
{
    if (!v || !v->data) return nullptr;
    if (v->view == 3 || v->view == 4) {
        const kv_view_ops *d = *static_cast<kv_view_ops *const *>(v->data);
        // The caller gets a clone because clearing the working slot would otherwise free the list
        // that other views share.
        fvlist *copy = d && d->fv ? fvlist_clone(d->fv) : nullptr;
        if (copy) fvlist_move_to_slot(copy, 0);
        return copy;
    }
    if (v->view != 1 && v->view != 2) return nullptr;
    const dsa_store *s = dsa_sys.cur;
    if (!s) return nullptr;
    fvlist *fv = fvlist_create();
    if (!fv) return nullptr;
    const uint64_t *e = entries(v);
    int rc = 0;
    for (int64_t j = 0; j < v->cols && rc == 0; ++j) {
        const int var = static_cast<int>(static_cast<uint32_t>(e[j]));
        if (var < 1 || static_cast<uint64_t>(var) > s->K) {
            // The code only stops the loop and leads to the clean-up below; the caller sees just
            // null.
            rc = 111;
            break;
        }
        const char *name = dsa_sys.mirror.nam + static_cast<size_t>(var - 1) * DSA_NAME_SLOT;
        rc = fvlist_add_plain_term(fv, nullptr, name, var, nullptr, false, false);
    }
    // Plain terms have no levels or cells to settle.
    if (rc == 0) {
        fv->state = 4;
        rc = fvlist_finish(fv);
    }
    if (rc) {
        // A partly built list is freed as a whole, including the terms already added.
        fvlist_free(fv, true);
        return nullptr;
    }
    return fv;
}

bool kv_view_materialise(KavuValue *v, KavuValue *scratch)
{
    if (v->bytes != scratch->bytes || v->view != scratch->view) {
        kv_vm.error_word = 3999;
        return true;
    }
    // The entries are saved first, since reshaping v gives up the block that holds them. Rows,
    // cols and eltype go along because obs_of finds the row entries by counting past cols.
    std::memcpy(scratch->data, v->data, static_cast<size_t>(v->bytes));
    scratch->rows = v->rows;
    scratch->cols = v->cols;
    scratch->eltype = v->eltype;
    // The descriptor reference now travels with the scratch.
    if (v->view >= 3) *static_cast<void **>(v->data) = nullptr;
    // With the pointer in v cleared, the reshape cannot release the descriptor that scratch is
    // about to read through. From here on a failure leaves v an ordinary array, possibly filled
    // only in part.
    if (kv_value_reshape(v, v->eltype, 0, static_cast<uint64_t>(v->rows), static_cast<uint64_t>(v->cols)))
        return true;
    const int64_t r = v->rows, c = v->cols;
    if (v->eltype == KV_REAL) {
        if (kv_view_prepare(scratch)) return true;
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < c; ++j) kv_real(v)[i * c + j] = kv_view_get(scratch, i, j);
        return false;
    }
    void **el = static_cast<void **>(v->data);
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            const char *text = kv_sview_get_at(scratch, i, j);
            const size_t n = std::strlen(text);
            // An empty text leaves the element as the reshape made it.
            if (n == 0) continue;
            if (kv_str_set(el, i * c + j, text, static_cast<int32_t>(n))) return true;
        }
    return false;
}

double kv_matrix_elem_by_handle(double lo, double hi, double row, double col)
{
    // Written as a negated range so that NaN fails too, and so that both halves fit 32 bits before
    // the casts. For example hi 1 and lo 16 give address 4294967312.
    if (!(lo >= 0 && lo < 4294967296.0 && hi >= 0 && hi < 4294967296.0)) return M;
    const uint64_t addr = (static_cast<uint64_t>(hi) << 32) | static_cast<uint64_t>(lo);
    const KavuValue *want = reinterpret_cast<const KavuValue *>(static_cast<uintptr_t>(addr));
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) {
        // The address is only compared, never followed: the fields below are read through v, which
        // comes from the list itself.
        if (v != want) continue;
        if (v->eltype != KV_REAL || v->view != 0 || !v->data) return M;
        if (!(row >= 1 && row <= static_cast<double>(v->rows) && col >= 1 && col <= static_cast<double>(v->cols)))
            return M;
        // The casts drop any fraction, so row 2.7 reads row 2, index 1. The range test was made on
        // the unrounded number.
        const int64_t i = static_cast<int64_t>(row) - 1, j = static_cast<int64_t>(col) - 1;
        return kv_real(v)[i * v->cols + j];
    }
    return M;
}

bool kv_view_read_double_column(const KavuValue *v, int64_t j, double *dst, int64_t stride)
{
    // The walk returns false only before its first call of the function, which is why dst is
    // untouched in that case.
    return kv_view_walk_double_column(v, j, [&](double x) {
        *dst = x;
        dst += stride;
        return true;
    });
}
