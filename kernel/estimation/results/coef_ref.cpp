// Coefficient references: see the header.
#include "kernel/estimation/results/coef_ref.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/manova/manova10_view.h"
#include "kernel/matrix/eresults/emat.h"
#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"

namespace {

// Turns the bracketed text of a coefficient reference into a value or standard error and its
// position in the estimates. expr_matrix_temp picks the route by the class of the current results:
// older layouts split the text into names and levels and search a model's terms, the others search
// the "colnames" stripe. Both routes arrive at a row and column, which are read from the stored
// "_b" and "VCE". Helpers that return an index give minus the return code on failure, so a caller
// flips the sign before passing it on.
constexpr int STRIPE_KIND = MAT_EST_STRIPE_KIND;

// The end pointer lies one past the last character. The length of at least 3 means something
// stands between the brackets, so "[]" is refused.
bool bracketed(const char *text, const char *end) { return end - text >= 3 && text[0] == '[' && end[-1] == ']'; }

std::string bn_name(int row)
{
    char buf[EQ_NAME_SIZE];
    return bn_eqname(row, buf);
}

int equation_not_found_row(int row) { return err_equation_not_found(bn_name(row).c_str()); }

// The names of a stripe in slots, then "_cons" when asked; the count, or
// minus a code.
int names_from_stripe(const char *stripe, int n, bool add_cons, char *names)
{
    const ms_stripe *ms = ms_find_stripe(stripe, STRIPE_KIND);
    if (!ms) return -111;
    if (int rc = ms_names_array(ms, names)) return -rc;
    // When the stripe holds at least n names, "_cons" lands in slot n. This is the index
    // legacy_column expects, as it takes nvars for the constant.
    int count = std::min(n, ms->nel);
    if (add_cons) {
        std::strcpy(names + (size_t)count * COEF_NAME_SLOT, "_cons");
        ++count;
    }
    return count;
}

// The shared anova and manova steps: items to a column of the model
// (COEF_NO_COLUMN-free), or minus a code; const_column is what a lone
// constant gives, offset what is subtracted from a stored column.
int legacy_column(const anova10_view *m, const std::vector<coef_item> &items, const char *names, int count,
                  const char *text, const char *end, int const_column, int offset, int *column)
{
    // Holds the name-table index of each item in the order typed; the levels stay in items at the
    // same positions.
    std::vector<int> idx;
    for (const coef_item &it : items) {
        const int i = coef_name_index(it.name.c_str(), names, count);
        if (i < 0) return i;
        idx.push_back(i);
    }
    // The constant follows the last variable in the name table; -1 stands for a model without one.
    const int cons = m->has_cons ? m->nvars : -1;
    const bool has_constant = cons >= 0 && std::find(idx.begin(), idx.end(), cons) != idx.end();
    if (has_constant) {
        // The constant can be asked for alone, but not as part of an interaction.
        if (items.size() > 1) return -coef_not_found(text, end);
        *column = const_column;
        return 0;
    }
    const int t = anova10_term_find(m, idx.data(), (int)idx.size());
    if (t < 0) return -coef_not_found(text, end);
    const anova10_view_term &term = m->terms[(size_t)t];
    // Reorders the requested levels to the term's own variable order. If the term lists variables
    // 3 and 1 and the user typed variable 1 at level 4 and variable 3 at level 2, want becomes 2,
    // 4.
    std::vector<int32_t> want(term.vars.size(), -1);
    for (size_t k = 0; k < term.vars.size(); ++k)
        for (size_t i = 0; i < idx.size(); ++i)
            if (idx[i] == term.vars[k]) want[k] = items[i].level;
    for (size_t c = 0; c < term.levels.size(); ++c) {
        const std::vector<int32_t> &lv = term.levels[c];
        bool match = lv.size() == want.size();
        // A stored level of 0 fits any request, so such a variable does not narrow the search. The
        // first combination that fits is taken.
        for (size_t k = 0; match && k < lv.size(); ++k) match = lv[k] == 0 || lv[k] == want[k];
        if (!match) continue;
        // A combination without a stored column, or one that falls below 0 after the offset, is
        // reported as not found. With offset 1, stored column 5 becomes 4, while stored column 0
        // is refused.
        const int stored = c < term.columns.size() ? term.columns[c] : -1;
        if (stored < 0 || stored - offset < 0) return -coef_not_found(text, end);
        *column = stored - offset;
        return 0;
    }
    return -coef_not_found(text, end);
}

int term_find(const anova10_view *m, const int *vars, int count)
{
    // A null model simply has no terms to match.
    if (!m) return -1;
    // Sorted copies are compared, so a*b and b*a find the same term. The number of variables must
    // agree too: a alone does not match a*b.
    std::vector<int> want(vars, vars + count);
    std::sort(want.begin(), want.end());
    for (size_t t = 0; t < m->terms.size(); ++t) {
        std::vector<int> have(m->terms[t].vars.begin(), m->terms[t].vars.end());
        std::sort(have.begin(), have.end());
        if (have == want) return (int)t;
    }
    return -1;
}

// e(b) and e(V) as the estimation class keeps them.
void est_matrices(matrix_handle *b, matrix_handle *V)
{
    // Both lookups depend on the global matrix class, which is put back whether or not they
    // succeed.
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    mat_lookup("_b", b);
    mat_lookup("VCE", V);
    matst.matrix_class = saved;
}

}  // namespace

