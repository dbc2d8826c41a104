#include "kernel/programs/net/url_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/net/http_client.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/programs/net/url_secure.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Where a download's body goes: a temporary file beside the target, so that
// the target changes only once the whole reply has arrived and checked out
// (a failed, short or interrupted download leaves an existing target as it
// was). A device name, a write without the existence rules and a target
// that is no regular file are written in place, as they cannot be renamed
// over.
struct fetch_target {
    file_out out;
    bool append = false;  // with FOPEN_APPEND: the temporary file is added to the target
    bool direct = false;  // the descriptor is the target's own
    int fd = -1;
    const char *verify = nullptr;  // source whose checksum file the copy must match
};

bool ends_in_colon(const char *name)
{
    const size_t n = std::strlen(name);
    return n > 0 && name[n - 1] == ':';
}

// 0 and the descriptor in t->fd, or the negated code of the open after its
// message (unless quiet).
int fetch_open(fetch_target *t, const char *local, int flags)
{
    const bool quiet = (flags & FOPEN_QUIET) != 0;
    if ((flags & FOPEN_NO_EXIST_RULES) || ((flags & FOPEN_DEVICE) && ends_in_colon(local))) {
        t->direct = true;
        t->fd = file_open_local(local, flags);
        return t->fd < 0 ? t->fd : 0;
    }
    if (!(flags & FOPEN_APPEND)) {
        if (int rc = file_out_open(&t->out, local, (flags & FOPEN_REPLACE) != 0, flags)) return -rc;
        t->fd = t->out.fd;
        t->direct = t->out.temp.empty();
        return 0;
    }
    // Append: the existing file must be writable; a missing one is made
    // when the download is complete.
    t->append = true;
    t->out.name = local;
    if (!file_local_path(local, &t->out.path)) {
        if (!quiet) file_error_rc(603, local);
        return -603;
    }
    // Never added through a link, nor to a FIFO (whose probe would wait
    // for a reader) or a folder.
    file_entry_kind kind = ENTRY_NONE;
    if (int rc = file_append_target(local, t->out.path.c_str(), flags, &kind)) return -rc;
    if (kind != ENTRY_NONE) {
        const int probe = file_open_flags(t->out.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW);
        if (probe < 0) {
            if (!quiet) file_error_rc(603, local);
            return -603;
        }
        if (kind == ENTRY_DEVICE) {
            t->direct = true;
            t->fd = probe;
            return 0;
        }
        close(probe);
    } else if (!quiet) {
        file_error_rc(698, local);
    }
    t->fd = file_temp_beside(t->out.path.c_str(), &t->out.temp);
    if (t->fd < 0) {
        t->out.temp.clear();
        if (!quiet) file_error_rc(603, local);
        return -603;
    }
    t->out.fd = t->fd;
    return 0;
}

// Adds the complete temporary file to the end of the target; on a short
// write the target is cut back to its old length. 0 or 693.
int append_whole(const std::string &temp, const std::string &path)
{
    const int in = file_open_flags(temp.c_str(), O_RDONLY);
    if (in < 0) return 693;
    const int out = file_open_mode(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0666);
    if (out < 0) {
        close(in);
        return 693;
    }
    struct stat st {};
    const off_t before = ::fstat(out, &st) == 0 ? st.st_size : 0;
    std::vector<char> buf(65536);
    int rc = 0;
    for (;;) {
        const int n = fd_read_all(in, buf.data(), static_cast<int>(buf.size()));
        if (n == 0) break;
        if (n < 0 || fd_write_all(out, buf.data(), n) != n) {
            rc = 693;
            if (ftruncate(out, before) != 0) rc = 693;
            break;
        }
    }
    close(in);
    if (close(out) != 0) rc = 693;
    return rc;
}

