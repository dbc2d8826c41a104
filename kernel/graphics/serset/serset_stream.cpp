// The serset stream of graph files: the writer (always version 3, least
// significant byte first) and the reader of versions 1 to 3 in either byte
// order, called by the file command's sersetwrite and sersetread.
#include "kernel/graphics/serset/serset_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/data/dta/dta_old.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/file_handle.h"
#include "kernel/interp/core/break_poll.h"

namespace {

const char SIGNATURE[16] = "sersetreadwrite";

int stream_invalid()
{
    err_print("serset file invalid\n");
    return 610;
}

int cannot_seek(int code)
{
    err_print("cannot seek in file (serset_read)\n");
    return code;
}

int short_read()
{
    err_print("file invalid or corrupted, too few bytes returned on file read\n");
    return 691;
}

// Reads exactly n bytes: 0, or 691 after the message of a failed or short
// read.
int read_full(file_handle *h, void *dest, int64_t n)
{
    if (n <= 0) return 0;
    const int64_t got = filehandle_read(h, dest, n, true);
    if (got < 0) return err_report(691);
    if (got < n) return short_read();
    return 0;
}

void reverse_bytes(void *p, int n)
{
    std::reverse(static_cast<char *>(p), static_cast<char *>(p) + n);
}

// True when a text field holds its NUL within its width.
bool field_ends(const char *p, int width) { return std::memchr(p, 0, static_cast<size_t>(width)) != nullptr; }

// 0 when n records of lrecl bytes can follow the handle's position in its
// file (a stream that is no regular file is read as it comes), else 691
// after the message of a short read.
int records_fit(file_handle *h, int64_t n, int64_t lrecl)
{
    struct stat st;
    if (::fstat(h->descriptor, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const int64_t at = filehandle_tell(h);
    if (at < 0) return 0;
    const int64_t left = static_cast<int64_t>(st.st_size) - at;
    return n * lrecl <= left ? 0 : short_read();
}

}  // namespace

int serset_file_write(file_handle *h)
{
    serset_store &s = serset_sys;
    if (!s.in_use) return 0;
    const int K = s.hdr.K;
    const int32_t N = s.hdr.N;
    const uint8_t vo[2] = {3, 2};
    filehandle_write(h, SIGNATURE, 16);
    filehandle_write(h, vo, 2);
    filehandle_write(h, &s.hdr.K, 4);
    filehandle_write(h, &s.hdr.N, 4);
    std::vector<uint8_t> codes(static_cast<size_t>(K));
    for (int j = 0; j < K; ++j) codes[j] = dta_type_to_old(s.hdr.type[j]);
    filehandle_write(h, codes.data(), K);
    filehandle_write(h, s.hdr.name, static_cast<int64_t>(K) * SERSET_NAME_FIELD);
    filehandle_write(h, s.hdr.format, static_cast<int64_t>(K) * SERSET_FMT_FIELD);
    filehandle_write(h, s.hdr.min, static_cast<int64_t>(K) * 8);
    filehandle_write(h, s.hdr.max, static_cast<int64_t>(K) * 8);
    for (int32_t i = 0; i < N; ++i) {
        const char *r = serset_record(i);
        filehandle_write(h, r, s.lrecl);
    }
    return serset_io_check(0);
}

int serset_file_header(file_handle *h, int *version)
{
    const int64_t start = filehandle_tell(h);
    if (start < 0) return cannot_seek(9850);
    char sig[16];
    const int64_t got = filehandle_read(h, sig, 16, true);
    // A text handle carries no serset stream.
    if (got == -2) return stream_invalid();
    if (got == 16 && std::memcmp(sig, SIGNATURE, 16) == 0) {
        uint8_t v;
        if (int rc = read_full(h, &v, 1)) return rc;
        if (v > 3) {
            err_print("serset file format more modern than your Korva\n");
            err_print_kmcl("{p 4 4 2}\nSersets usually have to do with graphs.\nRegardless of that, the serset component\n"
                           "of the file you are reading was created\nby a future Korva using a newer format.\n"
                           "This Korva cannot understand the format.\n{p_end}\n");
            return 610;
        }
        if (v == 0) return stream_invalid();
        *version = v;
        return 0;
    }
    if (h->io_error) return cannot_seek(9851);
    // No signature: a version-1 stream, read again from its first byte.
    h->pos = h->len = 0;
    h->eof = 0;
    if (::lseek(h->descriptor, start, SEEK_SET) != start) {
        h->io_error = 1;
        return cannot_seek(9851);
    }
    *version = 1;
    return 0;
}

namespace {

// The stream read into a new serset; *created once the new serset exists
// (it is then current, with what was read so far).
int serset_stream_load(file_handle *h, bool *created)
{
    int version = 0;
    if (int rc = serset_file_header(h, &version)) return rc;
    serset_header_clear();
    serset_header &hd = serset_sys.hdr;

    uint8_t order;
    int32_t K, N;
    if (int rc = read_full(h, &order, 1)) return rc;
    if (int rc = read_full(h, &K, 4)) return rc;
    if (int rc = read_full(h, &N, 4)) return rc;
    const bool swap = order != 2;
    if (swap) {
        reverse_bytes(&K, 4);
        reverse_bytes(&N, 4);
    }
    // Counts that the header cannot hold are refused before any slot is
    // taken.
    if (N < 0 || N > SERSET_MAX_OBS || K < 0 || K > SERSET_MAX_VARS) return stream_invalid();

    std::vector<uint8_t> codes(static_cast<size_t>(K));
    if (int rc = read_full(h, codes.data(), K)) return rc;
    // A serset variable is numeric or str1 to str244: codes 0 and 245 name
    // no type a serset holds (a width of 0 would let a few bytes claim two
    // billion records).
    int64_t lrecl = 0;
    for (const uint8_t c : codes) {
        if (c == 0 || c == 245) return stream_invalid();
        lrecl += storage_type_width(dta_type_from_old(c));
    }

    const int name_w = version == 3 ? SERSET_NAME_FIELD : 54;
    const int fmt_w = version == 3 ? SERSET_FMT_FIELD : version == 2 ? 49 : 12;
    std::vector<char> names(static_cast<size_t>(K) * name_w), fmts(static_cast<size_t>(K) * fmt_w);
    if (int rc = read_full(h, names.data(), static_cast<int64_t>(names.size()))) return rc;
    if (int rc = read_full(h, fmts.data(), static_cast<int64_t>(fmts.size()))) return rc;
    std::vector<double> mins(static_cast<size_t>(K)), maxs(static_cast<size_t>(K));
    if (int rc = read_full(h, mins.data(), 8LL * K)) return rc;
    if (int rc = read_full(h, maxs.data(), 8LL * K)) return rc;

    for (int j = 0; j < K; ++j)
        if (!field_ends(&names[static_cast<size_t>(j) * name_w], name_w) ||
            !field_ends(&fmts[static_cast<size_t>(j) * fmt_w], fmt_w))
            return stream_invalid();
    // The records claimed must be in the file before a serset is made for
    // them: a short file fails as its read would.
    if (int rc = records_fit(h, N, lrecl)) return rc;

    std::memset(&hd, 0, sizeof hd);
    hd.K = K;
    for (int j = 0; j < K; ++j) {
        hd.type[j] = dta_type_from_old(codes[j]);
        std::memcpy(hd.name[j], &names[static_cast<size_t>(j) * name_w], static_cast<size_t>(name_w));
        std::memcpy(hd.format[j], &fmts[static_cast<size_t>(j) * fmt_w], static_cast<size_t>(fmt_w));
        if (swap) {
            reverse_bytes(&mins[j], 8);
            reverse_bytes(&maxs[j], 8);
        }
        hd.min[j] = mins[j];
        hd.max[j] = maxs[j];
    }
    hd.N = 0;
    if (int rc = serset_new()) return rc;
    *created = true;

    serset_store &s = serset_sys;
    for (int32_t i = 0; i < N; ++i) {
        // A stream may claim many records: Break ends the load.
        if ((i & 0xFFF) == 0 && win_break_now()) return 1;
        char *r = serset_append();
        if (int rc = read_full(h, r, s.lrecl)) return rc;
        if (swap)
            for (int j = 0; j < K; ++j) {
                const storage_type t = s.hdr.type[j];
                const int w = storage_type_width(t);
                if (storage_type_is_numeric(t) && (w == 2 || w == 4 || w == 8)) reverse_bytes(r + s.offsets[j], w);
            }
    }
    if (int rc = serset_io_check(0)) return rc;
    serset_post_r();
    return 0;
}

}  // namespace

int serset_file_read(file_handle *h)
{
    // A stream is loaded whole or not at all: after a failure the new
    // serset is dropped and the serset that was current is current again.
    const int previous = serset_sys.in_use ? serset_sys.current : -1;
    bool created = false;
    const int rc = serset_stream_load(h, &created);
    if (rc == 0) return 0;
    if (created && serset_sys.in_use) serset_drop_current();
    if (previous >= 0) serset_use(previous);
    return rc;
}
