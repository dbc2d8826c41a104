// Dataset views from Kavu: kr_view() and kr_sview() turn a Kavu variable
// into a live view of dataset cells, kr_subview() takes part of a view (or
// copies part of a matrix), and isview(), kavu_representation(),
// kr_viewvars() and kr_viewobs() inspect them. The view record is the one
// the VM's element access reads (kv_view.h).
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/results/esample_drop.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/builtins/bridge/kbi_datasel.h"
#include "kernel/kavu/builtins/bridge/kbi_namelist.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/output/text/disp.h"

namespace {

// Builds, narrows and describes values that stand for dataset cells instead of holding copies. The
// data of a view is a run of 64-bit entries: for kinds 3 and 4 a descriptor pointer, then one slot
// per column, then the first observation (kinds 1 and 3) or one observation per row (kinds 2 and
// 4). make_view() resolves variables and observations, reshapes the target and has fill_view()
// write this layout, while kbi_subview() derives the same layout from an existing view. view_obs()
// and the inspection builtins read it back, so a change of layout touches all of them.
constexpr double MISSING = 0x1p1023;
constexpr int KAVU_SLOT = FV_SLOT_KAVU;  // where the lists of Kavu views are filed

uint64_t *entries(KavuValue *v) { return static_cast<uint64_t *>(v->data); }
const uint64_t *entries(const KavuValue *v) { return static_cast<const uint64_t *>(v->data); }

// The refusal of strL variables in a string view, in the error style.
void strl_view_message()
{
    disp_kmcl_at(3, "{bf:kr_sview()}: {bf:strL} variables not allowed\n"
                    "{p 4 4 2}\n"
                    "You may form views onto {bf:str}{it:#} variables, but\n"
                    "you may not form views onto {bf:strL} variables.\n"
                    "Use {bf:kr_sdata()} for processing {bf:strL} variables.\n"
                    "{p_end}\n"
                    "\n");
}

bool has_strl(const std::vector<int32_t> &vars)
{
    for (int32_t v : vars)
        if (dsa_sys.cur->typ[v - 1] == ST_STRL) return true;
    return false;
}

// The first observation of the first range of i (1 without ranges).
int64_t range_start(const KavuValue *i)
{
    int64_t first = 1, last = 0;
    if (i->rows > 0) kbi_obs_range(i, 0, &first, &last);
    return first;
}

// Fills the slots and the observations of view V (kinds 1..4) after its
// reshape; kinds 3 and 4 have their descriptor entry set by the caller.
void fill_view(KavuValue *V, const std::vector<uint64_t> &slots, const KavuValue *i, const std::vector<int64_t> &obs)
{
    // With three columns and two rows, kind 4 uses entry 0 for the descriptor, 1 to 3 for the
    // slots and 4 to 5 for the observations; kind 2 starts its slots at entry 0.
    uint64_t *e = entries(V) + (V->view >= 3 ? 1 : 0);
    for (size_t c = 0; c < slots.size(); ++c) e[c] = slots[c];
    e += slots.size();
    // A contiguous view stores just its start: observations 11 to 15 become the single entry 11,
    // and V->rows supplies the length. The obs list is not used here.
    if (V->view == 1 || V->view == 3) {
        e[0] = static_cast<uint64_t>(range_start(i));
        return;
    }
    for (size_t r = 0; r < obs.size(); ++r) e[r] = static_cast<uint64_t>(obs[r]);
}

// The type of j picks the path: real values are variable numbers, anything else goes through name
// resolution, which can bring in operators and with them a descriptor. V is reshaped after
// variables and observations have been resolved, so a request refused before that leaves V
// untouched.
void make_view(int32_t n, bool strings)
{
    KavuValue *V = kv_arg(n, 1);
    const KavuValue *i = kv_arg(n, 2), *j = kv_arg(n, 3), *sel = n == 4 ? kv_arg(n, 4) : nullptr;
    if (int rc = kbi_block_checks(i, j, sel)) return kbi_fail(rc);
    // This has to come before variable numbers are resolved. Dropping the variable can shift the
    // numbers of those behind it, and the slots would then name the wrong ones.
    esample_var_drop();
    const int16_t eltype = strings ? KV_STRING : KV_REAL;
    std::vector<int64_t> obs;
    std::vector<uint64_t> slots;
    if (j->eltype == KV_REAL) {
        std::vector<int32_t> list;
        if (!kbi_var_list(j, &list)) return;
        if (strings && has_strl(list)) {
            strl_view_message();
            return kbi_fail(3300);
        }
        const int code = sel ? kbi_var_index(sel, 0, 3) : 0;
        if (code == -2) return;
        if (!kbi_obs_walk(i, strings, code, list, &obs)) return;
        // Several ranges or a selection variable can leave gaps, so the observations are listed
        // one by one. One range without a selection is contiguous and is kept by its start.
        const uint8_t kind = i->rows > 1 || code != 0 ? 2 : 1;
        if (kv_value_reshape(V, eltype, kind, obs.size(), list.size())) return;
        for (int32_t v : list) slots.push_back(static_cast<uint64_t>(v));
        fill_view(V, slots, i, obs);
        kbi_return_empty(n);
        return;
    }
    kbi_names names;
    if (!kbi_names_resolve(j, sel, strings ? KBI_NAMES_SVIEW : KBI_NAMES_VIEW, &names)) return;
    if (strings && has_strl(names.vars)) {
        kbi_names_release();
        strl_view_message();
        return kbi_fail(3300);
    }
    if (!kbi_names_obs_walk(i, strings, names, &obs)) {
        kbi_names_release();
        kbi_fail(3300);
        return;
    }
    const bool ops = names.fv != nullptr;
    const bool list_kind = i->rows > 1 || names.code != 0;
    // Operators raise the kind by 2: contiguous 1 becomes 3 and listed 2 becomes 4.
    const uint8_t kind = ops ? (list_kind ? 4 : 3) : (list_kind ? 2 : 1);
    const uint64_t C = static_cast<uint64_t>(names.cols());
    if (kv_value_reshape(V, eltype, kind, obs.size(), C)) {
        kbi_names_release();
        return;
    }
    // Without operators a slot is a variable number counted from 1. With operators it is a design
    // column counted from 0, to be looked up in the descriptor's list. The slots are copied here
    // because names is released or gives up its list just below.
    for (uint64_t c = 0; c < C; ++c) slots.push_back(ops ? c : static_cast<uint64_t>(names.vars[c]));
    if (ops) {
        // The list moves from names into the descriptor. Once taken it is this function's to free,
        // which the failure path does itself instead of calling kbi_names_release().
        fvlist *fv = kbi_names_take(&names);
        kv_view_ops *d = kv_view_ops_new(fv);
        if (!d) {
            fvlist_free(fv, true);
            return kbi_fail(3900);
        }
        *reinterpret_cast<kv_view_ops **>(V->data) = d;
    } else {
        kbi_names_release();
    }
    fill_view(V, slots, i, obs);
    kbi_return_empty(n);
}

void kbi_view(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_view()";
    make_view(n, false);
}

void kbi_sview(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sview()";
    make_view(n, true);
}

// ---- kr_subview --------------------------------------------------------------------------------

struct range {
    // Both ends count from 1 and are included. An empty range has last equal to first - 1.
    int64_t first, last;
};

// This is 2 to the power 63, the first double above the int64_t range; INT64_MAX itself has no
// exact double.
constexpr double TWO63 = 9223372036854775808.0;

// An end of a subscript range: the bound when missing, else rounded to the
// nearest integer and kept inside the 64-bit integers.
int64_t range_end(double x, int64_t bound)
{
    if (kbi_missing(x)) return bound;
    // Rounding takes 2.5 to 3 and -2.5 to -2. Converting a double outside the int64_t range is
    // undefined in C++, so the limits are tested first. The lower test is a plain < because -2 to
    // the power 63 still fits.
    const double r = std::floor(x + 0.5);
    if (r >= TWO63) return INT64_MAX;
    if (r < -TWO63) return INT64_MIN;
    return static_cast<int64_t>(r);
}

// A pair (a, b) of subscripts against bound; false for an invalid range.
bool pair_range(double a, double b, int64_t bound, range *out)
{
    const int64_t first = range_end(a, bound), last = range_end(b, bound);
    // The length in 128 bits: ends near the integer limits must not wrap.
    const __int128 n = static_cast<__int128>(last) - first + 1;
    // With bound 5, (2, 4) has length 3 and passes, (3, 2) has length 0 and passes as an empty
    // range, (4, 2) has length -1 and fails, and (4, 6) fails on the bound. A missing second end,
    // as in (2, .), has already become 5.
    const bool ok = (n > 0 && first >= 1 && last <= bound) || (n == 0 && last >= 0 && last <= bound + 1);
    if (!ok) return false;
    *out = {first, last};
    return true;
}

// One subscript (a missing value for everything).
bool single_range(double x, int64_t bound, range *out)
{
    // With bound 0 this gives 1 to 0, an empty range, so a missing subscript also works where
    // there are no rows or columns.
    if (kbi_missing(x)) {
        *out = {1, bound};
        return true;
    }
    const int64_t r = range_end(x, bound);
    if (r < 1 || r > bound) return false;
    *out = {r, r};
    return true;
}

// The row ranges of i (pairs by row when it has two columns) or the column
// ranges of j (pairs by column when it has two rows), against bound.
bool subscript_ranges(const KavuValue *s, bool pairs, bool by_rows, int64_t bound, std::vector<range> *out)
{
    // The ranges keep the order of the subscripts and may overlap or repeat, so a part can reorder
    // and duplicate rows or columns.
    const int64_t count = by_rows ? s->rows : s->cols;
    out->reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        range r{};
        bool ok;
        if (!pairs) {
            ok = single_range(kbi_real_flat(s, k), bound, &r);
        } else if (by_rows) {
            ok = pair_range(kbi_real_at(s, k, 0), kbi_real_at(s, k, 1), bound, &r);
        } else {
            ok = pair_range(kbi_real_at(s, 0, k), kbi_real_at(s, 1, k), bound, &r);
        }
        if (!ok) return false;
        out->push_back(r);
    }
    return true;
}

