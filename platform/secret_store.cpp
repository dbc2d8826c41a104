// The per-user secrets file.
#include "platform/secret_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

bool read_all(const std::string &path, std::string &text)
{
    text.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buf, (size_t)n);
    }
    ::close(fd);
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

int make_dir(const std::string &dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : 1;
    size_t cut = dir.rfind('/');
    if (cut != std::string::npos && cut > 0 && make_dir(dir.substr(0, cut)) != 0)
        return 1;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST ? 0 : 1;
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
    if (!name || secret_path(path) != 0 || !read_all(path, text))
        return 1;
    auto m = parse(text);
    auto it = m.find(name);
    if (it == m.end())
        return 1;
    value = it->second;
    return 0;
}

int secret_set(const char *name, const std::string &value)
{
    std::string path, text;
    if (!name || !*name || std::strchr(name, '=') || std::strchr(name, '\n') || secret_path(path) != 0)
        return 1;
    size_t cut = path.rfind('/');
    std::string dir = cut == std::string::npos ? std::string(".") : path.substr(0, cut);
    if (make_dir(dir) != 0 || !read_all(path, text))
        return 1;
    auto m = parse(text);
    if (value.empty())
        m.erase(name);
    else
        m[name] = value;
    std::string out;
    for (const auto &kv : m)
        out += kv.first + "=" + to_hex(kv.second) + "\n";
    std::string tmp = dir + "/.korva-secrets-XXXXXX";
    std::vector<char> tmpl(tmp.begin(), tmp.end());
    tmpl.push_back('\0');
    int fd = ::mkstemp(tmpl.data());  // created with mode 0600
    if (fd < 0)
        return 1;
    ::fchmod(fd, 0600);
    bool ok = true;
    size_t done = 0;
    while (ok && done < out.size()) {
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += (size_t)n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.data(), path.c_str()) == 0)
        return 0;
    ::unlink(tmpl.data());
    return 1;
}
