// Operator prefixes with number lists, operated-term variables, the name
// wildcard match and latent-variable specifications.
#include "kernel/interp/parse/tsop_prefix.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"

namespace {

// Breaks operated terms such as L(1/3).gdp into pieces and handles name wildcards and
// latent-variable levels. tsop_parse fills a tsop_prefix with head, values and tail; tsop_text
// then joins them again for one index k, so callers step k up from 0 until it returns false.
// tsop_term_var does the same stepping over the variables of a term, with -1 as its end. Latent
// specifications grow through lv_spec_check, are shortened by lv_spec_parse and tested by
// lv_level_check. Failures display their message here and hand back a code, negative from
// tsop_term_var because its positive results are variable numbers.
constexpr uint8_t LEVEL_ERROR = 3;

// The standard separators without ~, ? and *.
const char TSOP_SEP_TERM[] = " \\\"'`@:;,<>/!|#$%^&()-+=[]{}";

void error_text(const std::string &s)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(s.c_str());
}

void error_kmcl(const std::string &s)
{
    interp.output_level = LEVEL_ERROR;
    disp_text_mode(s.c_str(), 1);
}

int operator_too_long(const std::string &prefix)
{
    err_prefix(prefix.c_str());
    error_text("operator too long\n");
    return 1000;
}

// Length in bytes of the UTF-8 sequence at s (1 for an invalid byte),
// never past n.
int64_t utf8_len(const unsigned char *s, int64_t n)
{
    int len = s[0] < 0x80 ? 1 : s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC0 ? 2 : 1;
    if (len > n) return 1;
    for (int i = 1; i < len; ++i)
        if ((s[i] & 0xC0) != 0x80) return 1;
    return len;
}

// Recursive matcher that advances pattern and name together and recurses just at "*". A skip of 0
// lets "*" stand for nothing, so "gdp*" matches "gdp". Each "*" can retry the whole remainder at
// every position, so cost grows quickly with several of them.
bool wild(const unsigned char *p, int64_t pn, const unsigned char *s, int64_t sn)
{
    while (pn > 0) {
        if (*p == '*') {
            // The rest of the pattern at every position, shortest skip first.
            for (int64_t skip = 0; skip <= sn; ++skip)
                if (wild(p + 1, pn - 1, s + skip, sn - skip)) return true;
            return false;
        }
        if (sn == 0) return false;
        if (*p == '?') {
            int64_t len = utf8_len(s, sn);
            s += len;
            sn -= len;
        } else {
            if (*p != *s) return false;
            ++s;
            --sn;
        }
        ++p;
        --pn;
    }
    return sn == 0;
}

const char *var_name(const syntax_ctx *ctx, int v)
{
    // Table and count are chosen by the same condition, so the bound tested below belongs to the
    // table that is read.
    const char *table = ctx && ctx->name_table ? ctx->name_table : dsa_sys.mirror.nam;
    const int count = ctx && ctx->name_table ? ctx->name_count : static_cast<int>(dsa_sys.mirror.K);
    if (!table || v < 1 || v > count) return "";
    return table + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
}

std::string level_text(const syntax_ctx *ctx, const lv_level &l)
{
    if (l.kind == LV_LEVEL_ALL) return "_all";
    if (l.kind == LV_LEVEL_N) return "_n";
    return var_name(ctx, l.var);
}

void remove_level(lv_spec *lv, int i)
{
    // The separator leaves with its level: removing school from a>school#b gives a>b, since a
    // keeps its own ">".
    for (int j = i; j + 1 < lv->n_levels; ++j) lv->levels[j] = lv->levels[j + 1];
    lv->n_levels--;
}

}  // namespace