int64_t total(const std::vector<range> &rs)
{
    int64_t n = 0;
    // An empty range adds 0, since its last is first - 1.
    for (const range &r : rs) n += r.last - r.first + 1;
    return n;
}

// X takes the contents of the new value t; t then holds X's old contents
// and is freed.
void take_contents(KavuValue *X, KavuValue *t)
{
    // Swapping keeps the value X itself in place for whoever refers to it, and its old contents
    // leave with t. Because t is complete by now, X may be the same value as V, i or j in
    // kbi_subview().
    std::swap(X->data, t->data);
    std::swap(X->pool, t->pool);
    std::swap(X->bytes, t->bytes);
    std::swap(X->rows, t->rows);
    std::swap(X->cols, t->cols);
    std::swap(X->view, t->view);
    std::swap(X->eltype, t->eltype);
    kv_free_value(t);
}

// Part of a plain matrix, as a new matrix.
KavuValue *copy_part(KavuValue *V, const std::vector<range> &rows, const std::vector<range> &cols, int64_t R,
                     int64_t C)
{
    KavuValue *t = kv_new_matrix(V->eltype, static_cast<uint64_t>(R), static_cast<uint64_t>(C));
    if (!t) return nullptr;
    // This holds when the one column range starts at column 1, wherever it ends. A row can then be
    // copied as a single block of C elements, so columns 1 to 4 of 6 take this path as well.
    const bool whole_rows = cols.size() == 1 && cols[0].first == 1;
    int64_t dr = 0;
    // dr and dc count target positions from 0, independently of the source subscripts: when rows 4
    // and 2 are asked for, they land in target rows 0 and 1.
    for (const range &rr : rows)
        for (int64_t r = rr.first; r <= rr.last; ++r, ++dr) {
            if (whole_rows && C > 0) {
                if (kv_copy_block(t, dr, 0, V, r - 1, 0, 1, C)) {
                    kv_free_value(t);
                    return nullptr;
                }
                continue;
            }
            int64_t dc = 0;
            for (const range &cr : cols)
                for (int64_t c = cr.first; c <= cr.last; ++c, ++dc)
                    if (kv_copy_elem(t, dr, dc, V, r - 1, c - 1)) {
                        kv_free_value(t);
                        return nullptr;
                    }
        }
    return t;
}

