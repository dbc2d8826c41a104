// The extension map and the `transmap` command.
#include "kernel/graphics/translators/transmap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/win_prefs.h"

// Keeps a fixed table of extension pairs that the command lists and edits, and that transmap_apply
// uses to rewrite an extension in place. The functions share transmap_table, where a slot's texts
// count only while used is set. Extensions are cut to one length limit on entry, whether typed or
// loaded from preferences, so later comparisons agree. transmap_load overlays stored settings on
// what the table already holds, so defaults must be set by transmap_reset before it runs, not
// after.
transmap_slot transmap_table[TRANSMAP_SLOTS];

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// The bytes of an extension that a slot keeps: at most TRANSMAP_EXT_MAX,
// never ending inside a character.
size_t transmap_fit(const char *text, size_t len)
{
    return (size_t)ustr_whole_prefix(text, (int64_t)len, TRANSMAP_EXT_MAX);
}

// Copies an extension into a slot text, cut as transmap_fit says.
void transmap_copy(char dst[TRANSMAP_EXT_MAX + 1], const char *text)
{
    const size_t n = transmap_fit(text, std::strlen(text));
    std::memcpy(dst, text, n);
    dst[n] = '\0';
}

// The next token of the command line, one leading "." dropped; typed
// tells whether there was a token at all.
std::string transmap_token(bool *typed)
{
    const char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
    std::string e = t ? t : "";
    *typed = !e.empty();
    // typed is settled before the dot goes, so a lone "." counts as a typed token with an empty
    // extension.
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    // Cut as the slot texts are, otherwise an overlong extension could never equal its stored
    // form.
    e.resize(transmap_fit(e.data(), e.size()));
    return e;
}

void transmap_heading()
{
    disp_kmcl_at(LEVEL_TEXT, "\n");
    disp_text_at(LEVEL_TEXT, "extension          maps to\n");
    disp_kmcl_at(LEVEL_TEXT, "{hline 30}\n");
}

// "." and the extension, padded so that the second column starts after 19
// characters.
std::string transmap_first_column(const std::string &from)
{
    std::string s = "." + from;
    // The dot takes the first place, so "ps" gets 16 blanks: 1 + 2 + 16 = 19. Longer extensions
    // get no blanks.
    if (from.size() < 18) s.append(18 - from.size(), ' ');
    return s;
}

int transmap_query()
{
    bool typed = false;
    const std::string e = transmap_token(&typed);
    if (!typed) {
        bool any = false;
        for (const transmap_slot &s : transmap_table) any = any || s.used;
        if (!any) {
            disp_text_at(LEVEL_ERROR, "no mapping defined\n");
            return 111;
        }
        transmap_heading();
        for (const transmap_slot &s : transmap_table) {
            if (!s.used) continue;
            disp_text_at(LEVEL_TEXT, transmap_first_column(s.from));
            disp_text_at(LEVEL_RESULT, std::string(".") + s.to + "\n");
        }
        return 0;
    }
    // Only a query for one extension clears and sets stored results; the full listing above leaves
    // them alone.
    ret_clear();
    transmap_heading();
    disp_text_at(LEVEL_TEXT, transmap_first_column(e));
    for (const transmap_slot &s : transmap_table) {
        if (!s.used || e != s.from) continue;
        disp_text_at(LEVEL_RESULT, std::string(".") + s.to + "\n");
        ret_set_macro("suffix", s.to, RESULT_VISIBLE);
        return 0;
    }
    disp_text_at(LEVEL_RESULT, "not mapped\n");
    // An unmapped extension is returned as its own suffix, so a caller can use the result without
    // testing for a mapping.
    if (!e.empty()) ret_set_macro("suffix", e.c_str(), RESULT_VISIBLE);
    return 0;
}

