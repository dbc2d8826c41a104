// Label languages kept in the dataset's characteristics, and the label
// language subcommand of _label.
#include "kernel/data/store/label_lang.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/vars/label_cmds.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;
constexpr const char DTA[] = "_dta";
constexpr const char CUR[] = "_lang_c";
constexpr const char LIST[] = "_lang_list";
constexpr size_t LANG_SLOT_BYTES = 100;   // a current name this long is damaged

// Plain text (braces escaped) and raw KMCL in the style of a level.
void say(uint8_t level, const std::string &text)
{
    interp.output_level = level;
    disp_text(text.c_str());
}
void kmcl(uint8_t level, const std::string &text)
{
    interp.output_level = level;
    disp_set_style();
    disp_kmcl(text.c_str());
}

uint32_t var_count() { return dsa_sys.mirror.nam ? dsa_sys.mirror.K : 0; }
const char *var_name(uint32_t v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
char *lbl_slot(uint32_t v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

std::string vname(const std::string &lang) { return "_lang_v_" + lang; }
std::string lname(const std::string &lang) { return "_lang_l_" + lang; }

std::string join(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names) {
        if (!out.empty()) out += ' ';
        out += n;
    }
    return out;
}

// Stores the list, "default" when it is empty. A list too long for a
// characteristic is not stored (the characteristic routine says so).
void store_list(const std::vector<std::string> &names)
{
    std::string text = names.empty() ? std::string("default") : join(names);
    char_set(DTA, LIST, text.c_str());
}

void set_current(const std::string &name) { char_set(DTA, CUR, name.c_str()); }

// "(language NAME now current language)"
void label_language_note(const std::string &name)
{
    say(LEVEL_TEXT, "(language ");
    say(LEVEL_RESULT, name);
    say(LEVEL_TEXT, " now current language)\n");
}

int lang_error(const std::string &text, int code)
{
    err_print(text);
    return code;
}

}  // namespace

// ---- names and the list ------------------------------------------------------------

int lang_name_check(const char *name, bool noisy)
{
    // A name: letters (any non-ASCII byte counts as part of one), digits,
    // underscores and backquotes, beginning with an underscore or a letter.
    bool ok = name[0] == '_' || ustr_starts_with_letter(name, -1) == 1;
    for (const char *p = name; ok && *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80 && !std::isalnum(c) && c != '_' && c != '`') ok = false;
    }
    if (ok && name_fits_width(name, LANG_NAME_MAX)) return 0;
    if (noisy) return err_name_msg(1, name);
    return 198;
}

void lang_reset_default()
{
    char_set(DTA, CUR, "default");
    char_set(DTA, LIST, "default");
}

void lang_ensure()
{
    if (char_get(DTA, CUR, nullptr) == nullptr || char_get(DTA, LIST, nullptr) == nullptr)
        lang_reset_default();
}

std::string lang_current()
{
    lang_ensure();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const char *t = char_get(DTA, CUR, nullptr);
        if (t == nullptr) t = "";
        while (*t == ' ') ++t;
        std::string name = t;
        if (name.size() >= LANG_SLOT_BYTES) {
            lang_reset_default();
            continue;
        }
        if (lang_name_check(name.c_str(), false) != 0) {
            lang_reset_default();
            return "default";
        }
        return name;
    }
    return "default";
}

std::vector<std::string> lang_list_parse(const char *text)
{
    std::vector<std::string> out;
    if (text == nullptr) return out;
    std::string copy = text;
    parse_ctx ctx{};
    parse_ctx_point(&ctx, copy.data());
    for (int word = 0; word < LANG_MAX; ++word) {
        const char *tok = tok_next(&ctx, TOK_SEP_COMMAND);
        if (*tok == '\0') break;
        if (lang_name_check(tok, false) == 0) out.emplace_back(tok);
    }
    return out;
}

