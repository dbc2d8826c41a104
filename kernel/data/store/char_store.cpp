// The store of characteristics and the char command: see the header.
#include "kernel/data/store/char_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/output/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/disp.h"

namespace {

constexpr int NOBJ_VARIABLE_LABEL = 6;
constexpr int64_t CHAR_LIMIT_MAX = 67784;

const char *payload_name(const void *p) { return static_cast<const char *>(p); }
const char *payload_text(const void *p) { return static_cast<const char *>(p) + CHAR_NAME_FIELD; }

bool is_note_name(const char *name) { return std::strncmp(name, "note", 4) == 0; }

// The object holding owner[name], or null. The plain find does not reorder
// the chain, so an owner's characteristics keep a stable order.
void *find_char(const char *owner, const char *name)
{
    for (void *p = nobj_find_payload(owner, NOBJ_CHAR); p; p = nobj_next_same(p))
        if (std::strncmp(payload_name(p), name, CHAR_NAME_MAX) == 0) return p;
    return nullptr;
}

void copy_name(char *out, const char *name)
{
    size_t n = strnlen(name, CHAR_NAME_MAX);
    std::memcpy(out, name, n);
    out[n] = '\0';
}

}  // namespace

int64_t char_text_limit()
{
    return std::min<int64_t>(CHAR_LIMIT_MAX, static_cast<int64_t>(mac_capacity()));
}

void char_notes_changed() { ++interp.notes_change_count; }

const char *char_get(const char *owner, const char *name, int *length)
{
    void *p = (owner && name) ? find_char(owner, name) : nullptr;
    if (!p) {
        if (length) *length = 0;
        return nullptr;
    }
    const char *t = payload_text(p);
    if (length) *length = static_cast<int>(std::strlen(t));
    return t;
}

void char_get_copy(const char *owner, const char *name, char *buffer, int64_t size)
{
    if (size < 1) return;
    int len = 0;
    const char *t = char_get(owner, name, &len);
    int64_t n = t ? std::min<int64_t>(len, size - 1) : 0;
    if (n) std::memcpy(buffer, t, static_cast<size_t>(n));
    buffer[n] = '\0';
}

int char_too_long_error()
{
    err_print("characteristic contents too long\n");
    err_print_kmcl("{p 4 4 2}\nThe maximum value of the contents is\n" + std::to_string(char_text_limit()) +
                   ".\n{p_end}\n");
    return 1004;
}

int char_set(const char *owner, const char *name, const char *text)
{
    if (is_note_name(name)) char_notes_changed();
    if (!text || !*text) {
        nobj_free(find_char(owner, name));
        return 0;
    }
    size_t len = std::strlen(text);
    if (static_cast<int64_t>(len) + 1 > char_text_limit()) return char_too_long_error();
    nobj_free(find_char(owner, name));
    void *p = nobj_alloc(owner, NOBJ_CHAR, 0, CHAR_NAME_FIELD + len + 1);
    if (!p) return 950;
    char *b = static_cast<char *>(p);
    std::memset(b, 0, CHAR_NAME_FIELD);
    copy_name(b, name);
    std::memcpy(b + CHAR_NAME_FIELD, text, len + 1);
    return 0;
}

void *char_next(void *iter, const char *owner, char *owner_out, char *name_out, char *text_out)
{
    void *p;
    if (owner) {
        p = iter ? nobj_next_same(iter) : nobj_find_payload(owner, NOBJ_CHAR);
    } else {
        char scratch[NOBJ_NAME_MAX + 1];
        p = nobj_iterate(iter, scratch, NOBJ_CHAR, nullptr);
    }
    if (!p) return nullptr;
    if (owner_out) copy_name(owner_out, nobj_record(p)->name);
    if (name_out) copy_name(name_out, payload_name(p));
    if (text_out) std::strcpy(text_out, payload_text(p));
    return p;
}

void char_drop_all(const char *owner)
{
    if (!owner) {
        nobj_free_kind(NOBJ_CHAR);
        nobj_free_kind(NOBJ_VARIABLE_LABEL);
        return;
    }
    bool notes = false;
    while (void *p = nobj_find_payload(owner, NOBJ_CHAR)) {
        if (is_note_name(payload_name(p))) notes = true;
        nobj_free(p);
    }
    if (notes) char_notes_changed();
    while (void *p = nobj_find_payload(owner, NOBJ_VARIABLE_LABEL)) nobj_free(p);
}

