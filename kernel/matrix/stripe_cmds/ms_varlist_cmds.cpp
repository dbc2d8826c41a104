// _ms_extract_varlist and _ms_check_varlist: a factor-variable varlist held
// against the stripe of a result matrix. The first returns the elements of
// one equation that the varlist names; the second verifies that every
// variable and factor level of the varlist occurs in the estimation
// stripe.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/commands.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_margins.h"
#include "kernel/interp/parse/tsop.h"

namespace {

struct list_release {
    syntax_ctx *ctx;
    ~list_release() { fvlist_reset_slot(ctx, 0); }
};

void list_settings(syntax_ctx *ctx, bool options)
{
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = options ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
}

std::string op_text(const ts_operator *op, uint8_t has) { return has ? ts_op_text(op, false) : ""; }
std::string op_dot(const ts_operator *op, uint8_t has) { return has ? ts_op_text(op, true) : ""; }

// "{p}", the words, "{p_end}" in the error style; 111.
int not_found(const std::string &text)
{
    err_print_kmcl("{p}" + text + " not found in list of covariates{p_end}\n");
    return 111;
}

std::string level_words(double level)
{
    char b[64];
    std::snprintf(b, sizeof b, "level %1.0f of ", level);
    return b;
}

// The level list of a factor record as the varlist restricted it (empty:
// every level).
std::vector<int32_t> listed_levels(const fv_fvar *f)
{
    if (!f->levels_fixed || f->nlevels <= 0 || !f->levels) return {};
    return std::vector<int32_t>(f->levels, f->levels + f->nlevels);
}

// The index of a level among a stripe factor's levels; from 14.01 a level
// marked for exclusion (a contrast element) does not match.
int stripe_level(const ms_fterm *ft, int32_t value)
{
    for (int j = 0; j < ft->nlevels; ++j) {
        if (ft->level[j] != value) continue;
        if (interp.version >= 1401 && ft->versus && ft->versus[j] >= 0) continue;
        return j;
    }
    return -1;
}

int first_of_term(const ms_stripe *ms, int first, int end, const ms_term *term)
{
    for (int i = first; i < end; ++i)
        if (ms->heap[i].h_el->term == term && !ms->heap[i].h_el->freeparm) return i;
    return -1;
}

// The interaction of a list term as a parsed element (its parts), for the
// stripe's interaction lookup.
void iterm_desc(const fv_iterm *it, ms_eldesc *desc)
{
    ms_desc_clear(desc);
    desc->type = MS_TT_interaction;
    desc->nfacs = it->nfactor;
    for (int k = 0; k < it->nfactor; ++k) {
        ms_part &p = desc->facs[k];
        ms_part_reset(&p);
        p.type = MS_ST_factor;
        ms_text_copy(p.op, op_text(&it->fvar[k]->tsop, it->fvar[k]->has_tsop).c_str(), MS_OP_MAX);
        ms_text_copy(p.name, fv_record_name(it->fvar[k]), MS_NAME_MAX);
    }
    desc->nvars = it->ncont;
    for (int k = 0; k < it->ncont; ++k) {
        ms_part &p = desc->vars[k];
        ms_part_reset(&p);
        ms_text_copy(p.op, op_text(&it->svar[k]->tsop, it->svar[k]->has_tsop).c_str(), MS_OP_MAX);
        ms_text_copy(p.name, fv_record_name(it->svar[k]), MS_NAME_MAX);
    }
}

struct extract_state {
    const ms_stripe *ms = nullptr;
    int first = 0, end = 0;
    bool omitted = true, fatal = true;
    std::vector<uint8_t> mark;

