// Building and copying stripes.
#include "kernel/matrix/stripe/ms_build.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The heap rows serve several independent lists: heap[3].h_el is the fourth element, while
// heap[3].h_term and heap[3].h_eq are the fourth term and the fourth equation, with no link
// between them. Links run through the pointers in the element.
ms_element *element_at(ms_stripe *ms, int index) { return ms->heap[index].h_el; }

void mark_omitted(ms_stripe *ms, ms_element *el)
{
    // nomit counts omitted elements, not calls, so an element marked twice must count once.
    if (!el->omit) {
        el->omit = 1;
        ++ms->nomit;
    }
}

void count_use(ms_term *t, int freeparm)
{
    // nel is the number of uses of the term by elements, and nel_fp the part of them that comes
    // from free parameters.
    ++t->nel;
    if (freeparm) ++t->nel_fp;
}

// The term at row r, or the one add() makes as the next row; its use counted.
template <typename Add>
int found_or_added(ms_stripe *ms, int r, Add add, ms_term **out, int freeparm)
{
    if (r < 0) {
        // The row is read before add() runs, because a new term lands at the old nterms. An add()
        // that appended more than one row, or none, would make the lookup below return the wrong
        // term.
        const int row = ms->nterms;
        if (int rc = add()) return rc;
        r = row;
    }
    *out = ms->heap[r].h_term;
    count_use(*out, freeparm);
    return 0;
}

// A plain part: a variable with its prefix and name.
void plain_part(ms_part *p, const char *prefix, const char *name, int omit)
{
    ms_part_reset(p);
    ms_text_copy(p->op, prefix, MS_OP_MAX);
    ms_text_copy(p->name, name, MS_NAME_MAX);
    p->omit = static_cast<uint8_t>(omit != 0);
}

bool same_prefix(const char *a, const char *b)
{
    // A null prefix and an empty one count as equal.
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// The factor term of a part under the coding rule of user version 14.01:
// another coding is another term.
int find_factor_term(ms_stripe *ms, const ms_part *part)
{
    const int r = ms_find_fvterm(ms, part->op, part->name, 0);
    // Below user version 14.01 the prefix and name alone identify the term. From 14.01 on the scan
    // goes on from the row found until the coding agrees too, and the -1 at the end makes the
    // caller add a separate term.
    if (r < 0 || interp.user_version < 1401) return r;
    for (int j = r; j < ms->nterms; ++j) {
        const ms_term *t = ms->heap[j].h_term;
        if (t->type != MS_TT_factor) continue;
        const ms_fterm *f = static_cast<const ms_fterm *>(t->rec);
        if (f->coding == part->coding && f->name && std::strcmp(f->name, part->name) == 0 &&
            same_prefix(f->op, part->op))
            return j;
    }
    return -1;
}

}  // namespace

int ms_set_equation(ms_stripe *ms, int index, const char *name, const char *prefix, double value)
{
    // Null and "_" both stand for the unnamed equation, which is stored as an empty string.
    if (!name || std::strcmp(name, "_") == 0) name = "";
    const bool has_prefix = prefix && prefix[0];
    const bool fp_name = interp.user_version >= 1500 && name[0] == '/';
    ms_element *el = element_at(ms, index);
    ms_equation *eq = nullptr;
    // Only the last equation is compared, so equations are runs of neighbouring elements: the
    // names a, a, b, a make three equations, not two. The elements of one equation must therefore
    // be added one after another.
    if (ms->neq > 0) {
        ms_equation *last = ms->heap[ms->neq - 1].h_eq;
        // A name longer than MS_EQ_MAX does not join the last equation even if its first MS_EQ_MAX
        // characters agree; it starts a new one.
        if (last && std::strncmp(last->eq, name, MS_EQ_MAX) == 0 && strnlen(name, MS_EQ_MAX + 1) <= MS_EQ_MAX)
            eq = last;
    }
    if (eq) {
        if (has_prefix) {
            // Joining an equation can replace its prefix, and the change then holds for the
            // elements already in it. The value argument is not used on this path; it is stored
            // only when the equation is created.
            if (std::strcmp(eq->eqprefix, prefix) != 0) ms_text_copy(eq->eqprefix, prefix, MS_EQPREFIX_MAX);
        } else if (fp_name) {
            ++ms->neq_fp;
        }
    } else {
        // There can be no more equations than the n elements the stripe was made for.
        if (ms->neq >= ms->n) return err_report(1000);
        // The slot table may be shorter than n, so it is grown before row neq is used.
        if (ms->neq >= ms->nslots && ms_reserve(ms, ms->neq + 1)) return 950;
        eq = static_cast<ms_equation *>(ms_annex_alloc(ms, ms->neq, sizeof(ms_equation)));
        if (!eq) return 950;
        if (has_prefix) ms_text_copy(eq->eqprefix, prefix, MS_EQPREFIX_MAX);
        eq->eqvalue = value;
        ms_text_copy(eq->eq, name, MS_EQ_MAX);
        ms->heap[ms->neq].h_eq = eq;
        ++ms->neq;
        ++ms->neq_fp;
    }
    if (fp_name) {
        // The flag is stored in the element because the term setters read it from there to count
        // free-parameter uses. The equation therefore has to be set before the term.
        el->freeparm = 1;
        ++ms->nfreeparms;
    }
    el->eq = eq;
    ++eq->nel;
    return 0;
}

