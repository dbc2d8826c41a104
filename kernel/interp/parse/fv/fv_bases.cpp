// Bases, level lists and contrast codings of factor-variable records: a
// new record's first levels, merging later mentions, o lists inside
// interactions, user-defined contrast rows and the contrast names and
// reference levels.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fv_internal.h"

namespace {

// Replaces the level and omitted arrays of f by new ones of n entries.
int new_level_arrays(fv_fvar *f, const std::vector<int32_t> &levels, const std::vector<uint8_t> &marks)
{
    const char *name = fv_record_name(f);
    // The arrays' kind lies as far from FVK_LEVELS as the record's own kind lies from FVK_FVAR, so
    // each family of records keeps its arrays in the matching family of level objects.
    const int kind = nobj_record(f)->kind - FVK_FVAR + FVK_LEVELS;
    const int n = static_cast<int>(levels.size());
    // Both arrays are allocated before anything in f changes: on 950 the record still has its old
    // levels, marks and count. The lists are never empty here, since both callers return early
    // when there is no level to store.
    auto *lv = static_cast<int32_t *>(nobj_alloc(name, kind, n, sizeof(int32_t) * static_cast<size_t>(n)));
    if (!lv) return 950;
    auto *om = static_cast<uint8_t *>(nobj_alloc(name, kind, n, static_cast<size_t>(n)));
    if (!om) {
        nobj_free(lv);
        return 950;
    }
    std::memcpy(lv, levels.data(), sizeof(int32_t) * static_cast<size_t>(n));
    std::memcpy(om, marks.data(), static_cast<size_t>(n));
    nobj_free(f->levels);
    nobj_free(f->omitted);
    f->levels = lv;
    f->omitted = om;
    f->nlevels = n;
    return 0;
}

int base_conflict(const char *name)
{
    std::string s = name ? name : "";
    err_print(s + ": factor variable base category conflict\n");
    return 198;
}

int coding_conflict(const char *name)
{
    err_print(std::string(name) + ":  factor variable coding operator conflict\n");
    return 198;
}

// The value a value-label text stands for.
int label_value(int var, const char *name, const std::string &text, int32_t *out)
{
    // Variable numbers are 1-based and the label names sit in fixed slots, so variable 3 reads
    // slot 2. A number outside 1..K, such as 0 for no variable, is reported as the text not being
    // found.
    if (var <= 0 || var > static_cast<int>(dsa_sys.mirror.K)) return err_not_found(text.c_str());
    const char *label = dsa_sys.mirror.lbl + static_cast<size_t>(var - 1) * DSA_LBL_SLOT;
    if (!*label) {
        err_print(std::string("variable ") + name + " does not have a value label\n");
        return 111;
    }
    const auto *set = static_cast<const vlab_set *>(nobj_find_payload(label, NOBJ_VALUE_LABEL));
    if (!set) return err_not_found(text.c_str());
    // A non-zero result from vlab_value means that no value carries this text; x is read only
    // after that test.
    double x;
    if (vlab_value(set, text.c_str(), &x)) {
        err_print("\"" + text + "\" not found in value label " + label + "\n");
        return 111;
    }
    *out = static_cast<int32_t>(x);
    return 0;
}

}  // namespace

// Translates the base operator of one mention into a rule and its argument. The argument stays 0
// for rules that need none. A label is resolved to its number at once and becomes FVR_VALUE, so
// later mentions compare by value, however the base was written. When the label lookup fails, the
// rule has already been overwritten, so a caller that must keep the old one passes copies.
int fvspec_base(int32_t *rule, int32_t *arg, int var, const fvop_spec *spec, const char *name)
{
    *arg = 0;
    switch (spec->base.kind) {
    case FVB_NONE: *rule = FVR_NONE_GIVEN; return 0;
    case FVB_VALUE: *rule = FVR_VALUE, *arg = spec->base.value; return 0;
    case FVB_NTH: *rule = FVR_NTH, *arg = spec->base.n; return 0;
    case FVB_FIRST: *rule = FVR_FIRST; return 0;
    case FVB_FREQ: *rule = FVR_FREQ; return 0;
    case FVB_LAST: *rule = FVR_LAST; return 0;
    case FVB_NOBASE: *rule = FVR_NOBASE; return 0;
    case FVB_LABEL:
        *rule = FVR_VALUE;
        return label_value(var, name, spec->base.text, arg);
    default: *rule = FVR_NONE_GIVEN; return 0;
    }
}

