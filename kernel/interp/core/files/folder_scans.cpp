/*
 * Builds Java class paths and a list of calendar names by scanning folders, most of them taken
 * from the ado-path. The scans share one convention: a folder that cannot be prepared or opened
 * counts as empty and gives 0, while a non-zero code from a callback stops the walk and is passed
 * up. Class path text grows in the caller's string, so after 5001 it still holds the entries that
 * fitted. The functions taking a folder prepare it themselves; the ado-path walk hands them
 * folders already expanded and ending in "/".
 */
#include "kernel/interp/core/files/folder_scans.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

// Must stay below PATH_BUF_SIZE, because prepared copies the name and its terminating null into a
// buffer of that size.
constexpr size_t FOLDER_NAME_MAX = 5286;
constexpr size_t JOINED_NAME_MAX = 5285;
constexpr int EXT_LOOKBACK = 15;   // the extension lies among a name's last 14 characters

bool ext_equal(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // True only when both strings ended together, so ".jar" does not match ".jarx".
    return *a == *b;
}

std::string lower(std::string s)
{
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An empty folder stays empty, so that a relative name is not turned into one under the root.
std::string with_slash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Appends one entry and its ";" to a class path; 5001 when it does not fit.
int classpath_add(std::string &classpath, const std::string &entry)
{
    // The 2 covers the ";" and one spare byte; on 5001 the class path is left unchanged.
    if (classpath.size() + entry.size() + 2 > CLASSPATH_MAX) return 5001;
    classpath += entry;
    classpath += ';';
    return 0;
}

int classpath_add_file(std::string &classpath, const std::string &folder, const std::string &name)
{
    if (folder.size() + name.size() > JOINED_NAME_MAX) return 5001;
    return classpath_add(classpath, with_slash(folder) + name);
}

// The folder as the scans list it: "." for empty, "~" expanded; false when
// it cannot stand for a folder.
bool prepared(const std::string &folder, std::string &out)
{
    out = folder.empty() ? std::string(".") : folder;
    if (out.size() > FOLDER_NAME_MAX) return false;
    char buf[PATH_BUF_SIZE];
    std::memcpy(buf, out.c_str(), out.size() + 1);
    if (path_expand_home(buf, 1) != 0) return false;
    out = buf;
    return true;
}

bool folder_listable(const std::string &folder)
{
    dir_iter it;
    if (dir_iter_open(&it, folder.c_str(), true)) return false;
    dir_iter_close(&it);
    return true;
}

// Calls each(folder) for every folder of the ado-path text, folder words
// and "~" expanded, the folder ending in "/"; a code from each ends the walk.
int each_adopath_folder(const std::string &text, const std::function<int(const std::string &)> &each)
{
    char token[PATH_BUF_SIZE];
    for (const char *p = text.c_str(); (p = adopath_next(p, 10, token));) {
        // The token is tested again after expansion, which may leave it empty.
        if (!token[0] || sysdir_expand(token) != 0 || !token[0]) continue;
        if (path_expand_home(token, 1) != 0) continue;
        if (int rc = each(with_slash(token))) return rc;
    }
    return 0;
}

}  // namespace

// Extensions are compared without regard to case. The code that ended the walk is returned, after
// the iterator is closed.
int folder_each_file(const std::string &folder, const char *ext, const std::function<int(const std::string &)> &each)
{
    std::string dir;
    if (!prepared(folder, dir)) return 0;
    dir_iter it;
    if (dir_iter_open(&it, dir.c_str(), true)) return 0;
    dir_entry e;
    int rc = 0;
    while (!rc && !dir_iter_next(&it, DIR_KIND_FILE, &e)) {
        char found[EXT_LOOKBACK + 8];
        file_extension(found, e.name, EXT_LOOKBACK);
        if (found[0] && ext_equal(found, ext)) rc = each(e.name);
    }
    dir_iter_close(&it);
    return rc;
}

int jar_list_folder(const std::string &folder, std::string &classpath, bool add_folder)
{
    std::string dir;
    // Tested before the folder is added, so that a missing folder leaves no entry in the class
    // path.
    if (!prepared(folder, dir) || !folder_listable(dir)) return 0;
    if (add_folder)
        if (int rc = classpath_add(classpath, dir)) return rc;
    return folder_each_file(dir, ".jar",
                            [&](const std::string &name) { return classpath_add_file(classpath, dir, name); });
}

