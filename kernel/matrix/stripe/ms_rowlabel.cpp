// Row labels of coefficient tables; see ms_rowlabel.h.
#include "kernel/matrix/stripe/ms_rowlabel.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"

namespace {

// Width in display columns, not bytes: the limits called W and width are compared with this, so a
// name with multibyte characters is not taken for wider than it looks.
int cols(const std::string &s) { return static_cast<int>(ustr_display_width(s.c_str(), -1, 0)); }

// A name abbreviated with "~" to a display width.
std::string abbrev(const std::string &name, int width)
{
    // Callers pass what is left after a prefix, such as W - cols(lead), which is zero or negative
    // when the prefix fills the column.
    if (width < 1) width = 1;
    if (cols(name) <= width) return name;
    return name_abbrev_display(name.c_str(), width);
}

// The first width columns of a text, and the rest.
std::string head_cols(const std::string &s, int width, std::string *rest)
{
    // A negative byte count is read as "no cut": the whole text becomes the head and the rest is
    // empty.
    const int64_t n = ustr_bytes_for_columns(s.c_str(), static_cast<int64_t>(s.size()), width, 0);
    const size_t cut = n < 0 ? s.size() : static_cast<size_t>(n);
    if (rest) *rest = s.substr(cut);
    return s.substr(0, cut);
}

// A text cut into pieces of width columns.
int add_chunks(strpool *pool, const std::string &text, int width)
{
    // With width 3 "abcdefgh" is stored as "abc", "def" and "gh". An empty text stores nothing and
    // returns 0.
    if (width < 1) width = 1;
    std::string rest = text;
    while (!rest.empty()) {
        std::string tail;
        std::string piece = head_cols(rest, width, &tail);
        // An empty piece would leave the rest as long as before and the loop would never end, so
        // one byte is taken to force progress.
        if (piece.empty()) {
            piece = rest.substr(0, 1);
            tail = rest.substr(1);
        }
        if (int rc = strpool_add(pool, piece.c_str())) return rc;
        rest = tail;
    }
    return 0;
}

// Turns a null name or operator into "", so that the builders can compare and join strings without
// testing each pointer.
std::string str_or(const char *s) { return s ? s : ""; }

// Null outside 1 to 9; callers then write "degree 10" and so on instead.
const char *degree_name(int level)
{
    static const char *names[] = {"linear", "quadratic", "cubic", "quartic", "quintic",
                                  "sextic", "septic",    "octic", "nonic"};
    return level >= 1 && level <= 9 ? names[level - 1] : nullptr;
}

// A range test, so it depends on the order of the FVC_ constants: one added between FVC_p and
// FVC_qw would be treated as polynomial.
bool polynomial(int coding) { return coding >= FVC_p && coding <= FVC_qw; }

// snprintf returns the length of the text, so a minus sign counts as a digit too.
int digits(int v)
{
    char b[16];
    return std::snprintf(b, sizeof b, "%d", v);
}

std::string contrast_prefix(int coding)
{
    // Zeroed first, so that a coding for which nothing is written gives an empty prefix.
    char b[16] = {};
    int64_t pos = 0;
    contrast_op_prefix(coding, b, sizeof b, &pos);
    return b;
}

// The operator line of a simple, error or latent term: a one-letter
// operator gets "1", then ".".
std::string op_line(const std::string &op)
{
    // "L" becomes "L1." and "L2" becomes "L2."; an empty operator stays empty, which label_simple
    // uses to decide on a "--." line.
    if (op.empty()) return "";
    std::string t = op;
    if (t.size() == 1) t += "1";
    return t + ".";
}

// The simple or error term of an element, null for others.
const ms_sterm *sterm_of(const ms_element *el, int type)
{
    // The record behind rec depends on the term's type, so the type is tested before the cast. A
    // null element or term also gives null, which lets the builders pass a missing neighbour
    // straight in.
    return el && el->term && el->term->type == type ? static_cast<const ms_sterm *>(el->term->rec) : nullptr;
}

// False when either term is missing, so the row at the edge of a range never matches a neighbour.
bool same_name(const ms_sterm *a, const ms_sterm *b) { return a && b && str_or(a->name) == str_or(b->name); }
bool has_op(const ms_sterm *s) { return s && s->op && s->op[0]; }

int term_type(const ms_term *t)
{
    // Products are stored as interactions with the product flag set. Code that compares this
    // result with MS_TT_interaction therefore leaves products out and must test for both when it
    // wants both. A missing term gives -1.
    if (!t) return -1;
    if (t->type == MS_TT_interaction && static_cast<const ms_iterm *>(t->rec)->product) return MS_TT_product;
    return t->type;
}

// Adds a header, and a second entry abbreviated to fit when it is wider.
int add_header(strpool *pool, const std::string &text, const std::string &lead, int width)
{
    // The full text always goes in first, whatever its width; the second entry exists only when
    // the first is too wide.
    if (int rc = strpool_add(pool, text.c_str())) return rc;
    if (cols(text) <= width) return 0;
    // The text must begin with lead, because the prefix is cut off by its byte length. Only the
    // name is shortened: with "e." in a column of 12 the name gets 10 columns.
    const std::string name = text.substr(lead.size());
    return strpool_add(pool, (lead + abbrev(name, width - cols(lead))).c_str());
}

int add_op_lines(strpool *pool, const std::string &line, int width)
{
    if (line.empty()) return 0;
    // As with headers, the whole line comes first and the pieces follow it, here cut two columns
    // narrower than the column.
    if (int rc = strpool_add(pool, line.c_str())) return rc;
    if (cols(line) <= width) return 0;
    return add_chunks(pool, line, width - 2);
}

bool slash_free_parameter(const ms_element *el)
{
    // Both are needed: the element's own free-parameter flag and an equation named exactly "/".
    return el->freeparm && el->eq && std::strcmp(el->eq->eq, "/") == 0;
}

// ---- simple and error terms -----------------------------------------------------------

int label_simple(const ms_stripe *ms, int first, int index, ms_elinfo *row, const fvdispopts *o, int type)
{
    // Labels one simple or error term. The row depends on both neighbours: prev stops at the start
    // of the range, while next may lie anywhere up to the end of the stripe.
    const int W = o->width;
    const ms_element *el = ms->heap[index].h_el;
    const ms_element *prev = index > first ? ms->heap[index - 1].h_el : nullptr;
    const ms_element *next = index + 1 < ms->nel ? ms->heap[index + 1].h_el : nullptr;
    const ms_sterm *s = sterm_of(el, type);
    const std::string name = str_or(s->name);
    std::string lead;
    if (type == MS_TT_error) lead = "e.";
    else if (slash_free_parameter(el)) {
        lead = "/";
        row->slashname = 1;
    }
    // Limits the header to 1,339 bytes. The prefix is at the front and so survives the cut, as
    // add_header requires.
    const std::string header = (lead + name).substr(0, 1339);
    if (int rc = add_header(row->name, header, lead, W)) return rc;
    const ms_sterm *ps = sterm_of(prev, type), *ns = sterm_of(next, type);
    std::string line = op_line(str_or(s->op));
    // A plain variable beside an operated row of the same name gets "--." in place of an operator.
    // For x followed by L.x the lines are "--." and "L1.", so the two rows read as one group.
    if (line.empty() && ((same_name(s, ps) && has_op(ps)) || (same_name(s, ns) && has_op(ns)))) line = "--.";
    if (int rc = add_op_lines(row->op, line, W)) return rc;
    // A row continues the group only if it has the name of the row before and at least one of the
    // two has an operator. Two plain rows of the same name are separate groups.
    row->newgroup = !(same_name(s, ps) && (has_op(ps) || has_op(s)));
    row->mark_omit = el->omit;
    // The first row of a range has nothing above it to be set apart from, so apart is left as the
    // caller passed it.
    if (!prev) return 0;
    const int pt = term_type(prev->term);
    const bool mine = has_op(s);
    if (type == MS_TT_simple) {
        // Between two simple terms a gap needs a change of name and an operator on either side: x
        // then L.z is apart, x then z or x then L.x is not.
        if (pt == MS_TT_simple) row->apart = !same_name(s, ps) && (has_op(ps) || mine);
        else if (pt == MS_TT_error) row->apart = mine;
        else if (pt == MS_TT_factor) row->apart = !(!mine && ms_term_is_compact(prev->term));
        else row->apart = 1;
    } else {
        const ms_sterm *pv = sterm_of(prev, MS_TT_error);
        // After a simple term an error term is set apart only by its own operator; after another
        // error term the rule is the one used between simple terms.
        if (pt == MS_TT_simple) row->apart = mine;
        else if (pt == MS_TT_error) row->apart = !same_name(s, pv) && (has_op(pv) || mine);
        else row->apart = 1;
    }
    return 0;
}

// ---- factor terms ------------------------------------------------------------------------

// Coding labels for a row of a factor.
bool coding_labels(const ms_fterm *ft, int level_index, const fvdispopts *o)
{
    // The versus option is decided first and alone: only FVC_r rows qualify, and then either the
    // level has a versus level of its own or the coding option is on.
    if (o->versus) {
        if (ft->coding != FVC_r) return false;
        if (ft->versus && ft->versus[level_index] >= 0) return true;
        return o->coding != 0;
    }
    if (o->coding || o->joint) return true;
    // From version 14.01 a factor's own coding is enough to get contrast labels, without an
    // option.
    return interp.version >= 1401 && ft->coding != 0;
}

// A level line as wide as the column or wider, over several lines.
int wide_level_lines(strpool *pool, const ms_fterm *ft, int j, const vlab_set *labels, const fvdispopts *o, bool compare,
                     bool coding)
{
    // Adds the broken-up form after the full line that label_factor has already stored. The room
    // is one column less than the width, which is also why a line exactly as wide as the column is
    // sent here.
    const int room = o->width - 1;
    const int maxlines = static_cast<int>(o->fvwrap) + 1;
    auto wrap = [&](const std::string &t) {
        return o->fvwrapon == 1 ? label_wrap_width(t.c_str(), room, maxlines, pool)
                                : label_wrap_words(t.c_str(), room, maxlines, pool);
    };
    if (compare) {
        // A missing or negative versus level falls back to the level itself, so both sides then
        // show the same level. contrast_vs_label does the same for the unbroken line.
        const int v = ft->versus && ft->versus[j] >= 0 ? ft->versus[j] : ft->level[j];
        if (int rc = wrap(fv_level_label(ft->level[j], labels, 0))) return rc;
        if (int rc = strpool_add(pool, "vs")) return rc;
        return wrap(fv_level_label(v, labels, 0));
    }
    if (coding) {
        // The parentheses are spread over the pieces: level 2 of an FVC_r factor without a versus
        // level and without value labels gives "(2", "vs" and "base)".
        if (int rc = wrap("(" + contrast_degree_label(ft, j, labels))) return rc;
        const std::string ref = contrast_ref_label(ft, j, labels);
        if (ref.empty()) return 0;
        if (int rc = strpool_add(pool, "vs")) return rc;
        return wrap(ref + ")");
    }
    return wrap(fv_level_label(ft->level[j], labels, 0));
}

// Labels one level of a factor in one of two layouts: level and name together in the name pool, or
// the factor as a header with the level in the level pool.
int label_factor(const ms_stripe *ms, int first, int index, ms_elinfo *row, const fvdispopts *o)
{
    const int W = o->width;
    const ms_element *el = ms->heap[index].h_el;
    const ms_element *prev = index > first ? ms->heap[index - 1].h_el : nullptr;
    const auto *ft = static_cast<const ms_fterm *>(el->term->rec);
    const int j = el->level;
    const std::string name = str_or(ft->name);
    const std::string op = str_or(ft->op);
    const vlab_set *labels = o->fvlabel == 1 ? fv_vlabel_find(ft->name, false) : nullptr;
    // Asks with a null buffer whether this very level has a text. A label set that does not cover
    // the level leaves the one-line form possible.
    const bool has_labels = labels && vlab_text(labels, ft->level[j], nullptr, -1, 0) >= 0;
    // A negative base means that no base level is set, so no level can match it.
    const bool base_level = ft->base >= 0 && ft->level[j] == ft->base;
    const bool first_row = !prev;
    // The one-line form needs a column wider than 11, a compact term, no value label for the level
    // and none of the compare, coding, versus or fvignore options.
    const bool one_line = W > 11 && !has_labels && !o->compare && !o->coding && !o->versus && o->fvignore <= 0 &&
                          ms_term_is_compact(el->term);
    if (one_line) {
        const std::string lead = contrast_prefix(ft->coding) + std::to_string(ft->level[j]) + ".";
        std::string header = lead + name;
        if (int rc = strpool_add(row->name, header.c_str())) return rc;
        // Only the name is shortened when the header is too wide; the level and its dot stay
        // whole, because they alone tell the rows apart.
        if (cols(header) > W)
            if (int rc = strpool_add(row->name, (lead + abbrev(name, W - cols(lead))).c_str())) return rc;
        row->idlevel = 1;
        // No level part is reported here: the level is already in the name, which idlevel records.
        row->nlevparts = 0;
        // In this form a base level does not open a group unless it is the first row.
        row->newgroup = first_row || !base_level;
        row->apart = prev && !ms_term_is_compact(prev->term);
    } else {
        const bool coding = coding_labels(ft, j, o);
        const bool labels_plain = o->coding || o->versus;
        std::string header;
        // With fvignore above 0 the factor's name is not shown and the header becomes "_cons".
        if (o->fvignore > 0) {
            header = "_cons";
        } else {
            const std::string cp = labels_plain ? "" : contrast_prefix(ft->coding);
            header = cp + op;
            if (!header.empty()) header += ".";
            header += name;
        }
        // Stores the full header first and, if it is too wide, the prefix and the abbreviated name
        // as further entries.
        if (int rc = rowlabel_split_name(header, W, nullptr, row->name)) return rc;
        row->nlevparts = 1;
        if (!o->flignore && !o->nolevel) {
            std::string line;
            // Compare wins over coding, and wide_level_lines below is given the same choice, so
            // that the full line and its pieces say the same.
            if (o->compare) line = contrast_vs_label(ft, j, labels);
            else if (coding) line = contrast_label(ft, j, labels);
            else line = fv_level_label(ft->level[j], labels, 0);
            if (int rc = strpool_add(row->level, line.c_str())) return rc;
            if (cols(line) >= W)
                if (int rc = wide_level_lines(row->level, ft, j, labels, o, o->compare != 0, coding && !o->compare))
                    return rc;
        }
        // Rows of one factor point at the same term, so a change of pointer, not of name, marks
        // the next factor.
        row->newgroup = first_row || prev->term != el->term;
        row->apart = prev && (prev->term != el->term || (o->fvignore > 0 && o->flignore));
        if (prev && o->fvignore > 0 && o->flignore && term_type(prev->term) == MS_TT_interaction) {
            // Overrides the line above when the row before is an interaction: with fvignore 1
            // after a two-factor interaction, 1 < 2 sets the row apart. Once all its factors are
            // ignored, only more than one continuous variable does.
            const auto *pi = static_cast<const ms_iterm *>(prev->term->rec);
            row->apart = o->fvignore < pi->nfacs || pi->nvars > 1;
        }
    }
    if (el->omit) {
        // A zero here marks the level empty even when it is the base level. label_interaction
        // decides in the other order, base first.
        const double sumw = ms_fvinfo_get2(ms, index);
        if (sumw != 0) {
            if (base_level) row->mark_base = 1;
            else row->mark_omit = 1;
        } else {
            row->mark_empty = 1;
        }
    }
    return 0;
}

// ---- latent and function terms ------------------------------------------------------------

std::string latent_text(const ms_lterm *lt, int width)
{
    // The "e." counts as part of the name, so it takes its share when the name is shortened.
    std::string name = (lt->has_e ? "e." : "") + str_or(lt->name);
    std::vector<std::string> parts;
    for (int k = 0; k < lt->nidvars; ++k) parts.push_back(str_or(lt->idname[k]));
    auto join = [&](const std::vector<std::string> &p) {
        std::string t = name;
        if (lt->nidvars > 0) {
            t += "[";
            for (size_t k = 0; k < p.size(); ++k) {
                t += p[k];
                // idop[k] stands between component k and the next one, and a zero entry means "#".
                // No separator follows the last component.
                if (k + 1 < p.size()) t += lt->idop[k] ? lt->idop[k] : '#';
            }
            t += "]";
        }
        return t;
    };
    std::string text = join(parts);
    // Width 0 asks for the full text. A name without components is returned whole even when it is
    // too wide.
    if (width <= 0 || cols(text) <= width || parts.empty()) return text;
    // Each component longer than 4 columns gets an even share of the room.
    std::vector<std::string> all{name};
    all.insert(all.end(), parts.begin(), parts.end());
    int longs = 0, shorts = 0;
    for (const std::string &p : all) (cols(p) > 4 ? longs : shorts)++;
    // One column for the bracket, five for each short component and one for each part are set
    // aside first. For "Ability[school>id]" in 16 columns that leaves 16 - 1 - 5 - 2 = 8 for two
    // long components.
    const int room = width - (parts.empty() ? 0 : 1) - 5 * shorts - static_cast<int>(parts.size());
    // In that example the share is 4, which the next step raises to the minimum of 5. Because of
    // this minimum the result can still be wider than asked, and label_latent checks it again.
    const int share = longs > 0 ? room / longs : 0;
    for (std::string &p : all)
        if (cols(p) > 4) p = abbrev(p, share + 5 > 5 ? share : 5);
    // join reads name by reference, so the shortened name must be put back before join is called
    // again.
    name = all[0];
    return join(std::vector<std::string>(all.begin() + 1, all.end()));
}

// Tries three forms in turn: the full text, the text with shortened components, and that text
// split over several lines. The full text is stored in any case.
int label_latent(const ms_stripe *ms, int first, int index, ms_elinfo *row, const fvdispopts *o)
{
    const ms_element *el = ms->heap[index].h_el;
    const ms_element *prev = index > first ? ms->heap[index - 1].h_el : nullptr;
    const auto *lt = static_cast<const ms_lterm *>(el->term->rec);
    const std::string full = latent_text(lt, 0);
    if (int rc = strpool_add(row->name, full.c_str())) return rc;
    if (cols(full) > o->width) {
        const std::string fit = latent_text(lt, o->width);
        if (cols(fit) <= o->width) {
            if (int rc = strpool_add(row->name, fit.c_str())) return rc;
        } else {
            strpool *tmp = strpool_new("_ms_rowlabel");
            if (!tmp) return 950;
            int rc = rowlabel_split_name(fit, o->width, nullptr, tmp);
            // rowlabel_split_name puts the whole text in entry 0. It is skipped when pieces
            // follow, since the full name is already in the row.
            for (int i = tmp->count > 1 ? 1 : 0; rc == 0 && i < tmp->count; ++i) rc = strpool_add(row->name, tmp->items[i]);
            strpool_free(tmp);
            if (rc) return rc;
        }
    }
    if (int rc = add_op_lines(row->op, op_line(str_or(lt->op)), o->width)) return rc;
    // Each latent term is a group of its own; a gap is asked for only where the row before is of
    // another type.
    row->newgroup = 1;
    row->apart = prev && term_type(prev->term) != MS_TT_latent;
    row->mark_omit = el->omit;
    return 0;
}

// An element's stripe text without base marks on factor arguments (and,
// under mecmd, without the level lists of latent arguments).
int function_text(const ms_stripe *ms, int index, bool mecmd, std::string *out)
{
    // Works on a parsed record built from the element, so that dropping marks does not touch the
    // stripe.
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return 950;
    int rc = ms_get_desc(ms, index, desc);
    if (rc == 0) {
        for (int f = 0; f < desc->nfuncs; ++f) {
            // Base marks are cleared in the arguments of each function and, further down, in the
            // element's own factors, so the header does not vary with which level is the base.
            for (int k = 0; k < desc->funcs[f].nfacs; ++k) desc->funcs[f].facs[k].base = 0;
            // With no components left, the bracketed list of a latent argument is not written.
            if (mecmd)
                for (int k = 0; k < desc->funcs[f].nLvars; ++k) desc->funcs[f].Lvars[k].nidvars = 0;
        }
        for (int k = 0; k < desc->nfacs; ++k) desc->facs[k].base = 0;
        std::vector<char> buf(PARSE_TOKEN_SIZE);
        rc = ms_desc_format(desc, 2, 0, buf.data(), PARSE_TOKEN_SIZE);
        // The caller's string is assigned only on success.
        if (rc == 0) *out = buf.data();
    }
    ms_desc_free(desc);
    return rc == 1000 ? 1000 : rc;
}

// Appends the display pieces of the element to the pool without its full text, so a caller that
// wants the full text adds it first. Pieces stored before a failure stay in the pool.
int add_spec_pieces(const ms_stripe *ms, int index, int width, strpool *pool)
{
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return 950;
    int rc = ms_get_desc(ms, index, desc);
    if (rc == 0) rc = spec_label_lines(desc, width, 0, pool, nullptr);
    ms_desc_free(desc);
    return rc;
}

int label_function(const ms_stripe *ms, int first, int index, ms_elinfo *row, const fvdispopts *o)
{
    const ms_element *el = ms->heap[index].h_el;
    const ms_element *prev = index > first ? ms->heap[index - 1].h_el : nullptr;
    std::string text;
    if (int rc = function_text(ms, index, o->mecmd != 0, &text)) return rc;
    if (int rc = strpool_add(row->name, text.c_str())) return rc;
    // A text one column too wide is still left in one piece.
    if (cols(text) > o->width + 1)
        if (int rc = add_spec_pieces(ms, index, o->width, row->name)) return rc;
    row->newgroup = !prev || prev->term != el->term;
    row->apart = 0;
    row->mark_omit = el->omit;
    return 0;
}

// ---- interactions and products ------------------------------------------------------------

std::string factor_part_text(const ms_fterm *f, bool plain_labels)
{
    // The dot belongs to the prefix: operator "L" and name "group" give "L.group", and a factor
    // with neither contrast nor operator is just its name.
    const std::string lead = (plain_labels ? "" : contrast_prefix(f->coding)) + str_or(f->op);
    return (lead.empty() ? "" : lead + ".") + str_or(f->name);
}

int label_interaction(const ms_stripe *ms, int first, int index, ms_elinfo *row, const fvdispopts *o)
{
    const int W = o->width;
    const ms_element *el = ms->heap[index].h_el;
    const ms_element *prev = index > first ? ms->heap[index - 1].h_el : nullptr;
    const auto *it = static_cast<const ms_iterm *>(el->term->rec);
    const char sep = it->product ? '*' : '#';
    const bool plain = o->coding || o->versus;
    // The number of leading factors left in the header: of three factors fvignore 1 keeps the
    // first two, and fvignore 3 or more keeps none.
    const int kept = o->fvignore > 0 ? (it->nfacs > o->fvignore ? it->nfacs - o->fvignore : 0) : it->nfacs;
    // The header.
    std::string header;
    // With function parts the header is the element's whole text, so fvignore does not shorten it.
    if (it->nfuncs > 0) {
        std::string t;
        if (int rc = function_text(ms, index, o->mecmd != 0, &t)) return rc;
        header = t;
    } else {
        // The first nonzero entry of atbar marks the factor followed by a special separator; -1
        // means there is none. atbar itself may be null.
        int atpos = -1;
        for (int k = 0; k < it->nfacs && it->atbar; ++k)
            if (it->atbar[k]) {
                atpos = k;
                break;
            }
        std::vector<std::string> parts;
        for (int k = 0; k < kept; ++k) {
            // The test for an empty header must come first: at k 0 with atpos -1 the comparison k
            // - 1 == atpos is true, and atbar would be read at -1.
            if (!header.empty()) header += (k - 1 == atpos) ? static_cast<char>(it->atbar[atpos]) : sep;
            header += factor_part_text(it->factor[k], plain);
        }
        // Products and a lone continuous variable are written without "c".
        const bool lone = it->product || (it->nfacs == 0 && it->nvars == 1 && it->nLvars == 0);
        for (int k = 0; k < it->nvars; ++k) {
            const ms_sterm *v = it->var[k];
            if (!header.empty()) header += sep;
            // Operator "L" on x gives "cL.x" in an interaction but "L.x" in a product, and a plain
            // x in a product is written without any prefix.
            std::string t = lone ? "" : "c";
            t += str_or(v->op);
            if (!t.empty()) t += ".";
            if (it->var_is_eterm && it->var_is_eterm[k]) t += "e.";
            header += t + str_or(v->name);
        }
        for (int k = 0; k < it->nLvars; ++k) {
            if (!header.empty()) header += sep;
            header += latent_text(it->Lvar[k], 0);
        }
        // Reached when every factor is ignored and no variable or latent part remains.
        if (header.empty()) header = "_cons";
    }
    if (int rc = strpool_add(row->name, header.c_str())) return rc;
    if (cols(header) > W) {
        strpool *tmp = strpool_new("_ms_rowlabel");
        if (!tmp) return 950;
        // Both splitters store pieces only, without the full text in front, so all entries are
        // taken over here; compare the skipped entry 0 in label_latent.
        int rc = it->nfuncs > 0 ? add_spec_pieces(ms, index, W, tmp) : rowlabel_split_interaction(header, W, tmp);
        for (int i = 0; rc == 0 && i < tmp->count; ++i) rc = strpool_add(row->name, tmp->items[i]);
        strpool_free(tmp);
        if (rc) return rc;
    }
    row->newgroup = !prev || prev->term != el->term;
    row->apart = prev && prev->term != el->term;
    if (prev && o->fvignore > 0 && o->flignore) {
        const int pt = term_type(prev->term);
        if (pt == MS_TT_interaction || pt == MS_TT_product) {
            // When every factor is ignored the term pointer no longer counts: rows are set apart
            // only if the term has more than one continuous variable, even within one term.
            if (o->fvignore >= it->nfacs) row->apart = it->nvars > 1;
            else row->apart = prev->term != el->term;
        }
    }
    row->nlevparts = it->nfacs;
    row->hasfunc = it->nfuncs > 0;
    // Below fvstate 1 the row's field stays as the caller passed it.
    if (ms->fvstate >= 1) row->implied_any = it->implied_any;
    // The level line.
    const int nparts = o->flignore ? kept : it->nfacs;
    if (!o->nolevel && nparts > 0) {
        const int c = el->level;
        std::vector<const vlab_set *> labels(static_cast<size_t>(it->nfacs), nullptr);
        bool any_label = false;
        for (int k = 0; k < nparts; ++k) {
            const ms_fterm *f = it->factor[k];
            // levels is one flat table with nfacs entries per cell. With two factors, cell 3 and
            // factor 1 use entry 3 * 2 + 1 = 7. The entry is an index into the factor's level
            // array, not a level.
            const int lv = f->level[it->levels[c * it->nfacs + k]];
            if (o->fvlabel == 1) labels[static_cast<size_t>(k)] = fv_vlabel_find(f->name, false);
            // One level with a label text changes the style of the whole line from blanks to
            // separators; a set that lacks this level does not.
            if (labels[static_cast<size_t>(k)] && vlab_text(labels[static_cast<size_t>(k)], lv, nullptr, -1, 0) >= 0)
                any_label = true;
        }
        // Unlike in the header, "none" is nfacs here, so that the later test k <= atpos holds for
        // every factor when no special separator exists.
        int atpos = it->nfacs;
        for (int k = 0; k < it->nfacs && it->atbar; ++k)
            if (it->atbar[k]) {
                atpos = k;
                break;
            }
        bool any_coding = false;
        for (int k = 0; k < nparts; ++k) any_coding = any_coding || it->factor[k]->coding != 0;
        // The options force contrast labels; otherwise version 14.01 is needed, no versus option,
        // and at least one coded factor among those shown.
        const bool coding_on = o->coding || o->joint || (interp.version >= 1401 && !o->versus && any_coding);
        std::vector<std::string> texts;
        std::string line;
        if (o->compare) {
            std::string a, b;
            for (int k = 0; k < nparts; ++k) {
                const ms_fterm *f = it->factor[k];
                const int li = it->levels[c * it->nfacs + k];
                // A factor without a versus level repeats its own level on the right. Levels 1 and
                // 2, where only the second has versus level 3, give "(1 2) vs (1 3)".
                const int v = f->versus && f->versus[li] >= 0 ? f->versus[li] : f->level[li];
                const char *j = any_label ? "#" : " ";
                a += (k ? j : "") + fv_level_label(f->level[li], labels[static_cast<size_t>(k)], 0);
                b += (k ? j : "") + fv_level_label(v, labels[static_cast<size_t>(k)], 0);
            }
            if (nparts > 1) {
                a = "(" + a + ")";
                b = "(" + b + ")";
            }
            line = a + " vs " + b;
        } else {
            for (int k = 0; k < nparts; ++k) {
                const ms_fterm *f = it->factor[k];
                const int li = it->levels[c * it->nfacs + k];
                std::string t;
                // Factors after the special separator get plain levels even when contrast labels
                // are on.
                if (coding_on && k <= atpos) {
                    if (!o->joint || f->coding != 0) t = contrast_label(f, li, labels[static_cast<size_t>(k)]);
                    else t = any_coding ? "(joint)" : fv_level_label(f->level[li], labels[static_cast<size_t>(k)], 0);
                } else {
                    const std::string lab = fv_level_label(f->level[li], labels[static_cast<size_t>(k)], 0);
                    // Padding to the factor's widest level keeps the columns aligned from row to
                    // row: level 3 in a factor that goes up to 12 becomes " 3".
                    const int w = fterm_level_width(f);
                    t = std::string(static_cast<size_t>(w > cols(lab) ? w - cols(lab) : 0), ' ') + lab;
                }
                texts.push_back(t);
                if (k > 0) {
                    // Blanks stand between contrast labels, which carry their own parentheses;
                    // separators appear only where value labels are used without contrasts.
                    const bool joined = any_label && (!coding_on || k > atpos);
                    line += joined ? std::string(1, sep) : " ";
                }
                line += t;
            }
        }
        if (int rc = strpool_add(row->level, line.c_str())) return rc;
        // Equal width counts as too wide, since the pieces have one column less. The full line
        // stays as the first entry.
        if (cols(line) >= W && !o->compare) {
            const int room = W - 1;
            if (any_label || coding_on) {
                for (size_t k = 0; k < texts.size(); ++k) {
                    std::string t = texts[k];
                    while (!t.empty() && t[0] == ' ') t.erase(0, 1);
                    // The separator goes on the end of the part, where the wrapping code
                    // recognises it and moves it to the part's last line.
                    if (k + 1 < texts.size()) t += any_label && !coding_on ? std::string(1, sep) : "";
                    if (int rc = label_wrap_words(t.c_str(), room, static_cast<int>(o->fvwrap) + 1, row->level))
                        return rc;
                }
            } else {
                std::string cur;
                // Unlabelled levels are packed as tightly as they fit. With W 7 the room is 6, so
                // 10, 20 and 30 become "10 20" and "30".
                for (const std::string &t0 : texts) {
                    std::string t = t0;
                    while (!t.empty() && t[0] == ' ') t.erase(0, 1);
                    const std::string trial = cur.empty() ? t : cur + " " + t;
                    if (!cur.empty() && cols(trial) > room) {
                        if (int rc = strpool_add(row->level, cur.c_str())) return rc;
                        cur = t;
                    } else {
                        cur = trial;
                    }
                }
                if (!cur.empty())
                    if (int rc = strpool_add(row->level, cur.c_str())) return rc;
            }
        } else if (cols(line) >= W) {
            // A compare label: levels, "vs", versus levels.
            const size_t at = line.find(" vs ");
            // Only compare labels reach this branch, and those always contain " vs ". The sides
            // are cut by width, not at blanks.
            if (int rc = add_chunks(row->level, line.substr(0, at), W - 1)) return rc;
            if (int rc = strpool_add(row->level, "vs")) return rc;
            if (int rc = add_chunks(row->level, line.substr(at + 4), W - 1)) return rc;
        }
    }
    if (el->omit || ms_is_base(ms, index)) {
        // Base cells are marked as such even if the element is not omitted and whatever value was
        // found; only then does a zero value mean empty.
        const double sumw = ms_fvinfo_get2(ms, index);
        if (ms_is_base(ms, index)) row->mark_base = 1;
        else if (sumw == 0) row->mark_empty = 1;
        else row->mark_omit = 1;
    }
    return 0;
}

}  // namespace

