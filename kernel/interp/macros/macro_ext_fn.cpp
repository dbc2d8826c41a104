// Extended macro functions: the dispatcher over the function words and the
// functions themselves. Facts owned by other subsystems (variables, value
// labels, stored results, files, settings) are read through their routines.
#include "kernel/interp/macros/macro_ext_fn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/interp/parse/char_name.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/text_cursor.h"
#include "kernel/expr/compile/expr_names.h"
#include "kernel/expr/strings/str_names.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/flow/program_hooks.h"
#include "kernel/interp/core/builtin_by_lookup.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_cmds.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/interp/macros/macro_list_fn.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/set_cmd_macro.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/log/log_records.h"
#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/expr/strings/regex_engine.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"

// Evaluates one extended macro function: mac_ext_fn reads the function word from interp.parse,
// picks a handler by abbreviation or full word, and the handler reads its own arguments from the
// same context and writes text to out. The result starts as "", so a handler that finds nothing
// can return 0 without writing. Handlers taking options share syntax_global through parse_options,
// so each reads its switches before anything else parses options. Functions belonging to higher
// areas are reached through the macfn_pieces table. Error codes travel back as return values,
// usually straight from the routine that printed the message.
const char MACFN_SEP_NOTILDE[] = " \\\"'`:;,<>/?!@|#$%^&*()-+=[]{}";
// Unlike the list above, this one leaves out "+" and "-", so a signed value such as -1 is read as
// one token. It does split at "~".
const char MACFN_SEP_NUMBER[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";
const char MACFN_SEP_PATH[] = " \"'`;,<>()=[]{}|";

// Having static storage, the table starts out all null. A slot that stays null makes upper_fn
// answer as it does for an unknown function word.
macfn_piece macfn_pieces[MACFN_COUNT];

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr size_t MACFN_PATH_MAX = 5287;

// The size M of a result buffer in bytes, terminating NUL included. Text of M bytes therefore does
// not fit, and the longest result is M - 1 bytes.
uint64_t cap() { return mac_capacity(); }

// A prefix of full from min to max characters long.
bool prefix_ok(const char *word, const char *full, size_t min, size_t max)
{
    // With full "label", min 3 and max 5, the words "lab", "labe" and "label" pass, while "la" is
    // too short and "labx" differs. Since min is at least 1 in the calls here, an empty token does
    // not match.
    size_t n = std::strlen(word);
    return n >= min && n <= max && n <= std::strlen(full) && std::strncmp(word, full, n) == 0;
}

// The test consumes a token: when it fails, that token has already been read from the context, so
// callers report an error and do not go on parsing.
bool at_end(parse_ctx *pc) { return tok_next(pc, TOK_SEP_COMMAND)[0] == '\0'; }

// A token that must be the last: "<token> not allowed" (101) otherwise.
int require_end_101(parse_ctx *pc, const char *separators)
{
    const char *t = tok_next(pc, separators);
    if (t[0] == '\0')
        return 0;
    return err_msg_arg(t, 25, 101);
}

// The text of a quoted token (its opening quote dropped); null when the
// token is not quoted.
const char *quoted_text(const char *tok) { return tok[0] == '"' ? tok + 1 : nullptr; }

// Sets the global syntax context to options only and parses the rest.
int parse_options()
{
    // The options are read from interp.parse and not from a pc argument. This works because
    // mac_ext_fn passes the address of that same context to its handlers; a handler given another
    // context would find its options in the wrong text.
    if (int rc = syntax_ctx_ensure(&syntax_global))
        return rc;
    syntax_ctx_reset(&syntax_global);
    syntax_ctx &s = syntax_global;
    // With the other parts of the standard syntax switched off, only an option list is accepted
    // after the arguments already consumed. The reset before this matters because the context is
    // shared and still holds the previous caller's settings.
    s.varlist_setting = s.if_setting = s.in_setting = SYNTAX_NOT_ALLOWED;
    s.using_setting = s.weight_setting = s.exp_setting = SYNTAX_NOT_ALLOWED;
    s.options_setting = SYNTAX_ALLOWED;
    return syntax_parse(&interp.parse, &s);
}

void put_int(char *out, int64_t v) { std::sprintf(out, "%lld", static_cast<long long>(v)); }

// Appends a blank (unless out is empty) and the text, when the result stays
// below M bytes; false otherwise.
bool append_word(char *out, size_t *len, const char *text)
{
    size_t n = std::strlen(text);
    // The blank counts only when out already has text. With M = 10 and "abc" stored, "defgh" needs
    // 3 + 1 + 5 = 9 and fits, with the NUL at index 9; "defghi" needs 10 and is refused, leaving
    // out and len unchanged.
    size_t need = *len + (*len ? 1 : 0) + n;
    if (need >= cap())
        return false;
    if (*len)
        out[(*len)++] = ' ';
    std::memcpy(out + *len, text, n);
    *len += n;
    out[*len] = '\0';
    return true;
}

// ---- variables -----------------------------------------------------------------

int fn_variable_attr(parse_ctx *pc, char *out, int which)
{
    // For "value label" and "variable label" the dispatcher has consumed just the first word, so
    // the second one is checked here. It may be shortened down to "l".
    if (which == 2 || which == 3) {
        const char *l = tok_next(pc, MACFN_SEP_NOTILDE);
        if (!prefix_ok(l, "label", 1, 5))
            return err_msg_arg(l, 25, 101);
    }
    std::string name = tok_next(pc, MACFN_SEP_NOTILDE);
    // A positive result is the variable's number counted from 1; a negative one is an error code
    // with its sign turned, which is handed back as a positive return code.
    int v = varname_lookup_wild(name.c_str());
    if (v < 0)
        return -v;
    if (int rc = require_end_101(pc, MACFN_SEP_NOTILDE))
        return rc;
    const dsa_mirror &m = dsa_sys.mirror;
    // The mirror's arrays count from 0 and, except for typ, are flat blocks of fixed-size slots.
    // Variable 3 has its format at fmt + 2 * DSA_FMT_SLOT.
    size_t i = static_cast<size_t>(v - 1);
    switch (which) {
    case 0: std::strcpy(out, storage_type_name(m.typ[i])); break;
    case 1: std::strcpy(out, m.fmt + i * DSA_FMT_SLOT); break;
    case 2: std::strcpy(out, m.lbl + i * DSA_LBL_SLOT); break;
    default: var_label_get(v, out); break;
    }
    return 0;
}

int fn_environment(parse_ctx *pc, char *out)
{
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    if (name.empty())
        return err_report(198);
    if (int rc = require_end_101(pc, TOK_SEP_COMMAND))
        return rc;
    const char *v = std::getenv(name.c_str());
    // An unset environment variable is not an error: out stays "" and the code is 0. A value
    // longer than the buffer is cut at M - 1 bytes.
    if (v)
        std::snprintf(out, cap(), "%s", v);
    return 0;
}

int fn_temp(parse_ctx *pc, char *out, bool file)
{
    // The end is checked before a name is requested, so a command with trailing text does not use
    // up a temporary name.
    if (int rc = macfn_require_end(pc))
        return rc;
    if (!file) {
        temp_name_new(out);
        return 0;
    }
    char buf[PATH_BUF_SIZE];
    if (temp_file_next(buf) != 0)
        return err_report(198);
    std::snprintf(out, cap(), "%s", buf);
    return 0;
}

int fn_sortedby(parse_ctx *pc, char *out)
{
    if (int rc = macfn_require_end(pc))
        return rc;
    const dsa_mirror &m = dsa_sys.mirror;
    size_t len = 0;
    // srt lists variable numbers counted from 1, in sort order, and ends at the first entry that
    // is not positive. Data without a sort order give "". If a name does not fit, the list stops
    // after the last whole name and the code is still 0.
    for (int32_t *s = m.srt; s && *s > 0; s++)
        if (!append_word(out, &len, m.nam + static_cast<size_t>(*s - 1) * DSA_NAME_SLOT))
            break;
    return 0;
}

int fn_word(parse_ctx *pc, char *out)
{
    std::string first = tok_next(pc, TOK_SEP_COMMAND);
    if (first == "count") {
        int64_t n = 0;
        // Words are split at blanks alone, so punctuation stays inside a word: "a,b c" counts as
        // 2. The second form below uses the same splitting, so its positions agree with this
        // count.
        while (tok_next(pc, " ")[0] != '\0')
            n++;
        put_int(out, n);
        return 0;
    }
    int64_t k;
    if (!macfn_int_literal(first.c_str(), &k) || k < 1)
        return err_report(198);
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "of") != 0)
        return err_report(198);
    // Tokens are read and dropped until the k-th. "word 2 of a b c" gives b, and a k beyond the
    // last word gives "" with code 0. A quoted word loses its opening quote.
    for (int64_t i = 1;; i++) {
        const char *t = tok_next(pc, " ");
        if (t[0] == '\0')
            return 0;
        if (i == k) {
            std::snprintf(out, cap(), "%s", t[0] == '"' ? t + 1 : t);
            return 0;
        }
    }
}

