// The factor-variable information of stripes; see ms_fvinfo.h.
#include "kernel/matrix/stripe/ms_fvinfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"

namespace {

// Kind paired with the name "colnames" in the lookups below; ms_check_present also uses it to
// choose between error 301 and the matrix message.
constexpr int EST_STRIPE_KIND = 49;

// Null for a null stripe or an index outside either n or nel, so the getters and setters below
// turn a bad index into a missing value or a no-op, not an error.
const ms_element *element_at(const ms_stripe *ms, int index)
{
    if (!ms || index < 0 || index >= ms->n || index >= ms->nel || !ms->heap) return nullptr;
    return ms->heap[index].h_el;
}

// The level array entry of a factor record, null when it has none there.
double *fterm_slot(double *array, const ms_fterm *f, int level)
{
    if (!array || level < 0 || level >= f->nlevels) return nullptr;
    return array + level;
}

// An interaction element keeps its combination number in the same level field that a factor
// element uses for its level, so callers pass el->level here too.
double *iterm_slot(double *array, const ms_iterm *it, int combination)
{
    if (!array || combination < 0 || combination >= it->ncombos) return nullptr;
    return array + combination;
}

// The level index that the combination table gives factor part k of a
// combination, -1 outside the table.
int part_level(const ms_iterm *it, int combination, int k)
{
    if (!it->levels || combination < 0 || combination >= it->ncombos || k < 0 || k >= it->nfacs) return -1;
    // One row per combination with nfacs entries each: with 3 factor parts, part 1 of combination
    // 2 is entry 2 * 3 + 1 = 7. The cast comes before the multiplication so a large table cannot
    // overflow int.
    return it->levels[static_cast<int64_t>(combination) * it->nfacs + k];
}

// A null slot reads as missing; together with write, which drops the value, this lets callers skip
// their own range tests.
double read(const double *p) { return p ? *p : MS_MISSING; }

void write(double *p, double x)
{
    if (p) *p = x;
}

}  // namespace

// Gives the mean of one element, taken from its simple term, its factor level or its combination.
// An element without a term record has no mean and yields missing.
double ms_fvinfo_get1(const ms_stripe *ms, int index)
{
    const ms_element *el = element_at(ms, index);
    if (!el || !el->term || !el->term->rec) return MS_MISSING;
    switch (el->term->type) {
    case MS_TT_simple: return static_cast<const ms_sterm *>(el->term->rec)->mean;
    case MS_TT_factor: {
        const auto *f = static_cast<const ms_fterm *>(el->term->rec);
        return read(fterm_slot(f->mean, f, el->level));
    }
    case MS_TT_interaction:
    case MS_TT_product: {
        const auto *it = static_cast<const ms_iterm *>(el->term->rec);
        return read(iterm_slot(it->mean, it, el->level));
    }
    default: return MS_MISSING;
    }
}

double ms_fvinfo_get2(const ms_stripe *ms, int index)
{
    const ms_element *el = element_at(ms, index);
    if (!el) return MS_MISSING;
    // Elements without a term have no weight sum of their own and share the one of the stripe;
    // simple terms reach the same value through the default case.
    if (!el->term || !el->term->rec) return ms->sumw;
    switch (el->term->type) {
    case MS_TT_factor: {
        const auto *f = static_cast<const ms_fterm *>(el->term->rec);
        return read(fterm_slot(f->sumw, f, el->level));
    }
    case MS_TT_interaction:
    case MS_TT_product: {
        const auto *it = static_cast<const ms_iterm *>(el->term->rec);
        // With nfuncs above zero the answer is 1 whatever the sumw array holds, so a value stored
        // by ms_fvinfo_set2 for such a term is not read back here.
        if (it->nfuncs > 0) return 1.0;
        return read(iterm_slot(it->sumw, it, el->level));
    }
    default: return ms->sumw;
    }
}

// Stores where ms_fvinfo_get1 reads. The result is 0 even when nothing was stored, as for a bad
// index, a missing record or an absent array, so callers cannot detect a dropped value from it.
int ms_fvinfo_set1(ms_stripe *ms, int index, double x)
{
    const ms_element *el = element_at(ms, index);
    if (!el || !el->term || !el->term->rec) return 0;
    switch (el->term->type) {
    case MS_TT_simple: static_cast<ms_sterm *>(el->term->rec)->mean = x; break;
    case MS_TT_factor: {
        // The record is const but the arrays it points to are not, so the write through the slot
        // is allowed.
        const auto *f = static_cast<const ms_fterm *>(el->term->rec);
        write(fterm_slot(f->mean, f, el->level), x);
        break;
    }
    case MS_TT_interaction:
    case MS_TT_product: {
        const auto *it = static_cast<const ms_iterm *>(el->term->rec);
        write(iterm_slot(it->mean, it, el->level), x);
        break;
    }
    default: break;
    }
    return 0;
}

