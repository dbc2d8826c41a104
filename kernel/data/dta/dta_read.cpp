// The dataset file reader: form detection, the tagged header and map, the
// per-variable sections, the data brackets and the end of the file.
//
// Everything here comes from outside: counts are checked against the
// format's limits and the file's size before anything is allocated, names
// against the name rules, sort entries against K.
#include "kernel/data/dta/dta_read.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/dta_old.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/maker_sites.h"

namespace {

// Reads a dataset file section by section, in file order, from a stream whose position each step
// leaves at the start of the next. dta_read_open picks the tagged or the untagged form and fills
// the header, and the later functions take their field widths, tags and map checks from its
// release. Types have to be read into the store before formats, which depend on them. Functions
// return 0 or an error code, and a caller stops at the first code that is not 0.
// dta_read_descriptors walks the same sections without storing them, to gather their offsets.
void trace(const char *tag)
{
    if (!interp.debug) return;
    disp_text(tag);
    disp_newline();
}

int too_modern(dtaio *io)
{
    err_print(".dta too modern\n");
    err_print_kmcl(std::string("{p 4 4 2}\nFile {bf}") + io->name +
                   "{rm}\n"
                   "is from a more recent version of Korva.\n"
                   "Type {korva update query:update query} to determine whether\n"
                   "a free update of Korva is available, and browse\n"
                   "{browse \"" + std::string(KORVA_SITE_URL) + "\"} to determine if a \n"
                   "new version is available.\n"
                   "{p_end}\n");
    return 610;
}

// The tag text of a section for the map-check message.
int map_check(dtaio *io, dta_header *hdr, int entry, const char *tag)
{
    // Release 116 has tags but no map, so there is nothing to compare with.
    if (hdr->release < 117) return 0;
    return dta_check_map_pos(io, hdr->map[entry], tag);
}

// Starts a section for tagged and untagged files alike. An untagged file has no tag to consume, so
// the position stays at the first field. An entry of -1 skips the map check but still requires the
// tag.
int section_open(dtaio *io, dta_header *hdr, int entry, const char *tag)
{
    trace(tag);
    if (hdr->release < 116) return 0;
    if (entry >= 0)
        if (int rc = map_check(io, hdr, entry, tag)) return rc;
    return dta_expect_tag(io, tag);
}

int section_close(dtaio *io, dta_header *hdr, const char *tag)
{
    if (hdr->release < 116) return 0;
    return dta_expect_tag(io, tag);
}

// Reads K fields of width w into 129-byte slots, each slot's byte w - 1
// (and byte 128) forced to NUL.
int read_name_fields(dtaio *io, dta_header *hdr, char *slots, int w)
{
    // K is widened to 64 bits because release 119 stores it in 4 bytes, and K times 129 can then
    // exceed the 32-bit range.
    const int64_t K = hdr->K;
    if (int rc = dta_check_room(io, K * w)) return rc;
    // When the field is as wide as the slot, the whole section is read in one call. Narrower
    // fields have to be spread out one by one, for example 33 bytes at the start of each 129-byte
    // slot.
    if (w == (int)DSA_NAME_SLOT) {
        if (int rc = dta_get_bytes(io, slots, K * w)) return rc;
        for (int64_t i = 0; i < K; ++i) slots[i * DSA_NAME_SLOT + DSA_NAME_SLOT - 1] = 0;
        return 0;
    }
    for (int64_t i = 0; i < K; ++i) {
        char *slot = slots + i * DSA_NAME_SLOT;
        // Clears the part of the slot that a narrower field does not cover.
        std::memset(slot, 0, DSA_NAME_SLOT);
        if (int rc = dta_get_bytes(io, slot, w)) return rc;
        slot[w - 1] = 0;
    }
    return 0;
}

// The variable names must be names a variable may have, and distinct.
// Names of releases below 107 may hold "." (renamed after the load), and
// "strL" of releases below 117 is renamed below. The hidden
// estimation-sample variable "(e)" is written by save with all (the copies
// of preserve and snapshots) and is read back under its name.
int check_varnames(const dta_header *hdr, const char *slots)
{
    // Holds the names met so far, so a repeated name is found in one pass even when K is large.
    std::unordered_set<std::string> seen;
    for (int64_t i = 0; i < hdr->K; ++i) {
        const char *name = slots + i * DSA_NAME_SLOT;
        // The rule is tested on a copy, so the slot and the messages keep the name as the file has
        // it.
        std::string probe = name;
        if (hdr->release < 107)
            for (char &c : probe)
                if (c == '.') c = '_';
        const name_verdict verdict =
            probe == "(e)" || (hdr->release < 117 && probe == "strL") ? NAME_OK : name_rule_var(probe.c_str());
        if (verdict == NAME_INVALID) return dta_bad_name("variable name", name);
        if (verdict == NAME_RESERVED) return dta_reserved_name(name);
        if (!seen.insert(name).second) {
            err_print(".dta file corrupt\n");
            err_print_kmcl(std::string("{p 4 4 2}\nThe file records the variable name ") + name +
                           " twice.\n{p_end}\n");
            return 688;
        }
    }
    return 0;
}

// Releases below 117: a variable named "strL" gets the first free name of
// "strl", "strl1", "strl2", ...
void rename_reserved_strl(const dta_header *hdr, char *slots)
{
    // From release 117 on check_varnames does not exempt the name, so there is nothing to rename.
    if (hdr->release >= 117) return;
    // Compares with all K slots, including names that come later in the file, so the new name
    // cannot collide with one of them.
    auto taken = [&](const char *n) {
        for (int64_t j = 0; j < hdr->K; ++j)
            if (std::strcmp(slots + j * DSA_NAME_SLOT, n) == 0) return true;
        return false;
    };
    for (int64_t i = 0; i < hdr->K; ++i) {
        char *slot = slots + i * DSA_NAME_SLOT;
        if (std::strcmp(slot, "strL") != 0) continue;
        char cand[40] = "strl";
        // Stops after at most K + 1 candidates, since K variables cannot hold more than K of them.
        // With "strl" and "strl1" in the file the result is "strl2".
        for (int k = 1; taken(cand); ++k) std::snprintf(cand, sizeof cand, "strl%d", k);
        std::strcpy(slot, cand);
        interp.output_level = 1;   // the text style
        disp_kmcl((std::string("{p 4 4 2}\ndataset contained a variable named \"strL\" which is now a "
                               "reserved word.\nIt has been renamed to \"") +
                   cand + "\".\n{p_end}\n")
                      .c_str());
    }
}

}  // namespace

