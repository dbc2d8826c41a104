// The display-list buffer: block store, spill file, refill and typed reads.
#include "kernel/graphics/dlist/dl_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "kernel/interp/core/files/path_rules.h"

namespace {

// Writes all n bytes; false on a short or failed write.
bool dl_write_all(int fd, const uint8_t *p, int n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, static_cast<size_t>(n));
        // A signal that interrupts the call before any byte is written is not a failure, and the
        // same bytes are tried again.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<int>(w);
    }
    return true;
}

// Reads up to n bytes; the count read, or -1 on a failure.
int dl_read_all(int fd, uint8_t *p, int n)
{
    int got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, p + got, static_cast<size_t>(n - got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // The end of the file keeps the count so far, so the caller can tell a short read from a
        // failed one.
        if (r == 0) break;
        got += static_cast<int>(r);
    }
    return got;
}

// Creates the spill file afresh, never following or reusing an existing
// name: a clash takes the next number.
int dl_spill_create(dl_buffer *b, long number)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char path[DL_PATH_SIZE];
        if (temp_filename(path, 'G', number + attempt, 0, sizeof path) != 0) return 3;
        const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            b->spill_fd = fd;
            b->spill_open = 1;
            // Both arrays have DL_PATH_SIZE bytes. The name is kept because dl_free deletes the
            // file by it.
            std::strcpy(b->spill_path, path);
            return 0;
        }
        // Only a name already in use is worth another number; other errors would come back for
        // each name.
        if (errno != EEXIST) return 3;
    }
    return 3;
}

// Bytes that a typed read of width n can take from the block now, after a
// refill when needed. False when the read must fail (status set).
bool dl_take(dl_buffer *b, int n)
{
    // A failed status sticks: later reads fail at once until a rewind, a seek or a new recording
    // resets it.
    if (b->status != DL_STATUS_GOOD) return false;
    if (b->mode != DL_MODE_READ) {
        b->status = DL_STATUS_NOT_READING;
        return false;
    }
    // The refill keeps the unread bytes, so a value split by the end of the block becomes whole
    // before it is copied.
    if (b->len - b->pos < n) {
        if (dl_refill(b) == 1 || b->len - b->pos < n) {
            b->status = DL_STATUS_PAST_END;
            return false;
        }
    }
    return true;
}

// Copies n bytes from the block at pos into out in machine order.
void dl_take_bytes(dl_buffer *b, void *out, int n)
{
    uint8_t tmp[8];
    std::memcpy(tmp, b->block + b->pos, static_cast<size_t>(n));
    // With order 2 the bytes 01 02 read as 513 on a little-endian machine; otherwise they are
    // reversed and give 258.
    if (b->byte_order != 2) std::reverse(tmp, tmp + n);
    std::memcpy(out, tmp, static_cast<size_t>(n));
    b->pos += n;
    b->total += n;
}

}  // namespace

// Overwrites whatever the buffer held without closing a file, so it belongs before first use or
// after dl_free. The descriptor is -1 because 0 is a valid one.
void dl_init(dl_buffer *b)
{
    std::memset(b, 0, sizeof *b);
    b->spill_fd = -1;
    b->byte_order = 2;
}

int dl_begin_record(dl_buffer *b, long window_number)
{
    if (!b->spill_open) {
        if (dl_spill_create(b, window_number) != 0) {
            b->status = DL_STATUS_NO_SPILL;
            return 3;
        }
    } else {
        // Truncating does not move the file offset, so both calls are needed: without the seek the
        // next block would land after a gap.
        if (::lseek(b->spill_fd, 0, SEEK_SET) < 0 || ::ftruncate(b->spill_fd, 0) != 0) {
            b->status = DL_STATUS_NO_SPILL;
            return 3;
        }
    }
    b->pos = b->total = b->len = 0;
    b->spilled = b->file_end = b->last_len = 0;
    b->from_file = 0;
    b->status = DL_STATUS_GOOD;
    b->mode = DL_MODE_RECORD;
    b->byte_order = 2;
    return 0;
}

