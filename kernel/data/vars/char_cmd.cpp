// The char command: define, list (dir) and rename characteristics.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/char_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/utf8_text.h"

namespace {

// One listing line: owner[name]: and the text from column 31.
int char_list_print(const char *owner, const char *name, const char *text)
{
    interp.output_level = 1;
    std::string shown = name_abbrev_display(owner, 12);
    std::string head = "  " + shown + "[" + name + "]:";
    disp_kmcl(head.c_str());
    // Widths are display columns, not bytes, as names can hold UTF-8. The 3 stands for the two
    // brackets and the colon; the two leading blanks of the head are not in w.
    int64_t w = ustr_display_width(shown.c_str(), -1, 0) + ustr_display_width(name, -1, 0) + 3;
    char pad[32];
    // The text starts after 30 columns. Owner _dta with name note1 gives w = 4 + 5 + 3 = 12, so 16
    // blanks follow: 2 + 12 + 16 = 30. At w = 27 one blank still separates them; a wider head
    // keeps its line and the text goes below it.
    if (w > 27) {
        disp_kmcl("\n{space 30}");
    } else {
        std::snprintf(pad, sizeof pad, "{space %d}", static_cast<int>(28 - w));
        disp_kmcl(pad);
    }
    interp.output_level = 0;
    // With a linesize of 80, d is 49. The clamp keeps at least 20 columns for the text on narrow
    // lines and at most 250 on wide ones.
    int64_t d = std::clamp<int64_t>(interp.linesize - 31, 20, 250);
    int64_t tw = ustr_display_width(text, -1, 0);
    // A text of exactly d columns is shortened too, so with d = 49 the longest shown whole has 48.
    // Otherwise 47 columns and the two dots fill the 49; the cut is sought by columns so that it
    // suits multibyte text.
    if (tw >= d) {
        int64_t len = static_cast<int64_t>(std::strlen(text));
        int64_t keep = ustr_bytes_for_columns(text, len, d - 2, 0);
        disp_text(std::string(text, static_cast<size_t>(keep)).c_str());
        interp.output_level = 1;
        disp_text("..");
    } else {
        disp_text(text);
    }
    return disp_kmcl("\n");
}

// Every characteristic of one owner, one line each.
int char_list_owner(const char *owner)
{
    // The buffer takes each text in turn and is overwritten by the next char_next call, so a line
    // must be printed before the loop advances.
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    char name[CHAR_NAME_FIELD];
    for (void *it = char_next(nullptr, owner, nullptr, name, buf.p); it;
         it = char_next(it, owner, nullptr, name, buf.p)) {
        if (int rc = char_list_print(owner, name, buf.p)) return rc;
    }
    return 0;
}

// True when w is an abbreviation of full with at least min letters: with min 2, "de" and "define"
// match "define", while "d" and "definex" do not.
bool word_is(const char *w, const char *full, size_t min)
{
    size_t n = std::strlen(w);
    return n >= min && n <= std::strlen(full) && std::strncmp(w, full, n) == 0;
}

// The rest of the line without leading and trailing blanks, quotes taken
// off; extra is the quote overhead counted against the limit. False for
// unbalanced quotes.
bool define_text(const char *rest, std::string *text, int *extra)
{
    const std::string t = text_trim(rest);
    *extra = 1;
    if (!t.empty() && t[0] == '"') {
        if (t.size() < 2 || t.back() != '"') return false;
        *text = t.substr(1, t.size() - 2);
        *extra = 2;
    } else if (t.size() >= 2 && t[0] == '`' && t[1] == '"') {
        if (t.size() <= 4 || t[t.size() - 2] != '"' || t.back() != '\'') return false;
        *text = t.substr(2, t.size() - 4);
        *extra = 3;
    } else {
        *text = t;
    }
    return true;
}

int char_define(parse_ctx *pc)
{
    char owner[PARSE_TOKEN_SIZE], name[PARSE_TOKEN_SIZE];
    if (int rc = char_parse_name(pc, owner, name, 0, 0)) return rc;
    std::string text;
    int extra;
    if (!define_text(pc->position ? pc->position : "", &text, &extra)) return err_report(198);
    // The quotes count against the limit although they are not stored: "abc" in double quotes
    // counts 3 + 2 = 5, in compound quotes 3 + 3 = 6, and bare 3 + 1 = 4.
    if (static_cast<int64_t>(text.size()) + extra > char_text_limit()) return char_too_long_error();
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    std::memcpy(buf.p, text.c_str(), text.size() + 1);
    return char_set(owner, name, buf.p);
}

int char_list(parse_ctx *pc)
{
    char owner[PARSE_TOKEN_SIZE], name[PARSE_TOKEN_SIZE];
    if (int rc = char_parse_name(pc, owner, name, 1, 1)) return rc;
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '\0') return err_report(198);
    // Without an owner the dataset's own characteristics come first, then those of the variables
    // in dataset order. The index here is 0-based, unlike the variable numbers in char_rename.
    if (!owner[0]) {
        if (int rc = char_list_owner("_dta")) return rc;
        const dsa_mirror &m = dsa_sys.mirror;
        for (uint32_t v = 0; v < m.K; ++v) {
            std::string vn = m.nam + static_cast<size_t>(v) * DSA_NAME_SLOT;
            if (int rc = char_list_owner(vn.c_str())) return rc;
        }
        return 0;
    }
    if (!name[0]) return char_list_owner(owner);
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    char_get_copy(owner, name, buf.p, static_cast<int64_t>(mac_capacity()));
    return char_list_print(owner, name, buf.p);
}

int char_rename(parse_ctx *pc)
{
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    // The known option is looked up before opt_report_leftover, which then has only unknown ones
    // to complain about.
    int replace = opt_switch(pc, ctx, "replace", 7, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (ctx->var_count < 2) return err_report(102);
    if (ctx->var_count > 2) return err_report(103);
    int a = ctx->varlist[0], b = ctx->varlist[1];
    // Naming one variable twice is a successful no-op, whether or not replace was given.
    if (a == b) return 0;
    const dsa_mirror &m = dsa_sys.mirror;
    // Variable numbers from the varlist start at 1, the name slots at 0. The names are copied, so
    // char_rename_owner does not work on pointers into the name table.
    std::string from = m.nam + static_cast<size_t>(a - 1) * DSA_NAME_SLOT;
    std::string to = m.nam + static_cast<size_t>(b - 1) * DSA_NAME_SLOT;
    return char_rename_owner(from.c_str(), to.c_str(), replace);
}

}  // namespace

int cmd_char(int)
{
    parse_ctx *pc = &interp.parse;
    // Kept so that the short form can read its first word again as the owner.
    char *save = pc->position;
    std::string word = tok_next(pc, MACFN_SEP_NOTILDE);
    // Subcommand words are tested before the bracket, so a variable called list or de is taken for
    // the subcommand in the short form and needs the word define in front.
    if (word_is(word.c_str(), "define", 2)) return char_define(pc);
    if (word_is(word.c_str(), "list", 1) || word_is(word.c_str(), "dir", 2)) return char_list(pc);
    if (word_is(word.c_str(), "rename", 3)) return char_rename(pc);
    // char owner[name] text: the word "define" left out.
    const char *next = pc->position;
    while (next && *next == ' ') ++next;
    if (!word.empty() && word[0] != '"' && next && *next == '[') {
        // The word already read was the owner, so the parser goes back to before it and drops any
        // pushed-back token; char_define then parses owner[name] from its start.
        pc->position = save;
        pc->pushed_back = 0;
        return char_define(pc);
    }
    return err_report(198);
}
