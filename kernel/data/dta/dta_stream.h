// dtaio: the buffered stream through which every dataset file is read and
// written. One descriptor, one read-and-write buffer, a position that moves
// inside the buffered window without touching the file, a sticky error
// code, a switch that silences the stream's own messages and a flag that
// deletes the file on close when writing failed. Also the byte reversal of
// numbers read from files of the other byte order.
//
// Results of reads, writes and moves are byte counts or positions (>= 0) or
// negated return codes: 691 a failed move, 692 a failed read, 693 a short
// write. After the first failure every operation but close returns the
// negated code and does nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int DTAIO_NAME_ROOM = 5287;       // 5,286 bytes and a NUL
constexpr int64_t DTAIO_DEFAULT_CAP = 65536; // what use and save ask for

struct dtaio {
    int32_t fd = -1;
    uint32_t flags = 0;              // the open flags of file_open
    char name[DTAIO_NAME_ROOM];      // as given by the caller
    char name_opened[DTAIO_NAME_ROOM];  // as actually opened (a local copy of a URL)
    uint8_t noisy = 1;               // 0: the stream's own messages are not shown
    uint8_t write_mode = 0;          // the buffer holds bytes to be written
    uint8_t delete_on_failure = 0;
    uint8_t delete_now = 0;
    uint8_t *buf = nullptr;
    int64_t cap = 0;                 // multiple of 1,024, at least 1,024
    int64_t fill = 0;                // valid bytes (write mode: highest position written)
    int64_t pos = 0;                 // next byte in the buffer
    int64_t last = 0;                // result of the last file operation
    int64_t file_off = 0;            // read: offset after the valid bytes; write: offset of byte 0
    int32_t err = 0;                 // sticky error, a positive return code
};

// A stream with no file; null when memory is short.
dtaio *dtaio_create(int64_t capacity);
// Opens name (file_open flags) into a new stream. rc 0 on success; the
// open's code when it fails, 909 when the stream cannot be made (null then).
dtaio *dtaio_open(const char *name, uint32_t flags, int64_t capacity, int noisy, int *rc);
// A second stream on the same file, carrying the first one's given name.
dtaio *dtaio_reopen(dtaio *io, int *rc);
// Flush, close, delete when asked, release; 0 or the flush's code.
int dtaio_close(dtaio *io);
int64_t dtaio_read(dtaio *io, void *buf, int64_t len);
int64_t dtaio_write(dtaio *io, const void *buf, int64_t len);
int64_t dtaio_tell(dtaio *io);
// whence 0 absolute, 1 relative to the logical position, 2 from the end.
int64_t dtaio_seek(dtaio *io, int64_t offset, int whence);
int64_t dtaio_flush(dtaio *io);

// Direct record access: the record is copied straight into (write mode) or
// out of (read mode) the buffer when it fits and the stream is sound;
// otherwise dtaio_write or dtaio_read does the work. Same results.
inline int64_t dtaio_put_record(dtaio *io, const void *rec, int64_t len)
{
    if (io->write_mode && io->err == 0 && len > 0 && io->cap - io->pos >= len) {
        std::memcpy(io->buf + io->pos, rec, (size_t)len);
        io->pos += len;
        if (io->pos > io->fill) io->fill = io->pos;
        return len;
    }
    return dtaio_write(io, rec, len);
}
inline int64_t dtaio_get_record(dtaio *io, void *rec, int64_t len)
{
    if (!io->write_mode && io->err == 0 && len > 0 && io->fill - io->pos >= len) {
        std::memcpy(rec, io->buf + io->pos, (size_t)len);
        io->pos += len;
        return len;
    }
    return dtaio_read(io, rec, len);
}

// Reverses n bytes in place (n at most 80).
void bytes_reverse(void *buf, int n);
void bytes_reverse2(void *buf, int n);