// ---- level and contrast labels -----------------------------------------------------------

const vlab_set *fv_vlabel_find(const char *varname, bool current)
{
    if (!varname || !varname[0]) return nullptr;
    // Not current: the labels saved under the variable's name, whatever the data in memory hold
    // now. The label builders here ask for these.
    if (!current) return static_cast<const vlab_set *>(nobj_find_payload(varname, FV_SAVED_VLABEL_KIND));
    const int K = static_cast<int>(dsa_sys.mirror.K);
    const int v = varname_lookup(varname, 11, interp.varabbrev == 0, dsa_sys.mirror.nam, K);
    // Lookups count variables from 1, so 0, a negative code and a number past the last variable
    // all end here; the slot below is taken at v - 1.
    if (v < 1 || v > K) return nullptr;
    const char *label = dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
    // An empty slot means that the variable has no label set attached.
    return label[0] ? vlab_find(label) : nullptr;
}

std::string fv_level_label(double value, const vlab_set *labels, int width)
{
    if (labels) {
        char buf[PARSE_TOKEN_SIZE];
        // A label text is returned as it is, without regard to width. A value without a text falls
        // through to the number.
        if (vlab_text(labels, value, buf, -1, sizeof buf) >= 0) return buf;
    }
    char b[64];
    // Width pads on the left, so 3 with width 5 has four blanks before it. The cast drops any
    // fraction.
    if (width > 0) std::snprintf(b, sizeof b, "%*d", width, static_cast<int>(value));
    else std::snprintf(b, sizeof b, "%d", static_cast<int>(value));
    return b;
}

