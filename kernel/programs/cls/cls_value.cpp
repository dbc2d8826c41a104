// Values, declarations and expressions of the class language.
#include "kernel/programs/cls/cls_value.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/compile/expr_scan.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_ref.h"

bool cls_blank_only(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

namespace {


// The end of a quoted text at p, or null when it is not closed.
const char *closing_quote(const char *p)
{
    return tok_quoted_end(p);
}

// Takes over the rejected item: it is discarded here, so the caller must not use it again and
// simply returns the code.
int type_mismatch(cls_item *item, int kind)
{
    err_report(4027);
    std::string msg = std::string("     may not assign ") + cls_kind_name(cls_kind_of(item)) + " to " +
                      cls_kind_name(kind) + "\n";
    err_print(msg);
    cls_discard(item);
    return 4027;
}

// Supplies the value for a declaration without one: a missing number, an empty text, an empty
// array or a new instance of the class. Kind 0 has no default and ends in 198, so an untyped "x ="
// is an error.
int make_default(int kind, cls_item *classtype, cls_item **out)
{
    switch (kind) {
    case CLS_DOUBLE:
        return err_report(cls_new_double(nullptr, MATH_MISSING, out));
    case CLS_STRING:
        return err_report(cls_new_string(nullptr, "", out));
    case CLS_CLASS:
        if (!classtype)
            return err_report(4018);
        return cls_instantiate(out, classtype, false);
    case CLS_ARRAY:
        return err_report(cls_new_array(out, nullptr));
    case CLS_CODE:
        err_print("No codes yet\n");
        return 198;
    default:
        return err_report(198);
    }
}

// ".double" or ".string", optionally followed by ".new" or ".copy": 1 or
// 2; 0 when the text is another reference; -1 for a bad tail.
int empty_type_form(const char *p)
{
    int kind = 0;
    if (std::strncmp(p, ".double", 7) == 0) {
        kind = CLS_DOUBLE;
        p += 7;
    } else if (std::strncmp(p, ".string", 7) == 0) {
        kind = CLS_STRING;
        p += 7;
    } else {
        return 0;
    }
    if (*p && *p != '.' && *p != ' ' && *p != '\t')
        return 0;   // a longer name, such as .doubles
    // The second character tells the two tails apart, n for .new and otherwise .copy. Anything but
    // blanks after the tail gives -1, so ".double.newx" is a bad form and not a reference.
    if (std::strncmp(p, ".new", 4) == 0 || std::strncmp(p, ".copy", 5) == 0)
        p += p[1] == 'n' ? 4 : 5;
    return cls_blank_only(p) ? kind : -1;
}

}  // namespace

std::string cls_next_token()
{
    return tok_next(&interp.parse, TOK_SEP_COMMAND);
}

// Looks ahead by reading the token and then putting the position back. A token already pushed back
// is copied without another read, so it stays pending. The context's token field may still hold
// the peeked text afterwards, so code that relies on the current token must read it again with
// cls_next_token.
std::string cls_peek_token()
{
    parse_ctx *pc = &interp.parse;
    char *pos = pc->position;
    const uint8_t pushed = pc->pushed_back;
    std::string t = pushed ? std::string(pc->token) : std::string(tok_next(pc, TOK_SEP_COMMAND));
    if (!pushed) {
        pc->position = pos;
        pc->pushed_back = 0;
    }
    return t;
}

// Scans, compiles and evaluates the text in one go, with the compiled form living only during the
// call. *num is written only for a numeric result and *str only for a string result, so callers
// must look at *is_string first.
int cls_eval_expression(const char *text, double *num, std::string *str, bool *is_string)
{
    *is_string = false;
    std::string buf = text;
    std::vector<char> scanned(buf.size() + 2, '\0');
    parse_ctx pc{};
    parse_ctx_point(&pc, buf.data());
    if (int rc = expr_scan(&pc, scanned.data(), 0, 0))
        return rc;
    // The scan stops where the expression ends. Anything but blanks after that point is refused,
    // so that no part of the value is silently ignored.
    if (!cls_blank_only(pc.position))
        return err_report(198);
    if (!scanned[0])
        return err_report(198);
    std::unique_ptr<compiled_expr> e(new (std::nothrow) compiled_expr());
    if (!e)
        return err_report(909);
    expr_reset(e.get());
    int rc = expr_compile_text(&pc, scanned.data(), e.get(), EXPR_EXPECT_EITHER);
    if (rc == 0) {
        // The decimal comma setting is switched off during evaluation, so a number turned into
        // text inside the expression uses a point whatever the user's display format. No return
        // may be added before the setting is put back, or the change would stay in force for the
        // whole session.
        const uint8_t saved = numfmt.dp_comma;
        numfmt.dp_comma = 0;
        if (e->result_kind == EXPR_RESULT_STRING) {
            char v[EXPR_STRING_BUF];
            rc = expr_eval_string(e.get(), 1, v);
            if (rc == 0) {
                *str = v;
                *is_string = true;
            }
        } else {
            double x = MATH_MISSING;
            // An evaluation error gives the missing value.
            if (expr_eval_obs_rc(nullptr, e.get(), 1, &x) != 0)
                x = MATH_MISSING;
            *num = x;
        }
        numfmt.dp_comma = saved;
    }
    // The values are freed on failure too, since compiling may have stored some before it stopped.
    expr_free_values(e.get());
    return rc;
}

int cls_eval_number(const char *text, double *out)
{
    std::string s;
    bool is_string = false;
    if (int rc = cls_eval_expression(text, out, &s, &is_string))
        return rc;
    if (is_string)
        return err_report(109);
    return 0;
}

// The first characters choose the reading: a reference, NULLKEY, a quoted text, an array in
// braces, or else an expression. The type checks come last and apply to whatever item was found or
// made. *out stays null on every failure.
int cls_value_from_text(const char *rhs, int kind, cls_item *classtype, bool allow_empty, cls_item **out)
{
    *out = nullptr;
    const std::string text = text_trim(rhs, TEXT_BLANKS_TABS);
    const char *p = text.c_str();

    cls_item *item = nullptr;
    // Whether item was there before this value (a reference or a key
    // text) rather than made from a number or a text.
    bool existing = false;
    if (!*p) {
        if (!allow_empty)
            return err_report(4026);
        return make_default(kind, classtype, out);
    }
    // A point followed by a digit is a number, so .5 goes on to the expression branch while .a is
    // read as a reference.
    if (p[0] == '.' && !std::isdigit((unsigned char)p[1])) {
        const int form = empty_type_form(p);
        if (form < 0)
            return err_report(198);
        if (form > 0) {
            // The empty form names its own type, which must agree with the declared one: ".string"
            // for a double target gives 4019.
            if (kind && kind != form)
                return err_report(4019);
            return make_default(form, nullptr, out);
        }
        cls_eval_result r;
        if (int rc = cls_eval_ref(p, &r))
            return rc;
        if (r.item) {
            item = r.item;
            existing = true;
        } else if (r.has_text) {
            if (int rc = cls_new_string(nullptr, r.text.c_str(), &item))
                return err_report(rc);
        } else if (int rc = cls_new_double(nullptr, r.number, &item)) {
            return err_report(rc);
        }
    } else if (std::strcmp(p, "NULLKEY") == 0) {
        return 0;
    } else if ((p[0] == '"' || (p[0] == '`' && p[1] == '"')) && closing_quote(p) && cls_blank_only(closing_quote(p))) {
        const char *e = closing_quote(p);
        const size_t open = p[0] == '"' ? 1 : 2;
        const size_t close = p[0] == '"' ? 1 : 2;
        // The end pointer lies just past the closing quote. For "abc" the span is 5, less 1 and 1,
        // which leaves 3; with compound quotes it is 7, less 2 and 2, again 3.
        std::string lit(p + open, (size_t)(e - p) - open - close);
        if (int rc = cls_new_string(nullptr, lit.c_str(), &item))
            return err_report(rc);
    } else if (p[0] == '{') {
        if (int rc = cls_parse_array_init(p + 1, &item, nullptr))
            return rc;
    } else {
        double x = MATH_MISSING;
        std::string s;
        bool is_string = false;
        int rc = cls_eval_expression(p, &x, &s, &is_string);
        // Code 111 is changed to 4026, the code an empty value gives; other codes pass through
        // unchanged.
        if (rc == 111)
            return 4026;
        if (rc)
            return rc;
        if (is_string) {
            const char *after = nullptr;
            cls_item *keyed = nullptr;
            // An expression can yield the key text of an item, and then the item itself is the
            // value. The whole text must be a key; if anything but blanks follows, it is stored as
            // an ordinary string.
            if (cls_parse_key(&keyed, s.c_str(), &after) == 0 && cls_blank_only(after)) {
                item = keyed;
                existing = true;
            } else if (int r = cls_new_string(nullptr, s.c_str(), &item)) {
                return err_report(r);
            }
        } else if (int r = cls_new_double(nullptr, x, &item)) {
            return err_report(r);
        }
    }

    // A number or a text given to a class-typed target fails the type
    // check below; an existing item must be an instance of the class.
    if (kind == CLS_CLASS && classtype && item && existing) {
        // Keys are followed first, so the class test looks at the instance itself and not at the
        // key that refers to it.
        cls_item *it = cls_follow_quiet(item);
        if (cls_kind_of(it) != CLS_CLASS || !cls_classtype_derives(cls_inst(it)->classtype, classtype)) {
            err_report(4019);
            err_print("     may not assign instances of incompatible classes\n");
            cls_discard(item);
            return 4019;
        }
    }
    if (kind && item && cls_kind_of(item) != kind)
        return type_mismatch(item, kind);
    *out = item;
    return 0;
}

// The current token must already have been read, because it decides between a given value and the
// default. Without an operator the rest of the line must be blank.
int cls_parse_value(cls_item **out, int kind, cls_item *classtype, bool allow_empty)
{
    *out = nullptr;
    parse_ctx *pc = &interp.parse;
    const char *tok = pc->token;
    const bool op = std::strcmp(tok, "=") == 0 || std::strcmp(tok, ":") == 0;
    if (!op) {
        if (tok[0] || !cls_blank_only(pc->position))
            return err_report(198);
        return cls_value_from_text("", kind, classtype, allow_empty, out);
    }
    // The rest of the line is copied and then marked as consumed before it is evaluated. A value
    // therefore always extends to the end of the line, and no second declaration can follow it.
    std::string rhs = pc->position;
    pc->position += std::strlen(pc->position);
    return cls_value_from_text(rhs.c_str(), kind, classtype, allow_empty, out);
}

// Accepts three forms: "double x = 3" with a type keyword, "x = 3" without a type, and "someclass
// x" for an instance of a class. The next token after the first word tells the last two apart.
int cls_parse_declaration(cls_item **out, std::string *name)
{
    *out = nullptr;
    name->clear();
    parse_ctx *pc = &interp.parse;
    while (*pc->position == ' ' || *pc->position == '\t' || *pc->position == '.')
        ++pc->position;
    const std::string first = cls_next_token();
    if (first.empty() || first[0] == '*')
        return -1;
    int kind = 0;
    cls_item *classtype = nullptr;
    std::string member;
    // Type keywords are tested first, so they cannot serve as names of untyped members: in "double
    // = 3" the equals sign is taken as the name, and name_check refuses it.
    if (cls_type_keyword(&kind, first.c_str()) == 0) {
        member = cls_next_token();
        if (member.empty()) {
            err_print("attribute declaration requires a name\n");
            return 198;
        }
    } else {
        const std::string next = cls_peek_token();
        if (next == "=" || next == ":") {
            member = first;
        } else {
            kind = CLS_CLASS;
            const char *cname = first.c_str();
            cls_strip_global(&cname);
            if (int rc = name_check(cname, true))
                return rc;
            cls_get_classtype(&classtype, cname);
            if (!classtype)
                return err_report_with_prefix(cname, 4018, true);
            member = cls_next_token();
            // A class name alone declares a member with the same name, so "legend" makes a member
            // legend that is an instance of class legend.
            if (member.empty())
                member = cname;
        }
    }
    const char *mname = member.c_str();
    cls_strip_global(&mname);
    if (int rc = name_check(mname, true))
        return rc;
    if (int rc = cls_is_reserved(true, mname, true))
        return rc;
    *name = mname;
    // The operator becomes the current token.
    cls_next_token();
    // Empty values are allowed here, so "double x" gives a member holding the missing value.
    return cls_parse_value(out, kind, classtype, true);
}
