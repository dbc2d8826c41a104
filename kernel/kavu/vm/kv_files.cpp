// The Kavu file table: see the header.
#include "kernel/kavu/vm/kv_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"

KavuFile *kv_files[KV_FILE_SLOTS] = {};

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int MODE_R = 1024, MODE_W = 1, MODE_A = 129, MODE_RW = 1025;

bool valid(int slot) { return slot >= 0 && slot < KV_FILE_SLOTS && kv_files[slot]; }

// Copies up to count unread bytes after the len bytes of out, never past
// KV_LINE_MAX in all; the new length.
int append_unread(char *out, KavuFile *f, int len, int count)
{
    int n = count;
    if (n > f->filled - f->consumed) n = f->filled - f->consumed;
    if (n > KV_LINE_MAX - len) n = KV_LINE_MAX - len;
    if (n <= 0) return len;
    std::memcpy(out + len, f->buffer + f->consumed, static_cast<size_t>(n));
    f->consumed += n;
    return len + n;
}

}  // namespace

int kv_fh_mode(const char *mode)
{
    if (std::strcmp(mode, "r") == 0) return MODE_R;
    if (std::strcmp(mode, "w") == 0) return MODE_W;
    if (std::strcmp(mode, "a") == 0) return MODE_A;
    if (std::strcmp(mode, "rw") == 0) return MODE_RW;
    return 0;
}

int kv_fopen(const char *name, const char *mode, bool public_flag, bool quiet)
{
    const int flags = kv_fh_mode(mode);
    if (flags == 0) return -3603;
    int slot = -1;
    for (int i = 0; i < KV_FILE_SLOTS; ++i)
        if (!kv_files[i]) {
            slot = i;
            break;
        }
    if (slot < 0) {
        if (!quiet) disp_text_at(LEVEL_ERROR, "too many open files\n");
        return -3611;
    }
    KavuFile *f = static_cast<KavuFile *>(mem_alloc(sizeof(KavuFile)));
    if (!f) {
        if (!quiet) disp_text_at(LEVEL_ERROR, "too many open files (could not alloc)\n");
        return -3611;
    }
    std::memset(f, 0, sizeof *f);
    kv_files[slot] = f;
    const int extra = (quiet ? FOPEN_QUIET : 0) | (public_flag ? 0x20 : 0);
    std::string path = name;
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    int fd;
    if (std::string local; flags == MODE_RW && file_local_path(name, &local) && !plat_is_dir(local.c_str())) {
        // A FIFO is read as a stream or written not at all, and a link is
        // not written through: the writers' rule for adding to a file. A
        // folder is opened below and refused as it cannot be written.
        if (int rc = file_append_target(name, local.c_str(), quiet ? FOPEN_QUIET : 0)) {
            kv_fh_free(slot);
            return -rc;
        }
    }
    if (flags == MODE_RW) {
        std::vector<char> probe = buf;
        fd = file_open(probe.data(), FOPEN_QUIET | 0x400);
        if (fd == -603) {
            // It exists but is no file (a folder).
            if (!quiet) disp_text_at(LEVEL_ERROR, std::string("file ") + name + " could not be opened for read/write\n");
            kv_fh_free(slot);
            return -603;
        }
        if (fd < 0) {
            fd = file_open(buf.data(), FOPEN_WRITE | extra);
        } else {
            file_close(fd);
            fd = file_open_rw(name, FOPEN_WRITE);
            if (fd < 0) {
                if (!quiet) disp_text_at(LEVEL_ERROR, std::string("file ") + name + " could not be opened for read/write\n");
                kv_fh_free(slot);
                return -603;
            }
        }
    } else {
        fd = file_open(buf.data(), (flags & ~0x400) | extra);
    }
    if (fd < 0) {
        kv_fh_free(slot);
        return fd >= -699 && fd <= -600 ? fd : -603;
    }
    f->fd = fd;
    f->level = kv_stmt_level;
    f->readable = (flags & 0x400) != 0;
    f->writable = (flags & FOPEN_WRITE) != 0;
    f->append = (flags & FOPEN_APPEND) != 0;
    f->pos_at_open = lseek(fd, 0, SEEK_CUR);
    f->status = 0;
    return slot;
}

