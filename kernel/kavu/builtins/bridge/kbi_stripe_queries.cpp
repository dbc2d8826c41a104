// Questions to the row or column stripe of a named matrix from Kavu: label
// pieces for tables (the _split and _abbrev forms), factor-variable
// information (_fvinfo, read and stored), the structure of the terms
// (_term_index, _term_levels, _term_size, _term_omit), element and equation
// numbers (numb, eqnumb), free-parameter flags and counts (freeparm,
// nfreeparms) and the number of linear forms (nlfs). Each built-in has a
// row form and a column form.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/kavu/builtins/bridge/kbi_names.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/ops/nmat_helpers.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_types.h"

namespace {

// Answers questions about the labels on one side of a named matrix and hands the result back as a
// Kavu value. The table at the end maps each Kavu name to an entry made by KBI_SIDES, which
// records the running name, fixes the side and passes on to a shared worker. Each worker calls
// lookup for the stripe and has an answer ready for when there is none. The label pieces may also
// build a temporary stripe under the SCRATCH name, which side_stripe drops when the worker leaves.
// fvinfo with two arguments is the path that writes into a stored stripe.
constexpr double MISSING = 0x1p1023;
constexpr const char *SCRATCH = "<mat1>";

// What a name finds on one side: the stripe (null for none) and, for the
// label pieces, whether it is a scratch stripe to be dropped afterwards.
struct side_stripe {
    // Borrowed from the store in most cases. It points to the scratch stripe after scratch_labels
    // has filled one, so it must not be used once this object is gone.
    ms_stripe *ms = nullptr;
    int form = 0;            // 0 no matrix or an empty one; else the lookup's kind
    int32_t count = 0;       // rows or columns of the matrix
    int scratch_kind = 0;    // kind of a scratch stripe, 0 when none
    ~side_stripe()
    {
        // Running this in the destructor covers the error returns of label_pieces as well as its
        // normal end. A copy of the object would drop the same name a second time, so it is passed
        // by pointer.
        if (scratch_kind) ms_drop(SCRATCH, scratch_kind, 0);
    }
};

int class_of(int kind)
{
    switch (kind) {
    case KBI_NAME_PLAIN: return MAT_CLASS_GLOBAL;
    case KBI_NAME_R: return MAT_CLASS_R;
    case KBI_NAME_E: return MAT_CLASS_E;
    default: return 0;
    }
}

// The names are stored under one fixed key and kind, whatever matrix was asked for. The result may
// be null, and callers test for that.
ms_stripe *coefficient_names() { return ms_find_stripe("colnames", MAT_EST_STRIPE_KIND); }

// The stripe a name argument gives on one side (rows when !cols): the
// ordinary matrix's own, the coefficient names for e(V) and the columns of
// e(b), none otherwise. 0 or the argument's error code.
int lookup(const KavuValue *arg, bool cols, side_stripe *out)
{
    // A return of 0 does not mean that a matrix was found: an unsupported kind of name, no data or
    // a zero dimension all leave form at 0 and ms null. Even with form set, ms may be null, so
    // workers test both.
    std::string name;
    if (int rc = kbi_text_arg(arg, &name)) return rc;
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return 3300;
    const int cls = class_of(ref.kind);
    if (!cls) return 0;
    // The class is saved and put back around the lookup, so that a query leaves this shared
    // setting as it found it.
    const int saved = matst.matrix_class;
    mat_ref found;
    nmat_lookup_special(&found, ref.name, cls);
    matst.matrix_class = saved;
    if (!found.handle.data || found.rows == 0 || found.cols == 0) return 0;
    out->form = found.kind;
    out->count = cols ? found.cols : found.rows;
    if (found.kind == 1)
        out->ms = ms_find_stripe(ref.name, cols ? mat_col_stripe_kind(cls) : mat_row_stripe_kind(cls));
    else if (found.kind == 2 || found.kind == 3 || ((found.kind == 4 || found.kind == 5) && cols))
        out->ms = coefficient_names();
    return 0;
}

// For the label pieces, the sides that have no stripe of their own get a
// scratch one: the row of e(b) ("y1"), the rows of e(Cns) ("r1", ...)
// and its columns (the coefficient names and "_r"). False on failure.
bool scratch_labels(bool cols, side_stripe *s)
{
    // A stripe that was found is used as it is. An ordinary matrix or e(V) without one gets no
    // scratch labels either, and label_pieces then returns a result with no rows.
    if (s->ms || (s->form != 4 && s->form != 5 && s->form != 6)) return true;
    const int kind = cols ? mat_col_stripe_kind(MAT_CLASS_GLOBAL) : mat_row_stripe_kind(MAT_CLASS_GLOBAL);
    // The scratch name is shared, so a leftover stripe is dropped before a new one is created
    // under it.
    ms_drop(SCRATCH, kind, 0);
    ms_stripe *ms = ms_create(SCRATCH, kind, s->count);
    if (!ms) return false;
    // Set before the stripe is filled, so that a failure in any later step still leaves the
    // destructor something to drop.
    s->scratch_kind = kind;
    if (!cols) {
        if (ms_fill_numbered(ms, s->form == 6 ? "r" : "y")) return false;
        s->ms = ms;
        return true;
    }
    const ms_stripe *coef = coefficient_names();
    // The columns of e(Cns) are the coefficients plus one, so 3 names fit 4 columns. With no
    // names, or with another count, the labels are the numbered "x" ones.
    if (!coef || coef->nel + 1 != s->count) {
        if (ms_fill_numbered(ms, "x")) return false;
        s->ms = ms;
        return true;
    }
    // Equations count as present when there are several or when an element has a non-empty
    // equation name. This decides whether "_r" goes into "_Cns" or into no equation. The loop
    // stops at the first named one.
    bool equations = coef->neq > 1;
    for (int i = 0; i < coef->nel && !equations; ++i) {
        const ms_equation *eq = coef->heap[i].h_el ? coef->heap[i].h_el->eq : nullptr;
        if (eq && eq->eq[0]) equations = true;
    }
    // The coefficients go in first and "_r" is appended after them, which keeps element i on
    // column i. ms_finalize_fv runs once the stripe is complete.
    if (ms_copy_range(ms, coef, 0, coef->nel, 0)) return false;
    if (ms_append(ms, equations ? "_Cns" : "", 0, "", "_r")) return false;
    if (ms_finalize_fv(ms)) return false;
    s->ms = ms;
    return true;
}

// Checks in order that the argument is a value, real and scalar, and returns the first error code.
// *x is written on success alone, so the callers' defaults survive a failure.
int real_scalar(const KavuValue *v, double *x)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    *x = kbi_scalar_value(v);
    return 0;
}

