// Text file encoding conversion: the input read in slices of 4,096 bytes,
// each decoded into UTF-16 pieces of at most 4,096 units and encoded into
// output buffers of 4,096 bytes that are written at once.
#include "kernel/expr/unicode/uni_fileconv.h"

#include <sys/stat.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>
#include <unicode/uvernum.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/alloc_refusal.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace {

constexpr int32_t CHUNK = 4096;

const uni_conv_callback callbacks[] = {
    {"stop", 0, nullptr},
    {"substitute", 1, nullptr},
    {"skip", 2, nullptr},
    {"escape", 3, nullptr},
    {"icuescape", 3, nullptr},
    {"javaescape", 3, UCNV_ESCAPE_JAVA},
    {"cescape", 3, UCNV_ESCAPE_C},
    {"xmlhexescape", 3, UCNV_ESCAPE_XML_HEX},
    {"xmldecescape", 3, UCNV_ESCAPE_XML_DEC},
    {"unicodeescape", 3, UCNV_ESCAPE_UNICODE},
};

struct converter {
    UConverter *cnv = nullptr;
    ~converter()
    {
        if (cnv) ucnv_close(cnv);
    }
};

struct file {
    FILE *f = nullptr;
    ~file()
    {
        if (f) std::fclose(f);
    }
};

// Opens the converter of an encoding and sets its callback: 0, 198 after
// the message, or -1 when the library gives no converter without an error.
int open_side(converter &c, const char *enc, const char *action, bool to_unicode)
{
    UErrorCode err = U_ZERO_ERROR;
    c.cnv = ucnv_open(enc && enc[0] ? enc : nullptr, &err);
    if (U_FAILURE(err)) {
        if (c.cnv) ucnv_close(c.cnv), c.cnv = nullptr;
        err_print(std::string("invalid encoding \"") + (enc ? enc : "") + "\"\n");
        return 198;
    }
    if (!c.cnv) return -1;
    const uni_conv_callback *row = uni_conv_callback_find(action);
    err = U_ZERO_ERROR;
    if (row) {
        const void *ctx = row->context;
        if (to_unicode) {
            static const UConverterToUCallback to[] = {UCNV_TO_U_CALLBACK_STOP, UCNV_TO_U_CALLBACK_SUBSTITUTE,
                                                       UCNV_TO_U_CALLBACK_SKIP, UCNV_TO_U_CALLBACK_ESCAPE};
            ucnv_setToUCallBack(c.cnv, to[row->kind], ctx, nullptr, nullptr, &err);
        } else {
            static const UConverterFromUCallback from[] = {UCNV_FROM_U_CALLBACK_STOP, UCNV_FROM_U_CALLBACK_SUBSTITUTE,
                                                           UCNV_FROM_U_CALLBACK_SKIP, UCNV_FROM_U_CALLBACK_ESCAPE};
            ucnv_setFromUCallBack(c.cnv, from[row->kind], ctx, nullptr, nullptr, &err);
        }
    }
    if (!row || U_FAILURE(err)) {
        err_print(std::string("invalid callback \"") + (action ? action : "") + "\"\n");
        return 198;
    }
    return 0;
}

// True when out writes a signature of its own (one letter encoded alone
// shows a Unicode signature).
bool writes_signature(UConverter *out)
{
    char bytes[32];
    char *o = bytes;
    const UChar a = u'a';
    const UChar *s = &a;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_fromUnicode(out, &o, bytes + sizeof bytes, &s, &a + 1, nullptr, true, &err);
    ucnv_resetFromUnicode(out);
    int32_t sig = 0;
    UErrorCode e2 = U_ZERO_ERROR;
    return U_SUCCESS(err) && ucnv_detectUnicodeSignature(bytes, static_cast<int32_t>(o - bytes), &sig, &e2) != nullptr;
}

bool represents_bom(UConverter *out)
{
    UErrorCode err = U_ZERO_ERROR;
    USet *set = uset_openEmpty();
    ucnv_getUnicodeSet(out, set, UCNV_ROUNDTRIP_SET, &err);
    const bool in = U_SUCCESS(err) && uset_contains(set, 0xFEFF);
    uset_close(set);
    return in;
}

// The most bytes of one unfinished character that the input converter
// holds (ICU's error buffer).
constexpr int32_t HOLD_MAX = 32;

