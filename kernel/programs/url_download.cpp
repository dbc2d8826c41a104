#include "kernel/programs/url_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "kernel/interp/err_msg.h"

bool is_url(const char *text)
{
    if (!text || std::strlen(text) < 4) return false;
    const char *p = text + 1;
    while (std::isalpha((unsigned char)*p)) ++p;
    return std::strncmp(p, "://", 3) == 0;
}

namespace {

int copy_local(const char *source, const char *target, int flags)
{
    int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return 601;
    int out = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        close(in);
        return 603;
    }
    char buf[65536];
    int rc = 0;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            rc = 692;
            break;
        }
        for (ssize_t off = 0; off < n;) {
            ssize_t w = write(out, buf + off, (size_t)(n - off));
            if (w <= 0) {
                rc = 693;
                break;
            }
            off += w;
        }
        if (rc) break;
    }
    close(in);
    if (close(out) != 0 && !rc) rc = 693;
    if (rc) unlink(target);
    (void)flags;
    return rc;
}

}  // namespace

int url_copy(const char *source, const char *target, int flags)
{
    if (!is_url(source)) return copy_local(source, target, flags);
    // No network client on this host: a web address cannot be reached.
    unlink(target);
    return (flags & 0x008) ? 631 : err_report(631);
}

void net_error_clear() {}
