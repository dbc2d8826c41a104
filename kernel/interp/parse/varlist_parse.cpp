// Varlist parsing for the standard syntax, the varlist options and the
// loops over variable lists.
#include "kernel/interp/parse/varlist_parse.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/funcs/rng_builtins.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/output/text/disp.h"

// The period is in neither set, so an operated word such as L.gnp arrives as one token. The hyphen
// is in both, so a range a-b arrives as three.
const char VARLIST_SEP_FULL[] = " \"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
const char VARLIST_SEP_WORD[] = " \"'`:;,<>/!@|#$%^&()-+=[]{}";

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int MSG_NOT_ALLOWED = 25;
constexpr int MSG_REQUIRED = 26;

int32_t n_vars() { return static_cast<int32_t>(dsa_sys.mirror.K); }
// Variable numbers are 1-based and the name table is a flat run of fixed-size slots, so variable 1
// sits at offset 0. The number is not checked here; callers keep it within 1..n_vars().
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
// Variables stored under the name "(e)" are left out of _all, of the part of a range after its
// first name, and of the list filled in when none is typed.
bool is_e_var(int v) { return std::strcmp(var_name(v), "(e)") == 0; }

// Sets the output level to error and leaves it there. It only prints; the caller returns the code
// itself.
void error_text(const std::string &s)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(s.c_str());
}

// Both parse loops stop on such a token and push it back, so the next reader of the command sees
// it again.
bool ends_varlist(const char *tok) { return name_is_syntax_word(tok) || std::strcmp(tok, "[") == 0; }

// The type a new variable gets when none is written before it. A setting that holds a non-numeric
// type falls back to float.
storage_type default_type()
{
    storage_type t = static_cast<storage_type>(perm_settings.type);
    return storage_type_is_numeric(t) ? t : ST_FLOAT;
}

// Where the entries of one parse go: the context (up to maxvar entries,
// each with its operator reference) or a plain array or vector.
struct appender {
    // When ctx is set it takes precedence and the other fields are ignored. Otherwise count must
    // point to a counter, and either vec or arr must be set.
    syntax_ctx *ctx = nullptr;
    std::vector<int32_t> *vec = nullptr;
    int32_t *arr = nullptr;
    int *count = nullptr;
    // Limit for the vector and array forms; 0 means no limit, so a fixed array needs a positive
    // max.
    int max = 0;

    // Appends one variable number, or -1 for a skipped column. The limit is tested before anything
    // is written, so a 103 leaves the list as it was. The entry index is reported only for a
    // context, where the caller needs it to attach an operator.
    int add(int32_t v, int *entry = nullptr)
    {
        if (ctx) {
            // The maxvar-th entry still fits: a dataset at the variable
            // limit is nameable as a whole.
            const int cap = ksettings.maxvar < ctx->var_capacity ? ksettings.maxvar : ctx->var_capacity;
            if (ctx->var_count >= cap) return err_report(103);
            ctx->varlist[ctx->var_count] = v;
            // Each entry starts without an operator. expand_ts_word attaches one afterwards
            // through the entry index, so clearing the slot here also removes what an earlier
            // parse left in it.
            ctx->var_refs[ctx->var_count] = syntax_var_ref{nullptr, v};
            if (entry) *entry = ctx->var_count;
            ctx->var_count++;
            return 0;
        }
        // The counter may already be above zero on entry, so max bounds the whole list and not
        // just this call's share. With max 3, the third entry is stored and the fourth gives 103.
        if (max > 0 && *count >= max) return err_report(103);
        if (vec) vec->push_back(v);
        else arr[*count] = v;
        ++*count;
        return 0;
    }
};

// Looks a name up among the dataset's variables (abbreviation as the
// varabbrev setting allows), printing the not-found or ambiguity message;
// the variable number or minus the code.
int lookup(const char *name)
{
    // The result has three cases: a negative code is passed on as it is, a number above n_vars()
    // means no match and is turned into the not-found error, and anything else is the variable.
    int v = varname_lookup(name, 1, !interp.varabbrev, dsa_sys.mirror.nam, n_vars());
    if (v < 0) return v;
    if (v > n_vars()) return -err_variable_not_found(name);
    return v;
}

