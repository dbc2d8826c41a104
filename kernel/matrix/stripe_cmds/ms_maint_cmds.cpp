// The stripe maintenance commands: which operators a stripe uses, omitted
// marks cleared or found from the coefficients, balanced level values, the
// H matrix posted or built, and stripes rebuilt without factor parts.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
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
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_cmds.h"

namespace {

constexpr size_t LONG_WORD_MAX = 129;

// A matrix word of the interpreter's long separator set (blank, quotes,
// punctuation): missing or a comma gives "matrix name required" (100),
// longer than 129 bytes "invalid syntax" (198).
int long_word(std::string *word)
{
    *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word->empty() || (*word)[0] == ',') return err_on_or_off("matrix name");
    if (word->size() > LONG_WORD_MAX) return err_report(198);
    return 0;
}

// "matrix {bf}NAME{sf} not found"; 111.
int global_not_found(const std::string &word)
{
    err_print_kmcl("matrix {bf}" + word + "{sf}");
    return err_not_found("");
}

// The column stripe of the matrix argument (the estimation stripe for
// e(b) and the like).
int column_stripe(const std::string &word, ms_matdesc *desc, ms_stripe **ms)
{
    if (int rc = ms_matdesc_parse(word.c_str(), desc)) return rc;
    *ms = ms_find_stripe(desc->name.c_str(), desc->col_kind);
    // A null stripe is not a failure here: the return is still 0, so each caller has to test *ms
    // before using it.
    return 0;
}

// The stripe rebuilt without the last k factor parts of each element
// under the same name and kind; the old one is freed once the copy is
// made.
int replace_without_factors(ms_stripe **ms, const char *name, int kind, int k)
{
    // The copy is completed in a separate stripe first, so when ms_copy_fvignore fails only the
    // new stripe is discarded and the caller's *ms still points to the old, intact one.
    ms_stripe *fresh = ms_create(name, kind, (*ms)->n);
    if (!fresh) return 950;
    if (int rc = ms_copy_fvignore(fresh, *ms, k)) {
        ms_free(fresh);
        return rc;
    }
    ms_free(*ms);
    *ms = fresh;
    return 0;
}

// Gives the matrix's data pointer and fills *h, or null when the lookup finds nothing. The class
// that mat_lookup works in is global state, so it is switched to the class of desc for this one
// call and put back before returning; otherwise later lookups would run in the wrong class.
double *matrix_of(const ms_matdesc &desc, matrix_handle *h)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = desc.matrix_kind;
    double *d = mat_lookup(desc.matrix_name.c_str(), h);
    matst.matrix_class = saved;
    return d;
}

}  // namespace

// Reports which operators the column stripe uses, from its counters alone; no element is visited.
// fvops is 1 as soon as one of the omitted, factor, latent or interaction counts is nonzero, so a
// stripe with nomit 1 and no factor terms still gives 1.
int cmd_ms_op_info(int)
{
    parse_ctx *pc = &interp.parse;
    std::string word = pc->position;
    while (!word.empty() && word[0] == ' ') word.erase(0, 1);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    // The whole rest of the line is taken as the matrix argument, blanks trimmed at both ends, so
    // the position moves to the terminating null to mark it as consumed.
    pc->position += std::strlen(pc->position);
    if (word.empty() || word[0] == ',') return err_on_or_off("matrix name");
    ms_matdesc desc;
    ms_stripe *ms = nullptr;
    if (int rc = column_stripe(word, &desc, &ms)) return rc;
    if (!ms) return ms_report_matrix_not_found();
    // The counts are read before r() is cleared: the stripe may be one of
    // r().
    const double fnops = ms->nfreeparms;
    const double fvops = ms->nomit || ms->nfterms || ms->nLterms || ms->niterms ? 1 : 0;
    const double tsops = ms->nops > 0 ? 1 : 0;
    ret_clear();
    ret_set_scalar("fnops", fnops, RESULT_HIDDEN);
    ret_set_scalar("fvops", fvops, RESULT_VISIBLE);
    ret_set_scalar("tsops", tsops, RESULT_VISIBLE);
    return interp.break_flag;
}

