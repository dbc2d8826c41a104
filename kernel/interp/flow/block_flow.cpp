// Block control flow: the handlers of if, else, while, forvalues, foreach
// and continue, and the parsers of their ranges and lists. Loops run inside
// a program: the body is the run of the program's lines after the loop
// line, and every pass points the line index back at its first line.
#include "kernel/interp/flow/block_flow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/flow/brace_block.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr int FOREACH_LISTS_MAX = 9998;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char *skip_blanks(const char *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

// The last non-blank character of a text, or NUL.
char last_nonblank(const char *text)
{
    const char *end = text + std::strlen(text);
    while (end > text && is_blank(end[-1]))
        --end;
    return end > text ? end[-1] : '\0';
}

void print_error(const char *text)
{
    interp.output_level = 3;
    disp_set_style();
    disp_text(text);
}

int brace_required() { return err_msg_arg("{", 26, 100); }

// Points the global parse context at an empty current line, so that the
// brace-block runner starts with the next line.
void empty_current_line()
{
    interp.cmdline[0] = '\0';
    parse_ctx_point(&interp.parse, interp.cmdline);
}

// Passes over a block with the execution switch off (current rules).
int skip_block()
{
    const uint8_t saved = interp.exec_switch;
    interp.exec_switch = 0;
    empty_current_line();
    int rc = block_run_braced();
    interp.exec_switch = saved;
    return rc;
}

// The last open brace of a line outside double quotes, or null.
char *last_brace(char *text)
{
    char *found = nullptr;
    bool quoted = false;
    for (char *p = text; *p; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == '{')
            found = p;
    }
    return found;
}

// Blanks the current line before brace (the command and its arguments), so
// that the old-rules runner starts at the brace.
void blank_before(char *brace)
{
    for (char *p = interp.cmdline; p < brace; ++p)
        *p = ' ';
    parse_ctx_point(&interp.parse, interp.cmdline);
}

// Passes over a block with the execution switch off (older rules): the
// block starts at the last open brace of the current line.
int skip_block_old()
{
    const uint8_t saved = interp.exec_switch;
    interp.exec_switch = 0;
    int rc = 0;
    if (char *brace = last_brace(interp.cmdline)) {
        blank_before(brace);
        rc = block_run_braced_old();
    }
    interp.exec_switch = saved;
    return rc;
}

// Parses the text at the global parse position as =exp (the "=" may be
// left out). On success *after points at the first character after the
// expression.
int parse_condition(const char **after)
{
    syntax_ctx_reset(&syntax_global);
    syntax_global.varlist_setting = SYNTAX_NOT_ALLOWED;
    syntax_global.if_setting = SYNTAX_NOT_ALLOWED;
    syntax_global.in_setting = SYNTAX_NOT_ALLOWED;
    syntax_global.using_setting = SYNTAX_NOT_ALLOWED;
    syntax_global.weight_setting = SYNTAX_NOT_ALLOWED;
    syntax_global.options_setting = SYNTAX_NOT_ALLOWED;
    syntax_global.exp_setting = SYNTAX_REQUIRED;
    syntax_global.stop_quietly = 1;
    const char *p = skip_blanks(interp.parse.position);
    if (*p == '\0' || *p == '{')
        return err_report(198);
    if (*p != '=') {
        std::strcpy(interp.parse.token, "=");
        interp.parse.pushed_back = 1;
    }
    if (int rc = syntax_parse(&interp.parse, &syntax_global))
        return rc;
    *after = skip_blanks(interp.parse.pushed_back ? interp.parse.token_start : interp.parse.position);
    interp.parse.pushed_back = 0;
    return 0;
}

// The truth of the parsed condition: non-zero is true, and a missing value
// counts as true.
int condition_value(bool *truth)
{
    double v = 0;
    if (int rc = expr_eval_obs_rc(&syntax_global, syntax_global.exp_expr, 1, &v))
        return expr_stop_error(rc);
    *truth = v != 0.0;
    return 0;
}

