// The buffered dataset file stream and the byte reversal.
#include "kernel/data/dta/dta_stream.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// While a stream's noisy flag is 0 its operations run with the quiet level
// raised above every output level, so that its messages are not shown.
struct quiet_guard {
    uint8_t saved;
    bool active;
    // The choice is made once, at construction: if noisy changes while the guard lives, the
    // destructor still undoes exactly what the constructor did.
    explicit quiet_guard(const dtaio *io) : saved(interp.quiet_level), active(io && !io->noisy)
    {
        if (active) interp.quiet_level = 5;
    }
    ~quiet_guard()
    {
        if (active) interp.quiet_level = saved;
    }
};

// Makes a failure stick. Later reads, writes, flushes and seeks test err on entry and return its
// negation without touching the file.
int64_t fail(dtaio *io, int code)
{
    io->err = err_report(code);
    // A zero here would leave the stream looking sound, so the code itself is stored instead.
    if (io->err == 0) io->err = code;
    io->last = -code;
    return -code;
}

int64_t raw_write(dtaio *io, const void *buf, int64_t n)
{
    int64_t w = fd_write_all64(io->fd, buf, n);
    // A short write still moves the file, so file_off counts the bytes that arrived before the
    // failure is recorded.
    if (w > 0) io->file_off += w;
    if (w != n) return fail(io, 693);
    io->last = w;
    return w;
}

// Moves the descriptor only; pos and fill stay as they are, so flush_inner empties the window
// before it calls this.
int64_t raw_seek(dtaio *io, int64_t offset, int whence)
{
    off_t r = lseek(io->fd, (off_t)offset, whence == 2 ? SEEK_END : SEEK_SET);
    if (r < 0) return fail(io, 691);
    io->file_off = (int64_t)r;
    io->last = 1;
    return (int64_t)r;
}

int64_t logical_pos(const dtaio *io)
{
    // With file_off 1000, pos 20 and fill 50, the position is 1020 in write mode, where file_off
    // marks the buffer's first byte, and 970 in read mode, where it marks the end of the valid
    // bytes.
    return io->file_off + io->pos - (io->write_mode ? 0 : io->fill);
}

int64_t flush_inner(dtaio *io)
{
    if (io->err) return -io->err;
    if (io->fill == 0) {
        io->last = 1;
        return 0;
    }
    if (io->write_mode) {
        int64_t n = io->fill, at = io->pos, start = io->file_off;
        // The window is emptied before the write; raw_write then advances file_off to start + n,
        // which is where the next window begins.
        io->pos = 0;
        io->fill = 0;
        int64_t w = raw_write(io, io->buf, n);
        if (w < 0) return w;
        // A seek back inside the window left the logical position before
        // the window's end: the next read or write continues there, not
        // after the bytes just written.
        if (at != n) {
            // With start 1000, 50 bytes written and at 20, the descriptor goes back from 1050 to
            // 1020.
            int64_t r = raw_seek(io, start + at, 0);
            if (r < 0) return r;
            // raw_seek left 1 in last; the byte count of the write is the result to keep.
            io->last = w;
        }
        return w;
    }
    // Read mode: drop the buffer and put the descriptor at the logical
    // position when bytes were left unread.
    int64_t old_pos = io->pos, old_fill = io->fill;
    // Must be taken before pos and fill are cleared, because logical_pos computes from both.
    int64_t target = logical_pos(io);
    io->pos = 0;
    io->fill = 0;
    io->last = 1;
    // A fully consumed buffer means the descriptor already stands at the logical position, so no
    // move is needed.
    if (old_pos != old_fill) return raw_seek(io, target, 0);
    return 0;
}

void release(dtaio *io)
{
    if (!io) return;
    mem_free(io->buf);
    // The object was built by placement new in mem_alloc memory, so its destructor is called by
    // hand and delete cannot be used. The descriptor is not closed here.
    io->~dtaio();
    mem_free(io);
}

}  // namespace