    bool excluded(int i) const { return !omitted && ms->heap[i].h_el->omit; }
    void take(int i)
    {
        if (!excluded(i)) mark[static_cast<size_t>(i)] = 1;
    }
};

int extract_var(extract_state &s, const fv_term *t)
{
    const auto *v = static_cast<const fv_svar *>(t->record);
    const std::string op = op_text(&v->tsop, v->has_tsop);
    const std::string name = fv_record_name(v);
    const int term = ms_find_term(s.ms, op.c_str(), name.c_str(), 0);
    int found = -1;
    if (term >= 0)
        for (int i = s.first; i < s.end && found < 0; ++i) {
            const ms_element *el = s.ms->heap[i].h_el;
            if (el->freeparm || el->term != s.ms->heap[term].h_term) continue;
            if (t->flag && !el->omit) continue;
            found = i;
        }
    if (found >= 0) {
        s.take(found);
        return 0;
    }
    return s.fatal ? not_found("variable " + op_dot(&v->tsop, v->has_tsop) + name) : 0;
}

int extract_factor(extract_state &s, const fv_term *t)
{
    const auto *f = static_cast<const fv_fvar *>(t->record);
    const std::string op = op_text(&f->tsop, f->has_tsop);
    const std::string name = fv_record_name(f);
    const std::string words = "factor " + op_dot(&f->tsop, f->has_tsop) + name;
    const int term = ms_find_fvterm(s.ms, op.c_str(), name.c_str(), 0);
    const ms_term *mt = term >= 0 ? s.ms->heap[term].h_term : nullptr;
    const int at = mt ? first_of_term(s.ms, s.first, s.end, mt) : -1;
    if (at < 0) return s.fatal ? not_found(words) : 0;
    const auto *ft = static_cast<const ms_fterm *>(mt->rec);
    const std::vector<int32_t> listed = listed_levels(f);
    const bool only_base = !s.omitted && listed.size() == 1 && f->base_level >= 0 && listed[0] == f->base_level;
    if (listed.empty() || only_base) {
        for (int i = at; i < s.end; ++i)
            if (s.ms->heap[i].h_el->term == mt) s.take(i);
        return 0;
    }
    for (int32_t level : listed) {
        const int j = stripe_level(ft, level);
        if (j < 0) {
            if (s.fatal) return not_found(level_words(level) + words);
            break;
        }
        // The element of that level.
        for (int i = at; i < s.end; ++i)
            if (s.ms->heap[i].h_el->term == mt && s.ms->heap[i].h_el->level == j) {
                s.take(i);
                break;
            }
    }
    return 0;
}

int extract_iterm(extract_state &s, const fv_term *t, ms_eldesc *desc, uint64_t cap)
{
    const auto *it = static_cast<const fv_iterm *>(t->record);
    std::string text;
    if (int rc = fvterm_text(t, &text, cap)) return rc;
    iterm_desc(it, desc);
    const int term = ms_find_iterm(s.ms, desc);
    const ms_term *mt = term >= 0 ? s.ms->heap[term].h_term : nullptr;
    const int at = mt ? first_of_term(s.ms, s.first, s.end, mt) : -1;
    if (at < 0) return s.fatal ? not_found("interaction " + text) : 0;
    const auto *si = static_cast<const ms_iterm *>(mt->rec);
    if (si->nfacs == 0) {
        s.take(at);
        return 0;
    }
    auto level_value = [&](int i, int k) {
        const int c = s.ms->heap[i].h_el->level;
        const int idx = si->levels[c * si->nfacs + k];
        return si->factor[k]->level[idx];
    };
    const int nf = si->nfacs < it->nfactor ? si->nfacs : it->nfactor;
    bool listed = it->nrows > 0 && it->levels;
    if (listed && !s.omitted && it->nrows == 1) {
        bool all_base = true;
        for (int k = 0; k < nf; ++k) all_base = all_base && it->fvar[k]->base_level == it->levels[k];
        if (all_base) listed = false;
    }
    const bool tracked = interp.version >= 1500 && fv_term_tracking();
    for (int i = at; i < s.end; ++i) {
        if (s.ms->heap[i].h_el->term != mt) continue;
        if (listed) {
            for (int r = 0; r < it->nrows; ++r) {
                bool agree = true;
                for (int k = 0; k < nf && agree; ++k) {
                    if (tracked && !it->fixed[k]) continue;
                    agree = it->levels[static_cast<size_t>(r) * FV_PARTS_MAX + k] == level_value(i, k);
                }
                if (agree) {
                    s.take(i);
                    break;
                }
            }
            continue;
        }
        bool keep = true;
        for (int k = 0; k < nf && keep; ++k) {
            const std::vector<int32_t> lv = listed_levels(it->fvar[k]);
            if (lv.empty()) continue;
            bool in = false;
            for (int32_t v : lv) in = in || v == level_value(i, k);
            keep = in;
        }
        if (keep) s.take(i);
    }
    return 0;
}

}  // namespace