// ---- form and header ----------------------------------------------------------------

int dta_read_open(dtaio *io, dta_header *hdr)
{
    // The position is kept because the test for the opening tag consumes bytes that the untagged
    // reader needs again.
    int64_t start = dtaio_tell(io);
    char buf[sizeof DTA_TAG_OPEN];
    const int64_t n = (int64_t)std::strlen(DTA_TAG_OPEN);
    // A file shorter than the tag is no error at this point; it goes on to the untagged reader.
    // That reader takes the first byte as the release, and a damaged tag that still begins with
    // "<" (60) is refused there as below 102.
    int64_t got = dta_read_quiet(io, buf, n);
    if (got == n && std::memcmp(buf, DTA_TAG_OPEN, (size_t)n) == 0) return dta_read_header(io, hdr);
    if (got < 0) return dta_get_bytes(io, buf, 1);   // the stream's error, with its message
    if (int rc = dta_seek_check(io, start, 0)) return rc;
    return dta_read_header_old(io, hdr);
}

int dta_read_header(dtaio *io, dta_header *hdr)
{
    // Release 116 reads no map, so values left from an earlier file would otherwise stay in the
    // header.
    for (int64_t &m : hdr->map) m = 0;
    if (int rc = dta_expect_tag(io, DTA_TAG_HEADER)) return rc;
    if (int rc = dta_expect_tag(io, DTA_TAG_RELEASE)) return rc;
    // The fourth byte stays 0 and ends the three digits for the text check and strtol.
    char rel[4] = {};
    if (int rc = dta_get_bytes(io, rel, 3)) return rc;
    if (int rc = dta_expect_tag(io, DTA_TAG_RELEASE_END)) return rc;
    if (int_text_check(rel) != 0) return dta_bad_header(io);
    long value = std::strtol(rel, nullptr, 10);
    // Three digits can give up to 999, so the upper bound comes before the cast to uint8_t.
    // Numbers from 120 to 255 pass here and get the message about a newer version.
    if (value < 116 || value > 255) return dta_bad_header(io);
    if (value >= 120) return too_modern(io);
    hdr->release = (uint8_t)value;
    // The flag is 0 for release 116 although that form has tags. Code that decides about tags
    // therefore compares the release with 116.
    hdr->tagged = value >= 117;
    if (int rc = dta_read_byteorder(io, hdr)) return rc;
    // Releases 116 and 117 have a 4-byte N and one-byte lengths for both texts. The later releases
    // have an 8-byte N and a 2-byte label length.
    if (value <= 117) {
        if (int rc = dta_read_K(io, hdr)) return rc;
        if (int rc = dta_expect_tag(io, DTA_TAG_N)) return rc;
        // Taken between the tag and the number, so it is the offset of the count itself.
        if (int rc = dta_tell(&hdr->N_pos, io)) return rc;
        int32_t N;
        if (int rc = dta_get_i32(io, hdr, &N)) return rc;
        if (N < 0) return dta_bad_header(io);
        hdr->N = N;
        if (int rc = dta_expect_tag(io, DTA_TAG_N_END)) return rc;
        uint8_t len;
        if (int rc = dta_expect_tag(io, DTA_TAG_LABEL)) return rc;
        if (int rc = dta_get_u8(io, &len)) return rc;
        if (len > DTA_LABEL_MAX_OLD) return err_report(9);
        if (int rc = dta_get_bytes(io, hdr->label, len)) return rc;
        hdr->label[len] = 0;
        if (int rc = dta_expect_tag(io, DTA_TAG_LABEL_END)) return rc;
        if (int rc = dta_expect_tag(io, DTA_TAG_TIMESTAMP)) return rc;
        if (int rc = dta_get_u8(io, &len)) return rc;
        if (len > DTA_TIMESTAMP_MAX) return err_report(9);
        if (int rc = dta_get_bytes(io, hdr->timestamp, len)) return rc;
        hdr->timestamp[len] = 0;
        if (int rc = dta_expect_tag(io, DTA_TAG_TIMESTAMP_END)) return rc;
    } else {
        if (value == 118) {
            if (int rc = dta_read_K(io, hdr)) return rc;
        } else {
            // Release 119 differs from 118 in this header only by the 4-byte K.
            if (int rc = dta_expect_tag(io, DTA_TAG_K)) return rc;
            int32_t K;
            if (int rc = dta_get_i32(io, hdr, &K)) return rc;
            if (K < 0) return dta_bad_header(io);
            hdr->K = K;
            if (int rc = dta_expect_tag(io, DTA_TAG_K_END)) return rc;
        }
        if (int rc = dta_read_N(io, hdr)) return rc;
        if (int rc = dta_read_label(io, hdr)) return rc;
        if (int rc = dta_read_timestamp(io, hdr)) return rc;
    }
    if (int rc = dta_expect_tag(io, DTA_TAG_HEADER_END)) return rc;
    return dta_read_map(io, hdr);
}

