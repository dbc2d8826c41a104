// _contrast_parse() and _margins_parse(): a contrast or margins
// request (terms of the current estimation results with contrast
// operators, #, @, | and /, options after a comma) parsed against the
// coefficient stripe and turned by the contrast engine into the matrices
// the Kavu code of the commands computes with. Failures inside the set-up
// travel in the real result (their messages printed); argument faults set
// the error word.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/kavu/builtins/contrast/contrast_engine.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"

namespace {

// An unset or negative count means a single equation.
int stripe_neq(const ms_stripe *ms) { return ms->neq_fp > 0 ? ms->neq_fp : 1; }

// The parse of one request: the names offered, a syntax context of
// its own and the global parse context pointed at the text; everything is
// released (the term list's slot too) when it goes.
struct term_request {
    // Owns the buffers that the two contexts point into: ctx.name_table points into names and the
    // global parse context into text. Neither vector may be changed while the request is in use.
    std::vector<char> names;
    std::vector<char> text;
    syntax_ctx ctx{};
    // Set once the context is initialised, so that the destructor does not free one that was never
    // set up.
    bool ctx_ready = false;
    parse_save saved{};
    // Set once the global parse context is redirected; only then is there a saved state to put
    // back.
    bool pointed = false;
    ~term_request()
    {
        if (ctx_ready) {
            // The term list goes first, while the context is still valid. The name table is then
            // detached, because its memory belongs to the names vector.
            fvlist_reset_slot(&ctx, 0);
            ctx.name_table = nullptr;
            syntax_ctx_free(&ctx);
        }
        if (pointed) parse_ctx_restore(&interp.parse, &saved);
    }
};

// The names of the stripe offered to the parser: with eqnames every
// column's name but "_cons" in order, then "_eqns"; else the distinct names.
int offered_names(const ms_stripe *ms, bool eqnames, std::vector<char> *out, int *count)
{
    // The stripe's own list is used as it comes. A failure is reported as 950, except 9999, which
    // keeps its code.
    if (!eqnames) {
        const int rc = ms_name_list(ms, nullptr, out, count);
        return rc ? err_report(rc == 9999 ? 9999 : 950) : 0;
    }
    out->clear();
    *count = 0;
    char name[FV_LATENT_NAME_SLOT + 8];
    // Names lie in slots of equal width padded with zeros, so the third name starts at 2 *
    // FV_LATENT_NAME_SLOT. A longer name is cut to fit its slot.
    auto add = [&](const char *n) {
        const size_t at = out->size();
        out->resize(at + FV_LATENT_NAME_SLOT, '\0');
        std::snprintf(out->data() + at, FV_LATENT_NAME_SLOT, "%s", n);
        ++*count;
    };
    for (int i = 0; i < ms->nel; ++i) {
        name[0] = '\0';
        if (ms_element_varname(ms, i, name)) continue;
        // Names are not checked for repeats here, so a variable that appears in two equations is
        // offered twice.
        if (std::strcmp(name, "_cons") == 0 || !name[0]) continue;
        add(name);
    }
    // Lets a request use the equations as if they were a factor; the row builders treat this name
    // specially.
    add("_eqns");
    return 0;
}

// Sets up the context and parses the text.
int parse_text(term_request &sp, const ms_stripe *ms, const char *text, bool eqnames, bool slash)
{
    // The names must be complete before the context takes their address, because a later resize
    // could move them. After a failure at any step the destructor of sp undoes just the steps that
    // were done.
    int count = 0;
    if (int rc = offered_names(ms, eqnames, &sp.names, &count)) return rc;
    if (syntax_ctx_init(&sp.ctx)) return 950;
    sp.ctx_ready = true;
    syntax_ctx &c = sp.ctx;
    c.name_table = sp.names.data();
    c.name_count = count;
    c.fv_setting = 1;
    c.fv_grammar = 1;
    c.fv_at = 1;
    // With this at 0 the '/' operator is not enabled; _margins_parse passes false for it.
    c.fv_slash = slash ? 1 : 0;
    c.tsops_setting = SYNTAX_ALLOWED;
    c.varlist_setting = SYNTAX_ALLOWED;
    // A request consists of terms and options only, so the other parts of standard syntax are
    // switched off.
    c.if_setting = SYNTAX_NOT_ALLOWED;
    c.in_setting = SYNTAX_NOT_ALLOWED;
    c.weight_setting = SYNTAX_NOT_ALLOWED;
    c.using_setting = SYNTAX_NOT_ALLOWED;
    c.exp_setting = SYNTAX_NOT_ALLOWED;
    c.by_setting = SYNTAX_NOT_ALLOWED;
    c.options_setting = SYNTAX_ALLOWED;
    // The parser gets a copy of its own, ended by a zero byte, that lives as long as the request.
    sp.text.assign(text, text + std::strlen(text));
    sp.text.push_back('\0');
    // The state must be saved before the context is pointed at the new text, or the caller's
    // position in its own command would be lost.
    parse_ctx_save(&interp.parse, &sp.saved);
    sp.pointed = true;
    parse_ctx_point(&interp.parse, sp.text.data());
    return syntax_parse(&interp.parse, &sp.ctx);
}

// Options shared by both builtins. An empty equation text means that none was given, and
// equation_range then takes the first equation.
struct common_opts {
    bool atequations = false, asobserved = false, reweight = false;
    char equation[1340] = "";
};

// Tells the user that the request goes on with balanced cells. The lead joins the two halves of
// the sentence, so ", " gives "not available, treating all factors as balanced".
void cells_note(const char *lead)
{
    interp.output_level = 1;  // the text style
    disp_set_style();
    disp_text_mode("{p 0 6 2}\n", 1);
    disp_text((std::string("note: cell frequencies are not available") + lead + "treating all factors as balanced")
                  .c_str());
    disp_text_mode("{p_end}\n", 1);
}

// The equation range [first, end) of the options.
int equation_range(const ms_stripe *ms, const common_opts &o, int *first, int *end)
{
    // All equations are covered, and a stripe without equations counts as one, so callers can loop
    // over the range in either case.
    if (o.atequations) {
        *first = 0;
        *end = ms_has_equations(ms) ? stripe_neq(ms) : 1;
        return 0;
    }
    int k = 0;
    if (int rc = ms_eq_index(&interp.parse, ms, o.equation[0] ? o.equation : "#1", 0, &k)) return rc;
    // The index found counts from 1 while the range counts from 0: an index of 2 gives the range
    // [1, 2). An index below 1 means no usable equation and gives error 303.
    if (k < 1) return err_report(303);
    *first = k - 1;
    *end = k;
    return 0;
}

// The columns of equation e (all of them without equations).
void eq_columns(const ms_stripe *ms, int e, int *first, int *end)
{
    *first = 0;
    *end = ms->nel;
    // Without equations, or when the range lookup fails, the columns are the whole stripe.
    if (!ms_has_equations(ms)) return;
    int f = 0, l = 0;
    if (ms_eq_range(ms, e + 1, 1, &f, &l) == 0) {
        *first = f;
        *end = l;
    }
}

bool has_factor_named(const fvlist *fv, const char *name)
{
    for (int k = 0; k < fv->n_fvars; ++k)
        if (std::strcmp(fv_record_name(fv->fvars[k]), name) == 0) return true;
    return false;
}

// Some term carries operators throughout.
bool operator_flag(const fvlist *fv)
{
    // One term is enough for true. A factor qualifies by a nonzero coding, an interaction by a
    // nesting join or by having every part covered by an operator or a user contrast.
    for (int t = 0; t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        if (term->kind == FVT_FACTOR) {
            if (static_cast<const fv_fvar *>(term->record)->coding != 0) return true;
            continue;
        }
        if (term->kind != FVT_ITERM) continue;
        const auto *it = static_cast<const fv_iterm *>(term->record);
        if (it->has_join) return true;
        // Starting from this test keeps an interaction without factors from qualifying through an
        // empty loop.
        bool all = it->nfactor > 0;
        for (int j = 0; j < it->nfactor && all;) {
            // A user contrast can span several factors, so the whole run is stepped over. With
            // three factors and a run of width 2 at the start, only the coding of the third is
            // looked at.
            if (it->ucw[j] > 0 && it->ucn[j] > 0) {
                j += it->ucw[j];
                continue;
            }
            all = it->fvar[j]->coding != 0;
            ++j;
        }
        if (all) return true;
    }
    return false;
}

// The '/' markers of the terms (see _contrast_parse's description).
std::vector<double> slash_markers(const fvlist *fv)
{
    // Each entry describes one term. Terms before a '/' hold the number, counted from 1, of the
    // term after it, and the first term of a stretch with no '/' behind it holds -1. With three
    // terms and a '/' after the first the result is {2, -1, 0}; with it after the second, {3, 3,
    // -1}.
    const int N = fv->n_terms;
    std::vector<double> m(static_cast<size_t>(N), 0.0);
    if (!fv->has_slash) return m;
    int s = 0;
    for (int k = 0; k < N; ++k) {
        if (fv->slash && fv->slash[k]) {
            double v = k + 2;
            // A '/' after the last term has no term to point to, so its stretch gets 0. If an
            // earlier '/' exists, the start moves on by one to keep the -1 already set there: with
            // '/' after the first and third of three terms the result is {2, -1, 0}.
            if (k == N - 1) {
                v = 0;
                if (s > 0) ++s;
            }
            for (int i = s; i <= k; ++i) m[static_cast<size_t>(i)] = v;
            s = k + 1;
        } else if (s == k) {
            // Provisional: if a '/' turns up later in the stretch, the loop above overwrites this
            // value.
            m[static_cast<size_t>(k)] = -1;
        }
    }
    return m;
}

// Call only when fv->has_slash is set, since the slash array is read without a test. Only a term
// directly after a '/' is restricted; terms further on may use any contrast.
int slash_checks(const fvlist *fv)
{
    if (has_factor_named(fv, "_eqns")) {
        err_print_kmcl("{p 0 0 2}factor '_eqns' is not allowed when '/' is specified{p_end}\n");
        return 198;
    }
    for (int t = 1; t < fv->n_terms; ++t) {
        if (!fv->slash[t - 1]) continue;
        const fv_term *term = fv->terms[t];
        std::vector<const fv_fvar *> fs;
        bool user_run = false;
        if (term->kind == FVT_FACTOR) {
            fs.push_back(static_cast<const fv_fvar *>(term->record));
        } else if (term->kind == FVT_ITERM) {
            const auto *it = static_cast<const fv_iterm *>(term->record);
            for (int j = 0; j < it->nfactor; ++j) {
                fs.push_back(it->fvar[j]);
                // A user contrast on one run of factors rules out the whole interaction, so the
                // flag is kept for the term and not per factor.
                if (it->ucn[j] > 0) user_run = true;
            }
        }
        for (const fv_fvar *f : fs) {
            const char *what = nullptr;
            // Level restrictions are tested first, so a factor with both problems gets that
            // message. The first factor at fault ends the check.
            if (f->levels_fixed) what = "{p 0 0 2}level restrictions are not allowed ";
            else if (f->coding == FVC_user || f->ucontrast_rows > 0 || user_run)
                what = "{p 0 0 2}user defined contrasts are not allowed ";
            if (what) {
                err_print_kmcl(std::string(what) + "in terms following directly after the '/' symbol{p_end}\n");
                return 198;
            }
        }
    }
    return 0;
}

// An empty stripe is treated like none at all, so callers have one null test, which they report as
// error 301.
const ms_stripe *est_stripe()
{
    const ms_stripe *ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    return ms && ms->nel > 0 ? ms : nullptr;
}

// Valid only after check_args has confirmed a string scalar. The result points into the argument,
// which is why parse_text copies it.
const char *text_of(const KavuValue *v)
{
    return kv_str_bytes(static_cast<void *const *>(v->data)[0]);
}

bool flag_of(const KavuValue *v) { return kv_real(const_cast<KavuValue *>(v))[0] != 0; }

// The first k arguments: the text, then real flags; the outputs may be
// neither functions nor views.
int check_args(int32_t n, int32_t flags, int32_t outputs)
{
    // Arguments count from 1: the text, then the flags, then the outputs. With three flags and six
    // outputs the flags are 2 to 4 and the outputs 5 to 10. Outputs need no particular type or
    // size, because they are reshaped later.
    for (int32_t k = 1; k <= 1 + flags; ++k) {
        const KavuValue *v = kv_arg(n, k);
        if (int rc = kbi_need_value(v)) return rc;
        if (int rc = kbi_need_array(v)) return rc;
        if (int rc = kbi_need_scalar(v)) return rc;
        if (int rc = k == 1 ? kbi_need_string(v) : kbi_need_real(v)) return rc;
    }
    for (int32_t k = 2 + flags; k < 2 + flags + outputs; ++k) {
        const KavuValue *v = kv_arg(n, k);
        if (int rc = kbi_need_value(v)) return rc;
        if (int rc = kbi_need_array(v)) return rc;
    }
    return 0;
}

// Every factor of the list takes its levels and frequencies from the
// stripe (only factors and their interactions are accepted); the user
// contrast vectors that the level records carried are kept across it.
int require_factors(const ms_stripe *ms, fvlist *fv, int *balanced)
{
    struct kept {
        fv_fvar *f;
        std::vector<double> packed;
    };
    // The copies are taken before the call below replaces the level information, and are put back
    // once it has succeeded.
    std::vector<kept> saved;
    for (int k = 0; k < fv->n_fvars; ++k) {
        fv_fvar *f = fv->fvars[k];
        if (!f->ucontrast) continue;
        // The record's attribute holds the number of doubles in the vector.
        const int32_t total = nobj_record(f->ucontrast)->attribute;
        saved.push_back(kept{f, std::vector<double>(f->ucontrast, f->ucontrast + total)});
    }
    if (int rc = fvlist_require_factors(ms, fv, false, false, balanced)) return rc;
    fv->state = 4;
    // Comes after the factors have their levels, since the weights are looked up by the level
    // values of each cell. The function returns 0 on every path, so its result is not tested.
    contrast_cell_weights(ms, fv);
    for (const kept &k : saved) {
        fv_fvar *f = k.f;
        nobj_free(f->ucontrast);
        // The new record's kind keeps the same offset from FVK_LEVELS as the factor's kind has
        // from FVK_FVAR. At least one double is requested, so that an empty vector does not ask
        // for zero bytes.
        auto *p = static_cast<double *>(nobj_alloc(fv_record_name(f), nobj_record(f)->kind - FVK_FVAR + FVK_LEVELS,
                                                   static_cast<int32_t>(k.packed.size()),
                                                   sizeof(double) * (k.packed.empty() ? 1 : k.packed.size())));
        if (!p) return err_report(950);
        std::memcpy(p, k.packed.data(), sizeof(double) * k.packed.size());
        f->ucontrast = p;
    }
    return 0;
}

// ---- _contrast_parse --------------------------------------------------------------

struct contrast_outs {
    // For N terms and P equations, mats, groups and slash have N * P entries, one block of N per
    // equation. rows has a row per margin and equation and a column per coefficient, and opflag is
    // a single number. names is filled after the others, by contrast_build_all.
    KavuValue *mats, *groups, *slash, *rows, *names, *opflag;
};

// Reads the options, settles levels and equations, and then fills the outputs, rows first and
// contrasts after. The request must already be parsed into sp. The equation range is handed back
// only on success.
int contrast_parse_run(term_request &sp, const ms_stripe *ms, bool slash, bool mode, const contrast_outs &o,
                       int *first_out, int *end_out)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &sp.ctx;
    common_opts op;
    op.atequations = opt_switch(pc, ctx, "atequations", 4, 0) == 1;
    // equation() is looked up only without atequations, so giving both leaves it among the
    // leftovers reported below.
    if (!op.atequations) opt_string_arg_raw(pc, ctx, "equation", 2, op.equation, 1337);
    op.asobserved = opt_switch(pc, ctx, "asobserved", 5, 0) == 1;
    op.reweight = opt_switch(pc, ctx, "reweight", 3, 0) == 1;
    const bool remap = opt_switch(pc, ctx, "remap", 5, 1) == 1;
    const bool lincom = opt_switch(pc, ctx, "lincom", 6, 0) == 1;
    (void)lincom;
    // Must follow the last lookup, because options not yet looked up would count as left over.
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    fvlist *fv = ctx->fvlist;
    const bool any_terms = fv && fv->n_terms > 0;
    const double opflag = any_terms && operator_flag(fv) ? 1 : 0;
    if (op.atequations && fv)
        if (int rc = contrast_check_eqns(fv)) return rc;
    if (slash && fv && fv->has_slash)
        if (int rc = slash_checks(fv)) return rc;
    // Observed frequencies exist only in state 2. In other states the request is not refused but
    // falls back to balanced cells with a note.
    if (op.asobserved && ms->fvstate != 2) {
        cells_note(", ");
        op.asobserved = false;
    }
    // Set after the fallback, so the stored result names the method really used.
    sret_set_macro("margins", op.asobserved ? "asobserved" : "asbalanced");
    if (!any_terms) return err_on_or_off("contrast specification");
    int first = 0, end = 1;
    if (int rc = equation_range(ms, op, &first, &end)) return rc;
    const int P = end - first;
    if (int rc = require_factors(ms, fv, nullptr)) return rc;
    const int N = fv->n_terms;
    // Rows of one equation, counted only now because the levels come from the stripe in the step
    // before. A factor with 3 levels and a 2 by 3 interaction give 9, so two equations need 18
    // rows.
    int64_t w = 0;
    for (int t = 0; t < N; ++t) w += contrast_term_margin_count(fv->terms[t], false);
    if (contrast_value_shape(o.mats, KV_POINTER, static_cast<int64_t>(N) * P, 1) ||
        contrast_value_shape(o.groups, KV_POINTER, static_cast<int64_t>(N) * P, 1) ||
        contrast_value_shape(o.slash, KV_REAL, static_cast<int64_t>(N) * P, 1) ||
        contrast_value_shape(o.rows, KV_REAL, P * w, ms->nel)) {
        // This sets the error word, so the builtin ends without a result and the 950 only unwinds
        // the calls.
        kbi_fail(3900);
        return 950;
    }
    const int nslots = contrast_slot_count(ms);
    // At least one slot is kept, so the array is never empty even when the stripe has no factors.
    std::vector<balance_rec> slots(static_cast<size_t>(nslots > 0 ? nslots : 1));
    double *rows = kv_real(o.rows);
    // Rows are written equation by equation and, within one, term by term. The pointer runs on
    // through both loops, so each step must match the rows just written.
    for (int e = first; e < end; ++e) {
        int c0 = 0, c1 = ms->nel;
        eq_columns(ms, e, &c0, &c1);
        for (int t = 0; t < N; ++t) {
            const fv_term *term = fv->terms[t];
            int rc;
            if (term->kind == FVT_FACTOR)
                rc = contrast_factor_rows(static_cast<fv_fvar *>(term->record), ms, c0, c1, mode, op.asobserved,
                                          op.reweight, rows, slots.data(), nslots, false);
            else if (term->kind == FVT_ITERM)
                rc = contrast_term_matrix(static_cast<fv_iterm *>(term->record), ms, c0, c1, mode, op.asobserved,
                                          op.reweight, rows, slots.data(), nslots, false);
            else
                return err_report(9999);
            if (rc) return rc;
            rows += contrast_term_margin_count(term, false) * ms->nel;
        }
    }
    // Polynomials in equally spaced level values are those in the level
    // order; the factor gets its code back at the end.
    std::vector<std::pair<fv_fvar *, int32_t>> remapped;
    if (remap)
        for (int k = 0; k < fv->n_fvars; ++k) {
            fv_fvar *f = fv->fvars[k];
            // With one level there is no spacing to compare, and without level values nothing to
            // read.
            if ((f->coding != FVC_p && f->coding != FVC_pw) || f->nlevels < 2 || !f->levels) continue;
            const int32_t step = f->levels[1] - f->levels[0];
            bool equal = true;
            // Levels 10, 20, 30 have the constant step 10 and qualify; 1, 2, 4 do not. Two levels
            // always qualify.
            for (int i = 2; i < f->nlevels && equal; ++i) equal = f->levels[i] - f->levels[i - 1] == step;
            if (!equal) continue;
            remapped.emplace_back(f, f->coding);
            // Relies on the codes for polynomials in level order lying two above FVC_p and FVC_pw.
            f->coding += 2;
        }
    // Every return after this point must call it first, or the factors would keep the shifted
    // codes when contrast_build_all runs over the same list.
    auto restore = [&]() {
        for (auto &r : remapped) r.first->coding = r.second;
    };
    const bool freq = ms->fvstate == 2;
    for (int t = 0; t < N; ++t) {
        const fv_term *term = fv->terms[t];
        KavuValue *m = nullptr;
        int rc;
        if (term->kind == FVT_FACTOR) {
            rc = contrast_factor_matrix(static_cast<fv_fvar *>(term->record), freq, false, nullptr, &m);
        } else if (term->kind == FVT_ITERM) {
            KavuValue *work[FV_PARTS_MAX] = {};
            rc = contrast_interaction_matrix(static_cast<fv_iterm *>(term->record), freq, &m, work);
            // The work matrices are freed before rc is looked at, so a failure does not leak them.
            for (KavuValue *v : work)
                if (v) kv_free_value(v);
        } else {
            rc = err_report(9999);
        }
        if (rc) {
            // A matrix made before the failure has not been stored in the output yet, so it has to
            // be freed here.
            if (m) kv_free_value(m);
            restore();
            return rc;
        }
        // The contrast of a term does not depend on the equation, so it is built once and stored
        // for all P of them.
        contrast_store_each_eq(o.mats, t, N, P, m);
    }
    // The result is held back until the codes are restored, so that failure and success take the
    // same way out.
    int rc = contrast_apply_ops(P, fv, o.mats, o.groups);
    if (rc == 0) {
        const std::vector<double> marks = slash_markers(fv);
        // The markers are the same for each equation and are repeated in blocks of N, matching the
        // order of mats.
        for (int e = 0; e < P; ++e)
            for (int t = 0; t < N; ++t) kv_real(o.slash)[static_cast<int64_t>(e) * N + t] = marks[static_cast<size_t>(t)];
    }
    restore();
    if (rc) return rc;
    if (contrast_value_shape(o.opflag, KV_REAL, 1, 1)) {
        kbi_fail(3900);
        return 950;
    }
    kv_real(o.opflag)[0] = opflag;
    *first_out = first;
    *end_out = end;
    return 0;
}

