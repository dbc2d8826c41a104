// Parsed elements in stripes.
#include "kernel/matrix/stripe/ms_elements.h"

#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"

namespace {

bool same_op(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// Fills a variable part from its stored term. With eterm set only has_e is marked and omit is
// dropped, so an error part never carries the omit flag.
void fill_var(ms_part *p, const ms_sterm *t, bool eterm, int omit)
{
    ms_part_reset(p);
    p->type = MS_ST_variable;
    ms_text_copy(p->op, t->op, MS_OP_MAX);
    ms_text_copy(p->name, t->name, MS_NAME_MAX);
    if (eterm) p->has_e = 1;
    else p->omit = static_cast<uint8_t>(omit != 0);
}

// index is a position in f->level, not a level value. With levels 1, 2, 5 and base 2, index 1
// gives level 2 with base set, and index 2 gives level 5 with base clear. An index out of range
// leaves level, base and versus as ms_part_reset set them.
void fill_factor(ms_part *p, const ms_fterm *f, int index, int omit)
{
    ms_part_reset(p);
    p->type = MS_ST_factor;
    ms_text_copy(p->op, f->op, MS_OP_MAX);
    ms_text_copy(p->name, f->name, MS_NAME_MAX);
    if (index >= 0 && index < f->nlevels) {
        p->level = f->level[index];
        // A negative f->base marks no level as base, even if a level has that same value.
        p->base = f->base >= 0 && p->level == f->base;
        p->versus = f->versus ? f->versus[index] : -1;
    }
    p->basenone = f->basenone;
    p->coding = f->coding;
    p->omit = static_cast<uint8_t>(omit != 0);
}

void fill_latent(ms_part *p, const ms_lterm *l, int omit)
{
    ms_part_reset(p);
    p->type = MS_ST_latent;
    p->has_e = l->has_e;
    ms_text_copy(p->op, l->op, MS_OP_MAX);
    ms_text_copy(p->name, l->name, MS_NAME_MAX);
    // The full count is kept while the loop below copies at most MS_PARTS entries, so readers of
    // the id arrays must cap the count, as ms_latent_part_compare does.
    p->nidvars = l->nidvars;
    for (int k = 0; k < l->nidvars && k < MS_PARTS; ++k) {
        ms_text_copy(p->idname[k], l->idname[k], MS_NAME_MAX);
        p->idop[k] = l->idop[k];
        p->iddepth[k] = l->id[k];
    }
    p->omit = static_cast<uint8_t>(omit != 0);
}

// Arguments are stored in two layers: argtype[k] says which array holds argument k and argpos[k]
// its index there. A factor type with position 0 means facs[0]. argsep[k] is the separator before
// argument k, and the omit flag is passed down to each part as well.
void fill_function(ms_func_part *fp, const ms_fnterm *fn, int omit)
{
    ms_func_part_reset(fp);
    fp->type = fn->type;
    // The name is copied just for MS_FT_other; the other functions are told apart by type alone.
    if (fn->type == MS_FT_other) ms_text_copy(fp->name, fn->name, MS_NAME_MAX);
    fp->nargs = fn->nargs;
    for (int k = 0; k < MS_PARTS; ++k) {
        fp->argtype[k] = fn->argtype[k];
        fp->argpos[k] = fn->argpos[k];
        fp->argsep[k] = fn->argsep[k];
    }
    for (int i = 0; i < fn->nfacs && i < MS_PARTS; ++i) fill_factor(&fp->facs[i], fn->factor[i], fn->faclevel[i], omit);
    for (int i = 0; i < fn->nvars && i < MS_PARTS; ++i) fill_var(&fp->vars[i], fn->var[i], fn->var_is_eterm[i], omit);
    for (int i = 0; i < fn->nLvars && i < MS_PARTS; ++i) fill_latent(&fp->Lvars[i], fn->Lvar[i], omit);
    fp->nfacs = fn->nfacs;
    fp->nvars = fn->nvars;
    fp->nLvars = fn->nLvars;
    fp->omit = static_cast<uint8_t>(omit != 0);
}

// One-to-one matching in any order of n parts of a against n parts of b.
template <typename Part, typename Match>
bool match_all(const Part *a, const Part *b, int n, Match match)
{
    // Entries of b already paired are marked so that duplicates must match in number. For a = {x,
    // x} and b = {x, y}, the second x finds b[0] taken and y different, so the result is false. n
    // must not exceed MS_PARTS, and n = 0 matches.
    bool taken[MS_PARTS] = {};
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int j = 0; j < n && !found; ++j)
            if (!taken[j] && match(a[i], b[j])) {
                taken[j] = true;
                found = true;
            }
        if (!found) return false;
    }
    return true;
}