int coef_not_found(const char *text, const char *end)
{
    // The text still has its brackets, so "[x]" is reported as "_b[x]".
    return err_not_found(("_b" + std::string(text, end)).c_str());
}

// An exact name wins wherever it stands; otherwise a prefix must fit exactly one name. In a table
// of x1, x2 and x, the name x gives index 2 although it also begins the other two. In a table of
// mpg and price, mp gives 0 and an unknown name gives minus its code.
int coef_name_index(const char *name, const char *table, int count)
{
    const size_t len = std::strlen(name);
    int first = -1, matches = 0;
    for (int i = 0; i < count; ++i) {
        const char *s = table + (size_t)i * COEF_NAME_SLOT;
        if (std::strcmp(s, name) == 0) return i;
        if (std::strncmp(s, name, len) == 0) {
            if (matches++ == 0) first = i;
        }
    }
    if (matches == 1) return first;
    // Several names begin with the text and none equals it, so the abbreviation is ambiguous.
    if (matches > 1) return -err_name_msg(4, name);
    err_print("regressor ");
    return -err_not_found(name);
}

int coef_value(int kind, int cls, int row, int column, int *position, double *value)
{
    // A reference without a column is no error: its value and its standard error are both 0.
    if (column == COEF_NO_COLUMN) {
        *value = 0;
        *position = COEF_NO_COLUMN;
        return 0;
    }
    matrix_handle b, V;
    est_matrices(&b, &V);
    // For these two classes the equation number is ignored and the first row is read.
    if (cls == 6 || cls == 7) row = 0;
    if (row >= b.rows) return equation_not_found_row(row);
    if (column < 0 || column >= b.cols) return err_report(111);
    // The variance matrix lists the equations one after another. With 3 columns in "_b", row 1 and
    // column 2 give position 1 * 3 + 2 = 5.
    const int pos = column + b.cols * row;
    *position = pos;
    if (kind == COEF_VALUE) {
        *value = mat_el(&b, row, column);
        return 0;
    }
    // Without a variance entry for this position the standard error is missing, not an error.
    if (pos >= V.rows) {
        *value = missing_double(0);
        return 0;
    }
    double var = mat_el(&V, pos, pos);
    // These classes keep the variance matrix unscaled, so the residual variance is multiplied in
    // when it is available. An entry of 0.04 with a residual variance of 25 gives a standard error
    // of 1.
    if (cls == 1 || cls == 2 || cls == 10) {
        double factor = 1;
        if (reg_residual_variance(&factor)) var *= factor;
    }
    *value = var < 0 ? missing_double(0) : std::sqrt(var);
    return 0;
}