int ms_sterm_get(ms_stripe *ms, ms_term **out, const ms_part *part, int freeparm)
{
    // The name is looked up once: a new name needs no term search and no
    // second search when it is added.
    const int name_row = ms_find_name(ms, part->name, 0);
    // A name the stripe does not hold cannot belong to any of its terms, so the term search is
    // skipped. The name row, negative when unknown, is handed on to the add routine.
    const int r = name_row >= 0 ? ms_find_term(ms, part->op, part->name, 0) : -1;
    return found_or_added(ms, r, [&] { return ms_add_sterm_named(ms, part, name_row); }, out, freeparm);
}

// The element must exist already, with its equation set if it is to have one, because its freeparm
// flag goes into the use count of the term.
int ms_set_term(ms_stripe *ms, int index, const ms_part *part)
{
    ms_element *el = element_at(ms, index);
    ms_term *t;
    if (int rc = ms_sterm_get(ms, &t, part, el->freeparm)) return rc;
    el->term = t;
    if (part->omit) mark_omitted(ms, el);
    return 0;
}

// Works in three steps: find or add the term, find or add the level within it, then reconcile the
// coding and the base with what earlier elements declared. The last step changes the shared term,
// so it affects every element that points to it.
int ms_fvterm_get(ms_stripe *ms, ms_term **out, int *level_index, const ms_part *part, int freeparm)
{
    if (int rc = found_or_added(ms, find_factor_term(ms, part), [&] { return ms_add_fvterm(ms, part); }, out,
                                freeparm))
        return rc;
    ms_term *t = *out;
    ms_fterm *f = static_cast<ms_fterm *>(t->rec);
    int idx = fvlevels_find(f, part->level, part->versus);
    if (idx < 0) {
        if (int rc = fterm_add_level(ms, f, part->level, part->versus)) return rc;
        // A new level goes to the end of the factor's level array, so the indices held by earlier
        // elements stay valid.
        idx = f->nlevels - 1;
    }
    *level_index = idx;
    if (part->coding) {
        // The first part that states a coding fixes it for the term, and parts without one accept
        // whatever is there. A term found from user version 14.01 on already has the part's
        // coding, so a clash with a found term belongs to earlier versions.
        if (f->coding == 0) {
            f->coding = part->coding;
        } else if (f->coding != part->coding) {
            err_print("conflicting coding operators detected\n");
            return 198;
        }
    }
    bool conflict = false;
    // A factor has at most one base. The first base given is kept and repeating it is harmless,
    // but base 2 followed by base 3 is a conflict, and so is a base after basenone or basenone
    // after a base.
    if (part->base) {
        if (f->base == part->level) {
        } else if (f->base < 0 && !f->basenone) {
            f->base = part->level;
        } else {
            conflict = true;
        }
    } else if (part->basenone) {
        if (f->base < 0) f->basenone = 1;
        else conflict = true;
    }
    if (conflict) {
        err_print(std::string(part->name) + ": factor variable base category conflict\n");
        return 198;
    }
    return 0;
}

int ms_set_fvterm(ms_stripe *ms, int index, const ms_part *part)
{
    ms_element *el = element_at(ms, index);
    ms_term *t;
    int level = -1;
    int rc = ms_fvterm_get(ms, &t, &level, part, el->freeparm);
    if (rc) return rc;
    el->term = t;
    el->level = level;
    const ms_fterm *f = static_cast<const ms_fterm *>(t->rec);
    bool omit = part->omit;
    // An element at the factor's base level is omitted even if its part does not say so: with base
    // 1 and levels 1, 2, 3, level index 0 is marked. Only the base known at this moment counts; a
    // base declared by a later element does not mark earlier ones here.
    if (!omit) omit = f->base >= 0 && level >= 0 && level < f->nlevels && f->level[level] == f->base;
    if (omit) mark_omitted(ms, el);
    return 0;
}

