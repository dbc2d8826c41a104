#include "kernel/output/text/path_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t PARENT_PATH_MAX = 5295;   // bytes of the path whose parents are made

// The path without one final "/"; false for an empty path or "/" alone.
bool trimmed(const char *path, std::string &out)
{
    if (!path || !path[0]) return false;
    out = path;
    if (out.back() == '/') out.pop_back();
    return !out.empty();
}

}  // namespace

int path_make_dir(const char *path, int make_writable)
{
    std::string p;
    if (!trimmed(path, p)) return 1;
    if (::mkdir(p.c_str(), 0777) != 0) return 1;
    if (make_writable) {
        struct stat st;
        if (stat(p.c_str(), &st) != 0) return 1;
        if (chmod(p.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) return 1;
    }
    return 0;
}

int textwin_shortcut_copy(const char *path)
{
    if (!path || !path[0]) return 1;
    if (path_make_dir(path, 1) == 0) return 0;
    std::string parent(path, strnlen(path, PARENT_PATH_MAX));
    if (parent.back() == '/') parent.pop_back();
    size_t cut = parent.find_last_of('/');
    // A separator at the first byte is the root: nothing above it to make.
    if (cut == std::string::npos || cut == 0) return 1;
    parent.erase(cut);
    if (textwin_shortcut_copy(parent.c_str()) != 0) return 1;
    return path_make_dir(path, 1);
}

int path_remove_dir(const char *path)
{
    std::string p;
    if (!trimmed(path, p)) return 1;
    return rmdir(p.c_str()) == 0 ? 0 : 1;
}
