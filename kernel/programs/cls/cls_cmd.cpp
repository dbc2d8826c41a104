// The class, _cls and dot commands, their subcommands and the summary
// listing.
#include "kernel/programs/cls/cls_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/run_nesting.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_describe.h"
#include "kernel/programs/cls/cls_nested.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_return.h"
#include "kernel/programs/cls/cls_value.h"
#include "kernel/programs/commands.h"
#include "kernel/programs/store/program_store.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Runs the class, _cls and dot commands. cmd_class first offers its text as a class definition and
// otherwise passes it to cls_subcommand, which picks a subcommand by its first word or hands a
// line starting with a dot to cls_statement. A statement becomes a declaration, an assignment or
// an evaluation, and the shared return value is cleared after it has run. Since the global parse
// context is shared too, most subcommands scan their own copy of the text. The last function lists
// the items and adds up the memory they take.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;

const char *skip_blanks(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Level 2 logs in any case; level 1 logs what does not come from a program.
bool logging_applies()
{
    return cls.logging == 2 || (cls.logging == 1 && !interp.from_program);
}

// True when text (after its target) is an assignment: the target, then
// "=" (not "==") or ":".
bool is_assignment(const char *p)
{
    p = skip_blanks(cls_target_end(p));
    // "x = 5" is an assignment, while "x == 5" is left to be evaluated.
    return (*p == '=' && p[1] != '=') || *p == ':';
}

// Takes the string by reference because the global parse context points into it while the
// declaration is parsed; it must stay alive and unchanged by others until then.
int declare_from(std::string &text)
{
    parse_ctx_point(&interp.parse, &text[0]);
    return cls_declare_global();
}

// A running program that belongs to a class (defined in a class file or
// as class.program).
bool in_class_program()
{
    if (!interp.from_program)
        return false;
    void *p = interp.running_program;
    // When no program record is at hand, the running program is looked up by its name and scope.
    if (!p)
        p = program_find(interp.program_name, interp.program_scope, 1);
    return p && static_cast<program_record *>(p)->class_program;
}

std::string next_word(parse_ctx *pc, const char *seps = TOK_SEP_COMMAND)
{
    return tok_next(pc, seps);
}

// Sets the class return value and asks the program to stop. The old value is cleared first, so a
// bare exit returns nothing.
int sub_exit(const char *rest)
{
    if (!in_class_program()) {
        err_print("command -class exit- can only be used in a class program\n");
        return 198;
    }
    cls_clear_return();
    std::string value = skip_blanks(rest);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    int rc = 0;
    if (!value.empty()) {
        // A dot followed by a digit is a number: ".5" goes to cls_return_value, ".obj.x" is
        // evaluated as a reference.
        if (value[0] == '.' && !(value[1] >= '0' && value[1] <= '9')) {
            cls_eval_result r;
            rc = cls_eval_ref(value.c_str() + 1, &r);
            if (rc == 0) {
                // An object takes precedence over text and text over the number, which is the
                // fallback when neither is set.
                if (r.item)
                    cls_return_set_object(r.item);
                else if (r.has_text) {
                    if (cls_return_set_string(r.text.data(), r.text.data() + r.text.size()))
                        rc = err_report(4050);
                } else
                    cls_return_set_number(r.number);
            }
        } else {
            rc = cls_return_value(value.c_str());
        }
    }
    // Set even when the value could not be evaluated, so the program stops and the code is passed
    // on.
    interp.exit_request = 1;
    return rc;
}

int sub_free(const char *rest)
{
    std::string copy = rest;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    std::vector<std::string> names;
    for (;;) {
        std::string w = next_word(&pc, " ");
        if (w.empty())
            break;
        names.push_back(w);
    }
    // These words count only in first place; further words are then ignored.
    if (!names.empty() && (names[0] == "context" || names[0] == "_all")) {
        cls_free_all();
        return 0;
    }
    cls_line_guard guard;
    for (const auto &n : names) {
        const char *name = n.c_str();
        cls_strip_global(&name);
        // An unknown name stops the command, but the names before it have already been dropped.
        if (!cls_global(name))
            return err_report_with_prefix(name, 4012, true);
        cls_drop_global(name, true);
    }
    return 0;
}

int sub_inspect(const char *rest)
{
    ret_clear();
    std::string copy = rest;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    const std::string word = next_word(&pc, " ");
    if (word.empty())
        return 0;
    // Accepted without output; other words either name a class to inspect or an item to describe.
    if (word == "classtype")
        return 0;
    if (cmd_abbrev_match(word.c_str(), "class", 5)) {
        const std::string ref = next_word(&pc, " ");
        return cls_inspect(ref.c_str());
    }
    return cls_describe(word.c_str());
}

int name_local(std::string arg)
{
    ret_clear();
    const size_t b = arg.find_first_not_of(" \t");
    // A text of blanks alone is erased whole and then reported as 4012.
    arg.erase(0, b == std::string::npos ? arg.size() : b);
    if (arg.empty())
        return err_report(4012);
    std::string name;
    if (int rc = cls_member_name_at(arg.c_str(), &name))
        return err_report(rc);
    // When the lookup succeeds with no name, r(name) stays absent, as the results were cleared at
    // the start.
    if (!name.empty())
        ret_set_macro("name", name.c_str(), RESULT_VISIBLE);
    return 0;
}

bool member_word(const std::string &w)
{
    const char *p = w.c_str();
    while (*p == '.')
        ++p;
    // Compares just the beginning, after the leading dots, so ".classmv.x" counts as well.
    return std::strncmp(p, "classmv", 7) == 0 || std::strncmp(p, "instancemv", 10) == 0 ||
           std::strncmp(p, "dynamicmv", 9) == 0;
}

// Without an object the name is looked up in the current context. With one, as in "nameof obj
// member", that object becomes the context for the lookup.
int sub_nameof(const char *rest)
{
    std::string copy = rest;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    const std::string first = next_word(&pc, " ");
    if (first.empty() || member_word(first))
        return name_local(rest);
    const std::string second = pc.position;
    cls_item *obj = cls_find_in_context(first.c_str());
    if (!obj)
        return err_report(4010);
    if (cls_kind_of(obj) != CLS_CLASS && cls_kind_of(obj) != CLS_CLASSTYPE)
        return err_report(4014);
    cls_item *ctx = cls.context, *ct = cls.context_classtype;
    cls_set_context(obj);
    const int rc = name_local(second);
    // The saved context is restored by hand whether or not the lookup worked; an early return
    // between the switch and this point would leave the wrong object active.
    cls.context = ctx;
    cls.context_classtype = ct;
    return rc;
}

int sub_set(const char *rest)
{
    std::string copy = rest;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    const std::string what = next_word(&pc);
    if (what.empty())
        return 0;
    auto refuse = [](const std::string &w) {
        err_print(w + " is not a class subcommand of \"set\"\n");
        return 198;
    };
    // The numbers are the shortest forms accepted: "log" for logging, and "on", "off" or "all" for
    // the mode. A missing word changes nothing and is no error.
    if (!cmd_abbrev_match(what.c_str(), "logging", 3))
        return refuse(what);
    const std::string mode = next_word(&pc);
    if (mode.empty())
        return 0;
    if (cmd_abbrev_match(mode.c_str(), "on", 2))
        cls.logging = 1;
    else if (cmd_abbrev_match(mode.c_str(), "off", 3))
        cls.logging = 0;
    else if (cmd_abbrev_match(mode.c_str(), "allon", 3))
        cls.logging = 2;
    else
        return refuse(mode);
    return 0;
}

int sub_toplevel(const char *rest)
{
    std::string copy = rest;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    if (int rc = syntax_parse_options(&pc, SYNTAX_NOT_ALLOWED))
        return rc;
    parse_ctx tok{};
    const bool classtypes = opt_switch(&tok, &syntax_global, "classtype", 6, 1) != 0;
    const bool dots = opt_switch(&tok, &syntax_global, "dots", 3, 0) != 0;
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    // The list ends up in a macro, so the macro capacity is the limit for the buffer.
    const uint64_t cap = mac_capacity();
    workbuf_scope area(cap);
    if (!area.p) {
        err_print("unexpectedly out of memory\n");
        return 9710;
    }
    size_t used = 0;
    area.p[0] = '\0';
    bool truncated = false;
    // The inner break leaves one bucket, and the flag then ends the outer loop. Names come in
    // bucket order, not sorted.
    for (int b = 0; b < CLS_BUCKETS && !truncated; ++b) {
        for (cls_item *it = cls.buckets[b]; it; it = it->next) {
            if (interp_poll_break(0))
                return 1;
            if (!classtypes && cls_kind_of(it) == CLS_CLASSTYPE)
                continue;
            std::string entry = std::string(dots ? "." : "") + cls_name_of(it);
            const size_t need = entry.size() + (used ? 1 : 0);
            // need covers the separating blank and the + 1 the closing null. With cap 10 and 4
            // bytes used, a name of 4 fits exactly (4 + 5 + 1), while a name of 5 cuts the list
            // off here.
            if (used + need + 1 > cap) {
                interp.output_level = LEVEL_TEXT;
                disp_text("names exceed macro length, list truncated\n");
                truncated = true;
                break;
            }
            if (used)
                area.p[used++] = ' ';
            std::memcpy(area.p + used, entry.data(), entry.size());
            used += entry.size();
            area.p[used] = '\0';
        }
    }
    // The list replaces r(list) even when it is empty: a list of no names
    // leaves no r(list) behind, not the names of an earlier call.
    ret_drop("list");
    ret_set_macro("list", area.p, RESULT_VISIBLE);
    return 0;
}

// Creates a global x of class t, adds a member myt2 of class t2 to it and then takes the object
// away from the member's key again, leaving the key in the array.
int sub_try()
{
    cls_item *x = nullptr;
    if (int rc = cls_new_global(&x, "x", "t", false))
        return rc;
    cls_item *member = nullptr;
    if (int rc = cls_add_object_member(x, "myt2", "t2", &member))
        return err_report(rc);
    cls_instance *in = cls_inst(cls_follow_quiet(x));
    int pos = -1;
    if (cls_array_find_name(in->dynamic_array, "myt2", in->num_dynamics, &pos)) {
        cls_item *key = cls_array_elem(in->dynamic_array, pos);
        cls_item *old = cls_key_target(key);
        // The key lets go before the target is released, so it does not point at an item that may
        // be freed.
        cls_set_key_target(key, nullptr);
        cls_release(old);
    }
    return 0;
}

// Takes entries off the end of the undo list. A last entry "<undolines> 3" removes three, itself
// included; any other last entry removes just itself.
int sub_undo()
{
    cls_item *list = cls.undo_list;
    const int last = cls_array_count(list);
    if (last < 0)
        return 0;
    std::string entry = cls_item_text(list, last);
    parse_ctx pc{};
    parse_ctx_point(&pc, &entry[0]);
    const std::string first = next_word(&pc, " ");
    int n = 1;
    if (first == "<undolines>") {
        const std::string k = next_word(&pc, " ");
        // A count that is not a positive integer is ignored and one entry is popped.
        if (int_text_check(k.c_str()) == 0 && std::atoi(k.c_str()) > 0)
            n = std::atoi(k.c_str());
    }
    // The test on the count ends the loop when the list holds fewer entries than asked for.
    for (int k = 0; k < n && cls_array_count(list) >= 0; ++k)
        cls_array_pop(list);
    return 0;
}

int sub_dmm(const char *rest)
{
    ret_clear();
    std::string copy = rest;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    const std::string ref = next_word(&pc, " ");
    cls_item *it = ref.empty() ? nullptr : cls_find_in_context(ref.c_str());
    if (!it)
        return err_report_with_prefix(ref.c_str(), 4012, true);
    if (cls_kind_of(it) == CLS_DOUBLE) {
        ret_set_scalar("data", cls_get_double(it), RESULT_VISIBLE);
    } else {
        const char *b = static_cast<const char *>(cls_payload(it));
        // Copies up to the first null byte or the item's length, whichever comes first, so a
        // payload without a terminator is not read past its end.
        std::string data(b, strnlen(b, cls_length_of(it)));
        ret_set_macro("data", data.c_str(), RESULT_VISIBLE);
    }
    ret_set_scalar("length", cls_length_of(it), RESULT_VISIBLE);
    ret_set_scalar("type", cls_kind_of(it), RESULT_VISIBLE);
    if (cls_is_named(it))
        ret_set_macro("name", cls_name_of(it), RESULT_VISIBLE);
    char key[24];
    std::snprintf(key, sizeof key, "%llx", cls_identity(it));
    ret_set_macro("key", key, RESULT_VISIBLE);
    return 0;
}

int sub_korva(const char *rest)
{
    // Held until the function returns, so the dispatched command runs inside the deeper level; a
    // nonzero rc means the level was not granted and nothing is run.
    const run_nest_level level;
    if (level.rc)
        return level.rc;
    // The dispatched command reads from this copy.
    std::string line = rest;
    parse_ctx_point(&interp.parse, &line[0]);
    const std::string word = next_word(&interp.parse);
    std::snprintf(interp.command_word, sizeof interp.command_word, "%s", word.c_str());
    return cmd_dispatch_builtin();
}

int block_line(const std::string &line, void *)
{
    return cls_subcommand(line.c_str());
}

// Passed when execution is switched off: the block still has to be read so that its lines are
// consumed, but none is run.
int skip_line(const std::string &, void *)
{
    return 0;
}

}  // namespace