// The column width that the levels of a factor are padded to. label_interaction, contrast_label
// and contrast_vs_label share it, so that rows of one factor line up.
int fterm_level_width(const ms_fterm *ft)
{
    int largest = 0;
    for (int j = 0; j < ft->nlevels; ++j) largest = ft->level[j] > largest ? ft->level[j] : largest;
    if (polynomial(ft->coding)) {
        int w = 0;
        for (int j = 0; j < ft->nlevels; ++j) {
            const char *d = degree_name(ft->level[j]);
            const int n = d ? static_cast<int>(std::strlen(d)) : 0;
            w = n > w ? n : w;
        }
        // Levels above 9 are written "degree 10", seven columns and the digits, so 10 needs 9
        // columns, as many as "quadratic".
        if (largest > 9) w = std::max(w, 7 + digits(largest));
        return w;
    }
    // Never less than 1, even for a factor without levels.
    return largest > 9 ? digits(largest) : 1;
}

int fterm_versus_width(const ms_fterm *ft)
{
    // Polynomial contrasts have no versus level to show, so no padding is needed.
    if (polynomial(ft->coding)) return 1;
    int largest = 0;
    for (int j = 0; j < ft->nlevels; ++j) {
        const int v = ft->versus && ft->versus[j] >= 0 ? ft->versus[j] : ft->level[j];
        largest = v > largest ? v : largest;
    }
    return largest > 9 ? digits(largest) : 1;
}

