/*
 * Defines, lists, drops and shifts macros, reading the command's text from the global parse
 * context. mac_cmd_define and the define form of mac_cmd_macro go through mac_with_workbuf, which
 * lends mac_define a value buffer. mac_define reads the name, picks the kind of value by the next
 * token, and passes the result to store_value, or to delete_macro when no value follows. Locals
 * are stored with "_" before the typed name, so numbered arguments are "_1", "_2" and so on. Since
 * the parse context is shared, each routine relies on the earlier tokens having been consumed.
 */
#include "kernel/interp/macros/macro_cmds.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Special characters that no macro name may contain.
const char NAME_SPECIALS[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";

// The system macros that "macro drop S_*" leaves alone.
const char *const SYSTEM_MACROS[] = {
    "S_level", "S_MACH", "S_MODE", "S_ADO", "S_KorvaVY", "S_KorvaVX", "S_OS",
    "S_FLAVOR", "S_OSDTL", "S_XSHELL2", "S_CONSOLE", "S_SHELL", "S_XSHELL",
};

bool is_system_macro(const char *name)
{
    for (const char *s : SYSTEM_MACROS)
        if (strcmp(s, name) == 0)
            return true;
    return false;
}

// Looks ahead without consuming anything. A non-empty pushed-back token counts as text still to be
// read, even when only blanks follow it.
bool rest_is_blank(const parse_ctx &ctx)
{
    const char *p = ctx.pushed_back ? ctx.token : ctx.position;
    if (ctx.pushed_back && ctx.token[0])
        return false;
    p = ctx.position;
    while (*p == ' ')
        p++;
    return *p == '\0';
}

// Splits the rest of the global parse context at blanks.
std::vector<std::string> blank_tokens()
{
    std::vector<std::string> out;
    for (;;) {
        char *t = tok_next(&interp.parse, " ");
        if (t[0] == '\0')
            break;
        out.emplace_back(t);
    }
    return out;
}

// An empty value can arrive here, from an empty pair of quotes for example; the clocal case then
// removes the macro instead of storing an empty one.
int store_value(int code, const std::string &name, const char *value, int32_t attribute)
{
    switch (code) {
    case MAC_DEF_RETURN:
        return retpend_set_macro(name.c_str(), value, attribute);
    case MAC_DEF_ERETURN:
        // Setting any e() macro also frees the stored "_estimates_name", whatever name is being
        // set.
        eret_drop(name.c_str());
        nobj_free(nobj_find_payload("_estimates_name", NOBJ_EMACRO));
        return eret_set_macro(name.c_str(), value, attribute);
    case MAC_DEF_SRETURN:
        return sret_set_macro(name.c_str(), value);
    case MAC_DEF_CLOCAL: {
        // A clocal goes one level below the current one, hence local_kind - 1. At NOBJ_LOCAL_MACRO
        // itself there is no such level, and the kind would fall outside the locals.
        if (interp.local_kind == NOBJ_LOCAL_MACRO)
            return err_report(198);
        int kind = interp.local_kind - 1;
        size_t n = strlen(value);
        if (n == 0) {
            nobj_free(nobj_find_payload(name.c_str(), kind));
            return 0;
        }
        // The size n + 1 includes the terminating zero, which the memcpy below copies along.
        void *p = nobj_realloc(name.c_str(), kind, (int32_t)(n + 1), -1, -1, n + 1);
        if (p == nullptr)
            return 950;
        memcpy(p, value, n + 1);
        return 0;
    }
    default:
        return mac_store(name.c_str(), value);
    }
}

int delete_macro(int code, const std::string &name)
{
    switch (code) {
    case MAC_DEF_RETURN:
        retpend_drop(name.c_str());
        return 0;
    case MAC_DEF_ERETURN:
        eret_drop(name.c_str());
        return 0;
    case MAC_DEF_SRETURN:
        nobj_free(nobj_find_payload(name.c_str(), NOBJ_SMACRO));
        return 0;
    case MAC_DEF_CLOCAL:
        if (interp.local_kind == NOBJ_LOCAL_MACRO)
            return err_report(198);
        nobj_free(nobj_find_payload(name.c_str(), interp.local_kind - 1));
        return 0;
    default:
        nobj_free(nobj_find_payload(name.c_str(), mac_kind_of(name.c_str())));
        return 0;
    }
}

// The value of "= exp": the "=" goes back and the standard-syntax parser
// reads the expression (blanks between its parts are allowed, as anywhere
// else); numbers by "%18.0g" ("%10.0g" under version below 2.2) without
// blanks, strings cut at M - 1 bytes. The definer's buffer holds M bytes,
// so a string is cut at M - 1 under every version (older versions allowed
// L - 1, which would overrun it).
int expression_value(char *buffer)
{
    parse_ctx *ctx = &interp.parse;
    // mac_define has already consumed the "=", and syntax_parse expects to see it, so it is
    // offered again as a pushed-back token.
    std::strcpy(ctx->token, "=");
    ctx->pushed_back = 1;
    syntax_global.exp_setting = SYNTAX_REQUIRED;
    syntax_global.exp_kind = SYNTAX_EXP_ANY;
    int rc = syntax_parse(ctx, &syntax_global);
    if (rc)
        return rc;
    compiled_expr *e = syntax_global.exp_expr;
    // The number is written with a decimal point whatever the user's setting, so that the macro
    // can be read back as a number. There must be no return between here and the restore at the
    // end, or the setting would stay changed.
    uint8_t saved = numfmt.dp_comma;
    numfmt.dp_comma = 0;
    const int64_t cap = mac_capacity();
    if (e->result_kind == EXPR_RESULT_STRING) {
        strval v = nullptr;
        rc = expr_eval_value(e, 1, &v);
        if (rc == 0) {
            strval_copy_n(buffer, v, cap);
        } else {
            buffer[0] = '\0';
            rc = expr_stop_error(rc);
        }
        // Runs after a failed evaluation too, which is why v starts as null.
        strval_free(e->pool_id, v);
    } else {
        double x = 0;
        rc = expr_stop_error(expr_eval_obs_rc(&syntax_global, e, 1, &x));
        buffer[0] = '\0';
        if (rc == 0) {
            char num[64];
            dfmt_number_to(num, interp.version < 220 ? "%10.0g" : "%18.0g", x);
            const char *t = num;
            while (*t == ' ')
                t++;
            // Leading blanks were skipped above, and stopping at the next blank drops any padding
            // behind the number.
            size_t k = std::strcspn(t, " ");
            if ((int64_t)k >= cap)
                k = (size_t)(cap - 1);
            std::memcpy(buffer, t, k);
            buffer[k] = '\0';
        }
    }
    numfmt.dp_comma = saved;
    return rc;
}

// Plain text value: blanks trimmed, one pair of outer quotes removed.
int text_value(const char *from, char *buffer)
{
    // Trimming comes first so that the quotes are the outermost characters. Only the first and
    // last marks are examined: "a" "b" in quotes like these loses its outer two and keeps the
    // inner ones.
    std::string v = text_trim(from);
    if (!v.empty() && v[0] == '"') {
        if (v.size() < 2 || v.back() != '"')
            return err_report(198);
        v = v.substr(1, v.size() - 2);
    } else if (v.size() >= 2 && v[0] == '`' && v[1] == '"') {
        if (v.size() < 3 || v[v.size() - 2] != '"' || v.back() != '\'')
            return err_report(198);
        // "`\"'" has three characters but no room for both marks.
        if (v.size() < 4)
            return err_report(198);
        // Two marks go at each end: `"x"' has five characters and leaves one.
        v = v.substr(2, v.size() - 4);
    }
    size_t M = (size_t)mac_capacity();
    if (v.size() >= M)
        v.resize(M - 2);
    memcpy(buffer, v.c_str(), v.size() + 1);
    return 0;
}

// Prints one macro, its name at output level 1 and its value at level 0. A non-zero result, taken
// from the last write, makes macro_list stop.
int list_one(const char *stored, const char *value)
{
    interp.output_level = 1;
    // The value starts at column 16, which is also the paragraph's hanging indent. A name of width
    // 1 takes 1 column, the colon 1 and the space 14. From width 15 on, the value begins on the
    // next line instead.
    int64_t width = ustr_display_width(stored, -1, 0);
    disp_text_mode("{p 0 16}\n", 1);
    disp_text(stored);
    if (width >= 0 && width < 15)
        disp_text_mode((":{space " + std::to_string(15 - width) + "}").c_str(), 1);
    else
        disp_text_mode(":{break}\n", 1);
    interp.output_level = 0;
    disp_text(value);
    disp_text_mode("\n", 1);
    return disp_text_mode("{p_end}\n", 1);
}

int macro_list()
{
    char *mark = interp.parse.position;
    std::vector<std::string> names = blank_tokens();
    bool all = !names.empty() && names[0] == "_all";
    if (all && names.size() > 1)
        return err_report(198);
    (void)mark;
    workbuf_scope buf(mac_capacity());
    if (buf.p == nullptr)
        return 9710;
    // Names are shown and typed in stored form here, so the local x is listed as "_x".
    if (names.empty() || all) {
        char name[NOBJ_NAME_MAX + 1];
        for (void *p = mac_iterate(nullptr, name); p; p = mac_iterate(p, name)) {
            mac_fetch(name, buf.p, (size_t)mac_capacity());
            if (list_one(name, buf.p))
                break;
        }
        return interp.break_flag ? 1 : 0;
    }
    // All names are checked before the first is printed, so one unknown name gives an error and no
    // partial listing.
    for (const std::string &n : names) {
        int rc = mac_name_check(n.c_str());
        if (rc)
            return rc;
        if (mac_value(n.c_str()) == nullptr)
            return err_macro_not_found(n.c_str());
    }
    for (const std::string &n : names) {
        mac_fetch(n.c_str(), buf.p, (size_t)mac_capacity());
        if (list_one(n.c_str(), buf.p))
            break;
    }
    return interp.break_flag ? 1 : 0;
}

// Drops every visible macro (globals and the current level's locals) whose
// stored name passes the test.
template <typename Pred>
void drop_where(Pred pred)
{
    // Visits globals first, then the locals of the current level only; locals of other levels are
    // untouched.
    for (int kind : {(int)NOBJ_GLOBAL_MACRO, interp.local_kind}) {
        char name[NOBJ_NAME_MAX + 1];
        void *p = nobj_iterate(nullptr, name, kind, nullptr);
        while (p) {
            // The successor is fetched before p may be freed, since iteration continues from a
            // live record.
            void *next = nobj_iterate(p, nullptr, kind, nullptr);
            if (pred(nobj_record(p)->name))
                nobj_free(p);
            p = next;
        }
    }
}

int macro_drop()
{
    std::vector<std::string> tokens = blank_tokens();
    if (tokens.empty())
        return err_report(198);
    // A first pass checks every token, so a bad name stops the command before anything is dropped.
    // The "*" is taken off for the check because names may not contain it; a bare "*" leaves an
    // empty name, which fails.
    for (const std::string &t : tokens) {
        std::string test = t;
        if (!test.empty() && test.back() == '*')
            test.pop_back();
        int rc = mac_name_check(test.c_str());
        if (rc)
            return rc;
    }
    for (const std::string &t : tokens) {
        // "_all" spares every name that begins with "S_", not just those in SYSTEM_MACROS.
        if (t == "_all") {
            drop_where([](const char *n) { return strncmp(n, "S_", 2) != 0; });
        } else if (t.back() == '*') {
            std::string prefix = t.substr(0, t.size() - 1);
            // The system macros are spared only when the pattern is exactly "S_*"; a longer one
            // such as "S_O*" drops the "S_OS" macro as well.
            bool spare = prefix == "S_";
            drop_where([&](const char *n) {
                return strncmp(n, prefix.c_str(), prefix.size()) == 0 && !(spare && is_system_macro(n));
            });
        } else {
            nobj_free(nobj_find_payload(t.c_str(), mac_kind_of(t.c_str())));
        }
    }
    return interp.break_flag ? 1 : 0;
}

int macro_shift()
{
    long n = 1;
    char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (t[0]) {
        // The count must be a whole number, not negative and with nothing after it. Zero is
        // accepted and shifts nothing.
        if (int_text_check(t) != 0)
            return err_report(198);
        n = strtol(t, nullptr, 10);
        if (n < 0 || !rest_is_blank(interp.parse))
            return err_report(198);
    }
    if (interp_poll_break(1))
        return 1;
    for (long i = 0; i < n; i++) {
        if (interp_poll_break(1))
            return 1;
        void *first = nobj_find_payload("_1", interp.local_kind);
        // With neither 1 nor 2 defined a shift changes nothing, and no
        // later one will: a large count ends here, not after its last turn.
        if (first == nullptr && nobj_find_payload("_2", interp.local_kind) == nullptr)
            break;
        // "_1" goes first and the renames run upwards, so each target name is already vacant. With
        // _1, _2 and _3 defined, _2 becomes _1 and _3 becomes _2. The first gap ends the run:
        // given _1, _2 and _4, the last keeps its name.
        nobj_free(first);
        for (int k = 2;; k++) {
            void *p = nobj_find_payload(("_" + std::to_string(k)).c_str(), interp.local_kind);
            if (p == nullptr)
                break;
            nobj_rename(p, ("_" + std::to_string(k - 1)).c_str());
        }
    }
    return 0;
}

// Accepts abbreviations of at least min characters: with 2 and 6, "de" and "defin" stand for
// "define", "d" does not.
bool prefix_of(const char *typed, const char *word, size_t min, size_t max)
{
    size_t n = strlen(typed);
    return n >= min && n <= max && n <= strlen(word) && strncmp(typed, word, n) == 0;
}

}  // namespace