int manova10_coef_value(int kind, int row, int neq, int column, int *position, double *value)
{
    matrix_handle b, V;
    est_matrices(&b, &V);
    // All equations share one row of "_b" in equal blocks. With 12 columns and 3 equations each
    // block has 4, so equation 2, column 1 is position 9. The inner max prevents a division by
    // zero.
    const int per_eq = std::max(1, b.cols / std::max(1, neq));
    const int pos = column + row * per_eq;
    *position = pos;
    if (pos < 0 || pos >= b.cols) return err_report(111);
    if (kind == COEF_VALUE) {
        *value = mat_el(&b, 0, pos);
        return 0;
    }
    // A position outside the variance matrix counts as missing; missing and negative variances
    // both give a missing standard error.
    const double var = pos < V.rows ? mat_el(&V, pos, pos) : missing_double(0);
    *value = var < 0 || double_is_missing(var) ? missing_double(0) : std::sqrt(var);
    return 0;
}

int anova10_term_find(const anova10_view *m, const int *vars, int count) { return term_find(m, vars, count); }

int manova10_term_find(const anova10_view *m, const int *vars, int count) { return term_find(m, vars, count); }

// Splits text such as "[a[1]*b[2]]" into the items a with level 1 and b with level 2. A list is
// filled item by item, so after an error it may hold the items read so far.
int coef_legacy_items(const char *text, const char *end, std::vector<coef_item> *items)
{
    items->clear();
    if (!bracketed(text, end)) return err_report(198);
    const char *p = text + 1, *stop = end - 1;
    int depth = 0;
    // This pass refuses a closing bracket that comes before its opening one. An opening bracket
    // left unclosed is caught later, where the digits must be followed by "]".
    for (const char *q = p; q < stop; ++q) {
        if (*q == '[') ++depth;
        if (*q == ']' && --depth < 0) return err_report(198);
    }
    for (;;) {
        const char *name = p;
        while (p < stop && *p != '[' && *p != '*') {
            if (*p == ']') return err_report(198);
            ++p;
        }
        coef_item it;
        it.name.assign(name, p);
        // The test for an empty name also refuses a leading, doubled or trailing "*".
        if (it.name.empty() || it.name.size() > COEF_ITEM_NAME_MAX) return err_report(198);
        if (p < stop && *p == '[') {
            const char *digits = ++p;
            while (p < stop && *p >= '0' && *p <= '9') ++p;
            const ptrdiff_t n = p - digits;
            // A level has one to nine digits; the largest, 999999999, still fits an int, so the
            // conversion cannot overflow.
            if (n < 1 || n > 9 || p >= stop || *p != ']') return err_report(198);
            it.level = std::atoi(std::string(digits, p).c_str());
            ++p;
        }
        if (items->size() >= COEF_ITEMS_MAX) return err_report(198);
        items->push_back(it);
        if (p >= stop) return 0;
        if (*p != '*') return err_report(198);
        ++p;
    }
}

int coef_ref_anova10(const anova10_view *m, const std::vector<coef_item> &items, int kind, int row, char *names,
                     const char *text, const char *end, double *value, int *position)
{
    const int ms = ksettings.matsize;
    // The name table has matsize slots, and the constant takes one more than the variables do.
    if (m->nvars > ms || (m->has_cons && m->nvars + 1 > ms)) return err_report(908);
    const int count = names_from_stripe("vn", m->nvars, m->has_cons, names);
    if (count < 0) return -count;
    int column = 0;
    // Gives the constant column 0. A stored column 3 becomes 2 in a model with a constant and 1 in
    // a model without.
    if (int rc = legacy_column(m, items, names, count, text, end, 0, m->has_cons ? 1 : 2, &column)) return -rc;
    return coef_value(kind, 2, row, column, position, value);
}