// One existing-variable word without operators: _all, a wildcard pattern,
// or a name with an optional range to a second name.
int expand_plain_word(parse_ctx *pc, const std::string &word, appender &out)
{
    const int K = n_vars();
    if (word == "_all") {
        for (int v = 1; v <= K; ++v)
            if (!is_e_var(v))
                if (int rc = out.add(v)) return rc;
        return 0;
    }
    const bool tilde = word.find('~') != std::string::npos;
    const bool star = word.find_first_of("*?") != std::string::npos;
    // Both notations are matched as "*" patterns and differ in how many matches they accept: "*"
    // and "?" take every match, "~" exactly one. That is why mixing them is refused.
    if (tilde || star) {
        if (tilde && star) {
            error_text(word + ":  may not combine ~ and *-or-? notation\n");
            return 198;
        }
        std::string pattern = word;
        for (char &c : pattern)
            if (c == '~') c = '*';
        int matched = 0;
        for (int v = 1; v <= K; ++v) {
            if (!name_wild_match(pattern.c_str(), var_name(v))) continue;
            // With variables mpg and myg, m~g becomes m*g. mpg is appended first, then myg matches
            // while matched is 1, and the word fails with 111.
            if (tilde && matched) {
                error_text(word + " ambiguous abbreviation\n");
                return 111;
            }
            ++matched;
            if (int rc = out.add(v)) return rc;
        }
        if (!matched) {
            error_text("variable " + word + " not found\n");
            return 111;
        }
        return 0;
    }
    const int first = lookup(word.c_str());
    if (first < 0) return -first;
    if (int rc = out.add(first)) return rc;
    // The first variable is already in the list at this point, so a name without a range needs
    // nothing more than the push-back.
    if (std::strcmp(tok_next(pc, VARLIST_SEP_WORD), "-") != 0) {
        tok_push_back(pc);
        return 0;
    }
    const std::string second = tok_next(pc, VARLIST_SEP_WORD);
    const int last = lookup(second.c_str());
    if (last < 0) return -last;
    // A range follows dataset order, not the alphabet. The same variable at both ends is accepted
    // and gives one entry, because the loop below starts at first + 1.
    if (last < first) {
        error_text("variables out of order\n");
        return 111;
    }
    for (int v = first + 1; v <= last; ++v)
        if (!is_e_var(v))
            if (int rc = out.add(v)) return rc;
    return 0;
}

// A word with an operator prefix: the character after the token is "(" or
// the word has a "." after its first character.
bool is_operator_word(const parse_ctx *pc, const char *tok)
{
    return *pc->position == '(' || (tok[0] && std::strchr(tok + 1, '.'));
}

// An operated word (L.gnp, L(1/3).gnp, D.(gnp cpi)), delimited in the raw
// text from the token's start; every variable with every expansion of the
// operator becomes an entry.
int expand_ts_word(parse_ctx *pc, syntax_ctx *ctx, appender &out)
{
    if (ctx->tsops_setting == SYNTAX_NOT_ALLOWED) return err_report(6104);
    const char *start = pc->token_start ? pc->token_start : pc->position;
    const char *p = start;
    int depth = 0;
    // A blank, comma or "[" ends the word only outside parentheses, so D.(gnp cpi) stays whole. A
    // ")" with no "(" of its own belongs to an enclosing group and is left for parse_existing.
    for (; *p; ++p) {
        if (*p == '(') {
            ++depth;
        } else if (*p == ')') {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && (*p == ' ' || *p == ',' || *p == '[')) {
            break;
        }
    }
    if (depth > 0) {
        error_text("invalid varlist\n");
        return 198;
    }
    const std::string word(start, p);
    // The operator ends at the last "." (before the "(" of a closing list).
    size_t limit = word.size();
    if (!word.empty() && word.back() == ')') {
        int d = 0;
        for (size_t i = word.size(); i-- > 0;) {
            if (word[i] == ')') ++d;
            else if (word[i] == '(' && --d == 0) {
                limit = i;
                break;
            }
        }
    }
    // A limit of 0 means the whole word is one parenthesised list with no operator before it. It
    // is tested first because limit - 1 would wrap around.
    const size_t dot = limit == 0 ? std::string::npos : word.rfind('.', limit - 1);
    if (dot == std::string::npos) {
        error_text("invalid varlist\n");
        return 198;
    }
    tsop_prefix prefix;
    if (int rc = tsop_parse(word.substr(0, dot).c_str(), &prefix)) return rc;
    const std::string vars = word.substr(dot + 1);
    // The outer loop goes over the variables and the inner one over the operator's expansions, so
    // all lags of the first variable come before those of the second. L(1/3).gnp makes three
    // entries with the same variable number and different operators.
    for (int k = 0;; ++k) {
        std::string inner;
        // A result of -1 marks the end of the variables; any other negative value is an error code
        // with its sign changed. The end is therefore tested before the general v < 0.
        const int v = tsop_term_var(vars.c_str(), k, &inner);
        // An operator with no variable after it (L., D.()) names nothing.
        if (v == -1 && k == 0) return err_nothing_found_name("");
        if (v == -1) break;
        if (v < 0) return -v;
        std::string head;
        for (int j = 0; tsop_text(prefix, j, &head); ++j) {
            ts_operator rec;
            if (int rc = ts_op_parse(&rec, (head + inner).c_str())) return rc;
            int entry = -1;
            if (int rc = out.add(v, &entry)) return rc;
            // An operator that has no effect is not recorded, so the entry keeps its null
            // reference and reads like a plain variable.
            if (ts_op_is_active(&rec))
                if (int rc = syntax_intern_tsop(ctx, entry, &rec)) return rc;
        }
    }
    // The scanner's position, token start and push-back mark must change together. A leftover
    // push-back would hand out the old token again instead of the text after the word.
    pc->position = const_cast<char *>(p);
    pc->token_start = nullptr;
    pc->pushed_back = 0;
    return 0;
}

