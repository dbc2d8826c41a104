// The factor-variable varlist parser: recursive descent over tokens that
// builds an fvlist through the term and record operations. An operator
// prefix written before a parenthesised group applies to every item inside
// it through the state that travels down the descent.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/parse/fv/fv_parse_internal.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"

// Turns varlist text into the terms of an fvlist. fvlist_parse runs list_setup, whose list_step
// reads items until a terminator; each item is classified by looking ahead and handed to the
// element, group, bound list, contrast or interaction reader, and these call each other for nested
// parts. Prefix state goes down as copies of fv_state, so it does not leak to a sibling item.
// Records sit in numbered global slots: 0 is the current one, and nested levels park theirs
// elsewhere and must move them back. A nonzero return is an error code and is passed straight up.
const char FV_SEP[] = " \\\"'`:;,<>/!@|#$%^&()-+=[]{}";

namespace {

constexpr int MSG_NOT_ALLOWED = 25;
constexpr int MSG_REQUIRED = 26;
constexpr size_t NAME_LIMIT = 128;
// Lies outside the slots 1 to 16 that clear_save_slots empties and that interaction uses for its
// depths, so a parked enclosing list does not collide with them.
constexpr int SLOT_ASIDE = 18;

bool is_inter_op(char c) { return c == '#' || c == '@' || c == '|'; }
bool terminator(const std::string &t) { return name_is_syntax_word(t.c_str()) || t == "[" || t == ")"; }

const char *skip_blanks(const char *p)
{
    while (*p == ' ') ++p;
    return p;
}

// After the bracket at p that opens a group, the character after its
// matching close; null when it is not closed.
const char *match_close(const char *p, char open, char close)
{
    // Counts only the one kind of bracket it was given. For "(a(b))c" the depth runs 1, 2, 1, 0
    // and the result points at c.
    int depth = 0;
    for (; *p; ++p) {
        if (*p == open) ++depth;
        else if (*p == close && --depth == 0) return p + 1;
    }
    return nullptr;
}

// The raw token at p: characters up to a separator.
const char *raw_token_end(const char *p)
{
    while (*p && !std::strchr(FV_SEP, *p)) ++p;
    return p;
}

// What item dispatches on: an interaction is recognised by the operator after its first operand, a
// group is a prefix directly before a parenthesis, and a bare parenthesis or brace opens a bound
// list or a contrast.
enum item_class { IT_ELEMENT, IT_INTERACTION, IT_GROUP, IT_BOUND, IT_CONTRAST };

// Classifies the item whose first token tok lies at start, after is the
// text right after it; nothing is read.
item_class classify(const std::string &tok, const char *start, const char *after)
{
    if (tok == "(" || tok == "{") {
        const char *q = match_close(start, tok[0], tok == "(" ? ')' : '}');
        // The operator after the closing bracket decides, so "(a b)#c" is an interaction while "(a
        // b) c" starts with a bound list.
        if (q && is_inter_op(*skip_blanks(q))) return IT_INTERACTION;
        return tok == "(" ? IT_BOUND : IT_CONTRAST;
    }
    const char *p = after;
    std::string t = tok;
    // A parenthesis after a token is either a group or the level list of an operator. "i.(a b)"
    // has a token ending in a dot and is a group at once; "i(1 2).x" skips the level list, finds
    // ".x" with no parenthesis after it and is an element; "i(1 2).(a b)" goes round again with
    // "." and becomes a group.
    if (*p == '(') {
        for (;;) {
            if (!t.empty() && (t.back() == '.' || t.back() == ')')) return IT_GROUP;
            const char *q = match_close(p, '(', ')');
            if (!q) return IT_ELEMENT;
            if (*q == '(') return IT_GROUP;
            if (!*q || *q == ' ' || *q == ',' || *q == '#' || *q == ')')
                return is_inter_op(*skip_blanks(q)) ? IT_INTERACTION : IT_ELEMENT;
            const char *e = raw_token_end(q);
            t.assign(q, e);
            if (*e != '(') return is_inter_op(*skip_blanks(e)) ? IT_INTERACTION : IT_ELEMENT;
            p = e;
        }
    }
    if (*p == '[') {
        const char *q = match_close(p, '[', ']');
        return q && is_inter_op(*skip_blanks(q)) ? IT_INTERACTION : IT_ELEMENT;
    }
    return is_inter_op(*skip_blanks(p)) ? IT_INTERACTION : IT_ELEMENT;
}

std::string next(parse_ctx *pc) { return tok_next(pc, FV_SEP); }

// The position the next read starts from.
const char *raw_pos(const parse_ctx *pc) { return pc->pushed_back && pc->token_start ? pc->token_start : pc->position; }

// A pushed-back token would make the next read start from its old place, so the push-back is
// dropped together with the move.
void set_pos(parse_ctx *pc, const char *p)
{
    pc->position = const_cast<char *>(p);
    pc->pushed_back = 0;
    pc->token_start = nullptr;
}

int too_long_operator()
{
    err_print("operator too long\n");
    return 1000;
}

// Wipes levels, base and coding so that a c. prefix does not inherit those of an enclosing i.
// prefix. The c, o and e marks are left as they are.
void empty_factor_part(fvop_spec *s)
{
    s->levels.clear();
    s->marks.clear();
    s->omit.clear();
    s->levels_given = 0;
    s->base = fvop_base();
    s->coding = FVC_default;
    s->i = s->b = s->v = 0;
    s->versus = -1;
}

// Applies the c., i. and e. marks of a prefix to a state.
void take_marks(fv_state *st, bool group)
{
    // The order of the tests ranks the marks: c beats i, and i beats e and also clears an e_flag
    // inherited from outside. The o mark of a c. group is kept in o_group, which plain_terms
    // honours alongside ops.o.
    if (st->ops.c) {
        st->factor_default = 0;
        const uint8_t o = st->ops.o;
        empty_factor_part(&st->ops);
        if (group && o) st->o_group = 1;
        if (st->ops.e) st->e_flag = 1;
    } else if (st->ops.i) {
        st->factor_default = 1;
        st->e_flag = 0;
    } else if (st->ops.e) {
        st->e_flag = 1;
    }
}

// Frees the working lists of a step on every path.
struct working_lists {
    // The entries start as null and are set back to null after an early free, so the destructor
    // does not free the same list twice.
    fvlist *l[3] = {};
    ~working_lists()
    {
        for (fvlist *p : l) fvlist_free(p, false);
    }
    bool make(int n)
    {
        for (int i = 0; i < n; ++i)
            if (!(l[i] = fvlist_create())) return false;
        return true;
    }
};

}  // namespace