int cmd_ms_omit_unset(int)
{
    std::string word;
    if (int rc = ms_matarg_word(&interp.parse, &word)) return rc;
    ms_matdesc desc;
    if (int rc = ms_matdesc_parse(word.c_str(), &desc)) return rc;
    parse_ctx *pc = &interp.parse;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool row = opt_switch(pc, &syntax_global, "row", 3, 0) == 1;
    if (int rc = opt_report_leftover(pc, &syntax_global)) return rc;
    ms_stripe *ms = ms_find_stripe(desc.name.c_str(), row ? desc.row_kind : desc.col_kind);
    if (!ms) return ms_report_matrix_not_found();
    // The one heap array is read in two ways: h_el is indexed by element number up to nel, h_term
    // by term number up to nterms. The two loops therefore need their own bounds.
    for (int i = 0; i < ms->nel; ++i) ms->heap[i].h_el->omit = 0;
    for (int t = 0; t < ms->nterms; ++t) {
        ms_term *term = ms->heap[t].h_term;
        if (!term || !term->rec) continue;
        if (term->type == MS_TT_factor) {
            // A factor term keeps its base as an index, so -1 stands for no base level; 0 would
            // still name the first one.
            static_cast<ms_fterm *>(term->rec)->base = -1;
        } else if (term->type == MS_TT_interaction) {
            auto *it = static_cast<ms_iterm *>(term->rec);
            // Interaction records flagged as products are left as they are; for the others the
            // implied marks and their summary flag are cleared together so that the two agree.
            if (it->product) continue;
            if (it->implied) std::memset(it->implied, 0, static_cast<size_t>(ms_array_capacity(it->implied)));
            it->implied_any = 0;
        }
    }
    return interp.break_flag;
}

// Marks column i as omitted when both the coefficient b[i] and the variance V[i][i] are exactly 0.
// With b = (1.5, 0, 0) and a diagonal of (0.2, 0, 0.1) only the second column is marked: the third
// has a zero coefficient but a nonzero variance.
int cmd_ms_findomitted(int)
{
    parse_ctx *pc = &interp.parse;
    std::string bword, vword;
    if (int rc = ms_matarg_word(pc, &bword)) return rc;
    if (int rc = ms_matarg_word(pc, &vword)) return rc;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool check = opt_switch(pc, &syntax_global, "check", 4, 1) == 1;
    if (int rc = opt_report_leftover(pc, &syntax_global)) return rc;
    ms_matdesc bs, vs;
    if (int rc = ms_matdesc_parse(bword.c_str(), &bs)) return rc;
    if (int rc = ms_matdesc_parse(vword.c_str(), &vs)) return rc;
    ms_stripe *bcol = ms_find_stripe(bs.name.c_str(), bs.col_kind);
    matrix_handle b, V;
    // The stripe and the matrix data are looked up separately, and both must exist. b is filled by
    // matrix_of, so it may be read only after this test has passed.
    if (!bcol || !matrix_of(bs, &b)) {
        err_print("matrix " + bword + " not found\n");
        return 111;
    }
    ms_stripe *vcol = ms_find_stripe(vs.name.c_str(), vs.col_kind);
    ms_stripe *vrow = ms_find_stripe(vs.name.c_str(), vs.row_kind);
    if (!vcol || !vrow || !matrix_of(vs, &V)) {
        err_print("matrix " + vword + " not found\n");
        return 111;
    }
    if (b.rows != 1) {
        err_print("matrix " + bword + " must be a row vector\n");
        return 503;
    }
    // V must be square and match b in size. The stripe of b must have at least b.cols elements,
    // because the marking loop below indexes its heap up to that count.
    if (b.cols != V.rows || b.cols != V.cols || bcol->nel < b.cols) {
        err_print("matrices " + bword + " and " + vword + " are not conformable\n");
        return 503;
    }
    parse_ctx local{};
    // With check on, each element of b is compared with the same position in both stripes of V. A
    // stripe that is too short or a nonzero return from ms_element_equal ends the command with 507
    // before anything has been marked.
    if (check)
        for (int i = 0; i < b.cols; ++i)
            if (i >= vcol->nel || i >= vrow->nel || ms_element_equal(&local, bcol, i, vcol, i) ||
                ms_element_equal(&local, bcol, i, vrow, i))
                return err_report(507);
    // An element already marked is skipped, so nomit goes up once per element however often the
    // command is run on the same stripe.
    auto mark = [](ms_stripe *ms, int i) {
        ms_element *el = ms->heap[i].h_el;
        if (el->omit) return;
        el->omit = 1;
        ++ms->nomit;
    };
    for (int i = 0; i < b.cols; ++i) {
        if (mat_el(&b, 0, i) != 0 || mat_el(&V, i, i) != 0) continue;
        mark(bcol, i);
        // The stripes of V are marked only under check, since that comparison is what established
        // that they are long enough and agree with b. When one stripe serves as both rows and
        // columns it is marked once.
        if (check) {
            mark(vcol, i);
            if (vrow != vcol) mark(vrow, i);
        }
    }
    return 0;
}

