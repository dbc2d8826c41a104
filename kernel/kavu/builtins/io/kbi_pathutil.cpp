// Native path utilities of the Kavu path built-ins.
#include "kernel/kavu/builtins/io/kbi_pathutil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "kernel/interp/core/files/path_rules.h"

namespace {

// Splits slash-separated paths into cleaned component lists, and builds relative paths, resolved
// paths, percent-encoding and folder creation and removal around them. The two path functions work
// on text alone through the splitter below and never look at the disk, so symbolic links play no
// part in how ".." is resolved. Only the folder maker and the remover call the system, and they
// report failure as a negated errno.
std::vector<std::string> components(const std::string &p)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string c = p.substr(i, j - i);
        if (c.empty() || c == ".") {
        } else if (c == "..") {
            // A ".." cancels the last kept name. With nothing to cancel it is dropped in a rooted
            // path but kept in a relative one: "/../b" gives b, while "a/../../b" gives .. and b.
            if (!out.empty() && out.back() != "..") out.pop_back();
            else if (p.empty() || p[0] != '/') out.push_back(c);
        } else {
            out.push_back(c);
        }
        i = j + 1;
    }
    return out;
}

int hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int kbi_pu_relative(const std::string &target, const std::string &base, const std::string &sep, std::string *out)
{
    if (path_is_url(target.c_str()) || path_is_url(base.c_str())) return 1;
    const bool ta = !target.empty() && target[0] == '/', ba = !base.empty() && base[0] == '/';
    if (ta != ba) return 1;
    const std::vector<std::string> t = components(target), b = components(base);
    size_t common = 0;
    while (common < t.size() && common < b.size() && t[common] == b[common]) ++common;
    // A relative base that climbs above its start cannot be left by "..".
    for (size_t k = common; k < b.size(); ++k)
        if (b[k] == "..") return 1;
    // One ".." leaves each base component past the shared ones. Target "/a/b/c" with base "/a/d"
    // shares a, so the parts are .., b and c.
    std::vector<std::string> parts(b.size() - common, "..");
    parts.insert(parts.end(), t.begin() + static_cast<std::ptrdiff_t>(common), t.end());
    if (parts.empty()) {
        *out = ".";
        return 0;
    }
    out->clear();
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) *out += sep;
        *out += parts[k];
    }
    return 0;
}

std::string kbi_pu_resolve(const std::string &base, const std::string &path)
{
    std::string whole = !path.empty() && path[0] == '/' ? path : base.empty() ? path : base + "/" + path;
    const bool absolute = !whole.empty() && whole[0] == '/';
    std::string out = absolute ? "/" : "";
    const std::vector<std::string> c = components(whole);
    for (size_t k = 0; k < c.size(); ++k) {
        if (k) out += '/';
        out += c[k];
    }
    return out.empty() ? "." : out;
}

std::string kbi_pu_urlencode(const std::string &text, bool plus_space)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The byte must be unsigned: as a negative char, c >> 4 would index outside digits. Byte 0xE9
    // becomes "%E9".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ' && plus_space) {
            out += '+';
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

int kbi_pu_urldecode(const std::string &text, std::string *out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            *out += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: "%41" passes with i + 2 = 2 below size 3, "%4"
            // fails.
            if (i + 2 >= text.size()) return 1;
            const int h = hex(text[i + 1]), l = hex(text[i + 2]);
            if (h < 0 || l < 0) return 1;
            *out += static_cast<char>(h * 16 + l);
            i += 2;
        } else {
            *out += text[i];
        }
    }
    return 0;
}

int kbi_pu_make_directory(const std::string &path)
{
    if (path.empty()) return -ENOENT;
    for (size_t i = 1; i <= path.size(); ++i) {
        // Each prefix ending before a slash is made in turn, then the whole path. Starting at 1
        // keeps a leading slash from giving an empty name.
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        // EEXIST also comes back for a plain file, so the stat after the loop decides whether the
        // path really is a folder.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return -errno;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -errno;
    return S_ISDIR(st.st_mode) ? 0 : -ENOTDIR;
}

int kbi_pu_remove(const std::string &path)
{
    struct stat st;
    // lstat does not follow a symbolic link, so a link to a folder is itself unlinked and its
    // target stays.
    if (path.empty() || lstat(path.c_str(), &st) != 0) return -ENOENT;
    const int rc = S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
    return rc == 0 ? 0 : -errno;
}
