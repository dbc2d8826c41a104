// Finding equations and elements in stripes.
#include "kernel/matrix/stripe/ms_find.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

namespace {

// Finds things in a stripe by text or by parsed record: names, prefixes, terms, whole elements and
// equations. A typed text is parsed into a descriptor, stored elements are unpacked into
// descriptors of the same form, and the comparison functions decide whether the two match, with 0
// meaning a match. Searches give row numbers from 0 and negative values for failure, while
// equation numbers handed to callers start at 1. The version settings in interp steer both parsing
// and equation counting: from user version 15 on, each free parameter counts as an equation of its
// own.
const char *str_or_empty(const char *s) { return s ? s : ""; }

bool same_prefix(const char *stored, const char *given)
{
    // A term without prefix matches only an empty or missing one.
    return std::strcmp(str_or_empty(stored), str_or_empty(given)) == 0;
}

// Name match of a stored name against a typed one: 1 exact; 2 the typed
// name a proper prefix of the stored one (abbreviation); 0 otherwise.
int name_match(const char *stored, const char *typed, int abbreviate)
{
    // The exact test comes first so that a full name is never reported as an abbreviation. With
    // weight stored, weight gives 1, wei gives 2 and an empty typed name gives 0, since n > 0
    // keeps it from being a prefix of everything.
    if (!stored) return 0;
    if (std::strcmp(stored, typed) == 0) return 1;
    if (!abbreviate) return 0;
    const size_t n = std::strlen(typed);
    return n > 0 && std::strncmp(stored, typed, n) == 0 ? 2 : 0;
}

// The version the element lookups parse their texts at.
int lookup_version()
{
    // A user version of 15 or later decides by itself; otherwise the version in force counts, with
    // a floor of 11. Inside with_version_1499 the first test fails, so the result is then at most
    // 1499.
    if (interp.user_version >= 1500) return interp.user_version;
    return interp.version < 1100 ? 1100 : interp.version;
}

// Runs f with the user version (and the version in force, when above)
// lowered to 14.99, restoring both.
template <typename F>
auto with_version_1499(F f)
{
    const int16_t uv = interp.user_version, v = interp.version;
    interp.user_version = 1499;
    if (interp.version > 1499) interp.version = 1499;
    // The result is held so that both settings are put back before it is returned; f must
    // therefore hand back a value and not a reference to something that depends on them.
    auto r = f();
    interp.user_version = uv;
    interp.version = v;
    return r;
}

// An equation alone: a simple element without prefix and name.
bool equation_only(const ms_eldesc *s)
{
    // nvars is tested first so that the first variable part is looked at only when there is one.
    return s->type == MS_TT_simple && (s->nvars == 0 || (!s->vars[0].op[0] && !s->vars[0].name[0]));
}

// Owns two descriptors for the length of a scope, so that the early returns of the comparisons
// free them as well. Either allocation can fail, hence ok() must be tested before a or b is used.
struct spec_pair {
    ms_eldesc *a = ms_desc_new();
    ms_eldesc *b = ms_desc_new();
    ~spec_pair()
    {
        ms_desc_free(a);
        ms_desc_free(b);
    }
    bool ok() const { return a && b; }
};

// The elements of an equation counted the version-15 way: the block of
// equation number k (0-based); false when there are fewer.
bool v15_block(const ms_stripe *ms, int k, int *first, int *end)
{
    // A free parameter forms a block alone; neighbouring other elements that share the same
    // equation record form one together. With two elements of price followed by two free
    // parameters, the blocks are [0,2), [2,3) and [3,4), so k = 1 gives first 2 and end 3.
    int i = 0, eqno = 0;
    while (i < ms->nel) {
        const ms_element *el = ms->heap[i].h_el;
        int j = i + 1;
        if (!el->freeparm)
            while (j < ms->nel && !ms->heap[j].h_el->freeparm && ms->heap[j].h_el->eq == el->eq) ++j;
        if (eqno == k) {
            *first = i;
            *end = j;
            return true;
        }
        ++eqno;
        i = j;
    }
    return false;
}

// Both branches end in a nonzero result, so callers can return it directly; their first and end
// stay unwritten.
int range_failure(int number, int quiet)
{
    if (quiet) return 111;
    err_print("equation ");
    return err_not_found(std::to_string(number).c_str());
}

// "#n" and numeric values; *number receives the result, -1 none.
int eq_number_or_value(const ms_stripe *ms, const char *text, int quiet, int *number, bool *handled)
{
    *handled = false;
    if (text[0] == '#') {
        *handled = true;
        // Everything after the # must be an integer. handled is already set here, so the text is
        // not tried as a value afterwards, and the range of the number is left to the caller to
        // check.
        if (int_text_check(text + 1) != 0) return quiet ? 198 : err_report(198);
        *number = std::atoi(text + 1);
        return 0;
    }
    const char *exponent = nullptr;
    // Text that is neither form leaves number as the caller set it. Both callers start it at -1,
    // which their range check then turns into an equation not found.
    const int k = num_text_check(text, &exponent);
    if (k == 0 || k == 1) {
        *handled = true;
        double x = 0;
        if (k == 1) {
            num_from_text(&x, text);
        } else {
            std::string t = text;
            // strtod is given a copy in which the exponent letter found by the check is replaced
            // by e, the letter it understands; the caller's text is constant and stays as typed.
            if (exponent) t[static_cast<size_t>(exponent - text)] = 'e';
            x = std::strtod(t.c_str(), nullptr);
        }
        // The search counts rows from 0 and equation numbers start at 1, so row 2 becomes equation
        // 3.
        const int j = ms_find_eq_value(ms, x);
        *number = j >= 0 ? j + 1 : -1;
    }
    return 0;
}

}  // namespace

// ---- shared records ----------------------------------------------------------------

int ms_find_prefix(const ms_stripe *ms, const char *text)
{
    // An empty prefix gives -1 like an unknown one, which is why callers test for an empty prefix
    // before they take -1 as a reason to give up. Row j of the heap carries a pointer for several
    // tables at once, so each table must be walked with its own count, here nops.
    if (!ms || !text || !text[0]) return -1;
    for (int j = 0; j < ms->nops; ++j)
        if (std::strcmp(ms->heap[j].h_op, text) == 0) return j;
    return -1;
}