int ms_fnterm_get(ms_stripe *ms, ms_term **out, const ms_func_part *fp, int freeparm)
{
    // The search runs first, as an argument; the lambda adds a term only when the search gives a
    // negative row.
    return found_or_added(ms, ms_find_function_term(ms, fp), [&] { return ms_add_function_term(ms, fp, freeparm); },
                          out, freeparm);
}

// An interaction term keeps its factors once and a table of level combinations, one row per
// distinct combination. The result is the term and the row of that table; map, if given, receives
// for each factor of the description its position in the term.
int ms_iterm_get(ms_stripe *ms, ms_term **out, int *combination, const ms_eldesc *desc, int *map, int freeparm)
{
    if (int rc = found_or_added(ms, ms_find_iterm(ms, desc), [&] { return ms_add_iterm(ms, desc, freeparm); }, out,
                                freeparm))
        return rc;
    ms_term *t = *out;
    *combination = 0;
    ms_iterm *it = static_cast<ms_iterm *>(t->rec);
    // Without factors there is nothing to combine: the combination is 0 and map is left unwritten.
    if (desc->nfacs == 0 || it->nfacs == 0) return 0;

    int local_map[MS_PARTS];
    int *m = map ? map : local_map;
    int part_of_factor[MS_PARTS];
    // The term may hold its factors in another order than the description. For a description b#a
    // and a term a#b, m becomes {1, 0} and part_of_factor, the inverse, {1, 0}. Each factor of the
    // term is taken at most once, so a factor that occurs twice is paired with two different
    // positions.
    for (int k = 0; k < MS_PARTS; ++k) part_of_factor[k] = -1;
    for (int i = 0; i < desc->nfacs; ++i) {
        m[i] = -1;
        for (int k = 0; k < it->nfacs; ++k) {
            const ms_fterm *f = it->factor[k];
            if (part_of_factor[k] < 0 && std::strcmp(f->name, desc->facs[i].name) == 0 &&
                same_prefix(f->op, desc->facs[i].op)) {
                m[i] = k;
                part_of_factor[k] = i;
                break;
            }
        }
    }
    int32_t levels[MS_PARTS], versus[MS_PARTS];
    // From here on levels and versus are in the term's factor order, which is the order of the
    // combination table. A factor of the term without a counterpart gets level 0 and versus -1.
    for (int k = 0; k < it->nfacs; ++k) {
        const int i = part_of_factor[k];
        const ms_part *p = i >= 0 ? &desc->facs[i] : nullptr;
        levels[k] = p ? p->level : 0;
        versus[k] = p ? p->versus : -1;
        if (p && p->base) {
            ms_fterm *f = it->factor[k];
            // The base belongs to the factor and is shared by all combinations, so the first one
            // given stands and a different one is an error.
            if (f->base < 0) {
                f->base = p->level;
            } else if (f->base != p->level) {
                err_print("too many base levels specified\n");
                return 198;
            }
        }
    }
    for (int c = 0; c < it->ncombos; ++c) {
        bool match = true;
        for (int k = 0; k < it->nfacs && match; ++k) {
            const ms_fterm *f = it->factor[k];
            // The table is row-major and holds positions in the factor's level array, not level
            // values: with two factors, combination 3 and factor 1 are at entry 7. The product is
            // taken in 64 bits so that a large table does not overflow it.
            const int idx = it->levels[static_cast<int64_t>(c) * it->nfacs + k];
            if (f->level[idx] != levels[k]) match = false;
            else if (versus[k] >= 0 && f->versus[idx] != versus[k]) match = false;
        }
        if (match) {
            *combination = c;
            return 0;
        }
    }
    // The new combination becomes the last row, so its index is the count read before it is added.
    const int c = it->ncombos;
    if (int rc = iterm_add_combo(ms, it, levels, versus)) return rc;
    *combination = c;
    return 0;
}

int ms_set_iterm(ms_stripe *ms, int index, const ms_eldesc *desc)
{
    ms_element *el = element_at(ms, index);
    ms_term *t;
    int combination = 0;
    if (int rc = ms_iterm_get(ms, &t, &combination, desc, nullptr, el->freeparm)) return rc;
    el->term = t;
    // For an interaction the level field holds the combination row; for a factor term it holds the
    // index of the level. The type of the term decides how to read it.
    el->level = combination;
    if (desc->omit) mark_omitted(ms, el);
    return 0;
}

int ms_append(ms_stripe *ms, const char *eq, int omit, const char *prefix, const char *name)
{
    // The index is taken before ms_new_element raises nel, so it is the new element's position.
    // The order element, equation, term is required: each step writes to or reads from what the
    // one before it set up.
    const int index = ms->nel;
    if (int rc = ms_new_element(ms)) return rc;
    if (int rc = ms_set_equation(ms, index, eq, nullptr, MS_NO_EQVALUE)) return rc;
    ms_part part;
    plain_part(&part, prefix, name, omit);
    return ms_set_term(ms, index, &part);
}