// The request stays alive until the last step is done, since contrast_build_all still reads its
// term list. Leaving the function releases it and puts the global parse context back.
int contrast_parse_setup(const char *text, bool eqnames, bool slash, bool mode, const contrast_outs &o)
{
    const ms_stripe *ms = est_stripe();
    if (!ms) return err_report(301);
    term_request sp;
    if (int rc = parse_text(sp, ms, text, eqnames, slash)) return rc;
    int first = 0, end = 1;
    if (int rc = contrast_parse_run(sp, ms, slash, mode, o, &first, &end)) return rc;
    return contrast_build_all(ms, first, end, sp.ctx.fvlist, true, mode, o.names);
}

void kbi_contrast_parse(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_contrast_parse()";
    if (int rc = check_args(n, 3, 6)) return kbi_fail(rc);
    const contrast_outs o{kv_arg(n, 5), kv_arg(n, 6), kv_arg(n, 7), kv_arg(n, 8), kv_arg(n, 9), kv_arg(n, 10)};
    const int rc = contrast_parse_setup(text_of(kv_arg(n, 1)), flag_of(kv_arg(n, 2)), flag_of(kv_arg(n, 3)),
                                        flag_of(kv_arg(n, 4)), o);
    // Two ways of failing are kept apart. If the error word is set, the builtin returns nothing;
    // otherwise rc, zero or not, becomes the real result and the calling Kavu code has to test it.
    if (kv_vm.error_word) return;
    KavuValue *result = kv_new_real(rc);
    if (!result) return kbi_fail(3996);
    kv_builtin_return(n, result);
}