// The descriptor of a subview of a kind-3/4 view: shared when the columns
// stay in place, else a copy whose design columns follow the new slots
// (which become 0, 1, ...). Null with the error word set.
kv_view_ops *sub_descriptor(const KavuValue *V, std::vector<uint64_t> *slots)
{
    kv_view_ops *d = *static_cast<kv_view_ops *const *>(V->data);
    if (!d || !d->fv) {
        kv_vm.error_word = 3598;
        return nullptr;
    }
    bool in_place = static_cast<int64_t>(slots->size()) == V->cols, in_order = true;
    for (size_t p = 0; p < slots->size(); ++p) {
        // In order means the slots run 0, 1, 2 and so on; in place means in addition that as many
        // columns are taken as V has. The first two columns of a four-column view with slots 0 to
        // 3 are in order but not in place: the list is cloned, and its design columns are left
        // alone because slots 0 and 1 still fit.
        if ((*slots)[p] != p) in_place = in_order = false;
    }
    if (in_place) {
        // The new view holds its own reference. If that view cannot be created, kbi_subview()
        // gives the reference back through kv_view_ops_drop().
        ++d->refs;
        return d;
    }
    fvlist *copy = fvlist_clone(d->fv);
    if (!copy) {
        kv_vm.error_word = 3900;
        return nullptr;
    }
    auto fail = [&](int code) -> kv_view_ops * {
        fvlist_free(copy, true);
        kv_vm.error_word = code;
        return nullptr;
    };
    if (!in_order) {
        if (copy->state != 5) {
            err_report(9999);
            return fail(3598);
        }
        fv_ivar **old = copy->ivars;
        const int32_t n_old = copy->n_ivars;
        // Detaching the array lets fvlist_add_ivar() build a new one from nothing while the former
        // columns stay readable through old. Slots 2, 0, 2 thus give three new columns, taken from
        // former columns 2, 0 and 2, and the slots become 0, 1, 2.
        copy->ivars = nullptr;
        copy->alloc_ivars = 0;
        copy->n_ivars = 0;
        copy->n_omitted_ivars = 0;
        int rc = 0;
        for (size_t p = 0; p < slots->size() && rc == 0; ++p) {
            fv_ivar *col = nullptr;
            if ((rc = fvlist_add_ivar(copy, &col)) != 0) break;
            const fv_ivar *from = old[(*slots)[p]];
            col->term = from->term;
            col->level = from->level;
            col->omitted = from->omitted;
            // The omitted columns are counted anew because a selection can leave some out or take
            // one twice.
            if (col->omitted) ++copy->n_omitted_ivars;
            (*slots)[p] = p;
        }
        // The former columns are freed after the loop, since a repeated slot reads the same one
        // again. Just the column records and their array go; the terms they point to are in use by
        // the new columns. This also runs when adding a column failed, before the copy is freed.
        for (int32_t k = 0; k < n_old; ++k) nobj_free(old[k]);
        if (old) nobj_free(old);
        if (rc) {
            if (rc == 950) err_report(950);
            return fail(3598);
        }
    }
    fvlist_move_to_slot(copy, KAVU_SLOT);
    kv_view_ops *c = kv_view_ops_new(copy);
    if (!c) return fail(3900);
    return c;
}

