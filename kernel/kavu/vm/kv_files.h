// The Kavu file table: 50 slots of open files used through small integer
// handles by fopen() and its kin. Each open slot holds a record with the
// descriptor, the mode, the status word of the last operation, a 512-byte
// read-ahead buffer, the at-end and sticky I/O-error flags, the autoclose
// flag and the statement level at which the file was opened.
//
// Return codes: -3601 invalid handle, -3602 invalid file name, -3603
// invalid mode, -3611 too many open files, -3621 write to a read-only
// file, -3622 read from a write-only file, -691 I/O error, -1 end of file,
// -601 to -699 the file layer's open failures.
#pragma once
#include <cstdint>

struct KavuValue;

constexpr int KV_FILE_SLOTS = 50;
// The read-ahead of a handle. Lines, line ends split over two refills and
// the position of a write after a read do not depend on its size.
constexpr int KV_FILE_BUFFER = 65536;
// fread() reads a remainder of this many bytes or more straight from the
// file rather than through the read-ahead.
constexpr int KV_FREAD_DIRECT = 512;
constexpr int KV_LINE_MAX = 32768;

struct KavuFile {
    int32_t fd;
    int64_t pos_at_open;
    int64_t status;
    int32_t consumed, filled;
    int32_t level;
    uint8_t autoclose, at_end, error, readable, writable, append;
    // The first "\r" of the read-ahead at or after cr_from (cr_next ==
    // filled: none), known while cr_known; a refill forgets it.
    uint8_t cr_known;
    int32_t cr_from, cr_next;
    char buffer[KV_FILE_BUFFER];
};

extern KavuFile *kv_files[KV_FILE_SLOTS];

// Open flags of a mode text, 0 when invalid.
int kv_fh_mode(const char *mode);
// The slot of a new handle, or a negative code.
int kv_fopen(const char *name, const char *mode, bool public_flag, bool quiet);
// The slot a handle value names, or -1.
int kv_fh_index(KavuValue *v);
// Closes and frees the slot; true when it was invalid or empty.
bool kv_fh_close(int slot);
void kv_fh_free(int slot);
// The next line with its line end into out (KV_LINE_MAX bytes); its length
// or a negative code.
int kv_fget_line(int slot, char *out);
// The same line without the copy when it lies whole in the read-ahead:
// *line points at its bytes there (valid until the next operation on the
// handle) or at out, where it was assembled.
int kv_fget_line_ref(int slot, char *out, const char **line);
// Writes n bytes; the count, 0, or a negative code.
int64_t kv_fwrite(int slot, const char *bytes, int64_t n);
// Drops the read-ahead, moving the descriptor back over unread bytes.
void kv_fh_sync_pos(KavuFile *f);
int kv_fh_refill(KavuFile *f);
int64_t kv_fh_fill(KavuFile *f, char *dest, int64_t n);
// Closes the files of a statement level: all of them, or those marked to
// close at the end of the statement.
void kv_files_close_level(int32_t level, bool only_autoclose);
// Closes the files of a statement level and of every statement nested in
// it: what clearing Kavu at that level leaves no handle for.
void kv_files_close_from_level(int32_t level);
// The size of a file in bytes, or -3602 / -603.
int64_t kv_file_size(const char *name);
// The return code of a value-stream status.
int kv_ser_status_to_rc(int status);
