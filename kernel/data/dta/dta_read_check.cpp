// Checked reads of dataset files: every short read, misplaced tag, failed
// move or wrong position becomes a corrupt-file message and a return code.
// The stream's own messages are silenced during each call so that the more
// specific messages here are the ones shown.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/dta/dta_read.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"

namespace {

// Clears the stream's noisy flag for the duration of one helper call.
struct silence {
    // Both the stream pointer and the old flag are kept, so the destructor restores what was there
    // and not simply "on". Nested uses therefore leave the caller's setting intact. The stream
    // must outlive this object.
    dtaio *io;
    uint8_t saved;
    explicit silence(dtaio *s) : io(s), saved(s->noisy) { s->noisy = 0; }
    ~silence() { io->noisy = saved; }
};

// Prints first as plain text, then lines as one indented KMCL paragraph. Text passed in lines is
// read as markup, so directives such as {bf} work there. With empty lines only the heading
// appears.
void corrupt_paragraph(const char *first, const std::string &lines)
{
    err_print(std::string(first) + "\n");
    if (!lines.empty()) err_print_kmcl("{p 4 4 2}\n" + lines + "{p_end}\n");
}

// Turns a failed read into a message and a code. A negative got carries a negated code, while a
// count short of want means the file ended. With got = 3 and want = 8 the result is 612; with got
// = -691 it is 691 and the I/O paragraph.
int read_failure(int64_t got, int64_t want)
{
    int code = got < 0 ? (int)-got : 612;
    if (got >= 0 && got < want) code = 612;
    if (code == 612) return dta_file_ended();
    if (code == 691 || code == 692 || code == 693) {
        corrupt_paragraph(".dta file corrupt",
                          "There was an I/O error.  This suggests the\n"
                          "problem is with the device rather than the\n"
                          "file itself.\n");
        return code;
    }
    err_print(".dta file corrupt\nunexpected file read error\n");
    return err_report(code);
}

}  // namespace

int dta_file_ended()
{
    corrupt_paragraph(".dta file corrupt", "The file unexpectedly ended before it should have.\n");
    return 612;
}

int dta_get_bytes(dtaio *io, void *buf, int64_t n)
{
    // A zero or negative length counts as success and leaves buf untouched, so callers may pass
    // the size of an empty section.
    if (n <= 0) return 0;
    int64_t got;
    {
        // The inner block ends the silence as soon as the read returns, so the stream's flag is
        // already restored when read_failure prints.
        silence s(io);
        got = dtaio_read(io, buf, n);
    }
    if (got == n) return 0;
    return read_failure(got, n);
}

int64_t dta_read_quiet(dtaio *io, void *buf, int64_t n)
{
    // Two levels are silenced: the stream's own flag through the guard, and the interpreter's
    // output through quiet_level, which is global and must be put back before returning. A short
    // count is handed back as it is, so the caller has to compare it with n.
    silence s(io);
    uint8_t saved = interp.quiet_level;
    interp.quiet_level = 5;
    int64_t got = dtaio_read(io, buf, n);
    interp.quiet_level = saved;
    return got;
}

void dta_skip_fields(dtaio *io, int64_t count, int64_t size)
{
    if (count <= 0 || size <= 0) return;
    silence s(io);
    dtaio_seek(io, count * size, 1);
}

int dta_expect_tag(dtaio *io, const char *tag)
{
    // The tag must not exceed the 64 bytes of this buffer. No terminating NUL is read or added,
    // which is why the comparison uses memcmp with the tag's length.
    char buf[64];
    int64_t n = (int64_t)std::strlen(tag);
    if (int rc = dta_get_bytes(io, buf, n)) return rc;
    if (std::memcmp(buf, tag, (size_t)n) == 0) return 0;
    corrupt_paragraph(".dta file corrupt", std::string("The marker\n{bf}") + tag +
                                               "{rm}\n"
                                               "was not found in the file where it was expected to be.\n"
                                               "This means that the file was written incorrectly or\n"
                                               "that the file has subsequently become damaged.\n");
    return 688;
}