struct job {
    const char *in_path;
    FILE *in, *out;
    converter *icnv;   // its owner: a slice decoded again puts a copy in place
    UConverter *ocnv;
    int32_t bom;
    bool write_failed = false;   // a short write: the disk full, say
    // Where the character began whose units the last piece could not hold,
    // and where the unit began that the output converter keeps back from
    // the last piece (the lead of a surrogate pair).
    int64_t carried_start = 0, kept_start = 0;
    UChar units[CHUNK + 1];
    int32_t offsets[CHUNK + 1];
    // For each unit of the piece, the file offset at which its character
    // began.
    int64_t starts[CHUNK + 1];
    char inbuf[HOLD_MAX + CHUNK], outbuf[CHUNK];
};

void paragraph(const char *head, const std::string &where, const std::string &what)
{
    err_print_kmcl(std::string(head) + "{p 4 4 2}\n" + where + what + "{p_end}\n");
}

// Encodes units[0..n) and writes it; 0, or -1 after the message.
int encode(job &j, int32_t n, bool flush)
{
    const UChar *s = j.units, *end = j.units + n;
    for (;;) {
        char *o = j.outbuf;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(j.ocnv, &o, j.outbuf + CHUNK, &s, end, nullptr, flush, &err);
        const size_t len = static_cast<size_t>(o - j.outbuf);
        if (len && std::fwrite(j.outbuf, 1, len, j.out) != len) {
            err_print("failed to write to the output file\n");
            j.write_failed = true;
            return -1;
        }
        if (err == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(err)) {
            UChar bad[8];
            int8_t blen = 8;
            UErrorCode e2 = U_ZERO_ERROR;
            ucnv_getInvalidUChars(j.ocnv, bad, &blen, &e2);
            if (U_FAILURE(e2)) blen = 0;
            // The offending units end where the converter stopped; a unit
            // before this piece is the one the converter kept back.
            const int64_t at = (s - j.units) - blen;
            const int64_t pos = at < 0 || n == 0 ? j.kept_start : j.starts[std::min<int64_t>(at, n - 1)];
            std::string list;
            int chars = 0;
            for (int i = 0; i < blen; ++i) {
                UChar32 c = bad[i];
                if (U16_IS_LEAD(bad[i]) && i + 1 < blen && U16_IS_TRAIL(bad[i + 1])) {
                    c = U16_GET_SUPPLEMENTARY(bad[i], bad[i + 1]);
                    ++i;
                }
                char hex[16];
                std::snprintf(hex, sizeof hex, "%s%04X", list.empty() ? "" : " ", static_cast<unsigned>(c));
                if (list.size() + std::strlen(hex) > 99) break;
                list += hex;
                ++chars;
            }
            paragraph("Unicode character invalid for the target encoding found\n",
                      "Invalid character starts at byte position {bf:" + std::to_string(pos) + "}.\n",
                      std::string(chars > 1 ? "Invalid characters as bytes are {bf:" : "Invalid character as bytes are {bf:") +
                          list + "}\n");
            return -1;
        }
        // A lead unit at the end waits in the converter for its trail.
        UErrorCode e3 = U_ZERO_ERROR;
        const int32_t kept = ucnv_fromUCountPending(j.ocnv, &e3);
        if (U_SUCCESS(e3) && kept > 0 && kept <= n) j.kept_start = j.starts[n - kept];
        return 0;
    }
}

// The leading byte-order mark of the first text removed or added.
void apply_bom(job &j, int32_t *n)
{
    if (j.bom == 0 || *n == 0) return;
    if (j.bom < 0 && j.units[0] == 0xFEFF) {
        std::memmove(j.units, j.units + 1, static_cast<size_t>(*n - 1) * sizeof(UChar));
        std::memmove(j.starts, j.starts + 1, static_cast<size_t>(*n - 1) * sizeof(int64_t));
        --*n;
    } else if (j.bom > 0 && j.units[0] != 0xFEFF && represents_bom(j.ocnv) && !writes_signature(j.ocnv)) {
        std::memmove(j.units + 1, j.units, static_cast<size_t>(*n) * sizeof(UChar));
        std::memmove(j.starts + 1, j.starts, static_cast<size_t>(*n) * sizeof(int64_t));
        j.units[0] = 0xFEFF;
        // The mark stands where the text it is put before begins.
        ++*n;
    }
    j.bom = 0;
}