int fn_char(parse_ctx *pc, char *out)
{
    char owner[PARSE_TOKEN_SIZE], name[PARSE_TOKEN_SIZE];
    if (int rc = char_parse_name(pc, owner, name, 0, 1))
        return rc;
    // A name in the argument asks for that characteristic's text, and a missing characteristic
    // gives "". Without a name, the owner's characteristics are listed instead.
    if (name[0]) {
        int len = 0;
        const char *t = char_get(owner, name, &len);
        // The store gives the length separately, so the text is copied by that length and no
        // terminating NUL is assumed.
        if (t)
            std::snprintf(out, cap(), "%.*s", len, t);
        return 0;
    }
    // The names of all of the owner's characteristics, in the store's order.
    size_t len = 0;
    char cname[CHAR_NAME_FIELD];
    for (void *p = char_next(nullptr, owner, nullptr, cname, nullptr); p;
         p = char_next(p, owner, nullptr, cname, nullptr))
        if (!append_word(out, &len, cname))
            break;
    return 0;
}

int fn_label(parse_ctx *pc, char *out)
{
    std::string set_name;
    std::string t = tok_next(pc, TOK_SEP_COMMAND);
    // Two forms are accepted: "(varname)" takes the label set attached to that variable, and a
    // bare word names the set directly. A variable with no set attached leaves set_name empty,
    // which leads to a null set and no error.
    if (t == "(") {
        std::string vn = tok_next(pc, MACFN_SEP_NOTILDE);
        int v = varname_lookup_wild(vn.c_str());
        if (v < 0)
            return -v;
        if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), ")") != 0)
            return err_report(198);
        set_name = dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
    } else {
        if (int rc = mac_name_check(t.c_str()))
            return rc;
        set_name = t;
    }
    const vlab_set *set = set_name.empty() ? nullptr : vlab_find(set_name.c_str());
    std::string word = tok_next(pc, MACFN_SEP_NUMBER);
    if (word == "maxlength") {
        // Mode 0 measures characters, 1 bytes and 2 display columns. A null set gives 0 in each of
        // the modes.
        int mode = 0;
        const char *n = tok_next(pc, TOK_SEP_COMMAND);
        if (std::strcmp(n, ",") == 0) {
            std::string o = tok_next(pc, TOK_SEP_COMMAND);
            if (o == "byte")
                mode = 1;
            else if (o == "dcolumn")
                mode = 2;
            else
                return err_report(198);
            if (int rc = macfn_require_end(pc))
                return rc;
        } else if (n[0] != '\0') {
            return err_report(198);
        }
        int64_t r = 0;
        if (set && mode == 1) {
            r = vlab_max_text_len(set);
        } else if (set && mode == 2) {
            r = vlab_max_text_width(set);
        } else if (set) {
            // The longest text is sought entry by entry. The count of invalid sequences is added
            // to the count of characters, so text that is not valid UTF-8 still adds to the
            // length.
            for (int i = 0; i < set->n; i++) {
                int64_t invalid = 0;
                int64_t c = ustr_count_chars(vlab_entry_text(set, i), -1, &invalid) + invalid;
                r = std::max(r, c);
            }
        }
        put_int(out, r);
        return 0;
    }
    std::string value = word;
    int64_t length = -1;
    const char *n = tok_next(pc, TOK_SEP_COMMAND);
    if (std::strcmp(n, ",") == 0) {
        // The comma opens the option list, so it is pushed back for parse_options to read again.
        // Without this the options would follow no comma and the parse would see a different
        // syntax.
        interp.parse.pushed_back = 1;
    } else if (n[0] != '\0') {
        // A length is accepted from 0 to M - 1, which leaves room for the NUL. The value -1 set
        // earlier means that no length was given.
        if (!macfn_int_literal(n, &length) || length < 0 || length > static_cast<int64_t>(cap()) - 1)
            return err_report(198);
    }
    if (int rc = parse_options())
        return rc;
    parse_ctx tok{};
    int strict = opt_switch(&tok, &syntax_global, "strict", 1, 0);
    int byte = opt_switch(&tok, &syntax_global, "byte", 1, 0);
    int dcolumn = opt_switch(&tok, &syntax_global, "dcolumn", 1, 0);
    // Bytes and display columns are two units for the same length, so only one may be chosen. When
    // no length was given, neither switch affects the result, as the full text is taken.
    if (byte && dcolumn)
        return err_report(198);
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    double x;
    // The value must read as a number even if the set does not exist, so a bad value is an error
    // with or without labels.
    if (num_text_to_double_opt(value.c_str(), &x, true))
        return err_report(198);
    int M = static_cast<int>(cap());
    bool found = false;
    // A plain "." is not looked up and falls through to the unlabelled case. For the rest, the
    // unit decides the routine: full text without a length, then columns, bytes or, by default,
    // the alternative text routine.
    if (set && value != ".") {
        if (length < 0)
            found = vlab_text_checked(set, x, out, -1, M);
        else if (dcolumn)
            found = vlab_text_utf8_checked(set, x, out, static_cast<int>(length), M);
        else if (byte)
            found = vlab_text_checked(set, x, out, static_cast<int>(length), M);
        else if (vlab_check_value(x, false) == 0)
            found = vlab_text_alt(set, x, out, static_cast<int>(length), M) >= 0;
    }
    // Trailing blanks are removed from label text only. A value without a label gives its own text
    // as typed, so 7 gives 7, or "" under strict.
    if (found) {
        size_t l = std::strlen(out);
        while (l > 0 && out[l - 1] == ' ')
            out[--l] = '\0';
    } else {
        std::snprintf(out, cap(), "%s", strict ? "" : value.c_str());
    }
    return interp_break_code();
}

