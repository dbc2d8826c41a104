// Macro list functions: uniq, dups, sort, sizeof, retokenize, clean, posof
// and the operators |, &, -, ==, === and in over the words of macros.
#include "kernel/interp/macros/macro_list_fn.h"

#include "kernel/interp/macros/macro_ext_fn.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_cmds.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/disp.h"

namespace {

// Evaluates a list expression read from the parse context and writes its result as text.
// mac_list_fn looks at the first word: a function word leads to a branch that reads one macro
// name, and otherwise the context is rewound and read as two names around an operator.
// list_name_arg yields stored names, load turns their values into elements, and results go out
// through list_out, which guards the capacity, or directly as a number. The mark of an element is
// the working state: matching sets it, and the output loops pick marked or unmarked elements.
constexpr uint8_t LEVEL_ERROR = 3;

// The result being written element by element; an element that would make
// it reach M bytes is not written, nor is any later one.
struct list_out {
    char *buf;
    size_t len = 0;
    bool full = false;
    bool any = false;  // an element (or a stored value) has been written

    explicit list_out(char *b) : buf(b) { buf[0] = '\0'; }

    // False when the element did not fit.
    bool append(const list_elem &e)
    {
        if (full)
            return false;
        size_t extra = e.quote == 1 ? 2 : e.quote == 2 ? 4 : 0;
        // The blank, the quote marks and the terminator all count. With M = 10 and len = 4, a
        // plainly quoted text of 2 gives 4 + 1 + 2 + 2 = 9 and fits; a text of 3 gives 10 and is
        // refused.
        if (any && len + 1 + e.text.size() + extra >= mac_capacity()) {
            full = true;
            return false;
        }
        if (!any && e.text.size() + extra >= mac_capacity()) {
            full = true;
            return false;
        }
        std::string piece;
        if (any)
            piece += ' ';
        if (e.quote == 1)
            piece += "\"" + e.text + "\"";
        else if (e.quote == 2)
            piece += "`\"" + e.text + "\"'";
        else
            piece += e.text;
        std::memcpy(buf + len, piece.data(), piece.size());
        len += piece.size();
        buf[len] = '\0';
        any = true;
        return true;
    }

    // Replaces the whole buffer with text, cut to M - 1 bytes. An empty text leaves any false, so
    // the next append writes no leading blank.
    void raw(const char *text)
    {
        size_t n = std::strlen(text);
        if (n >= mac_capacity())
            n = mac_capacity() - 1;
        std::memcpy(buf, text, n);
        buf[n] = '\0';
        len = n;
        any = n > 0;
    }
};

std::vector<list_elem> load(const char *stored_name)
{
    // A null value counts as an empty list, not as an error.
    const char *v = mac_value(stored_name);
    return list_tokenize(v ? v : "");
}

// The first unconsumed element equal to text, consumed; -1 when none.
int list_find(std::vector<list_elem> &l, const std::string &text)
{
    for (size_t i = 0; i < l.size(); i++) {
        // Consumed elements are passed over, so duplicates match one for one. The quote kind is
        // not compared: "x" and x are equal.
        if (!l[i].mark && l[i].text == text) {
            l[i].mark = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Every element of a can be matched to a distinct element of b.
bool all_matched(const std::vector<list_elem> &a, std::vector<list_elem> b)
{
    // b was passed by value, so the marks set here do not reach the caller's list. "x x" against
    // "x y" fails on the second x; an empty a gives true.
    for (const list_elem &e : a)
        if (list_find(b, e.text) < 0)
            return false;
    return true;
}

int require_end(parse_ctx *pc)
{
    return tok_next(pc, TOK_SEP_COMMAND)[0] == '\0' ? 0 : err_report(198);
}

void put_int(char *out, long long v) { std::sprintf(out, "%lld", v); }

}  // namespace

// A quoted element ends at its closing mark even when no blank follows, so "a"b gives the two
// elements a and b. A bare word runs to the next blank and keeps quote marks inside it. An
// unclosed quote takes the rest of the value.
std::vector<list_elem> list_tokenize(const char *v)
{
    std::vector<list_elem> out;
    const char *p = v;
    for (;;) {
        while (*p == ' ')
            p++;
        if (*p == '\0')
            break;
        list_elem e{std::string(), 0, false};
        if (*p == '"') {
            const char *q = std::strchr(p + 1, '"');
            const char *end = q ? q : p + std::strlen(p);
            e.text.assign(p + 1, end);
            e.quote = 1;
            p = q ? q + 1 : end;
        } else if (p[0] == '`' && p[1] == '"') {
            // For `"a `"b"' c"' the depth goes 1, 2, 1, 0, and the text is a `"b"' c with the
            // inner marks kept.
            int depth = 1;
            const char *q = p + 2;
            while (*q) {
                if (q[0] == '`' && q[1] == '"') {
                    depth++;
                    q += 2;
                } else if (q[0] == '"' && q[1] == '\'') {
                    if (--depth == 0)
                        break;
                    q += 2;
                } else {
                    q++;
                }
            }
            e.text.assign(p + 2, q);
            e.quote = 2;
            // On an unclosed quote q already stands on the terminator, and a step of two would
            // leave the string.
            p = *q ? q + 2 : q;
        } else {
            const char *q = p;
            while (*q && *q != ' ')
                q++;
            e.text.assign(p, q);
            p = q;
        }
        out.push_back(std::move(e));
    }
    return out;
}

int list_name_arg(parse_ctx *pc, char *name_out)
{
    name_out[0] = '\0';
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty())
        return err_report(198);
    std::string name;
    bool global = false;
    // These two words are taken as the scope here, so a local that bears such a name must be
    // written in full, as in "local global".
    if (w == "local" || w == "global") {
        global = w == "global";
        std::string t = tok_next(pc, TOK_SEP_COMMAND);
        if (t == "(") {
            name = tok_next(pc, TOK_SEP_COMMAND);
            if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), ")") != 0)
                return err_report(198);
        } else {
            name = t;
        }
        if (name.empty())
            return err_report(198);
    } else {
        name = w;
    }
    return mac_result_name(name, global, name_out);
}

