// anovadef and the design listings of the anova and manova models of both
// generations; see anovadef.h.
//
// Each design column is found in the term area by its cell column (for
// every generation the first term holding a cell of that column, a term
// whose last cell lies below it passed over), and described by its term's
// variables: each one's name, whether it is continuous, and the cell's
// level value for it.
#include "kernel/estimation/anovadef.h"

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Turns the stored results of the last anova or manova fit into a description of its design
// columns. The command checks the result class, clears r(), parses its options, loads a copy of
// the stored model and passes it to one of two listings along with a column function. The listing
// calls that function for i = 1 to n and gets back a design_col, which it prints or stores in r().
// The four column functions differ in where the constant sits and how i maps to a cell column; two
// walkers of the term area do the search for them. The model is freed after the listing returns.
parse_ctx *tok() { return &interp.parse; }

// One design column: the constant, a column no term holds, or a term's
// variables with their level values.
struct design_col {
    // When cons is set the three vectors stay empty. Otherwise they run parallel, one entry per
    // variable of the term, and all stay empty for a column that no term holds.
    bool cons = false;
    std::vector<std::string> names;
    std::vector<bool> continuous;
    std::vector<float> values;
};

// A level value by "%9.0g" without blanks.
std::string level_text(float v)
{
    return text_trim(dfmt_number("%9.0g", (double)v, 0));
}

// The current generation's term area (anova and manova share it): the
// column whose cells carry `wanted`.
void current_column(const anova_model *a, int32_t wanted, const ms_stripe *vns, design_col *out)
{
    for (int32_t t = anova_term_next(a, -1); t >= 0; t = anova_term_next(a, t)) {
        const int32_t nc = anova_term_ncells(a, t);
        // Comparing just the last cell works because a term's cells lie in ascending column order.
        // With wanted = 5, a term whose last cell is column 4 is skipped without a scan.
        if (nc <= 0 || anova_cell_col(a, t, nc - 1) < wanted) continue;
        for (int32_t c = 0; c < nc; ++c) {
            if (anova_cell_col(a, t, c) != wanted) continue;
            const int nv = anova_term_nv(a, t);
            const int32_t at = anova_cell_offset(a, t, c);
            for (int j = 0; j < nv; ++j) {
                out->names.push_back(anova_var_name(vns, anova_term_pos(a, t, j)));
                out->continuous.push_back(anova_term_kind(a, t, j) == 1);
                // The values start 8 bytes into the cell and are 8 bytes apart, with the float in
                // the first four: for j = 1 it is read at offset at + 16.
                out->values.push_back(anova_rdf32(&a->terms[(size_t)at + 8 + 8 * (size_t)j]));
            }
            // Stopping at the first match keeps a second term from appending its variables to the
            // same design_col.
            return;
        }
    }
}

// The version-10 term area: a variable is continuous in a cell whose code
// for it is 0.
void v10_column(const anova10_model *a, int32_t wanted, const ms_stripe *vn, design_col *out)
{
    for (int32_t t = anova10_model_term_next(a, -1); t >= 0; t = anova10_model_term_next(a, t)) {
        const int32_t nc = anova10_term_ncells(a, t);
        // This relies on ascending cell columns within a term, as in current_column; a term
        // without cells is passed over before its last cell is read.
        if (nc <= 0 || anova10_cell_col(a, t, nc - 1) < wanted) continue;
        for (int32_t c = 0; c < nc; ++c) {
            if (anova10_cell_col(a, t, c) != wanted) continue;
            const int nv = anova10_term_nv(a, t);
            for (int j = 0; j < nv; ++j) {
                out->names.push_back(anova_var_name(vn, anova10_term_pos(a, t, j)));
                out->continuous.push_back(anova10_cell_code(a, t, c, j) == 0);
                out->values.push_back(anova10_cell_value(a, t, c, j));
            }
            return;
        }
    }
}

using column_fn = void (*)(const void *model, int32_t i, design_col *out);

// The label of the second listing: (a==1)*x; "_cons" shown, "1" stored.
std::string column_label(const design_col &d, bool show)
{
    if (d.cons) return show ? "_cons" : "1";
    std::string s;
    // An empty design_col passes through here as an empty string, which order_list uses to
    // recognise a column without a term. Two factors at levels 2 and 3 give "(a==2)*(b==3)".
    for (size_t j = 0; j < d.names.size(); ++j) {
        if (j) s += "*";
        if (d.continuous[j]) s += d.names[j];
        else s += "(" + d.names[j] + "==" + level_text(d.values[j]) + ")";
    }
    return s;
}

