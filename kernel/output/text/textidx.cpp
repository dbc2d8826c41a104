// The file line store. Reads and writes go to explicit offsets (pread and
// pwrite), so sequential work never seeks; a line is found by walking the
// record headers from the nearest of the start, the end and the line read
// last, so painting or paging consecutive lines is constant-time.
#include "kernel/output/text/textidx.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/output/output_hooks.h"

namespace {

// The numbers of the stores' temporary files.
struct textidx_files_state {
    int32_t counter = 0;
};
textidx_files_state textidx_files;

// Room for a temporary file's name: the size of the file layer's path
// buffers.
constexpr size_t NAME_SIZE = 5312;

// The store's temporary file: kind letter "i" and its number, named by the
// file layer.
bool file_name(const textidx *t, char *out)
{
    return output_hook.temp_name && output_hook.temp_name(out, 'i', t->number, 0, NAME_SIZE) == 0;
}

void put_i32(uint8_t *p, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t get_i32(const uint8_t *p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

bool write_at(int fd, int64_t offset, const void *bytes, int64_t length)
{
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    while (length > 0) {
        const size_t piece = length > (1 << 20) ? (1u << 20) : static_cast<size_t>(length);
        const ssize_t n = ::pwrite(fd, p, piece, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += n;
        length -= n;
    }
    return true;
}

bool read_at(int fd, int64_t offset, void *bytes, int64_t length)
{
    uint8_t *p = static_cast<uint8_t *>(bytes);
    while (length > 0) {
        const ssize_t n = ::pread(fd, p, static_cast<size_t>(length), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += n;
        length -= n;
    }
    return true;
}

// The header of a record: previous length and length.
bool write_header(textidx *t, int64_t offset, int32_t previous, int32_t length)
{
    uint8_t h[8];
    put_i32(h, previous);
    put_i32(h + 4, length);
    return write_at(t->fd, offset, h, 8);
}

bool read_i32(textidx *t, int64_t offset, int32_t *out)
{
    uint8_t b[4];
    if (!read_at(t->fd, offset, b, 4)) return false;
    *out = get_i32(b);
    return true;
}

bool create_file(textidx *t)
{
    char name[NAME_SIZE];
    if (!file_name(t, name)) return false;
    ::unlink(name);
    t->fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (t->fd < 0) return false;
    if (!write_header(t, 0, -1, 0)) {
        ::close(t->fd);
        t->fd = -1;
        ::unlink(name);
        return false;
    }
    t->write_offset = 8;
    t->last_length = 0;
    t->next_line = 1;
    t->cursor = -1;
    t->cursor_line = 0;
    t->line_length = 0;
    return true;
}

}  // namespace

textidx *textidx_new()
{
    textidx *t = new (std::nothrow) textidx();
    if (!t) return nullptr;
    textidx_files.counter = textidx_files.counter >= 1544000000 ? 1 : textidx_files.counter + 1;
    t->number = textidx_files.counter;
    if (!create_file(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

void textidx_free(textidx *t)
{
    if (!t) return;
    if (t->fd >= 0) ::close(t->fd);
    char name[NAME_SIZE];
    if (file_name(t, name)) ::unlink(name);
    delete t;
}

bool textidx_open(textidx *t)
{
    if (!t) return true;
    if (t->fd >= 0) return false;
    char name[NAME_SIZE];
    if (!file_name(t, name)) return true;
    t->fd = ::open(name, O_RDWR | O_CLOEXEC);
    return t->fd < 0;
}

bool textidx_reset(textidx *t)
{
    if (!t) return true;
    if (t->fd >= 0) {
        ::close(t->fd);
        t->fd = -1;
    }
    return !create_file(t);
}

int32_t textidx_append(textidx *t, const void *bytes, int32_t length)
{
    if (!t || length < 0 || length > TEXTIDX_LINE_CAP || textidx_open(t)) return 0;
    // The header and the record in one write: a page of a long log
    // appends a million of them.
    uint8_t rec[8 + TEXTIDX_LINE_CAP];
    put_i32(rec, t->last_length);
    put_i32(rec + 4, length);
    if (length > 0) std::memcpy(rec + 8, bytes, static_cast<size_t>(length));
    if (!write_at(t->fd, t->write_offset, rec, 8 + static_cast<int64_t>(length))) return 0;
    t->last_length = length;
    t->write_offset += static_cast<int64_t>(length) + 8;
    return t->next_line++;
}

const uint8_t *textidx_line(textidx *t, int32_t n)
{
    if (!t || n <= 0 || n >= t->next_line || textidx_open(t)) return nullptr;
    // The nearest known record: line 0, the last line, or the cursor.
    int64_t at = 0;
    int32_t line = 0;
    int32_t distance = n;
    const int32_t last = t->next_line - 1;
    if (last - n < distance) {
        at = t->write_offset - t->last_length - 8;
        line = last;
        distance = last - n;
    }
    if (t->cursor >= 0 && std::abs(n - t->cursor_line) < distance) {
        at = t->cursor;
        line = t->cursor_line;
    }
    bool ok = true;
    while (ok && line < n) {
        int32_t len = 0;
        ok = read_i32(t, at + 4, &len) && len >= 0;
        at += static_cast<int64_t>(len) + 8;
        ++line;
    }
    while (ok && line > n) {
        int32_t prev = 0;
        ok = read_i32(t, at, &prev) && prev >= 0;
        at -= static_cast<int64_t>(prev) + 8;
        --line;
    }
    int32_t len = 0;
    if (ok) ok = read_i32(t, at + 4, &len) && len >= 0 && len <= TEXTIDX_LINE_CAP;
    if (ok) ok = read_at(t->fd, at + 8, t->line, len);
    if (!ok) {
        // A short read: the line reads as empty and the walk starts afresh.
        t->cursor = -1;
        t->line_length = 0;
        return t->line;
    }
    t->cursor = at;
    t->cursor_line = n;
    t->line_length = len;
    return t->line;
}

void textidx_remove_last(textidx *t)
{
    if (!t || t->next_line <= 1 || textidx_open(t)) return;
    t->write_offset -= static_cast<int64_t>(t->last_length) + 8;
    int32_t prev = 0;
    if (!read_i32(t, t->write_offset, &prev) || prev < 0) prev = 0;
    t->last_length = prev;
    --t->next_line;
    if (t->cursor >= t->write_offset) t->cursor = -1;
}