int ms_fvinfo_set2(ms_stripe *ms, int index, double x)
{
    const ms_element *el = element_at(ms, index);
    if (!el) return 0;
    if (!el->term || !el->term->rec) {
        // This changes the stripe-wide sum, and with it what ms_fvinfo_get2 returns for all simple
        // and termless elements, not just this one.
        ms->sumw = x;
        return 0;
    }
    switch (el->term->type) {
    case MS_TT_factor: {
        const auto *f = static_cast<const ms_fterm *>(el->term->rec);
        write(fterm_slot(f->sumw, f, el->level), x);
        break;
    }
    case MS_TT_interaction:
    case MS_TT_product: {
        const auto *it = static_cast<const ms_iterm *>(el->term->rec);
        write(iterm_slot(it->sumw, it, el->level), x);
        break;
    }
    default: ms->sumw = x; break;
    }
    return 0;
}

// ---- the flat vector --------------------------------------------------------------

namespace {

// Walks the vector of the first n elements; visit(pointer into the stripe
// or null, value read) is called once per entry in order. The pointer is
// where a put stores the entry (null: through the element setters, index
// and which given).
template <class Visit>
void usb_walk(const ms_stripe *ms, int n, Visit visit)
{
    // The cast lets reading and writing share one walk, which keeps the two layouts identical.
    // Only ms_usb_put writes through the pointer, and it holds a non-const stripe.
    visit(const_cast<double *>(&ms->sumw), ms->sumw, -1, 0);
    for (int j = 0; j < n && j < ms->nel; ++j) {
        const ms_element *el = ms->heap[j].h_el;
        const ms_term *t = el->term;
        // Termless elements add no entry. Otherwise a simple element adds 1, a factor element 2
        // and an interaction element 2 + 2 * nfacs; one of each, with two factor parts, makes 1 +
        // 1 + 2 + 6 = 10 entries including the leading sumw.
        if (!t || !t->rec) continue;
        switch (t->type) {
        case MS_TT_simple: {
            auto *s = static_cast<ms_sterm *>(t->rec);
            visit(&s->mean, s->mean, -1, 0);
            break;
        }
        case MS_TT_factor: {
            const auto *f = static_cast<const ms_fterm *>(t->rec);
            double *m = fterm_slot(f->mean, f, el->level), *w = fterm_slot(f->sumw, f, el->level);
            visit(m, read(m), -1, 0);
            visit(w, read(w), -1, 0);
            break;
        }
        case MS_TT_interaction:
        case MS_TT_product: {
            const auto *it = static_cast<const ms_iterm *>(t->rec);
            // No pointer is given here because the value read may be the constant 1 from
            // ms_fvinfo_get2 and not a stored number; a put goes through the setters by index.
            visit(nullptr, ms_fvinfo_get1(ms, j), j, 1);
            visit(nullptr, ms_fvinfo_get2(ms, j), j, 2);
            for (int k = 0; k < it->nfacs; ++k) {
                const ms_fterm *f = it->factor[k];
                // Combinations that share a level of part k visit the same slot again, so on a put
                // the last entry wins. A level of -1 gives null slots, yet both entries are still
                // visited and later positions do not shift.
                const int li = part_level(it, el->level, k);
                double *m = fterm_slot(f->mean, f, li), *w = fterm_slot(f->sumw, f, li);
                visit(m, read(m), -1, 0);
                visit(w, read(w), -1, 0);
            }
            break;
        }
        default: break;
        }
    }
}

}  // namespace

// Call it with a null dst to learn the entry count, then again with a buffer of that size. With n
// = 0 the vector still has one entry, the stripe's sumw.
int ms_usb_get(const ms_stripe *ms, int n, int *count, double *dst)
{
    if (!ms || n < 0 || n > ms->n) return err_report(9999);
    int k = 0;
    usb_walk(ms, n, [&](double *, double value, int, int) {
        if (dst) dst[k] = value;
        ++k;
    });
    if (count) *count = k;
    return 0;
}