// ---- macros and texts ---------------------------------------------------------------

int fn_log(parse_ctx *pc, char *out)
{
    // From version 700 on, the function is answered by macfn_log_removed alone, and the arguments
    // are not read.
    if (interp.version >= 700)
        return macfn_log_removed();
    std::string a = tok_next(pc, TOK_SEP_COMMAND);
    if (a.empty()) {
        // Without an argument the result is the file name of the unnamed log, or "" when none is
        // open. With "on", the log must be both open and switched on to count as on.
        std::snprintf(out, cap(), "%s", logs.unnamed.fd ? logs.unnamed.filename : "");
        return 0;
    }
    if (a != "on" || !at_end(pc))
        return err_report(198);
    return setting_onoff_text(pc, out, logs.unnamed.fd != 0 && logs.unnamed.on);
}

int fn_subinstr(parse_ctx *pc, char *out)
{
    char name[PARSE_TOKEN_SIZE];
    // The argument is a macro reference, "local name" or "global name", and mac_name_arg turns it
    // into the stored name. The text to search is that macro's value, not something typed in the
    // command.
    if (int rc = mac_name_arg(pc, name))
        return rc;
    // Both texts must be quoted. This keeps a missing argument apart from an empty one: an empty
    // replacement deletes the matches, while an empty search text is refused further down.
    const char *f = quoted_text(tok_next(pc, TOK_SEP_COMMAND));
    if (!f)
        return err_report(198);
    std::string from = f;
    const char *t = quoted_text(tok_next(pc, TOK_SEP_COMMAND));
    if (!t)
        return err_report(198);
    std::string to = t;
    if (int rc = parse_options())
        return rc;
    parse_ctx tok{};
    char count_text[259] = "";
    opt_string_arg_raw(&tok, &syntax_global, "count", 1, count_text, sizeof count_text);
    // opt_last_matched is shared state about the option lookup just made, so it is read here,
    // before the opt_switch calls that follow.
    bool have_count = interp.opt_last_matched != 0 && count_text[0] != '\0';
    int all = opt_switch(&tok, &syntax_global, "all", 3, 0);
    int word = opt_switch(&tok, &syntax_global, "word", 1, 0);
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    if (from.empty())
        return err_report(198);
    char count_name[PARSE_TOKEN_SIZE] = "";
    // The name inside count() is parsed before any replacing starts, from a context of its own, so
    // a bad name ends the function with out still empty and the main context undisturbed.
    if (have_count) {
        parse_ctx cp{};
        parse_ctx_point(&cp, count_text);
        if (int rc = mac_name_arg(&cp, count_name))
            return rc;
    }
    char *work = workbuf_take();
    if (!work)
        return 9710;
    const char *v = mac_value(name);
    // The value is copied before the work buffer is released, and the loop below uses that copy
    // alone. An undefined macro is treated as "".
    std::snprintf(work, cap(), "%s", v ? v : "");
    std::string value = work;
    workbuf_release(work);

    const uint64_t M = cap();
    std::string result;
    int64_t replaced = 0;
    size_t i = 0;
    bool done = false;
    // The scan runs once from left to right over the old value. Matches do not overlap and
    // inserted text is not searched again: replacing all "aa" in "aaa" by "b" gives "ba", with a
    // count of 1.
    while (i < value.size()) {
        bool hit = !done && value.compare(i, from.size(), from) == 0;
        if (hit && word) {
            size_t e = i + from.size();
            // A word match needs a blank or the end of the text on both sides. The neighbours are
            // taken from the old value, so earlier replacements do not matter: "a" matches twice
            // in "a ab a". Other punctuation does not bound a word.
            hit = (i == 0 || value[i - 1] == ' ') && (e == value.size() || value[e] == ' ');
        }
        if (hit) {
            // The test adds what is built, the replacement and the rest still to copy, so the
            // final text always stays below M bytes. With M = 10, 3 bytes built, a replacement of
            // 4 and 3 left over, the sum 10 fails with code 1000.
            if (result.size() + to.size() + (value.size() - i - from.size()) >= M)
                return err_report(1000);
            result += to;
            i += from.size();
            replaced++;
            if (!all)
                done = true;
        } else {
            result += value[i++];
        }
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    // The count is stored after the substitution has succeeded, and a count of 0 is stored too, so
    // the caller's macro does not keep an older number.
    if (count_name[0]) {
        char n[32];
        put_int(n, replaced);
        if (int rc = mac_store(count_name, n))
            return rc;
    }
    return 0;
}

int fn_sysdir(parse_ctx *pc, char *out)
{
    std::string w = tok_next(pc, MACFN_SEP_PATH);
    if (!w.empty() && w[0] == '"')
        w.erase(0, 1);
    if (int rc = macfn_require_end(pc))
        return rc;
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", w.c_str());
    // sysdir_expand works in place, so the word is first copied into a buffer of full path size. A
    // final backslash is then turned into a slash, the separator that the dirsep function reports.
    if (sysdir_expand(buf) != 0)
        return err_report(198);
    size_t n = std::strlen(buf);
    if (n && buf[n - 1] == '\\')
        buf[n - 1] = '/';
    std::snprintf(out, cap(), "%s", buf);
    return 0;
}

int fn_piece(parse_ctx *pc, char *out)
{
    const int64_t M = static_cast<int64_t>(cap());
    int64_t piece, width;
    // Pieces count from 1, and a width must be at least 2. Both are limited to M, which also
    // bounds the number of steps in the loop further down.
    if (!macfn_int_literal(tok_next(pc, TOK_SEP_COMMAND), &piece) || piece < 1 || piece > M)
        return err_report(198);
    if (!macfn_int_literal(tok_next(pc, TOK_SEP_COMMAND), &width) || width < 2 || width > M)
        return err_report(198);
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "of") != 0)
        return err_report(198);
    // The place where the quoted text begins is kept before the token is read, because the token
    // itself no longer shows which kind of quotes was used. Blanks are skipped so that start
    // points at the opening mark.
    const char *start = pc->position;
    while (*start == ' ')
        start++;
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (t[0] != '"')
        return err_report(198);
    // The closing mark must be there: the text ends with it.
    bool compound = start[0] == '`';
    const char *e = pc->position;
    // The raw text between start and the new position must end with the matching closer. The
    // shortest plain form is "" with 2 characters, and the shortest compound form has 4, so the
    // length tests also keep e[-1] and e[-2] inside the text and stop the opening mark from
    // serving as the closer.
    bool closed = compound ? (e - start >= 4 && e[-2] == '"' && e[-1] == '\'') : (e - start >= 2 && e[-1] == '"');
    if (!closed)
        return err_report(198);
    std::string text = t + 1;
    if (int rc = parse_options())
        return rc;
    parse_ctx tok{};
    int brk = opt_switch(&tok, &syntax_global, "break", 1, 1);
    int byte = opt_switch(&tok, &syntax_global, "byte", 4, 0);
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    if (byte) {
        text_wrap_words(out, piece, width, text.c_str(), brk);
        return 0;
    }
    text_cursor c = text_cursor_new(text.c_str());
    // The cursor is moved once per piece, so after the loop it rests on the wanted one. If the
    // text runs out first, the function returns with out still "", which is how a caller looping
    // over pieces can notice the end.
    for (int64_t i = 0; i < piece; i++)
        if (text_cursor_next_word2(&c, width, brk) == 0)
            return 0;
    std::memcpy(out, c.start, static_cast<size_t>(c.length));
    out[c.length] = '\0';
    return 0;
}

