// preserve and restore: see the header.
//
// The copy is written by the internal save with the display threshold at 3
// (only errors show) and the recent-files marker at -2; restore loads it
// back through the whole-file loader. A reload that fails twice leaves the
// record, the slot and the file in place, so that the copy can still be
// restored after memory has been freed; only a successful restore (or
// restore, not) removes them.
#include "kernel/data/copies/preserve_restore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/copies/internal_copy.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"

// Sets the dataset aside and brings it back through two things: a named record in memory and a
// temporary dataset file. cmd_preserve stores the record first, then saves the data, because the
// save replaces S_FN and S_FNDATE and the record is what puts them back. preserve_st.slot holds
// the record's number from then on and is the link cmd_restore follows to both record and file.
// cmd_restore loads the file, applies the record a second time for the same reason, and then gives
// up file, record and slot unless the copy is to be kept.
preserve_state preserve_st;

namespace {

constexpr size_t FN_MAX = 5399;   // longest S_FN a record keeps

std::string record_name(int32_t n) { return std::to_string(n); }

// At TEMP_FILE_WRAP the count goes back to 1, not 0.
int32_t next_number(int32_t n) { return n >= TEMP_FILE_WRAP ? 1 : n + 1; }

}  // namespace

int preserve_file_name(char *out, int32_t n)
{
    // The file's number is one ahead of its record's: record 7 goes with file 8. That is also the
    // value cmd_preserve moves the counter to, so both must go on using next_number.
    if (temp_filename(out, '_', next_number(n), 0, PATH_BUF_SIZE)) return 2;
    return path_make_absolute(out, PATH_BUF_SIZE) ? 2 : 0;
}

int preserve_header_store(const preserve_record &rec)
{
    // The counter wraps, so an earlier record may still carry this number. The loop frees every
    // such record, so that a later lookup by name can find just the new one.
    const std::string name = record_name(interp.tempfile_count);
    while (void *old = nobj_find_payload(name.c_str(), NOBJ_PRESERVE)) nobj_free(old);
    const char *fn = mac_value("S_FN");
    std::string file = fn ? fn : "";
    if (file.size() > FN_MAX) file.resize(FN_MAX);
    // One block holds the fixed part, the name and its NUL: the fixed part takes 24 bytes, so a
    // name of 10 characters makes a block of 35.
    std::vector<char> bytes(sizeof rec + file.size() + 1, '\0');
    std::memcpy(bytes.data(), &rec, sizeof rec);
    preserve_record *r = reinterpret_cast<preserve_record *>(bytes.data());
    const char *date = mac_value("S_FNDATE");
    // The date is filled in here, in the block, not by the caller; a missing S_FNDATE is stored as
    // an empty text.
    std::memset(r->fndate, 0, sizeof r->fndate);
    str_copy_n(r->fndate, date ? date : "", sizeof r->fndate);
    std::memcpy(bytes.data() + sizeof rec, file.c_str(), file.size() + 1);
    if (!nobj_alloc_copy(name.c_str(), NOBJ_PRESERVE, 0, bytes.data(), bytes.size())) return 950;
    return 0;
}

bool preserve_header_restore(preserve_record *rec, int32_t n, bool keep)
{
    char *p = static_cast<char *>(nobj_find_payload(record_name(n).c_str(), NOBJ_PRESERVE));
    // A usable record has the fixed part and at least the name's NUL, so the name read at p +
    // sizeof *rec lies inside the block.
    if (!p || nobj_record(p)->length < sizeof *rec + 1) return false;
    std::memcpy(rec, p, sizeof *rec);
    // Without keep the macros are left alone; restore, not needs the record just to learn whether
    // a file has to be removed.
    if (!keep) return true;
    char date[sizeof rec->fndate];
    str_copy_n(date, rec->fndate, sizeof date);
    internal_copy_identity(p + sizeof *rec, date);
    return true;
}

