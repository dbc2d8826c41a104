// The PROGRAM statements that turn the controls' values into command text:
// put, option, optionarg, varlist, by and bysort, ifexp, inrange, weight.
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/dlg_kinds.h"
#include "kernel/dialogs/program/pgm_run.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// put /program runs active at the moment, over all dialogs.
int put_program_depth = 0;

// True for a word that opens with a plain double quote or with a backquote followed by one. The
// size test keeps a lone backquote from being read past its end.
bool is_quoted(const std::string &w) { return !w.empty() && (w[0] == '"' || (w[0] == '`' && w.size() > 1 && w[1] == '"')); }

// Kinds of control that put turns down with PGM_UNKNOWN_TYPE, even when the control is skipped or
// marked /hidden.
bool is_refused(int kind)
{
    return kind == DLG_KIND_BUTTON || kind == DLG_KIND_GROUPBOX || kind == DLG_KIND_FRAME;
}

// A valid numeric display format.
bool good_format(const std::string &w) { return !fmt_parse(w.c_str(), 1, nullptr); }

// A PROGRAM name for put /program: 1 to 32 characters (an invalid byte
// counts as one), none of the special ones.
bool good_program_name(const std::string &name)
{
    // The limit is on characters, not bytes, so a name in a multibyte script may take more than 32
    // bytes.
    if (name.empty() || ustr_len(name.data(), (int64_t)name.size()) > 32)
        return false;
    return name.find_first_of("\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") == std::string::npos;
}

// Runs the PROGRAM name of the dialog into text.
int run_other(pgm_state *ps, const std::string &name, std::string *text)
{
    // Tested before the increment below, so a run is turned down only when more than
    // PGM_PUT_NEST_MAX are already active. The limit is what ends a PROGRAM that puts itself.
    if (put_program_depth > PGM_PUT_NEST_MAX)
        return pgm_trace(PGM_NESTED, "program nested too deeply");
    cls_item *lines = cls_follow_quiet(cls_member(ps->dialog, name.c_str()));
    if (!lines)
        return pgm_trace(PGM_NOT_FOUND, "program " + name + " not found");
    // The other PROGRAM builds into a buffer of its own, so its text reaches the caller's command
    // as one piece, and only if the run succeeds.
    std::string buf(PGM_CMD_MAX, '\0');
    ++put_program_depth;
    // The depth must go down again on failure as well, so the result is held in rc and tested only
    // after the decrement. An error leaves *text untouched.
    const int rc = dlg_run_program(buf.data(), lines, ps->dialog, &ps->ename, false);
    --put_program_depth;
    if (rc)
        return rc;
    *text = buf.c_str();
    return 0;
}

