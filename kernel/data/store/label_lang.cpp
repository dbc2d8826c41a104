// Label languages kept in the dataset's characteristics, and the label
// language subcommand of _label.
#include "kernel/data/store/label_lang.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"

namespace {

constexpr const char DTA[] = "_dta";
constexpr const char CUR[] = "_lang_c";
constexpr const char LIST[] = "_lang_list";
constexpr size_t LANG_SLOT_BYTES = 100;   // a current name this long is damaged

// Counts as zero while the name table is absent, so the loops from 1 to var_count() never reach
// var_name or lbl_slot without a dataset.
uint32_t var_count() { return dsa_sys.mirror.nam ? dsa_sys.mirror.K : 0; }
// Variables are numbered from 1 and slots from 0: variable 3 has its name at 2 * DSA_NAME_SLOT.
// Nothing checks v here, so callers keep it within 1..var_count().
const char *var_name(uint32_t v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
// Points into the live dataset: lang_restore attaches a value-label set by writing through this
// pointer.
char *lbl_slot(uint32_t v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

// The prefix has 8 characters and a valid language name at most 24, so the names built here and in
// lname have at most 32.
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
void store_list(const std::vector<std::string> &names) { char_set(DTA, LIST, lang_list_text(names).c_str()); }

}  // namespace

std::string lang_list_text(const std::vector<std::string> &names)
{
    return names.empty() ? std::string("default") : join(names);
}

void lang_set_current(const std::string &name) { char_set(DTA, CUR, name.c_str()); }

// ---- names and the list ------------------------------------------------------------

int lang_name_check(const char *name, bool noisy)
{
    // A name: letters (any non-ASCII byte counts as part of one), digits,
    // underscores and backquotes, beginning with an underscore or a letter.
    bool ok = name[0] == '_' || ustr_starts_with_letter(name, -1) == 1;
    for (const char *p = name; ok && *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Bytes from 0x80 up are accepted before isalnum is asked, so it sees ASCII only. "fr_1"
        // passes and "a-b" fails.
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
    // One missing characteristic resets both, so a current language is not left beside a list that
    // was never written. The one that was present is overwritten too.
    if (char_get(DTA, CUR, nullptr) == nullptr || char_get(DTA, LIST, nullptr) == nullptr)
        lang_reset_default();
}

std::string lang_current()
{
    lang_ensure();
    // A name that is too long resets the characteristics and is read again. The second turn
    // normally finds "default"; the return after the loop covers a reset that did not take.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const char *t = char_get(DTA, CUR, nullptr);
        if (t == nullptr) t = "";
        while (*t == ' ') ++t;
        std::string name = t;
        if (name.size() >= LANG_SLOT_BYTES) {
            lang_reset_default();
            continue;
        }
        // A short but invalid name, such as "a-b", also resets both characteristics, which drops
        // the stored list of languages.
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
    // The tokenizer gets a writable copy, and that copy must live as long as ctx points into it.
    parse_ctx_point(&ctx, copy.data());
    // The bound counts words read, not names kept: an invalid word uses up one of the turns. A
    // name that occurs twice is kept twice.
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
    // strcmp orders by byte value, so "Z" comes before "a". The order in the characteristic itself
    // is not changed.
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
    // The list is sorted, so the answer does not depend on the stored order: with "fr de en", the
    // other language for "de" is "en".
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
    // This test comes before the one for a full list, so adding a listed name reports success even
    // when 100 are defined.
    if (std::find(names.begin(), names.end(), name) != names.end()) return false;
    if (names.size() >= LANG_MAX) return true;
    // The new name goes to the end of the sorted list: adding "en" to "fr de" stores "de fr en".
    // Readers that need the order sort again.
    names.push_back(name);
    store_list(names);
    return false;
}

bool lang_list_remove(const std::string &name)
{
    std::vector<std::string> names = lang_list_sorted();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return false;
    // Only the list entry goes. The parked labels stay until lang_clear_saved, and removing the
    // last name stores "default".
    names.erase(it);
    store_list(names);
    return true;
}

void lang_list_rename(const std::string &old_name, const std::string &new_name)
{
    lang_ensure();
    // Reads the list unsorted so that the new name takes the old one's position. The current
    // language and the parked labels keep the old name; this function changes the list alone.
    std::vector<std::string> names = lang_list_parse(char_get(DTA, LIST, nullptr));
    auto it = std::find(names.begin(), names.end(), old_name);
    if (it != names.end()) *it = new_name;
    store_list(names);
}

// ---- moving labels ------------------------------------------------------------------

void lang_save_current(const std::string &lang)
{
    // Copies the labels out and leaves the ordinary places as they are. Anything parked earlier
    // under the same language is replaced.
    std::string vn = vname(lang), ln = lname(lang);
    for (uint32_t v = 1; v <= var_count(); ++v) {
        char label[VARLAB_BUF_SIZE];
        var_label_get(static_cast<int>(v), label);
        std::string owner = var_name(v);
        char_set(owner.c_str(), vn.c_str(), label);
        std::string set = lbl_slot(v);
        char_set(owner.c_str(), ln.c_str(), set.c_str());
    }
    // The old dataset label is deleted first, so an empty current label leaves no characteristic
    // behind.
    char_set(DTA, vn.c_str(), nullptr);
    if (interp.data_label[0] != '\0') {
        std::string label = interp.data_label;
        char_set(DTA, vn.c_str(), label.c_str());
    }
}

void lang_restore(const std::string &lang)
{
    // Overwrites the ordinary places without keeping them: labels that are still wanted must go
    // through lang_save_current first. The parked copies stay in place.
    std::string vn = vname(lang), ln = lname(lang);
    for (uint32_t v = 1; v <= var_count(); ++v) {
        std::string owner = var_name(v);
        const char *label = char_get(owner.c_str(), vn.c_str(), nullptr);
        // A variable with nothing parked in this language, such as one created later, ends up with
        // an empty label.
        var_label_set(static_cast<int>(v), label ? std::string(label).c_str() : "", nullptr);
        label_counter_advance();
        int len = 0;
        const char *set = char_get(owner.c_str(), ln.c_str(), &len);
        char *slot = lbl_slot(v);
        // The name and its NUL must fit the slot. A longer one is not cut, since a cut name could
        // be that of another set; the variable is left with no set.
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
    // An unattached variable has an empty slot, so an empty name would match it below and count as
    // used.
    if (name == nullptr || *name == '\0') return false;
    for (uint32_t v = 1; v <= var_count(); ++v)
        if (std::strcmp(lbl_slot(v), name) == 0) return true;
    const char *list = char_get(DTA, LIST, nullptr);
    if (list == nullptr) return false;
    while (*list == ' ') ++list;
    // Looks for a second word in the list. With one language nothing is parked, and trailing
    // blanks alone, as in "en  ", do not count as a second.
    const char *gap = std::strchr(list, ' ');
    if (gap == nullptr) return false;
    while (*gap == ' ') ++gap;
    if (*gap == '\0') return false;

    char owner[NOBJ_NAME_MAX + 1], cname[CHAR_NAME_FIELD];
    for (void *it = char_next(nullptr, nullptr, owner, cname, nullptr); it;
         it = char_next(it, nullptr, owner, cname, nullptr)) {
        // The 8 bytes are the prefix that lname writes. The language after it is not checked
        // against the list, so labels parked under an unlisted language count as well.
        if (std::strncmp(cname, "_lang_l_", 8) != 0) continue;
        const char *t = char_get(owner, cname, nullptr);
        if (t == nullptr) continue;
        while (*t == ' ') ++t;
        size_t n = std::strcspn(t, " ");
        // Both length and bytes must agree, so the set "yes" is not found in a parked "yesno".
        if (n <= 128 && n == std::strlen(name) && std::strncmp(t, name, n) == 0) return true;
    }
    return false;
}