// Builds a string matrix with one row per element and one column per label piece. The pieces are
// copied out of the pools first, because the number of columns depends on the longest row.
void label_pieces(int32_t n, bool cols, bool abbrev)
{
    // With two arguments colon keeps this 1. A third argument replaces it, and any nonzero value
    // counts as on.
    double width = 0, colon = 1;
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    if (int rc = real_scalar(kv_arg(n, 2), &width)) return kbi_fail(rc);
    if (n == 3)
        if (int rc = real_scalar(kv_arg(n, 3), &colon)) return kbi_fail(rc);
    // The integer part of the width; one past the int range wraps nothing.
    const int w = kbi_missing(width) || width < 5 ? 12 : width >= 2147483647.0 ? 2147483647 : static_cast<int>(width);
    // Declared ahead of the lookup so that a scratch stripe lives until the pieces have been
    // copied and is dropped on every return below.
    side_stripe s;
    if (int rc = lookup(kv_arg(n, 1), cols, &s)) return kbi_fail(rc);
    if (!scratch_labels(cols, &s)) return kbi_fail(3900);
    std::vector<std::vector<std::string>> pieces;
    if (s.form && s.ms) {
        strpool **pools = ms_element_label_pools(s.ms, w, abbrev ? 1 : 0, 0, colon != 0 ? 1 : 0);
        if (pools) {
            for (int i = 0; i < s.ms->nel; ++i) {
                std::vector<std::string> row;
                // A null entry in pools gives an empty row and not a skipped one, so that row i of
                // the result still belongs to element i.
                for (int k = 0; pools[i] && k < pools[i]->count; ++k) row.emplace_back(pools[i]->items[k]);
                pieces.push_back(row);
            }
            ms_element_label_pools_free(s.ms, pools);
        }
    }
    // There are at least two columns, even with no elements, so a name without a stripe gives a 0
    // by 2 result.
    size_t L = 2;
    for (const auto &row : pieces) L = row.size() > L ? row.size() : L;
    KavuValue *r = kv_new_matrix(KV_STRING, pieces.size(), L);
    if (!r) return;
    void **el = static_cast<void **>(r->data);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto &row = pieces[i];
        for (size_t k = 0; k < row.size(); ++k) {
            // The first piece in column 1, the others aligned to the right.
            const size_t col = k == 0 ? 0 : L - (row.size() - k);
            if (!row[k].empty() &&
                kv_str_set(el, static_cast<int64_t>(i * L + col), row[k].data(), static_cast<int32_t>(row[k].size()))) {
                // The result has not been handed over yet, so it is freed here before the error is
                // raised.
                kv_free_value(r);
                return kbi_fail(3900);
            }
        }
    }
    kv_builtin_return(n, r);
}

