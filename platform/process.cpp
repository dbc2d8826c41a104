#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char **environ;

int plat_spawn(const std::vector<std::string> &argv)
{
    if (argv.empty()) return EINVAL;
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
}

int plat_spawn_child(const std::vector<std::string> &argv, int *pid)
{
    if (argv.empty() || !pid) return EINVAL;
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int rc = posix_spawn(&child, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
    *pid = rc == 0 ? (int)child : 0;
    return rc;
}

int plat_child_poll(int pid, int *status)
{
    int st = 0;
    pid_t r;
    do {
        r = waitpid((pid_t)pid, &st, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : 0;
    return 1;
}

void plat_child_kill(int pid)
{
    if (pid <= 0) return;
    kill((pid_t)pid, SIGKILL);
    int st = 0;
    while (waitpid((pid_t)pid, &st, 0) < 0 && errno == EINTR) {
    }
}

int plat_run_output(const std::vector<std::string> &argv, const std::vector<std::string> &drop,
                    std::string *output, size_t keep)
{
    output->clear();
    if (argv.empty()) return -1;
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char *> env;
    for (char **e = environ; *e; ++e) {
        bool dropped = false;
        for (const std::string &d : drop)
            dropped |= std::strncmp(*e, d.c_str(), d.size()) == 0 && (*e)[d.size()] == '=';
        if (!dropped) env.push_back(*e);
    }
    env.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acts, fds[1], 1);
    posix_spawn_file_actions_adddup2(&acts, fds[1], 2);
    // A host that lets its children be reaped unasked (SA_NOCLDWAIT, as
    // after a program started without waiting) would leave no status to
    // wait for: children are waited for while this one runs.
    struct sigaction dfl {}, old {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, &old);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &acts, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&acts);
    close(fds[1]);
    int status = -1;
    if (rc == 0) {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            output->append(buf, std::min((size_t)n, keep - std::min(keep, output->size())));
        }
        int st = 0;
        pid_t r;
        while ((r = waitpid(pid, &st, 0)) < 0 && errno == EINTR) {
        }
        if (r == pid) status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    }
    close(fds[0]);
    sigaction(SIGCHLD, &old, nullptr);
    return status;
}

bool plat_find_program(const std::string &name, std::string &out)
{
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) {
        if (access(name.c_str(), X_OK) != 0) return false;
        out = name;
        return true;
    }
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t b = 0;
    while (b <= dirs.size()) {
        size_t e = dirs.find(':', b);
        if (e == std::string::npos) e = dirs.size();
        std::string dir = dirs.substr(b, e - b);
        if (dir.empty()) dir = ".";
        const std::string cand = dir + "/" + name;
        struct stat st;
        if (stat(cand.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(cand.c_str(), X_OK) == 0) {
            out = cand;
            return true;
        }
        b = e + 1;
    }
    return false;
}

int plat_self_exe(std::string &out)
{
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return 1;
    buf[n] = '\0';
    out = buf;
    return 0;
}

bool plat_same_file(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int plat_count_running(const std::string &path)
{
    struct stat target;
    if (stat(path.c_str(), &target) != 0) return 0;
    DIR *d = opendir("/proc");
    if (!d) return 0;
    int count = 0;
    while (struct dirent *e = readdir(d)) {
        const char *n = e->d_name;
        if (!std::isdigit(static_cast<unsigned char>(n[0]))) continue;
        std::string exe = std::string("/proc/") + n + "/exe";
        struct stat st;
        // stat follows the link to the file the process runs, also when
        // that file has lost its name.
        if (stat(exe.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) ++count;
    }
    closedir(d);
    return count;
}

namespace {

// The start of process pid in seconds since the epoch (the boot time plus
// its start in clock ticks after boot); false when it cannot be read.
bool process_start(long pid, long long *start)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "re");
    if (!f) return false;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // The program's name, in parentheses, may hold blanks: the fields are
    // counted from the last ")". The start time is the 20th field after it.
    const char *p = std::strrchr(buf, ')');
    if (!p) return false;
    ++p;
    for (int field = 0; field < 19; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    char *end = nullptr;
    const unsigned long long ticks = std::strtoull(p, &end, 10);
    if (end == p) return false;
    FILE *s = std::fopen("/proc/stat", "re");
    if (!s) return false;
    long long boot = -1;
    char line[256];
    while (std::fgets(line, sizeof line, s))
        if (std::strncmp(line, "btime ", 6) == 0) {
            boot = std::atoll(line + 6);
            break;
        }
    std::fclose(s);
    const long hz = sysconf(_SC_CLK_TCK);
    if (boot < 0 || hz <= 0) return false;
    *start = boot + (long long)(ticks / (unsigned long long)hz);
    return true;
}

}  // namespace

bool plat_pid_gone_since(long pid, long long changed)
{
    if (pid <= 0 || pid > INT_MAX) return false;
    if (kill((pid_t)pid, 0) != 0) return errno == ESRCH;
    // The boot time is counted in whole seconds: a start more than two
    // seconds after the change is surely later.
    long long start = 0;
    return process_start(pid, &start) && start > changed + 2;
}

int plat_pid_holds_file(long pid, unsigned long long dev, unsigned long long ino)
{
    if (pid <= 0 || pid > INT_MAX) return 0;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR *d = opendir(folder.c_str());
    if (!d) return errno == ENOENT ? 0 : -1;
    int held = 0;
    while (const struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        // stat follows the descriptor's link to what it has open, also a
        // file that has lost its name; nothing is opened.
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, 0) == 0 && (unsigned long long)st.st_dev == dev &&
            (unsigned long long)st.st_ino == ino) {
            held = 1;
            break;
        }
    }
    closedir(d);
    return held;
}