int ms_find_name(const ms_stripe *ms, const char *name, int abbreviate)
{
    if (!ms || !name) return -1;
    const size_t n = std::strlen(name);
    const char first = name[0];
    if constexpr (std::endian::native == std::endian::little) {
        if (!abbreviate) {
            // The name's first eight bytes (with its terminator when it is
            // shorter) against each record's as one word: names numbered
            // alike differ only towards their ends, which a text
            // comparison reaches byte by byte. Each record holds
            // MS_NAME_MAX + 1 bytes, so reading eight is within it.
            static_assert(MS_NAME_MAX + 1 >= 8);
            // For age, head is 4 and the mask keeps the low 32 bits: the three letters and the
            // terminator, which stops age from matching agegrp. Little-endian order is needed
            // because only there are the first characters the low bytes.
            const size_t head = std::min<size_t>(n + 1, 8);
            uint64_t want = 0;
            std::memcpy(&want, name, head);
            // A head of 8 is handled apart because shifting a 64-bit value by 64 bits is
            // undefined.
            const uint64_t mask = head == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * head)) - 1;
            for (int j = 0; j < ms->nnames; ++j) {
                const char *s = ms->heap[j].h_name;
                uint64_t have;
                std::memcpy(&have, s, 8);
                if ((have ^ want) & mask) continue;
                // Up to seven letters, the word already covered the terminator and the match is
                // complete. For longer names the first eight bytes are equal and hold no
                // terminator, so both texts continue at byte 8.
                if (n + 1 <= 8 || std::strcmp(s + 8, name + 8) == 0) return j;
            }
            return -1;
        }
    }
    // Reached for abbreviations, and for exact names on big-endian machines. With abbreviation the
    // first stored name that starts with the text is returned, even if others do too, so the row
    // shows that a candidate exists and not which one is meant.
    for (int j = 0; j < ms->nnames; ++j) {
        const char *s = ms->heap[j].h_name;
        if (s[0] != first) continue;
        if (abbreviate ? std::strncmp(s, name, n) == 0 : std::strcmp(s, name) == 0) return j;
    }
    return -1;
}

int sterm_match(const ms_sterm *t, const char *prefix, const char *name, int abbreviate)
{
    // The prefix must agree in full; abbreviation applies to the name alone. A record without a
    // name matches nothing.
    if (!same_prefix(t->op, prefix) || !t->name) return 0;
    return name_match(t->name, name, abbreviate);
}

int fterm_match(const ms_fterm *t, const char *prefix, const char *name, int abbreviate)
{
    if (!same_prefix(t->op, prefix) || !t->name) return 0;
    return name_match(t->name, name, abbreviate);
}

namespace {

// Common search for simple and factor terms. Rec must be the record type that belongs to the given
// term type, since the cast below relies on the type test before it. Result: the row of the term,
// -1 for none, -2 when several names fit the abbreviation.
template <typename Rec, typename Match>
int find_kind_term(const ms_stripe *ms, int type, const char *prefix, const char *name, int abbreviate, Match match)
{
    if (!ms || !name || !name[0]) return -1;
    // Two cheap refusals before the terms are walked: a name or a prefix that the stripe does not
    // hold at all cannot be part of one of its terms.
    const int nr = ms_find_name(ms, name, abbreviate);
    if (nr < 0) return -1;
    if (prefix && prefix[0] && ms_find_prefix(ms, prefix) < 0) return -1;
    // Without abbreviation the name is stored once: the record's name
    // pointer is compared.
    const char *stored = abbreviate ? nullptr : ms->heap[nr].h_name;
    int abbrev_hit = -1, abbrev_count = 0;
    for (int j = 0; j < ms->nterms; ++j) {
        const ms_term *t = ms->heap[j].h_term;
        if (t->type != type) continue;
        const Rec *r = static_cast<const Rec *>(t->rec);
        if (stored) {
            if (r->name == stored && same_prefix(r->op, prefix)) return j;
            continue;
        }
        // An exact match ends the search even after abbreviations were seen. With weight and
        // weight2 stored, weight finds the first at once, while weig fits both and gives -2.
        const int m = match(r, prefix, name, abbreviate);
        if (m == 1) return j;
        if (m == 2) {
            if (abbrev_count++ == 0) abbrev_hit = j;
        }
    }
    if (abbrev_count > 1) return -2;
    return abbrev_hit;
}

}  // namespace

int ms_find_term(const ms_stripe *ms, const char *prefix, const char *name, int abbreviate)
{
    return find_kind_term<ms_sterm>(ms, MS_TT_simple, prefix, name, abbreviate, sterm_match);
}

int ms_find_fvterm(const ms_stripe *ms, const char *prefix, const char *name, int abbreviate)
{
    return find_kind_term<ms_fterm>(ms, MS_TT_factor, prefix, name, abbreviate, fterm_match);
}

int ms_find_error_term(const ms_stripe *ms, const char *prefix, const char *name)
{
    if (!ms || !name || !name[0]) return -1;
    if (ms_find_name(ms, name, 0) < 0) return -1;
    if (prefix && prefix[0] && ms_find_prefix(ms, prefix) < 0) return -1;
    // Every term is looked at: a name may have been stored by a term of a
    // later row than the error term that uses it.
    for (int j = 0; j < ms->nterms; ++j) {
        // Error terms use the same record type as simple terms and are told apart by the term's
        // type alone. The name is compared as text and must be exact.
        const ms_term *t = ms->heap[j].h_term;
        if (t->type != MS_TT_error) continue;
        const ms_sterm *s = static_cast<const ms_sterm *>(t->rec);
        if (s->name && std::strcmp(s->name, name) == 0 && same_prefix(s->op, prefix)) return j;
    }
    return -1;
}

int lterm_match(const ms_lterm *t, const ms_part *part)
{
    // Equal counts matter beyond speed: with as many ids on both sides, finding a separate partner
    // for each stored id means that none of the part is left over. The counts must not exceed
    // MS_PARTS, the size of taken.
    if (t->nidvars != part->nidvars || t->has_e != part->has_e) return 0;
    if (!same_prefix(t->op, part->op) || !t->name || std::strcmp(t->name, part->name) != 0) return 0;
    for (int k = 0; k < t->nidvars; ++k)
        if (t->idop[k] != part->idop[k]) return 0;
    bool taken[MS_PARTS] = {};
    for (int k = 0; k < t->nidvars; ++k) {
        bool found = false;
        for (int j = 0; j < part->nidvars && !found; ++j) {
            // Stopping here relies on the part's ids being ordered by depth, from low to high. Ids
            // of the same depth may come in another order than in the record, and taken keeps one
            // id of the part from serving two stored ones.
            if (part->iddepth[j] > t->id[k]) break;
            if (!taken[j] && part->iddepth[j] == t->id[k] && t->idname[k] &&
                std::strcmp(t->idname[k], part->idname[j]) == 0) {
                taken[j] = true;
                found = true;
            }
        }
        if (!found) return 0;
    }
    return 1;
}