// Reads with one argument and stores with two. Both use the same (c + 1) by 2 layout: sumw in the
// first cell, then one row per element. With 3 elements the matrix is 4 by 2, and element 2 sits
// in cells 6 and 7.
void fvinfo(int32_t n, bool cols)
{
    side_stripe s;
    if (int rc = lookup(kv_arg(n, 1), cols, &s)) return kbi_fail(rc);
    ms_stripe *ms = s.form ? s.ms : nullptr;
    const int c = ms ? ms->nel : 0;
    if (n == 1) {
        KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(c) + 1, 2);
        if (!r) return;
        double *out = kv_real(r);
        // Zeros come first because missing values are skipped below and so read as 0. Without a
        // stripe the answer is a single row of zeros.
        for (int k = 0; k < 2 * (c + 1); ++k) out[k] = 0;
        if (ms) {
            out[0] = ms->sumw;
            for (int i = 0; i < c; ++i) {
                const double a = ms_fvinfo_get1(ms, i), b = ms_fvinfo_get2(ms, i);
                if (!kbi_missing(a)) out[2 * (i + 1)] = a;
                if (!kbi_missing(b)) out[2 * (i + 1) + 1] = b;
            }
        }
        kv_builtin_return(n, r);
        return;
    }
    const KavuValue *F = kv_arg(n, 2);
    // The type of F is checked even when the name has no stripe. Its shape can be checked only
    // after c is known from a stripe.
    if (int rc = kbi_need_value(F)) return kbi_fail(rc);
    if (int rc = kbi_need_array(F)) return kbi_fail(rc);
    if (int rc = kbi_need_real(F)) return kbi_fail(rc);
    if (!ms) return kbi_return_empty(n);
    if (F->rows != c + 1 || F->cols != 2) return kbi_fail(3200);
    if (ms->fvstate == 0 && ms_finalize_fv(ms)) return kbi_return_empty(n);
    const double *f = static_cast<const double *>(F->data);
    ms->sumw = f[0];
    for (int i = 0; i < c; ++i) {
        // A missing first value skips the whole element, so both of its stored numbers stay as
        // they were.
        if (kbi_missing(f[2 * (i + 1)])) continue;
        ms_fvinfo_set1(ms, i, f[2 * (i + 1)]);
        ms_fvinfo_set2(ms, i, f[2 * (i + 1) + 1]);
    }
    // Set after the values are in. As it is not 0, a later store through this function does not
    // finalize the stripe again.
    ms->fvstate = 2;
    kbi_return_empty(n);
}