int kv_fh_index(KavuValue *v)
{
    if (!v || kv_is_function(v) || v->eltype != KV_REAL || v->rows != 1 || v->cols != 1) return -1;
    const double x = v->view ? kv_view_get(v, 0, 0) : kv_real(v)[0];
    if (x >= MATH_MISSING || std::isnan(x) || x <= -1 || x >= KV_FILE_SLOTS) return -1;
    const int slot = static_cast<int>(x);
    return valid(slot) ? slot : -1;
}

void kv_fh_free(int slot)
{
    if (slot < 0 || slot >= KV_FILE_SLOTS) return;
    mem_free(kv_files[slot]);
    kv_files[slot] = nullptr;
}

bool kv_fh_close(int slot)
{
    if (!valid(slot)) return true;
    file_close(kv_files[slot]->fd);
    kv_fh_free(slot);
    return false;
}

void kv_fh_sync_pos(KavuFile *f)
{
    const int unread = f->filled - f->consumed;
    if (unread > 0) {
        lseek(f->fd, -static_cast<off_t>(unread), SEEK_CUR);
        f->at_end = 0;
    }
    f->consumed = f->filled = 0;
}

namespace {

// kv_fh_fill, with *kept (when given) the bytes put at dest before Break.
int64_t fill_keeping(KavuFile *f, char *dest, int64_t n, size_t *kept)
{
    if (kept) *kept = 0;
    if (f->error) return -691;
    if (f->at_end) return -1;
    if (n <= 0) return 0;
    // Break is asked before every read: a FIFO whose writer stops sending
    // does not hold the session. After Break the reading ends here (not for
    // good) and the statement ends with Break's code.
    const int64_t got = file_read_full(f->fd, dest, static_cast<size_t>(n), kept);
    if (got == -2) return -1;
    if (kept) *kept = 0;
    if (got < 0) {
        f->error = 1;
        return -691;
    }
    if (got == 0) {
        f->at_end = 1;
        return -1;
    }
    return got;
}

}  // namespace

int64_t kv_fh_fill(KavuFile *f, char *dest, int64_t n) { return fill_keeping(f, dest, n, nullptr); }

int kv_fh_refill(KavuFile *f)
{
    if (f->error) return -691;
    if (f->at_end) return -1;
    const int keep = f->filled - f->consumed;
    if (keep > 2) return -2;
    if (keep > 0) std::memmove(f->buffer, f->buffer + f->consumed, static_cast<size_t>(keep));
    f->consumed = 0;
    f->filled = keep;
    f->cr_known = 0;
    size_t kept = 0;
    const int64_t got = fill_keeping(f, f->buffer + keep, KV_FILE_BUFFER - keep, &kept);
    if (got < 0 && kept > 0) {
        // Break came after some bytes: they stay for the next read (a pipe
        // cannot give them again) and this one ends here.
        f->filled += static_cast<int>(kept);
        return -1;
    }
    if (got < 0) return keep > 0 ? 0 : static_cast<int>(got);
    f->filled += static_cast<int>(got);
    return 0;
}

namespace {

// The offset of the first "\r" of the unread bytes (filled when none),
// searched once for the read-ahead rather than once for every line.
int first_cr(KavuFile *f)
{
    const int at = f->consumed;
    if (!f->cr_known || at < f->cr_from || (f->cr_next < at && f->cr_next < f->filled)) {
        const char *p = f->buffer + at;
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', static_cast<size_t>(f->filled - at)));
        f->cr_from = at;
        f->cr_next = cr ? static_cast<int>(cr - f->buffer) : f->filled;
        f->cr_known = 1;
    }
    return f->cr_next < f->filled ? f->cr_next : f->filled;
}

}  // namespace

int kv_fget_line(int slot, char *out)
{
    const char *line = out;
    const int r = kv_fget_line_ref(slot, out, &line);
    if (r > 0 && line != out) std::memcpy(out, line, static_cast<size_t>(r));
    return r;
}