void dl_free(dl_buffer *b)
{
    if (b->spill_open) {
        ::close(b->spill_fd);
        ::unlink(b->spill_path);
    }
    b->spill_open = 0;
    b->spill_fd = -1;
    b->spill_path[0] = '\0';
    b->mode = DL_MODE_LOST;
}

// Does nothing outside recording, so callers need not check whether the list was lost.
void dl_append(dl_buffer *b, const void *bytes, int n)
{
    if (b->mode != DL_MODE_RECORD) return;
    // Stream offsets are 32-bit: a drawing longer than that cannot be
    // kept, and is lost as on a failed write (drawing goes on).
    if (b->total > INT32_MAX - n) {
        b->mode = DL_MODE_LOST;
        return;
    }
    // Wider values spill early: at len 16380 a 4-byte value would reach 16384, so the 16380 bytes
    // go out first and the value opens the next block.
    if (n >= 2 && b->len + n >= DL_BLOCK_SIZE) dl_spill_block(b);
    // A failed spill leaves len as it was, and copying then could run past the block.
    if (b->mode != DL_MODE_RECORD) return;
    std::memcpy(b->block + b->len, bytes, static_cast<size_t>(n));
    b->len += n;
    b->total += n;
    if (n == 1 && b->len >= DL_BLOCK_SIZE) dl_spill_block(b);
}

// Counts the bytes as spilled even when the write fails; the mode, not the count, tells that the
// list is lost.
int dl_spill_block(dl_buffer *b)
{
    const int n = b->len;
    b->spilled += n;
    if (b->spill_open && dl_write_all(b->spill_fd, b->block, n)) {
        b->last_len = n;
        b->len = 0;
        return n;
    }
    b->mode = DL_MODE_LOST;
    return 0;
}

void dl_flush(dl_buffer *b)
{
    // A list that fits in one block stays in memory, and last_len remembers its length for later
    // rewinds.
    if (b->spilled == 0) {
        b->last_len = b->len;
        return;
    }
    if (b->len > 0) {
        const int n = b->len;
        const bool ok = b->spill_open && dl_write_all(b->spill_fd, b->block, n);
        b->spilled += n;
        b->last_len = n;
        if (!ok) b->mode = DL_MODE_LOST;
        // The block's data now lies in the file, so a later refill starts
        // from the file and not from this stale block.
        b->len = 0;
    } else {
        b->last_len = 0;
    }
}

// The result depends on the source: 0 or 1 from the refill for a list in the file, the byte count
// for one in memory.
int dl_rewind(dl_buffer *b)
{
    b->mode = DL_MODE_READ;
    b->status = DL_STATUS_GOOD;
    b->file_end = 0;
    if (b->from_file || b->spilled > 0) {
        b->pos = b->total = b->len = 0;
        if (::lseek(b->spill_fd, 0, SEEK_SET) < 0) {
            b->mode = DL_MODE_LOST;
            return 1;
        }
        return dl_refill(b);
    }
    b->pos = b->total = 0;
    // A refill at the end of an in-memory list may have cut len, so it is restored for the next
    // replay.
    b->len = b->last_len;
    return b->len;
}

// Moves the unread bytes to the front and fills the space behind them. 1 means nothing was added.
int dl_refill(dl_buffer *b)
{
    int rest = b->len - b->pos;
    if (rest < 0) rest = 0;
    if (rest > 0) std::memmove(b->block, b->block + b->pos, static_cast<size_t>(rest));
    int got = 0;
    if (b->from_file) {
        got = dl_read_all(b->spill_fd, b->block + rest, DL_BLOCK_SIZE - rest);
        if (got <= 0) {
            b->mode = DL_MODE_LOST;
            b->pos = 0;
            b->len = rest;
            return 1;
        }
    } else {
        if (!b->spill_open || b->file_end >= b->spilled) {
            b->pos = 0;
            b->len = rest;
            return 1;
        }
        // With 40000 bytes spilled, file_end 32768 and nothing left over, this asks for the last
        // 7232. The size is known here, so a shorter read means the list is lost.
        const int want = std::min(b->spilled - b->file_end, DL_BLOCK_SIZE - rest);
        got = dl_read_all(b->spill_fd, b->block + rest, want);
        if (got != want) {
            b->mode = DL_MODE_LOST;
            b->pos = 0;
            b->len = rest;
            return 1;
        }
        b->file_end += got;
    }
    b->pos = 0;
    b->len = rest + got;
    return 0;
}