int dta_read_byteorder(dtaio *io, dta_header *hdr)
{
    // Has to come before K, N and the label length, whose bytes are interpreted by this setting.
    if (int rc = dta_expect_tag(io, DTA_TAG_BYTEORDER)) return rc;
    char bo[3];
    if (int rc = dta_get_bytes(io, bo, 3)) return rc;
    if (std::memcmp(bo, "MSF", 3) == 0) hdr->byteorder = DTA_MSF;
    else if (std::memcmp(bo, "LSF", 3) == 0) hdr->byteorder = DTA_LSF;
    else {
        dta_bad_header(io);
        return err_report(688);
    }
    return dta_expect_tag(io, DTA_TAG_BYTEORDER_END);
}

int dta_read_K(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_expect_tag(io, DTA_TAG_K)) return rc;
    int16_t K;
    if (int rc = dta_get_i16(io, hdr, &K)) return rc;
    // The field is signed, so 32767 is the largest K that gets past this test.
    if (K < 0) return dta_bad_header(io);
    hdr->K = K;
    return dta_expect_tag(io, DTA_TAG_K_END);
}

int dta_read_N(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_expect_tag(io, DTA_TAG_N)) return rc;
    if (int rc = dta_tell(&hdr->N_pos, io)) return rc;
    uint64_t N;
    if (int rc = dta_get_u64(io, hdr, &N)) return rc;
    // The limit is 2^40 = 1,099,511,627,776. Testing it on the unsigned value first means the cast
    // to int64_t below cannot turn negative.
    if (N >= DTA_N_LIMIT) {
        err_print("too many observations\n");
        err_print_kmcl("{p 4 4 2}\nDataset contains more than\n1 teraobs (trillion observations)\n.\n{p_end}\n");
        return 1001;
    }
    hdr->N = (int64_t)N;
    return dta_expect_tag(io, DTA_TAG_N_END);
}