// The column function hides the model's type, so model must be of the type that column casts it
// to. Nothing here checks the match.
int order_list(const void *model, column_fn column, int32_t n, bool show, int32_t note_deps)
{
    if (show) disp_kmcl_at(1, "\n Order of columns in the design matrix\n");
    for (int32_t i = 1; i <= n; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        // A fresh design_col is needed in each pass because the column functions append to the
        // vectors and do not clear them.
        design_col d;
        column(model, i, &d);
        const std::string label = column_label(d, show);
        char name[32];
        if (show) {
            std::snprintf(name, sizeof name, "{ralign 8:%d:}", (int)i);
            disp_kmcl_at(1, name);
            // The label is escaped so that characters in it are not taken as display markup. In
            // this form a column without a term still gets its numbered line, with nothing after
            // the number.
            disp_kmcl_at(0, "{col 10}" + kmcl_escape(label) + "\n");
        } else if (!label.empty()) {
            // The macro number is the column number, so skipping an empty label leaves a gap: if
            // column 3 has none, tid2 is followed by tid4.
            std::snprintf(name, sizeof name, "tid%d", (int)i);
            ret_set_macro(name, label.c_str(), -1);
        }
    }
    // Anova callers pass 0 and so get no note; a manova with a single dependent variable gets none
    // either, as nothing is repeated.
    if (show && note_deps > 1) {
        char line[96];
        std::snprintf(line, sizeof line, " repeated for each of the %d dependent variables\n", (int)note_deps);
        disp_kmcl_at(1, line);
    }
    return interp_poll_break(winpoll.pollrate[0]);
}

int columns_alt(const void *model, column_fn column, int32_t n)
{
    for (int32_t i = 1; i <= n; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        design_col d;
        column(model, i, &d);
        std::string names, levels;
        if (d.cons) {
            names = "1";
            levels = "c";
        } else {
            // Names and levels are built word for word in step, so the j-th word of one belongs to
            // the j-th of the other. Factor a at level 2 with continuous x gives "a x" and "2 c".
            for (size_t j = 0; j < d.names.size(); ++j) {
                names += d.names[j] + " ";
                levels += (d.continuous[j] ? std::string("c") : level_text(d.values[j])) + " ";
            }
        }
        // Each word was added with a blank after it; trimming removes the last one and leaves an
        // empty string empty, so no macro is set for a column without a term.
        names = text_trim(names);
        levels = text_trim(levels);
        char key[32];
        std::snprintf(key, sizeof key, "tn%d", (int)i);
        if (!names.empty()) ret_set_macro(key, names.c_str(), -1);
        std::snprintf(key, sizeof key, "tl%d", (int)i);
        if (!levels.empty()) ret_set_macro(key, levels.c_str(), -1);
    }
    return interp_poll_break(winpoll.pollrate[0]);
}

// Column i (1-based) of each generation.
void anova_col(const void *p, int32_t i, design_col *d)
{
    const auto *m = static_cast<const anova_model *>(p);
    // The constant follows the model's columns in this generation: with ncols = 5 it is design
    // column 6. Without a constant, that index goes to the term search like the others.
    if (m->constant && i == m->ncols + 1) {
        d->cons = true;
        return;
    }
    current_column(m, i, ms_find_stripe("vns", MAT_EST_STRIPE_KIND), d);
}

void manova_col(const void *p, int32_t i, design_col *d)
{
    const auto *m = static_cast<const manova_model *>(p);
    // The column count and constant flag come from the embedded anova model, which is also what
    // the walker receives.
    if (m->am.constant && i == m->am.ncols + 1) {
        d->cons = true;
        return;
    }
    // In memory a manova cell's column is the design column + 1 too.
    current_column(&m->am, i, ms_find_stripe("mvns", MAT_EST_STRIPE_KIND), d);
}

void anova10_col(const void *p, int32_t i, design_col *d)
{
    const auto *m = static_cast<const anova10_model *>(p);
    if (m->constant && i == 1) {
        d->cons = true;
        return;
    }
    // Cell column 1 belongs to the constant even if the model has none. With a constant, design
    // column 2 is cell column 2; without one, design column 1 is cell column 2, hence the shift.
    v10_column(m, m->constant ? i : i + 1, ms_find_stripe("vn", MAT_EST_STRIPE_KIND), d);
}