int tsop_parse(const char *prefix, tsop_prefix *out)
{
    const size_t len = std::strlen(prefix);
    // A prefix of exactly TSOP_HEAD_SIZE bytes is refused too, because the terminating NUL needs a
    // place in head.
    if (len >= static_cast<size_t>(TSOP_HEAD_SIZE)) return operator_too_long(prefix);
    std::memcpy(out->head, prefix, len + 1);
    out->count = 0;
    out->tail.clear();
    const char *open = std::strchr(prefix, '(');
    if (!open) return 0;
    out->head[open - prefix] = '\0';
    int depth = 0;
    const char *close = nullptr;
    // Counting depth finds the parenthesis that pairs with the first "(", so nested ones stay
    // inside the list text.
    for (const char *p = open; *p; ++p) {
        if (*p == '(') ++depth;
        else if (*p == ')' && --depth == 0) {
            close = p;
            break;
        }
    }
    if (!close) {
        error_text("invalid varlist\n");
        return 198;
    }
    out->tail = close + 1;
    std::string inside(open + 1, close);
    // The closing parenthesis is put back because the number-list parser is told to stop at it,
    // and the next check reads it as a token.
    inside += ")";
    parse_ctx pc{};
    parse_ctx_point(&pc, inside.data());
    int n = numlist_parse_int_tokens(&pc, out->values, 1, TSOP_VALUES_MAX, 0, 0, 0, ")");
    // Anything left between the numbers and ")" counts as a bad list. The -121 merely marks
    // failure; the caller gets 198.
    if (n >= 0 && std::strcmp(tok_next(&pc, " )"), ")") != 0) n = -121;
    if (n < 0) {
        error_text(std::string(prefix) + "\n");
        error_text("numlist in operator invalid\n");
        out->count = 0;
        return 198;
    }
    out->count = n;
    return 0;
}

bool tsop_text(const tsop_prefix &p, int k, std::string *text)
{
    text->clear();
    // Without a number list the prefix has one expansion, itself, at k = 0. With one, L(1/3)D has
    // head "L", values 1 2 3 and tail "D", so k = 1 gives "L2D".
    if (p.count == 0) {
        if (k != 0) return false;
        *text = p.head;
        return true;
    }
    if (k < 0 || k >= p.count) return false;
    *text = std::string(p.head) + std::to_string(p.values[k]) + p.tail;
    return true;
}

int tsop_term_var(const char *term, int k, std::string *inner_op)
{
    inner_op->clear();
    std::string text = term;
    if (!text.empty() && text.front() == '(') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == ')') text.pop_back();
    }
    parse_ctx pc{};
    parse_ctx_point(&pc, text.data());
    std::string tok;
    // Scanning restarts at the first token on every call, so k counts from 0. A full stop is not a
    // separator: in "(gnp D.cpi)", k = 1 yields the single token "D.cpi".
    for (int i = 0; i <= k; ++i) {
        tok = tok_next(&pc, TSOP_SEP_TERM);
        if (tok.empty()) return -1;
    }
    std::string name = tok;
    // The split is at the first full stop, so "D.cpi" gives operator "D" and name "cpi".
    const size_t dot = tok.find('.');
    if (dot != std::string::npos) {
        std::string op = tok.substr(0, dot);
        if (op.size() >= static_cast<size_t>(TSOP_HEAD_SIZE)) return -operator_too_long(op);
        *inner_op = op;
        name = tok.substr(dot + 1);
    }
    int v = varname_lookup_wild(name.c_str());
    if (v < 0) return v;
    // Variable numbers start at 1 while the type array starts at 0.
    const storage_type t = dsa_sys.mirror.typ[v - 1];
    if (storage_type_is_str(t) || t == ST_STRL) {
        error_text(std::string(var_name(nullptr, v)) + ":  may not use time-series operators on string variables\n");
        return -109;
    }
    return v;
}

