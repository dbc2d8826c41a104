#include "platform/fs.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// nftw offers no user pointer; the walk in progress keeps its callback and
// result here for the time of one call.
struct tree_walk {
    int (*remove_file)(const char *);
    int first_error;
};
thread_local tree_walk *walk_now = nullptr;

int remove_entry(const char *name, const struct stat *, int type, struct FTW *)
{
    int rc = 0;
    if (type == FTW_DP || type == FTW_D) {
        rc = unlinkat(AT_FDCWD, name, AT_REMOVEDIR) == 0 ? 0 : errno;
    } else if (type == FTW_DNR) {
        rc = EACCES;
    } else {
        rc = walk_now->remove_file(name) == 0 ? 0 : (errno ? errno : EIO);
    }
    if (rc && !walk_now->first_error) walk_now->first_error = rc;
    return 0;
}

int unlink_plain(const char *name) { return unlinkat(AT_FDCWD, name, 0); }

}  // namespace

int plat_remove_tree(const char *path, int (*remove_file)(const char *name))
{
    if (!path || !path[0]) return ENOENT;
    tree_walk w{remove_file ? remove_file : unlink_plain, 0};
    tree_walk *outer = walk_now;
    walk_now = &w;
    int rc = nftw(path, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    walk_now = outer;
    if (rc != 0 && !w.first_error) w.first_error = errno ? errno : EIO;
    return w.first_error;
}

int plat_is_dir(const char *path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int plat_file_opens(const char *path)
{
    if (!path) return 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}
