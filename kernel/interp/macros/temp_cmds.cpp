// Commands that set local macros from generated names or from arguments:
// tempvar, tempname, tempfile, args and gettoken.
#include "kernel/interp/commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_cmds.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Commands that read their words from interp.parse and leave their results in macros. cmd_tempname
// stores a generated name or file path per word, cmd_args copies the numbered locals into named
// ones, and cmd_gettoken splits the value of one macro into a first token and a rest. Names pass
// through local_name, read_emname or name_check_local to get their stored form before anything is
// stored under them. Work buffers are borrowed with workbuf_take and have to be given back on
// every way out.
constexpr uint8_t LEVEL_ERROR = 3;

// A local's stored name "_" + token, checked.
int local_name(const char *token, std::string *stored)
{
    *stored = mac_local_stored(token);
    return mac_name_check(stored->c_str());
}

// An emname: name, "(local)" name or "(global)" name.
int read_emname(parse_ctx *pc, std::string *stored)
{
    std::string t = tok_next(pc, TOK_SEP_COMMAND);
    bool global = false;
    if (t == "(") {
        std::string w = tok_next(pc, TOK_SEP_COMMAND);
        if ((w != "local" && w != "global") || std::strcmp(tok_next(pc, TOK_SEP_COMMAND), ")") != 0)
            return err_report(198);
        global = w == "global";
        t = tok_next(pc, TOK_SEP_COMMAND);
    }
    if (global) {
        *stored = t;
        if (int rc = mac_name_check(t.c_str()))
            return rc;
        // Stored locals begin with "_", so a global with that first character would fall among
        // them.
        return t.empty() || t[0] == '_' ? err_report(198) : 0;
    }
    return local_name(t.c_str(), stored);
}

// The text of an option argument with one pair of enclosing quotes removed.
std::string unquote(const char *raw)
{
    std::string s = raw;
    // The length tests keep the opening and closing marks from sharing a character: the three
    // characters `"' are not a quoted text, nor is a single quote mark. The compound form is tried
    // first.
    if (s.size() >= 4 && s.compare(0, 2, "`\"") == 0 && s.compare(s.size() - 2, 2, "\"'") == 0)
        return s.substr(2, s.size() - 4);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

int store(const std::string &name, const std::string &value) { return mac_store(name.c_str(), value.c_str()); }

}  // namespace

// With arg 1 each word gets a name from temp_name_new, otherwise a path from temp_file_next. Words
// are handled one at a time, so an error in a later word leaves the earlier macros set.
int cmd_tempname(int arg)
{
    parse_ctx *pc = &interp.parse;
    for (;;) {
        const char *t = tok_next(pc, TOK_SEP_COMMAND);
        if (t[0] == '\0')
            break;
        std::string name;
        if (int rc = local_name(t, &name))
            return rc;
        char buf[PATH_BUF_SIZE];
        if (arg == 1) {
            temp_name_new(buf);
        } else if (temp_file_next(buf) != 0) {
            return err_report(198);
        }
        if (int rc = store(name, buf))
            return rc;
    }
    win_poll(0);
    return interp_break_code();
}

// The k-th word receives the value of the local stored as "_k". A word beyond the last argument is
// set to empty, so no earlier value remains in it: with the single argument x, "args a b" gives a
// = x and b empty.
int cmd_args(int)
{
    parse_ctx *pc = &interp.parse;
    char *work = workbuf_take();
    if (!work)
        return 9710;
    for (int k = 1;; k++) {
        const char *t = tok_next(pc, TOK_SEP_COMMAND);
        if (t[0] == '\0')
            break;
        std::string name;
        if (int rc = local_name(t, &name)) {
            workbuf_release(work);
            return rc;
        }
        const char *v = mac_value(("_" + std::to_string(k)).c_str());
        // The value is copied out of the macro store before mac_store writes to that store.
        std::snprintf(work, mac_capacity(), "%s", v ? v : "");
        if (int rc = mac_store(name.c_str(), work)) {
            workbuf_release(work);
            return rc;
        }
    }
    workbuf_release(work);
    return interp_break_code();
}

