// fileread(), filewrite(), fileexists() and filereaderror().
#include "kernel/expr/strings/file_funcs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/names.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

constexpr int NAME_ROOM = 5287;       // a file name of at most 5,286 bytes
constexpr int64_t PIECE = 16384;      // bytes read or written per call
constexpr char READ_ERROR[] = "fileread() error ";
constexpr int READ_ERROR_LEN = 17;
constexpr int FLAGS_READ = FOPEN_QUIET | FOPEN_UNUSED400;  // read, binary, no messages
constexpr int FLAGS_WRITE = FOPEN_WRITE | FOPEN_QUIET;

// The name argument up to its first NUL, cut to 5,286 bytes; a name in
// double quotes loses them (the file layer drops them).
void file_name(strval f, char *name)
{
    strval_copy_n(name, f, NAME_ROOM);
}

strval read_error(int k, int code)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s%d", READ_ERROR, code);
    return strval_make(k, STRVAL_TEXT, static_cast<int64_t>(std::strlen(text)) + 1, text);
}

// Reads or writes n bytes in pieces through move (fd_read_all or
// fd_write_all); false when a call fails or makes no progress (a file that
// became shorter, an I/O error, a full disk).
template <typename P, typename F>
bool move_all(int fd, P p, int64_t n, F move)
{
    while (n > 0) {
        const int want = static_cast<int>(n > PIECE ? PIECE : n);
        if (move(fd, p, want) != want) return false;
        p += want;
        n -= want;
    }
    return true;
}

bool read_all(int fd, char *p, int64_t n) { return move_all(fd, p, n, fd_read_all); }
bool write_all(int fd, const char *p, int64_t n) { return move_all(fd, p, n, fd_write_all); }

// The local path of a name ("~" expanded); false when it does not fit.
bool local_path(const char *name, char *path)
{
    if (std::strlen(name) + 1 > PATH_BUF_SIZE) return false;
    std::strcpy(path, name);
    return path_expand_home(path, 1, PATH_BUF_SIZE) != 2;
}

// Replaces the existing regular file (or link) at path through the file
// layer's file beside it (with a file's permissions), renamed over it after
// a successful close; the old entry stays as it was on any failure.
double replace_existing(const char *path, const char *bytes, int64_t n, bool link)
{
    // A link is replaced as a link: what it names is not looked at.
    if (!link) {
        int probe = file_open_flags(path, O_WRONLY | O_NOFOLLOW);
        if (probe < 0) return -608;
        ::close(probe);
    }
    std::string temp;
    int fd = file_temp_beside(path, &temp);
    if (fd < 0) return -603;
    bool ok = write_all(fd, bytes, n);
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return -691;
    }
    return file_rename_over(temp, path) == 0 ? static_cast<double>(n) : -691;
}

}  // namespace

strval bif_fileread(int k, strval f)
{
    char name[NAME_ROOM];
    file_name(f, name);
    int fd = file_open(name, FLAGS_READ);
    if (fd < 0) return read_error(k, -fd);
    // Only a regular file has a size: a device (whose end is at 0 or
    // never comes), a FIFO or a socket has none to read whole by.
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const off_t size = regular ? ::lseek(fd, 0, SEEK_END) : -1;
    if (size < 0 || size > 2147483647) {
        file_close(fd);
        return read_error(k, 691);
    }
    if (size == 0) {
        file_close(fd);
        return strval_take(k);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        file_close(fd);
        return read_error(k, 691);
    }
    strval r = strval_make(k, STRVAL_BINARY, static_cast<int64_t>(size), nullptr);
    if (!r) {
        file_close(fd);
        return nullptr;
    }
    const bool ok = read_all(fd, const_cast<char *>(strval_data(r)), static_cast<int64_t>(size));
    file_close(fd);
    if (!ok) {
        strval_free(k, r);
        return read_error(k, 691);
    }
    return r;
}

int filewrite_mode(double r)
{
    if (r == 1) return FILEWRITE_REPLACE;
    if (r == 2) return FILEWRITE_APPEND;
    return FILEWRITE_NEW;
}

double bif_filewrite(strval f, strval s, int mode)
{
    char name[NAME_ROOM];
    file_name(f, name);
    const char *bytes = strval_data(s);
    const int64_t n = strval_length(s);
    if (mode == FILEWRITE_REPLACE && !is_url(name)) {
        char path[PATH_BUF_SIZE];
        const char *plain = name[0] == '"' ? name + 1 : name;
        if (local_path(plain, path)) {
            const file_entry_kind kind = file_entry_at(path);
            if (kind == ENTRY_REGULAR || kind == ENTRY_LINK) return replace_existing(path, bytes, n, kind == ENTRY_LINK);
        }
    }
    int flags = FLAGS_WRITE;
    if (mode == FILEWRITE_REPLACE) flags |= FOPEN_REPLACE;
    if (mode == FILEWRITE_APPEND) flags |= FOPEN_APPEND;
    char opened[PATH_BUF_SIZE];
    int fd = file_open(name, flags, opened, sizeof opened);
    if (fd < 0) return fd;
    const off_t before = ::lseek(fd, 0, SEEK_END);
    if (n == 0) {
        file_close(fd);
        return 0;
    }
    if (!write_all(fd, bytes, n)) {
        // Nothing is lost: an appended file goes back to its old length,
        // and a file this call made goes.
        if (mode == FILEWRITE_APPEND && before >= 0) {
            if (::ftruncate(fd, before) != 0) {}
            file_close(fd);
        } else {
            // Only a regular file goes: a device written in place keeps
            // its node.
            struct stat st {};
            const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            file_close(fd);
            char path[PATH_BUF_SIZE];
            if (regular && local_path(opened, path)) ::unlink(path);
        }
        return -691;
    }
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    file_close(fd);
    return at < 0 ? -691 : static_cast<double>(at);
}

double bif_fileexists(strval f)
{
    char name[NAME_ROOM];
    strval_copy_n(name, f, NAME_ROOM);
    struct stat st {};
    if (::stat(name, &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 0 : 1;
}

double bif_filereaderror(strval s)
{
    const int64_t L = strval_length(s);
    if (L < READ_ERROR_LEN + 1) return 0;
    const char *d = strval_data(s);
    if (std::memcmp(d, READ_ERROR, READ_ERROR_LEN) != 0) return 0;
    char digits[8];
    int n = 0;
    for (int64_t i = READ_ERROR_LEN; i < L && n < 6 && d[i] >= '0' && d[i] <= '9'; ++i) digits[n++] = d[i];
    digits[n] = 0;
    if (n == 0) return 0;
    const char *exponent = nullptr;
    if (num_text_check(digits, &exponent) != 0) return 0;
    return std::strtod(digits, nullptr);
}
