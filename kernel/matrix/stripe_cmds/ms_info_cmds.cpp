// The stripe information commands: omitted, base and empty elements,
// the factor-variable information over a sample, equations, linear forms,
// and the debugging listing of a stripe.
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/commands.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_cmds.h"
#include "kernel/output/text/disp.h"

namespace {

// Answers questions about a stripe: rows that mark omitted or empty elements, counts and names by
// equation or linear form, and a debugging listing; one command instead applies sample information
// to the stripe itself. The matrix is named by the first word, read before the options but looked
// up after them because row picks the stripe, or by matrix(). These lookups return unheld
// pointers, so everything needed from the stripe is copied to local values before r() is cleared,
// as that may free it. Element types outside the range tested here, including the -1 used for an
// element without a term, get no omit entry.
bool known_type(int type) { return type >= MS_TT_simple && type <= MS_TT_product; }

// Only a simple term can be the constant; an element without a term is not.
bool is_cons(const ms_element *el)
{
    if (!el->term || el->term->type != MS_TT_simple) return false;
    const auto *s = static_cast<const ms_sterm *>(el->term->rec);
    return s->name && std::string(s->name) == "_cons";
}

// The level's or cell's frequency when the information holds one.
bool frequency(const ms_stripe *ms, int i, double *w)
{
    *w = ms_fvinfo_get2(ms, i);
    // A value at or above MS_MISSING means that no frequency is known. Callers test this before
    // comparing with 0, so unknown is never taken for empty.
    return *w < MS_MISSING;
}

// The stripe a first-word command names, after its options.
struct first_word {
    ms_matdesc desc;
    int kind = 0;
    ms_stripe *ms = nullptr;
};

// Has to run before the options are parsed, since it takes the word from the same parse context;
// the descriptor waits in fw for find_first_word.
int read_first_word(first_word *fw)
{
    std::string word;
    if (int rc = ms_matarg_word(&interp.parse, &word)) return rc;
    return ms_matdesc_parse(word.c_str(), &fw->desc);
}

int find_first_word(first_word *fw, bool row)
{
    fw->kind = row ? fw->desc.row_kind : fw->desc.col_kind;
    fw->ms = ms_find_stripe(fw->desc.name.c_str(), fw->kind);
    if (!fw->ms) return ms_report_matrix_not_found();
    return 0;
}

// The stripe of matrix() (or the estimation stripe) for _ms_eq_info and
// _ms_lf_info, after the options.
int find_option_stripe(ms_stripe **out, int *kind)
{
    parse_ctx *pc = &interp.parse;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    syntax_ctx *ctx = &syntax_global;
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    char arg[134] = "";
    opt_string_arg_raw(pc, ctx, "matrix", 3, arg, sizeof arg);
    ms_matdesc desc;
    // The estimation stripe is the default, and matrix() overwrites it. The row check below
    // therefore covers both an absent matrix() and one that names e(b).
    desc.matrix_kind = 5;
    desc.row_kind = desc.col_kind = MAT_EST_STRIPE_KIND;
    desc.name = "colnames";
    if (arg[0])
        if (int rc = ms_matdesc_parse(arg, &desc)) return rc;
    if (desc.estimation() && row) {
        err_print("option row not allowed with e(b)\n");
        return 198;
    }
    *kind = row ? desc.row_kind : desc.col_kind;
    *out = ms_find_stripe(desc.name.c_str(), *kind);
    if (!*out) return ms_report_matrix_not_found();
    // The caller's pointer is already set when this fails, so the return code must be checked
    // before the stripe is used.
    return opt_report_leftover(pc, ctx);
}

// Clears r() and stores the indicator row (when it has entries) and its
// count.
int store_indicators(const char *name, const std::vector<double> &row, const char *count_name, int count)
{
    // The row belongs to the caller and survives the clearing. When it is empty no matrix is
    // stored, but the count still is.
    ret_clear();
    if (!row.empty())
        if (int rc = ms_store_r_row(name, row.data(), static_cast<int>(row.size()))) return rc;
    ret_set_scalar(count_name, count, RESULT_VISIBLE);
    return 0;
}

}  // namespace

int ms_omit_vector(const ms_stripe *ms, bool code, bool constant, std::vector<double> *out)
{
    out->clear();
    try {
        out->reserve(static_cast<size_t>(ms->nel));
    } catch (...) {
        return 950;
    }
    for (int i = 0; i < ms->nel; ++i) {
        const ms_element *el = ms->heap[i].h_el;
        const int type = el->term ? el->term->type : -1;
        // Skipped elements get no entry, so the row can be shorter than the stripe and a position
        // in it need not be the element's index.
        if (!known_type(type)) continue;
        if (!constant && is_cons(el)) continue;
        double v = el->omit ? 1 : 0;
        double w = 0;
        if (type == MS_TT_factor && code) {
            // Empty is tested before base, so a base level with frequency 0 gets 3, not 2. For
            // factor levels this happens whether or not the element is marked omitted.
            if (frequency(ms, i, &w) && w == 0) v = 3;
            else if (ms_is_base(ms, i)) v = 2;
        } else if (type == MS_TT_interaction || type == MS_TT_product) {
            // Unlike a factor level, an interaction gets code 2 or 3 only when it is marked
            // omitted; an unmarked cell stays 0 even if its frequency is 0.
            if (el->omit && code) {
                if (frequency(ms, i, &w) && w == 0) v = 3;
                else if (ms_is_base(ms, i)) v = 2;
            }
        }
        out->push_back(v);
    }
    return 0;
}