// Strips the leading dots and tries three readings in turn: a declaration when the first word is a
// type, an assignment, and last an evaluation.
int cls_statement(const char *text)
{
    std::string stmt = text;
    // Logged before it runs and with its dots, so the log holds the text as it was given. Built-in
    // _undoLOG counts on this order.
    if (logging_applies())
        cls_log_statement(stmt.c_str());
    const char *p = skip_blanks(stmt.c_str());
    while (*p == '.')
        ++p;
    std::string body = p;
    int rc = 0;
    if (cls_blank_only(body.c_str()))
        return 0;
    {
        // The type test consumes its text, so it works on a copy; the declaration needs the body
        // from the start.
        std::string copy = body;
        parse_ctx pc{};
        parse_ctx_point(&pc, &copy[0]);
        int kind = 0;
        const std::string first = next_word(&pc);
        if (cls_type_keyword(&kind, first.c_str()) == 0) {
            rc = declare_from(body);
            cls_clear_return();
            return rc;
        }
    }
    if (is_assignment(body.c_str())) {
        rc = cls_assign(body.c_str());
        // The assignment's -1 means that the text is to be taken as a declaration.
        if (rc == -1)
            rc = declare_from(body);
    } else {
        cls_eval_result r;
        rc = cls_eval_ref(body.c_str(), &r);
        // A result item that is not the class return value is discarded here. The return value
        // itself is left to cls_clear_return below, which would otherwise meet an item already
        // discarded; the comparison must therefore come before that call.
        if (rc == 0 && r.item && r.item != cls.ret.item)
            cls_discard(r.item);
    }
    cls_clear_return();
    return rc;
}