// The part of a contrast label before "vs". FVC_user contrasts show their number even when value
// labels exist.
std::string contrast_degree_label(const ms_fterm *ft, int index, const vlab_set *labels)
{
    const int L = ft->level[index];
    if (polynomial(ft->coding)) {
        if (const char *d = degree_name(L)) return d;
        return "degree " + std::to_string(L);
    }
    if (ft->coding == FVC_user) return std::to_string(L);
    return fv_level_label(L, labels, 0);
}

std::string contrast_ref_label(const ms_fterm *ft, int index, const vlab_set *labels)
{
    const int L = ft->level[index];
    // A missing versus array and a negative entry both mean that the contrast has no single
    // reference level; the switch below then picks a word or a sign.
    const int V = ft->versus ? ft->versus[index] : -1;
    const int vw = fterm_versus_width(ft);
    // Numbers are padded to the widest versus level so that references line up; with a label set
    // no padding is applied.
    auto lab = [&](int x) { return labels ? fv_level_label(x, labels, 0) : fv_level_label(x, nullptr, vw); };
    switch (ft->coding) {
    case FVC_default:
    case FVC_r: return V < 0 ? "base" : lab(V);
    case FVC_a: return V < 0 ? "next" : lab(V);
    case FVC_ar: return V < 0 ? "prev" : lab(V);
    case FVC_g:
    case FVC_gw: return "mean";
    case FVC_h:
    // The blank before a versus level fills the place of the sign: level 2 alone gives ">2", with
    // versus level 3 it gives " 3".
    case FVC_hw: return V < 0 ? ">" + lab(L) : " " + lab(V);
    case FVC_j:
    case FVC_jw: return V < 0 ? "<" + lab(L) : " " + lab(V);
    // An empty text tells contrast_label to leave out " vs ".
    default: return "";
    }
}