// The current value of a forvalues loop as its macro text: "%18.0g"
// without the leading blanks.
std::string range_text(double x)
{
    char buf[64];
    dfmt_number_to(buf, "%18.0g", x);
    std::string s = skip_blanks(buf);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

bool range_passed(const forvalues_range &r)
{
    return r.step > 0 ? r.current > r.end : r.current < r.end;
}

// Reads one numeric literal of a range at *p. False when there is none.
bool range_number(const char **p, double *out)
{
    const char *s = skip_blanks(*p);
    const char *e = s;
    while (*e && !is_blank(*e) && !std::strchr("/():{", *e))
        ++e;
    if (e == s)
        return false;
    std::string text(s, e);
    if (num_text_to_double_opt(text.c_str(), out, false))
        return false;
    *p = e;
    return true;
}

// What a loop saves and puts back.
struct loop_saved {
    uint8_t exec_switch = interp.exec_switch;
    uint8_t in_loop = interp.in_loop;
    uint8_t loop_exit = interp.loop_exit;
};

void loop_restore_flags(const loop_saved &s)
{
    interp.in_loop = s.in_loop;
    interp.loop_exit = s.loop_exit;
}

// One pass of a loop body under the current rules, from body_start.
int loop_pass_current(int body_start)
{
    interp.line_index = body_start;
    interp.in_loop = 1;
    interp.loop_exit = 0;
    interp.exec_switch = 1;
    empty_current_line();
    return block_run_braced();
}

// One pass under the older rules: the loop line is read again, the part
// before its brace blanked and the old runner started at the brace, so
// that code after the brace belongs to the body.
int loop_pass_old(int loop_line, bool run)
{
    interp.line_index = loop_line;
    if (cmd_next_line(1, 0) != 0)
        return 198;
    interp.in_loop = 1;
    interp.loop_exit = 0;
    interp.exec_switch = run ? 1 : 0;
    const char *brace = block_find_brace(interp.cmdline, 0);
    if (!brace)
        return brace_required();
    blank_before(const_cast<char *>(brace));
    return block_run_braced_old();
}

// True when a loop must stop after a pass.
bool loop_stops(int rc)
{
    return rc != 0 || interp.loop_exit == 2 || interp.exit_request;
}

// The rest of the current line after the command word.
char *line_rest() { return interp.parse.position; }

// The body runner of forvalues and foreach: next() gives the next macro
// value (false at the end). old selects the older rules.
template <typename Next>
int run_loop(const std::string &macro, bool old, Next next)
{
    const loop_saved saved;
    const int loop_line = interp.line_index - 1;
    const int body_start = interp.line_index;
    bool ran = false;
    int rc = 0;
    for (;;) {
        win_poll(1);
        mac_store(macro.c_str(), "");
        if (ran && loop_stops(rc))
            break;
        std::string value;
        if (!next(&value))
            break;
        if (int src = mac_store(macro.c_str(), value.c_str())) {
            rc = src;
            break;
        }
        rc = old ? loop_pass_old(loop_line, true) : loop_pass_current(body_start);
        ran = true;
    }
    loop_restore_flags(saved);
    if (!ran) {
        interp.exec_switch = 0;
        if (old) {
            loop_pass_old(loop_line, false);
        } else {
            interp.line_index = body_start;
            empty_current_line();
            block_run_braced();
        }
        loop_restore_flags(saved);
    }
    interp.exec_switch = saved.exec_switch;
    return rc;
}

// The opening of a forvalues or foreach line: outside a program the line
// runs as one; while lines are passed over, so is the loop's block. True
// when the loop is to run, with *rest the rest of the line and *brace its
// opening brace; else false with *rc the code the command returns.
bool loop_open(bool old, char **rest, const char **brace, int *rc)
{
    *rc = 0;
    if (!interp.from_program) {
        *rc = loop_program_run(1);
        return false;
    }
    *rest = line_rest();
    if (!interp.exec_switch) {
        if (old)
            *rc = skip_block_old();
        else if (last_nonblank(*rest) == '{')
            *rc = skip_block();
        return false;
    }
    if (old) {
        *brace = block_find_brace(*rest, 1);
        if (!*brace)
            *rc = 100;
    } else {
        if ((*rc = block_brace_rule(*rest)) == 0)
            *brace = std::strrchr(*rest, '{');
    }
    return *rc == 0;
}

int forvalues_common(bool old)
{
    char *rest = nullptr;
    const char *brace = nullptr;
    if (int rc = 0; !loop_open(old, &rest, &brace, &rc))
        return rc;
    std::string head(static_cast<const char *>(rest), brace);
    head += '{';
    forvalues_range r;
    if (int rc = forvalues_parse(head.c_str(), &r))
        return rc;
    // A step too small to change the value at its size (past 2^53 a step
    // of 1) would leave the loop on one value for ever: the loop ends
    // after the last value the step can reach.
    bool stuck = false;
    return run_loop(r.macro, old, [&r, &stuck](std::string *value) {
        if (stuck || range_passed(r))
            return false;
        *value = range_text(r.current);
        const double next = r.current + r.step;
        stuck = next == r.current;
        r.current = next;
        return true;
    });
}

int foreach_common(bool old)
{
    char *rest = nullptr;
    const char *brace = nullptr;
    if (int rc = 0; !loop_open(old, &rest, &brace, &rc))
        return rc;
    if (interp.foreach_list_depth >= FOREACH_LISTS_MAX)
        return err_report(198);
    char list_name[32];
    std::snprintf(list_name, sizeof list_name, "!%dfe", interp.foreach_list_depth + 1);
    foreach_list fl;
    if (int rc = foreach_parse(rest, brace, list_name, &fl))
        return rc;
    ++interp.foreach_list_depth;
    // The loop is the innermost running one until it ends, however it ends.
    foreach_walk walk;
    walk.name = fl.walked;
    walk.kind = mac_kind_of(fl.walked.c_str());
    walk.outer = interp.foreach_innermost;
    interp.foreach_innermost = &walk;
    int rc = run_loop(fl.macro, old, [&fl, &walk](std::string *value) {
        // The walked macro is fetched again on every pass, so that items
        // the body adds to it are seen.
        const char *v = mac_value(fl.walked.c_str());
        std::string text = v ? v : "";
        if (text.size() < walk.offset)
            return false;
        const char *p = skip_blanks(text.c_str() + walk.offset);
        if (*p == '\0')
            return false;
        const char *after = nullptr;
        *value = foreach_next_item(p, &after);
        walk.offset = (size_t)(after - text.c_str());
        return true;
    });
    interp.foreach_innermost = walk.outer;
    if (fl.made)
        mac_store(fl.walked.c_str(), "");
    --interp.foreach_list_depth;
    return rc;
}


// The word at p (up to a blank or the brace) and the position after it.
std::string word_at(const char *p, const char *stop, const char **after)
{
    p = skip_blanks(p);
    const char *e = p;
    while (*e && e < stop && !is_blank(*e))
        ++e;
    *after = e;
    return std::string(p, e);
}

bool type_word(const std::string &w, const char *full, size_t min)
{
    return w.size() >= min && w.size() <= std::strlen(full) && std::strncmp(w.c_str(), full, w.size()) == 0;
}

int if_common(int is_while, bool old)
{
    if (is_while && !interp.from_program)
        return loop_program_run(1);
    const int loop_line = interp.line_index - 1;
    const uint8_t saved_exec = interp.exec_switch;
    bool truth = false;

    if (!interp.exec_switch) {
        // The line opens a nested block only when it holds its brace; the
        // block is passed over with the enclosing one.
        if (old)
            return skip_block_old();
        return last_nonblank(line_rest()) == '{' ? skip_block() : 0;
    }

    if (old) {
        char *brace = const_cast<char *>(block_find_brace(line_rest(), 1));
        if (!brace)
            return 100;
        *brace = '\0';
        const char *after = nullptr;
        int rc = parse_condition(&after);
        *brace = '{';
        if (rc)
            return rc;
        if (*after != '\0' && after != brace)
            return err_report(198);
        if ((rc = condition_value(&truth)))
            return rc;
        blank_before(brace);
    } else {
        const char *after = nullptr;
        if (int rc = parse_condition(&after))
            return rc;
        if (*after == '\0')
            return brace_required();
        if (*after != '{')
            return if_single_line(const_cast<char *>(after), is_while);
        if (int rc = condition_value(&truth))
            return rc;
        // The runner checks that nothing follows the brace.
        parse_ctx_point(&interp.parse, const_cast<char *>(after) + 1);
    }
    interp.exec_switch = truth ? 1 : 0;
    interp.last_condition = truth ? 1 : 0;

    loop_saved loop;
    if (is_while) {
        interp.in_loop = 1;
        interp.loop_exit = 0;
    }
    const uint8_t state_before = interp.loop_exit;
    int rc = old ? block_run_braced_old() : block_run_braced();
    if (is_while) {
        // A true condition is tested again; a failing body, a break or
        // the end of input end the loop.
        if (truth && rc == 0 && interp.loop_exit != 2 && !interp.exit_request)
            interp.line_index = loop_line;
        loop_restore_flags(loop);
    } else if (interp.loop_exit != state_before) {
        return rc;
    }
    interp.exec_switch = saved_exec;
    return rc;
}

}  // namespace

