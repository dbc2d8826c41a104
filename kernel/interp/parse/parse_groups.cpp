// _parse comma, expand, canonicalize, factor, factordot, combine, combop
// and expandarg.
#include "kernel/interp/parse/parse_groups.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/commands.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr size_t NPOS = std::string::npos;
constexpr int COMMON_MAX = 200;

// The end of a quoted string starting at i (just after it), or NPOS.
size_t quote_end(const std::string &s, size_t i)
{
    if (s[i] == '"') {
        size_t q = s.find('"', i + 1);
        return q == NPOS ? NPOS : q + 1;
    }
    int depth = 0;
    while (i < s.size()) {
        if (s.compare(i, 2, "`\"") == 0) {
            ++depth;
            i += 2;
        } else if (s.compare(i, 2, "\"'") == 0) {
            i += 2;
            if (--depth == 0) return i;
        } else {
            ++i;
        }
    }
    return NPOS;
}

bool starts_quote(const std::string &s, size_t i)
{
    return s[i] == '"' || s.compare(i, 2, "`\"") == 0;
}

bool is_open(char c, bool curly) { return c == '(' || c == '[' || (curly && c == '{'); }
bool is_close(char c, bool curly) { return c == ')' || c == ']' || (curly && c == '}'); }

// The end of the bound group starting at i (quoted string or bracketed
// group); NPOS when it does not close, with *what naming the failure.
size_t group_end(const std::string &s, size_t i, bool curly, std::string *what)
{
    if (starts_quote(s, i)) {
        size_t e = quote_end(s, i);
        if (e == NPOS) *what = "quotes unbalanced";
        return e;
    }
    char open = s[i];
    int depth = 0;
    while (i < s.size()) {
        if (starts_quote(s, i)) {
            size_t e = quote_end(s, i);
            if (e == NPOS) break;
            i = e;
            continue;
        }
        if (is_open(s[i], curly)) ++depth;
        else if (is_close(s[i], curly) && --depth == 0) return i + 1;
        ++i;
    }
    *what = std::string(open == '(' ? "parentheses" : open == '[' ? "brackets" : "curly braces") + " do not balance";
    return NPOS;
}

bool bound_start(const std::string &s, size_t i, bool curly) { return starts_quote(s, i) || is_open(s[i], curly); }

// The first comma outside bound groups, or NPOS (also when a group does not
// close before one is found).
size_t top_comma(const std::string &s, bool curly = false)
{
    size_t i = 0;
    while (i < s.size()) {
        if (bound_start(s, i, curly)) {
            std::string what;
            size_t e = group_end(s, i, curly, &what);
            if (e == NPOS) return NPOS;
            i = e;
            continue;
        }
        if (s[i] == ',') return i;
        ++i;
    }
    return NPOS;
}

// One option of an options text: its name, the start, the "(" position
// (NPOS without argument) and the end.
struct opt_ref {
    std::string name;
    size_t start, paren, end;
};

bool name_char(char c)
{
    return c && !std::strchr(" \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}", c);
}

// Every option of the text, in order.
std::vector<opt_ref> options_of(const std::string &s)
{
    std::vector<opt_ref> out;
    size_t i = 0;
    while (i < s.size()) {
        if (bound_start(s, i, false)) {
            std::string what;
            size_t e = group_end(s, i, false, &what);
            i = e == NPOS ? s.size() : e;
            continue;
        }
        if (!name_char(s[i])) {
            ++i;
            continue;
        }
        size_t a = i;
        while (i < s.size() && name_char(s[i])) ++i;
        opt_ref r{s.substr(a, i - a), a, NPOS, i};
        if (i < s.size() && s[i] == '(') {
            std::string what;
            size_t e = group_end(s, i, false, &what);
            r.paren = i;
            r.end = e == NPOS ? s.size() : e;
            i = r.end;
        }
        out.push_back(r);
    }
    return out;
}

std::string arg_of(const std::string &s, const opt_ref &r)
{
    if (r.paren == NPOS) return "";
    size_t close = (r.end > r.paren + 1 && s[r.end - 1] == ')') ? r.end - 1 : r.end;
    return s.substr(r.paren + 1, close - r.paren - 1);
}

bool matches(const std::string &typed, const std::string &name, int min)
{
    return typed.size() >= static_cast<size_t>(min) && typed.size() <= name.size() &&
           name.compare(0, typed.size(), typed) == 0;
}