int ms_find_latent_term(const ms_stripe *ms, const ms_part *part)
{
    // The name, the prefix and each id name must already be stored somewhere in the stripe; if one
    // is absent, no latent term can use it and the detailed matching is spared.
    if (!ms || !part->name[0] || ms_find_name(ms, part->name, 0) < 0) return -1;
    if (part->op[0] && ms_find_prefix(ms, part->op) < 0) return -1;
    for (int k = 0; k < part->nidvars && k < MS_PARTS; ++k)
        if (ms_find_name(ms, part->idname[k], 0) < 0) return -1;
    for (int j = 0; j < ms->nterms; ++j) {
        const ms_term *t = ms->heap[j].h_term;
        if (t->type == MS_TT_latent && lterm_match(static_cast<const ms_lterm *>(t->rec), part)) return j;
    }
    return -1;
}

int ms_find_function_term(const ms_stripe *ms, const ms_func_part *fp)
{
    // Stripes without function terms leave before the descriptor is allocated. A failed allocation
    // looks the same to the caller as a term that is not there.
    if (!ms || ms->nfnterms == 0) return -1;
    ms_eldesc *work = ms_desc_new();
    if (!work) return -1;
    int found = -1;
    for (int j = 0; j < ms->nterms && found < 0; ++j) {
        const ms_term *t = ms->heap[j].h_term;
        if (t->type != MS_TT_function) continue;
        // Each function term is unpacked into the same work descriptor, which is cleared each time
        // so that nothing of the previous term takes part in the comparison.
        if (ms_term_to_desc(t, 0, 0, 0, work, 1) == 0 && ms_func_part_compare(&work->funcs[0], fp, 0) == 0) found = j;
    }
    ms_desc_free(work);
    return found;
}

int ms_term_row(const ms_stripe *ms, const ms_term *term)
{
    // Compares addresses, not contents, so the pointer must come from this stripe; an equal term
    // of another stripe gives -1.
    for (int j = 0; j < ms->nterms; ++j)
        if (ms->heap[j].h_term == term) return j;
    return -1;
}

// Returns the row of the term, not the number of an element that uses it. Apart from the function
// parts, whose count is tested, the part counts of desc must be at most MS_PARTS, the size of the
// arrays below.
int ms_find_iterm(const ms_stripe *ms, const ms_eldesc *desc)
{
    if (!ms || ms->niterms == 0) return -1;
    // 1. Each part resolved to its existing term record.
    const void *facs[MS_PARTS], *vars[MS_PARTS], *lats[MS_PARTS], *funcs[MS_PARTS];
    for (int i = 0; i < desc->nfacs; ++i) {
        const int r = ms_find_fvterm(ms, desc->facs[i].op, desc->facs[i].name, 0);
        // A part with no term record of its own ends the search: an interaction is compared by the
        // addresses of its parts' records, so without the record there is nothing it could be made
        // of.
        if (r < 0) return -1;
        facs[i] = ms->heap[r].h_term->rec;
    }
    for (int i = 0; i < desc->nvars; ++i) {
        const ms_part &v = desc->vars[i];
        const int r = v.has_e ? ms_find_error_term(ms, v.op, v.name) : ms_find_term(ms, v.op, v.name, 0);
        if (r < 0) return -1;
        vars[i] = ms->heap[r].h_term->rec;
    }
    for (int i = 0; i < desc->nLvars; ++i) {
        const int r = ms_find_latent_term(ms, &desc->Lvars[i]);
        if (r < 0) return -1;
        lats[i] = ms->heap[r].h_term->rec;
    }
    if (desc->nfuncs > MS_PARTS) return -1;
    for (int i = 0; i < desc->nfuncs; ++i) {
        const int r = ms_find_function_term(ms, &desc->funcs[i]);
        if (r < 0) return -1;
        funcs[i] = ms->heap[r].h_term->rec;
    }
    // Compares without regard to order but with repeats counted. For wanted age, age against
    // stored age, bmi, the first age takes slot 0 and the second finds no free partner, so the
    // sets differ.
    auto same_set = [](void *const *stored, int n, const void *const *want) {
        bool taken[MS_PARTS] = {};
        for (int i = 0; i < n; ++i) {
            bool found = false;
            for (int j = 0; j < n && !found; ++j)
                if (!taken[j] && stored[j] == want[i]) taken[j] = found = true;
            if (!found) return false;
        }
        return true;
    };
    const bool product = desc->type == MS_TT_product;
    // 2. An element whose term is made of exactly these term records.
    for (int e = 0; e < ms->nel; ++e) {
        const ms_term *t = ms->heap[e].h_el->term;
        if (!t || t->type != MS_TT_interaction) continue;
        const ms_iterm *it = static_cast<const ms_iterm *>(t->rec);
        // A product is never the same term as an interaction of its parts.
        if (it->product != product) continue;
        if (it->nfacs != desc->nfacs || it->nvars != desc->nvars || it->nLvars != desc->nLvars ||
            it->nfuncs != desc->nfuncs)
            continue;
        if (!same_set(reinterpret_cast<void *const *>(it->factor), it->nfacs, facs) ||
            !same_set(reinterpret_cast<void *const *>(it->var), it->nvars, vars) ||
            !same_set(reinterpret_cast<void *const *>(it->Lvar), it->nLvars, lats) ||
            !same_set(reinterpret_cast<void *const *>(it->fnterm), it->nfuncs, funcs))
            continue;
        // 3. Separators.
        if (interp.user_version <= 1400 && desc->nfuncs == 0) return ms_term_row(ms, t);
        if (it->has_atbar != desc->has_atbar) continue;
        if (!it->has_atbar) return ms_term_row(ms, t);
        bool same = true;
        // Separators belong to positions, so here the factors must also stand in the same order,
        // which the set comparison above did not ask for.
        for (int k = 0; k < it->nfacs && same; ++k)
            if (it->atbar[k] != desc->atbar[k] || std::strcmp(it->factor[k]->name, desc->facs[k].name) != 0)
                same = false;
        if (same) return ms_term_row(ms, t);
    }
    return -1;
}

// ---- comparisons -------------------------------------------------------------------