// Capacity is the number of known names, set in element; an element that would exceed it fails
// with 103 and the list stays as it was.
int fv_element::add_var(int v)
{
    if (static_cast<int>(vars.size()) >= capacity) return err_report(103);
    vars.push_back(v);
    return 0;
}

int fv_element::add_latent(int i)
{
    if (static_cast<int>(latent.size()) >= capacity) return err_report(103);
    latent.push_back(i);
    return 0;
}

// Rebuilds the k-th operator of a prefix as text and adds the dot, so that ts_op_parse receives it
// as it would be typed in front of a name.
int fv_parse_op(const tsop_prefix &ops, int k, ts_operator *op, std::string *text)
{
    tsop_text(ops, k, text);
    return ts_op_parse(op, (*text + ".").c_str());
}

std::string fv_parser::next_token() { return next(pc); }

const char *fv_parser::names() const { return ctx->name_table ? ctx->name_table : dsa_sys.mirror.nam; }
int fv_parser::name_count() const
{
    return ctx->name_table ? ctx->name_count : static_cast<int>(dsa_sys.mirror.K);
}
// Names lie in fixed slots of DSA_NAME_SLOT bytes and v counts from 1, so variable 3 starts two
// slots in. An out-of-range v gives an empty name, not a stray pointer.
const char *fv_parser::var_name(int v) const
{
    if (v < 1 || v > name_count()) return "";
    return names() + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
}
// The type array belongs to the dataset in memory, so it is not consulted when replaced() holds or
// v is outside that dataset; the answer is then false.
bool fv_parser::is_string_var(int v) const
{
    if (replaced() || v < 1 || v > static_cast<int>(dsa_sys.mirror.K)) return false;
    const storage_type t = dsa_sys.mirror.typ[v - 1];
    return storage_type_is_str(t) || t == ST_STRL;
}

// Gives a positive 1-based variable number or a negated error code, which callers turn back with a
// minus sign. Abbreviations count only when exact is false and interp.varabbrev is on.
int fv_parser::lookup(const std::string &name, bool exact) const
{
    const int n = name_count();
    const int v = varname_lookup(name.c_str(), 1, exact || !interp.varabbrev, names(), n);
    if (v < 0) return v;
    if (v > n) return -err_variable_not_found(name.c_str());
    return v;
}