int cls_dot_command()
{
    // Begins at the command's own token when it is known, so the dot is still in the text, and
    // falls back on the whole command line.
    const char *start = interp.parse.token_start ? interp.parse.token_start : interp.cmdline;
    std::string line = start ? start : "";
    return cls_statement(line.c_str());
}

// Dispatches one line, whether from a command or from a block. Nothing happens while execution is
// switched off, and a blank line or a "*" line counts as success.
int cls_subcommand(const char *line_in)
{
    if (!interp.exec_switch)
        return 0;
    std::string line = line_in;
    const char *p = skip_blanks(line.c_str());
    if (!*p)
        return 0;
    if (*p == '.')
        return cls_statement(p);
    // The parser works in the local copy, so the cast does not expose the caller's text. rest
    // points into that same copy and is valid until this function returns.
    parse_ctx_point(&interp.parse, const_cast<char *>(p));
    const std::string word = next_word(&interp.parse);
    const char *rest = interp.parse.position;
    // The minimum lengths used below equal the full words, as with 4 for "exit" and 7 for
    // "inspect".
    auto is = [&](const char *name, int min) { return cmd_abbrev_match(word.c_str(), name, min) != 0; };
    if (word == "*")
        return 0;
    if (is("exit", 4))
        return sub_exit(rest);
    if (is("free", 4))
        return sub_free(rest);
    if (is("inspect", 7))
        return sub_inspect(rest);
    // Follows the assignment path of cls_statement without first checking that the text is one, so
    // a plain reference is not evaluated here. The log receives the text without the word modify.
    if (is("modify", 6)) {
        std::string s = rest;
        if (logging_applies())
            cls_log_statement(s.c_str());
        const char *b = skip_blanks(s.c_str());
        while (*b == '.')
            ++b;
        std::string body = b;
        int rc = cls_assign(body.c_str());
        if (rc == -1)
            rc = declare_from(body);
        cls_clear_return();
        return rc;
    }
    if (word == "nameoflocal")
        return name_local(rest);
    if (is("nameof", 6))
        return sub_nameof(rest);
    // Goes straight to the declaration, so no type test is made first. The log receives the text
    // without the word new.
    if (is("new", 3)) {
        std::string s = rest;
        if (logging_applies())
            cls_log_statement(s.c_str());
        const int rc = declare_from(s);
        cls_clear_return();
        return rc;
    }
    if (is("set", 3))
        return sub_set(rest);
    if (is("korva", 5))
        return sub_korva(rest);
    if (word == "toplevel")
        return sub_toplevel(rest);
    if (word == "try")
        return sub_try();
    if (is("undo", 4))
        return sub_undo();
    if (word == "_dmm")
        return sub_dmm(rest);
    if (word == "pgmdir")
        return cls_pgmdir();
    err_print("not a class definition or subcommand\n");
    return 198;
}