bool name_wild_match(const char *pattern, int64_t pattern_len, const char *name, int64_t name_len)
{
    // Tested before the equality shortcut, so even the pattern "(e)" itself does not match.
    if (name_len == 3 && std::memcmp(name, "(e)", 3) == 0) return false;
    if (pattern_len == name_len && std::memcmp(pattern, name, static_cast<size_t>(name_len)) == 0) return true;
    if (pattern_len == 0) return name_len == 0;
    return wild(reinterpret_cast<const unsigned char *>(pattern), pattern_len,
                reinterpret_cast<const unsigned char *>(name), name_len);
}

bool name_wild_match(const char *pattern, const char *name)
{
    return name_wild_match(pattern, static_cast<int64_t>(std::strlen(pattern)), name,
                           static_cast<int64_t>(std::strlen(name)));
}

// ---- latent-variable specifications ---------------------------------------

std::string lv_list_text(const syntax_ctx *ctx, const lv_spec &lv)
{
    std::string s = "{bf:";
    s += lv.name_is_latent ? lv_latent_name(lv.name) : var_name(ctx, lv.name);
    s += "}";
    if (lv.n_levels > 0) {
        s += "{bf:[";
        for (int i = 0; i < lv.n_levels; ++i) {
            s += level_text(ctx, lv.levels[i]);
            // A zero separator is skipped, since appending it would put a NUL inside the text.
            if (lv.levels[i].sep) s += lv.levels[i].sep;
        }
        s += "]}";
    }
    return s;
}

void lv_list_display(const syntax_ctx *ctx, const lv_spec &lv) { disp_text_mode(lv_list_text(ctx, lv).c_str(), 1); }

int lv_spec_check(lv_spec *lv, int32_t var, uint8_t kind, char sep)
{
    if (lv->n_levels < LV_LEVELS_MAX) {
        lv->levels[lv->n_levels++] = lv_level{var, kind, sep};
        return 0;
    }
    error_text("invalid latent variable specification;\n");
    error_text("too many level variables specified\n");
    return 103;
}

void lv_spec_parse(lv_spec *lv)
{
    int i = 0;
    // After a removal i stays put, because the next level has moved into that slot. A lone level
    // is left as it is, so _all or _n by itself survives. Levels joined by ">" are not merged:
    // school>_n keeps both, while school#_n becomes _n.
    while (lv->n_levels >= 2 && i < lv->n_levels) {
        lv_level &l = lv->levels[i];
        const bool last = i == lv->n_levels - 1;
        if (l.kind == LV_LEVEL_ALL && l.sep == '#') {
            remove_level(lv, i);  // _all#x is x
            continue;
        }
        if (!last && l.sep == '#' && lv->levels[i + 1].kind == LV_LEVEL_N) {
            remove_level(lv, i);  // x#_n is _n
            continue;
        }
        if (last && i > 0 && lv->levels[i - 1].sep == '#' &&
            (l.kind == LV_LEVEL_ALL || lv->levels[i - 1].kind == LV_LEVEL_N)) {
            remove_level(lv, i);  // x#_all is x, _n#x is _n; the '#' stays
            break;
        }
        ++i;
    }
}

int lv_level_check(const syntax_ctx *ctx, const lv_spec &lv)
{
    if (lv.n_levels < 2) return 0;
    const char *why = nullptr;
    // The first reason found ends both loops, so [_n>_all] is reported for its _all although _n is
    // misplaced as well.
    for (int i = 1; i < lv.n_levels && !why; ++i)
        if (lv.levels[i].kind == LV_LEVEL_ALL) why = "{bf:_all} is not the first level variable";
    for (int i = 0; i + 1 < lv.n_levels && !why; ++i)
        if (lv.levels[i].kind == LV_LEVEL_N) why = "{bf:_n} is not the last level variable";
    if (!why) return 0;
    error_text("invalid latent variable specification;\n");
    // Goes through error_kmcl because the list text and the reason carry {bf:} directives.
    error_kmcl("{p 0 0 2}" + lv_list_text(ctx, lv) + " is not valid because " + why + "{p_end}\n");
    return 198;
}