// Takes the first token already read and loops until a word that ends the list. Each branch must
// leave the scanner just before the next word, since the token is fetched in one place at the
// bottom.
int parse_existing(parse_ctx *pc, syntax_ctx *ctx, std::string tok)
{
    appender out;
    out.ctx = ctx;
    bool open = false;
    while (!ends_varlist(tok.c_str())) {
        if (storage_type_code(tok.c_str()) != 0 || tok == "_skip")
            return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
        if (tok == "(") {
            if (open) return err_msg_arg("(", MSG_NOT_ALLOWED, 101);
            open = true;
            // -1 marks a group that has not begun. The start is recorded as the number of entries
            // so far, before any member is added.
            if (ctx->group_start[ctx->group_count] < 0) ctx->group_start[ctx->group_count] = ctx->var_count;
        } else if (tok == ")") {
            if (!open) return err_msg_arg(")", MSG_NOT_ALLOWED, 101);
            // Tested before the increment, because the new count is used at once as an index into
            // group_start.
            if (ctx->group_count >= SYNTAX_GROUP_MAX) return err_report(198);
            open = false;
            ctx->group_count++;
            ctx->group_start[ctx->group_count] = -1;
        } else if (tok == "#") {
            return err_msg_arg("interactions", MSG_NOT_ALLOWED, 101);
        } else if (is_operator_word(pc, tok.c_str())) {
            if (int rc = expand_ts_word(pc, ctx, out)) return rc;
        } else if (int rc = expand_plain_word(pc, tok, out)) {
            return rc;
        }
        tok = tok_next(pc, VARLIST_SEP_WORD);
    }
    if (open) return err_report(198);
    // The slot after the last closed group holds the total number of entries, which gives that
    // group its end. (a b) (c) leaves 0, 2, 3 with group_count 2.
    ctx->group_start[ctx->group_count] = ctx->var_count;
    tok_push_back(pc);
    // Time-series settings are needed only when an operator was really recorded. If loading them
    // fails, that code becomes the result of the whole parse.
    if (ctx->tsop_count > 0) return ts_load_tsset();
    return 0;
}

// Stem and number of a name that ends in digits; false when it does not.
bool split_number(const std::string &name, std::string *stem, std::string *digits)
{
    size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    if (i == name.size()) return false;
    *stem = name.substr(0, i);
    *digits = name.substr(i);
    return true;
}

// The value-label name of variable v: one the rule for value-label names
// admits (198 after the name's message otherwise).
int set_value_label_name(int v, const std::string &label)
{
    dsa_store *s = dsa_sys.cur;
    if (!s) return 0;
    if (!label.empty() && name_rule_label(label.c_str()) != NAME_OK) return err_nothing_found_name(label.c_str());
    char *slot = dsa_slot(s->lbl, static_cast<uint32_t>(v - 1));
    std::strncpy(slot, label.c_str(), 128);
    // strncpy writes no terminator when the source fills all 128 bytes, so the last byte is set
    // separately.
    slot[128] = '\0';
    return 0;
}