// The observation of row r (1-based) of view V.
uint64_t view_obs(const KavuValue *V, int64_t r)
{
    // The pointer skips the descriptor, if there is one, and the column slots. In a contiguous
    // view that starts at observation 11, row 3 is 11 + 3 - 1 = 13; otherwise the row has its own
    // entry. The low 32 bits of an entry hold the observation.
    const uint64_t *e = entries(V) + (V->view >= 3 ? 1 : 0) + V->cols;
    if (V->view == 1 || V->view == 3) return static_cast<uint32_t>(e[0]) + static_cast<uint64_t>(r) - 1;
    return static_cast<uint32_t>(e[r - 1]);
}

// Subscripts are checked and the result is built in a new value before X is touched, so an error
// leaves X as it was. A plain matrix is copied. A view gives another view straight onto the
// dataset: its slots and observations are worked out now and do not refer back to V.
void kbi_subview(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_subview()";
    KavuValue *X = kv_arg(n, 1), *V = kv_arg(n, 2);
    const KavuValue *i = kv_arg(n, 3), *j = kv_arg(n, 4);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_value(V)) return kbi_fail(rc);
    if (V->eltype != KV_REAL && V->eltype != KV_STRING) return kbi_fail(3255);
    if (int rc = kbi_need_value(i)) return kbi_fail(rc);
    if (int rc = kbi_need_real(i)) return kbi_fail(rc);
    if (i->cols != 1 && i->cols != 2) return kbi_fail(3200);
    if (int rc = kbi_need_plain_view(i)) return kbi_fail(rc);
    if (int rc = kbi_need_value(j)) return kbi_fail(rc);
    if (int rc = kbi_need_real(j)) return kbi_fail(rc);
    if (j->rows != 1 && j->rows != 2) return kbi_fail(3200);
    if (int rc = kbi_need_plain_view(j)) return kbi_fail(rc);
    std::vector<range> rows, cols;
    if (!subscript_ranges(i, i->cols == 2, true, V->rows, &rows) ||
        !subscript_ranges(j, j->rows == 2, false, V->cols, &cols))
        return kbi_fail(3300);
    const int64_t R = total(rows), C = total(cols);
    if (V->view == 0) {
        uint64_t bytes;
        if (!kv_data_size(V->eltype, static_cast<uint64_t>(R), static_cast<uint64_t>(C), &bytes))
            return kbi_fail(3900);
        KavuValue *t = copy_part(V, rows, cols, R, C);
        if (!t) return kbi_fail(3900);
        take_contents(X, t);
        kbi_return_empty(n);
        return;
    }
    // One row range of a contiguous view is again contiguous and keeps kind 1 or 3. Several
    // ranges, or a view that already lists its observations, take the listed kind even if the
    // chosen rows happen to be adjacent.
    const bool single = i->rows == 1;
    uint8_t kind;
    if (V->view == 1 && single)
        kind = 1;
    else if (V->view == 3 && single)
        kind = 3;
    else
        kind = V->view <= 2 ? 2 : 4;
    std::vector<uint64_t> slots;
    slots.reserve(static_cast<size_t>(C));
    const uint64_t *vs = entries(V) + (V->view >= 3 ? 1 : 0);
    for (const range &cr : cols)
        for (int64_t c = cr.first; c <= cr.last; ++c) slots.push_back(vs[c - 1]);
    kv_view_ops *d = nullptr;
    // sub_descriptor() can renumber the slots, so it has to run before they are written into the
    // new view. It sets the error word itself, hence the bare return.
    if (kind >= 3 && !(d = sub_descriptor(V, &slots))) return;
    KavuValue *t = kv_new_view(V->eltype, kind, static_cast<uint64_t>(R), static_cast<uint64_t>(C));
    if (!t) {
        kv_view_ops_drop(d);
        return kbi_fail(3900);
    }
    uint64_t *e = entries(t);
    if (kind >= 3) *e++ = reinterpret_cast<uint64_t>(d);
    for (size_t c = 0; c < slots.size(); ++c) e[c] = slots[c];
    e += slots.size();
    if (kind == 1 || kind == 3) {
        // Rows 3 to 5 of a view that starts at observation 11 give a view that starts at 13.
        e[0] = view_obs(V, rows[0].first);
    } else {
        for (const range &rr : rows)
            for (int64_t r = rr.first; r <= rr.last; ++r) *e++ = view_obs(V, r);
    }
    take_contents(X, t);
    kbi_return_empty(n);
}

