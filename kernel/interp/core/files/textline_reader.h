// The line reader of package descriptions, tables of contents, tracking
// files, update indexes and other small text files: a caller-owned record
// over a local file or a URL (through the file layer) that returns whole
// lines, CR, LF, CR LF and LF CR each ending a line and coming back as one
// LF. The same record can be opened for writing, so that the callers keep
// one handle type.
#pragma once
#include <cstdint>

constexpr int TEXTLINE_BUFFER = 512;

// Kinds of a reader.
enum : int32_t {
    TEXTLINE_READ = 1,
    TEXTLINE_WRITE = 2,
    TEXTLINE_APPEND = 3,
    TEXTLINE_READ_FD = 4,   // reads through a descriptor the caller puts into fd
};

// States of a reader.
enum : int32_t {
    TEXTLINE_ERROR = -1,    // a read or write failed
    TEXTLINE_AT_END = 1,
    TEXTLINE_OPEN = 2,
};

struct textline_reader {
    int32_t fd = -1;          // descriptor; -1 when closed
    int32_t pos = 0;          // next byte in the buffer
    int32_t consumed = 0;     // bytes taken from the file so far, line ends included
    int32_t len = 0;          // bytes in the buffer
    int32_t pushed = 0;       // a byte given back after a line end
    int32_t kind = 0;
    int32_t state = 0;
    uint8_t buffer[TEXTLINE_BUFFER] = {};
    uint8_t has_pushed = 0;
    uint8_t irregular = 0;    // the open for reading refused what is no regular file
    uint8_t stopped = 0;      // Break ended the reading (a read error to the caller)
};

// Opens name: kind 1 for reading (URLs allowed, quietly; the file is read
// whole, so what is no regular file, a FIFO or a device that could hold
// the reader without end, is refused with irregular set), kind 2 as a new
// file for writing (quietly; an existing file makes the open fail), kind 3
// for appending to an existing file; any other kind stores 1 as the
// descriptor and keeps the kind. True on failure (a descriptor below 1).
// flag is passed on as the open routine's ignored bit 0x020 for kind 2.
bool textline_open(textline_reader *r, const char *name, int kind, int flag);
// True when the reader was closed already, or when a read or write failed;
// the descriptor is closed (a downloaded copy deleted) either way.
bool textline_close(textline_reader *r);
// The next line with its line end as one LF (a last line without one gets
// it); a line longer than size - 1 bytes comes in pieces without LF.
// Returns the length, 0 at the end of the file, -1 when the reader is
// closed or not a reading kind, -1001 on a read error (Break before a
// read is one, with stopped set). buf is always NUL-terminated.
int textline_read_line(textline_reader *r, char *buf, int size);
// The next line without its line end: 1 for a whole line, 2 when it was
// longer than the buffer (the rest of it is skipped), else the result of
// textline_read_line when that is 0 or less.
int textline_read_nonblank(textline_reader *r, char *buf, int size);
// Writes n bytes as they are; true on failure. After a failed write the
// reader is in the error state and later writes are skipped (and fail).
bool textline_write(textline_reader *r, const void *bytes, int n);