int fn_data(parse_ctx *pc, char *out)
{
    if (!prefix_ok(tok_next(pc, TOK_SEP_COMMAND), "label", 1, 5))
        return err_report(198);
    if (int rc = macfn_require_end(pc))
        return rc;
    std::snprintf(out, cap(), "%s", interp.data_label);
    return interp_break_code();
}

int fn_dir(parse_ctx *pc, char *out)
{
    std::string folder = tok_next(pc, MACFN_SEP_PATH);
    if (!folder.empty() && folder[0] == '"')
        folder.erase(0, 1);
    if (folder.size() >= MACFN_PATH_MAX)
        return err_report(198);
    std::string kind = tok_next(pc, TOK_SEP_COMMAND);
    // The value -1 asks for entries that are neither files nor directories. The singular and
    // plural words mean the same.
    int wanted;
    if (kind == "file" || kind == "files")
        wanted = DIR_KIND_FILE;
    else if (kind == "dir" || kind == "dirs")
        wanted = DIR_KIND_DIR;
    else if (kind == "other")
        wanted = -1;
    else
        return err_report(198);
    std::string pattern = tok_next(pc, MACFN_SEP_PATH);
    if (!pattern.empty() && pattern[0] == '"')
        pattern.erase(0, 1);
    if (pattern.empty() || pattern.size() >= MACFN_PATH_MAX)
        return err_report(198);
    if (int rc = parse_options())
        return rc;
    parse_ctx tok{};
    int fail = opt_switch(&tok, &syntax_global, "fail", 2, 1);
    int respectcase = opt_switch(&tok, &syntax_global, "respectcase", 7, 0);
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    dir_iter it;
    // Any failure to open the folder is reported as a missing directory. The output level is set
    // before the text, so the message appears as an error.
    if (dir_iter_open(&it, folder.c_str(), respectcase != 0)) {
        interp.output_level = LEVEL_ERROR;
        std::string msg = "directory " + folder + " not found";
        disp_text(msg.c_str());
        disp_newline();
        return 601;
    }
    // File names are case-sensitive here: the pattern is matched as typed
    // and the names are listed as the file system holds them, in byte order
    // so that a listing does not depend on the file system's own order.
    std::vector<std::string> names;
    dir_entry e;
    while (!dir_iter_next(&it, -1, &e)) {
        bool kind_ok = wanted == -1 ? (e.kind != DIR_KIND_FILE && e.kind != DIR_KIND_DIR) : e.kind == wanted;
        if (kind_ok && ustr_wildcard_match(e.name, -1, pattern.c_str(), -1))
            names.emplace_back(e.name);
    }
    dir_iter_close(&it);
    std::sort(names.begin(), names.end());
    const uint64_t M = cap();
    size_t len = 0;
    for (const std::string &n : names) {
        bool compound = n.find('"') != std::string::npos;
        if (len + n.size() + (compound ? 5 : 3) > M) {
            // When the names do not fit, fail decides: with it the result is error 134, without it
            // the list ends after the last whole name and counts as a success.
            if (fail) {
                interp.output_level = LEVEL_ERROR;
                disp_text("too many filenames");
                disp_newline();
                return 134;
            }
            return 0;
        }
        // A name that contains a double quote is wrapped in compound quotes, since plain quotes
        // would end at the one inside the name. The result can thus be split again into single
        // names.
        std::string q = compound ? "`\"" + n + "\"'" : "\"" + n + "\"";
        if (len)
            out[len++] = ' ';
        std::memcpy(out + len, q.c_str(), q.size());
        len += q.size();
        out[len] = '\0';
    }
    return 0;
}