int fv_parser::list_step(fvlist *list, const fv_state &st)
{
    std::string tok = next(pc);
    if (tok == "/") {
        err_print("invalid use of '/'\n");
        return 198;
    }
    // The terminator is not consumed: it is pushed back after the loop, and the caller decides
    // whether it is the closing parenthesis it needs, a comma or an error.
    while (!terminator(tok)) {
        tok_push_back(pc);
        if (int rc = item(list, st)) return rc;
        tok = next(pc);
        if (tok == "/") {
            if (!st.allow_slash) {
                err_print("'/' not allowed in varlist\n");
                return 198;
            }
            if (st.bound) {
                err_print("'/' not allowed in a bound varlist\n");
                return 198;
            }
            // The slash is recorded on the term before it: in "a b / c" two terms exist when it is
            // read, so slash[1] is set. A slash before the first item has already been refused
            // above.
            if (list->n_terms > 0) {
                list->slash[list->n_terms - 1] = 1;
                list->has_slash = 1;
            }
            tok = next(pc);
        }
        // A list nested in an interaction operand leaves them alone, because the whole interaction
        // is still one item of the outer list.
        if (!st.in_interaction) {
            // o. marks and o lists live for one item.
            nobj_free_kind(FVK_OMITMARK);
            nobj_free_kind(FVK_OLIST);
        }
    }
    tok_push_back(pc);
    return 0;
}

int fv_parser::item(fvlist *list, const fv_state &st)
{
    const std::string tok = next(pc);
    // classify needs the start of the token to match brackets from it, while pc->position is
    // already past the token. The token is pushed back afterwards, so the chosen reader sees the
    // item from its beginning.
    const char *start = pc->token_start ? pc->token_start : pc->position;
    const item_class c = classify(tok, start, pc->position);
    tok_push_back(pc);
    switch (c) {
    case IT_INTERACTION: return interaction(list, st);
    case IT_GROUP: return group(list, st);
    case IT_BOUND: return bound_list(list, st);
    case IT_CONTRAST: return contrast(list, st);
    default: return element(list, st, true);
    }
}

// Unlike item, this does not look for a following operator. Classifying here would see the "#" of
// "a#b" again and enter interaction without end; instead the operator is left for the loop of the
// caller, which joins operands from left to right.
int fv_parser::operand(fvlist *list, const fv_state &st)
{
    const std::string tok = next(pc);
    const bool paren_next = *pc->position == '(';
    tok_push_back(pc);
    if (tok == "(") return bound_list(list, st);
    if (tok == "{") return contrast(list, st);
    if (paren_next && !tok.empty() && (tok.back() == '.' || tok.back() == ')')) return group(list, st);
    return element(list, st, true);
}

int fv_parser::interaction(fvlist *list, const fv_state &st)
{
    working_lists w;
    if (!w.make(3)) return 950;
    fvlist *result = w.l[0], *right = w.l[1], *product = w.l[2];
    // The depth limit keeps aside within 1 to 16, the range that clear_save_slots empties.
    if (st.depth > 15) {
        err_print("too many terms in interaction\n");
        return 103;
    }
    const bool tracking = fv_term_tracking();
    const int aside = st.depth + 1;
    // The records of the enclosing level wait in the slot of this depth.
    if (tracking) fv_slot_move_fvars(0, aside);
    fv_slot_move_iterms(0, aside);
    fv_state inner = st;
    // Inside an interaction a bare name is a factor variable, so a#b reads as i.a#i.b; a c. prefix
    // switches this off again in take_marks.
    inner.factor_default = 1;
    inner.in_interaction = 1;
    inner.depth = st.depth + 1;
    if (int rc = operand(result, inner)) return rc;
    for (;;) {
        std::string tok = next(pc);
        if (tok.size() != 1 || !is_inter_op(tok[0])) {
            tok_push_back(pc);
            break;
        }
        char op = tok[0];
        if (op == '@' && !st.allow_at) {
            err_print("'@' not allowed in varlist\n");
            return 198;
        }
        if (op == '|' && !st.allow_at && !st.allow_slash) {
            err_print("'|' not allowed in varlist\n");
            return 198;
        }
        bool full = false;
        if (op == '#') {
            if (next(pc) == "#") full = true;
            else tok_push_back(pc);
        }
        if (int rc = operand(right, inner)) return rc;
        if (int rc = fvlist_cross_terms(product, result, right, op)) return rc;
        // For "##" the operands stay beside their product: a##b leaves a, b and a#b in result,
        // which then serve as the left side of the next operator.
        if (full) {
            if (int rc = fvlist_append_terms(result, right, true)) return rc;
            if (int rc = fvlist_append_terms(result, product, true)) return rc;
        } else {
            // For a single operator the operands are dropped before the product is added, so a#b
            // leaves no main effects behind.
            fvlist_reset(result, true);
            fvlist_reset(right, true);
            if (int rc = fvlist_append_terms(result, product, false)) return rc;
        }
    }
    if (tracking) {
        if (int rc = fvlist_cells_expand(result)) return rc;
        fv_slot_move_fvars(aside, 0);
    }
    // The enclosing records must leave the aside slot before the result's own move into it;
    // otherwise the reset of that slot further down would take them along.
    fv_slot_move_iterms(aside, 0);
    fvlist_move_iterms_to_slot(result, aside);
    fvlist_move_terms_to_slot(result, aside);
    const int rc = fvlist_copy_terms(list, result);
    // The working lists go before the slot that holds their terms is emptied, and rc is looked at
    // only after that, so a failed copy cleans up as well.
    for (fvlist *&p : w.l) {
        fvlist_free(p, false);
        p = nullptr;
    }
    fvlist_reset_slot(nullptr, aside);
    if (rc) return rc;
    if (tracking) fv_slot_drop_unregistered_fvars();
    return 0;
}