std::string contrast_label(const ms_fterm *ft, int index, const vlab_set *labels)
{
    const std::string degree = contrast_degree_label(ft, index, labels);
    const std::string ref = contrast_ref_label(ft, index, labels);
    const int w = fterm_level_width(ft);
    // The padding stands before the parenthesis: level 3 of an uncompared FVC_r factor with levels
    // up to 12 gives " (3 vs base)".
    std::string out(static_cast<size_t>(w > cols(degree) ? w - cols(degree) : 0), ' ');
    out += "(" + degree;
    if (!ref.empty()) out += " vs " + ref;
    return out + ")";
}

std::string contrast_vs_label(const ms_fterm *ft, int index, const vlab_set *labels)
{
    const int w = fterm_level_width(ft);
    const int L = ft->level[index];
    const int V = ft->versus && ft->versus[index] >= 0 ? ft->versus[index] : L;
    // Both sides use the width of the levels, not that of fterm_versus_width, and neither is
    // padded when labels are used.
    return fv_level_label(L, labels, labels ? 0 : w) + " vs " + fv_level_label(V, labels, labels ? 0 : w);
}

// ---- splitting and wrapping ------------------------------------------------------------------

namespace {

int wrap_text(const char *text, int width, int maxlines, strpool *pool, bool words)
{
    std::string t = text;
    // At least 3 columns, so that taking two for ".." below cannot give a negative width.
    if (width < 3) width = 3;
    // A trailing separator is kept for the last line.
    std::string trail;
    if (!t.empty() && std::strchr("#)*>@|", t.back())) {
        trail = t.substr(t.size() - 1);
        t.pop_back();
    }
    // Only ")" has a column reserved. Other separators can make the last line one column wider
    // than width, which callers allow for by passing the column width less one.
    const int room = width - (trail == ")" ? 1 : 0);
    // The text stays on one line when it fits, when no line limit is given, or when it has no
    // blank to break at in word mode; ms_label_fit then works on it in place.
    if (maxlines <= 0 || cols(t) <= room || (words && t.find(' ') == std::string::npos)) {
        // The extra zero bytes end the text, since memcpy does not copy a terminator.
        std::vector<char> b(t.size() + trail.size() + 8, '\0');
        std::memcpy(b.data(), (t + trail).c_str(), t.size() + trail.size());
        ms_label_fit(b.data(), width);
        return strpool_add(pool, b.data());
    }
    int lines = 0;
    while (!t.empty()) {
        std::string piece, rest;
        if (cols(t) <= room) {
            piece = t;
        } else if (words) {
            // "aaa bbb ccc" in 7 columns first takes "aaa bbb" and goes back to its last blank,
            // giving "aaa" and then "bbb ccc". The blank after the cut is not seen, so "bbb" moves
            // down too.
            std::string fits = head_cols(t, room, nullptr);
            size_t at = fits.rfind(' ');
            // Without a usable blank the word is cut at the room; a break at position 0 would give
            // an empty piece and no progress.
            if (at == std::string::npos || at == 0) at = fits.size();
            piece = t.substr(0, at);
            rest = t.substr(at);
        } else {
            piece = head_cols(t, room, &rest);
        }
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        ++lines;
        // The last permitted line gives up two columns for the ".." that shows text was dropped.
        if (lines == maxlines && !rest.empty()) {
            // The cut line is still the label's last: it keeps the separator
            // that joins it to the next part of an interaction.
            std::string cut = head_cols(piece, room - 2, nullptr);
            return strpool_add(pool, (cut + ".." + trail).c_str());
        }
        if (rest.empty()) piece += trail;
        if (int rc = strpool_add(pool, piece.c_str())) return rc;
        t = rest;
    }
    return 0;
}

}  // namespace