int manova10_coef_ref(const anova10_view *m, const std::vector<coef_item> &items, int kind, int row, char *names,
                      const char *text, const char *end, double *value, int *position)
{
    const int ms = ksettings.matsize;
    if (m->nvars > ms) return err_report(908);
    if (row >= m->neq) return equation_not_found_row(row);
    if (m->has_cons && m->nvars + 1 > ms) return err_report(908);
    const int count = names_from_stripe("mvn", m->nvars, m->has_cons, names);
    if (count < 0) return -count;
    int column = 0;
    // The offset grows with the number of equations, and by one more when there is no constant:
    // with 3 equations it is 3 or 4.
    const int offset = m->has_cons ? m->neq : m->neq + 1;
    if (int rc = legacy_column(m, items, names, count, text, end, 0, offset, &column)) return -rc;
    return manova10_coef_value(kind, row, m->neq, column, position, value);
}

// Parses the items and then follows the class of the current results. A model loaded on the way is
// left in *model even when an error is returned, and the caller has to free it.
int coef_ref_legacy(const char *text, const char *end, int kind, int hint, double *value, int *position,
                    char *names, anova10_view **model)
{
    std::vector<coef_item> items;
    if (int rc = coef_legacy_items(text, end, &items)) return rc;
    const int cls = _check_eclass();
    // Classes other than 4 and 9 have a single equation here, so a nonzero number is refused
    // before any model is loaded.
    if (hint != 0 && cls != 4 && cls != 9) return equation_not_found_row(hint);
    if (cls == 9) {
        *model = manova10_view_load(nobj_find_payload("manova", MAT_CLASS_EST));
        if (!*model) return err_report(909);
        return manova10_coef_ref(*model, items, kind, hint, names, text, end, value, position);
    }
    if (cls == 2) {
        *model = anova10_view_load(nobj_find_payload("anova", MAT_CLASS_EST));
        if (!*model) return err_report(909);
        return coef_ref_anova10(*model, items, kind, hint, names, text, end, value, position);
    }
    if (cls == 4) {
        if (items.size() != 1) return coef_not_found(text, end);
        // The "mlogit" stripe is preferred for the names, with "colnames" as the fallback.
        const char *stripe = ms_find_stripe("mlogit", STRIPE_KIND) ? "mlogit" : "colnames";
        const ms_stripe *ms = ms_find_stripe(stripe, STRIPE_KIND);
        // The buffer for the names has matsize slots, so a longer stripe must be refused before it
        // is copied.
        if (ms && ms->nel > ksettings.matsize) return err_report(908);
        const int count = names_from_stripe(stripe, ms ? ms->nel : 0, false, names);
        if (count < 0) return equation_not_found_row(hint);
        const int i = coef_name_index(items[0].name.c_str(), names, count);
        if (i < 0) return -i;
        return coef_value(kind, 4, hint, i, position, value);
    }
    return coef_not_found(text, end);
}

