// Balancing multipliers and empty cells over the coefficient stripe:
// ms_fv_levels_mark weights the levels of balanced factors equally (or by
// their sample shares), margins_cells_setup reweights the coefficients so
// that only the observed combinations of the selected factors count, and
// ms_fv_levels_mark2 gives the indicator of one fixed combination. The
// command _ms_balance returns the multipliers and the balanced coefficient
// vector.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/commands.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_margins.h"

namespace {

// MS_MISSING in a mult array marks an entry that is not set yet. The marking functions write only
// where this test holds, so a value the caller put in beforehand is kept.
bool missing(double x) { return x >= MS_MISSING; }

// Matches by pointer, not by name, so the recs must point at the fterm objects of the same stripe
// the terms come from. A nullptr result means the factor was not selected.
const balance_rec *rec_of(const balance_rec *recs, int nrecs, const ms_fterm *ft)
{
    for (int r = 0; r < nrecs; ++r)
        if (recs[r].fterm == ft) return &recs[r];
    return nullptr;
}

// Sets every element of the term from `from` on.
template <class F>
void for_term_elements(const ms_stripe *ms, int n, int from, const ms_term *term, F f)
{
    // heap is indexed by element number through h_el and by term number through h_term; here j
    // counts elements. The scan runs to n, so the elements of a term need not be adjacent.
    for (int j = from; j < n; ++j)
        if (ms->heap[j].h_el->term == term) f(j);
}

// Reached when a factor in some term has no rec: a cell then says nothing about that factor's
// level, so the term's frequencies cannot be tied to cells.
int all_marked_paragraph()
{
    err_print_kmcl("{p}all factor variables must be marked asbalanced, a margin, a by() variable, or fixed in the at() option{p_end}\n");
    return 198;
}

// Needed only with frequency weights, which are read from one term that holds all the selected
// factors at once.
int too_many_factors()
{
    err_print("too many factor variables for interaction;\n");
    err_print("options asobserved and emptycells(reweight) require that the\n");
    err_print("estimation results contain an interaction term involving all\n");
    err_print("factor variables\n");
    return 322;
}

// The cells of the non-fixed recs in odometer order (the first fastest).
struct cell_space {
    // Borrowed, not copied: the caller's array must outlive the cell_space.
    const balance_rec *recs = nullptr;
    int nrecs = 0;
    std::vector<int64_t> stride;   // per rec; 0 for fixed recs
    // Stays 1 when all recs are fixed, which leaves one cell, the fixed combination itself.
    int64_t ncells = 1;

    // Each free rec takes the product of the level counts before it as its stride. Free recs with
    // 2 and 3 levels get strides 1 and 2 and give 6 cells; cell 5 is then level 5/1%2 = 1 of the
    // first and 5/2%3 = 2 of the second.
    int setup(const balance_rec *r, int n)
    {
        recs = r;
        nrecs = n;
        stride.assign(static_cast<size_t>(n), 0);
        for (int k = 0; k < n; ++k) {
            if (r[k].fixed) continue;
            stride[static_cast<size_t>(k)] = ncells;
            ncells *= r[k].fterm->nlevels;
            // Tested after each factor, so the running product is still within 31 bits when the
            // next level count is multiplied in. A factor without levels makes the product 0 and
            // is refused here too.
            if (ncells > 0x7fffffff || ncells <= 0) return 909;
        }
        return 0;
    }
    // The level index of rec k in cell c.
    int level(int64_t c, int k) const
    {
        // Must come before the division: a fixed rec has stride 0.
        if (recs[k].fixed) return recs[k].fixed_level;
        return static_cast<int>((c / stride[static_cast<size_t>(k)]) % recs[k].fterm->nlevels);
    }
};

// The parts of a factor or interaction term with their recs: -1 when a
// part has none.
bool term_parts(const ms_term *term, const balance_rec *recs, int nrecs, std::vector<const ms_fterm *> *parts,
                std::vector<int> *which)
{
    parts->clear();
    which->clear();
    // Anything that is not a factor is read as an interaction below, so callers filter with
    // is_cell_term first.
    if (term->type == MS_TT_factor) {
        parts->push_back(static_cast<const ms_fterm *>(term->rec));
    } else {
        const auto *it = static_cast<const ms_iterm *>(term->rec);
        for (int k = 0; k < it->nfacs; ++k) parts->push_back(it->factor[k]);
    }
    // The loop goes on after a part without a rec, so that which keeps one entry per part and
    // lines up with parts.
    bool all = true;
    for (const ms_fterm *ft : *parts) {
        int w = -1;
        for (int r = 0; r < nrecs; ++r)
            if (recs[r].fterm == ft) w = r;
        which->push_back(w);
        all = all && w >= 0;
    }
    return all;
}

// The combination of an interaction with the given level indices, -1.
}  // namespace