const char *block_find_brace(const char *text, int report)
{
    int quotes = 0, compound = 0, depth = 0;
    for (const char *p = text; *p; ++p) {
        if (p[0] == '`' && p[1] == '"') {
            ++compound;
            ++p;
        } else if (compound > 0 && p[0] == '"' && p[1] == '\'') {
            --compound;
            ++p;
        } else if (compound > 0) {
            continue;
        } else if (*p == '"') {
            quotes = !quotes;
        } else if (quotes) {
            continue;
        } else if (*p == '(' || *p == '[') {
            ++depth;
        } else if ((*p == ')' || *p == ']') && depth > 0) {
            --depth;
        } else if (*p == '{' && depth == 0) {
            return p;
        }
    }
    if (report)
        brace_required();
    return nullptr;
}

int block_brace_rule(const char *text)
{
    if (last_nonblank(text) == '{')
        return 0;
    if (!std::strchr(text, '{'))
        return brace_required();
    return block_brace_error("open");
}

std::string foreach_next_item(const char *text, const char **rest_out)
{
    const char *p = text;
    std::string item;
    if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
        // A quoted item without its quotes; an unclosed one runs to the end.
        const size_t mark = *p == '"' ? 1 : 2;
        const char *e = tok_quoted_end(p);
        if (e) {
            item.assign(p + mark, e - mark);
            p = e;
        } else {
            item.assign(p + mark);
            p += std::strlen(p);
        }
    } else {
        const char *e = p;
        while (*e && !is_blank(*e))
            ++e;
        item.assign(p, e);
        p = e;
    }
    *rest_out = skip_blanks(p);
    return item;
}