// Cuts s[a, b) and joins the rest with a single blank.
std::string cut(const std::string &s, size_t a, size_t b)
{
    std::string left = text_trim_right(s.substr(0, a));
    std::string right = s.substr(b);
    size_t k = right.find_first_not_of(' ');
    right = k == NPOS ? "" : right.substr(k);
    if (left.empty()) return right;
    if (right.empty()) return left;
    return left + " " + right;
}

void append_piece(std::string *text, const std::string &piece)
{
    if (!text->empty() && text->back() != ' ') *text += ' ';
    *text += piece;
}

// "p" followed by a whole number: that number, else -1.
long p_number(const std::string &name)
{
    if (name.size() < 2 || name[0] != 'p') return -1;
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return -1;
    if (name.size() > 10) return -1;
    return std::strtol(name.c_str() + 1, nullptr, 10);
}

int paragraph_error(const std::string &text, const char *msg, int code)
{
    err_print_kmcl("{p 0 4 2}\n" + text + ":\n" + msg + "\n{p_end}\n");
    return code;
}

// A capitalised option name: stored lower-case form and minimum.
bool cap_name(const std::string &w, std::string *name, int *min)
{
    if (w.empty() || w.size() > 128) return false;
    size_t c = 0;
    while (c < w.size() && w[c] >= 'A' && w[c] <= 'Z') ++c;
    if (c == 0) {
        for (char ch : w)
            if (ch >= 'A' && ch <= 'Z') return false;
        *name = w;
        *min = static_cast<int>(w.size());
        return true;
    }
    *name = w;
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] >= 'A' && w[i] <= 'Z') (*name)[i] = static_cast<char>(w[i] - 'A' + 'a');
    *min = static_cast<int>(c);
    return true;
}

std::string apply_template(const std::string &tmpl, const std::string &arg)
{
    size_t x1 = tmpl.find('X');
    size_t x2 = tmpl.find('X', x1 + 1);
    std::string out = tmpl.substr(0, x1) + arg;
    if (x2 == NPOS) return out + tmpl.substr(x1 + 1);
    return out + tmpl.substr(x1 + 1, x2 - x1 - 1) + arg + tmpl.substr(x2 + 1);
}

// Blank-separated tokens with quoted parts kept whole.
std::vector<std::string> blank_tokens(const std::string &s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        size_t a = i;
        while (i < s.size() && s[i] != ' ') {
            if (starts_quote(s, i)) {
                size_t e = quote_end(s, i);
                i = e == NPOS ? s.size() : e;
            } else {
                ++i;
            }
        }
        out.push_back(s.substr(a, i - a));
    }
    return out;
}

// A token in double quotes rewritten in compound quotes.
std::string compound(const std::string &t)
{
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        std::string inner = t.substr(1, t.size() - 2);
        if (inner.size() > 5287) inner.resize(5287);
        return "`\"" + inner + "\"'";
    }
    return t;
}

// Splits a trailing ellipsis off a token.
void split_ellipsis(std::vector<std::string> *toks)
{
    std::vector<std::string> out;
    for (const std::string &t : *toks) {
        size_t n = t.size();
        if (n > 3 && t.compare(n - 3, 3, "...") == 0) {
            out.push_back(t.substr(0, n - 3));
            out.emplace_back("...");
        } else if (n > 2 && t.compare(n - 2, 2, "..") == 0 && t != "...") {
            out.push_back(t.substr(0, n - 2));
            out.emplace_back("..");
        } else {
            out.push_back(t);
        }
    }
    *toks = out;
}

bool is_ellipsis(const std::string &t) { return t == ".." || t == "..."; }

}  // namespace

// ---- the pieces -------------------------------------------------------------------

void pg_comma(const std::string &src, bool bindcurly, std::string *lhs, std::string *rhs, bool *has_comma)
{
    size_t c = top_comma(src, bindcurly);
    *has_comma = c != NPOS;
    if (c == NPOS) {
        *lhs = text_trim(src);
        rhs->clear();
    } else {
        *lhs = text_trim(src.substr(0, c));
        *rhs = text_trim(src.substr(c));
    }
}