// Compares against the table row by row: the level of factor k in combination c is at c * nfacs +
// k, so with two factors combination 3 uses entries 6 and 7. lv needs nfacs entries, in the factor
// order of the interaction.
int iterm_find_combo(const ms_iterm *it, const std::vector<int> &lv)
{
    for (int c = 0; c < it->ncombos; ++c) {
        bool same = true;
        for (int k = 0; k < it->nfacs && same; ++k) same = it->levels[c * it->nfacs + k] == lv[static_cast<size_t>(k)];
        if (same) return c;
    }
    return -1;
}

namespace {

// The frequency of a combination of a term's own part levels; 0 when an
// interaction's table lacks it.
double term_frequency(const ms_term *term, const std::vector<int> &lv)
{
    if (term->type == MS_TT_factor) {
        const auto *ft = static_cast<const ms_fterm *>(term->rec);
        // A term without a sumw table reports 0 for each combination, which margins_cells_setup
        // takes as not observed.
        return ft->sumw ? ft->sumw[lv[0]] : 0;
    }
    const auto *it = static_cast<const ms_iterm *>(term->rec);
    const int c = iterm_find_combo(it, lv);
    return c < 0 || !it->sumw ? 0 : it->sumw[c];
}

// Walks every combination of the parts' levels, fixed parts at their fixed
// level; f(levels).
template <class F>
void walk_combinations(const std::vector<const ms_fterm *> &parts, const std::vector<int> &which,
                       const balance_rec *recs, F f)
{
    // Each entry of which must be a valid rec index, as term_parts guarantees when it returns
    // true.
    const size_t np = parts.size();
    std::vector<int> lv(np, 0);
    for (size_t k = 0; k < np; ++k)
        if (recs[which[k]].fixed) lv[k] = recs[which[k]].fixed_level;
    // An odometer with the first free part fastest: a part that reaches its level count goes back
    // to 0 and carries into the next. Levels 2 and 3 give (0,0), (1,0), (0,1), (1,1), (0,2),
    // (1,2). The carry running past the last part ends the walk; with all parts fixed, f runs
    // once.
    for (;;) {
        f(lv);
        size_t k = 0;
        for (; k < np; ++k) {
            if (recs[which[k]].fixed) continue;
            if (++lv[k] < parts[k]->nlevels) break;
            lv[k] = 0;
        }
        if (k == np) return;
    }
}

// An interaction with nfacs 0 has no level table to match against cells, so it is treated like a
// term without factors.
bool is_cell_term(const ms_term *term)
{
    if (term->type == MS_TT_factor) return true;
    return term->type == MS_TT_interaction && static_cast<const ms_iterm *>(term->rec)->nfacs > 0;
}

// The element's level index of each part of its term.
std::vector<int> element_levels(const ms_stripe *ms, int i)
{
    // For an interaction, the element's level is the number of its combination, which is looked up
    // in the table. The order of the result is the part order of term_parts, so the two can be
    // compared index by index.
    const ms_element *el = ms->heap[i].h_el;
    std::vector<int> lv;
    if (el->term->type == MS_TT_factor) {
        lv.push_back(el->level);
    } else {
        const auto *it = static_cast<const ms_iterm *>(el->term->rec);
        for (int k = 0; k < it->nfacs; ++k) lv.push_back(it->levels[el->level * it->nfacs + k]);
    }
    return lv;
}

}  // namespace