// One new-variable word: _skip[(n)], or a name with an optional ":label"
// and an optional numbered range "-stemN" (with its own ":label").
int new_var_word(parse_ctx *pc, syntax_ctx *ctx, const std::string &tok, storage_type type, appender &out)
{
    if (tok == "_skip") {
        if (!ctx->skip_allowed) return err_msg_arg("_skip", MSG_NOT_ALLOWED, 101);
        // A skipped column is stored as entry -1 and makes no variable. _skip alone gives one such
        // entry and _skip(3) gives three.
        int64_t n = 1;
        if (std::strcmp(tok_next(pc, VARLIST_SEP_FULL), "(") == 0) {
            const std::string num = tok_next(pc, VARLIST_SEP_FULL);
            if (int_text_check(num.c_str()) != 0) return err_report(198);
            n = std::strtoll(num.c_str(), nullptr, 10);
            if (n < 1 || std::strcmp(tok_next(pc, VARLIST_SEP_FULL), ")") != 0) return err_report(198);
        } else {
            tok_push_back(pc);
        }
        for (int64_t i = 0; i < n; ++i)
            if (int rc = out.add(-1)) return rc;
        return 0;
    }
    if (tok[0] == '-') return err_report(198);
    if (int rc = varname_check_new(tok.c_str(), type)) return rc;
    // varname_check_new has added the variable at the end of the dataset, so its number is the
    // variable count read after that call. Reading the count earlier would name the previous
    // variable.
    const int first = n_vars();
    if (int rc = out.add(first)) return rc;
    std::string next = tok_next(pc, VARLIST_SEP_FULL);
    if (next == ":") {
        // Value labels attach to numbers only, so a label after a string variable is refused with
        // 181.
        if (!storage_type_is_numeric(type)) return err_report(181);
        if (int rc = set_value_label_name(first, tok_next(pc, VARLIST_SEP_FULL))) return rc;
        next = tok_next(pc, VARLIST_SEP_FULL);
    }
    if (next != "-") {
        tok_push_back(pc);
        return 0;
    }
    std::string stem, digits;
    if (!split_number(tok, &stem, &digits)) return err_report(198);
    const std::string end = tok_next(pc, VARLIST_SEP_FULL);
    // The second name must begin with the same stem as the first; the rest of it is then checked
    // as the upper number.
    if (ends_varlist(end.c_str()) || end.compare(0, stem.size(), stem) != 0) return err_report(198);
    const std::string end_digits = end.substr(stem.size());
    if (end_digits.empty() || int_text_check(end_digits.c_str()) != 0 || end_digits[0] == '-' ||
        end_digits[0] == '+')
        return err_report(198);
    const long long a = std::strtoll(digits.c_str(), nullptr, 10);
    const long long b = std::strtoll(end_digits.c_str(), nullptr, 10);
    // The upper number must exceed the lower one, so x3-x3 is refused. The first variable already
    // exists, and the loop makes only the later ones: x1-x4 has a = 1, b = 4 and adds x2, x3 and
    // x4.
    if (b < a + 1) return err_report(198);
    for (long long n = a + 1; n <= b; ++n) {
        const std::string name = stem + std::to_string(n);
        if (int rc = varname_check_new(name.c_str(), type)) return rc;
        if (int rc = out.add(n_vars())) return rc;
    }
    if (std::strcmp(tok_next(pc, VARLIST_SEP_FULL), ":") == 0) {
        const std::string label = tok_next(pc, VARLIST_SEP_FULL);
        // The range's variables are the last ones in the dataset and have consecutive numbers, so
        // first to n_vars() covers exactly them. The first is included, so this label replaces one
        // given to it before the "-".
        for (int v = first; v <= n_vars(); ++v)
            if (int rc = set_value_label_name(v, label)) return rc;
    } else {
        tok_push_back(pc);
    }
    return 0;
}

// A storage type holds for the next word only, or, when "(" follows it, for every word up to the
// ")". In "double x y" only x is double; in "double(x y) z" both x and y are, and z gets the
// default.
int parse_new(parse_ctx *pc, syntax_ctx *ctx, std::string tok)
{
    appender out;
    out.ctx = ctx;
    storage_type type = default_type();
    bool group = false;
    while (!ends_varlist(tok.c_str())) {
        if (tok == "_all") return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
        if (storage_type t = storage_type_code(tok.c_str())) {
            // A type inside a typed group is refused, so group never needs to nest and one flag is
            // enough.
            if (group) return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
            type = t;
            if (std::strcmp(tok_next(pc, VARLIST_SEP_FULL), "(") == 0) group = true;
            else tok_push_back(pc);
            tok = tok_next(pc, VARLIST_SEP_FULL);
            continue;
        }
        if (tok == ")") {
            if (!group) return err_msg_arg(")", MSG_NOT_ALLOWED, 101);
            group = false;
            type = default_type();
            tok = tok_next(pc, VARLIST_SEP_FULL);
            continue;
        }
        if (int rc = new_var_word(pc, ctx, tok, type, out)) return rc;
        // A numbered range is a single word here, so all its variables are made with the same type
        // before the default returns.
        if (!group) type = default_type();
        tok = tok_next(pc, VARLIST_SEP_FULL);
    }
    if (group) return err_report(198);
    ctx->group_start[ctx->group_count] = ctx->var_count;
    tok_push_back(pc);
    return 0;
}

}  // namespace