int fv_parser::group(fvlist *list, const fv_state &st)
{
    fv_state inner = st;
    // Makes list_step refuse a "/" inside the parentheses.
    inner.bound = 1;
    std::string ts;
    if (int rc = fvop_parse(pc, &ts, &inner.ops, 1, inner.allow_at, inner.allow_latent, 0)) return rc;
    if (ctx->tsops_setting == SYNTAX_NOT_ALLOWED && !ts.empty()) return err_report(6101);
    take_marks(&inner, true);
    std::string joined;
    // Inherited and own operators are joined and applied to the finished list as a whole. The
    // inherited text is cleared so that the elements inside do not apply it a second time. Without
    // operators of its own, the group passes the inherited text down to its elements.
    if (!ts.empty()) {
        joined = inner.tsop_text + ts;
        if (joined.size() > static_cast<size_t>(TS_OP_PART_MAX)) return too_long_operator();
        inner.tsop_text.clear();
    }
    working_lists w;
    if (!w.make(1)) return 950;
    if (int rc = group_list(w.l[0], inner)) return rc;
    // The group's own operator list repeats every term once per operator.
    // The list is expanded where it stands: its variable records may be
    // shared with the enclosing list, so they must not move to a slot that
    // is cleared afterwards.
    if (!joined.empty())
        if (int rc = fvlist_apply_tsop_list(&w.l[0], joined.c_str())) return rc;
    const int aside = st.depth + 1;
    fvlist_move_iterms_to_slot(w.l[0], aside);
    fvlist_move_terms_to_slot(w.l[0], aside);
    // The copy is made while the group's terms sit in the aside slot, so clearing that slot
    // afterwards removes the working terms and leaves those of list.
    const int rc = fvlist_copy_terms(list, w.l[0]);
    fvlist_free(w.l[0], false);
    w.l[0] = nullptr;
    fvlist_reset_slot(nullptr, aside);
    return rc;
}

int fv_parser::group_list(fvlist *list, const fv_state &st)
{
    if (next(pc) != "(") return err_report(198);
    fv_state inner = st;
    if (int rc = list_step(list, inner)) return rc;
    // list_step also stops at "[" and at syntax words, so the closing parenthesis has to be
    // checked: a comma gives 101, anything else 132.
    const std::string tok = next(pc);
    if (tok == ",") return err_msg_arg("options", MSG_NOT_ALLOWED, 101);
    if (tok == ")") return 0;
    err_print("parentheses unbalanced\n");
    return 132;
}