// Fills the missing entries of mult without regard to empty cells: a fixed factor turns into a 0/1
// indicator, a free one into an averaging weight, and factors without a rec leave the multiplier
// alone. Returns 1 if the user pressed Break, else 0.
int ms_fv_levels_mark(const ms_stripe *ms, int n, const balance_rec *recs, int nrecs, int byfreq, double *mult)
{
    for (int i = 0; i < n; ++i) {
        if (!missing(mult[i])) continue;
        const ms_term *term = ms->heap[i].h_el->term;
        if (!term) {
            mult[i] = 1;
            continue;
        }
        if (term->type == MS_TT_factor) {
            const auto *ft = static_cast<const ms_fterm *>(term->rec);
            const balance_rec *r = rec_of(recs, nrecs, ft);
            // The first missing element of a term settles all the later ones, and the outer loop
            // then skips them by the missing test. Starting at i is enough because earlier entries
            // are already set.
            for_term_elements(ms, n, i, term, [&](int j) {
                if (!missing(mult[j])) return;
                const int level = ms->heap[j].h_el->level;
                if (!r) mult[j] = 1;
                else if (r->fixed) mult[j] = level == r->fixed_level ? 1 : 0;
                else if (byfreq) mult[j] = ms_fvinfo_get2(ms, j) / ms->sumw;
                else mult[j] = 1.0 / ft->nlevels;
            });
        } else if (term->type == MS_TT_interaction) {
            const auto *it = static_cast<const ms_iterm *>(term->rec);
            std::vector<const balance_rec *> pr(static_cast<size_t>(it->nfacs));
            bool any = false;
            // d is the number of combinations of the selected free factors. For a 2-level and a
            // 3-level factor it is 6, so each element gets 1/6; with only the 3-level one selected
            // it is 3, and each element gets 1/3 at either level of the other.
            double d = 1;
            for (int k = 0; k < it->nfacs; ++k) {
                pr[static_cast<size_t>(k)] = rec_of(recs, nrecs, it->factor[k]);
                if (pr[static_cast<size_t>(k)]) {
                    any = true;
                    // A fixed factor contributes a single level, so it must not enlarge the
                    // divisor.
                    if (!pr[static_cast<size_t>(k)]->fixed) d *= it->factor[k]->nlevels;
                }
            }
            for_term_elements(ms, n, i, term, [&](int j) {
                if (!missing(mult[j])) return;
                if (!any) {
                    mult[j] = 1;
                    return;
                }
                const int c = ms->heap[j].h_el->level;
                const int32_t *cl = it->levels + static_cast<int64_t>(c) * it->nfacs;
                for (int k = 0; k < it->nfacs; ++k) {
                    const balance_rec *r = pr[static_cast<size_t>(k)];
                    // An element away from a fixed level drops out whatever its other levels are,
                    // so one mismatch decides it.
                    if (r && r->fixed && cl[k] != r->fixed_level) {
                        mult[j] = 0;
                        return;
                    }
                }
                if (!byfreq) {
                    mult[j] = 1.0 / d;
                    return;
                }
                // Adds the frequencies of all combinations that agree on the selected free
                // factors, thus summing over the fixed and unselected ones. If only the second
                // factor is selected and its level 0 occurs in combinations with frequencies 10
                // and 30 out of 100, both elements get 0.4.
                double sum = 0;
                for (int c2 = 0; c2 < it->ncombos; ++c2) {
                    const int32_t *l2 = it->levels + static_cast<int64_t>(c2) * it->nfacs;
                    bool same = true;
                    for (int k = 0; k < it->nfacs && same; ++k) {
                        const balance_rec *r = pr[static_cast<size_t>(k)];
                        if (r && !r->fixed) same = l2[k] == cl[k];
                    }
                    if (same && it->sumw) sum += it->sumw[c2];
                }
                mult[j] = sum / ms->sumw;
            });
        } else {
            // Terms without factor levels are not averaged over, so their coefficients pass
            // unchanged.
            mult[i] = 1;
        }
    }
    return interp.break_flag ? 1 : 0;
}