// The first mention that names a base decides; later ones must agree or leave the base out. The
// comparison is between rules, not between the levels they would pick: after FVR_VALUE with 3, a
// mention of value 3 or of a label standing for 3 passes, while "first" gives 198 even if 3 is the
// lowest level.
int fvspec_base_check(int32_t *rule, int32_t *arg, int var, const fvop_spec *spec, const char *name)
{
    if (*rule == FVR_NONE_GIVEN) return fvspec_base(rule, arg, var, spec, name);
    bool agree = true;
    switch (spec->base.kind) {
    case FVB_NONE: break;
    case FVB_VALUE: agree = *rule == FVR_VALUE && *arg == spec->base.value; break;
    case FVB_NTH: agree = *rule == FVR_NTH && *arg == spec->base.n; break;
    case FVB_FIRST: agree = *rule == FVR_FIRST; break;
    case FVB_FREQ: agree = *rule == FVR_FREQ; break;
    case FVB_LAST: agree = *rule == FVR_LAST; break;
    case FVB_NOBASE: agree = *rule == FVR_NOBASE; break;
    case FVB_LABEL: {
        int32_t v = 0;
        if (int rc = label_value(var, name, spec->base.text, &v)) return rc;
        agree = *rule == FVR_VALUE && *arg == v;
        break;
    }
    default: break;
    }
    return agree ? 0 : base_conflict(name);
}

// Copies the levels of a mention, which must be ascending, and slips the base in at its sorted
// place with its omitted mark set. A negative base means none is known yet. With levels 1 3 5,
// base 2 gives 1 2 3 5 with marks 0 1 0 0, base 3 gives 1 3 5 with marks 0 1 0, and base 7 is
// appended by the step after the loop.
int fvar_levels_from_spec(fv_fvar *fvar, const fvop_spec *spec, int32_t base, bool in_interaction)
{
    if (base >= 0) fvar->base_level = base;
    if (spec->levels.empty() && base < 0) return 0;
    std::vector<int32_t> lv;
    std::vector<uint8_t> marks;
    lv.reserve(spec->levels.size() + 1);
    bool placed = base < 0;
    for (size_t i = 0; i < spec->levels.size(); ++i) {
        const int32_t v = spec->levels[i];
        uint8_t m = spec->marks[i];
        if (!placed && base < v) {
            lv.push_back(base);
            marks.push_back(1);
            placed = true;
        }
        if (!placed && base == v) {
            m = 1;   // the base is already listed: it is marked, not added again
            placed = true;
        }
        lv.push_back(v);
        marks.push_back(m);
    }
    if (!placed) {
        lv.push_back(base);
        marks.push_back(1);
    }
    // Inside an interaction the marks are not kept on the record, which other terms may share;
    // fvar_olist_put holds the omitted levels there under the variable's name and operator.
    if (in_interaction) std::fill(marks.begin(), marks.end(), 0);
    if (int rc = new_level_arrays(fvar, lv, marks)) return rc;
    fvar->level_cap = fvar->nlevels;
    // Only levels the user listed fix the set. A list that consists of the base alone leaves
    // levels_fixed as it was.
    if (spec->levels_given) fvar->levels_fixed = 1;
    return 0;
}

