// Reading the characteristics (expansion fields of untagged files) and the
// value-label sets of a dataset file. Names are checked against the name
// rules and every value-label table against its own counts before anything
// reaches the named-object store.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/vars/notes_cmd.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"

namespace {

void trace(const char *tag)
{
    if (!interp.debug) return;
    disp_text(tag);
    disp_newline();
}

// Leaves interp.output_level at 1 on return, so text written afterwards keeps this style until the
// level is set again.
void text_line(const std::string &s)
{
    interp.output_level = 1;   // the text style
    disp_text(s.c_str());
}

int markers_not_found(const char *a, const char *b)
{
    err_print(".dta file corrupt\n");
    err_print_kmcl(std::string("{p 4 4 2}\nOne of the markers\n{bf}") + a + "{rm} or {bf}" + b +
                   "{rm}\n"
                   "was not found in the file where it was expected to be.\n"
                   "This means that the file was written incorrectly or\n"
                   "that the file has subsequently become damaged.\n{p_end}\n");
    return 688;
}

// After the first bytes of a loop read did not open a record: the rest of
// the end tag must follow.
int end_tag_or_fail(dtaio *io, const char *got, size_t n, const char *rec_tag, const char *end_tag)
{
    // The caller has already consumed n bytes of the tag, so just the remainder is read. n must
    // not exceed the tag's length, or the unsigned subtraction wraps to a huge size.
    size_t len = std::strlen(end_tag);
    std::string rest(len - n, '\0');
    if (int rc = dta_get_bytes(io, rest.data(), (int64_t)rest.size())) return rc;
    // -1 stands for a properly closed section. It is kept apart from the error codes, and callers
    // turn it into their own success value.
    if (std::memcmp(got, end_tag, n) == 0 && std::memcmp(rest.data(), end_tag + n, rest.size()) == 0) return -1;
    return markers_not_found(rec_tag, end_tag);
}

// ---- characteristics --------------------------------------------------------------

int chars_length_error(int64_t L, int64_t upper)
{
    // Called once L is known to be out of range, so L <= upper can only mean it fell below the
    // lower bound. With the range 19 to 32767, L = 10 is reported as short, and so is a negative
    // length.
    err_print(std::string("characteristics too ") + (L <= upper ? "short" : "long") + "\n");
    return err_report(688);
}

// Stores one record: owner field, name field, contents (all NUL-forced).
int store_char(char *rec, int64_t L, int namew, int subset, int collect)
{
    // The record is two name fields of namew bytes followed by the text up to byte L - 1. L must
    // be greater than 2 * namew, otherwise the NUL forced at the end would land in a name field
    // and the text would have no byte of its own.
    char *owner = rec;
    char *name = rec + namew;
    char *text = rec + 2 * namew;
    // The fields come straight from the file and may lack a terminator. The NULs go in before the
    // name checks and strcmp, which would otherwise run on into the next field.
    owner[namew - 1] = 0;
    name[namew - 1] = 0;
    rec[L - 1] = 0;
    if (name_check(owner, false) != 0) return dta_bad_name("characteristic owner", owner);
    if (name_check(name, false) != 0) return dta_bad_name("characteristic name", name);
    // Collecting hands the record over before the subset filter, so owners that match no variable
    // in the store are passed on too.
    if (collect) {
        char_set_from_file(owner, name, text);
        return 0;
    }
    // A subset load drops records owned by variables that are not in the store, keeping those of
    // _dta, and leaves alone a characteristic that char_get already finds.
    if (subset) {
        if (std::strcmp(owner, "_dta") != 0 && varname_find_exact(owner) == 0) return 0;
        int len = 0;
        if (char_get(owner, name, &len)) return 0;
    }
    int rc = char_set(owner, name, text);
    if (rc == 1004) return char_too_long_error();
    return rc;
}

}  // namespace