// Works in cells, the full crossing of the free recs. It marks the cells ruled out by some term,
// weights the rest if byfreq is set, and gives each element the share of remaining cells that
// agree with its levels. Every factor in the stripe's factor and interaction terms needs a rec, or
// the call ends with 198.
int margins_cells_setup(const ms_stripe *ms, int n, const balance_rec *recs, int nrecs, int byfreq, double *mult,
                        int *allempty)
{
    if (byfreq && nrecs > MS_PARTS) return too_many_factors();
    cell_space space;
    if (space.setup(recs, nrecs)) {
        err_print("op. sys. refuses to provide memory\n");
        return 909;
    }
    const int64_t ncells = space.ncells;
    std::vector<uint8_t> empty;
    std::vector<double> weight;
    // The two vectors grow with the product of the level counts, so a failed allocation is a
    // normal outcome here and becomes return code 909.
    try {
        empty.assign(static_cast<size_t>(ncells), 0);
        if (byfreq) weight.assign(static_cast<size_t>(ncells), 0.0);
    } catch (...) {
        err_print("op. sys. refuses to provide memory\n");
        return 909;
    }
    std::vector<const ms_fterm *> parts;
    std::vector<int> which;
    // Empty cells: a combination some term never saw.
    for (int t = 0; t < ms->nterms; ++t) {
        const ms_term *term = ms->heap[t].h_term;
        if (!is_cell_term(term)) continue;
        if (!term_parts(term, recs, nrecs, &parts, &which)) return all_marked_paragraph();
        // A term may cover only some of the recs, so one unobserved combination rules out every
        // cell that agrees with it on the term's own parts. The combination (1,2) of a 2 by 3
        // interaction removes one cell if there are no other free recs, and four if another
        // 4-level rec is free.
        walk_combinations(parts, which, recs, [&](const std::vector<int> &lv) {
            if (term_frequency(term, lv) != 0) return;
            for (int64_t c = 0; c < ncells; ++c) {
                bool same = true;
                for (size_t k = 0; k < parts.size() && same; ++k) same = space.level(c, which[k]) == lv[k];
                if (same) empty[static_cast<size_t>(c)] = 1;
            }
        });
    }
    int64_t nempty = 0;
    for (uint8_t e : empty) nempty += e;
    // If no cell is left, the divisor at the end would be 0, so this case is handled apart and the
    // elements of cell terms get 0.
    const bool all = nempty == ncells;
    double total = 0;
    if (byfreq) {
        // Only a term with as many parts as there are recs gives each cell a frequency of its own.
        // The first such term is used.
        const ms_term *pick = nullptr;
        for (int t = 0; t < ms->nterms && !pick; ++t) {
            const ms_term *term = ms->heap[t].h_term;
            if (!is_cell_term(term)) continue;
            const bool every = term_parts(term, recs, nrecs, &parts, &which);
            if (!every) return all_marked_paragraph();
            if (static_cast<int>(parts.size()) == nrecs) pick = term;
        }
        if (!pick) return too_many_factors();
        term_parts(pick, recs, nrecs, &parts, &which);
        std::vector<int> lv(parts.size());
        for (int64_t c = 0; c < ncells; ++c) {
            if (empty[static_cast<size_t>(c)]) continue;
            // lv follows the part order of the chosen term, which can differ from the order of the
            // recs; which translates between them.
            for (size_t k = 0; k < parts.size(); ++k) lv[k] = space.level(c, which[k]);
            weight[static_cast<size_t>(c)] = term_frequency(pick, lv);
            // A cell kept here has a nonzero frequency, because the chosen term was itself among
            // those walked for empty cells.
            total += weight[static_cast<size_t>(c)];
        }
    }
    const double nonempty = static_cast<double>(ncells - nempty);
    for (int i = 0; i < n; ++i) {
        if (!missing(mult[i])) continue;
        const ms_term *term = ms->heap[i].h_el->term;
        // Tested before the all-empty case, so elements without factor levels keep the multiplier
        // 1 even when no cell is left.
        if (!term || !is_cell_term(term)) {
            mult[i] = 1;
            continue;
        }
        if (all) {
            mult[i] = 0;
            continue;
        }
        if (!term_parts(term, recs, nrecs, &parts, &which)) return all_marked_paragraph();
        const std::vector<int> lv = element_levels(ms, i);
        bool off = false;
        for (size_t k = 0; k < parts.size() && !off; ++k)
            off = recs[which[k]].fixed && lv[k] != recs[which[k]].fixed_level;
        // No cell could match such an element, since level() reports the fixed level in all cells;
        // leaving early saves the scan.
        if (off) {
            mult[i] = 0;
            continue;
        }
        double x = 0;
        for (int64_t c = 0; c < ncells; ++c) {
            if (empty[static_cast<size_t>(c)]) continue;
            bool same = true;
            for (size_t k = 0; k < parts.size() && same; ++k) same = space.level(c, which[k]) == lv[k];
            if (same) x += byfreq ? weight[static_cast<size_t>(c)] : 1;
        }
        // With a 2 by 3 design and cell (1,2) empty, 5 cells remain. Level 0 of the first factor
        // matches 3 of them and gets 3/5, level 1 gets 2/5, each observed combination gets 1/5,
        // and the empty one gets 0.
        mult[i] = x / (byfreq ? total : nonempty);
    }
    // allempty may be null, as it is when called from cmd_ms_balance.
    if (allempty) *allempty = all ? 1 : 0;
    return interp.break_flag ? 1 : 0;
}

