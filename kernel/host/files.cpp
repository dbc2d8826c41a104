// The desktop's entries to file names and the kernel's folders.
#include "include/korva/host/files.h"

#include <cstring>

#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/winhost/window/file_assoc.h"
#include "kernel/winhost/window/gui_status.h"
#include "kernel/winhost/window/win_curdir.h"
#include "platform/fs.h"

// Takes path questions from the windows to the kernel's path, folder and platform helpers, so that
// both sides follow the same path rules. Entries that return std::string give the caller its own
// copy, while those with char buffers write into memory the caller supplies.
int host_file_split_path(const char *path, char *dir, char *file) { return path_split(path, dir, file); }

int host_file_list_bcal(std::vector<std::string> &names) { return adopath_list_bcal(names); }

int host_file_unlink(const char *path) { return file_unlink(path); }

// Buffers sized by HOST_PATH_MAX are filled by kernel code that counts on PATH_BUF_SIZE. A
// difference between the two stops the build here instead of letting a long path run past a
// buffer.
static_assert(HOST_PATH_MAX == PATH_BUF_SIZE, "the door's path buffers are the kernel's");

int host_file_chdir(char *folder, int quiet) { return win_chdir(folder, quiet); }

char *host_file_getcwd(char *buffer) { return win_getcwd(buffer); }

bool host_file_assoc_reset() { return file_assoc_reset(); }

std::string host_file_install_dir() { return sysdirs.korva; }

int host_file_join(char *out, const char *folder, const char *relative, size_t size)
{
    return path_join(out, folder, relative, size);
}

bool host_file_path_absolute(const char *path) { return path_is_absolute(path); }

bool host_file_is_url(const char *path) { return is_url(path); }

bool host_file_irregular(const char *path) { return plat_irregular(path); }

int host_file_open_regular(const char *path) { return plat_open_regular(path); }

int host_file_opens(const char *path) { return plat_file_opens(path); }

std::string host_file_not_regular_text(const char *name)
{
    // A null name must become "" first, because appending a null pointer to a std::string is
    // undefined.
    return std::string("file ") + (name ? name : "") + " " + FILE_NOT_REGULAR;
}
std::string host_file_local_path(const std::string &path)
{
    // Only a leading '~' needs work, and the size must stay below PATH_BUF_SIZE so that the text
    // and its final zero fit in buf. The empty test comes first and guards the look at path[0].
    if (path.empty() || path[0] != '~' || path.size() >= PATH_BUF_SIZE) return path;
    char buf[PATH_BUF_SIZE];
    // The + 1 takes the final zero along: "~/a" has size 3, and 4 bytes are copied.
    std::memcpy(buf, path.c_str(), path.size() + 1);
    // The expansion happens in place in buf. Any result other than 0 gives back the path as it was
    // typed, so the caller gets no separate sign of failure.
    return path_expand_home(buf, 1, sizeof buf) == 0 ? std::string(buf) : path;
}

// ---- the graph editor's recordings ---------------------------------------
std::string host_file_system_dir(const char *word)
{
    const std::string *dir = sysdir_of_word(word);
    // A word that names no folder gives a null pointer, which reaches the caller as an empty
    // string.
    return dir ? *dir : std::string();
}