int fn_adosubdir(parse_ctx *pc, char *out)
{
    std::string f = tok_next(pc, MACFN_SEP_PATH);
    if (!f.empty() && f[0] == '"')
        f.erase(0, 1);
    if (f.empty())
        return err_report(198);
    if (int rc = macfn_require_end(pc))
        return rc;
    char buf[PATH_BUF_SIZE];
    adopath_subdir(f.c_str(), buf);
    std::snprintf(out, cap(), "%s", buf);
    return 0;
}

int fn_length_units(parse_ctx *pc, char *out)
{
    std::string t = tok_next(pc, TOK_SEP_COMMAND);
    bool have = !t.empty();
    if (have && t[0] == '"')
        t.erase(0, 1);
    if (int rc = macfn_require_end(pc))
        return rc;
    // The measured value is kept in the interpreter state, so a call without an argument reports
    // the last one again. An empty quoted text counts as an argument, because have is set before
    // the quote is dropped.
    if (have)
        interp.macfn_length_value = kmcl_font_metrics(t.c_str());
    format_number_g18(out, interp.macfn_length_value * 1.05 / 100.0);
    return 0;
}

// Functions of a macro's value: the argument is "local|global name".
int fn_of_macro(parse_ctx *pc, char *out, int which)
{
    char name[PARSE_TOKEN_SIZE];
    if (int rc = mac_name_arg(pc, name))
        return rc;
    if (int rc = macfn_require_end(pc))
        return rc;
    // An undefined macro is treated as an empty one, so the length functions and copy succeed
    // instead of failing.
    const char *v = mac_value(name);
    if (!v)
        v = "";
    int64_t invalid = 0;
    // The cases are bytes, characters, display columns, a plain copy, and the kmcl text width
    // without and with its last argument set. Text with multi-byte characters gives different
    // numbers for the first three.
    switch (which) {
    case 0: put_int(out, static_cast<int64_t>(std::strlen(v))); break;
    case 1: put_int(out, ustr_count_chars(v, -1, &invalid) + invalid); break;
    case 2: put_int(out, ustr_display_width(v, -1, 0)); break;
    case 3: std::snprintf(out, cap(), "%s", v); break;
    case 4: put_int(out, kmcl_text_width(v, v + std::strlen(v), 0)); break;
    default: put_int(out, kmcl_text_width(v, v + std::strlen(v), 1)); break;
    }
    return 0;
}