// The number of levels of the term of element i: a factor's levels, the
// product of an interaction's factor parts' levels, else 1.
double term_levels(const ms_stripe *ms, int i)
{
    // Elements without a term or a term record count as one level. The type is tested before each
    // cast, because rec is read as a different structure for each type.
    const ms_element *el = ms->heap[i].h_el;
    const ms_term *t = el ? el->term : nullptr;
    if (!t || !t->rec) return 1;
    if (t->type == MS_TT_factor) return static_cast<const ms_fterm *>(t->rec)->nlevels;
    if (t->type == MS_TT_interaction || t->type == MS_TT_product) {
        const auto *it = static_cast<const ms_iterm *>(t->rec);
        double p = 1;
        // Factors with 2 and 3 levels give 1 * 2 * 3 = 6. A part with no factor multiplies by 1
        // and changes nothing.
        for (int k = 0; k < it->nfacs; ++k) p *= it->factor[k] ? it->factor[k]->nlevels : 1;
        return p;
    }
    return 1;
}

// kind 0 index, 1 levels, 2 size, 3 omit.
void term_structure(int32_t n, bool cols, int kind)
{
    side_stripe s;
    if (int rc = lookup(kv_arg(n, 1), cols, &s)) return kbi_fail(rc);
    const ms_stripe *ms = s.form ? s.ms : nullptr;
    const int c = ms ? ms->nel : 0;
    // The index has a row per element and two columns, while the other kinds have a row per term.
    // That is why it is answered before the runs are gathered.
    if (kind == 0) {
        KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(c), 2);
        if (!r) return;
        if (c) ms_term_index(ms, kv_real(r), c);
        kv_builtin_return(n, r);
        return;
    }
    // The number of terms is not known until they have been walked, so the values are gathered
    // here and copied into a result of the exact length.
    std::vector<double> runs(static_cast<size_t>(c) + 1, 0.0);
    int count = 0;
    if (ms && c) {
        if (kind == 2) {
            count = ms_term_sizes(ms, runs.data(), c);
        } else if (kind == 3) {
            count = ms_term_omits(ms, runs.data(), c);
        } else {
            // ms_term_span gives the position where the next term starts. With one term on
            // elements 0 to 2 and another on element 3, i goes 0, 3, 4 and two values are stored.
            for (int i = 0; i < c; i = ms_term_span(ms, i)) runs[static_cast<size_t>(count++)] = term_levels(ms, i);
        }
    }
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(count), 1);
    if (!r) return;
    for (int k = 0; k < count; ++k) kv_real(r)[k] = runs[static_cast<size_t>(k)];
    kv_builtin_return(n, r);
}

// Cuts the text at its first zero byte, because the find functions take C strings. The length then
// agrees with what they will read.
std::string text_at(const KavuValue *v, int64_t k)
{
    const kbi_text t = kbi_text_at(v, k);
    std::string s(t.p, static_cast<size_t>(t.n));
    s.resize(std::strlen(s.c_str()));
    return s;
}