dtaio *dtaio_create(int64_t capacity)
{
    // Rounds down to a multiple of 1,024 after applying the minimum: 5000 becomes 4096, and 0 or a
    // negative request becomes 1024.
    int64_t cap = std::max<int64_t>(1024, capacity);
    cap -= cap % 1024;
    void *mem_io = mem_alloc(sizeof(dtaio));
    if (!mem_io) return nullptr;
    dtaio *io = new (mem_io) dtaio;
    io->name[0] = 0;
    io->name_opened[0] = 0;
    io->buf = static_cast<uint8_t *>(mem_alloc((size_t)cap));
    if (!io->buf) {
        release(io);
        return nullptr;
    }
    io->cap = cap;
    return io;
}

dtaio *dtaio_open(const char *name, uint32_t flags, int64_t capacity, int noisy, int *rc)
{
    dtaio *io = dtaio_create(capacity);
    if (!io) {
        *rc = err_report(909);
        return nullptr;
    }
    str_copy_n(io->name, name ? name : "", DTAIO_NAME_ROOM);
    io->flags = flags;
    io->noisy = noisy ? 1 : 0;
    char given[DTAIO_NAME_ROOM];
    // file_open gets a copy, so io->name keeps the caller's text whatever the call does with its
    // argument.
    str_copy_n(given, io->name, DTAIO_NAME_ROOM);
    int fd;
    {
        quiet_guard q(io);
        // A FIFO is no dataset: refused rather than waited for.
        fd = file_open(given, (int)flags | FOPEN_NO_SPECIAL, io->name_opened, DTAIO_NAME_ROOM);
    }
    if (fd < 0) {
        *rc = -fd;
        release(io);
        return nullptr;
    }
    io->fd = fd;
    *rc = 0;
    return io;
}

dtaio *dtaio_reopen(dtaio *io, int *rc)
{
    // Opening name_opened reuses the local copy when the first name was a URL. The delete flags
    // are not carried over, so closing the second stream does not remove the file.
    dtaio *second = dtaio_open(io->name_opened, io->flags, io->cap, io->noisy, rc);
    if (second) str_copy_n(second->name, io->name, DTAIO_NAME_ROOM);
    return second;
}

int dtaio_close(dtaio *io)
{
    if (!io) return 0;
    int result = 0;
    // After an earlier failure nothing is flushed and the result stays 0; that failure was already
    // returned by the call that met it.
    if (io->err) {
        if (io->delete_on_failure) io->delete_now = 1;
    } else {
        quiet_guard q(io);
        int64_t r = flush_inner(io);
        if (r < 0) {
            result = (int)-r;
            if (io->delete_on_failure) io->delete_now = 1;
        }
    }
    if (io->fd >= 0) file_close(io->fd);
    io->fd = -1;
    if (io->delete_now) {
        // Only a regular file that still opens under its given name is
        // deleted: a device written in place keeps its node.
        char given[DTAIO_NAME_ROOM];
        str_copy_n(given, io->name, DTAIO_NAME_ROOM);
        int fd = file_open(given, FOPEN_QUIET | FOPEN_NO_URL | FOPEN_REGULAR, nullptr, 0);
        if (fd >= 0) {
            file_close(fd);
            file_unlink(given);
        }
    }
    release(io);
    return result;
}

int64_t dtaio_flush(dtaio *io)
{
    quiet_guard q(io);
    return flush_inner(io);
}

int64_t dtaio_write(dtaio *io, const void *buf, int64_t len)
{
    if (io->err) return -io->err;
    if (len <= 0) return 0;
    quiet_guard q(io);
    if (len > io->cap) {
        // Bytes already buffered precede this block in the file, so they go out first. A block of
        // exactly cap bytes still takes the buffered path.
        int64_t r = flush_inner(io);
        if (r < 0) return r;
        io->write_mode = 1;
        return raw_write(io, buf, len);
    }
    if (!io->write_mode) {
        // Drops unread bytes and moves the descriptor back to the logical position, so that
        // file_off becomes the offset of buffer byte 0, as write mode requires.
        int64_t r = flush_inner(io);
        if (r < 0) return r;
        io->write_mode = 1;
    }
    const uint8_t *src = static_cast<const uint8_t *>(buf);
    int64_t left = len;
    while (left > 0) {
        if (io->pos == io->cap) {
            int64_t r = flush_inner(io);
            if (r < 0) return r;
        }
        int64_t n = std::min(io->cap - io->pos, left);
        std::memcpy(io->buf + io->pos, src, (size_t)n);
        io->pos += n;
        // fill never shrinks here: after a seek back to 10 in a window of 50, writing 20 bytes
        // gives pos 30 and fill 50, and the bytes behind pos are kept.
        if (io->pos > io->fill) io->fill = io->pos;
        src += n;
        left -= n;
    }
    return len;
}