// Merges two ascending lists into one. A level in both appears once with its marks combined:
// record levels 1 3 and mentioned levels 2 3 give 1 2 3, and 3 is omitted if either side marked
// it. With keep_marks false the mention's marks count as 0, but those already on the record stay.
int fvar_levels_merge(fv_fvar *fvar, const fvop_spec *spec, bool keep_marks)
{
    if (fvar->nlevels == 0 && spec->levels.empty()) return 0;
    std::vector<int32_t> lv;
    std::vector<uint8_t> marks;
    const int n = fvar->nlevels;
    const size_t m = spec->levels.size();
    int a = 0;
    size_t b = 0;
    while (a < n || b < m) {
        int32_t v;
        uint8_t f;
        if (b >= m || (a < n && fvar->levels[a] < spec->levels[b])) {
            v = fvar->levels[a], f = fvar->omitted ? fvar->omitted[a] : 0, ++a;
        } else if (a >= n || spec->levels[b] < fvar->levels[a]) {
            v = spec->levels[b], f = keep_marks ? spec->marks[b] : 0, ++b;
        } else {
            v = fvar->levels[a];
            f = static_cast<uint8_t>((fvar->omitted ? fvar->omitted[a] : 0) | (keep_marks ? spec->marks[b] : 0));
            ++a, ++b;
        }
        // Keeps the result strictly ascending when one of the lists repeats a level.
        if (!lv.empty() && v <= lv.back()) continue;
        lv.push_back(v);
        marks.push_back(f);
    }
    const int cap = n + static_cast<int>(m);
    if (int rc = new_level_arrays(fvar, lv, marks)) return rc;
    fvar->level_cap = cap;
    if (spec->levels_given) fvar->levels_fixed = 1;
    return 0;
}

// Folds a later mention of a variable into its existing record. The checks run in turn and each
// stores its result before the next, so a coding conflict is returned after the base has been
// updated; a caller has to treat any non-zero code as ending the whole parse of the list.
int fvar_merge_spec(fv_fvar *fvar, fv_fvar **out, int var, const fvop_spec *spec, bool latent,
                    bool in_interaction)
{
    const char *name = fv_record_name(fvar);
    if ((fvar->latent != 0) != latent) return coding_conflict(name);
    if (latent) {
        // latent_levels_check takes a counted list, the number of levels first: levels 1 2 3 are
        // passed as 3 1 2 3.
        std::vector<int32_t> lv(spec->levels.size() + 1);
        lv[0] = static_cast<int32_t>(spec->levels.size());
        std::copy(spec->levels.begin(), spec->levels.end(), lv.begin() + 1);
        if (int rc = latent_levels_check(name, lv.data())) return rc;
    }
    // Working on copies keeps the record's rule and argument intact when the mention conflicts or
    // its label is unknown.
    int32_t rule = fvar->base_rule, arg = fvar->base_arg;
    if (int rc = fvspec_base_check(&rule, &arg, var, spec, name)) return rc;
    fvar->base_rule = rule;
    fvar->base_arg = arg;
    if (rule == FVR_VALUE) fvar->base_level = arg;
    // A mention without a coding accepts whatever the record has, and a record without one adopts
    // the mention's. Two different explicit codings conflict.
    if (spec->coding != FVC_default) {
        if (fvar->coding != FVC_default && fvar->coding != spec->coding) return coding_conflict(name);
        fvar->coding = spec->coding;
    }
    if (int rc = fvar_levels_merge(fvar, spec, !in_interaction)) return rc;
    if (in_interaction)
        if (int rc = fvar_olist_put(name, &fvar->tsop, spec)) return rc;
    if (out) *out = fvar;
    return 0;
}

int fvar_olist_put(const char *name, const ts_operator *tsop, const fvop_spec *spec)
{
    void *found = nullptr;
    // Several o lists can share the variable's name, so the time-series operator has to match as
    // well.
    for (void *p = nobj_find_payload(name, FVK_OLIST); p && !found; p = nobj_next_same(p))
        if (ts_op_compare(&static_cast<fv_olist *>(p)->tsop, tsop) == 0) found = p;
    std::vector<int32_t> values;
    // An explicit list is refused once any list exists for the same name and operator, even one
    // that came from a base value. A base given by value is entered as a list of one level, but
    // only when no list exists yet; otherwise it is passed over without an error.
    if (!spec->omit.empty()) {
        if (found) {
            err_print("invalid interaction specification;\n");
            err_print_kmcl("{p 0 0 2}\nmultiple 'o' operators attached to a single variable are not allowed within an "
                           "interaction specification{p_end}\n");
            return 198;
        }
        values = spec->omit;
    } else if (!found && spec->base.kind == FVB_VALUE) {
        values.assign(1, spec->base.value);
    } else {
        return 0;
    }
    const size_t n = values.size();
    // Header and values share one block, with values pointing just behind the header, so they live
    // and are released together.
    auto *o = static_cast<fv_olist *>(
        nobj_alloc(name, FVK_OLIST, static_cast<int32_t>(n), sizeof(fv_olist) + sizeof(int32_t) * n));
    if (!o) return 950;
    std::memset(static_cast<void *>(o), 0, sizeof *o);
    if (tsop) o->tsop = *tsop;
    o->values = reinterpret_cast<int32_t *>(o + 1);
    std::memcpy(o->values, values.data(), sizeof(int32_t) * n);
    return 0;
}