// Tries the factor-variable reader first when the context asks for it, then the plain grammar. If
// neither finds a list, an existing-variable context is filled with the whole dataset while
// has_varlist stays 0, so callers can tell a typed list from an assumed one.
int varlist_parse(parse_ctx *pc, syntax_ctx *ctx)
{
    // A context no command has parsed through yet (Kavu's, Java's or a
    // plug-in's first list in a session) has no varlist arrays: they are
    // made here, as the parse of a command line makes them.
    if (!ctx->varlist || !ctx->var_refs) {
        if (int rc = syntax_ctx_ensure(ctx)) return rc;
    }
    ctx->fvlist = nullptr;
    ctx->has_varlist = 0;
    ctx->var_count = 0;
    const bool existing = ctx->varlist_existing != 0;
    bool plain = true;
    if (ctx->fv_setting == 1) {
        if (int rc = fvlist_parse(pc, ctx, nullptr, 1)) return rc;
        if (ctx->fvlist) {
            // From here on no token has been read by this function, so the push-back at the end
            // must be skipped. A factor list without terms goes on to the handling of an empty
            // list.
            plain = false;
            if (int rc = syn_vars_from_fvlist(ctx, ctx->fvlist)) return rc;
            if (ctx->fvlist->n_terms > 0) {
                ctx->has_varlist = 1;
                return 0;
            }
        }
        // Without a factor-variable list the plain grammar reads the list.
    }
    std::string tok;
    if (plain) {
        ctx->tsop_count = 0;
        ctx->group_count = 0;
        for (int32_t &g : ctx->group_start) g = -1;
        // Existing names need the set that keeps wildcards inside a word. New names use the full
        // set, so "~", "*" and "?" come out as separate tokens.
        tok = tok_next(pc, existing ? VARLIST_SEP_WORD : VARLIST_SEP_FULL);
        if (!ends_varlist(tok.c_str())) {
            if (ctx->varlist_setting == SYNTAX_NOT_ALLOWED) return err_msg_arg("varlist", MSG_NOT_ALLOWED, 101);
            ctx->has_varlist = 1;
            return existing ? parse_existing(pc, ctx, tok) : parse_new(pc, ctx, tok);
        }
    }
    ctx->group_start[0] = 0;
    if (existing && ctx->varlist_setting != SYNTAX_NOT_ALLOWED) {
        appender out;
        out.ctx = ctx;
        for (int v = 1; v <= n_vars(); ++v)
            if (!is_e_var(v))
                if (int rc = out.add(v)) return rc;
    }
    // Tested after the list is filled, so a context that requires a varlist holds the whole
    // dataset even when 100 is returned.
    if (ctx->varlist_setting == SYNTAX_REQUIRED) return err_msg_arg("varlist", MSG_REQUIRED, 100);
    if (plain) tok_push_back(pc);
    return 0;
}

// Works on the token already read, but a range takes further tokens from the scanner. Operators
// are not recognised here.
int varlist_expand_word(parse_ctx *tok, std::vector<int32_t> *out, int *count, int max)
{
    appender app;
    app.vec = out;
    app.count = count;
    app.max = max;
    return expand_plain_word(tok, tok->token, app);
}

// An empty list succeeds with a count of 0, so a caller that needs a variable must check the
// count.
int varlist_parse_ctx(parse_ctx *pc, int32_t out[], int *count, int max)
{
    *count = 0;
    appender app;
    app.arr = out;
    app.count = count;
    app.max = max;
    for (;;) {
        const std::string t = tok_next(pc, VARLIST_SEP_WORD);
        if (t.empty() || t == ")") return 0;
        if (ends_varlist(t.c_str())) {
            error_text(t + " is invalid variable name\n");
            return 198;
        }
        if (storage_type_code(t.c_str()) != 0 || t == "_skip") return err_msg_arg(t.c_str(), MSG_NOT_ALLOWED, 101);
        // A plain array of numbers has no place for an operator, so operated words are refused
        // instead of losing their prefix.
        if (t.size() > 1 && std::strchr(t.c_str() + 1, '.')) return err_report(6104);
        // The appender reads a max of 0 as no limit, which would write past an array that has no
        // room, so that case is stopped here.
        if (max <= 0) return err_report(103);
        if (int rc = expand_plain_word(pc, t, app)) return rc;
    }
}