int transmap_define()
{
    bool typed = false;
    const std::string e1 = transmap_token(&typed);
    if (!typed) return err_report(198);
    const std::string e2 = transmap_token(&typed);
    // Without a second extension, or with just ".", the mapping of e1 is removed. Removing one
    // that does not exist still returns 0.
    if (e2.empty()) {
        for (transmap_slot &s : transmap_table)
            if (s.used && e1 == s.from) {
                s.used = 0;
                break;
            }
        return 0;
    }
    for (transmap_slot &s : transmap_table) {
        if (s.used && e1 == s.from) {
            transmap_copy(s.to, e2.c_str());
            return 0;
        }
        // A slot freed by a removal is taken again here, so the error below is reached only when
        // every slot is in use and none maps e1.
        if (!s.used) {
            s.used = 1;
            transmap_copy(s.from, e1.c_str());
            transmap_copy(s.to, e2.c_str());
            return 0;
        }
    }
    disp_text_at(LEVEL_ERROR, "too many mapping defined\n");
    return 134;
}

}  // namespace

void transmap_reset()
{
    transmap_table[0].used = 1;
    transmap_copy(transmap_table[0].from, "krhlp");
    transmap_copy(transmap_table[0].to, "kmcl");
    // Slot 1 keeps the old help extension's texts, but is free: the default
    // map has the one mapping.
    transmap_table[1].used = 0;
    transmap_copy(transmap_table[1].from, "hlp");
    transmap_copy(transmap_table[1].to, "kmcl");
    for (int i = 2; i < TRANSMAP_SLOTS; ++i) transmap_table[i].used = 0;
}

void transmap_apply(char *kind)
{
    // kind must have room for TRANSMAP_EXT_MAX + 1 bytes. The scan continues after a match, so
    // slot order matters: with a to b in slot 0 and b to c in slot 1, "a" ends as "c"; with the
    // slots swapped it ends as "b".
    for (const transmap_slot &s : transmap_table)
        if (s.used && std::strcmp(s.from, kind) == 0) transmap_copy(kind, s.to);
}

void transmap_load()
{
    for (int i = 0; i < TRANSMAP_SLOTS; ++i) {
        // Room for a character that starts within the bound and ends
        // beyond it, so that the cut is made on whole characters.
        char section[16], v[TRANSMAP_EXT_MAX + 4 + 1];
        std::snprintf(section, sizeof section, "trmap%d", i);
        winpref_get(section, "inuse", "", v, sizeof v);
        // An absent or non-integer setting leaves the slot as it was, while a stored "0" switches
        // it off, even a default one.
        if (v[0] == '\0' || int_text_check(v) != 0) continue;
        transmap_table[i].used = std::atoi(v) != 0 ? 1 : 0;
        if (!transmap_table[i].used) continue;
        winpref_get(section, "from", "", v, sizeof v);
        // An empty text keeps what the slot already holds.
        if (v[0]) transmap_copy(transmap_table[i].from, v);
        winpref_get(section, "to", "", v, sizeof v);
        if (v[0]) transmap_copy(transmap_table[i].to, v);
    }
}

void transmap_save()
{
    for (int i = 0; i < TRANSMAP_SLOTS; ++i) {
        char section[16];
        std::snprintf(section, sizeof section, "trmap%d", i);
        // Free slots are written too: without the "0", a removed default mapping would return at
        // the next load over the defaults.
        winpref_set(section, "inuse", transmap_table[i].used ? "1" : "0");
        if (!transmap_table[i].used) continue;
        winpref_set(section, "from", transmap_table[i].from);
        winpref_set(section, "to", transmap_table[i].to);
    }
}

int cmd_transmap(int)
{
    const char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
    const std::string word = t ? t : "";
    // An empty word must be refused before the next test, since a comparison of zero characters
    // would match "query". Any shorter start of that word, down to "q", is accepted.
    if (word.empty()) return err_report(198);
    if (std::strncmp("query", word.c_str(), word.size()) == 0 && word.size() <= 5) return transmap_query();
    if (cmd_abbrev_match(word.c_str(), "define", 3)) return transmap_define();
    return err_msg_arg(word.c_str(), 25, 101);
}