// Gives 1 to the element whose term consists of exactly the fixed factors and whose levels are the
// fixed ones, and 0 to the other missing entries. Lower and higher order terms that contain the
// same factors get 0.
int ms_fv_levels_mark2(const ms_stripe *ms, int n, const balance_rec *recs, int nrecs, double *mult, int *empty)
{
    if (empty) *empty = 1;
    int nfixed = 0;
    const balance_rec *only = nullptr;
    for (int r = 0; r < nrecs; ++r)
        if (recs[r].fixed) {
            ++nfixed;
            // Holds the last fixed rec seen; it is used only when nfixed is 1, where it is the one
            // fixed rec.
            only = &recs[r];
        }
    for (int i = 0; i < n; ++i) {
        if (!missing(mult[i])) continue;
        const ms_term *term = ms->heap[i].h_el->term;
        if (!term) {
            // 0 here, where ms_fv_levels_mark puts 1: an indicator must not pick up anything
            // besides its combination.
            mult[i] = 0;
            continue;
        }
        if (term->type == MS_TT_factor) {
            const auto *ft = static_cast<const ms_fterm *>(term->rec);
            const bool mine = nfixed == 1 && only->fterm == ft;
            for_term_elements(ms, n, i, term, [&](int j) {
                if (missing(mult[j])) mult[j] = mine && ms->heap[j].h_el->level == only->fixed_level ? 1 : 0;
            });
        } else if (term->type == MS_TT_interaction) {
            const auto *it = static_cast<const ms_iterm *>(term->rec);
            int hits = 0;
            // With two factors fixed, a three-way interaction fails this test, hits stays 0 and
            // its elements get 0. Equal counts alone are not enough, so the loop also checks that
            // each factor is a fixed one.
            if (it->nfacs == nfixed)
                for (int k = 0; k < it->nfacs; ++k) {
                    const balance_rec *r = rec_of(recs, nrecs, it->factor[k]);
                    if (r && r->fixed) ++hits;
                }
            for_term_elements(ms, n, i, term, [&](int j) {
                if (!missing(mult[j])) return;
                if (hits != nfixed) {
                    mult[j] = 0;
                    return;
                }
                const int c = ms->heap[j].h_el->level;
                bool at = true;
                for (int k = 0; k < it->nfacs && at; ++k) {
                    const balance_rec *r = rec_of(recs, nrecs, it->factor[k]);
                    at = r && it->levels[c * it->nfacs + k] == r->fixed_level;
                }
                mult[j] = at ? 1 : 0;
                // The combination counts as observed once its own element has a nonzero frequency.
                if (at && empty && ms_fvinfo_get2(ms, j) != 0) *empty = 0;
            });
        } else {
            mult[i] = 0;
        }
    }
    return interp.break_flag ? 1 : 0;
}