// One pass of put over the words after the statement word. With append
// clear it checks and reports through *marked whether an object is
// skipped without /hidden; with append set it writes.
int put_pass(pgm_state *ps, bool append, bool *marked)
{
    // These three describe the next object only. A quoted literal or a /program between a modifier
    // and its object does not clear them.
    std::string fmt;
    bool on = false, hidden = false;
    for (;;) {
        const std::string w = pgm_word();
        if (w.empty())
            return 0;
        // Literals are written in the append pass alone; the checking pass just steps over them.
        if (is_quoted(w)) {
            if (append)
                if (int rc = addtocmd(ps, false, dlg_unquoted(w.c_str()), false))
                    return rc;
            continue;
        }
        if (w[0] == '%') {
            if (!good_format(w))
                return pgm_trace(PGM_BAD_FORMAT, "bad %fmt");
            fmt = w;
            continue;
        }
        if (w[0] == '/') {
            if (w == "/on") {
                on = true;
            } else if (w == "/hidden") {
                hidden = true;
            } else if (w == "/program") {
                // The checking pass tests the name but does not run the PROGRAM. Errors from the
                // run itself therefore appear only in the append pass, when earlier words may
                // already have been added.
                const std::string name = pgm_word();
                if (!good_program_name(name))
                    return pgm_trace(PGM_NAME_TOO_LONG, "/program " + name + " invalid name");
                if (append) {
                    std::string text;
                    if (int rc = run_other(ps, name, &text))
                        return rc;
                    if (int rc = addtocmd(ps, false, text.c_str(), false))
                        return rc;
                }
            } else {
                return pgm_always(PGM_INVALID_SLASH, w + ": invalid /cmd");
            }
            continue;
        }
        pgm_object o;
        if (int rc = pgm_parse_object(ps, w, &o, 1))
            return rc;
        if (is_refused(o.kind))
            return pgm_trace(PGM_UNKNOWN_TYPE, "object " + o.name + " unable to be used in this context");
        // With /on the object must be numeric and have alt text. Both are tested in each pass, so
        // a missing alt text is reported even when the control is off.
        if (on) {
            if (o.type != T_NUM)
                return pgm_trace(PGM_NOT_TYPE, o.name + " not type T_NUM");
            if (pgm_alt(o).empty())
                return pgm_trace(PGM_NO_ALT, o.name + ": alt text not defined");
        }
        // One skipped object without /hidden is enough to set *marked, but the scan goes on so
        // that errors in later words are still found.
        if (!append) {
            if (o.skip && !hidden)
                *marked = true;
        } else {
            std::string text;
            // /on writes the alt text when the value is 1 and nothing otherwise. It takes
            // precedence over a format; a format before a string object has no effect.
            if (on) {
                if (pgm_number(o) == 1)
                    text = pgm_alt(o);
            } else if (o.type == T_STR) {
                text = pgm_text(o);
            } else if (o.type == T_NUM) {
                text = pgm_format(fmt.empty() ? "%10.0g" : fmt.c_str(), pgm_number(o));
            }
            if (!text.empty())
                if (int rc = addtocmd(ps, false, text.c_str(), false))
                    return rc;
        }
        // Reset after each object, so in "%9.2f a b" the format applies to a and b falls back to
        // %10.0g.
        fmt.clear();
        on = hidden = false;
    }
}

// Quotes a control's text (a typed text, a chosen file name) by the
// command line's quoting rule, so that it reaches the command as itself.
// A text no string carries is refused with a box: nothing is built.
int quote(pgm_state *ps, const std::string &t, std::string &out)
{
    if (cmd_quote_text(t, out) == 0)
        return 0;
    dlg_msgbox(DLG_ICON_ERROR, pgm_owner(ps), CMD_TEXT_REFUSED, nullptr);
    return 198;
}

// Whether /oquoted quotes the text. A text with a blank or a double quote
// is quoted; so is one that would not reach the command as itself bare: a
// parenthesis would end or nest the option's own, and a `$`, a backquote,
// a backslash before one of them or at the end, or a control byte (a line
// end among them) would be expanded or acted on, which the quoting rule
// escapes. A text the rule refuses goes to quote(), which says so.
bool oquoted_needs_quotes(const std::string &t)
{
    if (t.find_first_of(" \"()") != std::string::npos)
        return true;
    // Compares the quoted form with the bare text. If quoting only put one character on each side,
    // nothing needed escaping: abc becomes "abc", 5 = 3 + 2 characters with the same middle, so it
    // can stay bare. An escape or a wider quote changes the length or the middle.
    std::string q;
    if (cmd_quote_text(t, q) != 0)
        return true;
    return q.size() != t.size() + 2 || q.compare(1, t.size(), t) != 0;
}

// P_FMT shares the slot with the /prefixes, so one variable is enough to keep a format and a
// /prefix from being combined on one object.
enum prefix_kind { P_NONE, P_ASIS, P_QUOTED, P_OQUOTED, P_FMT };

}  // namespace

// Reads the statement twice: first to check it and look for skipped objects, then to write. The
// statement is all or nothing with respect to skipping: in put "x" a, a skipped a without /hidden
// keeps the literal out too.
int pgm_put(pgm_state *ps)
{
    parse_save start;
    parse_ctx_save(&interp.parse, &start);
    bool marked = false;
    if (int rc = put_pass(ps, false, &marked))
        return rc;
    if (marked)
        return 0;
    // The first pass has used up the words; without going back to the saved position the second
    // would find none and write nothing.
    parse_ctx_restore(&interp.parse, &start);
    return put_pass(ps, true, &marked);
}

