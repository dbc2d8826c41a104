// snapshot: see the header.
//
// The label is shown as text (its braces escaped), never as directives.
// Looking up a header that does not exist leaves S_FN, S_FNDATE and the
// title name as they were. Erasing all snapshots releases every header
// that exists, whatever its number.
#include "kernel/data/copies/snapshot_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/copies/internal_copy.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"

// Keeps numbered copies of the dataset, each made of a header in the named-object store and a
// temporary file found by the same number. snapshot_st.next is the number the next save will take,
// and it moves on only when a save has fully succeeded. Numbers below it may have gaps after an
// erase, so a number in range must still be looked up. Both saving and loading a copy replace the
// session's file name and date, so each is followed by header_restore, which puts the recorded
// ones back.
snapshot_state snapshot_st;

namespace {

// A longer S_FN is cut to this length when a header is stored.
constexpr size_t FN_MAX = 5399;

std::string header_name(int32_t n) { return std::to_string(n); }

// The result points into the stored object itself: writing through it changes the header without
// storing it again, and it must not be used once the header is freed.
char *find_header(int32_t n) { return static_cast<char *>(nobj_find_payload(header_name(n).c_str(), NOBJ_SNAPSHOT)); }

void free_header(int32_t n)
{
    while (void *p = find_header(n)) nobj_free(p);
}

void dataset_counter_advance() { data_change_count(SNAPSHOT_CHANGE_COUNTER); }

// Stores header h for number n with the current S_FN (an existing header
// of n is freed first); 950 when it cannot be stored.
int store_header(int32_t n, const snapshot_header &h, const char *file)
{
    // A null name is stored as an empty one, so a header ends with at least a NUL.
    std::string fn = file ? file : "";
    if (fn.size() > FN_MAX) fn.resize(FN_MAX);
    free_header(n);
    std::vector<char> bytes(sizeof h + fn.size() + 1, '\0');
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, fn.c_str(), fn.size() + 1);
    return nobj_alloc_copy(header_name(n).c_str(), NOBJ_SNAPSHOT, 0, bytes.data(), bytes.size()) ? 0 : 950;
}

int not_found(int32_t n) { return err_not_found(("snapshot " + std::to_string(n)).c_str()); }

// Reads header n into h. A missing header is reported (9999 when strict,
// else not found, 111) and changes nothing; otherwise S_FN, S_FNDATE and
// the title name become the recorded ones.
int header_restore(int32_t n, bool strict, snapshot_header *h)
{
    char *p = find_header(n);
    // Demands the fixed part and at least one more byte, since the file name is read from right
    // behind it.
    if (!p || nobj_record(p)->length < sizeof *h + 1) {
        if (!strict) return not_found(n);
        err_print("could not restore snapshot header\n");
        return 9999;
    }
    std::memcpy(h, p, sizeof *h);
    internal_copy_identity(p + sizeof *h, h->fndate);
    return 0;
}

void list_line(int32_t n)
{
    char *p = find_header(n);
    // A number without a header prints nothing and is no error; callers that must report it look
    // it up first.
    if (!p) return;
    snapshot_header h;
    std::memcpy(&h, p, sizeof h);
    std::string line = "{p 0 2}snapshot {res:" + std::to_string(n) + "} ";
    // The brackets appear just for a snapshot that has a label.
    if (h.label[0]) line += "({res:" + kmcl_escape(h.label) + "}) ";
    line += "created at {res:" + std::string(h.created) + "}{p_end}\n";
    disp_kmcl_at(1, line);
}

// The words of label, use and restore end only at blanks (a sign belongs
// to its number, a hyphen to its label); a quoted text is one word.
constexpr const char WORD_SEP[] = " ";

// The number argument of label, use and restore: an optional sign and
// digits, then 1 .. next - 1.
int number_arg(parse_ctx *pc, int32_t *out)
{
    std::string t = tok_next(pc, WORD_SEP);
    if (t.empty() || int_text_check(t.c_str()) != 0) {
        err_print("'" + t + "' found where integer expected\n");
        return 7;
    }
    // A number too long for the type is held at the type's limit by strtoll, and the range test
    // below then refuses it.
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    // Tested before the range, whose message would otherwise speak of numbers between 1 and 0.
    if (snapshot_st.next == 1) {
        err_print("no snapshots exist\n");
        return 198;
    }
    // Checks the range alone. After snapshots 1 to 3 with 2 erased, next is still 4 and 2 passes
    // here; the caller's header lookup then reports it as not found.
    if (v < 1 || v > snapshot_st.next - 1) {
        err_print("snapshot number must be between 1 and " + std::to_string(snapshot_st.next - 1) + "\n");
        return 198;
    }
    *out = (int32_t)v;
    return 0;
}

int nothing_more(parse_ctx *pc)
{
    if (*tok_next(pc, SYNTAX_SEP_STD)) return err_report(198);
    return 0;
}