int char_parse_name(parse_ctx *pc, char *owner_out, char *name_out, int owner_optional, int name_optional)
{
    owner_out[0] = name_out[0] = '\0';
    const char *tok = tok_next(pc, MACFN_SEP_NOTILDE);
    if (tok[0] == '\0') return owner_optional ? 0 : err_report(198);
    if (std::strcmp(tok, "_dta") == 0) {
        std::strcpy(owner_out, "_dta");
    } else {
        if (tok[0] == '"') return err_report(198);
        int v = varname_lookup_wild(tok);
        if (v < 0) return -v;
        copy_name(owner_out, dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT);
    }
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "[") != 0) return err_report(198);
    tok = tok_next(pc, TOK_SEP_COMMAND);
    if (std::strcmp(tok, "]") == 0) return name_optional ? 0 : err_report(198);
    if (tok[0] == '\0' || tok[0] == '"') return err_report(198);
    if (int rc = name_check(tok, true)) return rc;
    copy_name(name_out, tok);
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "]") != 0) return err_report(198);
    return 0;
}

int char_list_print(const char *owner, const char *name, const char *text)
{
    interp.output_level = 1;
    std::string shown = name_abbrev_display(owner, 12);
    std::string head = "  " + shown + "[" + name + "]:";
    disp_kmcl(head.c_str());
    int64_t w = ustr_display_width(shown.c_str(), -1, 0) + ustr_display_width(name, -1, 0) + 3;
    char pad[32];
    if (w > 27) {
        disp_kmcl("\n{space 30}");
    } else {
        std::snprintf(pad, sizeof pad, "{space %d}", static_cast<int>(28 - w));
        disp_kmcl(pad);
    }
    interp.output_level = 0;
    int64_t d = std::clamp<int64_t>(interp.linesize - 31, 20, 250);
    int64_t tw = ustr_display_width(text, -1, 0);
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

int char_list_owner(const char *owner)
{
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    char name[CHAR_NAME_FIELD];
    for (void *it = char_next(nullptr, owner, nullptr, name, buf.p); it;
         it = char_next(it, owner, nullptr, name, buf.p)) {
        if (int rc = char_list_print(owner, name, buf.p)) return rc;
    }
    return 0;
}

namespace {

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
    int replace = opt_switch(pc, ctx, "replace", 7, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (ctx->var_count < 2) return err_report(102);
    if (ctx->var_count > 2) return err_report(103);
    int a = ctx->varlist[0], b = ctx->varlist[1];
    if (a == b) return 0;
    const dsa_mirror &m = dsa_sys.mirror;
    std::string from = m.nam + static_cast<size_t>(a - 1) * DSA_NAME_SLOT;
    std::string to = m.nam + static_cast<size_t>(b - 1) * DSA_NAME_SLOT;
    // Check every name first, so that nothing moves when one clashes.
    std::vector<void *> moving;
    for (void *p = char_next(nullptr, from.c_str(), nullptr, nullptr, nullptr); p;
         p = char_next(p, from.c_str(), nullptr, nullptr, nullptr)) {
        moving.push_back(p);
        if (!find_char(to.c_str(), payload_name(p)) || replace) continue;
        err_print("characteristic " + to + "[" + payload_name(p) + "] already exists\n");
        return 110;
    }
    // The store links each moved object in front, so moving the last one
    // first keeps the owner's order.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        void *p = *it;
        nobj_free(find_char(to.c_str(), payload_name(p)));
        if (is_note_name(payload_name(p))) char_notes_changed();
        nobj_rename(p, to.c_str());
    }
    return 0;
}

}  // namespace

int cmd_char(int)
{
    parse_ctx *pc = &interp.parse;
    char *save = pc->position;
    std::string word = tok_next(pc, MACFN_SEP_NOTILDE);
    if (word_is(word.c_str(), "define", 2)) return char_define(pc);
    if (word_is(word.c_str(), "list", 1) || word_is(word.c_str(), "dir", 2)) return char_list(pc);
    if (word_is(word.c_str(), "rename", 3)) return char_rename(pc);
    // char owner[name] text: the word "define" left out.
    const char *next = pc->position;
    while (next && *next == ' ') ++next;
    if (!word.empty() && word[0] != '"' && next && *next == '[') {
        pc->position = save;
        pc->pushed_back = 0;
        return char_define(pc);
    }
    return err_report(198);
}
