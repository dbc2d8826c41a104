// _reg_to_anova: turns the factor-variable regression that _regress has
// just fitted on an anova term list into the anova model "yanova", posts
// the per-term results and shows the ANOVA table; without buildit it
// replays the table of the anova results in memory.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_table.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/regress/reg_results.h"
#include "kernel/estimation/results/eclass_check.h"
#include "kernel/estimation/results/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/estimation/results/est_state.h"
#include "kernel/estimation/results/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/opt_lookup.h"
#include "kernel/interp/parse/varname.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/std_syntax.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/matrix/syntax_ctx.h"

namespace {

parse_ctx *tok() { return &interp.parse; }

using model_ptr = std::unique_ptr<anova_model, void (*)(anova_model *)>;

// One term of the coefficient stripe, as the model takes it.
struct stripe_term {
    std::vector<std::string> names;  // factor parts first, then continuous parts
    std::vector<uint8_t> kinds, ops;
    int nfacs = 0;
    int first = 0, last = 0;         // its elements
    bool slash = false;              // a "/" follows the term
    bool cons = false;
    int32_t index = -1;              // walk index of its record (offsets move as cells go in)
};

// Reads the terms of "colnames" (consecutive elements sharing a term).
int read_terms(const ms_stripe *cs, std::vector<stripe_term> *out, bool *cons_seen)
{
    *cons_seen = false;
    auto term_of = [&](int j) -> const ms_term * {
        const ms_element *el = cs->heap[j].h_el;
        return el ? el->term : nullptr;
    };
    for (int j = 0; j < cs->nel;) {
        const ms_term *term = term_of(j);
        int e = j + 1;
        while (e < cs->nel && term && term_of(e) == term) ++e;
        stripe_term t;
        t.first = j;
        t.last = e;
        for (int i = j; i < e; ++i)
            if (cs->heap[i].slash) t.slash = true;
        const int type = term ? term->type : -1;
        if (type == MS_TT_simple) {
            const auto *st = static_cast<const ms_sterm *>(term->rec);
            const char *name = st && st->name ? st->name : "";
            if (std::strcmp(name, "_cons") == 0) {
                t.cons = true;
                *cons_seen = true;
            } else {
                t.names.push_back(name);
                t.kinds.push_back(1);
                t.ops.push_back(0);
            }
        } else if (type == MS_TT_factor) {
            const auto *f = static_cast<const ms_fterm *>(term->rec);
            t.names.push_back(f->name ? f->name : "");
            t.kinds.push_back(0);
            t.ops.push_back(0);
            t.nfacs = 1;
        } else if (type == MS_TT_interaction) {
            const auto *it = static_cast<const ms_iterm *>(term->rec);
            if (it->nfacs + it->nvars > ANOVA_MAX_VARS) return err_report(145);
            for (int k = 0; k < it->nfacs; ++k) {
                t.names.push_back(it->factor[k]->name ? it->factor[k]->name : "");
                t.kinds.push_back(0);
                t.ops.push_back(k + 1 < it->nfacs && it->atbar && it->atbar[k] == '|' ? 2 : 1);
            }
            for (int k = 0; k < it->nvars; ++k) {
                t.names.push_back(it->var[k]->name ? it->var[k]->name : "");
                t.kinds.push_back(1);
                t.ops.push_back(1);
            }
            t.ops.back() = 0;
            t.nfacs = it->nfacs;
        } else {
            err_print("SHOULD NOT HAPPEN!\n");
            return 9921;
        }
        out->push_back(std::move(t));
        j = e;
    }
    return 0;
}

// The level of factor part k of element j of the term.
float element_level(const ms_stripe *cs, int j, int k)
{
    const ms_element *el = cs->heap[j].h_el;
    if (!el || !el->term) return anova_missing_f32();
    if (el->term->type == MS_TT_factor) {
        const auto *f = static_cast<const ms_fterm *>(el->term->rec);
        if (el->level < 0 || el->level >= f->nlevels) return anova_missing_f32();
        return (float)f->level[el->level];
    }
    const auto *it = static_cast<const ms_iterm *>(el->term->rec);
    if (el->level < 0 || el->level >= it->ncombos) return anova_missing_f32();
    const int li = it->levels[(size_t)el->level * it->nfacs + k];
    const ms_fterm *f = it->factor[k];
    if (li < 0 || li >= f->nlevels) return anova_missing_f32();
    return (float)f->level[li];
}

// Steps 4 to 7 of the build: the dependent variable, the terms, the cells,
// ybar and "VCE" in full storage.
int build_from_colnames(anova_model *m)
{
    // 4.
    char dep[400] = "";
    if (eret_lookup("depvar") == RESULT_STRING) result_found_text(dep, sizeof dep);
    if (std::strlen(dep) >= 129) {
        err_print("e(depvar) is longer than allowed\n");
        return 322;
    }
    std::snprintf(m->depname, sizeof m->depname, "%s", dep);
    const int dv = varname_find_checked(dep, true);
    if (dv <= 0) {
        err_print("e(depvar) not found in dataset\n");
        return 322;
    }
    m->depvar = dv;
    // 5.
    const ms_stripe *cs = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!cs) return err_report(301);
    std::vector<stripe_term> terms;
    bool cons_seen = false;
    if (int rc = read_terms(cs, &terms, &cons_seen)) return rc;
    bool slash_before = false;
    stripe_term *last = nullptr;
    for (size_t i = 0; i < terms.size(); ++i) {
        stripe_term &t = terms[i];
        if (!t.cons) {
            std::vector<int32_t> vars;
            for (const std::string &n : t.names) {
                const int v = varname_find_checked(n.c_str(), true);
                if (v <= 0) return -v;
                vars.push_back(v);
            }
            if (int rc = anova_add_term(m, (int)vars.size(), vars.data(), t.ops.data(), t.kinds.data(), slash_before))
                return rc;
            t.index = m->nterms - 1;
            last = &t;
        }
        slash_before = t.slash;
    }
    // A "/" at the end of the list ("_cons" coming last) leaves the last
    // term an ordinary one.
    if (last && !terms.empty()) {
        const size_t g = terms.size();
        const bool marked = terms[g - 1].slash || (cons_seen && g >= 2 && terms[g - 2].slash);
        if (marked) anova_wr32(&m->terms[(size_t)anova_term_at(m, last->index) + 4], -1);
    }
    // 6. One cell per element, in element order.
    for (const stripe_term &t : terms) {
        if (t.cons) continue;
        const int32_t off = anova_term_at(m, t.index);
        if (off < 0) return err_report(146);
        m->terms[(size_t)off + 17] = 0;
        const int nv = (int)t.names.size();
        for (int j = t.first; j < t.last; ++j) {
            float values[ANOVA_MAX_VARS];
            for (int k = 0; k < nv; ++k) values[k] = t.kinds[k] == 0 ? element_level(cs, j, k) : anova_missing_f32();
            const int32_t col = anova_add_cell(m, off, values);
            if (col < 0) return -col;
        }
        for (int k = 0; k < nv; ++k)
            if (t.kinds[k] == 1) m->terms[(size_t)off + 17] = 1;
    }
    // 7.
    if (m->centre) {
        reg_results r{};
        if (reg_results_get(&r) && r.N != 0) m->ybar = r.sum_y / r.N;
    }
    const int64_t ms = ksettings.matsize;
    matrix_handle hV;
    mat_lookup("VCE", &hV);
    if (hV.payload) {
        if (hV.rows > ms || hV.cols > ms) return err_report(908);
        std::vector<double> W;
        try {
            W.assign((size_t)ms * (size_t)ms, 0.0);
        } catch (...) {
            return err_report(909);
        }
        if (mat_copy_out("VCE", W.data(), ms)) return err_report(908);
        const int k = cs->nel;
        if (k > 0 && !mat_store("VCE", MAT_FULL, W.data(), ms, 0, k - 1, 0, k - 1)) return 950;
    }
    return 0;
}

