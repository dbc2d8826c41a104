// The file layer. Names are UTF-8 and go to the system as they are; a
// leading "~" is expanded before a name is opened, and a name that would
// not fit the path buffer is refused with the file message rather than cut.
#include "kernel/interp/core/files/file_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/process.h"

file_layer_state file_layer;
file_url_hooks file_url_hook;

namespace {

// Files are created readable and writable; the user's umask narrows it.
constexpr int CREATE_MODE = 0666;

bool quiet(int flags) { return (flags & FOPEN_QUIET) != 0; }

void download_error_clear()
{
    if (file_url_hook.error_clear) file_url_hook.error_clear();
}

// Prints at output level lvl and puts the level back afterwards.
struct level_scope {
    uint8_t saved;
    explicit level_scope(uint8_t lvl) : saved(interp.output_level) { interp.output_level = lvl; }
    ~level_scope() { interp.output_level = saved; }
};

void note_not_found(const char *name)
{
    level_scope lv(1);
    disp_text("(note: file ");
    if (name && name[0]) {
        disp_text(name);
        disp_text(" ");
    }
    disp_text("not found)");
    disp_newline();
}

// Copies name into buf with "~" expanded; false when it does not fit.
bool local_name(const char *name, std::string &buf)
{
    if (std::strlen(name) + 1 > PATH_BUF_SIZE) return false;
    char tmp[PATH_BUF_SIZE];
    std::strcpy(tmp, name);
    if (path_expand_home(tmp, 1, sizeof tmp) == 2) return false;
    buf = tmp;
    return true;
}

// A FIFO, symbolic links followed. Writing to one waits for a reader, and
// once it has one, for that reader to take each block: no file to write.
bool is_fifo(const char *path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

// The refusal of what is no file to write (a FIFO, a folder, a link that
// may not be written through): 601 after "file NAME is not a regular file"
// unless quiet.
int refuse_not_regular(const char *name, int flags)
{
    if (!quiet(flags)) file_not_regular(name);
    return 601;
}

// Waits ms milliseconds in short steps, polling for Break; false when
// Break ended the wait.
bool wait_polling(int ms)
{
    uint32_t start = plat_clock_ms();
    while ((int)(plat_clock_ms() - start) < ms) {
        win_poll_now();
        if (interp.break_flag) return false;
        plat_sleep_ms(5);
    }
    return true;
}

int slot_of(int fd)
{
    if (fd < 0) return -1;
    for (int i = 0; i < FILE_URL_SLOTS; ++i)
        if (file_layer.url_slot[i] == fd) return i;
    return -1;
}

void slot_name(int i, char *out, size_t size) { temp_filename(out, 'W', i, 0, size); }

// Opens a local path for reading. With FOPEN_REGULAR nothing waits and what
// is no regular file sets *irregular (-1 then); with FOPEN_NO_SPECIAL the same
// for a FIFO only. Otherwise a FIFO's open, which waits for a writer, waits
// in steps that notice Break: -2 when Break ended it (code 1, no message).
// Else the descriptor, or -1.
int open_reading(const char *path, int flags, bool *irregular)
{
    if (flags & FOPEN_REGULAR) {
        const int fd = plat_open_regular(path);
        if (fd == -2) *irregular = true;
        return fd < 0 ? -1 : fd;
    }
    if (flags & FOPEN_NO_SPECIAL) {
        const int fd = plat_open_no_special(path);
        if (fd == -2) *irregular = true;
        return fd < 0 ? -1 : fd;
    }
    struct stat st {};
    if (::stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) return plat_open_read_stoppable(path, win_break_now);
    return file_open_flags(path, O_RDONLY);
}

}  // namespace

int file_open_flags(const char *name, int oflags)
{
    if (!name) return -1;
    return open(name, oflags | O_CLOEXEC);
}

int file_open_mode(const char *name, int oflags, int pmode)
{
    if (!name) return -1;
    return open(name, oflags | O_CLOEXEC, pmode);
}

bool file_no_descriptor(int err) { return err == EMFILE || err == ENFILE; }

int file_open_failed(int rc, const char *name, int err, bool quiet_flag)
{
    if (file_no_descriptor(err)) rc = 681;
    if (quiet_flag) return rc;
    return rc == 681 ? err_report(681) : file_error_rc(rc, name);
}

int file_open(char *name, int flags, char *name_out, size_t name_out_size)
{
    download_error_clear();
    if (!name) return -601;
    // A name given between double quotes loses them; a quote that only
    // begins the name is part of it (a file may be called "q.do).
    if (const size_t n = std::strlen(name); n >= 2 && name[0] == '"' && name[n - 1] == '"') {
        std::memmove(name, name + 1, n - 2);
        name[n - 2] = '\0';
    }
    if (is_url(name)) return url_open_read(name, flags, name_out, name_out_size);
    if (name_out) {
        if (std::strlen(name) + 1 > name_out_size) {
            if (!quiet(flags)) file_error_rc(603, name);
            return -603;
        }
        std::strcpy(name_out, name);
    }
    return file_open_local(name, flags);
}

int file_open_local(const char *name, int flags)
{
    if (flags & FOPEN_APPEND) return file_open_append(name, flags);
    std::string path;
    if (!local_name(name, path)) {
        if (!quiet(flags)) file_error_rc(603, name);
        return -603;
    }
    bool device = false;
    if ((flags & FOPEN_DEVICE) && !path.empty() && path.back() == ':') {
        path.pop_back();
        device = true;
    }
    if (flags & FOPEN_WRITE) {
        if (device || (flags & FOPEN_NO_EXIST_RULES)) {
            // A named device, or a writer's own new file: opened as it is.
            if (is_fifo(path.c_str())) return -refuse_not_regular(name, flags);
            int fd = file_open_mode(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, CREATE_MODE);
            if (fd < 0) return -file_open_failed(603, name, errno, quiet(flags));
            return fd;
        }
        file_entry_kind kind = ENTRY_NONE;
        const bool replace = (flags & FOPEN_REPLACE) != 0;
        if (int r = file_write_target(name, path.c_str(), replace, flags, &kind)) return -r;
        if (replace) {
            if (kind == ENTRY_REGULAR || kind == ENTRY_LINK) {
                // The entry goes (a link as a link, what it names kept) and
                // the new file is made in its place.
                int r = file_check_replace(path.c_str(), !quiet(flags));
                if (r) return -r;
            } else if (kind == ENTRY_NONE && !quiet(flags)) {
                note_not_found(name);
            }
        }
        // A device is written where it is; anything else is made new, never
        // through a link that appeared since the look above.
        const int oflags = kind == ENTRY_DEVICE ? O_RDWR | O_TRUNC : O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        int fd = file_open_mode(path.c_str(), oflags, CREATE_MODE);
        if (fd < 0) return -file_open_failed(603, name, errno, quiet(flags));
        return fd;
    }
    bool irregular = false;
    int fd = open_reading(path.c_str(), flags, &irregular);
    if (fd == -2) return -1;
    int err = errno;
    if (fd < 0 && !irregular && !file_no_descriptor(err) && (flags & FOPEN_SYSFILE) && path[0] != '.' &&
        path[0] != '/') {
        char found[PATH_BUF_SIZE];
        if (path.size() + 1 <= sizeof found) {
            std::strcpy(found, path.c_str());
            if (sysfile_find(found, 0)) {
                fd = open_reading(found, flags, &irregular);
                err = errno;
            }
            if (fd == -2) return -1;
        }
    }
    if (irregular) {
        if (!quiet(flags)) file_not_regular(name);
        return -601;
    }
    if (fd < 0) return -file_open_failed(601, name, err, quiet(flags));
    struct stat st {};
    // A folder opens for reading on this system but is no file: refused
    // here, at the open, rather than by the first read.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        if (!quiet(flags)) file_error_rc(603, name);
        return -603;
    }
    return fd;
}

