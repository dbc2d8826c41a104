// Operator lists over terms (L(1/3).(x i.a a#c.z) gives one copy of every
// term per operator), the plain variables and factors of a list as terms
// of their own, and user-defined contrast rows.
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/tsop_prefix.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// The longest combined operator text accepted: 719 characters pass and 720 give error 1000.
constexpr size_t COMBINED_MAX = 719;

// The record's own operator text followed by operator k of the list,
// parsed into op.
int combined_operator(const ts_operator *own, bool has_own, const tsop_prefix &oplist, int k, ts_operator *op,
                      std::string *text)
{
    // The record's own operator comes first and the list's is added behind it, then the whole text
    // is parsed again. The result describes the full operator, so callers must pair it with the
    // variable before any operator, var_base.
    std::string add;
    tsop_text(oplist, k, &add);
    *text = has_own ? std::string(ts_op_text(own, false)) : std::string();
    *text += add;
    if (text->size() >= COMBINED_MAX + 1) return err_report(1000);
    return ts_op_parse(op, text->c_str());
}

// A list with no operators still counts as one pass, so terms are carried over once instead of
// vanishing.
int operator_count(const tsop_prefix &oplist) { return oplist.count > 0 ? oplist.count : 1; }

}  // namespace

int fvlist_tsop_expand_var(fvlist *fv, const tsop_prefix &oplist, bool omit, const fv_svar *svar)
{
    for (int k = 0; k < operator_count(oplist); ++k) {
        ts_operator op;
        std::string text;
        if (int rc = combined_operator(&svar->tsop, svar->has_tsop, oplist, k, &op, &text)) return rc;
        fv_svar *s = nullptr;
        // var_base is used because the combined operator already includes the record's own.
        // Applying L(1/2) to L.x gives lags 2 and 3 of x; starting from var, which may be a
        // temporary holding L.x, would count the first lag twice.
        if (int rc = fvlist_svar_get(fv, &s, fv_record_name(svar), svar->var_base, &op)) return rc;
        int rc;
        fv_term *t = fvlist_new_term(fv, &rc);
        if (!t) return rc;
        t->kind = FVT_VAR;
        t->flag = omit ? 1 : 0;
        t->record = s;
        fv->n_variable_terms++;
        if (omit) fv->n_omitted_variable_terms++;
    }
    return 0;
}

int fvlist_tsop_expand_fvar(fvlist *fv, const tsop_prefix &oplist, const fv_fvar *fvar)
{
    fvop_spec spec;
    // One specification serves every pass, since levels and base are the same for each operator.
    if (int rc = fvspec_from_fvar(&spec, fvar)) return rc;
    for (int k = 0; k < operator_count(oplist); ++k) {
        ts_operator op;
        std::string text;
        std::string add;
        tsop_text(oplist, k, &add);
        // Only the operator being added is checked here, not the combined text.
        if (int rc = fv_check_ts_ops(add.c_str(), 0)) return rc;
        if (int rc = combined_operator(&fvar->tsop, fvar->has_tsop, oplist, k, &op, &text)) return rc;
        if (int rc = fvlist_add_factor_term(fv, nullptr, fv_record_name(fvar), fvar->var_base, &op, &spec, false,
                                            false))
            return rc;
    }
    return 0;
}

// Each pass copies the interaction into a local template, swaps its variable and factor records
// for operated ones, and lets fvlist_combine_terms enter the result. All parts get the same
// operator: L(1/2) over a#c.z gives L1.a#L1.z and L2.a#L2.z, never a mix of lags.
int fvlist_tsop_expand_iterm(fvlist *fv, const tsop_prefix &oplist, const fv_iterm *iterm)
{
    fvop_spec spec;
    for (int k = 0; k < operator_count(oplist); ++k) {
        fv_template t;
        std::memset(static_cast<void *>(&t.rec), 0, sizeof t.rec);
        // This copies pointers, so the template shares its cell tables, contrast rows and latent
        // parts with the source and owns none of them.
        t.rec = *iterm;
        t.term.kind = FVT_ITERM;
        t.term.flag = 0;
        t.term.record = &t.rec;
        std::string add;
        tsop_text(oplist, k, &add);
        // An interaction of continuous parts alone skips the factor check.
        if (iterm->nfactor > 0)
            if (int rc = fv_check_ts_ops(add.c_str(), 1)) return rc;
        for (int j = 0; j < iterm->ncont; ++j) {
            const fv_svar *s = iterm->svar[j];
            ts_operator op;
            std::string text;
            if (int rc = combined_operator(&s->tsop, s->has_tsop, oplist, k, &op, &text)) return rc;
            if (int rc = fvlist_svar_get(fv, &t.rec.svar[j], fv_record_name(s), s->var_base, &op)) return rc;
        }
        for (int j = 0; j < iterm->nfactor; ++j) {
            const fv_fvar *f = iterm->fvar[j];
            if (int rc = fvspec_from_fvar(&spec, f)) return rc;
            ts_operator op;
            std::string text;
            if (int rc = combined_operator(&f->tsop, f->has_tsop, oplist, k, &op, &text)) return rc;
            if (int rc = fvlist_fvar_get(fv, &t.rec.fvar[j], fv_record_name(f), f->var_base, &op, &spec,
                                         f->latent != 0, false))
                return rc;
        }
        if (int rc = fvlist_combine_terms(fv, &t.term, nullptr, 0)) return rc;
    }
    return 0;
}