// Step 10: the anova results.
int post_results(const anova_model *m)
{
    if (int rc = esample_ensure()) return rc;
    if (int rc = anova_table(m, 0)) return rc;
    eret_drop("estat_cmd");
    eret_drop("_estimates_name");
    if (int rc = eret_set_macro("estat_cmd", "anova_estat", -1)) return rc;
    if (m->nvars > 0) {
        std::string names;
        for (int32_t i = 0; i < m->nvars; ++i) {
            if (i) names += " ";
            names += est_var_name(m->vars[(size_t)i]);
        }
        if (int rc = eret_set_macro("varnames", names.c_str(), -1)) return rc;
    }
    eret_drop("cmd");
    eret_drop("depvar");
    if (int rc = est_post_cmd("anova", m->depname)) return rc;
    est.est_state = 26;
    est.est_fv_stripe_flag = ms_fv_any() ? 1 : 0;
    return 0;
}

int run()
{
    syntax_ctx *ctx = &interp.syntax;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(tok(), ctx)) return rc;
    // 1, 2.
    const bool buildit = opt_switch(tok(), ctx, "buildit", 7, 0) == 1;
    if (est.est_state == 2) {
        err_print("_reg_to_anova may not be called with pre Korva 11 anova results\n");
        return 301;
    }
    model_ptr m(nullptr, anova_model_free);
    if (!buildit) {
        if (est.est_state != 26) {
            err_print("buildit option of _reg_to_anova required\n");
            return 198;
        }
        m.reset(anova_model_load(nullptr));
    } else {
        if (est.est_state != 1) {
            err_print("_regress must be called before calling _reg_to_anova\n");
            return 301;
        }
        m.reset(anova_model_new(nullptr));
    }
    if (!m) return err_report(909);
    // 3.
    const bool partial = opt_switch(tok(), ctx, "partial", 1, 0) == 1;
    const bool sequential = opt_switch(tok(), ctx, "sequential", 2, 0) == 1;
    m->sstype = partial || !sequential ? 1 : 2;
    if (buildit) {
        m->ybar = 0;
        m->centre = 1;
        m->constant = opt_switch(tok(), ctx, "constant", 4, 1) == 1 ? 1 : 0;
        if (!m->constant) m->centre = 0;
        if (int rc = build_from_colnames(m.get())) return rc;
    }
    // 8. Options nothing read (the repeated-measures options among them).
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    if (buildit) {
        if (int rc = anova_model_store(m.get())) return rc;
        if (int rc = post_results(m.get())) return rc;
    }
    // 11.
    return anova_table(m.get(), 1);
}

}  // namespace

int cmd_reg_to_anova(int)
{
    const int rc = run();
    if (rc) eret_clear(0);
    return rc;
}