int ms_append_new_name(ms_stripe *ms, const char *eq, const char *name)
{
    const int index = ms->nel;
    if (int rc = ms_new_element(ms)) return rc;
    if (int rc = ms_set_equation(ms, index, eq, nullptr, MS_NO_EQVALUE)) return rc;
    ms_part part;
    plain_part(&part, "", name, 0);
    ms_element *el = element_at(ms, index);
    ms_term *t;
    // Both rows are given as -1, so neither the name nor the term is searched for. The caller must
    // know that the name is not in the stripe yet; otherwise it would be entered a second time.
    if (int rc = found_or_added(ms, -1, [&] { return ms_add_sterm_named(ms, &part, -1); }, &t, el->freeparm))
        return rc;
    el->term = t;
    return 0;
}

int ms_append_varlist(syntax_ctx *ctx, ms_stripe *ms, const char *eq, int first, int last, int add_cons)
{
    const dsa_mirror &m = dsa_sys.mirror;
    // The range is half-open: first is included, last is not. A Break ends the loop with code 1
    // and leaves the names appended so far in the stripe.
    for (int pos = first; pos < last; ++pos) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        int var = ctx->varlist ? ctx->varlist[pos] : 0;
        std::string op;
        // A reference with an operator overrides the plain variable list, for the variable as well
        // as for the prefix.
        if (ctx->var_refs && ctx->var_refs[pos].op) {
            op = ts_op_text(ctx->var_refs[pos].op, false);
            var = ctx->var_refs[pos].var;
        }
        // Variable numbers are 1-based positions in a table of fixed-width name slots, so variable
        // 3 starts at 2 * DSA_NAME_SLOT. A number outside 1 to K gives an empty name.
        const char *name = var >= 1 && var <= static_cast<int>(m.K) ? m.nam + static_cast<size_t>(var - 1) * DSA_NAME_SLOT : "";
        if (int rc = ms_append(ms, eq, 0, op.c_str(), name)) return rc;
    }
    if (add_cons) return ms_append(ms, eq, 0, "", "_cons");
    return 0;
}

int ms_append_fv_interaction(ms_stripe *ms, const char *eq, int omit, const ms_fvl_column *col, ms_eldesc *work)
{
    ms_desc_clear(work);
    double sumw[MS_PARTS], mean[MS_PARTS], var_mean[MS_PARTS];
    // The counts are capped at MS_PARTS, the size of the local arrays here.
    const int nf = col->nfacs < MS_PARTS ? col->nfacs : MS_PARTS;
    const int nv = col->nvars < MS_PARTS ? col->nvars : MS_PARTS;
    for (int i = 0; i < nf; ++i) {
        const ms_fvl_part &f = col->facs[i];
        ms_part &p = work->facs[i];
        ms_part_reset(&p);
        p.type = MS_ST_factor;
        ms_text_copy(p.op, f.op, MS_OP_MAX);
        ms_text_copy(p.name, f.name, MS_NAME_MAX);
        p.level = f.level;
        p.base = !f.never_base && f.base >= 0 && f.level == f.base;
        p.versus = f.versus;
        p.coding = f.coding;
        p.omit = static_cast<uint8_t>(omit != 0);
        mean[i] = f.level_mean;
        sumw[i] = f.level_sumw;
        if (i > 0) {
            // Entry i - 1 describes the join between factors i - 1 and i, so the first factor has
            // none.
            work->atbar[i - 1] = static_cast<uint8_t>(col->facs[i].atbar);
            if (col->facs[i].atbar) work->has_atbar = 1;
        }
    }
    for (int i = 0; i < nv; ++i) {
        ms_part &p = work->vars[i];
        ms_part_reset(&p);
        ms_text_copy(p.op, col->vars[i].op, MS_OP_MAX);
        ms_text_copy(p.name, col->vars[i].name, MS_NAME_MAX);
        p.omit = static_cast<uint8_t>(omit != 0);
        var_mean[i] = col->vars[i].mean;
    }
    work->nfacs = nf;
    work->nvars = nv;
    work->type = MS_TT_interaction;
    work->omit = static_cast<uint8_t>(omit != 0);
    const int index = ms->nel;
    if (int rc = ms_new_element(ms)) return rc;
    if (int rc = ms_set_equation(ms, index, eq, nullptr, MS_NO_EQVALUE)) return rc;
    if (int rc = ms_set_iterm(ms, index, work)) return rc;
    // The weights and means can only be stored now, because they go to the levels named by the
    // combination that ms_set_iterm has just given the element.
    ms_iterm_set_sumw(ms, index, sumw);
    ms_iterm_set_mean(ms, index, mean, var_mean);
    return 0;
}

