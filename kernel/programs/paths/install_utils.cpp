#include "kernel/programs/paths/install_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/path_dirs.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/textline_reader.h"

namespace {

constexpr int COPY_PIECE = 1024;
constexpr int PROBE_LAST = 499;
constexpr const char LOCK_NAME[] = "locked";

// A new file that no other process holds and that is not reached through
// a symbolic link: the creation fails when anything of that name exists.
int create_new(const std::string &path)
{
    return file_open_mode(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
}

std::string joined(const char *folder, const char *name)
{
    char out[PATH_BUF_SIZE];
    if (path_join(out, folder && folder[0] ? folder : ".", name) != 0) return std::string();
    return out;
}

bool name_taken(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

int copytextfile(const char *source, const char *target)
{
    textline_reader in, out;
    if (textline_open(&in, source, TEXTLINE_READ, 0)) {
        // A FIFO, a device or a folder is refused as such, without waiting.
        if (in.irregular) return file_not_regular(source);
        err_print(std::string(source) + " could not be opened for read by copytextfile\n");
        return 601;
    }
    if (textline_open(&out, target, TEXTLINE_WRITE, 0)) {
        textline_close(&in);
        err_print(std::string(target) + " could not be opened for write by copytextfile\n");
        return 603;
    }
    char line[COPY_PIECE + 2];
    for (;;) {
        int n = textline_read_line(&in, line, COPY_PIECE);
        if (n == 0) break;
        if (n < 0) {
            const bool stopped = in.stopped != 0;
            textline_close(&in);
            textline_close(&out);
            // Break ended the reading: no error of the file's.
            if (stopped) return 1;
            err_print("error reading from " + std::string(source) + " (copytextfile)\n");
            return 692;
        }
        if (line[n - 1] == '\n') {
            line[n - 1] = '\r';
            line[n++] = '\n';
        }
        if (textline_write(&out, line, n)) {
            textline_close(&in);
            textline_close(&out);
            err_print("error writing to " + std::string(target) + " (copytextfile)\n");
            return 699;
        }
    }
    textline_close(&in);
    if (textline_close(&out)) {
        err_print("error writing to " + std::string(target) + " (copytextfile)\n");
        return 699;
    }
    return 0;
}

int dir_check_writable(const char *folder, int verbose)
{
    bool writable = false;
    for (int n = 1; n <= PROBE_LAST; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "empty%d", n);
        const std::string probe = joined(folder, name);
        if (probe.empty()) break;
        if (name_taken(probe)) continue;
        int fd = create_new(probe);
        // Taken between the test and the creation: the next name.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        int len = static_cast<int>(probe.size());
        bool ok = fd_write_all(fd, probe.c_str(), len) == len;
        ok = close(fd) == 0 && ok;
        unlink(probe.c_str());
        writable = ok;
        break;
    }
    if (writable) return 0;
    if (verbose) err_print("cannot write in directory " + std::string(folder ? folder : "") + "\n");
    return 603;
}

int install_lock(const char *folder, int create)
{
    if (!create) {
        if (dir_check_writable(folder, 1)) return 603;
    } else if (dir_check_writable(folder, 0)) {
        textwin_shortcut_copy(folder);
        if (dir_check_writable(folder, 1)) return 603;
    }
    const std::string lock = joined(folder, LOCK_NAME);
    if (lock.empty()) return file_error_rc(603, folder);
    // Creating the lock is also the test for it: of two installers only
    // one can create the file.
    int fd = create_new(lock);
    if (fd < 0 && errno == EEXIST) {
        err_print("directory " + std::string(folder) + " is\n" +
                  "being updated by another user or process\n\n"
                  "try again later\n\n"
                  "if another process or user could not possibly be updating the directory,\n"
                  "then perhaps your computer crashed in the midst of an installation in the\n"
                  "past -- erase the file " + lock + "\n");
        return 689;
    }
    if (fd < 0) return file_error_rc(603, lock.c_str());
    // The file's presence is the lock; its text only says what it is.
    fd_write_all(fd, LOCK_NAME, static_cast<int>(sizeof LOCK_NAME - 1));
    close(fd);
    return 0;
}
