// Running a dialog PROGRAM: the run, the first-error rule, one line and its
// dispatch, the command buffer, object arguments, blocks and loops, and the
// buffer statements.
#include "kernel/dialogs/program/pgm_run.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/dlg_item_hold.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "platform/stack_room.h"

// Runs the lines of a PROGRAM and builds a command text in the caller's buffer. runguipgm feeds
// each line to pgm_exec_line, which points the shared interp.parse at a copy of it and dispatches
// on the first word. if and while move ps->line themselves through walk_block, which calls
// pgm_exec_line again, so blocks nest by recursion. Statements add text with addtocmd to the
// buffer ps->cur selects, command or options, and pgm_finish joins the two. pgm_record_rc decides
// which error code is kept and whether the run stops; ps->recorded tells the outer levels that
// this has been done.
const char PGM_SEP[] = " |&()[]{}";

namespace {

// Stands in for a value that is not a number. Being 2^1023, it compares as greater than any
// ordinary value.
constexpr double PGM_MISSING = 0x1p1023;

// One member of an object, after its key chain.
cls_item *member(cls_item *node, const char *name) { return cls_follow_quiet(cls_member(node, name)); }

// The text of line i of the array, "" when absent or not text.
std::string line_text(pgm_state *ps, int i)
{
    cls_item *it = cls_follow_quiet(cls_array_elem(ps->lines, i));
    return cls_kind_of(it) == CLS_STRING ? cls_get_string(it) : "";
}

// The first word of line i.
std::string first_word_of(pgm_state *ps, int i)
{
    // Peeks at a line while another may still be being parsed, hence the save and restore. The cut
    // at PGM_LINE_MAX - 1 matches the line buffer in pgm_exec_line, so both see the same words.
    std::string text = line_text(ps, i);
    if (text.size() >= (size_t)PGM_LINE_MAX)
        text.resize(PGM_LINE_MAX - 1);
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    parse_ctx_point(&interp.parse, text.data());
    std::string w = tok_next(&interp.parse, PGM_SEP);
    parse_ctx_restore(&interp.parse, &saved);
    return w;
}

// Returns a T_ type, or an error code with its sign turned, which pgm_resolve turns back. With
// allow_other 0, buttons, group boxes and frames are refused; any other value admits them, and 2
// admits unknown kinds too.
int kind_type(int kind, int allow_other, const std::string &name)
{
    switch (kind) {
    case DLG_KIND_CHECKBOX:
    case DLG_KIND_RADIO:
    case DLG_KIND_SPINNER:
    case DLG_KIND_BOOLEAN:
    case DLG_KIND_DOUBLE:
        return T_NUM;
    case DLG_KIND_TEXT:
    case DLG_KIND_EDIT:
    case DLG_KIND_LISTBOX:
    case DLG_KIND_COMBOBOX:
    case DLG_KIND_COLOR:
    case DLG_KIND_VARLIST:
    case DLG_KIND_BROWSE:
    case DLG_KIND_EXP:
    case DLG_KIND_STRING:
    case DLG_KIND_TREEVIEW:
        return T_STR;
    case DLG_KIND_BUTTON:
    case DLG_KIND_GROUPBOX:
    case DLG_KIND_FRAME:
        if (!allow_other)
            return -pgm_trace(PGM_UNKNOWN_TYPE, "object " + name + " unable to be used in this context");
        return T_OTHER;
    case DLG_KIND_HYPERLINK:
    case DLG_KIND_TEXTBOX:
        return T_OTHER;
    default:
        if (allow_other == 2)
            return T_OTHER;
        return -pgm_trace(PGM_UNKNOWN_TYPE, "object " + name + " not of known type");
    }
}

// The next non-blank character of the line.
char next_char()
{
    const char *p = interp.parse.position;
    while (p && *p == ' ')
        ++p;
    return p ? *p : 0;
}

// or(name ...): the first object not skipped whose text is not blank, else
// the last one resolved.
int parse_or(pgm_state *ps, pgm_object *o)
{
    // The word "or" has been read already. Names after the first hit are still resolved, so a
    // wrong one is an error and parsing ends behind the ")". If a is blank, b holds "x" and c
    // holds "y", or(a b c) gives b; if all are blank it gives c.
    tok_next(&interp.parse, PGM_SEP);   // "("
    bool found = false;
    bool any = false;
    for (;;) {
        const std::string w = pgm_word();
        if (w.empty())
            return pgm_trace(PGM_SYNTAX, "program syntax error");
        if (w == ")")
            break;
        pgm_object t;
        if (int rc = pgm_resolve(ps, w, &t, 0))
            return rc;
        if (!t.skip && t.type != T_STR)
            return pgm_trace(PGM_NOT_TYPE, w + " not type T_STR");
        any = true;
        if (found)
            continue;
        if (!t.skip && !pgm_strip(pgm_text(t)).empty()) {
            *o = t;
            found = true;
        } else {
            *o = t;
        }
    }
    if (!any)
        return pgm_trace(PGM_NOTHING_FOUND, "nothing found where <ename> expected");
    return 0;
}

// radio(prefix button ...): the first button that is on, else the last one
// resolved.
int parse_radio(pgm_state *ps, pgm_object *o)
{
    tok_next(&interp.parse, PGM_SEP);   // "("
    const std::string prefix = pgm_word();
    if (prefix.empty() || prefix == ")")
        return pgm_trace(PGM_EXPRESSION, "radio prefix missing");
    bool found = false;
    bool any = false;
    for (;;) {
        const std::string w = pgm_word();
        if (w.empty())
            return pgm_trace(PGM_SYNTAX, "program syntax error");
        if (w == ")")
            break;
        // Each button is looked up under the prefix: radio(main rb1 rb2) resolves main.rb1 and
        // main.rb2.
        const std::string path = prefix + "." + w;
        if (path.size() >= (size_t)PGM_NAME_MAX)
            return pgm_trace(PGM_EXPRESSION, "name |" + path + "| too long");
        pgm_object t;
        int rc = pgm_resolve(ps, path, &t, 0);
        // Only when ps->weight is set may a button be absent; otherwise a missing one ends the
        // statement with its code.
        if (rc == PGM_NOT_FOUND && ps->weight)
            continue;
        if (rc)
            return rc;
        if (t.skip)
            continue;
        if (t.type != T_NUM)
            return pgm_trace(PGM_NOT_TYPE, path + " not type T_NUM");
        any = true;
        if (found)
            continue;
        *o = t;
        if (pgm_number(t) == 1)
            found = true;
    }
    if (!any && !found) {
        // Nothing resolved (every button skipped or absent): a skipped
        // stand-in so that the statement writes nothing.
        o->node = nullptr;
        o->type = T_NUM;
        o->name = prefix;
        o->skip = true;
    }
    return 0;
}

// The closing ")" matching the "(" at text[open], or npos.
size_t matching_paren(const std::string &text, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// The condition of an if or while line whose keyword has been read: the
// text before the final "{". 0, or 9008 / 9002.
int block_condition(std::string *cond)
{
    // A condition that opens with "(" must be enclosed by that pair as a whole, followed by "{"
    // and nothing else: "((a) | (b)) {" is accepted, "(a) | (b) {" is an expression error. Without
    // a leading "(", everything before the final "{" is the condition, as in "H(main.ck) {".
    std::string rest = interp.parse.position ? interp.parse.position : "";
    size_t b = rest.find_first_not_of(' ');
    rest = b == std::string::npos ? "" : rest.substr(b);
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    if (!rest.empty() && rest[0] == '(') {
        const size_t close = matching_paren(rest, 0);
        if (close == std::string::npos)
            return pgm_trace(PGM_EXPRESSION, "expression error");
        std::string after = rest.substr(close + 1);
        parse_ctx_point(&interp.parse, after.data());
        const std::string brace = tok_next(&interp.parse, PGM_SEP);
        if (brace != "{")
            return pgm_trace(PGM_EXPRESSION, "expression error");
        if (*tok_next(&interp.parse, PGM_SEP))
            return pgm_trace(PGM_SYNTAX, "program syntax error");
        *cond = rest.substr(0, close + 1);
        return 0;
    }
    if (rest.empty() || rest.back() != '{')
        return pgm_trace(PGM_EXPRESSION, "expression error");
    rest.pop_back();
    *cond = rest;
    return 0;
}

// Kept outside pgm_state, so the blocks of a PROGRAM started from within another's block count
// towards the same limit.
int pgm_open_blocks = 0;  // blocks being walked, one inside the other

// A command the PROGRAM ran (korva hidden immediate: discard, clear all)
// may have emptied the class system: the dialog, its lines and its
// controls are gone, and the run stops without touching them again.
bool objects_gone(const pgm_state *ps) { return cls.generation != ps->generation; }

int stop_objects_gone(pgm_state *ps)
{
    // Replaces any earlier code, and sets recorded so that every level above leaves at once
    // without calling pgm_record_rc.
    ps->first_rc = PGM_NOT_FOUND;
    ps->recorded = 1;
    return PGM_NOT_FOUND;
}

// Walks the lines after ps->line up to the closing "}" (left as the current
// line), running them when executing. 0 at the brace; PGM_LEAVE_BLOCK
// after exit -2 (the rest passed over); -1 for exit; 9009 without a brace;
// a code that stopped the run (ps->recorded set).
int walk_block(pgm_state *ps, bool executing)
{
    // Each nested block is a few frames with a line buffer on the stack.
    struct level {
        // The destructor brings the count down on every way out of walk_block, errors included.
        level() { ++pgm_open_blocks; }
        ~level() { --pgm_open_blocks; }
    } open;
    if (pgm_open_blocks > PGM_BLOCK_NEST_MAX || plat_stack_low())
        return pgm_always(PGM_NESTED, "blocks nested too deeply");
    bool leaving = false;
    for (;;) {
        // ps->line still stands on the if, while or else line, so the step comes before the first
        // read.
        ++ps->line;
        if (ps->line >= ps->line_count)
            return pgm_trace(PGM_END_OF_LINES, "unexpected end-of-lines");
        // A nested if or while consumes its own closing brace inside pgm_exec_line, so a "}" seen
        // here belongs to this block.
        if (first_word_of(ps, ps->line) == "}")
            return leaving ? PGM_LEAVE_BLOCK : 0;
        // After exit -2 the remaining lines are still walked, though not run, because the closing
        // brace has to be found past any nested blocks.
        const bool run = executing && !leaving;
        const int rc = pgm_exec_line(ps, run);
        if (objects_gone(ps))
            return stop_objects_gone(ps);
        if (rc == 0)
            continue;
        // A skipped block fails only for its own shape (a nested block
        // without its brace, a bad condition line): the caller records it.
        if (!run)
            return rc;
        if (rc == PGM_EXIT)
            return PGM_EXIT;
        if (rc == PGM_LEAVE_BLOCK) {
            leaving = true;
            continue;
        }
        if (ps->recorded) {
            return rc;
        }
        // When the run must stop, recorded keeps the outer levels from recording the same code
        // again. Otherwise the error is only noted and the block goes on with its next line.
        if (pgm_record_rc(ps, rc)) {
            ps->recorded = 1;
            return rc;
        }
    }
}

// A block that does not run is still walked, so that ps->line ends on its brace. The condition is
// evaluated only when executing; in a skipped block just its shape is checked. exit -2 becomes 0
// here and so leaves only the innermost if-block, not a while around it.
int stmt_if(pgm_state *ps, bool executing)
{
    std::string cond;
    if (int rc = block_condition(&cond))
        return rc;
    bool truth = false;
    if (executing) {
        if (int rc = pgm_condition(ps, cond, &truth); rc != 0)
            return pgm_trace(PGM_EXPRESSION, "expression error");
    }
    int rc = walk_block(ps, executing && truth);
    if (rc == PGM_LEAVE_BLOCK)
        rc = 0;
    if (rc)
        return rc;
    // An else-block begins on the line after the "}" line.
    const int next = ps->line + 1;
    // The else must be the first word of the very next line; with a blank line between, it no
    // longer belongs to this if.
    if (next >= ps->line_count || first_word_of(ps, next) != "else")
        return 0;
    ps->line = next;
    std::string text = line_text(ps, next);
    parse_ctx_point(&interp.parse, text.data());
    tok_next(&interp.parse, PGM_SEP);   // else
    if (std::string(tok_next(&interp.parse, PGM_SEP)) != "{")
        return pgm_trace(PGM_EXPRESSION, "expression error");
    if (*tok_next(&interp.parse, PGM_SEP))
        return pgm_trace(PGM_SYNTAX, "program syntax error");
    rc = walk_block(ps, executing && !truth);
    return rc == PGM_LEAVE_BLOCK ? 0 : rc;
}

// A first condition that is false needs one walk without running, to move ps->line to the closing
// brace. exit -2 directly in the body ends the whole loop, not just the pass.
int stmt_while(pgm_state *ps, bool executing)
{
    const int start = ps->line;
    std::string cond;
    if (int rc = block_condition(&cond))
        return rc;
    bool truth = false;
    if (executing && pgm_condition(ps, cond, &truth) != 0)
        return pgm_trace(PGM_EXPRESSION, "expression error");
    if (!executing || !truth) {
        const int rc = walk_block(ps, false);
        return rc == PGM_LEAVE_BLOCK ? 0 : rc;
    }
    // Passes are counted after the body and before the condition is tested again: with a limit of
    // 3 the third pass would end in the error even if the condition had just become false.
    for (int passes = 0;;) {
        ps->line = start;
        const int rc = walk_block(ps, true);
        if (rc == PGM_LEAVE_BLOCK)
            return 0;
        if (rc)
            return rc;
        // A runaway loop is an error whether or not debug is on: the
        // command it built so far is never submitted as a success.
        if (++passes >= PGM_WHILE_MAX)
            return pgm_trace(PGM_LOOP_LIMIT, "Loop terminated because maximum iterations reached");
        const int close = ps->line;
        // The body has moved interp.parse to other lines, so the while line is fetched and its
        // condition cut out afresh for each pass.
        std::string text = line_text(ps, start);
        parse_ctx_point(&interp.parse, text.data());
        tok_next(&interp.parse, PGM_SEP);   // while
        if (block_condition(&cond) != 0 || pgm_condition(ps, cond, &truth) != 0)
            return pgm_trace(PGM_EXPRESSION, "expression error");
        ps->line = close;
        if (!truth)
            return 0;
    }
}

// Takes an optional sign and digits. A bare exit and exit 0 both give PGM_EXIT, since returning 0
// would mean carrying on with the next line; exit +5 returns 5, and a lone sign is a syntax error.
int stmt_exit(pgm_state *ps)
{
    const std::string w = pgm_word();
    if (w.empty())
        return PGM_EXIT;
    const char *p = w.c_str();
    if (*p == '+' || *p == '-')
        ++p;
    if (!*p)
        return PGM_SYNTAX;
    for (const char *q = p; *q; ++q)
        if (!std::isdigit((unsigned char)*q))
            return PGM_SYNTAX;
    if (int rc = pgm_no_more(ps))
        return rc;
    // A code is 32 bits: a longer number would wrap into another code (0,
    // -1, -2) and the exit would not end the run as written.
    errno = 0;
    const long long n = std::strtoll(w.c_str(), nullptr, 10);
    if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
        return PGM_SYNTAX;
    return n == 0 ? PGM_EXIT : (int)n;
}

int stmt_call(pgm_state *ps)
{
    // The rest of the line goes over unparsed and as a copy, since the call may run another
    // PROGRAM that uses interp.parse.
    const std::string rest = interp.parse.position ? interp.parse.position : "";
    ctrlinfo ci;
    ci.rck = ps->dialog;
    return handle_message(&ci, rest.c_str()) ? 0 : PGM_CALL_FAILED;
}

int stmt_close(pgm_state *ps)
{
    ctrlinfo ci;
    ci.rck = ps->dialog;
    dlg_ctrlinfo(&ci, true);
    dlg_btn_cancel(ci.hr ? ci.hr : dlg_object_window(ps->dialog), ps->dialog, nullptr);
    return 0;
}

// The xi flags belong to the command text and go with it; clear_opt leaves them alone. Neither
// changes ps->cur, so clearing between beginoptions and endoptions does not end the options.
void clear_cmd(pgm_state *ps)
{
    ps->cmd[0] = 0;
    ps->cmd_len = 0;
    ps->xi = ps->allowxi = 0;
}
void clear_opt(pgm_state *ps)
{
    ps->opt[0] = 0;
    ps->opt_len = 0;
}

int stmt_clear(pgm_state *ps)
{
    const std::string w = pgm_word();
    if (w.empty()) {
        clear_cmd(ps);
        clear_opt(ps);
        return 0;
    }
    if (w == "cmdstring")
        clear_cmd(ps);
    else if (w == "optstring")
        clear_opt(ps);
    else if (w == "curstring") {
        ps->cur[0] = 0;
        *ps->cur_len = 0;
        ps->xi = ps->allowxi = 0;
    } else
        return pgm_trace(PGM_SYNTAX, "program syntax error");
    return pgm_no_more(ps);
}

// The flag is set only once nothing is known to follow the word, so a malformed line changes
// nothing.
int stmt_flag(pgm_state *ps, uint8_t *flag)
{
    if (int rc = pgm_no_more(ps))
        return rc;
    *flag = 1;
    return 0;
}

int stmt_beginoptions(pgm_state *ps)
{
    if (ps->cur == ps->opt)
        return pgm_trace(PGM_NAME_EMPTY, "beginoptions cannot be nested");
    if (int rc = pgm_no_more(ps))
        return rc;
    // cur and cur_len must change together, as addtocmd writes through one and keeps the length in
    // the other.
    ps->cur = ps->opt;
    ps->cur_len = &ps->opt_len;
    return 0;
}

int stmt_endoptions(pgm_state *ps)
{
    if (ps->cur == ps->cmd)
        return pgm_trace(PGM_ENDOPTIONS, "too many endoptions");
    if (int rc = pgm_no_more(ps))
        return rc;
    ps->cur = ps->cmd;
    ps->cur_len = &ps->cmd_len;
    return 0;
}

// Words must match exactly, in lower case and unabbreviated, and interp.parse stands just behind
// the word. Only if and while look at executing; the other statements run at once. A stray "}" or
// an else that no if has taken ends as an invalid cmd.
int dispatch(pgm_state *ps, const std::string &w, bool executing)
{
    if (w == "if")
        return stmt_if(ps, executing);
    if (w == "while")
        return stmt_while(ps, executing);
    if (w == "allowxi")
        return stmt_flag(ps, &ps->allowxi);
    if (w == "xi")
        return stmt_flag(ps, &ps->xi);
    if (w == "beginoptions")
        return stmt_beginoptions(ps);
    if (w == "endoptions")
        return stmt_endoptions(ps);
    if (w == "by")
        return pgm_by(ps, false);
    if (w == "bysort")
        return pgm_by(ps, true);
    if (w == "call")
        return stmt_call(ps);
    if (w == "clear")
        return stmt_clear(ps);
    if (w == "close")
        return stmt_close(ps);
    if (w == "exit")
        return stmt_exit(ps);
    if (w == "ifexp")
        return pgm_ifexp(ps);
    if (w == "inrange")
        return pgm_inrange(ps);
    if (w == "option")
        return pgm_option(ps, false);
    if (w == "hoption")
        return pgm_option(ps, true);
    if (w == "optionarg")
        return pgm_optionarg(ps, false);
    if (w == "hoptionarg")
        return pgm_optionarg(ps, true);
    if (w == "put")
        return pgm_put(ps);
    if (w == "repdata")
        return pgm_repdata(ps);
    if (w == "repmdata")
        return pgm_repmdata(ps);
    if (w == "repfile")
        return pgm_repfile(ps);
    if (w == "require")
        return pgm_require(ps);
    if (w == "korva")
        return pgm_korva(ps);
    if (w == "stopbox")
        return pgm_stopbox(ps);
    if (w == "varlist")
        return pgm_varlist(ps);
    if (w == "weight")
        return pgm_weight(ps);
    return pgm_trace(PGM_INVALID_CMD, "invalid cmd");
}

}  // namespace

// Copies the token. Parentheses and braces come back as words of their own, and the end of the
// line as an empty one.
std::string pgm_word() { return tok_next(&interp.parse, PGM_SEP); }

int pgm_no_more(pgm_state *)
{
    if (*tok_next(&interp.parse, PGM_SEP))
        return pgm_trace(PGM_SYNTAX, "program syntax error");
    return 0;
}

// Hands rc back so that an error can be traced and returned in one statement. The text goes to
// dlg_debug, whereas pgm_always sends it to dlg_note_error.
int pgm_trace(int rc, const std::string &text)
{
    dlg_debug(text + "\n");
    return rc;
}

int pgm_always(int rc, const std::string &text)
{
    dlg_note_error(text + "\n");
    return rc;
}

void *pgm_owner(pgm_state *ps) { return dlg_object_window(ps->dialog); }

std::string pgm_strip(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string pgm_format(const char *format, double x)
{
    char out[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(out, format, x);
    std::string s = out;
    if (s.size() > 80)
        s.resize(80);
    return pgm_strip(s);
}

std::string pgm_text(const pgm_object &o)
{
    cls_item *v = member(o.node, "value");
    return cls_kind_of(v) == CLS_STRING ? cls_get_string(v) : "";
}

double pgm_number(const pgm_object &o)
{
    cls_item *v = member(o.node, "value");
    return cls_kind_of(v) == CLS_DOUBLE ? cls_get_double(v) : PGM_MISSING;
}

std::string pgm_alt(const pgm_object &o)
{
    cls_item *v = member(o.node, "altvalue");
    return cls_kind_of(v) == CLS_STRING ? cls_get_string(v) : "";
}

// Both members must exist, be of the same kind and fit the object's type; otherwise the answer is
// false. A T_OTHER object is therefore never at its default.
bool pgm_at_default(const pgm_object &o)
{
    cls_item *v = member(o.node, "value");
    cls_item *d = member(o.node, "defaultval");
    if (!v || !d || cls_kind_of(v) != cls_kind_of(d))
        return false;
    if (o.type == T_STR && cls_kind_of(v) == CLS_STRING)
        return std::strcmp(cls_get_string(v), cls_get_string(d)) == 0;
    if (o.type == T_NUM && cls_kind_of(v) == CLS_DOUBLE)
        return cls_get_double(v) == cls_get_double(d);
    return false;
}

// Blanks around the name and one leading "." are dropped, so " .main.ck " resolves as main.ck,
// looked up from the dialog. o is filled in before its kind is judged, so its content counts only
// when 0 is returned.
int pgm_resolve(pgm_state *ps, const std::string &raw, pgm_object *o, int allow_other)
{
    std::string name = raw;
    size_t b = name.find_first_not_of(' ');
    name = b == std::string::npos ? "" : name.substr(b);
    if (!name.empty() && name[0] == '.')
        name.erase(0, 1);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.empty())
        return pgm_trace(PGM_NAME_EMPTY, "name invalid (0 length)");
    if (name.size() >= (size_t)PGM_NAME_MAX)
        return pgm_trace(PGM_NAME_TOO_LONG, "name |" + name + "| too long");
    cls_item *node = cls_follow_quiet(cls_find_from(ps->dialog, name.c_str()));
    if (!node)
        return pgm_trace(PGM_NOT_FOUND, "object " + name + " not found");
    *o = pgm_object{};
    o->node = node;
    o->name = name;
    o->kind = dlg_ctl_classname(node);
    const int t = kind_type(o->kind, allow_other, name);
    if (t < 0)
        return -t;
    o->type = t;
    cls_item *dis = member(node, "disabled");
    cls_item *hid = member(node, "hidden");
    o->disabled = cls_kind_of(dis) == CLS_DOUBLE && cls_get_double(dis) == 1;
    // Skip covers disabled and hidden alike. A missing member, or one with any value but the
    // number 1, leaves the object in use.
    o->skip = o->disabled || (cls_kind_of(hid) == CLS_DOUBLE && cls_get_double(hid) == 1);
    return 0;
}

int pgm_parse_object(pgm_state *ps, const std::string &word, pgm_object *o, int allow_other)
{
    // or and radio are functions only when "(" follows, so a control may bear either name. Both
    // resolve their names with allow_other 0, whatever was passed here.
    if (next_char() == '(') {
        if (word == "or")
            return parse_or(ps, o);
        if (word == "radio")
            return parse_radio(ps, o);
    }
    return pgm_resolve(ps, word, o, allow_other);
}

// Appends text to the current buffer and reduces the blanks at the join to one. With "sum  " in
// the buffer and " x" to add, pos goes back to 3, one separator is written and the result is "sum
// x" with length 5. At the start of the buffer no separator is written.
int addtocmd(pgm_state *ps, bool blank_before, const char *text, bool blank_after)
{
    const size_t n = std::strlen(text);
    // Text that could not fit even in an empty buffer brings up a message box; a buffer that
    // merely fills up gives a traced error further down.
    if (n >= (size_t)ps->cmdlen) {
        pgm_trace(0, "addtocmd: len=" + std::to_string(n) + " >= pd->cmdlen=" + std::to_string(ps->cmdlen));
        dlg_msgbox(DLG_ICON_ERROR, pgm_owner(ps), "This command is too long for a dialog box.", nullptr);
        return PGM_TOO_LONG;
    }
    int pos = *ps->cur_len;
    while (pos > 0 && ps->cur[pos - 1] == ' ') {
        --pos;
        blank_before = true;
    }
    while (*text == ' ') {
        ++text;
        blank_before = true;
    }
    const int len = (int)std::strlen(text);
    const int sep = blank_before && pos > 0 ? 1 : 0;
    const int need = sep + len + (blank_after ? 1 : 0);
    // The ">=" keeps one byte for the terminator, and the check precedes any write, so a failed
    // call leaves the buffer as it was.
    if (pos + need >= ps->cmdlen)
        return pgm_trace(PGM_NOT_TYPE, "resulting command too long");
    char *p = ps->cur + pos;
    if (sep)
        *p++ = ' ';
    std::memcpy(p, text, len);
    p += len;
    if (blank_after)
        *p++ = ' ';
    *p = 0;
    *ps->cur_len = pos + need;
    return 0;
}

// Keeps the first error, but a code of 9000 or more replaces it and PGM_EXIT resets it to 0. With
// stop_on_error off, 111 followed by 198 leaves 111, and a later 9002 takes its place. Returns
// true when the run must stop. ename is cleared so that a name is not carried over to the next
// statement.
bool pgm_record_rc(pgm_state *ps, int rc)
{
    if (rc != 0) {
        if (ps->first_rc == 0 || rc >= 9000) {
            ps->first_rc = rc == PGM_EXIT ? 0 : rc;
            ps->first_ename = ps->ename;
        } else if (rc == PGM_EXIT) {
            ps->first_rc = 0;
        }
    }
    ps->ename.clear();
    return rc >= 9000 || rc == PGM_EXIT || (rc > 0 && ps->stop_on_error);
}

// Statements read the rest of the line from buf through interp.parse, so that position is good
// only until this call returns.
int pgm_exec_line(pgm_state *ps, bool executing)
{
    char buf[PGM_LINE_MAX];
    std::snprintf(buf, sizeof buf, "%s", line_text(ps, ps->line).c_str());
    if (executing)
        dlg_debug_text(std::string(">> ") + buf + "\n");
    parse_ctx_point(&interp.parse, buf);
    const std::string w = pgm_word();
    // In a skipped block only if and while matter, because their closing braces must not be taken
    // for the outer one. Other lines are passed over, even unknown words.
    if (!executing) {
        if (w == "if")
            return stmt_if(ps, false);
        if (w == "while")
            return stmt_while(ps, false);
        return 0;
    }
    if (w.empty() || w[0] == '*')
        return 0;
    // Loops that call other PROGRAMs (call, put /program) multiply their
    // passes; Break stops the run there, as a failed statement does.
    if (dlg_break_pressed())
        return 1;
    return dispatch(ps, w, true);
}

int pgm_finish(pgm_state *ps)
{
    ps->cur = ps->cmd;
    ps->cur_len = &ps->cmd_len;
    if (ps->xi) {
        // The copy is needed because addtocmd writes into the same buffer that is emptied here.
        const std::string before = ps->cmd;
        ps->cmd[0] = 0;
        ps->cmd_len = 0;
        const int rc = addtocmd(ps, false, ("xi: " + before).c_str(), false);
        if (rc && pgm_record_rc(ps, rc))
            return rc;
    }
    if (ps->opt_len > 0) {
        // Removing the blanks puts the comma right behind the command: "sum y " with the options
        // "mean" becomes "sum y, mean".
        while (ps->cmd_len > 0 && ps->cmd[ps->cmd_len - 1] == ' ')
            ps->cmd[--ps->cmd_len] = 0;
        int rc = addtocmd(ps, false, ",", true);
        if (rc == 0)
            rc = addtocmd(ps, false, ps->opt, false);
        if (rc && pgm_record_rc(ps, rc))
            return rc;
    }
    while (ps->cmd_len > 0 && ps->cmd[ps->cmd_len - 1] == ' ')
        ps->cmd[--ps->cmd_len] = 0;
    return 0;
}

// The result is in out and the kept code is returned, which can be nonzero although every line ran
// when stop_on_error is off. Without a numeric version member the run fails with 111 before its
// first line.
int runguipgm(char *out, int size, cls_item *lines, cls_item *dialog, bool stop_on_error, std::string *ename)
{
    pgm_state ps;
    out[0] = 0;
    ps.cmd = out;
    ps.cur = out;
    ps.cur_len = &ps.cmd_len;
    ps.cmdlen = size < PGM_CMD_MAX ? size : PGM_CMD_MAX;
    ps.lines = cls_follow_quiet(lines);
    ps.dialog = cls_follow_quiet(dialog);
    ps.stop_on_error = stop_on_error ? 1 : 0;
    // An array of 3 lines gives 4, so indexes 0 to 3 are run; an index without text reads as a
    // blank line. Anything but an array runs no lines.
    ps.line_count = cls_kind_of(ps.lines) == CLS_ARRAY ? cls_array_count(ps.lines) + 1 : 0;
    ps.generation = cls.generation;
    if (ename)
        ename->clear();
    cls_item *version = member(ps.dialog, DLG_VERSION);
    if (cls_kind_of(version) != CLS_DOUBLE)
        return pgm_trace(111, "runguipgm did not get version key");
    ps.version = (int32_t)cls_get_double(version);
    // A statement may close the dialog (close, a member program such as
    // Cancel): the run goes on over the lines and members it started with.
    const dlg_item_hold hold_lines(ps.lines), hold_dialog(ps.dialog);
    const dlg_break_scope break_scope;

    bool stopped = false;
    for (ps.line = 0; ps.line < ps.line_count; ++ps.line) {
        ps.recorded = 0;
        const int rc = pgm_exec_line(&ps, true);
        // Checked before the code is looked at, because even a statement that returned 0 may have
        // emptied the class system.
        if (objects_gone(&ps))
            stop_objects_gone(&ps);
        // A block inside the line has already stored its code, so it must not be recorded a second
        // time.
        if (ps.recorded) {
            stopped = true;
            break;
        }
        if (rc && pgm_record_rc(&ps, rc)) {
            stopped = true;
            break;
        }
        ps.ename.clear();
    }
    // Break that stopped the last line's command stops the run: what it
    // built is no success.
    if (!stopped && dlg_break_pressed()) {
        pgm_record_rc(&ps, 1);
        stopped = true;
    }
    // A stopped run, one ended by exit included, keeps the text as built so far: no xi prefix is
    // added and the options are not joined on.
    if (!stopped)
        pgm_finish(&ps);
    if (ename)
        *ename = ps.first_ename;
    return ps.first_rc;
}

// out must hold PGM_CMD_MAX bytes. interp.parse is saved because this may be called from a
// statement of another PROGRAM, which goes on with its own line afterwards. The local name lets
// ename be null while code 101 can still name the object.
int dlg_run_program(char *out, cls_item *lines, cls_item *dialog, std::string *ename, bool report)
{
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    std::string name;
    const int rc = runguipgm(out, PGM_CMD_MAX, lines, dialog, true, &name);
    parse_ctx_restore(&interp.parse, &saved);
    if (rc && interp.debug) {
        dlg_note_error("error " + std::to_string(rc) + "\n");
        dlg_note_error(std::string("cmd was |") + out + "|\n");
    }
    if (ename)
        *ename = name;
    if (report && rc == 101)
        pgm_required_message(dialog, name);
    return rc;
}

// Runs the PROGRAM stored in a member of the dialog for its effects and its code alone; the
// command text it builds is dropped with buf.
int dlg_run_named_program(cls_item *dialog, const char *name, bool report)
{
    cls_item *lines = member(cls_follow_quiet(dialog), name);
    if (!lines)
        return 111;
    std::string buf(PGM_CMD_MAX, '\0');
    std::string ename;
    return dlg_run_program(buf.data(), lines, dialog, &ename, report);
}

// Lets the dialog actions start a PROGRAM through the hook, which has to be set before an action
// uses it.
void dlg_program_register()
{
    dlg_action_hook.run_program = dlg_run_named_program;
}