void manova10_col(const void *p, int32_t i, design_col *d)
{
    const auto *m = static_cast<const manova10_model *>(p);
    if (m->am.constant && i == 1) {
        d->cons = true;
        return;
    }
    // In memory the cells count as in a version-10 anova.
    v10_column(&m->am, m->am.constant ? i : i + 1, ms_find_stripe("mvn", MAT_EST_STRIPE_KIND), d);
}

// The number of design columns of an anova: the saved regression fit's
// attribute.
int32_t anova_columns()
{
    int32_t n = 0;
    // Without a saved regression the count is 0, so the listings run no pass and set no macros.
    return nobj_find("regress", MAT_CLASS_EST, &n) ? n : 0;
}

int anovadef_run(int eclass)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    const bool alt = opt_switch(tok(), sc, "alt", 3, 0) == 1;
    // With alt on, showorder is not looked up at all, so it is left for the leftover check below.
    const bool show = !alt && opt_switch(tok(), sc, "showorder", 7, 0) == 1;
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    // Level values print with a period whatever `set dp` says.
    struct dp_guard {
        // The initialiser runs before the constructor body, so saved holds the user's setting. The
        // destructor puts it back on every return below, the error returns included.
        uint8_t saved = numfmt.dp_comma;
        dp_guard() { numfmt.dp_comma = 0; }
        ~dp_guard() { numfmt.dp_comma = saved; }
    } guard;
    int32_t attr = 0;
    switch (eclass) {
    case 2: {
        const void *stored = nobj_find("anova", MAT_CLASS_EST, &attr);
        if (!stored) return err_report(301);
        anova10_model *m = anova10_model_load(stored);
        if (!m) return err_report(909);
        // The attribute of the stored anova is not the column count; the count is taken from the
        // regression fit. The manova cases do use their own attribute as the count.
        const int32_t n = anova_columns();
        // The code is held in rc so that the model can be freed before the return, also after a
        // Break.
        const int rc = alt ? columns_alt(m, anova10_col, n) : order_list(m, anova10_col, n, show, 0);
        anova10_model_free(m);
        return rc;
    }
    case 10: {
        const void *stored = nobj_find("yanova", MAT_CLASS_EST, &attr);
        if (!stored) return err_report(301);
        anova_model *m = anova_model_load(stored);
        if (!m) return err_report(909);
        const int32_t n = anova_columns();
        const int rc = alt ? columns_alt(m, anova_col, n) : order_list(m, anova_col, n, show, 0);
        anova_model_free(m);
        return rc;
    }
    case 11: {
        const void *stored = nobj_find("zmanova", MAT_CLASS_EST, &attr);
        if (!stored) return err_report(301);
        manova_model *m = manova_model_load(stored);
        if (!m) return err_report(909);
        const int rc = alt ? manova_design_columns_alt(m, attr) : manova_design_order_list(m, attr, show, true);
        manova_model_free(m);
        return rc;
    }
    // Given the check in cmd_anovadef, this branch receives class 9.
    default: {
        const void *stored = nobj_find("manova", MAT_CLASS_EST, &attr);
        if (!stored) return err_report(301);
        manova10_model *m = manova10_model_load(stored);
        if (!m) return err_report(909);
        const int rc = alt ? manova10_design_columns_alt(m, attr) : manova10_design_order_list(m, attr, show, true);
        manova10_model_free(m);
        return rc;
    }
    }
}

}  // namespace

int manova_design_order_list(const manova_model *m, int32_t n, bool show, bool note)
{
    return order_list(m, manova_col, n, show, note ? m->ndeps : 0);
}

int manova_design_columns_alt(const manova_model *m, int32_t n) { return columns_alt(m, manova_col, n); }

int manova10_design_order_list(const manova10_model *m, int32_t n, bool show, bool note)
{
    return order_list(m, manova10_col, n, show, note ? m->ndeps : 0);
}

int manova10_design_columns_alt(const manova10_model *m, int32_t n) { return columns_alt(m, manova10_col, n); }

int cmd_anovadef(int)
{
    const int eclass = _check_eclass();
    if (eclass != 2 && eclass != 10 && eclass != 9 && eclass != 11) return err_report(301);
    // The clear comes after the class check, so a call without a suitable fit leaves the earlier
    // r() in place, while a later syntax error finds it already emptied.
    result_clear_all();
    return anovadef_run(eclass);
}