// ms_part_compare ignores has_e, so it is tested here; otherwise a variable and an error term with
// the same operator and name would match.
bool var_match(const ms_part &a, const ms_part &b, int mode)
{
    return a.has_e == b.has_e && ms_part_compare(&a, &b, mode) == 0;
}

}  // namespace

// Appends one element built from a parsed description. Simple, factor and interaction types go to
// setters by index, while the error, latent and function types look for an equal term in the
// stripe first and add one only if none is found. A nonzero return code stops at once, and the
// steps already made are not undone here.
int ms_append_desc(ms_stripe *ms, const ms_eldesc *desc)
{
    // Taken before ms_new_element, because the old count is the index of the element about to be
    // added.
    const int index = ms->nel;
    if (int rc = ms_new_element(ms)) return rc;
    if (int rc = ms_set_equation(ms, index, desc->eq, desc->eqprefix, desc->eqvalue)) return rc;
    ms_element *el = ms->heap[index].h_el;
    switch (desc->type) {
    case MS_TT_simple:
        return ms_set_term(ms, index, &desc->vars[0]);
    case MS_TT_error: {
        const ms_part &v = desc->vars[0];
        int r = ms_find_error_term(ms, v.op, v.name);
        if (r < 0) {
            // The term count before the add is the slot of the new term, so the lookup and the add
            // both end with r naming the term to attach.
            r = ms->nterms;
            if (int rc = ms_add_error_term(ms, &v)) return rc;
        }
        el->term = ms->heap[r].h_term;
        return 0;
    }
    case MS_TT_factor:
        return ms_set_fvterm(ms, index, &desc->facs[0]);
    case MS_TT_latent: {
        int r = ms_find_latent_term(ms, &desc->Lvars[0]);
        if (r < 0) {
            r = ms->nterms;
            if (int rc = ms_add_latent_term(ms, &desc->Lvars[0])) return rc;
        }
        el->term = ms->heap[r].h_term;
        ++el->term->nel;
        // The test of el->omit keeps nomit counting this element once if it was already marked.
        if (desc->Lvars[0].omit && !el->omit) {
            el->omit = 1;
            ++ms->nomit;
        }
        return 0;
    }
    case MS_TT_function: {
        int r = ms_find_function_term(ms, &desc->funcs[0]);
        if (r < 0) {
            r = ms->nterms;
            if (int rc = ms_add_function_term(ms, &desc->funcs[0], el->freeparm)) return rc;
        }
        el->term = ms->heap[r].h_term;
        ++el->term->nel;
        // nel_fp counts those of the term's elements that are free parameters, next to nel, which
        // counts them all.
        if (el->freeparm) ++el->term->nel_fp;
        if (desc->funcs[0].omit && !el->omit) {
            el->omit = 1;
            ++ms->nomit;
        }
        return 0;
    }
    case MS_TT_interaction:
    case MS_TT_product:
        return ms_set_iterm(ms, index, desc);
    // An unknown type attaches no term here and still returns success; the element keeps its
    // equation.
    default:
        return 0;
    }
}

