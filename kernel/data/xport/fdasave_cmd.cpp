// fdasave: the data as a transport file, with the value labels as the
// companion transport file formats.xpf and, on request, as a program that
// rebuilds them. The data are checked first (names of 8 characters, strings
// of at most 200 bytes without trailing blanks, numbers below 2^249), names
// that must change are reported (and used only with rename), and nothing
// replaces an existing file until every file of the call is complete.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/textout/textout_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/commands.h"
#include "kernel/data/xport/xpt_format.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Checked against the declared width of a fixed string variable, but against the bytes really held
// by a strL, which has no declared width.
constexpr int XPT_STRING_MAX = 200;

// Variables are numbered from 1 while the mirror arrays start at 0, hence v - 1: the name of
// variable 3 starts at 2 * DSA_NAME_SLOT. The result points into the mirror and is not a copy.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
const char *var_format(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
const char *var_vlab_name(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }
storage_type var_type(int v) { return dsa_sys.mirror.typ[v - 1]; }

void text(const std::string &t) { disp_text_at(1, t); }
void kmcl(const std::string &k) { disp_kmcl_at(1, k); }

// The name cut to 8 bytes (never inside a character) and folded to lower
// case.
std::string lower8(const char *name)
{
    // Cutting comes before any comparison, so names that differ only after the eighth byte, or
    // only in case, come out equal here and are separated later by the callers.
    std::string s(name, static_cast<size_t>(xpt_text_fit(name, 8)));
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Folds ASCII letters only; the bytes of other characters stay as they are.
void upper(std::string *s)
{
    for (char &c : *s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// base with the suffix appended when the result stays within 8 bytes, else
// put over its last characters so that the result has at most 8 (exactly 8
// unless a character of base would be cut).
std::string with_suffix(const std::string &base, const std::string &suffix)
{
    // "abc" with "2" gives "abc2". "abcdefgh" with "2" would need 9 bytes, so room is 7 and the
    // result is "abcdefg2".
    if (base.size() + suffix.size() <= 8) return base + suffix;
    const int room = 8 - static_cast<int>(suffix.size());
    return base.substr(0, static_cast<size_t>(xpt_text_fit(base.c_str(), room))) + suffix;
}

// Looks only at the first `before` entries: the arrays are sized in advance and filled in order,
// so later entries are still empty and must not count.
bool taken(const std::vector<std::string> &names, size_t before, const std::string &s)
{
    for (size_t i = 0; i < before; ++i)
        if (names[i] == s) return true;
    return false;
}

// The digits of n written with the letters a to j.
std::string letter_digits(int n)
{
    // Each decimal digit maps to one letter, so 0 gives "a", 9 gives "j" and 12 gives "bc".
    // Distinct numbers therefore give distinct suffixes.
    std::string d = std::to_string(n);
    for (char &c : d) c = static_cast<char>('a' + (c - '0'));
    return d;
}

// Value-label names are made unique with letters because value_labels strips trailing digits from
// them; a numeric suffix would bring those digits back. Variable names take plain numbers instead,
// in rename_check.
std::string unique_by_letters(const std::vector<std::string> &names, size_t before, const std::string &base)
{
    // Each try starts again from base, so suffixes do not pile up. The loop ends because only the
    // finitely many earlier names can be taken.
    for (int n = 0;; ++n) {
        std::string s = with_suffix(base, letter_digits(n));
        if (!taken(names, before, s)) return s;
    }
}

// One call's state.
struct save_job {
    // Borrowed: cmd_fdasave points it at the global syntax context, whose first and last bound
    // every scan of the observations.
    syntax_ctx *sc = nullptr;
    std::vector<uint8_t> sample;         // per observation of first..last
    int64_t sample_n = 0;
    // Variable numbers from 1. tnames and lengths run parallel to this vector, and labels, tlabels
    // and lflags are likewise parallel to one another.
    std::vector<int> vars;               // the saved variables
    std::vector<std::string> tnames;     // their transport names
    // Set by write_member while it writes the variable descriptions and read again for each row,
    // so that both use the same widths.
    std::vector<int> lengths;            // their field lengths
    std::vector<std::string> labels;     // the distinct value-label names, in variable order
    std::vector<std::string> tlabels;    // their transport names
    // Nonzero when the label's new name has to be reported: 1 for a name over 8 bytes, 2 for a
    // clash with an earlier label, 3 for a name replaced by "user". The first reason found is
    // kept.
    std::vector<int> lflags;
    bool rename = false, replace = false, want_xpf = true, want_sas = false;
    std::string xpt_name, sas_name, xpf_name;
};

// The sample starts at sc->first, not at observation 1: with first = 11, observation 15 is entry
// 4. obs must lie within first..last.
bool in_sample(const save_job &j, int64_t obs) { return j.sample[static_cast<size_t>(obs - j.sc->first)] != 0; }

// Builds the string from pointer and length, so zero bytes inside a value do not end it early.
// Works for fixed strings and strLs alike.
std::string cell_text(int v, int64_t obs)
{
    int64_t n = 0;
    bool binary = false;
    const char *p = dsa_str_cell_bytes(dsa_sys.cur, v, static_cast<uint64_t>(obs), &n, &binary);
    return std::string(p, static_cast<size_t>(n));
}

// The list message of a failed check.
int list_failure(const std::vector<int> &bad, const std::string &tail)
{
    // Names go into one paragraph separated by commas, and tail supplies the colon and the
    // wording. All the failed checks on variables' contents share return code 459.
    std::string k = "{p 0 4 2}\n";
    for (size_t i = 0; i < bad.size(); ++i) {
        if (i) k += ", ";
        k += var_name(bad[i]);
    }
    err_print_kmcl(k + tail + "{p_end}\n");
    return 459;
}

// Runs before any file is opened. Each check collects every offending variable before it reports,
// so the user sees the whole list for that check; a later check runs only once the earlier ones
// pass.
int check_vars(save_job &j)
{
    if (j.vars.size() > static_cast<size_t>(XPT_MAX_VARS)) {
        err_print("too many variables for .xpt format\n");
        return 103;
    }
    // An empty sample is refused here, so the writers can rely on at least one observation.
    if (j.sample_n == 0) {
        err_report(2000);
        return 2000;
    }
    std::vector<int> bad;
    for (int v : j.vars) {
        const storage_type t = var_type(v);
        // The value of a fixed string type is its width, so a str244 variable fails even if its
        // longest value has three characters. A strL passes or fails on its sampled values.
        bool too_long = storage_type_is_str(t) && t > XPT_STRING_MAX;
        if (t == ST_STRL)
            for (int64_t o = j.sc->first; o <= j.sc->last && !too_long; ++o)
                if (in_sample(j, o) && cell_text(v, o).size() > static_cast<size_t>(XPT_STRING_MAX)) too_long = true;
        if (too_long) bad.push_back(v);
    }
    if (!bad.empty())
        return list_failure(bad, std::string(":  string variable") + (bad.size() > 1 ? "s" : "") +
                                     " too long for .xpt format\n");
    const double largest = std::ldexp(1.0, 249);
    for (int v : j.vars) {
        // Only double can reach 2^249; a single-precision float stops below 2^128 and integers far
        // lower.
        if (var_type(v) != ST_DOUBLE) continue;
        for (int64_t o = j.sc->first; o <= j.sc->last; ++o) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            if (!in_sample(j, o)) continue;
            const double x = dsa_get_double(dsa_sys.cur, v, static_cast<uint64_t>(o));
            // Missing values are left out of the size test because write_member gives them their
            // own byte codes. One value that is too large is enough, hence the break below.
            if (!double_is_missing(x) && std::fabs(x) >= largest) {
                bad.push_back(v);
                break;
            }
        }
    }
    if (!bad.empty()) {
        char num[DISPLAY_BUFFER_SIZE];
        // The limit is printed from the same constant the test uses, about 9e+74, so message and
        // check cannot drift apart.
        dfmt_number_into(num, "%10.0e", largest, 0);
        return list_failure(bad, std::string(":  variable contains |value") + (bad.size() > 1 ? "s" : "") + "| >=" +
                                     num + "; too large for .xpt format\n");
    }
    for (int v : j.vars) {
        const storage_type t = var_type(v);
        if (!storage_type_is_str(t) && t != ST_STRL) continue;
        for (int64_t o = j.sc->first; o <= j.sc->last; ++o) {
            if (!in_sample(j, o)) continue;
            const std::string s = cell_text(v, o);
            // Character fields are filled up with blanks, so a reader could not tell a value's own
            // trailing blanks from the filling. They are refused rather than silently lost.
            if (!s.empty() && s.back() == ' ') {
                bad.push_back(v);
                break;
            }
        }
    }
    if (!bad.empty())
        return list_failure(bad, std::string(":  string variable") + (bad.size() > 1 ? "s" : "") + " contain" +
                                     (bad.size() == 1 ? "s" : "") + " trailing blanks\n");
    return 0;
}

std::string report_line(const std::string &old, const std::string &now, bool styled)
{
    char pad[64];
    // Right-justifies the old name in 32 columns so that the arrows of successive lines stand
    // under one another.
    std::snprintf(pad, sizeof pad, "%32s", old.c_str());
    // Callers still hold the new names in lower case at this point; the copy is folded so that the
    // report shows them as the file will.
    std::string up = now;
    upper(&up);
    if (!styled) return std::string(pad) + " -> " + up + "\n";
    return "{res}" + std::string(pad) + "{txt} -> {res}" + up + "{txt}\n";
}

// The renaming report: an error (110) without rename, a note with it.
int rename_report(const save_job &j, const char *what, const std::vector<std::string> &old,
                  const std::vector<std::string> &now, const std::vector<bool> &changed)
{
    // One text per line: the empty line ends the paragraph.
    std::vector<std::string> lines;
    // old, now and changed are parallel; entries that keep their name are not listed.
    for (size_t i = 0; i < old.size(); ++i)
        if (changed[i]) lines.push_back(report_line(old[i], now[i], j.rename));
    // Returning 110 stops save_all before it opens a writer, so without rename the user gets the
    // suggestions and no file is touched.
    if (!j.rename) {
        for (const std::string &t : {std::string("{p}\n"), std::string("the following ") + what + " have names that\n",
                                     std::string("must be changed to fit into .xpt format:\n"),
                                     std::string("(suggested renamings shown):\n"), std::string("\n")})
            err_print_kmcl(t);
        for (const std::string &t : lines) err_print_kmcl(t);
        err_print_kmcl("\n");
        err_print_kmcl("specify option rename to save .xpt file with suggested names\n");
        return 110;
    }
    kmcl(std::string("{txt}the following ") + what + " were renamed in the output file:\n");
    kmcl("\n");
    for (const std::string &t : lines) kmcl(t);
    kmcl("\n");
    return 0;
}

// Fills tnames with names that are unique without regard to case. A name counts as changed if it
// differs in any way from the variable's own, so "Age", which becomes "age" here, is reported too.
int rename_check(save_job &j)
{
    static const char *const reserved[][2] = {{"_all_", "uallu"}, {"_cmd_", "ucmdu"}, {"_error_", "uerroru"},
                                              {"_iroc_", "uirocu"}, {"_msg_", "umsgu"}, {"_n_", "unu"}};
    j.tnames.assign(j.vars.size(), std::string());
    std::vector<std::string> old;
    std::vector<bool> changed;
    bool any = false;
    for (size_t i = 0; i < j.vars.size(); ++i) {
        std::string c = lower8(var_name(j.vars[i]));
        // The replacements start with "u" and so match no later entry of the table.
        for (const auto &r : reserved)
            if (c == r[0]) c = r[1];
        if (taken(j.tnames, i, c)) {
            const std::string base = c;
            // Numbering starts at 2 and works from base: "income2002a" and "income2002b" are both
            // cut to "income20", and the second becomes "income22". A third such name finds that
            // taken and becomes "income23".
            for (int n = 2; taken(j.tnames, i, c); ++n) c = with_suffix(base, std::to_string(n));
        }
        j.tnames[i] = c;
        old.push_back(var_name(j.vars[i]));
        changed.push_back(c != var_name(j.vars[i]));
        any = any || changed.back();
    }
    if (any)
        if (int rc = rename_report(j, "variable(s)", old, j.tnames, changed)) return rc;
    // Folding to upper case has to wait until the loop and the report are done, as taken compares
    // lower-case names.
    for (std::string &t : j.tnames) upper(&t);
    return 0;
}

int value_labels(save_job &j)
{
    for (int v : j.vars) {
        const char *l = var_vlab_name(v);
        // A label attached to a string variable is ignored, since write_member gives character
        // fields no format.
        if (!l[0] || !storage_type_is_numeric(var_type(v))) continue;
        bool seen = false;
        for (const std::string &s : j.labels) seen = seen || s == l;
        if (!seen) j.labels.push_back(l);
    }
    // The definitions are needed only when they are to be written out. With vallabfile(none) a
    // variable may carry the name of a label that does not exist.
    if (j.want_xpf || j.want_sas)
        for (const std::string &l : j.labels)
            if (!vlab_find(l.c_str())) {
                err_print("value label ");
                return err_not_found(l.c_str());
            }
    j.tlabels.assign(j.labels.size(), std::string());
    j.lflags.assign(j.labels.size(), 0);
    bool any = false;
    for (size_t i = 0; i < j.labels.size(); ++i) {
        int flag = j.labels[i].size() > 8 ? 1 : 0;
        std::string c = lower8(j.labels[i].c_str());
        while (!c.empty() && c.back() >= '0' && c.back() <= '9') c.pop_back();
        if (taken(j.tlabels, i, c)) {
            // A second label that shortens to "region" becomes "regiona", and a third "regionb".
            c = unique_by_letters(j.tlabels, i, c);
            if (!flag) flag = 2;
        }
        // A name for which xpt_format_kind returns a nonzero kind is not used for a label; it
        // becomes "user", or "usera", "userb" and so on once that is taken.
        if (xpt_format_kind(c.c_str()) != 0) {
            c = taken(j.tlabels, i, "user") ? unique_by_letters(j.tlabels, i, "user") : "user";
            if (!flag) flag = 3;
        }
        j.tlabels[i] = c;
        j.lflags[i] = flag;
        any = any || flag != 0;
    }
    if (any) {
        std::vector<bool> changed;
        for (int f : j.lflags) changed.push_back(f != 0);
        if (int rc = rename_report(j, "value label(s)", j.labels, j.tlabels, changed)) return rc;
    }
    // Done last, for the same reason as in rename_check: the uniqueness tests above work in lower
    // case.
    for (std::string &t : j.tlabels) upper(&t);
    return 0;
}

// Finds the set's new name by its original one; the result is empty for a name value_labels did
// not collect.
std::string transport_label(const save_job &j, const char *name)
{
    for (size_t i = 0; i < j.labels.size(); ++i)
        if (j.labels[i] == name) return j.tlabels[i];
    return std::string();
}

// A character field: the value cut to the field's length, blanks after it.
void put_field_text(xpt_writer *w, const std::string &s, int length)
{
    // Always puts exactly `length` bytes, which keeps the following fields of the row at the
    // positions given in the header.
    const int n = static_cast<int>(std::min(s.size(), static_cast<size_t>(length)));
    xpt_put(w, s.data(), n);
    if (n < length) xpt_put_run(w, ' ', length - n);
}

// Only the start of the format is tested, so "%d", "%-td" and "%tdCCYY" are daily while "%tc" is
// not.
bool is_daily_format(const char *f)
{
    if (f[0] != '%') return false;
    const char *p = f + 1;
    if (*p == '-') ++p;
    return *p == 'd' || (p[0] == 't' && p[1] == 'd');
}

// The name after the last "/".
std::string base_name(const std::string &path)
{
    const size_t s = path.rfind('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

// The folder part (up to and including the last "/"), empty when none.
std::string folder_part(const std::string &path)
{
    const size_t s = path.rfind('/');
    return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

int write_member(save_job &j, xpt_writer *w)
{
    std::string member = base_name(j.xpt_name);
    // The member name ends at the first dot, not the last: "/data/trial.v2.xpt" gives "trial".
    member = member.substr(0, member.find('.'));
    // A long file name is no error: the file keeps it and only the name recorded inside is
    // shortened, with a note to the user.
    if (member.size() > 8) {
        member.resize(static_cast<size_t>(xpt_text_fit(member.c_str(), 8)));
        kmcl("{p 0 10}\n{txt}warning:\ninternally recorded dataset name was shortened to {res}" + kmcl_escape(member) +
             "{txt} in {res}" + kmcl_escape(j.xpt_name) + "{txt}\n{p_end}\n\n");
    }
    upper(&member);
    xpt_write_member_header(w, member.c_str());
    xpt_write_namestr(w, static_cast<int>(j.vars.size()));
    j.lengths.assign(j.vars.size(), 8);
    // Running byte offset of each variable within a row. A str12 followed by two doubles gets
    // positions 0, 12 and 20.
    int position = 0;
    for (size_t i = 0; i < j.vars.size(); ++i) {
        const int v = j.vars[i];
        const storage_type t = var_type(v);
        int kind = 1, length = 8;
        std::string format;
        if (storage_type_is_str(t)) {
            kind = 2;
            length = t;
        } else if (t == ST_STRL) {
            kind = 2;
            // A strL's field is as long as its longest value; one byte when
            // every value is empty, as a character field cannot be shorter.
            length = 1;
            for (int64_t o = j.sc->first; o <= j.sc->last; ++o)
                if (in_sample(j, o)) length = std::max(length, static_cast<int>(cell_text(v, o).size()));
        } else if (is_daily_format(var_format(v))) {
            // The daily format takes precedence over a value label. The number is written
            // unchanged; the format name is what marks it as a date.
            format = "MMDDYY";
        } else if (var_vlab_name(v)[0]) {
            format = transport_label(j, var_vlab_name(v));
        } else {
            format = "BEST";
        }
        // A numeric variable never goes out without a format name; character variables keep theirs
        // empty.
        if (kind == 1 && format.empty()) format = "BEST";
        j.lengths[i] = length;
        char label[VARLAB_BUF_SIZE] = {};
        var_label_get(v, label);
        xpt_write_namestr_entry(w, static_cast<int>(i + 1), j.tnames[i].c_str(), kind, length, position, label,
                                format.c_str());
        position += length;
    }
    xpt_write_obs_header(w);
    int64_t last_written = 0;
    unsigned char num[8];
    for (int64_t o = j.sc->first; o <= j.sc->last; ++o) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (!in_sample(j, o)) continue;
        // Remembered for the check after the loop, since the last sampled observation may come
        // well before sc->last.
        last_written = o;
        const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(o));
        for (size_t i = 0; i < j.vars.size(); ++i) {
            const int v = j.vars[i];
            const storage_type t = var_type(v);
            if (storage_type_is_str(t) || t == ST_STRL) {
                const std::string s = cell_text(v, o);
                put_field_text(w, s, j.lengths[i]);
                continue;
            }
            // Either branch below fills all 8 bytes of num, the length given for numeric variables
            // in the header.
            const double x = dsa_cell_number(t, rec + dsa_sys.cur->off[v - 1]);
            if (double_is_missing(x))
                xpt_missing_bytes(x, num);
            else
                xpt_number_bytes(x, num);
            xpt_put(w, num, 8);
        }
    }
    xpt_pad_record(w);
    // The warning concerns files in which a blank last row looks just like the blanks that fill
    // the final record. A numeric variable rules that out, and a strL also switches the check off.
    bool all_fixed = true;
    int width = 0;
    for (int v : j.vars) {
        all_fixed = all_fixed && storage_type_is_str(var_type(v));
        width += storage_type_is_str(var_type(v)) ? var_type(v) : 0;
    }
    // A row wider than one record cannot be mistaken for filling, which is always shorter than a
    // record.
    if (all_fixed && width <= XPT_RECORD && last_written > 0) {
        bool blank = true;
        for (int v : j.vars) {
            const std::string s = cell_text(v, last_written);
            if (s.find_first_not_of(' ') != std::string::npos) blank = false;
        }
        if (blank)
            kmcl("{p 0 10}\n{txt}warning:\nbecause of limitations of the .xpt format, this dataset may read\n"
                 "back into Korva and other systems with fewer observations\n"
                 "because all variables are string and the last observation contains\n"
                 "all blanks.  One solution would be to add another variable to the\n"
                 "dataset by typing \"{cmd:gen x=0}\" and then resaving the dataset.\n{p_end}\n");
    }
    return 0;
}

// A labelled value as the formats file (left-justified in 12 columns) and
// the program (right-justified) write it: an integer in decimal, an extended missing value
// by its name (".a" for the stored code 2147483622), as fdause and the
// program's reader take it.
void start_text(char *out, size_t size, bool left, int32_t code)
{
    char t[16];
    // With VLAB_CODE_DOT at 2147483621, the code 2147483622 gives 'a' + 0, hence ".a", and the
    // code 25 higher gives ".z".
    if (code > VLAB_CODE_DOT && code <= VLAB_CODE_DOT + 26)
        std::snprintf(t, sizeof t, ".%c", static_cast<char>('a' + (code - VLAB_CODE_DOT - 1)));
    else
        std::snprintf(t, sizeof t, "%d", code);
    std::snprintf(out, size, left ? "%-12s" : "%12s", t);
}

// The rows of the value-label set name in the formats file.
int write_label_rows(const std::string &name, const std::string &tname, xpt_writer *w)
{
    const vlab_set *set = vlab_find(name.c_str());
    if (!set || set->n == 0) return 0;
    bool any_text = false;
    // A set whose texts are all empty contributes no rows; in a set with at least one text, the
    // empty ones are written too.
    for (int i = 0; i < set->n; ++i) any_text = any_text || vlab_entry_text(set, i)[0] != '\0';
    if (!any_text) return 0;
    for (int i = 0; i < set->n; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        char start[32];
        start_text(start, sizeof start, true, vlab_val(set)[i]);
        // The three fields of 8, 12 and 40 bytes have to match the lengths and positions that
        // write_formats declares.
        xpt_put_text(w, tname.c_str(), 8);
        xpt_put_text(w, start, 12);
        xpt_put_text(w, vlab_entry_text(set, i), 40);
    }
    return 0;
}

// Writes a transport file with a single member of three character variables, one row per labelled
// value. Positions 0, 8 and 20 follow from the lengths 8, 12 and 40, so a row has 60 bytes.
int write_formats(save_job &j, xpt_writer *w)
{
    xpt_write_library_header(w);
    xpt_write_member_header(w, "FORMATS");
    xpt_write_namestr(w, 3);
    xpt_write_namestr_entry(w, 1, "FMTNAME", 2, 8, 0, "", "");
    xpt_write_namestr_entry(w, 2, "START", 2, 12, 8, "", "");
    xpt_write_namestr_entry(w, 3, "LABEL", 2, 40, 20, "", "");
    xpt_write_obs_header(w);
    for (size_t i = 0; i < j.labels.size(); ++i)
        if (int rc = write_label_rows(j.labels[i], j.tlabels[i], w)) return rc;
    xpt_pad_record(w);
    return 0;
}

// A label as a quoted text of the program: apostrophes doubled, line ends
// as blanks.
std::string program_text(const char *label)
{
    // The cut to 40 bytes comes before the doubling, so a doubled apostrophe is never split; the
    // quoted text may therefore be longer than 40 bytes. "it's" becomes "it''s".
    std::string t(label, static_cast<size_t>(xpt_text_fit(label, 40))), out;
    for (char c : t) {
        if (c == '\'') out += "''";
        else if (c == '\n' || c == '\r') out += ' ';
        else out += c;
    }
    return out;
}

// The absolute folder of the transport file, ending in "/".
std::string absolute_folder(const std::string &xpt_path)
{
    std::string folder = folder_part(xpt_path);
    // A relative folder is put after the working directory, so "out/" under "/home/work" gives
    // "/home/work/out/". The program can then be run from another directory.
    if (folder.empty() || folder[0] != '/') {
        char cwd[PATH_BUF_SIZE];
        std::string here = getcwd(cwd, sizeof cwd) ? cwd : "";
        if (here.empty() || here.back() != '/') here += '/';
        folder = here + folder;
    }
    return folder;
}

// The program copies the dataset out of the transport file and then defines one format per label
// set. It refers to sets by the same tlabels names that write_member put on the variables, so the
// two must come from one call.
int write_program(save_job &j, text_sink *out, const std::string &xpt_path)
{
    const std::string folder = absolute_folder(xpt_path);
    std::string p = "\nlibname datapath '" + folder + "' ;\n";
    p += "libname xptfile xport '" + folder + base_name(xpt_path) + "' ;\n\n";
    p += "proc copy in = xptfile out = datapath ;\n\n";
    p += "proc format library = work ;\n";
    text_sink_put(out, p);
    for (size_t i = 0; i < j.labels.size(); ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const vlab_set *set = vlab_find(j.labels[i].c_str());
        if (!set || set->n == 0) continue;
        bool any_text = false;
        for (int e = 0; e < set->n; ++e) any_text = any_text || vlab_entry_text(set, e)[0] != '\0';
        if (!any_text) continue;
        std::string v = "    value " + j.tlabels[i];
        // Each entry becomes a line such as "1 = 'Male'", the value right-justified in 12 columns;
        // the semicolon follows the last entry of the set.
        for (int e = 0; e < set->n; ++e) {
            char num[32];
            start_text(num, sizeof num, false, vlab_val(set)[e]);
            v += std::string("\n") + num + " = '" + program_text(vlab_entry_text(set, e)) + "'";
        }
        v += " ;\n\n";
        text_sink_put(out, v);
    }
    text_sink_put(out, std::string("quit ;\n"));
    return 0;
}

int io_error(const std::string &name)
{
    file_error_msg(name.c_str(), "I/O error on write");
    return 693;
}

// The three checks run in front of every open because they can still refuse the call, and because
// they fill the names the writers need: tnames for the variables, labels and tlabels for the
// formats.
int save_all(save_job &j)
{
    if (int rc = check_vars(j)) return rc;
    if (int rc = rename_check(j)) return rc;
    if (int rc = value_labels(j)) return rc;

    xpt_writer *data = new xpt_writer;
    xpt_writer *formats = nullptr;
    text_sink program;
    bool program_open = false;
    // Common exit for failures once the data writer is open: gives up whatever is open, frees the
    // writers and hands rc back, so that a failing step can return through it directly.
    auto drop_all = [&](int rc) {
        xpt_writer_abandon(data);
        if (formats) xpt_writer_abandon(formats);
        if (program_open) file_out_abandon(&program.file);
        delete data;
        delete formats;
        return rc;
    };
    // A writer that did not open is only freed; drop_all would abandon it as if it were open.
    if (int rc = xpt_writer_open(data, j.xpt_name.c_str(), j.replace)) {
        delete data;
        return rc;
    }
    xpt_write_library_header(data);
    if (int rc = write_member(j, data)) return drop_all(rc);
    // Write errors are kept in the writer rather than returned by each put, so they are tested
    // once, after the flush has pushed out the last bytes.
    xpt_flush(data);
    if (data->error) {
        drop_all(0);
        return io_error(j.xpt_name);
    }
    const bool labels = !j.labels.empty();
    if (labels && j.want_xpf) {
        formats = new xpt_writer;
        if (int rc = xpt_writer_open(formats, j.xpf_name.c_str(), j.replace)) {
            delete formats;
            // Cleared so that drop_all neither abandons the unopened writer nor frees it a second
            // time.
            formats = nullptr;
            return drop_all(rc);
        }
        if (int rc = write_formats(j, formats)) return drop_all(rc);
        xpt_flush(formats);
        if (formats->error) {
            drop_all(0);
            return io_error(j.xpf_name);
        }
    }
    if (labels && j.want_sas) {
        if (int rc = text_sink_open(&program, j.sas_name.c_str(), j.replace)) return drop_all(rc);
        // Set only after the open succeeded; it tells drop_all that there is a program file to
        // give up.
        program_open = true;
        // Passes the path held by the open data file instead of the name as typed, since the
        // program must state where that file lies.
        if (int rc = write_program(j, &program, data->file.path)) return drop_all(rc);
        if (!text_sink_flush(&program)) {
            drop_all(0);
            err_print("insufficient disk space\n");
            return 699;
        }
    }
    // Every file is complete: they replace their targets together.
    int rc = 0;
    // Each commit is tried only while rc is still 0, with the data file first.
    if (xpt_writer_commit(data)) rc = io_error(j.xpt_name);
    if (formats && rc == 0 && xpt_writer_commit(formats)) rc = io_error(j.xpf_name);
    if (program_open && rc == 0 && file_out_commit(&program.file)) {
        err_print("insufficient disk space\n");
        rc = 699;
    }
    program_open = program_open && rc != 0;
    if (rc) return drop_all(rc);
    delete data;
    delete formats;
    text("file " + j.xpt_name + " saved\n");
    if (labels && j.want_sas) text("file " + j.sas_name + " saved\n");
    if (labels && j.want_xpf) text("file " + j.xpf_name + " saved\n");
    return 0;
}

}  // namespace

int cmd_fdasave(int)
{
    syntax_ctx *sc = &syntax_global;
    // Fills the syntax context that everything below reads: options, file name, variable list and
    // observation range.
    if (int rc = textout_parse(true)) return rc;
    save_job j;
    j.sc = sc;
    parse_ctx tok{};
    j.replace = opt_switch(&tok, sc, "replace", 7, 0) != 0;
    j.rename = opt_switch(&tok, sc, "rename", 6, 0) != 0;
    char which[PARSE_TOKEN_SIZE] = {};
    opt_string_arg(&tok, sc, "vallabfile", 3, which, sizeof which, 1);
    const std::string w = which;
    if (w.empty() || w == "xpf") {
        j.want_xpf = true;
    } else if (w.size() >= 3 && std::string("sascode").compare(0, w.size(), w) == 0) {
        // Any beginning of "sascode" of three letters or more is accepted, so "sas" and "sasc"
        // work while "sa" and "sasx" end in error 198.
        j.want_xpf = false;
        j.want_sas = true;
    } else if (w == "both") {
        // want_xpf is left at its default of true, so both files are written.
        j.want_sas = true;
    } else if (w == "none") {
        j.want_xpf = false;
    } else {
        return err_report(198);
    }
    // Has to follow the reading of every known option, as it complains about whatever is left.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    if (path_default_ext(sc, "xpt")) return err_report(7197);
    j.xpt_name = path_typed_name(sc);
    const size_t dot = j.xpt_name.rfind('.');
    // The program's name replaces a final ".xpt" and is otherwise appended: "out.xpt" gives
    // "out.sas", "out.v8" gives "out.v8.sas", and "out." gives "out.sas" without a second dot.
    if (dot != std::string::npos && j.xpt_name.compare(dot, std::string::npos, ".xpt") == 0 &&
        j.xpt_name.find('/', dot) == std::string::npos)
        j.sas_name = j.xpt_name.substr(0, dot + 1) + "sas";
    else
        j.sas_name = j.xpt_name + (j.xpt_name.empty() || j.xpt_name.back() != '.' ? "." : "") + "sas";
    // The name is fixed, so two saves into the same folder share one formats file, and the second
    // needs replace.
    j.xpf_name = folder_part(j.xpt_name) + "formats.xpf";
    if (interp.break_flag) return 1;
    std::string local;
    // The main target is checked before the sample is built, so a refusal comes before any pass
    // over the data.
    if (file_local_path(j.xpt_name.c_str(), &local))
        if (int rc = file_write_target(j.xpt_name.c_str(), local.c_str(), j.replace, 0)) return rc;

    for (int k = 0; k < sc->var_count; ++k) j.vars.push_back(sc->varlist[k]);
    // sample_n may come back as 0 without an error here; check_vars then reports it.
    if (int rc = textout_sample(sc, &j.sample, &j.sample_n)) return rc;
    return save_all(j);
}