int pg_factor(const std::string &src, const std::string &option, int min, const std::string &tmpl,
              bool rmquotes, int n, std::string *out)
{
    if (tmpl.find('X') == NPOS) return err_report(197);
    size_t comma = top_comma(src);
    if (comma == NPOS) {
        *out = src;
        return 0;
    }
    std::string head = src.substr(0, comma + 1);
    std::string ops = src.substr(comma + 1);

    // 1. Numbered options: the named option inside them goes through the
    // template, every occurrence once, left to right.
    {
        std::string rebuilt;
        size_t last = 0;
        for (const opt_ref &r : options_of(ops)) {
            long k = p_number(r.name);
            if (k < 0 || r.paren == NPOS) continue;
            if (k > n) return paragraph_error(ops.substr(r.start, r.end - r.start), "too many arguments", 103);
            std::string inner = arg_of(ops, r), changed;
            size_t pos = 0;
            for (const opt_ref &q : options_of(inner)) {
                if (q.paren == NPOS || !matches(q.name, option, min)) continue;
                changed += inner.substr(pos, q.start - pos) + apply_template(tmpl, arg_of(inner, q));
                pos = q.end;
            }
            changed += inner.substr(pos);
            rebuilt += ops.substr(last, r.paren + 1 - last) + changed + ")";
            last = r.end;
        }
        ops = rebuilt + ops.substr(last);
    }

    // 2. The named option becomes numbered options.
    std::vector<opt_ref> all = options_of(ops);
    const opt_ref *hit = nullptr;
    for (const opt_ref &r : all)
        if (r.paren != NPOS && matches(r.name, option, min)) {
            hit = &r;
            break;
        }
    std::string text = head + ops;
    if (hit) {
        std::string arg = arg_of(ops, *hit);
        text = head + cut(ops, hit->start, hit->end);
        if (text.size() > head.size() && head.back() == ',' && text[head.size()] != ' ')
            text.insert(head.size(), " ");
        std::vector<std::string> toks;
        for (const std::string &t : blank_tokens(arg)) toks.push_back(t);
        split_ellipsis(&toks);
        std::string remembered;
        for (size_t i = 0; i < toks.size(); ++i) {
            int c = static_cast<int>(i) + 1;
            const std::string &t = toks[i];
            if (is_ellipsis(t)) {
                if (i + 1 != toks.size())
                    return paragraph_error(option + "(" + arg + ")", "invalid syntax", 198);
                if (!remembered.empty())
                    append_piece(&text, "pstar(" + std::to_string(c) + " " + apply_template(tmpl, remembered) + ")");
                break;
            }
            std::string value;
            if (t == ".") {
                remembered.clear();
                continue;
            } else if (t == "=") {
                value = remembered;
            } else if (rmquotes && t.size() >= 2 && t.front() == '"' && t.back() == '"') {
                value = t.substr(1, t.size() - 2);
            } else {
                value = rmquotes ? t : compound(t);
            }
            if (value.empty()) continue;
            remembered = value;
            append_piece(&text, "p" + std::to_string(c) + "(" + apply_template(tmpl, value) + ")");
        }
    }
    *out = text;
    return 0;
}

int pg_factordot(const std::string &src, int n, std::string *out)
{
    size_t comma = top_comma(src);
    if (comma == NPOS) {
        *out = src;
        return 0;
    }
    std::string head = src.substr(0, comma + 1), ops = src.substr(comma + 1);
    std::string appended;
    for (;;) {
        const opt_ref *hit = nullptr;
        std::vector<opt_ref> all = options_of(ops);
        for (const opt_ref &r : all)
            if (r.name == "pstar" && r.paren != NPOS) {
                hit = &r;
                break;
            }
        if (!hit) break;
        std::string arg = arg_of(ops, *hit);
        size_t i = arg.find_first_not_of(' ');
        size_t j = i;
        while (j != NPOS && j < arg.size() && arg[j] >= '0' && arg[j] <= '9') ++j;
        if (i == NPOS || j == i || j - i > 9) return err_report(198);
        long k = std::strtol(arg.c_str() + i, nullptr, 10);
        std::string value = arg.substr(j);
        size_t v = value.find_first_not_of(' ');
        value = v == NPOS ? "" : value.substr(v);
        ops = cut(ops, hit->start, hit->end);
        for (long p = k; p <= n; ++p) append_piece(&appended, "p" + std::to_string(p) + "(" + value + ")");
    }
    std::string text = head + (ops.empty() || ops[0] == ' ' ? "" : " ") + ops;
    if (!appended.empty()) append_piece(&text, appended);
    *out = text_trim_right(text);
    return 0;
}

