// Clock, user, host and working-folder texts over POSIX, and the stand-ins
// for the jitter seed.
#include "kernel/interp/creturn_neighbours.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/interp/creturn_settings.h"
#include "kernel/winhost/win_prefs.h"
#include "platform/paths.h"

namespace {

// Collects facts about the process and its surroundings, such as clock, folder, user, host and
// Java settings, as texts or numbers for the caller. The folder, user and host texts are built in
// full as strings and then pass through one bounded copy, which cuts them to the buffer. The seed
// generator is the exception in keeping state: each call advances a counter in setv.
void copy_text(char *buffer, int size, const std::string &s)
{
    if (!buffer || size <= 0) return;
    size_t n = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

}  // namespace

char *clock_text(char *buffer, int want_time)
{
    static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    if (want_time) {
        std::snprintf(buffer, 32, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
        return buffer;
    }
    int year = tmv.tm_year + 1900;
    if (tmv.tm_mon < 0 || tmv.tm_mon > 11 || tmv.tm_mday < 1 || tmv.tm_mday > 31 || year < -999 ||
        year > 9999) {
        std::snprintf(buffer, 32, " invld date");
        return buffer;
    }
    // The day and year are padded with blanks to fixed widths, so the fifth of March 2024 reads "
    // 5 Mar 2024", 11 characters.
    std::snprintf(buffer, 32, "%2d %s%5d", tmv.tm_mday, months[tmv.tm_mon], year);
    return buffer;
}

bool cwd_text(char *buffer, int size)
{
    std::string cwd;
    if (plat_getcwd(cwd) != 0 || cwd.empty()) {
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
    // The strings in pw point into work, so the name is copied into a string before use. USER is
    // consulted only when the effective user has no entry.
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
    // The last byte is withheld from the call and stays NUL, so the strlen below stops even if a
    // cut name came back unterminated.
    if (gethostname(host.data(), host.size() - 1) != 0) return 1;
    host.resize(std::strlen(host.c_str()));
    copy_text(buffer, size, host);
    return 0;
}

double jitter_seed_new()
{
    // splitmix64 step: a fresh 31-bit seed on every request.
    uint64_t z = (setv.jitter_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z & 0x7fffffffull);
}

int jvm_heap_mb()
{
    char buf[64];
    auto read = [&](const char *name, long dflt) {
        winpref_get("java", name, "", buf, sizeof buf);
        char *end = nullptr;
        long v = std::strtol(buf, &end, 10);
        // The whole text must be a number: an empty text or "512m" yields the default.
        return end != buf && *end == '\0' ? v : dflt;
    };
    long init = read("java_heapinit_64", 32);
    long max = read("java_heapmax_64", 384);
    // The larger setting wins, with a floor of 64: 512 and 384 give 512, while 16 and 32 give 64.
    long mb = init > max ? init : max;
    return static_cast<int>(mb < 64 ? 64 : mb);
}

char *jvm_dll_path(char *buffer, int size)
{
    winpref_get("java", "java_vmpath_64", "", buffer, size);
    return buffer;
}