int dta_read_chars(dtaio *io, dta_header *hdr, int subset, int collect)
{
    const int rel = hdr->release;
    // A tagged file's opening tag is traced where it is read.
    if (rel < 116) trace(DTA_TAG_CHARS);
    if (rel < 105) return 0;
    const int namew = dta_char_name_width(rel);
    std::vector<char> rec;
    try {
        // One buffer serves the whole section. The range check before each read is what keeps a
        // record inside it, so no upper limit used below may exceed DTA_CH_L_MAX.
        rec.resize((size_t)DTA_CH_L_MAX + 1);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (rel >= 116) {
        if (int rc = dta_read_chars_open(io, hdr)) return rc;
        const int64_t lo = rel >= 118 ? DTA_CH_L_MIN : DTA_CH_L_MIN_OLD;
        const int64_t hi = rel >= 118 ? DTA_CH_L_MAX : DTA_CH_L_MAX_OLD;
        for (;;) {
            // Four bytes are enough to recognise a record's opening tag. If they differ, they are
            // passed on as the possible start of the section's end tag, because they have already
            // left the stream.
            char head[4];
            if (int rc = dta_get_bytes(io, head, 4)) return rc;
            if (std::memcmp(head, DTA_TAG_CH, 4) != 0) {
                int rc = end_tag_or_fail(io, head, 4, DTA_TAG_CH, DTA_TAG_CHARS_END);
                return rc == -1 ? 0 : rc;
            }
            uint32_t L;
            if (int rc = dta_get_u32(io, hdr, &L)) return rc;
            // Comparing in 64 bits makes a length of 2^31 or more count as too long instead of
            // turning negative.
            if ((int64_t)L < lo || (int64_t)L > hi) return chars_length_error(L, hi);
            if (int rc = dta_get_bytes(io, rec.data(), L)) return rc;
            // The closing tag is checked before the record is stored, so a record whose length
            // does not lead to its end tag leaves nothing behind.
            if (int rc = dta_expect_tag(io, DTA_TAG_CH_END)) return rc;
            if (int rc = store_char(rec.data(), L, namew, subset, collect)) return rc;
        }
    }
    // Untagged: records of {type, L} ended by a record of type 0.
    for (;;) {
        uint8_t type;
        int64_t L;
        if (int rc = dta_get_u8(io, &type)) return rc;
        if (rel >= 110) {
            int32_t l32;
            if (int rc = dta_get_i32(io, hdr, &l32)) return rc;
            L = l32;
        } else {
            int16_t l16;
            if (int rc = dta_get_i16(io, hdr, &l16)) return rc;
            L = l16;
        }
        // The closing record has a length field as well. Testing the type after that field has
        // been read leaves the stream just past the whole terminator, whose length is not checked.
        if (type == 0) return 0;
        const int64_t lo = rel >= 110 ? DTA_CH_L_MIN_OLD : 19;
        const int64_t hi = rel >= 110 ? DTA_CH_L_MAX_OLD : 32767;
        if (L < lo || L > hi) return chars_length_error(L, hi);
        if (int rc = dta_get_bytes(io, rec.data(), L)) return rc;
        // Records of other types are still read in full, and must meet the length limits, so that
        // the next pass starts on a record boundary.
        if (type != 1) continue;
        if (int rc = store_char(rec.data(), L, namew, subset, collect)) return rc;
    }
}

// ---- value labels ----------------------------------------------------------------------

namespace {

// One instance lasts for a whole read: read_table counts into it and summary turns the count into
// a single closing message.
struct vlab_reader {
    int too_long = 0;   // sets refused for a text above 32,000 bytes
};

int table_corrupt(const char *name)
{
    err_print(".dta file corrupt\n");
    err_print_kmcl(std::string("{p 4 4 2}\nThe table of value label ") + name +
                   " is inconsistent.\nEither the file was written incorrectly or\n"
                   "the file became corrupted subsequently.\n{p_end}\n");
    return 688;
}

// The table's own counts must agree with its length L, every offset must
// lie inside the texts with a NUL ending each text, and the values must
// ascend strictly (the store's lookups rely on it).
bool table_consistent(const uint8_t *t, int64_t L)
{
    if (L < 8) return false;
    int32_t n, txtlen;
    std::memcpy(&n, t, 4);
    std::memcpy(&txtlen, t + 4, 4);
    if (n < 0 || txtlen < 0) return false;
    // Two counts, n offsets, n values and the texts must fill L exactly: n = 2 with 7 bytes of
    // text needs 8 + 16 + 7 = 31. The 64-bit arithmetic keeps a huge n from overflowing into a
    // match.
    if (8 + 8 * (int64_t)n + (int64_t)txtlen != L) return false;
    const uint8_t *off = t + 8;
    const uint8_t *val = off + 4 * (size_t)n;
    const char *txt = reinterpret_cast<const char *>(val + 4 * (size_t)n);
    // A NUL in the last byte is enough to end every text, since a scan from an offset below txtlen
    // stops there at the latest. An empty table with n = 0 has no texts to check.
    if (n > 0 && (txtlen == 0 || txt[txtlen - 1] != 0)) return false;
    int32_t prev = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t o, v;
        std::memcpy(&o, off + 4 * (size_t)i, 4);
        std::memcpy(&v, val + 4 * (size_t)i, 4);
        if (o < 0 || o >= txtlen) return false;
        // The first value has no predecessor and may be negative, hence i > 0. Values -1, 0, 5
        // pass; 1, 1 fails as a duplicate.
        if (i > 0 && v <= prev) return false;
        prev = v;
    }
    return true;
}

// Converts the table in place. The counts are turned first because n decides how far the loop
// runs, and the texts are bytes that need no change.
void reverse_table(uint8_t *t, int64_t L)
{
    if (L < 8) return;
    bytes_reverse(t, 4);
    bytes_reverse(t + 4, 4);
    int32_t n;
    std::memcpy(&n, t, 4);
    // An n whose arrays would not fit in L bytes stops the work here, before the loop could write
    // past the table.
    if (n < 0 || 8 + 8 * (int64_t)n > L) return;   // the consistency check refuses it
    // Offsets and values are adjacent arrays of 4-byte integers, so one loop covers both: n = 3
    // gives six reversals, over bytes 8 to 31.
    for (int64_t i = 0; i < 2 * (int64_t)n; ++i) bytes_reverse(t + 8 + 4 * i, 4);
}

// Scans the label name of each variable in the current store. Without a store the answer is false,
// so a subset load then keeps no sets.
bool used_by_loaded(const char *name)
{
    const dsa_store *s = dsa_sys.cur;
    if (!s) return false;
    for (uint32_t v = 0; v < s->K; ++v)
        if (std::strcmp(dsa_slot(s->lbl, v), name) == 0) return true;
    return false;
}

void not_loaded_note(const char *name)
{
    err_print(std::string("above message refers to value label ") + name + "; value label not loaded\n");
}

// Reads a table of L bytes for the set name: stored, or dropped with a note
// (already defined, too long, no memory). 0 or a code.
int read_table(dtaio *io, dta_header *hdr, const char *name, int64_t L, vlab_reader &st)
{
    // Runs before the allocation, so a length refused here never leads to a request for memory.
    if (int rc = dta_check_room(io, L)) return rc;
    // The definition already in memory wins. The table's bytes are still skipped, because the
    // caller expects the stream to stand just behind them.
    if (vlab_find(name)) {
        text_line(std::string("(label ") + name + " already defined)\n");
        return dta_skip_quiet(io, L);
    }
    // The table is read directly into a named object, not into a scratch buffer, so each refusal
    // further down has to free it again.
    auto *set = static_cast<uint8_t *>(nobj_alloc(name, VLAB_KIND, 0, (uint64_t)L));
    if (!set) {
        not_loaded_note(name);
        return dta_skip_quiet(io, L);
    }
    if (int rc = dta_get_bytes(io, set, L)) {
        nobj_free(set);
        return rc;
    }
    // Byte order comes first: the consistency check reads the counts, offsets and values as native
    // integers.
    if (dta_foreign(hdr)) reverse_table(set, L);
    if (!table_consistent(set, L)) {
        nobj_free(set);
        return table_corrupt(name);
    }
    // Texts are measured once their offsets and terminators have been proved. A set that is too
    // long is dropped and counted but returns 0, so the load goes on with the next one.
    if (vlab_max_text_len(reinterpret_cast<vlab_set *>(set)) > DTA_VLAB_TEXT_MAX) {
        st.too_long++;
        interp.output_level = 1;   // the text style
        disp_kmcl((std::string("{p 0 13}\nvalue label ") + name + "\ncontains labels longer than " +
                   std::to_string(DTA_VLAB_TEXT_MAX) + " characters\n{p_end}\n")
                      .c_str());
        nobj_free(set);
    }
    return 0;
}

void summary(const vlab_reader &st)
{
    if (st.too_long <= 0) return;
    bool many = st.too_long > 1;
    interp.output_level = 1;   // the text style
    disp_kmcl((std::string("{p 4 4 2}\nThe maximum length of labels in this version of Korva is ") +
               std::to_string(DTA_VLAB_TEXT_MAX) + ".\nThe value label" + (many ? "s" : "") + " mentioned " +
               (many ? "were" : "was") + " not loaded.\n{p_end}\n")
                  .c_str());
}

// Untagged lists: records up to the end of the file; a record cut short
// ends the list without an error.
int read_old_vlabs(dtaio *io, dta_header *hdr, int subset, vlab_reader &st)
{
    const int rel = hdr->release;
    const bool foreign = dta_foreign(hdr);
    if (rel <= 105) {
        // {n (i16), name (10 bytes)}, n values (i16), n texts of 8 bytes.
        constexpr int ROOM = 500;   // entries one such record may hold
        for (;;) {
            uint8_t head[12];
            if (dta_read_quiet(io, head, 12) != 12) return 0;
            if (foreign) bytes_reverse(head, 2);
            int16_t n;
            std::memcpy(&n, head, 2);
            char name[11] = {};
            std::memcpy(name, head + 2, 10);
            // Cuts the name to at most 9 characters, whatever the tenth byte of the field holds.
            name[9] = 0;
            if (n < 1) return 0;
            std::vector<int16_t> values((size_t)n);
            std::vector<char> texts((size_t)n * 8);
            // Values and texts are both consumed before the record is judged, so each continue
            // below resumes at the next record. As n is an i16, the two buffers stay below 64 KB
            // and 256 KB.
            if (dta_read_quiet(io, values.data(), 2 * (int64_t)n) != 2 * (int64_t)n) return 0;
            if (dta_read_quiet(io, texts.data(), 8 * (int64_t)n) != 8 * (int64_t)n) return 0;
            if (name_rule_label(name) != NAME_OK) return dta_bad_name("value-label name", name);
            if (subset && !used_by_loaded(name)) continue;
            if (n > ROOM) {
                not_loaded_note(name);
                continue;
            }
            if (vlab_find(name)) {
                text_line(std::string("(label ") + name + " already defined)\n");
                continue;
            }
            if (foreign)
                for (auto &v : values) bytes_reverse(&v, 2);
            // A failed store costs this one set and a note; the list is read on.
            if (vlab_store_table(name, n, values.data(), reinterpret_cast<const char(*)[8]>(texts.data()))) {
                not_loaded_note(name);
            }
        }
    }
    const int namew = dta_vlab_name_width(rel);
    for (;;) {
        int32_t L;
        if (dta_read_quiet(io, &L, 4) != 4) return 0;
        if (foreign) bytes_reverse(&L, 4);
        if (L < 1) return 0;
        char name[40] = {};
        if (dta_read_quiet(io, name, namew) != namew) return 0;
        // The terminator goes four bytes before the end of the field, so the last bytes never
        // count as part of the name. A width of 36 would put it at index 32.
        name[namew - 4] = 0;
        if (name_rule_label(name) != NAME_OK) return dta_bad_name("value-label name", name);
        int64_t left = dta_bytes_left(io);
        // A negative count from dta_bytes_left turns this test off; read_table's own room check
        // then still applies.
        if (left >= 0 && L > left) return 0;   // the last record is cut short
        if (subset && !used_by_loaded(name)) {
            if (dta_skip_quiet(io, L)) return 0;
            continue;
        }
        // Code 612 is taken as the end of the list, in keeping with the rule for records cut
        // short. Sets stored before it stay loaded.
        if (int rc = read_table(io, hdr, name, L, st)) return rc == 612 ? 0 : rc;
    }
}

}  // namespace