int dta_read_label(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_expect_tag(io, DTA_TAG_LABEL)) return rc;
    uint16_t len;
    if (int rc = dta_get_u16(io, hdr, &len)) return rc;
    // The length counts bytes. At the limit of 320 the terminator goes into the last of the 321
    // bytes of hdr->label.
    if (len > DTA_LABEL_MAX) return dta_string_too_long(DTA_LABEL_MAX, len);
    if (int rc = dta_get_bytes(io, hdr->label, len)) return rc;
    hdr->label[len] = 0;
    return dta_expect_tag(io, DTA_TAG_LABEL_END);
}

int dta_read_timestamp(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_expect_tag(io, DTA_TAG_TIMESTAMP)) return rc;
    uint8_t len;
    if (int rc = dta_get_u8(io, &len)) return rc;
    if (len > DTA_TIMESTAMP_MAX) return dta_string_too_long(DTA_TIMESTAMP_MAX, len);
    if (int rc = dta_get_bytes(io, hdr->timestamp, len)) return rc;
    hdr->timestamp[len] = 0;
    return dta_expect_tag(io, DTA_TAG_TIMESTAMP_END);
}

int dta_read_map(dtaio *io, dta_header *hdr)
{
    if (hdr->release < 117) return 0;
    if (int rc = dta_expect_tag(io, DTA_TAG_MAP)) return rc;
    for (int64_t &m : hdr->map) {
        uint64_t v;
        if (int rc = dta_get_u64(io, hdr, &v)) return rc;
        // An offset too large for int64_t becomes -1, which no file position equals, rather than
        // wrapping to some other number.
        m = v > (uint64_t)INT64_MAX ? -1 : (int64_t)v;
    }
    return dta_expect_tag(io, DTA_TAG_MAP_END);
}

// ---- per-variable sections ----------------------------------------------------------