int dta_seek_check(dtaio *io, int64_t offset, int whence)
{
    int64_t r;
    {
        silence s(io);
        r = dtaio_seek(io, offset, whence);
    }
    // Only the sign of the result is tested; the new position itself is not passed on to the
    // caller.
    if (r >= 0) return 0;
    corrupt_paragraph(".dta file is corrupt",
                      "Pieces in the file are not where\n"
                      "they are expected to be.\n");
    return 688;
}

int dta_tell(int64_t *pos, dtaio *io)
{
    int64_t p = dtaio_tell(io);
    // A position counts only while the stream has no error recorded. On failure pos keeps its old
    // value, and the code returned is the stream's own error if it has one, else 691.
    if (p >= 0 && io->err == 0) {
        *pos = p;
        return 0;
    }
    err_report(691);
    err_print("    This error happened on dtatell().\n");
    int64_t v = io->err ? io->err : 691;
    return (int)v;
}

int dta_check_map_pos(dtaio *io, int64_t offset, const char *what)
{
    int64_t here = 0;
    if (int rc = dta_tell(&here, io)) return rc;
    if (here == offset) return 0;
    corrupt_paragraph(".dta file corrupt", std::string("The file does not record\n") + what +
                                               " where expected.\n"
                                               "Either the file was written incorrectly in the\n"
                                               "first place or the file has become corrupted.\n");
    return 612;
}

int dta_string_too_long(int64_t max, int64_t found)
{
    corrupt_paragraph(".dta file corrupt", "Expected to read character string of up to\n" +
                                               std::to_string(max) + " bytes were\n" +
                                               std::to_string(found) + " found.\n");
    return 612;
}

int dta_bad_header(dtaio *io)
{
    corrupt_paragraph(".dta file is corrupt", std::string("File {bf}") + io->name +
                                                  " {rm}\n"
                                                  "has an invalid header.\n"
                                                  "Either it was written incorrectly or\n"
                                                  "the file became corrupted subsequently.\n");
    return 688;
}

// Uses a small fixed buffer, so n can be large without taking memory: 2500 bytes go as 1024, 1024
// and 452. Unlike dta_get_bytes it prints nothing on failure, so the caller must report the code.
int dta_skip_quiet(dtaio *io, int64_t n)
{
    char buf[1024];
    while (n > 0) {
        int64_t piece = n < 1024 ? n : 1024;
        int64_t got = dta_read_quiet(io, buf, piece);
        if (got != piece) return got < 0 ? (int)-got : 612;
        n -= piece;
    }
    return 0;
}