int ms_append_fv_view(ms_stripe *ms, const char *eq, const ms_fvl_view *view, int first, int last, int use_omit,
                      int add_cons)
{
    const int start = ms->nel;
    ms_eldesc *work = nullptr;
    auto slash_after = [&](int term) {
        return view->has_slash && view->term_slash && term >= 0 && term < view->nterms && view->term_slash[term];
    };
    auto mark_last_slash = [&]() {
        if (ms->nel > 0) {
            ms->heap[ms->nel - 1].slash = 1;
            ms->has_slash = 1;
        }
    };
    // An empty range starts with term -1, for which slash_after answers false, so no earlier
    // element of the stripe gets a slash mark.
    int prev_term = first < last && first < view->ncols ? view->cols[first].term : -1;
    int rc = 0;
    for (int c = first; c < last && c < view->ncols && rc == 0; ++c) {
        const ms_fvl_column &col = view->cols[c];
        // A slash after a term belongs on that term's last element, which is known only when a
        // column of another term follows. The last term of the range has no such column and is
        // handled after the loop.
        if (col.term != prev_term && slash_after(prev_term)) mark_last_slash();
        prev_term = col.term;
        const int omit = use_omit ? col.omitted : 0;
        switch (col.kind) {
        case 0:
            rc = ms_append(ms, eq, omit, col.nvars ? col.vars[0].op : "", col.nvars ? col.vars[0].name : "");
            break;
        case 1: {
            const int index = ms->nel;
            if ((rc = ms_new_element(ms)) || (rc = ms_set_equation(ms, index, eq, nullptr, MS_NO_EQVALUE))) break;
            const ms_fvl_part &f = col.facs[0];
            ms_part p;
            ms_part_reset(&p);
            p.type = MS_ST_factor;
            ms_text_copy(p.op, f.op, MS_OP_MAX);
            ms_text_copy(p.name, f.name, MS_NAME_MAX);
            p.level = f.level;
            p.versus = f.versus;
            p.base = f.base >= 0 && f.level == f.base;
            p.coding = f.coding;
            p.omit = static_cast<uint8_t>(omit != 0);
            rc = ms_set_fvterm(ms, index, &p);
            break;
        }
        case 3:
            // The work description is allocated at the first interaction column and reused for
            // later ones; ms_append_fv_interaction clears it each time. It is freed after the
            // loop, also when a column fails.
            if (!work && !(work = ms_desc_new())) {
                rc = 950;
                break;
            }
            rc = ms_append_fv_interaction(ms, eq, omit, &col, work);
            break;
        default:
            break;   // latent columns append nothing
        }
        if (rc) break;
        const int at = start + (c - first);
        ms_fvinfo_set1(ms, at, col.kind == 2 ? 0.0 : col.has_mean ? col.mean : MS_NO_EQVALUE);
        ms_fvinfo_set2(ms, at, col.kind == 2 ? MS_NO_EQVALUE : col.has_mean ? col.sumw : 0.0);
    }
    ms_desc_free(work);
    if (rc) return rc;
    if (slash_after(prev_term)) mark_last_slash();
    if (add_cons) {
        if (int r = ms_append(ms, eq, 0, "", "_cons")) return r;
        // The constant is 1 in every observation, so its mean is 1.
        ms_fvinfo_set1(ms, ms->nel - 1, 1.0);
    }
    ms->nobs = view->nobs;
    ms->sumw = view->sumw;
    return 0;
}

int ms_append_fvlist(ms_stripe *ms, const char *eq, const fvlist *list, int first, int last, int use_omit,
                     int add_cons)
{
    // The view is filled together with these two vectors, so they stay in scope until the append
    // has finished.
    std::vector<ms_fvl_column> cols;
    std::vector<uint8_t> slash;
    ms_fvl_view view;
    if (int rc = fvlist_stripe_view(list, &cols, &slash, &view)) return rc;
    return ms_append_fv_view(ms, eq, &view, first, last, use_omit, add_cons);
}