int pg_combine(const std::string &src, std::string *out)
{
    size_t comma = top_comma(src);
    if (comma == NPOS) {
        *out = src;
        return 0;
    }
    std::string head = src.substr(0, comma + 1), ops = src.substr(comma + 1);
    std::string appended;
    for (int i = 1; i <= 20; ++i) {
        std::string name = "p" + std::to_string(i), joined;
        bool found = false;
        for (;;) {
            std::vector<opt_ref> all = options_of(ops);
            const opt_ref *hit = nullptr;
            for (const opt_ref &r : all)
                if (r.name == name && r.paren != NPOS) {
                    hit = &r;
                    break;
                }
            if (!hit) break;
            found = true;
            std::string a = text_trim(arg_of(ops, *hit));
            if (!a.empty()) joined += (joined.empty() ? "" : " ") + a;
            ops = cut(ops, hit->start, hit->end);
        }
        if (found) append_piece(&appended, name + "(" + joined + ")");
    }
    std::string text = head + (ops.empty() || ops[0] == ' ' ? "" : " ") + ops;
    if (!appended.empty()) append_piece(&text, appended);
    *out = text_trim_right(text);
    return 0;
}

int pg_combop(const std::string &src, const std::string &option, int min, bool opsin, bool rightmost,
              std::string *out)
{
    size_t comma = top_comma(src);
    if (comma == NPOS && !opsin) {
        *out = src;
        return 0;
    }
    std::string head = opsin ? "" : src.substr(0, comma + 1);
    std::string ops = opsin ? src : src.substr(comma + 1);
    std::string joined;
    for (;;) {
        std::vector<opt_ref> all = options_of(ops);
        const opt_ref *hit = nullptr;
        for (const opt_ref &r : all)
            if (r.paren != NPOS && matches(r.name, option, min)) {
                hit = &r;
                break;
            }
        if (!hit) break;
        std::string a = text_trim(arg_of(ops, *hit));
        if (rightmost) joined = a;
        else if (!a.empty()) joined += (joined.empty() ? "" : " ") + a;
        ops = cut(ops, hit->start, hit->end);
    }
    std::string text = opsin ? ops : head + (ops.empty() || ops[0] == ' ' ? "" : " ") + ops;
    if (!joined.empty()) append_piece(&text, option + "(" + joined + ")");
    *out = text;
    return 0;
}

int pg_expandarg(const std::string &src, const std::string &option, int n, std::string *out)
{
    std::vector<std::string> toks = blank_tokens(src);
    split_ellipsis(&toks);
    std::string prev = ".", text;
    int pos = 0;
    for (size_t i = 0; i < toks.size(); ++i) {
        const std::string &t = toks[i];
        if (is_ellipsis(t)) {
            if (i + 1 != toks.size()) return paragraph_error(option + "(" + src + ")", "invalid syntax", 198);
            for (; pos < n; ++pos) append_piece(&text, prev);
            break;
        }
        std::string v = t == "=" ? prev : compound(t);
        append_piece(&text, v);
        prev = v;
        ++pos;
    }
    *out = text;
    return 0;
}

// ---- expand and canonicalize ----------------------------------------------------------

namespace {

struct common_opt {
    std::string name;
    int min;
    bool arg;
};

int read_common(const std::string &text, std::vector<common_opt> *list)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        size_t a = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '(') ++i;
        std::string w = text.substr(a, i - a);
        bool arg = false;
        if (i < text.size() && text[i] == '(') {
            std::string what;
            size_t e = group_end(text, i, false, &what);
            if (e == NPOS) {
                err_print("parentheses do not balance\n");
                return 197;
            }
            arg = true;
            i = e;
        }
        if (w.size() > 2 && w[0] == 'n' && w[1] == 'o' && w[2] >= 'A' && w[2] <= 'Z') w.erase(0, 2);
        common_opt c;
        if (!cap_name(w, &c.name, &c.min)) return err_report(197);
        c.arg = arg;
        if (list->size() >= COMMON_MAX) return err_report(134);
        list->push_back(c);
    }
    return 0;
}

