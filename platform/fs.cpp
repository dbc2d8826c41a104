/*
 * Wraps POSIX calls to remove directory trees, test and open files without hanging on a FIFO, read
 * or replace whole files, and probe locks and free space. The functions that return a descriptor
 * share one sequence: open with O_NONBLOCK, look at the type with fstat, then clear the flag so
 * that later reads block as usual. Asking the descriptor instead of the name ties the answer to
 * the file really opened. The one piece of shared state is the thread-local walk_now, which links
 * plat_remove_tree to its nftw callback.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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
    // FTW_DEPTH reports a directory after its contents, so it is empty by now unless a removal
    // inside it failed.
    if (type == FTW_DP || type == FTW_D) {
        rc = unlinkat(AT_FDCWD, name, AT_REMOVEDIR) == 0 ? 0 : errno;
    } else if (type == FTW_DNR) {
        // An unreadable directory was not descended into, so its removal is not even tried.
        rc = EACCES;
    } else {
        // A callback may fail without setting errno; EIO keeps that from passing as success.
        rc = walk_now->remove_file(name) == 0 ? 0 : (errno ? errno : EIO);
    }
    // Only the first error is kept: if a file fails with EACCES, its parent then fails with
    // ENOTEMPTY, and the caller still gets EACCES. Returning 0 makes nftw go on.
    if (rc && !walk_now->first_error) walk_now->first_error = rc;
    return 0;
}

int unlink_plain(const char *name) { return unlinkat(AT_FDCWD, name, 0); }

}  // namespace

int plat_remove_tree(const char *path, int (*remove_file)(const char *name))
{
    if (!path || !path[0]) return ENOENT;
    tree_walk w{remove_file ? remove_file : unlink_plain, 0};
    // Saving the outer walk lets remove_file itself start another tree removal on this thread.
    tree_walk *outer = walk_now;
    walk_now = &w;
    // nftw holds at most 16 directories open at a time; deeper trees cost reopening, not failure.
    int rc = nftw(path, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    walk_now = outer;
    // The callback returns 0 throughout, so a nonzero rc is nftw's own failure, such as a missing
    // path.
    if (rc != 0 && !w.first_error) w.first_error = errno ? errno : EIO;
    return w.first_error;
}

int plat_is_dir(const char *path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool plat_irregular(const char *path)
{
    struct stat st {};
    return path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

int plat_file_opens(const char *path)
{
    if (!path) return 0;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

int plat_open_regular(const char *path, bool update)
{
    if (!path) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // A failed fstat counts as not regular too, so -2 does not promise a meaningful errno.
        return -2;
    }
    const int fl = fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is removed; the other status flags are written back as read.
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool plat_regular_readable(const char *path)
{
    const int fd = plat_open_regular(path);
    // Covers both -1 and -2.
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int plat_open_no_special(const char *path)
{
    if (!path) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -2;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool plat_read_file(const std::string &path, std::string &text, bool no_follow, size_t max)
{
    text.clear();
    // Opened without waiting; what is no regular file (a FIFO, whose open
    // would wait for a writer, a device) cannot be read whole.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0));
    if (fd < 0)
        return errno == ENOENT;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > max) {
        ::close(fd);
        errno = EOVERFLOW;
        return false;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    char buf[8192];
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
        // text never grows past max, so the subtraction cannot wrap. With max 10000, a first read
        // of 8192 leaves 1808, and a second read of 2000 is refused.
        if (static_cast<size_t>(n) > max - text.size()) {
            ::close(fd);
            text.clear();
            errno = EOVERFLOW;
            return false;
        }
        text.append(buf, (size_t)n);
    }
    ::close(fd);
    return true;
}

int plat_make_dirs(const std::string &dir, unsigned mode)
{
    if (dir.empty())
        return 0;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : 1;
    size_t cut = dir.rfind('/');
    // Parents come first: for "a/b/c" with only "a" present, the call for "a/b" finds "a" by stat,
    // makes "a/b", and then "c" is made. A slash at position 0 is the root and ends the recursion.
    if (cut != std::string::npos && cut > 0 && plat_make_dirs(dir.substr(0, cut), mode) != 0)
        return 1;
    // EEXIST covers a folder that another process made after the stat above.
    return ::mkdir(dir.c_str(), mode) == 0 || errno == EEXIST ? 0 : 1;
}

int plat_write_file_atomic(const std::string &dir, const std::string &path, const std::string &text)
{
    // The temporary file goes into dir because rename cannot cross file systems; dir should
    // therefore be the folder that holds path.
    std::string tmp = (dir.empty() ? std::string(".") : dir) + "/.korva-XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy.
    std::vector<char> tmpl(tmp.begin(), tmp.end());
    tmpl.push_back('\0');
    int fd = ::mkstemp(tmpl.data());  // created with mode 0600
    if (fd < 0)
        return 1;
    ::fchmod(fd, 0600);
    int err = 0;   // the errno of the first failure
    // Returns false so that it can end an || chain, and records the errno before later calls
    // overwrite it.
    auto fail = [&err](int e) {
        if (!err)
            err = e ? e : EIO;
        return false;
    };
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write is no error: the loop goes on from done with what is left.
        ok = n > 0 || fail(n == 0 ? ENOSPC : errno);
        if (ok)
            done += (size_t)n;
    }
    // Synced before the rename, so that path does not come to name data that has not reached the
    // disk.
    ok = ok && (::fsync(fd) == 0 || fail(errno));
    // close stands first in the expression so that it runs even after a failed write or sync.
    ok = (::close(fd) == 0 || fail(errno)) && ok;
    if (ok && (::rename(tmpl.data(), path.c_str()) == 0 || fail(errno)))
        return 0;
    ::unlink(tmpl.data());
    // Set last, since unlink may have changed errno.
    errno = err;
    return 1;
}

int plat_file_write_locked(const char *path)
{
    int fd = open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct flock fl {};
    // Start and length stay zero, which locks the whole file however far it grows. Record locks
    // belong to a process, so one held by this process is not reported.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    int rc = 0;
    if (fcntl(fd, F_SETLK, &fl) != 0) {
        rc = errno == EACCES || errno == EAGAIN ? 1 : -1;
    } else {
        fl.l_type = F_UNLCK;
        fcntl(fd, F_SETLK, &fl);
    }
    close(fd);
    return rc;
}

long plat_read_stoppable(int fd, void *buf, unsigned long n, bool (*stop)())
{
    for (;;) {
        if (stop && stop()) return -2;
        struct pollfd p {};
        p.fd = fd;
        p.events = POLLIN;
        // The 100 ms limit bounds how long a stop request goes unnoticed. A poll failure other
        // than EINTR falls through to read, which reports the outcome.
        const int k = poll(&p, 1, 100);
        if (k == 0 || (k < 0 && errno == EINTR)) continue;
        const ssize_t got = ::read(fd, buf, n);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return static_cast<long>(got);
    }
}

int plat_open_read_stoppable(const char *path, bool (*stop)())
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        // Without a writer a FIFO opened this way reports nothing to poll
        // until one has written or has closed its end.
        for (;;) {
            if (stop && stop()) {
                ::close(fd);
                return -2;
            }
            struct pollfd p {};
            p.fd = fd;
            p.events = POLLIN;
            const int k = poll(&p, 1, 100);
            // A writer's hang-up also makes poll return above zero, so a writer that came and left
            // ends the wait.
            if (k > 0 || (k < 0 && errno != EINTR)) break;
        }
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

int plat_free_bytes(int dirfd, uint64_t *bytes)
{
    struct statvfs st;
    // The block count is in units of f_frsize: 1000 free blocks of 4096 give 4096000 bytes. On
    // failure *bytes is left untouched.
    if (fstatvfs(dirfd, &st) != 0) return errno;
    *bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return 0;
}