// numb (equations false: S of (equation, name) rows) and eqnumb (E).
void numbers(int32_t n, bool cols, bool equations)
{
    const KavuValue *S = kv_arg(n, 2);
    if (int rc = kbi_need_value(S)) return kbi_fail(rc);
    if (int rc = kbi_need_array(S)) return kbi_fail(rc);
    if (int rc = kbi_need_string(S)) return kbi_fail(rc);
    // Equation lookups take one column. Element lookups take two, with row i in cells 2 * i and 2
    // * i + 1.
    if (S->cols != (equations ? 1 : 2)) return kbi_fail(3200);
    side_stripe s;
    if (int rc = lookup(kv_arg(n, 1), cols, &s)) return kbi_fail(rc);
    const ms_stripe *ms = s.form ? s.ms : nullptr;
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(S->rows), 1);
    if (!r) return;
    double *out = kv_real(r);
    // Every row starts as missing, so a name that is not found, or a matrix without a stripe,
    // needs no further handling.
    for (int64_t i = 0; i < S->rows; ++i) out[i] = MISSING;
    if (ms && ms->nel > 0) {
        const size_t cap = mac_capacity();
        ms_desc_scope work;
        if (!work.p) {
            kv_free_value(r);
            return kbi_fail(3900);
        }
        for (int64_t i = 0; i < S->rows; ++i) {
            // A fresh parse context for each row keeps anything left by one lookup out of the
            // next.
            parse_ctx pc{};
            int found = -1;
            if (equations) {
                const std::string e = text_at(S, i);
                // Equation numbers already start at 1 and are stored as they come. Element
                // positions start at 0 and get 1 added further down.
                if (ms_find_eq(&pc, ms, e.c_str(), 1, &found) == 0 && found >= 1) out[i] = found;
                continue;
            }
            const std::string eq = text_at(S, 2 * i), name = text_at(S, 2 * i + 1);
            if (eq.empty() && name.empty()) {
                out[i] = 1;
                continue;
            }
            // The pair ("eq1", "x") becomes "eq1:x", ("", "x") becomes "x", and ("eq1", "")
            // becomes "eq1:", where the colon marks the text as an equation.
            const std::string text = eq.empty() ? name : name.empty() ? eq + ":" : eq + ":" + name;
            if (text.size() >= cap) {
                kv_free_value(r);
                return kbi_fail(3300);
            }
            if (ms_find(&pc, ms, -1, text.c_str(), 2, 1, &found, work.p) == 0 && found >= 0) out[i] = found + 1;
        }
    }
    kv_builtin_return(n, r);
}

// Returns a column of 0 and 1, one row per element. An element without a record counts as 0, and
// no stripe gives no rows.
void freeparm(int32_t n, bool cols)
{
    side_stripe s;
    if (int rc = lookup(kv_arg(n, 1), cols, &s)) return kbi_fail(rc);
    const ms_stripe *ms = s.form ? s.ms : nullptr;
    const int c = ms ? ms->nel : 0;
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(c), 1);
    if (!r) return;
    for (int i = 0; i < c; ++i) {
        const ms_element *el = ms->heap[i].h_el;
        kv_real(r)[i] = el && el->freeparm ? 1 : 0;
    }
    kv_builtin_return(n, r);
}

// nfreeparms (lfs false) and nlfs.
void counts(int32_t n, bool cols, bool lfs)
{
    side_stripe s;
    if (int rc = lookup(kv_arg(n, 1), cols, &s)) return kbi_fail(rc);
    const ms_stripe *ms = s.form ? s.ms : nullptr;
    double x = MISSING;
    // A stripe with elements has at least one linear form, so a neq_fp of 0 is reported as 1.
    // Without a stripe both counts are missing.
    if (ms && ms->nel > 0) x = lfs ? (ms->neq_fp > 0 ? ms->neq_fp : 1) : static_cast<double>(ms->nfreeparms);
    kbi_return_real(n, x);
}

// The body is pasted in after cols is defined, so it can name both n and cols. The running name is
// built from the stem, so a stem must match the end of its Kavu name in the table: numb gives
// "kr_matrixrownumb()".
#define KBI_SIDES(stem, body)                                                                                 \
    void kbi_row_##stem(int32_t n, int32_t)                                                                   \
    {                                                                                                         \
        kv_vm.running_builtin = "kr_matrixrow" #stem "()";                                                   \
        const bool cols = false;                                                                              \
        body;                                                                                                 \
    }                                                                                                         \
    void kbi_col_##stem(int32_t n, int32_t)                                                                   \
    {                                                                                                         \
        kv_vm.running_builtin = "kr_matrixcol" #stem "()";                                                   \
        const bool cols = true;                                                                               \
        body;                                                                                                 \
    }

