#include "platform/process.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>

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