bool is_common(const std::vector<common_opt> &list, const std::string &name, bool has_arg)
{
    for (const common_opt &c : list) {
        if (c.arg != has_arg) continue;
        if (matches(name, c.name, c.min)) return true;
        if (!has_arg && name.size() > 2 && name.compare(0, 2, "no") == 0 && matches(name.substr(2), c.name, c.min))
            return true;
    }
    return false;
}

bool word_at(const std::string &s, size_t i, const char *w)
{
    size_t n = std::strlen(w);
    if (s.compare(i, n, w) != 0) return false;
    return i + n >= s.size() || s[i + n] == ' ' || s[i + n] == '(';
}

bool weight_bracket(const std::string &s, size_t i)
{
    if (s[i] != '[') return false;
    size_t a = s.find_first_not_of(' ', i + 1);
    if (a == NPOS) return false;
    size_t b = a;
    while (b < s.size() && std::isalpha(static_cast<unsigned char>(s[b]))) ++b;
    std::string w = s.substr(a, b - a);
    return matches(w, "aweight", 2) || matches(w, "fweight", 2) || matches(w, "iweight", 2) ||
           matches(w, "pweight", 2) || matches(w, "cellsize", 4) || matches(w, "frequency", 4);
}

struct expander {
    const std::vector<common_opt> &common;
    bool gweight;
    std::vector<std::string> groups;
    std::string gop, gif, gin, ggw;
    bool has_if = false, has_in = false, has_gw = false;

    // Each option goes to the global options when it is a common one, else
    // to the group's own; the text between options that is no option name
    // (a quoted string, an operator) stays with the group's own options,
    // joined to what it touches as it was typed.
    void add_options(const std::string &opts, std::string *own)
    {
        const std::string *last = nullptr;
        size_t last_end = NPOS;
        auto emit = [&](std::string *dst, size_t a, size_t b) {
            if (dst == last && last_end == a) *dst += opts.substr(a, b - a);
            else append_piece(dst, opts.substr(a, b - a));
            last = dst;
            last_end = b;
        };
        auto emit_gap = [&](size_t a, size_t b) {
            while (a < b) {
                while (a < b && opts[a] == ' ') ++a;
                size_t e = a;
                while (e < b && opts[e] != ' ') {
                    if (bound_start(opts, e, false)) {
                        std::string what;
                        size_t g = group_end(opts, e, false, &what);
                        e = g == NPOS || g > b ? b : g;
                        continue;
                    }
                    ++e;
                }
                if (e > a) emit(own, a, e);
                a = e;
            }
        };
        size_t at = 0;
        for (const opt_ref &r : options_of(opts)) {
            emit_gap(at, r.start);
            emit(is_common(common, r.name, r.paren != NPOS) ? &gop : own, r.start, r.end);
            at = r.end;
        }
        emit_gap(at, opts.size());
    }

    void add_group(const std::string &text)
    {
        std::string body, opts;
        bool in_opts = false;
        size_t i = 0;
        while (i < text.size()) {
            std::string &dst = in_opts ? opts : body;
            if (bound_start(text, i, false)) {
                std::string what;
                size_t e = group_end(text, i, false, &what);
                if (e == NPOS) e = text.size();
                dst += text.substr(i, e - i);
                i = e;
                continue;
            }
            if (text[i] == ',') {
                if (!in_opts) body += ' ';
                in_opts = !in_opts;
                ++i;
                continue;
            }
            dst += text[i++];
        }
        std::string own;
        add_options(opts, &own);
        body = text_trim(body);
        own = text_trim_right(own);
        if (body.empty() && own.empty()) return;
        groups.push_back(own.empty() ? body : body + ", " + own);
    }

    // A quoted string or bracketed group that does not close: its message
    // and 198.
    static int unbalanced(const std::string &what)
    {
        err_print(what + "\n");
        return 198;
    }

