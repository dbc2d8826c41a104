// The file side of postfiles: the conversion of posted values into fields,
// the creation of the empty dataset file and the appending of a block of
// records with the rewrite of the observation count.
//
// A block is appended after the file was checked to be one this code can
// extend (release 118 or 119, least significant byte first, the handle's
// number of variables and record width). The records and the new tail are
// written first, the observation count and the map only once they are on
// disk; when a write fails the file is cut back to its old length and its
// old tail put back, so the blocks written before stay readable.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/copies/postfile_cmd.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/dta/dta_stream.h"
#include "kernel/data/dta/dta_write.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/files/file_open.h"

// ---- conversions ------------------------------------------------------------------

namespace {

template <typename T>
void put(uint8_t *field, T v)
{
    std::memcpy(field, &v, sizeof v);
}

// The value truncated toward zero for an integer type whose "." is mv and
// whose magnitude must stay below 2^bits.
int64_t integer_field(double x, int bits, int64_t mv)
{
    if (double_is_missing(x)) {
        int k = double_missing_code(x);
        return k > 26 ? mv : mv + k;
    }
    if (std::fabs(x) >= std::ldexp(1.0, bits)) return mv;
    int64_t t = (int64_t)std::trunc(x);
    return t > mv - 1 ? mv : t;
}

}  // namespace

void postfile_store_number(uint8_t *field, storage_type t, double x)
{
    switch (t) {
    case ST_DOUBLE: put(field, x); return;
    case ST_FLOAT: {
        if (double_is_missing(x)) {
            int k = double_missing_code(x);
            put(field, missing_float(k > 26 ? 0 : k));
            return;
        }
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        const int e = (int)((bits >> 52) & 0x7FF);
        if (e < 896) put(field, 0.0f);
        else if (e > 1149) put(field, missing_float(0));
        else put(field, (float)x);
        return;
    }
    case ST_LONG: put(field, (int32_t)integer_field(x, 31, MV_LONG)); return;
    case ST_INT: put(field, (int16_t)integer_field(x, 15, MV_INT)); return;
    case ST_BYTE: put(field, (int8_t)integer_field(x, 7, MV_BYTE)); return;
    default: return;
    }
}

void postfile_store_text(uint8_t *field, int w, const char *text, size_t len)
{
    if (len >= (size_t)w) {
        std::memcpy(field, text, (size_t)w);
        return;
    }
    std::memcpy(field, text, len);
    std::memset(field + len, 0, (size_t)w - len);
}

// ---- creating the file -----------------------------------------------------------------

int postfile_create(postfile_handle *h, int replace, const char *typed)
{
    const int n = h->n;
    int rc = 0;
    dtaio *io = dtaio_open(typed, FOPEN_WRITE | (replace ? FOPEN_REPLACE : 0), 65536, 1, &rc);
    if (!io) return rc;
    io->delete_on_failure = 1;
    dta_header hdr{};
    hdr.release = (uint8_t)(n > DTA_K_MAX_OLD ? DTA_REL_119 : DTA_REL_118);
    hdr.byteorder = DTA_LSF;
    hdr.filetype = 1;
    hdr.K = n;
    hdr.N = 0;
    dta_timestamp_text(hdr.timestamp);

    std::vector<char> names((size_t)n * POSTFILE_NAME_SLOT, '\0');
    std::vector<char> formats((size_t)n * DSA_FMT_SLOT, '\0');
    const storage_type *types = postfile_types(h);
    for (int i = 0; i < n; ++i) {
        std::memcpy(names.data() + (size_t)i * POSTFILE_NAME_SLOT, postfile_name(h, i), POSTFILE_NAME_SLOT);
        varname_default_format(types[i], formats.data() + (size_t)i * DSA_FMT_SLOT);
    }
    if (!rc) rc = dta_write_header(io, &hdr, 0);
    if (!rc) rc = dta_write_vartypes(io, &hdr, n, types);
    if (!rc) rc = dta_write_varnames(io, &hdr, names.data(), n);
    if (!rc) rc = dta_write_sortlist(io, &hdr, nullptr, n);
    if (!rc) rc = dta_write_format_table(io, &hdr, formats.data(), n);
    if (!rc) rc = dta_write_vlnames(io, &hdr, nullptr, n);
    if (!rc) rc = dta_write_varlabels(io, &hdr, n, 1);
    if (!rc) rc = dta_write_chars(io, &hdr, 1);
    if (!rc) rc = dta_write_data_open(io, &hdr);
    if (!rc) rc = dta_write_data_close(io, &hdr);
    if (!rc) rc = dta_write_strls_empty(io, &hdr);
    if (!rc) rc = dta_write_vlabs(io, &hdr, 0, 1);
    if (!rc) rc = dta_write_close(io, &hdr);
    if (rc) {
        io->delete_now = 1;
        io->noisy = 0;
        dtaio_close(io);
        return rc;
    }
    return dtaio_close(io);
}