namespace {

// The factor list of _ms_balance into one slot per term.
int balance_desc_parse(const ms_stripe *ms, const std::string &text, std::vector<balance_rec> *slots, ms_eldesc *desc)
{
    // The parser works on a writable, zero-terminated buffer, so the text is copied; buf must live
    // as long as pc is read.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    parse_ctx pc{};
    parse_ctx_point(&pc, buf.data());
    const int abbrev = interp.varabbrev ? 1 : 0;
    for (;;) {
        const std::string tok = tok_next(&pc, " ");
        if (tok.empty()) return 0;
        parse_ctx local{};
        if (int rc = ms_desc_parse(&local, desc, tok.c_str(), interp.version, 0, 2, 1)) return rc;
        if (const char *words = ms_refused_kind_words(desc)) {
            err_print(std::string(words) + " not allowed\n");
            return 198;
        }
        // A token with a level, such as 2.a, is described as a factor with its parts in facs; a
        // plain name arrives in vars.
        const ms_part &p = desc->type == MS_TT_factor ? desc->facs[0] : desc->vars[0];
        const int t = ms_find_fvterm(ms, p.op, p.name, abbrev);
        if (t < 0) {
            err_print("factor '" + tok + "' not found in list of covariates\n");
            return 322;
        }
        const auto *ft = static_cast<const ms_fterm *>(ms->heap[t].h_term->rec);
        // Indexing by term puts the recs in stripe order whatever order was typed, and a repeated
        // factor falls into the same slot. Of two levels given for one factor the later one stays,
        // and a plain name does not undo a fixed level.
        balance_rec &slot = (*slots)[static_cast<size_t>(t)];
        slot.fterm = ft;
        if (desc->type == MS_TT_factor) {
            const int j = fvlevels_find(ft, p.level, p.versus);
            if (j < 0) {
                err_print("level " + std::to_string(p.level) + " of factor variable '" + p.name +
                          "' not found in list of covariates\n");
                return 322;
            }
            slot.fixed = 1;
            // The value found by fvlevels_find is stored, not the level as typed, because the
            // marking functions compare it with level indices.
            slot.fixed_level = j;
        }
    }
}

}  // namespace

