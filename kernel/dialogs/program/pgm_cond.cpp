// PROGRAM conditions: "|" and "&" over tests, "!" and "~" negation,
// parentheses; the built-in functions D, H, Hcc and default, the plain
// object test and the member tests of the controls' values.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/varname.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_kinds.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/program/pgm_run.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// Decides whether the condition text of an if or while line holds for the current dialog.
// pgm_condition is the way in: evaluate peels off parentheses, operators and negation by calling
// itself on ever shorter text, then hands each single test to builtin or member_test. Those find
// the named object through pgm_resolve and read its members; member_test passes comparisons on to
// compare, numlist_test and stripe_test. The answer in *truth means something only when the
// returned code is 0.
constexpr int NUMLIST_MAX = 1600;

enum cmp_mode { M_EQ, M_LT, M_GT, M_LE, M_GE, M_EQ_NOCASE, M_STARTS, M_ENDS, M_CONTAINS };

std::string trim(const std::string &s) { return pgm_strip(s); }

// Position of the first c outside parentheses, or npos.
size_t top_level(const std::string &t, char c)
{
    // The depth count hides operators inside a group or an argument list: in "(a|b)&c" the search
    // for "|" finds nothing and the search for "&" gives 5.
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '(')
            ++depth;
        else if (t[i] == ')')
            --depth;
        else if (t[i] == c && depth == 0)
            return i;
    }
    return std::string::npos;
}