namespace {

// Per factor of an interaction element: values[k] into the chosen per-level
// array of factor k at the element's level.
int iterm_set_level_values(ms_stripe *ms, int index, const double *values, double *ms_fterm::*array,
                           const double *var_means)
{
    const ms_element *el = ms->heap[index].h_el;
    // Elements that are not interactions, or whose combination is out of range, are skipped
    // without an error.
    if (!el->term || el->term->type != MS_TT_interaction) return 0;
    const ms_iterm *it = static_cast<const ms_iterm *>(el->term->rec);
    if (el->level < 0 || el->level >= it->ncombos) return 0;
    for (int k = 0; k < it->nfacs; ++k) {
        const int idx = it->levels[static_cast<int64_t>(el->level) * it->nfacs + k];
        // values is read in the term's factor order. A factor that has no such array is passed
        // over.
        if (double *a = it->factor[k]->*array) a[idx] = values[k];
    }
    if (var_means)
        for (int k = 0; k < it->nvars; ++k) it->var[k]->mean = var_means[k];
    return 0;
}

}  // namespace

int ms_iterm_set_sumw(ms_stripe *ms, int index, const double *values)
{
    // The null last argument leaves the means of the variables as they are.
    return iterm_set_level_values(ms, index, values, &ms_fterm::sumw, nullptr);
}

int ms_iterm_set_mean(ms_stripe *ms, int index, const double *values, const double *var_means)
{
    return iterm_set_level_values(ms, index, values, &ms_fterm::mean, var_means);
}

int ms_fill_numbered(ms_stripe *ms, const char *prefix)
{
    // With prefix "r" the names are r1, r2 and so on up to n; with a null or empty prefix they are
    // the bare numbers. The null equation passed below puts them all in the unnamed equation.
    char name[MS_NAME_MAX + 1];
    for (int i = 1; i <= ms->n; ++i) {
        if (prefix && prefix[0])
            std::snprintf(name, sizeof name, "%s%d", prefix, i);
        else
            std::snprintf(name, sizeof name, "%d", i);
        if (int rc = ms_append(ms, nullptr, 0, "", name)) return rc;
    }
    return interp.break_flag;
}

int ms_set_default(const char *matrix_name, int matrix_kind, int which, const char *prefix)
{
    matst.matrix_class = matrix_kind;
    matrix_handle h;
    // The result is not tested: for an absent matrix the handle has zero rows and columns, and the
    // stripe is asked for with size 0.
    mat_lookup(matrix_name, &h);
    const int32_t n = which ? h.cols : h.rows;
    ms_stripe *ms = ms_create_for_matrix(matrix_name, matrix_kind, which, n);
    if (!ms) return 950;
    return ms_fill_numbered(ms, prefix);
}

int ms_set_default_both(const char *matrix_name, int matrix_kind)
{
    // The columns are named only if the rows succeeded; a Break while naming the rows also comes
    // back nonzero and stops here.
    if (int rc = ms_set_default(matrix_name, matrix_kind, 0, "r")) return rc;
    return ms_set_default(matrix_name, matrix_kind, 1, "c");
}

int ms_copy_element_term(ms_stripe *dst, const ms_stripe *src, int index, ms_eldesc *work)
{
    const ms_element *se = src->heap[index].h_el;
    // The target is the last element of dst, so the caller must have appended it already. The
    // caller must also have filled work from element index of src; the source element itself
    // supplies only the type, the flags and the level row.
    const int di = dst->nel - 1;
    ms_element *de = dst->heap[di].h_el;
    const int fp = se->freeparm;
    const ms_term *st = se->term;
    if (!st) return 0;
    switch (st->type) {
    case MS_TT_simple: {
        ms_term *t;
        if (int rc = ms_sterm_get(dst, &t, &work->vars[0], fp)) return rc;
        de->term = t;
        break;
    }
    case MS_TT_error: {
        int r = ms_find_error_term(dst, work->vars[0].op, work->vars[0].name);
        if (r < 0) {
            r = dst->nterms;
            if (int rc = ms_add_error_term(dst, &work->vars[0])) return rc;
        }
        de->term = dst->heap[r].h_term;
        break;
    }
    case MS_TT_factor: {
        ms_term *t;
        int level = -1;
        if (int rc = ms_fvterm_get(dst, &t, &level, &work->facs[0], fp)) return rc;
        de->term = t;
        de->level = level;
        break;
    }
    case MS_TT_latent: {
        int r = ms_find_latent_term(dst, &work->Lvars[0]);
        if (r < 0) {
            r = dst->nterms;
            if (int rc = ms_add_latent_term(dst, &work->Lvars[0])) return rc;
        }
        de->term = dst->heap[r].h_term;
        // Latent terms do not pass through found_or_added here, so the use is counted by hand.
        ++de->term->nel;
        break;
    }
    case MS_TT_function: {
        ms_term *t;
        if (int rc = ms_fnterm_get(dst, &t, &work->funcs[0], fp)) return rc;
        de->term = t;
        break;
    }
    default: {
        ms_term *t;
        int combination = 0;
        // Tells iterm_copy_level_info where each factor of the source ended up in the destination
        // term, which may have existed before with its factors in another order.
        int map[MS_PARTS];
        if (int rc = ms_iterm_get(dst, &t, &combination, work, map, fp)) return rc;
        de->term = t;
        de->level = combination;
        const ms_iterm *si = static_cast<const ms_iterm *>(st->rec);
        iterm_copy_level_info(static_cast<ms_iterm *>(t->rec), combination, si, se->level, map, work->nfacs);
        break;
    }
    }
    if (se->omit) mark_omitted(dst, de);
    return 0;
}

