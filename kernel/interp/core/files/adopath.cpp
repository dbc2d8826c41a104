/*
 * Turns a short file name into a path that opens for reading, by walking a folder list or, in
 * sysfile_find, a fixed series of places. The list searches share one course: adopath_text fetches
 * the list, next_token cuts off a folder per step, sysdir_expand swaps a folder word for its
 * folder (adopath_find_literal leaves this out), and candidate_opens tests the joined names.
 * Results are written on success alone, so a failed search leaves the caller's buffer as it was.
 * The folders and the cached startup list live in the shared sysdirs.
 */
#include "kernel/interp/core/files/adopath.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "kernel/interp/core/files/folder_scans.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "platform/fs.h"
#include "platform/paths.h"

sysdir_state sysdirs;

namespace {

constexpr size_t TOKEN_LIMIT = 5156;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Words match in full and by case: "PLUS" gives its folder, while "plus" gives null and counts as
// an ordinary folder name. The pointer leads into sysdirs itself, so writing through it changes
// the folder for later searches.
std::string *sysdir_of_word(const char *w)
{
    if (!std::strcmp(w, "KORVA")) return &sysdirs.korva;
    if (!std::strcmp(w, "UPDATES")) return &sysdirs.updates;
    if (!std::strcmp(w, "BASE")) return &sysdirs.base;
    if (!std::strcmp(w, "SITE")) return &sysdirs.site;
    if (!std::strcmp(w, "PLUS")) return &sysdirs.plus;
    if (!std::strcmp(w, "PERSONAL")) return &sysdirs.personal;
    if (!std::strcmp(w, "OLDPLACE")) return &sysdirs.oldplace;
    return nullptr;
}

// False means there is no list to search. Once macro_ready is set, the macro S_ADO rules; before
// that, startup_ok chooses between the startup list and the macro.
bool adopath_text(std::string &out, bool startup_ok)
{
    if (sysdirs.macro_ready) {
        const char *v = mac_value("S_ADO");
        if (!v || !v[0]) return false;
        out.assign(v, strnlen(v, ADOPATH_TEXT_MAX));
        return true;
    }
    if (!startup_ok) {
        const char *v = mac_value("S_ADO");
        if (!v || !v[0]) return false;
        out.assign(v, strnlen(v, ADOPATH_TEXT_MAX));
        return true;
    }
    if (sysdirs.startup_adopath.empty()) {
        const char *env = std::getenv("S_ADO");
        // A non-empty choice is kept for later calls. A value over 5399 bytes gives way to the
        // default, but one that is set and empty stays empty and makes the result false.
        sysdirs.startup_adopath = env && std::strlen(env) <= 5399 ? env : ADOPATH_DEFAULT;
    }
    out = sysdirs.startup_adopath;
    return !out.empty();
}

namespace {

// Set when a candidate of the last search could not be tried for want of
// a file descriptor.
bool search_short_of_descriptors = false;

// True when the candidate, with "~" expanded, opens for reading; path gets
// the expanded name. Candidates too long for a path buffer are not tried.
bool candidate_opens(const std::string &cand, char *path)
{
    if (cand.size() + 1 > PATH_BUF_SIZE) return false;
    std::memcpy(path, cand.c_str(), cand.size() + 1);
    if (path_expand_home(path, 0) != 0) return false;
    // Nonzero is success here, the reverse of path_expand_home above.
    if (plat_file_opens(path) != 0) return true;
    // errno must be read before another call can overwrite it.
    if (file_no_descriptor(errno)) search_short_of_descriptors = true;
    return false;
}

// The buffer behind out must hold PATH_BUF_SIZE bytes, since that is the only limit checked.
bool copy_out(const char *from, char *out)
{
    size_t n = std::strlen(from);
    if (n + 1 > PATH_BUF_SIZE) return false;
    std::memmove(out, from, n + 1);
    return true;
}

}  // namespace

namespace {
const char *next_token(const char *pos, size_t limit, char *token);
}

const char *adopath_next(const char *pos, size_t reserve, char *token)
{
    // The reserve keeps room for what the caller appends: for a 10-byte name adopath_find passes
    // 22, so a folder may have 5134 bytes. The test keeps the unsigned subtraction from wrapping.
    return next_token(pos, reserve < TOKEN_LIMIT ? TOKEN_LIMIT - reserve : 0, token);
}

namespace {
// Returns the position after the token, or null at the end of the list or for a token that is too
// long; either ends the caller's loop. After the last folder the position is the closing NUL, not
// null, so that folder is still tried. Unquoted text runs to the next ";" with its inner and
// trailing blanks, so a folder with ";" in its name needs quotes.
const char *next_token(const char *pos, size_t limit, char *token)
{
    token[0] = '\0';
    if (!pos) return nullptr;
    while (*pos && (is_blank(*pos) || *pos == ';')) ++pos;
    if (!*pos) return nullptr;
    const char *start, *end, *next;
    if (pos[0] == '`' && pos[1] == '"') {
        // Compound quotes nest: `" ... `" ... "' ... "'
        start = pos + 2;
        int depth = 1;
        const char *p = start;
        while (*p) {
            if (p[0] == '`' && p[1] == '"') {
                ++depth;
                p += 2;
            } else if (p[0] == '"' && p[1] == '\'') {
                // Only the outermost close ends the token; inner quote pairs stay in its text.
                if (--depth == 0) break;
                p += 2;
            } else {
                ++p;
            }
        }
        end = p;
        // An unclosed quote runs to the end of the list, and next must then stay on the NUL rather
        // than step past it.
        next = *p ? p + 2 : p;
    } else if (pos[0] == '"') {
        start = pos + 1;
        const char *q = std::strchr(start, '"');
        end = q ? q : start + std::strlen(start);
        next = q ? q + 1 : end;
    } else {
        start = pos;
        const char *q = std::strchr(start, ';');
        end = q ? q : start + std::strlen(start);
        next = end;
    }
    size_t len = (size_t)(end - start);
    if (len > limit || len + 1 > PATH_BUF_SIZE) return nullptr;
    std::memcpy(token, start, len);
    token[len] = '\0';
    return next;
}
}  // namespace

// Returns 2, with the token unchanged, when the result does not fit. "lib" becomes "lib/", but a
// folder word is replaced by its folder exactly as stored, so that folder must carry its own
// closing "/" where callers append the file name directly.
int sysdir_expand(char *token, size_t size)
{
    if (std::string *dir = sysdir_of_word(token)) {
        if (dir->size() + 1 > size) return 2;
        std::memcpy(token, dir->c_str(), dir->size() + 1);
        return 0;
    }
    size_t n = std::strlen(token);
    if (n == 0 || token[n - 1] == '/') return 0;
    if (n + 2 > size) return 2;
    token[n] = '/';
    token[n + 1] = '\0';
    return 0;
}

// Only adopath_find clears this flag, so ask right after it. It can be true even when that search
// succeeded, if an earlier candidate ran into the shortage.
bool adopath_short_of_descriptors() { return search_short_of_descriptors; }

// Gives the n-th candidate that opens, counting from 1. A folder's direct file and its subfolder
// file count separately, and a folder listed twice counts twice; n below 1 finds nothing.
bool adopath_find(const char *file, const char *ext, int n, char *path_out)
{
    std::string text;
    search_short_of_descriptors = false;
    adopath_init();
    if (!file || !adopath_text(text, true)) return false;
    std::string fname = file;
    if (ext && ext[0]) fname += std::string(".") + ext;
    char sub[16];
    adopath_subdir(fname.c_str(), sub);
    char token[PATH_BUF_SIZE];
    char path[PATH_BUF_SIZE];
    int hits = 0;
    for (const char *p = text.c_str(); (p = adopath_next(p, fname.size() * 2 + 2, token));) {
        // A folder word whose folder is not set stands for nothing.
        if (!token[0] || sysdir_expand(token) != 0 || !token[0]) continue;
        const std::string folder = token;
        const std::string cands[2] = {folder + fname, folder + sub + "/" + fname};
        for (const auto &c : cands) {
            if (candidate_opens(c, path) && ++hits == n) return copy_out(path, path_out);
        }
    }
    return false;
}

// One buffer can be both input and output because adopath_find copies the name before it writes
// the result.
bool adopath_find_first(char *name) { return adopath_find(name, nullptr, 1, name); }

bool adopath_find_literal(const char *file, char *path_out)
{
    std::string text;
    if (!file || !adopath_text(text, false)) return false;
    char token[PATH_BUF_SIZE];
    char path[PATH_BUF_SIZE];
    // Folder words are not expanded here: "PLUS" is tried as a folder of that name, "PLUS/".
    for (const char *p = text.c_str(); (p = adopath_next(p, std::strlen(file) + 1, token));) {
        std::string folder = token;
        if (folder.empty()) continue;
        if (folder.back() != '/') folder += '/';
        if (candidate_opens(folder + file, path)) return copy_out(path, path_out);
    }
    return false;
}

bool adopath_find_resource(const char *file, char *path_out)
{
    std::string text;
    adopath_init();
    if (!file || !adopath_text(text, true)) return false;
    char token[PATH_BUF_SIZE];
    char path[PATH_BUF_SIZE];
    // The 10 bytes cover "resource/" (9) and the closing NUL.
    for (const char *p = text.c_str(); (p = adopath_next(p, std::strlen(file) + 10, token));) {
        if (!token[0] || sysdir_expand(token) != 0 || !token[0]) continue;
        const std::string folder = token;
        for (const std::string &c : {folder + file, folder + "resource/" + file})
            if (candidate_opens(c, path)) return copy_out(path, path_out);
    }
    return false;
}

bool help_find_along_adopath(const char *name, char *path_out)
{
    std::string text;
    if (!name || !adopath_text(text, false)) return false;
    std::string krhlp = std::string(name) + ".krhlp", hlp = std::string(name) + ".hlp";
    char sub[16];
    adopath_subdir(krhlp.c_str(), sub);
    char token[PATH_BUF_SIZE];
    char path[PATH_BUF_SIZE];
    for (const char *p = text.c_str(); (p = adopath_next(p, krhlp.size() * 2 + 2, token));) {
        if (!token[0] || sysdir_expand(token) != 0 || !token[0]) continue;
        const std::string f = token;
        // Folder order outranks the extension: a .hlp in an earlier folder wins over a .krhlp in a
        // later one.
        const std::string cands[4] = {f + krhlp, f + hlp, f + sub + "/" + krhlp, f + sub + "/" + hlp};
        for (const auto &c : cands)
            if (candidate_opens(c, path)) return copy_out(path, path_out);
    }
    return false;
}

bool adopath_find_profile(char *name)
{
    std::string text;
    if (!name || !adopath_text(text, false)) return false;
    size_t n = std::strlen(name);
    // Keeps 5286 - n below from wrapping around to a huge limit.
    if (n >= 5286) return false;
    char token[PATH_BUF_SIZE];
    char path[PATH_BUF_SIZE];
    for (const char *p = text.c_str(); (p = next_token(p, 5286 - n, token));) {
        if (!token[0] || sysdir_expand(token) != 0 || !token[0]) continue;
        std::string f = token;
        if (f.empty()) continue;
        if (f.back() != '/') f += '/';
        if (candidate_opens(f + name, path)) return copy_out(path, name);
    }
    return false;
}

// The order is the installation folder (if asked for, and the name is relative), the name against
// the current folder, the PATH folders, the home folder, and last the installation folder. On
// success name is overwritten, so it needs PATH_BUF_SIZE bytes.
bool sysfile_find(char *name, int installation_first)
{
    if (!name || !name[0]) return false;
    char path[PATH_BUF_SIZE];
    auto try_join = [&](const std::string &folder) {
        if (folder.empty()) return false;
        char joined[PATH_BUF_SIZE];
        if (path_join(joined, folder.c_str(), name) != 0) return false;
        return candidate_opens(joined, path) && copy_out(path, name);
    };
    bool relative = name[0] != '.' && name[0] != '/' && name[0] != '~';
    if (installation_first && relative && try_join(sysdirs.korva)) return true;
    {
        char abs[PATH_BUF_SIZE];
        // Works on a copy, because the later steps still need the name as given.
        if (copy_out(name, abs) && path_make_absolute(abs) == 0 && candidate_opens(abs, path))
            return copy_out(path, name);
    }
    // PATH separates its folders with ":" on this system.
    const std::string &pv = sysdirs.env_path;
    // For "/bin:/usr/bin" (13 bytes) the pieces start at 0 and 5, then a becomes 14 and the loop
    // ends. An empty PATH gives one empty piece, which is skipped.
    for (size_t a = 0; a <= pv.size();) {
        size_t b = pv.find(':', a);
        if (b == std::string::npos) b = pv.size();
        std::string folder = pv.substr(a, b - a);
        size_t lead = folder.find_first_not_of(' ');
        folder = lead == std::string::npos ? std::string() : folder.substr(lead);
        if (!folder.empty()) {
            if (folder.back() != '/') folder += '/';
            if (candidate_opens(folder + name, path)) return copy_out(path, name);
        }
        a = b + 1;
    }
    if (try_join(sysdirs.env_home)) return true;
    return try_join(sysdirs.korva);
}

// Returns 2, with path unchanged, when the result does not fit. From "/home/u", "./a.do" becomes
// "/home/u/a.do"; ".." parts are not resolved.
int path_make_absolute(char *path, size_t size)
{
    if (!path) return 0;
    std::string p = path;
    // A web address is already complete: it goes to the download, never
    // behind the current folder.
    if (path_is_url(path) || p[0] == '~' || p[0] == '/') {
        // absolute already
    } else {
        std::string cwd;
        if (plat_getcwd(cwd) == 0) {
            if (p.compare(0, 2, "./") == 0) p.erase(0, 2);
            if (cwd.empty() || cwd.back() != '/') cwd += '/';
            p = cwd + p;
        }
    }
    // "." in the root folder gives "/.", which must keep its slash; elsewhere "/home/u/." becomes
    // "/home/u".
    if (p == "/.") p = "/";
    else if (p.size() > 2 && p.compare(p.size() - 2, 2, "/.") == 0) p.erase(p.size() - 2);
    if (p.size() + 1 > size) return 2;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return 0;
}

// Changes src as well: a closing quote is cut off in place. dst must hold PATH_BUF_SIZE bytes, and
// longer text is truncated.
void path_display_form(char *dst, char *src)
{
    const auto begins_with = [](const char *text, const char *head) {
        return std::strncmp(text, head, std::strlen(head)) == 0;
    };
    const size_t len = std::strlen(src);
    if (len > 0 && src[len - 1] == '"') src[len - 1] = '\0';
    const char *from = src[0] == '"' ? src + 1 : src;
    std::strncpy(dst, from, PATH_BUF_SIZE - 1);
    // strncpy writes no NUL when the source fills the whole count.
    dst[PATH_BUF_SIZE - 1] = '\0';
    // Paths keep this host's "/" separators, so that an entry names a file
    // that can be opened again.
    if (!begins_with(dst, "http://") && !begins_with(dst, "https://")) path_make_absolute(dst, PATH_BUF_SIZE);
}
