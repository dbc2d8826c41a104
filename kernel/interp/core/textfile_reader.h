// The buffered text-file reader of do-files and dynamic documents. A reader
// is one kernel memory block holding the open descriptor and a 512-byte
// buffer; characters come out one at a time, and the three line-end
// conventions (CR LF, a lone CR, a lone LF) all come out as one LF, so the
// line readers above it only ever see LF.
#pragma once
#include <cstdint>

constexpr int TEXTFILE_BUFFER = 512;

struct textfile_reader {
    int32_t descriptor;        // the open file
    int32_t position;          // index of the next byte in the buffer
    int32_t count;             // bytes from the last read; 0 at end of file, negative after a read error
    int32_t pending;           // a character read ahead for the next call; 0 when none
    int32_t pending_status;    // the status that belongs to the pending character
    uint8_t has_pending;       // a pending character is held (the held character may itself be 0)
    char buffer[TEXTFILE_BUFFER];
};

// Status values of textfile_getc.
enum : int { TEXTFILE_OK = 0, TEXTFILE_END = -1, TEXTFILE_ERROR = -2 };

// Opens path for reading through the file layer (a URL is fetched first;
// the name opened goes to interp.current_file) and reads the first buffer.
// What is no regular file (a FIFO, a device, a folder) is refused (601).
// *rc_out is 0 on success; when the open fails it receives the positive
// code the file layer reported (with its message) and null is returned;
// when the block cannot be had the file is closed and *rc_out is 909.
textfile_reader *textfile_open(const char *path, int *rc_out);

// The next character as a signed byte value (bytes 128 to 255 come back
// negative), or -1 at the end. *status_out is TEXTFILE_OK for a character,
// TEXTFILE_END at the end of the file and TEXTFILE_ERROR after a read
// error; a byte 255 is told from the end by its status.
int textfile_getc(textfile_reader *reader, int *status_out);

// Closes the file (a downloaded copy is deleted with it) and frees the
// block; null is ignored.
void textfile_close(textfile_reader *reader);