// The reverse of ms_append_desc: turns a stored element back into a description. Returns 1000 for
// a null stripe or an index out of range, and desc is then left untouched.
int ms_get_desc(const ms_stripe *ms, int index, ms_eldesc *desc)
{
    if (!ms || index < 0 || index >= ms->nel) return 1000;
    ms_desc_clear(desc);
    const ms_element *el = ms->heap[index].h_el;
    if (el->eq) {
        ms_text_copy(desc->eq, el->eq->eq, MS_EQ_MAX);
        ms_text_copy(desc->eqprefix, el->eq->eqprefix, MS_EQPREFIX_MAX);
        desc->eqvalue = el->eq->eqvalue;
    } else {
        desc->eqvalue = MS_NO_EQVALUE;
    }
    // The last argument is 0 because desc was cleared above; clearing again would wipe the
    // equation just copied.
    return ms_term_to_desc(el->term, el->level, el->omit, el->freeparm, desc, 0);
}

// Describes one term at one level. For a factor, level is a position in its level list; for an
// interaction it is a row of the combination table. The clear comes before the null check, so with
// clear set desc is empty even when 1000 is returned.
int ms_term_to_desc(const ms_term *term, int level, int omit, int freeparm, ms_eldesc *desc, int clear)
{
    if (clear) ms_desc_clear(desc);
    if (!term || !term->rec) return 1000;
    switch (term->type) {
    case MS_TT_simple:
        desc->type = MS_TT_simple;
        fill_var(&desc->vars[0], static_cast<const ms_sterm *>(term->rec), false, omit);
        desc->nvars = 1;
        break;
    case MS_TT_error:
        desc->type = MS_TT_error;
        fill_var(&desc->vars[0], static_cast<const ms_sterm *>(term->rec), true, 0);
        desc->nvars = 1;
        break;
    case MS_TT_factor:
        desc->type = MS_TT_factor;
        fill_factor(&desc->facs[0], static_cast<const ms_fterm *>(term->rec), level, omit);
        desc->nfacs = 1;
        break;
    case MS_TT_latent:
        desc->type = MS_TT_latent;
        // The part is filled with omit 0; the element's own flag is recorded in desc->omit at the
        // end.
        fill_latent(&desc->Lvars[0], static_cast<const ms_lterm *>(term->rec), 0);
        desc->nLvars = 1;
        break;
    case MS_TT_function:
        desc->type = MS_TT_function;
        fill_function(&desc->funcs[0], static_cast<const ms_fnterm *>(term->rec), omit);
        desc->nfuncs = 1;
        break;
    default: {
        const ms_iterm *it = static_cast<const ms_iterm *>(term->rec);
        desc->type = it->product ? MS_TT_product : MS_TT_interaction;
        const int nf = it->nfacs < MS_PARTS ? it->nfacs : MS_PARTS;
        for (int i = 0; i < nf; ++i) {
            int idx = 0;
            // The table holds one row of nfacs level positions per combination: with 2 factors,
            // row 3 and factor 1 read entry 3 * 2 + 1 = 7. The stride is the full nfacs, not the
            // capped nf, or later rows would be misread. The 64-bit product avoids int overflow. A
            // level out of range uses position 0 for each factor.
            if (it->levels && level >= 0 && level < it->ncombos) idx = it->levels[static_cast<int64_t>(level) * it->nfacs + i];
            fill_factor(&desc->facs[i], it->factor[i], idx, omit);
            desc->atbar[i] = it->atbar ? it->atbar[i] : 0;
            // The per-factor flags are copied in any case, but the summary flag depends on the
            // interpreter version.
            if (desc->atbar[i] && interp.version > 1400) desc->has_atbar = 1;
        }
        const int nv = it->nvars < MS_PARTS ? it->nvars : MS_PARTS;
        for (int i = 0; i < nv; ++i) fill_var(&desc->vars[i], it->var[i], it->var_is_eterm && it->var_is_eterm[i], omit);
        const int nL = it->nLvars < MS_PARTS ? it->nLvars : MS_PARTS;
        for (int i = 0; i < nL; ++i) fill_latent(&desc->Lvars[i], it->Lvar[i], omit);
        const int nfn = it->nfuncs <= MS_PARTS ? it->nfuncs : 0;
        for (int i = 0; i < nfn; ++i) fill_function(&desc->funcs[i], it->fnterm[i], omit);
        desc->nfacs = nf;
        desc->nvars = nv;
        desc->nLvars = nL;
        desc->nfuncs = nfn;
        desc->varfirst = it->varfirst;
        break;
    }
    }
    desc->omit = static_cast<uint8_t>(omit != 0);
    desc->freeparm = static_cast<uint8_t>(freeparm != 0);
    return 0;
}