int fn_properties(parse_ctx *pc, char *out)
{
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    if (int rc = mac_name_check(name.c_str()))
        return rc;
    if (int rc = macfn_require_end(pc))
        return rc;
    // Built-in commands are checked first, so a stored program of the same name is not consulted.
    // A built-in that is missing from the table has no properties and gives "" with code 0.
    if (const char *b = builtin_unabbrev(name.c_str())) {
        static const struct {
            const char *cmd, *props;
        } known[] = {{"_regress", "svy"}, {"_logit", "or svy"}, {"_probit", "svy"},
                     {"_mlogit", "rrr svy"}, {"_ologit", "or svy"}, {"_oprobit", "svy"}};
        for (const auto &k : known)
            if (std::strcmp(b, k.cmd) == 0)
                std::strcpy(out, k.props);
        return 0;
    }
    int kind = 0;
    void *prog = stored_program_find(name.c_str(), interp.program_scope, 3, &kind);
    char ado_path[PATH_BUF_SIZE];
    if (!prog && adopath_find(name.c_str(), "ado", 1, ado_path)) {
        // Load the ado-file when there is one; without one the name is
        // simply not found.
        char saved[sizeof interp.command_word];
        // The loader is given the name through interp.command_word, which still holds the word of
        // the running command. It is saved and put back so that the rest of that command sees its
        // own word. Whether loading worked is judged by the second lookup.
        std::memcpy(saved, interp.command_word, sizeof saved);
        std::snprintf(interp.command_word, sizeof interp.command_word, "%s", name.c_str());
        ado_autoload("ado", 0);
        std::memcpy(interp.command_word, saved, sizeof saved);
        prog = stored_program_find(name.c_str(), interp.program_scope, 3, &kind);
    }
    if (!prog)
        return err_not_found(name.c_str());
    // A plug-in program carries no properties.
    if (kind == NOBJ_PROGRAM)
        std::snprintf(out, cap(), "%s", stored_program_properties(prog));
    return 0;
}

int fn_pwd(parse_ctx *pc, char *out)
{
    if (int rc = macfn_require_end(pc))
        return rc;
    // A dummy file name is made absolute and then removed with its slash: "/home/u/x" becomes
    // "/home/u". In the root directory "/x" becomes "", which is then set to "/".
    char buf[PATH_BUF_SIZE] = "x";
    if (path_make_absolute(buf) != 0)
        return err_report(198);
    size_t n = std::strlen(buf);
    buf[n >= 2 ? n - 2 : 0] = '\0';
    if (buf[0] == '\0')
        std::strcpy(buf, "/");
    std::snprintf(out, cap(), "%s", buf);
    return 0;
}

int fn_tsnorm(parse_ctx *pc, char *out)
{
    std::string t = tok_next(pc, TOK_SEP_COMMAND);
    // No argument at all gives "" with code 0. A quoted argument loses its opening quote before it
    // is normalised.
    if (t.empty())
        return 0;
    if (t[0] == '"')
        t.erase(0, 1);
    if (int rc = parse_options())
        return rc;
    parse_ctx tok{};
    int varname = opt_switch(&tok, &syntax_global, "varname", 1, 0);
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    return ts_op_normalise(t.c_str(), varname, out, cap());
}

int fn_results(parse_ctx *pc, char *out, char letter)
{
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "(") != 0)
        return err_report(198);
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    int type = w == "scalars" ? 1 : w == "macros" ? 2 : w == "matrices" ? 3 : w == "functions" ? 4 : 0;
    if (!type || std::strcmp(tok_next(pc, TOK_SEP_COMMAND), ")") != 0)
        return err_report(198);
    if (int rc = macfn_require_end(pc))
        return rc;
    // The letter chooses the class of stored results: 3 for r, 5 for e and 6 for s. With the type
    // number found above, result_dir writes the list itself.
    int cls = letter == 'r' ? 3 : letter == 'e' ? 5 : 6;
    return result_dir(cls, type, out);
}

int fn_permname(parse_ctx *pc, char *out)
{
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    if (name.size() > 128)
        return err_report(198);
    if (int rc = parse_options())
        return rc;
    parse_ctx tok{};
    int length = opt_int_arg(&tok, &syntax_global, "length", 1, 32);
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    if (int rc = int_range_check("length()", length, 8, 32))
        return rc;
    // The length counts characters, not bytes, so the cut is found through a character offset and
    // cannot split a multi-byte character. The name is checked after the cut, since the shortened
    // form is the one used.
    int64_t keep = ustr_char_offset(name.c_str(), static_cast<int64_t>(name.size()), length);
    if (keep >= 0 && keep < static_cast<int64_t>(name.size()))
        name.resize(static_cast<size_t>(keep));
    if (int rc = mac_name_check(name.c_str()))
        return rc;
    const dsa_mirror &m = dsa_sys.mirror;
    int K = static_cast<int>(m.K);
    // A name is taken when the lookup returns a variable number from 1 to K. Other results, error
    // codes among them, mean that it is free.
    auto taken = [&](const std::string &n) {
        int r = varname_lookup(n.c_str(), 11, interp.varabbrev == 0, m.nam, K);
        return r >= 1 && r <= K;
    };
    if (!taken(name)) {
        std::snprintf(out, cap(), "%s", name.c_str());
        return 0;
    }
    for (int i = 1; i <= 99999; i++) {
        std::string digits = std::to_string(i);
        // The digits must fit within the allowed length, so the base gives way to them. With
        // length 8 and "abcdefgh" taken, the tries are "abcdefg1" to "abcdefg9" and then
        // "abcdef10". As length is at least 8 and i has at most 5 digits, room is never below 3.
        int64_t room = length - static_cast<int64_t>(digits.size());
        int64_t chars = ustr_len(name.c_str(), static_cast<int64_t>(name.size()));
        std::string base = name;
        if (chars > room) {
            int64_t cut = ustr_char_offset(name.c_str(), static_cast<int64_t>(name.size()), room);
            base.resize(static_cast<size_t>(std::max<int64_t>(cut, 0)));
        }
        if (base.empty())
            return 110;
        std::string cand = base + digits;
        if (!taken(cand)) {
            std::snprintf(out, cap(), "%s", cand.c_str());
            return 0;
        }
    }
    return 110;
}