// The new list is built beside the old one and *owner changes only at the end, so an error leaves
// the caller's list in place. Null or empty text returns 0 with nothing replaced.
int fvlist_apply_tsop_list(fvlist **owner, const char *text)
{
    if (!text || !*text) return 0;
    tsop_prefix oplist;
    if (int rc = tsop_parse(text, &oplist)) return rc;
    fvlist *old = *owner;
    fvlist *fv = fvlist_create();
    if (!fv) return 950;
    for (int i = 0; i < old->n_terms; ++i) {
        const fv_term *t = old->terms[i];
        int rc = 0;
        switch (t->kind) {
        case FVT_VAR:
            rc = fvlist_tsop_expand_var(fv, oplist, t->flag != 0, static_cast<const fv_svar *>(t->record));
            break;
        case FVT_FACTOR: rc = fvlist_tsop_expand_fvar(fv, oplist, static_cast<const fv_fvar *>(t->record)); break;
        case FVT_ITERM: rc = fvlist_tsop_expand_iterm(fv, oplist, static_cast<const fv_iterm *>(t->record)); break;
        default: break;   // latent terms take no time-series operators
        }
        if (rc) {
            // The free is shallow, because records found by name and contents may also be in use
            // by the old list.
            fvlist_free(fv, false);
            return rc;
        }
    }
    fv->has_tsop = 1;
    // A new list starts in state 1, so the old state has to be carried over by hand.
    fv->state = old->state;
    // Again shallow: the new list may point to the same variable and factor records.
    fvlist_free(old, false);
    *owner = fv;
    return 0;
}

// The registered variables and factors are walked, not the terms, so one that occurs only inside
// an interaction gets a term of its own: x a#c.z yields x, z and a. The constant is skipped by
// name, and *out stays null on error.
int fvlist_build_from_parts(const fvlist *src, fvlist **out)
{
    *out = nullptr;
    fvlist *fv = fvlist_create();
    if (!fv) return 950;
    for (int i = 0; i < src->n_svars; ++i) {
        const fv_svar *s = src->svars[i];
        if (std::strcmp(fv_record_name(s), "_cons") == 0) continue;
        int rc;
        fv_term *t = fvlist_new_term(fv, &rc);
        if (!t) return rc;
        fv_svar *ns = nullptr;
        if ((rc = fvlist_svar_get(fv, &ns, fv_record_name(s), s->var, &s->tsop))) return rc;
        t->kind = FVT_VAR;
        t->record = ns;
        fv->n_variable_terms++;
    }
    fvop_spec spec;
    for (int i = 0; i < src->n_fvars; ++i) {
        const fv_fvar *f = src->fvars[i];
        if (int rc = fvspec_from_fvar(&spec, f)) return rc;
        if (int rc = fvlist_add_factor_term(fv, nullptr, fv_record_name(f), f->var, &f->tsop, &spec, false, false))
            return rc;
    }
    fv->state = 2;
    *out = fv;
    return 0;
}

