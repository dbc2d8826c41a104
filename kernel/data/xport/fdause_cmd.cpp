// fdause and fdadescribe: one member of a transport file loaded as the
// dataset (SAS formats mapped to display formats and value-label names, the
// value labels read from the companion formats.xpf), or the members of a
// transport file listed with their variables.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_swap.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/commands.h"
#include "kernel/data/xport/xpt_format.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Cap on stored string width. create_vars cuts storage types to it, and describe_member counts and
// prints the same capped width, so a described variable shows the type a load would give it.
constexpr int STRING_MAX = 2045;

void text(const std::string &t) { disp_text_at(1, t); }
void kmcl(const std::string &k) { disp_kmcl_at(1, k); }

// The rest of the command line read as "using" and the file name.
int parse_file_line(parse_ctx *pc, syntax_ctx *sc)
{
    // These settings must be in place before the parse call below, which works from sc: a file
    // name is required, options may follow, and a varlist, if or in is not accepted.
    sc->options_setting = SYNTAX_ALLOWED;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    return syntax_parse_using_prefixed(pc, sc);
}

// member(): one word of at most 8 characters (more words count as none).
int member_option(parse_ctx *tok, syntax_ctx *sc, std::string *out)
{
    char arg[PARSE_TOKEN_SIZE] = {};
    opt_string_arg(tok, sc, "member", 1, arg, sizeof arg, 1);
    *out = arg;
    // The length is checked before the case is folded, so the message shows the name as typed. An
    // empty name passes: fdause then takes the first member and fdadescribe goes through the whole
    // library.
    if (out->size() > 8) {
        err_print("member name " + *out + " too long\n");
        return 198;
    }
    // Only A to Z are folded. find_member compares the result byte for byte with the name in the
    // member header.
    for (char &c : *out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return 0;
}

// The kind and value-label name of each numeric NAMESTR entry.
void format_map(xpt_var *v)
{
    // Kind 0 is a string and is left as read. Past this point the entry is numeric and leaves with
    // kind 1 (plain number) or the nonzero kind that xpt_format_kind found.
    if (v->kind == 0) return;
    if (!v->format[0]) {
        v->kind = 1;
        return;
    }
    const int k = xpt_format_kind(v->format);
    v->kind = k ? k : 1;
    // A format that is no known display format is taken for a value label, provided its name is
    // legal for one. If xpt_format_kind gives 0 for "sexfmt", the variable becomes kind 1 with
    // vlab "sexfmt"; with an illegal name it is just a plain number.
    if (!k && name_rule_label(v->format) == NAME_OK) std::snprintf(v->vlab, sizeof v->vlab, "%s", v->format);
}

// Opens the file (default extension .xpt) by its name as typed, which the
// messages show; the descriptor or minus the code.
int open_file(syntax_ctx *sc, xpt_reader *r)
{
    // Errors are negated so that one int can carry either a descriptor or a return code. Callers
    // test for a negative value and return -fd to get the positive code back.
    if (path_default_ext(sc, "xpt")) return -err_report(7197);
    char name[SYNTAX_USING_SIZE];
    str_copy_n(name, path_typed_name(sc), sizeof name);
    const int fd = file_open(name, 0);
    if (fd < 0) return fd;
    xpt_reader_start(r, fd, name);
    return fd;
}

// Finds the member of that name (empty: the first).
int find_member(xpt_reader *r, const std::string &want, xpt_member *m)
{
    for (;;) {
        // Each pass reads on to the next member header, so members ahead of the wanted one are
        // passed over without read_vars. On success the reader stands after the matching header,
        // where read_vars has to begin.
        const int rc = xpt_read_member_header(r, m);
        if (rc == XPT_READ_END) {
            if (want.empty()) {
                err_print(".xpt library contains no members\n");
                return 612;
            }
            err_print("member ");
            return err_not_found(want.c_str());
        }
        if (rc) return rc;
        if (want.empty() || want == m->name) return 0;
    }
}

// The bytes of one observation: the sum of the field lengths, at most
// 9,999 x 65,535.
int obs_width(const std::vector<xpt_var> &vars)
{
    int64_t width = 0;
    // The sum is kept in 64 bits; at the stated maximum it is 655,284,465, which still fits the
    // int returned.
    for (const xpt_var &v : vars) width += v.length;
    return static_cast<int>(width);
}

// Reads the variable descriptions that follow a member header, so it comes after
// xpt_read_member_header and before xpt_move_to_obs. On success each entry has been through
// format_map. string_check is on only for fdause with vallabels; describing and the formats file
// accept strings that have a format.
int read_vars(xpt_reader *r, xpt_member *m, std::vector<xpt_var> *vars, bool string_check)
{
    if (int rc = xpt_read_namestr_header(r, m)) return rc;
    try {
        // The count comes from the file, so a failed allocation is turned into return code 909
        // instead of an exception leaving the command.
        vars->assign(static_cast<size_t>(m->nvars), xpt_var{});
    } catch (...) {
        return err_report(909);
    }
    for (xpt_var &v : *vars) {
        if (int rc = xpt_read_namestr(r, &v)) return rc;
        if (string_check && v.kind == 0 && v.format[0]) {
            err_print_kmcl("{p}\n" + kmcl_escape(r->name) + " has string variable " + v.name +
                           " with format (value label) " + v.format + "; value labels for string variables " +
                           "are not allowed in Korva\n{p_end}\n");
            return 610;
        }
        format_map(&v);
    }
    // An observation longer than the whole file cannot be in it: the
    // lengths are refused before any buffer is sized by them.
    if (r->size && static_cast<uint64_t>(obs_width(*vars)) > r->size) {
        err_print("invalid .xpt file or I/O error\n");
        return 459;
    }
    return 0;
}

// Converts one observation's record into observation obs.
int store_obs(const std::vector<xpt_var> &vars, const unsigned char *rec, uint64_t obs)
{
    dsa_store *s = dsa_sys.cur;
    // Byte offset of the current field within rec. It advances by the field's full length in the
    // file, even when a string was cut to fit its type; otherwise every later variable would be
    // read from the wrong place.
    size_t at = 0;
    for (size_t i = 0; i < vars.size(); ++i) {
        const xpt_var &v = vars[i];
        const int var = static_cast<int>(i + 1);
        if (v.kind == 0) {
            const storage_type t = s->typ[i];
            // The field is cut to the storage width first and then loses its trailing blanks.
            // "abc" padded to 10 bytes is stored with n = 3, and an all-blank field ends with n =
            // 0, the empty string.
            size_t n = std::min<size_t>(static_cast<size_t>(v.length), t);
            while (n > 0 && rec[at + n - 1] == ' ') --n;
            dsa_put_str_at(dsa_cell_at(s, var, obs), t, reinterpret_cast<const char *>(rec + at), n);
        } else {
            // Numeric fields may be shorter than 8 bytes. Filling with zeros on the right gives
            // the conversion a full-width number and lets the missing-code test work on short
            // fields too: the 3 bytes 2E 00 00 still read as '.' followed by zeros.
            unsigned char b[8] = {};
            std::memcpy(b, rec + at, static_cast<size_t>(v.length));
            bool zeros = true;
            for (int k = 1; k < 8; ++k) zeros = zeros && b[k] == 0;
            // A missing value is one code byte followed by zeros. '.' gives the system missing
            // value, and letters count from 1, so 'C' gives 3, which is .c. '_' is no letter and
            // takes 21, the number 'U' also gets.
            double x;
            if (zeros && b[0] == '.') {
                x = missing_double(0);
            } else if (zeros && b[0] == '_') {
                x = missing_double('u' - 'a' + 1);
            } else if (zeros && b[0] >= 'A' && b[0] <= 'Z') {
                x = missing_double(b[0] - 'A' + 1);
            } else {
                unsigned char out[8];
                if (ibm_float_convert(b, XPT_KIND_IBM, out, XPT_KIND_MACHINE) != 0) {
                    err_print("invalid IBM floating-point value\n");
                    return 610;
                }
                std::memcpy(&x, out, 8);
                // Other one-byte codes convert to no number: they are kept
                // as the system missing value, never as a NaN in the data.
                if (x != x) x = missing_double(0);
            }
            dsa_put_double(s, var, obs, x);
        }
        at += static_cast<size_t>(v.length);
    }
    return 0;
}

// Adds the variables in file order to a dataset that must start empty, so that vars[i] becomes
// variable i + 1, the numbering store_obs relies on. It has to finish before the first observation
// is stored.
int create_vars(const std::vector<xpt_var> &vars)
{
    dsa_store *s = dsa_sys.cur;
    for (size_t i = 0; i < vars.size(); ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const xpt_var &v = vars[i];
        // A string's storage type is its width in bytes: a length of 12 gives 12, while 3000 gives
        // 2045 and the note below. Numbers are stored as doubles whatever their length in the
        // file.
        const storage_type t =
            v.kind == 0 ? static_cast<storage_type>(std::min<int>(v.length, STRING_MAX)) : static_cast<storage_type>(ST_DOUBLE);
        if (int rc = varname_check_new(v.name, t)) return rc;
        // The variable just created is the last one, so the variable count is its number, counted
        // from 1. The mirror arrays count slots from 0, hence var - 1 below.
        const int var = static_cast<int>(s->K);
        if (v.label[0]) var_label_set(var, v.label, nullptr);
        if (v.vlab[0]) {
            if (name_rule_label(v.vlab) != NAME_OK) return err_nothing_found_name(v.vlab);
            std::snprintf(dsa_sys.mirror.lbl + static_cast<size_t>(var - 1) * DSA_LBL_SLOT, DSA_LBL_SLOT, "%s", v.vlab);
        }
        // The doubled percent sign is the snprintf escape; the slot receives "%d".
        if (v.kind == 2) std::snprintf(dsa_sys.mirror.fmt + static_cast<size_t>(var - 1) * DSA_FMT_SLOT, DSA_FMT_SLOT, "%%d");
        if (v.kind == 0 && v.length > STRING_MAX)
            text(std::string("note: ") + v.name + " was str" + std::to_string(v.length) + ", now truncated to str" +
                 "2045\n");
    }
    return 0;
}

// Appends one observation for each record until the reader reports the end, reusing a single
// record buffer. An error or a break can leave part of the data loaded; cmd_fdause then restores
// the held dataset.
int read_data(xpt_reader *r, const std::vector<xpt_var> &vars)
{
    if (int rc = xpt_move_to_obs(r)) return rc;
    const int width = obs_width(vars);
    std::vector<unsigned char> rec(static_cast<size_t>(width));
    dsa_store *s = dsa_sys.cur;
    for (;;) {
        const int got = xpt_read_obs(r, rec.data(), width);
        if (got == XPT_READ_END) return 0;
        if (got) return got;
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // The observation has to exist before its record is converted, because store_obs writes
        // straight into its cells. _No_ - 1 below addresses the one just added.
        if (int rc = dsa_add_obs(s, 1, 1)) return rc;
        dsa_mirror_load(s);
        if (int rc = store_obs(vars, rec.data(), s->_No_ - 1)) {
            dsa_truncate_obs(s, s->_No_ - 2);
            dsa_mirror_load(s);
            return rc;
        }
    }
}

// ---- formats.xpf ------------------------------------------------------------------

int not_label_file(const std::string &path)
{
    err_print_kmcl("{p}\n" + kmcl_escape(path) + " is not a valid value label file\n{p_end}\n");
    return 610;
}

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Widens the formats of the variables carrying label to its longest text.
void widen_for(const std::string &label, int longest)
{
    // Variables without a value label have an empty slot, so an empty name would match all of them
    // and widen their formats.
    if (label.empty()) return;
    // The label names and formats lie in flat arrays with one fixed-size slot per variable:
    // variable 3 starts at 2 * DSA_LBL_SLOT and 2 * DSA_FMT_SLOT.
    for (uint32_t v = 1; v <= dsa_sys.mirror.K; ++v)
        if (label == dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT)
            dfmt_widen_for(dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT, longest);
}

// START read as a value that may carry a label; false, after "may not
// label" and the text, for one that cannot.
bool start_value(const std::string &t, double *x)
{
    // Extended missing values are written as a dot and a lowercase letter and number from 1, so
    // ".c" gives missing_double(3).
    if (t.size() == 2 && t[0] == '.' && t[1] >= 'a' && t[1] <= 'z') {
        *x = missing_double(t[1] - 'a' + 1);
        return true;
    }
    if (t == ".") {
        *x = missing_double(0);
    } else if (t.empty() || num_text_check(t.c_str(), nullptr) == 2 || num_text_to_double_opt(t.c_str(), x, false)) {
        err_print("may not label " + t + "\n");
        return false;
    }
    return vlab_check_value(*x, true) == 0;
}

// Builds value labels from rows of format name, value and text. Rows of one format must stand
// together: a change of name closes the current label, and a name that comes back later is found
// to exist already and the file is refused.
int read_label_rows(xpt_reader *r, const std::string &path, const std::vector<xpt_var> &vars)
{
    // Index in vars of each wanted column, or -1 if absent. If a name occurs twice, the first
    // column is used.
    int at[5] = {-1, -1, -1, -1, -1};   // fmtname start label end type
    static const char *const names[5] = {"fmtname", "start", "label", "end", "type"};
    std::vector<int> offset(vars.size());
    int width = 0;
    for (size_t i = 0; i < vars.size(); ++i) {
        // Running sum of the lengths before this column: lengths 8, 16 and 40 give offsets 0, 8
        // and 24, and a record width of 64.
        offset[i] = width;
        width += vars[i].length;
        for (int k = 0; k < 5; ++k)
            if (at[k] < 0 && std::strcmp(vars[i].name, names[k]) == 0) at[k] = static_cast<int>(i);
    }
    for (int k = 0; k < 5; ++k) {
        if (at[k] < 0) {
            // fmtname, start and label are required; end and type may be absent, and their checks
            // are then skipped for every row.
            if (k < 3) return not_label_file(path);
            continue;
        }
        const xpt_var &v = vars[static_cast<size_t>(at[k])];
        const int limit = k == 0 ? 8 : k == 2 ? 40 : 199;
        if (v.kind != 0 || v.length > limit) return not_label_file(path);
    }
    // Text of column k in one record without its right-hand padding. at[k] must not be -1, so the
    // calls for end and type test it first.
    auto field = [&](const unsigned char *rec, int k) {
        const xpt_var &v = vars[static_cast<size_t>(at[k])];
        const char *p = reinterpret_cast<const char *>(rec + offset[static_cast<size_t>(at[k])]);
        return text_trim_right(std::string_view(p, static_cast<size_t>(v.length)));
    };
    if (int rc = xpt_move_to_obs(r)) return rc;
    std::vector<unsigned char> rec(static_cast<size_t>(width));
    std::string current;
    int longest = 0;
    vlab_set *set = nullptr;
    for (;;) {
        const int got = xpt_read_obs(r, rec.data(), width);
        if (got == XPT_READ_END) break;
        if (got) return got;
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const std::string fmt = lower(field(rec.data(), 0));
        const std::string start = field(rec.data(), 1);
        const std::string label = field(rec.data(), 2);
        // The two are compared as text, not as numbers, so a start of "1" with an end of "1.0"
        // already counts as a range and stops the load.
        if (at[3] >= 0 && field(rec.data(), 3) != start) {
            err_print_kmcl("{p}\nstart and end variables are not identical in " + kmcl_escape(path) + " for " +
                           kmcl_escape(fmt) + " format;\nvalue label ranges not allowed\n{p_end}\n");
            return 610;
        }
        if (at[4] >= 0 && lower(field(rec.data(), 4)) != "n") {
            err_print_kmcl("{p}\n\"type\" variable not equal to \"N\" in " + kmcl_escape(path) + " for " +
                           kmcl_escape(fmt) + " format; value labels only\nallowed for numeric variables\n{p_end}\n");
            return 610;
        }
        // The first row or a new format name starts another label. The finished one first widens
        // its variables' formats, because longest is reset for the next.
        if (!set || fmt != current) {
            if (set) widen_for(current, longest);
            if (vlab_find(fmt.c_str()) || fmt.size() > 8) return not_label_file(path);
            if (name_rule_label(fmt.c_str()) != NAME_OK) {
                err_nothing_found_name(fmt.c_str());
                return not_label_file(path);
            }
            current = fmt;
            longest = 0;
            set = vlab_new_empty(fmt.c_str());
            if (!set) return 950;
        }
        // A row whose value cannot carry a label is left out (its message
        // said so), and the rows after it are read.
        double x = 0;
        if (!start_value(start, &x)) continue;
        longest = std::max(longest, static_cast<int>(label.size()));
        // A result of 0 or more means the value already has a text, and the first one stands. A
        // negative result encodes where the value belongs: -1 becomes position 0 and -4 becomes
        // position 3 in the vlab_put call.
        const int found = vlab_text(set, x, nullptr, 0, 0);
        if (found >= 0) continue;
        vlab_set *next = vlab_put(set, -(found + 1), x, label.c_str());
        if (!next) return vlab.error == 134 ? err_report(134) : vlab.error;
        // Later rows must go through the pointer vlab_put returned, not the one passed in.
        set = next;
    }
    // No change of name follows the last label, so its formats are widened here.
    if (set) widen_for(current, longest);
    return 0;
}

// Loads the value labels for the variables just read. It runs after create_vars, since widen_for
// finds variables by the label names stored there. If no variable names a label, no file is looked
// for.
int read_formats_file(const std::string &xpt_name, const std::vector<xpt_var> &vars)
{
    bool any = false;
    for (const xpt_var &v : vars) any = any || v.vlab[0];
    if (!any) return 0;
    // The companion file is sought beside the transport file: "data/trial.xpt" gives the folder
    // "data/", and a name without a slash gives an empty folder, so the plain file name is used.
    const size_t slash = xpt_name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : xpt_name.substr(0, slash + 1);
    std::string path = folder + "formats.xpf";
    const std::string other = folder + "FORMATS.xpf";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // Both spellings are tried quietly, lowercase first, so a failed attempt shows no message of
    // its own. path ends up naming the file that was opened, for later messages.
    int fd = file_open(name.data(), FOPEN_QUIET);
    if (fd < 0) {
        std::vector<char> alt(other.begin(), other.end());
        alt.push_back('\0');
        fd = file_open(alt.data(), FOPEN_QUIET);
        if (fd >= 0) path = other;
    }
    if (fd < 0) {
        // Labels that cannot be found are only a warning: the result is 0 and the loaded data are
        // kept. Once a file has been opened, any error in it makes the whole load fail.
        kmcl("{p 0 10}\n{txt}Warning:  file " + kmcl_escape(xpt_name) + " contains variables with value\n" +
             "labels, but value label file\n" + kmcl_escape(folder + "formats.xpf") + " or " + kmcl_escape(other) +
             " could not be opened\n{p_end}\n");
        return 0;
    }
    xpt_reader r;
    xpt_reader_start(&r, fd, path.c_str());
    xpt_member m;
    std::vector<xpt_var> fvars;
    // Each step runs only if the ones before it gave 0, so control always reaches file_close with
    // the first error still in rc.
    int rc = xpt_check_library(&r);
    if (rc == 0) {
        rc = xpt_read_member_header(&r, &m);
        if (rc == XPT_READ_END) {
            err_print(".xpt library contains no members\n");
            rc = 612;
        }
    }
    if (rc == 0) rc = read_vars(&r, &m, &fvars, false);
    if (rc == 0) rc = read_label_rows(&r, path, fvars);
    file_close(fd);
    return rc;
}

// ---- describing -------------------------------------------------------------------

int count_obs(xpt_reader *r, int width, int64_t *n)
{
    // The observations are counted by reading them all. That also carries the reader to the end of
    // the member, from where describe_file goes on to the next header.
    if (int rc = xpt_move_to_obs(r)) return rc;
    std::vector<unsigned char> rec(static_cast<size_t>(width));
    *n = 0;
    for (;;) {
        const int got = xpt_read_obs(r, rec.data(), width);
        if (got == XPT_READ_END) return 0;
        if (got) return got;
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        ++*n;
    }
}

std::string fc(double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    return dfmt_number_into(buf, "%16.0fc", x, 0);
}

int describe_member(xpt_reader *r, xpt_member *m, const std::string &file)
{
    std::vector<xpt_var> vars;
    if (int rc = read_vars(r, m, &vars, false)) return rc;
    int64_t S = 0;
    // Bytes one observation takes once loaded, not in the file: 8 for a number, the capped width
    // for a string.
    for (const xpt_var &v : vars) S += v.kind == 0 ? std::min<int>(v.length, STRING_MAX) : 8;
    int64_t N = 0;
    if (int rc = count_obs(r, obs_width(vars), &N)) return rc;
    kmcl("\n{p}\n{txt}data from\n{res}" + kmcl_escape(file) + "{txt},\nmember({res}" + kmcl_escape(m->name) +
         "{txt})\n{p_end}\n");
    kmcl("{txt}  obs: {res}" + fc(static_cast<double>(N)) + std::string(13, ' ') + kmcl_escape(m->created) + "\n");
    kmcl("{txt} vars: {res}" + fc(static_cast<double>(vars.size())) +
         (m->created[0] ? std::string(13, ' ') + "{txt}(date shown exactly as recorded in file)" : std::string()) +
         "\n");
    // Four bytes are added per observation. Ten observations of one number and one 5-byte string
    // give S = 13 and a size of 170.
    const double size = static_cast<double>(N) * static_cast<double>(S + 4);
    kmcl("{txt} size: {res}" + fc(size) + "\n");
    kmcl("{txt}{hline 76}\nvariable    variable     value\n  name        type       label      variable label\n"
         "{hline 76}\n");
    for (const xpt_var &v : vars) {
        if (interp.break_flag) return 1;
        std::string type;
        switch (v.kind) {
        case 0: type = "str" + std::to_string(std::min<int>(v.length, STRING_MAX)); break;
        case 1: type = "numeric"; break;
        case 2: type = "date"; break;
        case 3: type = "time"; break;
        case 4: type = "datetime"; break;
        default: type = "unknown"; break;
        }
        std::string line = "{res}" + kmcl_escape(v.name) + "{col 13}{txt}" + type;
        if (v.vlab[0]) line += "{col 25}" + kmcl_escape(v.vlab);
        if (v.label[0]) line += "{col 37}{res}" + kmcl_escape(v.label);
        kmcl(line + "\n");
    }
    kmcl("{txt}{hline 76}\n");
    // Results are stored only after the whole table has been shown, so a break among the variables
    // leaves none for this member.
    ret_set_scalar("N", static_cast<double>(N), RESULT_VISIBLE);
    ret_set_scalar("k", static_cast<double>(vars.size()), RESULT_VISIBLE);
    ret_set_scalar("size", size, RESULT_VISIBLE);
    return 0;
}

}  // namespace