void iterm_copy_level_info(ms_iterm *dst, int combination, const ms_iterm *src, int src_combination,
                           const int *map, int nparts)
{
    // A missing term or a combination outside its table copies nothing, so the index arithmetic
    // below stays within both tables.
    if (!dst || !src || src_combination < 0 || src_combination >= src->ncombos || combination < 0 ||
        combination >= dst->ncombos)
        return;
    for (int i = 0; i < nparts && i < src->nfacs; ++i) {
        const int k = map[i];
        if (k < 0 || k >= dst->nfacs) continue;
        const ms_fterm *sf = src->factor[i];
        ms_fterm *df = dst->factor[k];
        // The same level can sit at different positions in the two factors, for example index 2 in
        // the source and 0 in the destination, so each side looks up its own index in its own
        // combination table.
        const int si = src->levels[static_cast<int64_t>(src_combination) * src->nfacs + i];
        const int di = dst->levels[static_cast<int64_t>(combination) * dst->nfacs + k];
        // A value is copied only if both factors keep that array; otherwise the destination is
        // left as it is.
        if (sf->mean && df->mean) df->mean[di] = sf->mean[si];
        if (sf->sumw && df->sumw) df->sumw[di] = sf->sumw[si];
    }
}

int ms_copy_range(ms_stripe *dst, const ms_stripe *src, int first, int last, int no_equations)
{
    // Copying a stripe onto itself does nothing, whatever the range; appending to it while reading
    // it would make it grow.
    if (dst == src) return interp.break_flag;
    if (!dst || !src) return err_report(950);
    // The range is half-open and 0-based. An empty one copies no elements and needs no work
    // description.
    if (first < 0 || last > src->nel) return 1000;
    const bool copy_eq = !no_equations && src->neq > 0;
    ms_eldesc *work = first < last ? ms_desc_new() : nullptr;
    if (first < last && !work) return err_report(950);
    int rc = 0;
    for (int a = first; a < last; ++a) {
        const int di = dst->nel;
        // The element comes first because ms_copy_element_term writes to the last one of dst. On
        // any failure the elements copied so far remain in dst, and the caller has to drop it, as
        // mat_submatrix does with its scratch stripe.
        if ((rc = ms_new_element(dst))) break;
        const ms_element *se = src->heap[a].h_el;
        // The equation is set by name rather than by pointer, so dst gets its own record and
        // neighbouring elements of the same equation share it.
        if (copy_eq && se->eq && (rc = ms_set_equation(dst, di, se->eq->eq, se->eq->eqprefix, se->eq->eqvalue)))
            break;
        if ((rc = ms_get_desc(src, a, work))) break;
        if ((rc = ms_copy_element_term(dst, src, a, work))) break;
        ms_fvinfo_set1(dst, di, ms_fvinfo_get1(src, a));
        ms_fvinfo_set2(dst, di, ms_fvinfo_get2(src, a));
    }
    ms_desc_free(work);
    if (rc) return rc;
    // A source without an observation count leaves the count and the weight sum of dst unchanged.
    if (src->nobs) {
        dst->nobs = src->nobs;
        dst->sumw = src->sumw;
    }
    return interp.break_flag;
}

int ms_copy_named(const char *dst_name, int dst_kind, const char *src_name, int src_kind, int drop_if_missing)
{
    // This test must come before the drop below, which would otherwise destroy the source.
    if (dst_kind == src_kind && std::strcmp(dst_name, src_name) == 0) return 0;
    int32_t n = 0;
    ms_stripe *src = static_cast<ms_stripe *>(nobj_find(src_name, src_kind, &n));
    // The source is looked up before the destination is touched, so if it is missing the old
    // destination stays unless drop_if_missing asks for its removal. The result is 950 in both
    // cases.
    if (!src) {
        if (drop_if_missing) ms_drop(dst_name, dst_kind, 0);
        return err_report(950);
    }
    if (int rc = ms_drop(dst_name, dst_kind, 0)) return rc;
    ms_stripe *dst = ms_create(dst_name, dst_kind, n);
    if (!dst) return 950;
    if (int rc = ms_copy_range(dst, src, 0, src->nel, 0)) return rc;
    // Interactions are resolved over the whole stripe once every element is in place, and the
    // factor-variable state is taken over before the final step.
    if (int rc = ms_resolve_interactions(dst, 0, dst->nel)) return rc;
    dst->fvstate = src->fvstate;
    return ms_finalize_fv(dst);
}