// Breaks at blanks where it can; a single long word is not wrapped but kept as one line.
int label_wrap_words(const char *text, int width, int maxlines, strpool *pool)
{
    return wrap_text(text, width, maxlines, pool, true);
}

// Breaks at the column limit, also within words.
int label_wrap_width(const char *text, int width, int maxlines, strpool *pool)
{
    return wrap_text(text, width, maxlines, pool, false);
}

int rowlabel_split_name(const std::string &text, int width, const char *sep, strpool *pool)
{
    const std::string tail = sep ? sep : "";
    // Entry 0 is always the whole text with its separator. If it fits it is the only entry, and
    // callers that want pieces alone skip it when the pool holds more.
    if (int rc = strpool_add(pool, (text + tail).c_str())) return rc;
    if (cols(text + tail) <= width) return 0;
    std::string rest = text;
    const size_t dot = rest.find('.');
    // A dot inside brackets is not the end of a prefix. Without a bracket find gives npos, the
    // largest value, so the test still passes.
    if (dot != std::string::npos && rest.find('[') > dot) {
        const std::string prefix = rest.substr(0, dot + 1);
        if (cols(prefix) > width) {
            if (int rc = add_chunks(pool, prefix, width - 1)) return rc;
        } else if (int rc = strpool_add(pool, prefix.c_str())) {
            return rc;
        }
        rest = rest.substr(dot + 1);
    }
    const size_t open = rest.find('[');
    if (open != std::string::npos && rest.back() == ']' && cols(rest) > width) {
        // The name leaves one column for the bracket.
        std::string line = abbrev(rest.substr(0, open), width - 1) + "[";
        std::string inner = rest.substr(open + 1, rest.size() - open - 2);
        size_t start = 0;
        while (start <= inner.size()) {
            size_t end = inner.find_first_of("#>", start);
            const std::string comp = inner.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::string mark = end == std::string::npos ? "]" : inner.substr(end, 1);
            int left = width - cols(line);
            // A component needs at least 5 columns or it starts a new line. "Factor1[school>id]"
            // in 12 columns has 4 left after "Factor1[", so the lines are "Factor1[" and
            // "school>id]".
            if (left < 5) {
                if (int rc = strpool_add(pool, line.c_str())) return rc;
                line.clear();
                left = width;
            }
            // Each component keeps the separator that follows it, and the last one takes the
            // closing bracket.
            line += abbrev(comp, left - 1) + mark;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // The caller's separator belongs after the last line only.
        return strpool_add(pool, (line + tail).c_str());
    }
    return strpool_add(pool, (abbrev(rest, width - cols(tail)) + tail).c_str());
}

int rowlabel_split_interaction(const std::string &text, int width, strpool *pool)
{
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("#*@|", start);
        // The separator stays at the end of its part, so a line that ends in one shows that the
        // term goes on.
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
        if (cols(piece) > width) {
            // The line collected so far goes out first, or the parts would be stored out of order.
            if (!line.empty()) {
                if (int rc = strpool_add(pool, line.c_str())) return rc;
                line.clear();
            }
            const bool has_sep = end != std::string::npos;
            std::string body = has_sep ? piece.substr(0, piece.size() - 1) : piece;
            strpool *tmp = strpool_new("_ms_rowlabel");
            if (!tmp) return 950;
            // The separator is passed apart from the name, with one column taken off the width for
            // it, so that abbreviating cannot remove it.
            int rc = rowlabel_split_name(body, width - (has_sep ? 1 : 0), has_sep ? piece.substr(piece.size() - 1).c_str() : nullptr, tmp);
            for (int i = tmp->count > 1 ? 1 : 0; rc == 0 && i < tmp->count; ++i) rc = strpool_add(pool, tmp->items[i]);
            strpool_free(tmp);
            if (rc) return rc;
        } else if (cols(line + piece) > width) {
            // The line cannot be empty here, because the piece alone fits. "1.a#2.b#c.weight" in 8
            // columns gives "1.a#2.b#" and "c.weight".
            if (int rc = strpool_add(pool, line.c_str())) return rc;
            line = piece;
        } else {
            line += piece;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!line.empty()) return strpool_add(pool, line.c_str());
    return 0;
}

// ---- element display pieces ---------------------------------------------------------------

namespace {

// Stores either the piece or its chunks, never both, unlike add_op_lines.
int add_piece(strpool *pool, const std::string &piece, int width)
{
    if (cols(piece) > width) return add_chunks(pool, piece, width);
    return strpool_add(pool, piece.c_str());
}

int var_pieces(strpool *pool, const ms_part &p, bool omitted, bool in_iterm, int width)
{
    // An omitted variable gives "o." alone and "co." inside an interaction; with operator L2 these
    // are "oL2." and "coL2.". A plain variable outside an interaction has no prefix entry.
    std::string lead = in_iterm ? (omitted ? "co" : "c") : (omitted ? "o" : "");
    lead += p.op;
    if (!lead.empty() || in_iterm) lead += ".";
    if (!lead.empty())
        if (int rc = add_piece(pool, lead, width)) return rc;
    const std::string name = (p.has_e ? "e." : "") + std::string(p.name);
    // Below 5 columns the name is cut into chunks instead of being abbreviated.
    return add_piece(pool, width < 5 ? name : abbrev(name, width), width);
}

int factor_pieces(strpool *pool, const ms_part &p, int width)
{
    // The parts are written in a fixed order: an omitted level 3 with versus level 1 and no
    // contrast or operator is "3vs1o.". A base mark hides an omitted mark.
    std::string lead = contrast_prefix(p.coding) + std::to_string(p.level);
    if (p.versus >= 0) lead += "vs" + std::to_string(p.versus);
    if (p.base) lead += "b";
    else if (p.omit) lead += "o";
    lead += std::string(p.op) + ".";
    if (int rc = add_piece(pool, lead, width)) return rc;
    return add_piece(pool, p.name, width);
}

int latent_pieces(strpool *pool, const ms_part &p, int width)
{
    std::string t = p.name;
    if (p.nidvars > 0) {
        t += "[";
        for (int k = 0; k < p.nidvars; ++k) {
            // Only the components are shortened. With width 12 and two of them each may take 12 /
            // 3 + 5 = 9 columns; if the whole is still too wide, add_piece cuts it.
            t += abbrev(p.idname[k], width > 10 ? width / (p.nidvars + 1) + 5 : 5);
            if (k + 1 < p.nidvars) t += p.idop[k] ? p.idop[k] : '#';
        }
        t += "]";
    }
    return add_piece(pool, t, width);
}

int function_pieces(strpool *pool, const ms_func_part &f, int width)
{
    // Indexed by the MS_FT_ constants, so the order of this table must follow theirs; kinds
    // outside the range use the name in the record.
    static const char *names[] = {"", "mean(", "var(", "cov(", "corr(", "sd("};
    std::string t = f.type >= MS_FT_mean && f.type <= MS_FT_sd ? names[f.type] : std::string(f.name) + "(";
    for (int a = 0; a < f.nargs; ++a) {
        // argsep[a] stands before argument a, while idop in a latent part stands after its
        // component.
        if (a > 0) t += f.argsep[a] ? f.argsep[a] : ',';
        // The position is an index into the array that argtype selects: facs, Lvars or vars.
        const int pos = f.argpos[a];
        switch (f.argtype[a]) {
        case MS_ST_factor: t += std::to_string(f.facs[pos].level) + "." + f.facs[pos].name; break;
        case MS_ST_latent: t += f.Lvars[pos].name; break;
        default:
            t += std::string(f.vars[pos].has_e ? "e." : "") + f.vars[pos].name;
            break;
        }
    }
    return add_piece(pool, t + ")", width);
}

}  // namespace

int spec_label_lines(const ms_eldesc *desc, int width, int wide, strpool *pool, char *buffer)
{
    (void)buffer;
    const int W = width + (wide ? 20 : 0);
    // A term with a single part hands its prefix and name to the pool as separate entries.
    // Interactions and products instead continue below, where each part is one entry.
    switch (desc->type) {
    case MS_TT_simple:
    case MS_TT_error: return var_pieces(pool, desc->vars[0], desc->omit != 0, false, W);
    case MS_TT_factor: return factor_pieces(pool, desc->facs[0], W);
    case MS_TT_latent: return latent_pieces(pool, desc->Lvars[0], W);
    case MS_TT_function: return desc->nfuncs > 0 ? function_pieces(pool, desc->funcs[0], W) : 0;
    default: break;
    }
    const char sep = desc->type == MS_TT_product ? '*' : '#';
    std::vector<std::string> parts;
    // Joins the pieces of one part again, so that its separator can be added to the whole before
    // it is cut to width. The temporary pool is freed on failure too.
    auto collect = [&](auto fn) {
        strpool *tmp = strpool_new("_ms_rowlabel");
        if (!tmp) return 950;
        int rc = fn(tmp);
        std::string joined;
        for (int i = 0; rc == 0 && i < tmp->count; ++i) joined += tmp->items[i];
        strpool_free(tmp);
        if (rc == 0) parts.push_back(joined);
        return rc;
    };
    for (int f = 0; f < desc->nfuncs; ++f)
        if (int rc = collect([&](strpool *t) { return function_pieces(t, desc->funcs[f], W); })) return rc;
    auto facs = [&]() {
        for (int k = 0; k < desc->nfacs; ++k)
            if (int rc = collect([&](strpool *t) { return factor_pieces(t, desc->facs[k], W); })) return rc;
        return 0;
    };
    auto vars = [&]() {
        for (int k = 0; k < desc->nvars; ++k)
            if (int rc = collect([&](strpool *t) { return var_pieces(t, desc->vars[k], desc->vars[k].omit != 0, true, W); }))
                return rc;
        return 0;
    };
    // Only products keep the order in which they were written; in interactions factors always
    // precede variables.
    if (desc->type == MS_TT_product && desc->varfirst) {
        if (int rc = vars()) return rc;
        if (int rc = facs()) return rc;
    } else {
        if (int rc = facs()) return rc;
        if (int rc = vars()) return rc;
    }
    for (int k = 0; k < desc->nLvars; ++k)
        if (int rc = collect([&](strpool *t) { return latent_pieces(t, desc->Lvars[k], W); })) return rc;
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string p = parts[k];
        if (k + 1 < parts.size()) {
            // A nonzero atbar entry replaces the usual separator. The test on nfacs keeps the
            // index within the factors, and no separator follows the last part.
            const bool at = static_cast<int>(k) < desc->nfacs && desc->atbar[k];
            p += at ? static_cast<char>(desc->atbar[k]) : sep;
        }
        if (int rc = add_piece(pool, p, W)) return rc;
    }
    return 0;
}