int fv_parser::bound_list(fvlist *list, const fv_state &st)
{
    fv_state inner = st;
    inner.bound = 1;
    inner.in_group = 1;
    // Only an outermost bound list gets its own target and an entry in the bounds; one nested in a
    // group or an interaction adds its terms straight to the caller's list.
    const bool top = !st.in_group && !st.in_interaction;
    fvlist *target = list;
    if (top) {
        // Entry n is where a bound list starts and entry n + 1 where it ends. With two terms
        // already present and three added by the first bound list, the bounds become 2 and 5.
        if (list->bound_list_bounds[list->n_bound_lists] == 0)
            list->bound_list_bounds[list->n_bound_lists] = list->n_terms;
        // The enclosing list waits in slot 18, so the variables of the bound
        // list get records of their own.
        fvlist_move_to_slot(list, SLOT_ASIDE);
        target = fvlist_create();
        if (!target) {
            fvlist_free(list, true);
            return 950;
        }
    }
    // Every error after the move to slot 18 has to go through here, or the enclosing list would
    // stay parked there.
    auto fail = [&](int rc) {
        if (top) {
            fvlist_free(target, false);
            fvlist_move_to_slot(list, 0);
        }
        return rc;
    };
    if (next(pc) != "(") return fail(err_report(198));
    if (int rc = list_step(target, inner)) return fail(rc);
    const std::string tok = next(pc);
    if (tok == ",") {
        err_print("options not allowed in bound factor variable lists\n");
        return fail(198);
    }
    if (tok != ")") {
        err_print("parentheses unbalanced\n");
        return fail(132);
    }
    if (!top) return 0;
    // The enclosing list must be back in slot 0 before the append, so that the new terms join its
    // records.
    fvlist_move_to_slot(list, 0);
    int rc = fvlist_append_terms(list, target, false);
    fvlist_free(target, false);
    if (rc) return rc;
    if (list->n_bound_lists >= FV_BOUND_LISTS_MAX) return err_report(198);
    list->bound_list_bounds[++list->n_bound_lists] = list->n_terms;
    return 0;
}

int fv_parser::contrast_term(fvlist *list, const fv_state &st, int *pos)
{
    working_lists w;
    if (!w.make(3)) return 950;
    fvlist *a = w.l[0], *b = w.l[1], *c = w.l[2];
    fv_state inner = st;
    inner.factor_default = 1;
    inner.in_interaction = 1;
    inner.allow_slash = inner.allow_at = inner.allow_latent = 0;
    // Ranges are off because a minus sign after the name belongs to the first coefficient: in "{a
    // -1 1}" it must not be read as the range a-1.
    if (int rc = element(a, inner, false)) return rc;
    for (;;) {
        const std::string tok = next(pc);
        if (tok == "@" || tok == "|") {
            err_print("'" + tok + "' not allowed in user defined contrasts\n");
            return 198;
        }
        if (tok != "#") {
            tok_push_back(pc);
            break;
        }
        if (next(pc) == "#") {
            err_print("'##' not allowed in user defined contrasts\n");
            return 198;
        }
        tok_push_back(pc);
        if (int rc = element(b, inner, false)) return rc;
        if (int rc = fvlist_cross_terms(c, a, b, '#')) return rc;
        fvlist_reset(a, true);
        fvlist_reset(b, true);
        if (int rc = fvlist_append_terms(a, c, false)) return rc;
    }
    // The coefficients belong to exactly one term, so a wildcard or an operator list that yields
    // none or several is refused.
    if (a->n_terms != 1) {
        err_print("invalid specification for user defined contrast;\n");
        return err_report(103);
    }
    const fv_term *t = a->terms[0];
    if (t->kind == FVT_VAR || t->kind == FVT_LATENT) return err_report(173);
    const int kind = t->kind;
    const void *record = t->record;
    if (int rc = fvlist_append_terms(list, a, true)) return rc;
    // Searches the enclosing list, so pos may point at an equal term that was there before and not
    // at a newly added one.
    if (!fv_term_on(list, kind, record, pos)) return err_report(173);
    return 0;
}

int fv_parser::contrast(fvlist *list, const fv_state &st)
{
    fv_state inner = st;
    inner.bound = 1;
    inner.in_group = 1;
    if (next(pc) != "{") return err_report(198);
    const int before = list->n_terms;
    int pos = -1;
    if (int rc = contrast_term(list, inner, &pos)) return rc;
    // A position below the earlier term count means the term was already in the list. Its factors
    // may then carry only default or user coding, since one factor cannot hold two codings.
    if (pos < before) {
        const fv_term *t = list->terms[pos];
        auto coded = [](const fv_fvar *f) { return f->coding != FVC_default && f->coding != FVC_user; };
        if (t->kind == FVT_FACTOR && coded(static_cast<const fv_fvar *>(t->record))) {
            err_print(std::string(fv_record_name(t->record)) + ":  factor variable coding operator conflict\n");
            return 198;
        }
        if (t->kind == FVT_ITERM) {
            const auto *it = static_cast<const fv_iterm *>(t->record);
            for (int j = 0; j < it->nfactor; ++j)
                if (coded(it->fvar[j])) {
                    err_print("invalid interaction specification;\n");
                    err_print("user defined contrast not allowed with contrast operated factor variables\n");
                    return 198;
                }
        }
    }
    // The coefficients are read from the raw text, not token by token. Depth starts at 1 because
    // the opening brace has already been consumed.
    const char *from = raw_pos(pc);
    int depth = 1;
    const char *close = from;
    for (; *close; ++close) {
        if (*close == '{') ++depth;
        else if (*close == '}' && --depth == 0) break;
    }
    if (!*close) {
        err_print("invalid varlist\n");
        return 198;
    }
    std::vector<double> values(FVOP_LEVELS_MAX);
    std::string inside(from, close);
    // The number list is parsed through its own context over a private copy, so the main reader
    // does not move; set_pos then takes it past the closing brace. inside must outlive the call,
    // as num points into it.
    parse_ctx num{};
    parse_ctx_point(&num, inside.data());
    const int n = numlist_parse_tokens(&num, values.data(), 1, FVOP_LEVELS_MAX, 0, 0, 0, "");
    if (n < 0) {
        err_print(std::string(from, close + 1) + "\n");
        err_print("invalid contrast\n");
        return 198;
    }
    set_pos(pc, close + 1);
    return fvlist_add_ucontrast_row(list, pos, values.data(), n);
}