// src must hold as many entries as ms_usb_get counts for the same stripe and n; its length is not
// passed and cannot be checked here.
int ms_usb_put(ms_stripe *ms, int n, const double *src)
{
    if (!ms || n < 0 || n > ms->n) return err_report(9999);
    int k = 0;
    usb_walk(ms, n, [&](double *where, double, int index, int which) {
        // The entry is consumed before looking for a destination, so one without a slot is skipped
        // and the rest stay aligned.
        const double x = src[k++];
        if (index >= 0) {
            if (which == 1) ms_fvinfo_set1(ms, index, x);
            else ms_fvinfo_set2(ms, index, x);
        } else if (where) {
            *where = x;
        }
    });
    return 0;
}

// ---- per-term summaries -------------------------------------------------------------

void ms_term_index(const ms_stripe *ms, double *out, int n)
{
    if (n < 1) return;
    // out holds n pairs of equation and term number; pairs past the last element stay 0.
    std::memset(out, 0, sizeof(double) * 2 * static_cast<size_t>(n));
    if (!ms) return;
    const int count = n < ms->nel ? n : ms->nel;
    const ms_equation *prev_eq = nullptr;
    const ms_term *prev_term = nullptr;
    int eq = 0, term = 0;
    for (int i = 0; i < count; ++i) {
        const ms_element *el = ms->heap[i].h_el;
        // Numbers advance when the pointer differs from the previous element's, and terms restart
        // in each equation. For x, a three-level factor and a termless element, then x in a second
        // equation, the pairs are (1,1), (1,2), (1,2), (1,2), (1,3), (2,1).
        if (el->eq != prev_eq) {
            ++eq;
            term = el->term ? 1 : 0;
        } else if (el->term != prev_term) {
            ++term;
        }
        prev_eq = el->eq;
        prev_term = el->term;
        out[2 * i] = eq;
        out[2 * i + 1] = term;
    }
}

// Returns the index just past the run of elements that share the equation and term of the given
// one. A valid index always advances by at least one, which ends the loops built on it; an index
// out of range comes back unchanged.
int ms_term_span(const ms_stripe *ms, int index)
{
    if (!ms || index < 0 || index >= ms->nel) return index;
    const ms_element *first = ms->heap[index].h_el;
    int j = index + 1;
    while (j < ms->nel && ms->heap[j].h_el->eq == first->eq && ms->heap[j].h_el->term == first->term) ++j;
    return j;
}

// Counts runs, not distinct terms: a term used in two equations counts once in each.
int ms_term_runs(const ms_stripe *ms)
{
    int runs = 0;
    for (int i = 0; ms && i < ms->nel; i = ms_term_span(ms, i)) ++runs;
    return runs;
}

namespace {

// n limits both the elements examined and the size of out, which suffices because there are never
// more runs than elements. Entries after the last run stay 0.
int term_runs(const ms_stripe *ms, double *out, int n, bool omits)
{
    if (n <= 0) return 0;
    std::memset(out, 0, sizeof(double) * static_cast<size_t>(n));
    if (!ms) return 0;
    const int count = n < ms->nel ? n : ms->nel;
    int runs = 0;
    for (int i = 0; i < count;) {
        int end = ms_term_span(ms, i);
        // A run that crosses the limit is counted only in part: runs of 1 and 3 elements with n =
        // 3 give sizes 1 and 2.
        if (end > count) end = count;
        double v = 0;
        // A run with no omitted element still gets its entry, 0, so the omit counts line up with
        // the sizes run by run.
        for (int j = i; j < end; ++j) v += omits ? (ms->heap[j].h_el->omit ? 1 : 0) : 1;
        out[runs++] = v;
        i = end;
    }
    return runs;
}

}  // namespace

int ms_term_sizes(const ms_stripe *ms, double *out, int n) { return term_runs(ms, out, n, false); }
int ms_term_omits(const ms_stripe *ms, double *out, int n) { return term_runs(ms, out, n, true); }

// ---- saved value labels ------------------------------------------------------------------

