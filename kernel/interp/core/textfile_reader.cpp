// The buffered text-file reader: raw bytes through a 512-byte buffer, and
// the mapping of CR LF and lone CR to LF on top of it.
#include "kernel/interp/core/textfile_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Fills the buffer with the next bytes of the file; the count is what the
// read returned (0 at the end, negative on an error).
void refill(textfile_reader *r)
{
    ssize_t n;
    do {
        n = read(r->descriptor, r->buffer, TEXTFILE_BUFFER);
    } while (n < 0 && errno == EINTR);
    r->count = n < 0 ? -1 : (int32_t)n;
    r->position = 0;
}

// One raw byte, or the end with its status.
int raw_getc(textfile_reader *r, int *status)
{
    if (r->has_pending) {
        r->has_pending = 0;
        int c = r->pending;
        *status = r->pending_status;
        r->pending = 0;
        r->pending_status = 0;
        return c;
    }
    if (r->position >= r->count) {
        if (r->count > 0)
            refill(r);
        if (r->count <= 0) {
            *status = r->count == 0 ? TEXTFILE_END : TEXTFILE_ERROR;
            return -1;
        }
    }
    *status = TEXTFILE_OK;
    return (int)(signed char)r->buffer[r->position++];
}

}  // namespace

textfile_reader *textfile_open(const char *path, int *rc_out)
{
    *rc_out = 0;
    char name[PATH_BUF_SIZE];
    if (!path || std::strlen(path) + 1 > sizeof name) {
        *rc_out = file_error_rc(603, path ? path : "");
        return nullptr;
    }
    std::strcpy(name, path);
    // The files read this way are read whole: a FIFO or a device, which
    // could hold the reader without end, is refused.
    int fd = file_open(name, FOPEN_REGULAR, interp.current_file, sizeof interp.current_file);
    if (fd < 0) {
        *rc_out = -fd;
        return nullptr;
    }
    auto *r = static_cast<textfile_reader *>(mem_alloc(sizeof(textfile_reader)));
    if (!r) {
        file_close(fd);
        *rc_out = err_report(909);
        return nullptr;
    }
    std::memset(r, 0, sizeof *r);
    r->descriptor = fd;
    refill(r);
    return r;
}

int textfile_getc(textfile_reader *reader, int *status_out)
{
    int c = raw_getc(reader, status_out);
    if (*status_out != TEXTFILE_OK || c != '\r')
        return c;
    int s = 0;
    int d = raw_getc(reader, &s);
    if (s == TEXTFILE_OK && d == '\n') {
        *status_out = TEXTFILE_OK;
        return '\n';
    }
    // A lone CR: what followed it (a character or the end) comes next.
    reader->has_pending = 1;
    reader->pending = d;
    reader->pending_status = s;
    *status_out = TEXTFILE_OK;
    return '\n';
}

void textfile_close(textfile_reader *reader)
{
    if (!reader)
        return;
    file_close(reader->descriptor);
    mem_free(reader);
}
