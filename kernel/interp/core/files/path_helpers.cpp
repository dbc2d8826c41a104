// File-name, URL and memory-size helpers.
#include "kernel/interp/core/files/path_helpers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/files/path_rules.h"

char *format_bytes_kmg(char *buffer, uint64_t n)
{
    static const struct { uint64_t unit; char c; } units[] = {
        {1ull << 30, 'g'}, {1ull << 20, 'm'}, {1ull << 10, 'k'}};
    if (n != 0)
        for (const auto &u : units)
            if (n % u.unit == 0) {
                std::snprintf(buffer, 24, "%llu%c", (unsigned long long)(n / u.unit), u.c);
                return buffer;
            }
    std::snprintf(buffer, 24, "%llu", (unsigned long long)n);
    return buffer;
}

bool parse_bytes_kmg(uint64_t *out, const char *text, uint64_t default_unit)
{
    if (!text)
        return true;
    const std::string t = text_trim(text);
    if (t.empty() || t.size() > 80 || !std::isdigit((unsigned char)t[0]))
        return true;
    size_t i = 0;
    uint64_t whole = 0;
    while (i < t.size() && std::isdigit((unsigned char)t[i])) {
        unsigned d = (unsigned)(t[i++] - '0');
        if (whole > (UINT64_MAX - d) / 10)
            return true;
        whole = whole * 10 + d;
    }
    uint64_t frac = 0, frac_scale = 1;
    bool has_frac = false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        size_t start = i;
        while (i < t.size() && std::isdigit((unsigned char)t[i])) {
            frac = frac * 10 + (uint64_t)(t[i++] - '0');
            frac_scale *= 10;
        }
        if (i == start || i - start > 3)
            return true;
        has_frac = true;
    }
    uint64_t unit = default_unit;
    bool letter = false;
    if (i < t.size()) {
        char c = (char)std::tolower((unsigned char)t[i]);
        if (c == 'k') unit = 1024;
        else if (c == 'm') unit = 1048576;
        else if (c == 'g') unit = 1073741824;
        else return true;
        letter = true;
        if (++i != t.size())
            return true;
    }
    if (has_frac && !letter)
        return true;
    if (unit != 0 && whole > UINT64_MAX / unit)
        return true;
    uint64_t value = whole * unit;
    if (has_frac && unit >= 1024)
        value += frac * unit / frac_scale;
    *out = value;
    return false;
}

bool parse_uint_text(uint64_t *out, const char *text)
{
    if (!text)
        return true;
    while (*text == ' ') ++text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    if (n == 0)
        return true;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isdigit((unsigned char)text[i]))
            return true;
        unsigned d = (unsigned)(text[i] - '0');
        if (v > (UINT64_MAX - d) / 10)
            return true;
        v = v * 10 + d;
    }
    *out = v;
    return false;
}

int path_split(const char *path, char *dir, char *file)
{
    if (dir) dir[0] = '\0';
    if (file) file[0] = '\0';
    if (!path)
        return 0;
    std::string p = path;
    auto put = [&](const std::string &d, const std::string &f) {
        if (dir) std::memcpy(dir, d.c_str(), d.size() + 1);
        if (file) std::memcpy(file, f.c_str(), f.size() + 1);
    };
    if (path_is_url(path)) {
        if (!p.empty() && p.back() == '/') p.pop_back();
        size_t scheme_end = p.find("://") + 3;
        size_t last = p.rfind('/');
        if (last == std::string::npos || last < scheme_end) {
            put(p, "");
            return (int)(p.find('/') + 1);
        }
        put(p.substr(0, last), p.substr(last + 1));
        return (int)last;
    }
    if (p == "/") {
        put("/", "");
        return 1;
    }
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t last = p.rfind('/');
    if (last == std::string::npos) {
        put("", p);
        return 0;
    }
    // A file in the root folder keeps "/" as its folder.
    std::string d = last == 0 ? std::string("/") : p.substr(0, last);
    put(d, p.substr(last + 1));
    return (int)last;
}

const char *path_basename(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int path_drive_alias(char *text)
{
    const char *p = text[0] == '"' ? text + 1 : text;
    if (std::strcmp(p, "CD") != 0)
        return 0;
    std::string root = "/media/cdrom/";
    std::ifstream mounts("/proc/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream ls(line);
        std::string dev, mnt, type;
        if ((ls >> dev >> mnt >> type) && (type == "iso9660" || type == "udf")) {
            root = mnt + "/";
            break;
        }
    }
    if (root.size() < 5296)
        std::memcpy(text, root.c_str(), root.size() + 1);
    return 0;
}

int path_site_alias(char *text)
{
    const char *p = text[0] == '"' ? text + 1 : text;
    if (std::strncmp(p, "KORVA", 5) != 0 || (p[5] != '\0' && p[5] != '/'))
        return 1;
    std::string res = std::string(KORVA_SITE_URL) + (p + 5);
    if (res.size() >= 5296)
        return 1;
    std::memcpy(text, res.c_str(), res.size() + 1);
    return 0;
}

char *file_extension(char *dest, const char *name, int lookback)
{
    dest[0] = '\0';
    if (!name)
        return dest;
    int n = (int)std::strlen(name);
    if (n < 2)
        return dest;
    for (int i = n - 1, seen = 1; i >= 1 && seen < lookback; --i, ++seen) {
        char c = name[i];
        if (c == '/')
            break;
        if (c == '.') {
            std::strcpy(dest, name + i);
            break;
        }
    }
    return dest;
}

namespace {

bool ext_in(const char *name, const char *const *list)
{
    char ext[16];
    file_extension(ext, name, 9);
    if (!ext[0])
        return false;
    for (const char *const *e = list; *e; ++e)
        if (std::strcmp(ext, *e) == 0)
            return true;
    return false;
}

}  // namespace

bool file_kind_text(const char *name)
{
    static const char *const kinds[] = {".txt", ".tut", ".dct", ".raw", ".krbcal", ".csv", ".do",
                                        ".hlp", ".krhlp", ".idlg", ".dlg", ".maint", ".ihlp",
                                        ".scheme", ".kavu", ".key", ".style", ".ado", ".class",
                                        ".mnu", nullptr};
    return ext_in(name, kinds);
}

bool file_kind_installable(const char *name)
{
    static const char *const kinds[] = {".ko", ".krbcal", ".klib", ".plugin", ".hlp", ".krhlp",
                                        ".jar", ".png", ".idlg", ".dlg", ".maint", ".ihlp",
                                        ".scheme", ".kavu", ".key", ".style", ".ado", ".class",
                                        ".mnu", nullptr};
    return ext_in(name, kinds);
}