    int run(const std::string &s)
    {
        size_t i = 0;
        for (;;) {
            for (;;) {
                while (i < s.size() && s[i] == ' ') ++i;
                if (s.compare(i, 2, "||") == 0) i += 2;
                else break;
            }
            if (i >= s.size()) return 0;
            char c = s[i];
            if (c == '(') {
                std::string what;
                size_t e = group_end(s, i, false, &what);
                if (e == NPOS) {
                    err_print("parentheses do not balance\n");
                    return 198;
                }
                add_group(s.substr(i + 1, e - i - 2));
                i = e;
            } else if (c == ',') {
                ++i;
                for (;;) {
                    while (i < s.size() && s[i] == ' ') ++i;
                    if (i >= s.size() || s[i] == '|') break;
                    if (s[i] == ',') return err_report(198);
                    size_t a = i;
                    while (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '|' && s[i] != '(') {
                        if (bound_start(s, i, false)) break;
                        ++i;
                    }
                    if (i < s.size() && bound_start(s, i, false)) {
                        std::string what;
                        size_t e = group_end(s, i, false, &what);
                        if (e == NPOS) return unbalanced(what);
                        i = e;
                    }
                    if (i == a) ++i;
                    append_piece(&gop, s.substr(a, i - a));
                }
            } else if (word_at(s, i, "if") || word_at(s, i, "in")) {
                bool is_if = s[i + 1] == 'f';
                i += 2;
                size_t a = i;
                while (i < s.size()) {
                    if (s[i] == ',' || s.compare(i, 2, "||") == 0 || weight_bracket(s, i)) break;
                    if ((i == a || s[i - 1] == ' ') && (word_at(s, i, "if") || word_at(s, i, "in"))) break;
                    if (bound_start(s, i, false)) {
                        std::string what;
                        size_t e = group_end(s, i, false, &what);
                        if (e == NPOS) return unbalanced(what);
                        i = e;
                        continue;
                    }
                    ++i;
                }
                std::string body = text_trim(s.substr(a, i - a));
                if (body.empty()) return err_report(198);
                bool &seen = is_if ? has_if : has_in;
                if (seen) {
                    err_print(is_if ? "multiple global if's not allowed\n" : "multiple global in's not allowed\n");
                    return 198;
                }
                seen = true;
                (is_if ? gif : gin) = (is_if ? "if " : "in ") + body;
            } else if (gweight && c == '[') {
                std::string what;
                size_t e = group_end(s, i, false, &what);
                if (e == NPOS) {
                    err_print(what + "\n");
                    return 198;
                }
                if (has_gw) {
                    err_print("multiple global weights's not allowed\n");
                    return 198;
                }
                has_gw = true;
                ggw = text_trim(s.substr(i, e - i));
                i = e;
            } else {
                size_t a = i;
                while (i < s.size() && s.compare(i, 2, "||") != 0) {
                    if (bound_start(s, i, false)) {
                        std::string what;
                        size_t e = group_end(s, i, false, &what);
                        if (e == NPOS) return unbalanced(what);
                        i = e;
                        continue;
                    }
                    ++i;
                }
                add_group(s.substr(a, i - a));
            }
        }
    }
};

// The stored form of a local name ("_" + name); 0 or 198.
int local_name(const std::string &name, std::string *stored)
{
    char buf[NAME_LOCAL_STORED_SIZE];
    if (int rc = name_check_local(buf, name.c_str())) return rc;
    *stored = buf;
    return 0;
}

std::string get(const std::string &stored)
{
    const char *v = mac_value(stored.c_str());
    return v ? v : "";
}
bool exists(const std::string &stored) { return mac_value(stored.c_str()) != nullptr; }
int put(const std::string &stored, const std::string &text) { return mac_store(stored.c_str(), text.c_str()); }

// Options after the names: only options, read on the global syntax context.
int read_options(syntax_ctx **out)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    syntax_ctx_reset(ctx);
    ctx->varlist_setting = ctx->if_setting = ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = ctx->exp_setting = ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    *out = ctx;
    return syntax_parse(&interp.parse, ctx);
}

std::string raw_option(syntax_ctx *ctx, const char *name, int min, size_t size = 2048)
{
    parse_ctx tok{};
    std::vector<char> buf(size + 1, '\0');
    opt_string_arg_raw(&tok, ctx, name, min, buf.data(), static_cast<int>(size));
    return buf.data();
}

int flag_option(syntax_ctx *ctx, const char *name, int min)
{
    parse_ctx tok{};
    return opt_switch(&tok, ctx, name, min, 0) == 1;
}

int leftover(syntax_ctx *ctx)
{
    parse_ctx tok{};
    return opt_report_leftover(&tok, ctx);
}