// Adds the alt text of each numeric control whose value is 1. With hoption a control is passed
// over when disabled, otherwise when its skip flag is set. Controls passed over are not checked
// for type or alt text.
int pgm_option(pgm_state *ps, bool hoption)
{
    for (;;) {
        const std::string w = pgm_word();
        if (w.empty())
            return 0;
        pgm_object o;
        if (int rc = pgm_parse_object(ps, w, &o))
            return rc;
        if (hoption ? o.disabled : o.skip)
            continue;
        if (o.type != T_NUM)
            return pgm_trace(PGM_NOT_TYPE, o.name + " not type T_NUM");
        const std::string alt = pgm_alt(o);
        if (alt.empty())
            return pgm_trace(PGM_NO_ALT, o.name + ": alt text not defined");
        // An alt text of NONE is a choice that adds no option, which lets a radio button stand for
        // "nothing selected".
        if (pgm_number(o) == 1 && alt != "NONE")
            if (int rc = addtocmd(ps, true, alt.c_str(), true))
                return rc;
    }
}

// Adds alt(argument) for each object, where the argument comes from the control's value and the
// modifiers before it. With alt title and text abc the result is title(abc). hoption selects the
// skipping test as in pgm_option.
int pgm_optionarg(pgm_state *ps, bool hoption)
{
    bool hidedefault = false;
    prefix_kind prefix = P_NONE;
    std::string fmt;
    for (;;) {
        const std::string w = pgm_word();
        if (w.empty())
            return 0;
        if (w[0] == '/') {
            if (w == "/hidedefault") {
                hidedefault = true;
                continue;
            }
            prefix_kind k = w == "/asis" ? P_ASIS : w == "/quoted" ? P_QUOTED : w == "/oquoted" ? P_OQUOTED : P_NONE;
            if (k == P_NONE)
                return pgm_trace(PGM_INVALID_PREFIX, "invalid /prefix " + w);
            // Also reached when a %fmt came first, since that has set prefix to P_FMT.
            if (prefix != P_NONE)
                return pgm_trace(PGM_MULTIPLE_PREFIX, "multiple /prefixes on -optionarg- not allowed");
            prefix = k;
            continue;
        }
        if (w[0] == '%') {
            if (prefix != P_NONE)
                return pgm_trace(PGM_FMT_AFTER_PREFIX, "%fmt following /prefix or %fmt not allowed");
            if (!good_format(w))
                return pgm_trace(PGM_BAD_FORMAT, "bad %fmt");
            fmt = w;
            prefix = P_FMT;
            continue;
        }
        pgm_object o;
        if (int rc = pgm_parse_object(ps, w, &o))
            return rc;
        // The modifiers are copied and cleared before any of the tests that can skip the object.
        // Otherwise those of a skipped object would carry over to the next one.
        const bool hd = hidedefault;
        const prefix_kind pk = prefix;
        const std::string f = fmt;
        hidedefault = false;
        prefix = P_NONE;
        fmt.clear();
        if (hoption ? o.disabled : o.skip)
            continue;
        if (hd && pgm_at_default(o))
            continue;
        std::string arg;
        if (pk == P_FMT) {
            if (o.type != T_NUM)
                return pgm_trace(PGM_NOT_TYPE, o.name + " not type T_NUM");
            arg = pgm_format(f.c_str(), pgm_number(o));
        } else if (pk != P_NONE) {
            // /asis, /quoted and /oquoted take string objects only; a number needs a %fmt or no
            // modifier.
            if (o.type != T_STR)
                return pgm_trace(PGM_NOT_TYPE, o.name + " not type T_STR");
        }
        if (pk == P_NONE && o.type == T_NUM) {
            arg = pgm_format("%9.0g", pgm_number(o));
        } else if (pk != P_FMT) {
            const std::string t = pgm_text(o);
            // /quoted always quotes, /oquoted only when the text needs it. Text left bare, /asis
            // included, goes through pgm_strip.
            if (pk == P_QUOTED || (pk == P_OQUOTED && oquoted_needs_quotes(t))) {
                if (int rc = quote(ps, t, arg))
                    return rc;
            } else
                arg = pgm_strip(t);
        }
        // An empty argument drops the whole option, before the alt text is looked at.
        if (arg.empty())
            continue;
        const std::string alt = pgm_alt(o);
        if (alt.empty())
            return pgm_trace(PGM_NO_ALT, o.name + ": alt text not defined");
        if (int rc = addtocmd(ps, true, (alt + "(" + arg + ")").c_str(), true))
            return rc;
    }
}