int ms_name_compare(const char *a, const char *b, int mode)
{
    // Only the first strlen(b) characters count: stored weight against wei gives 0, but stored wei
    // against weight does not. An empty b fits anything, even a missing a.
    if (mode == 1) {
        if (!b || !b[0]) return 0;
        if (!a) return -1;
        const size_t n = std::strlen(b);
        const int c = std::strncmp(a, b, n);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Mode 2 differs from mode 0 in this line alone. Two missing names are equal, but a missing
    // name and an empty one are not in mode 0.
    if (mode == 2 && (!b || !b[0])) return 0;
    if (!a && !b) return 0;
    if (!a || !b) return -1;
    const int c = std::strcmp(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int ms_part_cmp(const ms_part *a, const ms_part *b)
{
    // Compares without subtracting, so that large values cannot overflow. The first field that
    // differs decides, which makes the order of the tests below the sort order: type, prefix,
    // name, ids, level, then the flags.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (int c = cmp(a->type, b->type)) return c;
    if (int c = std::strcmp(a->op, b->op)) return c < 0 ? -1 : 1;
    if (int c = std::strcmp(a->name, b->name)) return c < 0 ? -1 : 1;
    if (int c = cmp(a->nidvars, b->nidvars)) return c;
    for (int k = 0; k < a->nidvars && k < MS_PARTS; ++k) {
        if (int c = cmp(a->idop[k], b->idop[k])) return c;
        if (int c = std::strcmp(a->idname[k], b->idname[k])) return c < 0 ? -1 : 1;
    }
    if (int c = cmp(a->level, b->level)) return c;
    if (int c = cmp(a->base, b->base)) return c;
    if (int c = cmp(a->coding, b->coding)) return c;
    if (int c = cmp(a->versus, b->versus)) return c;
    if (int c = cmp(a->omit, b->omit)) return c;
    return cmp(a->has_e, b->has_e);
}

// The argument order matters: a is the stored or first term, b the reference. Abbreviation and the
// omit rule at the end both read b as the one that may say less.
int ms_desc_term_compare(const ms_eldesc *a, const ms_eldesc *b, int mode)
{
    auto type_of = [](const ms_eldesc *s) { return s->type == MS_TT_product ? MS_TT_product : s->type; };
    if (type_of(a) != type_of(b)) return a->type < b->type ? -1 : 1;
    int c = 0;
    switch (a->type) {
    case MS_TT_simple:
    case MS_TT_error:
        // An error term and a plain variable of the same name are different terms, so this is
        // settled before the names are compared.
        if (a->vars[0].has_e != b->vars[0].has_e) return 1;
        c = ms_part_compare(&a->vars[0], &b->vars[0], mode);
        break;
    case MS_TT_factor: c = ms_factor_part_compare(&a->facs[0], &b->facs[0], mode); break;
    case MS_TT_latent: c = ms_latent_part_compare(&a->Lvars[0], &b->Lvars[0], mode); break;
    case MS_TT_function: c = ms_func_part_compare(&a->funcs[0], &b->funcs[0], mode); break;
    default: c = ms_interaction_compare(a, b, mode); break;
    }
    if (c) return c;
    // A reference marked omitted asks for an omitted element, while an unmarked reference accepts
    // either. Thus a reference o.x does not match a plain x, but a reference x matches a stored
    // o.x.
    if (b->omit && !a->omit) return -1;
    return 0;
}

int ms_eqname_compare(parse_ctx *ctx, const char *a, const char *b, int mode)
{
    (void)ctx;
    // Plain names parse as themselves: their comparison is the names'.
    if (ms_name_valid(a) && ms_name_valid(b)) return ms_name_compare(a, b, mode);
    // Names too long for an equation name are not parsed. When the length, the allocation or
    // either parse rules the term comparison out, the texts are compared whole and mode no longer
    // matters.
    if (std::strlen(a) <= static_cast<size_t>(MS_EQ_MAX) && std::strlen(b) <= static_cast<size_t>(MS_EQ_MAX)) {
        // Names that are terms compare as terms (L1.gdp equals L.gdp).
        spec_pair w;
        if (w.ok()) {
            const int v = interp.user_version >= 1500 ? interp.user_version
                                                      : (interp.version < 1100 ? 1100 : interp.version);
            parse_ctx local{};
            if (ms_desc_parse(&local, w.a, a, v, 1, 2, 1) == 0 && ms_desc_parse(&local, w.b, b, v, 1, 2, 1) == 0)
                return ms_desc_term_compare(w.a, w.b, mode);
        }
    }
    const int c = std::strcmp(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int ms_eq_name_match(parse_ctx *ctx, const char *eqname, const char *ref, int mode)
{
    eqname = str_or_empty(eqname);
    ref = str_or_empty(ref);
    // An empty reference matches any equation in modes 1 and 2, but in mode 0 only an empty name.
    if (!ref[0]) return (mode == 0 && eqname[0]) ? 1 : 0;
    if (!eqname[0]) {
        // The underscore is the written form of the empty equation name. Against other references
        // the empty name sorts where the underscore would: the backquote is the next character in
        // ASCII, so price gives -1 and Price gives 1.
        if (std::strcmp(ref, "_") == 0) return 0;
        return static_cast<unsigned char>(ref[0]) >= '`' ? -1 : 1;
    }
    return ms_eqname_compare(ctx, eqname, ref, mode);
}

int ms_desc_equal(const ms_eldesc *a, const ms_eldesc *b)
{
    // Returns 0 for equal, like the comparisons it is made of. The null context is harmless here
    // because the name comparison beneath does not use it.
    if (int c = ms_eq_name_match(nullptr, a->eq, b->eq, 0)) return c;
    return ms_desc_term_compare(a, b, 0);
}

int ms_element_equal(parse_ctx *ctx, const ms_stripe *s1, int i1, const ms_stripe *s2, int i2)
{
    (void)ctx;
    if (s1 == s2 && i1 == i2) return 0;
    if (!s1 || !s2) return -1;
    if (i1 < 0 || i1 >= s1->nel || i2 < 0 || i2 >= s2->nel) return -1;
    const ms_element *e1 = s1->heap[i1].h_el, *e2 = s2->heap[i2].h_el;
    // Two equations that both carry a numeric value differ if the values do, whatever their names
    // are. Equal values decide nothing yet, and the names and terms are still compared.
    if (e1->eq && e2->eq && e1->eq->eqvalue < MS_NO_EQVALUE && e2->eq->eqvalue < MS_NO_EQVALUE &&
        e1->eq->eqvalue != e2->eq->eqvalue)
        return 1;
    spec_pair w;
    // A descriptor that cannot be allocated or filled is reported as a difference, so 0 is
    // returned only after a real comparison or for one and the same element.
    if (!w.ok()) return 1;
    if (ms_get_desc(s1, i1, w.a) || ms_get_desc(s2, i2, w.b)) return 1;
    return ms_desc_equal(w.a, w.b);
}

// ---- elements ------------------------------------------------------------------------

namespace {

// In abbreviation mode a reference name that is itself one of the stripe's
// names stands for that name only, as a variable's exact name does: with
// the terms g, gb and gc, the reference 2.g#1.gb is no abbreviation of the
// cell 1.gb#2.gc.
bool exact_names_kept(const ms_stripe *ms, const ms_eldesc *ref, const ms_eldesc *el)
{
    auto among = [](const ms_part *parts, int n, const char *name) {
        for (int i = 0; i < n && i < MS_PARTS; ++i)
            if (std::strcmp(parts[i].name, name) == 0) return true;
        return false;
    };
    auto kept = [&](const ms_part *want, int nwant, const ms_part *have, int nhave) {
        for (int i = 0; i < nwant && i < MS_PARTS; ++i) {
            const char *name = want[i].name;
            // Names that the stripe does not hold exactly pass here and remain open as
            // abbreviations. The test covers factor and variable parts; latent and function parts
            // are not looked at.
            if (name[0] && ms_find_name(ms, name, 0) >= 0 && !among(have, nhave, name)) return false;
        }
        return true;
    };
    return kept(ref->facs, ref->nfacs, el->facs, el->nfacs) && kept(ref->vars, ref->nvars, el->vars, el->nvars);
}

}  // namespace

// Returns the element's index, -1 for none, and in mode 1 also -2 when several elements fit the
// abbreviation. count limits the search to the first elements; a negative or too large value means
// all of them.
int ms_find_element(parse_ctx *ctx, const ms_stripe *ms, int count, const ms_eldesc *ref, int mode)
{
    if (!ms) return -1;
    const int limit = count < 0 || count > ms->nel ? ms->nel : count;
    ms_eldesc *work = ms_desc_new();
    if (!work) return -1;
    int found = -1, abbrev_hit = -1, abbrev_count = 0;
    const ms_equation *tested = nullptr;   // the equation whose name was tested last
    bool tested_ok = false;
    bool tested_valid = false;
    for (int i = 0; i < limit;) {
        const ms_element *el = ms->heap[i].h_el;
        // The equation name is matched once per run of elements, as the match may have to parse
        // both names. tested_valid is needed because a first element without an equation would
        // otherwise look already tested; elements without an equation are tested each time.
        if (!tested_valid || el->eq != tested || !el->eq) {
            tested = el->eq;
            tested_ok = ms_eq_name_match(ctx, el->eq ? el->eq->eq : "", ref->eq, mode) == 0;
            tested_valid = true;
        }
        if (!tested_ok) {
            // Past the rest of this equation.
            int step = el->eq && el->eq->nel > 0 ? 0 : 1;
            if (!step) {
                int j = i + 1;
                while (j < limit && ms->heap[j].h_el->eq == el->eq) ++j;
                // The scan starts at i + 1, so the step is at least 1 and the loop moves on even
                // for a single element.
                step = j - i;
            }
            i += step;
            continue;
        }
        if (ms_get_desc(ms, i, work)) break;
        if (mode == 1) {
            // An element that fits in mode 2 ends the search at once, so a full name beats earlier
            // abbreviations. For weight, length, weight2, the reference weight gives 0, while wei
            // fits elements 0 and 2 and gives -2.
            if (ms_desc_term_compare(work, ref, 2) == 0 && ms_eq_name_match(ctx, work->eq, ref->eq, 2) == 0) {
                found = i;
                break;
            }
            // The counter comes last in the condition, so it rises only for elements that pass
            // both tests, and only the first of them is remembered.
            if (ms_desc_term_compare(work, ref, 1) == 0 && exact_names_kept(ms, ref, work) && abbrev_count++ == 0)
                abbrev_hit = i;
        } else if (ms_desc_term_compare(work, ref, mode) == 0) {
            found = i;
            break;
        }
        ++i;
    }
    ms_desc_free(work);
    if (found >= 0) return found;
    if (mode == 1) return abbrev_count > 1 ? -2 : abbrev_hit;
    return -1;
}

int ms_find(parse_ctx *ctx, const ms_stripe *ms, int count, const char *text, int mode, int quiet, int *out,
            ms_eldesc *work)
{
    *out = 0;
    // Empty text means the first element: out is 0, the result is 0, and work is left as it was.
    if (!text || !text[0]) return 0;
    auto attempt = [&](bool *parse_failed) -> int {
        *parse_failed = false;
        int rc = ms_desc_parse(ctx, work, text, lookup_version(), quiet, 0, 1);
        if (rc) {
            *parse_failed = true;
            return rc;
        }
        // In mode 2 an equation alone stands for its first element. The sum counts the elements of
        // the equations before it: with sizes 3, 2 and 4, row 2 starts at 5. This relies on
        // elements being stored in the order of the equation table. An equation not found goes on
        // to the ordinary search.
        if (mode == 2 && equation_only(work) && work->eq[0]) {
            const int j = ms_find_eq_exact(ctx, ms, work->eq);
            if (j >= 0) {
                int first = 0;
                for (int q = 0; q < j; ++q) first += ms->heap[q].h_eq->nel;
                return first;
            }
        }
        return ms_find_element(ctx, ms, count, work, mode);
    };
    bool parse_failed;
    int r = attempt(&parse_failed);
    // A parse error code is positive and would pass for an element index below, so it is returned
    // here.
    if (parse_failed) return r;
    // Texts in the equation / and function terms can be read differently under earlier rules, so a
    // plain miss gets a second try at 14.99. An ambiguous abbreviation, -2, is not retried.
    if (r == -1 && interp.user_version >= 1500 &&
        (std::strcmp(work->eq, "/") == 0 || work->type == MS_TT_function)) {
        bool pf2 = false;
        r = with_version_1499([&]() { return attempt(&pf2); });
        // A failed second parse counts as not found, because its code would otherwise be taken for
        // an index.
        if (pf2) r = -1;
    }
    if (r >= 0) {
        *out = r;
        return 0;
    }
    if (quiet) return 111;
    // The text is escaped since the line is printed as markup, where characters of the typed text
    // could act as directives.
    err_print_kmcl("{bf}" + kmcl_escape(text) + "{sf} " + (r == -2 ? "ambiguous abbreviation" : "not found") + "\n");
    return 111;
}

// ---- equations ---------------------------------------------------------------------------

int ms_find_eq_exact(parse_ctx *ctx, const ms_stripe *ms, const char *text)
{
    if (!ms) return -1;
    // The first match in table order wins. Names that are terms match by meaning, so L1.gdp finds
    // an equation stored as L.gdp.
    for (int j = 0; j < ms->neq; ++j)
        if (ms->heap[j].h_eq && ms_eq_name_match(ctx, ms->heap[j].h_eq->eq, text, 0) == 0) return j;
    return -1;
}

int ms_find_eq_value(const ms_stripe *ms, double x)
{
    if (!ms) return -1;
    // The values are compared with ==, without tolerance, so the typed number must convert to
    // exactly the stored one.
    for (int j = 0; j < ms->neq; ++j)
        if (ms->heap[j].h_eq && ms->heap[j].h_eq->eqvalue == x) return j;
    return -1;
}

int ms_eq_index(parse_ctx *ctx, const ms_stripe *ms, const char *text, int quiet, int *out)
{
    *out = -1;
    text = str_or_empty(text);
    const int neq = ms ? ms->neq : 0;
    int number = -1;
    // Empty text is the sole equation, and counts as equation 1 even for a null stripe or one
    // without equations.
    if (!text[0] && neq <= 1) {
        number = 1;
    } else {
        // The name is tried before the #n and numeric forms, so an equation whose name looks like
        // a number is found by that name first.
        const int j = ms_find_eq_exact(ctx, ms, text);
        if (j >= 0) {
            number = j + 1;
        } else {
            bool handled;
            if (int rc = eq_number_or_value(ms, text, quiet, &number, &handled)) return rc;
        }
    }
    // Number 1 passes whatever the count is, which matches ms_eq_range_v14, where equation 1 of a
    // stripe with at most one equation is the whole stripe.
    if (number != 1 && (number < 0 || number > neq)) return quiet ? 303 : err_equation_not_found(text);
    *out = number;
    return 0;
}

// Returns the 0-based block number in the counting of v15_block, so the result plus 1 can go to
// ms_eq_range. The two loops must divide the elements alike.
int ms_find_eq15(parse_ctx *ctx, const ms_stripe *ms, const char *text)
{
    if (!ms) return -1;
    ms_eldesc *ref = ms_desc_new();
    ms_eldesc *work = ms_desc_new();
    if (!ref || !work) {
        ms_desc_free(ref);
        ms_desc_free(work);
        return -1;
    }
    int found = -1;
    const bool slash = text[0] == '/';
    int rc;
    if (slash) {
        // A leading slash is parsed under at least 14.99 and with a different parse setting from
        // plain equation names.
        const int v = interp.user_version < 1499 ? 1499 : interp.user_version;
        rc = ms_desc_parse(ctx, ref, text, v, 1, 0, 1);
    } else {
        rc = ms_desc_parse(ctx, ref, text, interp.user_version, 1, 1, 1);
    }
    if (rc == 0) {
        const bool ref_free = ref->freeparm != 0;
        int i = 0, eqno = 0;
        while (i < ms->nel && found < 0) {
            const ms_element *el = ms->heap[i].h_el;
            // A free parameter is matched as a whole element, equation and term, and only by a
            // reference that is itself a free parameter; other blocks are matched by equation name
            // alone.
            if (el->freeparm) {
                if (ref_free && ms_get_desc(ms, i, work) == 0 && ms_eq_name_match(ctx, work->eq, ref->eq, 0) == 0 &&
                    ms_desc_term_compare(work, ref, 0) == 0)
                    found = eqno;
                ++i;
            } else {
                int j = i + 1;
                while (j < ms->nel && !ms->heap[j].h_el->freeparm && ms->heap[j].h_el->eq == el->eq) ++j;
                if (!ref_free && ms_eq_name_match(ctx, el->eq ? el->eq->eq : "", ref->eq, 0) == 0) found = eqno;
                i = j;
            }
            ++eqno;
        }
    }
    // Decided before the descriptors are freed, since it reads ref. Text that parsed into the
    // equation / is not retried. Each retry drops one leading slash, so the recursion ends.
    const bool retry = found < 0 && slash && !(rc == 0 && std::strcmp(ref->eq, "/") == 0);
    ms_desc_free(ref);
    ms_desc_free(work);
    if (retry) return ms_find_eq15(ctx, ms, text + 1);
    return found;
}

int ms_find_eq(parse_ctx *ctx, const ms_stripe *ms, const char *text, int quiet, int *out)
{
    // Below user version 15 the older numbering applies, in which free parameters are not counted
    // apart. A number must therefore be used with the range function under the same version
    // setting.
    if (interp.user_version < 1500) return ms_eq_index(ctx, ms, text, quiet, out);
    *out = -1;
    text = str_or_empty(text);
    const int neq = ms ? ms->neq : 0;
    const int bound = ms ? ms->neq_fp : 0;
    int number = -1;
    if (!text[0] && neq <= 1) {
        number = 1;
    } else {
        int j = ms_find_eq15(ctx, ms, text);
        // Further readings of a text with a leading slash: /:b is tried as b, and /b also as b. A
        // lone slash and /_ have no name to try.
        if (j < 0 && text[0] == '/') {
            const char *colon = std::strchr(text, ':');
            if (colon && colon[1]) {
                j = ms_find_eq15(ctx, ms, colon + 1);
            } else if (!colon && std::strcmp(text, "/_") != 0 && text[1]) {
                j = ms_find_eq15(ctx, ms, text + 1);
            }
        }
        if (j >= 0) {
            number = j + 1;
        } else {
            bool handled;
            if (int rc = eq_number_or_value(ms, text, quiet, &number, &handled)) return rc;
        }
    }
    // The limit is neq_fp and not neq, because free parameters take numbers too.
    if (number != 1 && (number < 0 || number > bound)) return quiet ? 303 : err_equation_not_found(text);
    *out = number;
    return 0;
}

int ms_eq_range_v14(const ms_stripe *ms, int number, int quiet, int *first, int *end)
{
    const int neq = ms ? ms->neq : 0;
    // A stripe with at most one equation is covered whole, and a null stripe gives the empty range
    // 0 to 0.
    if (number == 1 && neq <= 1) {
        *first = 0;
        *end = ms ? ms->n : 0;
        return 0;
    }
    if (number < 1 || number > neq) return range_failure(number, quiet);
    // The range is half-open. With sizes 3, 2 and 4, equation 2 gives first 3 and end 5.
    int f = 0;
    for (int q = 0; q < number - 1; ++q) f += ms->heap[q].h_eq->nel;
    *first = f;
    *end = f + ms->heap[number - 1].h_eq->nel;
    return 0;
}

int ms_eq_range(const ms_stripe *ms, int number, int quiet, int *first, int *end)
{
    if (interp.user_version < 1500) return ms_eq_range_v14(ms, number, quiet, first, end);
    const int bound = ms ? ms->neq_fp : 0;
    // A null stripe has a bound of 0 and fails before v15_block would read it.
    if (number < 1 || number > bound || !v15_block(ms, number - 1, first, end)) return range_failure(number, quiet);
    return 0;
}

int ms_eq_lookup_text(const ms_stripe *ms, const char *text, int quiet, int *first, int *end, ms_eldesc *work)
{
    parse_ctx *ctx = &interp.parse;
    if (int rc = ms_desc_parse(ctx, work, text, lookup_version(), quiet, 0, 1)) return rc;
    // Text that names more than an equation yields a single element, marked by an end of -1;
    // callers must test for that before using first and end as a range.
    if (!equation_only(work) || !work->eq[0]) {
        int r = ms_find_element(ctx, ms, -1, work, 0);
        if (r < 0 && interp.user_version >= 1500 &&
            (std::strcmp(work->eq, "/") == 0 || work->type == MS_TT_function)) {
            r = with_version_1499([&]() {
                // The text is parsed again because the lowered version can change the descriptor.
                // A parse failure is turned into -1 so that its code is not read as an index.
                if (ms_desc_parse(ctx, work, text, lookup_version(), 1, 0, 1)) return -1;
                return ms_find_element(ctx, ms, -1, work, 0);
            });
        }
        if (r < 0) return quiet ? 111 : err_not_found(text);
        *first = r;
        *end = -1;
        return 0;
    }
    const std::string eq = work->eq;
    // With free parameters present, the block counting is tried first and quietly; if it finds no
    // range, the equation table decides and reports any error.
    if (ms && ms->nfreeparms > 0) {
        int number;
        if (ms_find_eq(ctx, ms, eq.c_str(), 1, &number) == 0 && ms_eq_range(ms, number, 1, first, end) == 0) return 0;
    }
    int number;
    if (int rc = ms_eq_index(ctx, ms, eq.c_str(), quiet, &number)) return rc;
    return ms_eq_range_v14(ms, number, quiet, first, end);
}

int ms_eq_end(const ms_stripe *ms, int index, int *end)
{
    if (!ms || index < 0 || index >= ms->nel) return err_report(170);
    const ms_element *el = ms->heap[index].h_el;
    if (el->freeparm) {
        *end = index + 1;
        return 0;
    }
    if (!el->eq) {
        *end = ms->nel;
        return 0;
    }
    // At the first element of an equation its stored size gives the end directly. Elsewhere the
    // run is followed to its end: for three elements from 2 on, index 2 gives 2 + 3 = 5, and index
    // 3 reaches 5 by scanning.
    if (index == 0 || ms->heap[index - 1].h_el->eq != el->eq) {
        *end = index + el->eq->nel;
        return 0;
    }
    int j = index;
    while (j < ms->nel && ms->heap[j].h_el->eq == el->eq) ++j;
    *end = j;
    return 0;
}

// ---- queries ------------------------------------------------------------------------------

bool ms_has_equations(const ms_stripe *ms)
{
    if (!ms) return false;
    // One equation with an empty name is the same as having none.
    return ms->neq > 1 || (ms->neq == 1 && ms->heap[0].h_eq && ms->heap[0].h_eq->eq[0]);
}

bool ms_is_base(const ms_stripe *ms, int index)
{
    if (!ms || index < 0 || index >= ms->nel) return false;
    const ms_element *el = ms->heap[index].h_el;
    const ms_term *t = el->term;
    if (!t) return false;
    if (t->type == MS_TT_factor) {
        const ms_fterm *f = static_cast<const ms_fterm *>(t->rec);
        // The element holds a position in the level table, while base holds a level value,
        // negative when there is none. With levels 1, 2, 5 and base 2, the element at position 1
        // is the base.
        return f->base >= 0 && el->level >= 0 && el->level < f->nlevels && f->level[el->level] == f->base;
    }
    if (t->type == MS_TT_interaction && ms->fvstate >= 1) {
        const ms_iterm *it = static_cast<const ms_iterm *>(t->rec);
        // For interactions the element's level is a position among the combinations, and the flag
        // stored for that combination gives the answer.
        return it->implied && el->level >= 0 && el->level < it->ncombos && it->implied[el->level];
    }
    return false;
}

int ms_last_cons(const ms_stripe *ms, int first, int last)
{
    // -1000 tells a bad range from -1, a range without a constant. last is exclusive, and the
    // backward walk returns the constant nearest to the end.
    if (!ms || first < 0 || last > ms->nel) return -1000;
    for (int i = last - 1; i >= first; --i) {
        const ms_term *t = ms->heap[i].h_el->term;
        if (t && t->type == MS_TT_simple) {
            const ms_sterm *s = static_cast<const ms_sterm *>(t->rec);
            if (s->name && std::strcmp(s->name, "_cons") == 0) return i;
        }
    }
    return -1;
}

int ms_element_eqname(const ms_stripe *ms, int index, char *dst)
{
    dst[0] = '\0';
    if (!ms) return 0;
    if (index < 0 || index >= ms->nel) return 1000;
    const ms_element *el = ms->heap[index].h_el;
    // The copy has no length limit, so dst must hold the longest equation name and its terminator.
    if (el->eq) std::strcpy(dst, el->eq->eq);
    return 0;
}

int ms_element_varname(const ms_stripe *ms, int index, char *dst)
{
    dst[0] = '\0';
    if (!ms) return 0;
    if (index < 0 || index >= ms->nel) return 1000;
    const ms_term *t = ms->heap[index].h_el->term;
    // Elements without a single name, such as interactions, give an empty text and still return 0;
    // the prefix and level are not part of the result.
    if (!t || !t->rec) return 0;
    const char *name = nullptr;
    if (t->type == MS_TT_simple || t->type == MS_TT_error) name = static_cast<const ms_sterm *>(t->rec)->name;
    else if (t->type == MS_TT_factor) name = static_cast<const ms_fterm *>(t->rec)->name;
    if (name) std::strcpy(dst, name);
    return 0;
}

int ms_element_plain_name(const ms_stripe *ms, int index, const char *prefix, char *dst)
{
    dst[0] = '\0';
    if (!ms) {
        // Without a stripe a name is made up from the 1-based position: prefix c and index 2 give
        // c3, cut to the size of a name.
        std::snprintf(dst, MS_NAME_MAX + 1, "%s%d", prefix ? prefix : "", index + 1);
        return 0;
    }
    if (index < 0 || index >= ms->nel) return 1000;
    const ms_term *t = ms->heap[index].h_el->term;
    // Anything but a simple term is refused with 198. A prefix on a simple term is dropped, so L.x
    // gives x.
    if (!t || t->type != MS_TT_simple) return 198;
    const ms_sterm *s = static_cast<const ms_sterm *>(t->rec);
    std::strcpy(dst, str_or_empty(s->name));
    return 0;
}

int ms_names_array(const ms_stripe *ms, char *dst)
{
    if (!ms) return 0;
    // Each name fills a slot of 129 bytes, so dst needs nel * 129 bytes and element 2 begins at
    // byte 258. A failure stops the loop with the earlier slots already written; a null stripe
    // writes nothing.
    for (int i = 0; i < ms->nel; ++i)
        if (int rc = ms_element_plain_name(ms, i, "", dst + static_cast<size_t>(i) * 129)) return rc;
    return 0;
}

int ms_level_prefix(const ms_stripe *ms, int index, int marks, char *dst)
{
    dst[0] = '\0';
    if (!ms) return 0;
    if (index < 0 || index >= ms->nel) return 1000;
    const ms_element *el = ms->heap[index].h_el;
    const ms_term *t = el->term;
    if (!t || !t->rec) return 0;
    std::string s;
    switch (t->type) {
    case MS_TT_simple: {
        const ms_sterm *v = static_cast<const ms_sterm *>(t->rec);
        if (marks && el->omit) s += 'o';
        s += str_or_empty(v->op);
        break;
    }
    case MS_TT_error: {
        const ms_sterm *v = static_cast<const ms_sterm *>(t->rec);
        s = std::string("e") + str_or_empty(v->op);
        break;
    }
    case MS_TT_factor: {
        const ms_fterm *f = static_cast<const ms_fterm *>(t->rec);
        // The stored position is turned into the level's value, or 0 when it lies outside the
        // table.
        const int32_t value = el->level >= 0 && el->level < f->nlevels ? f->level[el->level] : 0;
        s = std::to_string(value);
        if (marks) {
            // The first level of a factor without a base is marked bn, followed by o if omitted.
            // With a base, the base mark hides the omitted one: levels 1, 2, 3 and base 2 give 2b
            // at position 1.
            if (el->level == 0 && f->base < 0 && f->nlevels > 1) {
                s += "bn";
                if (el->omit) s += 'o';
            } else if (f->base >= 0 && value == f->base) {
                s += 'b';
            } else if (el->omit) {
                s += 'o';
            }
        }
        s += str_or_empty(f->op);
        break;
    }
    case MS_TT_latent:
        if (static_cast<const ms_lterm *>(t->rec)->has_e) s = "e";
        break;
    default:
        break;
    }
    std::strcpy(dst, s.c_str());
    return 0;
}

// Returns 0, a positive error code, or -1 for an unknown variable when quiet. has_ops is set to 1
// when there is a prefix and is otherwise left alone, so the caller must clear it first.
int ms_var_lookup(const char *name, const char *prefix, int quiet, ts_operator **op, syntax_var_ref *ref,
                  int32_t *var, int *has_ops)
{
    if (op) *op = nullptr;
    // The constant and an empty name are variable 0, and their prefix is not looked at.
    if (!name || !name[0] || std::strcmp(name, "_cons") == 0) {
        if (var) *var = 0;
        if (ref) *ref = syntax_var_ref{nullptr, 0};
        return 0;
    }
    int v;
    // From version 8 on the name must be exact; before that an abbreviation is allowed, and a
    // number beyond the dataset's K variables counts as not found.
    if (interp.version >= 800) {
        v = varname_find_exact(name);
    } else {
        const dsa_mirror &m = dsa_sys.mirror;
        v = varname_lookup(name, 11, false, m.nam, static_cast<int>(m.K));
        if (v > static_cast<int>(m.K)) v = 0;
    }
    if (v <= 0) return quiet ? -1 : err_variable_not_found(name);
    if (var) *var = v;
    if (ref) *ref = syntax_var_ref{nullptr, v};
    if (prefix && prefix[0]) {
        ts_operator rec;
        if (int rc = ts_op_reread(&rec, prefix)) return rc;
        syntax_ctx *sc = &syntax_global;
        if (int rc = syntax_ctx_ensure(sc)) return rc;
        // The shared record is interned through entry 0, which is put back.
        const syntax_var_ref saved = sc->var_refs[0];
        int rc = syntax_intern_tsop(sc, 0, &rec);
        ts_operator *shared = sc->var_refs[0].op;
        // Entry 0 is put back before the code is tested, so that it is restored on failure as
        // well. The pointer handed out is the interned record, as rec ends with this block.
        sc->var_refs[0] = saved;
        if (rc) return rc;
        if (op) *op = shared;
        // An operator that is not active leaves the reference as the plain variable, though op
        // still receives the shared record.
        if (ref && ts_op_is_active(&rec)) *ref = syntax_var_ref{shared, v};
        if (has_ops) *has_ops = 1;
    }
    return 0;
}

int ms_to_varlist(const ms_stripe *ms, int first, int last, int quiet, ts_operator **ops, syntax_var_ref *refs,
                  int32_t *vars, int capacity, int *count, int *has_ops)
{
    if (!ms || first < 0 || last > ms->nel) return err_report(1000);
    // New entries are appended after the count already there: with count 3, four elements and
    // capacity 6, the sum 7 is refused before anything is written.
    if (*count + (last - first) > capacity) return err_report(103);
    if (has_ops) *has_ops = 0;
    for (int i = first; i < last; ++i) {
        const ms_term *t = ms->heap[i].h_el->term;
        if (!t || t->type != MS_TT_simple) return 198;
        const ms_sterm *s = static_cast<const ms_sterm *>(t->rec);
        const int k = *count;
        int32_t v = 0;
        ts_operator *op = nullptr;
        syntax_var_ref ref{nullptr, 0};
        int rc = ms_var_lookup(s->name, s->op, quiet, &op, &ref, &v, has_ops);
        if (rc > 0) return rc;
        // A variable not found in quiet mode is kept as -1, so the entries stay in step with the
        // elements and the caller can tell which one failed.
        if (rc < 0) v = -1;
        if (ops) ops[k] = op;
        if (refs) refs[k] = ref;
        if (vars) vars[k] = v;
        // Counted as each entry is stored, so after an early return count covers exactly the
        // entries that were written.
        ++*count;
    }
    return 0;
}