// Orders by operator, then by name as mode directs. Flags such as omit and has_e play no part.
int ms_part_compare(const ms_part *a, const ms_part *b, int mode)
{
    if (!same_op(a->op, b->op)) return std::strcmp(a->op, b->op) < 0 ? -1 : 1;
    return ms_name_compare(a->name, b->name, mode);
}

// The level value is compared, not its position, so equal levels match even if the two factors
// list their levels differently. The omit flag is not compared.
int ms_factor_part_compare(const ms_part *a, const ms_part *b, int mode)
{
    if (!same_op(a->op, b->op)) return std::strcmp(a->op, b->op) < 0 ? -1 : 1;
    if (int c = ms_name_compare(a->name, b->name, mode)) return c;
    if (a->level != b->level) return a->level < b->level ? -1 : 1;
    if (b->base && !a->base) return -1;
    if (a->coding != b->coding) return a->coding < b->coding ? -1 : 1;
    if (a->versus != b->versus) return a->versus < b->versus ? -1 : 1;
    return 0;
}

// Operators on the id variables must agree position by position, while the id names may come in
// any order as long as each pairs with one of the same depth. Zero means equal; a failed pairing
// returns 1 whichever way round the arguments are, so the result is no sort order.
int ms_latent_part_compare(const ms_part *a, const ms_part *b, int mode)
{
    if (a->nidvars != b->nidvars) return a->nidvars - b->nidvars;
    if (!same_op(a->op, b->op)) return std::strcmp(a->op, b->op) < 0 ? -1 : 1;
    if (int c = ms_name_compare(a->name, b->name, mode)) return c;
    const int n = a->nidvars < MS_PARTS ? a->nidvars : MS_PARTS;
    for (int k = 0; k < n; ++k)
        if (a->idop[k] != b->idop[k]) return a->idop[k] < b->idop[k] ? -1 : 1;
    bool taken[MS_PARTS] = {};
    for (int k = 0; k < n; ++k) {
        bool found = false;
        for (int j = 0; j < n && !found; ++j)
            if (!taken[j] && a->iddepth[k] == b->iddepth[j] &&
                ms_name_compare(a->idname[k], b->idname[j], mode == 0 ? 0 : 1) == 0) {
                taken[j] = true;
                found = true;
            }
        if (!found) return 1;
    }
    return 0;
}