int cmd_ms_balance(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    // Taken as raw text before option parsing; this also moves the parser to the comma, where
    // syntax_parse_options goes on.
    const std::string list = ms_text_before_comma(pc);
    ms_stripe *ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    const int32_t saved_class = matst.matrix_class;
    // The lookup of _b depends on the current matrix class, so the class is switched for this call
    // and put back before any return.
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle bh;
    const double *b = ms ? mat_lookup("_b", &bh) : nullptr;
    matst.matrix_class = saved_class;
    if (!ms || ms->nel == 0 || !b) return err_report(301);
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool strict = opt_switch(pc, ctx, "strict", 6, 0) == 1;
    const bool reweight = opt_switch(pc, ctx, "reweight", 3, 0) == 1;
    char consvar[MS_NAME_MAX + 2] = "";
    opt_string_arg_raw(pc, ctx, "consvar", 7, consvar, sizeof consvar);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    // Without reweight the command takes the ms_fv_levels_mark path whether or not strict is
    // typed, so strict matters only for this conflict.
    if (strict && reweight) {
        err_print("only one of strict or reweight is allowed\n");
        return 198;
    }
    // consvar() names the element that stands for the constant in the
    // stripes of r(mult) and r(b): it must be one name, or the stripes
    // would hold blanks and quotes that no later command can read back.
    const std::string typed = text_trim(consvar);
    if (!typed.empty() && name_rule_label(typed.c_str()) != NAME_OK) {
        ret_clear();
        return err_nothing_found_name(name_shown(typed.c_str()).c_str());
    }
    const std::string cons = typed.empty() ? std::string("_cons") : typed;
    const int n = ms->nel;
    std::vector<balance_rec> slots(static_cast<size_t>(ms->nterms));
    std::vector<double> mult(static_cast<size_t>(n), MS_MISSING);
    // Copies at most n coefficients; if the vector is shorter than the stripe, the resize fills
    // the rest with 0, so the product loop can run over all n.
    std::vector<double> coef(b, b + (bh.cols < n ? bh.cols : n));
    coef.resize(static_cast<size_t>(n), 0.0);
    ret_clear();
    ms_desc_scope desc_scope;
    ms_eldesc *desc = desc_scope.p;
    if (!desc) return 950;
    // Used for failures from here on, so that a command that stops halfway leaves no r() results
    // behind, not even r(mult) when r(b) fails.
    auto fail = [](int rc) {
        ret_clear();
        return rc;
    };
    if (int rc = balance_desc_parse(ms, list, &slots, desc)) return fail(rc);
    std::vector<balance_rec> packed;
    for (const balance_rec &r : slots)
        if (r.fterm && (!r.fixed || reweight)) packed.push_back(r);
    if (packed.empty()) return fail(err_report(102));
    const int np = static_cast<int>(packed.size());
    int rc = reweight ? margins_cells_setup(ms, n, packed.data(), np, 0, mult.data(), nullptr)
                      : ms_fv_levels_mark(ms, n, packed.data(), np, 0, mult.data());
    if (rc) return fail(rc);
    // Both marking functions should have set each entry; a missing one left over would spread into
    // r(b), so it stops the command.
    for (double x : mult)
        if (missing(x)) return fail(9999);
    // The stripe: each element without the balanced factors.
    std::vector<ms_drop_entry> drops;
    // Only averaged factors leave the names. A fixed factor stays in the stripe, since its level
    // still tells the elements apart.
    for (const balance_rec &r : packed)
        if (!r.fixed) drops.push_back(ms_drop_entry{r.fterm->op ? r.fterm->op : "", r.fterm->name, 0});
    auto stripe = [&](ms_stripe *cs) {
        for (int i = 0; i < n; ++i) {
            // The descriptor is refilled for each element because the lines below change it in
            // place; the source stripe is not touched.
            if (int rc2 = ms_get_desc(ms, i, desc)) return rc2;
            if (desc->type == MS_TT_factor || desc->type == MS_TT_interaction || desc->type == MS_TT_product)
            {
                ms_desc_drop_factors(desc, static_cast<int>(drops.size()), drops.data(), cons.c_str());
                for (int k = 0; k < desc->nfacs; ++k) desc->facs[k].basenone = 0;
            }
            if (int rc2 = ms_append_desc(cs, desc)) return rc2;
        }
        return 0;
    };
    if ((rc = ms_store_r_matrix("mult", mult.data(), 1, n, ms_one_name("", "r1"), stripe))) return fail(err_report(rc));
    if (interp.break_flag) return fail(1);
    std::vector<double> bal(static_cast<size_t>(n));
    // For a balanced 3-level factor with coefficients 0, 3 and 6, each multiplier is 1/3 and the
    // products are 0, 1 and 2. They stay separate columns here; nothing is summed.
    for (int i = 0; i < n; ++i) bal[static_cast<size_t>(i)] = mult[static_cast<size_t>(i)] * coef[static_cast<size_t>(i)];
    if ((rc = ms_store_r_matrix("b", bal.data(), 1, n, ms_one_name("", "r1"), stripe)))
        return fail(err_report(rc));
    return 0;
}