int ms_copy_global(const char *dst_name, int dst_which, const char *src_name, int src_which)
{
    // 10 and 11 are the row and column stripe kinds of the global matrix class; a nonzero which
    // selects the columns.
    return ms_copy_named(dst_name, dst_which ? 11 : 10, src_name, src_which ? 11 : 10, 0);
}

void ms_clear_equations(ms_stripe *ms)
{
    for (int j = 0; j < ms->neq; ++j) {
        nobj_free(ms->heap[j].h_eq);
        ms->heap[j].h_eq = nullptr;
    }
    ms->neq = 0;
    ms->neq_fp = 0;
    // The elements still point to the records just freed, so these pointers must be cleared as
    // well. The elements and their terms stay.
    for (int i = 0; i < ms->nel; ++i) ms->heap[i].h_el->eq = nullptr;
}

int ms_set_eq_values(ms_stripe *ms, const matrix_handle *h)
{
    // The values must form a row vector with one column per equation: a stripe with three
    // equations takes a 1 x 3 matrix. Anything else, including an absent matrix, is refused before
    // a value is changed.
    if (!h->payload || h->rows != 1 || h->cols != ms->neq) return err_report(503);
    for (int j = 0; j < ms->neq; ++j) ms->heap[j].h_eq->eqvalue = mat_el(h, 0, j);
    return 0;
}

void ms_desc_drop_factors(ms_eldesc *desc, int count, const ms_drop_entry *list, const char *name)
{
    // Each list entry that is not marked skip removes at most one factor, the first with its name
    // and prefix. To remove a factor that occurs twice, the list must hold it twice.
    for (int e = 0; e < count; ++e) {
        if (list[e].skip) continue;
        for (int i = 0; i < desc->nfacs; ++i) {
            ms_part &p = desc->facs[i];
            if (std::strcmp(p.name, list[e].name) != 0 || !same_prefix(p.op, list[e].op)) continue;
            for (int k = i + 1; k < desc->nfacs; ++k) {
                ms_part &d = desc->facs[k - 1];
                const ms_part &s = desc->facs[k];
                std::memcpy(d.op, s.op, sizeof d.op);
                std::memcpy(d.name, s.name, sizeof d.name);
                d.level = s.level;
                d.base = s.base;
                d.omit = s.omit;
            }
            --desc->nfacs;
            break;
        }
    }
    if (desc->nvars == 0) {
        // The type has to follow what is left. Dropping b from a#b leaves the factor term a;
        // dropping both leaves nothing, so the description becomes a simple term with the name
        // supplied. An interaction that still has enough parts keeps its type.
        if (desc->nfacs == 1) {
            desc->type = MS_TT_factor;
        } else if (desc->nfacs == 0) {
            desc->type = MS_TT_simple;
            ms_part_reset(&desc->vars[0]);
            ms_text_copy(desc->vars[0].name, name, MS_NAME_MAX);
            desc->nvars = 1;
        }
    } else if (desc->nvars == 1 && desc->nfacs == 0) {
        desc->type = MS_TT_simple;
    }
    // After the change of type the omit flag may be read from the part instead of the description,
    // as ms_set_term and ms_set_fvterm do, so it is spread to all the remaining parts.
    if (desc->omit) {
        for (int i = 0; i < desc->nfacs; ++i) desc->facs[i].omit = 1;
        for (int i = 0; i < desc->nvars; ++i) desc->vars[i].omit = 1;
    }
    // With the base flags cleared, storing the reduced description does not declare a base for its
    // factors.
    for (int i = 0; i < desc->nfacs; ++i) desc->facs[i].base = 0;
}

int syn_stripe_names(syntax_ctx *ctx, ms_stripe *stripe, const char *eqname, int first, int last, int flag,
                     int addcons)
{
    // The factor-variable list is used only when the context has virtual columns and the list
    // exists. The flag, which decides whether omitted columns are marked, has an effect on this
    // path only; names from a plain variable list are appended as not omitted.
    if (ctx->virtual_columns && ctx->fvlist)
        return ms_append_fvlist(stripe, eqname, ctx->fvlist, first, last, flag, addcons);
    return ms_append_varlist(ctx, stripe, eqname, first, last, addcons);
}