// Packed rows are a length followed by that many values. Appending 1 0 -1 to an old block of 2 1
// -1 gives 2 1 -1 3 1 0 -1, with an attribute of 7 that the next call reads as the used size.
// Without keep, old is neither copied nor freed.
double *nobj_append_vector(const char *name, int kind, double *old, bool keep, const double *values, int n)
{
    const int32_t c = keep && old ? nobj_record(old)->attribute : 0;
    const int32_t total = c + n + 1;
    auto *p = static_cast<double *>(nobj_alloc(name, kind, total, sizeof(double) * static_cast<size_t>(total)));
    if (!p) return nullptr;
    if (c > 0) std::memcpy(p, old, sizeof(double) * static_cast<size_t>(c));
    p[c] = n;
    if (n > 0) std::memcpy(p + c + 1, values, sizeof(double) * static_cast<size_t>(n));
    // The old block goes only after the copy, so a null return leaves it usable.
    if (keep && old) nobj_free(old);
    return p;
}

// Rows are unpacked, trimmed, stripped of repeats and packed again. The input 3 1 -1 0, 2 1 -1, 2
// 0 0 is stored as 2 1 -1 with *nout 1. The input itself is not changed, and nrows must agree with
// the lengths packed in it.
int contrast_rows_store(const char *name, int kind, const double *rows, int nrows, double **out, int *nout,
                        bool nocheck)
{
    *out = nullptr;
    *nout = 0;
    std::vector<std::vector<double>> copy;
    try {
        copy.resize(static_cast<size_t>(nrows < 0 ? 0 : nrows));
        const double *p = rows;
        for (int r = 0; r < nrows; ++r) {
            const int len = static_cast<int>(*p++);
            copy[static_cast<size_t>(r)].assign(p, p + len);
            p += len;
        }
    } catch (...) {
        return err_report(950);
    }
    // Trimming must precede the comparison, or 1 -1 0 and 1 -1 would pass as different rows.
    for (auto &row : copy)
        while (!row.empty() && row.back() == 0) row.pop_back();
    for (size_t a = 0; a < copy.size(); ++a) {
        if (copy[a].empty()) continue;
        // The first of equal rows stays, so the order of the kept ones does not change; a cleared
        // row counts as empty from here on.
        for (size_t b = a + 1; b < copy.size(); ++b)
            if (copy[b] == copy[a]) copy[b].clear();
    }
    int kept = 0;
    size_t total = 0;
    for (const auto &row : copy)
        if (!row.empty()) ++kept, total += row.size() + 1;
    // When no row is left the call still succeeds, with *out null and *nout 0.
    if (kept == 0) return 0;
    auto *obj = static_cast<double *>(nobj_alloc(name, kind, static_cast<int32_t>(total), sizeof(double) * total));
    if (!obj) return 950;
    double *w = obj;
    for (const auto &row : copy) {
        if (row.empty()) continue;
        *w++ = static_cast<double>(row.size());
        std::memcpy(w, row.data(), sizeof(double) * row.size());
        w += row.size();
        if (nocheck) continue;
        // Sums of four values at a time, then the rest.
        double sum = 0;
        size_t i = 0;
        for (; i + 4 <= row.size(); i += 4) sum += row[i] + row[i + 1] + row[i + 2] + row[i + 3];
        for (; i < row.size(); ++i) sum += row[i];
        // A contrast has to sum to zero within rounding: 1 -0.5 -0.5 passes, while 1 -0.5 sums to
        // 0.5 and gives 198. The block is freed at once because *out has not been set yet.
        if (std::fabs(sum) > 1e-7) {
            nobj_free(obj);
            err_print("invalid contrast vector\n");
            return 198;
        }
    }
    *out = obj;
    *nout = kept;
    return 0;
}

int iterm_contrast_rows_normalize(fv_iterm *iterm, bool nocheck)
{
    // The slot number is kept while the family changes: an interaction of kind 6014, slot 3, gets
    // rows of kind 6164.
    const int kind = nobj_record(iterm)->kind - FVK_ITERM + FVK_CELLS;
    for (int j = 0; j < iterm->nfactor; ++j) {
        if (!iterm->ucd[j]) continue;
        double *rows = nullptr;
        int n = 0;
        if (int rc = contrast_rows_store("fv_iterm", kind, iterm->ucd[j], iterm->ucn[j], &rows, &n, nocheck))
            return rc;
        // The old rows are the input of the call above, so they are freed only after it succeeds.
        // On an error this position keeps its rows, while earlier positions already hold their new
        // ones.
        nobj_free(iterm->ucd[j]);
        // If all rows were zero this is null with a count of 0, and the position then reads as
        // having no user contrast.
        iterm->ucd[j] = rows;
        iterm->ucn[j] = n;
    }
    return 0;
}