// ---- the row builders ------------------------------------------------------------------------

int rowlabel_element(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                     const fvdispopts *opts)
{
    (void)scratch;
    // The row's pools are appended to, and marks such as mark_base, mark_empty and slashname are
    // only ever set to 1, so the caller must pass a row that is cleared.
    if (!ms || index < 0 || index >= ms->nel) return 1000;
    fvdispopts defaults{};
    if (!opts) {
        defaults.width = 12;
        opts = &defaults;
    }
    // A copy, so that raising the width to the minimum of 7 does not change the caller's options.
    fvdispopts o = *opts;
    if (o.width < 7) o.width = 7;
    const ms_element *el = ms->heap[index].h_el;
    const int type = term_type(el->term);
    // An element without a term has type -1; it is recorded as kind 0 and labelled by its plain
    // text in the default case.
    row->kind = static_cast<uint32_t>(type < 0 ? 0 : type);
    int rc = 0;
    switch (type) {
    case MS_TT_simple: rc = label_simple(ms, first, index, row, &o, MS_TT_simple); break;
    case MS_TT_error: rc = label_simple(ms, first, index, row, &o, MS_TT_error); break;
    case MS_TT_factor: rc = label_factor(ms, first, index, row, &o); break;
    case MS_TT_latent: rc = label_latent(ms, first, index, row, &o); break;
    case MS_TT_function: rc = label_function(ms, first, index, row, &o); break;
    case MS_TT_interaction:
    case MS_TT_product: rc = label_interaction(ms, first, index, row, &o); break;
    default: {
        std::vector<char> text(PARSE_TOKEN_SIZE);
        rc = ms_element_text(ms, index, 2, 0, 1, 1, text.data(), PARSE_TOKEN_SIZE);
        if (rc == 0) rc = strpool_add(row->name, text.data());
        row->newgroup = 1;
        break;
    }
    }
    if (rc) return rc;
    if (index == first && (type == MS_TT_factor || type == MS_TT_function || type == MS_TT_interaction ||
                           type == MS_TT_product))
        row->newgroup = 1;
    // Must follow the switch: it overrides the gap that the builder chose, so that free parameters
    // are not set apart.
    if (el->freeparm) row->apart = 0;
    return 0;
}