// Form: name [name] : name [, options]. The first name gets the token, the second the rest, and
// the third is the macro that is read.
int cmd_gettoken(int)
{
    parse_ctx *pc = &interp.parse;
    std::string em1, em2, em3;
    if (int rc = read_emname(pc, &em1))
        return rc;
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (std::strcmp(t, ":") != 0) {
        // The token was not the colon, so it goes back to be read as the start of the second name.
        pc->pushed_back = 1;
        if (int rc = read_emname(pc, &em2))
            return rc;
        if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), ":") != 0)
            return err_report(198);
    }
    if (int rc = read_emname(pc, &em3))
        return rc;
    t = tok_next(pc, TOK_SEP_COMMAND);
    if (t[0] != '\0' && std::strcmp(t, ",") != 0)
        return err_msg_arg(t, 25, 101);

    std::string parse_chars = " ", match_name, qed_name;
    int quotes = 0, bind = 0, bindcurly = 0;
    if (t[0] == ',') {
        // The comma is returned because syntax_parse reads the options together with it.
        pc->pushed_back = 1;
        if (int rc = syntax_ctx_ensure(&syntax_global))
            return rc;
        // The syntax context is shared, so settings left by an earlier user are cleared before the
        // new ones are made.
        syntax_ctx_reset(&syntax_global);
        syntax_ctx &s = syntax_global;
        s.varlist_setting = s.if_setting = s.in_setting = SYNTAX_NOT_ALLOWED;
        s.using_setting = s.weight_setting = s.exp_setting = SYNTAX_NOT_ALLOWED;
        s.options_setting = SYNTAX_ALLOWED;
        if (int rc = syntax_parse(pc, &s))
            return rc;
        parse_ctx tok{};
        std::vector<char> buf(PARSE_TOKEN_SIZE + 1);
        buf[0] = '\0';
        opt_string_arg_raw(&tok, &s, "parse", 1, buf.data(), PARSE_TOKEN_SIZE);
        // The blank remains the separator when the option is absent or empty. The quotes are
        // removed, so that parse(", ") yields a comma and a blank.
        if (interp.opt_last_matched && buf[0])
            parse_chars = unquote(buf.data());
        quotes = opt_switch(&tok, &s, "quotes", 1, 0);
        char name[NOBJ_NAME_MAX + 1] = "";
        opt_string_arg_raw(&tok, &s, "match", 1, name, sizeof name);
        match_name = name;
        bindcurly = opt_switch(&tok, &s, "bindcurly", 9, 0);
        bind = opt_switch(&tok, &s, "bind", 4, 0);
        name[0] = '\0';
        opt_string_arg_raw(&tok, &s, "qed", 3, name, sizeof name);
        qed_name = name;
        if (int rc = opt_report_leftover(&tok, &s))
            return rc;
    }
    std::string match_stored, qed_stored;
    // Both option names are checked before the work buffers are taken, so these returns have
    // nothing to release.
    if (!match_name.empty()) {
        if (int rc = local_name(match_name.c_str(), &match_stored))
            return rc;
    }
    if (!qed_name.empty()) {
        char dst[NAME_LOCAL_STORED_SIZE];
        if (int rc = name_check_local(dst, qed_name.c_str()))
            return rc;
        qed_stored = dst;
    }

    const uint64_t M = mac_capacity();
    char *source = workbuf_take();
    if (!source)
        return 9710;
    char *token = workbuf_take();
    if (!token) {
        workbuf_release(source);
        return 9710;
    }
    const char *v = mac_value(em3.c_str());
    // Works on a copy because the targets may name the macro being read, as in "gettoken a b : b";
    // the rest is still intact when b is overwritten.
    std::snprintf(source, M, "%s", v ? v : "");
    parse_ctx saved;
    parse_ctx_save(pc, &saved);
    parse_ctx_point(pc, source);
    tok_next_bracketed_n(pc, token, static_cast<long>(M), parse_chars.c_str(), bind || bindcurly, bindcurly);
    // Read before the restore, which puts the command's own position back. It points into source,
    // so that buffer must stay held until the rest is stored.
    const char *rest = pc->position;
    parse_ctx_restore(pc, &saved);

    int rc = 0;
    bool quoted = false;
    // Every return after both buffers are held goes through here.
    auto finish = [&](int code) {
        workbuf_release(token);
        workbuf_release(source);
        return code;
    };
    if (!match_stored.empty() && token[0] == '(') {
        // The ")" that balances the first "(", skipping quoted texts.
        const char *p = std::strchr(source, '(');
        int depth = 0;
        const char *close = nullptr;
        bool bad = false;
        // Round and square brackets share one depth, and the bracket that brings it to 0 must be
        // ")". For "(a [b] c) d" the depth goes 1, 2, 1, 0: the token is "a [b] c", the rest " d".
        // "(a]" is unbalanced.
        for (const char *q = p; *q; q++) {
            if (q[0] == '`' && q[1] == '"') {
                int d = 1;
                q += 2;
                while (*q && d) {
                    if (q[0] == '`' && q[1] == '"') { d++; q += 2; }
                    else if (q[0] == '"' && q[1] == '\'') { d--; q += 2; }
                    else q++;
                }
                // Steps back one, since the loop's own q++ then lands on the first character after
                // the quote, or on the terminator if it was unclosed.
                q--;
                continue;
            }
            if (*q == '"') {
                const char *e = std::strchr(q + 1, '"');
                // An unclosed quote hides all that follows, so close stays null and the text
                // counts as unbalanced.
                if (!e) break;
                q = e;
                continue;
            }
            if (*q == '(' || *q == '[') depth++;
            else if (*q == ')' || *q == ']') {
                if (--depth == 0) {
                    if (*q != ')') bad = true;
                    close = q;
                    break;
                }
            }
        }
        if (!close || bad) {
            mac_store(em1.c_str(), "");
            if (!qed_stored.empty())
                mac_store(qed_stored.c_str(), "0");
            interp.output_level = LEVEL_ERROR;
            disp_text("parentheses unbalanced");
            disp_newline();
            return finish(132);
        }
        rc = store(em1, std::string(p + 1, close));
        // Stored second, so if both targets are the same macro it ends up with the rest. A failed
        // first store skips this one.
        if (rc == 0 && !em2.empty())
            rc = store(em2, close + 1);
        if (rc)
            mac_store(match_stored.c_str(), "");
        else
            rc = mac_store(match_stored.c_str(), "(");
        if (!qed_stored.empty())
            mac_store(qed_stored.c_str(), "0");
        return finish(rc);
    }
    // An empty match macro tells the caller that the token did not begin with "(".
    if (!match_stored.empty())
        mac_store(match_stored.c_str(), "");
    // The tokenizer leaves the opening mark on a quoted token, which tells it from a bare one;
    // token + 1 is the text itself.
    if (token[0] == '"') {
        quoted = true;
        if (quotes) {
            std::string text = token + 1;
            // The compound quotes add 4 characters, so M - 5 of text makes M - 1, and the
            // terminator fills the capacity.
            if (text.size() > M - 5)
                text.resize(M - 5);
            mac_store(em1.c_str(), "");
            rc = store(em1, "`\"" + text + "\"'");
        } else {
            rc = store(em1, token + 1);
        }
    } else {
        rc = store(em1, token);
    }
    if (rc == 0 && !em2.empty())
        rc = store(em2, rest);
    // "1" only for a quoted token; after a failed store it is left as it was.
    if (rc == 0 && !qed_stored.empty())
        rc = mac_store(qed_stored.c_str(), quoted ? "1" : "0");
    return finish(rc);
}