int fv_parser::wildcard(fv_element *el, const std::string &typed, bool also_latent, bool *matched)
{
    // "~" stands for "*" but demands a single match: "pr~e" is searched as "pr*e", and a second
    // hit gives 111. found carries over from variables to latent names, so one of each is
    // ambiguous too.
    const bool tilde = typed.find('~') != std::string::npos;
    if (tilde && typed.find_first_of("*?") != std::string::npos) {
        err_print(typed + ":  may not combine ~ and *-or-? notation\n");
        return 198;
    }
    std::string pattern = typed;
    for (char &ch : pattern)
        if (ch == '~') ch = '*';
    int found = 0;
    for (int v = 1; v <= name_count(); ++v) {
        if (!name_wild_match(pattern.c_str(), var_name(v))) continue;
        if (tilde && found) {
            err_print(pattern + " ambiguous abbreviation\n");
            return 111;
        }
        ++found;
        if (int rc = el->add_var(v)) return rc;
    }
    if (also_latent) {
        for (int i = 1; i <= latent_names.count; ++i) {
            if (!name_wild_match(pattern.c_str(), lv_latent_name(i))) continue;
            if (tilde && found) {
                err_print(pattern + " ambiguous abbreviation\n");
                return 111;
            }
            ++found;
            if (int rc = el->add_latent(i)) return rc;
        }
    }
    *matched = found > 0;
    // When latent names were searched too, finding nothing is not an error here: the call returns
    // 0 and the caller learns of it through matched.
    if (!found && !also_latent) {
        err_print_kmcl("variable {bf}" + pattern + "{sf} not found\n");
        return 111;
    }
    return 0;
}

int fv_parser::name_step(fv_element *el, bool ranges)
{
    const std::string tok = next(pc);
    el->first_name = tok;
    // Words with a storage type meaning, "_skip" and names over 128 characters are refused before
    // any lookup.
    if (storage_type_code(tok.c_str()) != 0 || tok == "_skip" || tok.size() > NAME_LIMIT)
        return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
    if (tok == "_all") {
        for (int v = 1; v <= name_count(); ++v)
            if (std::strcmp(var_name(v), "(e)") != 0)
                if (int rc = el->add_var(v)) return rc;
        ctx->has_varlist = 1;
        return 0;
    }
    if (tok.find_first_of("*?~") != std::string::npos) {
        bool matched = false;
        return wildcard(el, tok, false, &matched);
    }
    const int first = lookup(tok, false);
    if (first < 0) return -first;
    if (int rc = el->add_var(first)) return rc;
    // Without ranges the "-" is left unread for the caller, which contrast_term relies on.
    if (!ranges) return 0;
    if (next(pc) != "-") {
        tok_push_back(pc);
        return 0;
    }
    const std::string end = next(pc);
    const int last = lookup(end, false);
    if (last < 0) return -last;
    // A range follows the order of the name table: with a as variable 2 and c as 5, a-c adds 2
    // above and then 3, 4 and 5 here. Equal ends add nothing more; reversed ends give 111.
    if (last < first) {
        err_print("variables out of order\n");
        return 111;
    }
    for (int v = first + 1; v <= last; ++v)
        if (std::strcmp(var_name(v), "(e)") != 0)
            if (int rc = el->add_var(v)) return rc;
    return 0;
}