int dta_read_vartypes(dtaio *io, dta_header *hdr, int oldmiss, storage_type *types, int64_t *reclen)
{
    trace(DTA_TAG_VARTYPES);
    const int64_t K = hdr->K;
    if (int rc = dta_check_room(io, K * dta_type_width(hdr->release))) return rc;
    if (hdr->release < 116) {
        // The extra element keeps the vector from being empty when K is 0.
        std::vector<uint8_t> codes((size_t)K + 1);
        if (int rc = dta_read_types_old(io, hdr, oldmiss, codes.data())) return rc;
        for (int64_t i = 0; i < K; ++i) types[i] = dta_type_from_old(codes[(size_t)i]);
    } else {
        if (int rc = dta_expect_tag(io, DTA_TAG_VARTYPES)) return rc;
        std::vector<uint16_t> codes((size_t)K + 1);
        if (int rc = dta_get_bytes(io, codes.data(), 2 * K)) return rc;
        int zero = 0, bad = 0;
        for (int64_t i = 0; i < K; ++i) {
            uint16_t c = codes[(size_t)i];
            // The codes were read as raw bytes, so a file of the other byte order is swapped here:
            // 0xF6FF becomes 0xFFF6, the code for double.
            if (dta_foreign(hdr)) c = (uint16_t)((c >> 8) | (c << 8));
            codes[(size_t)i] = c;
            // Zero codes and other invalid codes are counted apart because the message takes both
            // numbers. No type is handed out until all K codes have been checked.
            if (c == 0) ++zero;
            else if (dta_type_from_file(c) == 0) ++bad;
        }
        if (zero || bad) return dta_invalid_types_message(zero, bad);
        for (int64_t i = 0; i < K; ++i) types[i] = dta_type_from_file(codes[(size_t)i]);
        if (int rc = dta_expect_tag(io, DTA_TAG_VARTYPES_END)) return rc;
    }
    // A caller that does not need the length of one data record passes null.
    if (reclen) {
        int64_t w = 0;
        for (int64_t i = 0; i < K; ++i) w += storage_type_width(types[i]);
        *reclen = w;
    }
    return 0;
}