// Adds the text of each string object; one in brackets may be skipped or empty. A non-string
// object or a skipped required one does not stop the scan: its code is kept in last, the remaining
// objects are still added, and the latest such code is returned at the end. An empty required
// object ends the statement at once with 101.
int pgm_varlist(pgm_state *ps)
{
    int last = 0;
    for (;;) {
        std::string w = pgm_word();
        if (w.empty())
            return last;
        bool optional = false;
        if (w == "[") {
            optional = true;
            w = pgm_word();
            if (w.empty() || w == "]")
                return pgm_trace(PGM_NOTHING_FOUND, "nothing found where <ename> expected");
        }
        pgm_object o;
        if (int rc = pgm_parse_object(ps, w, &o))
            return rc;
        // The closing bracket is read before the object is judged, so that a skipped optional
        // object leaves the parser at the next entry.
        if (optional && pgm_word() != "]")
            return pgm_trace(PGM_MISSING_BRACKET, "missing ] in varlist");
        if (o.type != T_STR) {
            pgm_trace(0, "Non T_STR object in varlist");
            last = PGM_NON_STR;
            ps->ename = o.name;
            continue;
        }
        if (o.skip) {
            if (!optional) {
                pgm_trace(0, "hidden object not optional in varlist");
                last = 100;
                ps->ename = o.name;
            }
            continue;
        }
        const std::string text = pgm_text(o);
        if (!optional && text.empty()) {
            pgm_trace(0, "object not optional in varlist");
            ps->ename = o.name;
            return 101;
        }
        // Looks for a word starting with "i.", as in "y i.group", and sets ps->xi. Once it is set,
        // later objects are not scanned.
        if (ps->allowxi && !ps->xi) {
            std::string copy = text;
            parse_save saved;
            // The word reader works on the shared parser, so the parser is pointed at a local copy
            // of the text. It must be put back before that copy goes out of scope, and so that the
            // outer loop continues with the statement's own words.
            parse_ctx_save(&interp.parse, &saved);
            parse_ctx_point(&interp.parse, copy.data());
            for (std::string t = pgm_word(); !t.empty(); t = pgm_word())
                if (t.compare(0, 2, "i.") == 0)
                    ps->xi = 1;
            parse_ctx_restore(&interp.parse, &saved);
        }
        if (int rc = addtocmd(ps, true, text.c_str(), true))
            return rc;
    }
}

namespace {

// The text object of by, bysort and ifexp; *use is false when it adds
// nothing.
int text_argument(pgm_state *ps, std::string *text, bool *use)
{
    // Exactly one object name is accepted. On an error *use and *text are not set, so callers must
    // test the return code first.
    const std::string w = pgm_word();
    if (w.empty())
        return pgm_trace(PGM_NOTHING_FOUND, "nothing found where <ename> expected");
    pgm_object o;
    if (int rc = pgm_parse_object(ps, w, &o))
        return rc;
    if (o.type != T_STR)
        return pgm_trace(PGM_NOT_TYPE, o.name + " not type T_STR");
    if (int rc = pgm_no_more(ps))
        return rc;
    *text = pgm_text(o);
    *use = !o.skip && !text->empty();
    return 0;
}

}  // namespace

// Adds by, the text, ", sort" when sort is set, and the colon, in that order. The first piece that
// fails stops the rest.
int pgm_by(pgm_state *ps, bool sort)
{
    std::string text;
    bool use = false;
    // When there is nothing to add, rc is 0 here, so a skipped or empty control counts as success
    // and leaves no stray "by" or colon.
    if (int rc = text_argument(ps, &text, &use); rc || !use)
        return rc;
    int rc = addtocmd(ps, false, "by", true);
    if (!rc)
        rc = addtocmd(ps, true, text.c_str(), false);
    if (!rc && sort)
        rc = addtocmd(ps, false, ", sort", true);
    if (!rc)
        rc = addtocmd(ps, false, ":", true);
    return rc;
}

