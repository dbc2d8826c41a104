// Transport file records, numbers and streams.
#include "kernel/interp/core/files/file_open.h"
#include "kernel/data/xport/xpt_format.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/dta/save_cmd.h"
#include "kernel/expr/dates/date_names.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/utilities.h"

// This text and the other full header texts have 78 characters; put_header adds the two blanks
// that complete an 80-byte record, and the reader compares only the 78.
const char XPT_LIBRARY_HEADER[] = "HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!000000000000000000000000000000";
const char XPT_MEMBER_HEADER[] = "HEADER RECORD*******MEMBER  HEADER RECORD!!!!!!!000000000000000001600000000140";
const char XPT_DSCRPTR_HEADER[] = "HEADER RECORD*******DSCRPTR HEADER RECORD!!!!!!!000000000000000000000000000000";
// Ends after 54 characters because the variable count follows: xpt_write_namestr adds four digits
// and twenty zeros, which brings it to the same 78.
const char XPT_NAMESTR_HEADER[] = "HEADER RECORD*******NAMESTR HEADER RECORD!!!!!!!000000";
const char XPT_OBS_HEADER[] = "HEADER RECORD*******OBS     HEADER RECORD!!!!!!!000000000000000000000000000000";

namespace {

constexpr int HEADER_TEXT = 78;
// Leaves the last three characters (140) out of the comparison, so a member header that differs
// only there is still recognised.
constexpr int MEMBER_MATCH = 75;

uint32_t be32(const unsigned char *p)
{
    // Each byte is widened to unsigned before the shift; a plain byte would be promoted to signed
    // int, and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
void put_be32(unsigned char *p, uint32_t x)
{
    p[0] = static_cast<unsigned char>(x >> 24);
    p[1] = static_cast<unsigned char>(x >> 16);
    p[2] = static_cast<unsigned char>(x >> 8);
    p[3] = static_cast<unsigned char>(x);
}
void put_be16(unsigned char *p, int x)
{
    p[0] = static_cast<unsigned char>((x >> 8) & 0xFF);
    p[1] = static_cast<unsigned char>(x & 0xFF);
}

bool little_endian()
{
    const uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

void reverse8(const unsigned char *in, unsigned char *out)
{
    for (int i = 0; i < 8; ++i) out[i] = in[7 - i];
}

// IBM bytes to IEEE big-endian bytes.
void ibm_to_ieee(const unsigned char *in, unsigned char *out)
{
    // A first byte followed by seven zeros has no fraction, so it is taken as a missing-value code
    // rather than a number. It becomes FF FF and the inverted code: "A" (0x41) gives FF FF BE,
    // which double_to_ibm_float inverts back.
    bool code = in[0] != 0;
    for (int i = 1; i < 8 && code; ++i)
        if (in[i]) code = false;
    if (code) {
        const unsigned char bytes[8] = {0xFF, 0xFF, static_cast<unsigned char>(~in[0]), 0, 0, 0, 0, 0};
        std::memcpy(out, bytes, 8);
        return;
    }
    uint32_t x1 = be32(in), x2 = be32(in + 4);
    if (x1 == 0 && x2 == 0) {
        std::memset(out, 0, 8);
        return;
    }
    // An IBM fraction starts with a hexadecimal digit that can have up to three leading zero bits.
    // The shift brings its highest set bit to bit 20, where IEEE has its implied one: a first
    // digit of 8 or more needs 3, a first digit of 1 needs 0.
    const int shift = (x1 & 0x00800000u) ? 3 : (x1 & 0x00400000u) ? 2 : (x1 & 0x00200000u) ? 1 : 0;
    uint32_t f = (x1 & 0x00FFFFFFu) >> shift;
    // The low bits shifted out of the upper word enter the top of the lower one. Shift 0 must skip
    // this, since shifting 32 bits by 32 is undefined. Bits that leave the lower word are dropped,
    // not rounded.
    if (shift > 0) x2 = (x2 >> shift) | ((x1 & 7u) << (32 - shift));
    // Clears the leading one, which IEEE does not store, so that the exponent can be put in from
    // bit 20 upwards.
    f &= 0xFFEFFFFFu;
    // The IBM exponent counts powers of 16 with an excess of 64, and its fraction lies below 1,
    // hence 65 and the factor 4. For 1.0 (41 10 00 ...) this is (65 - 65) * 4 + 0 + 1023 = 1023,
    // giving 3F F0 00 ....
    const int32_t exponent = ((static_cast<int32_t>((x1 >> 24) & 0x7F) - 65) * 4 + shift + 1023);
    f |= static_cast<uint32_t>(exponent) << 20;
    f |= x1 & 0x80000000u;
    put_be32(out, f);
    put_be32(out + 4, x2);
}

// The local date-time as DDMONYY:HH:MM:SS, the month in capitals.
void stamp_now(char *out)
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const char *abbrev = date_month_abbrevs[t.tm_mon % 12];
    char month[3];
    for (int i = 0; i < 3; ++i)
        month[i] = abbrev[i] >= 'a' && abbrev[i] <= 'z' ? static_cast<char>(abbrev[i] - 'a' + 'A') : abbrev[i];
    char text[64];
    std::snprintf(text, sizeof text, "%02d%c%c%c%02d:%02d:%02d:%02d", t.tm_mday, month[0], month[1], month[2],
                  t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
    // The precision limits the text to 16 characters, so out needs 17 bytes with the NUL, the size
    // of the writer's stamp.
    std::snprintf(out, 17, "%.16s", text);
}

void put_header(xpt_writer *w, const char *text)
{
    xpt_put_text(w, text, XPT_RECORD);
}

// Reads up to 80 bytes into the look-ahead, Break asked before every read
// (a FIFO's writer may stop sending); after Break the input ends here.
void read_look(xpt_reader *r)
{
    // A pipe can deliver fewer bytes than asked for, so a short read is no end of input and the
    // loop goes on. What was gathered decides the status: 80 bytes are ordinary, none means the
    // end comes next, 1 to 79 an incomplete record.
    int got = 0;
    while (got < XPT_RECORD && !r->broke) {
        const long n = file_read_stoppable(r->fd, r->look + got, static_cast<size_t>(XPT_RECORD - got));
        if (n == -2) r->broke = true;
        if (n <= 0) break;
        got += static_cast<int>(n);
    }
    r->look_len = got;
    r->look_status = got == XPT_RECORD ? XPT_ORDINARY : got == 0 ? XPT_EOF_NEXT : XPT_INCOMPLETE;
}

bool look_is_member(const xpt_reader *r)
{
    return r->look_status == XPT_ORDINARY && std::memcmp(r->look, XPT_MEMBER_HEADER, MEMBER_MATCH) == 0;
}

int invalid_file()
{
    err_print("invalid .xpt file or I/O error\n");
    return 459;
}

// Text of bytes with trailing blanks removed, folded to lower case when lower.
void field_text(char *out, const unsigned char *p, int n, bool lower)
{
    while (n > 0 && p[n - 1] == ' ') --n;
    for (int i = 0; i < n; ++i) {
        char c = static_cast<char>(p[i]);
        if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out[i] = c;
    }
    // out must have room for n + 1 bytes; the 8, 16 and 40 byte fields read below go into arrays
    // of 9, 17 and 41.
    out[n] = '\0';
}

}  // namespace

// ---- numbers ----------------------------------------------------------------

void double_to_ibm_float(const unsigned char *ieee, unsigned char *ibm)
{
    // No finite double starts with FF FF, as its exponent bits would all be set, so this prefix
    // can mark a missing-value code.
    if (ieee[0] == 0xFF && ieee[1] == 0xFF) {
        std::memset(ibm, 0, 8);
        const unsigned char c = static_cast<unsigned char>(~ieee[2]);
        ibm[0] = c == 0xD2 ? 0x6D : c;
        return;
    }
    const uint32_t hi = be32(ieee);
    uint32_t lo = be32(ieee + 4);
    if (hi == 0 && lo == 0) {
        std::memset(ibm, 0, 8);
        return;
    }
    const int32_t e = static_cast<int32_t>((hi >> 20) & 0x7FF) - 1023;
    // For a negative e the mask still gives 0 to 3, matching the division below that rounds down.
    // For 0.5, e is -1: shift 3 and e4 -1, since -1 * 4 + 3 = -1, and the result is 40 80 00 ....
    const int shift = e & 3;
    uint32_t f = (hi & 0x000FFFFFu) | 0x00100000u;
    if (shift > 0) {
        // Moves the top shift bits of the lower word into the places freed in f. The 53
        // significant bits fit the 56-bit IBM fraction, so nothing is lost in this direction.
        f = (f << shift) | (((lo >> 24) & 0xE0u) >> (8 - shift));
        lo <<= shift;
    }
    // e >> 2 rounds towards minus infinity (an arithmetic shift).
    const int32_t e4 = e >= 0 ? e / 4 : -((-e + 3) / 4);
    const uint32_t first = f | (static_cast<uint32_t>(e4 + 65) << 24) | (hi & 0x80000000u);
    // From -260 to 248 the stored exponent e4 + 65 runs from 0 to 127 and fits its seven bits.
    // Outside that range the field is filled with FF, with 7F first when the number is too large,
    // and no error is returned, so callers have to check the range beforehand.
    if (e < -260 || e > 248) {
        std::memset(ibm, 0xFF, 8);
        if (e > 248) ibm[0] = 0x7F;
        return;
    }
    put_be32(ibm, first);
    put_be32(ibm + 4, lo);
}

// Goes through IEEE big-endian bytes as the common form, so each kind needs only a step in and a
// step out. XPT_KIND_MACHINE and XPT_KIND_IEEE_NATIVE are handled alike.
int ibm_float_convert(const unsigned char *src, int src_kind, unsigned char *dst, int dst_kind)
{
    if (src_kind < 0 || src_kind > 3) return -1;
    if (dst_kind < 0 || dst_kind > 3) return -2;
    const bool native_be = !little_endian();
    unsigned char be[8];
    // Into IEEE big-endian (or IBM, kept as it is).
    if (src_kind == XPT_KIND_IBM) {
        // Copied directly, because a detour through IEEE would drop up to three low bits of the
        // fraction.
        if (dst_kind == XPT_KIND_IBM) {
            std::memcpy(dst, src, 8);
            return 0;
        }
        ibm_to_ieee(src, be);
    } else if (src_kind == XPT_KIND_IEEE_BE || native_be) {
        std::memcpy(be, src, 8);
    } else {
        reverse8(src, be);
    }
    if (dst_kind == XPT_KIND_IBM) {
        double_to_ibm_float(be, dst);
    } else if (dst_kind == XPT_KIND_IEEE_BE || native_be) {
        std::memcpy(dst, be, 8);
    } else {
        reverse8(be, dst);
    }
    return 0;
}

void xpt_number_bytes(double v, unsigned char *out)
{
    static const double tiny = std::ldexp(1.0, -260);
    // Matches the lower limit in double_to_ibm_float, which would otherwise fill the field with
    // FF. It also turns a negative zero into plain zero, which that function does not recognise as
    // zero.
    if (v > -tiny && v < tiny) v = 0.0;
    unsigned char native[8], be[8];
    std::memcpy(native, &v, 8);
    ibm_float_convert(native, XPT_KIND_MACHINE, be, XPT_KIND_IEEE_BE);
    double_to_ibm_float(be, out);
}

void xpt_missing_bytes(double v, unsigned char *out)
{
    std::memset(out, 0, 8);
    // Codes 1 to 26 become "A" to "Z", so 3 gives "C"; any other code is written as ".".
    const int k = double_missing_code(v);
    out[0] = k >= 1 && k <= 26 ? static_cast<unsigned char>('A' + k - 1) : '.';
}

// ---- writing ----------------------------------------------------------------

int xpt_writer_open(xpt_writer *w, const char *name, bool replace)
{
    w->error = false;
    w->count = 0;
    w->fill = 0;
    if (int rc = file_out_open(&w->file, name, replace)) return rc;
    // Taken once, after the open has succeeded, so the library and member headers of one file
    // carry the same time.
    stamp_now(w->stamp);
    return 0;
}

void xpt_flush(xpt_writer *w)
{
    // After an error the buffered bytes are discarded. The failure stays recorded in w->error, so
    // callers may go on putting data and learn of it from xpt_writer_commit.
    if (w->fill == 0 || w->error) {
        w->fill = 0;
        return;
    }
    if (io_write_failed || fd_write_all(w->file.fd, w->buf, w->fill) != w->fill) {
        w->error = true;
        io_write_failed = 1;
    }
    w->fill = 0;
}

void xpt_put(xpt_writer *w, const void *bytes, int n)
{
    // Counted before the error test, so count is the number of bytes requested, whether or not
    // they reached the disk.
    w->count += static_cast<uint64_t>(n);
    if (w->error) return;
    if (io_write_failed) {
        w->error = true;
        return;
    }
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    while (n > 0) {
        const int room = static_cast<int>(sizeof w->buf) - w->fill;
        const int take = n < room ? n : room;
        std::memcpy(w->buf + w->fill, p, static_cast<size_t>(take));
        w->fill += take;
        p += take;
        n -= take;
        // Flushing as soon as the buffer is full keeps room above zero on every pass, so the loop
        // always advances.
        if (w->fill == static_cast<int>(sizeof w->buf)) xpt_flush(w);
        if (w->error) return;
    }
}

void xpt_put_run(xpt_writer *w, unsigned char byte, int n)
{
    unsigned char run[300];
    std::memset(run, byte, sizeof run);
    while (n > 0) {
        const int take = n < 300 ? n : 300;
        xpt_put(w, run, take);
        n -= take;
    }
}

int xpt_text_fit(const char *text, int width)
{
    // Only when n reaches width can something be cut, and text[n] is then still readable, being
    // the NUL or a further byte. With width 8, seven letters and a two-byte character: text[8] is
    // a continuation byte, n drops to 7, text[7] is a lead byte, and 7 is returned.
    int n = static_cast<int>(strnlen(text, static_cast<size_t>(width)));
    // text[n] is the first byte left out: one inside a character takes
    // the rest of that character out too.
    if (n == width)
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

void xpt_put_text(xpt_writer *w, const char *text, int width)
{
    int n = xpt_text_fit(text, width);
    xpt_put(w, text, n);
    if (n < width) xpt_put_run(w, ' ', width - n);
}

void xpt_pad_record(xpt_writer *w)
{
    // Counted from the start of the file. Three NAMESTR entries take 420 bytes, which is 20 past a
    // record boundary after the 80-byte headers, so 60 blanks follow.
    const int rest = static_cast<int>(w->count % XPT_RECORD);
    if (rest) xpt_put_run(w, ' ', XPT_RECORD - rest);
}

int xpt_writer_commit(xpt_writer *w)
{
    // The flush comes before the test because the last write can be the one that fails. The
    // temporary output is abandoned in that case.
    xpt_flush(w);
    if (w->error) {
        file_out_abandon(&w->file);
        return 693;
    }
    return file_out_commit(&w->file) == 0 ? 0 : 693;
}

void xpt_writer_abandon(xpt_writer *w) { file_out_abandon(&w->file); }

void xpt_write_library_header(xpt_writer *w)
{
    put_header(w, XPT_LIBRARY_HEADER);
    char rec[XPT_RECORD + 1];
    // 64 and 16 characters make one record; the extra byte of rec holds the NUL, which is not
    // written.
    std::snprintf(rec, sizeof rec, "%-64s%-16s", "SAS     SAS     SASLIB  6.06    bsd4.2", w->stamp);
    xpt_put(w, rec, XPT_RECORD);
    std::snprintf(rec, sizeof rec, "%-16s%64s", w->stamp, "");
    xpt_put(w, rec, XPT_RECORD);
}

void xpt_write_member_header(xpt_writer *w, const char *member)
{
    put_header(w, XPT_MEMBER_HEADER);
    put_header(w, XPT_DSCRPTR_HEADER);
    char rec[XPT_RECORD + 1];
    // The fields are 8, 8, 48 and 16 bytes wide, so the member name lies at offset 8 and the time
    // at 64, where xpt_read_member_header looks for them. A longer name is cut to 8 bytes.
    std::snprintf(rec, sizeof rec, "SAS     %-8.8s%-48s%-16s", member, "SASDATA 6.06    bsd4.2", w->stamp);
    xpt_put(w, rec, XPT_RECORD);
    std::snprintf(rec, sizeof rec, "%-16s%64s", w->stamp, "");
    xpt_put(w, rec, XPT_RECORD);
}

void xpt_write_namestr(xpt_writer *w, int nvars)
{
    char rec[XPT_RECORD + 1];
    // The reader takes exactly four digits, so nvars must not exceed XPT_MAX_VARS; a fifth digit
    // would shift the rest.
    std::snprintf(rec, sizeof rec, "%s%04d%s", XPT_NAMESTR_HEADER, nvars, "00000000000000000000");
    put_header(w, rec);
}

void xpt_write_obs_header(xpt_writer *w)
{
    xpt_pad_record(w);
    put_header(w, XPT_OBS_HEADER);
}

void xpt_write_namestr_entry(xpt_writer *w, int number, const char *name, int kind, int length, int position,
                             const char *label, const char *format)
{
    unsigned char e[XPT_NAMESTR];
    // Bytes that no statement below sets stay zero in the file.
    std::memset(e, 0, sizeof e);
    put_be16(e, kind);
    put_be16(e + 4, length);
    put_be16(e + 6, number);
    // Fills the field with blanks first and copies without a NUL, because text fields in the entry
    // are blank-padded and have no terminator.
    auto text = [&](int at, const char *t, int width) {
        const size_t n = static_cast<size_t>(xpt_text_fit(t, width));
        std::memset(e + at, ' ', static_cast<size_t>(width));
        std::memcpy(e + at, t, n);
    };
    text(8, name, 8);
    text(16, label, 40);
    text(56, format, 8);
    // The format's width: 10 for MMDDYY, 12 for BEST, 0 for any other name. The comparison is
    // exact, so the names must come in capitals.
    const int nfl = std::strcmp(format, "MMDDYY") == 0 ? 10 : std::strcmp(format, "BEST") == 0 ? 12 : 0;
    put_be16(e + 64, nfl);
    e[70] = ' ';
    e[71] = ' ';
    std::memset(e + 72, ' ', 8);
    put_be32(e + 84, static_cast<uint32_t>(position));
    xpt_put(w, e, XPT_NAMESTR);
}

// ---- reading ----------------------------------------------------------------

void xpt_reader_start(xpt_reader *r, int fd, const char *name)
{
    *r = xpt_reader{};
    r->fd = fd;
    r->name = name ? name : "";
    struct stat st {};
    // size stays 0 when the length is unknown, as for a pipe, so 0 does not prove that the input
    // is empty.
    if (fstat(fd, &st) == 0 && st.st_size > 0) r->size = static_cast<uint64_t>(st.st_size);
}

int xpt_advance(xpt_reader *r)
{
    r->pos = 0;
    // Only the first call has to fill the look-ahead; after that it is always one record ahead of
    // cur.
    if (r->status == XPT_NOT_READ && r->look_status == XPT_NOT_READ) read_look(r);
    if (r->look_status == XPT_EOF_NEXT) {
        r->status = XPT_END;
        return r->status;
    }
    // The member header is left in the look-ahead. Repeated reads therefore keep reporting the end
    // of this member, and xpt_read_member_header, which turns observation mode off, finds the
    // header on its next advance.
    if (r->obs_mode && look_is_member(r)) {
        r->status = XPT_MEMBER_NEXT;
        return r->status;
    }
    std::memcpy(r->cur, r->look, XPT_RECORD);
    r->status = r->look_status == XPT_INCOMPLETE ? XPT_INCOMPLETE : XPT_ORDINARY;
    // A short record can only be the last one, so the next advance reports the end without reading
    // again. Its tail in cur is left from an earlier read, which is why callers test the status
    // before using the bytes.
    if (r->look_status == XPT_INCOMPLETE) {
        r->look_status = XPT_EOF_NEXT;
        r->look_len = 0;
    } else {
        read_look(r);
    }
    return r->status;
}

// Continues at pos and moves to further records as needed. out is complete only when 0 is
// returned, as the end can come after part of it was copied.
int xpt_read(xpt_reader *r, void *out, int n)
{
    unsigned char *p = static_cast<unsigned char *>(out);
    bool started = false;
    while (n > 0) {
        if (r->pos >= XPT_RECORD || r->status == XPT_NOT_READ) xpt_advance(r);
        // Break is noticed while filling the look-ahead, so the read stops here even if the
        // current record is whole.
        if (r->broke) return 1;
        if (r->status == XPT_END || r->status == XPT_MEMBER_NEXT) return XPT_READ_END;
        if (r->status == XPT_INCOMPLETE) {
            // In observation mode, or before any byte was copied, a short record is an error
            // (459). Otherwise, as in the middle of a NAMESTR entry, the end is reported and the
            // caller chooses the message.
            if (r->obs_mode || !started) return invalid_file();
            return XPT_READ_END;
        }
        const int take = n < XPT_RECORD - r->pos ? n : XPT_RECORD - r->pos;
        std::memcpy(p, r->cur + r->pos, static_cast<size_t>(take));
        r->pos += take;
        p += take;
        n -= take;
        started = true;
    }
    return 0;
}

int xpt_read_obs(xpt_reader *r, unsigned char *out, int n)
{
    // Advances first so that pos and the look-ahead describe the record where the observation
    // begins. xpt_read makes the same test and so does not advance a second time.
    if (r->pos >= XPT_RECORD || r->status == XPT_NOT_READ) xpt_advance(r);
    if (r->broke) return 1;
    if (r->status == XPT_END || r->status == XPT_MEMBER_NEXT) return XPT_READ_END;
    const bool last_record = r->look_status == XPT_EOF_NEXT || look_is_member(r);
    // Only the last record can hold padding. With 20-byte observations and pos 60, a blank rest
    // ends the data. With 30-byte ones the rest is too short and is left to xpt_read, which runs
    // into the end and also gives XPT_READ_END.
    if (r->status == XPT_ORDINARY && last_record && r->pos + n <= XPT_RECORD) {
        bool blank = true;
        for (int i = r->pos; i < XPT_RECORD && blank; ++i)
            if (r->cur[i] != ' ') blank = false;
        if (blank) return XPT_READ_END;
    }
    return xpt_read(r, out, n);
}

// The readers below use a different number, 1 to 10, for each check, so the message tells which
// one failed. Keep the numbers distinct.
int xpt_corrupt(int point)
{
    err_print(".xpt file appears to be corrupted at point" + std::to_string(point) + "\n");
    return 610;
}

int xpt_check_library(xpt_reader *r)
{
    r->obs_mode = false;
    xpt_advance(r);
    if (r->status == XPT_END || r->status == XPT_INCOMPLETE) return err_report(612);
    if (std::memcmp(r->cur, XPT_LIBRARY_HEADER, HEADER_TEXT) != 0) {
        err_print("file " + r->name + " not .xpt format\n");
        return 610;
    }
    // Marks the record as used up, so that a following xpt_read starts with the next one.
    r->pos = XPT_RECORD;
    return 0;
}

int xpt_read_member_header(xpt_reader *r, xpt_member *m)
{
    // Without this, xpt_advance would stop in front of the next member header and the search below
    // would never get past it.
    r->obs_mode = false;
    // Skips whatever lies in between: the two records after the library header, or the unread
    // observations of the previous member. A short record at the end counts as no further member.
    for (;;) {
        xpt_advance(r);
        if (r->status == XPT_END || r->status == XPT_INCOMPLETE) return XPT_READ_END;
        if (std::memcmp(r->cur, XPT_MEMBER_HEADER, MEMBER_MATCH) == 0) break;
    }
    xpt_advance(r);
    if (r->status != XPT_ORDINARY) return err_report(612);
    if (std::memcmp(r->cur, XPT_DSCRPTR_HEADER, HEADER_TEXT) != 0) return xpt_corrupt(4);
    xpt_advance(r);
    if (r->status != XPT_ORDINARY) return err_report(612);
    if (std::memcmp(r->cur, "SAS     ", 8) != 0) return xpt_corrupt(5);
    field_text(m->name, r->cur + 8, 8, true);
    field_text(m->created, r->cur + 64, 16, true);
    // This record must be present and complete, but its contents are not used.
    xpt_advance(r);
    if (r->status != XPT_ORDINARY) return err_report(612);
    r->pos = XPT_RECORD;
    return 0;
}

int xpt_read_namestr_header(xpt_reader *r, xpt_member *m)
{
    r->obs_mode = false;
    xpt_advance(r);
    if (r->status != XPT_ORDINARY) return err_report(612);
    if (std::memcmp(r->cur, XPT_NAMESTR_HEADER, 54) != 0) return xpt_corrupt(6);
    char digits[5];
    std::memcpy(digits, r->cur + 54, 4);
    digits[4] = '\0';
    if (int_text_check(digits) != 0) return xpt_corrupt(7);
    const int n = std::atoi(digits);
    if (n < 1 || n > XPT_MAX_VARS) return xpt_corrupt(8);
    // Stored before the maxvar test, so the count is set even when 900 is returned. A count equal
    // to maxvar is refused too.
    m->nvars = n;
    r->pos = XPT_RECORD;
    if (n >= ksettings.maxvar) {
        err_print("xpt member " + std::string(m->name) + " contains " + std::to_string(n) + " variables;\n");
        return err_report(900);
    }
    return 0;
}

int xpt_read_namestr(xpt_reader *r, xpt_var *v)
{
    unsigned char e[XPT_NAMESTR];
    const int got = xpt_read(r, e, XPT_NAMESTR);
    if (got == XPT_READ_END) return err_report(612);
    if (got) return got;
    // Only the low byte of the two-byte type is looked at.
    const int type = e[1];
    if (type != 1 && type != 2) return xpt_corrupt(1);
    const int length = (e[4] << 8) | e[5];
    if (type == 1 && (length < 2 || length > 8)) return xpt_corrupt(2);
    if (type == 2 && length < 1) return xpt_corrupt(3);
    v->length = length;
    // The file's 1 and 2 become kinds 1 and 0. Kinds 2 to 4 are not set here; they correspond to
    // what xpt_format_kind returns for the format name.
    v->kind = type == 1 ? 1 : 0;
    field_text(v->name, e + 8, 8, true);
    field_text(v->label, e + 16, 40, false);
    field_text(v->format, e + 56, 8, true);
    v->vlab[0] = '\0';
    return 0;
}

int xpt_move_to_obs(xpt_reader *r)
{
    r->obs_mode = false;
    // Drops the rest of the current record, which is the padding after the last entry. If the
    // entries end exactly on a boundary, as four do (560 bytes), nothing is skipped.
    xpt_advance(r);
    if (r->status != XPT_ORDINARY) return xpt_corrupt(9);
    if (std::memcmp(r->cur, XPT_OBS_HEADER, HEADER_TEXT) != 0) return xpt_corrupt(10);
    r->pos = XPT_RECORD;
    // Set only after the header has matched; from here a member header in the look-ahead ends the
    // data.
    r->obs_mode = true;
    return 0;
}

// Compares whole names, so the argument must be in lower case without width digits: "date" gives
// 2, "datetime" 4, and "date9" gives 0.
int xpt_format_kind(const char *f)
{
    static const char *const numeric[] = {
        "best", "comma", "commax", "dollar", "dollarx", "e", "percent", "ssn", "wordf", "words", "binary", "d",
        "float", "fract", "hex", "ib", "ibr", "ieee", "negparen", "numx", "octal", "pd", "pib", "pibr", "pk",
        "pvalue", "rb", "roman", "s370ff", "s370fib", "s370fibu", "s370fpd", "s370fpdu", "s370fpib", "s370frb",
        "s370fzd", "s370fzdl", "s370fzds", "s370fzdt", "s370fzdu", "yen", "z", "zd"};
    static const char *const dates[] = {
        "date", "day", "ddmmyy", "downame", "mmddyy", "mmyy", "monname", "month", "monyy", "qtr", "qtrr",
        "weekdate", "weekdatx", "weekday", "worddate", "worddatx", "year", "yymm", "yymmdd", "yymon", "yyq",
        "yyqr", "eurdfdd", "eurdfde", "eurdfdn", "eurdfdwn", "eurdfmn", "eurdfmy", "eurdfwdx", "eurdfwkx",
        "julday", "julian", "minguo", "nengo", "pdjulg", "pdjuli"};
    static const char *const times[] = {"hhmm", "hour", "time", "timeampm", "tod", "mmss"};
    static const char *const datetimes[] = {"datetime", "dateampm", "eurdfdt"};
    for (const char *n : numeric)
        if (std::strcmp(f, n) == 0) return 1;
    for (const char *n : dates)
        if (std::strcmp(f, n) == 0) return 2;
    for (const char *n : times)
        if (std::strcmp(f, n) == 0) return 3;
    for (const char *n : datetimes)
        if (std::strcmp(f, n) == 0) return 4;
    return 0;
}