int dta_read_vartypes_create(dtaio *io, dta_header *hdr, int64_t *reclen)
{
    // dta_read_vartypes makes the same test, but only after types has been allocated here, so K is
    // measured against the file first.
    if (int rc = dta_check_room(io, (int64_t)hdr->K * dta_type_width(hdr->release))) return rc;
    std::vector<storage_type> types;
    try {
        types.resize((size_t)hdr->K + 1);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // With oldmiss set to 1, numeric variables of releases below 112 enter the store under the old
    // types, to be converted after their cells are loaded.
    if (int rc = dta_read_vartypes(io, hdr, 1, types.data(), reclen)) return rc;
    dsa_store *s = dsa_sys.cur;
    for (int64_t i = 0; i < hdr->K; ++i) {
        // The variable is created with an empty name and format, which gives the later sections a
        // slot to fill.
        int rc = dsa_add_var(s, types[(size_t)i], "", "");
        if (rc) {
            // A failure part of the way through removes the variables already added, so no
            // half-built dataset remains.
            dsa_truncate_vars(s, 0);
            strl_release_all(s);
            return rc;
        }
    }
    return 0;
}

int dta_read_varnames_open(dtaio *io, dta_header *hdr)
{
    return section_open(io, hdr, DTA_MAP_VARNAMES, DTA_TAG_VARNAMES);
}
int dta_read_sortlist_open(dtaio *io, dta_header *hdr)
{
    return section_open(io, hdr, DTA_MAP_SORTLIST, DTA_TAG_SORTLIST);
}
int dta_read_formats_open(dtaio *io, dta_header *hdr)
{
    return section_open(io, hdr, DTA_MAP_FORMATS, DTA_TAG_FORMATS);
}
int dta_read_vlnames_open(dtaio *io, dta_header *hdr)
{
    return section_open(io, hdr, DTA_MAP_VLNAMES, DTA_TAG_VLNAMES);
}
int dta_read_varlabels_open(dtaio *io, dta_header *hdr)
{
    // The -1 leaves this section out of the map check, in line with the table in
    // dta_read_descriptors.
    return section_open(io, hdr, -1, DTA_TAG_VARLABELS);
}
int dta_read_chars_open(dtaio *io, dta_header *hdr)
{
    return section_open(io, hdr, DTA_MAP_CHARS, DTA_TAG_CHARS);
}
int dta_read_section_close(dtaio *io, dta_header *hdr, const char *tag) { return section_close(io, hdr, tag); }

int dta_read_varnames(dtaio *io, dta_header *hdr, char *slots)
{
    if (int rc = dta_read_varnames_open(io, hdr)) return rc;
    if (int rc = read_name_fields(io, hdr, slots, dta_name_width(hdr->release))) return rc;
    // The names are checked as they stand in the file, before a new one is made up. The renaming
    // can then rely on names that are already distinct.
    if (int rc = check_varnames(hdr, slots)) return rc;
    rename_reserved_strl(hdr, slots);
    return section_close(io, hdr, DTA_TAG_VARNAMES_END);
}

// Fills srt with K + 1 entries, so the caller must provide that many. The entries are 1-based
// variable numbers ended by 0. Once a 0 is met the rest is written as 0 without a range check:
// with K = 3, the entries 2 0 7 5 give 2 0 0 0.
int dta_read_sortlist(dtaio *io, dta_header *hdr, int32_t *srt)
{
    if (int rc = dta_read_sortlist_open(io, hdr)) return rc;
    const int64_t K = hdr->K;
    const int w = dta_sort_width(hdr->release);
    if (int rc = dta_check_room(io, (K + 1) * w)) return rc;
    std::vector<uint8_t> raw((size_t)(K + 1) * w);
    if (int rc = dta_get_bytes(io, raw.data(), (K + 1) * w)) return rc;
    bool ended = false;
    for (int64_t i = 0; i <= K; ++i) {
        int32_t v;
        uint8_t *p = raw.data() + i * w;
        // The entry is reversed in place, which is possible because raw is private to this call.
        if (dta_foreign(hdr)) bytes_reverse(p, w);
        if (w == 4) std::memcpy(&v, p, 4);
        else {
            int16_t s16;
            std::memcpy(&s16, p, 2);
            // Widening keeps the sign, so a negative 2-byte entry fails the range test below.
            v = s16;
        }
        // The last entry is set to 0 whatever the file holds, so the list always ends within srt.
        if (i == K || ended) v = 0;
        if (v == 0) ended = true;
        else if (v < 1 || v > K) {
            err_print(".dta file corrupt\n");
            err_print_kmcl("{p 4 4 2}\nThe sort order recorded in the file names a variable\n"
                           "that the file does not hold.\n{p_end}\n");
            return 688;
        }
        srt[i] = v;
    }
    return section_close(io, hdr, DTA_TAG_SORTLIST_END);
}

int dta_read_formats(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_read_formats_open(io, hdr)) return rc;
    dsa_store *s = dsa_sys.cur;
    const int w = dta_format_width(hdr->release);
    if (int rc = dta_check_room(io, (int64_t)hdr->K * w)) return rc;
    for (int64_t i = 0; i < hdr->K; ++i) {
        char *slot = dsa_slot(s->fmt, (uint32_t)i);
        std::memset(slot, 0, DSA_FMT_SLOT);
        if (int rc = dta_get_bytes(io, slot, w)) return rc;
        slot[w - 1] = 0;
        // The format is judged against the variable's storage type, so the variables must already
        // be in the store with their types.
        fmt_keep_or_default(slot, s->typ[i]);
    }
    return section_close(io, hdr, DTA_TAG_FORMATS_END);
}

int dta_read_vlnames(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_read_vlnames_open(io, hdr)) return rc;
    dsa_store *s = dsa_sys.cur;
    const int w = dta_name_width(hdr->release);
    if (int rc = dta_check_room(io, (int64_t)hdr->K * w)) return rc;
    for (int64_t i = 0; i < hdr->K; ++i) {
        char *slot = dsa_slot(s->lbl, (uint32_t)i);
        std::memset(slot, 0, DSA_LBL_SLOT);
        if (int rc = dta_get_bytes(io, slot, w)) return rc;
        slot[w - 1] = 0;
        // An empty name means that the variable has no value label, so only names with text are
        // tested.
        if (slot[0] && name_rule_label(slot) != NAME_OK) return dta_bad_name("value-label name", slot);
    }
    return section_close(io, hdr, DTA_TAG_VLNAMES_END);
}

// The caller's buffer must hold the widest field, 321 bytes in releases 118 and 119.
int dta_read_varlabel_one(dtaio *io, dta_header *hdr, char *buf)
{
    const int w = dta_varlabel_width(hdr->release);
    if (int rc = dta_get_bytes(io, buf, w)) return rc;
    buf[w - 1] = 0;
    return 0;
}