// ---- _margins_parse ---------------------------------------------------------------

struct margins_outs {
    // rows and balanced are filled while the options are worked through; names, and then mats and
    // cmp_names for the pairwise comparisons, follow in later steps.
    KavuValue *mats, *rows, *names, *cmp_names, *balanced;
};

// The counterpart of contrast_parse_run for margins: it builds the rows but no contrast matrices,
// and hands the equation range and the dunnett choice on to the pairwise step.
int margins_setup_parse(term_request &sp, bool second, const ms_stripe *ms, int *first, int *end, bool *dunnett,
                        const margins_outs &o)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &sp.ctx;
    common_opts op;
    op.atequations = opt_switch(pc, ctx, "atequations", 4, 0) == 1;
    op.asobserved = opt_switch(pc, ctx, "asobserved", 5, 0) == 1;
    op.reweight = opt_switch(pc, ctx, "reweight", 3, 0) == 1;
    *dunnett = opt_switch(pc, ctx, "dunnett", 4, 0) == 1;
    if (!op.atequations) opt_string_arg_raw(pc, ctx, "equation", 2, op.equation, 1338);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    fvlist *fv = ctx->fvlist;
    if (op.atequations && fv)
        if (int rc = contrast_check_eqns(fv)) return rc;
    if (op.asobserved && ms->fvstate != 2) {
        cells_note(" ");
        op.asobserved = false;
    }
    // Set even if the request turns out to have no terms, as the test for that comes next.
    sret_set_macro("margins", op.asobserved ? "asobserved" : "asbalanced");
    if (!fv || fv->n_terms == 0) return err_on_or_off("margin specification");
    if (int rc = equation_range(ms, op, first, end)) return rc;
    int balanced = 1;
    if (int rc = require_factors(ms, fv, &balanced)) return rc;
    if (contrast_value_shape(o.balanced, KV_REAL, 1, 1)) return 950;
    kv_real(o.balanced)[0] = balanced ? 1 : 0;
    // F counts the rows of one equation. An interaction counts all its stored cells while
    // fv_term_tracking() is on; otherwise excluded levels are left out, in line with the true
    // passed to contrast_margin_rows_all below.
    int64_t F = 0;
    for (int t = 0; t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        if (term->kind == FVT_ITERM && fv_term_tracking()) F += static_cast<const fv_iterm *>(term->record)->nrows;
        else F += contrast_term_margin_count(term, true);
    }
    const int P = *end - *first;
    if (contrast_value_shape(o.rows, KV_REAL, F * P, ms->nel)) return 950;
    const int nslots = contrast_slot_count(ms);
    std::vector<balance_rec> slots;
    // Running out of memory becomes error 909 here, so no exception leaves the builtin.
    try {
        slots.resize(static_cast<size_t>(nslots > 0 ? nslots : 1));
    } catch (...) {
        return err_report(909);
    }
    for (int e = *first; e < *end; ++e) {
        int c0 = 0, c1 = ms->nel;
        eq_columns(ms, e, &c0, &c1);
        // Each equation's block starts at its own computed place and not where the last one ended.
        // With F = 4 and 10 coefficients the second equation starts at element 40.
        double *rows = kv_real(o.rows) + static_cast<int64_t>(e - *first) * F * ms->nel;
        if (int rc = contrast_margin_rows_all(fv, ms, c0, c1, second, op.asobserved, op.reweight, rows, slots.data(),
                                              nslots, true))
            return rc;
    }
    return 0;
}

