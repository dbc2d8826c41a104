// Row and column labels of named matrices from Kavu: kr_matrixrowstripe()
// and kr_matrixcolstripe() read or set the (equation, name) pairs,
// kr_matrixrowprefixnames() and kr_matrixcolprefixnames() the equation
// prefixes. The posted e(b), e(V) and e(Cns) take their labels from the
// coefficient names the estimation command posted.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/kavu/builtins/bridge/kbi_names.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/ops/nmat_helpers.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe/ms_types.h"

namespace {

// Reads and replaces the labels and equation prefixes of a named matrix, one side at a time. With
// one argument an entry returns a string matrix, taken from the stripe or, for labels, numbered
// when no stripe fits. With two arguments it checks the input, builds a complete new stripe under
// the SCRATCH name and calls install, so a failure while building leaves the old labels in place.
// Reading also serves the posted e() matrices, while setting accepts ordinary matrices alone.
constexpr const char *SCRATCH = "<mat1>";
constexpr size_t TEXT_CAP = 5292;
// The limit leaves out the colon that set_labels puts between the two parts, so the longest joined
// text is 5291 characters.
constexpr size_t LABEL_MAX = 5290;   // equation and name together
// Measured before surrounding quotes are removed, so a quoted prefix can hold 303 characters.
constexpr size_t PREFIX_MAX = 305;

// What a name finds: its class and the form of the matrix served.
struct target {
    int cls = 0;         // 9, 22, 27; 0 for kinds that name no matrix
    int form = 0;        // 1 ordinary; 2/3 e(V); 4/5 e(b); 6 e(Cns); 0 nothing
    int32_t rows = 0, cols = 0;
    // A copy, because the parsed name in settable_target is gone by the time install needs it.
    std::string name;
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

// Parses the name argument (3300) and finds the matrix.
int find_target(const KavuValue *arg, kbi_name_ref *ref, target *t)
{
    // A return of 0 means that the name was readable, not that a matrix exists. Callers look at
    // form, which stays 0 when nothing was found.
    std::string name;
    if (int rc = kbi_text_arg(arg, &name)) return rc;
    if (kbi_name_arg(name, ref)) return 3300;
    t->cls = class_of(ref->kind);
    t->name = ref->name;
    if (!t->cls) return 0;
    // The shared class setting is put back after the lookup, so asking for labels does not change
    // it for other code.
    const int saved = matst.matrix_class;
    mat_ref found;
    nmat_lookup_special(&found, ref->name, t->cls);
    matst.matrix_class = saved;
    if (!found.handle.data) return 0;
    t->form = found.kind;
    t->rows = found.rows;
    t->cols = found.cols;
    return 0;
}

int stripe_kind(int cls, bool cols) { return cols ? mat_col_stripe_kind(cls) : mat_row_stripe_kind(cls); }

const ms_stripe *coefficient_names() { return ms_find_stripe("colnames", MAT_EST_STRIPE_KIND); }

// Counts a null stripe as having no elements, so callers can compare sizes without a null test.
int elements(const ms_stripe *ms) { return ms ? ms->nel : 0; }

// Equation (mode 0) or term (mode 2) or prefix (mode 1) text of element i,
// "_" written as empty.
std::string element_text(const ms_stripe *ms, int i, int mode)
{
    std::vector<char> buf(TEXT_CAP + 1, '\0');
    // A failed read gives the same empty string as an element without that text.
    if (ms_element_text(ms, i, mode, 0, 1, 0, buf.data(), static_cast<int64_t>(buf.size()))) return std::string();
    std::string s = buf.data();
    if (mode != 2 && s == "_") s.clear();
    return s;
}

// True means failure. An empty text is not written and counts as success, so its cell stays as
// kv_new_matrix made it.
bool put(KavuValue *r, int64_t k, const std::string &s)
{
    return !s.empty() && kv_str_set(static_cast<void **>(r->data), k, s.data(), static_cast<int32_t>(s.size()));
}

// The labels of one side: n rows of (equation, name).
void read_labels(int32_t n, bool cols)
{
    kbi_name_ref ref;
    target t;
    if (int rc = find_target(kv_arg(n, 1), &ref, &t)) return kbi_fail(rc);
    const int32_t count = t.form ? (cols ? t.cols : t.rows) : 0;
    KavuValue *r = kv_new_matrix(KV_STRING, static_cast<uint64_t>(count), 2);
    if (!r) return;
    // Both helpers return true on success, the reverse of put. Numbering starts at 1 and fills the
    // name column alone: "c" gives "c1", "c2" and so on.
    auto numbered = [&](const char *stem) {
        for (int32_t i = 0; i < count; ++i)
            if (put(r, 2 * i + 1, stem + std::to_string(i + 1))) return false;
        return true;
    };
    auto from = [&](const ms_stripe *ms, int limit) {
        for (int32_t i = 0; i < limit; ++i)
            if (put(r, 2 * i, element_text(ms, i, 0)) || put(r, 2 * i + 1, element_text(ms, i, 2))) return false;
        return true;
    };
    bool ok = true;
    const ms_stripe *coef = coefficient_names();
    if (t.form == 1) {
        const ms_stripe *ms = ms_find_stripe(t.name.c_str(), stripe_kind(t.cls, cols));
        // An ordinary matrix uses its stripe when the sizes agree exactly. Otherwise it reads as
        // numbered, so a matrix without labels still gives one name per row or column.
        ok = ms && elements(ms) == count ? from(ms, count) : numbered(cols ? "c" : "r");
    } else if (t.form == 4 || t.form == 5 || t.form == 2 || t.form == 3) {
        // The rows of e(b) are the one side here that does not describe coefficients, so they read
        // as "y1". Elsewhere the coefficient names may outnumber the matrix, and the first count
        // of them are used.
        const bool from_coef = cols || t.form == 2 || t.form == 3;
        if (!from_coef) {
            ok = numbered("y");
        } else if (elements(coef) >= count) {
            ok = from(coef, count);
        } else {
            ok = numbered("x");
        }
    } else if (t.form == 6) {
        if (!cols) {
            ok = numbered("r");
        } else if (elements(coef) + 1 == count) {
            // The coefficient names and the right-hand side "_r", in the
            // equation "_Cns" when the coefficients have equations.
            bool equations = false;
            // One named equation among the coefficients is enough. With 2 coefficients and count =
            // 3, the loop looks at elements 0 and 1, and the last row is written to cells 4 and 5.
            for (int32_t i = 0; i + 1 < count; ++i)
                if (!element_text(coef, i, 0).empty()) equations = true;
            ok = from(coef, count - 1) && !put(r, 2 * (count - 1), equations ? "_Cns" : "") &&
                 !put(r, 2 * (count - 1) + 1, "_r");
        } else {
            ok = numbered("x");
        }
    }
    // The partly filled result is freed here, since it has not been handed to the caller.
    if (!ok) {
        kv_free_value(r);
        return kbi_fail(3900);
    }
    kv_builtin_return(n, r);
}

// The checks of a setting call: the name of an ordinary matrix with n > 0
// on that side, settable; 0 with *t filled, or the error code.
int settable_target(const KavuValue *arg, bool cols, target *t, int32_t *count)
{
    kbi_name_ref ref;
    if (int rc = find_target(arg, &ref, t)) return rc;
    // Form 1 is demanded, so the posted matrices that share the coefficient names cannot be
    // relabelled through this path.
    if (kbi_name_settable(2, ref) || !t->cls || t->form != 1) return 3300;
    *count = cols ? t->cols : t->rows;
    return *count > 0 ? 0 : 3300;
}

// Gives the matrix the new stripe built under the scratch name; the old
// one goes only now.
void install(ms_stripe *ms, const target &t, int kind)
{
    // The old stripe goes first so that its name is free for the rename. Callers must have
    // finished reading the old stripe and finalizing the new one.
    ms_drop(t.name.c_str(), kind, 0);
    ms_rename(ms, t.name.c_str());
}

// Replaces all labels of one side. Shape and type are checked before the matrix is looked up, and
// nothing stored under its name changes until install.
void set_labels(int32_t n, bool cols)
{
    const KavuValue *S = kv_arg(n, 2);
    if (int rc = kbi_need_value(S)) return kbi_fail(rc);
    if (int rc = kbi_need_array(S)) return kbi_fail(rc);
    if (int rc = kbi_need_string(S)) return kbi_fail(rc);
    if (S->cols != 2) return kbi_fail(3200);
    target t;
    int32_t count = 0;
    if (int rc = settable_target(kv_arg(n, 1), cols, &t, &count)) return kbi_fail(rc);
    // Either one row per label or no rows at all. No rows means a reset to numbered names.
    if (S->rows != count && S->rows != 0) return kbi_fail(3200);
    const int kind = stripe_kind(t.cls, cols);
    // Clears any stripe still held under the shared scratch name before a new one is created
    // there.
    ms_drop(SCRATCH, kind, 0);
    ms_stripe *ms = ms_create(SCRATCH, kind, count);
    if (!ms) return kbi_fail(3900);
    // Used for each failure after the scratch stripe exists, so that it does not stay behind in
    // the store.
    auto fail = [&](int code) {
        ms_drop(SCRATCH, kind, 0);
        kbi_fail(code);
    };
    if (S->rows == 0) {
        if (ms_fill_numbered(ms, cols ? "c" : "r")) return fail(3900);
        install(ms, t, kind);
        return kbi_return_empty(n);
    }
    ms_desc_scope parsed;
    if (!parsed.p) return fail(3900);
    // The labels are parsed under at least 1499: a user version of 1300 is raised to it, and 1600
    // is kept.
    const int version = interp.user_version < 1499 ? 1499 : interp.user_version;
    for (int64_t i = 0; i < S->rows; ++i) {
        const kbi_text e = kbi_text_at(S, 2 * i), m = kbi_text_at(S, 2 * i + 1);
        std::string eq(e.p, static_cast<size_t>(e.n)), name(m.p, static_cast<size_t>(m.n));
        // Each text ends at its first zero byte, so the lengths tested below are those the parser
        // will see.
        eq.resize(std::strlen(eq.c_str()));
        name.resize(std::strlen(name.c_str()));
        // Each row needs a name, while the equation may be empty. One bad row rejects the whole
        // call.
        if (name.empty() || eq.size() + name.size() > LABEL_MAX) return fail(3300);
        std::string text = eq.empty() ? name : eq + ":" + name;
        // The command line's parse state is not disturbed: the element is
        // read from a context of its own.
        parse_ctx pc{};
        if (ms_desc_parse(&pc, parsed.p, text.c_str(), version, 0, 0, 1)) return fail(3300);
        // Elements are appended in row order, which is what ties row i of S to row or column i of
        // the matrix.
        if (ms_append_desc(ms, parsed.p)) return fail(3900);
    }
    // Finalizing needs all elements in place, and doing it before install means a failure here
    // still leaves the old stripe in use.
    if (ms_finalize_fv(ms)) return fail(3900);
    install(ms, t, kind);
    kbi_return_empty(n);
}

// Returns one prefix per row or column. Where no stripe applies the cells are left unwritten, and
// no numbered names are made up as in read_labels.
void read_prefixes(int32_t n, bool cols)
{
    kbi_name_ref ref;
    target t;
    if (int rc = find_target(kv_arg(n, 1), &ref, &t)) return kbi_fail(rc);
    const int32_t count = t.form ? (cols ? t.cols : t.rows) : 0;
    KavuValue *r = kv_new_matrix(KV_STRING, static_cast<uint64_t>(count), 1);
    if (!r) return;
    const ms_stripe *ms = nullptr;
    if (t.form == 1)
        ms = ms_find_stripe(t.name.c_str(), stripe_kind(t.cls, cols));
    else if (t.form == 2 || t.form == 3 || (cols && t.form != 0))
        ms = coefficient_names();
    // The sizes must match exactly. The columns of e(Cns), one more than the coefficients,
    // therefore give no prefixes when the names match the coefficients.
    if (ms && elements(ms) == count)
        for (int32_t i = 0; i < count; ++i)
            if (put(r, i, element_text(ms, i, 1))) {
                kv_free_value(r);
                return kbi_fail(3900);
            }
    kv_builtin_return(n, r);
}

// Rebuilds the stripe from the old one with new prefixes, so the other parts of each label are
// carried over element by element.
void set_prefixes(int32_t n, bool cols)
{
    const KavuValue *P = kv_arg(n, 2);
    if (int rc = kbi_need_value(P)) return kbi_fail(rc);
    if (int rc = kbi_need_array(P)) return kbi_fail(rc);
    if (int rc = kbi_need_string(P)) return kbi_fail(rc);
    if (P->cols != 1) return kbi_fail(3200);
    target t;
    int32_t count = 0;
    if (int rc = settable_target(kv_arg(n, 1), cols, &t, &count)) return kbi_fail(rc);
    if (P->rows != count && P->rows != 0) return kbi_fail(3200);
    // Unlike in set_labels, no rows means no change here.
    if (P->rows == 0) return kbi_return_empty(n);
    const int kind = stripe_kind(t.cls, cols);
    // The old stripe is the source of the copy, so it has to stay in the store until install.
    const ms_stripe *old = ms_find_stripe(t.name.c_str(), kind);
    if (!old) return kbi_fail(3900);
    // The texts are checked before anything is built.
    std::vector<std::string> prefixes;
    for (int64_t i = 0; i < P->rows; ++i) {
        const kbi_text e = kbi_text_at(P, i);
        std::string p(e.p, static_cast<size_t>(e.n));
        p.resize(std::strlen(p.c_str()));
        if (p.size() > PREFIX_MAX) return kbi_fail(3300);
        if (!p.empty() && p[0] == '"') {
            // A lone quote is rejected, being both first and last character. The text "ab" with
            // its quotes has 4 characters, and substr(1, 2) keeps the two inside.
            if (p.size() < 2 || p.back() != '"') return kbi_fail(3300);
            p = p.substr(1, p.size() - 2);
        }
        // "_" stands for no prefix, whether or not it was quoted.
        prefixes.push_back(p == "_" ? std::string() : p);
    }
    ms_drop(SCRATCH, kind, 0);
    ms_stripe *ms = ms_create(SCRATCH, kind, count);
    if (!ms) return kbi_fail(3900);
    auto fail = [&](int code) {
        ms_drop(SCRATCH, kind, 0);
        kbi_fail(code);
    };
    ms_desc_scope el;
    if (!el.p) return fail(3900);
    for (int32_t i = 0; i < count; ++i) {
        // One descriptor serves all elements, so it is cleared to keep parts of one label out of
        // the next.
        ms_desc_clear(el.p);
        if (ms_get_desc(old, i, el.p)) return fail(3900);
        // An empty entry leaves in place whatever prefix ms_get_desc read from the old stripe.
        if (!prefixes[static_cast<size_t>(i)].empty())
            ms_text_copy(el.p->eqprefix, prefixes[static_cast<size_t>(i)].c_str(), sizeof el.p->eqprefix);
        if (ms_append_desc(ms, el.p)) return fail(3900);
    }
    if (ms_finalize_fv(ms)) return fail(3900);
    install(ms, t, kind);
    kbi_return_empty(n);
}

// The running name is set before any work, so it is in place when a check fails. The table allows
// one or two arguments, so anything other than 1 is a setting call.
void kbi_rowstripe(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_matrixrowstripe()";
    if (n == 1) return read_labels(n, false);
    set_labels(n, false);
}

void kbi_colstripe(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_matrixcolstripe()";
    if (n == 1) return read_labels(n, true);
    set_labels(n, true);
}

void kbi_rowprefixes(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_matrixrowprefixnames()";
    if (n == 1) return read_prefixes(n, false);
    set_prefixes(n, false);
}

void kbi_colprefixes(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_matrixcolprefixnames()";
    if (n == 1) return read_prefixes(n, true);
    set_prefixes(n, true);
}

}  // namespace

// The argument limits of 1 and 2 are what the entries rely on to choose between reading and
// setting. The null row ends the list.
const KavuBuiltinImpl kbi_family_stripes[] = {
    {"kr_matrixrowstripe", kbi_rowstripe, 1, 2},
    {"kr_matrixcolstripe", kbi_colstripe, 1, 2},
    {"kr_matrixrowprefixnames", kbi_rowprefixes, 1, 2},
    {"kr_matrixcolprefixnames", kbi_colprefixes, 1, 2},
    {nullptr, nullptr},
};