int coef_ref_stripe(const char *text, const char *end, int kind, int hint, double *value, int *position,
                    char *work, ms_eldesc *desc)
{
    if (!bracketed(text, end)) return err_report(198);
    const std::string inside(text + 1, end - 1);
    // A user version of 1500 or more is used as it is. Otherwise the interpreter's version counts,
    // but at least 1100: a setting of 900 parses as 1100.
    const int version = interp.user_version >= 1500 ? interp.user_version : std::max<int>(interp.version, 1100);
    parse_ctx pc{};
    if (int rc = ms_desc_parse(&pc, desc, inside.c_str(), version, 0, 0, 1)) return rc;
    const bool has_eq = desc->eq[0] != '\0';
    // A hint of -1 means no equation was given from outside; if the text names none either, the
    // first one is used.
    if (hint == -1 && !has_eq) hint = 0;
    bool equation = false;
    char eqtext[EQ_NAME_SIZE] = {};
    if (hint >= 0) {
        if (has_eq) {
            // An equation named in the text cannot be combined with a nonzero equation number.
            if (hint != 0) return err_report(198);
            const int eq = eq_index_colnames(&pc, desc->eq);
            if (eq < 0 || eq == EQ_LAST) {
                err_print("equation ");
                return err_not_found(desc->eq);
            }
            colnames_eqname(eq, eqtext);
        } else {
            bn_eqname(hint, eqtext);
        }
        // An empty name, or one that begins with "#", does not count as an equation name, and the
        // text is then searched as typed.
        equation = eqtext[0] && eqtext[0] != '#';
    }
    const ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
    if (!cn) return err_not_found(std::string(text, end).c_str());
    // This is also the size of the buffer that expr_matrix_temp passes as work, so each length
    // test below counts the closing NUL.
    const int64_t cap = (int64_t)mac_capacity();
    if (!equation) {
        if ((int64_t)inside.size() + 1 > cap) return err_report(1000);
        std::strcpy(work, inside.c_str());
    } else if (desc->type == MS_TT_function) {
        // For a function term the quoted equation name is put in front by hand, and the term is
        // formatted on its own behind it.
        std::string t = std::string("\"") + eqtext + "\":";
        char term[8192] = {};
        if (ms_desc_format(desc, 2, 0, term, sizeof term)) return err_report(1000);
        t += term;
        if ((int64_t)t.size() + 1 > cap) return err_report(1000);
        std::strcpy(work, t.c_str());
    } else {
        // Other terms take the resolved equation name into the descriptor, so that formatting
        // writes equation and term together.
        ms_text_copy(desc->eq, eqtext, MS_EQ_MAX);
        if (ms_desc_format(desc, 3, 0, work, cap)) return err_report(1000);
    }
    int index = -1;
    // Abbreviated names are accepted here according to the varabbrev setting.
    const int mode = interp.varabbrev ? 1 : 0;
    if (ms_find(&pc, cn, -1, work, mode, 1, &index, desc) != 0 || index < 0)
        return err_not_found(std::string(text, end).c_str());
    // Row 0 is right for any equation, because the search over "colnames" has already given the
    // column across all equations.
    return coef_value(kind, _check_eclass(), 0, index, position, value);
}

int coef_equation_index(const char *name)
{
    parse_ctx pc{};
    const int eq = eq_index_bn(&pc, name);
    // The last-equation answer is what predict accepts; a coefficient
    // reference needs the equation's own index.
    return eq == EQ_LAST ? -1 : eq;
}

// Classes 0, 2, 4 and 9 go to coef_ref_legacy and the rest to coef_ref_stripe. This function owns
// the buffers, the model and the descriptor that the two use, and releases them on success and
// failure alike.
int expr_matrix_temp(const char *text, const char *end, int kind, int hint, double *value, int *position)
{
    const int cls = _check_eclass();
    if (cls == 0 || cls == 2 || cls == 4 || cls == 9) {
        anova10_view *model = nullptr;
        auto run = [&](char *names) {
            // The older route has no notion of an absent equation, so a negative hint becomes
            // equation 0.
            const int rc = coef_ref_legacy(text, end, kind, hint < 0 ? 0 : hint, value, position, names, &model);
            // Each model must go back to the free function of its own kind, hence the choice by
            // class.
            if (model) (cls == 9 ? manova10_view_free : anova10_view_free)(model);
            return rc;
        };
        // The name table comes from the work-buffer stack when its buffers
        // are large enough for matsize names, else from the heap.
        const uint64_t bytes = (uint64_t)ksettings.matsize * COEF_NAME_SLOT;
        if (ksettings.maxvar >= ksettings.matsize) {
            workbuf_scope names(bytes);
            if (!names.p) return 9710;
            return run(names.p);
        }
        std::vector<char> names;
        try {
            names.resize(bytes);
        } catch (...) {
            return err_report(909);
        }
        return run(names.data());
    }
    workbuf_scope work(mac_capacity());
    if (!work.p) return 9710;
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return err_report(950);
    const int rc = coef_ref_stripe(text, end, kind, hint, value, position, work.p, desc);
    // The descriptor is freed before rc is returned, so errors inside coef_ref_stripe do not leak
    // it.
    ms_desc_free(desc);
    return rc;
}
