// The format command. A line with a word that begins with "%" assigns a
// format to the variables of its varlist; any other line lists formats:
// every variable of a typed varlist, or, without one, the variables whose
// format is longer than 11 characters.
#include "kernel/data/commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/show/display_cmd.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/vars/var_order_cmds.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Chooses between assigning and listing by reading the line ahead, then rewinds the parser so that
// the chosen branch starts from the first word. Assignment takes the format before or after the
// varlist and checks it against the variables' types before it writes any slot, so a refusal
// leaves all formats unchanged. Listing collects the variables, measures both columns and only
// then prints. Printing changes interp.output_level, which is saved and put back afterwards.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int FORMAT_BUF = FMT_TEXT_MAX + 1;
constexpr int MSG_REQUIRED = 26;

int error_line(const char *text, int code)
{
    err_print(std::string(text) + "\n");
    return code;
}

// The note for a business-calendar format whose calendar is not loaded.
void bcal_note(const char *format)
{
    char buf[BCAL_NAME_BUF];
    // The word "null" stands in when no calendar name can be taken from the format, so the
    // messages below have a name to show.
    const std::string name = bcal_format_name(buf, format) ? buf : "null";
    const std::string file = name + ".krbcal";
    char path[PATH_BUF_SIZE];
    const uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    // The search tells two causes apart: a file that is found exists but did not load, so the note
    // points to the load command; otherwise the note says the file was not found.
    if (adopath_find(name.c_str(), "krbcal", 1, path)) {
        disp_kmcl("{p 0 4 2}\n");
        disp_kmcl("note: could not load business\n");
        disp_kmcl(("calendar file {bf}" + file + "{rm}\n").c_str());
        disp_kmcl("{p_end}\n");
        disp_kmcl("{p 4 4 2}\n");
        disp_kmcl("Perhaps there is an error in the\n");
        disp_kmcl(("file.  Type {korva bcal load " + name + "}\n").c_str());
        disp_kmcl("for more details.\n");
        disp_kmcl("{p_end}\n");
    } else {
        disp_kmcl("{p 0 4 2}\n");
        disp_kmcl(("note: file {bf}" + file + "{rm}\n").c_str());
        disp_kmcl("not found\n");
        disp_kmcl("{p_end}\n");
    }
    interp.output_level = saved;
}

// Reads the format after a "%" token already taken; -1 invalid, 1 numeric,
// 2 string.
int read_format(char *out, fmt_spec *rec) { return parse_format_token(&interp.parse, out, 3, rec); }

// Callers rule out an empty varlist, so after the mixture test a nonzero strings means that all
// the variables are strings.
int assign(syntax_ctx *ctx, const char *format, int kind, const fmt_spec &rec)
{
    dsa_store *s = dsa_sys.cur;
    int strings = 0;
    for (int32_t i = 0; i < ctx->var_count; ++i)
        if (!storage_type_is_numeric(s->typ[ctx->varlist[i] - 1])) ++strings;
    // Of three variables, a string count of 0 or 3 passes; 1 or 2 is refused, since one format
    // cannot suit both kinds.
    if (strings != 0 && strings != ctx->var_count)
        return error_line("varlist must contain all numeric or all string variables", 109);
    if (strings && kind != 2) return error_line("string %fmt required for string variables", 120);
    if (!strings && kind == 2) return error_line("numeric %fmt required for numeric variables", 120);
    // This is a note, not an error: the format is assigned even though its calendar is not loaded.
    if (!strings && rec.date_kind == 'b' && rec.calendar == nullptr) bcal_note(format);
    for (int32_t i = 0; i < ctx->var_count; ++i) {
        char *slot = dsa_slot(s->fmt, static_cast<uint32_t>(ctx->varlist[i] - 1));
        std::strncpy(slot, format, s->fmt.size - 1);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set by hand.
        slot[s->fmt.size - 1] = '\0';
    }
    data_change_count(FORMAT_CHANGE_COUNTER);
    return 0;
}