int cmd_ms_extract_varlist(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    list_settings(ctx, true);
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    char matarg[134] = "";
    opt_string_arg_raw(pc, ctx, "matrix", 3, matarg, sizeof matarg);
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    char eqspec[MS_EQ_MAX + 2] = "";
    opt_string_arg_raw(pc, ctx, "equation", 2, eqspec, sizeof eqspec);
    extract_state s;
    s.omitted = opt_switch(pc, ctx, "omitted", 3, 1) == 1;
    s.fatal = opt_switch(pc, ctx, "fatal", 5, 1) == 1;
    const bool noisily = opt_switch(pc, ctx, "noisily", 3, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    ms_option_stripe found;
    if (int rc = ms_option_stripe_find(matarg, row && matarg[0], &found)) return rc;
    s.ms = found.ms;
    int eq = 0;
    if (int rc = ms_equation_range(s.ms, eqspec[0] ? eqspec : "#1", &s.first, &s.end, &eq)) return rc;
    // The stripe is walked and the text written before r() is cleared.
    fvlist *fv = ctx->fvlist;
    std::string out;
    const uint64_t cap = mac_line_capacity();
    if (fv && fv->n_terms > 0) {
        if (int rc = fvlist_check_iterms(fv)) return rc;
        try {
            s.mark.assign(static_cast<size_t>(s.ms->nel), 0);
        } catch (...) {
            err_print("op. sys. refuses to provide memory\n");
            return 909;
        }
        ms_desc_scope desc_scope;
        ms_eldesc *desc = desc_scope.p;
        if (!desc) return err_report(950);
        for (int k = 0; k < fv->n_terms; ++k) {
            const fv_term *t = fv->terms[k];
            int rc = 0;
            switch (t->kind) {
            case FVT_VAR: rc = extract_var(s, t); break;
            case FVT_FACTOR: rc = extract_factor(s, t); break;
            case FVT_ITERM: rc = extract_iterm(s, t, desc, cap); break;
            default: break;
            }
            if (rc) return rc;
        }
        workbuf_scope work(cap);
        if (!work.p) return err_report(9710);
        for (int i = s.first; i < s.end; ++i) {
            if (!s.mark[static_cast<size_t>(i)]) continue;
            if (int rc = ms_element_text(s.ms, i, 2, 0, 1, 1, work.p, static_cast<int64_t>(cap))) return rc;
            if (out.size() + std::strlen(work.p) + 2 >= cap) return 1000;
            if (!out.empty()) out += ' ';
            out += work.p;
        }
    }
    ret_clear();
    if (noisily && !out.empty()) ms_show_paragraph(out);
    if (!out.empty()) ret_set_macro("varlist", out.c_str(), RESULT_VISIBLE);
    return 0;
}

int cmd_ms_check_varlist(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    const ms_stripe *ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!ms || ms->nel == 0) return err_report(301);
    list_settings(ctx, false);
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    ret_clear();
    fvlist *fv = ctx->fvlist;
    if (!fv || fv->n_terms == 0) return 0;
    if (int rc = fvlist_check_iterms(fv)) return rc;
    for (int k = 0; k < fv->n_svars; ++k) {
        const fv_svar *v = fv->svars[k];
        const std::string op = op_text(&v->tsop, v->has_tsop);
        const std::string name = fv_record_name(v);
        if (ms_find_term(ms, op.c_str(), name.c_str(), 0) < 0)
            return not_found("variable " + op_dot(&v->tsop, v->has_tsop) + name);
    }
    for (int k = 0; k < fv->n_fvars; ++k) {
        const fv_fvar *f = fv->fvars[k];
        const std::string op = op_text(&f->tsop, f->has_tsop);
        const std::string name = fv_record_name(f);
        const std::string words = "factor " + op_dot(&f->tsop, f->has_tsop) + name;
        const int t = ms_find_fvterm(ms, op.c_str(), name.c_str(), 0);
        if (t < 0) return not_found(words);
        const auto *ft = static_cast<const ms_fterm *>(ms->heap[t].h_term->rec);
        for (int32_t level : listed_levels(f))
            if (stripe_level(ft, level) < 0) return not_found(level_words(level) + words);
    }
    const uint64_t cap = mac_line_capacity();
    workbuf_scope work(cap);
    if (!work.p) return err_report(9710);
    std::string text;
    if (int rc = fvlist_terms_text(fv, &text, 0, fv->n_terms)) return rc;
    if (!text.empty()) ret_set_macro("varlist", text.c_str(), RESULT_VISIBLE);
    return 0;
}
