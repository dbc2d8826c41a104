#include "kernel/interp/core/files/textline_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"

namespace {

enum { SUPPLY_END = -1, SUPPLY_ERROR = -2 };

void reset_counters(textline_reader *r)
{
    r->pos = r->len = r->consumed = r->pushed = 0;
    r->has_pushed = 0;
    r->state = TEXTLINE_OPEN;
}

bool reading_kind(const textline_reader *r)
{
    return r->kind == TEXTLINE_READ || r->kind == TEXTLINE_READ_FD;
}

// The next byte (0..255), SUPPLY_END or SUPPLY_ERROR.
int next_byte(textline_reader *r)
{
    if (r->has_pushed) {
        r->has_pushed = 0;
        ++r->consumed;
        return r->pushed;
    }
    if (r->pos >= r->len) {
        if (r->state == TEXTLINE_AT_END) return SUPPLY_END;
        if (r->state == TEXTLINE_ERROR) return SUPPLY_ERROR;
        // Break is asked before every read, also while a pipe or a FIFO
        // whose writer stopped sending is waited for.
        const int got = static_cast<int>(file_read_full(r->fd, r->buffer, TEXTLINE_BUFFER));
        if (got == -2) {
            r->stopped = 1;
            r->state = TEXTLINE_ERROR;
            return SUPPLY_ERROR;
        }
        r->pos = 0;
        r->len = got > 0 ? got : 0;
        if (got <= 0) {
            r->state = got < 0 ? TEXTLINE_ERROR : TEXTLINE_AT_END;
            return got < 0 ? SUPPLY_ERROR : SUPPLY_END;
        }
    }
    ++r->consumed;
    return r->buffer[r->pos++];
}

void push_back(textline_reader *r, int c)
{
    r->pushed = c;
    r->has_pushed = 1;
    --r->consumed;
}

// After a CR or LF: its partner belongs to the same line end, any other
// byte is given back for the next line.
void take_partner(textline_reader *r, int first)
{
    int d = next_byte(r);
    if (d < 0) return;
    int partner = first == '\r' ? '\n' : '\r';
    if (d != partner) push_back(r, d);
}

}  // namespace

bool textline_open(textline_reader *r, const char *name, int kind, int flag)
{
    r->kind = kind;
    reset_counters(r);
    r->irregular = r->stopped = 0;
    char buf[PATH_BUF_SIZE];
    if (kind == TEXTLINE_READ || kind == TEXTLINE_WRITE) {
        if (!name || std::strlen(name) + 1 > sizeof buf) {
            r->fd = -1;
            return true;
        }
        std::strcpy(buf, name);
        int flags = kind == TEXTLINE_READ ? (FOPEN_UNUSED400 | FOPEN_QUIET | FOPEN_REGULAR)
                                          : (FOPEN_WRITE | FOPEN_QUIET | (flag ? FOPEN_UNUSED20 : 0));
        r->fd = file_open(buf, flags);
        // A local file that opens but was refused is no regular file.
        std::string local;
        if (r->fd < 0 && kind == TEXTLINE_READ && file_local_path(name, &local) && plat_file_opens(local.c_str()))
            r->irregular = 1;
    } else if (kind == TEXTLINE_APPEND) {
        // Added to only when it is a file of its own: the open of a FIFO
        // would wait for a reader, and a link is not written through.
        std::string local;
        const bool own = name && file_local_path(name, &local) && file_append_target(name, local.c_str(), FOPEN_QUIET) == 0;
        r->fd = own ? file_open_flags(name, O_WRONLY | O_APPEND | O_NOFOLLOW) : -1;
    } else {
        r->fd = 1;
    }
    if (r->fd < 1) {
        r->fd = -1;
        return true;
    }
    return false;
}

bool textline_close(textline_reader *r)
{
    if (r->fd == -1) return true;
    file_close(r->fd);
    r->fd = -1;
    return r->state == TEXTLINE_ERROR;
}

int textline_read_line(textline_reader *r, char *buf, int size)
{
    if (size > 0) buf[0] = '\0';
    if (r->fd == -1 || !reading_kind(r) || size < 2) return -1;
    int n = 0;
    while (n < size - 1) {
        int c = next_byte(r);
        if (c == SUPPLY_ERROR) {
            buf[n] = '\0';
            return -1001;
        }
        if (c == SUPPLY_END) {
            if (n > 0) buf[n++] = '\n';
            break;
        }
        if (c == '\r' || c == '\n') {
            buf[n++] = '\n';
            take_partner(r, c);
            break;
        }
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    return n;
}

int textline_read_nonblank(textline_reader *r, char *buf, int size)
{
    int n = textline_read_line(r, buf, size);
    if (n <= 0) return n;
    if (buf[n - 1] == '\n') {
        buf[n - 1] = '\0';
        return 1;
    }
    // The buffer filled up: a line end right behind it still makes the
    // line whole; otherwise the rest of the line is skipped.
    int c = next_byte(r);
    if (c == '\r' || c == '\n') {
        take_partner(r, c);
        return 1;
    }
    while (c >= 0 && c != '\r' && c != '\n') c = next_byte(r);
    if (c >= 0) take_partner(r, c);
    return 2;
}

bool textline_write(textline_reader *r, const void *bytes, int n)
{
    if (r->fd == -1 || r->state == TEXTLINE_ERROR) return true;
    if (n <= 0) return false;
    if (fd_write_all(r->fd, bytes, n) != n) {
        r->state = TEXTLINE_ERROR;
        return true;
    }
    return false;
}