int cmd_class(int)
{
    // Copied because the commands run from here move the global parse position on.
    std::string text = interp.parse.position ? interp.parse.position : "";
    const int rc = cls_definition(text.c_str());
    // The definition's -1 means that the text does not define a class, so it is tried as a
    // subcommand.
    if (rc != -1)
        return rc;
    return cls_subcommand(text.c_str());
}

// Without an opening brace the text is one subcommand; with it, the lines up to the closing brace
// are run one by one through cls_subcommand.
int cmd_cls(int)
{
    std::string text = interp.parse.position ? interp.parse.position : "";
    parse_ctx pc{};
    parse_ctx_point(&pc, &text[0]);
    if (std::strcmp(tok_next(&pc, TOK_SEP_COMMAND), "{") != 0)
        return cls_subcommand(text.c_str());
    std::string after;
    const std::string first = pc.position;
    int rc = cls_read_block(first, interp.exec_switch ? block_line : skip_line, nullptr, &after);
    if (!interp.exec_switch)
        return 0;
    parse_ctx ap{};
    parse_ctx_point(&ap, &after[0]);
    const std::string extra = tok_next(&ap, TOK_SEP_COMMAND);
    // Text after the closing brace is an error 101, but a failure inside the block takes
    // precedence and is returned instead.
    if (!extra.empty() && rc == 0)
        return err_msg_arg(extra.c_str(), 25, 101);
    return rc;
}