// Gives the levels of each term equal weight: each sumw becomes 1 and each mean 1 over the number
// of levels or combinations. A factor with 4 levels gets means of 0.25, and an interaction with 6
// combinations gets 1/6 each. Arrays that are null are skipped, not allocated.
int cmd_ms_setvalues(int)
{
    std::string word;
    if (int rc = long_word(&word)) return rc;
    parse_ctx *pc = &interp.parse;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool eclass = opt_switch(pc, &syntax_global, "eclass", 1, 0) == 1;
    if (int rc = opt_report_leftover(pc, &syntax_global)) return rc;
    ms_stripe *ms = nullptr;
    // Under eclass the names b, _b, V and VCE all lead to the single estimation stripe; other
    // words are looked up under their own name.
    if (eclass && (word == "b" || word == "_b" || word == "V" || word == "VCE"))
        ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    else
        ms = ms_find_stripe(word.c_str(), eclass ? 29 : 11);
    if (!ms) return ms_report_matrix_not_found();
    for (int t = 0; t < ms->nterms; ++t) {
        ms_term *term = ms->heap[t].h_term;
        if (!term || !term->rec) continue;
        if (term->type == MS_TT_factor) {
            auto *f = static_cast<ms_fterm *>(term->rec);
            for (int i = 0; i < f->nlevels; ++i) {
                if (f->sumw) f->sumw[i] = 1;
                if (f->mean) f->mean[i] = 1.0 / f->nlevels;
            }
        } else if (term->type == MS_TT_interaction || term->type == MS_TT_product) {
            auto *it = static_cast<ms_iterm *>(term->rec);
            for (int c = 0; c < it->ncombos; ++c) {
                if (it->sumw) it->sumw[c] = 1;
                if (it->mean) it->mean[c] = 1.0 / it->ncombos;
            }
        }
    }
    return 0;
}

// Turns a global square matrix into the estimation matrix H by renaming the stored object and
// changing its class. The numbers are not copied, so the global matrix no longer exists under its
// old name afterwards.
int cmd_post_fvinfo(int)
{
    std::string word;
    if (int rc = long_word(&word)) return rc;
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED, SYNTAX_NOT_ALLOWED)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    void *payload = nobj_find_payload(word.c_str(), MAT_CLASS_GLOBAL);
    if (!payload || !mat_lookup(word.c_str(), &h)) return global_not_found(word);
    if (h.rows != h.cols) {
        err_print_kmcl("matrix {bf}" + word + "{sf} is not square\n");
        return 322;
    }
    // An empty matrix ends the command successfully before anything is touched: a previously
    // posted H stays, and the global matrix keeps its name.
    if (h.rows < 1) return 0;
    // The old H goes only after the lookup and the square test have passed, so a refused matrix
    // does not cost the user the H already posted. It has to go before the rename, which reuses
    // its name.
    if (void *old = nobj_find_payload("H", MAT_CLASS_EST)) nobj_free(old);
    // The labels of the global matrix do not travel with it.
    ms_drop(word.c_str(), 10, 0);
    ms_drop(word.c_str(), 11, 0);
    nobj_rename(payload, "H");
    nobj_set_kind(payload, MAT_CLASS_EST);
    return 0;
}

int cmd_ms_build_fvinfo(int)
{
    ret_clear();
    std::string word;
    if (int rc = long_word(&word)) return rc;
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    // These settings live in the shared syntax context, so each one is stated here instead of
    // relying on what an earlier command left behind.
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const int equation = opt_int_arg(pc, ctx, "fvinfoequation", 8, -1);
    const bool addcons = opt_switch(pc, ctx, "ADDCONS", 6, 0) == 1;
    const int ignore = opt_int_arg(pc, ctx, "fvignore", 8, 0);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    ms_stripe *ms = ms_find_stripe(word.c_str(), 11);
    if (!ms) return global_not_found(word);
    // The trimmed stripe takes the place of the stored one before the build starts, so the change
    // remains even if ms_build_fvinfo then fails. ms is passed by address because the old pointer
    // is freed inside.
    if (ignore > 0)
        if (int rc = replace_without_factors(&ms, word.c_str(), 11, ignore)) return rc;
    return ms_build_fvinfo(ctx, addcons, equation, ms);
}