int dl_seek(dl_buffer *b, int32_t t, int whence)
{
    if (whence == 1) return b->total;
    if (whence != 0) return -1;
    // A seek during recording ends the recording.
    if (b->mode == DL_MODE_RECORD) {
        dl_flush(b);
        dl_rewind(b);
    }
    if (b->mode == DL_MODE_LOST || t < 0) return -1;
    b->status = DL_STATUS_GOOD;
    if (b->spilled == 0 && !b->from_file) {
        if (t > b->len) return -1;
        b->pos = b->total = t;
        return 0;
    }
    // The block holds the file range ending at file_end. With file_end 32768 and len 16384, offset
    // 20000 is already loaded at pos 3616.
    if (b->file_end - b->len <= t && t <= b->file_end) {
        b->pos = t - (b->file_end - b->len);
        b->total = t;
        return 0;
    }
    if (t > b->spilled) return -1;
    // Loads half a block before the target, so short steps back need no new read: offset 50000
    // starts at 41808, with pos 8192.
    const int32_t start = std::max<int32_t>(0, t - DL_BLOCK_SIZE / 2);
    const int want = std::min(b->spilled - start, DL_BLOCK_SIZE);
    int got = -1;
    if (::lseek(b->spill_fd, start, SEEK_SET) >= 0) got = dl_read_all(b->spill_fd, b->block, want);
    if (got != want) {
        b->mode = DL_MODE_LOST;
        return -1;
    }
    b->len = got;
    b->pos = t - start;
    // Must match the descriptor's offset, since the next refill reads on from there.
    b->file_end = start + got;
    b->total = t;
    return 0;
}

bool dl_reopen(dl_buffer *b)
{
    // Tested before the rewind, which would set the mode back to reading.
    if (b->mode == DL_MODE_LOST) return true;
    if (b->mode == DL_MODE_RECORD) dl_flush(b);
    dl_rewind(b);
    return b->mode == DL_MODE_LOST;
}

int dl_read_u8_slow(dl_buffer *b)
{
    if (!dl_take(b, 1)) return -1;
    const int v = b->block[b->pos];
    ++b->pos;
    ++b->total;
    return v;
}

int dl_read_i16(dl_buffer *b)
{
    if (!dl_take(b, 2)) return -1;
    int16_t v;
    dl_take_bytes(b, &v, 2);
    return v;
}

int dl_read_coord(dl_buffer *b)
{
    if (!dl_take(b, 2)) return -1;
    int16_t v;
    dl_take_bytes(b, &v, 2);
    // A stored 40000 arrives as -25536 and is restored, while -16000 itself stays negative.
    return v < -16000 ? static_cast<int>(static_cast<uint16_t>(v)) : v;
}

// As -1 can also be a stored value, the status tells a failure apart.
int32_t dl_read_i32(dl_buffer *b)
{
    if (!dl_take(b, 4)) return -1;
    int32_t v;
    dl_take_bytes(b, &v, 4);
    return v;
}

int64_t dl_read_i64(dl_buffer *b)
{
    if (!dl_take(b, 8)) return 0;
    int64_t v;
    dl_take_bytes(b, &v, 8);
    return v;
}

double dl_read_double(dl_buffer *b)
{
    if (!dl_take(b, 8)) return -1.0;
    double v;
    dl_take_bytes(b, &v, 8);
    return v;
}

void dl_read_bytes(dl_buffer *b, char *out, int n)
{
    // An earlier failure leaves out untouched, without even the closing NUL; one that happens
    // midway still fills all n bytes.
    if (b->status != DL_STATUS_GOOD) return;
    for (int i = 0; i < n; ++i) {
        const int c = dl_read_u8(b);
        out[i] = static_cast<char>(c < 0 ? 255 : c);
    }
    out[n] = '\0';
}
