#include "kernel/interp/core/files/path_rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/files/temp_names.h"
#include "platform/paths.h"

bool path_is_url(const char *text)
{
    if (!text) return false;
    const char *p = text;
    while (std::isalnum((unsigned char)*p) || *p == '-') ++p;
    return p > text && std::strncmp(p, "://", 3) == 0;
}

bool is_url(const char *text)
{
    if (!text || std::strlen(text) < 4) return false;
    const char *p = text + 1;
    while (std::isalpha((unsigned char)*p)) ++p;
    return std::strncmp(p, "://", 3) == 0;
}

bool path_is_absolute(const char *text)
{
    if (!text || !text[0]) return false;
    return path_is_url(text) || text[0] == '/' || text[0] == '~';
}

int path_expand_home(char *path, int keep_dot, size_t size)
{
    if (!path || path[0] != '~') return 0;
    const char *rest = std::strchr(path, '/');
    std::string user = rest ? std::string(path + 1, (size_t)(rest - path - 1)) : std::string(path + 1);
    std::string home;
    int rc = user.empty() ? plat_home_dir(home) : plat_user_home(user.c_str(), home);
    if (rc != 0) return 1;
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    std::string out;
    if (!rest) out = home;
    else if (home == "/") out = rest;
    else out = home + rest;
    if (!keep_dot && out.size() > 1 && out.back() == '.') out.pop_back();
    if (out.size() + 1 > size) return 2;
    std::memcpy(path, out.c_str(), out.size() + 1);
    return 0;
}

int path_join(char *out, const char *folder, const char *relative, size_t size)
{
    if (!out || size == 0) return 2;
    std::string dir = folder ? folder : "";
    std::string rel = relative ? relative : "";
    std::string res;
    if (dir.empty()) {
        res = rel;
    } else if (rel.empty()) {
        res = dir;
    } else {
        while (!dir.empty() && rel.compare(0, 3, "../") == 0) {
            if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            size_t cut = dir.rfind('/');
            // The root folder stays: "/a" and "../../x" give "/x".
            if (cut == std::string::npos) dir.clear();
            else dir = cut == 0 ? std::string("/") : dir.substr(0, cut);
            rel.erase(0, 3);
        }
        if (dir.empty()) {
            res = rel;
        } else if (rel.empty()) {
            res = dir;
        } else {
            if (dir.back() != '/') dir += '/';
            if (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
            res = dir + rel;
        }
    }
    if (res.size() + 1 > size) {
        out[0] = '\0';
        return 2;
    }
    std::memcpy(out, res.c_str(), res.size() + 1);
    return 0;
}

char *adopath_subdir(const char *file, char *out)
{
    size_t n = file ? std::strlen(file) : 0;
    auto ends = [&](const char *ext) {
        size_t e = std::strlen(ext);
        return n > e && std::strcmp(file + n - e, ext) == 0;
    };
    if (ends(".jar")) std::strcpy(out, "jar");
    else if (ends(".resource")) std::strcpy(out, "resource");
    else if (ends(".style")) std::strcpy(out, "style");
    else {
        out[0] = n ? file[0] : '\0';
        out[1] = '\0';
    }
    return out;
}

int temp_filename(char *out, char kind, long number, int bare, size_t size)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwx";
    char num[7];
    long v = number < 0 ? 0 : number;
    for (int i = 5; i >= 0; --i) {
        num[i] = digits[v % 34];
        v /= 34;
    }
    num[6] = '\0';
    // The run's private temporary folder once start-up has made it.
    std::string folder;
    if (!bare) {
        if (!tempfiles.dir.empty()) folder = tempfiles.dir;
        else plat_temp_dir(folder);
    }
    char name[64];
    std::snprintf(name, sizeof name, "KR%c%lx_%s.tmp", kind, plat_pid(), num);
    std::string res = folder + name;
    if (res.size() + 1 > size) return 2;
    std::memcpy(out, res.c_str(), res.size() + 1);
    return 0;
}