int fn_constraint(parse_ctx *pc, char *out)
{
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w == "dir") {
        if (int rc = macfn_require_end(pc))
            return rc;
        size_t len = 0;
        char name[NOBJ_NAME_MAX + 1];
        // Kind 13 selects the constraints in the named-object store. Each step polls for a break,
        // so a long list can be interrupted; a list that outgrows the buffer ends at a whole name.
        for (void *p = nobj_iterate(nullptr, name, 13, nullptr); p; p = nobj_iterate(p, name, 13, nullptr)) {
            if (win_poll(0))
                return interp_break_code();
            if (!append_word(out, &len, name))
                break;
        }
        return 0;
    }
    int64_t n;
    if (!macfn_int_literal(w.c_str(), &n) || n < 0)
        return err_report(198);
    if (int rc = macfn_require_end(pc))
        return rc;
    // The number is written out again before the lookup, so "007" and "+7" both find the
    // constraint stored as "7". One that does not exist gives "" and no error.
    const void *p = nobj_find(std::to_string(n).c_str(), 13, nullptr);
    if (p)
        std::snprintf(out, cap(), "%s", static_cast<const char *>(p));
    return 0;
}

int fn_all(parse_ctx *pc, char *out)
{
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    int kind = 0, subset = 0;  // subset 1 numeric, 2 string scalars
    if (w == "globals") {
        kind = 2;
    } else if (w == "scalars") {
        kind = 15;
    } else if (w == "matrices") {
        // Each kind number selects one type of object in the store. The numeric and string forms
        // use the scalars' kind and filter it by subset, and are accepted only from version 820
        // on.
        kind = 9;
    } else if ((w == "numeric" || w == "string") && interp.version >= 820) {
        if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "scalars") != 0)
            return err_report(198);
        kind = 15;
        subset = w == "numeric" ? 1 : 2;
    } else {
        return err_report(198);
    }
    std::string pattern;
    bool have_pattern = false;
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (t[0] != '\0') {
        // The pattern must be quoted and at most 2047 bytes long. An empty quoted pattern still
        // counts as a pattern and is matched against the names, unlike a missing one, which lets
        // every name through.
        const char *q = quoted_text(t);
        if (!q || std::strlen(q) > 2047)
            return err_report(198);
        pattern = q;
        have_pattern = true;
        if (int rc = macfn_require_end(pc))
            return rc;
    }
    size_t len = 0;
    char name[NOBJ_NAME_MAX + 1];
    for (void *p = nobj_iterate(nullptr, name, kind, nullptr); p; p = nobj_iterate(p, name, kind, nullptr)) {
        if (subset) {
            // Attribute 0 marks a numeric scalar, and any other value counts as a string scalar.
            // Both filters run before the name is appended, so rejected names take no room in the
            // result.
            bool numeric = nobj_record(p)->attribute == 0;
            if ((subset == 1) != numeric)
                continue;
        }
        if (have_pattern && !ustr_wildcard_match(name, -1, pattern.c_str(), -1))
            continue;
        if (!append_word(out, &len, name))
            break;
    }
    return interp_break_code();
}

// A function whose facts an area above the language gives; an unknown
// function when that area is not there.
int upper_fn(int slot, parse_ctx *pc, const char *word, char *out)
{
    // The function word is passed on because one slot serves several functions, such as the row
    // and column names of a matrix, and the registered function has to tell them apart.
    if (macfn_piece fn = macfn_pieces[slot])
        return fn(pc, word, out);
    return err_msg_arg(word, 25, 101);
}

}  // namespace

bool macfn_int_literal(const char *t, int64_t *out)
{
    // One sign is allowed and at least one digit must follow, so "+5" and "-12" pass while "-", ""
    // and "12a" fail. On failure out is not written.
    const char *p = t;
    if (*p == '+' || *p == '-')
        p++;
    if (*p < '0' || *p > '9')
        return false;
    for (const char *q = p; *q; q++)
        if (*q < '0' || *q > '9')
            return false;
    // At most 15 digits are accepted, leading zeros included, so the conversion cannot overflow 64
    // bits.
    if (std::strlen(p) > 15)
        return false;
    *out = std::strtoll(t, nullptr, 10);
    return true;
}


// Reports the general syntax error 198 for anything left on the line, whereas require_end_101
// names the offending token. The token read for the test is consumed.
int macfn_require_end(parse_ctx *pc) { return at_end(pc) ? 0 : err_report(198); }

int mac_name_arg(parse_ctx *pc, char *name_out)
{
    name_out[0] = '\0';
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    // Both words may be shortened to one letter, and they differ in the first one, so they cannot
    // both match. An empty token matches neither and gives 198.
    bool local = prefix_ok(w.c_str(), "local", 1, 5);
    bool global = prefix_ok(w.c_str(), "global", 1, 6);
    if (!local && !global)
        return err_report(198);
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    // A missing name goes through the ordinary name check, so it is reported in the same way as
    // any other bad name.
    if (name.empty())
        return mac_name_check("");
    return mac_result_name(name, global, name_out);
}

int mac_result_name(std::string name, bool global, char *name_out)
{
    // A local name is first turned into its stored form, while a global name is cut to the token
    // limit. The check follows, so it judges the name that will really be used. name_out needs
    // room for that stored form.
    if (!global)
        name = mac_local_stored(name);
    else if (name.size() > PARSE_TOKEN_MAX)
        name.resize(PARSE_TOKEN_MAX);
    if (int rc = mac_name_check(name.c_str()))
        return rc;
    // A leading underscore is refused for global names only, so "global _x" gives 198. The stored
    // form of a local name is not put to this test.
    if (global && name[0] == '_')
        return err_report(198);
    std::strcpy(name_out, name.c_str());
    return 0;
}