// The download ended with outcome rc: a success moves the temporary file
// onto the target (or adds it to the target); anything else removes it and
// leaves the target alone. The outcome, or the negated code of a failed
// move after its message.
int fetch_close(fetch_target *t, const char *local, int flags, int rc)
{
    if (t->direct) {
        file_close(t->fd);
        if (rc) {
            // What was written in place goes, unless it is a device's node.
            struct stat st {};
            if (file_local_path(local, &t->out.path) && ::stat(t->out.path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                file_unlink(local);
            return rc;
        }
        // Written in place: the checksum can only be tested afterwards.
        if (t->verify) {
            if (int bad = checksum_file(t->verify, local)) {
                if (!(flags & FOPEN_QUIET)) err_print(std::string(t->verify) + " not copied\n");
                struct stat st {};
                if (::stat(t->out.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) file_unlink(local);
                return -bad;
            }
        }
        return 0;
    }
    if (rc) {
        file_out_abandon(&t->out);
        return rc;
    }
    // A copy that must match the site's checksum file is tested while it is
    // still the temporary file, so a mismatch leaves the target as it was.
    if (t->verify) {
        if (fsync(t->out.fd) != 0) {
            file_out_abandon(&t->out);
            if (!(flags & FOPEN_QUIET)) file_error_rc(693, local);
            return -693;
        }
        if (int bad = checksum_file(t->verify, t->out.temp.c_str())) {
            file_out_abandon(&t->out);
            if (!(flags & FOPEN_QUIET)) err_print(std::string(t->verify) + " not copied\n");
            return -bad;
        }
    }
    int moved;
    if (t->append) {
        moved = close(t->out.fd) == 0 ? append_whole(t->out.temp, t->out.path) : 693;
        t->out.fd = -1;
        unlink(t->out.temp.c_str());
        t->out.temp.clear();
    } else {
        moved = file_out_commit(&t->out);
    }
    if (!moved) return 0;
    if (!(flags & FOPEN_QUIET)) file_error_rc(moved, local);
    return -moved;
}

// url_fetch, with the copy tested against the checksum file of verify (the
// source address) before it replaces the target, when verify is given.
int fetch_to(const char *url, const char *local, int flags, const char *verify)
{
    http_conn *conn = &http_connection;
    http_conn_init(conn);
    if (int rc = url_parse(conn, url)) return rc;
    fetch_target t;
    if (int rc = fetch_open(&t, local, flags)) return rc;
    t.verify = verify;
    if (flags & FOPEN_PUBLIC) fchmod(t.fd, 0644);
    int rc;
    if (std::strcmp(http_module.scheme, "http") == 0) {
        conn->out_fd = t.fd;
        rc = http_fetch(conn);
        conn->out_fd = -1;
    } else {
        rc = url_secure_fetch(url, t.fd, false, nullptr);
    }
    return fetch_close(&t, local, flags, rc);
}

// url_copy with the checksum test of fetch_to.
int copy_to(const char *source, const char *target, int flags, const char *verify)
{
    if (!is_url(source)) return file_copy_local(source, target, flags | FOPEN_WRITE);
    net_error_clear();
    const int tries = std::strncmp(source, PACKAGE_ARCHIVE, std::strlen(PACKAGE_ARCHIVE)) == 0 ? PACKAGE_ARCHIVE_TRIES : 1;
    int rc = 0;
    for (int i = 0; i < tries; ++i) {
        rc = fetch_to(source, target, flags | FOPEN_WRITE, verify);
        if (rc != NET_RECV) break;
        net_error_clear();
    }
    return net_report_outcome(rc, source, flags & FOPEN_QUIET);
}

}  // namespace

int url_fetch(const char *url, const char *local, int flags)
{
    return fetch_to(url, local, flags, nullptr);
}

int url_copy(const char *source, const char *target, int flags)
{
    return copy_to(source, target, flags, nullptr);
}

int url_copy_checked(const char *source, const char *target, int flags)
{
    const bool verify = is_url(source) && file_layer.checksum && !(flags & FOPEN_NOCHECKSUM);
    return copy_to(source, target, flags, verify ? source : nullptr);
}

int file_copy_local(const char *source, const char *target, int flags)
{
    constexpr int PIECE = 65536;
    const int base = flags & ~(FOPEN_WRITE | FOPEN_APPEND | FOPEN_PUBLIC);
    char in_name[PATH_BUF_SIZE];
    std::snprintf(in_name, sizeof in_name, "%s", source);
    // A FIFO source is refused rather than waited for, and so is a device
    // (/dev/zero would fill the disk).
    int in = file_open(in_name, base | FOPEN_UNUSED400 | FOPEN_NO_SPECIAL);
    if (in < 0) return -in;
    // The copy goes where a download's body goes: beside the target, which
    // it replaces (or is added to) only once it is complete.
    fetch_target t;
    if (int rc = fetch_open(&t, target, flags | FOPEN_WRITE)) {
        file_close(in);
        return -rc;
    }
    if (flags & FOPEN_PUBLIC) fchmod(t.fd, 0644);
    std::vector<char> buf(PIECE);
    int rc = 0;
    for (;;) {
        const int n = static_cast<int>(file_read_full(in, buf.data(), PIECE));
        if (n == 0) break;
        if (n == -2) {
            rc = 1;
            break;
        }
        if (n < 0) {
            if (!(flags & FOPEN_QUIET)) file_error_rc(603, source);
            rc = 603;
            break;
        }
        if (fd_write_all(t.fd, buf.data(), n) != n) {
            if (!(flags & FOPEN_QUIET)) file_error_rc(699, target);
            rc = 699;
            break;
        }
    }
    file_close(in);
    const int r = fetch_close(&t, target, flags, rc);
    return r < 0 ? -r : r;
}

int url_check(const char *url, int64_t *length_out, int quiet)
{
    net_error_clear();
    if (!is_url(url)) return 0;
    http_conn *conn = &http_connection;
    http_conn_init(conn);
    int rc = url_parse(conn, url);
    if (rc == 0) {
        if (std::strcmp(http_module.scheme, "http") == 0) {
            rc = http_check(conn);
        } else {
            // A secure address is asked over its own protocol, never in
            // plain HTTP.
            int64_t n = -1;
            rc = url_secure_fetch(url, -1, true, &n);
            conn->content_length = n < 0 ? 0 : n;
        }
    }
    if (length_out) *length_out = conn->content_length;
    return net_report_outcome(rc, url, quiet);
}