int assignment(parse_ctx *pc, syntax_ctx *ctx)
{
    char format[FORMAT_BUF];
    fmt_spec rec{};
    int kind;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;

    parse_save start;
    parse_ctx_save(pc, &start);
    // The percent sign comes back as a token of its own. read_format has to follow at once,
    // because it continues from the parse position just after the sign.
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), "%") == 0) {
        kind = read_format(format, &rec);
        if (kind < 0) return err_report(120);
        if (int rc = syntax_parse(pc, ctx)) return rc;
        if (!ctx->has_varlist || ctx->var_count == 0) return err_report(111);
        return assign(ctx, format, kind, rec);
    }
    // The token just read was the start of the varlist, so it is given back before syntax_parse
    // runs.
    parse_ctx_restore(pc, &start);
    // Lets syntax_parse hand back control at the percent sign, which is read next. The flag is
    // cleared straight after the call, before the return code is looked at, because syntax_global
    // is shared and outlives this command.
    ctx->stop_quietly = 1;
    int rc = syntax_parse(pc, ctx);
    ctx->stop_quietly = 0;
    if (rc) return rc;
    const std::string next = tok_next(pc, SYNTAX_SEP_STD);
    // A line that ends without a format gives 100; some other word where the format belongs gives
    // 120.
    if (next.empty()) return err_msg_arg("%fmt", MSG_REQUIRED, 100);
    if (next != "%") return err_report(120);
    if (!ctx->has_varlist || ctx->var_count == 0) return err_report(111);
    kind = read_format(format, &rec);
    if (kind < 0) return err_report(120);
    return assign(ctx, format, kind, rec);
}

void rule_line(int length)
{
    interp.output_level = LEVEL_TEXT;
    disp_kmcl(("  {hline " + std::to_string(length) + "}\n").c_str());
}

int listing(parse_ctx *pc, syntax_ctx *ctx)
{
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    dsa_store *s = dsa_sys.cur;
    std::vector<int32_t> vars;
    for (int32_t i = 0; i < ctx->var_count; ++i) {
        const int32_t v = ctx->varlist[i];
        if (ctx->has_varlist || std::strlen(dsa_slot(s->fmt, static_cast<uint32_t>(v - 1))) > 11) vars.push_back(v);
    }
    // With nothing to list, not even the heading is printed.
    if (vars.empty()) return 0;
    size_t b = 0, c = 0;
    for (int32_t v : vars) {
        b = std::max(b, std::strlen(dsa_slot(s->nam, static_cast<uint32_t>(v - 1))));
        c = std::max(c, std::strlen(dsa_slot(s->fmt, static_cast<uint32_t>(v - 1))));
    }
    // The headings are 13 and 14 characters long and set the least column widths; 2 more separate
    // the columns. A longest name of 20 and a longest format of 6 give w = 22 and a rule of 22 +
    // 14 = 36.
    const int w = static_cast<int>(std::max<size_t>(b, 13)) + 2;
    const int rule = w + static_cast<int>(std::max<size_t>(c, 14));

    const uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_TEXT;
    disp_newline();
    disp_text("  variable name");
    disp_repeat_char(' ', w - 13);
    disp_text("display format");
    disp_newline();
    rule_line(rule);
    int rc = 0;
    for (size_t i = 0; i < vars.size(); ++i) {
        // A break leaves the loop and does not return from here, so the output level is still
        // restored at the end.
        if (interp_poll_break(winpoll.pollrate[0])) {
            rc = interp.break_flag;
            break;
        }
        // Puts a rule before the 5th row (i = 4), the 10th (i = 9) and so on: the first group has
        // four rows, later full groups five.
        if (i > 0 && i % 5 == 4) rule_line(rule);
        const uint32_t v = static_cast<uint32_t>(vars[i] - 1);
        const char *name = dsa_slot(s->nam, v);
        interp.output_level = LEVEL_TEXT;
        disp_text("  ");
        disp_text(name);
        disp_repeat_char(' ', w - static_cast<int>(std::strlen(name)));
        interp.output_level = LEVEL_RESULT;
        disp_text(dsa_slot(s->fmt, v));
        disp_newline();
    }
    if (rc == 0) {
        rule_line(rule);
        // Picks up a break that arrived after the last poll in the loop.
        rc = interp.break_flag;
    }
    interp.output_level = saved;
    return rc;
}

}  // namespace

int cmd_format(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    parse_save start;
    parse_ctx_save(pc, &start);
    bool has_format = false;
    for (;;) {
        // Splitting on blanks alone keeps a format such as %9.2f in one word, so its first
        // character is enough to recognise it.
        const char *t = tok_next(pc, " ");
        if (!*t) break;
        if (t[0] == '%') has_format = true;
    }
    parse_ctx_restore(pc, &start);
    return has_format ? assignment(pc, ctx) : listing(pc, ctx);
}
