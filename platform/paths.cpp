/*
 * Finds folders, user and system names from the environment, the password database, /proc and
 * system calls. plat_home_dir feeds plat_xdg_dir, and plat_getcwd feeds plat_temp_dir and
 * cwd_text. Functions that fill a std::string return 0 on success and leave it unchanged on
 * failure; those that fill a caller's buffer go through copy_text, which cuts long text to fit.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Shared by the lookups by uid and by name; key is passed on untouched, so it must have the type
// that the chosen lookup casts it to.
int passwd_home(struct passwd *(*lookup)(void *, struct passwd *, char *, size_t), void *key,
                std::string &out)
{
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, hence the fallback size.
    std::vector<char> buf(hint > 0 ? (size_t)hint : 16384);
    struct passwd pw;
    struct passwd *res = lookup(key, &pw, buf.data(), buf.size());
    if (!res || !res->pw_dir || !res->pw_dir[0]) return 1;
    // pw_dir points into buf, so the text has to be copied before buf goes away.
    out = res->pw_dir;
    return 0;
}

struct passwd *by_uid(void *key, struct passwd *pw, char *buf, size_t n)
{
    struct passwd *res = nullptr;
    // A user without an entry gives return value 0 with a null res, so both that and an error
    // reach the caller as null.
    if (getpwuid_r(*static_cast<uid_t *>(key), pw, buf, n, &res) != 0) return nullptr;
    return res;
}

struct passwd *by_name(void *key, struct passwd *pw, char *buf, size_t n)
{
    struct passwd *res = nullptr;
    if (getpwnam_r(static_cast<const char *>(key), pw, buf, n, &res) != 0) return nullptr;
    return res;
}

std::string trim_blanks(const char *s)
{
    std::string t(s);
    size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = t.find_last_not_of(" \t");
    // For two blanks, "/var/tmp" and a tab, a is 2 and b is 9, so 8 characters are kept.
    return t.substr(a, b - a + 1);
}

}  // namespace

int plat_home_dir(std::string &out)
{
    const char *h = std::getenv("HOME");
    if (h && h[0]) {
        out = h;
        return 0;
    }
    uid_t uid = getuid();
    return passwd_home(by_uid, &uid, out);
}

int plat_xdg_dir(const char *env, const char *under_home, std::string &out)
{
    const char *xdg = std::getenv(env);
    // A relative value is ignored as if the variable were unset.
    if (xdg && xdg[0] == '/') {
        out = xdg;
    } else {
        std::string home;
        if (plat_home_dir(home) != 0 || home.empty())
            return 1;
        out = home + "/" + under_home;
    }
    // Trailing slashes go, but a lone "/" stays as the root.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return 0;
}

int plat_user_home(const char *user, std::string &out)
{
    if (!user || !user[0]) return 1;
    // The cast only fits the void pointer; by_name restores the const.
    return passwd_home(by_name, const_cast<char *>(user), out);
}

int plat_exe_dir(std::string &out)
{
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return 1;
        // readlink cuts silently and adds no terminator. A result that fills the buffer may be
        // incomplete, so it is read again at twice the size.
        if ((size_t)n < buf.size()) {
            std::string p(buf.data(), (size_t)n);
            size_t slash = p.rfind('/');
            if (slash == std::string::npos) return 1;
            // The slash is kept: "/opt/app/prog" gives "/opt/app/".
            out = p.substr(0, slash + 1);
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
}

int plat_temp_dir(std::string &out)
{
    std::string t;
    const char *k = std::getenv("KORVATMP");
    if (k) t = trim_blanks(k);
    // A value of blanks only counts as unset and falls through to the next choice.
    if (t.empty()) {
        const char *d = std::getenv("TMPDIR");
        if (d) t = trim_blanks(d);
    }
    if (t.empty()) t = "/tmp";
    // A relative name is taken from the folder the program is in now, so
    // that it names the same folder after a later cd.
    std::string cwd;
    // In "/home/u", "./work" becomes "/home/u/work/". If the current folder cannot be read, the
    // name stays relative.
    if (t[0] != '/' && plat_getcwd(cwd) == 0) {
        if (t.compare(0, 2, "./") == 0) t.erase(0, 2);
        t = (cwd == "/" ? cwd : cwd + "/") + t;
    }
    if (t.back() != '/') t += '/';
    out = t;
    return 0;
}

int plat_getcwd(std::string &out)
{
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            out = buf.data();
            return 0;
        }
        // ERANGE means only that the buffer is too small; other errors, such as a deleted current
        // folder, end the search.
        if (errno != ERANGE) return 1;
        buf.resize(buf.size() * 2);
    }
}

long plat_pid() { return (long)getpid(); }

#include <sys/utsname.h>

int plat_os_release(std::string &out)
{
    struct utsname u;
    if (uname(&u) != 0) return 1;
    out = u.release;
    return 0;
}

int plat_machine(std::string &out)
{
    struct utsname u;
    if (uname(&u) != 0) return 1;
    out = u.machine;
    return 0;
}

namespace {

void copy_text(char *buffer, int size, const std::string &s)
{
    if (!buffer || size <= 0) return;
    // One byte is kept for the terminator: with size 8, "/home/user" becomes "/home/u".
    size_t n = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

}  // namespace

bool cwd_text(char *buffer, int size)
{
    std::string cwd;
    if (plat_getcwd(cwd) != 0 || cwd.empty()) {
        // The buffer is emptied on failure, so the caller does not see old text.
        copy_text(buffer, size, "");
        return false;
    }
    while (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
    copy_text(buffer, size, cwd);
    return true;
}

char *user_name(char *buffer, int size)
{
    std::string name;
    struct passwd pw, *found = nullptr;
    char work[4096];
    // Looks up the effective user, while plat_home_dir asks for the real one. With neither an
    // entry nor USER set, the result is an empty string.
    if (getpwuid_r(geteuid(), &pw, work, sizeof work, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else if (const char *env = std::getenv("USER"))
        name = env;
    copy_text(buffer, size, name);
    return buffer;
}

int net_hostname(char *buffer, int size)
{
    if (!buffer || size <= 0) return 1;
    buffer[0] = '\0';
    std::string host(5288, '\0');
    // The last byte is held back and stays zero, so strlen below finds an end even if the name was
    // cut.
    if (gethostname(host.data(), host.size() - 1) != 0) return 1;
    host.resize(std::strlen(host.c_str()));
    copy_text(buffer, size, host);
    return 0;
}