int64_t dtaio_read(dtaio *io, void *buf, int64_t len)
{
    if (io->err) return -io->err;
    if (len <= 0) return 0;
    quiet_guard q(io);
    uint8_t *dst = static_cast<uint8_t *>(buf);
    int64_t done = 0;
    while (done < len) {
        if (io->write_mode || io->pos == io->fill) {
            // Pending writes reach the file before anything is read from it.
            int64_t r = flush_inner(io);
            if (r < 0) return r;
            io->write_mode = 0;
            // What is still wanted fills at least a buffer: it is read
            // straight into the caller's memory, without the copy.
            if (len - done >= io->cap) {
                int64_t got = fd_read_all64(io->fd, dst + done, len - done);
                if (got < 0) return fail(io, 692);
                io->file_off += got;
                io->last = got;
                return done + got;
            }
            int64_t got = fd_read_all64(io->fd, io->buf, io->cap);
            if (got < 0) return fail(io, 692);
            io->file_off += got;
            io->fill = got;
            io->pos = 0;
            io->last = got;
            // End of file is not an error: the caller gets the bytes copied so far, possibly fewer
            // than len.
            if (got == 0) return done;
        }
        int64_t n = std::min(io->fill - io->pos, len - done);
        std::memcpy(dst + done, io->buf + io->pos, (size_t)n);
        io->pos += n;
        done += n;
    }
    return done;
}

int64_t dtaio_tell(dtaio *io)
{
    // Once the stream has failed, the window no longer tells the position, so the descriptor's own
    // offset is returned.
    if (io->err) return (int64_t)lseek(io->fd, 0, SEEK_CUR);
    return logical_pos(io);
}

int64_t dtaio_seek(dtaio *io, int64_t offset, int whence)
{
    if (io->err) return -io->err;
    quiet_guard q(io);
    if (whence == 1) {
        offset += logical_pos(io);
        whence = 0;
    }
    if (whence == 0) {
        if (offset < 0) return fail(io, 691);
        // With file_off 1000 and fill 50 the window is 1000 to 1050 in write mode and 950 to 1000
        // in read mode. A move inside it changes pos alone.
        int64_t lo = io->write_mode ? io->file_off : io->file_off - io->fill;
        int64_t hi = io->write_mode ? io->file_off + io->fill : io->file_off;
        // The window's end is a valid place too: the next read or write
        // continues there.
        if (offset >= lo && offset <= hi) {
            io->pos = offset - lo;
            return offset;
        }
        int64_t r = flush_inner(io);
        if (r < 0) return r;
        return raw_seek(io, offset, 0);
    }
    if (whence == 2) {
        // Buffered writes may lengthen the file, so they go out before its end is measured.
        int64_t r = flush_inner(io);
        if (r < 0) return r;
        off_t e = lseek(io->fd, (off_t)offset, SEEK_END);
        if (e < 0) return fail(io, 691);
        io->file_off = (int64_t)e;
        io->last = 1;
        return (int64_t)e;
    }
    return logical_pos(io);
}

void bytes_reverse(void *buf, int n)
{
    uint8_t *p = static_cast<uint8_t *>(buf);
    // A larger n reverses the first 80 bytes only; with n of 0 or 1 the loop does nothing.
    if (n > 80) n = 80;
    for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(p[i], p[j]);
}

void bytes_reverse2(void *buf, int n) { bytes_reverse(buf, n); }