// ---- appending a block -------------------------------------------------------------------

namespace {

int cannot_update(const postfile_handle *h)
{
    err_print(std::string("cannot update ") + h->path + "\n");
    err_print_kmcl("{p 4 4 2}\nCannot update older format .dta datasets\nor datasets with a differing byteorder.\n{p_end}\n");
    return 459;
}

// The checks before anything is written: the header and map, the release
// and byte order, the number of variables and the record width.
int check_file(dtaio *io, dta_header *hdr, const postfile_handle *h)
{
    *hdr = dta_header{};
    hdr->filetype = 1;
    if (int rc = dta_read_open(io, hdr)) return rc;
    if ((hdr->release != DTA_REL_118 && hdr->release != DTA_REL_119) || hdr->byteorder != DTA_LSF)
        return cannot_update(h);
    if (hdr->K != h->n) return cannot_update(h);
    if (int rc = dta_seek_check(io, hdr->map[DTA_MAP_VARTYPES], 0)) return rc;
    std::vector<storage_type> types((size_t)h->n + 1);
    int64_t width = 0;
    if (int rc = dta_read_vartypes(io, hdr, 0, types.data(), &width)) return rc;
    if (width != h->W) return cannot_update(h);
    // The data section must hold the N records the header counts.
    const int64_t data_end = hdr->map[DTA_MAP_STRLS] - (int64_t)std::strlen(DTA_TAG_DATA_END);
    int64_t records = 0;
    if (__builtin_mul_overflow(hdr->N, (int64_t)h->W, &records) ||
        data_end != hdr->map[DTA_MAP_DATA] + (int64_t)std::strlen(DTA_TAG_DATA) + records ||
        hdr->map[DTA_MAP_EOF] < data_end)
        return cannot_update(h);
    return 0;
}

// Puts the file back as it was before the block: its old length and the
// bytes from the end of the data on. Direct calls on the descriptor: the
// stream has stopped at its first failure.
void undo_block(dtaio *io, int64_t data_end, const std::vector<uint8_t> &tail)
{
    if (::ftruncate(io->fd, (off_t)(data_end + (int64_t)tail.size())) != 0) return;
    const uint8_t *p = tail.data();
    size_t left = tail.size();
    off_t at = (off_t)data_end;
    while (left > 0) {
        ssize_t w = ::pwrite(io->fd, p, left, at);
        if (w <= 0) return;
        p += w;
        at += w;
        left -= (size_t)w;
    }
}

int tell_into(dtaio *io, int64_t *out)
{
    int64_t p = dtaio_tell(io);
    if (p < 0) return err_report(693);
    *out = p;
    return 0;
}

}  // namespace

