// Untagged dataset files (releases 102 to 115): header detection, the
// one-byte type codes and the conversion of the old single-missing types.
#include "kernel/data/dta/dta_old.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/maker_sites.h"

namespace {

// Decodes the headers and type bytes of untagged files and, once the cells are in memory, converts
// variables that still carry the old storage types. dta_read_header_old has to run first, because
// dta_read_types_old takes K and the release from the header it fills. The type bytes become one
// common set of codes, which dta_type_from_old turns into storage types. The two conversion
// functions work on the current dataset and write the new type only after the cells are done.
int not_format(dtaio *io)
{
    file_error_msg(io->name, "not Korva format");
    return 610;
}

int more_recent(dtaio *io)
{
    err_print_kmcl(std::string("{p 0 4 4}\nfile ") + io->name +
                   " from more recent version of Korva;\n"
                   "type {korva update query:update query} to determine whether a free\n"
                   "update to Korva is available and look at {browse \"" + std::string(KORVA_SITE_URL) + "\"}\n"
                   "to determine whether a new version of Korva is available.\n{p_end}\n");
    return 610;
}

// Copies a label field of width w into the header, at most max bytes.
void take_label(dta_header *hdr, const uint8_t *field, int w, int max)
{
    // The field may fill all its w bytes without a NUL, so the length is bounded by w and max
    // before the copy.
    int n = 0;
    while (n < w && n < max && field[n]) ++n;
    std::memcpy(hdr->label, field, (size_t)n);
    hdr->label[n] = 0;
}

// Works on a copy of the bytes, so the header buffer stays as read and p needs no alignment.
int16_t i16_at(const uint8_t *p, bool foreign)
{
    uint8_t b[2] = {p[0], p[1]};
    if (foreign) bytes_reverse(b, 2);
    int16_t v;
    std::memcpy(&v, b, 2);
    return v;
}

int32_t i32_at(const uint8_t *p, bool foreign)
{
    uint8_t b[4] = {p[0], p[1], p[2], p[3]};
    if (foreign) bytes_reverse(b, 4);
    int32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

// A short read of the header means the file is not a dataset file.
bool read_all(dtaio *io, void *buf, int64_t n) { return dta_read_quiet(io, buf, n) == n; }

}  // namespace

int dta_read_header_old(dtaio *io, dta_header *hdr)
{
    uint8_t rel = 0;
    if (!read_all(io, &rel, 1)) return not_format(io);
    if (rel == 120 || rel == 121) return more_recent(io);
    if (rel < DTA_REL_OLDEST || rel > DTA_REL_OLD_LAST || rel == DTA_REL_NONE) return not_format(io);

    uint8_t head[5];
    uint8_t rest[85];
    bool foreign = false;
    int32_t K = 0;
    int64_t N = 0;
    // The header of release 102 is one block of 39 bytes, read as least significant byte first,
    // with a 16-bit N at byte 5 and a 32-byte label at byte 7.
    if (rel == 102) {
        uint8_t b[39];
        if (!read_all(io, b, 39)) return not_format(io);
        hdr->byteorder = DTA_LSF;
        hdr->filetype = b[1];
        K = i16_at(b + 3, false);
        N = i16_at(b + 5, false);
        take_label(hdr, b + 7, 32, 31);
        hdr->timestamp[0] = 0;
    } else {
        if (!read_all(io, head, 5)) return not_format(io);
        hdr->byteorder = head[0] == DTA_LSF ? DTA_LSF : DTA_MSF;
        foreign = hdr->byteorder != DTA_LSF;
        hdr->filetype = head[1];
        K = i16_at(head + 3, foreign);
        // With the wider label, N and the label take 4 + 81 = 85 bytes, which is the size of rest.
        int labw = rel >= 107 ? 81 : 32;
        if (!read_all(io, rest, 4 + labw)) return not_format(io);
        N = i32_at(rest, foreign);
        take_label(hdr, rest + 4, labw, rel >= 107 ? 80 : 31);
        hdr->timestamp[0] = 0;
        if (rel >= 105) {
            uint8_t ts[18];
            // The last of the 18 bytes must be the terminator, since the copy below relies on it
            // to end the text.
            if (!read_all(io, ts, 18) || ts[17] != 0) return not_format(io);
            std::memcpy(hdr->timestamp, ts, 18);
        }
    }
    hdr->release = rel;
    hdr->tagged = 0;
    if (hdr->filetype != 1) {
        file_error_msg(io->name, "xp format");
        return 609;
    }
    // Counts are signed in these headers; a negative one cannot be a dataset.
    if (K < 0 || N < 0) return dta_bad_header(io);
    hdr->K = K;
    hdr->N = N;
    return 0;
}

int dta_read_types_old(dtaio *io, dta_header *hdr, int oldmiss, uint8_t *codes)
{
    int K = hdr->K;
    if (K > 0)
        if (int rc = dta_get_bytes(io, codes, K)) return rc;
    const int rel = hdr->release;
    // These releases write numeric types as letters and str# as 127 plus the length, so 127 itself
    // would be a string of length zero.
    const bool letters = rel <= 110 || rel == 112;
    int zero = 0, bad = 0;
    for (int i = 0; i < K; ++i) {
        uint8_t c = codes[i];
        if (letters) {
            if (c == 127) ++zero;
            else if (c < 128 && c != 'b' && c != 'i' && c != 'l' && c != 'f' && c != 'd') ++bad;
        } else {
            if (c == 0) ++zero;
            else if (c >= 245 && c <= 250) ++bad;
        }
    }
    // All K codes are counted before one is changed, so the message can give both totals.
    if (zero || bad) return dta_invalid_types_message(zero, bad);
    for (int i = 0; i < K; ++i) {
        uint8_t c = codes[i];
        if (letters) {
            switch (c) {
            case 'b': c = 251; break;
            case 'i': c = 252; break;
            case 'l': c = 253; break;
            case 'f': c = 254; break;
            case 'd': c = 255; break;
            // A string code loses its offset: 137 becomes 10, which is str10.
            default: c = (uint8_t)(c - 127); break;
            }
        }
        // Moves 251..255 down to 246..250, so a byte variable (251) becomes 246 and is known later
        // as one that needs conversion.
        if (oldmiss && rel < 112 && c >= 251) c = (uint8_t)(c - 5);
        codes[i] = c;
    }
    return 0;
}

storage_type dta_type_from_old(uint8_t code)
{
    // The codes run downwards from 0xFFFF: 246 gives 65535, 251 gives 65530 (byte) and 255 gives
    // 65526 (double).
    if (code >= 246) return (storage_type)(0xFFFF - (code - 246));
    return code;
}

uint8_t dta_type_to_old(storage_type type)
{
    if (type >= ST_DOUBLE) return (uint8_t)(246 + (0xFFFF - type));
    if (type >= 1 && type <= ST_STR_MAX) return (uint8_t)(type & 0xFF);
    return 0;
}

int dsa_var_to_double_check(int var, storage_type newtype, storage_type fallback, double max)
{
    dsa_store *s = dsa_sys.cur;
    const int64_t N = (int64_t)dsa_nobs(s);
    bool any_missing = false;
    for (int64_t i = 1; i <= N; ++i) {
        // This pass changes no cell, so a value above max can still send the untouched variable to
        // var_recast.
        double x = expr_cell_number(var, i);
        if (double_is_missing(x)) any_missing = true;
        else if (x > max) return var_recast(var, fallback, N);
    }
    if (any_missing) {
        // The variable keeps its old type during this pass, because expr_cell_number must still
        // recognise the old missing value. Cells with ordinary values are left as stored.
        for (int64_t i = 1; i <= N; ++i) {
            if (!double_is_missing(expr_cell_number(var, i))) continue;
            switch (newtype) {
            case ST_BYTE: dsa_put_byte(s, var, (uint64_t)i, missing_byte(0)); break;
            case ST_INT: dsa_put_int(s, var, (uint64_t)i, missing_int(0)); break;
            default: dsa_put_long(s, var, (uint64_t)i, missing_long(0)); break;
            }
        }
    }
    s->typ[var - 1] = newtype;
    return 0;
}

int dsa_var_recode_missing(int var, storage_type newtype, double max)
{
    dsa_store *s = dsa_sys.cur;
    const uint64_t N = dsa_nobs(s);
    for (uint64_t i = 1; i <= N; ++i) {
        if (newtype == ST_FLOAT) {
            float f = dsa_get_float(s, var, i);
            // The negated comparison is also true for a NaN, which a plain f > max would let
            // through.
            if (!(f <= (float)max)) dsa_put_float(s, var, i, missing_float(0));
        } else {
            double d = dsa_get_double(s, var, i);
            if (!(d <= max)) dsa_put_double(s, var, i, missing_double(0));
        }
    }
    s->typ[var - 1] = newtype;
    return 0;
}