// The bytes left in the file after the current position, or -1 when the
// size cannot be found (a device).
int64_t dta_bytes_left(dtaio *io)
{
    struct stat st;
    // st_size gives a usable length only for a regular file, so anything else is reported as
    // unknown.
    if (fstat(io->fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    int64_t here = dtaio_tell(io);
    return here < 0 ? -1 : (int64_t)st.st_size - here;
}

// A fixed section of n bytes must fit in what is left of the file; a
// larger one means the file ends too soon.
int dta_check_room(dtaio *io, int64_t n)
{
    int64_t left = dta_bytes_left(io);
    // An unknown size passes, leaving a short file to be caught by the reads themselves. A section
    // that exactly fills the rest of the file fits.
    if (left < 0 || n <= left) return 0;
    err_print(".dta file corrupt\n");
    err_print_kmcl("{p 4 4 2}\nThe file unexpectedly ended before it should have.\n{p_end}\n");
    return 612;
}

int dta_check_sections_room(dtaio *io, const dta_header *hdr)
{
    const int r = hdr->release;
    const int64_t K = hdr->K;
    return dta_check_room(io, dta_size_vartypes(r, K) + dta_size_varnames(r, K) + dta_size_sortlist(r, K) +
                                  dta_size_formats(r, K) + dta_size_vlnames(r, K) + dta_size_varlabels(r, K));
}

int dta_check_data_room(dtaio *io, const dta_header *hdr, int64_t reclen)
{
    int64_t need;
    // N and reclen both derive from the file, so their product may not fit in 64 bits. With N =
    // 2^40 and reclen = 2^24 it would wrap to 0 and seem to fit; the largest value makes the room
    // check fail instead.
    if (__builtin_mul_overflow(hdr->N, reclen, &need)) need = INT64_MAX;
    return dta_check_room(io, need);
}

namespace {
// The name as the corrupt-file paragraph shows it: control bytes and braces
// as "?".
std::string bad_name_shown(const char *name)
{
    std::string shown = name_shown(name);
    // Braces left in the name would be taken as KMCL directives when the message is printed, so
    // a{b} is shown as a?b?.
    for (char &c : shown)
        if (c == '{' || c == '}') c = '?';
    return shown;
}
}  // namespace

int dta_bad_name(const char *what, const char *name)
{
    err_print(".dta file corrupt\n");
    err_print_kmcl(std::string("{p 4 4 2}\nThe file records the ") + what + " \"" + bad_name_shown(name) +
                   "\", which is not a valid name.\n{p_end}\n");
    return 688;
}

int dta_reserved_name(const char *name)
{
    err_print(".dta file corrupt\n");
    err_print_kmcl(std::string("{p 4 4 2}\nThe file records the variable name \"") + bad_name_shown(name) +
                   "\", which is a reserved word.\n{p_end}\n");
    return 688;
}

// The arguments count the codes equal to 0 and the other invalid ones; at least one should be
// positive. With zero = 2 and bad = 0 the text is "2 invalid storage-type codes" and "File uses
// code 0."
int dta_invalid_types_message(int zero, int bad)
{
    int n = zero + bad;
    std::string p = "{p 4 4 2}\n.dta file contains\n" + std::to_string(n) + " invalid storage-type code" +
                    (n > 1 ? "s" : "") + ".\n";
    p += bad && !zero ? "File uses invalid codes other than code 0.\n"
         : bad        ? "File uses code 0 and other invalid codes.\n"
                      : "File uses code 0.\n";
    err_print("file not Korva format\n");
    err_print_kmcl(p + "{p_end}\n");
    return 610;
}

// ---- binary numbers in the file's byte order ------------------------------------
namespace {
template <typename T>
int get_number(dtaio *io, const dta_header *hdr, T *out)
{
    // Reading into a local leaves out unchanged when the read fails.
    T v;
    if (int rc = dta_get_bytes(io, &v, sizeof v)) return rc;
    // The header's byteorder must be set before this is called. In a DTA_MSF file the bytes 01 02
    // load as 0x0201 on a little-endian machine and become 0x0102, that is 258, after the
    // reversal.
    if (sizeof v > 1 && dta_foreign(hdr)) bytes_reverse(&v, sizeof v);
    *out = v;
    return 0;
}
}  // namespace

// A single byte has no order, so this needs no header and can be used before the byte order is
// known.
int dta_get_u8(dtaio *io, uint8_t *out) { return dta_get_bytes(io, out, 1); }
int dta_get_u16(dtaio *io, const dta_header *hdr, uint16_t *out) { return get_number(io, hdr, out); }
int dta_get_i16(dtaio *io, const dta_header *hdr, int16_t *out) { return get_number(io, hdr, out); }
int dta_get_u32(dtaio *io, const dta_header *hdr, uint32_t *out) { return get_number(io, hdr, out); }
int dta_get_i32(dtaio *io, const dta_header *hdr, int32_t *out) { return get_number(io, hdr, out); }
int dta_get_u64(dtaio *io, const dta_header *hdr, uint64_t *out) { return get_number(io, hdr, out); }