// A copy of a converter in its present state, or null.
UConverter *copy_of(const UConverter *cnv)
{
    UErrorCode e = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UConverter *c = ucnv_clone(cnv, &e);
#else
    UConverter *c = ucnv_safeClone(cnv, nullptr, nullptr, &e);
#endif
    if (U_FAILURE(e) && c) ucnv_close(c), c = nullptr;
    return c;
}

// Decodes [*src, end) into units (one unit kept free for a byte-order mark
// put in front): the library's error code, the units' count in *n. When a
// slice that is not the last ends inside a character, the converter is put
// back as it was and the slice decoded again without that character's
// bytes, whose count goes to *hold: they are decoded with the next slice.
// So no piece starts inside a character, and the offsets the library gives
// count from the bytes the piece was handed (it counts a character carried
// over from the call before in different ways, some of them wrong).
UErrorCode decode(job &j, const char **src, const char *end, bool last, int32_t *n, size_t *hold)
{
    UConverter *before = last ? nullptr : copy_of(j.icnv->cnv);
    const char *from = *src;
    UChar *t = j.units;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(j.icnv->cnv, &t, j.units + CHUNK - 1, src, end, j.offsets, last, &err);
    if (before && U_SUCCESS(err)) {
        UErrorCode e = U_ZERO_ERROR;
        const int32_t held = ucnv_toUCountPending(j.icnv->cnv, &e);
        if (U_SUCCESS(e) && held > 0 && held <= HOLD_MAX && held <= end - from) {
            ucnv_close(j.icnv->cnv);
            j.icnv->cnv = before;
            before = nullptr;
            *src = from;
            t = j.units;
            err = U_ZERO_ERROR;
            ucnv_toUnicode(j.icnv->cnv, &t, j.units + CHUNK - 1, src, end - held, j.offsets, false, &err);
            *hold = static_cast<size_t>(held);
        }
    }
    if (before) ucnv_close(before);
    *n = static_cast<int32_t>(t - j.units);
    return err;
}

int run(job &j)
{
    int64_t buf_pos = 0;   // the file offset of inbuf[0]
    size_t held = 0;       // bytes of an unfinished character at the front of inbuf
    bool carried = false;  // the last piece left units for this one
    for (;;) {
        // An input without end (a device) gives way to Break.
        if (win_break_now()) return 1;
        const size_t got = std::fread(j.inbuf + held, 1, CHUNK, j.in);
        if (std::ferror(j.in)) {
            err_print_kmcl(std::string("failed to read from file {bf:\"") + j.in_path + "\"}\n");
            return 198;
        }
        const bool last = got < static_cast<size_t>(CHUNK);
        const char *src = j.inbuf, *end = j.inbuf + held + got;
        size_t hold = 0;
        bool pending;
        do {
            const int64_t base = buf_pos + (src - j.inbuf);
            // A character that the converter still holds part of (only a
            // converter that keeps state across characters) began before
            // this piece.
            UErrorCode e0 = U_ZERO_ERROR;
            const int32_t before = ucnv_toUCountPending(j.icnv->cnv, &e0);
            const int64_t carried_from = carried ? j.carried_start : base - (U_SUCCESS(e0) && before > 0 ? before : 0);
            int32_t n = 0;
            const UErrorCode err = decode(j, &src, end, last, &n, &hold);
            pending = err == U_BUFFER_OVERFLOW_ERROR;
            // Units without an offset continue the character before them:
            // at the front, the one carried over.
            for (int32_t i = 0; i < n; ++i)
                j.starts[i] = j.offsets[i] >= 0 ? base + j.offsets[i] : i > 0 ? j.starts[i - 1] : carried_from;
            if (n > 0) j.carried_start = j.starts[n - 1];
            carried = pending;
            apply_bom(j, &n);
            if (U_FAILURE(err) && !pending) {
                char bad[32];
                int8_t blen = 32;
                UErrorCode e2 = U_ZERO_ERROR;
                ucnv_getInvalidChars(j.icnv->cnv, bad, &blen, &e2);
                if (U_FAILURE(e2)) blen = 0;
                const int64_t pos = buf_pos + (src - j.inbuf) - blen;
                std::string list;
                int shown = 0;
                for (int i = 0; i < blen && list.size() + 3 <= 99; ++i, ++shown) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "%s%02X", list.empty() ? "" : " ", static_cast<unsigned char>(bad[i]));
                    list += hex;
                }
                paragraph("illegal character found in input file\n",
                          "Illegal character starts at byte position {bf:" + std::to_string(pos < 0 ? 0 : pos) + "}.\n",
                          std::string(shown > 1 ? "Invalid bytes are {bf:" : "Invalid byte is {bf:") + list + "}.\n");
                encode(j, n, true);
                return -1;
            }
            if (encode(j, n, last && !pending) != 0) return -1;
        } while (pending);
        if (last) return 0;
        // The bytes of the unfinished character go to the front, for the
        // next slice.
        const size_t used = held + got - hold;
        std::memmove(j.inbuf, j.inbuf + used, hold);
        buf_pos += static_cast<int64_t>(used);
        held = hold;
    }
}