int dta_read_varlabels(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_read_varlabels_open(io, hdr)) return rc;
    if (int rc = dta_check_room(io, (int64_t)hdr->K * dta_varlabel_width(hdr->release))) return rc;
    // Three slots of 129 bytes make 387, enough for the widest label field of 321.
    char buf[DSA_NAME_SLOT * 3];
    for (int64_t i = 0; i < hdr->K; ++i) {
        if (int rc = dta_read_varlabel_one(io, hdr, buf)) return rc;
        // The store numbers variables from 1 here, hence i + 1. Empty labels are skipped.
        if (buf[0]) var_label_set((int)i + 1, buf, nullptr);
    }
    return section_close(io, hdr, DTA_TAG_VARLABELS_END);
}

// ---- data and end ---------------------------------------------------------------------

int dta_read_data_open(dtaio *io, dta_header *hdr)
{
    trace(DTA_TAG_DATA);
    if (hdr->release < 116) return 0;
    if (int rc = map_check(io, hdr, DTA_MAP_DATA, DTA_TAG_DATA)) return rc;
    return dta_expect_tag(io, DTA_TAG_DATA);
}

int dta_read_data_close(dtaio *io, dta_header *hdr)
{
    if (hdr->release < 116) return 0;
    // Must be called with the stream just behind the last record. The position is taken before the
    // tag is consumed, so it is the offset of the tag.
    if (int rc = dta_tell(&hdr->data_end_pos, io)) return rc;
    return dta_expect_tag(io, DTA_TAG_DATA_END);
}

int dta_read_close(dtaio *io, dta_header *hdr)
{
    if (hdr->release < 116) return 0;
    if (int rc = map_check(io, hdr, DTA_MAP_CLOSE, DTA_TAG_CLOSE)) return rc;
    if (int rc = dta_expect_tag(io, DTA_TAG_CLOSE)) return rc;
    // The position after the closing tag has to equal the last map entry, which ties the map to
    // the end of the dataset.
    if (hdr->release >= 117) return dta_check_map_pos(io, hdr->map[DTA_MAP_EOF], "end of file");
    return 0;
}

int dta_read_descriptors(dtaio *io, dta_header *hdr, dta_section_pos *pos)
{
    pos->pos[0] = pos->pos[8] = 0;
    // The tagged reader does not set these fields, or sets them only in part, so values from an
    // earlier use of hdr are cleared first.
    hdr->filetype = 1;
    hdr->N_pos = hdr->data_end_pos = 0;
    if (int rc = dta_seek_check(io, 0, 0)) return rc;
    if (int rc = dta_read_open(io, hdr)) return rc;
    // Behind the header, and behind the map where there is one.
    if (int rc = dta_tell(&pos->pos[1], io)) return rc;
    const int r = hdr->release;
    const int64_t K = hdr->K;
    struct sec {
        int entry;
        const char *open, *close;
        // Bytes between the two tags. For release 118 with K = 10 the sizes are 20, 1290, 22, 570,
        // 1290 and 3210; the sort list has K + 1 entries, hence 22.
        int64_t size;
    } secs[6] = {
        {DTA_MAP_VARTYPES, DTA_TAG_VARTYPES, DTA_TAG_VARTYPES_END, dta_size_vartypes(r, K)},
        {DTA_MAP_VARNAMES, DTA_TAG_VARNAMES, DTA_TAG_VARNAMES_END, dta_size_varnames(r, K)},
        {DTA_MAP_SORTLIST, DTA_TAG_SORTLIST, DTA_TAG_SORTLIST_END, dta_size_sortlist(r, K)},
        {DTA_MAP_FORMATS, DTA_TAG_FORMATS, DTA_TAG_FORMATS_END, dta_size_formats(r, K)},
        {DTA_MAP_VLNAMES, DTA_TAG_VLNAMES, DTA_TAG_VLNAMES_END, dta_size_vlnames(r, K)},
        // The variable labels are not checked against the map, as when the
        // file is loaded.
        {-1, DTA_TAG_VARLABELS, DTA_TAG_VARLABELS_END, dta_size_varlabels(r, K)},
    };
    for (int i = 0; i < 6; ++i) {
        if (secs[i].entry >= 0)
            if (int rc = map_check(io, hdr, secs[i].entry, secs[i].open)) return rc;
        if (r >= 116)
            if (int rc = dta_expect_tag(io, secs[i].open)) return rc;
        if (int rc = dta_tell(&pos->pos[9 + i], io)) return rc;
        // Moves forward from the current position without reading the fields. In a tagged file a
        // wrong size shows up at once, because the closing tag is then not found there.
        if (int rc = dta_seek_check(io, secs[i].size, 1)) return rc;
        if (r >= 116)
            if (int rc = dta_expect_tag(io, secs[i].close)) return rc;
        // For i = 0 this fills pos[2], while pos[9] holds the first type code. In an untagged file
        // the two differ by just the section size, and pos[2] equals pos[10].
        if (int rc = dta_tell(&pos->pos[2 + i], io)) return rc;
    }
    // Consumes the tag in a tagged file; in an untagged one the position is already the end of the
    // variable labels.
    if (int rc = dta_read_chars_open(io, hdr)) return rc;
    return dta_tell(&pos->pos[15], io);
}