void macfn_regex_clear()
{
    // The compiled expression, its pattern and its subject are released together, as a match is
    // only meaningful with all three. The pointers are then set to null so that later code cannot
    // reach freed memory.
    mem_free(interp.macfn_regex);
    mem_free(interp.macfn_regex_pattern);
    mem_free(interp.macfn_regex_subject);
    interp.macfn_regex = nullptr;
    interp.macfn_regex_pattern = nullptr;
    interp.macfn_regex_subject = nullptr;
}

int mac_ext_fn(char *out)
{
    out[0] = '\0';
    parse_ctx *pc = &interp.parse;
    // The word is copied because the handlers go on reading tokens, while w must stay valid for
    // upper_fn and the final error message.
    const std::string word = tok_next(pc, TOK_SEP_COMMAND);
    const char *w = word.c_str();
    auto is = [&](const char *full) { return word == full; };
    auto pre = [&](const char *full, size_t min, size_t max) { return prefix_ok(w, full, min, max); };

    // The first match wins, and the minimum lengths keep short words apart: "t" is type, but
    // tempvar needs "tempv"; "val" and "var" differ at the third letter. A new function with an
    // abbreviation must be checked against these minimums.
    if (pre("type", 1, 4)) return fn_variable_attr(pc, out, 0);
    if (pre("format", 1, 6)) return fn_variable_attr(pc, out, 1);
    if (pre("value", 3, 5)) return fn_variable_attr(pc, out, 2);
    if (pre("variable", 3, 8)) return fn_variable_attr(pc, out, 3);
    // The minimum of 3 leaves the single letter "e" free for the stored results tested further
    // down; "r" and "s" are likewise too short for the abbreviations above them.
    if (pre("environment", 3, 11)) return fn_environment(pc, out);
    if (pre("tempvar", 5, 7)) return fn_temp(pc, out, false);
    if (pre("tempfile", 5, 8)) return fn_temp(pc, out, true);
    if (pre("rownames", 4, 8) || pre("colnames", 4, 8) || pre("roweq", 4, 5) || pre("coleq", 4, 5) ||
        pre("rowprefix", 4, 9) || pre("colprefix", 4, 9) || pre("rowfullnames", 4, 12) ||
        pre("colfullnames", 4, 12))
        return upper_fn(MACFN_MATRIX_NAMES, pc, w, out);
    if (pre("sortedby", 4, 8)) return fn_sortedby(pc, out);
    if (pre("display", 2, 7)) return upper_fn(MACFN_DISPLAY, pc, w, out);
    if (is("word")) return fn_word(pc, out);
    if (is("char")) return fn_char(pc, out);
    if (pre("label", 3, 5)) return fn_label(pc, out);
    // "regex" alone is accepted as regexmatch, and the other two need one more letter, "regexr" or
    // "regexs", to be told apart.
    if (pre("regexmatch", 5, 10)) return upper_fn(MACFN_REGEXMATCH, pc, w, out);
    if (pre("regexreplace", 6, 12)) return upper_fn(MACFN_REGEXREPLACE, pc, w, out);
    if (pre("regexsubexp", 6, 11)) return upper_fn(MACFN_REGEXSUBEXP, pc, w, out);
    if (is("list")) return mac_list_fn(pc, out);
    if (is("set")) return setting_value_text(pc, out);
    if (is("log")) return fn_log(pc, out);
    if (is("subinstr")) return fn_subinstr(pc, out);
    if (is("sysdir")) return fn_sysdir(pc, out);
    if (is("piece")) return fn_piece(pc, out);
    if (is("data")) return fn_data(pc, out);
    if (is("dir")) return fn_dir(pc, out);
    if (is("adosubdir")) return fn_adosubdir(pc, out);
    if (is("_length")) return fn_length_units(pc, out);
    if (is("kmcllength")) return fn_of_macro(pc, out, 4);
    if (is("graphkmcllength")) return fn_of_macro(pc, out, 5);
    if (is("properties")) return fn_properties(pc, out);
    if (is("pwd")) return fn_pwd(pc, out);
    if (is("dirsep")) {
        if (int rc = macfn_require_end(pc)) return rc;
        std::strcpy(out, "/");
        return 0;
    }
    if (is("tsnorm")) return fn_tsnorm(pc, out);
    if (is("r") || is("s") || is("e")) return fn_results(pc, out, w[0]);
    if (is("serset")) return upper_fn(MACFN_SERSET, pc, w, out);
    if (is("length") || is("strlen")) return fn_of_macro(pc, out, 0);
    if (is("permname")) return fn_permname(pc, out);
    if (is("constraint")) return fn_constraint(pc, out);
    if (is("all")) return fn_all(pc, out);
    if (is("copy")) return fn_of_macro(pc, out, 3);
    if (is("ustrlen")) return fn_of_macro(pc, out, 1);
    if (is("udstrlen")) return fn_of_macro(pc, out, 2);
    if (is("colnumb") || is("rownumb")) return upper_fn(MACFN_MATRIX_NUMB, pc, w, out);
    if (is("coleqnumb") || is("roweqnumb")) return upper_fn(MACFN_MATRIX_EQNUMB, pc, w, out);
    if (is("colnfreeparms") || is("rownfreeparms") || is("colnlfs") || is("rownlfs") || is("rowsof") ||
        is("colsof"))
        return upper_fn(MACFN_MATRIX_SIZE, pc, w, out);
    if (is("rowvarlist") || is("colvarlist") || is("rowlfnames") || is("collfnames"))
        return upper_fn(MACFN_MATRIX_NAMES, pc, w, out);
    // A word that matches nothing is named in the message and gives 101, the same answer as
    // upper_fn gives for an empty slot.
    return err_msg_arg(w, 25, 101);
}