int mac_list_fn(parse_ctx *pc, char *out)
{
    out[0] = '\0';
    list_out res(out);
    // Kept because the first word may turn out to be a macro name, which the operator form has to
    // read again.
    char *before = pc->position;
    const std::string word = tok_next(pc, TOK_SEP_COMMAND);
    char a_name[PARSE_TOKEN_SIZE];

    auto one_list = [&](std::vector<list_elem> *a) -> int {
        if (int rc = list_name_arg(pc, a_name))
            return rc;
        if (int rc = require_end(pc))
            return rc;
        *a = load(a_name);
        return 0;
    };

    std::vector<list_elem> a;
    size_t wl = word.size();
    // Any prefix from "retok" to the full word is accepted.
    bool retok = wl >= 5 && wl <= 10 && std::strncmp(word.c_str(), "retokenize", wl) == 0;
    if (word == "uniq" || word == "dups") {
        if (int rc = one_list(&a))
            return rc;
        // Marks every element that has an equal one before it, so first occurrences stay unmarked.
        // From "a b a c a", uniq writes "a b c" and dups writes "a a".
        for (size_t i = 0; i < a.size(); i++)
            for (size_t j = 0; j < i && !a[i].mark; j++)
                if (a[j].text == a[i].text)
                    a[i].mark = true;
        bool want = word == "dups";
        // A result that outgrows the capacity ends at the last element that fitted, and the code
        // is still 0.
        for (const list_elem &e : a)
            if (e.mark == want && !res.append(e))
                break;
        return 0;
    }
    if (word == "sort") {
        if (int rc = one_list(&a))
            return rc;
        // Exchange sort in byte order: "B" comes before "a", and "10" before "9".
        for (size_t i = 0; i < a.size(); i++)
            for (size_t j = i + 1; j < a.size(); j++)
                if (std::strcmp(a[j].text.c_str(), a[i].text.c_str()) < 0)  // unsigned bytes
                    std::swap(a[i], a[j]);
        for (const list_elem &e : a)
            if (!res.append(e))
                break;
        return 0;
    }
    if (word == "sizeof") {
        if (int rc = one_list(&a))
            return rc;
        put_int(out, static_cast<long long>(a.size()));
        return 0;
    }
    if (retok || word == "clean") {
        if (int rc = one_list(&a))
            return rc;
        for (list_elem &e : a) {
            // Chooses the lightest quoting that keeps the element whole: compound if it holds a
            // quote mark, plain if it holds a blank, else none. The value "a" "b c" becomes a "b
            // c". retokenize keeps the quotes and only reduces the blanks between elements.
            if (!retok)
                e.quote = e.text.find('"') != std::string::npos ? 2 : e.text.find(' ') != std::string::npos ? 1 : 0;
            if (!res.append(e))
                break;
        }
        return 0;
    }
    if (word == "posof") {
        while (*pc->position == ' ')
            pc->position++;
        // The token comes back with a leading quote mark but without its closing one, so whether
        // the quote was closed is checked on the source text between start and e. The blanks are
        // skipped first so that start is the opening mark. The shortest closed forms have 2
        // characters, or 4 when compound.
        const char *start = pc->position;
        std::string t = tok_next(pc, TOK_SEP_COMMAND);
        const char *e = pc->position;
        bool compound = start[0] == '`';
        bool closed = t.size() >= 1 && t[0] == '"' &&
                      (compound ? (e - start >= 4 && e[-2] == '"' && e[-1] == '\'')
                                : (e - start >= 2 && e[-1] == '"'));
        if (!closed)
            return err_report(198);
        std::string text = t.substr(1);
        if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "in") != 0)
            return err_report(198);
        if (int rc = one_list(&a))
            return rc;
        // Positions count from 1; 0 means that the text is not in the list.
        long long pos = 0;
        for (size_t i = 0; i < a.size(); i++) {
            if (a[i].text == text) {
                pos = static_cast<long long>(i) + 1;
                break;
            }
        }
        put_int(out, pos);
        return 0;
    }

    // Two operands: A op B.
    pc->position = before;
    // Cleared together with the position, so that the next token is read from the text again.
    pc->pushed_back = 0;
    if (int rc = list_name_arg(pc, a_name))
        return rc;
    std::string op = tok_next(pc, TOK_SEP_COMMAND);
    if (!op.empty() && op.find_first_not_of('=') == std::string::npos) {
        // "==" and "===" may come as one token or as several.
        if (op.size() == 1)
            op += tok_next(pc, TOK_SEP_COMMAND);
        // Looks one token ahead for the third "="; any other token is pushed back, as it begins
        // the name of B.
        if (op == "==") {
            if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "=") == 0)
                op = "===";
            else
                pc->pushed_back = 1;
        }
        if (op != "==" && op != "===")
            return err_report(198);
    } else if (op != "|" && op != "-" && op != "in" && op != "&") {
        return err_report(198);
    }
    char b_name[PARSE_TOKEN_SIZE];
    if (int rc = list_name_arg(pc, b_name))
        return rc;
    if (int rc = require_end(pc))
        return rc;
    a = load(a_name);
    std::vector<list_elem> b = load(b_name);

    if (op == "|") {
        const char *av = mac_value(a_name);
        // A goes out with its own spacing and quotes, and only B's additions are written as
        // elements. Matches consume elements of A, so "a b" | "b b c" gives "a b b c": the second
        // b finds no partner left.
        res.raw(av ? av : "");
        for (const list_elem &e : b) {
            if (list_find(a, e.text) >= 0)
                continue;
            if (!res.append(e)) {
                interp.output_level = LEVEL_ERROR;
                disp_text("extended macro function list:  resulting macro too long");
                disp_newline();
                return 920;
            }
        }
        return 0;
    }
    if (op == "&") {
        // Each element of B claims at most one of A, so a word appears as often as in the list
        // that has fewer of it, in A's order: "a a b" & "a c a a" gives "a a".
        for (const list_elem &e : b)
            list_find(a, e.text);
        for (const list_elem &e : a)
            if (e.mark && !res.append(e))
                break;
        return 0;
    }
    if (op == "-") {
        for (const list_elem &e : b) {
            // Searches from the end, so the last occurrence is dropped and earlier ones stay: "a b
            // a" - "a" gives "a b".
            for (size_t i = a.size(); i-- > 0;) {
                if (!a[i].mark && a[i].text == e.text) {
                    a[i].mark = true;
                    break;
                }
            }
        }
        for (const list_elem &e : a)
            if (!e.mark && !res.append(e))
                break;
        return 0;
    }
    bool r;
    // Same texts in the same order.
    if (op == "==") {
        r = a.size() == b.size();
        for (size_t i = 0; r && i < a.size(); i++)
            r = a[i].text == b[i].text;
    } else if (op == "===") {
        // Order does not matter but counts do; with equal sizes, matching in one direction is
        // enough.
        r = a.size() == b.size() && all_matched(b, a);
    } else {
        // An empty A is in every list, and a repeated word of A needs as many copies in B.
        r = all_matched(a, b);
    }
    std::strcpy(out, r ? "1" : "0");
    return 0;
}