int dta_read_vlabs(dtaio *io, dta_header *hdr, int subset, int skip)
{
    trace(DTA_TAG_VLABS);
    vlab_reader st;
    if (hdr->release < 116) {
        // An untagged list runs to the end of the file, so skipping it can leave it unread. A
        // tagged section is walked even when skipped, which checks its tags and names.
        if (skip) return 0;
        int rc = read_old_vlabs(io, hdr, subset, st);
        // Printed even when the list ended in an error, unlike the tagged branch, which prints it
        // after a proper end tag.
        summary(st);
        return rc;
    }
    if (hdr->release >= 117)
        if (int rc = dta_check_map_pos(io, hdr->map[DTA_MAP_VLABS], DTA_TAG_VLABS)) return rc;
    if (int rc = dta_expect_tag(io, DTA_TAG_VLABS)) return rc;
    const int namew = dta_vlab_name_width(hdr->release);
    for (;;) {
        char head[5];
        if (int rc = dta_get_bytes(io, head, 5)) return rc;
        if (std::memcmp(head, DTA_TAG_LBL, 5) != 0) {
            int rc = end_tag_or_fail(io, head, 5, DTA_TAG_LBL, DTA_TAG_VLABS_END);
            if (rc != -1) return rc;
            summary(st);
            return 0;
        }
        uint32_t L;
        if (int rc = dta_get_u32(io, hdr, &L)) return rc;
        // L is unsigned, so this refuses exactly 0. Here that is an error, whereas in an untagged
        // list it ends the reading.
        if (L < 1) return err_report(688);
        char name[DSA_NAME_SLOT + 4] = {};
        if (int rc = dta_get_bytes(io, name, namew)) return rc;
        name[namew - 4] = 0;
        if (name_rule_label(name) != NAME_OK) return dta_bad_name("value-label name", name);
        if (skip || (subset && !used_by_loaded(name))) {
            if (int rc = dta_check_room(io, L)) return rc;
            if (int rc = dta_skip_quiet(io, L)) return rc;
        } else if (int rc = read_table(io, hdr, name, L, st)) {
            return rc;
        }
        // Holds for skipped and loaded sets alike, so read_table must consume exactly L bytes
        // whenever it returns 0, including when it drops the set.
        if (int rc = dta_expect_tag(io, DTA_TAG_LBL_END)) return rc;
    }
}