// Loads one member in place of the dataset in memory. Options and unsaved changes are checked
// before the file is opened; reading then fills an empty dataset while the old one is held, and
// the end of the function either commits or restores it.
int cmd_fdause(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = parse_file_line(pc, sc)) return rc;
    parse_ctx tok{};
    bool clear = opt_switch(&tok, sc, "clear", 5, 0) != 0;
    if (!clear) clear = opt_switch(&tok, sc, "replace", 7, 0) != 0;
    std::string member;
    if (int rc = member_option(&tok, sc, &member)) return rc;
    const bool labels = opt_switch(&tok, sc, "vallabels", 3, 1) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    // Without clear or replace, unsaved changes stop the command here, before the file or the
    // dataset has been touched.
    if (!clear && data_changed_count()) return err_report(4);

    xpt_reader r;
    const int fd = open_file(sc, &r);
    if (fd < 0) return -fd;
    // The member is read into a new dataset; the one in memory comes back
    // as it was when the load fails.
    dsa_held_dataset held;
    // From here on each path has to end in dsa_hold_restore or dsa_hold_commit. If the hold itself
    // fails, only the descriptor needs releasing.
    if (int hrc = dsa_hold_begin(&held, DSA_HOLD_EMPTY)) {
        file_close(fd);
        return hrc;
    }
    std::vector<xpt_var> vars;
    xpt_member m;
    int rc = xpt_check_library(&r);
    if (rc == 0) rc = find_member(&r, member, &m);
    if (rc == 0) rc = read_vars(&r, &m, &vars, labels);
    if (rc == 0) rc = create_vars(vars);
    if (rc == 0) rc = read_data(&r, vars);
    file_close(fd);
    // The labels are read before the commit, so an error in the formats file also brings the old
    // dataset back.
    if (rc == 0 && labels) rc = read_formats_file(r.name, vars);
    if (rc) {
        dsa_hold_restore(&held);
        return rc;
    }
    dsa_hold_commit(&held);
    data_changed_advance();
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return 0;
}