// Runs the steps in the order they depend on each other: the parse gives the term list, the set-up
// gives its levels and the equation range, and both builders need these. The first failure ends
// the run, and outputs already filled stay filled.
int margins_setup_run(const char *text, bool eqnames, bool second, const margins_outs &o)
{
    const ms_stripe *ms = est_stripe();
    if (!ms) return err_report(301);
    term_request sp;
    if (int rc = parse_text(sp, ms, text, eqnames, false)) return rc;
    int first = 0, end = 1;
    bool dunnett = false;
    if (int rc = margins_setup_parse(sp, second, ms, &first, &end, &dunnett, o)) return rc;
    fvlist *fv = sp.ctx.fvlist;
    if (int rc = contrast_build_all(ms, first, end, fv, false, second, o.names)) return rc;
    return contrast_pairwise_build_all(ms, first, end, fv, dunnett, o.mats, o.cmp_names);
}

void kbi_margins_parse(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_margins_parse()";
    if (int rc = check_args(n, 2, 5)) return kbi_fail(rc);
    const margins_outs o{kv_arg(n, 4), kv_arg(n, 5), kv_arg(n, 6), kv_arg(n, 7), kv_arg(n, 8)};
    const int rc = margins_setup_run(text_of(kv_arg(n, 1)), flag_of(kv_arg(n, 2)), flag_of(kv_arg(n, 3)), o);
    // As in _contrast_parse, an argument fault ends without a result, while any other code is
    // returned as a number.
    if (kv_vm.error_word) return;
    KavuValue *result = kv_new_real(rc);
    if (!result) return kbi_fail(3996);
    kv_builtin_return(n, result);
}

}  // namespace

// The counts match check_args: 1 text, 3 flags and 6 outputs make 10; 1 text, 2 flags and 5
// outputs make 8. A change to one must be made in the other. The null entry ends the table.
const KavuBuiltinImpl kbi_family_contrast_parse[] = {
    {"_contrast_parse", kbi_contrast_parse, 10, 10},
    {"_margins_parse", kbi_margins_parse, 8, 8},
    {nullptr, nullptr},
};