namespace {

int conflicting_contrasts()
{
    err_print("invalid interaction specification;\n");
    err_print("conflicting user defined contrasts\n");
    return 198;
}

}  // namespace

// Adds one row of n user-defined contrast coefficients to term t. A continuous variable has no
// levels to contrast and is refused with 198. The count and the coding change only after the
// append has succeeded.
int fvlist_add_ucontrast_row(fvlist *fv, int t, const double *row, int n)
{
    fv_term *term = fv->terms[t];
    switch (term->kind) {
    case FVT_VAR: return err_report(198);
    case FVT_FACTOR: {
        auto *f = static_cast<fv_fvar *>(term->record);
        if (f->coding != FVC_default && f->coding != FVC_user) return coding_conflict(fv_record_name(f));
        double *rows = nobj_append_vector(fv_record_name(f), nobj_record(f)->kind - FVK_FVAR + FVK_LEVELS,
                                          f->ucontrast, f->ucontrast != nullptr, row, n);
        if (!rows) return 950;
        f->ucontrast = rows;
        f->ucontrast_rows++;
        f->coding = FVC_user;
        return 0;
    }
    case FVT_ITERM: {
        auto *it = static_cast<fv_iterm *>(term->record);
        // Rows that span the whole interaction live in slot 0 with a width of nfactor. Rows in any
        // later slot, or rows of another width in slot 0, belong to a different layout and cannot
        // be mixed with them: in a three-factor interaction, slot 0 must be empty or have width 3.
        for (int j = 1; j < it->nfactor; ++j)
            if (it->ucn[j] > 0) return conflicting_contrasts();
        if (it->ucn[0] > 0 && it->ucw[0] != it->nfactor) return conflicting_contrasts();
        double *rows = nobj_append_vector("fv_iterm", nobj_record(it)->kind - FVK_ITERM + FVK_CELLS, it->ucd[0],
                                          it->ucd[0] != nullptr, row, n);
        if (!rows) return 950;
        it->ucd[0] = rows;
        it->ucn[0]++;
        it->ucw[0] = it->nfactor;
        return 0;
    }
    default: return 0;
    }
}

int contrast_op_prefix(int code, char *dst, int cap, int *pos)
{
    // Indexed by the coding's number, so the order must follow the FVC codes. Numbers outside
    // 1..14 yield an empty prefix.
    static const char *const names[] = {"", "a", "ar", "g", "gw", "h", "hw", "j", "jw", "p", "pw", "q", "qw", "r", "u"};
    const char *name = code >= 1 && code <= 14 ? names[code] : "";
    const int len = static_cast<int>(std::strlen(name));
    // Equality is refused too, because the terminator needs a byte: at position 5, "gw" fits a
    // capacity of 8 but not of 7.
    if (*pos + len >= cap) return 1000;
    std::memcpy(dst + *pos, name, static_cast<size_t>(len) + 1);
    *pos += len;
    return 0;
}

int fvar_contrast_ref(const fv_fvar *f, int i)
{
    const int n = f->nlevels;
    if (!f->levels || i < 0 || i >= n) return -1;
    // Gives the one level that row i is compared with, or -1 when there is none. With levels 1 2
    // 3, FVC_a pairs row 0 with 2 and leaves the last row without a partner, and FVC_ar pairs row
    // 2 with 2 and leaves row 0 without. Helmert rows compare with the mean of all later levels,
    // which is a single level only for the next to last row; the reverse Helmert codings have one
    // only at row 1. FVC_r returns the base for every row, the base's own included.
    switch (f->coding) {
    case FVC_a: return i + 1 < n ? f->levels[i + 1] : -1;
    case FVC_ar: return i >= 1 ? f->levels[i - 1] : -1;
    case FVC_h: case FVC_hw: return i + 2 == n ? f->levels[i + 1] : -1;
    case FVC_j: case FVC_jw: return i == 1 ? f->levels[0] : -1;
    case FVC_r: return f->base_level;
    default: return -1;
    }
}