std::string mac_local_stored(const std::string &token)
{
    std::string name = "_" + token;
    // The added "_" can push a token of full length over the limit, so the end is cut.
    if (name.size() > PARSE_TOKEN_MAX)
        name.resize(PARSE_TOKEN_MAX);
    return name;
}

int mac_name_check(const char *name)
{
    int64_t invalid = 0;
    int64_t chars = ustr_count_chars(name, -1, &invalid);
    // Length is counted in characters, each invalid byte counting as one, not in bytes. The "_" of
    // a local is included, which leaves 31 for the typed name.
    if (chars + invalid > 32) {
        if (name[0] == '\0')
            return err_nothing_found_name("");
        return err_name_msg(1, name);
    }
    // A digit can't come first, but "_1" passes because of its "_"; that is how numbered arguments
    // are valid locals and not valid globals.
    if (name[0] == '\0' || strpbrk(name, NAME_SPECIALS) != nullptr ||
        !(name[0] == '_' || ustr_starts_with_letter(name, -1) == 1))
        return err_nothing_found_name(name);
    return 0;
}

int mac_define(int code, int32_t attribute, char *buffer)
{
    parse_ctx &ctx = interp.parse;
    buffer[0] = '\0';
    char *tok = tok_next(&ctx, TOK_SEP_COMMAND);
    if (tok[0] == '\0')
        return err_report(198);
    char sign = 0;
    // "++" and "--" arrive as two single-character tokens, and both must be the same sign: "++i"
    // is accepted, "+-i" gives 198.
    if ((tok[0] == '+' || tok[0] == '-') && tok[1] == '\0') {
        sign = tok[0];
        tok = tok_next(&ctx, TOK_SEP_COMMAND);
        if (tok[0] != sign || tok[1] != '\0')
            return err_report(198);
        tok = tok_next(&ctx, TOK_SEP_COMMAND);
    }
    std::string name;
    if (code == MAC_DEF_LOCAL || code == MAC_DEF_CLOCAL) {
        name = mac_local_stored(tok);
    } else {
        name = tok;
        // Names that begin with "_" belong to locals. Only the global form refuses them;
        // MAC_DEF_MACRO lets them through, so that form can name a local by its stored name.
        if (code == MAC_DEF_GLOBAL && name[0] == '_')
            return err_report(198);
    }
    int rc = mac_name_check(name.c_str());
    if (rc)
        return rc;
    // The increment form works on locals alone and takes no value, so anything after the name is
    // an error.
    if (sign) {
        if (!rest_is_blank(ctx) || code != MAC_DEF_LOCAL)
            return err_report(198);
        return mac_incr_value(name.c_str(), sign, buffer, MAC_INCR_NONE);
    }
    // Saved before the next token is read, because text_value needs the raw text, with its quotes
    // and inner blanks, from right after the name.
    char *after_name = ctx.position;
    tok = tok_next(&ctx, TOK_SEP_COMMAND);
    // Nothing after the name deletes the macro. An empty pair of quotes is a value and goes on to
    // store_value.
    if (tok[0] == '\0')
        return delete_macro(code, name);
    // Only the first token decides: "= 2+2" stores 4, while "a = 2" is kept as text.
    if (strcmp(tok, "=") == 0) {
        rc = expression_value(buffer);
        if (rc)
            return rc;
    } else if (strcmp(tok, ":") == 0) {
        rc = mac_ext_fn(buffer);
        if (rc)
            return rc;
    } else {
        rc = text_value(after_name, buffer);
        if (rc)
            return rc;
    }
    return store_value(code, name, buffer, attribute);
}

// Taking and releasing the buffer here means that mac_define can return early from any step
// without leaking it.
int mac_with_workbuf(int code, int32_t attribute)
{
    char *buf = workbuf_take();
    if (buf == nullptr)
        return 9710;
    int rc = mac_define(code, attribute, buf);
    workbuf_release(buf);
    return rc;
}

int mac_cmd_define(int code)
{
    return mac_with_workbuf(code, -1);
}

int mac_cmd_macro(int arg)
{
    (void)arg;
    char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
    std::string sub = t;
    // "define" may be shortened to "de", but "di" and "dir" are list forms, and "drop" must be
    // written in full, so "d" and "dr" end in 198.
    if (prefix_of(sub.c_str(), "define", 2, 6))
        return mac_with_workbuf(MAC_DEF_MACRO, -1);
    if (sub == "di" || sub == "dir")
        return macro_list();
    if (sub == "drop")
        return macro_drop();
    if (prefix_of(sub.c_str(), "list", 1, 4))
        return macro_list();
    if (prefix_of(sub.c_str(), "shift", 1, 5))
        return macro_shift();
    return err_report(198);
}