void ms_empty_vector(const ms_stripe *ms, std::vector<double> *out)
{
    // One entry for every element, unlike ms_omit_vector, so positions here equal element indexes;
    // elements of other kinds keep 0.
    out->assign(static_cast<size_t>(ms->nel), 0.0);
    for (int i = 0; i < ms->nel; ++i) {
        const ms_element *el = ms->heap[i].h_el;
        const int type = el->term ? el->term->type : -1;
        if (type != MS_TT_factor && type != MS_TT_interaction) continue;
        // Products share the interaction record and are told apart by this flag; they are never
        // reported as empty.
        if (type == MS_TT_interaction && static_cast<const ms_iterm *>(el->term->rec)->product) continue;
        double w = 0;
        if (frequency(ms, i, &w) && w == 0) (*out)[static_cast<size_t>(i)] = 1;
    }
}

int cmd_ms_omit_info(int)
{
    first_word fw;
    if (int rc = read_first_word(&fw)) return rc;
    parse_ctx *pc = &interp.parse;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    syntax_ctx *ctx = &syntax_global;
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    const bool constant = opt_switch(pc, ctx, "constant", 1, 1) == 1;
    const bool code = opt_switch(pc, ctx, "code", 4, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (int rc = find_first_word(&fw, row)) return rc;
    // r(k_omit) is the stripe's own count, not a sum over this row, so the code and constant
    // options do not change it.
    std::vector<double> omit;
    if (ms_omit_vector(fw.ms, code, constant, &omit)) return 950;
    // What r() may hold is read before r() is cleared.
    return store_indicators("omit", omit, "k_omit", fw.ms->nomit);
}

int cmd_ms_empty_info(int)
{
    first_word fw;
    if (int rc = read_first_word(&fw)) return rc;
    parse_ctx *pc = &interp.parse;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    syntax_ctx *ctx = &syntax_global;
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (int rc = find_first_word(&fw, row)) return rc;
    std::vector<double> empty;
    ms_empty_vector(fw.ms, &empty);
    // The entries are only 0 or 1, so this counts the elements whose known frequency is 0.
    int ones = 0;
    for (double v : empty) ones += v == 1;
    return store_indicators("empty", empty, "k_empty", ones);
}

int cmd_ms_build_info(int)
{
    first_word fw;
    if (int rc = read_first_word(&fw)) return rc;
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    // The context is global, so each setting is written before syntax_parse reads it: if, in,
    // analytic and frequency weights and options are accepted, a varlist and by are not.
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    const bool elabels = opt_switch(pc, ctx, "elabels", 4, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (int rc = find_first_word(&fw, row)) return rc;
    // Works on the stripe itself and not on a copy; this function stores nothing in r().
    // Validation for elabels comes after it and is not reached when it fails.
    if (int rc = ms_fv_apply(fw.ms, ctx)) return rc;
    if (elabels)
        if (int rc = ms_fv_validate(fw.ms)) return rc;
    return 0;
}

int cmd_ms_eq_info(int)
{
    ms_stripe *found = nullptr;
    int kind = 0;
    if (int rc = find_option_stripe(&found, &kind)) return rc;
    // The counts and names are read before r() is cleared: the stripe may
    // be one of r().
    std::vector<std::pair<int, std::string>> eqs;
    // A stripe without equations is reported as a single equation "_" that holds all its elements.
    if (!ms_has_equations(found)) {
        eqs.emplace_back(found->nel, "_");
    } else {
        for (int j = 0; j < found->neq; ++j) {
            // The heap slots serve two indexes: h_eq is read by equation number and h_el by
            // element number, so j must stay below neq here.
            const ms_equation *e = found->heap[j].h_eq;
            eqs.emplace_back(e ? e->nel : 0, e && e->eq[0] ? e->eq : "_");
        }
    }
    ret_clear();
    // Equations of 3 and 1 elements give r(k_eq) = 2, r(k1) = 3 and r(k2) = 1, with the names in
    // r(eq1) and r(eq2).
    ret_set_scalar("k_eq", static_cast<double>(eqs.size()), RESULT_VISIBLE);
    for (size_t j = 0; j < eqs.size(); ++j) {
        const std::string n = std::to_string(j + 1);
        ret_set_scalar(("k" + n).c_str(), eqs[j].first, RESULT_VISIBLE);
        ret_set_macro(("eq" + n).c_str(), eqs[j].second.c_str(), RESULT_VISIBLE);
    }
    return 0;
}

int cmd_ms_lf_info(int)
{
    ms_stripe *ms = nullptr;
    int kind = 0;
    if (int rc = find_option_stripe(&ms, &kind)) return rc;
    const uint64_t cap = mac_line_capacity();
    workbuf_scope work(cap), second(cap);
    if (!work.p || !second.p) return err_report(9710);
    struct form {
        int k = 0;
        int freeparm = 0;
        int cons = 0;
        std::string lf, varlist;
    };
    std::vector<form> forms;
    std::string overall;
    // The whole stripe becomes one form "_", with its element count but no varlist.
    if (!ms_has_equations(ms)) {
        form f;
        f.k = ms->nel;
        f.lf = "_";
        forms.push_back(f);
    } else {
        // No step in the loop header: each branch moves i past the elements it has used.
        for (int i = 0; i < ms->nel;) {
            const ms_element *el = ms->heap[i].h_el;
            form f;
            // A free parameter is a form by itself, named by its element text and counted as
            // having a constant, and it adds nothing to the varlists.
            if (el->freeparm) {
                f.k = 1;
                f.freeparm = 1;
                f.cons = 1;
                if (int rc = ms_element_text(ms, i, 3, 0, 1, 0, work.p, static_cast<int64_t>(cap))) return rc;
                f.lf = work.p;
                forms.push_back(f);
                ++i;
                continue;
            }
            int end = i;
            ms_eq_end(ms, i, &end);
            // Forces at least one element per form, so the loop moves on even if ms_eq_end leaves
            // end at i.
            if (end <= i) end = i + 1;
            f.k = end - i;
            f.lf = el->eq && el->eq->eq[0] ? el->eq->eq : "_";
            // Only the last element of the equation is checked. For x1 x2 _cons at 0 to 2, k is 3,
            // cons is 1 and last is 2, so the varlist is x1 x2; an equation with just a constant
            // has no varlist.
            f.cons = ms_last_cons(ms, end - 1, end) >= 0 ? 1 : 0;
            const int last = f.cons ? end - 1 : end;
            if (last > i) {
                if (int rc = ms_elements_text(ms, i, last, 2, 0, 1, 0, work.p, static_cast<int64_t>(cap))) return rc;
                std::string text = work.p;
                while (!text.empty() && text[0] == ' ') text.erase(0, 1);
                f.varlist = text;
                // Counts the blank that joins this list to the ones before it. Exceeding the
                // capacity returns 1000 while the earlier r() is still intact.
                const size_t add = text.size() + (overall.empty() ? 0 : 1);
                if (overall.size() + add >= cap) return 1000;
                if (!overall.empty()) overall += ' ';
                overall += text;
            }
            forms.push_back(f);
            i = end;
        }
    }
    // Read now because the stripe may be gone after ret_clear(); the loop below uses only the
    // collected forms.
    const bool has_eq = ms_has_equations(ms);
    ret_clear();
    for (size_t j = 0; j < forms.size(); ++j) {
        const std::string n = std::to_string(j + 1);
        const form &f = forms[j];
        ret_set_scalar(("k" + n).c_str(), f.k, RESULT_VISIBLE);
        ret_set_macro(("lf" + n).c_str(), f.lf.c_str(), RESULT_VISIBLE);
        if (has_eq) {
            ret_set_scalar(("freeparm" + n).c_str(), f.freeparm, RESULT_VISIBLE);
            ret_set_scalar(("cons" + n).c_str(), f.cons, RESULT_VISIBLE);
        }
        if (!f.varlist.empty()) ret_set_macro(("varlist" + n).c_str(), f.varlist.c_str(), RESULT_VISIBLE);
    }
    ret_set_scalar("k_lf", static_cast<double>(forms.size()), RESULT_VISIBLE);
    if (!overall.empty()) ret_set_macro("varlist", overall.c_str(), RESULT_VISIBLE);
    return 0;
}

int cmd_msdebug(int)
{
    parse_ctx *pc = &interp.parse;
    std::string name = tok_next(pc, " ");
    std::string letter = tok_next(pc, " ");
    std::string extra = tok_next(pc, " ");
    // Exactly two words are accepted: a name shorter than 130 bytes and a single letter.
    if (name.empty() || name.size() >= 130 || letter.size() != 1 || !extra.empty()) return err_report(198);
    int kinds[2] = {0, 0};
    int n = 2;
    // The letter picks the stripe kinds to list: u gives 10 and 11, the default row and column
    // kinds of ms_matdesc, e and r give a pair each, and E gives the single estimation stripe.
    switch (letter[0]) {
    case 'E': kinds[0] = MAT_EST_STRIPE_KIND, n = 1; break;
    case 'e': kinds[0] = 28, kinds[1] = 29; break;
    case 'r': kinds[0] = 23, kinds[1] = 24; break;
    case 'u': kinds[0] = 10, kinds[1] = 11; break;
    default: return err_report(198);
    }
    for (int q = 0; q < n; ++q) {
        if (q > 0) disp_text("\n");
        ms_size_report_named(name.c_str(), kinds[q]);
        interp.output_level = 1;
        disp_text("\n");
        ms_debug_mat(name.c_str(), kinds[q]);
    }
    return 0;
}
