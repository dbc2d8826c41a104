#include "kernel/interp/macros/macro_expand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/compile/expr_scan.h"
#include "kernel/expr/dates/date_names.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/flow/block_flow.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "platform/clock.h"
#include "platform/stack_room.h"

macro_hooks macro_hook;

namespace {

constexpr int MAX_REPLACEMENTS = 20;   // at one position; the 21st fails
// References expanded one inside another (each a few frames of the
// expander on the stack): a deeper one fails the line with 920, as when
// the stack runs short first.
constexpr int MAX_NESTING = 1000;
static_assert(MAX_NESTING == 1000, "the refusal's message names the bound");
bool nested_too_deep = false;

int version_in_force() { return interp.version; }

// Formats a number for insertion into a line: "%18.0g" with the decimal
// comma switched off, blanks removed at both ends.
std::string number_text(double x)
{
    uint8_t saved = numfmt.dp_comma;
    numfmt.dp_comma = 0;
    char buf[64];
    dfmt_number_to(buf, "%18.0g", x);
    numfmt.dp_comma = saved;
    const char *s = buf;
    while (*s == ' ')
        s++;
    std::string t = s;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

bool ascii_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ascii_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The code point at s (valid UTF-8) and its byte length; -1 when invalid.
UChar32 decode_at(const char *s, int *nbytes)
{
    int32_t i = 0;
    UChar32 c;
    int32_t len = (int32_t)strnlen(s, 4);
    U8_NEXT(reinterpret_cast<const uint8_t *>(s), i, len, c);
    *nbytes = i;
    return c;
}

bool is_letter_cp(UChar32 c)
{
    return c >= 0 && (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

// Scans a name at line[p]; the index one past its end, or -1 when the first
// character does not qualify.
long scan_name(const char *line, size_t p, bool special)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line);
    unsigned char c = s[p];
    size_t q;
    bool old_names = version_in_force() < 700;
    if (c < 0x80) {
        if (!(ascii_letter(c) || c == '_' || (special && (c == '.' || c == ':' || c == '='))))
            return -1;
        q = p + 1;
    } else {
        if (old_names)
            return -1;
        int n;
        if (!is_letter_cp(decode_at(line + p, &n)))
            return -1;
        q = p + (size_t)n;
    }
    size_t limit = old_names ? 7 : (special ? (size_t)mac_capacity() - 2 : 127);
    size_t start = q;
    size_t chars = 0;
    while (s[q]) {
        c = s[q];
        size_t n = 1;
        if (c < 0x80) {
            bool ok = special ? (c >= 0x20 && c <= 0x7e && c != '$' && c != '\'' && c != '`')
                              : (ascii_letter(c) || ascii_digit(c) || c == '_');
            if (!ok)
                break;
        } else {
            if (old_names)
                break;
            int nb;
            UChar32 cp = decode_at(line + q, &nb);
            if (!(is_letter_cp(cp) || (special && cp >= 0 && u_charType(cp) == U_DECIMAL_DIGIT_NUMBER)))
                break;
            n = (size_t)nb;
        }
        if (old_names) {
            if (chars == limit)
                break;
        } else if (q + n - start > limit) {
            break;   // the cut falls before this character, never inside it
        }
        q += n;
        chars++;
    }
    return (long)q;
}

// The span replacement: line[start, end) becomes text. 1, or 920 when the
// line would reach L bytes (the line is then unchanged). A span that does
// not lie within the line is a reference without its end: it stays as
// typed (0).
int replace_span(char *line, size_t start, size_t end, const char *text)
{
    size_t len = strlen(line);
    if (start > end || end > len)
        return 0;
    size_t tlen = strlen(text);
    uint64_t L = mac_line_capacity();
    if ((uint64_t)(len - (end - start) + tlen) >= L)
        return 920;
    workbuf_scope rest(L);
    if (rest.p == nullptr)
        return 920;
    size_t rlen = len - end;
    memcpy(rest.p, line + end, rlen + 1);
    memmove(line + start, text, tlen);
    memcpy(line + start + tlen, rest.p, rlen + 1);
    interp.mac_old_rules = 0;
    return 1;
}

// Replacement that leaves the old-rules flag as it was.
int replace_span_keep_rules(char *line, size_t start, size_t end, const char *text)
{
    uint8_t saved = interp.mac_old_rules;
    int r = replace_span(line, start, end, text);
    interp.mac_old_rules = saved;
    return r;
}

int expand_at(char *line, size_t p);

// The text that the class system gives for an object reference (the text
// after its leading "."), "" when it gives none. Its evaluation may run
// member programs that expand lines of their own: the expander's state is
// kept around it. A pending class-program return value is released after.
std::string class_ref_text(const char *ref)
{
    const int32_t depth = interp.mac_depth, skip = interp.mac_skip;
    const uint8_t old_rules = interp.mac_old_rules;
    std::unique_ptr<parse_save> parse(new parse_save(interp.parse));
    const std::string value = macro_hook.class_text ? macro_hook.class_text(ref) : std::string();
    parse_ctx_restore(&interp.parse, parse.get());
    interp.mac_depth = depth;
    interp.mac_skip = skip;
    interp.mac_old_rules = old_rules;
    if (macro_hook.class_return_clear)
        macro_hook.class_return_clear();
    return value;
}

// The stored result that `r(name)', `e(name)', `s(name)' or `return(name)'
// names, as text in buf (size bytes): numbers by "%18.0g" without blanks,
// macros as stored, a matrix as "matrix"; "" when there is none. For e()
// a standard estimation matrix (b, V, Cns) that exists also gives "matrix".
std::string stored_result_text(const std::string &cls, const std::string &args, char *buf, int size)
{
    const char *name = args.c_str();
    const int L = interp.local_kind;
    buf[0] = '\0';
    int found;
    if (cls == "r")
        found = ret_lookup(name);
    else if (cls == "e")
        found = eret_lookup(name);
    else if (cls == "s")
        found = result_lookup_kinds(name, -2, NOBJ_SMACRO, -2);
    else
        found = result_lookup_kinds(name, L + 64, L + 128, L + 192);
    if (found != RESULT_NONE)
        result_found_text(buf, size);
    if (cls == "e" && buf[0] == '\0' && macro_hook.est_matrix_exists && macro_hook.est_matrix_exists(name))
        return "matrix";
    return buf;
}

// "`name(arguments)'": the special functions of a reference. line[p] is the
// "_" that replaced the backquote, name runs to open (the "("), close is the
// closing quote.
int special_ref(char *line, size_t p, size_t open, size_t close)
{
    workbuf_scope value(mac_capacity());
    workbuf_scope scratch(mac_line_capacity());
    if (value.p == nullptr || scratch.p == nullptr)
        return scratch.p == nullptr && value.p ? 920 : 9710;
    std::string name(line + p + 1, open - p - 1);
    const char *rp = static_cast<const char *>(memchr(line + open, ')', close - open));
    std::string out;
    if (rp != nullptr) {
        std::string args = text_trim(std::string(line + open + 1, rp - (line + open + 1)));
        uint8_t saved = numfmt.dp_comma;
        numfmt.dp_comma = 0;
        if (name == "macval") {
            // Only at depth 1: nested inside another reference it gives "".
            // Arguments beginning with "." are a class reference.
            if (interp.mac_depth == 1 && !args.empty() && args[0] == '.') {
                out = class_ref_text(args.c_str() + 1);
                interp.mac_skip = (int32_t)out.size();
            } else if (interp.mac_depth == 1 && !args.empty() && args.size() <= 127) {
                const char *v = mac_value(("_" + args).c_str());
                out = v ? v : "";
                interp.mac_skip = (int32_t)out.size();
            }
        }
        const int size = static_cast<int>(mac_capacity());
        if (name == "c") {
            // The c() value as text; a size of M copies it whole. The
            // settings are read as they stand (c(dp) names the decimal
            // comma in force); only the number written keeps its period.
            numfmt.dp_comma = saved;
            creturn_macro_text(args.c_str(), value.p, size);
            numfmt.dp_comma = 0;
            out = value.p;
        } else if (name == "ferest") {
            out = foreach_rest();
        } else if (name == "r" || name == "e" || name == "s" || name == "return") {
            out = stored_result_text(name, args, value.p, size);
        } else if (name == "gdi") {
            out = macro_hook.gdi_query ? macro_hook.gdi_query(args) : std::string();
        } else if (name == "_gedi") {
            out = macro_hook.gedi_query ? macro_hook.gedi_query(args) : std::string();
        } else if (name == "_sedi") {
            out = macro_hook.sedi_query ? macro_hook.sedi_query(args) : std::string();
        } else if (name != "macval") {
            // Every other name gives "".
            result_lookup_kinds(args.c_str(), -2, -2, -2);
        }
        if (out.size() >= static_cast<size_t>(size)) out.resize(static_cast<size_t>(size) - 1);
        numfmt.dp_comma = saved;
    }
    int r = replace_span_keep_rules(line, p, close + 1, out.c_str());
    if (r != 1)
        interp.mac_skip = 0;
    return r;
}

int expand_local(char *line, size_t p)
{
    if (line[p + 1] == '"')
        return 0;   // a compound quote, not a reference
    auto is_special = [&](size_t q) { return line[q] && strchr("+-.:=", line[q]) != nullptr; };
    bool special = is_special(p + 1);
    long close = mac_ref_end(line, p, special);
    if (close < 0)
        return 0;
    int result = 0;
    // Nested references first, so that they can build the name.
    for (size_t q = p + 1; q < (size_t)close; q++) {
        int r = expand_at(line, q);
        if (r == 920)
            return 920;
        if (r != 0) {
            result = 1;
            close = mac_ref_end(line, p, special);
            if (close < 0)
                return 1;
            if (q == p + 1)
                special = is_special(p + 1);
        }
    }
    if (special) {
        char sign = line[p + 1];
        if ((sign == '+' || sign == '-') && line[p + 2] == sign) {
            line[p + 2] = '_';
            long e = scan_name(line, p + 2, true);
            if (e < 0) {
                line[p + 2] = sign;
                return result;
            }
            std::string stored(line + p + 2, (size_t)e - (p + 2));
            workbuf_scope out(mac_capacity());
            if (out.p == nullptr)
                return 9710;
            mac_incr_value(stored.c_str(), sign, out.p, MAC_INCR_PREFIX);
            int r = replace_span(line, p, (size_t)close + 1, out.p);
            if (r != 1)
                line[p + 2] = sign;
            return r;
        }
        line[p] = '_';
        std::string stored(line + p, (size_t)close - p);
        int r = mac_global_value(line, p, (size_t)close + 1, stored.c_str());
        if (r != 1)
            line[p] = '`';
        return r;
    }
    line[p] = '_';
    long e = mac_ref_end(line, p, false);
    if (e < 0 || e > close) {
        line[p] = '`';
        return result;
    }
    std::string stored(line + p, (size_t)e - p);
    int r;
    if (line[e] == '(' && (size_t)e < (size_t)close) {
        r = special_ref(line, p, (size_t)e, (size_t)close);
    } else if (line[e] == '[' && (size_t)e < (size_t)close) {
        // Characteristics: the owner is the scanned name, the
        // characteristic's name runs to the first "]" before the end of the
        // reference, blanks trimmed; "" when there is none or no "]".
        workbuf_scope v(mac_capacity());
        workbuf_scope s(mac_line_capacity());
        if (v.p == nullptr || s.p == nullptr) {
            r = s.p == nullptr && v.p ? 920 : 9710;
        } else {
            v.p[0] = '\0';
            const char *rb = static_cast<const char *>(memchr(line + e + 1, ']', (size_t)close - (size_t)e - 1));
            if (rb) {
                const std::string cname = text_trim(std::string_view(line + e + 1, rb));
                char_get_copy(stored.c_str() + 1, cname.c_str(), v.p, (int64_t)mac_capacity());
            }
            r = replace_span_keep_rules(line, p, (size_t)close + 1, v.p);
        }
    } else if ((line[e] == '+' && line[e + 1] == '+') || (line[e] == '-' && line[e + 1] == '-')) {
        workbuf_scope out(mac_capacity());
        if (out.p == nullptr) {
            r = 9710;
        } else {
            mac_incr_value(stored.c_str(), line[e], out.p, MAC_INCR_POSTFIX);
            r = replace_span(line, p, (size_t)close + 1, out.p);
        }
    } else {
        if (interp.mac_skip) {
            line[p] = '`';
            return 0;
        }
        r = mac_global_value(line, p, (size_t)close + 1, stored.c_str());
    }
    if (r != 1)
        line[p] = '`';
    return r;
}

int expand_global(char *line, size_t p)
{
    int rr = expand_at(line, p + 1);
    if (rr == 920)
        return 920;
    size_t end;
    long name_end;
    if (line[p + 1] == '{') {
        long brace = mac_ref_end(line, p + 1, false);
        if (brace < 0)
            return rr;
        for (size_t q = p + 2; q < (size_t)brace; q++) {
            int r = expand_at(line, q);
            if (r == 920)
                return 920;
            if (r != 0) {
                rr = 1;   // the line changed, even if no valid name results
                brace = mac_ref_end(line, p + 1, false);
                if (brace < 0)
                    return 1;
            }
        }
        name_end = scan_name(line, p + 2, false);
        if (name_end < 0 || name_end > brace)
            return rr;
        end = (size_t)brace + 1;
        std::string name(line + p + 2, (size_t)name_end - (p + 2));
        memcpy(interp.mac_name_buf, name.c_str(), name.size() + 1);
    } else {
        name_end = scan_name(line, p + 1, false);
        if (name_end < 0)
            return rr;
        end = (size_t)name_end;
        size_t n = (size_t)name_end - (p + 1);
        memcpy(interp.mac_name_buf, line + p + 1, n);
        interp.mac_name_buf[n] = '\0';
    }
    std::string name = interp.mac_name_buf;
    return mac_global_value(line, p, end, name.c_str());
}

int expand_at(char *line, size_t p)
{
    int result = 0;
    for (int count = 0;;) {
        char c = line[p];
        if (c != '$' && c != '`')
            return result;
        if (interp.mac_depth >= MAX_NESTING || plat_stack_low()) {
            nested_too_deep = true;
            return 920;
        }
        interp.mac_depth++;
        interp.mac_skip = 0;
        int r = c == '$' ? expand_global(line, p) : expand_local(line, p);
        interp.mac_depth--;
        if (r == 0 || interp.mac_skip)
            return result;
        if (r == 920)
            return 920;
        result = 1;
        if (++count > MAX_REPLACEMENTS)
            return 920;
    }
}

// Lines under version before 3.2, when the ordinary pass replaced nothing:
// backquotes are deleted and "%name" is replaced by the value of name. The
// scan restarts after every replacement. Replacements are bounded as at one
// position of the ordinary pass: the 21st in a row at the same position
// (a value that reproduces its own reference) ends with 920.
int old_rules_pass(char *line)
{
    int replacements = 0;   // successive replacements at last_at
    size_t last_at = (size_t)-1;
    size_t i = 0;
    while (line[i]) {
        if (line[i] == '`') {
            memmove(line + i, line + i + 1, strlen(line + i + 1) + 1);
            continue;
        }
        if (line[i] == '%' && (ascii_letter((unsigned char)line[i + 1]) || line[i + 1] == '_')) {
            long e = scan_name(line, i + 1, false);
            if (e > 0) {
                std::string name(line + i + 1, (size_t)e - (i + 1));
                int r = mac_global_value(line, i, (size_t)e, name.c_str());
                if (r == 920)
                    return mac_report_too_long();
                if (r == 1) {
                    if (i != last_at) {
                        last_at = i;
                        replacements = 0;
                    }
                    if (++replacements > MAX_REPLACEMENTS)
                        return mac_report_too_long();
                    i = 0;
                    continue;
                }
            }
        }
        i++;
    }
    return 0;
}

std::string fmt_count(double x)
{
    char buf[64];
    dfmt_number_to(buf, "%20.0gc", x);
    const char *s = buf;
    while (*s == ' ')
        s++;
    return s;
}

}  // namespace

long mac_ref_end(const char *line, size_t p, bool special)
{
    char open = line[p];
    if (open == '`' || open == '{') {
        char close = open == '`' ? '\'' : '}';
        int depth = 1;
        for (size_t q = p + 1; line[q]; q++) {
            if (line[q] == open)
                depth++;
            else if (line[q] == close && --depth == 0)
                return (long)q;
        }
        return -1;
    }
    if (open == '_' && line[p + 1] == '*')
        return (long)p + 2;
    return scan_name(line, p, special);
}

int mac_eval_text(const char *text, const char *num_format, char *out, size_t cap)
{
    out[0] = '\0';
    uint64_t L = mac_line_capacity();
    workbuf_scope buf(L);
    if (buf.p == nullptr)
        return 920;
    size_t n = strnlen(text, (size_t)L - 1);
    memcpy(buf.p, text, n);
    buf.p[n] = '\0';
    // The expression's extent, with the blanks between its parts removed,
    // is what the compiler reads.
    workbuf_scope scanned(L);
    if (scanned.p == nullptr)
        return 920;
    parse_ctx_point(&interp.parse, buf.p);
    if (int src = expr_scan(&interp.parse, scanned.p, 0, 0))
        return src;
    // The record is large: keep it off the stack of the macro expander.
    std::unique_ptr<compiled_expr> e(new (std::nothrow) compiled_expr());
    if (!e)
        return 909;
    expr_reset(e.get());
    // The names the expression may use are the dataset's variables: a bare
    // name is the variable's value in observation 1, x[k] the k-th value.
    e->var_names = dsa_sys.mirror.nam;
    e->var_count = static_cast<int32_t>(dsa_sys.mirror.K);
    int rc = expr_compile_text(&interp.parse, scanned.p, e.get(), EXPR_EXPECT_EITHER);
    e->var_names = nullptr;
    e->var_count = 0;
    if (rc) {
        expr_free_values(e.get());
        return rc;
    }
    uint8_t saved = numfmt.dp_comma;
    numfmt.dp_comma = 0;
    if (e->result_kind == EXPR_RESULT_NUMERIC) {
        double x;
        rc = expr_eval_obs_rc(nullptr, e.get(), 1, &x);
        if (rc == 0) {
            char num[64];
            dfmt_number_to(num, num_format, x);
            const char *s = num;
            while (*s == ' ')
                s++;
            size_t k = strcspn(s, " ");
            if (k >= cap)
                k = cap - 1;
            memcpy(out, s, k);
            out[k] = '\0';
        }
    } else if (e->result_kind == EXPR_RESULT_STRING) {
        // The whole string, however long, cut only by the buffer.
        strval v = nullptr;
        rc = expr_eval_value(e.get(), 1, &v);
        if (rc == 0)
            strval_copy_n(out, v, (int64_t)cap);
        strval_free(e->pool_id, v);
    }
    numfmt.dp_comma = saved;
    expr_free_values(e.get());
    return rc;
}

void mac_eval_exp(const char *text, char *out, size_t cap)
{
    // Errors print their own message; the reference becomes "".
    if (mac_eval_text(text, "%18.0g", out, cap) != 0)
        out[0] = '\0';
}

int mac_report_too_long()
{
    err_report(920);
    uint64_t L = mac_line_capacity(), M = mac_capacity();
    std::string t;
    t += "{p 4 4 2}\n";
    t += "The line resulting from substituting macros\n";
    t += "would be longer than allowed.\n";
    t += "The maximum allowed length is\n";
    t += fmt_count((double)L) + " characters, which is calculated on the basis of\n";
    t += "{bf:set maxvar}.\n";
    t += "{p_end}\n\n";
    t += "{p 4 4 2}\n";
    t += "You can change that in Korva/VY and Korva/VX.\n";
    t += "What follows is relevant only if you are using\n";
    t += "Korva/VY or Korva/VX.\n";
    t += "{p_end}\n\n";
    t += "{p 4 4 2}\n";
    t += "The maximum line length is defined as\n";
    t += fmt_count((double)(L - M)) + " more than the maximum macro length, which is currently\n";
    t += fmt_count((double)M) + " characters.\n";
    t += "Each unit increase in {bf:set maxvar} increases the\n";
    t += "length maximums by\n";
    t += fmt_count(129) + ".  The maximum value of {bf:set maxvar} is\n";
    t += fmt_count(120000) + ".  Thus, the maximum line length may be set up to\n";
    t += fmt_count(15480216) + " characters if you {bf:set maxvar} to its largest value.\n";
    t += "{p_end}\n";
    interp.output_level = 3;
    disp_text_mode(t.c_str(), 1);
    return 920;
}

int mac_global_value(char *line, size_t start, size_t end, const char *name)
{
    if (name == nullptr)
        return replace_span(line, start, end, "");
    if (strcmp(name, "_*") == 0) {
        uint64_t L = mac_line_capacity();
        workbuf_scope buf(L);
        if (buf.p == nullptr)
            return 920;
        size_t len = 0;
        for (int k = 1;; k++) {
            const char *v = mac_value(("_" + std::to_string(k)).c_str());
            if (v == nullptr)
                break;
            size_t n = strlen(v);
            if (len + (k > 1) + n >= L)
                return 920;
            if (k > 1)
                buf.p[len++] = ' ';
            memcpy(buf.p + len, v, n);
            len += n;
        }
        buf.p[len] = '\0';
        return replace_span(line, start, end, buf.p);
    }
    if (name[0] == '_' && name[1] == '.')
        return replace_span(line, start, end, class_ref_text(name + 2).c_str());
    if (name[0] == '_' && name[1] == '=') {
        workbuf_scope buf(mac_capacity());
        if (buf.p == nullptr)
            return 9710;
        mac_eval_exp(name + 2, buf.p, (size_t)mac_capacity());
        return replace_span(line, start, end, buf.p);
    }
    if (name[0] == '_' && name[1] == ':') {
        workbuf_scope buf(mac_capacity());
        if (buf.p == nullptr)
            return 9710;
        std::string text = name + 2;
        parse_ctx_point(&interp.parse, text.data());
        if (mac_ext_fn(buf.p) != 0)
            buf.p[0] = '\0';   // its message is printed; the line goes on
        return replace_span(line, start, end, buf.p);
    }
    if (strcmp(name, "S_DATE") == 0 || strcmp(name, "S_TIME") == 0) {
        workbuf_scope buf(mac_line_capacity());
        if (buf.p == nullptr)
            return 920;
        if (name[2] == 'D')
            date_today_text(buf.p);
        else
            clock_time_text(buf.p);
        return replace_span(line, start, end, buf.p);
    }
    const char *v = mac_value(name);
    std::string value = v ? v : "";   // the value may live in the line's own store
    return replace_span(line, start, end, value.c_str());
}

int mac_incr_value(const char *stored_name, char sign, char *out, mac_incr_mode mode)
{
    out[0] = '\0';
    const char *v = mac_value(stored_name);
    if (v == nullptr)
        return err_macro_not_found(stored_name);
    char text[40];
    size_t n = strnlen(v, 39);
    memcpy(text, v, n);
    text[n] = '\0';
    while (n && text[n - 1] == ' ')
        text[--n] = '\0';
    std::string old = text;
    const char *num = text;
    while (*num == ' ')
        num++;
    const char *expo = nullptr;
    double x;
    switch (num_text_check(num, &expo)) {
    case 0: {
        std::string dec = num;
        if (expo)
            dec[(size_t)(expo - num)] = 'e';
        x = atof(dec.c_str());
        break;
    }
    case 1:
        num_from_text(&x, num);
        break;
    default:
        return err_report(109);
    }
    x += sign == '+' ? 1.0 : -1.0;
    std::string fresh = number_text(x);
    if (mode == MAC_INCR_PREFIX)
        memcpy(out, fresh.c_str(), fresh.size() + 1);
    else if (mode == MAC_INCR_POSTFIX)
        memcpy(out, old.c_str(), old.size() + 1);
    void *p = nobj_find_payload(stored_name, mac_kind_of(stored_name));
    if (p && nobj_record(p)->length == fresh.size() + 1) {
        memcpy(p, fresh.c_str(), fresh.size() + 1);
        return 0;
    }
    nobj_free(p);
    int kind = mac_kind_of(stored_name);
    if (!nobj_alloc_copy(stored_name, kind, (int32_t)fresh.size() + 1, fresh.c_str(), fresh.size() + 1))
        return 950;
    return 0;
}

int mac_expand_buffer(char *line)
{
    if (!interp.exec_switch)
        return 0;
    if (mac_capacity_ensure() != 0)
        return err_report(909);
    interp.mac_old_rules = version_in_force() < 320;
    interp.mac_depth = 0;
    interp.mac_skip = 0;
    nested_too_deep = false;
    int r = 0;
    int ver = version_in_force();
    for (size_t i = 0; line[i] && (r == 0 || r == 1); i++) {
        char c = line[i];
        if (c == '$' || c == '`') {
            r = expand_at(line, i);
            // A replacement may have shortened the line to end at or before
            // this position: the scan ends with the line, never past it.
            size_t len = strlen(line);
            if (interp.mac_skip) {
                size_t s = (size_t)interp.mac_skip;
                interp.mac_skip = 0;
                i += s - 1;
            }
            if (i >= len)
                break;
        } else if (c == '\\') {
            char d = line[i + 1];
            if (d == '$' || d == '`') {
                memmove(line + i, line + i + 1, strlen(line + i + 1) + 1);   // the pair becomes d
            } else if (d == '\\' && (ver < 900 || line[i + 2] == '$' || line[i + 2] == '`')) {
                memmove(line + i, line + i + 1, strlen(line + i + 1) + 1);
            }
        }
    }
    interp.mac_depth = 0;
    if (r == 920 && nested_too_deep) {
        err_print("macro references nested too deeply: at most 1000 one inside another\n");
        return 920;
    }
    if (r == 920)
        return mac_report_too_long();
    if (interp.mac_old_rules)
        return old_rules_pass(line);
    return 0;
}

int mac_expand_line()
{
    if (!interp.exec_switch)
        return 0;
    int r = mac_expand_buffer(interp.cmdline);
    parse_ctx_point(&interp.parse, interp.cmdline);
    return r;
}