int rowlabel_element_alt(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                         const fvdispopts *opts)
{
    if (!ms || index < 0 || index >= ms->nel) return 1000;
    const ms_element *el = ms->heap[index].h_el;
    const int type = term_type(el->term);
    const char *eqname = el->eq ? el->eq->eq : "";
    if (std::strlen(eqname) >= 1338) return 198;
    // The scope returns the record on every way out of this function.
    ms_desc_scope eq_scope;
    ms_eldesc *eq = eq_scope.p;
    if (!eq) return 950;
    parse_ctx local{};
    // The equation is read with at least the 11.00 grammar, since older ones do not separate parts
    // at "#".
    const int version = interp.version >= 1100 ? interp.version : 1100;
    // Read quietly as a term alone. A name that is empty or does not parse is no error; the
    // equation just counts as an ordinary one.
    const bool parsed = eqname[0] && ms_desc_parse(&local, eq, eqname, version, 1, 2, 1) == 0;
    const bool eq_function = parsed && eq->type == MS_TT_function;
    bool group = false;
    std::string header;
    if (!eq_function) {
        if (type == MS_TT_factor) {
            group = true;
            header = "_cons";
        } else if (type == MS_TT_interaction) {
            const auto *it = static_cast<const ms_iterm *>(el->term->rec);
            // One factor with one variable, such as 2.g#c.x, is shown as level 2 under the header
            // x. Other interactions go to rowlabel_element.
            if (it->nfacs == 1 && it->nvars == 1 && !it->product) {
                group = true;
                const ms_sterm *v = it->var[0];
                header = (v->op && v->op[0] ? std::string(v->op) + "." : "") + str_or(v->name);
            }
        }
    } else if (type == MS_TT_factor) {
        const ms_func_part &fp = eq->funcs[0];
        // For cov and corr with two variables the second one names the row: under "cov(x1,x2)" it
        // is x2, under "mean(y)" it is y.
        const int which = (fp.type == MS_FT_cov || fp.type == MS_FT_corr) && fp.nvars > 1 ? 1 : 0;
        if (fp.nvars > which) {
            const ms_part &p = fp.vars[which];
            header = std::string(p.has_e ? "e." : "") + (p.op[0] ? std::string(p.op) + "." : "") + p.name;
        }
        group = true;
    } else {
        const ms_func_part &fp = eq->funcs[0];
        const bool named = fp.type != MS_FT_sd && fp.type != MS_FT_other && fp.nvars > 0;
        const int which = (fp.type == MS_FT_cov || fp.type == MS_FT_corr) && fp.nvars > 1 ? 1 : 0;
        const std::string name = named ? std::string(fp.vars[which].name) : "";
        // Under a function equation a term other than a factor is labelled as a variable, and its
        // kind follows the "e." of the variable chosen.
        row->kind = fp.nvars > which && fp.vars[which].has_e ? MS_TT_error : MS_TT_simple;
        if (int rc = strpool_add(row->name, ((fp.nvars > which && fp.vars[which].has_e ? "e." : "") + name).c_str()))
            return rc;
        row->newgroup = 1;
        row->mark_omit = el->omit;
        return 0;
    }
    if (!group) return rowlabel_element(ms, first, index, scratch, row, opts);
    // A factor row under a header: the level of the element's factor.
    const ms_fterm *ft = nullptr;
    int li = 0;
    if (type == MS_TT_factor) {
        ft = static_cast<const ms_fterm *>(el->term->rec);
        li = el->level;
    } else {
        const auto *it = static_cast<const ms_iterm *>(el->term->rec);
        ft = it->factor[0];
        // Only interactions with a single factor come this far, so the entry at the start of the
        // cell is that factor's level index.
        li = it->levels[el->level * it->nfacs];
    }
    row->kind = MS_TT_factor;
    if (int rc = rowlabel_split_name(header, opts ? opts->width : 12, nullptr, row->name)) return rc;
    const vlab_set *labels = opts && opts->fvlabel == 1 ? fv_vlabel_find(ft->name, false) : nullptr;
    if (!(opts && opts->nolevel))
        if (int rc = strpool_add(row->level, fv_level_label(ft->level[li], labels, 0).c_str())) return rc;
    row->nlevparts = 1;
    const ms_element *prev = index > first ? ms->heap[index - 1].h_el : nullptr;
    row->newgroup = !prev || prev->term != el->term;
    row->apart = 0;
    row->mark_omit = el->omit;
    return 0;
}

// Returns false exactly when a variable name has been written to varname_out, and true in all
// other cases, with varname_out left empty. The buffer must hold MS_EQ_MAX + 1 bytes.
bool ms_eq_is_named_cons(const ms_stripe *ms, int index, char *varname_out)
{
    varname_out[0] = '\0';
    if (!ms || index < 0 || index >= ms->nel) return true;
    const ms_element *el = ms->heap[index].h_el;
    const ms_sterm *s = sterm_of(el, MS_TT_simple);
    // Only a plain _cons in an equation that has both a name and a prefix can carry a variable
    // name.
    if (!s || str_or(s->name) != "_cons" || !el->eq || !el->eq->eq[0] || !el->eq->eqprefix[0]) return true;
    std::string name = el->eq->eq;
    const std::string prefix = el->eq->eqprefix;
    // Prefix "a" and equation "a_x" leave "x": the prefix goes first, then one underscore. A name
    // that does not start with the prefix keeps its beginning, apart from an underscore.
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return true;
    parse_ctx local{};
    // What is left must parse as a simple variable without an operator, so "L.x" or a factor level
    // gives true. The version is fixed, so the answer does not depend on the user's setting.
    const bool plain = ms_desc_parse(&local, desc, name.c_str(), 1510, 1, 2, 1) == 0 && desc->type == MS_TT_simple &&
                       !desc->vars[0].op[0];
    ms_desc_free(desc);
    if (!plain) return true;
    std::snprintf(varname_out, MS_EQ_MAX + 1, "%s", name.c_str());
    return false;
}
