// Tab completion. Candidate lists grow as names are found, so a folder of
// many entries costs memory in proportion to the names that match.
#include "kernel/interp/help/tab_complete.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/host_services.h"
#include "platform/paths.h"

namespace {

// Bytes of the UTF-8 character that starts at s[i] (1 for an invalid one).
size_t char_len(const std::string &s, size_t i)
{
    // The call is given only the bytes that remain, and the result is at least 1, so loops that
    // step by it always advance.
    int n = 1;
    ustr_next_char(s.data() + i, static_cast<int64_t>(s.size() - i), nullptr, &n);
    return n < 1 ? 1 : static_cast<size_t>(n);
}

// The longest common prefix of a and b in whole characters.
std::string common_prefix(const std::string &a, const std::string &b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const size_t n = char_len(a, i);
        // Comparing whole characters keeps the prefix from ending inside one: "é" and "è" share
        // their first byte in UTF-8, yet have no common prefix here.
        if (n != char_len(b, i) || a.compare(i, n, b, i, n) != 0) break;
        i += n;
    }
    return a.substr(0, i);
}

// Folds only A to Z, so "DA" matches "data.csv", while other letters must agree byte for byte.
bool prefix_nocase(const std::string &name, const std::string &prefix)
{
    if (prefix.size() > name.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(prefix[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// An absolute folder: "~/" expanded, the current folder put in front of a
// relative one, "." and ".." resolved by name (the folder need not exist).
bool absolute_folder(const std::string &folder_in, std::string *out)
{
    char buf[PATH_BUF_SIZE];
    // Strictly smaller, because the copy below also takes the terminating zero.
    if (folder_in.size() >= sizeof buf) return false;
    std::memcpy(buf, folder_in.c_str(), folder_in.size() + 1);
    if (path_expand_home(buf, 0) != 0) return false;
    std::string folder = buf;
    if (folder.empty() || folder[0] != '/') {
        std::string cwd;
        if (plat_getcwd(cwd) != 0) return false;
        folder = cwd + "/" + folder;
    }
    std::vector<std::string> parts;
    size_t b = 0;
    // When no slash is left, e is the length and b moves one past it, which ends the loop.
    // "/a/./b/../c/" leaves the parts a and c, hence "/a/c/". Doubled slashes give empty parts,
    // which are skipped, and ".." at the root has nothing to remove.
    while (b <= folder.size()) {
        size_t e = folder.find('/', b);
        if (e == std::string::npos) e = folder.size();
        const std::string p = folder.substr(b, e - b);
        if (p == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!p.empty() && p != ".") {
            parts.push_back(p);
        }
        b = e + 1;
    }
    std::string abs = "/";
    for (const std::string &p : parts) abs += p + "/";
    // A path that is too long fails without touching *out.
    if (abs.size() > static_cast<size_t>(PATH_NAME_SIZE - 1)) return false;
    *out = abs;
    return true;
}

}  // namespace

bool tab_complete_var(const std::string &prefix, std::string *text, std::vector<std::string> *list)
{
    text->clear();
    if (list) list->clear();
    const dsa_mirror &m = dsa_sys.mirror;
    int found = 0;
    for (uint32_t v = 0; v < m.K && m.nam; ++v) {
        const std::string name = m.nam + static_cast<size_t>(v) * DSA_NAME_SLOT;
        // Variable names are matched with case, unlike file names, and an entry named "(e)" is
        // never offered.
        if (name == "(e)" || name.compare(0, prefix.size(), prefix) != 0) continue;
        ++found;
        *text = found == 1 ? name : common_prefix(*text, name);
        if (list) list->push_back(name + " ");
    }
    // Only the text is cleared; the list keeps every name, so the candidates can still be shown.
    if (prefix.empty() && found >= 2) text->clear();
    // Without a list an empty word completes only the one variable there is.
    if (!list && prefix.empty() && m.K != 1) {
        text->clear();
        return false;
    }
    if (found != 1) return false;
    *text += " ";
    if (list) list->clear();
    return true;
}

// Every path returns the length of the name part, failures included, because tab_complete uses it
// to cut off what is already typed.
int tab_complete_file(const std::string &typed, std::string *text, std::vector<std::string> *list)
{
    text->clear();
    if (list) list->clear();
    const size_t slash = typed.find_last_of('/');
    const std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
    // Keeps its slash, so "/" stays the root; an empty string leads absolute_folder to the current
    // folder.
    const std::string folder_typed = slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
    std::string folder;
    if (!absolute_folder(folder_typed, &folder)) return static_cast<int>(name.size());
    dir_iter it;
    if (dir_iter_open(&it, folder.c_str(), true)) return static_cast<int>(name.size());
    struct entry {
        std::string name;
        bool is_dir;
    };
    std::vector<entry> matches;
    int entries = 0;
    dir_entry e;
    while (!dir_iter_next(&it, -1, &e)) {
        ++entries;
        if (prefix_nocase(e.name, name)) matches.push_back({e.name, e.kind == DIR_KIND_DIR});
    }
    dir_iter_close(&it);
    // A stable order, whatever order the file system lists in.
    std::sort(matches.begin(), matches.end(), [](const entry &a, const entry &b) { return a.name < b.name; });
    // Matching ignores case but the common prefix does not: for "ab", the names "Abc" and "abd"
    // both match and leave an empty text.
    for (size_t i = 0; i < matches.size(); ++i) {
        *text = i == 0 ? matches[i].name : common_prefix(*text, matches[i].name);
        if (list) list->push_back(matches[i].name + (matches[i].is_dir ? "/" : ""));
    }
    if (name.empty() && (matches.size() > 1 || entries > 1)) text->clear();
    // The ending is added for a single match only. A folder's "/" lets the path go on, a file's
    // quote closes the string.
    if (matches.size() == 1 && !(name.empty() && entries > 1)) {
        *text += matches[0].is_dir ? "/" : "\"";
        if (list) list->clear();
    }
    return static_cast<int>(name.size());
}

int tab_complete(const char *line, std::string *insert, int caret, std::string *word,
                 std::vector<std::string> *candidates)
{
    if (insert) insert->clear();
    if (word) word->clear();
    if (candidates) candidates->clear();
    const std::string text = line ? line : "";
    const size_t at = caret < 0 ? 0 : std::min(static_cast<size_t>(caret), text.size());
    // Which string, if any, the caret stands in.
    int plain = 0, compound = 0;
    size_t last_quote = std::string::npos;
    // A backquote before the quote opens a compound string, and an apostrophe after it closes one.
    // Plain quotes toggle only outside compound strings, but every quote moves last_quote, so the
    // word starts after the nearest quote before the caret.
    for (size_t i = 0; i < at; ++i) {
        if (text[i] != '"') continue;
        last_quote = i;
        if (i > 0 && text[i - 1] == '`') {
            ++compound;
        } else if (compound > 0 && i + 1 < text.size() && text[i + 1] == '\'') {
            --compound;
        } else if (compound == 0) {
            plain ^= 1;
        }
    }
    // A string whose last quote lies at or past TAB_FILE_WORD_MAX is handled as if the caret were
    // outside strings.
    const bool in_string = (plain == 1 || compound > 0) && last_quote != std::string::npos &&
                           last_quote < static_cast<size_t>(TAB_FILE_WORD_MAX);
    std::string typed;
    if (in_string) {
        typed = text.substr(last_quote + 1, at - last_quote - 1);
    } else {
        // The look-back is one byte more than TAB_VAR_WORD_MAX, so an overlong word still measures
        // 128 and is refused below instead of being cut to a fitting length.
        const size_t from = at > static_cast<size_t>(TAB_LOOK_BACK) ? at - TAB_LOOK_BACK : 0;
        size_t b = at;
        while (b > from && !std::strchr(TOK_SEP_COMMAND, text[b - 1])) --b;
        typed = text.substr(b, at - b);
        // Skips a prefix operator: "L.pri" completes "pri".
        const size_t op = typed.find_first_of(".#");
        if (op != std::string::npos) typed = typed.substr(op + 1);
    }
    const size_t limit = in_string ? TAB_FILE_WORD_MAX : TAB_VAR_WORD_MAX;
    if (typed.size() > limit) {
        host_beep();
        return 0;
    }
    std::string completed;
    size_t typed_part = typed.size();
    if (in_string) {
        typed_part = static_cast<size_t>(tab_complete_file(typed, &completed, candidates));
        // Inside a compound string the closing mark is two characters, so the quote of a unique
        // file needs an apostrophe after it.
        if (compound > 0 && !completed.empty() && completed.back() == '"') completed += "'";
        if (word) *word = typed.substr(typed.size() - typed_part);
    } else {
        tab_complete_var(typed, &completed, candidates);
        if (word) *word = typed;
    }
    // With no match completed is empty, and the length test keeps substr within range. For "da"
    // completed to "data.csv\"", the insert is "ta.csv\"".
    if (insert && completed.size() > typed_part) *insert = completed.substr(typed_part);
    return 0;
}
