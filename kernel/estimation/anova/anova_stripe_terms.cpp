// Model terms from a coefficient stripe; see anova_stripe_terms.h.
#include "kernel/estimation/anova/anova_stripe_terms.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_model.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/stripe/ms_types.h"

namespace {

// One term of the stripe, as the model takes it.
struct stripe_term {
    std::vector<std::string> names;  // factor parts first, then continuous parts
    // kinds holds 0 for a factor part and 1 for a continuous one. ops holds the operator after
    // each part: 1 for an interaction, 2 for a nesting bar, 0 after the last part.
    std::vector<uint8_t> kinds, ops;
    // Half-open range: last is one past the term's final element.
    int first = 0, last = 0;         // its elements
    bool slash = false;              // a "/" follows the term
    bool cons = false;
    int32_t index = -1;              // walk index of its record (offsets move as cells go in)
};

// A time-series operator on a variable of a term: the model names its
// variables alone, so L.x would be taken for x.
bool has_ts_op(const char *op) { return op && op[0]; }

// Reads the terms of the stripe (consecutive elements sharing a term).
int read_terms(const ms_stripe *cs, std::vector<stripe_term> *out, bool *cons_seen)
{
    *cons_seen = false;
    // Null for an element without a term; such an element forms a group of its own and ends in the
    // error branch below.
    auto term_of = [&](int j) -> const ms_term * {
        const ms_element *el = cs->heap[j].h_el;
        return el ? el->term : nullptr;
    };
    // Elements are grouped by the identity of their term record, not by name, and only while they
    // are adjacent.
    for (int j = 0; j < cs->nel;) {
        const ms_term *term = term_of(j);
        int e = j + 1;
        while (e < cs->nel && term && term_of(e) == term) ++e;
        stripe_term t;
        t.first = j;
        t.last = e;
        // A slash on any element of the group counts for the whole term.
        for (int i = j; i < e; ++i)
            if (cs->heap[i].slash) t.slash = true;
        const int type = term ? term->type : -1;
        if (type == MS_TT_simple) {
            const auto *st = static_cast<const ms_sterm *>(term->rec);
            if (st && has_ts_op(st->op)) return err_report(6101);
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
            if (has_ts_op(f->op)) return err_report(6101);
            t.names.push_back(f->name ? f->name : "");
            t.kinds.push_back(0);
            t.ops.push_back(0);
        } else if (type == MS_TT_interaction) {
            const auto *it = static_cast<const ms_iterm *>(term->rec);
            // This limit also protects the fixed array of ANOVA_MAX_VARS values that is later
            // filled with one entry per part.
            if (it->nfacs + it->nvars > ANOVA_MAX_VARS) return err_report(145);
            for (int k = 0; k < it->nfacs; ++k)
                if (has_ts_op(it->factor[k]->op)) return err_report(6101);
            for (int k = 0; k < it->nvars; ++k)
                if (has_ts_op(it->var[k]->op)) return err_report(6101);
            for (int k = 0; k < it->nfacs; ++k) {
                t.names.push_back(it->factor[k]->name ? it->factor[k]->name : "");
                t.kinds.push_back(0);
                // The last factor gets 1 here even when nothing follows; the final entry is set to
                // 0 after both loops. Two factors joined by a bar and one continuous variable give
                // ops 2, 1, 0.
                t.ops.push_back(k + 1 < it->nfacs && it->atbar && it->atbar[k] == '|' ? 2 : 1);
            }
            for (int k = 0; k < it->nvars; ++k) {
                t.names.push_back(it->var[k]->name ? it->var[k]->name : "");
                t.kinds.push_back(1);
                t.ops.push_back(1);
            }
            t.ops.back() = 0;
        } else {
            err_print("SHOULD NOT HAPPEN!\n");
            return 9921;
        }
        out->push_back(std::move(t));
        j = e;
    }
    return 0;
}

// The level of factor part k of element j.
float element_level(const ms_stripe *cs, int j, int k)
{
    // k is an index into the factor parts. It can be the part's position in the term because
    // read_terms lists factors before continuous parts. A level index out of range gives the
    // missing value rather than a read past the table.
    const ms_element *el = cs->heap[j].h_el;
    if (!el || !el->term) return anova_missing_f32();
    if (el->term->type == MS_TT_factor) {
        const auto *f = static_cast<const ms_fterm *>(el->term->rec);
        if (el->level < 0 || el->level >= f->nlevels) return anova_missing_f32();
        return (float)f->level[el->level];
    }
    const auto *it = static_cast<const ms_iterm *>(el->term->rec);
    if (el->level < 0 || el->level >= it->ncombos) return anova_missing_f32();
    // levels is stored by combination, nfacs entries each: with two factors, combination 3 and k =
    // 1 read entry 7, which in turn indexes that factor's own level list.
    const int li = it->levels[(size_t)el->level * it->nfacs + k];
    const ms_fterm *f = it->factor[k];
    if (li < 0 || li >= f->nlevels) return anova_missing_f32();
    return (float)f->level[li];
}

}  // namespace