// The block of buffered records after the last observation, the new tail
// and then the new count and map. 0, 1 for Break or a code.
int dta_hdr_replace_N(dtaio *io, postfile_handle *h)
{
    if (h->buffered <= 0) {
        err_print("dta_hdr_replace_N called with deltaN<=0\n");
        return 9;
    }
    dta_header hdr;
    if (int rc = check_file(io, &hdr, h)) return rc;
    const dta_header old = hdr;
    const int64_t data_end = hdr.map[DTA_MAP_STRLS] - (int64_t)std::strlen(DTA_TAG_DATA_END);
    std::vector<uint8_t> tail((size_t)(hdr.map[DTA_MAP_EOF] - data_end));
    if (int rc = dta_seek_check(io, data_end, 0)) return rc;
    if (int rc = dta_get_bytes(io, tail.data(), (int64_t)tail.size())) return rc;

    int rc = dta_seek_check(io, data_end, 0);
    const int64_t bytes = h->buffered * (int64_t)h->W;
    if (!rc) rc = dta_put_bytes(io, postfile_record(h, 0), bytes);
    if (!rc) rc = dta_write_data_close(io, &hdr);
    if (!rc) rc = tell_into(io, &hdr.map[DTA_MAP_STRLS]);
    if (!rc) rc = dta_put_bytes(io, DTA_TAG_STRLS, (int64_t)std::strlen(DTA_TAG_STRLS));
    if (!rc) rc = dta_put_bytes(io, DTA_TAG_STRLS_END, (int64_t)std::strlen(DTA_TAG_STRLS_END));
    if (!rc) rc = tell_into(io, &hdr.map[DTA_MAP_VLABS]);
    if (!rc) rc = dta_put_bytes(io, DTA_TAG_VLABS, (int64_t)std::strlen(DTA_TAG_VLABS));
    if (!rc) rc = dta_put_bytes(io, DTA_TAG_VLABS_END, (int64_t)std::strlen(DTA_TAG_VLABS_END));
    if (!rc) rc = tell_into(io, &hdr.map[DTA_MAP_CLOSE]);
    if (!rc) rc = dta_put_bytes(io, DTA_TAG_CLOSE, (int64_t)std::strlen(DTA_TAG_CLOSE));
    if (!rc) rc = tell_into(io, &hdr.map[DTA_MAP_EOF]);
    if (!rc && dtaio_flush(io) < 0) rc = err_report(693);
    // The records are on disk: now the count and the map.
    if (!rc) rc = dta_seek_check(io, hdr.N_pos, 0);
    if (!rc) {
        const uint64_t N = (uint64_t)hdr.N + (uint64_t)h->buffered;
        rc = dta_put_bytes(io, &N, 8);
    }
    if (!rc) rc = dta_seek_check(io, hdr.map[DTA_MAP_MAP] + (int64_t)std::strlen(DTA_TAG_MAP), 0);
    if (!rc) rc = dta_put_bytes(io, hdr.map, sizeof hdr.map);
    if (!rc && dtaio_flush(io) < 0) rc = err_report(693);
    if (rc) {
        undo_block(io, data_end, tail);
        // The count and the map are rewritten last, so they still hold the
        // old values unless that very write failed: they are put back too.
        const uint64_t N = (uint64_t)old.N;
        const off_t map_at = (off_t)(old.map[DTA_MAP_MAP] + (int64_t)std::strlen(DTA_TAG_MAP));
        if (::pwrite(io->fd, &N, 8, (off_t)old.N_pos) == 8)
            if (::pwrite(io->fd, old.map, sizeof old.map, map_at) != (ssize_t)sizeof old.map) rc = 693;
        return rc;
    }
    h->buffered = 0;
    return interp.break_flag ? 1 : 0;
}

int postfile_write_buffer(postfile_handle *h)
{
    if (h->buffered <= 0) return 0;
    int fd = file_open_rw(h->path, FOPEN_WRITE);
    dtaio *io = fd >= 0 ? dtaio_create(8192) : nullptr;
    if (!io) {
        if (fd >= 0) ::close(fd);
        return fd >= 0 ? err_report(909) : file_error_rc(601, h->path);
    }
    io->fd = fd;
    io->flags = FOPEN_WRITE | FOPEN_NO_EXIST_RULES;
    str_copy_n(io->name, h->path, DTAIO_NAME_ROOM);
    str_copy_n(io->name_opened, h->path, DTAIO_NAME_ROOM);
    int rc = dta_hdr_replace_N(io, h);
    io->noisy = 0;
    int crc = dtaio_close(io);
    return rc ? rc : crc;
}