// ---- inspection --------------------------------------------------------------------------------

void kbi_isview(int32_t n, int32_t)
{
    kv_vm.running_builtin = "isview()";
    const KavuValue *X = kv_arg(n, 1);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    kbi_return_real(n, X->view != 0 ? 1 : 0);
}

void kbi_representation(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kavu_representation()";
    const KavuValue *X = kv_arg(n, 1);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    // The view kind serves as the index, with 0 for a plain matrix.
    static const char *const names[] = {"Array", "View1", "View2", "View3", "View4"};
    kbi_return_text(n, X->view <= 4 ? names[X->view] : "unknown");
}

int need_view(const KavuValue *V)
{
    if (int rc = kbi_need_value(V)) return rc;
    return V->view ? 0 : 3104;
}

// The variable of design column c of a descriptor: a plain variable term
// without operator gives its number, anything else ".".
double column_variable(const kv_view_ops *d, uint64_t c)
{
    // The tests run from the outside in, so each pointer is checked before it is followed, and the
    // record is read as a variable after the term's kind has confirmed it.
    if (!d || !d->fv || c >= static_cast<uint64_t>(d->fv->n_ivars)) return MISSING;
    const fv_term *t = d->fv->ivars[c]->term;
    if (!t || t->kind != FVT_VAR) return MISSING;
    const auto *s = static_cast<const fv_svar *>(t->record);
    if (!s || s->has_tsop || s->var <= 0) return MISSING;
    return s->var;
}

