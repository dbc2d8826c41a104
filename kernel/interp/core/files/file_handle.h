// The handles of the file command: each open handle is a file_handle
// record stored as a named object of kind 36 under its handle name, with a
// 512-byte buffer through which every transfer goes. This header holds the
// record, the handle-name rules, the lookups with their mode checks and
// direction switches, and the buffered operations that the reading and
// writing subcommands (file_io_items.h) and the serset reader use.
#pragma once
#include <cstdint>

constexpr int NOBJ_FILE_HANDLE = 36;
constexpr int FILE_HANDLE_BUFFER = 512;

enum : uint8_t {
    FH_READ = 1,
    FH_WRITE = 2,
    FH_READ_WRITE = 3,
};

enum : uint8_t {
    FH_HILO = 1,   // most significant byte first
    FH_LOHI = 2,   // least significant byte first
};

struct file_handle {
    int32_t descriptor;
    int32_t pos;               // input: next unread byte; output: pending bytes
    int32_t len;               // input: valid bytes; 0 in output
    uint8_t mode;              // FH_READ, FH_WRITE, FH_READ_WRITE
    uint8_t binary;            // 0 text handle, 1 binary handle
    uint8_t byte_order;        // FH_HILO or FH_LOHI
    uint8_t buffer_is_output;  // the buffer holds output not yet written
    uint8_t eof;               // a fill found the end of the file
    uint8_t io_error;          // a transfer or reposition failed; sticky until close
    uint8_t append;            // opened for writing with append
    int32_t column;            // bytes written since output began, the last line end or page, or a seek
    uint8_t buffer[FILE_HANDLE_BUFFER];
};

// Outcomes of filehandle_fill.
enum : int {
    FH_FILL_DATA = 0,
    FH_FILL_END = 1,
    FH_FILL_ERROR = -1,
};

// 0 when name may name a handle, else 198 after the quoted name and
// " invalid file-handle name".
int filehandle_name_check(const char *name);
// True when the text contains one of the characters that handle names,
// macro targets and scalar targets may not hold.
bool filehandle_name_has_special(const char *name);

// The handle of that name: 0 with *out set; 198 (invalid name) or 111
// ("file handle <name> not found"). No mode checks.
int filehandle_lookup(const char *name, file_handle **out);
// For reading: a write-only handle refused (198), an I/O error reported
// (691), a read-and-write handle in output state switched to input. 0 or
// the code after its message. (The reading subcommands clear r() first.)
int filehandle_lookup_read(const char *name, file_handle **out);
// For writing: a read-only handle refused (198), 691, a read-and-write
// handle in input state switched to output.
int filehandle_lookup_write(const char *name, file_handle **out);

// Appends n bytes to the handle's output; false on success, true on failure
// (read-only handle, earlier I/O error, or a failed write, which sets
// io_error). n of 0 or less succeeds.
bool filehandle_write(file_handle *h, const void *bytes, int64_t n);
// Reads up to n bytes: the number read (fewer at the end of the file, 0
// when the end was reached already), 0 for n of 0 or less, -3 for a
// write-only handle, -2 when binary_required and the handle is a text
// handle, -1 for an I/O failure.
int64_t filehandle_read(file_handle *h, void *dest, int64_t n, bool binary_required);
// Writes the pending output; true on failure (io_error set before or by
// this write).
bool filehandle_flush(file_handle *h);
// Makes the buffer hold unread bytes: FH_FILL_DATA, FH_FILL_END or
// FH_FILL_ERROR (io_error set). Break while it reads gives FH_FILL_END
// with the Break flag set.
int filehandle_fill(file_handle *h);
// The logical position: the descriptor's plus the pending output, less the
// unread input; -1 when the descriptor's position cannot be read.
int64_t filehandle_tell(const file_handle *h);

// Flushes (ignoring the outcome), closes and deletes a handle.
void filehandle_discard(file_handle *h);
// Closes every handle whose name is a temporary name made after level (the
// temporary-name counter when the ending program level began).
void filehandle_close_temporary(int32_t level);
