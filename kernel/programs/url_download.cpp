/*
 * Copies web addresses and local files to local files, with is_url choosing the route. url_copy
 * sends a web address through url_fetch and other names through file_copy_local; url_copy_checked
 * adds the checksum test for downloads, and url_check asks for a length without storing anything.
 * Web requests share the single http_connection, which is initialised anew for each one, so two
 * requests must not overlap.
 */
#include "kernel/programs/url_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/utilities.h"
#include "kernel/programs/file_open.h"
#include "kernel/programs/net/http_client.h"
#include "kernel/programs/net/maker_sites.h"
#include "kernel/programs/net/url_secure.h"
#include "kernel/winhost/win_poll.h"

bool is_url(const char *text)
{
    if (!text || std::strlen(text) < 4) return false;
    const char *p = text + 1;
    while (std::isalpha((unsigned char)*p)) ++p;
    return std::strncmp(p, "://", 3) == 0;
}

int url_fetch(const char *url, const char *local, int flags)
{
    http_conn *conn = &http_connection;
    http_conn_init(conn);
    if (int rc = url_parse(conn, url)) return rc;
    // The address is parsed before the local file is opened, so a malformed one leaves an existing
    // file untouched.
    int fd = file_open_local(local, flags);
    if (fd < 0) return fd;
    if (flags & FOPEN_PUBLIC) fchmod(fd, 0644);
    int rc;
    if (std::strcmp(http_module.scheme, "http") == 0) {
        conn->out_fd = fd;
        rc = http_fetch(conn);
        // The connection outlives this call, so the descriptor is taken out of it before being
        // closed below.
        conn->out_fd = -1;
    } else {
        rc = url_secure_fetch(url, fd, false, nullptr);
    }
    file_close(fd);
    if (rc) file_unlink(local);
    return rc;
}

int url_copy(const char *source, const char *target, int flags)
{
    if (!is_url(source)) return file_copy_local(source, target, flags | FOPEN_WRITE);
    net_error_clear();
    const int tries = std::strncmp(source, PACKAGE_ARCHIVE, std::strlen(PACKAGE_ARCHIVE)) == 0 ? PACKAGE_ARCHIVE_TRIES : 1;
    int rc = 0;
    for (int i = 0; i < tries; ++i) {
        rc = url_fetch(source, target, flags | FOPEN_WRITE);
        // Only a NET_RECV failure is tried again, and only for addresses under PACKAGE_ARCHIVE;
        // success or another error ends the loop at once.
        if (rc != NET_RECV) break;
        net_error_clear();
    }
    return net_report_outcome(rc, source, flags & FOPEN_QUIET);
}

int url_copy_checked(const char *source, const char *target, int flags)
{
    if (int rc = url_copy(source, target, flags)) return rc;
    if (!is_url(source) || !file_layer.checksum || (flags & FOPEN_NOCHECKSUM)) return 0;
    // A copy that fails the test is deleted even when quiet; the flag drops just the message.
    if (int rc = checksum_file(source, target)) {
        if (!(flags & FOPEN_QUIET)) err_print(std::string(source) + " not copied\n");
        file_unlink(target);
        return rc;
    }
    return 0;
}

int file_copy_local(const char *source, const char *target, int flags)
{
    constexpr int PIECE = 65536;
    // The write, append and public bits are removed so that the source is not opened with them;
    // the target gets write and append back below.
    const int base = flags & ~(FOPEN_WRITE | FOPEN_APPEND | FOPEN_PUBLIC);
    char in_name[PATH_BUF_SIZE], out_name[PATH_BUF_SIZE];
    std::snprintf(in_name, sizeof in_name, "%s", source);
    std::snprintf(out_name, sizeof out_name, "%s", target);
    int in = file_open(in_name, base | FOPEN_UNUSED400);
    if (in < 0) return -in;
    int out = file_open(out_name, base | FOPEN_WRITE | (flags & FOPEN_APPEND));
    if (out < 0) {
        file_close(in);
        return -out;
    }
    if (flags & FOPEN_PUBLIC) fchmod(out, 0644);
    std::vector<char> buf(PIECE);
    for (;;) {
        int n = fd_read_all(in, buf.data(), PIECE);
        // Zero marks the end of the source and is the only successful way out, so an empty source
        // gives an empty target and 0.
        if (n <= 0) {
            file_close(in);
            file_close(out);
            if (n == 0) return 0;
            if (!(flags & FOPEN_QUIET)) file_error_rc(603, source);
            return 603;
        }
        win_poll(winpoll.pollrate[0]);
        // A user break removes the partial target and returns 1 without a message from here.
        if (interp.break_flag) {
            file_close(in);
            file_close(out);
            file_unlink(out_name);
            return 1;
        }
        if (fd_write_all(out, buf.data(), n) != n) {
            file_close(in);
            file_close(out);
            file_unlink(out_name);
            if (!(flags & FOPEN_QUIET)) file_error_rc(699, target);
            return 699;
        }
    }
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
            // An unknown length, still -1 after the request, is reported as 0, so callers cannot
            // tell it from an empty file.
            conn->content_length = n < 0 ? 0 : n;
        }
    }
    if (length_out) *length_out = conn->content_length;
    return net_report_outcome(rc, url, quiet);
}