// The last argument picks the variant within a shared worker, such as 0 to 3 for the four term
// queries.
KBI_SIDES(stripe_split, label_pieces(n, cols, false))
KBI_SIDES(stripe_abbrev, label_pieces(n, cols, true))
KBI_SIDES(stripe_fvinfo, fvinfo(n, cols))
KBI_SIDES(stripe_term_index, term_structure(n, cols, 0))
KBI_SIDES(stripe_term_levels, term_structure(n, cols, 1))
KBI_SIDES(stripe_term_size, term_structure(n, cols, 2))
KBI_SIDES(stripe_term_omit, term_structure(n, cols, 3))
KBI_SIDES(numb, numbers(n, cols, false))
KBI_SIDES(eqnumb, numbers(n, cols, true))
KBI_SIDES(freeparm, freeparm(n, cols))
KBI_SIDES(nfreeparms, counts(n, cols, false))
KBI_SIDES(nlfs, counts(n, cols, true))

#undef KBI_SIDES

}  // namespace

// The two numbers are the fewest and the most arguments. The workers read their arguments by
// position without checking n, so these limits must agree with what they read. The null row ends
// the list.
const KavuBuiltinImpl kbi_family_stripe_queries[] = {
    {"kr_matrixrowstripe_split", kbi_row_stripe_split, 2, 3},
    {"kr_matrixcolstripe_split", kbi_col_stripe_split, 2, 3},
    {"kr_matrixrowstripe_abbrev", kbi_row_stripe_abbrev, 2, 3},
    {"kr_matrixcolstripe_abbrev", kbi_col_stripe_abbrev, 2, 3},
    {"kr_matrixrowstripe_fvinfo", kbi_row_stripe_fvinfo, 1, 2},
    {"kr_matrixcolstripe_fvinfo", kbi_col_stripe_fvinfo, 1, 2},
    {"kr_matrixrowstripe_term_index", kbi_row_stripe_term_index, 1, 1},
    {"kr_matrixcolstripe_term_index", kbi_col_stripe_term_index, 1, 1},
    {"kr_matrixrowstripe_term_levels", kbi_row_stripe_term_levels, 1, 1},
    {"kr_matrixcolstripe_term_levels", kbi_col_stripe_term_levels, 1, 1},
    {"kr_matrixrowstripe_term_size", kbi_row_stripe_term_size, 1, 1},
    {"kr_matrixcolstripe_term_size", kbi_col_stripe_term_size, 1, 1},
    {"kr_matrixrowstripe_term_omit", kbi_row_stripe_term_omit, 1, 1},
    {"kr_matrixcolstripe_term_omit", kbi_col_stripe_term_omit, 1, 1},
    {"kr_matrixrownumb", kbi_row_numb, 2, 2},
    {"kr_matrixcolnumb", kbi_col_numb, 2, 2},
    {"kr_matrixroweqnumb", kbi_row_eqnumb, 2, 2},
    {"kr_matrixcoleqnumb", kbi_col_eqnumb, 2, 2},
    {"kr_matrixrowfreeparm", kbi_row_freeparm, 1, 1},
    {"kr_matrixcolfreeparm", kbi_col_freeparm, 1, 1},
    {"kr_matrixrownfreeparms", kbi_row_nfreeparms, 1, 1},
    {"kr_matrixcolnfreeparms", kbi_col_nfreeparms, 1, 1},
    {"kr_matrixrownlfs", kbi_row_nlfs, 1, 1},
    {"kr_matrixcolnlfs", kbi_col_nlfs, 1, 1},
    {nullptr, nullptr},
};