int forvalues_parse(const char *text, forvalues_range *out)
{
    const char *p = skip_blanks(text);
    const char *e = p;
    while (*e && !is_blank(*e) && *e != '=')
        ++e;
    std::string name(p, e);
    char stored[NAME_LOCAL_STORED_SIZE];
    if (int rc = name_check_local(stored, name.c_str()))
        return rc;
    out->macro = stored;
    p = skip_blanks(e);
    if (*p != '=')
        return err_report(198);
    ++p;
    double first = 0, second = 0, last = 0;
    if (!range_number(&p, &first))
        return err_report(198);
    p = skip_blanks(p);
    if (*p == '/') {
        ++p;
        out->step = 1;
    } else if (*p == '(') {
        ++p;
        if (!range_number(&p, &out->step))
            return err_report(198);
        p = skip_blanks(p);
        if (*p != ')')
            return err_report(198);
        ++p;
    } else {
        if (!range_number(&p, &second))
            return err_report(198);
        p = skip_blanks(p);
        if (*p == ':')
            ++p;
        else if (p[0] == 't' && p[1] == 'o' && (is_blank(p[2]) || p[2] == '\0'))
            p += 2;
        else
            return err_report(198);
        out->step = second - first;
    }
    if (!range_number(&p, &last))
        return err_report(198);
    p = skip_blanks(p);
    if (*p != '{' || *skip_blanks(p + 1) != '\0')
        return err_report(198);
    if (out->step == 0) {
        print_error("forvalues:  increment may not be zero\n");
        return 198;
    }
    out->current = first;
    out->end = last;
    return 0;
}