std::vector<std::string> lang_list_sorted()
{
    lang_ensure();
    std::vector<std::string> names = lang_list_parse(char_get(DTA, LIST, nullptr));
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string &a, const std::string &b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

bool lang_exists(const std::string &name)
{
    std::vector<std::string> names = lang_list_sorted();
    return std::find(names.begin(), names.end(), name) != names.end();
}

int lang_other(std::string &out, const std::string &name)
{
    for (const std::string &n : lang_list_sorted()) {
        if (n != name) {
            out = n;
            return 0;
        }
    }
    out.clear();
    return 1;
}

bool lang_list_add(const std::string &name)
{
    std::vector<std::string> names = lang_list_sorted();
    if (std::find(names.begin(), names.end(), name) != names.end()) return false;
    if (names.size() >= LANG_MAX) return true;
    names.push_back(name);
    store_list(names);
    return false;
}

bool lang_list_remove(const std::string &name)
{
    std::vector<std::string> names = lang_list_sorted();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return false;
    names.erase(it);
    store_list(names);
    return true;
}

void lang_list_rename(const std::string &old_name, const std::string &new_name)
{
    lang_ensure();
    std::vector<std::string> names = lang_list_parse(char_get(DTA, LIST, nullptr));
    auto it = std::find(names.begin(), names.end(), old_name);
    if (it != names.end()) *it = new_name;
    store_list(names);
}

// ---- moving labels ------------------------------------------------------------------

void lang_save_current(const std::string &lang)
{
    std::string vn = vname(lang), ln = lname(lang);
    for (uint32_t v = 1; v <= var_count(); ++v) {
        char label[VARLAB_BUF_SIZE];
        var_label_get(static_cast<int>(v), label);
        std::string owner = var_name(v);
        char_set(owner.c_str(), vn.c_str(), label);
        std::string set = lbl_slot(v);
        char_set(owner.c_str(), ln.c_str(), set.c_str());
    }
    char_set(DTA, vn.c_str(), nullptr);
    if (interp.data_label[0] != '\0') {
        std::string label = interp.data_label;
        char_set(DTA, vn.c_str(), label.c_str());
    }
}

void lang_restore(const std::string &lang)
{
    std::string vn = vname(lang), ln = lname(lang);
    for (uint32_t v = 1; v <= var_count(); ++v) {
        std::string owner = var_name(v);
        const char *label = char_get(owner.c_str(), vn.c_str(), nullptr);
        var_label_set(static_cast<int>(v), label ? std::string(label).c_str() : "", nullptr);
        label_counter_advance();
        int len = 0;
        const char *set = char_get(owner.c_str(), ln.c_str(), &len);
        char *slot = lbl_slot(v);
        if (set != nullptr && len <= static_cast<int>(DSA_LBL_SLOT) - 1)
            std::memcpy(slot, set, static_cast<size_t>(len) + 1);
        else
            slot[0] = '\0';
    }
    vlname_counter_advance();
    int len = 0;
    const char *label = char_get(DTA, vn.c_str(), &len);
    if (label != nullptr && len <= VARLAB_MAX_BYTES)
        std::memcpy(interp.data_label, label, static_cast<size_t>(len) + 1);
    else
        interp.data_label[0] = '\0';
}

void lang_clear_saved(const std::string &lang)
{
    std::string vn = vname(lang), ln = lname(lang);
    for (uint32_t v = 1; v <= var_count(); ++v) {
        std::string owner = var_name(v);
        char_set(owner.c_str(), vn.c_str(), nullptr);
        char_set(owner.c_str(), ln.c_str(), nullptr);
    }
    char_set(DTA, vn.c_str(), nullptr);
}

bool vlab_used_by_language(const char *name)
{
    if (name == nullptr || *name == '\0') return false;
    for (uint32_t v = 1; v <= var_count(); ++v)
        if (std::strcmp(lbl_slot(v), name) == 0) return true;
    const char *list = char_get(DTA, LIST, nullptr);
    if (list == nullptr) return false;
    while (*list == ' ') ++list;
    const char *gap = std::strchr(list, ' ');
    if (gap == nullptr) return false;
    while (*gap == ' ') ++gap;
    if (*gap == '\0') return false;

    char owner[NOBJ_NAME_MAX + 1], cname[CHAR_NAME_FIELD];
    for (void *it = char_next(nullptr, nullptr, owner, cname, nullptr); it;
         it = char_next(it, nullptr, owner, cname, nullptr)) {
        if (std::strncmp(cname, "_lang_l_", 8) != 0) continue;
        const char *t = char_get(owner, cname, nullptr);
        if (t == nullptr) continue;
        while (*t == ' ') ++t;
        size_t n = std::strcspn(t, " ");
        if (n <= 128 && n == std::strlen(name) && std::strncmp(t, name, n) == 0) return true;
    }
    return false;
}

// ---- label language -------------------------------------------------------------------

int label_language_list()
{
    ret_clear();
    std::string current = lang_current();
    std::vector<std::string> names = lang_list_sorted();

    kmcl(LEVEL_TEXT, "\n");
    kmcl(LEVEL_TEXT, "{title:Language for variable and value labels}\n");
    kmcl(LEVEL_TEXT, "\n");
    if (names.size() <= 1) {
        kmcl(LEVEL_TEXT, "{p 4 4 2}\n");
        kmcl(LEVEL_TEXT, "In this dataset, value and variable labels\n");
        kmcl(LEVEL_TEXT, "have been defined in only one\n");
        kmcl(LEVEL_TEXT, "language:  ");
        say(LEVEL_RESULT, names.empty() ? current : names[0]);
        kmcl(LEVEL_TEXT, "\n");
        kmcl(LEVEL_TEXT, "{p_end}\n");
        kmcl(LEVEL_TEXT, "\n");
    } else {
        kmcl(LEVEL_TEXT, "    Available languages:\n");
        for (const std::string &n : names) {
            say(LEVEL_RESULT, "            " + n + "\n");
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        }
        kmcl(LEVEL_TEXT, "\n");
        kmcl(LEVEL_TEXT, "{col 5}Currently set is:{col 37}");
        say(LEVEL_RESULT, ". label language " + current + "\n");
        kmcl(LEVEL_TEXT, "\n");
        kmcl(LEVEL_TEXT, "{col 5}To select different language:{col 37}");
        kmcl(LEVEL_RESULT, ". label language <{it:name}>\n");
        kmcl(LEVEL_TEXT, "\n");
    }
    kmcl(LEVEL_TEXT, "{col 5}To create new language:{col 37}");
    kmcl(LEVEL_RESULT, ". label language <{it:name}>, new\n");
    kmcl(LEVEL_TEXT, "{col 5}To rename current language:{col 37}");
    kmcl(LEVEL_RESULT, ". label language <{it:name}>, rename\n");

    ret_set_scalar("k", static_cast<double>(names.size()), RESULT_VISIBLE);
    if (!current.empty()) ret_set_macro("language", current.c_str(), RESULT_VISIBLE);
    ret_set_macro("languages", names.empty() ? "default" : join(names).c_str(), RESULT_VISIBLE);
    return 0;
}

namespace {

int language_new(const std::string &name, bool copy)
{
    if (lang_exists(name)) return lang_error("language " + name + " already exists\n", 110);
    if (lang_list_add(name)) return lang_error("cannot create new language; too many languages\n", 1000);
    lang_save_current(lang_current());
    lang_clear_saved(name);
    set_current(name);
    if (!copy) {
        for (uint32_t v = 1; v <= var_count(); ++v) {
            var_label_set(static_cast<int>(v), "", nullptr);
            lbl_slot(v)[0] = '\0';
            label_counter_advance();
        }
        vlname_counter_advance();
        interp.data_label[0] = '\0';
    }
    label_language_note(name);
    return 0;
}

int language_delete(const std::string &name)
{
    if (!lang_exists(name)) return lang_error("language " + name + " not defined\n", 111);
    if (name == lang_current()) {
        std::string other;
        if (lang_other(other, name) != 0)
            return lang_error("language " + name + " is the only language defined; it may not be deleted\n", 119);
        lang_restore(other);
        lang_clear_saved(other);
        set_current(other);
        label_language_note(other);
    }
    lang_list_remove(name);
    lang_clear_saved(name);
    return 0;
}

int language_rename(const std::string &name)
{
    if (lang_exists(name)) return lang_error("language " + name + " already exists\n", 110);
    std::string old_name = lang_current();
    lang_list_rename(old_name, name);
    set_current(name);
    lang_clear_saved(name);
    say(LEVEL_TEXT, "(language ");
    say(LEVEL_RESULT, old_name);
    say(LEVEL_TEXT, " renamed ");
    say(LEVEL_RESULT, name);
    say(LEVEL_TEXT, ")\n");
    return 0;
}

int language_switch(const std::string &name)
{
    std::string current = lang_current();
    if (name == current) {
        say(LEVEL_TEXT, "(");
        say(LEVEL_RESULT, name);
        say(LEVEL_TEXT, " already current language)\n");
        return 0;
    }
    if (!lang_exists(name)) return lang_error("language " + name + " not defined\n", 111);
    lang_save_current(current);
    lang_restore(name);
    lang_clear_saved(name);
    set_current(name);
    return 0;
}

}  // namespace

int label_language()
{
    parse_ctx *pc = &interp.parse;
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    if (name == ",") {
        tok_push_back(pc);
        name.clear();
    }
    if (!name.empty() && lang_name_check(name.c_str(), true) != 0) return 198;
    if (int rc = label_parse_options(false)) return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    bool is_rename = opt_find(&tok, sc, "rename", 3, false) > 0;
    bool is_new = opt_find(&tok, sc, "new", 3, false) > 0;
    bool is_copy = opt_find(&tok, sc, "copy", 4, false) > 0;
    bool is_delete = opt_find(&tok, sc, "delete", 6, false) > 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (name.empty()) {
        // The options act on a named language only.
        if (is_rename || is_new || is_copy || is_delete) return err_report(198);
        return label_language_list();
    }
    if (int(is_delete) + int(is_new) + int(is_rename) > 1) {
        err_print("options -delete-, -new-, and -rename- may be not be combined\n");
        return 198;
    }
    if (is_copy && !is_new) {
        err_print("option -copy- may only be specified with option -new-\n");
        return 198;
    }
    if (is_new) return language_new(name, is_copy);
    if (is_delete) return language_delete(name);
    if (is_rename) return language_rename(name);
    return language_switch(name);
}