int snap_save()
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    char label[SNAPSHOT_LABEL_MAX + 1] = {};
    opt_string_arg(&tok, &syntax_global, "label", 5, label, sizeof label, 1);
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;

    // The number is just borrowed until the end of the function; each failure leaves next
    // unchanged, so the next save uses it again.
    const int32_t n = snapshot_st.next;
    snapshot_header h{};
    h.changed = data_changed_count();
    const char *date = mac_value("S_FNDATE");
    str_copy_n(h.fndate, date ? date : "", sizeof h.fndate);
    str_copy_n(h.label, label, sizeof h.label);
    // Stored ahead of the save, while S_FN and S_FNDATE still describe the user's own file.
    if (int rc = store_header(n, h, mac_value("S_FN"))) return rc;

    char file[PATH_BUF_SIZE];
    int rc = snapshot_file_name(file, n) ? err_report(198) : internal_copy_save(file);
    // The creation time is the time stamp the save gave the file.
    if (char *p = find_header(n)) {
        const char *stamp = mac_value("S_FNDATE");
        snapshot_header *ph = reinterpret_cast<snapshot_header *>(p);
        // Written straight into the stored header, which was made before the time was known.
        std::memset(ph->created, 0, sizeof ph->created);
        str_copy_n(ph->created, stamp ? stamp : "", sizeof ph->created);
    } else {
        err_print("could not resave snapshot header\n");
    }
    snapshot_header back{};
    // Done before the save's result is looked at, so that a failed save too gives the session its
    // own file name and date back.
    const int hrc = header_restore(n, true, &back);
    if (!hrc) data_changed_count() = back.changed;
    if (rc) {
        // Without its file the header would list a snapshot that cannot be restored.
        free_header(n);
        return rc;
    }
    if (hrc) return hrc;
    list_line(n);
    ret_clear();
    ret_set_scalar("snapshot", n, -1);
    ++snapshot_st.next;
    dataset_counter_advance();
    return 0;
}

int snap_label(parse_ctx *pc)
{
    int32_t n = 0;
    if (int rc = number_arg(pc, &n)) return rc;
    std::string text = tok_next(pc, WORD_SEP);
    // A quoted word comes with its opening quote only; the label is stored without it.
    if (!text.empty() && text[0] == '"') text.erase(0, 1);
    if (int rc = nothing_more(pc)) return rc;
    // Looked up after all arguments have been read, so a bad command changes no label.
    char *p = find_header(n);
    if (!p) return not_found(n);
    const bool cut = text.size() > (size_t)SNAPSHOT_LABEL_MAX;
    if (cut) text.resize(SNAPSHOT_LABEL_MAX);
    snapshot_header *h = reinterpret_cast<snapshot_header *>(p);
    // Cleared first, so that a short label does not keep the end of a longer earlier one.
    std::memset(h->label, 0, sizeof h->label);
    std::memcpy(h->label, text.data(), text.size());
    dataset_counter_advance();
    // A label that is too long is still stored, cut; the command gives this note and succeeds.
    if (cut) disp_text_at(1, "note: label truncated to " + std::to_string(SNAPSHOT_LABEL_MAX) + " characters\n");
    return 0;
}

int snap_restore(parse_ctx *pc)
{
    int32_t n = 0;
    if (int rc = number_arg(pc, &n)) return rc;
    if (int rc = nothing_more(pc)) return rc;
    snapshot_header h{};
    // A missing snapshot stops here, before the data in memory are touched.
    if (int rc = header_restore(n, false, &h)) return rc;
    char file[PATH_BUF_SIZE];
    if (snapshot_file_name(file, n)) return err_report(198);
    const int rc =
        internal_copy_load(file, "unable to restore snapshot due to insufficient memory; try {cmd:discard} first\n");
    interp.committed_vars = (int32_t)dsa_sys.mirror.K;
    snapshot_header again{};
    // Applied again even when the load failed, since the load may already have set the temporary
    // file's name and date.
    const int hrc = header_restore(n, true, &again);
    dataset_counter_advance();
    // Comes after the counter advance, so the recorded value is the one that stands.
    if (!hrc) data_changed_count() = again.changed;
    // The load's error goes before a header error, being the one that concerns the data.
    return rc ? rc : hrc;
}

