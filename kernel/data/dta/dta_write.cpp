// The dataset file writer: header, map, per-variable sections,
// characteristics, strL records, value labels and the final map.
#include "kernel/data/dta/dta_write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/dta/dta_old.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/store/label_lang.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/disp.h"

// Numbers, type codes, sort entries and the map are copied to the file straight from memory while
// the header declares LSF, so the two agree only on such a machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "files are written least significant byte first in the machine's order");

namespace {

constexpr uint8_t LEVEL_TEXT = 1;


// The trace line of the debug setting: the opening tag of each section.
void trace(const char *tag)
{
    if (!interp.debug) return;
    disp_kmcl_at(LEVEL_TEXT, kmcl_escape(tag) + "\n");
}

// Gives 0 or 693. The message has been shown by then, so callers just pass the code on.
int put(dtaio *io, const void *buf, int64_t n) { return dta_put_bytes(io, buf, n); }
int put_tag(dtaio *io, const char *tag) { return put(io, tag, (int64_t)std::strlen(tag)); }
template <typename T>
int put_num(dtaio *io, T x)
{
    // The size of T is the width of the field in the file, which is why call sites cast: uint8_t
    // gives 1 byte, uint16_t 2 and uint64_t 8. Dropping a cast would shift whatever follows.
    return put(io, &x, sizeof x);
}

// The current offset into *pos; a failed tell is the stream's own code.
int tell(dtaio *io, int64_t *pos)
{
    int64_t p = dtaio_tell(io);
    if (p < 0) return (int)-p;
    *pos = p;
    return 0;
}

// Notes the map entry and writes the opening tag (116 and above).
int open_section(dtaio *io, dta_header *hdr, int entry, const char *tag)
{
    trace(tag);
    if (hdr->release < 116) return 0;
    // Taken before the tag is written, so the entry points at the tag itself. The strL fetcher
    // depends on this: it seeks to its map entry and expects the opening tag there.
    if (int rc = tell(io, &hdr->map[entry])) return rc;
    return put_tag(io, tag);
}

int close_section(dtaio *io, const dta_header *hdr, const char *tag)
{
    return hdr->release < 116 ? 0 : put_tag(io, tag);
}

// A text in a zero-filled field of width bytes (at most width - 1 bytes of
// text and a NUL).
int put_field(dtaio *io, const char *text, int width)
{
    char buf[400];
    std::vector<char> big;
    char *f = buf;
    if (width > (int)sizeof buf) {
        big.assign((size_t)width, 0);
        f = big.data();
    }
    // The whole field is cleared first, so the bytes after the text are zeros and not leftovers
    // from the stack.
    std::memset(f, 0, (size_t)width);
    size_t n = text ? std::strlen(text) : 0;
    // Longer text is cut without a message: a width of 33 keeps 32 bytes and the NUL. Where the
    // length must be refused instead, the caller checks it beforehand.
    if (n > (size_t)width - 1) n = (size_t)width - 1;
    if (n) std::memcpy(f, text, n);
    return put(io, f, width);
}

bool has_high_byte(const char *text)
{
    // The bytes are read as unsigned because plain char may be signed, and a byte of 128 or more
    // would then compare as negative and be missed.
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
        if (*p >= 128) return true;
    return false;
}

// A name that the reader would refuse is never written: 459 after the
// message, and the file is not made.
int name_write_check(const char *what, const char *name, name_verdict verdict)
{
    if (verdict == NAME_OK) return 0;
    err_print_kmcl(std::string("{p 0 4 2}\n") + what + "\n\"" + kmcl_escape(name_shown(name)) + "\"\n" +
                   (verdict == NAME_RESERVED ? "is a reserved word" : "is not a valid name") +
                   "\nand cannot be saved.\n{p_end}\n");
    return 459;
}

// Every release: the rule for variable names; the hidden estimation-sample
// variable "(e)" is written as it is.
int varname_write_check(const char *name)
{
    if (std::strcmp(name, "(e)") == 0) return 0;
    return name_write_check("variable name", name, name_rule_var(name));
}

// Every release: the rule for value-label names (an empty one is none).
int vlname_write_check(const char *name)
{
    if (!name[0]) return 0;
    return name_write_check("value-label name", name, name_rule_label(name));
}

// The checks of a variable name in releases 115 to 117.
int varname_old_check(const dta_header *hdr, const char *name)
{
    if (std::strcmp(name, "(e)") == 0) return 0;
    // The order decides which message the user sees: length first, then the form required by the
    // old format, then the general name rule.
    if (int rc = dta_note_too_long_old(name, 32, "variable name")) return rc;
    // An ASCII first character and none of the characters no name holds.
    unsigned char c0 = (unsigned char)name[0];
    bool ok = ((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z') || c0 == '_') && name_check(name, false) == 0;
    if (!ok) {
        err_print_kmcl("{p 0 4 2}\nvariable name\n\"" + kmcl_escape(name_shown(name)) +
                       "\"\ndoes not meet the restrictions of\nold .dta format.\n"
                       "Probably it does not start\nwith an ASCII character.\n{p_end}\n");
        return 459;
    }
    if (int rc = varname_write_check(name)) return rc;
    // The note comes last, once the name is accepted. It warns but does not stop the save.
    dta_note_unicode_old(hdr, name, "variable name");
    return 0;
}

// A name or label checked for an old release and written in its field.
int put_old_text(dtaio *io, const dta_header *hdr, const char *text, int max, const char *what, int width)
{
    // Callers pass a width one larger than max (32 and 33, 48 and 49, 80 and 81), so text that
    // passes this check fits its field with the NUL and put_field cuts nothing.
    if (int rc = dta_note_too_long_old(text, max, what)) return rc;
    dta_note_unicode_old(hdr, text, what);
    return put_field(io, text, width);
}

}  // namespace

// ---- checked writes and notes ---------------------------------------------------

int dta_put_bytes(dtaio *io, const void *buf, int64_t n)
{
    // An empty piece, such as a dataset label of length 0, succeeds without a call to the stream.
    if (n <= 0) return 0;
    uint8_t saved = io->noisy;
    // The stream is silenced for the write so that a failure shows the message below and not the
    // stream's own as well. The caller's setting is restored before the result is examined.
    io->noisy = 0;
    int64_t w = dtaio_write(io, buf, n);
    io->noisy = saved;
    // dtaio_write returns either the full count or a negated code; whatever that code was, the
    // caller gets 693.
    if (w == n) return 0;
    err_print_kmcl("I/O error writing .dta file\n{p 4 4 2}\nUsually such I/O errors are caused by the\n"
                   "disk or file system being full.\n{p_end}\n");
    return 693;
}

void dta_note_unicode_old(const dta_header *hdr, const char *text, const char *what)
{
    // Releases from 118 on take such text without a note; earlier ones still store the bytes
    // unchanged, so the file is written either way.
    if (hdr->release >= 118 || !has_high_byte(text)) return;
    disp_kmcl_at(LEVEL_TEXT, std::string("{p 2 8 2}\nnote: ") + what + "\n\"" + kmcl_escape(text) +
                             "\"\ncontains\nunicode and thus may not display well\nin Korva 13.\n{p_end}\n");
}

int dta_note_too_long_old(const char *text, int max, const char *what)
{
    // The limit is in bytes, not characters: a name of 20 two-byte UTF-8 letters measures 40 and
    // is refused where max is 32. A text of exactly max bytes passes.
    if ((int64_t)std::strlen(text) <= max) return 0;
    err_print_kmcl(std::string("{p 0 4 2}\n") + what + "\n\"" + kmcl_escape(text) +
                   "\"\ntoo long for old .dta format\n{p_end}\n");
    return 459;
}

int dta_check_write_release(int release)
{
    if (release >= DTA_REL_OLD_LAST && release <= DTA_REL_NEWEST) return 0;
    // Reached only for a release outside the range, so one that is not above the newest is below
    // the oldest; this picks both the wording and the limit quoted.
    bool modern = release > DTA_REL_NEWEST;
    err_print_kmcl("cannot write .dta format " + std::to_string(release) +
                   " files\n{p 4 4 2}\nThis release of Korva cannot write files\n" +
                   (modern ? "more modern than" : "older than") + "\n.dta format " +
                   std::to_string(modern ? DTA_REL_NEWEST : DTA_REL_OLD_LAST) +
                   ", which corresponds to Korva 14.\n{p_end}\n");
    return 198;
}

// ---- header and map ----------------------------------------------------------------

int dta_write_header_old(dtaio *io, dta_header *hdr, int use_label)
{
    // With use_label 0 the label already in hdr is written, which is how dta_write_header calls
    // this after filling it itself.
    if (use_label) std::snprintf(hdr->label, sizeof hdr->label, "%s", interp.data_label);
    // The timestamp is made here, overwriting the one in hdr; the tagged header writes the text it
    // finds there.
    dta_timestamp_text(hdr->timestamp);
    // The layout is fixed: four single bytes, K in 2 bytes at 4, N in 4 bytes at 6, the label in
    // 81 bytes at 10 and the timestamp in the 18 bytes from 91 to the end. Starting from zeros
    // supplies the NULs and the padding.
    uint8_t h[109] = {};
    h[0] = (uint8_t)hdr->release;
    h[1] = DTA_LSF;
    h[2] = 1;
    h[3] = 0;
    // K and N are narrowed to 16 and 32 bits. dta_write_header refuses counts above DTA_K_MAX_OLD
    // and DTA_N_MAX_OLD before it comes here; a direct caller has to keep to those limits itself.
    uint16_t K = (uint16_t)hdr->K;
    uint32_t N = (uint32_t)hdr->N;
    std::memcpy(h + 4, &K, 2);
    std::memcpy(h + 6, &N, 4);
    size_t ln = std::strlen(hdr->label);
    if (ln > 80) ln = 80;
    std::memcpy(h + 10, hdr->label, ln);
    std::memcpy(h + 91, hdr->timestamp, std::strlen(hdr->timestamp));
    // The offset of N in the layout above, kept so that both header forms leave N_pos set.
    hdr->N_pos = 6;
    uint8_t noisy = io->noisy;
    io->noisy = 0;
    int64_t w = dtaio_write(io, h, sizeof h);
    io->noisy = noisy;
    if (w != (int64_t)sizeof h) return err_report(693);
    return 0;
}

int dta_write_header(dtaio *io, dta_header *hdr, int use_label)
{
    int rel = hdr->release;
    if (int rc = dta_check_write_release(rel)) return rc;
    hdr->byteorder = DTA_LSF;
    hdr->tagged = rel >= 117;
    // DTA_K_MAX_OLD divides 118 from 119. Only 119 stores K and the sort entries in 4 bytes, so a
    // dataset above the limit must use it and one at or below the limit must not.
    if (rel == DTA_REL_119 && hdr->K <= DTA_K_MAX_OLD) {
        err_print_kmcl("trying to save format 119 dataset with not enough variables;\ncontact technical support\n");
        return 9001;
    }
    if (rel == DTA_REL_118 && hdr->K > DTA_K_MAX_OLD) {
        err_print_kmcl("too many variables\n{p 4 4 2}\nData in memory contain\n" + std::to_string(hdr->K) +
                       "\nvariables.\nThe old-format Korva dataset does not allow more than\n" +
                       std::to_string(DTA_K_MAX_OLD) + "\nvariables.\n{p_end}\n");
        return 459;
    }
    // These releases store N in 4 bytes, so the number of observations is limited as well as the
    // number of variables.
    if (rel <= DTA_REL_117) {
        if (hdr->N > DTA_N_MAX_OLD) {
            err_print_kmcl("too many observations for old-format .dta files\n");
            return 198;
        }
        if (hdr->K > DTA_K_MAX_OLD) {
            err_print_kmcl("too many variables for old-format .dta files\n");
            return 198;
        }
    }
    if (use_label) std::snprintf(hdr->label, sizeof hdr->label, "%s", interp.data_label);
    if (rel == DTA_REL_OLD_LAST) {
        // The label was copied just above, so the old header is told not to fetch it again.
        if (int rc = dta_write_header_old(io, hdr, 0)) return rc;
        return 0;
    }
    size_t label_len = std::strlen(hdr->label);
    size_t ts_len = std::strlen(hdr->timestamp);
    if (rel <= DTA_REL_117) {
        if (label_len > (size_t)DTA_LABEL_MAX_OLD) {
            err_print_kmcl("dataset label too long to be saved in old Korva format\n");
            return 459;
        }
        dta_note_unicode_old(hdr, hdr->label, "data label");
    } else if (label_len >= 65536) {
        // From 118 on the label's length is stored in 2 bytes, so 65535 is the largest that can be
        // recorded.
        return err_report(9);
    }
    // The timestamp's length goes into a single byte in each tagged release, hence 255 where no
    // smaller limit applies.
    if (ts_len > (size_t)(rel <= DTA_REL_117 ? DTA_TIMESTAMP_MAX : 255)) return err_report(9);

    // Cleared because the map is first written as a placeholder. Each section then notes its own
    // offset in hdr, and dta_write_close puts the finished entries over the zeros.
    for (int64_t &m : hdr->map) m = 0;
    if (int rc = tell(io, &hdr->map[DTA_MAP_OPEN])) return rc;
    char release_text[8];
    std::snprintf(release_text, sizeof release_text, "%3d", rel);
    int rc = 0;
    // Runs a write only while rc is still 0. The first failure therefore skips the remaining steps
    // and is the code returned, which lets the header be listed in file order without a test on
    // each line.
    auto step = [&](auto f) {
        if (rc == 0) rc = f();
    };
    step([&] { return put_tag(io, DTA_TAG_OPEN); });
    step([&] { return put_tag(io, DTA_TAG_HEADER); });
    step([&] { return put_tag(io, DTA_TAG_RELEASE); });
    step([&] { return put(io, release_text, 3); });
    step([&] { return put_tag(io, DTA_TAG_RELEASE_END); });
    step([&] { return put_tag(io, DTA_TAG_BYTEORDER); });
    step([&] { return put(io, hdr->byteorder == DTA_MSF ? "MSF" : "LSF", 3); });
    step([&] { return put_tag(io, DTA_TAG_BYTEORDER_END); });
    step([&] { return put_tag(io, DTA_TAG_K); });
    step([&] { return rel == DTA_REL_119 ? put_num(io, (int32_t)hdr->K) : put_num(io, (uint16_t)hdr->K); });
    step([&] { return put_tag(io, DTA_TAG_K_END); });
    step([&] { return put_tag(io, DTA_TAG_N); });
    // Placed after the opening tag, so N_pos is the offset of the number itself and not of its
    // tag.
    step([&] { return tell(io, &hdr->N_pos); });
    // The width follows the release: 8 bytes from 118 on and 4 before.
    step([&] { return rel >= DTA_REL_118 ? put_num(io, (uint64_t)hdr->N) : put_num(io, (int32_t)hdr->N); });
    step([&] { return put_tag(io, DTA_TAG_N_END); });
    step([&] { return put_tag(io, DTA_TAG_LABEL); });
    step([&] {
        return rel >= DTA_REL_118 ? put_num(io, (uint16_t)label_len) : put_num(io, (uint8_t)label_len);
    });
    step([&] { return put(io, hdr->label, (int64_t)label_len); });
    step([&] { return put_tag(io, DTA_TAG_LABEL_END); });
    step([&] { return put_tag(io, DTA_TAG_TIMESTAMP); });
    step([&] { return put_num(io, (uint8_t)ts_len); });
    step([&] { return put(io, hdr->timestamp, (int64_t)ts_len); });
    step([&] { return put_tag(io, DTA_TAG_TIMESTAMP_END); });
    step([&] { return put_tag(io, DTA_TAG_HEADER_END); });
    // Format 116 has no map section, so its header ends here.
    if (rc || rel == DTA_REL_116) return rc;
    step([&] { return tell(io, &hdr->map[DTA_MAP_MAP]); });
    step([&] { return put_tag(io, DTA_TAG_MAP); });
    // Written at full size with most entries still 0, so that the later rewrite covers the same
    // bytes and moves nothing behind them.
    step([&] { return put(io, hdr->map, sizeof hdr->map); });
    step([&] { return put_tag(io, DTA_TAG_MAP_END); });
    return rc;
}

// ---- per-variable sections --------------------------------------------------------

int dta_write_vartypes(dtaio *io, dta_header *hdr, int K, const storage_type *types)
{
    int rel = hdr->release;
    if (rel <= DTA_REL_116) {
        // Old files have no strL values (116 has no strL section at all);
        // 115 also holds strings of at most 244 bytes.
        bool refused = false;
        // The types are examined before the section is opened, so a refusal writes nothing of it.
        // A str244 passes in 115 and a str245 does not, while 116 refuses only strLs.
        for (int v = 0; v < K; ++v)
            if (storage_type_is_ref(types[v]) || (rel == DTA_REL_OLD_LAST && storage_type_is_str(types[v]) &&
                                                  types[v] > 244))
                refused = true;
        if (refused) {
            err_print_kmcl("data cannot be saved in old format\n{p 4 4 2}\n"
                           "Data contain strL or str#, #>244 and\nprior releases of Korva would not know how\n"
                           "to process these variables.\nEither {bf:drop} the variables or use\n"
                           "{bf:recast} with the {bf:force} option\nto change them to {bf:str244}.\n{p_end}\n");
            return 459;
        }
    }
    if (int rc = open_section(io, hdr, DTA_MAP_VARTYPES, DTA_TAG_VARTYPES)) return rc;
    if (rel == DTA_REL_OLD_LAST) {
        // One byte per variable in 115 and two from 116 on: three variables take 3 or 6 bytes.
        std::vector<uint8_t> codes((size_t)K);
        for (int v = 0; v < K; ++v) codes[(size_t)v] = dta_type_to_old(types[v]);
        if (int rc = put(io, codes.data(), K)) return rc;
    } else {
        std::vector<uint16_t> codes((size_t)K);
        for (int v = 0; v < K; ++v) codes[(size_t)v] = dta_type_to_file(types[v]);
        if (int rc = put(io, codes.data(), 2 * (int64_t)K)) return rc;
    }
    return close_section(io, hdr, DTA_TAG_VARTYPES_END);
}

int dta_write_varnames(dtaio *io, dta_header *hdr, const char *names, int K)
{
    if (int rc = open_section(io, hdr, DTA_MAP_VARNAMES, DTA_TAG_VARNAMES)) return rc;
    if (hdr->release >= DTA_REL_118) {
        if (names) {
            // The names are checked before the table goes out in one piece. This works because a
            // slot in memory has the same size as the field in the file.
            for (int v = 0; v < K; ++v)
                if (int rc = varname_write_check(names + (size_t)v * DSA_NAME_SLOT)) return rc;
            if (int rc = put(io, names, (int64_t)K * DSA_NAME_SLOT)) return rc;
        } else {
            // Without names the fields are still written, empty, so the section keeps its size of
            // K slots.
            for (int v = 0; v < K; ++v)
                if (int rc = put_field(io, "", DSA_NAME_SLOT)) return rc;
        }
    } else {
        for (int v = 0; v < K; ++v) {
            const char *name = names ? names + (size_t)v * DSA_NAME_SLOT : "";
            if (names)
                if (int rc = varname_old_check(hdr, name)) return rc;
            if (int rc = put_field(io, name, 33)) return rc;
        }
    }
    return close_section(io, hdr, DTA_TAG_VARNAMES_END);
}

int dta_write_sortlist(dtaio *io, dta_header *hdr, const int32_t *srt, int K)
{
    if (int rc = open_section(io, hdr, DTA_MAP_SORTLIST, DTA_TAG_SORTLIST)) return rc;
    // The sort variables up to the first one that is not written, then
    // zeros up to K + 1 entries.
    std::vector<int32_t> entries((size_t)K + 1, 0);
    // Stopping at the first gap matters: data sorted by 2, 5 and 1 are not sorted by 2 and 1
    // alone. With K 3 and srt 2, 5, 1 the entries are 2, 0, 0, 0.
    if (srt)
        for (int i = 0; i < K && srt[i] > 0 && srt[i] <= K; ++i) entries[(size_t)i] = srt[i];
    if (hdr->release == DTA_REL_119) {
        if (int rc = put(io, entries.data(), 4 * ((int64_t)K + 1))) return rc;
    } else {
        // The entries are at most K, and the header has refused K above DTA_K_MAX_OLD for releases
        // other than 119, so they are stored in 2 bytes.
        std::vector<uint16_t> e16((size_t)K + 1);
        for (size_t i = 0; i < e16.size(); ++i) e16[i] = (uint16_t)entries[i];
        if (int rc = put(io, e16.data(), 2 * ((int64_t)K + 1))) return rc;
    }
    return close_section(io, hdr, DTA_TAG_SORTLIST_END);
}

int dta_write_format_one(dtaio *io, dta_header *hdr, const char *format)
{
    int rel = hdr->release;
    // The field's width, NUL included, so the longest format accepted is one byte shorter: 48
    // bytes from 114 on, 11 from 105 to 113 and 6 before that.
    int width = rel >= 114 ? 49 : rel >= 105 ? 12 : 7;
    if (int rc = dta_note_too_long_old(format, width - 1, "%fmt")) return rc;
    dta_note_unicode_old(hdr, format, "%fmt");
    fmt_spec f{};
    // Strings in 115 hold at most 244 bytes, so a wider string format such as %300s is written as
    // %244s. A format that fmt_parse does not accept is written as it stands.
    if (!fmt_parse(format, 0, &f) && f.fclass == 's' && f.width > 244) return put_field(io, "%244s", width);
    return put_field(io, format, width);
}

int dta_write_formats(dtaio *io, dta_header *hdr, int K)
{
    // Takes the formats of the current dataset; a caller with a table of its own uses
    // dta_write_format_table directly.
    return dta_write_format_table(io, hdr, dsa_sys.cur->fmt.data, K);
}

int dta_write_format_table(dtaio *io, dta_header *hdr, const char *formats, int K)
{
    if (int rc = open_section(io, hdr, DTA_MAP_FORMATS, DTA_TAG_FORMATS)) return rc;
    int rel = hdr->release;
    if (rel >= DTA_REL_118) {
        if (int rc = put(io, formats, (int64_t)K * DSA_FMT_SLOT)) return rc;
    } else {
        for (int v = 0; v < K; ++v) {
            const char *f = formats + (size_t)v * DSA_FMT_SLOT;
            // Only 115 goes through the rewriting of wide string formats. 116 and 117 may hold
            // longer strings, so their formats are checked for length and kept.
            int rc = rel == DTA_REL_OLD_LAST ? dta_write_format_one(io, hdr, f)
                                             : put_old_text(io, hdr, f, 48, "%fmt", 49);
            if (rc) return rc;
        }
    }
    return close_section(io, hdr, DTA_TAG_FORMATS_END);
}

int dta_write_vlnames(dtaio *io, dta_header *hdr, const char *vlnames, int K)
{
    if (int rc = open_section(io, hdr, DTA_MAP_VLNAMES, DTA_TAG_VLNAMES)) return rc;
    if (hdr->release >= DTA_REL_118) {
        if (vlnames) {
            // An empty slot means no value label and passes. The slots are tested before the table
            // is written, so a bad name leaves no part of it in the file.
            for (int v = 0; v < K; ++v)
                if (int rc = vlname_write_check(vlnames + (size_t)v * DSA_LBL_SLOT)) return rc;
            if (int rc = put(io, vlnames, (int64_t)K * DSA_LBL_SLOT)) return rc;
        } else {
            for (int v = 0; v < K; ++v)
                if (int rc = put_field(io, "", DSA_LBL_SLOT)) return rc;
        }
    } else {
        for (int v = 0; v < K; ++v) {
            const char *name = vlnames ? vlnames + (size_t)v * DSA_LBL_SLOT : "";
            if (int rc = vlname_write_check(name)) return rc;
            if (int rc = put_old_text(io, hdr, name, 32, "value-label name", 33)) return rc;
        }
    }
    return close_section(io, hdr, DTA_TAG_VLNAMES_END);
}

int dta_write_varlabels(dtaio *io, dta_header *hdr, int K, int nolabels)
{
    if (int rc = open_section(io, hdr, DTA_MAP_VARLABELS, DTA_TAG_VARLABELS)) return rc;
    bool modern = hdr->release >= DTA_REL_118;
    char buf[VARLAB_BUF_SIZE];
    // Variables count from 1 here because var_label_get is given the variable's number, whereas
    // the name and format tables are indexed from 0.
    for (int v = 1; v <= K; ++v) {
        // Emptied on each pass, so with nolabels set the field is written blank and the section
        // keeps its full size.
        buf[0] = 0;
        if (!nolabels) var_label_get(v, buf);
        // From 118 on the field holds 320 bytes and a NUL, and put_field cuts what is longer;
        // earlier releases refuse a label of more than 80 bytes with 459.
        int rc = modern ? put_field(io, buf, 321) : put_old_text(io, hdr, buf, 80, "variable label", 81);
        if (rc) return rc;
    }
    return close_section(io, hdr, DTA_TAG_VARLABELS_END);
}

int dta_write_chars(dtaio *io, dta_header *hdr, int none)
{
    if (int rc = open_section(io, hdr, DTA_MAP_CHARS, DTA_TAG_CHARS)) return rc;
    int rel = hdr->release;
    // The width of each of the two name fields at the head of a record, NUL included.
    int nw = rel >= DTA_REL_118 ? 129 : 33;
    // One work record for the largest characteristic of the release.
    std::vector<char> rec;
    try {
        rec.resize((size_t)DTA_CH_L_MAX + 1);
    } catch (...) {
        return err_report(909);
    }
    if (!none) {
        char owner[DSA_NAME_SLOT + 1], name[DSA_NAME_SLOT + 1];
        // Sized by the larger of the store's text limit and the file's, because char_next fills it
        // before the length is cut to what the file allows.
        std::vector<char> text((size_t)std::max<int64_t>(char_text_limit(), DTA_CHAR_CONTENTS_MAX + 2));
        void *it = nullptr;
        while ((it = char_next(it, nullptr, owner, name, text.data())) != nullptr) {
            if (rel < DTA_REL_118) {
                if (int rc = dta_note_too_long_old(owner, 32, "characteristic varname")) return rc;
                if (int rc = dta_note_too_long_old(name, 32, "characteristic name")) return rc;
            }
            size_t tl = std::strlen(text.data());
            if (tl > (size_t)DTA_CHAR_CONTENTS_MAX) tl = DTA_CHAR_CONTENTS_MAX;
            // The length covers both name fields, the text and its NUL, but not the tags or the
            // length itself. A text of 5 bytes gives 5 + 1 + 258 = 264 from 118 on and 5 + 1 + 66
            // = 72 before.
            uint32_t L = (uint32_t)(tl + 1 + 2 * (size_t)nw);
            // The record buffer is reused, so without this the end of a longer earlier name would
            // remain behind a shorter one.
            std::memset(rec.data(), 0, 2 * (size_t)nw);
            std::memcpy(rec.data(), owner, std::strlen(owner) < (size_t)nw ? std::strlen(owner) : (size_t)nw - 1);
            std::memcpy(rec.data() + nw, name, std::strlen(name) < (size_t)nw ? std::strlen(name) : (size_t)nw - 1);
            std::memcpy(rec.data() + 2 * nw, text.data(), tl);
            rec[2 * (size_t)nw + tl] = 0;
            int rc = 0;
            // In 115 a record is announced by a byte of 1 instead of a tag.
            if (rel == DTA_REL_OLD_LAST) rc = put_num(io, (uint8_t)1);
            else rc = put_tag(io, DTA_TAG_CH);
            if (!rc) rc = put_num(io, L);
            if (!rc) rc = put(io, rec.data(), L);
            if (!rc && rel != DTA_REL_OLD_LAST) rc = put_tag(io, DTA_TAG_CH_END);
            if (rc) return rc;
        }
    }
    if (rel == DTA_REL_OLD_LAST) {
        // The end of the list in 115 has the shape of a record head, a type byte and a 4-byte
        // length, both zero.
        const uint8_t end[5] = {0, 0, 0, 0, 0};
        return put(io, end, 5);
    }
    return put_tag(io, DTA_TAG_CHARS_END);
}

// ---- data and strLs ----------------------------------------------------------------

int dta_write_data_open(dtaio *io, dta_header *hdr) { return open_section(io, hdr, DTA_MAP_DATA, DTA_TAG_DATA); }

int dta_write_data_close(dtaio *io, dta_header *hdr) { return close_section(io, hdr, DTA_TAG_DATA_END); }

int dta_write_strls_open(dtaio *io, dta_header *hdr)
{
    // The section exists from 117 on. For 116 dta_write_close writes an empty counterpart, and 115
    // has none.
    if (hdr->release < DTA_REL_117) return 0;
    return open_section(io, hdr, DTA_MAP_STRLS, DTA_TAG_STRLS);
}

int dta_write_strls_close(dtaio *io, dta_header *hdr)
{
    if (hdr->release < DTA_REL_117) return 0;
    return put_tag(io, DTA_TAG_STRLS_END);
}

int dta_write_strls_empty(dtaio *io, dta_header *hdr)
{
    // A dataset without strLs still gets the tags and the map entry, so a reader that follows the
    // map finds the opening tag where it expects it.
    if (int rc = dta_write_strls_open(io, hdr)) return rc;
    return dta_write_strls_close(io, hdr);
}

namespace {

int write_gso(dtaio *io, uint32_t v, uint64_t o, const Dsaigso *cell, bool wide_o)
{
    // No cell means no record; this counts as success.
    if (!cell) return 0;
    const GSO *g = cell->gso;
    uint8_t type = g ? g->type : (uint8_t)DTA_GSO_TEXT;
    // The file knows two types, so whatever is not binary is recorded as text.
    if (type != DTA_GSO_BINARY) type = DTA_GSO_TEXT;
    uint32_t len = g ? (uint32_t)g->storlen : 0;
    // Room for the longer header: mark, v, o in 8 bytes, type and length make 20. With o in 4
    // bytes 16 are used, and n tracks how many are filled. The strL fetcher steps back by these
    // same sizes to find where a record began.
    uint8_t head[3 + 4 + 8 + 1 + 4];
    size_t n = 0;
    std::memcpy(head, DTA_GSO_MARK, 3);
    n = 3;
    std::memcpy(head + n, &v, 4);
    n += 4;
    if (wide_o) {
        std::memcpy(head + n, &o, 8);
        n += 8;
    } else {
        uint32_t o32 = (uint32_t)o;
        std::memcpy(head + n, &o32, 4);
        n += 4;
    }
    head[n++] = type;
    std::memcpy(head + n, &len, 4);
    n += 4;
    if (int rc = put(io, head, (int64_t)n)) return rc;
    if (len == 0) return 0;
    // The cast is needed because gso_data is called with a pointer to non-const; the bytes are
    // only read here.
    return put(io, gso_data(const_cast<GSO *>(g)), len);
}

}  // namespace

int dta_write_gso(dtaio *io, uint32_t v, uint64_t o, const Dsaigso *cell) { return write_gso(io, v, o, cell, true); }

int dta_write_gso_117(dtaio *io, uint32_t v, uint64_t o, const Dsaigso *cell)
{
    return write_gso(io, v, o, cell, false);
}

// Packs v and o into the 8-byte key of a strL cell, each least significant byte first. In 118, v 3
// and o 258 give 03 00 02 01 00 00 00 00. Releases before 117 leave the key zero.
void dta_strl_key_bytes(uint8_t out[8], int release, uint32_t v, uint64_t o)
{
    std::memset(out, 0, 8);
    auto put_le = [&](int from, int n, uint64_t x) {
        // Shifting makes the byte order independent of memory layout and allows widths such as 3,
        // 5 and 6 that no integer type has. Bits beyond n bytes are dropped.
        for (int i = 0; i < n; ++i) out[from + i] = (uint8_t)(x >> (8 * i));
    };
    if (release == DTA_REL_117) {
        put_le(0, 4, v);
        put_le(4, 4, o);
    } else if (release == DTA_REL_118) {
        put_le(0, 2, v);
        put_le(2, 6, o);
    } else if (release >= DTA_REL_119) {
        put_le(0, 3, v);
        put_le(3, 5, o);
    }
}

// ---- value labels and the end --------------------------------------------------------

int dta_write_vlabs_open(dtaio *io, dta_header *hdr)
{
    return open_section(io, hdr, DTA_MAP_VLABS, DTA_TAG_VLABS);
}

int dta_write_vlabs(dtaio *io, dta_header *hdr, int all, int none)
{
    if (int rc = dta_write_vlabs_open(io, hdr)) return rc;
    int rel = hdr->release;
    bool tags = rel >= DTA_REL_116;
    // Wider than a name needs: before 118 a name of at most 32 bytes and its NUL take 33 of the
    // 36, and put_field leaves the rest zero.
    int name_w = rel >= DTA_REL_118 ? 132 : 36;
    if (!none) {
        char name[DSA_LBL_SLOT + 8];
        void *p = nullptr;
        while ((p = nobj_iterate(p, name, VLAB_KIND, nullptr)) != nullptr) {
            if (!all && !vlab_used_by_language(name)) continue;
            const vlab_set *set = static_cast<const vlab_set *>(p);
            // The size of the label set alone; the name field between the length and the set is
            // not counted.
            uint32_t L = (uint32_t)vlab_bytes(set->n, set->txtlen);
            // Both name checks come before the record's first byte, so a refused name does not
            // leave a half-written label.
            if (int rc = name_write_check("value-label name", name, name_rule_label(name))) return rc;
            if (rel < DTA_REL_118) {
                if (int rc = dta_note_too_long_old(name, 32, "value label name")) return rc;
                dta_note_unicode_old(hdr, name, "value label name");
            }
            int rc = tags ? put_tag(io, DTA_TAG_LBL) : 0;
            if (!rc) rc = put_num(io, L);
            if (!rc) rc = put_field(io, name, name_w);
            // The set goes out exactly as it lies in memory, so a change to the layout of vlab_set
            // would change the file format.
            if (!rc) rc = put(io, set, L);
            if (!rc && tags) rc = put_tag(io, DTA_TAG_LBL_END);
            if (rc) return rc;
        }
    }
    // In 115 nothing marks the end of the labels: they run to the end of the file, and
    // dta_write_close adds nothing for that release.
    return tags ? put_tag(io, DTA_TAG_VLABS_END) : 0;
}

int dta_write_close(dtaio *io, dta_header *hdr)
{
    int rel = hdr->release;
    if (rel < DTA_REL_116) return 0;
    if (rel == DTA_REL_116) {
        // The strL section of 116 is always empty and follows the labels.
        if (int rc = put_tag(io, DTA_TAG_BLOBS)) return rc;
        if (int rc = put_tag(io, DTA_TAG_BLOBS_END)) return rc;
    }
    // The last two map entries are the offsets before and after the closing tag, so they differ by
    // its length.
    if (int rc = tell(io, &hdr->map[DTA_MAP_CLOSE])) return rc;
    if (int rc = put_tag(io, DTA_TAG_CLOSE)) return rc;
    if (int rc = tell(io, &hdr->map[DTA_MAP_EOF])) return rc;
    // 116 has no map in the file, so its offsets stay in hdr and nothing is rewritten.
    if (rel < DTA_REL_117) return 0;
    int64_t end = hdr->map[DTA_MAP_EOF];
    // The map entry points at the opening tag, so its length is skipped to reach the numbers.
    // Sections must have been written by now: one that was not opened leaves a 0 in the finished
    // map.
    int64_t at = hdr->map[DTA_MAP_MAP] + (int64_t)std::strlen(DTA_TAG_MAP);
    if (int rc = dta_seek_check(io, at, 0)) return rc;
    if (int rc = put(io, hdr->map, sizeof hdr->map)) return rc;
    // Returns to the end of the file, so that the stream is not left in the middle of it after the
    // rewrite.
    return dta_seek_check(io, end, 0);
}