int cmd_ms_modify(int)
{
    std::string word;
    if (int rc = ms_matarg_word(&interp.parse, &word)) return rc;
    ms_matdesc desc;
    if (int rc = ms_matdesc_parse(word.c_str(), &desc)) return rc;
    parse_ctx *pc = &interp.parse;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool row = opt_switch(pc, &syntax_global, "row", 3, 0) == 1;
    const int ignore = opt_int_arg(pc, &syntax_global, "fvignore", 8, 0);
    if (int rc = opt_report_leftover(pc, &syntax_global)) return rc;
    // Matrices of the estimation results are refused with 101 before the lookup, so their stripe
    // is never replaced from here.
    if (desc.estimation()) {
        err_print("matrix " + word + " not allowed\n");
        return 101;
    }
    const int kind = row ? desc.row_kind : desc.col_kind;
    ms_stripe *ms = ms_find_stripe(desc.name.c_str(), kind);
    if (!ms) return ms_report_matrix_not_found();
    // Without a positive fvignore there is nothing to change, but the lookup above has already
    // run, so a missing matrix is still reported.
    if (ignore <= 0) return 0;
    return replace_without_factors(&ms, desc.name.c_str(), kind, ignore);
}

// Appends each element of src to dst with its last k factor parts removed, carrying over its mean
// and weight. Element order and count are kept, so labels still line up with the matrix columns.
// Elements that lose all their parts become _cons. The result is 0 or an error code; on failure
// dst is left partly filled and the caller has to free it.
int ms_copy_fvignore(ms_stripe *dst, const ms_stripe *src, int k)
{
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return 950;
    int rc = 0;
    // Rewrites the description as the plain variable _cons. All part counts are zeroed first so
    // that no factor or latent part of the former term survives, then the first variable slot is
    // reset and named.
    auto to_cons = [](ms_eldesc *s) {
        s->type = MS_TT_simple;
        s->nfacs = s->nvars = s->nLvars = s->nfuncs = 0;
        ms_part_reset(&s->vars[0]);
        ms_text_copy(s->vars[0].name, "_cons", MS_NAME_MAX);
        s->nvars = 1;
    };
    for (int i = 0; i < src->nel && rc == 0; ++i) {
        if ((rc = ms_get_desc(src, i, desc))) break;
        const double mean = ms_fvinfo_get1(src, i), sumw = ms_fvinfo_get2(src, i);
        // A lone factor has one part to give, so it turns into _cons only for k = 1; with a larger
        // k it is copied unchanged, as is an interaction with fewer than k factors.
        if (desc->type == MS_TT_factor && k == 1) {
            to_cons(desc);
        } else if ((desc->type == MS_TT_interaction || desc->type == MS_TT_product) && desc->nfacs >= k) {
            // Lowering the count is enough to drop the last k factors, as the parts beyond nfacs
            // no longer count. With two factors, one variable and k = 2, one part is left and the
            // type becomes simple, or error if the variable has has_e set. With two factors alone
            // and k = 1, it becomes a factor.
            desc->nfacs -= k;
            const int parts = desc->nfacs + desc->nvars + desc->nLvars + desc->nfuncs;
            if (parts == 0) {
                to_cons(desc);
            } else if (parts == 1) {
                if (desc->nfacs) desc->type = MS_TT_factor;
                else if (desc->nvars) desc->type = desc->vars[0].has_e ? MS_TT_error : MS_TT_simple;
                else if (desc->nLvars) desc->type = MS_TT_latent;
                else desc->type = MS_TT_function;
            }
        }
        if ((rc = ms_append_desc(dst, desc))) break;
        // The values were read by source index and go to the element just appended, the last one
        // of dst.
        ms_fvinfo_set1(dst, dst->nel - 1, mean);
        ms_fvinfo_set2(dst, dst->nel - 1, sumw);
    }
    ms_desc_free(desc);
    if (rc) return rc == 1000 ? 950 : rc;
    dst->sumw = src->sumw;
    dst->nobs = src->nobs;
    // Finalizing comes last, once all elements and the totals sumw and nobs are in place.
    return ms_finalize_fv(dst);
}