// The numbers of list and erase: numbers is empty for _all (or, with
// empty_all, for nothing at all). 0 or a code after its message.
int number_list(parse_ctx *pc, bool empty_all, bool *all, std::vector<int32_t> *numbers)
{
    *all = false;
    // The first word is read just to look for _all. If it is something else the position is put
    // back, so that the number list is parsed from its start.
    parse_save at;
    parse_ctx_save(pc, &at);
    std::string first = tok_next(pc, SYNTAX_SEP_STD);
    if (first == "_all" || (first.empty() && empty_all)) {
        // _all must stand alone; anything after it is a syntax error.
        if (!first.empty() && *tok_next(pc, SYNTAX_SEP_STD)) return err_report(198);
        *all = true;
        return 0;
    }
    parse_ctx_restore(pc, &at);
    std::vector<double> v(SNAPSHOT_LIST_MAX);
    const int flags = NUMLIST_LOWER_INCL | NUMLIST_UPPER_INCL | NUMLIST_INTEGER | NUMLIST_SORT;
    int k = numlist_parse_tokens(pc, v.data(), 1, SNAPSHOT_LIST_MAX, flags, 1, SNAPSHOT_LIST_MAX, "");
    if (k < 0) {
        numlist_error(-k, false);
        return -k;
    }
    for (int i = 0; i < k; ++i) numbers->push_back((int32_t)v[(size_t)i]);
    // std::unique removes neighbours only, so it depends on the sorting asked for in flags: 3 1 3
    // is sorted to 1 3 3 and becomes 1 3.
    numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
    // The whole list is checked before the caller sees it, so erasing 1 and 5 removes neither when
    // 5 does not exist.
    for (int32_t n : *numbers)
        if (!find_header(n)) return not_found(n);
    return 0;
}

// Every existing snapshot number, ascending.
std::vector<int32_t> all_numbers()
{
    std::vector<int32_t> out;
    char name[NOBJ_NAME_MAX + 1];
    for (void *p = nullptr; (p = nobj_iterate(p, name, NOBJ_SNAPSHOT, nullptr)) != nullptr;)
        out.push_back((int32_t)std::strtol(name, nullptr, 10));
    // Sorted as numbers, so 10 comes after 9. No order is assumed of the store's own walk.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void erase_one(int32_t n)
{
    char file[PATH_BUF_SIZE];
    // If the file name cannot be built the file is left, but the header still goes.
    if (!snapshot_file_name(file, n)) file_unlink(file);
    free_header(n);
}

int snap_list(parse_ctx *pc)
{
    bool all = false;
    std::vector<int32_t> numbers;
    if (int rc = number_list(pc, true, &all, &numbers)) return rc;
    // Listing everything shows just the numbers that an explicit list could also name.
    if (all)
        for (int32_t n : all_numbers())
            if (n >= 1 && n <= SNAPSHOT_LIST_MAX) numbers.push_back(n);
    for (int32_t n : numbers) list_line(n);
    return 0;
}

int snap_erase(parse_ctx *pc)
{
    bool all = false;
    std::vector<int32_t> numbers;
    // Unlike list, erase without any argument does not mean all.
    if (int rc = number_list(pc, false, &all, &numbers)) return rc;
    if (all) {
        snapshot_erase(1);
    } else {
        // Goes from the highest number down so that next can follow. With snapshots 1 to 3 and
        // next 4, erasing 2 and 3 lowers next to 3 and then to 2; going upward, 2 would not match
        // and next would end at 3. Erasing 2 alone leaves a gap and next at 4.
        for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
            erase_one(*it);
            if (*it == snapshot_st.next - 1) --snapshot_st.next;
        }
    }
    dataset_counter_advance();
    return 0;
}

}  // namespace

bool snapshot_describe(int32_t n, std::string *label, std::string *created, std::string *file)
{
    const char *p = find_header(n);
    if (!p) return false;
    snapshot_header h;
    std::memcpy(&h, p, sizeof h);
    // Ends both texts inside the local copy, so a field filled to its last byte is still a proper
    // string.
    h.created[sizeof h.created - 1] = '\0';
    h.label[sizeof h.label - 1] = '\0';
    const uint64_t length = nobj_record(const_cast<char *>(p))->length;
    // The name's length is bounded by what the object really holds, so the scan for its NUL cannot
    // run past the payload.
    const size_t bound = length > sizeof h ? (size_t)(length - sizeof h) : 0;
    *label = h.label;
    *created = h.created;
    *file = std::string(p + sizeof h, strnlen(p + sizeof h, bound));
    return true;
}

int snapshot_file_name(char *out, int32_t n)
{
    // Uses the snapshot's own number, unlike preserve, whose file is one ahead of its record.
    if (temp_filename(out, 'S', n, 0, PATH_BUF_SIZE)) return 2;
    return path_make_absolute(out, PATH_BUF_SIZE) ? 2 : 0;
}

void snapshot_erase(int all)
{
    if (!all) return;
    for (int32_t n : all_numbers()) erase_one(n);
    // Numbering can start again at 1 because no header is left to clash with it.
    snapshot_st.next = 1;
}

int cmd_snapshot(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string sub = tok_next(pc, SYNTAX_SEP_STD);
    if (sub == "save") return snap_save();
    if (sub == "label") return snap_label(pc);
    if (sub == "use" || sub == "restore") return snap_restore(pc);
    if (sub == "list") return snap_list(pc);
    if (sub == "erase") return snap_erase(pc);
    // A missing subcommand ends here too, as a syntax error.
    return err_report(198);
}