// Arguments are split into groups that must agree in sequence, while inside a group the order is
// free. Differing counts or an unmatched group return 1 in either direction, so test the result
// against zero and do not sort by it.
int ms_func_part_compare(const ms_func_part *a, const ms_func_part *b, int mode)
{
    if (a->type != b->type) return a->type < b->type ? -1 : 1;
    if (a->type == MS_FT_other && std::strcmp(a->name, b->name) != 0) return std::strcmp(a->name, b->name) < 0 ? -1 : 1;
    if (a->nargs != b->nargs) return a->nargs - b->nargs;
    if (a->nfacs != b->nfacs || a->nvars != b->nvars || a->nLvars != b->nLvars) return 1;
    // A two-argument covariance or correlation is symmetric, so both arguments form one group and
    // the separator is ignored: cov(x,y) equals cov(y,x).
    const bool one_group = (a->type == MS_FT_cov || a->type == MS_FT_corr) && a->nargs == 2;
    if (!one_group)
        for (int i = 1; i < a->nargs && i < MS_PARTS; ++i)
            if (a->argsep[i] != b->argsep[i]) return 1;
    // Groups: ',' starts a new one, '#' continues it.
    int i = 0;
    while (i < a->nargs && i < MS_PARTS) {
        int end = i + 1;
        // For three arguments with '#' before the second and ',' before the third, the groups are
        // arguments 0 to 1 and then argument 2.
        if (one_group) end = a->nargs;
        else
            while (end < a->nargs && end < MS_PARTS && a->argsep[end] == '#') ++end;
        ms_part fa[MS_PARTS], fb[MS_PARTS], va[MS_PARTS], vb[MS_PARTS], la[MS_PARTS], lb[MS_PARTS];
        int nfa = 0, nfb = 0, nva = 0, nvb = 0, nla = 0, nlb = 0;
        for (int k = i; k < end; ++k) {
            // Sorts one argument into the list for its kind, since each kind has its own
            // comparison. A position outside the arrays is skipped, and the counts checked after
            // the loop must still agree.
            auto take = [&](const ms_func_part *f, ms_part *fs, int &nf, ms_part *vs, int &nv, ms_part *ls, int &nl) {
                const int pos = f->argpos[k];
                if (pos < 0 || pos >= MS_PARTS) return;
                switch (f->argtype[k]) {
                case MS_ST_factor: fs[nf++] = f->facs[pos]; break;
                case MS_ST_latent: ls[nl++] = f->Lvars[pos]; break;
                default: vs[nv++] = f->vars[pos]; break;
                }
            };
            take(a, fa, nfa, va, nva, la, nla);
            take(b, fb, nfb, vb, nvb, lb, nlb);
        }
        if (nfa != nfb || nva != nvb || nla != nlb) return 1;
        if (!match_all(fa, fb, nfa, [&](const ms_part &x, const ms_part &y) { return ms_factor_part_compare(&x, &y, mode) == 0; }))
            return 1;
        if (!match_all(va, vb, nva, [&](const ms_part &x, const ms_part &y) { return var_match(x, y, mode); })) return 1;
        if (!match_all(la, lb, nla, [&](const ms_part &x, const ms_part &y) { return ms_latent_part_compare(&x, &y, mode) == 0; }))
            return 1;
        i = end;
    }
    return 0;
}

// Two interactions are equal when their parts pair up within each kind, whatever their order, so
// a#b equals b#a. Equation, omit and freeparm are not compared. Only a type mismatch gives a
// signed order; other differences return 1.
int ms_interaction_compare(const ms_eldesc *a, const ms_eldesc *b, int mode)
{
    if (a->type != b->type) return a->type < b->type ? -1 : 1;
    // Equal counts are required first, because match_all takes a single n for both sides.
    if (a->nfacs != b->nfacs || a->nvars != b->nvars || a->nLvars != b->nLvars || a->nfuncs != b->nfuncs) return 1;
    if (!match_all(a->facs, b->facs, a->nfacs,
                   [&](const ms_part &x, const ms_part &y) { return ms_factor_part_compare(&x, &y, mode) == 0; }))
        return 1;
    if (!match_all(a->vars, b->vars, a->nvars, [&](const ms_part &x, const ms_part &y) { return var_match(x, y, mode); }))
        return 1;
    if (!match_all(a->Lvars, b->Lvars, a->nLvars,
                   [&](const ms_part &x, const ms_part &y) { return ms_latent_part_compare(&x, &y, mode) == 0; }))
        return 1;
    if (!match_all(a->funcs, b->funcs, a->nfuncs,
                   [&](const ms_func_part &x, const ms_func_part &y) { return ms_func_part_compare(&x, &y, mode) == 0; }))
        return 1;
    return 0;
}