int jar_find_in_folder(const std::string &folder, std::string &classpath, const std::string &wanted, bool *found)
{
    *found = false;
    std::string dir;
    if (!prepared(folder, dir)) return 0;
    dir_iter it;
    if (dir_iter_open(&it, dir.c_str(), true)) return 0;
    const std::string want = lower(wanted);
    dir_entry e;
    int rc = 0;
    while (!dir_iter_next(&it, DIR_KIND_FILE, &e)) {
        // The first match wins, whatever its case; the entry added keeps the spelling found on
        // disk.
        if (lower(e.name) != want) continue;
        rc = classpath_add_file(classpath, dir, e.name);
        *found = rc == 0;
        break;
    }
    dir_iter_close(&it);
    return rc;
}

int jar_find_along_adopath(std::string &classpath, const char *names, bool all)
{
    classpath.clear();
    std::string text;
    if (!adopath_text(text, false)) return 0;
    // Given names take precedence over a request for everything.
    if (names && names[0]) all = false;
    if (all) {
        return each_adopath_folder(text, [&](const std::string &folder) {
            if (int rc = jar_list_folder(folder, classpath, true)) return rc;
            return jar_list_folder(folder + "jar/", classpath, true);
        });
    }
    char name[PATH_BUF_SIZE];
    for (const char *p = names ? names : ""; (p = adopath_next(p, 10, name));) {
        if (!name[0]) continue;
        const std::string wanted = name;
        bool found = false;
        int rc = each_adopath_folder(text, [&](const std::string &folder) {
            for (const std::string &dir : {folder, folder + "jar/"}) {
                if (int r = jar_find_in_folder(dir, classpath, wanted, &found)) return r;
                // A negative value cannot be mistaken for 5001: it ends the folder walk, and the
                // test for rc > 0 below lets the next name proceed. A name found nowhere is passed
                // over without an error.
                if (found) return -1;   // stops the walk for this name
            }
            return 0;
        });
        if (rc > 0) return rc;
    }
    return 0;
}

int jvm_classpath_build(std::string &classpath)
{
    classpath.clear();
    std::string folder = with_slash(sysdirs.korva) + "utilities";
    if (int rc = jar_list_folder(folder, classpath, false)) return rc;
    return jar_list_folder(folder + "/jar", classpath, false);
}

int adopath_list_bcal(std::vector<std::string> &names_out)
{
    names_out.clear();
    std::string text;
    if (!adopath_text(text, false)) return 0;
    auto merge_folder = [&](const std::string &dir) {
        std::vector<std::string> found;
        folder_each_file(dir, ".krbcal", [&](const std::string &name) {
            // Ends this folder's scan at the limit; the code is ignored, so the files gathered so
            // far are still merged.
            if (found.size() >= BCAL_FOLDER_MAX) return 1;
            // 7 is the length of ".krbcal": "nyse.krbcal" has 11 characters and leaves "nyse".
            std::string stem = name.substr(0, name.size() - 7);
            if (stem.size() > BCAL_NAME_MAX) stem.resize(BCAL_NAME_MAX);
            found.push_back(stem);
            return 0;
        });
        names_out.insert(names_out.end(), found.begin(), found.end());
        // unique drops only neighbouring duplicates, hence the sort first. Names that became equal
        // when shortened merge too, and the limit then keeps the alphabetically first ones, so a
        // later folder can push out names already listed.
        std::sort(names_out.begin(), names_out.end());
        names_out.erase(std::unique(names_out.begin(), names_out.end()), names_out.end());
        if (names_out.size() > BCAL_LIST_MAX) names_out.resize(BCAL_LIST_MAX);
    };
    each_adopath_folder(text, [&](const std::string &folder) {
        // Spares the 26 letter subfolders a vain attempt when the folder itself cannot be listed.
        if (!folder_listable(folder)) return 0;
        merge_folder(folder);
        for (char c = 'a'; c <= 'z'; ++c) merge_folder(folder + c + "/");
        return 0;
    });
    return static_cast<int>(names_out.size());
}