// ---- record cells ------------------------------------------------------------------------

void dta_reverse_record(uint8_t *rec, const storage_type *types, int count, int release)
{
    for (int i = 0; i < count; ++i) {
        storage_type t = types[i];
        if (storage_type_is_str(t)) {
            // Text has no byte order, so the cell is passed over: a str10 advances by 10.
            rec += t;
            continue;
        }
        if (storage_type_is_ref(t)) {
            // A strL cell packs two numbers into 8 bytes, split 3 + 5 in release 119, 2 + 6 in 118
            // and 4 + 4 before that. Each part is reversed by itself; reversing all 8 bytes
            // together would exchange the two.
            int a = release >= 119 ? 3 : release == 118 ? 2 : 4;
            bytes_reverse(rec, a);
            bytes_reverse(rec + a, 8 - a);
            rec += 8;
            continue;
        }
        int w = storage_type_width(t);
        if (w > 1) bytes_reverse(rec, w);
        rec += w;
    }
}

// Splits a strL cell into its two numbers, using the same widths as dta_reverse_record. The bytes
// must be least significant first, so a record of the other order is reversed beforehand. In
// release 118 the bytes 5 0 2 1 0 0 0 0 give v = 5 and o = 2 + 1 * 256 = 258. Releases below 117
// give 0 for both.
void dta_strl_key(const uint8_t c[8], int release, uint32_t *v, uint64_t *o)
{
    if (release >= 119) {
        *v = (uint32_t)c[0] | (uint32_t)c[1] << 8 | (uint32_t)c[2] << 16;
        *o = (uint64_t)c[3] | (uint64_t)c[4] << 8 | (uint64_t)c[5] << 16 | (uint64_t)c[6] << 24 |
             (uint64_t)c[7] << 32;
    } else if (release == 118) {
        *v = (uint32_t)c[0] | (uint32_t)c[1] << 8;
        *o = (uint64_t)c[2] | (uint64_t)c[3] << 8 | (uint64_t)c[4] << 16 | (uint64_t)c[5] << 24 |
             (uint64_t)c[6] << 32 | (uint64_t)c[7] << 40;
    } else if (release == 117) {
        // Both parts are signed 4-byte numbers in this release, so they are read as such to make a
        // negative one visible.
        int32_t vv, oo;
        std::memcpy(&vv, c, 4);
        std::memcpy(&oo, c + 4, 4);
        // Negative numbers cannot name a cell; they are read as out of range.
        *v = vv < 0 ? UINT32_MAX : (uint32_t)vv;
        *o = oo < 0 ? UINT64_MAX : (uint64_t)oo;
    } else {
        *v = 0;
        *o = 0;
    }
}