// Works in two passes: all term records are added first, then the cells of each. The stripe is
// read completely before the model is touched, but a failure after that leaves the terms already
// added in place.
int anova_terms_from_stripe(anova_model *m, const ms_stripe *cs, int32_t lead)
{
    std::vector<stripe_term> terms;
    bool cons_seen = false;
    if (int rc = read_terms(cs, &terms, &cons_seen)) return rc;
    bool slash_before = false;
    int32_t last_index = -1;
    for (stripe_term &t : terms) {
        if (!t.cons) {
            std::vector<int32_t> vars;
            for (const std::string &n : t.names) {
                const int v = varname_find_checked(n.c_str(), true);
                // A negative result is an error code with its sign turned.
                if (v <= 0) return -v;
                vars.push_back(v);
            }
            if (int rc = anova_add_term(m, (int)vars.size(), vars.data(), t.ops.data(), t.kinds.data(), slash_before))
                return rc;
            // The walk index is kept rather than the offset, because cells added to one record
            // shift the records behind it.
            t.index = m->nterms - 1;
            last_index = t.index;
        }
        // Set for the constant too, so a slash on it still reaches the term that follows.
        slash_before = t.slash;
    }
    // A "/" at the end of the list ("_cons" may come last) leaves the last
    // term one tested against the residual.
    if (last_index >= 0) {
        // For the terms a / b / _cons, g is 3 and the slash sits on terms[1], so b is marked. A
        // last_index of 0 or more guarantees that the list is not empty.
        const size_t g = terms.size();
        const bool marked = terms[g - 1].slash || (cons_seen && g >= 2 && terms[g - 2].slash);
        // Overwrites the link at byte 4 of the record; -1 stands for the residual.
        if (marked) anova_wr32(&m->terms[(size_t)anova_term_at(m, last_index) + 4], -1);
    }
    // One cell per element, in element order.
    for (const stripe_term &t : terms) {
        if (t.cons) continue;
        // Looked up anew for each term, since the cells of earlier terms have moved it.
        const int32_t off = anova_term_at(m, t.index);
        if (off < 0) return err_report(146);
        // Held at 0 while the cells go in and set to 1 afterwards if the term has a continuous
        // part. The later write reuses off, so a record's own cells must not move its start.
        m->terms[(size_t)off + 17] = 0;
        const int nv = (int)t.names.size();
        for (int j = t.first; j < t.last; ++j) {
            float values[ANOVA_MAX_VARS];
            // Continuous parts have no level, so their slot holds the missing value.
            for (int k = 0; k < nv; ++k) values[k] = t.kinds[k] == 0 ? element_level(cs, j, k) : anova_missing_f32();
            const int32_t col = anova_add_cell(m, off, values);
            if (col < 0) return -col;
            // The sum is taken in 64 bits so that it cannot wrap. With lead 0 and matsize 10,
            // column 10 is the last one accepted and 11 gives error 146.
            if ((int64_t)lead + col - 1 >= m->matsize) return err_report(146);
        }
        for (int k = 0; k < nv; ++k)
            if (t.kinds[k] == 1) m->terms[(size_t)off + 17] = 1;
    }
    return 0;
}