void preserve_header_drop()
{
    // Frees by slot number but leaves the slot itself set, so callers call this first and set the
    // slot to -1 afterwards.
    if (preserve_st.slot < 0) return;
    while (void *p = nobj_find_payload(record_name(preserve_st.slot).c_str(), NOBJ_PRESERVE)) nobj_free(p);
}

int cmd_preserve(int)
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    const bool changed = opt_find(&tok, &syntax_global, "changed", 2, false) != 0;
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    // One copy per level: a second preserve is refused before the counter or the first copy is
    // touched.
    if (preserve_st.slot != -1) return err_report(621);

    const int32_t n = interp.tempfile_count;
    preserve_record rec{};
    rec.changed = data_changed_count();
    // With changed no data are saved, so both marks are 0 and restore leaves the data as they are,
    // putting back the names, the date and the changed indicator.
    rec.clear = changed ? 0 : 1;
    rec.saved = changed ? 0 : 1;
    // The record takes its name from the counter, so it has to be stored before the counter moves
    // on. A failure here leaves the counter and the slot as they were.
    if (int rc = preserve_header_store(rec)) return rc;
    interp.tempfile_count = next_number(n);

    int rc = 0;
    if (!changed) {
        char file[PATH_BUF_SIZE];
        rc = preserve_file_name(file, n) ? err_report(198) : internal_copy_save(file);
    }
    // Set before the failure branch below, since preserve_header_drop finds the record through the
    // slot.
    preserve_st.slot = n;
    preserve_record back{};
    // Runs after a failed save as well, so the session gets its own file name, date and changed
    // indicator back either way.
    if (preserve_header_restore(&back, n, true)) data_changed_count() = back.changed;
    // A failed save leaves no slot behind, so preserve can be tried again; the counter stays
    // advanced.
    if (rc) {
        preserve_header_drop();
        preserve_st.slot = -1;
    }
    return rc;
}

int cmd_restore(int flags)
{
    if (flags == 0) {
        if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
        parse_ctx tok{};
        flags = RESTORE_PLAIN;
        // not is looked up first, and preserve is then not looked up at all, so the two options do
        // not combine.
        if (opt_find(&tok, &syntax_global, "not", 3, false)) flags |= RESTORE_NOT;
        else if (opt_find(&tok, &syntax_global, "preserve", 4, false)) flags |= RESTORE_KEEP;
        if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    }
    const bool discard_only = flags & RESTORE_NOT;
    const bool keep_copy = !discard_only && (flags & RESTORE_KEEP);
    if (preserve_st.slot == -1) return err_report(622);
    const int32_t n = preserve_st.slot;

    char file[PATH_BUF_SIZE] = {};
    preserve_file_name(file, n);
    preserve_record rec{};
    if (!preserve_header_restore(&rec, n, !discard_only)) {
        // The record has gone: the session and the data stay, the slot is
        // given up.
        err_print(std::string("1 ") + file + "\n");
        err_print("could not restore preserve header\n");
        if (interp.quiet_level <= 3) disp_flush();
        preserve_st.slot = -1;
        return 9999;
    }

    int rc = 0;
    if (!discard_only) {
        if (rec.saved) {
            rc = internal_copy_load(file,
                                    "unable to restore data due to insufficient memory; try {cmd:discard} first\n");
        } else if (rec.clear) {
            dataset_clear(1);
        }
        // Set after a failed load too, so that the count follows the store as the load left it.
        interp.committed_vars = (int32_t)dsa_sys.mirror.K;
        // The load set S_FN and S_FNDATE to the temporary file's.
        preserve_record again{};
        if (preserve_header_restore(&again, n, true)) data_changed_count() = again.changed;
        if (rc) return rc;
    }
    if (!keep_copy) {
        // A record made with preserve, changed has no file, so there is nothing to unlink.
        if (rec.saved) file_unlink(file);
        preserve_header_drop();
        preserve_st.slot = -1;
    }
    return rc;
}
