// The transport (XPORT, ".xpt") file format: a stream of 80-byte records
// with header records, 140-byte NAMESTR variable descriptors and the
// observations, numbers in IBM hexadecimal floating point; the buffered
// record writer and the record reader with one record of look-ahead that
// fdasave, fdause and fdadescribe share; and the conversions between IBM
// and IEEE doubles.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/files/file_open.h"

constexpr int XPT_RECORD = 80;
constexpr int XPT_NAMESTR = 140;
constexpr int XPT_MAX_VARS = 9999;

// The header texts (78 characters; the NAMESTR header's first 54).
extern const char XPT_LIBRARY_HEADER[];
extern const char XPT_MEMBER_HEADER[];
extern const char XPT_DSCRPTR_HEADER[];
extern const char XPT_NAMESTR_HEADER[];
extern const char XPT_OBS_HEADER[];

// ---- numbers ----------------------------------------------------------------

enum xpt_float_kind {
    XPT_KIND_MACHINE = 0,
    XPT_KIND_IBM = 1,
    XPT_KIND_IEEE_BE = 2,
    XPT_KIND_IEEE_NATIVE = 3,
};

// Converts one 8-byte number between the kinds above; 0, -1 for an
// invalid source kind, -2 for an invalid target kind.
int ibm_float_convert(const unsigned char *src, int src_kind, unsigned char *dst, int dst_kind);
// IEEE big-endian bytes to IBM bytes.
void double_to_ibm_float(const unsigned char *ieee, unsigned char *ibm);
// A double that is no missing value as the 8 bytes of a numeric field:
// magnitudes below 2^-260 become zero (|v| >= 2^249 must be refused
// before).
void xpt_number_bytes(double v, unsigned char *out);
// A missing value's field: its code ("." or "A" to "Z") and seven zeros.
void xpt_missing_bytes(double v, unsigned char *out);

// ---- writing ----------------------------------------------------------------

struct xpt_writer {
    file_out file;
    bool error = false;
    uint64_t count = 0;       // bytes put so far (decides the padding)
    int fill = 0;
    char stamp[17] = {};      // DDMONYY:HH:MM:SS of the open
    char buf[8192];
};

// Opens the file (the existence rules of file_out_open) and takes the
// date-time text; 0 or the code after its message.
int xpt_writer_open(xpt_writer *w, const char *name, bool replace);
void xpt_put(xpt_writer *w, const void *bytes, int n);
void xpt_put_run(xpt_writer *w, unsigned char byte, int n);
// The bytes of text (up to its NUL) that a field of width bytes holds
// without cutting a UTF-8 character: a text that does not fit is cut
// before the character that would cross the field's end.
int xpt_text_fit(const char *text, int width);
// text cut (xpt_text_fit) or padded with blanks to width bytes.
void xpt_put_text(xpt_writer *w, const char *text, int width);
void xpt_pad_record(xpt_writer *w);
void xpt_flush(xpt_writer *w);
// Flushes and puts the file in place of its target: 0, or non-zero when a
// write, the close or the move failed (the target is then left as it was).
int xpt_writer_commit(xpt_writer *w);
void xpt_writer_abandon(xpt_writer *w);

void xpt_write_library_header(xpt_writer *w);
void xpt_write_member_header(xpt_writer *w, const char *member);
void xpt_write_namestr(xpt_writer *w, int nvars);
// Pads the NAMESTR area, then the observation header record.
void xpt_write_obs_header(xpt_writer *w);
// kind 1 numeric, 2 character.
void xpt_write_namestr_entry(xpt_writer *w, int number, const char *name, int kind, int length, int position,
                             const char *label, const char *format);

// ---- reading ----------------------------------------------------------------

enum xpt_status : uint8_t {
    XPT_NOT_READ = 0,
    XPT_ORDINARY = 1,
    XPT_MEMBER_NEXT = 2,
    XPT_EOF_NEXT = 3,
    XPT_INCOMPLETE = 4,
    XPT_END = 5,
};

struct xpt_reader {
    int fd = -1;
    std::string name;           // for messages
    uint64_t size = 0;          // bytes in the file
    unsigned char cur[XPT_RECORD] = {};
    int pos = XPT_RECORD;
    uint8_t status = XPT_NOT_READ;
    unsigned char look[XPT_RECORD] = {};
    int look_len = 0;           // bytes read into the look-ahead
    uint8_t look_status = XPT_NOT_READ;
    bool obs_mode = false;
    bool broke = false;         // Break ended the reading: the reads give 1
};

// The reading results: a read completed, the data ended, or a failure
// whose message is printed (its code returned).
constexpr int XPT_READ_END = -1;

struct xpt_member {
    int nvars = 0;
    char name[9] = {};
    char created[17] = {};
};

struct xpt_var {
    int kind = 1;              // 0 character, 1 numeric, 2 date, 3 time, 4 date-time
    // Bytes of the field: the NAMESTR's 16-bit length read unsigned, so
    // 2 to 8 for a number and 1 to 65,535 for a character variable.
    int32_t length = 0;
    char name[9] = {};
    char label[41] = {};
    char vlab[9] = {};         // the value-label name (format name not in the table)
    char format[9] = {};       // the format name as read (lower case)
};

// Starts a reader on an open descriptor.
void xpt_reader_start(xpt_reader *r, int fd, const char *name);
// Advances to the next record; the new current status.
int xpt_advance(xpt_reader *r);
// Reads n bytes across records in the reader's mode: 0, XPT_READ_END, or a
// code after its message.
int xpt_read(xpt_reader *r, void *out, int n);
// Reads one observation of n bytes (observation mode): as xpt_read, and an
// all-blank observation that ends the member's last record is padding
// (XPT_READ_END).
int xpt_read_obs(xpt_reader *r, unsigned char *out, int n);
// The first record must be the library header: 0, 610 or 612.
int xpt_check_library(xpt_reader *r);
// Finds the next member header and reads the member records: 0,
// XPT_READ_END when there is none, or 610/612 after the message.
int xpt_read_member_header(xpt_reader *r, xpt_member *m);
// The NAMESTR header record: m->nvars, or 610/612/900 after the message.
int xpt_read_namestr_header(xpt_reader *r, xpt_member *m);
// One NAMESTR entry: 0 or 610/612 after the message.
int xpt_read_namestr(xpt_reader *r, xpt_var *v);
// Moves to the observation header and into observation mode: 0 or 610.
int xpt_move_to_obs(xpt_reader *r);
// ".xpt file appears to be corrupted at point<n>", 610.
int xpt_corrupt(int point);
// The SAS format kind of a format name (lower case, blanks removed): 1 to 4,
// 0 when the name is not in the table.
int xpt_format_kind(const char *format);