int kv_fget_line_ref(int slot, char *out, const char **line)
{
    *line = out;
    if (!valid(slot)) return -3601;
    KavuFile *f = kv_files[slot];
    if (!f->readable) {
        f->status = -3622;
        return -3622;
    }
    int len = 0;
    auto done = [&](int r) {
        f->status = r;
        return r;
    };
    if (f->consumed >= f->filled) {
        const int r = kv_fh_refill(f);
        if (r != 0) return done(r);
    }
    for (;;) {
        // The first "\n" or "\r" of the unread bytes.
        int end = -1;
        const char *p = f->buffer + f->consumed;
        const int cr = first_cr(f);
        const size_t n = static_cast<size_t>(cr - f->consumed);
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', n));
        if (nl) end = static_cast<int>(nl - f->buffer);
        else if (cr < f->filled) end = cr;
        if (end >= 0) {
            const bool last = end == f->filled - 1;
            if (!last || f->at_end) {
                int width = 1;
                if (f->buffer[end] == '\r' && !last && f->buffer[end + 1] == '\n') width = 2;
                if (len == 0) {
                    // The whole line lies in the read-ahead: handed out in
                    // place, never more than KV_LINE_MAX bytes.
                    int take = end - f->consumed + width;
                    if (take > KV_LINE_MAX) take = KV_LINE_MAX;
                    *line = p;
                    f->consumed += take;
                    return done(take);
                }
                return done(append_unread(out, f, len, end - f->consumed + width));
            }
            // The line end is the last buffered byte: a CR may go on with an
            // LF in the next read.
            len = append_unread(out, f, len, end - f->consumed);
            if (len >= KV_LINE_MAX) return done(len);
            const int r = kv_fh_refill(f);
            (void)r;
            int width = 1;
            if (f->filled - f->consumed >= 2 && f->buffer[f->consumed] == '\r' && f->buffer[f->consumed + 1] == '\n')
                width = 2;
            return done(append_unread(out, f, len, width));
        }
        len = append_unread(out, f, len, f->filled - f->consumed);
        if (len >= KV_LINE_MAX) return done(KV_LINE_MAX);
        const int r = kv_fh_refill(f);
        if (r != 0) return done(len > 0 && r == -1 ? len : r);
        if (f->filled == 0) return done(len > 0 ? len : -1);
    }
}

int64_t kv_fwrite(int slot, const char *bytes, int64_t n)
{
    if (!valid(slot)) return -3601;
    KavuFile *f = kv_files[slot];
    if (!f->writable) {
        f->status = -3621;
        return -3621;
    }
    if (n <= 0) {
        f->status = 0;
        return 0;
    }
    if (!f->error) {
        kv_fh_sync_pos(f);
        if (fd_write_all64(f->fd, bytes, n) != n) f->error = 1;
    }
    f->status = f->error ? -691 : n;
    return f->status;
}

void kv_files_close_level(int32_t level, bool only_autoclose)
{
    for (int i = 0; i < KV_FILE_SLOTS; ++i)
        if (kv_files[i] && kv_files[i]->level == level && (!only_autoclose || kv_files[i]->autoclose)) kv_fh_close(i);
}

void kv_files_close_from_level(int32_t level)
{
    for (int i = 0; i < KV_FILE_SLOTS; ++i)
        if (kv_files[i] && kv_files[i]->level >= level) kv_fh_close(i);
}

int64_t kv_file_size(const char *name)
{
    const size_t n = std::strlen(name);
    if (n == 0 || n > 5287) return -3602;
    std::vector<char> buf(name, name + n + 1);
    // A FIFO has no size to give, and its open would wait for a writer.
    const int fd = file_open(buf.data(), FOPEN_QUIET | 0x400 | FOPEN_NO_SPECIAL);
    if (fd < 0) return -603;
    struct stat st;
    const int rc = fstat(fd, &st);
    file_close(fd);
    if (rc != 0) return -603;
    return static_cast<int64_t>(st.st_size);
}

int kv_ser_status_to_rc(int status)
{
    switch (status) {
    case 0: return 0;
    case 2:
    case 7: return -3250;
    case 3: return -691;
    case 4: return -3900;
    case 5: return -610;
    case 8: return -1;
    case 9: return -3612;
    case 10: return 3598;
    case 12: return -3610;
    default: return -3999;
    }
}