int fv_parser::plain_terms(fvlist *list, const fv_state &st, const fv_element &el, const tsop_prefix &ops)
{
    const bool omit = st.o_group || st.ops.o;
    // A prefix without operators still makes one pass, so each variable yields one term. With two
    // variables and two operators there are four, both operators of the first variable coming
    // before the second variable.
    const int n = ops.count > 0 ? ops.count : 1;
    for (int v : el.vars)
        for (int k = 0; k < n; ++k) {
            ts_operator op;
            std::string text;
            if (int rc = fv_parse_op(ops, k, &op, &text)) return rc;
            // A string variable is accepted as a plain term and refused only under an active
            // operator.
            if (ts_op_is_active(&op) && is_string_var(v)) {
                err_print(std::string(var_name(v)) + ":  may not use time-series operators on string variables\n");
                return 109;
            }
            if (int rc = fvlist_add_plain_term(list, nullptr, var_name(v), v, &op, omit, st.in_interaction != 0))
                return rc;
        }
    return 0;
}

int fv_parser::factor_terms(fvlist *list, const fv_state &st, const fv_element &el, const tsop_prefix &ops)
{
    const int n = ops.count > 0 ? ops.count : 1;
    for (int v : el.vars) {
        // Checked before the operator loop because no string variable can be a factor, with or
        // without an operator.
        if (is_string_var(v)) {
            err_print(std::string(var_name(v)) + ":  string variables may not be used as factor variables\n");
            return 109;
        }
        for (int k = 0; k < n; ++k) {
            ts_operator op;
            std::string text;
            if (int rc = fv_parse_op(ops, k, &op, &text)) return rc;
            if (int rc = fvlist_add_factor_term(list, nullptr, var_name(v), v, &op, &st.ops, false,
                                                st.in_interaction != 0))
                return rc;
        }
    }
    return 0;
}

int fv_parser::element(fvlist *list, const fv_state &outer, bool ranges)
{
    // Working on a copy keeps the marks and operators of this item from reaching the next one in
    // the list.
    fv_state st = outer;
    std::string ts;
    if (int rc = fvop_parse(pc, &ts, &st.ops, 1, st.allow_at, st.allow_latent, 0)) return rc;
    if (ctx->tsops_setting == SYNTAX_NOT_ALLOWED && !ts.empty()) return err_report(6101);
    // Both parts are checked, because an operator inherited from an enclosing prefix applies to
    // this factor variable just as its own does.
    if (!st.ops.c && (st.factor_default || st.ops.i)) {
        if (int rc = fv_check_ts_ops(ts.c_str(), st.in_interaction)) return rc;
        if (int rc = fv_check_ts_ops(st.tsop_text.c_str(), st.in_interaction)) return rc;
    }
    take_marks(&st, false);
    // Inherited operators come first, in the order they were typed. The combined length is checked
    // before tsop_parse sees the text.
    st.tsop_text += ts;
    if (st.tsop_text.size() > static_cast<size_t>(TS_OP_PART_MAX)) return too_long_operator();
    // Reached for prefixes with a level list, such as "i(1 2).(a b)" as an operand: the first
    // token is just "i", so operand cannot tell that a group follows, and it shows only once the
    // prefix is parsed.
    if (*raw_pos(pc) == '(') return group_list(list, st);

    fv_element el;
    el.capacity = name_count();
    if (el.capacity <= 0) return err_report(111);
    int rc;
    if (st.allow_latent) rc = latent_names.mode == 0 ? latent_listed(&el, ranges) : latent_capital(&el, ranges);
    else rc = name_step(&el, ranges);
    if (rc) return rc;
    tsop_prefix ops;
    if ((rc = tsop_parse(st.tsop_text.c_str(), &ops))) return rc;
    // Plain variables go to the factor or plain builder according to factor_default; latent names,
    // levels or an e. mark send the element to latent_terms.
    if (el.latent.empty() && !el.has_levels() && !st.e_flag)
        return st.factor_default ? factor_terms(list, st, el, ops) : plain_terms(list, st, el, ops);
    return latent_terms(list, st, el, ops);
}

// ---- the top level ------------------------------------------------------------