int fvterm_save_vlabel(const ms_fterm *ft)
{
    if (!ft || !ft->name || !ft->name[0]) return 0;
    const int K = static_cast<int>(dsa_sys.mirror.K);
    const int v = varname_lookup(ft->name, 11, interp.varabbrev == 0, dsa_sys.mirror.nam, K);
    // Variable numbers start at 1, hence the v - 1 in the slot offsets below. A name that matches
    // no variable is not an error; there is just no label to save.
    if (v < 1 || v > K) return 0;
    const char *label = dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
    if (!label[0]) return 0;
    int32_t attribute = 0;
    void *set = nobj_find(label, VLAB_KIND, &attribute);
    if (!set) return 0;
    const char *name = dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    // The earlier copy is replaced only once a label set has been found; the returns above leave
    // it in place. The copy is filed under the variable's name in the data, not under the name in
    // the factor record.
    if (void *old = nobj_find_payload(name, FV_SAVED_VLABEL_KIND)) nobj_free(old);
    const uint64_t bytes = nobj_record(set)->length;
    void *copy = nobj_alloc_copy(name, FV_SAVED_VLABEL_KIND, attribute, set, bytes);
    if (!copy) return 950;
    nobj_record(copy)->short2 = FV_SAVED_VLABEL_MARK;
    return 0;
}

int ms_fv_save_vlabels(ms_stripe *ms)
{
    // A null stripe means the one of the estimation results; if that does not exist either, there
    // is nothing to save and the result is 0.
    if (!ms) ms = ms_find_stripe("colnames", EST_STRIPE_KIND);
    if (!ms) return 0;
    // The heap is indexed separately for terms, elements and names, each with its own count, so t
    // here is not an element index.
    for (int t = 0; t < ms->nterms; ++t) {
        const ms_term *term = ms->heap[t].h_term;
        if (!term || !term->rec) continue;
        if (term->type == MS_TT_factor) {
            // The first failure ends the walk, and copies already made for earlier factors remain.
            if (int rc = fvterm_save_vlabel(static_cast<const ms_fterm *>(term->rec))) return rc;
        } else if (term->type == MS_TT_interaction || term->type == MS_TT_product) {
            const auto *it = static_cast<const ms_iterm *>(term->rec);
            for (int k = 0; k < it->nfacs; ++k)
                if (int rc = fvterm_save_vlabel(it->factor[k])) return rc;
        }
    }
    return 0;
}

// ---- presence and name lists ---------------------------------------------------------------

int ms_report_matrix_not_found()
{
    disp_kmcl_header();
    err_print("matrix not found\n");
    return 111;
}

// A stripe with n of 0 is treated as absent: 301 if it is of the estimation kind, otherwise, or
// for a null stripe, the matrix message and 111.
int ms_check_present(const ms_stripe *ms)
{
    if (ms && ms->n != 0) return 0;
    if (ms && ms_kind_of(ms) == EST_STRIPE_KIND) return err_report(301);
    return ms_report_matrix_not_found();
}

int ms_name_list(const ms_stripe *ms, const char *extra, std::vector<char> *list, int *count)
{
    constexpr size_t SLOT = MS_NAME_MAX + 1;
    // Tested before the outputs are touched, so an overlong extra name leaves list and count as
    // they were.
    if (extra && std::strlen(extra) > MS_NAME_MAX) return err_report(9999);
    *count = 0;
    try {
        // One slot more than there are names leaves room for extra. Since _cons is skipped, fewer
        // may be used: names x, _cons and z plus an extra make 4 slots and a count of 3, so
        // callers must go by count and not by the vector's size.
        list->assign(SLOT * (static_cast<size_t>(ms ? ms->nnames : 0) + 1), 0);
    } catch (...) {
        return err_report(950);
    }
    int k = 0;
    for (int i = 0; ms && i < ms->nnames; ++i) {
        const char *name = ms->heap[i].h_name;
        if (!name || std::strcmp(name, "_cons") == 0) continue;
        ms_text_copy(list->data() + SLOT * static_cast<size_t>(k++), name, MS_NAME_MAX);
    }
    if (extra) ms_text_copy(list->data() + SLOT * static_cast<size_t>(k++), extra, MS_NAME_MAX);
    *count = k;
    return 0;
}

char **strlist_new(int n, int width)
{
    if (n < 0 || width < 1) return nullptr;
    // At least one pointer is allocated, so an empty list is not null and null can only mean
    // failure or bad arguments. The caller releases the list with strlist_free and the same n.
    auto **list = static_cast<char **>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(char *)));
    if (!list) return nullptr;
    for (int i = 0; i < n; ++i) {
        list[i] = static_cast<char *>(std::calloc(static_cast<size_t>(width), 1));
        if (!list[i]) {
            // Only the first i strings exist at this point, so only those are freed with the
            // array.
            strlist_free(list, i);
            return nullptr;
        }
    }
    return list;
}