void kbi_viewvars(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_viewvars()";
    const KavuValue *V = kv_arg(n, 1);
    if (int rc = need_view(V)) return kbi_fail(rc);
    KavuValue *r = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(V->cols));
    if (!r) return;
    const uint64_t *e = entries(V);
    const kv_view_ops *d = V->view >= 3 ? reinterpret_cast<const kv_view_ops *>(e[0]) : nullptr;
    const uint64_t *slots = e + (V->view >= 3 ? 1 : 0);
    for (int64_t c = 0; c < V->cols; ++c) {
        double x;
        if (V->view >= 3) {
            x = column_variable(d, slots[c]);
        } else {
            // A slot whose low 32 bits are all ones is reported as missing, not as a variable
            // number.
            const uint32_t var = static_cast<uint32_t>(slots[c]);
            x = var == 0xFFFFFFFFu ? MISSING : static_cast<double>(var);
        }
        kv_real(r)[c] = x;
    }
    kv_builtin_return(n, r);
}

void kbi_viewobs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_viewobs()";
    const KavuValue *V = kv_arg(n, 1);
    if (int rc = need_view(V)) return kbi_fail(rc);
    const bool range_view = V->view == 1 || V->view == 3;
    // A contiguous view is described by its two ends: five rows from observation 11 give (11, 15).
    // Without rows there is no such pair, so the code falls through to the column form and returns
    // a 0 by 1 matrix.
    if (range_view && V->rows > 0) {
        KavuValue *r = kv_new_matrix(KV_REAL, 1, 2);
        if (!r) return;
        const double start = static_cast<double>(view_obs(V, 1));
        kv_real(r)[0] = start;
        kv_real(r)[1] = start + static_cast<double>(V->rows) - 1;
        kv_builtin_return(n, r);
        return;
    }
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(V->rows), 1);
    if (!r) return;
    for (int64_t k = 0; k < V->rows; ++k) kv_real(r)[k] = static_cast<double>(view_obs(V, k + 1));
    kv_builtin_return(n, r);
}

}  // namespace

// The numbers are the least and most arguments. For kr_view and kr_sview the optional fourth is
// the selection, which make_view() fetches when n is 4.
const KavuBuiltinImpl kbi_family_views[] = {
    {"kr_view", kbi_view, 3, 4},
    {"kr_sview", kbi_sview, 3, 4},
    {"kr_subview", kbi_subview, 4, 4},
    {"isview", kbi_isview, 1, 1},
    {"kavu_representation", kbi_representation, 1, 1},
    {"kr_viewvars", kbi_viewvars, 1, 1},
    {"kr_viewobs", kbi_viewobs, 1, 1},
    {nullptr, nullptr},
};