namespace {

int list_setup(parse_ctx *pc, syntax_ctx *ctx)
{
    // An existing list is extended, so a call without reset adds to the terms of the earlier one.
    // ctx->fvlist is set only at the end, after every step has succeeded.
    fvlist *fv = ctx->fvlist ? ctx->fvlist : fvlist_create();
    if (!fv) return 950;
    fv_state st;
    st.factor_default = ctx->fv_grammar != 0;
    st.allow_slash = ctx->fv_slash;
    st.allow_at = ctx->fv_at;
    st.allow_latent = ctx->fv_latent;
    if (st.allow_latent && !latent_names.allocated)
        if (int rc = latent_names_reset()) return rc;
    fv_parser p{pc, ctx};
    if (int rc = p.list_step(fv, st)) return rc;
    fv->state = 2;
    if (ctx->varlist_setting == SYNTAX_REQUIRED && fv->n_terms == 0)
        return err_msg_arg("varlist", MSG_REQUIRED, 100);
    if (fv->has_tsop)
        if (int rc = ts_load_tsset()) return rc;
    for (int i = 0; i < fv->n_fvars; ++i) {
        fv_fvar *f = fv->fvars[i];
        // A base written in the varlist wins; only variables without one take it from their
        // "_fv_base" characteristic, and an absent characteristic is passed on as empty text, not
        // as null.
        if (f->base_rule != FVR_NONE_GIVEN) continue;
        int len = 0;
        const char *text = char_get(fv_record_name(f), "_fv_base", &len);
        if (int rc = fvar_base_from_char(f, ctx->fv_base != 0, text ? text : "")) return rc;
    }
    ctx->fvlist = fv;
    return 0;
}

void clear_save_slots()
{
    for (int s = 1; s <= 16; ++s) fvlist_reset_slot(nullptr, s);
}

}  // namespace

int fvlist_parse(parse_ctx *pc, syntax_ctx *ctx, const char *text, int reset)
{
    // Emptied before and after the parse, because an error deep in the descent returns without
    // moving its parked records back.
    clear_save_slots();
    if (reset) fvlist_reset_slot(ctx, 0);
    int rc;
    if (text) {
        parse_save saved;
        // The caller's reading position is saved and restored around the parse, on failure as
        // well. The restore comes before copy goes out of scope, so pc is not left pointing into
        // it.
        parse_ctx_save(pc, &saved);
        std::string copy = text;
        parse_ctx_point(pc, copy.data());
        rc = list_setup(pc, ctx);
        parse_ctx_restore(pc, &saved);
    } else {
        rc = list_setup(pc, ctx);
    }
    if (rc) {
        fvlist_reset_slot(ctx, 0);
    } else if (ctx->fv_setting != 1 && ctx->fvlist) {
        const fvlist *fv = ctx->fvlist;
        if (fv->n_factor_terms > 0 || fv->n_omitted_variable_terms > 0) rc = err_report(6102);
        if (fv->n_iterms > 0) rc = err_report(6103);
        if (rc) fvlist_reset_slot(ctx, 0);
    }
    clear_save_slots();
    return rc;
}

int syn_vars_from_fvlist(syntax_ctx *ctx, fvlist *fv)
{
    // A context no command has parsed through yet (Kavu's, Java's or a
    // plug-in's first list in a session) has no varlist arrays: they are
    // made here, as the parse of a command line makes them.
    if (!ctx->varlist || !ctx->var_refs) {
        if (int rc = syntax_ctx_ensure(ctx)) return rc;
    }
    ctx->var_count = 0;
    ctx->tsop_count = 0;
    ctx->group_count = 0;
    const int cap = ksettings.maxvar < ctx->var_capacity ? ksettings.maxvar : ctx->var_capacity;
    // Entries without a variable number are skipped and use no room. The operator is interned
    // under the index just filled, so the entry has to be written first.
    auto add = [&](int var, const ts_operator *op, uint8_t has) {
        if (var <= 0) return 0;
        if (ctx->var_count >= cap) return err_report(103);
        const int i = ctx->var_count++;
        ctx->varlist[i] = var;
        ctx->var_refs[i] = syntax_var_ref{nullptr, var};
        if (has && ts_op_is_active(op)) return syntax_intern_tsop(ctx, i, op);
        return 0;
    };
    // Plain variables come before factor variables, so the order of the result is by kind and not
    // as typed.
    for (int i = 0; i < fv->n_svars; ++i)
        if (int rc = add(fv->svars[i]->var, &fv->svars[i]->tsop, fv->svars[i]->has_tsop)) return rc;
    for (int i = 0; i < fv->n_fvars; ++i)
        if (int rc = add(fv->fvars[i]->var, &fv->fvars[i]->tsop, fv->fvars[i]->has_tsop)) return rc;
    ctx->group_start[0] = ctx->var_count;
    if (ctx->tsop_count > 0) return ts_load_tsset();
    return 0;
}