void strlist_free(char **list, int n)
{
    if (!list) return;
    for (int i = 0; i < n; ++i) std::free(list[i]);
    std::free(list);
}

namespace {

// A simple term as "op.name", or its bare name without prefix.
std::string prefixed_name(const char *op, const char *name)
{
    std::string s;
    if (op && op[0]) s = std::string(op) + ".";
    return s + (name ? name : "");
}

bool is_cons(const ms_sterm *s) { return s->name && std::strcmp(s->name, "_cons") == 0; }

// Binomial coefficient, saturating well above the 200-entry limit.
int64_t choose(int64_t n, int64_t k)
{
    if (k < 0 || k > n) return 0;
    int64_t r = 1;
    for (int64_t i = 1; i <= k; ++i) {
        // Multiplying before dividing keeps each step a whole number: for 4 out of 6 the values
        // run 3, 6, 10, 15. The cap below keeps the product from overflowing.
        r = r * (n - k + i) / i;
        if (r > 1000000) return 1000000;
    }
    return r;
}

}  // namespace

// which selects the entries: 0 factors without an operator, 1 simple terms except _cons, 2 both
// kinds with their operators, 3 factors and their combinations joined by #. The caller owns the
// returned list; without a stripe it is null with count 0.
int ms_colnames_list(int which, strlist *out)
{
    out->items = nullptr;
    out->count = 0;
    const ms_stripe *ms = ms_find_stripe("colnames", EST_STRIPE_KIND);
    if (!ms) return 0;
    std::vector<std::string> entries;
    int width = which == 3 ? 520 : which == 0 ? 129 : 150;
    std::vector<std::string> factors;
    for (int t = 0; t < ms->nterms; ++t) {
        const ms_term *term = ms->heap[t].h_term;
        if (!term || !term->rec) continue;
        if (term->type == MS_TT_factor) {
            const auto *f = static_cast<const ms_fterm *>(term->rec);
            if (!f->op || !f->op[0]) factors.emplace_back(f->name ? f->name : "");
            if (which == 2) entries.push_back(prefixed_name(f->op, f->name));
        } else if (term->type == MS_TT_simple && (which == 1 || which == 2)) {
            const auto *s = static_cast<const ms_sterm *>(term->rec);
            if (!is_cons(s)) entries.push_back(prefixed_name(s->op, s->name));
        }
    }
    if (which == 0) entries = factors;
    if (which == 3) {
        const int k = static_cast<int>(factors.size());
        int64_t m = k;
        for (int r = 2; r <= 4; ++r) {
            const int64_t add = choose(k, r);
            // Orders are admitted whole or not at all. Ten factors give 10 + 45 + 120 = 175, and
            // the 210 fours would pass 200, so the list stops at threes. Singles are always kept,
            // even when they alone exceed 200.
            if (m + add > 200) break;
            m += add;
        }
        // Singles, then every combination of 2, 3 and 4 names in
        // lexicographic order of their positions, names in position order.
        std::vector<int> pos;
        // Builds the combinations by depth-first recursion over pos; the lambda is passed to
        // itself because it cannot refer to its own name.
        auto emit = [&](auto &&self, int r, int from) -> void {
            if (static_cast<int64_t>(entries.size()) >= m) return;
            if (static_cast<int>(pos.size()) == r) {
                std::string e;
                for (int q : pos) {
                    if (!e.empty()) e += '#';
                    e += factors[static_cast<size_t>(q)];
                }
                entries.push_back(e);
                return;
            }
            for (int q = from; q < k; ++q) {
                pos.push_back(q);
                // Starting the next position at q + 1 keeps positions increasing, so no factor
                // repeats and no pair comes twice. Factors a, b, c give a, b, c, a#b, a#c, b#c,
                // a#b#c.
                self(self, r, q + 1);
                pos.pop_back();
            }
        };
        for (int r = 1; r <= 4 && static_cast<int64_t>(entries.size()) < m; ++r) emit(emit, r, 0);
    }
    char **list = strlist_new(static_cast<int>(entries.size()), width);
    // A failed allocation is an error only if there was something to return; otherwise the null
    // list goes out as an empty result.
    if (!list && !entries.empty()) return 909;
    // The limit of width - 1 leaves the last byte of each zero-filled string as its terminator.
    for (size_t i = 0; i < entries.size(); ++i) ms_text_copy(list[i], entries[i].c_str(), static_cast<size_t>(width - 1));
    out->items = list;
    out->count = static_cast<int>(entries.size());
    return 0;
}
