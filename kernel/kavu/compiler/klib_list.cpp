// The Kavu library list: the library files (names beginning with "l",
// extension .klib) found in the folders of the ado-path and their "l"
// subfolders, official libraries (lkavu...) first with lkavubase before
// all, kept in setv.kavulibs separated by ";".
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/kavu/compiler/klib_list.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

constexpr size_t KLIB_LIST_MAX = 32350;
constexpr size_t KLIB_SCAN_MAX = 250;
constexpr size_t KLIB_SCAN_NAME = 128;
constexpr size_t KLIB_FOLDER_MAX = 5287;

void klib_scan_folder(std::vector<std::string> *table, const char *letter, const std::string &element)
{
    std::string folder = element.empty() ? "." : element;
    if (letter) {
        if (folder.back() != '/') folder += '/';
        folder += letter;
    }
    if (folder.size() >= KLIB_FOLDER_MAX) return;
    dir_iter it;
    if (dir_iter_open(&it, folder.c_str(), true)) return;
    dir_entry e;
    while (!dir_iter_next(&it, DIR_KIND_FILE, &e)) {
        std::string name = e.name;
        for (char &c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const size_t dot = name.find('.');
        if (dot == std::string::npos || name.compare(dot, std::string::npos, ".klib") != 0) continue;
        name.resize(dot);
        if (name.empty() || name[0] != 'l' || name.size() > KLIB_SCAN_NAME) continue;
        bool seen = false;
        for (const std::string &t : *table) seen = seen || t == name;
        if (!seen && table->size() < KLIB_SCAN_MAX) table->push_back(name);
    }
    dir_iter_close(&it);
}

void klib_path_append(const std::string &name)
{
    if (setv.kavulibs.size() + name.size() + 2 >= KLIB_LIST_MAX) return;
    if (!setv.kavulibs.empty()) setv.kavulibs += ';';
    setv.kavulibs += name;
}

void klib_order(std::vector<std::string> *table)
{
    setv.kavulibs.clear();
    for (std::string &n : *table)
        if (n == "lkavubase") {
            klib_path_append(n);
            n.clear();
        }
    for (std::string &n : *table)
        if (n.size() >= 5 && n.compare(0, 5, "lkavu") == 0) {
            klib_path_append(n);
            n.clear();
        }
    for (const std::string &n : *table)
        if (!n.empty()) klib_path_append(n);
}

}  // namespace

int klib_index()
{
    klib_index_stale = false;
    std::string text;
    if (!adopath_text(text, false)) {
        setv.kavulibs.clear();
        return 0;
    }
    std::vector<std::string> table;
    char token[PATH_BUF_SIZE];
    for (const char *p = text.c_str(); (p = adopath_next(p, 2, token));) {
        if (!token[0] || sysdir_expand(token) != 0 || !token[0]) continue;
        if (path_expand_home(token, 1) != 0) continue;
        const std::string folder = token;
        klib_scan_folder(&table, "l", folder);
        klib_scan_folder(&table, nullptr, folder);
    }
    klib_order(&table);
    return 0;
}