// The keyword goes in only once the expression is known to be nonempty, so no bare "if" is left in
// the command.
int pgm_ifexp(pgm_state *ps)
{
    std::string text;
    bool use = false;
    if (int rc = text_argument(ps, &text, &use); rc || !use)
        return rc;
    int rc = addtocmd(ps, true, "if", true);
    return rc ? rc : addtocmd(ps, true, text.c_str(), true);
}

// Builds an "in" range from two numeric controls, lower then upper. Both names are read and the
// end of the statement checked before any value is judged.
int pgm_inrange(pgm_state *ps)
{
    pgm_object o[2];
    double v[2];
    for (int i = 0; i < 2; ++i) {
        const std::string w = pgm_word();
        if (w.empty())
            return pgm_trace(PGM_NOTHING_FOUND, "nothing found where <ename> expected");
        if (int rc = pgm_parse_object(ps, w, &o[i]))
            return rc;
    }
    if (int rc = pgm_no_more(ps))
        return rc;
    for (int i = 0; i < 2; ++i) {
        if (o[i].type != T_NUM) {
            ps->ename = o[i].name;
            return pgm_trace(PGM_INRANGE_TYPE, "inrange control not T_NUM");
        }
        v[i] = pgm_number(o[i]);
        // Written as a negated range test so that a NaN fails it too. It applies to skipped
        // controls as well, and it bounds the values for the integer conversions below.
        if (!(v[i] >= -2147483648.0 && v[i] <= 2147483647.0))
            return pgm_trace(200, "invalid value in inrange control");
    }
    // Marks an absent bound. It lies far above the largest value the test above lets through, so
    // only a skipped control can carry it.
    constexpr double MISS = 0x1p1023;
    double lo = o[0].skip ? MISS : v[0];
    double hi = o[1].skip ? MISS : v[1];
    const bool lo_miss = lo >= MISS, hi_miss = hi >= MISS;
    if (lo_miss && hi_miss)
        return 0;
    // A range covering everything adds nothing: with N at 100, bounds 1 and 100 leave the command
    // without an "in".
    if (lo == 1 && !hi_miss && hi == (double)dsa_sys.mirror.N)
        return 0;
    // Reduces to a single number when only one bound is present or both are equal: a skipped lower
    // bound with upper 20 gives "in 20", and 5 with 5 gives "in 5". Bounds 5 and 20 give "in
    // 5/20".
    if (lo_miss) {
        lo = hi;
        hi = MISS;
    } else if (lo == hi) {
        hi = MISS;
    }
    // The conversion drops fractions, after the comparison of the bounds: 2.2 and 2.7 are unequal
    // and give "in 2/2".
    std::string text = "in " + std::to_string((long long)lo);
    if (hi < MISS)
        text += "/" + std::to_string((long long)hi);
    return addtocmd(ps, true, text.c_str(), true);
}

// Adds [kind=text], the kind being the alt text of the first object and the text that of the
// second: alt fweight with text pop gives [fweight=pop].
int pgm_weight(pgm_state *ps)
{
    pgm_object o[2];
    // The flag is set only while the two objects are parsed. A failure ends the loop through rc
    // instead of returning, so the flag is cleared on that path too.
    ps->weight = 1;
    int rc = 0;
    for (int i = 0; i < 2 && !rc; ++i) {
        const std::string w = pgm_word();
        rc = w.empty() ? pgm_trace(PGM_NOTHING_FOUND, "nothing found where <ename> expected")
                       : pgm_parse_object(ps, w, &o[i]);
    }
    ps->weight = 0;
    if (rc)
        return rc;
    if (int r = pgm_no_more(ps))
        return r;
    // Skipping either control drops the weight, and does so before the type of the second is
    // checked.
    if (o[0].skip || o[1].skip)
        return 0;
    if (o[1].type != T_STR)
        return pgm_trace(PGM_NOT_TYPE, o[1].name + " not type T_STR");
    const std::string kind = pgm_alt(o[0]);
    // A kind of NONE or one that is blank means no weight was chosen, whatever the second control
    // holds.
    if (kind == "NONE" || pgm_strip(kind).empty())
        return 0;
    return addtocmd(ps, true, ("[" + kind + "=" + pgm_text(o[1]) + "]").c_str(), true);
}