void cannot_open(const char *path) { err_print(std::string("file \"") + path + "\" can not be opened\n"); }

}  // namespace

const uni_conv_callback *uni_conv_callback_find(const char *name)
{
    if (!name) return nullptr;
    for (const uni_conv_callback &c : callbacks)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

int32_t uni_file_convert(const char *in_path, const char *in_enc, const char *in_action, const char *out_path,
                         const char *out_enc, const char *out_action, int32_t bom)
{
    // An empty name is a file that cannot be opened, on either side.
    if (!in_path || !in_path[0]) {
        cannot_open("");
        return 603;
    }
    // Both names are typed names: a leading ~ is the home folder, as for
    // every other reader and writer.
    std::string in_local, out_local;
    if (!file_local_path(in_path, &in_local)) {
        cannot_open(in_path);
        return 603;
    }
    // A FIFO is refused rather than waited for.
    file in;
    const int in_fd = plat_open_no_special(in_local.c_str());
    if (in_fd == -2) return file_not_regular(in_path);
    in.f = in_fd >= 0 ? fdopen(in_fd, "rb") : nullptr;
    if (in_fd >= 0 && !in.f) close(in_fd);
    if (!in.f) {
        cannot_open(in_path);
        return 603;
    }
    if (!out_path || !out_path[0]) {
        cannot_open("");
        return 603;
    }
    // Both converters and callbacks are checked before the output is
    // created: a bad name leaves an existing file alone.
    converter icnv, ocnv;
    if (int rc = open_side(icnv, in_enc, in_action, true)) return rc;
    if (int rc = open_side(ocnv, out_enc, out_action, false)) return rc;
    // The output is written beside its target (with the old file's
    // permissions) and replaces it once the conversion has ended, so a
    // conversion onto the input itself reads the whole input and a write
    // that fails leaves the old file whole.
    const bool onto_itself = file_local_path(out_path, &out_local) && plat_same_file(in_local, out_local);
    file_out target;
    if (int rc = file_out_open(&target, out_path, true, FOPEN_QUIET)) {
        if (rc == 601) return file_not_regular(out_path);
        cannot_open(out_path);
        return 603;
    }
    file out;
    out.f = fdopen(target.fd, "wb");
    if (!out.f) {
        file_out_abandon(&target);
        cannot_open(out_path);
        return 603;
    }
    auto *j = new (std::nothrow) job{};
    if (!j) {
        std::fclose(out.f);
        out.f = nullptr;
        target.fd = -1;
        file_out_abandon(&target);
        return alloc_refused();
    }
    j->in_path = in_path;
    j->in = in.f;
    j->out = out.f;
    j->icnv = &icnv;
    j->ocnv = ocnv.cnv;
    j->bom = bom == -1 || bom == 1 ? bom : 0;
    int32_t rc = run(*j);
    // A conversion that stops (at a sequence the stop action refuses, or
    // at a read error) leaves the text converted so far as the output,
    // unless the output is the input itself; a write that failed or Break
    // leaves the old file instead.
    bool keep = rc == 0 || (rc != 1 && !j->write_failed && !onto_itself);
    delete j;
    // The stream owned the descriptor.
    const bool closed = std::fclose(out.f) == 0;
    out.f = nullptr;
    target.fd = -1;
    if (!closed) {
        if (rc == 0) {
            err_print("failed to write to the output file\n");
            rc = -1;
        }
        keep = false;
    }
    if (keep && !target.temp.empty()) {
        if (file_rename_over(target.temp, target.path.c_str()) != 0 && rc == 0) {
            err_print("failed to write to the output file\n");
            rc = -1;
        }
        target.temp.clear();
    }
    if (!keep) file_out_abandon(&target);
    return rc;
}