// Finds the ")" that closes the first "(". evaluate compares it with the last position to tell
// "(a|b)", one group, from "(a)|(b)", where the outer characters do not belong together.
size_t matching(const std::string &t)
{
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '(')
            ++depth;
        else if (t[i] == ')' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// A function's object name: blanks and one leading "." removed.
int function_object(pgm_state *ps, const std::string &arg, pgm_object *o)
{
    std::string name = trim(arg);
    if (!name.empty() && name[0] == '.')
        name = trim(name.substr(1));
    if (name.empty())
        return pgm_trace(PGM_NAME_EMPTY, "name invalid (0 length)");
    // The 2 accepts every kind of control, unknown kinds included; default() turns some of them
    // away itself.
    return pgm_resolve(ps, name, o, 2);
}

// An unknown function name fails before its argument is looked up. The state tests differ in what
// they ignore: D looks at disabled alone, H is true for a disabled or a hidden object, and Hcc
// wants an enabled text object holding exactly "custom", hidden or not.
int builtin(pgm_state *ps, const std::string &fn, const std::string &arg, bool *truth)
{
    if (fn != "D" && fn != "H" && fn != "Hcc" && fn != "default")
        return pgm_trace(PGM_EXPRESSION, fn + "() unrecognized");
    pgm_object o;
    if (int rc = function_object(ps, arg, &o))
        return rc;
    if (fn == "D")
        *truth = o.disabled;
    else if (fn == "H")
        *truth = o.skip;
    else if (fn == "Hcc")
        *truth = o.type == T_STR && !o.disabled && pgm_text(o) == "custom";
    else {
        if (o.kind == DLG_KIND_BUTTON || o.kind == DLG_KIND_GROUPBOX || o.kind == DLG_KIND_FRAME)
            return pgm_trace(PGM_UNKNOWN_TYPE, "object " + o.name + " unable to be used in this context");
        *truth = !o.skip && pgm_at_default(o);
    }
    return 0;
}

// The dialog's resource name and another object of it named by arg; 0
// with *found (null when it does not exist), or an error.
int other_object(pgm_state *ps, const std::string &arg, cls_item **found)
{
    // With the resource name "dlg" and the argument "main.sp1" the path is "dlg.main.sp1". A
    // missing object is no error here, because compare then falls back to the argument's text.
    cls_item *r = cls_follow_quiet(cls_member(ps->dialog, DLG_RSRCNAME));
    if (cls_kind_of(r) != CLS_STRING)
        return pgm_trace(111, "resource name not found");
    const std::string path = std::string(cls_get_string(r)) + "." + arg;
    if (path.size() >= (size_t)PGM_NAME_MAX)
        return pgm_trace(198, "Name too long");
    *found = cls_follow_quiet(cls_find_simple(path.c_str()));
    return 0;
}

// A number: a numeric literal, or another object's numeric value.
int number_argument(pgm_state *ps, const std::string &arg, double *out)
{
    // The call returns 0 when the text was a number, so this branch is the success case; anything
    // else goes on to be looked up as an object's name.
    if (!num_text_to_double_opt(arg.c_str(), out, true))
        return 0;
    cls_item *other = nullptr;
    if (int rc = other_object(ps, arg, &other))
        return rc;
    if (!other)
        return pgm_trace(111, arg + " -- object not found");
    cls_item *v = cls_follow_quiet(cls_member(other, "value"));
    if (cls_kind_of(v) != CLS_DOUBLE)
        return pgm_trace(4027, "Incompatible types");
    *out = cls_get_double(v);
    return 0;
}

// The argument text after "(" without its closing ")".
int inner_argument(const std::string &argtext, std::string *out)
{
    // argtext still has its ")" because member_test cuts just after the "(", and evaluate has
    // already stripped trailing blanks, so the ")" must be the last character.
    if (argtext.empty() || argtext.back() != ')')
        return pgm_always(198, "Parenthesis do not balance");
    *out = argtext.substr(0, argtext.size() - 1);
    return 0;
}

// Changes ASCII letters only and keeps every byte in place, so folded text has the length of its
// source and offsets taken from one hold for the other.
char fold(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }
std::string folded(std::string s)
{
    for (char &c : s)
        c = fold(c);
    return s;
}

// The type of the object on the left picks the rules. One that is neither number nor text gives
// false without an error, which isneq then turns into true.
int compare(pgm_state *ps, const pgm_object &o, const std::string &argtext, cmp_mode mode, bool *truth)
{
    std::string arg;
    if (int rc = inner_argument(argtext, &arg))
        return rc;
    *truth = false;
    if (o.type == T_NUM) {
        if (arg.find('"') != std::string::npos)
            return pgm_always(198, "Numeric literal illegally quoted");
        double y = 0;
        if (int rc = number_argument(ps, trim(arg), &y))
            return rc;
        const double x = pgm_number(o);
        switch (mode) {
        case M_EQ: *truth = x == y; break;
        case M_LT: *truth = x < y; break;
        case M_GT: *truth = x > y; break;
        case M_LE: *truth = x <= y; break;
        case M_GE: *truth = x >= y; break;
        default: *truth = false; break;
        }
        return 0;
    }
    if (o.type != T_STR)
        return 0;
    std::string t;
    if (size_t q = arg.find('"'); q != std::string::npos) {
        // Text before the first quote is ignored and the last character must be the closing quote.
        // An argument of two quotes leaves one here, which pop_back turns into empty text; a lone
        // quote leaves nothing and fails.
        t = arg.substr(q + 1);
        if (t.empty() || t.back() != '"')
            return pgm_always(198, "Quotes do not match");
        t.pop_back();
    } else {
        cls_item *other = nullptr;
        // Without quotes an object of that name wins over the argument's own text. If its value is
        // not text the test stops with 4027 and does not fall back to the literal.
        if (int rc = other_object(ps, arg, &other))
            return rc;
        if (other) {
            cls_item *v = cls_follow_quiet(cls_member(other, "value"));
            if (cls_kind_of(v) != CLS_STRING)
                return pgm_trace(4027, "Incompatible types");
            t = cls_get_string(v);
        } else {
            char buf[DLG_TEXT_SIZE];
            t = dlg_arg_text(arg.c_str(), buf);
        }
    }
    const std::string s = pgm_text(o);
    // strcmp orders by byte value, so "10" comes before "9" and "Z" before "a".
    const int c = std::strcmp(s.c_str(), t.c_str());
    switch (mode) {
    case M_EQ: *truth = s == t; break;
    case M_LT: *truth = c < 0; break;
    case M_GT: *truth = c > 0; break;
    case M_LE: *truth = c <= 0; break;
    case M_GE: *truth = c >= 0; break;
    case M_EQ_NOCASE: *truth = s.size() == t.size() && folded(s) == folded(t); break;
    case M_STARTS: *truth = t.size() <= s.size() && folded(s).compare(0, t.size(), folded(t)) == 0; break;
    // The length test must come first, or the subtraction would wrap and compare would throw. For
    // "data.CSV" and ".csv" the sizes are 8 and 4, so the comparison starts at 4 and succeeds
    // after folding.
    case M_ENDS:
        *truth = t.size() <= s.size() && folded(s).compare(s.size() - t.size(), t.size(), folded(t)) == 0;
        break;
    case M_CONTAINS: *truth = t.size() <= s.size() && folded(s).find(folded(t)) != std::string::npos; break;
    }
    return 0;
}

// Every number of the object passes the test.
int numlist_test(pgm_state *ps, const pgm_object &o, const std::string &argtext, int mode, bool range, bool *truth)
{
    std::string arg;
    if (int rc = inner_argument(argtext, &arg))
        return rc;
    if (arg.find('"') != std::string::npos)
        return pgm_always(198, "Numeric literal illegally quoted");
    // The bounds are checked before the object's own value is read, so a bad argument is an error
    // even when the object is empty.
    double lo = 0, hi = 0;
    if (range) {
        const size_t comma = arg.find(',');
        if (comma == std::string::npos)
            return pgm_trace(198, "Two numerical values are required to form a range");
        const std::string a = trim(arg.substr(0, comma)), b = trim(arg.substr(comma + 1));
        if (a.empty())
            return pgm_trace(198, "Lower bound is required to form a range");
        if (b.empty())
            return pgm_trace(198, "Upper bound is required to form a range");
        if (int rc = number_argument(ps, a, &lo))
            return rc;
        if (int rc = number_argument(ps, b, &hi))
            return rc;
        if (lo > hi)
            return pgm_trace(198, "Lower bound is greater than upper bound");
    } else if (int rc = number_argument(ps, trim(arg), &lo)) {
        return rc;
    }
    std::vector<double> values;
    *truth = false;
    if (o.type == T_STR) {
        std::vector<double> buf(NUMLIST_MAX + 1);
        parse_ctx ctx{};
        const std::string text = pgm_text(o);
        const int n = numlist_parse_text(&ctx, text.c_str(), buf.data(), 0, NUMLIST_MAX, NUMLIST_MISSING_OK, 0, 0, "");
        // A list that does not parse makes the test false and leaves a trace, but it is no error
        // that would stop the PROGRAM.
        if (n < 0) {
            pgm_trace(0, "Invalid numlist specified");
            return 0;
        }
        values.assign(buf.begin(), buf.begin() + n);
    } else if (o.type == T_NUM) {
        values.push_back(pgm_number(o));
    } else {
        return 0;
    }
    // Without this an empty list would pass, since the loop below would meet no number that fails.
    if (values.empty())
        return 0;
    for (double v : values) {
        bool ok = false;
        // With range set, mode is not looked at and both ends count as inside: for bounds 1 and 10
        // the list 1 5 10 passes, and 1 5 11 fails at its last number.
        if (range)
            ok = lo <= v && v <= hi;
        else
            switch (mode) {
            case M_EQ: ok = v == lo; break;
            case M_LT: ok = v < lo; break;
            case M_LE: ok = v <= lo; break;
            case M_GT: ok = v > lo; break;
            default: ok = v >= lo; break;
            }
        if (!ok)
            return 0;
    }
    *truth = true;
    return 0;
}

// The value member of a value test; 111 with the message when absent.
int value_member(const pgm_object &o, const char *test, cls_item **v)
{
    *v = cls_follow_quiet(cls_member(o.node, "value"));
    // Covers only a missing member. What a value of the wrong type means is left to each caller:
    // false, true or an error.
    if (!*v)
        return pgm_trace(111, std::string("Unable to evaluate ") + test);
    return 0;
}

// Tests the value as a term and, when it passes, stores it back in the form left in buf.
// Evaluating such a condition can therefore change the control's value, even if another part makes
// the whole condition false.
int stripe_test(const pgm_object &o, const char *test, bool latent_ok, bool *truth)
{
    cls_item *v = nullptr;
    if (int rc = value_member(o, test, &v))
        return rc;
    *truth = false;
    if (cls_kind_of(v) != CLS_STRING)
        return 0;
    const std::string text = cls_get_string(v);
    if (text.size() > (size_t)PARSE_TOKEN_MAX || text.empty())
        return 0;
    char buf[PARSE_TOKEN_SIZE];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    if (latent_ok) {
        if (ms_canon_term(buf) != 0)
            return 0;
    } else {
        // A plain variable term: latent terms fail the plain check, error
        // terms are written with the e. operator.
        if (ms_canon_term_plain(buf) != 0 || std::strncmp(buf, "e.", 2) == 0)
            return 0;
    }
    cls_set_string(v, buf);
    *truth = true;
    return 0;
}

int member_test(pgm_state *ps, const std::string &text, bool *truth)
{
    if (text.size() >= (size_t)PGM_NAME_MAX)
        return pgm_trace(PGM_EXPRESSION, "name " + text + "too long");
    if (text == "_rc") {
        *truth = ps->last_cmd_rc != 0;
        return 0;
    }
    if (text == "_krbusy") {
        *truth = interp.busy != 0;
        return 0;
    }
    std::string whole = text;
    if (!whole.empty() && whole[0] == '.')
        whole.erase(0, 1);
    // This quiet lookup comes first because pgm_resolve traces "not found", which would otherwise
    // appear for an ordinary test such as ed1.iseq(5). An object that exists but does not resolve
    // falls through to the function form.
    if (cls_item *node = cls_follow_quiet(cls_find_from(ps->dialog, whole.c_str()))) {
        pgm_object o;
        if (pgm_resolve(ps, whole, &o, 2) == 0) {
            if (o.type == T_STR)
                *truth = !pgm_text(o).empty();
            else if (o.type == T_NUM) {
                const double x = pgm_number(o);
                *truth = x != 0 && !double_is_missing(x);
            } else
                *truth = false;
            return 0;
        }
        (void)node;
    }
    // Splits at the last "(" and at the last "." before it: main.ed1.iseq(5) gives the object
    // main.ed1, the function iseq and the argument text "5)".
    const size_t paren = text.rfind('(');
    const std::string head = paren == std::string::npos ? text : text.substr(0, paren);
    const size_t dot = head.rfind('.');
    if (paren == std::string::npos || dot == std::string::npos)
        return pgm_trace(PGM_NOT_FOUND, "object " + whole + " not found");
    pgm_object o;
    if (int rc = pgm_resolve(ps, head.substr(0, dot), &o, 0))
        return rc;
    const std::string argtext = text.substr(paren + 1);
    const std::string fn = head.substr(dot + 1) + "(" + argtext;
    // Names are matched together with their "(", so "iseq(" does not match iseqignorecase( and the
    // order of the tests does not matter. Tests written with "()" match only without arguments.
    auto is = [&](const char *name) { return fn.compare(0, std::strlen(name), name) == 0; };
    *truth = false;
    if (is("iseqignorecase(") || is("isEqualIgnoreCase("))
        return compare(ps, o, argtext, M_EQ_NOCASE, truth);
    if (is("iseq(") || is("isEqual(") || is("equals("))
        return compare(ps, o, argtext, M_EQ, truth);
    if (is("isneq(") || is("isNotEqual(")) {
        // Only the answer is negated; a failed comparison still returns its code, which callers
        // must check first.
        const int rc = compare(ps, o, argtext, M_EQ, truth);
        *truth = !*truth;
        return rc;
    }
    if (is("startswith(") || is("startsWith("))
        return compare(ps, o, argtext, M_STARTS, truth);
    if (is("endswith(") || is("endsWith("))
        return compare(ps, o, argtext, M_ENDS, truth);
    if (is("contains("))
        return compare(ps, o, argtext, M_CONTAINS, truth);
    if (is("isLessThanEqual(") || is("isle("))
        return compare(ps, o, argtext, M_LE, truth);
    if (is("isLessThan(") || is("islt("))
        return compare(ps, o, argtext, M_LT, truth);
    if (is("isGreaterThanEqual(") || is("isge("))
        return compare(ps, o, argtext, M_GE, truth);
    if (is("isGreaterThan(") || is("isgt("))
        return compare(ps, o, argtext, M_GT, truth);
    if (is("isNumlistInRange("))
        return numlist_test(ps, o, argtext, M_EQ, true, truth);
    if (is("isNumlistEQ("))
        return numlist_test(ps, o, argtext, M_EQ, false, truth);
    if (is("isNumlistLT("))
        return numlist_test(ps, o, argtext, M_LT, false, truth);
    if (is("isNumlistLE("))
        return numlist_test(ps, o, argtext, M_LE, false, truth);
    if (is("isNumlistGT("))
        return numlist_test(ps, o, argtext, M_GT, false, truth);
    if (is("isNumlistGE("))
        return numlist_test(ps, o, argtext, M_GE, false, truth);
    if (is("isvisible()")) {
        // A missing hidden member is an error, while one with any value but the number 1 means
        // visible. Being disabled plays no part.
        cls_item *h = cls_follow_quiet(cls_member(o.node, "hidden"));
        if (!h)
            return pgm_trace(111, "Unable to evaluate isvisible()");
        *truth = !(cls_kind_of(h) == CLS_DOUBLE && cls_get_double(h) == 1);
        return 0;
    }
    if (is("isenabled()")) {
        *truth = !o.disabled;
        return 0;
    }
    // Unlike the function default(), this can also hold for a hidden or disabled object.
    if (is("isdefault()")) {
        *truth = pgm_at_default(o);
        return 0;
    }
    if (is("isvalidname()")) {
        cls_item *v = nullptr;
        if (int rc = value_member(o, "isvalidname()", &v))
            return rc;
        if (cls_kind_of(v) != CLS_STRING) {
            *truth = true;
            return 0;
        }
        const std::string name = trim(cls_get_string(v));
        *truth = name.find(' ') == std::string::npos && name_check(name.c_str(), false) == 0 &&
                 name_is_reserved_word(name.c_str()) == 0;
        return 0;
    }
    if (is("isvarname()")) {
        cls_item *v = nullptr;
        if (int rc = value_member(o, "isvarname()", &v))
            return rc;
        *truth = cls_kind_of(v) == CLS_STRING && *cls_get_string(v) && varname_find_exact(cls_get_string(v)) != 0;
        return 0;
    }
    if (is("_isValidTSVarSpec()"))
        return stripe_test(o, "_isValidTSVarSpec()", false, truth);
    if (is("_isValidIVarSpec()"))
        return stripe_test(o, "_isValidIVarSpec()", true, truth);
    if (is("isnumlist()")) {
        cls_item *v = nullptr;
        if (int rc = value_member(o, "isnumlist()", &v))
            return rc;
        // A value that is not text is an error here, whereas isvalidname() lets it pass as true.
        if (cls_kind_of(v) != CLS_STRING)
            return pgm_trace(198, "Unable to evaluate isnumlist()");
        std::vector<double> buf(NUMLIST_MAX + 1);
        parse_ctx ctx{};
        const int n = numlist_parse_text(&ctx, cls_get_string(v), buf.data(), 1, NUMLIST_MAX, NUMLIST_MISSING_OK, 0, 0,
                                         "");
        *truth = n >= 1;
        return 0;
    }
    return pgm_trace(198, fn + " Invalid dialog member program");
}

// Separates built-in functions from member tests: the "D" of D(x) is all letters, while "ed1.iseq"
// is not, because of its digit and its dot.
bool letters_only(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// Splits at the loosest operator first, so "&" binds tighter than "|" and negation tighter than
// both: "a&b|c" becomes "a&b" and "c", and "!a&b" negates only a. An operand left empty, as in
// "a|", is an error.
int evaluate(pgm_state *ps, const std::string &raw, bool *truth)
{
    const std::string t = trim(raw);
    if (t.empty())
        return PGM_EXPRESSION;
    if (t[0] == '(' && matching(t) == t.size() - 1)
        return evaluate(ps, t.substr(1, t.size() - 2), truth);
    for (char op : {'|', '&'}) {
        const size_t at = top_level(t, op);
        if (at == std::string::npos)
            continue;
        bool a = false, b = false;
        // Both sides are evaluated whatever the first one gives, so an error on the right fails
        // the condition even when the left side of "|" is true. If both fail, the left code is
        // returned.
        const int ra = evaluate(ps, t.substr(0, at), &a);
        const int rb = evaluate(ps, t.substr(at + 1), &b);
        if (ra)
            return ra;
        if (rb)
            return rb;
        *truth = op == '|' ? (a || b) : (a && b);
        return 0;
    }
    if (t[0] == '!' || t[0] == '~') {
        bool a = false;
        if (int rc = evaluate(ps, t.substr(1), &a))
            return rc;
        *truth = !a;
        return 0;
    }
    const size_t paren = t.find('(');
    if (paren != std::string::npos && letters_only(t.substr(0, paren)))
        return builtin(ps, t.substr(0, paren), t.substr(paren + 1, t.size() - paren - 2), truth);
    return member_test(ps, t, truth);
}

}  // namespace

// Conditions are evaluated while a line is being run, so the shared interp.parse is put back on
// success and on error alike. stmt_if and stmt_while turn any code from here into PGM_EXPRESSION.
int pgm_condition(pgm_state *ps, const std::string &text, bool *truth)
{
    *truth = false;
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    const int rc = evaluate(ps, text, truth);
    parse_ctx_restore(&interp.parse, &saved);
    return rc;
}