int foreach_parse(const char *text, const char *brace, const std::string &list_name, foreach_list *out)
{
    const char *after = nullptr;
    std::string name = word_at(text, brace, &after);
    char stored[NAME_LOCAL_STORED_SIZE];
    if (int rc = name_check_local(stored, name.c_str()))
        return rc;
    out->macro = stored;
    std::string kind = word_at(after, brace, &after);
    if (kind == "in") {
        // The blanks before the brace only separate it from the list.
        std::string list(skip_blanks(after), brace);
        while (!list.empty() && list.back() == ' ')
            list.pop_back();
        if (int rc = mac_store(list_name.c_str(), list.c_str()))
            return rc;
        out->walked = list_name;
        out->made = true;
        return 0;
    }
    if (kind == "of")
        return foreach_of_list(after, brace, list_name, out);
    return err_report(198);
}

int foreach_of_list(const char *text, const char *brace, const std::string &list_name, foreach_list *out)
{
    const char *after = nullptr;
    std::string type = word_at(text, brace, &after);
    const bool is_local = type_word(type, "local", 3);
    if (is_local || type_word(type, "global", 3)) {
        std::string name = word_at(after, brace, &after);
        if (*skip_blanks(after) != '{' || *skip_blanks(brace + 1) != '\0')
            return err_report(198);
        if (is_local) {
            char stored[NAME_LOCAL_STORED_SIZE];
            if (int rc = name_check_local(stored, name.c_str()))
                return rc;
            out->walked = stored;
        } else {
            if (name.empty())
                return err_nothing_found_name("");
            if (int rc = name_check(name.c_str(), true))
                return rc;
            out->walked = name;
        }
        out->made = false;
        return 0;
    }
    if (!brace)
        return brace_required();
    std::string list(skip_blanks(after), brace);
    std::string expanded;
    if (type_word(type, "numlist", 3)) {
        // The numbers go straight into the list macro; every list that fits
        // a macro is accepted.
        parse_ctx tok{};
        const int max_count = static_cast<int>(std::min<uint64_t>(mac_capacity() / 2, 1u << 30));
        if (int rc = numlist_expand(&tok, list.c_str(), list_name.c_str(), 0, max_count, 0, 0, 0))
            return rc == 950 ? 9710 : err_report(rc);
        out->walked = list_name;
        out->made = true;
        return 0;
    } else if (type_word(type, "varlist", 3)) {
        if (int rc = syntax_varlist_expand(list.c_str(), false, &expanded))
            return rc;
    } else if (type_word(type, "newlist", 3)) {
        if (int rc = syntax_varlist_expand(list.c_str(), true, &expanded))
            return rc;
    } else if (type == "any") {
        expanded = list;
    } else {
        return err_report(198);
    }
    if (expanded.size() + 1 > mac_capacity())
        return err_report(103);
    if (int rc = mac_store(list_name.c_str(), expanded.c_str()))
        return rc == 950 ? 9710 : rc;
    out->walked = list_name;
    out->made = true;
    return 0;
}

