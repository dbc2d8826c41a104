// Varlist parsing for the standard syntax and the varlist options.
#include "kernel/interp/varlist_parse.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_types.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/names.h"
#include "kernel/interp/varname.h"
#include "kernel/matrix/std_syntax.h"
#include "kernel/output/disp.h"

const char VARLIST_SEP_FULL[] = " \"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
const char VARLIST_SEP_WORD[] = " \"'`:;,<>/!@|#$%^&()-+=[]{}";

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int MSG_NOT_ALLOWED = 25;
constexpr int MSG_REQUIRED = 26;

int32_t n_vars() { return static_cast<int32_t>(dsa_sys.mirror.K); }
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
bool is_e_var(int v) { return std::strcmp(var_name(v), "(e)") == 0; }

void error_text(const std::string &s)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(s.c_str());
}

// Appends entries; the capacity of a context holds maxvar - 1 of them.
struct appender {
    syntax_ctx *ctx = nullptr;
    std::vector<int32_t> *vec = nullptr;
    int *count = nullptr;
    int max = 0;

    int add(int32_t v)
    {
        if (ctx) {
            if (ctx->var_count + 1 >= ctx->var_capacity) return err_report(103);
            ctx->varlist[ctx->var_count] = v;
            ctx->var_refs[ctx->var_count] = syntax_var_ref{nullptr, v};
            ctx->var_count++;
            return 0;
        }
        if (max > 0 && *count >= max) return err_report(103);
        vec->push_back(v);
        ++*count;
        return 0;
    }
};

// Looks a name up among the dataset's variables (abbreviation as the
// varabbrev setting allows), printing the not-found or ambiguity message.
int lookup(const char *name)
{
    int v = varname_lookup(name, 1, !interp.varabbrev, dsa_sys.mirror.nam, n_vars());
    if (v < 0) return v;
    if (v > n_vars()) return -err_variable_not_found(name);
    return v;
}

int expand_word(parse_ctx *pc, const std::string &word, appender &out)
{
    const int K = n_vars();
    if (word == "_all") {
        for (int v = 1; v <= K; ++v)
            if (!is_e_var(v))
                if (int rc = out.add(v)) return rc;
        return 0;
    }
    bool tilde = word.find('~') != std::string::npos;
    bool star = word.find_first_of("*?") != std::string::npos;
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
            if (is_e_var(v) || !name_wild_match(pattern.c_str(), var_name(v))) continue;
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
    int first = lookup(word.c_str());
    if (first < 0) return -first;
    if (int rc = out.add(first)) return rc;
    // A range a-b.
    if (std::strcmp(tok_next(pc, VARLIST_SEP_WORD), "-") != 0) {
        tok_push_back(pc);
        return 0;
    }
    std::string second = tok_next(pc, VARLIST_SEP_WORD);
    int last = lookup(second.c_str());
    if (last < 0) return -last;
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
bool is_operator_word(parse_ctx *pc, const char *tok)
{
    return *pc->position == '(' || (tok[0] && std::strchr(tok + 1, '.'));
}

int parse_existing(parse_ctx *pc, syntax_ctx *ctx, std::string tok)
{
    appender out;
    out.ctx = ctx;
    bool open = false;
    for (;;) {
        if (name_is_syntax_word(tok.c_str()) || tok == "[") break;
        if (storage_type_code(tok.c_str()) != 0 || tok == "_skip")
            return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
        if (tok == "(") {
            if (open) return err_msg_arg("(", MSG_NOT_ALLOWED, 101);
            open = true;
            if (ctx->group_start[ctx->group_count] < 0) ctx->group_start[ctx->group_count] = ctx->var_count;
        } else if (tok == ")") {
            if (!open) return err_msg_arg(")", MSG_NOT_ALLOWED, 101);
            if (ctx->group_count >= SYNTAX_GROUP_MAX) return err_report(198);
            open = false;
            ctx->group_count++;
            ctx->group_start[ctx->group_count] = -1;
        } else if (tok == "#") {
            return err_msg_arg("interactions", MSG_NOT_ALLOWED, 101);
        } else if (is_operator_word(pc, tok.c_str())) {
            // Operated variables are read by the time-series parser, which
            // this kernel does not have yet.
            return err_report(6104);
        } else if (int rc = expand_word(pc, tok, out)) {
            return rc;
        }
        tok = tok_next(pc, VARLIST_SEP_WORD);
    }
    if (open) return err_report(198);
    ctx->group_start[ctx->group_count] = ctx->var_count;
    tok_push_back(pc);
    return 0;
}

int parse_new(parse_ctx *pc, syntax_ctx *ctx, std::string tok)
{
    appender out;
    out.ctx = ctx;
    const storage_type default_type = ST_FLOAT;
    storage_type type = default_type;
    bool group = false;
    for (;;) {
        if (name_is_syntax_word(tok.c_str()) || tok == "[") break;
        if (tok == "_all") return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
        if (storage_type t = storage_type_code(tok.c_str())) {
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
            type = default_type;
            tok = tok_next(pc, VARLIST_SEP_FULL);
            continue;
        }
        if (tok == "_skip") {
            if (!ctx->skip_allowed) return err_msg_arg("_skip", MSG_NOT_ALLOWED, 101);
            int64_t n = 1;
            if (std::strcmp(tok_next(pc, VARLIST_SEP_FULL), "(") == 0) {
                std::string num = tok_next(pc, VARLIST_SEP_FULL);
                if (int_text_check(num.c_str()) != 0 || std::strtoll(num.c_str(), nullptr, 10) < 1)
                    return err_report(198);
                n = std::strtoll(num.c_str(), nullptr, 10);
                if (std::strcmp(tok_next(pc, VARLIST_SEP_FULL), ")") != 0) return err_report(198);
            } else {
                tok_push_back(pc);
            }
            for (int64_t i = 0; i < n; ++i)
                if (int rc = out.add(-1)) return rc;
        } else {
            if (tok[0] == '-') return err_report(198);
            if (int rc = varname_check_new(tok.c_str(), type)) return rc;
            if (int rc = out.add(n_vars())) return rc;
        }
        if (!group) type = default_type;
        tok = tok_next(pc, VARLIST_SEP_FULL);
    }
    if (group) return err_report(198);
    ctx->group_start[ctx->group_count] = ctx->var_count;
    tok_push_back(pc);
    return 0;
}

}  // namespace