// Lists named items by bucket and then, unless told not to, the unnamed ones; kind 0 takes items
// of any kind. A break returns before the totals, leaving the stored results cleared.
void cls_summary_dump(bool skip_unnamed, bool totals_only, int kind)
{
    ret_clear();
    char buf[256];
    interp.output_level = LEVEL_TEXT;
    // Printed one letter per row, so the headings of the three narrow flag columns read downwards.
    const char *triples[5][3] = {{"h", "t", "c"}, {"a", "o", "h"}, {"s", "p", "k"}, {"n", "l", "e"}, {"m", "v", "d"}};
    for (auto &t : triples) {
        std::snprintf(buf, sizeof buf, "%28s %1s %1s %1s \n", "", t[0], t[1], t[2]);
        disp_text(buf);
    }
    std::snprintf(buf, sizeof buf, "%28s %1s %1s %1s %4s %3s %9s %8s value\n", "name", "m", "v", "y", "len", "rct",
                  "type", "key");
    disp_text(buf);
    disp_text((std::string(28, '-') + " - - - ---- --- --------- -------- ----------------\n").c_str());
    interp.output_level = LEVEL_RESULT;
    long long n = 0, data = 0, names = 0;
    // Adds an item to the totals before deciding whether to print it, so totals_only yields the
    // same sums as the full listing.
    auto line = [&](cls_item *it, const std::string &name_col) {
        ++n;
        data += cls_length_of(it);
        if (cls_is_named(it))
            names += CLS_NAME_SIZE;
        if (totals_only)
            return;
        std::snprintf(buf, sizeof buf, "%28s %1d %1d %1d %4d %3d %9s %8llx ", name_col.c_str(),
                      (it->header & CLS_NAMED) ? 1 : 0, (it->header & CLS_TOP_LEVEL) ? 1 : 0,
                      (it->header & CLS_KEY_REGISTERED) ? 1 : 0, (int)cls_length_of(it), it->rct,
                      cls_kind_name(cls_kind_of(it)), cls_identity(it));
        std::string text = buf;
        // The length is tested first, so no byte is read from an empty payload. An empty string is
        // listed without a value because its first byte is zero.
        if (cls_length_of(it) && *static_cast<unsigned char *>(cls_payload(it)))
            text += cls_value_text(17, it);
        text += "\n";
        disp_text(text.c_str());
    };
    for (int b = 0; b < CLS_BUCKETS; ++b) {
        for (cls_item *it = cls.buckets[b]; it; it = it->next) {
            if (interp_poll_break(0))
                return;
            if (kind && cls_kind_of(it) != kind)
                continue;
            char col[160];
            std::snprintf(col, sizeof col, "[%4d] %20s", b, cls_name_of(it));
            line(it, col);
        }
    }
    if (!skip_unnamed && cls.unnamed_head) {
        // The head is not an item to list; the first unnamed one is its successor.
        for (cls_item *it = cls.unnamed_head->next; it; it = it->next) {
            if (interp_poll_break(0))
                return;
            if (kind && cls_kind_of(it) != kind)
                continue;
            line(it, cls_name_of(it));
        }
    }
    // Memory is the payloads plus a fixed head per item plus a fixed name area per named item,
    // whatever the real length of the name. The same total is stored in r(memory).
    const long long overhead = n * (long long)CLS_ITEM_HEAD;
    const long long total = data + overhead + names;
    disp_newline();
    interp.output_level = LEVEL_TEXT;
    disp_text("cls system summary:\n");
    interp.output_level = LEVEL_RESULT;
    std::snprintf(buf, sizeof buf, "   Number of items/objects=%-8lld\n", n);
    disp_text(buf);
    std::snprintf(buf, sizeof buf, "   Sizes:  total=%-8lld  data=%-8lld  overhead=%-8lld  names=%-8lld\n", total, data,
                  overhead, names);
    disp_text(buf);
    ret_set_scalar("N", (double)n, RESULT_VISIBLE);
    ret_set_scalar("memory", (double)total, RESULT_VISIBLE);
}