int file_open_whole(const char *path, const char *name, bool quiet, bool update)
{
    const int fd = plat_open_regular(path, update);
    if (fd != -2)
        return fd;
    if (!quiet) file_not_regular(name ? name : path);
    return -601;
}

bool file_names_fifo(const char *name)
{
    std::string path;
    struct stat st {};
    return file_local_path(name, &path) && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool file_names_special(const char *name)
{
    std::string path;
    struct stat st {};
    return file_local_path(name, &path) && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

bool file_names_irregular(const char *name)
{
    std::string path;
    return file_local_path(name, &path) && plat_irregular(path.c_str());
}

int file_not_regular(const char *name)
{
    level_scope lv(3);
    file_error_msg(name, FILE_NOT_REGULAR);
    return 601;
}

file_entry_kind file_entry_at(const char *path)
{
    struct stat st {};
    if (!path || ::lstat(path, &st) != 0) return ENTRY_NONE;
    if (S_ISREG(st.st_mode)) return ENTRY_REGULAR;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return ENTRY_DEVICE;
    if (!S_ISLNK(st.st_mode)) return ENTRY_IRREGULAR;
    // A link is looked through only to see whether it names something that
    // could never be a file (a FIFO, whose open would wait, a device, a
    // folder); a dangling link is a link like any other.
    if (::stat(path, &st) != 0 || S_ISREG(st.st_mode)) return ENTRY_LINK;
    return ENTRY_IRREGULAR;
}

int file_write_target(const char *name, const char *path, bool replace, int flags, file_entry_kind *kind)
{
    const file_entry_kind k = file_entry_at(path);
    if (kind) *kind = k;
    if (k == ENTRY_IRREGULAR) return refuse_not_regular(name, flags);
    if (k != ENTRY_NONE && !replace) {
        if (!quiet(flags)) file_error_rc(602, name);
        return 602;
    }
    return 0;
}

int file_append_target(const char *name, const char *path, int flags, file_entry_kind *kind)
{
    const file_entry_kind k = file_entry_at(path);
    if (kind) *kind = k;
    if (k == ENTRY_IRREGULAR || k == ENTRY_LINK) return refuse_not_regular(name, flags);
    return 0;
}

int file_open_append(const char *name, int flags)
{
    std::string path;
    if (!local_name(name, path)) {
        if (!quiet(flags)) file_error_rc(603, name);
        return -603;
    }
    bool device = false;
    if (!path.empty() && path.back() == ':') {
        path.pop_back();
        device = true;
    }
    if (is_fifo(path.c_str())) return -refuse_not_regular(name, flags);
    int create = O_RDWR | O_CREAT | O_TRUNC;
    if (!device) {
        // Added to only when it is a file (or a device) of its own: never
        // through a link, whose target the lines would change.
        file_entry_kind kind = ENTRY_NONE;
        if (int r = file_append_target(name, path.c_str(), flags, &kind)) return -r;
        if (kind != ENTRY_NONE) {
            int fd = file_open_flags(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW);
            if (fd >= 0) return fd;
            if (file_no_descriptor(errno)) return -file_open_failed(603, name, errno, quiet(flags));
        } else if (!quiet(flags)) {
            note_not_found(name);
        }
        create = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    int fd = file_open_mode(path.c_str(), create, CREATE_MODE);
    if (fd < 0) return -file_open_failed(603, name, errno, quiet(flags));
    return fd;
}

int file_open_rw(const char *name, int flags)
{
    if (!name) return -1;
    std::string path;
    if (!local_name(name, path)) return -1;
    if (!path.empty() && path.back() == ':') return -1;
    // A FIFO would hold the open (for reading) or every write after it.
    if (is_fifo(path.c_str())) {
        errno = EINVAL;
        return -1;
    }
    return file_open_flags(path.c_str(), (flags & FOPEN_WRITE) ? O_RDWR : O_RDONLY);
}

int url_open_read(const char *url, int flags, char *name_out, size_t name_out_size)
{
    if (name_out && name_out_size) name_out[0] = '\0';
    if (!file_layer.checksum) flags |= FOPEN_NOCHECKSUM;
    if (flags & (FOPEN_WRITE | FOPEN_APPEND)) {
        if (!quiet(flags)) err_report(633);
        return -633;
    }
    if ((flags & FOPEN_NO_URL) || !file_url_hook.fetch) {
        if (!quiet(flags)) err_report(632);
        return -632;
    }
    int slot = -1;
    for (int i = 0; i < FILE_URL_SLOTS && slot < 0; ++i)
        if (file_layer.url_slot[i] == -1) slot = i;
    if (slot < 0) {
        if (!quiet(flags)) err_report(681);
        return -681;
    }
    char tmp[PATH_BUF_SIZE];
    if (temp_filename(tmp, 'W', slot, 0, sizeof tmp) != 0) {
        if (!quiet(flags)) file_error_rc(603, url);
        return -603;
    }
    if (name_out) {
        if (std::strlen(tmp) + 1 > name_out_size) {
            if (!quiet(flags)) file_error_rc(603, url);
            return -603;
        }
        std::strcpy(name_out, tmp);
    }
    unlink(tmp);
    // The slot is held while the copy is fetched and tested.
    file_layer.url_slot[slot] = -2;
    int r = file_url_hook.fetch(url, tmp, flags);
    if (r) {
        file_layer.url_slot[slot] = -1;
        unlink(tmp);
        return -r;
    }
    if (!(flags & FOPEN_NOCHECKSUM) && file_url_hook.checksum) {
        r = file_url_hook.checksum(url, tmp);
        if (r) {
            level_scope lv(3);
            disp_text(url);
            disp_text(" not downloaded");
            disp_newline();
            file_layer.url_slot[slot] = -1;
            file_unlink(tmp);
            return -r;
        }
    }
    int fd = file_open_local(tmp, flags & ~FOPEN_QUIET);
    if (fd < 0) {
        file_layer.url_slot[slot] = -1;
        file_unlink(tmp);
        return fd;
    }
    file_layer.url_slot[slot] = fd;
    return fd;
}

long file_read_stoppable(int fd, void *buf, size_t n)
{
    win_poll(winpoll.pollrate[0]);
    return plat_read_stoppable(fd, buf, n, win_break_now);
}

long file_read_full(int fd, void *buf, size_t n, size_t *kept)
{
    char *p = static_cast<char *>(buf);
    size_t got = 0;
    if (kept) *kept = 0;
    while (got < n) {
        const long k = file_read_stoppable(fd, p + got, n - got);
        if (k < 0) {
            if (kept) *kept = got;
            return k;
        }
        if (k == 0) break;
        got += static_cast<size_t>(k);
    }
    return static_cast<long>(got);
}

int file_close(int fd)
{
    int slot = slot_of(fd);
    int rc = close(fd);
    if (slot >= 0) {
        char tmp[PATH_BUF_SIZE];
        slot_name(slot, tmp, sizeof tmp);
        file_unlink(tmp);
        file_layer.url_slot[slot] = -1;
    }
    return rc;
}

int file_unlink(const char *name)
{
    if (!name || !name[0]) return -1;
    std::string target = name;
    if (file_layer.moveunlink) {
        char bare[128];
        temp_filename(bare, 'U', file_layer.unlink_counter, 1, sizeof bare);
        file_layer.unlink_counter = file_layer.unlink_counter >= 10000 ? 1 : file_layer.unlink_counter + 1;
        std::string folder;
        size_t slash = target.rfind('/');
        if (slash != std::string::npos) folder = target.substr(0, slash + 1);
        std::string moved = folder + bare;
        if (rename(name, moved.c_str()) == 0) target = moved;
    }
    int rc = unlink(target.c_str());
    if (rc != 0 && (errno == EACCES || errno == EPERM) && file_layer.unlinktimeout != 0) {
        // Access denied: at most two more attempts, each after a wait.
        for (int attempt = 1; attempt < 3 && rc != 0; ++attempt) {
            if (!wait_polling(file_layer.unlinktimeout)) break;
            rc = unlink(target.c_str());
            if (rc != 0 && errno != EACCES && errno != EPERM) break;
        }
    } else if (file_layer.postunlinktimeout != 0) {
        wait_polling(file_layer.postunlinktimeout);
    }
    // Not deleted (a folder, a file held elsewhere): it keeps its own name
    // rather than the temporary one it was given.
    if (rc != 0 && target != name) {
        const int err = errno;
        rename(target.c_str(), name);
        errno = err;
    }
    return rc;
}

int file_check_replace(const char *name, int verbose)
{
    // Only a regular file or a symbolic link is made room for: a link is
    // removed as a link (what it names is kept), a device's node, a FIFO or
    // a folder never, and the probe below would wait on a FIFO.
    const file_entry_kind kind = file_entry_at(name);
    if (kind == ENTRY_LINK) {
        if (file_unlink(name) == 0) return 0;
        return verbose ? file_erase_refused(name) : 608;
    }
    if (kind == ENTRY_IRREGULAR || kind == ENTRY_DEVICE) {
        if (verbose) file_error_rc(608, name);
        return 608;
    }
    int fd = file_open_flags(name, O_WRONLY);
    if (fd >= 0) {
        close(fd);
        if (file_unlink(name) == 0) return 0;
        return verbose ? file_erase_refused(name) : 608;
    }
    return file_open_failed(608, name, errno, !verbose);
}

bool file_local_path(const char *name, std::string *out)
{
    if (!name) return false;
    if (name[0] == '"') ++name;
    return local_name(name, *out);
}

int file_out_open(file_out *f, const char *name, bool replace, int flags)
{
    download_error_clear();
    f->fd = -1;
    f->temp.clear();
    f->name = name ? name : "";
    if (!f->name.empty() && f->name[0] == '"') f->name.erase(0, 1);
    if (is_url(f->name.c_str())) {
        if (!quiet(flags)) err_report(633);
        return 633;
    }
    if (!local_name(f->name.c_str(), f->path)) {
        if (!quiet(flags)) file_error_rc(603, f->name.c_str());
        return 603;
    }
    file_entry_kind kind = ENTRY_NONE;
    if (int r = file_write_target(f->name.c_str(), f->path.c_str(), replace, flags, &kind)) return r;
    if (kind == ENTRY_REGULAR || kind == ENTRY_DEVICE) {
        // Only a file that could be written may be replaced. A link is
        // replaced as a link: what it names is not looked at.
        int probe = file_open_flags(f->path.c_str(), O_WRONLY | O_NOFOLLOW);
        if (probe < 0) return file_open_failed(608, f->name.c_str(), errno, quiet(flags));
        if (kind == ENTRY_DEVICE) {
            f->fd = probe;
            return 0;
        }
        close(probe);
    } else if (kind == ENTRY_NONE && replace && !quiet(flags)) {
        note_not_found(f->name.c_str());
    }
    f->fd = file_temp_beside(f->path.c_str(), &f->temp);
    if (f->fd < 0) {
        const int err = errno;
        f->temp.clear();
        return file_open_failed(603, f->name.c_str(), err, quiet(flags));
    }
    return 0;
}

int file_out_commit(file_out *f)
{
    if (f->fd < 0) return 693;
    const int closed = close(f->fd);
    f->fd = -1;
    if (f->temp.empty()) return closed == 0 ? 0 : 693;
    if (closed != 0) {
        unlink(f->temp.c_str());
        f->temp.clear();
        return 693;
    }
    const int moved = file_rename_over(f->temp, f->path.c_str());
    f->temp.clear();
    return moved == 0 ? 0 : 603;
}

void file_out_abandon(file_out *f)
{
    if (f->fd >= 0) close(f->fd);
    f->fd = -1;
    if (!f->temp.empty()) unlink(f->temp.c_str());
    f->temp.clear();
}

namespace {

// The process id in the name of a temporary file of file_temp_beside,
// ".korva-PID-SERIAL-MS" exactly (three runs of digits); 0 for any other
// name.
long temp_name_pid(const char *name)
{
    static const char prefix[] = ".korva-";
    if (std::strncmp(name, prefix, sizeof prefix - 1) != 0) return 0;
    const char *p = name + sizeof prefix - 1;
    long pid = 0;
    for (int run = 0; run < 3; ++run) {
        const char *start = p;
        long long v = 0;
        while (*p >= '0' && *p <= '9' && p - start < 10) v = v * 10 + (*p++ - '0');
        if (p == start || (*p >= '0' && *p <= '9')) return 0;
        if (run == 0) pid = (long)v;
        if (run < 2 && *p++ != '-') return 0;
    }
    return *p == '\0' ? pid : 0;
}

// A file changed this recently is left even when its process id is not
// running here: its writer may be at work in another process namespace.
constexpr long long TEMP_LEFT_AGE = 60;

}  // namespace

void file_temp_sweep(const char *dir)
{
    const int dfd = ::open(dir && dir[0] ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR *d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return;
    }
    const long self = (long)getpid();
    const uid_t user = geteuid();
    const long long now = (long long)time(nullptr);
    long seen = 0;
    while (const dirent *e = ::readdir(d)) {
        // A huge folder gives way to Break; what is left waits for the
        // next write.
        if ((++seen & 1023) == 0 && interp.break_flag) break;
        const long pid = temp_name_pid(e->d_name);
        if (pid == 0 || pid == self) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != user) continue;
        if (now - (long long)st.st_mtime < TEMP_LEFT_AGE) continue;
        if (!plat_pid_gone_since(pid, (long long)st.st_mtime)) continue;
        // A clock that differs from this machine's (a file server's) can
        // date a live writer's file before its start: a process of that id
        // that holds the file open is its writer, whatever the times say.
        if (plat_pid_holds_file(pid, (unsigned long long)st.st_dev, (unsigned long long)st.st_ino) != 0) continue;
        ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(d);
}

int file_temp_beside(const char *path, std::string *temp)
{
    std::string target = path ? path : "";
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    // The temporary files that writers killed before their end left here.
    file_temp_sweep(dir.c_str());
    struct stat st {};
    // The permissions of the file replaced; a link's target is none of its
    // business.
    const bool exists = ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    static uint32_t serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.korva-%ld-%u-%u", (long)getpid(), ++serial, plat_clock_ms());
        std::string candidate = dir + name;
        if (candidate.size() + 1 > PATH_BUF_SIZE) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = file_open_mode(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL, CREATE_MODE);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (exists) ::fchmod(fd, st.st_mode & 07777);
        *temp = candidate;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int file_rename_over(const std::string &temp, const char *path)
{
    // Only a regular file (or a link, or nothing) is replaced: the node of
    // a device or a FIFO is never swapped for the new file.
    struct stat st {};
    const bool special = ::lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
    if (!special && ::rename(temp.c_str(), path) == 0) return 0;
    ::unlink(temp.c_str());
    if (special) errno = EEXIST;
    return -1;
}

int file_erase_refused(const char *name)
{
    level_scope lv(3);
    std::string k = "{p 0 4 2}file " + kmcl_escape(name ? name : "") +
                    " cannot be modified or erased;\nlikely cause is read-only\ndirectory or file\n{p_end}\n";
    disp_kmcl(k.c_str());
    return 608;
}

int path_remove_tree(const char *path)
{
    if (!path || !path[0]) return -1;
    std::string p = path;
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return plat_remove_tree(p.c_str(), file_unlink);
}

void file_error_msg(const char *name, const char *msg)
{
    interp.output_level = 3;
    disp_set_style();
    // Without a name the paragraph still begins "file": "file is corrupt".
    std::string k = "{p 0 4 2}\nfile ";
    if (name && name[0]) k += kmcl_escape(name) + "\n";
    k += msg;
    k += "\n{p_end}\n";
    disp_kmcl(k.c_str());
}

int file_error_rc(int rc, const char *name)
{
    const char *msg = nullptr;
    switch (rc) {
    case 601: msg = "not found"; break;
    case 602: msg = "already exists"; break;
    case 603: msg = "could not be opened"; break;
    case 608: msg = "is read-only; cannot be modified or erased"; break;
    case 609: msg = "xp format"; break;
    case 610: msg = "not Korva format"; break;
    case 688: msg = "is corrupt"; break;
    case 692: msg = "I/O error on read"; break;
    case 693: msg = "I/O error on write"; break;
    default: break;
    }
    bool named = name && name[0];
    if (rc == 697 || rc == 698) {
        level_scope lv(1);
        if (rc == 698) disp_text("(note: ");
        if (named) {
            disp_text("file ");
            disp_text(name);
            disp_text(" ");
        } else if (rc == 698) {
            disp_text("file ");
        }
        disp_text(rc == 697 ? "saved" : "not found");
        if (rc == 698) disp_text(")");
        disp_newline();
        return rc;
    }
    level_scope lv(3);
    if (rc == 699) {
        disp_text("insufficient disk space");
        disp_newline();
        return rc;
    }
    if (rc == 661) {
        disp_text("host or ");
        file_error_msg(name, "not found");
        return rc;
    }
    char other[32];
    if (!msg) {
        std::snprintf(other, sizeof other, "error %d", rc);
        msg = other;
    }
    file_error_msg(name, msg);
    return rc;
}