namespace {

// Describes the named member, or each member in turn if none is named. n_members and members are
// stored only in the second case.
int describe_file()
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = parse_file_line(pc, sc)) return rc;
    parse_ctx tok{};
    std::string member;
    if (int rc = member_option(&tok, sc, &member)) return rc;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    xpt_reader r;
    const int fd = open_file(sc, &r);
    if (fd < 0) return -fd;
    int rc = xpt_check_library(&r);
    result_clear_all();
    xpt_member m;
    const std::string file = r.name;
    if (rc == 0 && !member.empty()) {
        rc = find_member(&r, member, &m);
        if (rc == 0) rc = describe_member(&r, &m, file);
    } else if (rc == 0) {
        std::string list;
        int count = 0;
        for (;;) {
            const int got = xpt_read_member_header(&r, &m);
            if (got == XPT_READ_END) break;
            if ((rc = got)) break;
            // Each member starts with an empty r(), so N, k and size finally belong to the last
            // member described.
            ret_clear();
            if ((rc = describe_member(&r, &m, file))) break;
            // A name is added only while there is room for it in a macro, with 14 bytes kept in
            // reserve. Names left out are still counted, so n_members can exceed the number of
            // names in the list.
            if (list.size() + 14 < mac_capacity()) list += (count ? " " : "") + std::string(m.name);
            ++count;
        }
        if (rc == 0 && count == 0) {
            err_print(".xpt library contains no members\n");
            rc = 612;
        }
        if (rc == 0) {
            ret_set_scalar("n_members", count, RESULT_VISIBLE);
            ret_set_macro("members", list.c_str(), RESULT_VISIBLE);
        }
    }
    file_close(fd);
    return rc;
}

}  // namespace

// r() is left empty by every failure, the early ones (syntax, the file, the
// member name) included.
int cmd_fdadescribe(int)
{
    const int rc = describe_file();
    if (rc) ret_clear();
    return rc;
}