// Without a "~" this is the ordinary lookup with its abbreviation rules. Numbers start at 1, so 0
// can stand for "nothing found yet" and is never returned.
int varname_lookup_wild(const char *name)
{
    if (!std::strchr(name, '~')) return lookup(name);
    if (std::strlen(name) > 128) return -err_variable_not_found(name);
    std::string pattern = name;
    for (char &c : pattern)
        if (c == '~') c = '*';
    int found = 0;
    for (int v = 1; v <= n_vars(); ++v) {
        if (!name_wild_match(pattern.c_str(), var_name(v))) continue;
        if (found) {
            error_text(std::string(name) + " ambiguous abbreviation\n");
            return -111;
        }
        found = v;
    }
    return found ? found : -err_variable_not_found(name);
}

// ---- names shortened for display ------------------------------------------

namespace {

// The result of name_abbrev_display, overwritten by every call.
struct abbrev_state {
    char text[129];
} abbrev;

// Copies at most 128 bytes into the shared buffer. The argument is a string of its own, so the
// text passed in may come from an earlier result held in that buffer.
const char *keep(const std::string &s)
{
    std::strncpy(abbrev.text, s.c_str(), sizeof abbrev.text - 1);
    abbrev.text[sizeof abbrev.text - 1] = '\0';
    return abbrev.text;
}

bool starts_with(const char *s, const std::string &p) { return std::strncmp(s, p.c_str(), p.size()) == 0; }
bool ends_with(const char *s, size_t n, const std::string &t)
{
    return n >= t.size() && std::memcmp(s + n - t.size(), t.data(), t.size()) == 0;
}

// At most one variable is long enough for p and t together, starts with p
// and ends with t.
bool abbrev_unique(const std::string &p, const std::string &t)
{
    int found = 0;
    for (int v = 1; v <= n_vars(); ++v) {
        const char *n = var_name(v);
        const size_t len = std::strlen(n);
        if (len >= p.size() + t.size() && starts_with(n, p) && ends_with(n, len, t) && ++found > 1) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Tries forms from most to least readable and returns the first that is unique: digit tail,
// growing tail, two tildes, head only, end only. If none is, the name is cut and ends in "..",
// which no longer identifies it.
const char *abbrev_bytes(std::string name, int width)
{
    if (name.size() > 32) name.resize(32);
    const int len = static_cast<int>(name.size());
    if (len <= width) return keep(name);
    // A digit tail: the last character and the digits before it.
    if (is_digit(name[static_cast<size_t>(len - 2)])) {
        int j = len - 2;
        while (j >= 0 && is_digit(name[static_cast<size_t>(j)])) --j;
        const std::string tail = name.substr(static_cast<size_t>(j + 1));
        const int plen = width - 1 - static_cast<int>(tail.size());
        if (plen >= 1) {
            const std::string p = name.substr(0, static_cast<size_t>(plen));
            if (abbrev_unique(p, tail)) return keep(p + "~" + tail);
        }
    }
    // Starts with the longest prefix and a one-character tail, then moves one character at a time
    // from the front to the back. At width 8 the split runs from 6 + 1 to 1 + 6.
    for (int t = 1; width - 1 - t >= 1; ++t) {
        const std::string p = name.substr(0, static_cast<size_t>(width - 1 - t));
        const std::string tail = name.substr(static_cast<size_t>(len - t));
        if (abbrev_unique(p, tail)) return keep(p + "~" + tail);
    }
    // Two tildes around the part where the name differs from the others.
    int m = 0;
    for (int v = 1; v <= n_vars(); ++v) {
        const char *n = var_name(v);
        if (name == n) continue;
        int c = 0;
        while (c < len && n[c] == name[static_cast<size_t>(c)]) ++c;
        if (c > m) m = c;
    }
    // m is the longest start shared with another name, so the middle begins where the name first
    // differs from its closest neighbour. The first character, two tildes and the last character
    // take 4 columns, leaving width - 4. The conditions make sure each tilde hides at least one
    // character.
    if (m >= 2 && (len - 1 - m) > width - 4) {
        const std::string mid = name.substr(static_cast<size_t>(m), static_cast<size_t>(width - 4));
        const std::string cand = name.substr(0, 1) + "~" + mid + "~" + name.substr(static_cast<size_t>(len - 1));
        const std::string pattern = name.substr(0, 1) + "*" + mid + "*" + name.substr(static_cast<size_t>(len - 1));
        bool clash = false;
        for (int v = 1; v <= n_vars() && !clash; ++v) {
            const char *n = var_name(v);
            const size_t nl = std::strlen(n);
            if (name == n || nl == 0 || n[0] != name[0] || n[nl - 1] != name.back()) continue;
            clash = name_wild_match(pattern.c_str(), n);
        }
        if (!clash) return keep(cand);
    }
    const std::string head = name.substr(0, static_cast<size_t>(width - 1));
    if (abbrev_unique(head, "")) return keep(head + "~");
    const std::string back = name.substr(static_cast<size_t>(len - (width - 1)));
    if (abbrev_unique("", back)) return keep("~" + back);
    return keep(name.substr(0, static_cast<size_t>(width - 2)) + "..");
}

// One character of a name: byte offset, length in bytes and width in display columns. The three
// differ once a name leaves ASCII, so cuts are made by offset and measured by columns.
struct u8char {
    size_t at, len;
    int cols;
};

// Malformed or cut-off sequences become single bytes one column wide, so the scan moves forward on
// any input and the offsets cover the whole string.
std::vector<u8char> u8chars(const std::string &s)
{
    std::vector<u8char> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        uint32_t cp = c;
        if (n > 1) {
            if (i + n > s.size()) n = 1;
            for (size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
            if (n > 1) {
                // The shift keeps only the payload bits of the lead byte: 0x1F for two bytes, 0x0F
                // for three, 0x07 for four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
                cp = c & (0x7F >> n);
                for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            }
        }
        out.push_back({i, n, cp >= 0x2E80 && cp != 0xFFFD ? 2 : 1});
        i += n;
    }
    return out;
}

// The counterpart of abbrev_bytes for names with non-ASCII text, without the two-tilde form. Cuts
// fall only between characters, and a two-column character that does not fit is dropped whole, so
// the result can be narrower than width.
const char *abbrev_chars(const std::string &full, int width)
{
    std::vector<u8char> ch = u8chars(full);
    if (ch.size() > 32) ch.resize(32);
    const size_t bytes = ch.empty() ? 0 : ch.back().at + ch.back().len;
    const std::string name = full.substr(0, bytes);
    if (bytes >= 129) return abbrev_bytes(full, width);
    int total = 0;
    for (const u8char &c : ch) total += c.cols;
    // Names of one character leave here too, because the digit test below looks at the last
    // character but one.
    if (total <= width || ch.size() < 2) return keep(name);
    const int count = static_cast<int>(ch.size());
    // The longest prefix of at most cols columns, and a tail of k characters.
    auto prefix = [&](int cols) {
        size_t end = 0;
        int used = 0;
        for (const u8char &c : ch) {
            // Stops at the first character that does not fit instead of trying narrower ones after
            // it, so the result is always a true prefix. A negative cols gives an empty string.
            if (used + c.cols > cols) break;
            used += c.cols;
            end = c.at + c.len;
        }
        return name.substr(0, end);
    };
    auto tail_of = [&](int k, int *cols) {
        *cols = 0;
        for (int i = count - k; i < count; ++i) *cols += ch[static_cast<size_t>(i)].cols;
        return name.substr(ch[static_cast<size_t>(count - k)].at);
    };
    auto is_ascii_digit = [&](int i) {
        return ch[static_cast<size_t>(i)].len == 1 && is_digit(name[ch[static_cast<size_t>(i)].at]);
    };
    if (is_ascii_digit(count - 2)) {
        int j = count - 2;
        while (j >= 0 && is_ascii_digit(j)) --j;
        int tcols;
        const std::string tail = tail_of(count - 1 - j, &tcols);
        const std::string p = prefix(width - 1 - tcols);
        if (!p.empty() && abbrev_unique(p, tail)) return keep(p + "~" + tail);
    }
    for (int k = 1; k <= count - 1; ++k) {
        int tcols;
        const std::string tail = tail_of(k, &tcols);
        if (width - 1 - tcols <= 0) continue;
        const std::string p = prefix(width - 1 - tcols);
        const std::string cand = p + "~" + tail;
        if (cand.size() >= 127) continue;
        if (abbrev_unique(p, tail)) return keep(cand);
    }
    const std::string head = prefix(width - 1);
    if (abbrev_unique(head, "")) return keep(head + "~");
    // The characters that lie within the last width - 1 columns.
    int used = 0;
    size_t from = bytes;
    for (int i = count - 1; i >= 0; --i) {
        if (used + ch[static_cast<size_t>(i)].cols > width - 1) break;
        used += ch[static_cast<size_t>(i)].cols;
        from = ch[static_cast<size_t>(i)].at;
    }
    const std::string back = name.substr(from);
    if (abbrev_unique("", back)) return keep("~" + back);
    return keep(prefix(width - 2) + "..");
}

}  // namespace

// Pure ASCII has one byte per column and takes the byte version; a single byte from 0x80 up
// selects the character version. A null name is treated as empty.
const char *name_abbrev_display(const char *name, int width)
{
    if (width < 5) width = 5;
    if (width > 32) width = 32;
    const std::string s = name ? name : "";
    for (unsigned char c : s)
        if (c >= 0x80) return abbrev_chars(s, width);
    return abbrev_bytes(s, width);
}

const char *ts_varname_lookup(const char *text, int width)
{
    const char *dot = text ? std::strrchr(text, '.') : nullptr;
    if (!dot) return name_abbrev_display(text, width);
    if (width < 8) width = 8;
    const std::string prefix(text, static_cast<size_t>(dot + 1 - text));
    if (ustr_display_width(text, -1, 0) <= width) return keep(text);
    // The operator prefix is kept whole and the name gets what is left. For L12.population at
    // width 10 the prefix takes 4 columns, leaving 6, and the result is L12.popu~n if that is
    // unique.
    const int room = width - static_cast<int>(ustr_display_width(prefix.data(), static_cast<int64_t>(prefix.size()), 0));
    const std::string name = name_abbrev_display(dot + 1, room);
    return keep(prefix + name);
}

// ---- expressions that read no observation ----------------------------------

bool syntax_has_fv_ops(const compiled_expr *e)
{
    for (int32_t i = 0; i <= e->code_last; ++i) {
        // Every random-number function draws anew at each observation,
        // whatever its generator and argument form.
        int arity = 0;
        if (rng_op_block(e->code[i], &arity)) return false;
        switch (e->code[i]) {
        case 20: case 22: case 37: case 74: case 76: case 109: case 357: case 358: case 359:
            return false;
        // These codes are followed by a word of data, which must be stepped over; otherwise it
        // would be read as an operation and could give a wrong answer.
        case 21: case 35: case 36: case 75: case 78: case 87: case 88: case 91: case 180: case 181:
            ++i;  // one operand word
            break;
        default: break;
        }
    }
    return true;
}

// ---- the lists of foreach --------------------------------------------------

int syntax_varlist_expand(const char *text, bool new_names, std::string *out)
{
    out->clear();
    syntax_ctx ctx{};
    if (int rc = syntax_ctx_init(&ctx)) return rc;
    ctx.varlist_existing = new_names ? 0 : 1;
    ctx.tsops_setting = new_names ? SYNTAX_NOT_ALLOWED : SYNTAX_ALLOWED;
    ctx.in_setting = SYNTAX_NOT_ALLOWED;
    ctx.if_setting = SYNTAX_NOT_ALLOWED;
    // Taken before the parse, which adds new names to the dataset as real variables. Everything
    // above this count afterwards was made by the parse.
    const uint32_t kept = dsa_sys.mirror.K;
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, copy.data());
    int rc = syntax_parse(&pc, &ctx);
    if (rc == 0) {
        for (int i = 0; i < ctx.var_count; ++i) {
            const int v = ctx.varlist[i];
            // Skipped columns are stored as -1 and have no name to print.
            if (v < 1) continue;
            if (!out->empty()) *out += ' ';
            *out += std::string(ts_op_text(ctx.var_refs[i].op, true)) + var_name(v);
        }
    }
    // Runs after the names were copied out, since var_name reads them from the dataset, and also
    // after a failed parse, so that half-made variables do not stay behind.
    if (new_names && dsa_sys.cur && dsa_sys.cur->K > kept) dsa_drop_vars_after(dsa_sys.cur, kept, 1);
    syntax_ctx_free(&ctx);
    return rc;
}