int if_single_line(char *rest, int is_while)
{
    if (is_while)
        return block_brace_rule(interp.parse.position);
    const char *after = nullptr;
    std::string word = word_at(rest, rest + std::strlen(rest), &after);
    if (cmd_abbrev_match(word.c_str(), "else", 4)) {
        print_error("if may not be immediately followed by else\n");
        return 198;
    }
    bool truth = false;
    if (int rc = condition_value(&truth))
        return rc;
    if (!truth) {
        if (last_nonblank(rest) == '{')
            return skip_block();
        interp.last_condition = 0;
        return 0;
    }
    for (char *p = interp.cmdline; p < rest; ++p)
        *p = ' ';
    parse_ctx_point(&interp.parse, interp.cmdline);
    interp.exec_switch = 1;
    interp.last_condition = 1;
    if (cmd_execute_rest_of_line() == 0) {
        interp.exit_request = 1;
        return 0;
    }
    // A failing command leaves the execution switch on: inside a block the
    // block runner passes over the rest of it when it sees the failure,
    // while at the level of a do-file, a program or typed input (and under
    // capture) the next line must still run.
    return interp.last_rc;
}

int cmd_if(int is_while) { return if_common(is_while, false); }
int cmd_if_v7(int is_while) { return if_common(is_while, true); }
int cmd_forvalues(int arg) { (void)arg; return forvalues_common(false); }
int cmd_forvalues_v7(int arg) { (void)arg; return forvalues_common(true); }
std::string foreach_rest()
{
    const foreach_walk *w = interp.foreach_innermost;
    if (!w)
        return std::string();
    // The walked macro belongs to the level that runs the loop, which need
    // not be the level reading it.
    const char *v = static_cast<const char *>(nobj_find_payload(w->name.c_str(), w->kind));
    if (!v || std::strlen(v) < w->offset)
        return std::string();
    return skip_blanks(v + w->offset);
}

int cmd_foreach(int arg) { (void)arg; return foreach_common(false); }
int cmd_foreach_v7(int arg) { (void)arg; return foreach_common(true); }

int cmd_if_entry(int is_while)
{
    return interp.version >= 800 ? cmd_if(is_while) : cmd_if_v7(is_while);
}

int cmd_forvalues_entry(int arg)
{
    return interp.version >= 800 ? cmd_forvalues(arg) : cmd_forvalues_v7(arg);
}

int cmd_foreach_entry(int arg)
{
    return interp.version >= 800 ? cmd_foreach(arg) : cmd_foreach_v7(arg);
}

int cmd_else(int arg)
{
    (void)arg;
    const uint8_t saved_exec = interp.exec_switch;
    const uint8_t state_before = interp.loop_exit;
    if (interp.last_condition)
        interp.exec_switch = 0;
    const char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    std::strncpy(interp.command_word, word, 128);
    interp.command_word[128] = '\0';
    int rc = cmd_dispatch_builtin();
    cmd_drop_temporaries();
    if (interp.loop_exit == state_before)
        interp.exec_switch = saved_exec;
    return rc;
}

int cmd_continue(int arg)
{
    (void)arg;
    if (!interp.in_loop)
        return err_report(119);
    bool brk = false;
    if (*skip_blanks(interp.parse.position) != '\0') {
        syntax_ctx_reset(&syntax_global);
        syntax_global.varlist_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.if_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.in_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.using_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.weight_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.exp_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.options_setting = SYNTAX_ALLOWED;
        if (int rc = syntax_parse(&interp.parse, &syntax_global))
            return rc;
        parse_ctx tok{};
        brk = opt_switch(&tok, &syntax_global, "break", 2, 0) == 1;
        if (int rc = opt_report_leftover(&tok, &syntax_global))
            return rc;
    }
    interp.exec_switch = 0;
    interp.loop_exit = brk ? 2 : 1;
    return 0;
}
