#pragma once
// The display-list buffer of a graphics device: the recorded stream of
// drawing commands. One 16,384-byte block is kept in memory; full blocks
// are spilled to a private temporary file (kind "G") and read back block by
// block when the list is replayed. A value never straddles two blocks.
#include <cstdint>

constexpr int DL_BLOCK_SIZE = 16384;
constexpr int DL_PATH_SIZE = 5288;

// status
constexpr int DL_STATUS_GOOD = 0;
constexpr int DL_STATUS_NO_SPILL = 3;   // the spill file could not be created
constexpr int DL_STATUS_NOT_READING = 4;
constexpr int DL_STATUS_PAST_END = 5;

// mode
constexpr int DL_MODE_EMPTY = 0;    // nothing recorded yet
constexpr int DL_MODE_READ = 1;
constexpr int DL_MODE_RECORD = 2;
constexpr int DL_MODE_LOST = 3;     // a spill write or read failed, or freed

struct dl_buffer {
    int32_t pos;        // read position inside the block
    int32_t total;      // stream offset appended or consumed since the start
    int32_t len;        // bytes valid in the block
    uint8_t block[DL_BLOCK_SIZE];
    uint8_t spill_open;
    int32_t spill_fd;
    char spill_path[DL_PATH_SIZE];
    int32_t spilled;    // bytes written to the spill file
    int32_t file_end;   // file offset just past the data now in the block
    int32_t last_len;   // length of the final, unspilled part of the list
    uint8_t from_file;  // reading straight from a source file
    int32_t status;
    int32_t mode;
    uint8_t byte_order; // 2 little-endian, anything else big-endian
};

// A zeroed buffer with no spill file (descriptor -1).
void dl_init(dl_buffer *b);
// Starts recording a new list: creates the spill file on first use (named
// after window_number; on a name clash the next number is taken) or
// rewinds the kept one. 0, or 3 (status 3, mode unchanged) when the spill
// file cannot be created.
int dl_begin_record(dl_buffer *b, long window_number);
// Closes and deletes the spill file; the list becomes unusable (mode 3).
void dl_free(dl_buffer *b);

// Appends n bytes (1, 2, 4 or 8) to the list while recording; a value that
// would reach the end of the block starts a new one.
void dl_append(dl_buffer *b, const void *bytes, int n);

int dl_spill_block(dl_buffer *b);
void dl_flush(dl_buffer *b);
int dl_rewind(dl_buffer *b);
int dl_refill(dl_buffer *b);
int dl_seek(dl_buffer *b, int32_t offset, int whence);
// Finishes recording and rewinds; true when the list is not usable.
bool dl_reopen(dl_buffer *b);
// Typed reads of a list being read. On a non-zero status they return -1
// (0 for the 64-bit read, -1.0 for the double) and change nothing.
int dl_read_u8_slow(dl_buffer *b);
inline int dl_read_u8(dl_buffer *b)
{
    if (b->status == DL_STATUS_GOOD && b->mode == DL_MODE_READ && b->pos < b->len) {
        ++b->total;
        return b->block[b->pos++];
    }
    return dl_read_u8_slow(b);
}
int dl_read_i16(dl_buffer *b);
// A device coordinate: signed 16 bits, a value below -16000 taken unsigned.
int dl_read_coord(dl_buffer *b);
int32_t dl_read_i32(dl_buffer *b);
int64_t dl_read_i64(dl_buffer *b);
double dl_read_double(dl_buffer *b);
// Reads n bytes into out (n + 1 bytes with the NUL), 255 for each byte
// that cannot be read.
void dl_read_bytes(dl_buffer *b, char *out, int n);