bool name_wild_match(const char *p, const char *s)
{
    if (!*p) return !*s;
    if (*p == '*') {
        for (;; ++s) {
            if (name_wild_match(p + 1, s)) return true;
            if (!*s) return false;
        }
    }
    if (!*s) return false;
    if (*p != '?' && *p != *s) return false;
    return name_wild_match(p + 1, s + 1);
}

int varlist_parse(parse_ctx *pc, syntax_ctx *ctx)
{
    ctx->fvlist = nullptr;
    ctx->has_varlist = 0;
    ctx->virtual_columns = 0;
    ctx->tsop_count = 0;
    ctx->group_count = 0;
    for (int32_t &g : ctx->group_start) g = -1;
    ctx->var_count = 0;

    const bool existing = ctx->varlist_existing != 0;
    std::string tok = tok_next(pc, existing ? VARLIST_SEP_WORD : VARLIST_SEP_FULL);
    if (!name_is_syntax_word(tok.c_str()) && tok != "[") {
        if (ctx->varlist_setting == SYNTAX_NOT_ALLOWED) return err_msg_arg("varlist", MSG_NOT_ALLOWED, 101);
        ctx->has_varlist = 1;
        return existing ? parse_existing(pc, ctx, tok) : parse_new(pc, ctx, tok);
    }
    ctx->group_start[0] = 0;
    if (existing && ctx->varlist_setting != SYNTAX_NOT_ALLOWED) {
        appender out;
        out.ctx = ctx;
        for (int v = 1; v <= n_vars(); ++v)
            if (!is_e_var(v))
                if (int rc = out.add(v)) return rc;
    }
    if (ctx->varlist_setting == SYNTAX_REQUIRED) return err_msg_arg("varlist", MSG_REQUIRED, 100);
    tok_push_back(pc);
    return 0;
}

int varlist_expand_word(parse_ctx *tok, std::vector<int32_t> *out, int *count, int max)
{
    appender app;
    app.vec = out;
    app.count = count;
    app.max = max;
    return expand_word(tok, tok->token, app);
}
