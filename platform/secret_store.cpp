// The per-user secrets file.
#include "platform/secret_store.h"

#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <vector>

#include "platform/settings_store.h"

namespace {

const char HEX[] = "0123456789abcdef";

std::string to_hex(const std::string &v)
{
    std::string out;
    for (unsigned char c : v) {
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
    return out;
}

bool from_hex(const std::string &h, std::string &out)
{
    if (h.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < h.size(); i += 2) {
        const char *a = std::strchr(HEX, h[i]), *b = std::strchr(HEX, h[i + 1]);
        if (!a || !b || !h[i] || !h[i + 1])
            return false;
        out += (char)(((a - HEX) << 4) | (b - HEX));
    }
    return true;
}

std::map<std::string, std::string> parse(const std::string &text)
{
    std::map<std::string, std::string> m;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t eq = line.find('=');
        std::string value;
        if (eq != std::string::npos && from_hex(line.substr(eq + 1), value))
            m[line.substr(0, eq)] = value;
    }
    return m;
}

}  // namespace

int secret_path(std::string &out)
{
    const char *env = std::getenv("KORVA_PREFS");
    if (env && *env) {
        out = std::string(env) + ".secrets";
        return 0;
    }
    std::string settings;
    if (settings_path(settings) != 0)
        return 1;
    size_t cut = settings.rfind('/');
    out = (cut == std::string::npos ? std::string(".") : settings.substr(0, cut)) + "/secrets";
    return 0;
}

int secret_get(const char *name, std::string &value)
{
    std::string path, text;
    if (!name || secret_path(path) != 0)
        return 1;
    try {
        if (!plat_read_file(path, text, true, SETTINGS_MAX_BYTES))
            return 1;
        auto m = parse(text);
        auto it = m.find(name);
        if (it == m.end())
            return 1;
        value = it->second;
        return 0;
    } catch (const std::exception &) {
        errno = ENOMEM;
        return 1;
    }
}

int secret_set(const char *name, const std::string &value)
{
    std::string path, text;
    if (!name || !*name || std::strchr(name, '=') || std::strchr(name, '\n') || secret_path(path) != 0)
        return 1;
    size_t cut = path.rfind('/');
    std::string dir = cut == std::string::npos ? std::string(".") : path.substr(0, cut);
    if (plat_make_dirs(dir, 0700) != 0)
        return 1;
    std::string out;
    try {
        if (!plat_read_file(path, text, true, SETTINGS_MAX_BYTES))
            return 1;
        auto m = parse(text);
        if (value.empty())
            m.erase(name);
        else
            m[name] = value;
        for (const auto &kv : m)
            out += kv.first + "=" + to_hex(kv.second) + "\n";
    } catch (const std::exception &) {
        errno = ENOMEM;
        return 1;
    }
    return plat_write_file_atomic(dir, path, out);
}