// The option() name of factor, combop and expandarg.
int option_name(syntax_ctx *ctx, std::string *name, int *min)
{
    std::string w = text_trim(raw_option(ctx, "option", 2, 256));
    if (w.empty() || !cap_name(w, name, min)) return err_report(197);
    return 0;
}

}  // namespace

int cmd_parse_groups(int arg)
{
    (void)arg;
    parse_ctx *pc = &interp.parse;
    std::string sub = tok_next(pc, SYNTAX_SEP_STD);
    const char *subs[] = {"comma", "expand", "factor", "factordot", "combine", "combop", "expandarg"};
    bool known = cmd_abbrev_match(sub.c_str(), "canonicalize", 5) != 0;
    for (const char *s : subs) known = known || sub == s;
    if (!known) return err_report(197);
    if (sub.compare(0, 5, "canon") == 0) sub = "canonicalize";

    // Names before the colon, then the source name after it.
    std::vector<std::string> names;
    for (;;) {
        std::string w = tok_next(pc, SYNTAX_SEP_STD);
        if (w == ":") break;
        if (w.empty() || w == ",") return err_report(197);
        names.push_back(w);
    }
    size_t want_before = (sub == "comma" || sub == "expand") ? 2 : 1;
    if (names.size() != want_before) return err_report(197);
    std::vector<std::string> after;
    size_t want_after = sub == "canonicalize" ? 2 : 1;
    for (size_t k = 0; k < want_after; ++k) {
        std::string w = tok_next(pc, SYNTAX_SEP_STD);
        if (w.empty() || w == ",") return err_report(197);
        after.push_back(w);
    }
    std::vector<std::string> stored;
    for (const std::string &n : names) {
        std::string s;
        if (int rc = local_name(n, &s)) return rc;
        stored.push_back(s);
    }
    for (const std::string &n : after) {
        std::string s;
        if (int rc = local_name(n, &s)) return rc;
        stored.push_back(s);
    }
    if (sub == "combine") {
        const char *p = pc->position;
        while (*p == ' ') ++p;
        if (*p) return err_report(197);
    }
    syntax_ctx *ctx = nullptr;
    if (int rc = read_options(&ctx)) return rc;

    if (sub == "comma") {
        bool curly = flag_option(ctx, "bindcurly", 9);
        if (int rc = leftover(ctx)) return rc;
        put(stored[0], "");
        put(stored[1], "");
        std::string src = get(stored[2]);
        if (text_trim(src).empty()) return 0;
        std::string lhs, rhs;
        bool has;
        pg_comma(src, curly, &lhs, &rhs, &has);
        if (put(stored[0], lhs)) return 950;
        if (has && put(stored[1], rhs)) return 950;
        return 0;
    }

    if (sub == "expand") {
        std::string common_text = raw_option(ctx, "common", 3, 2047);
        bool gw = flag_option(ctx, "gweight", 2);
        if (int rc = leftover(ctx)) return rc;
        if (stored[0].size() > 125 || stored[1].size() > 125) return err_report(197);
        std::vector<common_opt> common;
        if (int rc = read_common(common_text, &common)) return rc;
        const std::string L = stored[0], G = stored[1];
        const char *globals[] = {"_op", "_if", "_in", "_gw"};
        for (const char *g : globals) put(G + g, "");
        std::string src = get(stored[2]);
        if (text_trim(src).empty()) return put(L + "_n", "0") ? 950 : 0;
        expander ex{common, gw};
        int rc = ex.run(src);
        size_t written = 0;
        if (!rc) {
            for (; written < ex.groups.size(); ++written)
                if (put(L + "_" + std::to_string(written + 1), ex.groups[written])) {
                    rc = 950;
                    break;
                }
        }
        if (rc) {
            for (size_t k = 0; k < written; ++k) put(L + "_" + std::to_string(k + 1), "");
            put(L + "_n", "");
            return rc;
        }
        if (put(G + "_op", ex.gop) || put(G + "_if", ex.gif) || put(G + "_in", ex.gin)) return 950;
        if (gw && put(G + "_gw", ex.ggw)) return 950;
        return put(L + "_n", std::to_string(ex.groups.size())) ? 950 : 0;
    }

    if (sub == "canonicalize") {
        bool drop = flag_option(ctx, "drop", 4);
        bool gw = flag_option(ctx, "gweight", 2);
        if (int rc = leftover(ctx)) return rc;
        const std::string R = stored[0], L = stored[1], G = stored[2];
        if (L.size() > 125 || G.size() > 125) return err_report(197);
        if (!exists(L + "_n")) {
            err_print("local macro " + L.substr(1) + "_n not found\n");
            return 111;
        }
        std::string ntext = text_trim(get(L + "_n"));
        if (int_text_check(ntext.c_str()) != 0) return err_report(197);
        long count = std::strtol(ntext.c_str(), nullptr, 10);
        if (count < 0) count = 0;
        std::string result;
        bool globals = exists(G + "_op") || exists(G + "_in") || exists(G + "_if") || (gw && exists(G + "_gw"));
        const uint64_t cap = mac_line_capacity();
        auto add = [&](const std::string &piece) {
            if (result.size() + piece.size() >= cap) {
                err_print("command too long\n");
                return false;
            }
            result += piece;
            return true;
        };
        if (count > 1 || globals) {
            for (long k = 1; k <= count; ++k) {
                std::string g = text_trim_right(get(L + "_" + std::to_string(k)));
                if (text_trim(g).empty()) continue;
                if (!add((result.empty() ? "(" : " (") + g + ")")) return 198;
            }
            for (const char *g : {"_if", "_in"})
                if (exists(G + g) && !add(" " + get(G + g))) return 198;
            if (gw && exists(G + "_gw") && !add(" " + get(G + "_gw"))) return 198;
            if (exists(G + "_op") && !add(", " + get(G + "_op"))) return 198;
            result = text_trim(result);
        } else {
            result = text_trim(get(L + "_1"));
        }
        put(R, "");
        if (drop) {
            for (const char *g : {"_op", "_if", "_in"}) put(G + g, "");
            put(L + "_n", "");
            for (long k = 1; k <= count; ++k) put(L + "_" + std::to_string(k), "");
        }
        return put(R, result) ? 950 : 0;
    }

    // The rewriting subcommands: result : source.
    const std::string R = stored[0];
    std::string src = get(stored[1]);
    parse_ctx tok{};
    std::string out;
    int rc = 0;
    if (sub == "factor") {
        std::string name;
        int min = 0;
        if ((rc = option_name(ctx, &name, &min))) return rc;
        std::string tmpl = raw_option(ctx, "to", 2, 255);
        if (tmpl.empty()) tmpl = "X";
        bool rmq = flag_option(ctx, "rmquotes", 3);
        int n = opt_int_arg(&tok, ctx, "n", 1, 20);
        if ((rc = leftover(ctx))) return rc;
        put(R, "");
        if (text_trim(src).empty()) return 0;
        rc = pg_factor(src, name, min, tmpl, rmq, n, &out);
    } else if (sub == "factordot") {
        int n = opt_int_arg(&tok, ctx, "n", 1, 1);
        if ((rc = leftover(ctx))) return rc;
        put(R, "");
        if (text_trim(src).empty()) return 0;
        rc = pg_factordot(src, n, &out);
    } else if (sub == "combine") {
        if ((rc = leftover(ctx))) return rc;
        put(R, "");
        if (text_trim(src).empty()) return 0;
        rc = pg_combine(src, &out);
    } else if (sub == "combop") {
        std::string name;
        int min = 0;
        if ((rc = option_name(ctx, &name, &min))) return rc;
        bool opsin = flag_option(ctx, "opsin", 3);
        bool rightmost = flag_option(ctx, "rightmost", 1);
        if ((rc = leftover(ctx))) return rc;
        put(R, "");
        if (text_trim(src).empty()) return 0;
        rc = pg_combop(src, name, min, opsin, rightmost, &out);
    } else {
        std::string name;
        int min = 0;
        if ((rc = option_name(ctx, &name, &min))) return rc;
        int n = opt_int_arg(&tok, ctx, "n", 1, 21);
        if ((rc = leftover(ctx))) return rc;
        if ((rc = int_range_check("n", n, 1, 20))) return rc;
        put(R, "");
        if (!exists(stored[1])) return 0;
        rc = pg_expandarg(src, name, n, &out);
    }
    if (rc) {
        put(R, "");
        return rc;
    }
    return put(R, out) ? 950 : 0;
}
